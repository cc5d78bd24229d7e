// The program's own window messages and timer ids (WM_USER + 20000 + n; a number is either a message or a
// timer id, never both), and the notice categories carried by WM_SHOW_NOTICE.
#pragma once

#include "afxmsg.h"

#define ZR_OWN_MESSAGE(n) (WM_USER + 20000 + (n))

// Messages.
#define WM_SPLIT_COMMAND ZR_OWN_MESSAGE(0)
#define WM_SHOW_SPLIT_BAR ZR_OWN_MESSAGE(1)
#define WM_SHOW_NOTICE ZR_OWN_MESSAGE(6)
#define WM_SETUP_RECORD_READY ZR_OWN_MESSAGE(7)
#define WM_LOCAL_PLAY ZR_OWN_MESSAGE(8)
#define WM_FW_UPDATE_ACK ZR_OWN_MESSAGE(10)
#define WM_FW_UPDATE_NACK ZR_OWN_MESSAGE(11)
#define WM_FW_DATA_RX_DONE ZR_OWN_MESSAGE(12)
#define WM_FW_DATA_RX_FAIL ZR_OWN_MESSAGE(13)
#define WM_FW_UPDATE_DONE ZR_OWN_MESSAGE(14)
#define WM_FW_UPDATE_FAIL ZR_OWN_MESSAGE(15)
// The firmware upload thread has ended (wParam: FwSendResult); posted to its own dialog.
#define WM_FW_SEND_END ZR_OWN_MESSAGE(16)
#define WM_SEARCH_PLAY_MONTH ZR_OWN_MESSAGE(20)
#define WM_SEARCH_EVENT_INFO ZR_OWN_MESSAGE(21)
#define WM_SEARCH_TRANS_MONTH ZR_OWN_MESSAGE(22)
#define WM_SEARCH_PLAY_DAY ZR_OWN_MESSAGE(23)
#define WM_SEARCH_TRANS_DAY ZR_OWN_MESSAGE(24)
#define WM_PTZ_MOVE ZR_OWN_MESSAGE(25)
#define WM_SEARCH_LOG_INFO ZR_OWN_MESSAGE(26)
#define WM_SEARCH_SYSTEM_INFO ZR_OWN_MESSAGE(27)
#define WM_SEARCH_STATUS_INFO ZR_OWN_MESSAGE(28)
#define WM_LISTEN_STARTED ZR_OWN_MESSAGE(29)
#define WM_LISTEN_FAILED ZR_OWN_MESSAGE(30)
#define WM_PTZ_PRESET ZR_OWN_MESSAGE(31)
#define WM_CONNECTION_CLOSED ZR_OWN_MESSAGE(33)
#define WM_TRANS_PROGRESS_OPEN ZR_OWN_MESSAGE(40)
#define WM_TRANS_PROGRESS_STEP ZR_OWN_MESSAGE(41)
#define WM_TRANS_END ZR_OWN_MESSAGE(42)
#define WM_USB_BACKUP_START ZR_OWN_MESSAGE(43)
#define WM_USB_BACKUP_PROGRESS ZR_OWN_MESSAGE(44)
#define WM_USB_BACKUP_END ZR_OWN_MESSAGE(45)
// The download writer could not write (a full disk) and has stopped; the main window ends the download.
#define WM_TRANS_WRITE_FAILED ZR_OWN_MESSAGE(46)
#define WM_PLAY_STARTED ZR_OWN_MESSAGE(50)
#define WM_AUTO_LOCAL_SEARCH ZR_OWN_MESSAGE(51)
#define WM_DVR_TIME ZR_OWN_MESSAGE(52)
#define WM_RIGHTS_CHANGED ZR_OWN_MESSAGE(53)
#define WM_SUB_TOOLBAR_OPEN ZR_OWN_MESSAGE(54)
#define WM_RAISE_ON_ALARM ZR_OWN_MESSAGE(56)
#define WM_SUB_TOOLBAR_CLOSE ZR_OWN_MESSAGE(58)
// The recorder's download size (wParam, KB) for the open remote search frame's backup view; posted by the
// receive thread so that the view is only ever touched on the UI thread.
#define WM_SEARCH_TRANS_SIZE ZR_OWN_MESSAGE(60)
// The local player's playback thread asks the UI thread to set a control (wParam: player serial << 8 |
// action, lParam: value; local/LocalPlayerOwner.h).
#define WM_LOCAL_PLAYER_UI ZR_OWN_MESSAGE(61)
// A remote playback that ended on another thread hands its playback clock (wParam: the CDateTimeWnd) to the
// main window, which stops and deletes it on its own thread.
#define WM_PLAY_CLOCK_RELEASE ZR_OWN_MESSAGE(62)
#define WM_RESTART_VIDEO_THREAD ZR_OWN_MESSAGE(81)
// The recorder answered the log-in as another product (the connection's receive thread posts it).
#define WM_PRODUCT_REFUSED ZR_OWN_MESSAGE(90)
// The time-server query's answer for the NTP page (wParam: the query's number, lParam: seconds since 1970 or a
// failure code below 0; posted by the query's own thread).
#define WM_TIME_SERVER_ANSWER ZR_OWN_MESSAGE(95)
// The PTZ direction panel's buttons from the receive thread, posted to the panel: the recorder's answer to
// the PTZ channel (wParam 1 accepted, 0 refused) and the preset buttons' look (wParam the state).
#define WM_PTZ_ANSWER ZR_OWN_MESSAGE(71)
#define WM_PTZ_PRESET_LOOK ZR_OWN_MESSAGE(72)
// The main window's Pan or Zoom toggle, posted to it (wParam 0 Pan, 1 Zoom, 2 the direction panel's own
// mode): by the direction panel's keys, which must not close the panel under their own click, and by the
// receive thread when the PTZ right is withdrawn.
#define WM_PTZ_TOGGLE ZR_OWN_MESSAGE(73)
// Live view started: the main window applies the newest saved screen layout from its own loop.
#define WM_APPLY_SCREEN_LAYOUT ZR_OWN_MESSAGE(91)

