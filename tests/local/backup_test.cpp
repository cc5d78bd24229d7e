// The backup of a span chosen in the remote search frame's day view, against the recorder simulator and into
// real local file sets: Calculate shows the simulator's size; Backup asks for a name, hands the writer to
// the connection, asks for the data and closes the frame, and the set on disk holds exactly the frames the
// simulator sent for that span; Stop half way leaves a closed readable set; the typed name is cut to 100
// characters and a name that cannot be a file name gives a set named after the time.
#include "local_test_util.h"

#include "RemoteSearchDlg.h"
#include "SearchCalendarViews.h"
#include "SearchDayViews.h"
#include "SearchMenus.h"
#include "TransferThread.h"

#include "AppMessages.h"
#include "DvrConnection.h"
#include "TimeText.h"
#include "afxmodule.h"
#include "recorder_sim.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

namespace zr
{
void SetDialogTemplateFolder(const std::string& folder);
} // namespace zr

using namespace localtest;
using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{

const uint32_t kDay = zrsim::CatalogDayStart(2026, 3, 14);
time_t g_now = 0;
time_t TestNow()
{
    return g_now;
}

// The main window as the views and the writer see it: everything posted is kept (from any thread).
class BackupMain : public RecordingMain
{
public:
    CWnd wnd;
    CWnd* GetMainWindow() override { return &wnd; }
};

// The main window's side of the frame: real download writers, a drive with room.
class WriterOwner : public CSearchOwner
{
public:
    DWORD nFreeMB = 100000;
    int nWriters = 0;
    CTransferSink* CreateTransferWriter(CMainDlgMedia* pMain, DWORD nSizeKB, DWORD nShown, DWORD bShownMB,
                                        LPCSTR pszName) override
    {
        ++nWriters;
        return new CTransferThread(pMain, nSizeKB, nShown, bShownMB, pszName);
    }
    BOOL GetSaveDriveSpace(DWORD* pFreeMB, DWORD* pTotalMB) override
    {
        *pFreeMB = nFreeMB;
        *pTotalMB = 200000;
        return TRUE;
    }
};

// A video frame as it is told apart: time, sub-second, channel.
using FrameKey = std::tuple<uint32_t, uint32_t, uint32_t>;

FrameKey KeyOf(const uint8_t* header)
{
    return {LoadLE32(header + 24), LoadLE32(header + 152), header[164] & 0x0Fu};
}

std::string g_typedName;
std::string TypedName(CWnd*, const char*)
{
    return g_typedName;
}

class BackupTest : public ::testing::Test
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    BackupMain main;
    WriterOwner owner;
    TempRoot dir;
    CDvrConnection* conn = nullptr;
    std::unique_ptr<CRemoteSearchDlg> frame;

    void SetUp() override
    {
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        ASSERT_NE(pszBin, nullptr);
        zr::SetDialogTemplateFolder(std::string(pszBin) + "/dialogs");
        main.m_hResDll = zr::LoadResourceModuleFromPath((std::string(pszBin) + "/MrecRes.res").c_str());
        ASSERT_NE(main.m_hResDll, nullptr);
        main.m_strLocation = dir.root().c_str();
        main.m_bDownloadDirOk = 1;
        g_now = (time_t)zrsim::CatalogDayStart(2026, 6, 15) + 12 * 3600;
        zr::SetAppClockForTesting(&TestNow);
        ASSERT_TRUE(main.wnd.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        config.port = 0;
        config.channels = 4;
        config.encodeVideo = false;
        config.demoCatalog = false;
        config.catalog.fps = 5;
        config.script.download.keyFrameBytes = 900;
        config.script.download.frameBytes = 300;
        config.catalog.Add(Seg(kDay + 3600, kDay + 3600 + 59, 0x3));
        config.catalog.Add(Seg(kDay + 7200, kDay + 7200 + 29, 0xF, 0x03));
        g_typedName = "span";
        CBackupRequests::s_pfnAskName = &TypedName;
    }
    void TearDown() override
    {
        CBackupRequests::s_pfnAskName = nullptr;
        if (frame)
        {
            if (frame->GetSafeHwnd() != nullptr)
                frame->DestroyWindow();
            if (conn)
                conn->SetSearchDlg(nullptr);
            frame.reset();
        }
        if (conn)
        {
            conn->DestroyWindow();
            delete conn;
            main.m_pConnection = nullptr;
        }
        if (sim)
            sim->Stop();
        main.wnd.DestroyWindow();
        zr::SetDialogTemplateFolder("");
        zr::SetAppClockForTesting(nullptr);
    }

    void Connect()
    {
        config.hello.productMajor = 2;
        config.script.rights[RIGHT_ROW_SEARCH] = 1;
        config.script.rights[RIGHT_ROW_BACKUP] = 1;
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        conn = new CDvrConnection(&main.wnd, nullptr);
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = sim->port();
        strcpy(conn->m_szUserID, "admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bHello == 1; }));
        main.m_pConnection = conn;
    }

    // Connects, opens the Backup menu's calendar and clicks 14 March 2026: the backup day view.
    CBackupDayDlg* OpenBackupDay()
    {
        Connect();
        if (conn == nullptr || conn->m_bHello != 1)
            return nullptr;
        frame = std::make_unique<CRemoteSearchDlg>(&main, SOCKET(conn->m_hSocket), 255, &owner);
        conn->SetSearchDlg(frame.get());
        if (!frame->Create(IDD_REMOTE_SEARCH, nullptr))
            return nullptr;
        frame->ShowWindow(SW_SHOW);
        frame->OnBackupButton();
        if (frame->m_pBackupMenu == nullptr)
            return nullptr;
        frame->m_pBackupMenu->Choose(CRemoteBackupMenu::ENTRY_CALENDAR);
        if (!PumpUntil([&] { return frame->m_pBackupCalendarView != nullptr; }))
            return nullptr;
        CSearchCalendarDlg* pCal = frame->m_pBackupCalendarView;
        if (pCal->m_nYear != 2026 || pCal->m_nMonth != 2)
            pCal->OnListPicked(0, 26);
        pCal->OnDayButton(13);
        PumpUntil([&] { return frame->m_pBackupDayView != nullptr; });
        return frame->m_pBackupDayView;
    }

    // The span from start to end (seconds of the day), by the time picker in each mode.
    void ChooseSpan(CBackupDayDlg* pView, int nStart, int nEnd)
    {
        pView->OnEndMode();
        frame->OnTimePicked(pView, 2, nEnd / 3600, nEnd % 3600 / 60, nEnd % 60);
        pView->OnStartMode();
        frame->OnTimePicked(pView, 1, nStart / 3600, nStart % 3600 / 60, nStart % 60);
        ASSERT_EQ(pView->StartTime(), nStart);
        ASSERT_EQ(pView->EndTime(), nEnd);
    }

    static std::string Label(CWnd& label)
    {
        CString text;
        label.GetWindowText(text);
        return (LPCSTR)text;
    }

    // Calculate, then the recorder's size in the view.
    void Calculate(CBackupDayDlg* pView)
    {
        zrtest::ClickCentre(pView->m_btnCalculate);
        ASSERT_TRUE(PumpUntil([&] { return !frame->IsBusy(); }));
        ASSERT_TRUE(PumpUntil([&] { return pView->m_btnBackup.m_bEnabled != FALSE; }));
    }

    // The video frames the simulator sends for a span of the day on the given channels.
    std::vector<FrameKey> SentFrames(uint16_t mask, uint32_t start, uint32_t end, uint64_t* pBytes = nullptr)
    {
        std::vector<FrameKey> out;
        uint64_t bytes = 0;
        for (const Message& m : DownloadMessages(config.catalog, mask, start, end))
        {
            bytes += m.bytes.size();
            if (m.video)
                out.push_back(KeyOf(m.bytes.data()));
        }
        if (pBytes)
            *pBytes = bytes;
        return out;
    }

    // The video frames of a closed set, as the file-set reader finds them.
    std::vector<FrameKey> FramesOnDisk(const std::string& base)
    {
        std::vector<FrameKey> out;
        FileSetInfo info;
        EXPECT_TRUE(ReadFileSet((dir.download() + base + ".idx").c_str(), &info)) << base;
        EXPECT_TRUE(info.closed) << base;
        HANDLE hVid = CreateFileA((dir.download() + base + ".vid").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(hVid, INVALID_HANDLE_VALUE);
        if (hVid == INVALID_HANDLE_VALUE)
            return out;
        BYTE header[192];
        const ULONGLONG nEnd = info.vidSize - FILE_HEADER_SIZE; // the trailer
        for (ULONGLONG at = FILE_HEADER_SIZE; at + 192 <= nEnd; at += 192 + LoadLE32(header + 28))
        {
            if (!ReadVideoRecordHeader(hVid, info.vidSize, (DWORD)at, header))
            {
                ADD_FAILURE() << "no frame at " << at;
                break;
            }
            out.push_back(KeyOf(header));
        }
        CloseHandle(hVid);
        return out;
    }

    // A view's Backup ends the frame (in the program its modal loop returns and the frame goes).
    bool FrameEnded()
    {
        if (!PumpUntil([&] { return frame->m_nEndResult == IDOK; }))
            return false;
        frame->DestroyWindow();
        conn->SetSearchDlg(nullptr);
        return true;
    }

    bool DownloadEnded()
    {
        return PumpUntil([&] { return main.Count(WM_TRANS_END) > 0 && conn->m_bTransOn == 0; }, 30s);
    }
};

} // namespace

TEST_F(BackupTest, CalculateShowsTheRecordersSizeAndBackupWritesExactlyTheSpansFrames)
{
    CBackupDayDlg* pView = OpenBackupDay();
    ASSERT_NE(pView, nullptr);
    // 01:00:20 to 02:00:10 on channels 1 and 2: the end of the first recording and the start of the second.
    ChooseSpan(pView, 3600 + 20, 7200 + 10);
    frame->m_dwChannelMask = 0x3;
    Calculate(pView);
    uint64_t bytes = 0;
    const std::vector<FrameKey> sent = SentFrames(0x3, kDay + 3620, kDay + 7210, &bytes);
    ASSERT_FALSE(sent.empty());
    // Whole KB of the stream's bytes, as the bar counts what arrives.
    ASSERT_NE(bytes % 1024, 0u) << "a span whose size falls between two KB";
    const DWORD kb = (DWORD)(bytes / 1024);
    EXPECT_EQ(pView->m_nTransSizeKB, kb);
    EXPECT_EQ(Label(pView->m_stSize), (kb < 1024 ? std::to_string(kb) + " KByte" : std::to_string(kb / 1024) + " MByte"));
    EXPECT_FALSE(pView->m_btnCalculate.m_bEnabled);

    // Backup: the writer is in place for the first data, the frame closes, the download runs without it.
    zrtest::ClickCentre(pView->m_btnBackup);
    EXPECT_EQ(owner.nWriters, 1);
    EXPECT_EQ(main.Count(WM_TRANS_PROGRESS_OPEN), 1);
    ASSERT_TRUE(sim->WaitForRequest(TRANS_DATA_REQ, 5s));
    SegmentRecord rec;
    const auto payload = sim->RequestsOf(TRANS_DATA_REQ)[0].payload;
    ASSERT_EQ(payload.size(), sizeof rec);
    std::memcpy(&rec, payload.data(), sizeof rec);
    EXPECT_EQ(LoadBE32(rec.m_byStart), kDay + 3620);
    EXPECT_EQ(LoadBE32(rec.m_byEnd), kDay + 7210);
    EXPECT_EQ(LoadBE32(rec.m_byChannelMask), 0x3u);
    EXPECT_EQ(rec.m_byKinds[0], 0x3F);
    ASSERT_TRUE(FrameEnded());
    ASSERT_TRUE(DownloadEnded());
    EXPECT_EQ(conn->m_pTransfer, nullptr);
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"span.aud", "span.idx", "span.vid"}));
    EXPECT_EQ(FramesOnDisk("span"), sent);
    // The bar opens with the size shown and ends full: its last step is that size.
    ULONGLONG opened = 0, last = 0;
    for (const auto& p : main.Posts())
    {
        if (p.message == WM_TRANS_PROGRESS_OPEN)
            opened = p.wParam;
        if (p.message == WM_TRANS_PROGRESS_STEP)
            last = p.wParam;
    }
    EXPECT_EQ(opened, kb);
    EXPECT_EQ(last, opened) << "the bar ends full";
}

