// The notices: the box each (category, code) shows, the one-at-a-time rule, the actions after the box, the
// system-off sequence, and the choice of the box's parent.
#include "AppTestFolder.h"
#include "NoticeTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Every line reads "s<id>", so a test sees which string a line came from.
CString FakeText(void*, UINT nId)
{
    // Only the id reaches the text; the first parameter is the caller's context pointer, which the
    // tests pass as null.
    CString s;
    s.Format("s%u", nId);
    return s;
}

// The default state has no connection and no size figures, so the table tests below get the plain
// form of each box; the tests that pass a state get the longer forms.
NoticeSpec Build(int nCategory, int nCode, const NoticeState& state = NoticeState())
{
    return BuildNotice(nCategory, nCode, state, FakeText, nullptr);
}

struct TableCase
{
    int nCategory;
    int nCode;
    int nMode;
    std::vector<std::string> lines;
    NoticeOkRule okRule;
};

// Runs with the default state only. Both rows of NOTICE_FW_FILE carry the same OK rule although
// code 1 shows just a Cancel button, so the rule alone does not say that OK may act; the runner
// has to look at the mode too, as ActionsAfterTheBox checks.
TEST(NoticeTable, EachCategoryShowsItsLinesButtonsAndRule)
{
    const TableCase cases[] = {
        {NOTICE_SOCKET_FAIL, 0, NOTICE_OK, {"s5080"}, NOTICE_OK_NOTHING},
        {NOTICE_CONNECT_FAIL, 0, NOTICE_OK, {"s5087"}, NOTICE_OK_NOTHING},
        {NOTICE_CONNECT_FAIL, 3, NOTICE_OK, {"s6320"}, NOTICE_OK_NOTHING},
        {NOTICE_CONNECT_FAIL, 4, NOTICE_OK, {"s6321"}, NOTICE_OK_NOTHING},
        {NOTICE_LINK_LOST, 0, NOTICE_OK, {"s6100"}, NOTICE_OK_NOTHING},
        {NOTICE_BYE, 0, NOTICE_OK, {"s6100", "s5084"}, NOTICE_OK_NOTHING},
        {NOTICE_BYE, 5, NOTICE_OK, {"s6101", "s6102"}, NOTICE_OK_NOTHING},
        {NOTICE_BYE, 7, NOTICE_OK, {"s6100", "s5073"}, NOTICE_OK_NOTHING},
        {NOTICE_NO_DATA, 0, NOTICE_OK, {"s5069"}, NOTICE_OK_NOTHING},
        {NOTICE_LIVE_REC_NACK, 2, NOTICE_OK, {"s5065"}, NOTICE_OK_NOTHING},
        {NOTICE_NACK, 1, NOTICE_OK, {"s5081"}, NOTICE_OK_NOTHING},
        {NOTICE_NACK, 5, NOTICE_OK, {"s5052"}, NOTICE_OK_NOTHING},
        {NOTICE_NACK, 7, NOTICE_OK, {"s5074"}, NOTICE_OK_NOTHING},
        {NOTICE_SETUP_UPDATE_NACK, 2, NOTICE_OK_CANCEL, {"s5075", "s5056", "s5078"}, NOTICE_OK_RESEND_SETUP},
        {NOTICE_FW_UPGRADE, 5, NOTICE_OK_CANCEL, {"s5064", "s5077"}, NOTICE_OK_REBOOT_OR_RIGHT},
        {NOTICE_SETUP_CRC_ERROR, 0, NOTICE_OK, {"s5050"}, NOTICE_OK_NOTHING},
        {NOTICE_SETUP_SAVED, 0, NOTICE_OK, {"s5076"}, NOTICE_OK_NOTHING},
        {NOTICE_FW_FILE, 0, NOTICE_OK_CANCEL, {"s5067"}, NOTICE_OK_FW_DIALOG},
        {NOTICE_FW_FILE, 1, NOTICE_CANCEL, {"s5068"}, NOTICE_OK_FW_DIALOG},
        {NOTICE_LISTEN_NACK, 1, NOTICE_OK, {"s5086"}, NOTICE_OK_NOTHING},
        {NOTICE_DISK_FULL, 0, NOTICE_OK, {"s5061"}, NOTICE_OK_NOTHING},
        {NOTICE_NO_RIGHT, 0, NOTICE_CANCEL, {"s5093"}, NOTICE_OK_NOTHING},
        {NOTICE_SETUP_INIT, 0, NOTICE_OK_CANCEL, {"s5821", "s5822", "s5823"}, NOTICE_OK_INIT_SETUP},
        {NOTICE_LOCAL_NO_DATA, 0, NOTICE_OK, {"s5069"}, NOTICE_OK_NOTHING},
        {NOTICE_BOOKMARK_FULL, 0, NOTICE_OK, {"s6065"}, NOTICE_OK_NOTHING},
        {NOTICE_RELAY_NACK, 3, NOTICE_OK_CANCEL, {"s5074", "s5078"}, NOTICE_OK_REPEAT_RELAY},
    };
    for (const TableCase& c : cases)
    {
        // All rows share the checks below, so the trace is what tells which pair failed.
        SCOPED_TRACE(testing::Message() << "(" << c.nCategory << ", " << c.nCode << ")");
        const NoticeSpec spec = Build(c.nCategory, c.nCode);
        EXPECT_TRUE(spec.bShow);
        EXPECT_FALSE(spec.bSystemOff);
        EXPECT_EQ(spec.nMode, c.nMode);
        EXPECT_EQ(spec.okRule, c.okRule);
        // This must be fatal: the loop runs to spec.nLines and indexes c.lines, so a larger count
        // would read past the end of the vector.
        ASSERT_EQ(spec.nLines, static_cast<int>(c.lines.size()));
        for (int i = 0; i < spec.nLines; ++i)
        {
            EXPECT_EQ(std::string(spec.strLine[i]), c.lines[i]) << "line " << i;
        }
        EXPECT_FALSE(spec.bClearTransferSizes);
    }
}

