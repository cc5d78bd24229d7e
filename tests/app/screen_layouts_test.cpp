// Saved screen layouts on the main window against the simulator: S-Save stores live view's arrangement,
// S-Load applies a chosen one with its buttons and request, the next live start applies the newest by itself,
// and the list dialog deletes layouts from the file.
#include "RealMainWindow.h"

#include "ScreenLayoutFile.h"
#include "ScreenPosListDlg.h"

#include <QTimer>

using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{
// The main window with the name prompt and the list answered by the test.
class LayoutMainDlg : public RecordingMainDlg
{
public:
    CString strName = "Door";
    CString strChoice = "Door";
    int nAsked = 0;
    BOOL AskScreenLayoutName(CString& strOut) override
    {
        ++nAsked;
        strOut = strName;
        return TRUE;
    }
    // The row of the layout named strChoice (the list shows the slots in order).
    int ChooseScreenLayout(ScreenPosRecord* pLayouts) override
    {
        for (int i = 0; i < SCREEN_LAYOUT_SLOTS; ++i)
            if (strChoice == pLayouts[i].m_szName)
                return i;
        return -1;
    }
};

class ScreenLayoutsTest : public RealMainWindowTest
{
protected:
    void SetUp() override
    {
        RealMainWindowTest::SetUp();
        m_config.encodeVideo = false;
    }
    LayoutMainDlg* Main() { return static_cast<LayoutMainDlg*>(m_main.get()); }
    int Layouts(ScreenPosRecord* pBuffer)
    {
        return CScreenLayoutFile(m_main->GetScreenLayoutPath()).ReadScreenLayouts(pBuffer);
    }
    DWORD LastRequest(size_t count)
    {
        // The main window's own messages (a layout applied at live start) are served meanwhile.
        EXPECT_TRUE(PumpUntil([&] { return m_sim->RequestsOf(LIVE_REQ).size() >= count; }));
        const auto requests = m_sim->RequestsOf(LIVE_REQ);
        if (requests.size() < count || requests[count - 1].payload.size() != 4)
            return 0xFFFFFFFFu;
        const auto& p = requests[count - 1].payload;
        return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
    }
    ScreenPosRecord m_buffer[SCREEN_LAYOUT_SLOTS];
};
} // namespace

TEST_F(ScreenLayoutsTest, SaveStoresLiveViewsArrangementAndLoadAppliesIt)
{
    Start(new LayoutMainDlg);
    // Without live view neither does anything.
    Click(393);
    EXPECT_EQ(Main()->nAsked, 0);
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    CVideoViewDlg* pVideo = m_main->m_pVideoWnd;

    // 4-split on its third page with slots 8 and 9 swapped.
    UINT table[16];
    for (UINT i = 0; i < 16; ++i)
        table[i] = i;
    std::swap(table[8], table[9]);
    pVideo->SetSlotChannels(table);
    m_main->SetDivisionMode(1);
    EXPECT_EQ(LastRequest(2), 0x000Fu);
    pVideo->SetDivisionPage(1, 2);
    Click(393);
    ASSERT_EQ(Layouts(m_buffer), 1);
    EXPECT_STREQ(m_buffer[0].m_szName, "Door");
    EXPECT_EQ(m_buffer[0].m_nDivision, 1u);
    EXPECT_EQ(m_buffer[0].m_nPage, 2u);
    EXPECT_EQ(m_buffer[0].m_nSlotChannel[8], 9u);

    // Another arrangement, then S-Load of "Door": layout, buttons and the request of its channels.
    m_main->SetDivisionMode(13);
    EXPECT_EQ(LastRequest(3), 0x1FFFu);
    pVideo->ResetSlotOrder();
    Click(394);
    UINT nMode = 99;
    pVideo->GetDivision(&nMode, nullptr);
    EXPECT_EQ(nMode, 1u);
    EXPECT_EQ(pVideo->GetPage(), 2u);
    EXPECT_EQ(pVideo->GetSlotChannel(8), 9u);
    EXPECT_EQ(m_main->m_pSplitBtn[1]->m_nState, SKIN_SELECTED);
    EXPECT_EQ(m_main->m_pSplitBtn[7]->m_nState, SKIN_NORMAL);
    EXPECT_EQ(LastRequest(4), 0x0F00u);
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ(pConn->m_pDecoder[ch] != nullptr, ch >= 8 && ch < 12) << ch;

    // A layout of one window selects the button of its shown channel.
    Main()->strName = "Single";
    m_main->ShowSingleChannel(5, 0);
    Click(393);
    m_main->SetDivisionMode(14);
    Main()->strChoice = "Single";
    Click(394);
    pVideo->GetDivision(&nMode, nullptr);
    EXPECT_EQ(nMode, 0u);
    EXPECT_EQ(m_main->m_pChannelBtn[5]->m_nState, SKIN_SELECTED);
    EXPECT_EQ(m_main->m_pSplitBtn[0]->m_nState, SKIN_SELECTED);
}