TEST_F(BackupTest, StopHalfWayLeavesAClosedReadableSetOfTheFramesReceived)
{
    config.script.download.holdAfterMessages = 200;
    CBackupDayDlg* pView = OpenBackupDay();
    ASSERT_NE(pView, nullptr);
    ChooseSpan(pView, 3600, 7200 + 29);
    frame->m_dwChannelMask = 0xF;
    Calculate(pView);
    zrtest::ClickCentre(pView->m_btnBackup);
    ASSERT_TRUE(FrameEnded());
    // Everything the recorder sent before it paused reaches the writer; then the operator stops.
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard<std::mutex> g(conn->m_csTransfer);
        auto* w = static_cast<CTransferThread*>(conn->m_pTransfer);
        return sim->DownloadMessagesSent() >= 200 && w != nullptr && w->m_llReceived == sim->DownloadBytesSent();
    }));
    conn->StopTransfer();
    EXPECT_EQ(conn->m_bTransOn, 0);
    EXPECT_EQ(main.Count(WM_TRANS_END), 1);
    const std::vector<FrameKey> sent = SentFrames(0xF, kDay + 3600, kDay + 7229);
    const std::vector<FrameKey> onDisk = FramesOnDisk("span");
    ASSERT_GT(onDisk.size(), 0u);
    ASSERT_LT(onDisk.size(), sent.size());
    EXPECT_TRUE(std::equal(onDisk.begin(), onDisk.end(), sent.begin()));
    ASSERT_TRUE(sim->WaitForRequest(TRANS_OFF_REQ, 5s));
}

