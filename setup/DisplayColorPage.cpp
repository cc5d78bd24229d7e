// The camera colour page: hue, saturation, contrast and brightness per channel.
#include "DisplayPages.h"

#include "RemoteSetupDlg.h"

#include <algorithm>

namespace
{
constexpr UINT kBmpBack = 1720;
// The two middle tabs share a bitmap, while the first and last have their own.
constexpr UINT kBmpTabs[4] = {2255, 2256, 2256, 2257};
// The four captions have consecutive ids in tab order, since InitControls adds the tab index to
// this one.
constexpr UINT kStrFirstTab = 5664; // hue, saturation, contrast, brightness
constexpr UINT kStrReset = 5642;
constexpr int kMaxValue = 100;
constexpr int kResetValue = 50;
constexpr int kRowsTop = 30 - 7; // the rows start below the tab strip

int RowTop(int k)
{
    return kRowsTop + CSetupPage::kRowPitch * k;
}
} // namespace

CDispColorPage::CDispColorPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpBack;
}

// Returns the setup record's own array for tab t, one byte per channel, not a copy; writing
// through it changes the record. Hue serves tab 0 and any other value outside 1 to 3.
BYTE* CDispColorPage::Field(int t) const
{
    SetupRecord& r = Rec();
    switch (t)
    {
    case 1:
        return r.m_bySaturation;
    case 2:
        return r.m_byContrast;
    case 3:
        return r.m_byBrightness;
    default:
        return r.m_byHue;
    }
}

BOOL CDispColorPage::IsFixedHue(int ch) const
{
    // Cameras of types 0 and 1 (the 1080p and 720p types) have no hue setting.
    return m_pFrame != nullptr && m_pFrame->m_bCamTypeOn == 1 && ch >= 0 && ch < SETUP_CHANNELS &&
           m_pFrame->m_byCamType[ch] <= 1;
}

void CDispColorPage::InitControls()
{
    // Tabs are 100 wide and placed side by side, so tab 2 spans 202 to 302.
    for (int t = 0; t < 4; ++t)
        StyleTab(t, kBmpTabs[t], CRect(2 + 100 * t, 0, 102 + 100 * t, 24), kStrFirstTab + UINT(t));
    StyleBottomButton(ID_BOTTOM, 2, 396, SETUP_STR_ALL_CHECK);
    StyleBottomButton(ID_BOTTOM + 1, 103, 396, SETUP_STR_RETURN_ALL);
    StyleBottomButton(ID_RESET, 304, 396, kStrReset);
    for (int k = 0; k < kRows; ++k)
    {
        const int top = RowTop(k);
        StyleRowCheck(RowCheck(k), 6, top + 7);
        StyleRowSlider(k, CRect(103, top + 10, 293, top + 19), SETUP_BMP_SLIDER_ACTIVE, 0, kMaxValue);
        StyleCaption(Text(ID_TEXT + k), CRect(26, top + 9, 76, top + 23), ChannelCaption(k + 1));
        CSkinStatic& value = Text(ID_VALUE + k);
        // MoveWindow needs an existing window, so a value field without one is left alone.
        if (value.m_hWnd != nullptr)
        {
            value.SetBitmap(0, SETUP_BMP_VALUE_FIELD);
            value.SetTextStyle(SETUP_VALUE_COLOR, SETUP_VALUE_COLOR, SETUP_VALUE_COLOR, 0, TRUE, 9, SKIN_FONT_FACE);
            value.MoveWindow(315, top + 8, 72, 14);
        }
        // Rows beyond the recorder's channels are styled like the rest and then hidden, so the
        // layout code needs no second path.
        if (k >= m_nChannels)
        {
            for (CWnd* pControl : {static_cast<CWnd*>(&RowCheck(k)), static_cast<CWnd*>(&Slider(k)),
                                   static_cast<CWnd*>(&Text(ID_TEXT + k)), static_cast<CWnd*>(&value)})
                ShowControl(*pControl, FALSE);
        }
    }
}

void CDispColorPage::OnPageOpened()
{
    ShowTab(0);
}

void CDispColorPage::ShowValue(int ch, int nValue)
{
    CString s;
    s.Format("%d", nValue);
    SetFieldText(Text(ID_VALUE + ch), s);
}

void CDispColorPage::ShowTab(int t)
{
    // The clamp keeps m_nTab valid for Field and for the tab buttons. Switching tabs re-reads the
    // record; nothing has to be saved first, because SetRowValue writes each change at once.
    m_nTab = std::clamp(t, 0, 3);
    for (int i = 0; i < 4; ++i)
        Tab(i).SetState(i == m_nTab ? SKIN_SELECTED : SKIN_NORMAL);
    const BYTE* pField = Field(m_nTab);
    for (int ch = 0; ch < m_nChannels && ch < kRows; ++ch)
    {
        // Showing a value writes nothing: a stored value above 100 shows as 100 and stays as it is.
        Slider(ch).SetPos(pField[ch]);
        // Checks do not carry over to another tab, so a group chosen for one setting cannot change
        // the next by accident.
        SetRowChecked(ch, FALSE);
        // Only the hue tab can have fixed rows. They lose their check box and slider and show a
        // constant 50, whatever the record holds.
        const BOOL bFixed = m_nTab == 0 && IsFixedHue(ch);
        ShowControl(RowCheck(ch), !bFixed);
        ShowControl(Slider(ch), !bFixed);
        if (bFixed)
            SetFieldText(Text(ID_VALUE + ch), "50");
        else
            ShowValue(ch, Slider(ch).GetPos());
    }
}

// The page's one place that writes the record; it keeps slider, number and stored byte in step.
// Callers must pass 0 to 100, as the value is narrowed to a byte without a check.
void CDispColorPage::SetRowValue(int ch, int nValue)
{
    // Repeated here because a drag on one row can reach others, and a fixed-hue row among them
    // must keep its stored byte.
    if (m_nTab == 0 && IsFixedHue(ch))
        return;
    Slider(ch).SetPos(nValue);
    ShowValue(ch, nValue);
    Field(m_nTab)[ch] = BYTE(nValue);
}

void CDispColorPage::OnSliderDrag(int nRow, int nPos)
{
    if (nRow < 0 || nRow >= m_nChannels || (m_nTab == 0 && IsFixedHue(nRow)))
        return;
    // Limits the position once, before the same value goes to every row handed back by
    // ForEachAffectedRow.
    const int nValue = std::clamp(nPos, 0, kMaxValue);
    ForEachAffectedRow(nRow, [this, nValue](int k) { SetRowValue(k, nValue); });
}

void CDispColorPage::OnAllCheck()
{
    // Fixed-hue rows are passed over on the hue tab, since their check boxes are hidden and the
    // user could not clear them.
    for (int k = 0; k < m_nChannels && k < kRows; ++k)
        if (!(m_nTab == 0 && IsFixedHue(k)))
            SetRowChecked(k, TRUE);
}

void CDispColorPage::OnReset()
{
    // Only checked rows of the current tab return to 50; with none checked, nothing changes.
    for (int k = 0; k < m_nChannels && k < kRows; ++k)
        if (IsRowChecked(k))
            SetRowValue(k, kResetValue);
}

void CDispColorPage::OnBottomButton(int nId)
{
    // Reset is the page's own button; the other bottom buttons are left to the base class.
    if (nId == ID_RESET)
        OnReset();
    else
        CSetupPage::OnBottomButton(nId);
}
