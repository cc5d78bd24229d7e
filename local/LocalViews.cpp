// The local search frame's views as the frame opens them (LocalViews.h).
#include "LocalViews.h"

CLocalBookmarkDlg::CLocalBookmarkDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_BOOKMARKS, 1657) {}

CLocalLogDlg::CLocalLogDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_LOG, 1657) {}

CLocalInfoDlg::CLocalInfoDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_INFO, 1751) {}
