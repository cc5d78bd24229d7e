// The event notify page.
#include "EventNotifyPage.h"

#include "RemoteSetupDlg.h"

namespace
{
// Edits the notification flags and the notification time directly in the setup record.
// InitControls derives three row flags from the record's version, and RowByte, LayOutRows, the
// painting and the click handlers all rely on them, so they must be set first. Button rows are
// numbered differently from both the event kinds and the positions on screen: RowByte maps a row
// to its record byte, LayOutRows maps it to a slot. Yes and No write at once, while the time goes
// through a list popup and comes back in OnListResult.
constexpr int kDurationCaption = 794;
constexpr int kDurationField = 795;
constexpr int kDurationUnit = 796;
constexpr int kKind5Caption = 797;
constexpr int kKind3Caption = 798;
// The caption of button row k (0..5 = kinds 0, 1, 2, 4, 5, 3).
constexpr int kRowCaption[CEventNotifyPage::BUTTON_ROWS] = {790, 791, 792, 793, kKind5Caption, kKind3Caption};
// Indexed by button row like kRowCaption, so the two tables must stay in step; kind 3 comes last
// here although it is shown fourth.
constexpr UINT kRowText[CEventNotifyPage::BUTTON_ROWS] = {5133, 5130, 5131, 5502, 5837, 5030};
} // namespace

BEGIN_MESSAGE_MAP(CEventNotifyPage, CSetupPage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CEventNotifyPage::CEventNotifyPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = EVENT_BMP_BACK;
}

void CEventNotifyPage::LoadItemTexts()
{
    m_durations.Clear();
    // Same order as the seconds table, since OnListResult passes the chosen row to
    // DurationFromIndex.
    for (int seconds : kEventDurationSeconds)
    {
        CString s;
        s.Format("%d", seconds);
        m_durations.Add(s);
    }
}

// A null result is what keeps the rest of the page from reading or writing a flag that the
// record's version does not have.
BYTE* CEventNotifyPage::RowByte(int nRow) const
{
    SetupRecord& rec = Rec();
    switch (nRow)
    {
    case 0:
    case 1:
    case 2:
    case 3:
        // Row 3 is event kind 4, so element 3 of this array belongs to kind 4, not to kind 3.
        return &rec.m_byNotifyOnEvent[nRow];
    case 4:
        return m_bKind5Row ? &rec.m_byNotifyOnKind5 : nullptr;
    case 5:
        return m_bKind3Row ? &rec.m_byNotifyOnKind3 : nullptr;
    default:
        return nullptr;
    }
}

void CEventNotifyPage::InitControls()
{
    // Set before anything else, because RowByte and LayOutRows read these flags below.
    m_bDurationRow = VersionAtLeast(2, 5);
    m_bKind5Row = VersionAtLeast(2, 7);
    m_bKind3Row = VersionAtLeast(3, 11);
    LoadItemTexts();
    m_bmpStrip.DeleteObject();
    m_bmpStrip.LoadBitmap(EVENT_BMP_ROW_STRIP);

    for (int k = 0; k < BUTTON_ROWS; ++k)
    {
        // Every row is styled at the top position for now; LayOutRows moves it to its slot at the
        // end.
        StyleCaption(Text(kRowCaption[k]), CRect(14, 9, 144, 23), LoadText(kRowText[k]));
        StyleEventPair(*this, k, 175, 276, 6, EVENT_STR_YES, EVENT_STR_NO);
        if (const BYTE* pByte = RowByte(k))
            SetPairState(k, *pByte == 1);
    }
    StyleCaption(Text(kDurationCaption), CRect(14, 9, 144, 23), LoadText(EVENT_STR_DURATION));
    StyleValueField(Text(kDurationField), CRect(225, 8, 325, 22));
    CSkinStatic& unit = Text(kDurationUnit);
    if (unit.m_hWnd != nullptr)
    {
        unit.SetBitmap(0, SETUP_BMP_VALUE_FIELD);
        unit.SetTextStyle(SETUP_VALUE_COLOR, SETUP_VALUE_COLOR, SETUP_VALUE_COLOR, 0, TRUE, 9, SKIN_FONT_FACE);
        unit.SetText(LoadText(SETUP_STR_SECONDS));
    }
    if (m_bDurationRow)
    {
        CString s;
        // The stored seconds are printed as they are, so a time that is not in the list still
        // shows its number.
        s.Format("%u", unsigned(Rec().m_dwNotifyDuration));
        SetFieldText(Text(kDurationField), s);
    }
    LayOutRows();
}

