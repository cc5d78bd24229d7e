// The recorder's information views (SearchInfoViews.h).
#include "SearchInfoViews.h"

#include "RemoteSearchDlg.h"

#include "DvrConnection.h"
#include "mediahost.h"

#include <mutex>

namespace
{
constexpr COLORREF kListText = RGB(60, 60, 120);
// Channel rows without a connected recorder.
constexpr int kDefaultChannels = 16;
} // namespace

// ---- the shared list ---------------------------------------------------------------------------------------

void CInfoListDlg::DoDataExchange(CDataExchange* pDX)
{
    CSearchViewDlg::DoDataExchange(pDX);
    // InitInfoList styles and moves the list through m_listInfo, so this binding has to be made
    // before it runs.
    DDX_Control(pDX, ID_LIST, m_listInfo);
}

void CInfoListDlg::InitInfoList(int w0, int w1, int w2)
{
    {
        // The inner block limits the resource scope to the SetStyle call.
        zr::ResourceHandleScope scope(Resources());
        m_listInfo.SetStyle(3, kListText, TRUE, 9, "Arial Bold");
    }
    m_listInfo.MoveWindow(2, 2, 399, 413);
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->SetupInfoListColumns(this, 3, w0, w1, w2, 0, 0);
}

void CInfoListDlg::AddInfoRows(const std::vector<InfoListRow>& rows)
{
    if (m_pSearchDlg == nullptr)
        return;
    for (const InfoListRow& row : rows)
    {
        // The cell index is the column number, and column 0 comes first in each row.
        for (size_t c = 0; c < row.cells.size(); ++c)
            m_pSearchDlg->SetInfoListText(this, int(c), row.cells[c].c_str());
    }
}

std::string CInfoListDlg::InfoString(UINT nId) const
{
    // The characters are copied into the returned string, so the caller need not keep the result
    // of Text() alive.
    return static_cast<const char*>(Text(nId));
}

// ---- system information --------------------------------------------------------------------------------------

CSystemInfoDlg::CSystemInfoDlg() : CInfoListDlg(IDD_SYSTEM_INFO) {}

BOOL CSystemInfoDlg::OnInitDialog()
{
    CInfoListDlg::OnInitDialog();
    // The columns must exist before FillSystemInfoList writes cells into them.
    InitInfoList(130, 140, 120);
    FillSystemInfoList();
    return TRUE;
}

void CSystemInfoDlg::FillSystemInfoList()
{
    const CDvrConnection* pConn = Connection();
    if (pConn == nullptr)
        return;
    SystemInfoSource source;
    // The source only borrows pointers into the connection. It is used up within this call, and
    // the rows built from it hold their own strings.
    source.pszHost = pConn->m_szHost;
    source.nHostWidth = sizeof pConn->m_szHost;
    source.nPort = int(pConn->m_nPort);
    source.pszDescription = pConn->m_szDescription;
    source.nDescriptionWidth = sizeof pConn->m_szDescription;
    source.pHello = &pConn->m_hello;
    AddInfoRows(BuildSystemInfoRows(source, [this](UINT nId) { return InfoString(nId); }));
}

// ---- status -----------------------------------------------------------------------------------------------------

CStatusInfoDlg::CStatusInfoDlg() : CInfoListDlg(IDD_STATUS_INFO) {}

BOOL CStatusInfoDlg::OnInitDialog()
{
    CInfoListDlg::OnInitDialog();
    // Must run before FillStatusList: it sets up the columns and fills m_status and m_bDevices,
    // from which the rows are built.
    TakeStatusReply();
    FillStatusList();
    return TRUE;
}

void CStatusInfoDlg::TakeStatusReply()
{
    InitInfoList(130, 170, 100);
    // Cleared first, so both members are defined even when there is no frame to read from.
    m_status = StatusInfoReply{};
    m_bDevices = 0;
    if (m_pSearchDlg == nullptr)
        return;
    {
        // Buffer pointer, length and contents are read under one lock, so they belong to the same
        // reply.
        std::lock_guard<std::mutex> lock(m_pSearchDlg->m_csReply);
        m_bDevices = ReadStatusReply(m_pSearchDlg->m_pReplyBuf, m_pSearchDlg->m_nReplyLen, m_status) ? 1 : 0;
    }
    // Done after the copy, since m_status is then the view's only source.
    m_pSearchDlg->ClearReplyBuffer();
}

void CStatusInfoDlg::FillStatusList()
{
    const CDvrConnection* pConn = Connection();
    // Without a connection the list still gets its channel rows.
    const int nChannels = pConn != nullptr ? int(pConn->m_hello.channel_num) : kDefaultChannels;
    AddInfoRows(BuildStatusRows(m_status, m_bDevices, nChannels, [this](UINT nId) { return InfoString(nId); }));
}
