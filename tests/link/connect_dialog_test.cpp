// The connect dialog and the connection list: fields filled from the last-server entry, OK writing that
// entry (the password as zeros) and handing over what the connection needs, the port rules, host names,
// the list (newest first, choosing, deleting, editing, import of the older layout, export) and damaged
// registry values.
#include "ConnectDlg.h"

#include "../../platform/src/wndinternal.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The time the connection history stamps on a record in these tests. SetUp puts it back to 5000,
// and a test that needs to tell a refreshed record from an older one moves it on, as the
// full-history test does with 9000.
DWORD g_now = 5000;
DWORD TestNow()
{
    return g_now;
}

// Answers what the dialogs ask their owner. A test may change a field while a dialog is up: the
// connect dialog asks about the log folder again at each press of the list button, so a change
// takes effect at the next press.
class FakeOwner : public CConnectOwner
{
public:
    CString GetStorageRoot() override { return m_root; }
    BOOL IsLogDirOk() override { return m_bLogDirOk; }
    // What the tests see of this setting concerns the user ID: with FALSE the connect dialog
    // leaves the ID empty and the list has no ID column. The password field starts empty with
    // either value.
    BOOL IsRememberPassword() override { return m_bRemember; }

    CString m_root;
    BOOL m_bLogDirOk = TRUE;
    BOOL m_bRemember = TRUE;
};

// The connect dialog with its list run and its message boxes answered by the test.
class TestConnectDlg : public CConnectDlg
{
public:
    using CConnectDlg::CConnectDlg;
    // Makes the base class's end mark readable for RunModal, which must know whether the callback
    // has already closed the dialog.
    bool Ended() const { return m_bEnded; }
    // Has three ways to answer the list button: the real list when m_bRealList is set, a cancel
    // when no choice is given, or m_listChoice filling the list's answer fields without a window,
    // followed by IDOK. The run is counted first, so m_nListRuns holds for all three.
    INT_PTR RunConnectList(CConnectListDlg& list) override
    {
        ++m_nListRuns;
        if (m_bRealList)
        {
            // The list object belongs to the caller and the base call does not return until the
            // list closes, so the pointer is published just for that time. A timer in the test
            // finds the open list through it.
            m_pList = &list;
            const INT_PTR r = CConnectDlg::RunConnectList(list);
            m_pList = nullptr;
            return r;
        }
        if (!m_listChoice)
            return IDCANCEL;
        m_listChoice(list);
        return IDOK;
    }
    // Keeps the text instead of opening a box, which would wait for a click nobody makes. Each
    // line becomes its own entry, so one message of three lines adds three strings.
    void ShowMessage(const CString* pLines, int nLines) override
    {
        for (int i = 0; i < nLines; ++i)
            m_messages.push_back(std::string(pLines[i]));
    }

    std::function<void(CConnectListDlg&)> m_listChoice;
    bool m_bRealList = false;
    CConnectListDlg* m_pList = nullptr;
    bool m_bListWasUpWhileHidden = false;
    int m_nListRuns = 0;
    std::vector<std::string> m_messages;
};

// The list dialog with its file choice and questions answered by the test.
class TestListDlg : public CConnectListDlg
{
public:
    using CConnectListDlg::CConnectListDlg;
    bool Ended() const { return m_bEnded; }
    // Import and export both get their path here. An empty m_file plays the operator cancelling
    // the file choice.
    BOOL ChooseListFile(BOOL /*bOpen*/, CString& strPath) override
    {
        if (m_file.empty())
            return FALSE;
        strPath = m_file.c_str();
        return TRUE;
    }
    // Records the question as one string with "|" behind each line, so the lines "a" and "b" give
    // "a|b|", and takes the next prepared answer. Once the answers have run out, each further
    // question is answered with FALSE.
    BOOL AskMessage(const CString* pLines, int nLines, int /*nMode*/) override
    {
        std::string all;
        for (int i = 0; i < nLines; ++i)
            all += std::string(pLines[i]) + "|";
        m_questions.push_back(all);
        // The front answer is copied before it is erased below; read afterwards, it would be the
        // answer to the next question.
        const bool answer = !m_answers.empty() && m_answers.front();
        if (!m_answers.empty())
            m_answers.erase(m_answers.begin());
        return answer;
    }

    std::string m_file;
    std::vector<bool> m_answers;
    std::vector<std::string> m_questions;
};