// Rows from the top: kinds 0, 1, 2, then kind 3 (3.11 on), kind 4, kind 5 (2.7 on), the time (2.5 on).
void CEventNotifyPage::LayOutRows()
{
    // Moves a row to a slot and shows or hides it. Hidden rows are moved too, but take no slot
    // from the rows after them.
    auto place = [this](int nRow, int nSlot, BOOL bShow)
    {
        CSkinStatic& caption = Text(kRowCaption[nRow]);
        if (caption.m_hWnd != nullptr)
            caption.MoveWindow(14, 9 + kRowPitch * nSlot, 130, 14);
        const int y = 6 + kRowPitch * nSlot;
        if (RowOn(nRow).m_hWnd != nullptr && RowOff(nRow).m_hWnd != nullptr)
        {
            RowOn(nRow).MoveWindow(175, y, 100, 17);
            RowOff(nRow).MoveWindow(276, y, 100, 17);
        }
        ShowControl(RowOn(nRow), bShow);
        ShowControl(RowOff(nRow), bShow);
        ShowControl(caption, bShow);
    };
    // Advances only for rows that are shown. For a 2.7 record kind 4 gets slot 3, kind 5 slot 4
    // and the time slot 5; from 3.11 on kind 3 takes slot 3 and pushes these to 4, 5 and 6.
    int nSlot = 0;
    place(0, nSlot++, TRUE);
    place(1, nSlot++, TRUE);
    place(2, nSlot++, TRUE);
    if (m_bKind3Row)
        place(5, nSlot++, TRUE);
    else
        place(5, 5, FALSE);
    place(3, nSlot++, TRUE);
    if (m_bKind5Row)
        place(4, nSlot++, TRUE);
    else
        place(4, 4, FALSE);
    // The time row goes into the first slot left free by the event rows.
    const int y = kRowPitch * nSlot;
    const int nIds[3] = {kDurationCaption, kDurationField, kDurationUnit};
    const CRect rects[3] = {CRect(14, 9 + y, 144, 23 + y), CRect(225, 8 + y, 325, 22 + y),
                            CRect(350, 8 + y, 390, 22 + y)};
    for (int i = 0; i < 3; ++i)
    {
        CSkinStatic& label = Text(nIds[i]);
        if (label.m_hWnd == nullptr)
            continue;
        label.MoveWindow(rects[i].left, rects[i].top, rects[i].Width(), rects[i].Height());
        ShowControl(label, m_bDurationRow);
    }
}

BOOL CEventNotifyPage::OnEraseBkgnd(CDC* pDC)
{
    CSetupPage::OnEraseBkgnd(pDC);
    // Strips are counted, not tied to a particular row: four for the kinds that are always there,
    // then one more for each optional row. A 3.11 record has all three and gets seven.
    for (int k = 0; k < 4; ++k)
        DrawEventStrip(pDC, m_bmpStrip, CRect(2, 5 + kRowPitch * k, 402, 24 + kRowPitch * k));
    if (m_bDurationRow)
        DrawEventStrip(pDC, m_bmpStrip, CRect(2, 97, 402, 116));
    if (m_bKind5Row)
        DrawEventStrip(pDC, m_bmpStrip, CRect(2, 120, 402, 139));
    if (m_bKind3Row)
        DrawEventStrip(pDC, m_bmpStrip, CRect(2, 143, 402, 162));
    return TRUE;
}

void CEventNotifyPage::OnYes(int nRow)
{
    // Checked before the buttons change, so that a row without a byte neither looks switched nor
    // writes.
    BYTE* pByte = RowByte(nRow);
    if (pByte == nullptr)
        return;
    SetPairState(nRow, TRUE);
    *pByte = 1;
    m_pFrame->ClosePopups();
}

void CEventNotifyPage::OnNo(int nRow)
{
    BYTE* pByte = RowByte(nRow);
    if (pByte == nullptr)
        return;
    SetPairState(nRow, FALSE);
    *pByte = 0;
    m_pFrame->ClosePopups();
}

void CEventNotifyPage::OnTextClick(int nId)
{
    if (nId == kDurationField)
        OnDurationField();
}

void CEventNotifyPage::OnDurationField()
{
    if (m_bDurationRow)
        OpenListFor(Text(kDurationField), CODE_DURATION, m_durations.Items(), 70);
}

void CEventNotifyPage::OnListResult(int nCode, int nIndex)
{
    // The row flag is tested again so that no time is written into a record older than 2.5.
    if (nCode != CODE_DURATION || !m_bDurationRow || nIndex < 0 || nIndex >= m_durations.Count())
        return;
    // Stores seconds, not the row: row 3 is stored as 60.
    Rec().m_dwNotifyDuration = DWORD(DurationFromIndex(nIndex));
    SetFieldText(Text(kDurationField), m_durations.At(nIndex));
}
