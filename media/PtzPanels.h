// The three PTZ panels that steer the pan-tilt-zoom camera of one live channel, and the functions of the
// connection that open, switch and close them:
//
// CPtzDirectionDlg  (template 111)  four arrows, Pan, Zoom, a preset button, close. Arrows and the preset
//                                   button go to the main window as WM_PTZ_MOVE (sent).
// CPtzPresetDlg     (template 991)  the preset keypad: Preset / Learn modes, Set / Call / Tour actions,
//                                   digits, Dome, OK, close. OK goes to the main window as WM_PTZ_PRESET
//                                   (sent); Dome sends PTZ_MOVE_REQ code 13 itself.
// CPtzDomeMenuDlg   (template 994)  Sel, Prev, close of the dome camera's own on-screen menu, each sending
//                                   PTZ_MOVE_REQ itself (codes 14, 15, 16).
//
// The panels exist only while a recorder is connected and live view runs. The connection keeps the only
// pointer to each (CDvrConnection.m_pPtzDlg, m_pPtzPresetDlg, m_pDomeMenuDlg) and the panel's window handle
// (its LINK_WND_PTZ_* slot), through which the link closes them at live stop and teardown; PostNcDestroy
// clears both and deletes the panel. The panels keep no copy of the socket: they send through the
// connection that exists when a key is pressed, so a closed link is never written to.
//
// Everything here runs on the main thread. The receive thread reaches the direction panel only by posting
// to its handle (PostPtzPanelAnswer, SetPtzPresetLook).
#pragma once

#include "SkinButton.h"
#include "afxwin.h"

class CMainDlgMedia;
class CDvrConnection;

#define IDD_PTZ_DIRECTION 111
#define IDD_PTZ_PRESET 991
#define IDD_PTZ_DOME_MENU 994

// The first payload byte of the PTZ_MOVE_REQ that the keypad's Dome key and the dome-menu keys send.
enum PtzDomeCode
{
    PTZ_DOME_MENU_ACCESS = 13,
    PTZ_MENU_ENTER = 14,
    PTZ_MENU_ESC = 15,
    PTZ_MENU_EXIT = 16,
};

// WM_PTZ_MOVE's lParam.
enum PtzDirection
{
    PTZ_DIR_UP = 0,
    PTZ_DIR_DOWN = 1,
    PTZ_DIR_LEFT = 2,
    PTZ_DIR_RIGHT = 3,
    PTZ_DIR_PRESET = 4,
};

// WM_PTZ_TOGGLE's wParam besides 0 (Pan) and 1 (Zoom): the open direction panel's own mode.
constexpr WPARAM PTZ_TOGGLE_OWN_MODE = 2;

// WM_PTZ_PRESET's wParam (the recorder gets it + 8 as the first payload byte).
enum PtzPresetAction
{
    PTZ_PRESET_SET = 0,
    PTZ_PRESET_CALL = 1,
    PTZ_PRESET_LEARN_SET = 2,
    PTZ_PRESET_LEARN_END = 3,
    PTZ_PRESET_LEARN_CALL = 4,
    PTZ_PRESET_TOUR = 9,
};

// What the panels ask of the main window (CMainDlg implements it; main thread).
class CPtzPanelOwner
{
public:
    virtual ~CPtzPanelOwner() = default;
    // The main window's Pan (355) and Zoom (356) commands: open the direction panel in that mode, switch
    // it to that mode, or close the three panels when it is in that mode already.
    virtual void TogglePtzPan() {}
    virtual void TogglePtzZoom() {}
    // The looks of the main window's Pan and Zoom buttons (`CMainDlg.m_btnPan`, `CMainDlg.m_btnZoom`).
    virtual void SetPtzToolbarButtons(int /*nPanState*/, int /*nZoomState*/) {}
};

// ---- decisions apart from windows ---------------------------------------------------------------------------

// The keypad's pad mode, selected action and entered number, and what each key makes of them.
struct PtzKeypad
{
    enum
    {
        MODE_PRESET = 0,
        MODE_LEARN = 1
    };
    enum
    {
        ACTION_SET = 0,
        ACTION_CALL = 1,
        ACTION_TOUR = 2
    };
    int nPadMode = MODE_PRESET;
    int nPadAction = ACTION_CALL;
    int nNumber = 0;

