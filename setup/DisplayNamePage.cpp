// The camera name page: the sixteen camera names, in the encoding the recorder uses.
#include "DisplayPages.h"

#include "CamNameText.h"
#include "RemoteSetupDlg.h"

namespace
{
constexpr UINT kBmpBack = 1657;
constexpr COLORREF kNameColor = RGB(60, 60, 120);
} // namespace

BEGIN_MESSAGE_MAP(CDispCamNamePage, CSetupPage)
    ON_CONTROL_RANGE(EN_CHANGE, CDispCamNamePage::ID_EDIT, CDispCamNamePage::ID_EDIT + 15, OnNameChangeRange)
END_MESSAGE_MAP()

CDispCamNamePage::CDispCamNamePage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpBack;
}

BOOL CDispCamNamePage::IsUnicodeMode() const
{
    return m_pFrame != nullptr && m_pFrame->m_bUnicodeNames == 1;
}

void CDispCamNamePage::DoDataExchange(CDataExchange* pDX)
{
    CSetupPage::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate)
        return;
    for (int ch = 0; ch < kRows; ++ch)
        if (m_editName[ch].m_hWnd == nullptr && ::GetDlgItem(m_hWnd, ID_EDIT + ch) != nullptr)
            DDX_Control(pDX, ID_EDIT + ch, m_editName[ch]);
}

void CDispCamNamePage::InitControls()
{
    const BOOL bUnicode = IsUnicodeMode();
    for (int ch = 0; ch < kRows; ++ch)
    {
        const int top = kRowPitch * ch;
        StyleCaption(Text(ID_TEXT + ch), CRect(9, top + 9, 59, top + 23), ChannelCaption(ch + 1));
        CTextEdit& edit = m_editName[ch];
        if (edit.m_hWnd == nullptr)
            continue;
        edit.SetTextColor(kNameColor);
        edit.MoveWindow(87, top + 6, 308, 17);
        // Characters beyond ASCII only where the recorder keeps UTF-16 names. A text field holds 31 bytes;
        // a UTF-16 slot's limit (63 units) is kept by the change handler.
        edit.m_bDbcs = bUnicode;
        if (!bUnicode)
            edit.LimitText(kAnsiNameBytes);
        FillRow(ch);
        const BOOL bShown = ch < m_nChannels;
        ShowControl(Text(ID_TEXT + ch), bShown);
        ShowControl(edit, bShown);
    }
}

void CDispCamNamePage::FillRow(int ch)
{
    const SetupRecord& r = Rec();
    const CString strName = IsUnicodeMode() ? CamNameFromUtf16Be(r.m_wszCamName[ch])
                                            : CamNameFromField(r.m_szCamName[ch], sizeof r.m_szCamName[ch]);
    m_bFilling = TRUE;
    m_editName[ch].SetWindowText(strName);
    m_bFilling = FALSE;
    m_strLastName[ch] = strName;
}

void CDispCamNamePage::OnNameChangeRange(UINT nId)
{
    OnNameChange(int(nId) - ID_EDIT);
}

void CDispCamNamePage::OnNameChange(int ch)
{
    // Only what the user enters is stored: the page's own filling and restoring write nothing.
    if (m_bFilling || ch < 0 || ch >= m_nChannels || m_editName[ch].m_hWnd == nullptr)
        return;
    CString strText;
    m_editName[ch].GetWindowText(strText);
    if (IsUnicodeMode())
        StoreUnicodeName(ch, strText);
    else
        StoreAnsiName(ch, strText);
}

void CDispCamNamePage::StoreAnsiName(int ch, const CString& strText)
{
    // The text and its terminator; the bytes behind the terminator keep what they held.
    StoreCamNameField(Rec().m_szCamName[ch], sizeof Rec().m_szCamName[ch], strText);
}

void CDispCamNamePage::StoreUnicodeName(int ch, const CString& strText)
{
    if (Utf16UnitCount(strText) <= kUtf16NameUnits)
    {
        AnsiToUtf16Be(strText, Rec().m_wszCamName[ch]);
        m_strLastName[ch] = strText;
        return;
    }
    // Too long for the slot: the edit goes back to the last accepted name, the caret to its end, and the
    // record keeps that name.
    CTextEdit& edit = m_editName[ch];
    m_bFilling = TRUE;
    edit.SetWindowText(m_strLastName[ch]);
    m_bFilling = FALSE;
    const int nEnd = m_strLastName[ch].GetLength();
    edit.SetSel(nEnd, nEnd);
}
