// The main window's remote setup against the recorder simulator: RSetup fetches the record and opens the
// setup frame modally over the main window's copy (registered on the link while it runs); OK sends the
// record back byte for byte behind a fresh CRC, with any bytes the recorder sent beyond the record; Cancel,
// Close and a withdrawn right send nothing and end the exchange; the link dropping while the frame runs
// closes it and the frame object is still freed; a refused update's resend sends the copy that was sent,
// even while a new frame edits the main window's record; the motion grid's still of a shown channel; the
// basic system page with the recorder's languages; the PTZ pages with the recorder's protocols and their baud
// rates. The real template and resource module run in a private test folder.
#include "AppTestFolder.h"
#include "watched_frees.h"
#include "MainDlgTestParts.h"
#include "NoticeTable.h"

#include "DvrConnection.h"
#include "GridView.h"
#include "RemoteSetupDlg.h"
#include "SetupPopups.h"
#include "SkinMsgBox.h"
#include "SystemPages.h"
#include "recorder_sim.h"
#include "sim_setup.h"
#include "sim_records.h"
#include "sim_setup_fixtures.h"
#include "sim_system.h"
#include "test_support.h"
#include "videoviewdlg.h"
#include "yuv.h"

#include "../platform/window_test_util.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <thread>

using namespace std::chrono_literals;

// ---- which objects are freed --------------------------------------------------------------------------------
// The frame that a dropped link closes must still be freed: the test watches one address for its delete
// (watched_frees.h).

namespace
{
using zrtest::PumpUntil;

constexpr UINT WM_TEST_WHILE_OPEN = WM_APP + 21;
constexpr UINT WM_TEST_ANSWER_OK = WM_APP + 22;
constexpr UINT WM_TEST_END_BOX = WM_APP + 23; // lParam: the message box to end with OK
constexpr UINT WM_TEST_MODAL_STEP = WM_APP + 24; // runs whileModal (posted before a modal loop, served by it)

// The main window with its notices recorded (not shown), and a test step run inside the setup frame's modal
// loop once the frame is up.
class SetupMainDlg : public RecordingMainDlg
{
public:
    std::function<void(CRemoteSetupDlg&)> whileOpen;
    std::function<void()> whileModal;
    int framesRun = 0;
    int answered = 0;
    int alarms = 0;
    std::vector<WPARAM> noticeSenders;
    CSkinMsgBox* pNoticeBoxSeen = nullptr; // the notice box while the box of WM_TEST_END_BOX ran

    // Run right after the frame's OK has found the setup right in place (the moment a recorder's goodbye
    // can still slip in before the record goes out); once.
    std::function<void()> afterRightCheck;

    CRemoteSetupDlg* OpenFrame() const
    {
        return m_pConnection != nullptr ? m_pConnection->m_pSetupDlg : nullptr;
    }

    BOOL HasSetupRight() override
    {
        const BOOL bRight = RecordingMainDlg::HasSetupRight();
        if (afterRightCheck)
        {
            std::function<void()> step = std::move(afterRightCheck);
            afterRightCheck = nullptr;
            step();
        }
        return bRight;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SHOW_NOTICE)
            noticeSenders.push_back(wParam); // and recorded below
        if (message == WM_TEST_END_BOX)
        {
            auto* pBox = reinterpret_cast<CSkinMsgBox*>(lParam);
            if (pBox->GetSafeHwnd() == nullptr)
            {
                PostMessage(WM_TEST_END_BOX, 0, lParam);
                return 0;
            }
            pNoticeBoxSeen = m_pNoticeDlg;
            pBox->EndDialog(IDOK);
            return 0;
        }
        if (message == WM_TEST_MODAL_STEP)
        {
            if (whileModal)
                whileModal();
            return 0;
        }
        if (message == WM_RAISE_ON_ALARM)
            ++alarms;
        if (message == WM_SETUP_RECORD_READY)
        {
            // Served by the frame's own loop, after the frame's start-up.
            PostMessage(WM_TEST_WHILE_OPEN);
            const LRESULT r = RecordingMainDlg::WindowProc(message, wParam, lParam);
            ++framesRun;
            return r;
        }
        if (message == WM_TEST_WHILE_OPEN)
        {
            CRemoteSetupDlg* pFrame = OpenFrame();
            if (pFrame != nullptr && pFrame->GetSafeHwnd() != nullptr && whileOpen)
                whileOpen(*pFrame);
            return 0;
        }
        if (message == WM_TEST_ANSWER_OK)
        {
            if (m_pNoticeDlg != nullptr && m_pNoticeDlg->GetSafeHwnd() != nullptr)
            {
                m_pNoticeDlg->EndDialog(IDOK);
                ++answered;
            }
            else
                PostMessage(WM_TEST_ANSWER_OK);
            return 0;
        }
        return RecordingMainDlg::WindowProc(message, wParam, lParam);
    }
};