    void PressPreset();
    void PressLearn();
    void PressSet();
    void PressCall();
    void PressTour();
    // Keys 1 to 9 give codes 1 to 9, key 0 gives 10.
    void PressDigit(int nCode);
    // The WM_PTZ_PRESET action that OK sends for the mode and action; -1 when OK sends nothing (no number).
    int OkAction() const;
};

// A panel dragged to (x, y) with size (cx, cy) snaps to an edge of the video area rcVideo (screen
// coordinates) within 20 pixels and cannot leave it; the right and bottom rules win.
void SnapPtzPanelToVideo(const RECT& rcVideo, int& x, int& y, int cx, int cy);
// The dome-menu panel docks to the direction panel rcPanel first (both in screen coordinates), then snaps.
void DockDomeMenuPanel(const RECT& rcPanel, const RECT& rcVideo, int& x, int& y, int cx, int cy);

// ---- the connection's panel functions -------------------------------------------------------------------------

// The functions that open, switch and close the panels on the main window's connection (a member of the main
// window; main thread). Each does nothing without a connection.
class CPtzPanelControl
{
public:
    CPtzPanelControl(CMainDlgMedia* pMain, CPtzPanelOwner* pOwner) : m_pMain(pMain), m_pOwner(pOwner) {}

    // Opens the direction panel in mode 0 (pan/tilt) or 1 (zoom/focus), or switches the open one; a new
    // panel gets a PTZ channel that is on the page and not in video loss, and announces it.
    void OpenPtzPanel(int nMode);
    // Ends a pending Learn action, forgets the channel and its answer, closes the direction panel.
    void ClosePtzPanel();
    // The direction panel's preset button: on press (nRelease 0) the keypad in Preset mode.
    void OpenPresetPanel(int nRelease, int nUnused);
    // Opens the keypad in a pad mode, or, while a Learn action is pending, ends that action instead.
    void CreatePresetPanel(int nMode);
    void ClosePresetPanel();
    void OpenDomeMenuPanel();
    void CloseDomeMenuPanel();

    // TRUE while the dome's on-screen menu is in use (the steered channel must not change).
    BOOL IsDomeMenuOn() const;
    // One PTZ_MOVE_REQ with a code in its first byte, on the connection's socket.
    void SendPtzCode(BYTE byCode) const;

    CMainDlgMedia* m_pMain;
    CPtzPanelOwner* m_pOwner;

private:
    CDvrConnection* Connection() const;
    // Keeps the PTZ channel when the page shows it without video loss, else takes the first such slot's
    // channel; false when the page has none (nothing is announced then).
    bool ChoosePtzChannel(CDvrConnection& conn) const;
    void EndPendingLearn(CDvrConnection& conn) const;
    void PlacePanel(CDialog& panel, int x, int y, int cx, int cy, bool bFromRight) const;
};

// The link's calls from the receive thread, posted to the direction panel through its handle.
// PTZ_CHANNEL_ACK: the arrows and preset buttons enabled when accepted, disabled when refused.
void PostPtzPanelAnswer(CDvrConnection* pConn, bool bAccepted);
// The two preset buttons' look (SKIN_ALT while a Learn action is pending): at once on the main thread, by a
// post from any other.
void SetPtzPresetLook(CDvrConnection* pConn, int nState);

// ---- the panels ---------------------------------------------------------------------------------------------

// The common part: background, dragging, keys, the close sequence and PostNcDestroy.
class CPtzPanelBase : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    CPtzPanelBase(UINT nIDD, CPtzPanelControl* pControl, BYTE byOpacity, UINT nBackground, int cx, int cy);

    BYTE m_byOpacity;
    CMainDlgMedia* m_pMainDlg;
    CPtzPanelControl* m_pControl;
    CBitmap m_bmpBack;
    UINT m_nBackground;
    CRect m_rcSource;
    CRect m_rcDrag;

    // Hides the panel and posts WM_CLOSE to it (its own close keys).
    void HideAndClose();

