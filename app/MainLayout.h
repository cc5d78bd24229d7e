// The main window's geometry and look, as tables: the skin's frame pieces and the place of every control for
// any outer size W x H, the size limits after a user resize, the tooltip texts and the monitor table. The
// main dialog applies them (MainLayout.cpp holds its members that do); the tables themselves need no window.
#pragma once

#include "afxwin.h"

constexpr int MAIN_MIN_WIDTH = 928;
constexpr int MAIN_MIN_HEIGHT = 712;
constexpr int MAIN_FRAME_PIECES = 8;
constexpr int MAIN_MONITOR_MAX = 4;

// Bitmap ids of the skin.
constexpr UINT IDB_MAIN_FRAME_FIRST = 2410; // 2410 to 2417: the eight frame pieces
constexpr UINT IDB_MAIN_VIDEO_BACK = 1595;
constexpr UINT IDB_MAIN_PLAY_STRIP = 1584;
constexpr UINT IDB_POSITION_TRACK = 1581;
constexpr UINT IDB_POSITION_TRACK_ACTIVE = 1580;
constexpr UINT IDB_POSITION_THUMB = 1582;
constexpr UINT IDB_POSITION_THUMB_ACTIVE = 1583;
constexpr UINT IDB_VOLUME_TRACK = 1576;
constexpr UINT IDB_VOLUME_TRACK_ACTIVE = 1575;
#define MAIN_LOGO_FILE "LogoZR.bmp"

// Ids of the main dialog's controls that the layout names.
constexpr int IDC_MAIN_CHANNEL_FIRST = 300; // 300 to 315
constexpr int IDC_MAIN_SPLIT_FIRST = 320;   // 320 to 328
constexpr int IDC_MAIN_FULL = 329;
constexpr int IDC_MAIN_PLAY_FIRST = 340; // 340 to 347
constexpr int IDC_MAIN_REC = 344;
constexpr int IDC_MAIN_PAN = 355;
constexpr int IDC_MAIN_ZOOM = 356;
constexpr int IDC_MAIN_CONNECT = 360;
constexpr int IDC_MAIN_SOUND = 366;
constexpr int IDC_MAIN_SELAUDIO = 368;
constexpr int IDC_MAIN_LIVE = 369;
constexpr int IDC_MAIN_FIRMUP = 374;
constexpr int IDC_MAIN_VERINFO = 375;
constexpr int IDC_MAIN_MIKE = 376;
constexpr int IDC_MAIN_MIN = 377;
constexpr int IDC_MAIN_MAX = 378;
constexpr int IDC_MAIN_AUDIO = 379;
constexpr int IDC_MAIN_SSAVE = 393;
constexpr int IDC_MAIN_SLOAD = 394;
constexpr int IDC_MAIN_POSITION = 420;
constexpr int IDC_MAIN_VOLUME = 421;
constexpr int IDC_MAIN_TOGDOWN = 1070;
constexpr int IDC_MAIN_TOGUP = 1071;
constexpr int IDC_MAIN_SYSOFF = 1072;
constexpr int IDC_MAIN_RELAY_FIRST = 1074; // 1074 to 1077

// Attaches the bitmap of that id (its low 16 bits) from the current resource module; FALSE when missing.
BOOL LoadBitmapById(CBitmap& bitmap, UINT nId);

// The frame pieces and areas painted by the main window's erase handler.
struct MainFrameRects
{
    RECT rcFrame[MAIN_FRAME_PIECES];
    RECT rcVideoBack;
    RECT rcLogo;
    RECT rcInfoArea;
};
void ComputeMainFrameRects(int nWidth, int nHeight, MainFrameRects* pRects);
// True when frame piece i is stretched over its rectangle; false: its first frame is drawn unscaled.
bool IsMainFramePieceStretched(int i);
// Where the video window lies for an outer size: left 54, top 67, right W-54, bottom H-51.
RECT GetMainVideoArea(int nWidth, int nHeight);
RECT GetMainInfoArea(int nHeight);

// How a control starts.
enum MainControlStart
{
    MAIN_START_AS_IS = 0,
    MAIN_START_DISABLED,
    MAIN_START_HIDDEN,
    MAIN_START_SHOWN,
};

// One control of the main dialog: its bitmap strip and its place. An edge of 'R' measures x from the right
// edge (x = W + nX), 'B' measures y from the bottom edge (y = H + nY).
struct MainControlSpec
{
    int nId;
    UINT nBitmap; // the strip of a button; 0 for the sliders (their bitmaps are set apart)
    char cEdgeX;  // 'L' or 'R'
    int nX;
    char cEdgeY; // 'T' or 'B'
    int nY;
    int nWidth;
    int nHeight;
    bool bMovesOnResize;
    MainControlStart start;
    bool bToolTip; // registered with the main tooltip
};

// Every control, in the order they are set up: channel buttons, split buttons with Full, bottom buttons and
// the position slider, Pan and Zoom, the rest.
int GetMainControlCount();
const MainControlSpec& GetMainControl(int nIndex);
// The control with that id, or null.
const MainControlSpec* FindMainControl(int nId);
// Its rectangle (client coordinates) for an outer size W x H.
RECT GetMainControlRect(const MainControlSpec& spec, int nWidth, int nHeight);

// The window rectangle after a user move or resize: at least 928 x 712, at most the size of the monitor
// (rcMonitor; an empty one sets no upper limit), both measured from the size the window had. Returns true
// when the rectangle changed.
bool ClampMainWindowRect(RECT* pRect, const RECT& rcMonitor);

// The monitor table: adds hMonitor as record *pnCount (at most four are kept). Returns FALSE once four are
// recorded, so an enumeration stops.
BOOL RecordMonitor(MONITORINFOEXA* pMonitors, int* pnCount, HMONITOR hMonitor);
// The first of the nCount records whose work area starts at (0, 0) with a positive right and bottom, else 0.
int FindPrimaryMonitor(const MONITORINFOEXA* pMonitors, int nCount);

// What the tooltip texts depend on.
struct MainTipState
{
    bool bConnection = false; // CMainDlg.m_pConnection is set
    bool bLoggedIn = false;   // its m_bHello is 1
    bool bRecOn = false;      // its m_bRecOn is 1
};
using MainTextLoader = CString (*)(void* pContext, UINT nStringId);
// The tooltip text of a control; false when the control has none (the tooltip's buffer is left as it is).
bool GetMainToolTipText(int nCtrlId, const MainTipState& state, MainTextLoader pfnLoad, void* pContext,
                        CString* pText);

// Where the floating panels go, in the main window's client coordinates: the playback sub toolbar centred
// horizontally with its top 54 pixels above the bottom, the PTZ direction panel 201 x 222 from the corner.
POINT GetSubToolbarOrigin(int nClientWidth, int nClientHeight, int nToolbarWidth);
POINT GetPtzPanelOrigin(int nClientWidth, int nClientHeight);
// A floating bar's new place (x, y, its size cx x cy) kept over the video window (rcVideo), all in screen
// coordinates: an edge within 20 pixels, or past it, pulls the bar onto it. The download progress bar and the
// playback sub toolbar follow it when they are moved.
void SnapToVideoArea(const RECT& rcVideo, int& x, int& y, int cx, int cy);

// Copies a text into a tooltip's own 80-byte buffer: at most 79 bytes of whole characters and a zero.
void CopyToolTipText(char* pszBuffer, size_t nSize, const CString& strText);