class MainSetupTest : public AppTestFolder
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    std::unique_ptr<SetupMainDlg> m_main;

    void SetUp() override
    {
        AppTestFolder::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseBuiltProgramFiles(m_root));
        config.port = 0;
        config.channels = 8;
        config.encodeVideo = false;
        config.user = "admin";
        config.password = "1234";
    }

    void TearDown() override
    {
        ClearWatch();
        if (m_main)
        {
            m_main->Disconnect();
            m_main->DestroyWindow();
            m_main.reset();
        }
        if (sim)
            sim->Stop();
        zr::SetDialogTemplateFolder("");
        AppTestFolder::TearDown();
    }

    // The main window, the simulator holding this record and a logged-in connection.
    void StartLoggedIn(const std::vector<uint8_t>& record)
    {
        config.script.setup.record = record;
        m_main = std::make_unique<SetupMainDlg>();
        ASSERT_TRUE(m_main->Create(IDD_MAIN_DIALOG, nullptr));
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        CDvrConnection* pConn = NewTestConnection(m_main.get(), sim->port(), "admin", "1234");
        pConn->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return pConn->m_bHello == 1; }));
        // The records after log-in (the rights among them) have been handled once the alarm has.
        const int nAlarms = m_main->alarms;
        ASSERT_TRUE(sim->SendAlarm());
        ASSERT_TRUE(PumpUntil([&] { return m_main->alarms > nAlarms; }));
    }

    CDvrConnection& Conn() { return *m_main->m_pConnection; }

    // RSetup as a user presses it; returns when the frame it opened has ended (false: none ran in time).
    bool PressSetupAndRunFrame(std::function<void(CRemoteSetupDlg&)> step)
    {
        const int before = m_main->framesRun;
        m_main->whileOpen = std::move(step);
        CWnd* pButton = m_main->GetDlgItem(362);
        m_main->SendMessage(WM_COMMAND, MAKEWPARAM(362, BN_CLICKED),
                            LPARAM(pButton != nullptr ? pButton->GetSafeHwnd() : nullptr));
        return PumpUntil([&] { return m_main->framesRun > before; }, 20s);
    }

    static void ClickControl(CWnd& parent, int nId)
    {
        CWnd* p = parent.GetDlgItem(nId);
        ASSERT_NE(p, nullptr) << "control " << nId;
        CRect rc;
        p->GetClientRect(&rc);
        wtest::Click(p->GetSafeHwnd(), rc.Width() / 2, rc.Height() / 2);
    }

    static std::string WindowText(CWnd* p)
    {
        CString s;
        if (p != nullptr)
            p->GetWindowText(s);
        return std::string(s);
    }

    // The items of the frame's open list popup; none when no list is open.
    static std::vector<std::string> ListItems(CRemoteSetupDlg& frame)
    {
        std::vector<std::string> items;
        for (DWORD i = 0; frame.m_pListPopup != nullptr && i < frame.m_pListPopup->m_pRequest->nCount; ++i)
            items.emplace_back(frame.m_pListPopup->m_pRequest->szText[i]);
        return items;
    }

    // A click on the label of the open list that shows item i.
    static void PickListItem(CRemoteSetupDlg& frame, int i)
    {
        ASSERT_NE(frame.m_pListPopup, nullptr) << "a list is open";
        CRemoteListPopupDlg& popup = *frame.m_pListPopup;
        int label = -1;
        for (int l = 0; l < SETUP_LIST_LABELS; ++l)
            if (popup.ItemOfLabel(l) == i)
                label = l;
        ASSERT_GE(label, 0) << "item " << i << " is shown";
        ClickControl(popup, 790 + label);
    }

    static std::vector<uint8_t> Record(size_t nLength, uint32_t seed = 3)
    {
        zrsim::SetupFixtureSpec spec;
        spec.seed = seed;
        return zrsim::ResizeSetupRecord(zrsim::MakeSetupFixture(spec), nLength, seed);
    }
};

} // namespace