// Some categories know code 0 only and must refuse code 1, while others have gaps between their
// codes, such as NOTICE_NACK with 1, 5 and 7 but not 2. NOTICE_VERSION and NOTICE_SYSTEM_OFF are
// absent here because they accept any code.
TEST(NoticeTable, CategoriesAndCodesOutsideTheTableShowNothing)
{
    const int cases[][2] = {{14, 0},
                            {22, 0},
                            {NOTICE_NACK, 2},
                            {NOTICE_BYE, 8},
                            {NOTICE_RELAY_NACK, 0},
                            {-1, 0},
                            {NOTICE_FW_UPGRADE, 0},
                            {NOTICE_SOCKET_FAIL, 1},
                            {NOTICE_NO_DATA, 1},
                            {NOTICE_DISK_FULL, 1},
                            {0xFFFF, 0xFFFF}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c[0] << ", " << c[1] << ")");
        const NoticeSpec spec = Build(c[0], c[1]);
        EXPECT_FALSE(spec.bShow);
        // A refused notice must not start the system-off sequence either, since that one runs
        // without bShow being asked for here.
        EXPECT_FALSE(spec.bSystemOff);
    }
}

TEST(NoticeTable, FormattedLines)
{
    // Any other connect error shows its number after string 6322.
    EXPECT_EQ(std::string(Build(NOTICE_CONNECT_FAIL, 5).strLine[0]), "s6322 = 5");
    // Codes 0, 3 and 4 have strings of their own in the table test, so 5 is the first value past
    // them and 10061 shows that a large number is printed whole.
    EXPECT_EQ(std::string(Build(NOTICE_CONNECT_FAIL, 10061).strLine[0]), "s6322 = 10061");

    // The version: the four 16-bit parts, most significant first, after a blank; any code.
    NoticeState state;
    // MAKELONG takes the low word first: (7, 1) puts 1 in the high word and 7 in the low one,
    // which reads 1.7, and (65535, 12) below reads 12.65535. The 65535 also proves that a part is
    // printed unsigned; as a signed 16-bit value it would show as -1.
    state.dwFileVersionMS = MAKELONG(7, 1);
    state.dwFileVersionLS = MAKELONG(65535, 12);
    for (int code : {0, 9})
    {
        const NoticeSpec spec = Build(NOTICE_VERSION, code, state);
        EXPECT_TRUE(spec.bShow);
        EXPECT_EQ(spec.nMode, NOTICE_OK);
        ASSERT_EQ(spec.nLines, 2);
        EXPECT_EQ(std::string(spec.strLine[0]), "s5410");
        EXPECT_EQ(std::string(spec.strLine[1]), " 1.7.12.65535");
    }

    // The system-off notice is a sequence, not a box, for any code.
    EXPECT_TRUE(Build(NOTICE_SYSTEM_OFF, 0).bSystemOff);
    EXPECT_TRUE(Build(NOTICE_SYSTEM_OFF, 3).bSystemOff);
}