// Gives each test a folder of its own with the registry file and the Log folder in it, so that
// nothing carries over between tests. A test usually prepares the registry key or the history
// file, drives a dialog through RunModal, and then reads the same key and file back with Value and
// History. Expectations about controls belong inside the callback, while the windows exist.
class ConnectDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zr::SetDialogTemplateFolder(zrtest::DialogTemplateFolder());
        // mkdtemp writes the folder's final name over the X characters, so the pattern has to be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/zr-connect-dlg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The history file lies in Log and Write does not create folders, so without this step a
        // prepared history would not reach the disk.
        std::filesystem::create_directories(m_dir + "/Log");
        // The dialogs and the helpers below then work on the same registry file. As it lies in
        // m_dir, the search for the password in the client's files covers it too.
        zr::SetRegistryFile(m_dir + "/registry.dat");
        m_owner.m_root = m_dir.c_str();
        g_now = 5000;
        zr::SetConnectHistoryClockForTesting(&TestNow);
    }
    void TearDown() override
    {
        // These settings are global and outlive the fixture, so they are replaced before the
        // folder they point into is deleted.
        zr::SetConnectHistoryClockForTesting(nullptr);
        zr::SetRegistryFile("");
        zr::SetDialogTemplateFolder("");
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, so leftovers in the
        // folder do not fail the test.
        std::filesystem::remove_all(m_dir, ec);
    }

    // Runs the dialog modally; once its window is up, `whileUp` runs inside its loop. A dialog that is
    // still open afterwards is cancelled.
    template <class Dlg> INT_PTR RunModal(Dlg& dlg, std::function<void(Dlg&)> whileUp)
    {
        // The callback must run once, though the timer fires every 5 ms. The flag also shows at
        // the end whether it ran at all.
        bool ran = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout,
                         [&]
                         {
                             // The timer is served by the modal loop and may fire before the
                             // window is up; such ticks do nothing and the next one looks again.
                             if (ran || !dlg.m_hWnd || !::IsWindowVisible(dlg.m_hWnd))
                                 return;
                             // Set before the callback, not after it: the callback may open a
                             // further modal loop, such as the connection list, in which this
                             // timer keeps firing and would otherwise start the callback a second
                             // time.
                             ran = true;
                             whileUp(dlg);
                             // Without this, DoModal would not return when the dialog refuses OK.
                             // It is also how tests recognise a refusal: the dialog stays open, is
                             // cancelled here, and the result is IDCANCEL.
                             if (!dlg.Ended())
                                 dlg.EndDialog(IDCANCEL);
                         });
        timer.start(5);
        INT_PTR result = dlg.DoModal();
        timer.stop();
        // Catches a dialog that closed before it was ever visible, in which case the expectations
        // inside the callback would have been skipped without a word.
        EXPECT_TRUE(ran);
        return result;
    }
    // Presses a button by sending its command to the dialog. SendMessage returns after the handler
    // has run, so results can be checked on the next line. The button's own state is not asked, so
    // a command also arrives when its button is disabled, which the delete test uses on an empty
    // list.
    static void Command(CWnd& dlg, int id)
    {
        HWND hCtl = ::GetDlgItem(dlg.m_hWnd, id);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hCtl));
    }
    static std::string TextOf(CWnd& wnd)
    {
        CString s;
        wnd.GetWindowText(s);
        return std::string(s);
    }
    static bool Shown(CWnd& wnd) { return ::IsWindowVisible(wnd.m_hWnd) != FALSE; }
    static bool Enabled(CWnd& wnd) { return ::IsWindowEnabled(wnd.m_hWnd) != FALSE; }

    // Fills the connect dialog's fields as the operator would.
    static void Fill(CConnectDlg& d, const char* address, const char* user, const char* password)
    {
        d.m_editAddress.SetWindowText(address);
        d.m_editUserID.SetWindowText(user);
        d.m_editPassword.SetWindowText(password);
    }

    // Opens the key, or creates it if it is missing, and lets the caller write values. Values from
    // earlier calls stay, so a second call changes just what it writes; the damaged-values test
    // counts on an ID that its first call stored.
    void SetServerKey(const std::function<void(HKEY)>& fill)
    {
        HKEY hKey = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, CONNECT_SERVER_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        fill(hKey);
        RegCloseKey(hKey);
    }
    static void SetText(HKEY hKey, const char* name, const std::string& text)
    {
        // The terminator is stored with the text, so the value is one byte longer than the string:
        // 259 characters make 260 bytes, and 300 make 301.
        RegSetValueExA(hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       DWORD(text.size() + 1));
    }
    static void SetDword(HKEY hKey, const char* name, DWORD value)
    {
        RegSetValueExA(hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }
    // A value of the key: its type and bytes (type REG_NONE when missing).
    static std::pair<DWORD, std::vector<BYTE>> Value(const char* name)
    {
        HKEY hKey = nullptr;
        std::pair<DWORD, std::vector<BYTE>> result{REG_NONE, {}};
        if (RegOpenKeyExA(HKEY_CURRENT_USER, CONNECT_SERVER_KEY, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return result;
        // A value above 1024 bytes makes the query fail, and it is then reported as REG_NONE, just
        // like a missing one.
        BYTE data[1024];
        DWORD cb = sizeof(data);
        DWORD type = REG_NONE;
        if (RegQueryValueExA(hKey, name, nullptr, &type, data, &cb) == ERROR_SUCCESS)
            result = {type, std::vector<BYTE>(data, data + cb)};
        RegCloseKey(hKey);
        return result;
    }
    static std::string TextValue(const char* name)
    {
        auto v = Value(name);
        return v.first == REG_SZ ? std::string(reinterpret_cast<const char*>(v.second.data())) : "<none>";
    }

    std::string HistoryPath() const { return m_dir + "/Log/" CONNECT_HISTORY_FILE; }
    // A file that is missing gives an empty vector, the same as an empty file; tests that must
    // tell the two apart ask the file system.
    static std::vector<unsigned char> Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    }
    static void Write(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Builds a list file: an eight-byte head with the tag in bytes 0 to 3 and a 1 in byte 4, then
    // the records as they lie in memory. It is a template so that the current and the older record
    // layout can be written under the same head.
    template <class Record>
    static std::vector<unsigned char> ListFile(DWORD tag, const std::vector<Record>& records)
    {
        std::vector<unsigned char> bytes(8, 0);
        memcpy(bytes.data(), &tag, 4);
        bytes[4] = 1;
        for (const Record& r : records)
        {
            const auto* p = reinterpret_cast<const unsigned char*>(&r);
            bytes.insert(bytes.end(), p, p + sizeof(r));
        }
        return bytes;
    }
    // MakeConnectRecord takes no time, so the last use is set afterwards. The list is ordered by
    // it, which makes t decide the row a record appears in.
    static ConnectRecord Rec(const char* address, DWORD port, const char* user, const char* description,
                             DWORD t)
    {
        ConnectRecord r = MakeConnectRecord(address, port, user, description);
        r.m_tLastUse = t;
        return r;
    }
    // Reads the records back in file order, without sorting, so that tests can check the order
    // that was written. A missing file, or one with just the head, gives no records.
    std::vector<ConnectRecord> History() const
    {
        std::vector<ConnectRecord> records;
        const auto bytes = Bytes(HistoryPath());
        // Starts behind the eight-byte head. The bound leaves out an incomplete record at the end
        // of the file.
        for (size_t off = 8; off + sizeof(ConnectRecord) <= bytes.size(); off += sizeof(ConnectRecord))
        {
            ConnectRecord r;
            // Copied out because a byte vector gives no alignment for the record at this offset.
            memcpy(&r, bytes.data() + off, sizeof(r));
            records.push_back(r);
        }
        return records;
    }
    static std::vector<std::string> Rows(CListCtrl& list)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
        {
            std::string row;
            // Four columns are read whatever the list has. Without the ID column there are three,
            // the fourth text is empty, and a row ends in a comma: "cam.example,3000,new,".
            for (int c = 0; c < 4; ++c)
                row += std::string(list.GetItemText(i, c)) + (c < 3 ? "," : "");
            rows.push_back(row);
        }
        return rows;
    }
    static void Select(CConnectListDlg& d, int row)
    {
        // Selecting through the list control makes the dialog take note of the row as it does for
        // a click: m_nSel and the buttons follow from the state change.
        d.m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }

    std::string m_dir;
    FakeOwner m_owner;
};
} // namespace