TEST_F(MainSetupTest, SetupButtonOpensTheFrameOverTheRecordAndOkSendsItBackByteForByte)
{
    // The record as long as the client knows it, longer (bytes beyond it go back unchanged) and shorter.
    for (size_t nLength : {size_t(SETUP_RECORD_SIZE), size_t(SETUP_RECORD_SIZE) + 311, size_t(40000)})
    {
        SCOPED_TRACE(nLength);
        const std::vector<uint8_t> record = Record(nLength);
        StartLoggedIn(record);
        HWND hRegistered = nullptr;
        HWND hFrame = nullptr;
        BYTE byOpacity = 0;
        bool bOverCopy = false;
        ASSERT_TRUE(PressSetupAndRunFrame(
            [&](CRemoteSetupDlg& frame)
            {
                hFrame = frame.GetSafeHwnd();
                hRegistered = Conn().GetLinkWindow(CDvrConnection::LINK_WND_SETUP);
                byOpacity = frame.m_byAlpha;
                bOverCopy = frame.m_pRecord == reinterpret_cast<SetupRecord*>(m_main->m_setupRecord);
                // A second press while the frame runs asks for nothing (the exchange is busy).
                m_main->OpenRemoteSetup();
                ClickControl(frame, IDOK);
            }));
        EXPECT_EQ(sim->RequestsOf(DB_INFO_REQ).size(), 1u);
        EXPECT_NE(hFrame, nullptr);
        EXPECT_EQ(hRegistered, hFrame) << "the frame's window is the link's setup window while it runs";
        EXPECT_EQ(byOpacity, m_main->m_byOpacity[OPACITY_REMOTE_SETUP]);
        EXPECT_TRUE(bOverCopy);
        EXPECT_EQ(Conn().GetLinkWindow(CDvrConnection::LINK_WND_SETUP), nullptr);
        EXPECT_EQ(Conn().m_pSetupDlg, nullptr);

        ASSERT_TRUE(sim->WaitForRequest(DB_UPDATE_REQ, 5s));
        const auto updates = sim->RequestsOf(DB_UPDATE_REQ);
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_TRUE(updates[0].payload == zrsim::SetupPayload(record)) << "the same bytes behind a fresh CRC";
        ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_SETUP_SAVED, 0)) == 1; }));
        EXPECT_EQ(Conn().m_bDbBusy.load(), 0);
        EXPECT_EQ(sim->SetupRecord(), record);

        m_main->Disconnect();
        sim->Stop();
        m_main->DestroyWindow();
        m_main.reset();
    }
}

// A recorder whose acknowledgement of the saved record carries a payload: the save ends all the same, with its
// notice, and what waited for it opens again: the local setup, and the remote setup over a record asked for
// anew.
TEST_F(MainSetupTest, ASaveWhoseAcknowledgementCarriesAPayloadEndsTheExchange)
{
    config.script.ackPayload[DB_UPDATE_ACK] = {0, 0, 0, 0};
    StartLoggedIn(Record(SETUP_RECORD_SIZE));
    ASSERT_TRUE(PressSetupAndRunFrame([](CRemoteSetupDlg& frame) { ClickControl(frame, IDOK); }));
    ASSERT_TRUE(sim->WaitForRequest(DB_UPDATE_REQ, 5s));
    EXPECT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_SETUP_SAVED, 0)) == 1; }));
    EXPECT_EQ(Conn().m_bDbBusy.load(), 0);

    // LSetup, as a user presses it: its frame opens (and is cancelled once it is the active window).
    bool bLocalOpened = false;
    m_main->whileModal = [&]
    {
        if (m_main->m_pLocalSetupDlg == nullptr)
            return;
        bLocalOpened = true;
        const HWND hActive = ::GetActiveWindow();
        auto* pFrame = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hActive));
        if (pFrame != nullptr && hActive != m_main->GetSafeHwnd())
            pFrame->EndDialog(IDCANCEL);
        else
            m_main->PostMessage(WM_TEST_MODAL_STEP);
    };
    m_main->PostMessage(WM_TEST_MODAL_STEP);
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(364, BN_CLICKED), 0);
    m_main->whileModal = nullptr;
    EXPECT_TRUE(bLocalOpened);

    ASSERT_TRUE(PressSetupAndRunFrame([](CRemoteSetupDlg& frame) { ClickControl(frame, IDCANCEL); }));
    EXPECT_EQ(sim->RequestsOf(DB_INFO_REQ).size(), 2u);
}

