// The main window's saved screen layouts: S-Save stores live view's arrangement under a name, S-Load
// applies one chosen in the list, and every start of live view applies the newest.
#include "MainDlg.h"

#include "ScreenLayoutFile.h"
#include "ScreenPosListDlg.h"
#include "SkinMsgBox.h"

#include <cstring>
#include <memory>

namespace
{
constexpr UINT kStringLayoutName = 6311;

// m_pScreenPosBuf for the time of a load; freed on every way out.
class LayoutBuffer
{
public:
    explicit LayoutBuffer(ScreenPosRecord*& pBuffer) : m_pBuffer(pBuffer)
    {
        m_pBuffer = new ScreenPosRecord[SCREEN_LAYOUT_SLOTS];
        std::memset(m_pBuffer, 0, sizeof(ScreenPosRecord) * SCREEN_LAYOUT_SLOTS);
    }
    ~LayoutBuffer()
    {
        delete[] m_pBuffer;
        m_pBuffer = nullptr;
    }
    LayoutBuffer(const LayoutBuffer&) = delete;
    LayoutBuffer& operator=(const LayoutBuffer&) = delete;

private:
    ScreenPosRecord*& m_pBuffer;
};
} // namespace

CString CMainDlg::GetScreenLayoutPath() const
{
    return m_strLocation + "\\Log\\" + SCREEN_LAYOUT_FILE;
}

BOOL CMainDlg::AskScreenLayoutName(CString& strName)
{
    CString strPrompt;
    LoadResString(strPrompt, kStringLayoutName);
    CSkinInputDlg dlg(this, this, m_byOpacity[OPACITY_MAIN_DIALOGS], strPrompt, FALSE);
    if (dlg.DoModal() != IDOK)
    {
        return FALSE;
    }
    strName = dlg.m_strText;
    return TRUE;
}

void CMainDlg::SaveScreenLayout()
{
    CVideoViewDlg* pVideo = m_pVideoWnd;
    if (!m_bLogDirOk || pVideo == nullptr || pVideo->m_nViewMode != VIEW_LIVE)
    {
        return;
    }
    CString strName;
    if (!AskScreenLayoutName(strName) || m_pVideoWnd != pVideo)
    {
        return;
    }
    ScreenPosRecord record;
    std::memset(&record, 0, sizeof(record));
    SetScreenLayoutName(record, strName);
    UINT nDivision = 0;
    pVideo->GetDivision(&nDivision, nullptr);
    record.m_nDivision = nDivision;
    record.m_nPage = pVideo->GetPage();
    for (UINT nSlot = 0; nSlot < SCREEN_LAYOUT_CHANNELS; ++nSlot)
    {
        record.m_nSlotChannel[nSlot] = pVideo->GetSlotChannel(nSlot);
    }
    CScreenLayoutFile(GetScreenLayoutPath()).WriteScreenLayout(record, DWORD(AppNow()), m_nDateFormat);
}

int CMainDlg::ChooseScreenLayout(ScreenPosRecord* pLayouts)
{
    CScreenPosListDlg dlg(this, 255);
    dlg.m_pLayouts = pLayouts;
    return dlg.DoModal() == IDOK ? dlg.m_nSelected : -1;
}

void CMainDlg::LoadScreenLayout(BYTE bAutomatic)
{
    if (!m_bLogDirOk || m_pVideoWnd == nullptr || m_pVideoWnd->m_nViewMode != VIEW_LIVE)
    {
        return;
    }
    LayoutBuffer buffer(m_pScreenPosBuf);
    const CScreenLayoutFile file(GetScreenLayoutPath());
    const int nCount = file.ReadScreenLayouts(m_pScreenPosBuf);
    int nChosen = 0;
    if (bAutomatic)
    {
        if (nCount == 0)
        {
            return;
        }
    }
    else
    {
        // The list works on a copy and may delete layouts: the file is read again for the choice.
        std::unique_ptr<ScreenPosRecord[]> pCopy(new ScreenPosRecord[SCREEN_LAYOUT_SLOTS]);
        std::memcpy(pCopy.get(), m_pScreenPosBuf, sizeof(ScreenPosRecord) * SCREEN_LAYOUT_SLOTS);
        nChosen = ChooseScreenLayout(pCopy.get());
        if (nChosen < 0 || nChosen >= file.ReadScreenLayouts(m_pScreenPosBuf) || m_pVideoWnd == nullptr ||
            m_pVideoWnd->m_nViewMode != VIEW_LIVE)
        {
            return;
        }
    }
    const ScreenPosRecord record = m_pScreenPosBuf[nChosen];
    ApplyScreenLayout(record);
    // Its name exists: this only renews its time, which makes it the newest.
    file.WriteScreenLayout(record, DWORD(AppNow()), m_nDateFormat);
    m_pVideoWnd->Invalidate(TRUE);
}

void CMainDlg::ApplyScreenLayout(const ScreenPosRecord& record)
{
    CVideoViewDlg* pVideo = m_pVideoWnd;
    UINT nSlotChannel[MAX_VIDEO_CHANNELS];
    for (int nSlot = 0; nSlot < MAX_VIDEO_CHANNELS; ++nSlot)
    {
        nSlotChannel[nSlot] = record.m_nSlotChannel[nSlot];
    }
    pVideo->SetSlotChannels(nSlotChannel);
    pVideo->SetViewMask(0);
    pVideo->SetDivisionPage(record.m_nDivision, record.m_nPage);
    pVideo->SetHoldPage(0);
    RequestShownChannels();
    UINT nDivision = 0;
    pVideo->GetDivision(&nDivision, nullptr);
    SetChannelButtons(nDivision == 0 ? int(pVideo->GetSlotChannel(pVideo->GetPage())) : -1);
    // The modes without a split button select none.
    SetSplitButtons(SplitButtonOfMode(record.m_nDivision));
    UpdateAudioChannel(1);
}

void CMainDlg::OnLoadScreenLayout()
{
    LoadScreenLayout(0);
}

void CMainDlg::ApplySavedScreenLayout()
{
    PostMainMessage(WM_APPLY_SCREEN_LAYOUT, 0, 0);
}

LRESULT CMainDlg::OnApplyScreenLayout(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    LoadScreenLayout(1);
    return 0;
}