// ---- connect dialog
// -----------------------------------------------------------------------------------------

TEST_F(ConnectDialogTest, FieldsFillFromTheLastServerEntry)
{
    SetServerKey(
        [](HKEY k)
        {
            SetText(k, "IP", "recorder.example");
            SetDword(k, "Port", 2000);
            SetText(k, "ID", "admin");
            SetText(k, "Password", "leaked!");
            SetText(k, "Description", "Shop front");
        });
    // Both passes read the same stored entry, because each dialog is cancelled and so does not
    // rewrite it. The user ID is the one field expected to differ.
    for (BOOL remember : {TRUE, FALSE})
    {
        m_owner.m_bRemember = remember;
        TestConnectDlg dlg(&m_owner, 255);
        RunModal<TestConnectDlg>(dlg,
                                 [&](TestConnectDlg& d)
                                 {
                                     EXPECT_EQ(TextOf(d.m_editAddress), "recorder.example");
                                     // A stored 2000 is the own-port mode all the same.
                                     EXPECT_EQ(TextOf(d.m_editPort), "2000");
                                     EXPECT_TRUE(Enabled(d.m_editPort));
                                     EXPECT_TRUE(Shown(d.m_btnDefault));
                                     EXPECT_FALSE(Shown(d.m_btnModify));
                                     EXPECT_EQ(TextOf(d.m_editUserID), remember ? "admin" : "");
                                     // The stored password value is never read.
                                     EXPECT_EQ(TextOf(d.m_editPassword), "");
                                     EXPECT_EQ(TextOf(d.m_editDescription), "Shop front");
                                     EXPECT_EQ(d.m_bInitDone, 1);
                                 });
    }
}

TEST_F(ConnectDialogTest, FirstRunUsesTheDefaultPortAndOkWritesTheEntryWithoutThePassword)
{
    TestConnectDlg dlg(&m_owner, 255);
    const INT_PTR r = RunModal<TestConnectDlg>(dlg,
                                               [&](TestConnectDlg& d)
                                               {
                                                   EXPECT_EQ(TextOf(d.m_editAddress), "");
                                                   // With the default port the field is empty and
                                                   // disabled, and Modify is offered instead of
                                                   // Default. The port used is still 2000, as the
                                                   // checks of m_nPort and of the stored value below
                                                   // show.
                                                   EXPECT_EQ(TextOf(d.m_editPort), "");
                                                   EXPECT_FALSE(Enabled(d.m_editPort));
                                                   EXPECT_TRUE(Shown(d.m_btnModify));
                                                   EXPECT_FALSE(Shown(d.m_btnDefault));
                                                   Fill(d, "10.1.2.3", "admin", "s3cr3tpw");
                                                   // Set after Fill, because a change of the address
                                                   // empties the description; in the other order
                                                   // "Lobby" would be lost before OK.
                                                   d.m_editDescription.SetWindowText("Lobby");
                                                   Command(d, IDOK);
                                               });
    ASSERT_EQ(r, IDOK);
    // What the connection needs.
    EXPECT_EQ(std::string(dlg.m_strAddress), "10.1.2.3");
    EXPECT_EQ(dlg.m_nPort, 2000);
    EXPECT_EQ(std::string(dlg.m_strUserID), "admin");
    EXPECT_EQ(std::string(dlg.m_strPassword), "s3cr3tpw");
    EXPECT_EQ(std::string(dlg.m_strDescription), "Lobby");

    // The last-server entry: the password value holds nothing but zeros.
    EXPECT_EQ(TextValue("IP"), "10.1.2.3");
    EXPECT_EQ(TextValue("ID"), "admin");
    EXPECT_EQ(TextValue("Description"), "Lobby");
    const auto port = Value("Port");
    // Ends the test if the value is missing, since the copy below reads four bytes from it.
    ASSERT_EQ(port.first, REG_DWORD);
    DWORD dwPort = 0;
    memcpy(&dwPort, port.second.data(), 4);
    EXPECT_EQ(dwPort, 2000u);
    const auto password = Value("Password");
    // The value is still written, as text, but each of its bytes must be zero. TextValue could not
    // show this, as it stops at the first zero.
    EXPECT_EQ(password.first, REG_SZ);
    for (BYTE b : password.second)
        EXPECT_EQ(b, 0);

    // The history got the server, and no file of the client holds the password.
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_STREQ(history[0].m_szAddress, "10.1.2.3");
    EXPECT_EQ(history[0].m_nPort, 2000u);
    EXPECT_STREQ(history[0].m_szUserID, "admin");
    EXPECT_EQ(history[0].m_tLastUse, 5000u);
    // Covers everything below m_dir, which takes in both the redirected registry file and the
    // history in Log.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir))
    {
        if (!entry.is_regular_file())
            continue;
        const auto bytes = Bytes(entry.path().string());
        // Built from the whole byte range, so zero bytes in the binary files do not cut the search
        // short.
        const std::string content(bytes.begin(), bytes.end());
        EXPECT_EQ(content.find("s3cr3tpw"), std::string::npos) << entry.path();
    }
}

