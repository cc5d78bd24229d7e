// The setup frame: opening, tabs and menus, one page at a time, OK sending the record back byte for byte for
// every format version, Cancel / Close / WM_CLOSE sending nothing, a withdrawn setup right, keys that never
// close, and popups closing when the pointer passes over the frame.
#include "SetupHarness.h"


#include <QTimer>

using stest::FrameFixture;

namespace
{
// Adds nothing to the fixture; it gives the tests below their own suite name.
class SetupFrame : public FrameFixture
{
};

// Counts the Rec pages whose pointer is set, which relies on the frame nulling a pointer when its
// page closes. A new Rec page has to be added to the list, or it goes uncounted. The casts give
// the list a single element type.
int OpenPageCount(CRemoteSetupDlg& frame)
{
    int n = 0;
    for (CWnd* p : {static_cast<CWnd*>(frame.m_pRecOptionPage), static_cast<CWnd*>(frame.m_pRecProfilePage),
                    static_cast<CWnd*>(frame.m_pRecAlarmPage), static_cast<CWnd*>(frame.m_pRecMotionPage),
                    static_cast<CWnd*>(frame.m_pRecType4Page), static_cast<CWnd*>(frame.m_pRecType5Page),
                    static_cast<CWnd*>(frame.m_pRecMotionAreaPage),
                    static_cast<CWnd*>(frame.m_pRecScheduleGridPage),
                    static_cast<CWnd*>(frame.m_pRecScheduleModePage),
                    static_cast<CWnd*>(frame.m_pRecAlarmPresetExPage), static_cast<CWnd*>(frame.m_pRecCopyCamPage)})
        n += p != nullptr;
    return n;
}
} // namespace

TEST_F(SetupFrame, OpensOnTheDisplayTabAndSwitchesMenus)
{
    OpenFixture(3, 19);
    EXPECT_EQ(Frame().m_btnTab[0].m_nState, SKIN_SELECTED);
    EXPECT_EQ(Frame().m_btnTab[1].m_nState, SKIN_NORMAL);
    ASSERT_NE(Frame().m_pDisplayMenu, nullptr);
    EXPECT_EQ(Frame().m_pDisplayMenu->Button(450)->m_nState, SKIN_SELECTED);
    EXPECT_EQ(Frame().CurrentPage(), Frame().m_pDispColorPage) << "the menu opens its first page, the colour page";
    EXPECT_NE(Frame().m_pDispColorPage, nullptr);
    CRect rc;
    Frame().GetWindowRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(618, 546));

    ClickId(Frame(), CRemoteSetupDlg::ID_TAB_REC);
    EXPECT_EQ(Frame().m_pDisplayMenu, nullptr);
    ASSERT_NE(Frame().m_pRecMenu, nullptr);
    EXPECT_EQ(Frame().m_btnTab[1].m_nState, SKIN_SELECTED);
    EXPECT_EQ(Frame().m_btnTab[0].m_nState, SKIN_NORMAL);
    ASSERT_NE(Frame().m_pRecOptionPage, nullptr) << "the Rec menu opens its first page";
    EXPECT_EQ(Frame().m_pRecMenu->Button(450)->m_nState, SKIN_SELECTED);

    // Seven buttons, the schedule button (454) in the seventh place.
    const int order[7] = {450, 451, 452, 453, 455, 456, 454};
    for (int k = 0; k < 7; ++k)
    {
        // Buttons are found by id but checked by place: 454 comes last, at k = 6, with its top at
        // 1 + 240 = 241 and its bottom at 36 + 240 = 276.
        CSkinTextButton* pButton = Frame().m_pRecMenu->Button(order[k]);
        ASSERT_NE(pButton, nullptr) << order[k];
        CRect rb;
        pButton->GetWindowRect(&rb);
        // GetWindowRect gives screen coordinates, so they are turned into the menu's own before
        // comparing.
        Frame().m_pRecMenu->ScreenToClient(&rb);
        EXPECT_EQ(rb, CRect(2, 1 + 40 * k, 172, 36 + 40 * k)) << order[k];
    }

    // The same tab again changes nothing; another tab closes the page shown.
    CRecOptionPage* pOption = Frame().m_pRecOptionPage;
    ClickId(Frame(), CRemoteSetupDlg::ID_TAB_REC);
    // An unchanged pointer shows that the page was kept, not closed and opened anew.
    EXPECT_EQ(Frame().m_pRecOptionPage, pOption);
    ClickId(Frame(), CRemoteSetupDlg::ID_TAB_EVENT);
    EXPECT_EQ(Frame().m_pRecMenu, nullptr);
    EXPECT_EQ(Frame().m_pRecOptionPage, nullptr);
    ASSERT_NE(Frame().m_pEventMenu, nullptr);
    ClickId(Frame(), CRemoteSetupDlg::ID_TAB_SYSTEM);
    ASSERT_NE(Frame().m_pSystemMenu, nullptr);
    EXPECT_NE(Frame().m_pSystemMenu->Button(459), nullptr);
    EXPECT_EQ(Frame().m_pEventMenu, nullptr);
}