TEST_F(BackupTest, TheTypedNameIsCutTo100CharactersAndAnUnusableOneGivesATimeName)
{
    struct Case
    {
        std::string typed;
        std::string base; // empty: named after the time
    };
    const std::string longName(150, 'n');
    const Case cases[] = {
        {longName, longName.substr(0, 100)},
        {std::string(99, 'a') + "\xC3\xA9\xC3\xA9", std::string(99, 'a') + "\xC3\xA9"},
        {"../outside", ""},
        {"", ""},
    };
    CBackupDayDlg* pView = OpenBackupDay();
    ASSERT_NE(pView, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        if (pView == nullptr)
        {
            // The frame closed after the last Backup: a new one over the same link.
            frame.reset(new CRemoteSearchDlg(&main, SOCKET(conn->m_hSocket), 255, &owner));
            conn->SetSearchDlg(frame.get());
            ASSERT_TRUE(frame->Create(IDD_REMOTE_SEARCH, nullptr));
            frame->ShowBackupDayView(2026, 2, 13);
            pView = frame->m_pBackupDayView;
            ASSERT_NE(pView, nullptr);
        }
        std::filesystem::remove_all(dir.download());
        std::filesystem::create_directories(dir.download());
        const int nEnds = main.Count(WM_TRANS_END);
        ChooseSpan(pView, 3600, 3600 + 2);
        frame->m_dwChannelMask = 0x1;
        Calculate(pView);
        g_typedName = c.typed;
        zrtest::ClickCentre(pView->m_btnBackup);
        pView = nullptr;
        ASSERT_TRUE(FrameEnded());
        ASSERT_TRUE(PumpUntil([&] { return main.Count(WM_TRANS_END) > nEnds && conn->m_bTransOn == 0; }, 30s));
        const std::vector<std::string> files = dir.Files();
        ASSERT_EQ(files.size(), 3u);
        const std::string base = files[1].substr(0, files[1].size() - 4);
        if (c.base.empty())
            EXPECT_EQ(base.find_first_not_of("0123456789abcdef_"), std::string::npos) << base;
        else
            EXPECT_EQ(base, c.base);
        EXPECT_FALSE(std::filesystem::exists(dir.root() + "/outside.idx"));
    }
}