TEST_F(ConnectDialogTest, PortOutsideOneTo65534KeepsTheDialogOpen)
{
    // 0 and 65535 lie just outside the accepted range, 1 and 65534 on its two ends. "80ab" passes
    // as 80 because the leading digits count.
    struct Case
    {
        const char* typed;
        bool accepted;
        int port;
    } cases[] = {{"0", false, 0},        {"65535", false, 0}, {"", false, 0},    {"99999", false, 0},
                 {"65534", true, 65534}, {"1", true, 1},      {"80ab", true, 80}};
    for (const Case& c : cases)
    {
        TestConnectDlg dlg(&m_owner, 255);
        const INT_PTR r = RunModal<TestConnectDlg>(dlg,
                                                   [&](TestConnectDlg& d)
                                                   {
                                                       // Comes first because the port field is disabled
                                                       // while the default port is in use.
                                                       Command(d, 386); // Modify: own port
                                                       EXPECT_TRUE(Enabled(d.m_editPort));
                                                       EXPECT_TRUE(Shown(d.m_btnDefault));
                                                       Fill(d, "10.0.0.9", "admin", "pw");
                                                       d.m_editPort.SetWindowText(c.typed);
                                                       Command(d, IDOK);
                                                       if (!c.accepted)
                                                       {
                                                           EXPECT_TRUE(Shown(d)) << c.typed;
                                                           // A refused port is cleared and its field gets the
                                                           // focus, so the operator can type another at once.
                                                           EXPECT_EQ(TextOf(d.m_editPort), "") << c.typed;
                                                           EXPECT_EQ(::GetFocus(), d.m_editPort.m_hWnd)
                                                               << c.typed;
                                                       }
                                                   });
        EXPECT_EQ(r, c.accepted ? IDOK : IDCANCEL) << c.typed;
        if (c.accepted)
        {
            EXPECT_EQ(dlg.m_nPort, c.port) << c.typed;
        }
    }
}

// Each case leaves a different one of the three required fields empty while the default port stays
// valid, so the empty field alone is the reason for the refusal.
TEST_F(ConnectDialogTest, EmptyAddressUserOrPasswordKeepsTheDialogOpenAndWritesNothing)
{
    struct Case
    {
        const char *address, *user, *password;
    } cases[] = {{"", "admin", "pw"}, {"10.0.0.1", "", "pw"}, {"10.0.0.1", "admin", ""}};
    for (const Case& c : cases)
    {
        TestConnectDlg dlg(&m_owner, 255);
        const INT_PTR r = RunModal<TestConnectDlg>(dlg,
                                                   [&](TestConnectDlg& d)
                                                   {
                                                       Fill(d, c.address, c.user, c.password);
                                                       Command(d, IDOK);
                                                       EXPECT_TRUE(Shown(d));
                                                   });
        EXPECT_EQ(r, IDCANCEL);
    }
    // Checked after all three cases, which share one folder: a write by any of them would still be
    // there.
    EXPECT_EQ(Value("IP").first, REG_NONE);
    EXPECT_FALSE(std::filesystem::exists(HistoryPath()));
}

TEST_F(ConnectDialogTest, HostNameIsStoredAsTypedAndHandedOverResolved)
{
    TestConnectDlg dlg(&m_owner, 255);
    ASSERT_EQ(RunModal<TestConnectDlg>(dlg,
                                       [&](TestConnectDlg& d)
                                       {
                                           Fill(d, "localhost", "admin", "pw");
                                           Command(d, IDOK);
                                       }),
              IDOK);
    // The caller gets the resolved address, while the registry entry and the history keep the name
    // as typed.
    EXPECT_EQ(std::string(dlg.m_strAddress), "127.0.0.1");
    EXPECT_EQ(TextValue("IP"), "localhost");
    // Guards the access to the first record on the next line.
    ASSERT_EQ(History().size(), 1u);
    EXPECT_STREQ(History()[0].m_szAddress, "localhost");

    // A dotted address goes over unchanged, leading zeros included.
    TestConnectDlg dotted(&m_owner, 255);
    ASSERT_EQ(RunModal<TestConnectDlg>(dotted,
                                       [&](TestConnectDlg& d)
                                       {
                                           Fill(d, "192.168.001.010", "admin", "pw");
                                           Command(d, IDOK);
                                       }),
              IDOK);
    EXPECT_EQ(std::string(dotted.m_strAddress), "192.168.001.010");
}

TEST_F(ConnectDialogTest, TypingAnAddressOrPortEmptiesTheDescriptionButTheListKeepsItsOwn)
{
    SetServerKey([](HKEY k) { SetText(k, "Description", "Old site"); });
    TestConnectDlg dlg(&m_owner, 255);
    // Plays a choice in the list: these are the fields the connect dialog reads after the list has
    // ended with IDOK.
    dlg.m_listChoice = [](CConnectListDlg& list)
    {
        list.m_strAddress = "10.9.9.9";
        list.m_strPort = "3000";
        list.m_strUserID = "guest";
        list.m_strPassword = "";
        list.m_strDescription = "Warehouse";
    };
    RunModal<TestConnectDlg>(dlg,
                             [&](TestConnectDlg& d)
                             {
                                 EXPECT_EQ(TextOf(d.m_editDescription), "Old site");
                                 // Setting the text raises the same change notice as typing, and
                                 // the dialog answers it by emptying the description.
                                 d.m_editAddress.SetWindowText("10.0.0.2");
                                 EXPECT_EQ(TextOf(d.m_editDescription), "");
                                 d.m_editDescription.SetWindowText("typed");
                                 // Switches to an own port, so that the port field can be edited
                                 // for the second half of the check.
                                 Command(d, 386);
                                 d.m_editPort.SetWindowText("81");
                                 EXPECT_EQ(TextOf(d.m_editDescription), "");

                                 Command(d, 993); // ">"
                                 EXPECT_EQ(d.m_nListRuns, 1);
                                 EXPECT_TRUE(Shown(d));
                                 // The choice changes the address and port fields too, yet the
                                 // description must survive. Filling from the list therefore must
                                 // not set off the emptying that typed text does.
                                 EXPECT_EQ(TextOf(d.m_editAddress), "10.9.9.9");
                                 EXPECT_EQ(TextOf(d.m_editPort), "3000");
                                 EXPECT_EQ(TextOf(d.m_editUserID), "guest");
                                 EXPECT_EQ(TextOf(d.m_editPassword), "");
                                 EXPECT_EQ(TextOf(d.m_editDescription), "Warehouse");
                                 EXPECT_EQ(std::string(d.m_strDescription), "Warehouse");
                             });
}