// Timer ids.
#define TIMER_FRAME_RATE ZR_OWN_MESSAGE(2)
#define TIMER_SNAPSHOT_JOBS ZR_OWN_MESSAGE(3)
#define TIMER_SPLITBAR_SHOW ZR_OWN_MESSAGE(4)
#define TIMER_SPLITBAR_HIDE ZR_OWN_MESSAGE(5)
#define TIMER_HELLO_WAIT ZR_OWN_MESSAGE(34)
#define TIMER_GRID_REFRESH ZR_OWN_MESSAGE(59)
#define TIMER_CITY_CLOCK 999

// Notice categories (high word of WM_SHOW_NOTICE's lParam; the low word is the code within it).
enum NoticeCategory
{
    NOTICE_SOCKET_FAIL = 0,
    NOTICE_CONNECT_FAIL = 1,
    NOTICE_LINK_LOST = 2,
    NOTICE_BYE = 3,
    NOTICE_NO_DATA = 4,
    NOTICE_LIVE_REC_NACK = 5,
    NOTICE_NACK = 6,
    NOTICE_SETUP_UPDATE_NACK = 7,
    NOTICE_FW_UPGRADE = 8,
    NOTICE_SETUP_CRC_ERROR = 9,
    NOTICE_SETUP_SAVED = 10,
    NOTICE_FW_FILE = 11,
    NOTICE_LISTEN_NACK = 12,
    NOTICE_DISK_FULL = 13,
    NOTICE_NO_RIGHT = 15,
    NOTICE_SETUP_INIT = 16,
    NOTICE_LOCAL_NO_DATA = 17,
    NOTICE_BOOKMARK_FULL = 18,
    NOTICE_VERSION = 19,
    NOTICE_SYSTEM_OFF = 20,
    NOTICE_RELAY_NACK = 21,
};

// lParam of WM_SHOW_NOTICE.
#define MAKE_NOTICE(category, code) ((LPARAM)((((DWORD)(category)) << 16) | ((DWORD)(code)&0xFFFF)))