TEST_F(ScreenLayoutsTest, LiveStartAppliesTheNewestLayoutAndRequestsOnlyItsChannels)
{
    Start(new LayoutMainDlg);
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    m_main->SetDivisionMode(2); // 6-split, page 0: channels 0..5
    Click(393);

    // Live view again: the layout is applied once the start's own request has gone out.
    Click(369);
    ASSERT_TRUE(PumpUntil([&] { return pConn->m_bLiveOn == 0; }));
    m_main->SetDivisionMode(14);
    const size_t nRequests = m_sim->RequestsOf(LIVE_REQ).size();
    Click(369);
    EXPECT_EQ(LastRequest(nRequests + 1), 0xFFFFu);
    EXPECT_EQ(LastRequest(nRequests + 2), 0x003Fu);
    UINT nMode = 99;
    m_main->m_pVideoWnd->GetDivision(&nMode, nullptr);
    EXPECT_EQ(nMode, 2u);
    EXPECT_EQ(m_main->m_pSplitBtn[2]->m_nState, SKIN_SELECTED);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pVideoWnd->m_wLiveMask == 0x003F; }));
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ(pConn->m_pDecoder[ch] != nullptr, ch < 6) << ch;
}

TEST_F(ScreenLayoutsTest, TheListTakesARowAndDeletesLayoutsFromTheFile)
{
    Start();
    m_main->m_bLogDirOk = 1;
    ScreenPosRecord layouts[SCREEN_LAYOUT_SLOTS];
    std::memset(layouts, 0, sizeof layouts);
    for (int i = 0; i < 3; ++i)
    {
        ScreenPosRecord r{};
        SetScreenLayoutName(r, ("Layout " + std::to_string(i)).c_str());
        for (int s = 0; s < 16; ++s)
            r.m_nSlotChannel[s] = DWORD(s);
        ASSERT_TRUE(CScreenLayoutFile(m_main->GetScreenLayoutPath()).WriteScreenLayout(r, DWORD(100 + i), 0));
    }
    ASSERT_EQ(Layouts(layouts), 3); // 2, 1, 0

    CScreenPosListDlg dlg(m_main.get(), 255);
    dlg.m_pLayouts = layouts;
    bool ran = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout,
                     [&]
                     {
                         if (ran || !dlg.m_hWnd || !::IsWindowVisible(dlg.m_hWnd))
                             return;
                         ran = true;
                         EXPECT_EQ(dlg.m_list.GetItemCount(), 3);
                         EXPECT_FALSE(::IsWindowEnabled(dlg.m_btnOK.m_hWnd));
                         // The middle row chosen and deleted: the last row takes its place.
                         dlg.m_list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                         EXPECT_EQ(dlg.m_nSelected, 1);
                         EXPECT_TRUE(::IsWindowEnabled(dlg.m_btnDelete.m_hWnd));
                         dlg.SendMessage(WM_COMMAND, MAKEWPARAM(480, BN_CLICKED), 0);
                         EXPECT_EQ(dlg.m_list.GetItemCount(), 2);
                         EXPECT_EQ(dlg.m_nSelected, 1);
                         dlg.SendMessage(WM_COMMAND, MAKEWPARAM(480, BN_CLICKED), 0);
                         EXPECT_EQ(dlg.m_nSelected, 0);
                         dlg.SendMessage(WM_COMMAND, MAKEWPARAM(480, BN_CLICKED), 0);
                         EXPECT_EQ(dlg.m_list.GetItemCount(), 0);
                         EXPECT_FALSE(::IsWindowEnabled(dlg.m_btnOK.m_hWnd));
                         EXPECT_FALSE(::IsWindowEnabled(dlg.m_btnDelete.m_hWnd));
                         dlg.EndDialog(IDCANCEL);
                     });
    timer.start(5);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    timer.stop();
    EXPECT_TRUE(ran);
    EXPECT_EQ(Layouts(layouts), 0);
}