TEST_F(ConnectDialogTest, ListChoiceLeavesIdAndPasswordEmptyWhenIdsAreNotRememberedAndNeedsTheLogFolder)
{
    m_owner.m_bRemember = FALSE;
    TestConnectDlg dlg(&m_owner, 255);
    dlg.m_listChoice = [](CConnectListDlg& list)
    {
        list.m_strAddress = "10.9.9.9";
        list.m_strPort = "3000";
        list.m_strUserID = "guest";
        // An imported entry may carry texts longer than the edits take.
        list.m_strDescription = CString(std::string(300, 'd').c_str());
    };
    RunModal<TestConnectDlg>(dlg,
                             [&](TestConnectDlg& d)
                             {
                                 Command(d, 993);
                                 EXPECT_EQ(TextOf(d.m_editUserID), "");
                                 EXPECT_EQ(TextOf(d.m_editDescription), std::string(256, 'd'));
                                 // Changed while the dialog is open: the second press must then
                                 // not run the list, so the count stays at 1.
                                 m_owner.m_bLogDirOk = FALSE;
                                 Command(d, 993);
                                 EXPECT_EQ(d.m_nListRuns, 1);
                             });
}

TEST_F(ConnectDialogTest, TheListButtonRunsTheListOverTheHiddenDialogAndTakesTheChosenServer)
{
    Write(HistoryPath(),
          ListFile(CONNECT_HISTORY_TAG, std::vector<ConnectRecord>{Rec("10.0.0.1", 2000, "a", "one", 300),
                                                                   Rec("10.0.0.2", 2555, "b", "two", 200)}));
    TestConnectDlg dlg(&m_owner, 255);
    dlg.m_bRealList = true;
    // Drives the list once it is up: the connect dialog is hidden meanwhile; the second row is chosen.
    QTimer listDriver;
    // The list needs a driver of its own, because the command that opens it does not return until
    // it has closed. The timer goes on firing inside the list's modal loop.
    QObject::connect(&listDriver, &QTimer::timeout,
                     [&]
                     {
                         CConnectListDlg* pList = dlg.m_pList;
                         if (!pList || !pList->m_hWnd || !::IsWindowVisible(pList->m_hWnd))
                             return;
                         // Has to be noted now, before OK closes the list and the connect dialog
                         // is shown again.
                         dlg.m_bListWasUpWhileHidden = !::IsWindowVisible(dlg.m_hWnd);
                         Select(*pList, 1);
                         Command(*pList, IDOK);
                         // Makes later ticks return early, so the list is answered once.
                         dlg.m_pList = nullptr;
                     });
    listDriver.start(5);
    RunModal<TestConnectDlg>(dlg,
                             [&](TestConnectDlg& d)
                             {
                                 Command(d, 993);
                                 EXPECT_TRUE(d.m_bListWasUpWhileHidden);
                                 EXPECT_TRUE(Shown(d));
                                 EXPECT_EQ(TextOf(d.m_editAddress), "10.0.0.2");
                                 EXPECT_EQ(TextOf(d.m_editPort), "2555");
                                 // The list's port ends the default mark: what is shown is what is used.
                                 EXPECT_FALSE(d.m_bDefaultPort);
                                 EXPECT_TRUE(Enabled(d.m_editPort));
                                 EXPECT_TRUE(Shown(d.m_btnDefault));
                                 d.m_editPassword.SetWindowText("pw");
                                 Command(d, IDOK);
                                 EXPECT_EQ(TextOf(d.m_editUserID), "b");
                                 EXPECT_EQ(TextOf(d.m_editDescription), "two");
                             });
    listDriver.stop();
    EXPECT_EQ(dlg.m_nListRuns, 1);
    EXPECT_EQ(dlg.m_nPort, 2555);
    EXPECT_EQ(std::string(dlg.m_strDescription), "two");
    // The list wrote the history back when it closed; OK then refreshed the chosen server.
    const auto history = History();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].m_tLastUse, 5000u);
}