TEST_F(SetupFrame, OnePageAtATimeWhateverOpensIt)
{
    OpenFixture(3, 19);
    const int buttons[7] = {450, 451, 452, 453, 455, 456, 454};
    for (int b : buttons)
    {
        // The previous page is not closed by hand; opening the next one has to do that.
        OpenFromMenu(1, b);
        EXPECT_EQ(OpenPageCount(Frame()), 1) << "menu button " << b;
        EXPECT_EQ(Frame().m_pRecMenu->Button(b)->m_nState, SKIN_SELECTED);
    }
    // A page's own buttons open pages through the frame too.
    OpenFromMenu(1, 453);
    ClickId(*Frame().m_pRecMotionPage, 482); // Region
    ASSERT_NE(Frame().m_pRecMotionAreaPage, nullptr);
    // The click closed the very page it was made on, so a pointer to that page taken earlier must
    // not be used any more.
    EXPECT_EQ(Frame().m_pRecMotionPage, nullptr);
    ClickId(*Frame().m_pRecMotionAreaPage, 482); // back
    ASSERT_NE(Frame().m_pRecMotionPage, nullptr);
    EXPECT_EQ(OpenPageCount(Frame()), 1);
}

TEST_F(SetupFrame, OkWithoutAnyPageSendsEveryVersionBackByteForByte)
{
    for (auto [major, minor] : zrsim::SetupFixtureVersions())
    {
        SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
        OpenFixture(major, minor);
        // While the frame is open, the multi-byte fields are host numbers.
        EXPECT_EQ(Rec()->m_wAlarmPreset[0][0], (m_received[5260] << 8) | m_received[5261]);
        PressOK();
        ASSERT_EQ(m_owner.m_sent.size(), 1u);
        EXPECT_EQ(m_owner.m_sent[0], m_received) << stest::DescribeDiff(m_received, m_owner.m_sent[0]);
        // The checksum is taken over the bytes as they are sent, not over the host-order record.
        EXPECT_EQ(m_owner.m_crc[0], CalcCrc32(0, m_received.data(), DWORD(m_received.size())));
        EXPECT_FALSE(Frame().IsWindowVisible());
        // Both lists are emptied so that index 0 belongs to the next version.
        m_owner.m_sent.clear();
        m_owner.m_crc.clear();
        m_frame.reset();
    }
}

TEST_F(SetupFrame, AShortRecordIsClearedBehindItsEndAndGoesBackAtItsLength)
{
    std::vector<BYTE> bytes = zrsim::MakeSetupFixture({});
    // Cuts the end off a full record; Open takes the bytes as they are, where OpenFixture would
    // make its own.
    bytes.resize(10000);
    Open(bytes);
    // The loop covers the part of the record buffer that the short input did not fill.
    for (size_t i = 10000; i < m_record.size(); ++i)
        ASSERT_EQ(m_record[i], 0) << "+" << i;
    PressOK();
    ASSERT_EQ(m_owner.m_sent.size(), 1u);
    // Comparing vectors compares their sizes too, so exactly 10000 bytes must go back.
    EXPECT_EQ(m_owner.m_sent[0], bytes);
}

