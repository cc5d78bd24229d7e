// Dialogs and standard controls: templates, DDX_Control, DoModal's owner handling, IsDialogMessage, the
// button's click rules, the edit's notifications and filters.
#include "texts_drawn.h"
#include "window_test_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_log;

const char* kTemplate = R"(# a test dialog
DIALOG 9201
STYLE WS_POPUP | WS_CAPTION
SIZE 300 200
FONT 9 "Arial"
CAPTION "Test \"dialog\""
CONTROL 1001 Edit ES_AUTOHSCROLL|WS_TABSTOP|WS_VISIBLE|WS_GROUP 10 10 120 22
CONTROL 1002 Button BS_AUTOCHECKBOX|WS_TABSTOP|WS_VISIBLE 10 40 120 20 "Check"
CONTROL IDC_STATIC Static SS_LEFT|WS_VISIBLE 10 70 120 20 "Label"
CONTROL IDOK Button BS_DEFPUSHBUTTON|WS_TABSTOP|WS_VISIBLE|WS_GROUP 10 160 80 24 "OK"
CONTROL IDCANCEL Button BS_PUSHBUTTON|WS_TABSTOP|WS_VISIBLE 100 160 80 24 "Cancel"
)";

class CLoggingButton : public CButton
{
public:
    std::string name;
    bool preSubclassed = false;
    DWORD styleSeen = 0;
    void PreSubclassWindow() override
    {
        preSubclassed = true;
        styleSeen = GetStyle();
        g_log.push_back("presubclass " + name);
    }
    afx_msg void OnLButtonUp(UINT nFlags, CPoint pt)
    {
        g_log.push_back("button up");
        CButton::OnLButtonUp(nFlags, pt);
        g_log.push_back("button up done");
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLoggingButton, CButton)
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

class CTestDlg : public CDialog
{
public:
    CTestDlg() : CDialog(9201) {}
    CEdit m_edit;
    CLoggingButton m_check, m_ok;
    CString m_text = "hello";
    int m_checked = 1;
    bool initRan = false;
    bool controlsExistedAtInit = false;
    int oks = 0, cancels = 0;
    HWND owner = nullptr;
    bool ownerEnabledInDestroy = true;
    bool ownerEnabledWhileModal = true;
    std::function<void(CTestDlg*)> onInit;

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, 1002, m_check);
        DDX_Control(pDX, IDOK, m_ok);
        DDX_Control(pDX, 1001, m_edit);
        DDX_Text(pDX, 1001, m_text);
        DDV_MaxChars(pDX, m_text, 8);
        DDX_Check(pDX, 1002, m_checked);
    }
    BOOL OnInitDialog() override
    {
        m_check.name = "check";
        m_ok.name = "ok";
        controlsExistedAtInit = ::GetDlgItem(m_hWnd, 1001) && ::GetDlgItem(m_hWnd, IDCANCEL);
        CDialog::OnInitDialog();
        initRan = true;
        if (owner)
            ownerEnabledWhileModal = ::IsWindowEnabled(owner);
        if (onInit)
            onInit(this);
        return TRUE;
    }
    void OnOK() override
    {
        ++oks;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        ++cancels;
        CDialog::OnCancel();
    }
    afx_msg void OnDestroy()
    {
        if (owner)
            ownerEnabledInDestroy = ::IsWindowEnabled(owner);
        CDialog::OnDestroy();
    }
    afx_msg void OnCheck() { g_log.push_back("parent clicked"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
    ON_WM_DESTROY()
    ON_BN_CLICKED(1002, OnCheck)
END_MESSAGE_MAP()

struct DialogFixture : ::testing::Test
{
    void SetUp() override
    {
        zr::RegisterDialogTemplate(9201, kTemplate);
        g_log.clear();
    }
};

TEST_F(DialogFixture, TemplateControlsAreCreatedInOrderAndSubclassedByDdxControl)
{
    CTestDlg dlg;
    g_log.clear();
    ASSERT_TRUE(dlg.Create(9201, nullptr));
    EXPECT_TRUE(dlg.initRan); // WM_INITDIALOG ran inside Create
    EXPECT_TRUE(dlg.controlsExistedAtInit);
    std::vector<int> ids;
    for (HWND c = ::GetWindow(dlg.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        ids.push_back(::GetDlgCtrlID(c));
    EXPECT_EQ(ids, (std::vector<int>{1001, 1002, 0xFFFF, IDOK, IDCANCEL}));
    EXPECT_EQ(dlg.m_check.m_hWnd, ::GetDlgItem(dlg.m_hWnd, 1002));
    EXPECT_EQ(CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, IDOK)), &dlg.m_ok);
    EXPECT_TRUE(dlg.m_check.preSubclassed);
    EXPECT_EQ(dlg.m_check.styleSeen & BS_TYPEMASK, DWORD(BS_AUTOCHECKBOX)); // the template's type, seen first
    EXPECT_EQ(g_log, (std::vector<std::string>{"presubclass check", "presubclass ok"}));
    // DDX_Text and DDX_Check loaded the values; DDV_MaxChars limited the edit.
    CString s;
    dlg.m_edit.GetWindowText(s);
    EXPECT_STREQ(s, "hello");
    EXPECT_EQ(dlg.m_edit.GetLimitText(), 8u);
    EXPECT_EQ(dlg.m_check.GetCheck(), 1);
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_STREQ(caption, "Test \"dialog\"");
    // Saving reads them back.
    dlg.m_edit.SetWindowText("bye");
    dlg.m_check.SetCheck(0);
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_STREQ(dlg.m_text, "bye");
    EXPECT_EQ(dlg.m_checked, 0);
    dlg.m_edit.SetWindowText("far too long"); // DDV_MaxChars refuses it on save
    zr::SetMessageBoxHook([](HWND box, const char*, const char*, UINT)
                          { PostMessage(box, WM_COMMAND, IDOK, 0); });
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    zr::SetMessageBoxHook(nullptr);
    EXPECT_EQ(GetFocus(), dlg.m_edit.m_hWnd); // back on the refused field
    dlg.DestroyWindow();
}

TEST_F(DialogFixture, TemplatesAreReadFromTheDialogFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.path() + "/9202.dlg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "DIALOG 9202\nSTYLE WS_POPUP\nSIZE 50 40\nCONTROL 5 Static SS_SIMPLE|WS_VISIBLE 0 0 50 20 \"x\"\n");
    f.close();
    zr::SetDialogTemplateFolder(dir.path().toStdString());
    CDialog dlg;
    EXPECT_TRUE(dlg.Create(9202, nullptr));
    EXPECT_NE(dlg.GetDlgItem(5), nullptr);
    dlg.DestroyWindow();
    CDialog missing;
    EXPECT_FALSE(missing.Create(9299, nullptr));
    zr::SetDialogTemplateFolder("");
}

TEST(DialogTemplate, MalformedTemplatesAreRefused)
{
    const char* bad[] = {
        "STYLE WS_POPUP\nSIZE 10 10\n",                                    // no DIALOG line
        "DIALOG 1\nSTYLE WS_NOSUCHSTYLE\nSIZE 10 10\n",                    // unknown style
        "DIALOG 1\nSIZE 10 10\nCONTROL 1 Button 0 0 0 10\n",               // short CONTROL line
        "DIALOG 1\nSIZE 10 10\nCONTROL 1 Button 0 0 0 10 10 \"open\n",     // unclosed quote
        "DIALOG 1\nSIZE -5 10\n",                                          // negative size
        "DIALOG 1\nSIZE 10 10\nCONTROL 99999 Button 0 0 0 10 10 \"x\"\n",  // id out of range
        "DIALOG 1\nSIZE 10 10\nCONTROL 1 NoSuchClass 0 0 0 10 10 \"x\"\n", // unknown class
    };
    for (const char* t : bad)
    {
        CDialog dlg;
        EXPECT_FALSE(dlg.CreateIndirectFromText(t, nullptr)) << t;
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
}

TEST_F(DialogFixture, DoModalReturnsAfterTheWindowIsDestroyedAndTheOwnerIsEnabledAgain)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
    CTestDlg dlg;
    dlg.m_pParentWnd = &owner;
    dlg.owner = owner.m_hWnd;
    HWND hDlg = nullptr;
    dlg.onInit = [&](CTestDlg* d)
    {
        hDlg = d->m_hWnd;
        d->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(dlg.ownerEnabledWhileModal); // disabled while the dialog ran
    EXPECT_TRUE(dlg.ownerEnabledInDestroy);   // enabled again before the window went
    EXPECT_FALSE(IsWindow(hDlg));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dlg.cancels, 1);

    // An owner that was disabled already stays disabled.
    owner.EnableWindow(FALSE);
    CTestDlg again;
    again.m_pParentWnd = &owner;
    again.onInit = [](CTestDlg* d) { d->EndDialog(77); };
    EXPECT_EQ(again.DoModal(), 77);
    EXPECT_FALSE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}

// A window manager is told that a modal dialog is modal (for its owner); a modeless dialog made without a
// parent belongs to the application's main window, as in MFC, so that it stays above it (a dialog transient
// for it) and goes with it.
TEST_F(DialogFixture, AModalDialogIsModalForItsOwnerAndAModelessOneWithoutAParentBelongsToTheMainWindow)
{
    CWnd mainWnd;
    ASSERT_TRUE(
        mainWnd.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
    CWinApp app("zr-test");
    app.m_pMainWnd = &mainWnd;

    CTestDlg modal;
    modal.m_pParentWnd = &mainWnd;
    bool bModal = false;
    modal.onInit = [&](CTestDlg* d)
    {
        bModal = zr::WmRoleOf(*zr::FindWnd(d->m_hWnd)).modal;
        d->EndDialog(IDOK);
    };
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_TRUE(bModal);

    CTestDlg modeless;
    ASSERT_TRUE(modeless.Create(9201, nullptr));
    EXPECT_EQ(::GetWindow(modeless.m_hWnd, GW_OWNER), mainWnd.m_hWnd);
    EXPECT_FALSE(zr::WmRoleOf(*zr::FindWnd(modeless.m_hWnd)).modal);
    modeless.ShowWindow(SW_SHOWNA);
    QWidget* pWidget = zr::WidgetOfWindow(modeless.m_hWnd);
    ASSERT_NE(pWidget, nullptr);
    EXPECT_EQ(pWidget->windowType(), Qt::Dialog);
    ASSERT_NE(pWidget->windowHandle(), nullptr);
    EXPECT_EQ(pWidget->windowHandle()->transientParent(), zr::WidgetOfWindow(mainWnd.m_hWnd)->windowHandle());
    modeless.DestroyWindow();

    // Without a main window a dialog without a parent has no owner.
    app.m_pMainWnd = nullptr;
    CTestDlg alone;
    ASSERT_TRUE(alone.Create(9201, nullptr));
    EXPECT_EQ(::GetWindow(alone.m_hWnd, GW_OWNER), nullptr);
    alone.DestroyWindow();
    mainWnd.DestroyWindow();
}

// The owner of a modal dialog that runs a modal dialog of its own, activated (a click on it: the window manager
// or the X server gives it the keyboard), hands the activation on to the innermost dialog, which keeps the keys;
// a panel the owner owns as well does not take it.
TEST_F(DialogFixture, TheOwnerOfNestedModalDialogsHandsItsActivationToTheInnermost)
{
    CWnd owner, panel;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
    ASSERT_TRUE(panel.CreateEx(0, nullptr, "panel", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner.m_hWnd, nullptr));
    CTestDlg outer, inner;
    outer.m_pParentWnd = &owner;
    inner.m_pParentWnd = &outer;
    HWND hOuter = nullptr, hInner = nullptr, hFromOwner = nullptr, hFromOuter = nullptr;
    inner.onInit = [&](CTestDlg* d)
    {
        hInner = d->m_hWnd;
        QTimer::singleShot(0,
                           [&, d]()
                           {
                               hFromOwner = zr::ActivationTargetOf(owner.m_hWnd);
                               hFromOuter = zr::ActivationTargetOf(hOuter);
                               d->EndDialog(IDOK);
                           });
    };
    outer.onInit = [&](CTestDlg* d)
    {
        hOuter = d->m_hWnd;
        QTimer::singleShot(0,
                           [&, d]()
                           {
                               inner.DoModal();
                               d->EndDialog(IDOK);
                           });
    };
    EXPECT_EQ(outer.DoModal(), IDOK);
    ASSERT_NE(hInner, nullptr);
    EXPECT_EQ(hFromOwner, hInner);
    EXPECT_EQ(hFromOuter, hInner);
    panel.DestroyWindow();
    owner.DestroyWindow();
}

// A modal dialog ended while a box of another window runs its own loop above it (its DoModal can return only
// after that box's) goes from the screen at once and gives its owner back, so nothing stays blank behind the
// box, which keeps the keyboard; the dialog's result comes once the box has gone.
TEST_F(DialogFixture, AModalDialogEndedUnderAnotherModalBoxGoesFromTheScreenAtOnce)
{
    CWnd owner, other;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
    ASSERT_TRUE(
        other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, 420, 0, 400, 400, nullptr, nullptr));
    CTestDlg chooser, box;
    chooser.m_pParentWnd = &owner;
    box.m_pParentWnd = &other;
    HWND hChooser = nullptr;
    bool bShownBefore = false, bShownAfterEnd = true, bOwnerEnabled = false, bBoxShown = false,
         bBoxActive = false;
    bool bBoxEnded = false;
    chooser.onInit = [&](CTestDlg* d)
    {
        hChooser = d->m_hWnd;
        QTimer::singleShot(0,
                           [&]()
                           {
                               box.DoModal();
                               bBoxEnded = true;
                           });
    };
    box.onInit = [&](CTestDlg* d)
    {
        QTimer::singleShot(0,
                           [&, d]()
                           {
                               bShownBefore = ::IsWindowVisible(hChooser);
                               chooser.EndDialog(IDCANCEL);
                               bShownAfterEnd = ::IsWindowVisible(hChooser);
                               bOwnerEnabled = owner.IsWindowEnabled();
                               bBoxShown = d->IsWindowVisible();
                               bBoxActive = ::GetActiveWindow() == d->m_hWnd;
                               d->EndDialog(IDOK);
                           });
    };
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    EXPECT_TRUE(bBoxEnded) << "the dialog's result came after the box had gone";
    EXPECT_TRUE(bShownBefore);
    EXPECT_FALSE(bShownAfterEnd);
    EXPECT_TRUE(bOwnerEnabled);
    EXPECT_TRUE(bBoxShown);
    EXPECT_TRUE(bBoxActive);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_TRUE(other.IsWindowEnabled());
    other.DestroyWindow();
    owner.DestroyWindow();
}

// ---- nested modal windows
// ----------------------------------------------------------------------------------- Two modal windows over
// one owner (a notice over the main window while a frame runs over it: the second opens with the owner
// disabled already) or one over the other (a frame's own box), ended in each order. After each end: whether
// the owner takes input again, which windows show, where the window system's keyboard (its active window), a
// key, a wheel turn and a click on the owner go, and whether the first window takes a click. The first window
// owns a popup (a picker), which leaves the screen when its dialog ends and goes with its window.
const char* kBoxTemplate = "DIALOG 9203\nSTYLE WS_POPUP\nSIZE 120 80\n";

std::vector<std::string> g_input;

void LogInput(const char* pszName, UINT message)
{
    const char* pszWhat = message == WM_LBUTTONDOWN  ? "click"
                          : message == WM_MOUSEWHEEL ? "wheel"
                          : message == WM_KEYDOWN    ? "key"
                                                     : nullptr;
    if (pszWhat != nullptr)
        g_input.push_back(std::string(pszName) + " " + pszWhat);
}

class CLoggedWnd : public CWnd
{
public:
    const char* m_pszName = "";

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        LogInput(m_pszName, message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class CLoggedBox : public CDialog
{
public:
    CLoggedBox() : CDialog(9203) {}
    const char* m_pszName = "";
    std::function<void()> onInit;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (onInit)
            onInit();
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        LogInput(m_pszName, message);
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

struct ModalWindows
{
    CLoggedWnd owner, popup, panel, otherOwner;
    CLoggedBox first, second, other;
    HWND hFirst = nullptr, hPopup = nullptr;

    const char* NameOf(HWND h) const
    {
        if (h == nullptr)
            return "none";
        if (h == owner.m_hWnd)
            return "O";
        if (h == first.m_hWnd)
            return "A";
        if (h == second.m_hWnd)
            return "B";
        if (h == panel.m_hWnd)
            return "Q";
        if (h == other.m_hWnd)
            return "C";
        return h == popup.m_hWnd ? "P" : "another";
    }

    // What the user meets now.
    std::string Judge()
    {
        // The window system takes up the activation the layer asked for.
        wtest::PumpUntil([] { return zr::WindowOfWidget(QApplication::activeWindow()) == GetActiveWindow(); },
                         2000);
        std::string judged = std::string("owner ") + (owner.IsWindowEnabled() ? "on" : "off") + "; shows";
        for (HWND h : {owner.m_hWnd, hFirst, second.m_hWnd, hPopup, panel.m_hWnd, other.m_hWnd})
            if (h != nullptr && IsWindow(h) && IsWindowVisible(h))
                judged += std::string(" ") + NameOf(h);
        const HWND hKeyboard = zr::WindowOfWidget(QApplication::activeWindow());
        judged += std::string("; active ") + NameOf(GetActiveWindow());
        if (hKeyboard != GetActiveWindow())
            judged += std::string(" (the window system's: ") + NameOf(hKeyboard) + ")";
        g_input.clear();
        if (hKeyboard != nullptr)
            wtest::Key(hKeyboard, 'K', "k");
        const QPoint onOwner = wtest::ScreenOf(owner.m_hWnd, 20, 20);
        zr::RouteMouse(owner.m_hWnd, zr::MouseKind::Wheel, onOwner, 0, -WHEEL_DELTA);
        wtest::Click(owner.m_hWnd, 20, 20);
        for (HWND h : {hFirst, hPopup})
            if (IsWindow(h) && IsWindowVisible(h))
                wtest::Click(h, 10, 10);
        judged += ";";
        for (const std::string& entry : g_input)
            judged += " " + entry;
        return judged;
    }
};

// What program code does besides, or what else runs.
enum class Besides
{
    Nothing,
    OtherOwnersBox,          // a box over another window (C) runs under both, begun before them
    PopupShownLater,         // the popup is made hidden and shown by program code while both run
    PopupDisabled,           // program code disables the popup while both run
    PopupDisabledAndEnabled, // ... and enables it again
};

struct NestedModalCase
{
    const char* name;
    bool bStacked;                     // the second window is modal over the first, else over the owner
    const char* order;                 // which ends first; lower case: by DestroyWindow instead of EndDialog;
                                       // one letter: the other went with it
    std::vector<std::string> expected; // both running, after the first end, after the second, after the loops
    Besides besides = Besides::Nothing;
    bool bPanel = false; // the owner owns a modeless panel (Q) as well
};

void ProgramActsOnPopup(Besides besides, CWnd& popup)
{
    if (besides == Besides::PopupShownLater)
        popup.ShowWindow(SW_SHOWNA);
    if (besides == Besides::PopupDisabled || besides == Besides::PopupDisabledAndEnabled)
        popup.EnableWindow(FALSE);
    if (besides == Besides::PopupDisabledAndEnabled)
        popup.EnableWindow(TRUE);
}

TEST_F(DialogFixture, NestedModalWindowsEndedInEachOrderLeaveInputToTheTopmostStillRunning)
{
    zr::RegisterDialogTemplate(9203, kBoxTemplate);
    // While both run, the first's popup waits with it under the second.
    const std::string kBothRun = "owner off; shows O A B P; active B; B key";
    const std::string kOwnerBack = "owner on; shows O; active O; O key O wheel O click";
    const std::string kSecondEndedFirst = "owner off; shows O A P; active A; A key A click P click";
    const std::string kBothRunWithPanel = "owner off; shows O A B P Q; active B; B key";
    const std::string kSecondGoneWithPanel = "owner off; shows O A P Q; active A; A key A click P click";
    const std::string kOwnerBackWithPanel = "owner on; shows O Q; active O; O key O wheel O click";
    const std::string kLoopsDone = "active O; popup gone";
    const NestedModalCase cases[] = {
        {"two over one owner, the first ends first",
         false,
         "AB",
         {kBothRun, "owner off; shows O B; active B; B key", kOwnerBack, kLoopsDone}},
        {"two over one owner, the second ends first", false, "BA", {kBothRun, kSecondEndedFirst, kOwnerBack, kLoopsDone}},
        {"one over the other, the upper ends first", true, "BA", {kBothRun, kSecondEndedFirst, kOwnerBack, kLoopsDone}},
        {"one over the other, the lower ends first",
         true,
         "AB",
         {kBothRun, "owner off; shows O B; active B; B key", kOwnerBack, kLoopsDone}},
        // A box destroyed instead of ended hands the keyboard on as its EndDialog would: not to the owner's
        // panel, and the owner comes back.
        {"two over one owner, the second destroyed first",
         false,
         "bA",
         {kBothRunWithPanel, kSecondGoneWithPanel, kOwnerBackWithPanel, kLoopsDone},
         Besides::Nothing,
         true},
        {"two over one owner, the first destroyed while the second runs",
         false,
         "aB",
         {kBothRunWithPanel, "owner off; shows O B Q; active B; B key", kOwnerBackWithPanel, kLoopsDone},
         Besides::Nothing,
         true},
        {"one over the other, the upper destroyed first",
         true,
         "bA",
         {kBothRunWithPanel, kSecondGoneWithPanel, kOwnerBackWithPanel, kLoopsDone},
         Besides::Nothing,
         true},
        {"one over the other, the lower destroyed, the upper going with it",
         true,
         "a",
         {kBothRunWithPanel, kOwnerBackWithPanel, kLoopsDone},
         Besides::Nothing,
         true},
        // The keyboard goes back down the windows the ended box was over, never to a box over another window.
        {"two over one owner while a box runs over another window",
         false,
         "BA",
         {"owner off; shows O A B P C; active B; B key", "owner off; shows O A P C; active A; A key A click P click",
          "owner on; shows O C; active O; O key O wheel O click", kLoopsDone},
         Besides::OtherOwnersBox},
        // A window of what the box came over that program code shows meanwhile waits under the box as well.
        {"two over one owner, the popup shown while both run",
         false,
         "BA",
         {kBothRun, kSecondEndedFirst, kOwnerBack, kLoopsDone},
         Besides::PopupShownLater},
        {"one over the other, the popup shown while both run",
         true,
         "BA",
         {kBothRun, kSecondEndedFirst, kOwnerBack, kLoopsDone},
         Besides::PopupShownLater},
        // What program code enables or disables under the box is what stands when the box ends; until then the
        // box holds the window.
        {"two over one owner, program code disables the popup while both run",
         false,
         "BA",
         {kBothRun, "owner off; shows O A P; active A; A key A click", kOwnerBack, kLoopsDone},
         Besides::PopupDisabled},
        {"one over the other, program code disables the popup and enables it again while both run",
         true,
         "BA",
         {kBothRun, kSecondEndedFirst, kOwnerBack, kLoopsDone},
         Besides::PopupDisabledAndEnabled},
    };
    for (const NestedModalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModalWindows w;
        w.owner.m_pszName = "O";
        w.popup.m_pszName = "P";
        w.panel.m_pszName = "Q";
        w.first.m_pszName = "A";
        w.second.m_pszName = "B";
        w.other.m_pszName = "C";
        ASSERT_TRUE(
            w.owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
        if (c.bPanel)
            ASSERT_TRUE(w.panel.CreateEx(0, nullptr, "panel", WS_POPUP | WS_VISIBLE, 300, 0, 40, 40, w.owner.m_hWnd,
                                         nullptr));
        w.owner.SetActiveWindow();
        w.first.m_pParentWnd = &w.owner;
        w.second.m_pParentWnd = c.bStacked ? static_cast<CWnd*>(&w.first) : &w.owner;
        std::vector<std::string> judged;
        auto end = [&](char which)
        {
            CLoggedBox& box = (which == 'A' || which == 'a') ? w.first : w.second;
            if (which == 'a' || which == 'b')
                box.DestroyWindow();
            else
                box.EndDialog(IDOK);
            judged.push_back(w.Judge());
        };
        w.first.onInit = [&]
        {
            w.hFirst = w.first.m_hWnd;
            const DWORD shown = c.besides == Besides::PopupShownLater ? 0 : WS_VISIBLE;
            EXPECT_TRUE(w.popup.CreateEx(0, nullptr, "popup", WS_POPUP | shown, 300, 300, 40, 40, w.hFirst, nullptr));
            w.hPopup = w.popup.m_hWnd;
            QTimer::singleShot(0, [&] { w.second.DoModal(); });
        };
        w.second.onInit = [&]
        {
            QTimer::singleShot(0,
                               [&]
                               {
                                   ProgramActsOnPopup(c.besides, w.popup);
                                   judged.push_back(w.Judge());
                                   end(c.order[0]);
                                   if (c.order[1] != '\0')
                                       QTimer::singleShot(0, [&] { end(c.order[1]); });
                               });
        };
        auto runFirst = [&]
        {
            w.first.DoModal();
            wtest::PumpUntil(
                [] { return zr::WindowOfWidget(QApplication::activeWindow()) == GetActiveWindow(); }, 2000);
            judged.push_back(std::string("active ") + w.NameOf(GetActiveWindow()) +
                             (IsWindow(w.hPopup) ? "; popup stays" : "; popup gone"));
        };
        if (c.besides == Besides::OtherOwnersBox)
        {
            ASSERT_TRUE(w.otherOwner.CreateEx(0, nullptr, "other owner", WS_POPUP | WS_VISIBLE, 420, 0, 300, 300,
                                              nullptr, nullptr));
            w.other.m_pParentWnd = &w.otherOwner;
            w.other.onInit = [&]
            {
                QTimer::singleShot(0,
                                   [&]
                                   {
                                       runFirst();
                                       w.other.EndDialog(IDOK);
                                   });
            };
            w.other.DoModal();
            w.otherOwner.DestroyWindow();
        }
        else
            runFirst();
        EXPECT_EQ(judged, c.expected);
        w.owner.DestroyWindow();
    }
}

// The pointer passes, without a click, over the windows a box holds: a frame whose free surface closes its
// picker when the pointer comes over it (its hit test says so), the picker, and the main window, as the window
// system delivers the moves, with the tooltips watching where the pointer goes (they ask which window is
// there). None of them sees the pointer and the picker stays; once the box has ended, the frame sees it again.
class CPointerLoggedWnd : public CLoggedWnd
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NCHITTEST || message == WM_MOUSEMOVE || message == WM_SETCURSOR)
            g_input.push_back(std::string(m_pszName) + " pointer");
        return CLoggedWnd::WindowProc(message, wParam, lParam);
    }
};

class CSurfaceFrame : public CLoggedBox
{
public:
    CWnd* m_pPicker = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NCHITTEST || message == WM_MOUSEMOVE || message == WM_SETCURSOR)
        {
            g_input.push_back(std::string(m_pszName) + " pointer");
            if (message == WM_NCHITTEST && m_pPicker != nullptr && m_pPicker->m_hWnd != nullptr)
                m_pPicker->DestroyWindow();
        }
        return CLoggedBox::WindowProc(message, wParam, lParam);
    }
};