TEST(NoticeTable, DiskSpaceBoxes)
{
    // The figures are in megabytes and divided by 1024 for display: 2048 gives 2.0 and 1536 gives
    // 1.5. The second is no whole number on purpose, so that the decimal form and the whole form
    // below differ.
    NoticeState state;
    state.bConnection = true;
    state.bLoggedIn = true;
    state.nTransNeedMB = 2048;
    state.nTransFreeMB = 1536;

    // The save drive: gigabytes with one decimal, right-aligned in six characters.
    NoticeSpec full = Build(NOTICE_DISK_FULL, 0, state);
    ASSERT_EQ(full.nLines, 3);
    EXPECT_EQ(std::string(full.strLine[0]), "s5061");
    // One blank follows the colon, then the number padded to six characters, so 2.0 has three more
    // blanks in front of it.
    EXPECT_EQ(std::string(full.strLine[1]), "s5840 :    2.0 GByte");
    EXPECT_EQ(std::string(full.strLine[2]), "s5841 :    1.5 GByte");
    EXPECT_TRUE(full.bClearTransferSizes);
    EXPECT_EQ(full.nMode, NOTICE_OK);

    // The recorder's refusal: whole gigabytes, rounded toward zero.
    NoticeSpec nack = Build(NOTICE_NACK, 5, state);
    // The same state as above, but 1536 / 1024 = 1.5 is cut to 1 here, not rounded up to 2.
    ASSERT_EQ(nack.nLines, 3);
    EXPECT_EQ(std::string(nack.strLine[0]), "s5052");
    EXPECT_EQ(std::string(nack.strLine[1]), "s5840 : 2 GByte");
    EXPECT_EQ(std::string(nack.strLine[2]), "s5841 : 1 GByte");
    EXPECT_TRUE(nack.bClearTransferSizes);

    // Without both figures above 0, or without a connection, one line (and nothing is cleared).
    for (auto [need, free, connection] :
         {std::tuple{0, 1536, true}, std::tuple{2048, -1, true}, std::tuple{2048, 1536, false}})
    {
        // Each round starts from a fresh copy of the good state and spoils one condition: need is
        // 0, free is -1, or the connection is gone. The login goes with the connection, as a login
        // without one makes no sense.
        NoticeState s = state;
        s.nTransNeedMB = need;
        s.nTransFreeMB = free;
        s.bConnection = connection;
        s.bLoggedIn = connection;
        const NoticeSpec one = Build(NOTICE_NACK, 5, s);
        EXPECT_EQ(one.nLines, 1);
        EXPECT_FALSE(one.bClearTransferSizes);
        EXPECT_EQ(Build(NOTICE_DISK_FULL, 0, s).nLines, 1);
    }

    // The save drive with an open remote search frame adds the frame's free megabytes.
    NoticeState search = state;
    // A need of 0 rules out the two-figure form, which leaves room for the search frame's line.
    // That line is printed signed and in megabytes, so -300 comes out as it is.
    search.nTransNeedMB = 0;
    search.bSearchOpen = true;
    search.nSpaceLeftMB = -300;
    const NoticeSpec two = Build(NOTICE_DISK_FULL, 0, search);
    ASSERT_EQ(two.nLines, 2);
    EXPECT_EQ(std::string(two.strLine[1]), "-300 MByte");
    // The connection stays up here, so this shows that the login alone decides whether the frame's
    // line is added.
    search.bLoggedIn = false;
    EXPECT_EQ(Build(NOTICE_DISK_FULL, 0, search).nLines, 1);
}

TEST(NoticeTable, NoDataOffersTheRememberedPlayback)
{
    // The offer needs both the connection and a valid remembered playback. It adds string 5078,
    // the line that also closes the resend and relay boxes, and turns a plain OK box into an
    // OK/Cancel one whose OK opens the search.
    NoticeState state;
    state.bConnection = true;
    state.bPlayResumeValid = true;
    const NoticeSpec two = Build(NOTICE_NO_DATA, 0, state);
    ASSERT_EQ(two.nLines, 2);
    EXPECT_EQ(std::string(two.strLine[1]), "s5078");
    EXPECT_EQ(two.nMode, NOTICE_OK_CANCEL);
    EXPECT_EQ(two.okRule, NOTICE_OK_OPEN_SEARCH);

    // bPlayResumeValid is still true, so the missing connection alone withdraws the offer. Line,
    // button and OK rule must go back together, or OK would try to open a search with nothing to
    // connect to.
    state.bConnection = false;
    const NoticeSpec one = Build(NOTICE_NO_DATA, 0, state);
    EXPECT_EQ(one.nLines, 1);
    EXPECT_EQ(one.nMode, NOTICE_OK);
    EXPECT_EQ(one.okRule, NOTICE_OK_NOTHING);
}

