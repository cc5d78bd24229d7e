// The recorder's information views, two read-only lists of labelled values: CSystemInfoDlg (the connect
// entries and the log-in answer the connection holds; no request) and CStatusInfoDlg (the status block of
// the STATUS_INFO_ACK in the frame's reply buffer, taken when the view opens). Neither has buttons or a
// refresh: the status view keeps its copy for its lifetime. The rows themselves are SearchInfoRules.h's.
#pragma once

#include "SearchInfoRules.h"
#include "SearchView.h"

#include "SkinListCtrl.h"

#define IDD_SYSTEM_INFO 239
#define IDD_STATUS_INFO 240

// The list and placement both views share.
class CInfoListDlg : public CSearchViewDlg
{
public:
    static constexpr int ID_LIST = 915;
    CInfoListDlg(UINT nIDD) : CSearchViewDlg(nIDD, 1751) {}

    CSkinListCtrl m_listInfo;
    RECT m_rcBack{0, 0, SEARCH_VIEW_W, SEARCH_VIEW_H};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The list's look and place (3 painted columns), then its columns of the given widths.
    void InitInfoList(int w0, int w1, int w2);
    // Appends rows through the frame's report-list routines.
    void AddInfoRows(const std::vector<InfoListRow>& rows);
    // A text of the resource module by id, without a leading blank.
    std::string InfoString(UINT nId) const;
};

class CSystemInfoDlg : public CInfoListDlg
{
public:
    CSystemInfoDlg();
    // The rows, only while a recorder is connected (else the list stays empty).
    void FillSystemInfoList();

protected:
    BOOL OnInitDialog() override;
};

class CStatusInfoDlg : public CInfoListDlg
{
public:
    CStatusInfoDlg();
    // The list's style and the copy of the reply; the frame's reply buffer is emptied after.
    void TakeStatusReply();
    void FillStatusList();

    StatusInfoReply m_status{};
    DWORD m_bDevices = 0; // 1 when the reply's length was not 16

protected:
    BOOL OnInitDialog() override;
};