TEST_F(MainSetupTest, CancelCloseAndAWithdrawnRightSendNothingAndEndTheExchange)
{
    StartLoggedIn(Record(SETUP_RECORD_SIZE));
    struct Case
    {
        const char* name;
        std::function<void(CRemoteSetupDlg&)> end;
    };
    const Case cases[] = {
        {"Cancel", [](CRemoteSetupDlg& f) { ClickControl(f, IDCANCEL); }},
        {"Close", [](CRemoteSetupDlg& f) { ClickControl(f, CRemoteSetupDlg::ID_CLOSE); }},
        // The recorder takes the setup right: the link closes the frame.
        {"right withdrawn", [this](CRemoteSetupDlg&) { ASSERT_TRUE(zrsim::WithdrawSetupRight(*sim)); }},
    };
    size_t nInfoRequests = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PressSetupAndRunFrame(c.end));
        ++nInfoRequests;
        EXPECT_EQ(sim->RequestsOf(DB_INFO_REQ).size(), nInfoRequests) << "the exchange ended: a new one started";
        EXPECT_EQ(Conn().m_bDbBusy.load(), 0);
        EXPECT_EQ(Conn().m_pSetupDlg, nullptr);
    }
    // With the right gone the button asks for nothing.
    m_main->OpenRemoteSetup();
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_NO_RIGHT, 0)) == 1; }));
    EXPECT_EQ(sim->RequestsOf(DB_INFO_REQ).size(), nInfoRequests);
    EXPECT_TRUE(sim->RequestsOf(DB_UPDATE_REQ).empty());
}

TEST_F(MainSetupTest, OkMeetingALinkGoingDownEndsTheExchange)
{
    StartLoggedIn(Record(SETUP_RECORD_SIZE));
    ASSERT_TRUE(PressSetupAndRunFrame(
        [this](CRemoteSetupDlg& frame)
        {
            // The recorder says goodbye just as OK has passed its right check: the receive thread ends the
            // log-in before the record can go out.
            m_main->afterRightCheck = [this]
            {
                ASSERT_TRUE(sim->SendMessage(BYE48, zrsim::BuildNack(1)));
                const auto until = std::chrono::steady_clock::now() + 10s;
                while (Conn().m_bHello == 1 && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                ASSERT_EQ(Conn().m_bHello, 0);
            };
            ClickControl(frame, IDOK);
        }));
    ASSERT_NE(m_main->m_pConnection, nullptr);
    EXPECT_EQ(Conn().m_pSetupDlg, nullptr);
    EXPECT_EQ(Conn().m_bDbBusy.load(), 0) << "nothing went out: no answer will end the exchange";
    EXPECT_TRUE(sim->RequestsOf(DB_UPDATE_REQ).empty());
}

TEST_F(MainSetupTest, AccountsWithoutTheSetupRightGetTheNoticeAndNoRequest)
{
    // The rights table's row 1; the old generation's account level (level 2 may search, not set up).
    struct Case
    {
        const char* name;
        uint8_t productMajor;
        uint8_t account;
        uint8_t setupRight;
    };
    for (const Case& c : {Case{"table", 2, 0, 0}, Case{"level", 0, 2, 1}})
    {
        SCOPED_TRACE(c.name);
        config.hello.productMajor = c.productMajor;
        config.hello.account = c.account;
        config.script.rights[RIGHT_ROW_SETUP] = c.setupRight;
        StartLoggedIn(Record(SETUP_RECORD_SIZE));
        EXPECT_FALSE(m_main->HasSetupRight());
        m_main->SendMessage(WM_COMMAND, MAKEWPARAM(362, BN_CLICKED), 0);
        ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_NO_RIGHT, 0)) == 1; }));
        EXPECT_TRUE(sim->RequestsOf(DB_INFO_REQ).empty());
        EXPECT_EQ(m_main->framesRun, 0);
        m_main->Disconnect();
        sim->Stop();
        m_main->DestroyWindow();
        m_main.reset();
    }
}