TEST(NoticeTable, MissingStringsGiveEmptyLines)
{
    // The text function is null here, so the builder must not call it. The box is still shown and
    // its lines are still counted.
    const NoticeSpec spec = BuildNotice(NOTICE_BYE, 0, NoticeState(), nullptr, nullptr);
    EXPECT_TRUE(spec.bShow);
    EXPECT_EQ(spec.nLines, 2);
    EXPECT_TRUE(spec.strLine[0].IsEmpty());
    // The id is kept beside the empty text, so the line can still be identified: 5084 is the
    // second line of (NOTICE_BYE, 0) in the table test.
    EXPECT_EQ(spec.nLineId[1], 5084u);
}

// The storage root's boxes: their fixed lines from the resource texts, then the folder or the names given.
TEST(NoticeTable, StorageRootBoxesNameTheirFolderAndFiles)
{
    // The expected lines mix the three ways a text is used: a string alone, a given text alone,
    // and a string with the folder after a blank, as in "s6333 /home/ann/Old/Log".
    struct StorageCase
    {
        StorageNotice nKind;
        std::vector<std::string> lines;
    };
    const StorageCase cases[] = {
        {STORAGE_FOLDER_NOT_MADE, {"s6330", "/home/ann/New/Log/"}},
        {STORAGE_FILES_NOT_COPIED, {"s6332", "zr7400.log, ConnectInfoEx.log", "s6333 /home/ann/Old/Log"}},
        {STORAGE_LEFT_BEHIND, {"s6334", "s6335", "/home/ann/Old"}},
    };
    for (const StorageCase& c : cases)
    {
        SCOPED_TRACE(c.nKind);
        const CString strFolder = c.nKind == STORAGE_FOLDER_NOT_MADE ? "/home/ann/New/Log/"
                                  : c.nKind == STORAGE_FILES_NOT_COPIED ? "/home/ann/Old/Log"
                                                                        : "/home/ann/Old";
        // The file names are passed for all three kinds, but only STORAGE_FILES_NOT_COPIED may
        // show them; the exact line counts prove that the other two leave them out.
        const NoticeSpec spec =
            BuildStorageNotice(c.nKind, strFolder, "zr7400.log, ConnectInfoEx.log", FakeText, nullptr);
        EXPECT_TRUE(spec.bShow);
        EXPECT_EQ(spec.nMode, NOTICE_OK);
        EXPECT_EQ(spec.okRule, NOTICE_OK_NOTHING);
        ASSERT_EQ(spec.nLines, static_cast<int>(c.lines.size()));
        for (int i = 0; i < spec.nLines; ++i)
            EXPECT_EQ(std::string(spec.strLine[i]), c.lines[(size_t)i]) << "line " << i;
    }
    // The cast makes a kind the builder does not know, which has to give no box instead of an
    // empty one.
    EXPECT_FALSE(BuildStorageNotice(static_cast<StorageNotice>(3), "", "", FakeText, nullptr).bShow);
}

// ---- the sequence around the box -----------------------------------------------------------------------