// A pointer move over top-level window h at screen point `global`, as the window system delivers it.
void MoveOver(HWND h, QPoint global)
{
    QWidget* pWidget = zr::WidgetOfWindow(h);
    ASSERT_NE(pWidget, nullptr);
    RECT r;
    GetWindowRect(h, &r);
    const QPointF local(global.x() - r.left, global.y() - r.top);
    QMouseEvent move(QEvent::MouseMove, local, local, QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &move);
}

TEST_F(DialogFixture, ThePointerOverTheWindowsABoxHoldsReachesNoneOfThem)
{
    zr::RegisterDialogTemplate(9203, kBoxTemplate);
    CPointerLoggedWnd mainWnd, picker;
    CWnd tool;
    CSurfaceFrame frame;
    CLoggedBox box;
    CToolTipCtrl tip;
    mainWnd.m_pszName = "M";
    picker.m_pszName = "picker";
    frame.m_pszName = "F";
    ASSERT_TRUE(mainWnd.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
    ASSERT_TRUE(tool.CreateEx(0, nullptr, "tool", WS_CHILD | WS_VISIBLE, 10, 10, 40, 20, mainWnd.m_hWnd, nullptr));
    ASSERT_TRUE(tip.Create(&mainWnd));
    TOOLINFO ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = mainWnd.m_hWnd;
    ti.uId = reinterpret_cast<UINT_PTR>(tool.m_hWnd);
    ti.lpszText = const_cast<LPSTR>("tool");
    ASSERT_TRUE(tip.SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    frame.m_pParentWnd = &mainWnd;
    box.m_pParentWnd = &mainWnd;
    std::string whileHeld, afterwards;
    bool bPickerStayed = false, bNoWindowThere = false;
    auto passOver = [&]
    {
        g_input.clear();
        for (HWND h : {frame.m_hWnd, picker.m_hWnd, mainWnd.m_hWnd})
            if (IsWindow(h))
                MoveOver(h, wtest::ScreenOf(h, 30, 30));
        std::string line;
        for (const std::string& entry : g_input)
            line += (line.empty() ? "" : "; ") + entry;
        return line;
    };
    frame.onInit = [&]
    {
        // Away from the box, which comes to the middle of the main window.
        frame.SetWindowPos(nullptr, 450, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_TRUE(picker.CreateEx(0, nullptr, "picker", WS_POPUP | WS_VISIBLE, 650, 50, 60, 60, frame.m_hWnd,
                                    nullptr));
        frame.m_pPicker = &picker;
        QTimer::singleShot(0, [&] { box.DoModal(); });
    };
    box.onInit = [&]
    {
        QTimer::singleShot(0,
                           [&]
                           {
                               whileHeld = passOver();
                               bPickerStayed = IsWindow(picker.m_hWnd) && picker.IsWindowVisible();
                               bNoWindowThere =
                                   WindowFromPoint(POINT{wtest::ScreenOf(frame.m_hWnd, 30, 30).x(),
                                                         wtest::ScreenOf(frame.m_hWnd, 30, 30).y()}) == nullptr;
                               box.EndDialog(IDOK);
                               QTimer::singleShot(0,
                                                  [&]
                                                  {
                                                      afterwards = passOver();
                                                      frame.EndDialog(IDOK);
                                                  });
                           });
    };
    frame.DoModal();
    EXPECT_EQ(whileHeld, "");
    EXPECT_TRUE(bPickerStayed);
    EXPECT_TRUE(bNoWindowThere);
    // Free again, the frame's surface closes the picker when the pointer passes over it.
    EXPECT_NE(afterwards.find("F pointer"), std::string::npos) << afterwards;
    EXPECT_FALSE(IsWindow(picker.m_hWnd));
    tip.DestroyWindow();
    mainWnd.DestroyWindow();
}

// The program's shape: its main window is a modal dialog of its own, with modeless panels (the progress bar,
// the sub toolbar); a frame runs over it with a picker, and a box comes over the main window (the link's
// notice). The panel stays usable throughout; the frame's picker waits under the box with its frame.
TEST_F(DialogFixture, ABoxOverAFrameHoldsTheFramesPickerButNotTheMainWindowsPanels)
{
    zr::RegisterDialogTemplate(9203, kBoxTemplate);
    CLoggedBox mainDlg, frame, box;
    CLoggedWnd panel, picker;
    mainDlg.m_pszName = "M";
    frame.m_pszName = "F";
    box.m_pszName = "B";
    panel.m_pszName = "panel";
    picker.m_pszName = "picker";
    frame.m_pParentWnd = &mainDlg;
    box.m_pParentWnd = &mainDlg;
    std::vector<std::string> judged;
    auto clicks = [&]
    {
        g_input.clear();
        // Each round at its own place, so that the second press on the panel is no double click.
        const int at = judged.empty() ? 5 : 30;
        wtest::Click(panel.m_hWnd, at, at);
        wtest::Click(picker.m_hWnd, at, at);
        std::string line;
        for (const std::string& entry : g_input)
            line += (line.empty() ? "" : "; ") + entry;
        judged.push_back(line);
    };
    mainDlg.onInit = [&]
    {
        EXPECT_TRUE(panel.CreateEx(0, nullptr, "panel", WS_POPUP | WS_VISIBLE, 500, 0, 40, 40, mainDlg.m_hWnd,
                                   nullptr));
        QTimer::singleShot(0, [&] { frame.DoModal(); });
    };
    frame.onInit = [&]
    {
        EXPECT_TRUE(picker.CreateEx(0, nullptr, "picker", WS_POPUP | WS_VISIBLE, 500, 100, 40, 40,
                                    frame.m_hWnd, nullptr));
        QTimer::singleShot(0, [&] { box.DoModal(); });
    };
    box.onInit = [&]
    {
        QTimer::singleShot(0,
                           [&]
                           {
                               clicks();
                               box.EndDialog(IDOK);
                               QTimer::singleShot(0,
                                                  [&]
                                                  {
                                                      clicks();
                                                      frame.EndDialog(IDOK);
                                                      mainDlg.EndDialog(IDOK);
                                                  });
                           });
    };
    mainDlg.DoModal();
    EXPECT_EQ(judged, (std::vector<std::string>{"panel click", "panel click; picker click"}));
}

TEST_F(DialogFixture, InputToTheDisabledOwnerIsBlockedWhileTheModalRuns)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
    CLoggingButton ownerButton;
    ASSERT_TRUE(ownerButton.Create("b", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), &owner, 55));
    CTestDlg dlg;
    dlg.m_pParentWnd = &owner;
    dlg.onInit = [&](CTestDlg* d)
    {
        g_log.clear();
        d->ShowWindow(SW_SHOW);
        wtest::Click(ownerButton.m_hWnd, 5, 5); // eaten
        d->EndDialog(IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(g_log.empty());
    wtest::Click(ownerButton.m_hWnd, 5, 5);
    EXPECT_EQ(g_log, (std::vector<std::string>{"button up", "button up done"}));
    owner.DestroyWindow();
}

TEST_F(DialogFixture, IsDialogMessageHandlesTabEnterAndEscape)
{
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(9201, nullptr));
    dlg.ShowWindow(SW_SHOW);
    HWND h = dlg.m_hWnd;
    dlg.m_edit.SetFocus();
    wtest::Key(h, VK_TAB);
    EXPECT_EQ(GetFocus(), dlg.m_check.m_hWnd);
    wtest::Key(h, VK_TAB);
    EXPECT_EQ(GetFocus(), dlg.m_ok.m_hWnd); // the label is no tab stop
    wtest::Key(h, VK_TAB, "", true);
    EXPECT_EQ(GetFocus(), dlg.m_check.m_hWnd);
    wtest::Key(h, VK_TAB, "", true);
    wtest::Key(h, VK_TAB, "", true);
    EXPECT_EQ(GetFocus(), ::GetDlgItem(h, IDCANCEL)); // wraps backwards

    dlg.m_edit.SetFocus();
    wtest::Key(h, VK_RETURN, "\r");
    EXPECT_EQ(dlg.oks, 1); // the default button
    dlg.m_ok.EnableWindow(FALSE);
    dlg.m_edit.SetFocus();
    wtest::Key(h, VK_RETURN, "\r");
    EXPECT_EQ(dlg.oks, 1); // a disabled default button ends nothing
    wtest::Key(h, VK_ESCAPE, "\x1b");
    EXPECT_EQ(dlg.cancels, 1);
    dlg.DestroyWindow();
}

// ---- buttons -------------------------------------------------------------------------------------------
TEST_F(DialogFixture, AClickGivesTheParentBnClickedAfterTheButtonsOwnHandlers)
{
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(9201, nullptr));
    dlg.ShowWindow(SW_SHOW);
    g_log.clear();
    wtest::Click(dlg.m_check.m_hWnd, 5, 5);
    EXPECT_EQ(g_log, (std::vector<std::string>{"button up", "parent clicked", "button up done"}));
    EXPECT_EQ(dlg.m_check.GetCheck(), 0); // auto check box toggled (it started checked)

    // Pressed inside, released outside: no notification, no toggle.
    g_log.clear();
    HWND top = dlg.m_hWnd;
    QPoint in = wtest::ScreenOf(dlg.m_check.m_hWnd, 5, 5);
    QPoint out = wtest::ScreenOf(dlg.m_check.m_hWnd, 5, 100);
    zr::RouteMouse(top, zr::MouseKind::Press, in, 1, 0);
    EXPECT_TRUE(dlg.m_check.GetState() & BST_PUSHED);
    zr::RouteMouse(top, zr::MouseKind::Move, out, 0, 0);
    EXPECT_FALSE(dlg.m_check.GetState() & BST_PUSHED);
    zr::RouteMouse(top, zr::MouseKind::Release, out, 1, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"button up", "button up done"}));
    EXPECT_EQ(dlg.m_check.GetCheck(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    dlg.DestroyWindow();
}

class COwnerDrawn : public CButton
{
public:
    std::vector<UINT> states;
    void DrawItem(LPDRAWITEMSTRUCT dis) override { states.push_back(dis->itemState); }
};

class CClickParent : public CWnd
{
public:
    std::vector<UINT> codes;
    afx_msg void OnClicked(UINT id) { codes.push_back(id); }
    afx_msg void OnDouble() { codes.push_back(1000); }
    afx_msg void OnStatic() { codes.push_back(2000); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClickParent, CWnd)
    ON_CONTROL_RANGE(BN_CLICKED, 10, 19, OnClicked)
    ON_BN_DOUBLECLICKED(11, OnDouble)
    ON_STN_CLICKED(30, OnStatic)
END_MESSAGE_MAP()

TEST(WindowButton, OwnerDrawReflectionDoubleClicksAndNotifyingStatics)
{
    CClickParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    COwnerDrawn od;
    ASSERT_TRUE(od.Create("od", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 40), &parent, 11));
    od.Invalidate();
    od.UpdateWindow();
    ASSERT_FALSE(od.states.empty());
    od.SetState(TRUE);
    od.UpdateWindow();
    EXPECT_TRUE(od.states.back() & ODS_SELECTED);
    od.SetState(FALSE);

    wtest::Click(od.m_hWnd, 5, 5);
    wtest::Click(od.m_hWnd, 5, 5); // the second press of a double click
    EXPECT_EQ(parent.codes, (std::vector<UINT>{11, 1000}));

    HWND quiet = CreateWindowEx(0, "Static", "q", WS_CHILD | WS_VISIBLE, 100, 100, 50, 20, parent.m_hWnd,
                                reinterpret_cast<HMENU>(31), nullptr, nullptr);
    HWND notify = CreateWindowEx(0, "Static", "n", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 100, 150, 50, 20,
                                 parent.m_hWnd, reinterpret_cast<HMENU>(30), nullptr, nullptr);
    parent.codes.clear();
    wtest::Click(quiet, 5, 5);
    wtest::Click(notify, 5, 5);
    EXPECT_EQ(parent.codes, (std::vector<UINT>{2000}));

    HWND radio1 =
        CreateWindowEx(0, "Button", "r1", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, 200, 10, 80,
                       20, parent.m_hWnd, reinterpret_cast<HMENU>(12), nullptr, nullptr);
    HWND radio2 = CreateWindowEx(0, "Button", "r2", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 200, 40, 80,
                                 20, parent.m_hWnd, reinterpret_cast<HMENU>(13), nullptr, nullptr);
    HWND after = CreateWindowEx(0, "Button", "x", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_GROUP, 200, 70,
                                80, 20, parent.m_hWnd, reinterpret_cast<HMENU>(14), nullptr, nullptr);
    SendMessage(radio1, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(parent.m_hWnd, 12), 1u);
    SendMessage(radio2, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(parent.m_hWnd, 12), 0u);
    EXPECT_EQ(IsDlgButtonChecked(parent.m_hWnd, 13), 1u);
    (void)after;
    parent.DestroyWindow();
}

// ---- edits ----------------------------------------------------------------------------------------------
class CDigitlessEdit : public CEdit
{
public:
    int pastesRefused = 0;
    afx_msg void OnChar(UINT ch, UINT rep, UINT flags)
    {
        if (ch >= '0' && ch <= '9')
            return; // filtered before the text changes
        CEdit::OnChar(ch, rep, flags);
    }
    afx_msg LRESULT OnPaste(WPARAM, LPARAM)
    {
        ++pastesRefused;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDigitlessEdit, CEdit)
    ON_WM_CHAR()
    ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

class CEditParent : public CWnd
{
public:
    int changes = 0;
    afx_msg void OnChange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEditParent, CWnd)
    ON_EN_CHANGE(40, OnChange)
END_MESSAGE_MAP()

static void Type(HWND top, const char* s)
{
    for (const char* p = s; *p; ++p)
    {
        char t[2] = {*p, 0};
        UINT vk = (*p >= 'a' && *p <= 'z') ? UINT(*p - 'a' + 'A') : UINT((unsigned char)*p);
        zr::RouteKey(top, true, vk, t, false, false, false, false);
        zr::RouteKey(top, false, vk, "", false, false, false, false);
    }
}

TEST(WindowEdit, ChangesFiltersLimitsAndPastes)
{
    CEditParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
    CDigitlessEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_UPPERCASE, CRect(10, 10, 200, 32), &parent, 40));
    edit.SetWindowText("start");
    EXPECT_EQ(parent.changes, 1); // EN_CHANGE also for SetWindowText
    CString s;
    edit.GetWindowText(s);
    EXPECT_STREQ(s, "start");

    edit.SetFocus();
    edit.SetSel(0, -1);
    Type(parent.m_hWnd, "a1b2c");
    edit.GetWindowText(s);
    EXPECT_STREQ(s, "ABC"); // digits filtered by the subclass, the rest upper-cased
    EXPECT_EQ(parent.changes, 4);

    edit.LimitText(5);
    Type(parent.m_hWnd, "defg");
    edit.GetWindowText(s);
    EXPECT_STREQ(s, "ABCDE");

    QGuiApplication::clipboard()->setText("zz");
    zr::RouteKey(parent.m_hWnd, true, 'V', "\x16", false, true, false, false);   // Ctrl+V
    zr::RouteKey(parent.m_hWnd, true, VK_INSERT, "", false, false, true, false); // Shift+Insert
    EXPECT_EQ(edit.pastesRefused, 2);
    edit.GetWindowText(s);
    EXPECT_STREQ(s, "ABCDE");

    Type(parent.m_hWnd, "\b");
    edit.GetWindowText(s);
    EXPECT_STREQ(s, "ABCD");
    int a = -1, b = -1;
    edit.GetSel(a, b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 4);

    edit.ReplaceSel("xy"); // what a filtered paste inserts: capitals too, within the limit
    edit.GetWindowText(s);
    EXPECT_STREQ(s, "ABCDX");
    parent.DestroyWindow();
}