TEST_F(MainSetupTest, TheLinkDroppingWhileTheFrameRunsClosesItAndFreesIt)
{
    StartLoggedIn(Record(SETUP_RECORD_SIZE));
    bool bWatching = false;
    ASSERT_TRUE(PressSetupAndRunFrame(
        [&](CRemoteSetupDlg& frame)
        {
            ClearWatch();
            Watch(&frame);
            bWatching = true;
            // The recorder goes; the teardown closes the frame and the connection object goes with it.
            sim->CloseClient();
        }));
    EXPECT_TRUE(bWatching);
    EXPECT_EQ(m_main->m_pConnection, nullptr);
    EXPECT_FREED(1) << "the frame object is freed although the link has gone";
    ClearWatch();
    EXPECT_TRUE(sim->RequestsOf(DB_UPDATE_REQ).empty());
}

TEST_F(MainSetupTest, RefusedUpdatesResendSendsTheCopySentEvenWhileANewFrameEdits)
{
    const std::vector<uint8_t> record = Record(SETUP_RECORD_SIZE + 40);
    StartLoggedIn(record);
    sim->UpdateScript([](zrsim::Script& s) { s.refuse[DB_UPDATE_REQ] = 1; });
    ASSERT_TRUE(PressSetupAndRunFrame([](CRemoteSetupDlg& f) { ClickControl(f, IDOK); }));
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_SETUP_UPDATE_NACK, 0)) == 1; }));
    EXPECT_EQ(Conn().m_bDbBusy.load(), 0);
    sim->UpdateScript([](zrsim::Script& s) { s.refuse.clear(); });

    // The notice's OK comes while a new frame holds the main window's record in host order.
    bool bHostOrder = false;
    ASSERT_TRUE(PressSetupAndRunFrame(
        [&](CRemoteSetupDlg& frame)
        {
            bHostOrder = !std::equal(m_main->m_setupRecord, m_main->m_setupRecord + SETUP_RECORD_SIZE,
                                     record.begin());
            m_main->PostMessage(WM_TEST_ANSWER_OK);
            m_main->ShowNotice(m_main.get(), NOTICE_SETUP_UPDATE_NACK, 0);
            ClickControl(frame, IDCANCEL);
        }));
    EXPECT_EQ(m_main->answered, 1);
    EXPECT_TRUE(bHostOrder);
    ASSERT_TRUE(sim->WaitForRequest(DB_UPDATE_REQ, 5s, 2));
    const auto updates = sim->RequestsOf(DB_UPDATE_REQ);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_TRUE(updates[1].payload == updates[0].payload);
    EXPECT_TRUE(updates[1].payload == zrsim::SetupPayload(record));
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_SETUP_SAVED, 0)) == 1; }));
    EXPECT_EQ(sim->SetupRecord(), record);
}