// Records what the runner asks of the main window; answers boxes and the password prompt from a script.
class FakeHost : public INoticeHost
{
public:
    // The one-at-a-time rule reads this flag; BeginNotice sets it and EndNotice clears it, unless
    // a test sets it by hand to act as a box already open.
    bool IsNoticeOpen() override { return m_bOpen; }
    NoticeState GetNoticeState() override { return m_state; }
    CString LoadNoticeText(UINT nId) override { return FakeText(nullptr, nId); }
    void Disconnect() override { m_log.push_back("disconnect"); }
    void BeginNotice() override
    {
        m_log.push_back("begin");
        m_bOpen = true;
    }
    int RunNoticeBox(const NoticeSpec& spec) override
    {
        // Only the first line goes into the log, which is enough to tell the boxes of these tests
        // apart.
        m_log.push_back("box " + std::string(spec.strLine[0]));
        EXPECT_TRUE(m_bOpen);
        if (m_whileBox)
        {
            // The function is moved out and the member set to null before the call. Notices
            // started inside it may run another box, which would otherwise start the same function
            // again; the null is needed because a moved-from std::function need not be empty.
            const std::function<void()> whileBox = std::move(m_whileBox);
            m_whileBox = nullptr;
            whileBox();
        }
        // From here on the host reports the state after the box, which lets a test drop the login
        // or connection while the box is up. A test that sets only m_state therefore gets the
        // default state, with no connection, once its first box has run.
        m_state = m_stateAfterBox;
        if (m_results.empty())
        {
            // With no scripted answer left a box counts as cancelled, so tests that only look at
            // which boxes appear need no script.
            return IDCANCEL;
        }
        const int nResult = m_results.front();
        m_results.erase(m_results.begin());
        return nResult;
    }
    void EndNotice() override
    {
        // "end" is logged only when a notice was open, so a repeated call leaves no second entry.
        if (m_bOpen)
        {
            m_log.push_back("end");
        }
        m_bOpen = false;
    }
    void ClearTransferSizes() override { m_log.push_back("clear sizes"); }
    void CarryOut(NoticeAction nAction) override { m_log.push_back("action " + std::to_string(nAction)); }
    void PostNotice(int nCategory, int nCode) override
    {
        // The post is only logged and not run, so a refusal for lack of right shows as "post 15,0"
        // with no second box after it.
        m_log.push_back("post " + std::to_string(nCategory) + "," + std::to_string(nCode));
    }
    int RunPasswordPrompt(CString& strPassword) override
    {
        m_log.push_back("password");
        // The typed text is handed over even when the prompt is cancelled. The cancelled case
        // below can thus carry the right password and still has to be refused on the result alone.
        strPassword = m_strTyped;
        return m_nPasswordResult;
    }
    void EndPasswordPrompt() override { m_log.push_back("password end"); }
    // The whole text must match, so "12345" is wrong although it begins with the password.
    bool IsLoginPassword(const CString& strPassword) override { return std::string(strPassword) == "1234"; }
    // Boxes that arrive while another is open are stored here and taken out by TakeKeptBox from
    // the front, so they show in the order they came.
    void KeepBox(const NoticeSpec& spec) override { m_kept.push_back(spec); }
    bool TakeKeptBox(NoticeSpec* pSpec) override
    {
        // False tells the runner that nothing is waiting; *pSpec is left as it was.
        if (m_kept.empty())
        {
            return false;
        }
        *pSpec = m_kept.front();
        m_kept.erase(m_kept.begin());
        return true;
    }

    // Sets the state before and after the box alike. A test that changes m_state after this call
    // must change m_stateAfterBox as well if the change is to outlast the box.
    void LoggedIn(bool bRight)
    {
        m_state.bConnection = true;
        m_state.bLoggedIn = true;
        m_state.bSystemRight = bRight;
        m_stateAfterBox = m_state;
    }

    bool m_bOpen = false;
    NoticeState m_state;
    NoticeState m_stateAfterBox;
    std::vector<int> m_results;
    CString m_strTyped;
    int m_nPasswordResult = IDOK;
    std::vector<std::string> m_log;
    std::vector<NoticeSpec> m_kept;
    std::function<void()> m_whileBox; // runs once, inside the next box
};

using Log = std::vector<std::string>;

// Builds the same text as CarryOut logs, so expected logs can name the action instead of its
// number.
std::string Action(NoticeAction a)
{
    return "action " + std::to_string(a);
}

TEST(NoticeRunner, OneNoticeAtATimeButTheLostLinkStillDisconnects)
{
    FakeHost host;
    host.m_bOpen = true;
    RunNotice(host, NOTICE_SETUP_SAVED, 0);
    EXPECT_EQ(host.m_log, Log{});
    // The disconnect must not depend on the box: the box is dropped because another one is open,
    // but the link is still closed.
    RunNotice(host, NOTICE_LINK_LOST, 0);
    EXPECT_EQ(host.m_log, Log{"disconnect"});
    // The dropped notice must not end the one already open, whose own run will do that.
    EXPECT_TRUE(host.m_bOpen);

    FakeHost idle;
    idle.m_results = {IDOK};
    RunNotice(idle, NOTICE_LINK_LOST, 0);
    EXPECT_EQ(idle.m_log, (Log{"disconnect", "begin", "box s6100", "end"}));
}

TEST(NoticeRunner, UnknownNoticesLeaveNoStateBehind)
{
    for (auto [category, code] : {std::pair{14, 0}, std::pair{22, 0}, std::pair{6, 2}})
    {
        FakeHost host;
        RunNotice(host, category, code);
        // The notice is marked open before it turns out to be unknown, so the runner has to end it
        // again; a mark left behind would block the notices that follow.
        EXPECT_EQ(host.m_log, (Log{"begin", "end"}));
        EXPECT_FALSE(host.m_bOpen);
    }
}

