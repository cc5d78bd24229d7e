// Every text of the remote setup reads and shows whole: the frame with each page of each menu over a
// generated record of a recorder that reports camera types and its system records, and the list, time and
// number popups its fields open, each in every look of its buttons and labels (tests/text_sweep.h).
#include "SetupHarness.h"
#include "text_sweep.h"

#include "RecorderRecords.h"
#include "sim_system.h"

#include <algorithm>

using namespace stest;

namespace
{
class SetupTextSweep : public FrameFixture
{
protected:
    zrtest::TextSweep sweep;

    void SetUp() override
    {
        FrameFixture::SetUp();
        CDvrConnection& conn = Connect(16);
        conn.m_bCamTypeOn = 1;
        for (int ch = 0; ch < 16; ++ch)
            conn.m_byCamType[ch] = BYTE(ch % 4);
        TakeSimulatorSystemRecords(conn);
        OpenFixture(2, 0);
    }

    CRemoteMenuDlg* Menu(int nTab)
    {
        return nTab == 0   ? static_cast<CRemoteMenuDlg*>(Frame().m_pDisplayMenu)
               : nTab == 1 ? static_cast<CRemoteMenuDlg*>(Frame().m_pRecMenu)
               : nTab == 2 ? static_cast<CRemoteMenuDlg*>(Frame().m_pSystemMenu)
                           : static_cast<CRemoteMenuDlg*>(Frame().m_pEventMenu);
    }

    // The page's fields that open a popup (its lit labels), clicked until each kind of popup has shown once.
    // The walk goes by handle: a label that opens another page (the resolution field of a recorder with
    // camera types) closes this one, whose objects are freed with it, and ends the walk.
    void CheckPopupsOf(const std::string& scene)
    {
        CSetupPage* pPage = Frame().CurrentPage();
        if (pPage == nullptr)
            return;
        const HWND hPage = pPage->m_hWnd;
        for (HWND h = ::GetWindow(hPage, GW_CHILD); h != nullptr && ::IsWindow(hPage);
             h = ::GetWindow(h, GW_HWNDNEXT))
        {
            auto* pLabel = dynamic_cast<CSkinStatic*>(CWnd::FromHandlePermanent(h));
            if (pLabel == nullptr || pLabel->m_bHoverMark != 1 || !pLabel->IsWindowVisible())
                continue;
            Click(*pLabel);
            CheckPopup(scene, "list", Frame().m_pListPopup, m_bList);
            CheckPopup(scene, "time", Frame().m_pTimePopup, m_bTime);
            CheckPopup(scene, "number", Frame().m_pNumberPopup, m_bNumber);
            Frame().ClosePopups();
            Pump();
        }
    }
    void CheckPopup(const std::string& scene, const char* pszKind, CWnd* pPopup, bool& bDone)
    {
        if (pPopup == nullptr || bDone)
            return;
        bDone = true;
        sweep.Check(scene + ", " + pszKind + " popup", pPopup);
    }

    bool m_bList = false, m_bTime = false, m_bNumber = false;
};
} // namespace

TEST_F(SetupTextSweep, EveryPageOfEveryMenuAndThePopups)
{
    static const char* kTabs[] = {"Display", "Record", "System", "Event"};
    for (int nTab = 0; nTab < 4; ++nTab)
    {
        ClickId(Frame(), CRemoteSetupDlg::ID_TAB_DISPLAY + nTab);
        CRemoteMenuDlg* pMenu = Menu(nTab);
        ASSERT_NE(pMenu, nullptr) << kTabs[nTab];
        for (int i = 0; i < pMenu->m_nButtons; ++i)
        {
            const int nId = pMenu->m_pButtons[i].nId;
            ClickId(*pMenu, nId);
            const std::string scene = std::string(kTabs[nTab]) + " " + std::to_string(nId);
            sweep.Check(scene, &Frame());
            CheckPopupsOf(scene);
        }
    }
    EXPECT_TRUE(m_bList && m_bTime && m_bNumber) << "every kind of popup shown";
    sweep.ExpectAllRead();
}