TEST_F(MainSetupTest, PagesBoxesTheInitialiseNoticeAndTheTestMailGoThroughTheMainWindow)
{
    const std::vector<uint8_t> record = Record(SETUP_RECORD_SIZE);
    StartLoggedIn(record);
    SetupMailBlock block{};
    std::strcpy(block.m_szMail[0], "smtp.example.test");
    block.m_byMailMode = 2;
    const auto* pBlock = reinterpret_cast<const BYTE*>(&block);
    INT_PTR nBoxResult = 0;
    CSkinMsgBox* pBoxAddress = nullptr;
    CSkinMsgBox* pAfterBox = reinterpret_cast<CSkinMsgBox*>(1);
    WPARAM initSender = 0;
    CRemoteSetupDlg* pFrameSeen = nullptr;
    ASSERT_TRUE(PressSetupAndRunFrame(
        [&](CRemoteSetupDlg& frame)
        {
            pFrameSeen = &frame;
            // A page's message box is the main window's notice box while it runs.
            CSkinMsgBox box(&frame, 255, m_main->m_hResDll);
            box.m_nLines = 1;
            std::strcpy(box.m_szLine[0], "page box");
            pBoxAddress = &box;
            m_main->PostMessage(WM_TEST_END_BOX, 0, LPARAM(&box));
            nBoxResult = m_main->RunNoticeBox(box);
            pAfterBox = m_main->m_pNoticeDlg;

            // The test mail: the 516-byte block only.
            m_main->SendTestMail(pBlock, sizeof(block) - 1);
            m_main->SendTestMail(pBlock, sizeof(block));

            // Initialise: the notice comes with the frame as its sender; its OK sends DB_INIT_REQ and the
            // link closes the frame.
            m_main->RequestSetupInit(&frame);
            ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_SETUP_INIT, 0)) == 1; }));
            initSender = m_main->noticeSenders.back();
            m_main->PostMessage(WM_TEST_ANSWER_OK);
            m_main->ShowNotice(reinterpret_cast<CWnd*>(initSender), NOTICE_SETUP_INIT, 0);
        }));
    EXPECT_EQ(nBoxResult, IDOK);
    EXPECT_EQ(m_main->pNoticeBoxSeen, pBoxAddress);
    EXPECT_EQ(pAfterBox, nullptr);
    EXPECT_EQ(initSender, WPARAM(static_cast<CWnd*>(pFrameSeen)));
    EXPECT_EQ(m_main->answered, 1);

    ASSERT_TRUE(sim->WaitForRequest(DB_INIT_REQ, 5s));
    EXPECT_TRUE(sim->RequestsOf(DB_UPDATE_REQ).empty()) << "the frame closed by the initialisation sends nothing";
    EXPECT_EQ(Conn().m_pSetupDlg, nullptr);
    ASSERT_TRUE(sim->WaitForRequest(SEND_TEST_MAIL_REQ, 5s));
    const auto mails = sim->RequestsOf(SEND_TEST_MAIL_REQ);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].payload == std::vector<uint8_t>(pBlock, pBlock + sizeof(block)));
}