TEST_F(SetupFrame, CancelCloseAndWmCloseSendNothing)
{
    // 0 is Cancel, 1 the close button and 2 a posted WM_CLOSE.
    for (int way = 0; way < 3; ++way)
    {
        SCOPED_TRACE(way);
        OpenFixture(3, 19);
        OpenFromMenu(1, 452);
        if (way == 0)
            PressCancel();
        else if (way == 1)
            ClickId(Frame(), CRemoteSetupDlg::ID_CLOSE);
        else
        {
            // A posted message only waits in the queue, so the pump has to run before the frame
            // can react.
            Frame().PostMessage(WM_CLOSE);
            Pump(20);
        }
        EXPECT_TRUE(wtest::PumpUntil([&] { return !Frame().IsWindowVisible(); }));
        EXPECT_TRUE(m_owner.m_sent.empty());
        // The record stays as edited, in host order.
        EXPECT_EQ(Rec()->m_wAlarmPreset[0][0], (m_received[5260] << 8) | m_received[5261]);
        m_frame.reset();
    }
}

TEST_F(SetupFrame, RunsModallyAndAWithdrawnRightClosesItWithoutSending)
{
    // Opened just to fill m_received and the record. That frame is dropped, as the test runs its
    // own modal ones, and the record is refilled because an open frame turns its numbers into host
    // order in place.
    OpenFixture(3, 19);
    m_frame.reset();
    m_record.assign(m_received.begin(), m_received.end());

    // Modal, as the main window runs it: the link's WM_CLOSE (the setup right withdrawn) arrives while a
    // popup is open.
    CRemoteSetupDlg frame(&m_main, Rec(), 200, &m_owner);
    bool popupSeen = false;
    // DoModal blocks until the frame ends, so the clicks are queued beforehand; the timer fires
    // once the modal loop is running.
    QTimer::singleShot(0,
                       [&]
                       {
                           ClickId(frame, CRemoteSetupDlg::ID_TAB_REC);
                           ASSERT_NE(frame.m_pRecOptionPage, nullptr);
                           ClickId(*frame.m_pRecOptionPage, 791);
                           popupSeen = frame.m_pListPopup != nullptr;
                           m_owner.m_bRight = FALSE;
                           // Posted rather than sent, so this function finishes before the frame
                           // handles the close. The right is already withdrawn by then.
                           frame.PostMessage(WM_CLOSE);
                       });
    EXPECT_EQ(frame.DoModal(), IDCANCEL);
    EXPECT_TRUE(popupSeen);
    EXPECT_TRUE(m_owner.m_sent.empty());

    // A withdrawal that races the OK click: OK ends the frame and sends nothing.
    m_record.assign(m_received.begin(), m_received.end());
    CRemoteSetupDlg frame2(&m_main, Rec(), 200, &m_owner);
    // m_bRight is still FALSE from the first run, which is what makes this OK end in IDCANCEL.
    QTimer::singleShot(0, [&] { ClickId(frame2, IDOK); });
    EXPECT_EQ(frame2.DoModal(), IDCANCEL);
    EXPECT_TRUE(m_owner.m_sent.empty());

    // With the right restored, the same click sends the record and returns IDOK, so the two
    // results above come from the missing right.
    m_owner.m_bRight = TRUE;
    m_record.assign(m_received.begin(), m_received.end());
    CRemoteSetupDlg frame3(&m_main, Rec(), 200, &m_owner);
    QTimer::singleShot(0, [&] { ClickId(frame3, IDOK); });
    EXPECT_EQ(frame3.DoModal(), IDOK);
    ASSERT_EQ(m_owner.m_sent.size(), 1u);
    EXPECT_EQ(m_owner.m_sent[0], m_received);
}

TEST_F(SetupFrame, EnterEscapeAndAltF4NeverClose)
{
    OpenFixture(3, 19);
    OpenFromMenu(1, 451);
    CSetupPage* pPage = Frame().CurrentPage();
    ASSERT_NE(pPage, nullptr);
    // Puts the focus on a control inside the page, so the keys are tried from there and not just
    // on the bare frame.
    pPage->RowCheck(0).SetFocus();
    HWND top = Frame().m_hWnd;
    wtest::Key(top, VK_RETURN);
    wtest::Key(top, VK_ESCAPE);
    zr::RouteKey(top, true, VK_F4, "", false, true, false, false);
    zr::RouteKey(top, false, VK_F4, "", false, true, false, false);
    Pump(20);
    EXPECT_TRUE(Frame().IsWindowVisible());
    EXPECT_NE(Frame().CurrentPage(), nullptr);
    EXPECT_TRUE(m_owner.m_sent.empty());
}