TEST(NoticeRunner, ABoxThatAsksForNothingShowsOneAtATime)
{
    const NoticeSpec spec = BuildStorageNotice(STORAGE_LEFT_BEHIND, "/home/ann/Old", "", FakeText, nullptr);
    FakeHost idle;
    RunNoticeBoxOnly(idle, spec);
    EXPECT_EQ(idle.m_log, (Log{"begin", "box s6334", "end"}));
    EXPECT_FALSE(idle.m_bOpen);

    // One that comes while another box is open answers the user's own action: it waits for that box to close,
    // then shows; two wait in the order they came.
    const NoticeSpec other =
        BuildStorageNotice(STORAGE_FOLDER_NOT_MADE, "/home/ann/New/Log/", "", FakeText, nullptr);
    FakeHost busy;
    busy.m_results = {IDOK};
    // This runs while the lost-link box is up. Both calls must return at once and only keep their
    // boxes, which is why the last log entry is still the outer box.
    busy.m_whileBox = [&]
    {
        RunNoticeBoxOnly(busy, spec);
        RunNoticeBoxOnly(busy, other);
        EXPECT_EQ(busy.m_log.back(), "box s6100");
    };
    RunNotice(busy, NOTICE_LINK_LOST, 0);
    // Each kept box gets a begin and end of its own after the outer notice has ended. The script
    // holds one answer only, so the two kept boxes are cancelled, which does not stop the next one
    // from showing.
    EXPECT_EQ(busy.m_log, (Log{"disconnect", "begin", "box s6100", "end", "begin", "box s6334", "end",
                               "begin", "box s6330", "end"}));
    EXPECT_FALSE(busy.m_bOpen);
    EXPECT_TRUE(busy.m_kept.empty());

    // The same behind a box of its own kind.
    FakeHost own;
    // RunNoticeBoxOnly must show the kept boxes at its end too, not just RunNotice.
    own.m_whileBox = [&] { RunNoticeBoxOnly(own, other); };
    RunNoticeBoxOnly(own, spec);
    EXPECT_EQ(own.m_log, (Log{"begin", "box s6334", "end", "begin", "box s6330", "end"}));
}

// The login is given twice because it can end while the box is up, and the runner has to go by the
// later value before it acts.
struct ActionCase
{
    const char* name;
    int nCategory;
    int nCode;
    bool bLoggedIn;
    bool bRight;
    bool bLoggedInAfterBox;
    int nResult;
    Log expected; // what follows the box
};

TEST(NoticeRunner, ActionsAfterTheBox)
{
    // Most actions run before "end", while the notice is still marked open. The firmware dialog is
    // the exception: on OK the notice ends first and the dialog runs with none open. Whatever the
    // answer, the dialog is deleted, after its run if there was one. Only IDOK counts as consent;
    // a result of 0 does nothing.
    const ActionCase cases[] = {
        {"resend on OK",
         NOTICE_SETUP_UPDATE_NACK,
         1,
         true,
         false,
         true,
         IDOK,
         {Action(NOTICE_ACTION_RESEND_SETUP), "end"}},
        {"resend: cancel", NOTICE_SETUP_UPDATE_NACK, 1, true, false, true, IDCANCEL, {"end"}},
        {"resend: link ended under the box", NOTICE_SETUP_UPDATE_NACK, 1, true, false, false, IDOK, {"end"}},
        {"upgrade done, right",
         NOTICE_FW_UPGRADE,
         5,
         true,
         true,
         true,
         IDOK,
         {Action(NOTICE_ACTION_REBOOT), "end"}},
        {"upgrade done, no right", NOTICE_FW_UPGRADE, 5, true, false, true, IDOK, {"post 15,0", "end"}},
        {"upgrade done, logged out", NOTICE_FW_UPGRADE, 5, true, true, false, IDOK, {"end"}},
        {"init", NOTICE_SETUP_INIT, 0, true, false, true, IDOK, {Action(NOTICE_ACTION_INIT_SETUP), "end"}},
        {"init: closed some other way", NOTICE_SETUP_INIT, 0, true, false, true, 0, {"end"}},
        {"relay", NOTICE_RELAY_NACK, 2, true, false, true, IDOK, {Action(NOTICE_ACTION_REPEAT_RELAY), "end"}},
        {"relay: logged out", NOTICE_RELAY_NACK, 2, true, false, false, IDOK, {"end"}},
        {"firmware file: OK",
         NOTICE_FW_FILE,
         0,
         true,
         false,
         true,
         IDOK,
         {"end", Action(NOTICE_ACTION_RUN_FW_DIALOG), Action(NOTICE_ACTION_DELETE_FW_DIALOG)}},
        {"firmware file: cancel",
         NOTICE_FW_FILE,
         0,
         true,
         false,
         true,
         IDCANCEL,
         {Action(NOTICE_ACTION_DELETE_FW_DIALOG), "end"}},
        {"firmware file: OK while logged out",
         NOTICE_FW_FILE,
         0,
         true,
         false,
         false,
         IDOK,
         {"end", Action(NOTICE_ACTION_DELETE_FW_DIALOG)}},
        // Enter on a box that shows only Cancel must not start an upgrade without an image.
        {"no firmware file: Enter",
         NOTICE_FW_FILE,
         1,
         true,
         false,
         true,
         IDOK,
         {Action(NOTICE_ACTION_DELETE_FW_DIALOG), "end"}},
        {"a plain notice", NOTICE_SETUP_SAVED, 0, true, true, true, IDOK, {"end"}},
    };
    for (const ActionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.LoggedIn(c.bRight);
        host.m_state.bLoggedIn = c.bLoggedIn;
        // Only the login is dropped and the connection stays, so the refused cases show that a
        // connection alone is not enough.
        host.m_stateAfterBox.bLoggedIn = c.bLoggedInAfterBox;
        host.m_results = {c.nResult};
        RunNotice(host, c.nCategory, c.nCode);
        // The log must hold "begin" and the box, or begin() + 2 below would lie past its end.
        ASSERT_GE(host.m_log.size(), 2u);
        EXPECT_EQ(host.m_log[0], "begin");
        Log after(host.m_log.begin() + 2, host.m_log.end());
        EXPECT_EQ(after, c.expected);
    }
}

