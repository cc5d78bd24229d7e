// The window manager's close request (WM_DELETE_WINDOW, a QCloseEvent to the window's widget): the main window
// takes it as a close request from outside; any other window as the Alt+F4 of the keyboard, which its own key
// filtering may swallow; a window that a modal box disables does not take it.
#include "window_test_util.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace
{
const char* kTemplate = R"(# a dialog to close
DIALOG 9301
STYLE WS_POPUP | WS_CAPTION
SIZE 300 200
FONT 9 "Arial"
CAPTION "Close me"
CONTROL 1001 Edit ES_AUTOHSCROLL|WS_TABSTOP|WS_VISIBLE|WS_GROUP 10 10 120 22
CONTROL IDOK Button BS_DEFPUSHBUTTON|WS_TABSTOP|WS_VISIBLE|WS_GROUP 10 160 80 24 "OK"
CONTROL IDCANCEL Button BS_PUSHBUTTON|WS_TABSTOP|WS_VISIBLE 100 160 80 24 "Cancel"
)";

// A dialog whose key filter swallows Alt+F4 or lets it through, and that notes the system keys it is given.
class CCloseDlg : public CDialog
{
public:
    explicit CCloseDlg(bool bSwallowAltF4) : CDialog(9301), m_bSwallowAltF4(bSwallowAltF4) {}

    bool m_bSwallowAltF4;
    // Each system key down: its key, its flags and the control it went to (0: the dialog itself).
    std::vector<std::tuple<WPARAM, LPARAM, int>> m_sysKeys;
    std::function<void(CCloseDlg*)> onInit;

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_SYSKEYDOWN)
            m_sysKeys.emplace_back(pMsg->wParam, pMsg->lParam, ::GetDlgCtrlID(pMsg->hwnd));
        if (m_bSwallowAltF4 && pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F4)
            return TRUE;
        return CDialog::PreTranslateMessage(pMsg);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (onInit)
            onInit(this);
        return TRUE;
    }
};

struct WindowClose : ::testing::Test
{
    void SetUp() override { zr::RegisterDialogTemplate(9301, kTemplate); }
};

// What the window manager's close button, menu or Alt+F4 sends: the widget must not close by itself.
void SendCloseRequest(HWND h)
{
    QWidget* pWidget = zr::WidgetOfWindow(h);
    ASSERT_NE(pWidget, nullptr);
    QCloseEvent ev;
    QCoreApplication::sendEvent(pWidget, &ev);
    EXPECT_FALSE(ev.isAccepted());
}

void PressAltF4(HWND h)
{
    zr::RouteKey(h, true, VK_F4, "", true, false, false, false);
    zr::RouteKey(h, false, VK_F4, "", true, false, false, false);
}

// Runs the dialog modally; once it is up, the close request (or Alt+F4) goes to it, then an OK is posted behind
// whatever that request posted: the dialog ends by the first of the two.
INT_PTR RunAndClose(CCloseDlg& dlg, bool bByKeyboard)
{
    dlg.onInit = [&](CCloseDlg* d)
    {
        d->ShowWindow(SW_SHOW);
        if (bByKeyboard)
            PressAltF4(d->m_hWnd);
        else
            SendCloseRequest(d->m_hWnd);
        if (::IsWindow(d->m_hWnd))
            ::PostMessage(d->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    return dlg.DoModal();
}

TEST_F(WindowClose, TheCloseRequestDoesOnADialogWhatItsAltF4Does)
{
    struct Case
    {
        bool bSwallowAltF4;
        INT_PTR nEnd; // what DoModal returns
    };
    const Case cases[] = {
        {true, IDOK},      // the filter swallows Alt+F4: the dialog stays up until the OK behind
        {false, IDCANCEL}, // a box that Alt+F4 ends: ended as its Cancel ends it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bSwallowAltF4 ? "swallowing Alt+F4" : "letting Alt+F4 through");
        CCloseDlg byRequest(c.bSwallowAltF4);
        EXPECT_EQ(RunAndClose(byRequest, false), c.nEnd);
        CCloseDlg byKeyboard(c.bSwallowAltF4);
        EXPECT_EQ(RunAndClose(byKeyboard, true), c.nEnd);

        // The filter was asked as by the key: Alt+F4 down, on the same window.
        ASSERT_EQ(byRequest.m_sysKeys.size(), 1u);
        EXPECT_EQ(byRequest.m_sysKeys, byKeyboard.m_sysKeys);
        EXPECT_EQ(std::get<0>(byRequest.m_sysKeys[0]), WPARAM(VK_F4));
        EXPECT_NE(std::get<1>(byRequest.m_sysKeys[0]) & (LPARAM(1) << 29), 0);
    }
}

// The application's main window filters Alt+F4 too, but a close request from outside the program ends it.
TEST_F(WindowClose, TheMainWindowEndsByTheCloseRequestThoughItSwallowsAltF4)
{
    CWinApp app("zr-test");
    CCloseDlg mainDlg(true);
    app.m_pMainWnd = &mainDlg;
    EXPECT_EQ(RunAndClose(mainDlg, false), IDCANCEL);
    EXPECT_TRUE(mainDlg.m_sysKeys.empty());
    app.m_pMainWnd = nullptr;
}

// A window that a modal box disables takes no close request, as it takes no key: it stays, whole, under the box,
// and ends by one once the box is gone.
TEST_F(WindowClose, AWindowUnderAModalBoxStaysUntilTheBoxIsGone)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
    const HWND hOwner = owner.m_hWnd;
    CCloseDlg box(false);
    box.m_pParentWnd = &owner;
    bool bOwnerStayed = false;
    box.onInit = [&](CCloseDlg* d)
    {
        SendCloseRequest(hOwner);
        bOwnerStayed = ::IsWindow(hOwner) && ::IsWindowVisible(hOwner);
        d->EndDialog(IDOK);
    };
    EXPECT_EQ(box.DoModal(), IDOK);
    EXPECT_TRUE(bOwnerStayed);
    ASSERT_TRUE(::IsWindow(hOwner));
    SendCloseRequest(hOwner);
    EXPECT_FALSE(::IsWindow(hOwner));
}
} // namespace