TEST_F(SetupFrame, ThePointerOverAFreeSpotClosesPopupsAndDragsTheFrame)
{
    OpenFixture(3, 19);
    OpenFromMenu(1, 450);
    ClickId(*Frame().m_pRecOptionPage, 791);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    CPoint free(610, 300); // right of the page, below the close button
    Frame().ClientToScreen(&free);
    // The hit test itself closes the popup. It takes screen coordinates, hence the conversion
    // above, and the answer HTCAPTION makes the system treat the spot as a title bar, which lets
    // the frame be dragged.
    EXPECT_EQ(Frame().SendMessage(WM_NCHITTEST, 0, MAKELPARAM(free.x, free.y)), HTCAPTION);
    EXPECT_EQ(Frame().m_pListPopup, nullptr);
    // Over a page or a control the frame is not asked.
    CPoint onTab(30, 10);
    Frame().ClientToScreen(&onTab);
    // The tab button gets the message itself and answers HTCLIENT, so pressing it is a click and
    // not the start of a drag.
    EXPECT_EQ(::SendMessage(Frame().m_btnTab[0].m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(onTab.x, onTab.y)), HTCLIENT);
}

TEST_F(SetupFrame, CameraTypesAndChannelsComeFromTheConnection)
{
    // The connection is filled in before the frame opens, because the frame takes its channel
    // count, camera types and name flag from there.
    CDvrConnection& conn = Connect(8);
    conn.m_bCamTypeOn = 1;
    conn.m_byCamType[0] = 2;
    conn.m_byCamType[1] = 200;
    conn.m_bUnicodeNames = 1;
    OpenFixture(3, 19);
    EXPECT_EQ(Frame().ChannelCount(), 8);
    EXPECT_EQ(Frame().m_bCamTypeOn, 1);
    EXPECT_EQ(Frame().m_byCamType[0], 2);
    EXPECT_EQ(Frame().m_bUnicodeNames, 1u);
    EXPECT_EQ(Frame().CameraTypeResName(2, 1), "480x288");
    EXPECT_EQ(Frame().CameraTypeResName(200, 0), "1920x1080") << "an unknown type counts as 0";
    // Index 3 has no resolution for this type and yields an empty text.
    EXPECT_EQ(Frame().CameraTypeResName(1, 3), "");
    m_frame.reset();

    // Camera types announced as off: no copy of the types.
    conn.m_bCamTypeOn = 0;
    OpenFixture(3, 19);
    EXPECT_EQ(Frame().m_bCamTypeOn, 0);
    // The connection still holds type 2 for this channel, so a 0 here shows that the switch
    // decides and not the stored value.
    EXPECT_EQ(Frame().m_byCamType[0], 0);
    m_frame.reset();

    // With no connection the frame falls back to 16 channels and plain names, although 8 channels
    // were set before.
    m_main.m_pConnection = nullptr;
    OpenFixture(3, 19);
    EXPECT_EQ(Frame().ChannelCount(), 16);
    EXPECT_EQ(Frame().m_bUnicodeNames, 0u);
}

TEST_F(SetupFrame, LeavesNoWindowBehind)
{
    OpenFixture(3, 19);
    m_frame.reset();
    // Counted after one frame has come and gone, so windows that are created once and kept are
    // already included.
    const size_t nBefore = zr::TopLevelWindows().size();
    // The second round would show windows that pile up with each opening.
    for (int i = 0; i < 2; ++i)
    {
        OpenFixture(3, 19);
        for (int b : {450, 451, 452, 453, 455, 456, 454})
            OpenFromMenu(1, b);
        // 454 was the last button in the list, so the schedule grid is the open page, and its 482
        // leads on to the mode page.
        ClickId(*Frame().m_pRecScheduleGridPage, 482);
        ClickId(*Frame().m_pRecScheduleModePage, 819 + 1);
        m_frame.reset();
        // Lets pending events run before the windows are counted.
        Pump();
        EXPECT_EQ(zr::TopLevelWindows().size(), nBefore);
    }
}