TEST(NoticeRunner, FirmwareDialogWaitsWhileTheSetupRecordIsBusy)
{
    FakeHost host;
    host.LoggedIn(false);
    // Busy is set only in the state after the box, so the runner must ask for the state again
    // after OK. The dialog is then deleted without having run, in the same order as when logged
    // out.
    host.m_stateAfterBox.bDbBusy = true;
    host.m_results = {IDOK};
    RunNotice(host, NOTICE_FW_FILE, 0);
    EXPECT_EQ(host.m_log, (Log{"begin", "box s5067", "end", Action(NOTICE_ACTION_DELETE_FW_DIALOG)}));
}

TEST(NoticeRunner, NoDataForgetsTheRememberedPlaybackUnlessOk)
{
    FakeHost host;
    host.LoggedIn(false);
    host.m_state.bPlayResumeValid = true;
    // LoggedIn copied the state before the playback flag was set, so it is copied again; otherwise
    // the flag would be gone after the box and there would be nothing to forget.
    host.m_stateAfterBox = host.m_state;
    host.m_results = {IDCANCEL};
    RunNotice(host, NOTICE_NO_DATA, 0);
    EXPECT_EQ(host.m_log, (Log{"begin", "box s5069", Action(NOTICE_ACTION_FORGET_PLAYBACK), "end"}));

    host.m_log.clear();
    host.m_results = {IDOK};
    RunNotice(host, NOTICE_NO_DATA, 0);
    EXPECT_EQ(host.m_log, (Log{"begin", "box s5069", Action(NOTICE_ACTION_OPEN_REMOTE_SEARCH), "end"}));

    // The connection went away under the box: nothing left to forget.
    host.m_log.clear();
    // The box is still built from the connected state of the previous run and offers the playback;
    // only the state read after it has no connection, so Cancel leads to no action.
    host.m_stateAfterBox = NoticeState();
    host.m_results = {IDCANCEL};
    RunNotice(host, NOTICE_NO_DATA, 0);
    EXPECT_EQ(host.m_log, (Log{"begin", "box s5069", "end"}));
}

TEST(NoticeRunner, DiskSpaceFiguresAreClearedBeforeTheBox)
{
    FakeHost host;
    host.LoggedIn(false);
    host.m_state.nTransNeedMB = 2048;
    host.m_state.nTransFreeMB = 1536;
    host.m_results = {IDOK};
    RunNotice(host, NOTICE_DISK_FULL, 0);
    // The box's lines are built from the figures beforehand, so clearing them first does not
    // change its text.
    EXPECT_EQ(host.m_log, (Log{"begin", "clear sizes", "box s5061", "end"}));
}