TEST_F(ConnectDialogTest, AFullHistoryIsReportedAndLeftUnchangedWhileAKnownServerIsRefreshed)
{
    std::vector<ConnectRecord> records;
    for (int i = 0; i < MAX_CONNECT_ENTRIES; ++i)
        records.push_back(Rec(("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250)).c_str(),
                              2000, "u", "", DWORD(100 + i)));
    Write(HistoryPath(), ListFile(CONNECT_HISTORY_TAG, records));
    const auto before = Bytes(HistoryPath());

    TestConnectDlg dlg(&m_owner, 255);
    // A full history does not stop the connection: OK still ends the dialog with IDOK, and the
    // message tells the operator that the server was not added.
    ASSERT_EQ(RunModal<TestConnectDlg>(dlg,
                                       [&](TestConnectDlg& d)
                                       {
                                           Fill(d, "10.99.0.1", "admin", "pw");
                                           Command(d, IDOK);
                                       }),
              IDOK);
    EXPECT_EQ(dlg.m_messages,
              (std::vector<std::string>{"The Connection list is full.", "New addresses will not be logged",
                                        "until you clear unused addresses from the list."}));
    EXPECT_EQ(Bytes(HistoryPath()), before);

    TestConnectDlg known(&m_owner, 255);
    // Moved on from 5000 so that the stamp checked below can come from this run alone.
    g_now = 9000;
    ASSERT_EQ(RunModal<TestConnectDlg>(known,
                                       [&](TestConnectDlg& d)
                                       {
                                           Fill(d, "10.0.0.007", "admin", "pw");
                                           Command(d, IDOK);
                                       }),
              IDOK);
    EXPECT_TRUE(known.m_messages.empty());
    const auto history = History();
    ASSERT_EQ(history.size(), size_t(MAX_CONNECT_ENTRIES));
    EXPECT_EQ(history[7].m_tLastUse, 9000u);
    EXPECT_STREQ(history[7].m_szUserID, "admin");
}

TEST_F(ConnectDialogTest, DamagedRegistryValuesAreClampedOrIgnored)
{
    SetServerKey(
        [](HKEY k)
        {
            SetText(k, "IP", std::string(300, 'a')); // longer than the 260-byte read buffer: ignored
            SetText(k, "ID", "longuserid12");        // fits the buffer, longer than the edit: cut to 8
            SetText(k, "Port", "3000");              // wrong type: the default port
            const BYTE bytes[4] = {'a', 'b', 'c', 'd'};
            RegSetValueExA(k, "Description", 0, REG_BINARY, bytes, sizeof(bytes)); // wrong type: ignored
        });
    TestConnectDlg dlg(&m_owner, 255);
    // Called without opening a window, so the members show what was taken from the registry before
    // any edit field can limit it.
    dlg.ReadServerRegistry();
    EXPECT_EQ(std::string(dlg.m_strAddress), "");
    EXPECT_EQ(std::string(dlg.m_strUserID), "longuser");
    EXPECT_EQ(std::string(dlg.m_strDescription), "");
    EXPECT_TRUE(dlg.m_bDefaultPort);
    EXPECT_EQ(dlg.m_nPort, 2000);

    // Each of these falls back to the default. The check has to be made on the full value: cut to
    // 16 bits, 70000 would become 4464 and pass as a port.
    for (DWORD port : {0u, 65535u, 70000u, 0xFFFFFFFFu})
    {
        SetServerKey([&](HKEY k) { SetDword(k, "Port", port); });
        TestConnectDlg d2(&m_owner, 255);
        d2.ReadServerRegistry();
        EXPECT_TRUE(d2.m_bDefaultPort) << port;
        EXPECT_EQ(d2.m_nPort, 2000) << port;
    }
    SetServerKey(
        [](HKEY k)
        {
            const BYTE shortPort[2] = {1, 2};
            RegSetValueExA(k, "Port", 0, REG_BINARY, shortPort, sizeof(shortPort));
            // With its terminator the text takes 260 bytes and just fills the read buffer, so it
            // is accepted where the 300 characters above were ignored.
            SetText(k, "IP", std::string(259, 'b')); // fits the buffer: cut to the edit's 256
        });
    TestConnectDlg d3(&m_owner, 255);
    // The dialog opens and accepts OK with the clamped values.
    ASSERT_EQ(RunModal<TestConnectDlg>(d3,
                                       [&](TestConnectDlg& d)
                                       {
                                           EXPECT_EQ(TextOf(d.m_editAddress), std::string(256, 'b'));
                                           // Still the ID from the first call of SetServerKey, as
                                           // the later calls wrote other values.
                                           EXPECT_EQ(TextOf(d.m_editUserID), "longuser");
                                           d.m_editPassword.SetWindowText("pw");
                                           Command(d, IDOK);
                                       }),
              IDOK);
    EXPECT_EQ(d3.m_nPort, 2000);
}

// The parser itself does not apply the dialog's range: 65535 comes back unchanged. A run of digits
// too long for a number ends at 1000000, which is still outside the range, so it cannot wrap round
// to a valid port.
TEST(ConnectPort, LeadingDigitsGiveThePort)
{
    struct Case
    {
        const char* text;
        int port;
    } cases[] = {{"", 0},     {"2000", 2000},   {"12ab", 12},
                 {"a12", 0},  {"65535", 65535}, {"99999999999999999999", 1000000},
                 {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseConnectPort(c.text), c.port) << (c.text ? c.text : "(null)");
}

// ---- connection list
// ----------------------------------------------------------------------------------------

TEST_F(ConnectDialogTest, ListShowsTheHistoryNewestFirstAndChoosingFillsTheAnswer)
{
    // The record with port 0 counts as an empty slot. It has the latest time, 900, so it would be
    // the top row if it were not left out.
    Write(HistoryPath(),
          ListFile(CONNECT_HISTORY_TAG, std::vector<ConnectRecord>{Rec("10.0.0.1", 2000, "a", "old", 100),
                                                                   Rec("10.0.0.2", 0, "x", "empty slot", 900),
                                                                   Rec("cam.example", 3000, "b", "new", 300),
                                                                   Rec("10.0.0.3", 2001, "c", "mid", 200)}));
    // The first pass closes the list and so rewrites the file newest first; the second reads that
    // result and must show the same order.
    for (BOOL remember : {TRUE, FALSE})
    {
        m_owner.m_bRemember = remember;
        TestListDlg dlg(&m_owner, 255);
        const INT_PTR r = RunModal<TestListDlg>(
            dlg,
            [&](TestListDlg& d)
            {
                if (remember)
                    EXPECT_EQ(Rows(d.m_list),
                              (std::vector<std::string>{"cam.example,3000,b,new", "10.0.0.3,2001,c,mid",
                                                        "10.0.0.1,2000,a,old"}));
                else
                    EXPECT_EQ(Rows(d.m_list),
                              (std::vector<std::string>{"cam.example,3000,new,", "10.0.0.3,2001,mid,",
                                                        "10.0.0.1,2000,old,"}));
                // No row is current when the list opens, so the buttons that act on a row are
                // disabled until one is selected.
                EXPECT_FALSE(Enabled(d.m_btnOK));
                EXPECT_FALSE(Enabled(d.m_btnDelete));
                EXPECT_FALSE(Enabled(d.m_btnEdit));
                Select(d, 1);
                EXPECT_EQ(d.m_nSel, 1);
                EXPECT_TRUE(Enabled(d.m_btnOK));
                EXPECT_TRUE(Enabled(d.m_btnDelete));
                EXPECT_TRUE(Enabled(d.m_btnEdit));
                Command(d, IDOK);
            });
        ASSERT_EQ(r, IDOK);
        EXPECT_EQ(std::string(dlg.m_strAddress), "10.0.0.3");
        EXPECT_EQ(std::string(dlg.m_strPort), "2001");
        // The list hands over the user ID even when it has no ID column. Leaving it out is done by
        // the connect dialog.
        EXPECT_EQ(std::string(dlg.m_strUserID), "c");
        EXPECT_EQ(std::string(dlg.m_strPassword), "");
        EXPECT_EQ(std::string(dlg.m_strDescription), "mid");
    }
    // Closing rewrote the file newest first, without the empty slot.
    const auto history = History();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_STREQ(history[0].m_szAddress, "cam.example");
    EXPECT_STREQ(history[2].m_szAddress, "10.0.0.1");
}

TEST_F(ConnectDialogTest, DeleteAndEditAreWrittenBackEvenOnCancel)
{
    Write(HistoryPath(), ListFile(CONNECT_HISTORY_TAG,
                                  std::vector<ConnectRecord>{Rec("10.0.0.1", 2000, "a", "one", 300),
                                                             Rec("10.0.0.2", 2000, "b", "two", 200),
                                                             Rec("10.0.0.3", 2000, "c", "three", 100)}));
    TestListDlg dlg(&m_owner, 255);
    const INT_PTR r =
        RunModal<TestListDlg>(dlg,
                              [&](TestListDlg& d)
                              {
                                  // Deleting the last row moves the current entry to the new last row.
                                  Select(d, 2);
                                  // Command 480 deletes the current row, 481 starts an edit of its
                                  // description and 482 saves it.
                                  Command(d, 480);
                                  EXPECT_EQ(d.m_nSel, 1);
                                  EXPECT_EQ(d.m_list.GetItemCount(), 2);
                                  EXPECT_TRUE(Enabled(d.m_btnDelete));

                                  // Edit and save the description of row 0.
                                  Select(d, 0);
                                  Command(d, 481);
                                  EXPECT_TRUE(Enabled(d.m_editDescription));
                                  EXPECT_EQ(TextOf(d.m_editDescription), "one");
                                  EXPECT_TRUE(Shown(d.m_btnSave));
                                  EXPECT_FALSE(Shown(d.m_btnEdit));
                                  d.m_editDescription.SetWindowText("first site");
                                  Command(d, 482);
                                  EXPECT_FALSE(Enabled(d.m_editDescription));
                                  EXPECT_TRUE(Shown(d.m_btnEdit));
                                  // Column 3 holds the description because the user IDs are
                                  // remembered here; without the ID column it would be column 2.
                                  EXPECT_EQ(std::string(d.m_list.GetItemText(0, 3)), "first site");

                                  // An edit in progress is dropped when another row is chosen.
                                  Command(d, 481);
                                  Select(d, 1);
                                  EXPECT_FALSE(Enabled(d.m_editDescription));
                                  EXPECT_EQ(TextOf(d.m_editDescription), "");

                                  // Deleting the remaining rows disables OK, Delete and Edit.
                                  Command(d, 480);
                                  // Needs no new selection: after the first delete the remaining
                                  // row 0 has become the current one.
                                  Command(d, 480);
                                  EXPECT_EQ(d.m_list.GetItemCount(), 0);
                                  EXPECT_FALSE(Enabled(d.m_btnOK));
                                  EXPECT_FALSE(Enabled(d.m_btnDelete));
                                  EXPECT_FALSE(Enabled(d.m_btnEdit));
                                  Command(d, 480); // nothing left: nothing happens
                              });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_TRUE(History().empty());
    // The emptied list is still written on cancel, and what is left of the file is its eight-byte
    // head.
    EXPECT_EQ(Bytes(HistoryPath()).size(), 8u);

    // The edit survives a close.
    Write(HistoryPath(),
          ListFile(CONNECT_HISTORY_TAG, std::vector<ConnectRecord>{Rec("10.0.0.1", 2000, "a", "one", 1)}));
    TestListDlg edit(&m_owner, 255);
    RunModal<TestListDlg>(edit,
                          [&](TestListDlg& d)
                          {
                              Select(d, 0);
                              Command(d, 481);
                              d.m_editDescription.SetWindowText("renamed");
                              Command(d, 482);
                              // Ends the dialog from inside the callback, so RunModal finds it
                              // ended and does not cancel it again.
                              Command(d, IDCANCEL);
                          });
    ASSERT_EQ(History().size(), 1u);
    EXPECT_STREQ(History()[0].m_szDescription, "renamed");
}

TEST_F(ConnectDialogTest, ImportOfTheOlderLayoutAndItsDuplicates)
{
    Write(HistoryPath(), ListFile(CONNECT_HISTORY_TAG, std::vector<ConnectRecord>{
                                                           Rec("cam.example", 3000, "admin", "known", 100)}));
    ConnectRecord100 old[3];
    // Clears all bytes first, so the texts copied in below are terminated and the fields not set
    // are zero.
    memset(old, 0, sizeof(old));
    strcpy(old[0].m_szAddress, "10.1.1.1");
    old[0].m_nPort = 2000;
    old[0].m_tLastUse = 500;
    strcpy(old[0].m_szDescription, "imported");
    strcpy(old[1].m_szAddress, "CAM.example"); // the same server as the held one
    old[1].m_nPort = 3000;
    old[1].m_tLastUse = 50;
    strcpy(old[1].m_szDescription, "from import");
    // Fills the whole address field and leaves no terminator, so the import has to cope with text
    // that runs to the end of its field. The port stays 0 from the clearing above.
    memset(old[2].m_szAddress, 'x', sizeof(old[2].m_szAddress)); // unterminated, port 0: an empty slot
    const std::string oldPath = m_dir + "/" CONNECT_HISTORY100_FILE;
    // The file name matters here: the same tag and layout under the name other.log import nothing
    // further down.
    Write(oldPath, ListFile(0x1234, std::vector<ConnectRecord100>(old, old + 3)));

    TestListDlg dlg(&m_owner, 255);
    dlg.m_file = oldPath;
    dlg.m_answers = {false, true}; // Cancel to "overwrite all", then OK for the one duplicate
    RunModal<TestListDlg>(
        dlg,
        [&](TestListDlg& d)
        {
            Command(d, 483);
            EXPECT_EQ(Rows(d.m_list),
                      (std::vector<std::string>{"10.1.1.1,2000,,imported", "CAM.example,3000,,from import"}));
        });
    // One question about overwriting all and one for the single duplicate; the new server and the
    // empty slot raise none.
    ASSERT_EQ(dlg.m_questions.size(), 2u);
    // The 17 characters are the address (11), a bar, the port (4) and a bar. The question names
    // the server in the spelling already held, not the imported one.
    EXPECT_EQ(dlg.m_questions[1].substr(0, 17), "cam.example|3000|");

    // A file of another name in the older layout imports nothing.
    Write(m_dir + "/other.log", ListFile(0x1234, std::vector<ConnectRecord100>(old, old + 1)));
    TestListDlg other(&m_owner, 255);
    other.m_file = m_dir + "/other.log";
    RunModal<TestListDlg>(other,
                          [&](TestListDlg& d)
                          {
                              Command(d, 483);
                              // The two rows are those the first dialog wrote back when it closed;
                              // the import must add nothing to them.
                              EXPECT_EQ(d.m_list.GetItemCount(), 2);
                          });
}

TEST_F(ConnectDialogTest, ExportWritesTheListWithoutAnyPassword)
{
    Write(HistoryPath(),
          ListFile(CONNECT_HISTORY_TAG, std::vector<ConnectRecord>{Rec("10.0.0.1", 2000, "a", "one", 300),
                                                                   Rec("10.0.0.2", 2001, "b", "two", 400)}));
    const std::string exportPath = m_dir + "/exported.log";
    TestListDlg dlg(&m_owner, 255);
    dlg.m_file = exportPath;
    RunModal<TestListDlg>(dlg, [&](TestListDlg& d) { Command(d, 484); });
    const auto bytes = Bytes(exportPath);
    ASSERT_EQ(bytes.size(), 8u + 2 * sizeof(ConnectRecord));
    DWORD tag = 0;
    memcpy(&tag, bytes.data(), 4);
    EXPECT_EQ(tag, CONNECT_HISTORY_TAG);
    ConnectRecord first;
    memcpy(&first, bytes.data() + 8, sizeof(first));
    EXPECT_STREQ(first.m_szAddress, "10.0.0.2");

    // Without a chosen file nothing is exported.
    TestListDlg none(&m_owner, 255);
    // The file from the first export has to go, or the check below would find it and say nothing
    // about the second run.
    std::filesystem::remove(exportPath);
    RunModal<TestListDlg>(none, [&](TestListDlg& d) { Command(d, 484); });
    EXPECT_FALSE(std::filesystem::exists(exportPath));
}

// The list with its own file choice: the common file dialog.
class FileDialogListDlg : public CConnectListDlg
{
public:
    using CConnectListDlg::CConnectListDlg;
    bool Ended() const { return m_bEnded; }
};

TEST_F(ConnectDialogTest, ExportChoosesItsFileInTheFileDialogStartingInTheLogFolder)
{
    Write(HistoryPath(),
          ListFile(CONNECT_HISTORY_TAG, std::vector<ConnectRecord>{Rec("10.0.0.1", 2000, "a", "one", 300)}));
    const std::string exportPath = m_dir + "/Log/chosen.log";
    std::string startFolder;
    QStringList filters;
    bool saving = false;
    QTimer answer;
    // The export command does not return while the file dialog is open, so a timer must find the
    // dialog among the top-level widgets, note its settings and accept it.
    QObject::connect(&answer, &QTimer::timeout,
                     [&]
                     {
                         for (QWidget* w : QApplication::topLevelWidgets())
                         {
                             auto* fileDialog = qobject_cast<QFileDialog*>(w);
                             if (!fileDialog || !fileDialog->isVisible())
                                 continue;
                             // Stopped before the dialog is accepted, so that no further tick
                             // answers it again while it closes.
                             answer.stop();
                             startFolder = fileDialog->directory().absolutePath().toStdString();
                             filters = fileDialog->nameFilters();
                             saving = fileDialog->acceptMode() == QFileDialog::AcceptSave;
                             fileDialog->selectFile(QString::fromStdString(exportPath));
                             // Called by name because accept is a protected slot of QFileDialog.
                             QMetaObject::invokeMethod(fileDialog, "accept");
                             return;
                         }
                     });
    answer.start(10);
    FileDialogListDlg dlg(&m_owner, 255);
    RunModal<FileDialogListDlg>(dlg, [&](FileDialogListDlg& d) { Command(d, 484); });
    // The expected path is resolved in case the temporary folder is reached through a symbolic
    // link.
    EXPECT_EQ(startFolder, std::filesystem::weakly_canonical(m_dir + "/Log").string());
    EXPECT_EQ(filters, QStringList({"(*.log) (*.log)"}));
    EXPECT_TRUE(saving);
    EXPECT_EQ(Bytes(exportPath).size(), 8u + sizeof(ConnectRecord));
}

TEST_F(ConnectDialogTest, HistoryIsNotWrittenWithoutALogFolder)
{
    // The Log folder does exist here, made by SetUp, so it is the owner's answer alone that keeps
    // the history from being written.
    m_owner.m_bLogDirOk = FALSE;
    TestListDlg dlg(&m_owner, 255);
    RunModal<TestListDlg>(dlg, [&](TestListDlg&) {});
    EXPECT_FALSE(std::filesystem::exists(HistoryPath()));
}

TEST_F(ConnectDialogTest, SetupListColumnsAddsColumnsAndTheListStyles)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    CListCtrl list;
    ASSERT_TRUE(list.Create(LVS_REPORT, CRect(0, 0, 200, 100), &parent, 1));
    // The count of 2 says how many of the six widths are used; the zeros behind them just fill the
    // parameter list.
    SetupListColumns(&list, 2, 150, 300, 0, 0, 0, 0);
    // Masked, so that further styles the control may have do not fail the check.
    EXPECT_EQ(list.GetExtendedStyle() & 0x121u, 0x121u);
    EXPECT_EQ(list.GetColumnWidth(0), 150);
    EXPECT_EQ(list.GetColumnWidth(1), 300);
    // A COLORREF has blue in its high byte, so this is red 60, green 60, blue 120.
    EXPECT_EQ(list.GetTextColor(), COLORREF(0x783C3C));
    // More than six gives six, inserted in front of the earlier columns.
    SetupListColumns(&list, 7, 10, 11, 12, 13, 14, 15);
    EXPECT_EQ(list.GetColumnWidth(0), 10);
    EXPECT_EQ(list.GetColumnWidth(5), 15);
    EXPECT_EQ(list.GetColumnWidth(6), 150);
    EXPECT_EQ(list.GetColumnWidth(7), 300);
    // A null list must be accepted and ignored; the test passes by coming back from the call.
    SetupListColumns(nullptr, 2, 1, 1, 0, 0, 0, 0);
    list.DestroyWindow();
    parent.DestroyWindow();
}
