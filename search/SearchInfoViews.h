// The recorder's information views: CSystemInfoDlg (from the log-in answer, no request) and CStatusInfoDlg
// (parses the frame's reply buffer after STATUS_INFO_ACK). Declared with what the frame uses; the lists come
// with their own work.
#pragma once

#include "SearchView.h"

#define IDD_SYSTEM_INFO 239
#define IDD_STATUS_INFO 240

class CSystemInfoDlg : public CSearchViewDlg
{
public:
    CSystemInfoDlg();
};

class CStatusInfoDlg : public CSearchViewDlg
{
public:
    CStatusInfoDlg();
};
