// Mail on events and the pictures attached per channel.
#include "MailPages.h"

#include "RemoteSetupDlg.h"

namespace
{
// Edits two sets of mail flags in the setup record: one per event kind, and one per channel for
// attached pictures. The first page works like the notify page: version flags decide which rows
// exist, RowByte finds the byte of a row, and each click updates the buttons and the record
// together. Its bottom button leads to the attachment page, whose Prev button leads back. The
// attachment page can change several channels with one click, through the row selection of the
// base class.
constexpr UINT kStrAttachImage = 6051;
constexpr UINT kBmpAttachBack = 1721;
// Row k (0..5 = kinds 0, 1, 2, 4, 5, 3): its caption text.
constexpr UINT kRowText[CEventMailNotifyPage::BUTTON_ROWS] = {5133, 5130, 5131, 5502, 5837, 5030};
} // namespace

// ---- CEventMailNotifyPage ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEventMailNotifyPage, CSetupPage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CEventMailNotifyPage::CEventMailNotifyPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = EVENT_BMP_BACK;
}

// Depends on the version flags set in InitControls. Null means the record has no such flag, which
// hides the row and makes Yes and No do nothing.
BYTE* CEventMailNotifyPage::RowByte(int nRow) const
{
    SetupRecord& rec = Rec();
    switch (nRow)
    {
    case 0:
    case 1:
    case 2:
    case 3:
        // Element 3 holds the flag of kind 4, since kind 3 has a byte of its own.
        return &rec.m_byMailOnEvent[nRow];
    case 4:
        return m_bKind5Row ? &rec.m_byMailOnKind5 : nullptr;
    case 5:
        return m_bKind3Row ? &rec.m_byMailOnKind3 : nullptr;
    default:
        return nullptr;
    }
}

void CEventMailNotifyPage::InitControls()
{
    // Needed before the first RowByte call in the loop below.
    m_bKind5Row = VersionAtLeast(2, 7);
    m_bKind3Row = VersionAtLeast(3, 11);
    m_bmpStrip.DeleteObject();
    m_bmpStrip.LoadBitmap(EVENT_BMP_ROW_STRIP);
    // From the top: kinds 0, 1, 2, then kind 3 (3.11 on), kind 4, kind 5 (2.7 on).
    int nSlot[BUTTON_ROWS] = {0, 1, 2, 3, 4, 5};
    // Kind 3 (row 5) moves up to slot 3, and kinds 4 and 5 (rows 3 and 4) move down to 4 and 5.
    // Without it the rows keep their own numbers, and the hidden row 5 stays last.
    if (m_bKind3Row)
    {
        nSlot[5] = 3;
        nSlot[3] = 4;
        nSlot[4] = 5;
    }
    for (int k = 0; k < BUTTON_ROWS; ++k)
    {
        const int y = kRowPitch * nSlot[k];
        StyleCaption(Text(ID_TEXT + k), CRect(14, 9 + y, 144, 23 + y), LoadText(kRowText[k]));
        StyleEventPair(*this, k, 175, 276, 6 + y, SETUP_STR_ON, SETUP_STR_OFF);
        const BYTE* pByte = RowByte(k);
        // Any stored value other than 1 shows as off; it is not rewritten until the user clicks.
        if (pByte != nullptr)
            SetPairState(k, *pByte == 1);
        const BOOL bShow = pByte != nullptr; // rows the version lacks are neither shown nor written
        ShowControl(Text(ID_TEXT + k), bShow);
        ShowControl(RowOn(k), bShow);
        ShowControl(RowOff(k), bShow);
    }
    // The id that serves as Prev on other Event pages is the wide Attach Image button here.
    StyleTextButton(Bottom(ID_BOTTOM + 2), EVENT_BMP_WIDE_BUTTON, CRect(241, 396, 401, 418), LoadText(kStrAttachImage),
                    0, TRUE, SETUP_BUTTON_COLORS);
    ShowControl(Bottom(ID_BOTTOM + 2), TRUE);
}