TEST(WindowEdit, PasswordAndNumberStylesAndUtf8Limits)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
    CEdit num;
    ASSERT_TRUE(num.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER, CRect(0, 0, 100, 20), &parent, 1));
    num.SetFocus();
    Type(parent.m_hWnd, "4x2");
    CString s;
    num.GetWindowText(s);
    EXPECT_STREQ(s, "42");

    CEdit pw;
    ASSERT_TRUE(pw.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, CRect(0, 30, 100, 50), &parent, 2));
    EXPECT_EQ(pw.GetPasswordChar(), '*');
    pw.LimitText(3);
    pw.SetFocus();
    // A limit counts bytes and never splits a character: "é" (2 bytes) does not fit after "ab".
    zr::RouteKey(parent.m_hWnd, true, 'A', "a", false, false, false, false);
    zr::RouteKey(parent.m_hWnd, true, 'B', "b", false, false, false, false);
    zr::RouteKey(parent.m_hWnd, true, 0, "\xC3\xA9", false, false, false, false);
    pw.GetWindowText(s);
    EXPECT_STREQ(s, "ab");
    parent.DestroyWindow();
}

// The width of text in an edit's own font (the default one).
int EditTextWidth(CEdit& edit, const char* pszText)
{
    CClientDC dc(&edit);
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    return dc.GetTextExtent(pszText).cx;
}