protected:
    BOOL OnInitDialog() override;
    // Enter and Escape never close a panel; Alt+F4 is swallowed.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PostNcDestroy() override;
    // The connection's slot of this panel (pointer and window handle), cleared when it is this panel.
    virtual void DetachFromConnection(CDvrConnection& conn) = 0;
    // Loads the bitmaps and places the buttons (current resource module = the skin's).
    virtual void LoadSkin() = 0;
    void PaintBackground(CDC* pDC);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnCloseDestroyWindow();
    // The video area in screen coordinates; FALSE without a video window.
    BOOL GetVideoArea(CRect* prcVideo) const;
};

class CPtzDirectionDlg : public CPtzPanelBase
{
    DECLARE_MESSAGE_MAP()

public:
    CPtzDirectionDlg(CPtzPanelControl* pControl, BYTE byOpacity);

    CSkinButton m_btnPan;         // 444
    CSkinButton m_btnZoom;        // 445
    CSkinButton m_btnClose;       // 446
    CSkinButton m_btnUp;          // 440
    CSkinButton m_btnRight;       // 443
    CSkinButton m_btnLeft;        // 442
    CSkinButton m_btnDown;        // 441
    CSkinButton m_btnPresetPan;   // 447
    CSkinButton m_btnPresetZoom;  // 448
    DWORD m_nPtzMode = 0;         // 0 pan/tilt, 1 zoom/focus
    BYTE m_bDomeMenuOn = 0;       // the dome's on-screen menu is in use

    // The mode, the preset button that shows it and the panel's own Pan and Zoom looks.
    void SetPtzMode(int nMode);
    // The four arrows and both preset buttons.
    void EnableMoveButtons(BOOL bEnable);
    void EnableArrows(BOOL bEnable);
    void SetPresetButtons(int nState);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void DetachFromConnection(CDvrConnection& conn) override;
    void LoadSkin() override;
    void ShowPresetButtonOfMode();
    // WM_PTZ_TOGGLE to the main window (0 Pan, 1 Zoom, PTZ_TOGGLE_OWN_MODE).
    void PostToggle(WPARAM nMode);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnSkinButton(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPtzAnswer(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPresetLook(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPan();
    afx_msg void OnZoom();
    afx_msg void OnClosePanel();
    afx_msg void OnArrow();
};

class CPtzPresetDlg : public CPtzPanelBase
{
    DECLARE_MESSAGE_MAP()

public:
    CPtzPresetDlg(CPtzPanelControl* pControl, BYTE byOpacity);
    ~CPtzPresetDlg() override;

    CSkinTextButton m_btnPreset; // 550
    CSkinTextButton m_btnLearn;  // 551
    CSkinTextButton m_btnDome;   // 552
    CSkinTextButton m_btnSet;    // 553
    CSkinTextButton m_btnCall;   // 554
    CSkinTextButton m_btnOk;     // 555
    CSkinButton m_btnClose;      // 556
    CSkinButton m_btnDigit[10];  // 570-578 (keys 1 to 9), 579 (key 0)
    CSkinButton m_btnTour;       // 580
    PtzKeypad m_keypad;          // m_nPadMode, m_nPadAction, m_nNumber
    CFont m_fontNumber;

    // A pad mode from the opener (0 Preset, 1 Learn), with its keys' looks.
    void SetPadMode(int nMode);
    // OK's step: WM_PTZ_PRESET to the main window with the action and number, then the keypad closes.
    void ApplyNumber();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void DetachFromConnection(CDvrConnection& conn) override;
    void LoadSkin() override;
    // TRUE when the account holds the preset right (Set and Dome need it).
    BOOL HasPresetRight() const;
    void InvalidateNumber();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPreset();
    afx_msg void OnLearn();
    afx_msg void OnSet();
    afx_msg void OnCall();
    afx_msg void OnTour();
    afx_msg void OnDigit(UINT nId);
    afx_msg void OnOk();
    afx_msg void OnDome();
    afx_msg void OnClosePanel();
    afx_msg void OnCloseKeypad();
};

class CPtzDomeMenuDlg : public CPtzPanelBase
{
    DECLARE_MESSAGE_MAP()

public:
    CPtzDomeMenuDlg(CPtzPanelControl* pControl, BYTE byOpacity);

    CSkinButton m_btnSel;   // 357
    CSkinButton m_btnPrev;  // 358
    CSkinButton m_btnClose; // 359

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void DetachFromConnection(CDvrConnection& conn) override;
    void LoadSkin() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnSel();
    afx_msg void OnPrev();
    afx_msg void OnClosePanel();
};