BOOL CEventMailNotifyPage::OnEraseBkgnd(CDC* pDC)
{
    CSetupPage::OnEraseBkgnd(pDC);
    // Kinds 0, 1, 2 and 4 exist in every version; each optional row adds one strip below,
    // whichever kind ends up there.
    for (int k = 0; k < 4; ++k)
        DrawEventStrip(pDC, m_bmpStrip, CRect(2, 5 + kRowPitch * k, 402, 24 + kRowPitch * k));
    if (m_bKind5Row)
        DrawEventStrip(pDC, m_bmpStrip, CRect(2, 97, 402, 116));
    if (m_bKind3Row)
        DrawEventStrip(pDC, m_bmpStrip, CRect(2, 120, 402, 139));
    return TRUE;
}

void CEventMailNotifyPage::OnYes(int nRow)
{
    // The byte is looked up first, so a row the version lacks changes neither on screen nor in the
    // record.
    if (BYTE* pByte = RowByte(nRow))
    {
        SetPairState(nRow, TRUE);
        *pByte = 1;
    }
}

void CEventMailNotifyPage::OnNo(int nRow)
{
    if (BYTE* pByte = RowByte(nRow))
    {
        SetPairState(nRow, FALSE);
        *pByte = 0;
    }
}

void CEventMailNotifyPage::OnBottomButton(int nId)
{
    if (nId == ID_BOTTOM + 2)
        m_pFrame->OpenEventMailAttachPage();
}

// ---- CEventMailAttachPage ---------------------------------------------------------------------------------

CEventMailAttachPage::CEventMailAttachPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpAttachBack;
}

void CEventMailAttachPage::InitControls()
{
    const SetupRecord& rec = Rec();
    // Runs over every row of the page, not just the recorder's channels, so that rows from
    // m_nChannels on are explicitly hidden.
    for (int i = 0; i < kRows; ++i)
    {
        const int y = kRowPitch * i;
        StyleRowCheck(RowCheck(i), 6, 7 + y);
        // Channels are counted from 1 in captions and from 0 in ids and in the record.
        StyleCaption(Text(ID_TEXT + i), CRect(28, 9 + y, 88, 23 + y), ChannelCaption(i + 1));
        StyleOnOffPair(i, 6 + y);
        // SetPairState is called only when both buttons have a window.
        if (RowOn(i).m_hWnd != nullptr && RowOff(i).m_hWnd != nullptr)
            SetPairState(i, rec.m_byMailAttach[i] == 1);
        const BOOL bShow = i < m_nChannels;
        ShowControl(RowCheck(i), bShow);
        ShowControl(Text(ID_TEXT + i), bShow);
        ShowControl(RowOn(i), bShow);
        ShowControl(RowOff(i), bShow);
    }
    StyleBottomButton(ID_BOTTOM, 2, 396, SETUP_STR_ALL_CHECK);
    StyleBottomButton(ID_BOTTOM + 1, 103, 396, SETUP_STR_RETURN_ALL);
    StyleEventPrev(*this);
}

void CEventMailAttachPage::OnAttach(int nChannel, BOOL bOn)
{
    SetupRecord& rec = Rec();
    // ForEachAffectedRow decides which rows change, so the lambda must use its k and not nChannel.
    // Button state and record byte are set together to keep them equal.
    ForEachAffectedRow(nChannel,
                       [&](int k)
                       {
                           SetPairState(k, bOn);
                           rec.m_byMailAttach[k] = bOn ? 1 : 0;
                       });
}

void CEventMailAttachPage::OnBottomButton(int nId)
{
    // Only Prev is handled here. The rest must reach the base class, or All Check and Return All
    // would stop working.
    if (nId == ID_BOTTOM + 2)
        m_pFrame->OpenEventMailNotifyPage();
    else
        CSetupPage::OnBottomButton(nId); // All Check, Return All
}