// The caret's column: every row of the text's line drawn in the caret's black at client x (the digits never
// fill a whole column of the line).
bool CaretAt(CEdit& edit, int x)
{
    CClientDC dc(&edit);
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    CRect rc;
    edit.GetClientRect(&rc);
    const int nLine = dc.GetTextExtent("Ay").cy;
    const int y0 = (rc.bottom - nLine) / 2;
    for (int y = y0; y < y0 + nLine; ++y)
        if (dc.GetPixel(x, y) != RGB(0, 0, 0))
            return false;
    return true;
}

// A text that fits stands at the left margin, centred (ES_CENTER) or at the right margin (ES_RIGHT), as the
// address control's fields and other right- or centre-aligned edits expect; the selection is drawn over the
// characters where they stand, and a click puts the caret at the character boundary nearest to it there.
TEST(WindowEdit, AlignmentPlacesTheTextTheSelectionTheCaretAndClicks)
{
    constexpr int kWidth = 100;
    const struct
    {
        const char* name;
        DWORD style;
    } cases[] = {{"left", 0}, {"centred", ES_CENTER}, {"right", ES_RIGHT}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        zrtest::TextsDrawn seam;
        CWnd parent;
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER | c.style, CRect(10, 10, 10 + kWidth, 30),
                                &parent, 1));
        edit.SetWindowText("192");
        parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const int width = EditTextWidth(edit, "192");
        const int origin = c.style == ES_CENTER  ? (kWidth - width) / 2
                           : c.style == ES_RIGHT ? kWidth - 2 - width
                                                 : 2;
        const zr::TextDrawn text = seam.LastOf(edit.m_hWnd);
        ASSERT_EQ(text.text, "192");
        EXPECT_NEAR(text.ink.left, origin, 2);
        EXPECT_NEAR(text.ink.right, origin + width, 2);

        const struct
        {
            int x;
            int caret;
        } clicks[] = {{origin - 1, 0}, {origin + EditTextWidth(edit, "19") + 1, 2}, {origin + width + 1, 3}};
        for (const auto& k : clicks)
        {
            wtest::Click(edit.m_hWnd, k.x, 10);
            int a = -1, b = -1;
            edit.GetSel(a, b);
            EXPECT_EQ(b, k.caret) << "clicked at " << k.x;
        }
        edit.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        EXPECT_TRUE(CaretAt(edit, origin + width)) << "the caret after the last digit";

        edit.SetSel(0, -1);
        seam.Take();
        edit.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const zr::TextDrawn selected = seam.LastOf(edit.m_hWnd);
        EXPECT_EQ(selected.colour, GetSysColor(COLOR_HIGHLIGHTTEXT));
        EXPECT_EQ(selected.ink.left, text.ink.left) << "the selected digits drawn over the digits";
        EXPECT_EQ(selected.ink.right, text.ink.right);
        parent.DestroyWindow();
    }
}

// A click places the caret by the text of the edit clicked, never by how far another edit scrolled its own
// long text.
TEST(WindowEdit, AClickGoesByItsOwnEditsTextWhateverAnotherScrolled)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
    CEdit edit, scrolled;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &parent, 1));
    ASSERT_TRUE(scrolled.Create(WS_CHILD | WS_VISIBLE, CRect(10, 50, 60, 70), &parent, 2));
    edit.SetWindowText("abc");
    scrolled.SetWindowText("a text much longer than its edit");
    scrolled.SetSel(32, 32); // the caret at the end: the text scrolls to show it
    // The scrolled edit lies below the other one: it is painted last.
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    wtest::Click(edit.m_hWnd, 2 + EditTextWidth(edit, "a"), 10);
    int a = -1, b = -1;
    edit.GetSel(a, b);
    EXPECT_EQ(b, 1);
    parent.DestroyWindow();
}
} // namespace
