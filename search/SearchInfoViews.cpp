// The recorder's information views (SearchInfoViews.h): so far only their windows.
#include "SearchInfoViews.h"

CSystemInfoDlg::CSystemInfoDlg() : CSearchViewDlg(IDD_SYSTEM_INFO, 1751) {}

CStatusInfoDlg::CStatusInfoDlg() : CSearchViewDlg(IDD_STATUS_INFO, 1751) {}