TEST_F(MainSetupTest, TheMotionGridGetsAStillOfAShownChannelWithoutItsTopRows)
{
    m_main = std::make_unique<SetupMainDlg>();
    ASSERT_TRUE(m_main->Create(IDD_MAIN_DIALOG, nullptr));
    CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
    ASSERT_NE(pVideo, nullptr);
    constexpr UINT kChannel = 2;
    constexpr UINT w = 64;
    constexpr UINT h = 40;
    // Stores a picture as a decoder does: under the channel's slot lock.
    auto store = [&](BYTE bYuv, const std::function<BYTE(size_t)>& byteAt)
    {
        pVideo->m_bYuvMode = bYuv;
        EnterCriticalSection(&pVideo->m_csSlot[kChannel]);
        ASSERT_TRUE(pVideo->AllocFrameBuffer(kChannel, w, h, bYuv));
        BYTE* p = pVideo->GetFrameBuffer(kChannel);
        for (size_t i = 0; i < pVideo->GetFrameBufferSize(kChannel); ++i)
            p[i] = byteAt(i);
        pVideo->m_nPicWidth[kChannel] = w;
        pVideo->m_nPicHeight[kChannel] = h;
        LeaveCriticalSection(&pVideo->m_csSlot[kChannel]);
    };
    auto rgbAt = [](size_t i) { return BYTE(i * 7 + i / 192); };
    store(0, rgbAt);
    pVideo->SetLiveMask(WORD(1u << kChannel));

    // Live view, the channel on the page: the RGB store's first rows (the picture is bottom-up) without
    // the top 8 rows.
    pVideo->m_nViewMode = VIEW_LIVE;
    {
        CMotionGridView grid;
        m_main->GrabChannelPicture(&grid, kChannel);
        ASSERT_EQ(grid.m_bPicture, 1);
        EXPECT_EQ(grid.m_nWidth, int(w));
        EXPECT_EQ(grid.m_nHeight, int(h - 8));
        EXPECT_FALSE(grid.m_bCrop32);
        bool bSame = true;
        for (size_t i = 0; i < size_t(w) * 3 * (h - 8); ++i)
            bSame = bSame && grid.m_pPicture[i] == rgbAt(i);
        EXPECT_TRUE(bSame);
    }

    // Nothing for a channel outside the live mask, an idle window, a channel off the page; local playback
    // needs the live mask only.
    struct Case
    {
        const char* name;
        UINT nViewMode;
        WORD wLive;
        UINT nDivision; // one window: only channel 0 on the page
        bool bPicture;
    };
    const Case cases[] = {
        {"not live", VIEW_LIVE, WORD(1u << 5), 14, false},
        {"idle", VIEW_IDLE, WORD(1u << kChannel), 14, false},
        {"off the page", VIEW_REMOTE_PLAY, WORD(1u | (1u << kChannel)), 0, false},
        {"local playback off the page", VIEW_LOCAL_PLAY, WORD(1u | (1u << kChannel)), 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The mask first: a new layout moves to a page that shows a streaming channel.
        pVideo->SetLiveMask(c.wLive);
        pVideo->SetDivisionPage(c.nDivision, 0);
        pVideo->m_nViewMode = c.nViewMode;
        CMotionGridView grid;
        m_main->GrabChannelPicture(&grid, kChannel);
        EXPECT_EQ(grid.m_bPicture, c.bPicture ? 1 : 0);
    }

    // The YUV store: converted, bottom-up, the pitch's 32 columns cropped by the grid.
    pVideo->SetDivisionPage(14, 0);
    pVideo->SetLiveMask(WORD(1u << kChannel));
    pVideo->m_nViewMode = VIEW_LIVE;
    store(1, [](size_t i) { return BYTE(i < size_t(w) * h ? 16 + (i / w) * 4 : 128); });
    CMotionGridView grid;
    m_main->GrabChannelPicture(&grid, kChannel);
    ASSERT_EQ(grid.m_bPicture, 1);
    EXPECT_TRUE(grid.m_bCrop32);
    EXPECT_EQ(grid.m_nHeight, int(h - 8));
    // Grey rows growing lighter downwards: the grid's first row is the picture's last, its last row is row 8.
    const BYTE* pFirst = grid.m_pPicture;
    const BYTE* pLast = grid.m_pPicture + size_t(w) * 3 * (h - 9);
    EXPECT_GT(pFirst[0], pLast[0]);
    std::vector<BYTE> expected(size_t(w) * 3 * h);
    const BYTE* y = pVideo->GetFrameBuffer(kChannel);
    Yuv420ToRgbMmx(expected.data(), w, y, y + w * h, y + w * h + w * h / 4, w, w / 2, w, -int(h));
    EXPECT_EQ(0, memcmp(grid.m_pPicture, expected.data(), size_t(w) * 3 * (h - 8)));
}

// The basic system page with the languages the recorder names after log-in: the field shows the language at
// the record's position, a click on it lists the recorder's languages, and the one chosen goes back to the
// recorder as its position in the recorder's list.
TEST_F(MainSetupTest, TheBasicPageOffersTheRecordersLanguagesAndSendsTheChosenPosition)
{
    const std::vector<uint8_t> record = Record(SETUP_RECORD_SIZE);
    ASSERT_EQ(record[zrsim::setupfmt::kLanguage], 2);
    StartLoggedIn(record);
    std::string shown, chosen;
    std::vector<std::string> items;
    // Shows the basic page, opens the language list and picks its second item.
    const auto chooseSecond = [&](CRemoteSetupDlg& frame)
    {
        frame.OpenSysBasicPage();
        ASSERT_NE(frame.m_pSysBasicPage, nullptr);
        CSysBasicPage& page = *frame.m_pSysBasicPage;
        shown = WindowText(page.GetDlgItem(795));
        ClickControl(page, 795);
        items = ListItems(frame);
        ASSERT_FALSE(items.empty()) << "the language list opens";
        PickListItem(frame, 1);
        chosen = WindowText(page.GetDlgItem(795));
    };
    ASSERT_TRUE(PressSetupAndRunFrame(
        [&](CRemoteSetupDlg& frame)
        {
            chooseSecond(frame);
            ClickControl(frame, IDOK);
        }));
    EXPECT_EQ(shown, "Deutsch") << "position 2 of the recorder's list, German";
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[0], "English");
    EXPECT_EQ(items[1], "Français");
    EXPECT_EQ(items[10], "简体中文");
    EXPECT_EQ(chosen, "Français");
    ASSERT_TRUE(sim->WaitForHandled(DB_UPDATE_REQ, 5s));
    EXPECT_EQ(sim->SetupRecord()[zrsim::setupfmt::kLanguage], 1);
}