TEST(NoticeRunner, SystemOffSequence)
{
    struct Case
    {
        const char* name;
        bool bLoggedIn;
        bool bRight;
        int nPasswordResult;
        const char* typed;
        // Answers for the box that follows a right password. The wrong and cancelled cases script
        // an IDOK too, so a box shown by mistake would go on to the reboot and appear in the log.
        std::vector<int> results;
        Log expected;
    };
    // The checks run in order: login, right, password, then OK. Without a login nothing is said,
    // and without the right only a notice is posted, before the password is asked for. The prompt
    // ends after the box and the reboot action, so "password end" always comes just before "end".
    const Case cases[] = {
        {"not logged in", false, false, IDOK, "1234", {}, {"begin", "end"}},
        {"no right", true, false, IDOK, "1234", {}, {"begin", "post 15,0", "end"}},
        {"right password, OK",
         true,
         true,
         IDOK,
         "1234",
         {IDOK},
         {"begin", "password", "box s5077", Action(NOTICE_ACTION_REBOOT), "password end", "end"}},
        {"right password, Cancel",
         true,
         true,
         IDOK,
         "1234",
         {IDCANCEL},
         {"begin", "password", "box s5077", "password end", "end"}},
        {"wrong password", true, true, IDOK, "12345", {IDOK}, {"begin", "password", "password end", "end"}},
        {"prompt cancelled",
         true,
         true,
         IDCANCEL,
         "1234",
         {IDOK},
         {"begin", "password", "password end", "end"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeHost host;
        // Without this call both states keep their defaults, which means no connection and no
        // login.
        if (c.bLoggedIn)
        {
            host.LoggedIn(c.bRight);
        }
        host.m_nPasswordResult = c.nPasswordResult;
        host.m_strTyped = c.typed;
        host.m_results = c.results;
        RunNotice(host, NOTICE_SYSTEM_OFF, 0);
        EXPECT_EQ(host.m_log, c.expected);
    }
}

// ---- the main window as host ----------------------------------------------------------------------------

class NoticeParentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // live main window.
        ASSERT_TRUE(
            m_main.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr));
    }
    CWnd m_main;
};

TEST_F(NoticeParentTest, OnlyALiveSenderBecomesTheParent)
{
    EXPECT_EQ(ChooseNoticeParent(&m_main, nullptr), &m_main);

    // A live top-level sender and a live child sender are used as they are.
    CWnd popup;
    ASSERT_TRUE(
        popup.CreateEx(0, nullptr, "sender", WS_POPUP | WS_VISIBLE, 50, 50, 100, 80, nullptr, nullptr));
    EXPECT_EQ(ChooseNoticeParent(&m_main, &popup), &popup);
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(1, 1, 20, 20), &popup, 77));
    EXPECT_EQ(ChooseNoticeParent(&m_main, &child), &child);

    // An object that never made a window (the connection) falls back to the main window.
    CWnd never;
    EXPECT_EQ(ChooseNoticeParent(&m_main, &never), &m_main);

    // A sender whose window has gone, and one deleted after it posted: the main window, without the
    // sender being touched (the sanitizer build would report a read of the deleted object).
    child.DestroyWindow();
    // The child object still exists here and only its window is gone, so a non-null pointer is not
    // enough to make a parent.
    EXPECT_EQ(ChooseNoticeParent(&m_main, &child), &m_main);
    CWnd* pGone = new CWnd;
    ASSERT_TRUE(pGone->CreateEx(0, nullptr, "gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    pGone->DestroyWindow();
    delete pGone;
    // pGone holds nothing but an old address, so the choice has to come from comparing it with the
    // live windows, not from asking the object.
    EXPECT_EQ(ChooseNoticeParent(&m_main, pGone), &m_main);
    popup.DestroyWindow();
}

using MainNoticeTest = AppTestFolder;

TEST_F(MainNoticeTest, MainWindowDropsAndDiscardsWithoutAWindow)
{
    // The dialog object is made but its window never created, so these calls must work without a
    // window handle.
    CMainDlg dlg;
    // Unknown notices build a box and delete it again.
    dlg.ShowNotice(nullptr, 14, 0);
    dlg.ShowNotice(nullptr, 22, 0);
    // The same path as a posted notice takes: category and code travel packed in one message
    // parameter and are taken apart by the handler.
    dlg.OnShowNotice(0, MAKE_NOTICE(NOTICE_NACK, 2));
    EXPECT_EQ(dlg.m_pNoticeDlg, nullptr);

    // While a box is marked, further notices are dropped and the mark stays.
    CSkinMsgBox* pMarker = reinterpret_cast<CSkinMsgBox*>(&dlg);
    // The marker is the dialog's own address and no real message box, so ShowNotice may only test
    // the pointer and must not call through it.
    dlg.m_pNoticeDlg = pMarker;
    dlg.ShowNotice(nullptr, NOTICE_SETUP_SAVED, 0);
    EXPECT_EQ(dlg.m_pNoticeDlg, pMarker);
    // Reset before dlg is destroyed, so that nothing later takes the marker for a box.
    dlg.m_pNoticeDlg = nullptr;
}

} // namespace