// The PTZ pages with the protocols the recorder lists after log-in: the setup page's protocol tab shows the
// first camera's protocol by name and lists the recorder's protocols; the one chosen offers its own baud
// rates; the controller page shows the keyboard's protocol by name; the choices go back to the recorder.
TEST_F(MainSetupTest, ThePtzPagesShowTheRecordersProtocolsAndTheChosenOnesBaudRates)
{
    namespace fmt = zrsim::setupfmt;
    const std::vector<uint8_t> record = Record(SETUP_RECORD_SIZE);
    ASSERT_EQ(record[fmt::kPtzProtocol], 0);
    ASSERT_EQ(record[fmt::kKbdProtocol], 0);
    StartLoggedIn(record);
    std::string shown, chosen, baud, keyboard;
    std::vector<std::string> protocols, bauds;
    // The first camera's protocol, then its baud rate, from the lists a user opens.
    const auto choose = [&](CRemoteSetupDlg& frame)
    {
        frame.OpenSysPtzSetupPage();
        ASSERT_NE(frame.m_pSysPtzSetupPage, nullptr);
        CSysPtzSetupPage& page = *frame.m_pSysPtzSetupPage;
        const int v = CSysPtzSetupPage::ID_VALUE;
        ClickControl(page, 471);
        shown = WindowText(page.GetDlgItem(v));
        ClickControl(page, v);
        protocols = ListItems(frame);
        PickListItem(frame, 1);
        chosen = WindowText(page.GetDlgItem(v));
        ClickControl(page, 472);
        ClickControl(page, v);
        bauds = ListItems(frame);
        PickListItem(frame, 2);
        baud = WindowText(page.GetDlgItem(v));
        frame.OpenSysPtzControllerPage();
        ASSERT_NE(frame.m_pSysPtzControllerPage, nullptr);
        ClickControl(*frame.m_pSysPtzControllerPage, 471);
        keyboard = WindowText(frame.m_pSysPtzControllerPage->GetDlgItem(790));
    };
    ASSERT_TRUE(PressSetupAndRunFrame(
        [&](CRemoteSetupDlg& frame)
        {
            choose(frame);
            ClickControl(frame, IDOK);
        }));
    EXPECT_EQ(shown, "Pelco-P");
    EXPECT_EQ(protocols,
              (std::vector<std::string>{"Pelco-P", "Pelco-D", "Vista PD", "Dongyang", "TKC-5500", "Vitek"}));
    EXPECT_EQ(chosen, "Pelco-D");
    EXPECT_EQ(bauds, (std::vector<std::string>{"2400 bps", "4800 bps", "9600 bps"}));
    EXPECT_EQ(baud, "9600 bps");
    EXPECT_EQ(keyboard, "TKC-5500");
    ASSERT_TRUE(sim->WaitForHandled(DB_UPDATE_REQ, 5s));
    EXPECT_EQ(sim->SetupRecord()[fmt::kPtzProtocol], 1);
    EXPECT_EQ(sim->SetupRecord()[fmt::kPtzBaud], 2);
}
