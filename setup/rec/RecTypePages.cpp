// The record-type pages: the shared skeleton and what each record type adds.
#include "RecTypePages.h"

#include "RemoteSetupDlg.h"
#include "SkinPaint.h"
#include "mediahost.h"

#include <algorithm>
#include <cstring>

namespace
{
// Builds and runs the tabbed pages that edit recording settings per channel, with a derived page
// for each record type. CRecTypePage lays out the controls, then ShowTab marks a tab and loads it
// from the record; clicks and drags write straight back into the same bytes. Derived pages steer
// this shared code by overriding the functions that return the record arrays, pick the first tab
// and finish the layout. The tabs reuse one set of row controls, so m_nTab, set by MarkTab,
// decides what a later drag or click means.
constexpr UINT kBmpBack = 1720;
constexpr UINT kBmpDaysBack = 1722;
constexpr UINT kBmpSensitivity = 1661; // the sensitivity slider's filled part
constexpr UINT kBmpTabs3[3] = {2252, 2253, 2254};
constexpr UINT kBmpTabs4[4] = {2255, 2256, 2256, 2257};
constexpr UINT kBmpPrev = 2213;
constexpr UINT kBmpNext = 2214;

constexpr UINT kStrResolution = 5682;
constexpr UINT kStrRate = 5683;
constexpr UINT kStrSwitch = 5687;
constexpr UINT kStrAudio = 5030;
constexpr UINT kStrPreset = 5760;
constexpr UINT kStrSensitivity = 5684;
constexpr UINT kStrDays = 6314;
constexpr UINT kStrMore = 6160;
constexpr UINT kStrRegion = 5685;
constexpr UINT kStrCopyCam = 6124;
constexpr UINT kStrFps = 5643;
constexpr UINT kStrDaysUnit = 5342;
constexpr UINT kStrDaysLine1 = 5884;
constexpr UINT kStrDaysLine2 = 5885;
constexpr UINT kStrProfile = 5208;
constexpr UINT kStrSensitivityLevel[4] = {0, 5206, 5205, 5204}; // level 1..3; level 0 has no caption

constexpr int kIdPrev = 484;
constexpr int kIdNext = 485;
// Row ids run in blocks of 16: labels 806 to 821, fields 822 to 837, then this caption at 838.
// More than 16 rows would make the blocks overlap.
constexpr int kIdProfileCaption = 838;
constexpr int kIdRateLabel = 806;
constexpr int kIdResField = 822;

// The position in this table is the value stored in the record (0 is D1, 3 is 720P), because
// OnListResult saves the list index. Reordering the names would change the meaning of stored
// settings.
const char* const kResNames[6] = {"D1", "2CIF", "CIF", "720P", "1080P", "960H"};
} // namespace

// ---- the skeleton ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRecTypePage, CSetupPage)
END_MESSAGE_MAP()

CRecTypePage::CRecTypePage(UINT nIDTemplate, int nRecType, FourthTab eFourth)
    : CSetupPage(nIDTemplate, nullptr), m_nRecType(nRecType), m_eFourth(eFourth)
{
    m_nBackgroundId = kBmpBack;
    m_bClosePopupsOnClick = TRUE;
}

CRecTypePage::~CRecTypePage() = default;

// The clamp keeps the type a valid index into the per-type array. The profile page overrides this
// to use the bytes of its chosen profile.
BYTE* CRecTypePage::Resolutions()
{
    return Rec().m_byResolution[std::clamp(m_nRecType, 0, SETUP_RECORD_TYPES - 1)];
}

// The default case serves record type 5, whose array holds an on/off switch and not a frame rate,
// so code that writes a rate must rule out type 5 first.
BYTE* CRecTypePage::Rates()
{
    SetupRecord& r = Rec();
    switch (m_nRecType)
    {
    case 1:
        return r.m_byAlarmRate;
    case 2:
        return r.m_byMotionRate;
    case 4:
        return r.m_byType4Rate;
    default:
        return r.m_byType5On;
    }
}

BYTE* CRecTypePage::Audio()
{
    SetupRecord& r = Rec();
    switch (m_nRecType)
    {
    case 1:
        return r.m_byAlarmAudio;
    case 2:
        return r.m_byMotionAudio;
    case 4:
        return r.m_byType4Audio;
    default:
        return r.m_byType5Audio;
    }
}

void CRecTypePage::FillResolutionNames()
{
    // Zeroing the table and then copying at most 29 of the 30 bytes keeps every name terminated.
    std::memset(m_szResTable, 0, sizeof(m_szResTable));
    for (int i = 0; i < 6; ++i)
        std::strncpy(m_szResTable[i], kResNames[i], sizeof(m_szResTable[i]) - 1);
}

CString CRecTypePage::ResolutionName(int nRow, int nIndex) const
{
    if (m_pFrame != nullptr && m_pFrame->m_bCamTypeOn == 1)
    {
        // A row outside the channel table falls back to camera type 0, so m_byCamType is not read
        // out of bounds.
        const int t = nRow >= 0 && nRow < SETUP_CHANNELS ? m_pFrame->m_byCamType[nRow] : 0;
        return m_pFrame->CameraTypeResName(t, nIndex);
    }
    if (nIndex < 0 || nIndex >= 6)
        return CString();
    return SetupFieldText(m_szResTable[nIndex], sizeof(m_szResTable[nIndex]));
}

// There is no range check: the row must be a valid channel index, as it is in the loops over
// m_nChannels that call this.
BOOL CRecTypePage::CameraOff(int nRow) const
{
    return Rec().m_byCamEnable[nRow] == 0;
}

// The shared layout comes first and InitPageControls last, so that a derived page can move or hide
// what the skeleton has placed.
void CRecTypePage::InitControls()
{
    FillResolutionNames();
    const bool bFourTabs = m_eFourth != TAB4_NONE;
    // The last entry falls through to the Days caption for a page without a fourth tab too; the
    // loop below then stops after three tabs and does not use it.
    const UINT captions[4] = {kStrResolution, m_nRecType == 5 ? kStrSwitch : kStrRate, kStrAudio,
                              m_eFourth == TAB4_PRESET        ? kStrPreset
                              : m_eFourth == TAB4_SENSITIVITY ? kStrSensitivity
                                                              : kStrDays};
    // Three tabs are as wide as their bitmaps' frames (133), like every three-tab row; four are 100 wide.
    const int w = bFourTabs ? 100 : 133;
    for (int i = 0; i < (bFourTabs ? 4 : 3); ++i)
        StyleTab(i, bFourTabs ? kBmpTabs4[i] : kBmpTabs3[i], CRect(1 + w * i, 1, 1 + w * (i + 1), 25), captions[i]);
    if (!bFourTabs)
        ShowControl(Tab(3), FALSE);

    StyleBottomButton(ID_BOTTOM, 2, 396, SETUP_STR_ALL_CHECK);
    StyleBottomButton(ID_BOTTOM + 1, 103, 396, SETUP_STR_RETURN_ALL);
    StyleBottomButton(ID_BOTTOM + 3, 304, 396, kStrCopyCam);
    // Hidden by default; the alarm and motion pages style this button again in InitPageControls.
    ShowControl(Bottom(ID_BOTTOM + 2), FALSE);

    // All kRows rows are styled, then those past the channel count are hidden. The tabs show only
    // rows below m_nChannels, so with 4 channels rows 4 and up stay hidden.
    for (int k = 0; k < kRows; ++k)
    {
        const int top = RowTop(k);
        StyleRowCheck(RowCheck(k), 6, top + 7);
        StyleCaption(Text(ID_TEXT + k), CRect(28, top + 9, 88, top + 23), ChannelCaption(k + 1));
        StyleRowSlider(k, CRect(100, top + 10, 290, top + 19), SETUP_BMP_SLIDER_ACTIVE, 0, 30);
        CSkinStatic& label = Text(kIdRateLabel + k);
        if (label.m_hWnd != nullptr)
        {
            label.SetBitmap(0, SETUP_BMP_VALUE_FIELD);
            label.SetTextStyle(SETUP_VALUE_COLOR, SETUP_VALUE_COLOR, SETUP_VALUE_COLOR, 0, TRUE, 9, SKIN_FONT_FACE);
            label.MoveWindow(296, top + 9, 100, 14);
        }
        // The field spans x 165 to 345, across the slider (100 to 290) and its label (from 296). A
        // tab therefore shows either the field or the slider with its label, not both.
        StyleValueField(Text(kIdResField + k), CRect(165, top + 9, 345, top + 23));
        StyleOnOffPair(k, top + 6);
        if (k >= m_nChannels)
            ShowRowParts(k, false, false, false, false);
    }
    InitPageControls();
}

int CRecTypePage::FirstTab() const
{
    return TAB_RESOLUTION;
}

void CRecTypePage::OnPageOpened()
{
    ShowTab(FirstTab());
}

// Tab 3 does nothing here for a page with alarm presets or without a fourth tab. A number outside
// the list shows the Resolution tab.
void CRecTypePage::ShowTab(int nTab)
{
    switch (nTab)
    {
    case TAB_RATE:
        if (m_nRecType == 5)
            ShowOnTab();
        else
            ShowRateTab();
        break;
    case TAB_AUDIO:
        ShowAudioTab();
        break;
    case TAB_FOURTH:
        if (m_eFourth == TAB4_SENSITIVITY)
            ShowSensitivityTab();
        else if (m_eFourth == TAB4_DAYS)
            ShowDaysTab();
        break;
    default:
        ShowResolutionTab();
        break;
    }
}

void CRecTypePage::OnTab(int n)
{
    ShowTab(n);
}

void CRecTypePage::OnBottomButton(int nId)
{
    if (nId == ID_BOTTOM + 2)
        OnMore();
    else if (nId == ID_BOTTOM + 3)
        OnCopyCam();
    else
        CSetupPage::OnBottomButton(nId);
}

void CRecTypePage::OnCopyCam()
{
    if (m_pFrame != nullptr)
        m_pFrame->OpenRecCopyCamPage(m_nRecType, 0);
}

// Each tab calls this first: m_nTab tells the drag and click handlers, and the background painting
// of type 5, which tab they serve.
void CRecTypePage::MarkTab(int nTab)
{
    for (int i = 0; i < 4; ++i)
    {
        if (Tab(i).m_hWnd != nullptr)
            Tab(i).SetState(i == nTab ? SKIN_SELECTED : SKIN_NORMAL);
    }
    m_nTab = nTab;
    // This runs whenever type 5 shows one of its first three tabs, not just after Days. The
    // repaint brings back the ordinary background.
    if (m_nRecType == 5 && nTab != TAB_FOURTH)
    {
        // Leaving the Days tab: its slider and label go, the check buttons come back.
        ShowControl(Slider(0), FALSE);
        ShowControl(Text(kIdRateLabel), FALSE);
        ShowControl(Bottom(ID_BOTTOM), TRUE);
        ShowControl(Bottom(ID_BOTTOM + 1), TRUE);
        Invalidate();
    }
}

// Lifts the locks that an earlier tab left on the rows, so it has to run before a tab locks its
// own. Type 5 unlocks its On/Off pairs and the other types their sliders; for those types
// ShowAudioTab sets the pairs itself.
void CRecTypePage::ResetRows()
{
    for (int k = 0; k < m_nChannels; ++k)
    {
        if (RowCheck(k).m_hWnd != nullptr)
            RowCheck(k).EnableWindow(TRUE);
        SetRowChecked(k, FALSE);
        if (m_nRecType == 5)
        {
            RowOn(k).Enable(TRUE);
            RowOff(k).Enable(TRUE);
        }
        else if (Slider(k).m_hWnd != nullptr)
            Slider(k).EnableWindow(TRUE);
    }
}

// The channel caption follows bCheck and the value label follows bSlider, so the rate and
// sensitivity tabs get their label without a flag of its own.
void CRecTypePage::ShowRowParts(int nRow, bool bCheck, bool bField, bool bSlider, bool bOnOff)
{
    ShowControl(RowCheck(nRow), bCheck);
    ShowControl(Text(ID_TEXT + nRow), bCheck);
    ShowControl(Text(kIdResField + nRow), bField);
    ShowControl(Slider(nRow), bSlider);
    ShowControl(Text(kIdRateLabel + nRow), bSlider);
    ShowControl(RowOn(nRow), bOnOff);
    ShowControl(RowOff(nRow), bOnOff);
}

void CRecTypePage::SetRateLabel(int nRow, int nRate)
{
    CString s;
    s.Format("%d %s", nRate, LoadText(kStrFps));
    Text(kIdRateLabel + nRow).SetText(s);
}

// nLevel is the slider position, not the stored byte. A position outside 1 to 3 blanks the label,
// so the text of an earlier level does not linger.
void CRecTypePage::SetSensitivityLabel(int nRow, int nLevel)
{
    const UINT nId = nLevel >= 1 && nLevel <= 3 ? kStrSensitivityLevel[nLevel] : 0;
    Text(kIdRateLabel + nRow).SetText(nId != 0 ? LoadText(nId) : CString());
}

// ---- tabs -----------------------------------------------------------------------------------------------

void CRecTypePage::ShowResolutionTab()
{
    MarkTab(TAB_RESOLUTION);
    ResetRows();
    BYTE* pRes = Resolutions();
    for (int k = 0; k < m_nChannels; ++k)
    {
        SetFieldText(Text(kIdResField + k), ResolutionName(k, pRes[k]));
        ShowRowParts(k, true, true, false, false);
    }
}

void CRecTypePage::ShowRateTab()
{
    MarkTab(TAB_RATE);
    ResetRows();
    BYTE* pRate = Rates();
    for (int k = 0; k < m_nChannels; ++k)
    {
        // The sensitivity tab gives these same sliders another bitmap and the range 0 to 3, so the
        // rate look and range are set again each time.
        StyleRowSlider(k, CRect(100, RowTop(k) + 10, 290, RowTop(k) + 19), SETUP_BMP_SLIDER_ACTIVE, 0, 30);
        Slider(k).SetPos(pRate[k]);
        // The label is made from the position read back, so it agrees with the slider and not
        // merely with the stored byte.
        SetRateLabel(k, Slider(k).GetPos());
        ShowRowParts(k, true, false, true, false);
    }
    // A camera that is off records nothing: its row is locked and its rate written 0.
    for (int k = 0; k < m_nChannels; ++k)
    {
        if (!CameraOff(k))
            continue;
        // The check is cleared as well as the box disabled because group edits go by the checks.
        SetRowChecked(k, FALSE);
        RowCheck(k).EnableWindow(FALSE);
        Slider(k).SetPos(0);
        Slider(k).EnableWindow(FALSE);
        pRate[k] = 0;
        SetRateLabel(k, 0);
    }
}

void CRecTypePage::ShowAudioTab()
{
    MarkTab(TAB_AUDIO);
    ResetRows();
    // The rate decides whether a channel may have sound. For type 5 this array is the on/off
    // switch, so a channel switched off has none.
    BYTE* pRate = Rates();
    BYTE* pAudio = Audio();
    for (int k = 0; k < m_nChannels; ++k)
    {
        SetRowChecked(k, FALSE);
        if (pRate[k] != 0)
        {
            RowOn(k).Enable(TRUE);
            RowOff(k).Enable(TRUE);
            SetPairState(k, pAudio[k] == 1);
        }
        else
        {
            // No frames, no sound.
            pAudio[k] = 0;
            RowOn(k).Enable(FALSE);
            RowOff(k).Enable(FALSE);
        }
        // Rows past m_nAudioRows are hidden but still pass through the loop. With 4 audio rows and
        // 16 channels, a rate of 0 on row 10 clears its audio byte unseen.
        const bool bShown = k < m_nAudioRows;
        ShowRowParts(k, bShown, false, false, bShown);
    }
    for (int k = 0; k < m_nChannels; ++k)
    {
        if (CameraOff(k))
        {
            SetRowChecked(k, FALSE);
            RowCheck(k).EnableWindow(FALSE);
            if (m_nRecType == 5)
            {
                RowOn(k).Enable(FALSE);
                RowOff(k).Enable(FALSE);
            }
        }
        // A row without frames loses its check box too, which keeps it out of a group On that
        // would set its sound again.
        if (pRate[k] == 0)
        {
            SetRowChecked(k, FALSE);
            RowCheck(k).EnableWindow(FALSE);
        }
    }
}

void CRecTypePage::ShowSensitivityTab()
{
    MarkTab(TAB_FOURTH);
    ResetRows();
    BYTE* pSens = Sensitivity();
    // A page that does not override Sensitivity() returns null, and the loop is then skipped.
    for (int k = 0; k < m_nChannels && pSens != nullptr; ++k)
    {
        StyleRowSlider(k, CRect(100, RowTop(k) + 10, 290, RowTop(k) + 19), kBmpSensitivity, 0, 3);
        // The stored byte counts against the slider: 0 is position 3, 2 is position 1, and 3 is
        // position 0, which has no caption.
        Slider(k).SetPos(3 - int(pSens[k]));
        SetSensitivityLabel(k, Slider(k).GetPos());
        ShowRowParts(k, true, false, true, false);
    }
}

void CRecTypePage::ShowOnTab()
{
    MarkTab(TAB_RATE);
    ResetRows();
    BYTE* pOn = Rates();
    for (int k = 0; k < m_nChannels; ++k)
    {
        // Only a stored 1 shows as on. This is why OnListResult leaves the array alone for type 5:
        // a rate of 30 would read as off.
        SetPairState(k, pOn[k] == 1);
        ShowRowParts(k, true, false, false, true);
    }
    for (int k = 0; k < m_nChannels; ++k)
    {
        if (!CameraOff(k))
            continue;
        SetRowChecked(k, FALSE);
        RowCheck(k).EnableWindow(FALSE);
        pOn[k] = 0;
        RowOn(k).Enable(FALSE);
        RowOff(k).Enable(FALSE);
    }
}

void CRecTypePage::ShowDaysTab()
{
    MarkTab(TAB_FOURTH);
    Invalidate();
    // The number of days is one byte, not one per channel, so every row is hidden and the slider
    // and label of row 0 are borrowed for it. They are shown again at the end, after this loop.
    for (int k = 0; k < kRows; ++k)
        ShowRowParts(k, false, false, false, false);
    ShowControl(Bottom(ID_BOTTOM), FALSE);
    ShowControl(Bottom(ID_BOTTOM + 1), FALSE);
    StyleRowSlider(0, CRect(100, RowTop(0) + 10, 290, RowTop(0) + 19), SETUP_BMP_SLIDER_ACTIVE, 0, 90);
    // Showing the tab does not write the byte. A stored value that is no multiple of 5 is kept
    // until the user drags.
    Slider(0).SetPos(Rec().m_byType5Days);
    CString s;
    s.Format("%d %s", Slider(0).GetPos(), LoadText(kStrDaysUnit));
    Text(kIdRateLabel).SetText(s);
    ShowControl(Slider(0), TRUE);
    ShowControl(Text(kIdRateLabel), TRUE);
}

// ---- edits ----------------------------------------------------------------------------------------------

void CRecTypePage::OnSliderDrag(int nRow, int nPos)
{
    // Type 5 has no rate or sensitivity slider, so it returns here in every case; otherwise a drag
    // could reach RateDrag and write a rate into the switch array. The row is not needed because
    // Days has a single slider.
    if (m_nRecType == 5)
    {
        if (m_nTab == TAB_FOURTH)
            DaysDrag(nPos);
        return;
    }
    // Sensitivity and rate use the same sliders, so the tab shown picks the target. On the motion
    // and type 4 pages TakesRateDrag then refuses drags on tabs other than Rate.
    if (m_eFourth == TAB4_SENSITIVITY && m_nTab == TAB_FOURTH)
        SensitivityDrag(nRow, nPos);
    else if (TakesRateDrag())
        RateDrag(nRow, nPos);
}

void CRecTypePage::RateDrag(int nRow, int nValue)
{
    nValue = std::clamp(nValue, 0, 30);
    BYTE* pRate = Rates();
    BYTE* pAudio = Audio();
    ForEachAffectedRow(nRow,
                       [&](int k)
                       {
                           Slider(k).SetPos(nValue);
                           SetRateLabel(k, nValue);
                           pRate[k] = BYTE(nValue);
                           // Rate 0 also clears the sound, and raising the rate again only unlocks
                           // On/Off. Going from 15 to 0 and back to 15 leaves audio at 0 until On
                           // is clicked.
                           if (nValue != 0)
                           {
                               RowCheck(k).EnableWindow(TRUE);
                               RowOn(k).Enable(TRUE);
                               RowOff(k).Enable(TRUE);
                           }
                           else
                           {
                               pAudio[k] = 0;
                               RowOn(k).Enable(FALSE);
                               RowOff(k).Enable(FALSE);
                           }
                       });
}

void CRecTypePage::SensitivityDrag(int nRow, int nPos)
{
    BYTE* pSens = Sensitivity();
    if (pSens == nullptr)
        return;
    // The first third of the track gives level 1: the drag chooses among levels 1 to 3.
    const int nLevel = std::clamp(nPos + 1, 1, 3);
    // Positions 0, 1, 2 and 3 become levels 1, 2, 3 and 3, stored as 2, 1, 0 and 0. A drag
    // therefore does not store 3, though ShowSensitivityTab can display it.
    Slider(nRow).SetPos(nLevel);
    ForEachAffectedRow(nRow,
                       [&](int k)
                       {
                           Slider(k).SetPos(nLevel);
                           SetSensitivityLabel(k, nLevel);
                           pSens[k] = BYTE(3 - nLevel);
                       });
}

void CRecTypePage::DaysDrag(int nPos)
{
    // Integer division rounds down to steps of 5: 37 gives 35 and 93 is first limited to 90. A
    // drag to 3 gives 0, which is raised to 5, so the result lies between 5 and 90.
    int v = std::clamp(nPos, 0, 90) / 5 * 5;
    if (v == 0)
        v = 5;
    // Writing the rounded value back makes the slider snap to the step that is stored.
    Slider(0).SetPos(v);
    CString s;
    s.Format("%d %s", v, LoadText(kStrDaysUnit));
    Text(kIdRateLabel).SetText(s);
    Rec().m_byType5Days = BYTE(v);
}

void CRecTypePage::SetAudioField(int nRow, BOOL bOn)
{
    // Record type 5 switches recording on its On tab and sound on its Audio tab.
    BYTE* pField = m_nRecType == 5 && m_nTab == TAB_RATE ? Rates() : Audio();
    SetPairState(nRow, bOn);
    pField[nRow] = bOn ? 1 : 0;
}

void CRecTypePage::OnRowOn(int nRow)
{
    // The On tab of type 5 has a pair in every channel row, an Audio tab only in the first
    // m_nAudioRows. The limit also bounds the loop, so checked rows beyond it are not written.
    const int nLimit = m_nRecType == 5 && m_nTab == TAB_RATE ? m_nChannels : std::min(m_nAudioRows, m_nChannels);
    if (nRow < 0 || nRow >= nLimit)
        return;
    // The group applies only if the clicked row is itself checked. With rows 0 and 2 checked, On
    // in row 0 sets both, while On in row 1 sets row 1 alone.
    const BOOL bGroup = IsRowChecked(nRow);
    for (int i = 0; i < nLimit; ++i)
    {
        if (i == nRow || (bGroup && IsRowChecked(i)))
            SetAudioField(i, TRUE);
    }
}

// Uses the same limit and group rule as OnRowOn; the two have to change together, or On and Off
// would reach different rows.
void CRecTypePage::OnRowOff(int nRow)
{
    const int nLimit = m_nRecType == 5 && m_nTab == TAB_RATE ? m_nChannels : std::min(m_nAudioRows, m_nChannels);
    if (nRow < 0 || nRow >= nLimit)
        return;
    const BOOL bGroup = IsRowChecked(nRow);
    for (int i = 0; i < nLimit; ++i)
    {
        if (i == nRow || (bGroup && IsRowChecked(i)))
            SetAudioField(i, FALSE);
    }
}

// Passes over the rows whose boxes these tabs lock: on the Rate tab those with the camera off, on
// the Audio tab those with rate 0. Checking them would let a group edit write to a locked row.
void CRecTypePage::OnAllCheck()
{
    BYTE* pRate = Rates();
    for (int k = 0; k < m_nChannels; ++k)
    {
        if (m_nTab == TAB_RATE && Rec().m_byCamEnable[k] != 1)
            continue;
        if (m_nTab == TAB_AUDIO && pRate[k] == 0)
            continue;
        SetRowChecked(k, TRUE);
    }
}

void CRecTypePage::OnTextClick(int nId)
{
    // Ids below the resolution fields give a negative row and are ignored: rate label 806 gives
    // -16.
    const int nRow = nId - kIdResField;
    if (nRow >= 0 && nRow < m_nChannels)
        OnValueClick(nRow);
}

void CRecTypePage::OnValueClick(int nRow)
{
    std::vector<CString> items;
    int nWidth = 100;
    // With camera types on, the list has three names and is wider. The counts 3 and 6 have to
    // match nMax in OnListResult.
    if (m_pFrame != nullptr && m_pFrame->m_bCamTypeOn == 1)
    {
        for (int i = 0; i < 3; ++i)
            items.push_back(ResolutionName(nRow, i));
        nWidth = 150;
    }
    else
    {
        for (int i = 0; i < 6; ++i)
            items.push_back(ResolutionName(nRow, i));
    }
    // The row is handed over as the list's code and comes back as nCode in OnListResult.
    OpenListFor(Text(kIdResField + nRow), nRow, items, nWidth);
}

void CRecTypePage::OnListResult(int nCode, int nIndex)
{
    const int nRow = nCode;
    const int nMax = m_pFrame != nullptr && m_pFrame->m_bCamTypeOn == 1 ? 3 : 6;
    if (nRow < 0 || nRow >= m_nChannels || nIndex < 0 || nIndex >= nMax)
        return;
    BYTE* pRes = Resolutions();
    BYTE* pRate = Rates();
    const BOOL bGroup = IsRowChecked(nRow);
    for (int i = 0; i < m_nChannels; ++i)
    {
        if (i != nRow && !(bGroup && IsRowChecked(i)))
            continue;
        // The name is looked up for row i, not for the clicked row, because with camera types the
        // same index can have another name on each row.
        SetFieldText(Text(kIdResField + i), ResolutionName(i, nIndex));
        pRes[i] = BYTE(nIndex);
        if (m_nRecType != 5)
            pRate[i] = 30; // a new resolution starts at the full rate
    }
}

// ---- record type 0: the profiles ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRecProfilePage, CRecTypePage)
END_MESSAGE_MAP()

CRecProfilePage::CRecProfilePage(CWnd* /*pParent*/, int nProfile)
    : CRecTypePage(IDD, 0, TAB4_NONE), m_nProfile(std::clamp(nProfile, 0, SETUP_PROFILES - 1))
{
}

// This and the next two overrides look up the current profile at each call. A pointer taken before
// m_nProfile changes still leads to the old profile, so it must be fetched again.
BYTE* CRecProfilePage::Resolutions()
{
    return Rec().m_byProfile[m_nProfile].m_byResolution;
}

BYTE* CRecProfilePage::Rates()
{
    return Rec().m_byProfile[m_nProfile].m_byRate;
}

BYTE* CRecProfilePage::Audio()
{
    return Rec().m_byProfile[m_nProfile].m_byAudio;
}

void CRecProfilePage::InitPageControls()
{
    // Prev, the caption and Next take the place of All Check and Return All, which are hidden
    // below. Copy Cam moves left, from x 304 to 234.
    StyleTextButton(Bottom(kIdPrev), kBmpPrev, CRect(4, 396, 34, 418), CString(), 0, TRUE, SETUP_BUTTON_COLORS);
    StyleTextButton(Bottom(kIdNext), kBmpNext, CRect(200, 396, 230, 418), CString(), 0, TRUE, SETUP_BUTTON_COLORS);
    StyleBottomButton(ID_BOTTOM + 3, 234, 396, kStrCopyCam);
    StyleCaption(Text(kIdProfileCaption), CRect(42, 401, 192, 418), CString(), SETUP_VALUE_COLOR);
    ShowProfileCaption();
    ShowControl(Bottom(ID_BOTTOM), FALSE);
    ShowControl(Bottom(ID_BOTTOM + 1), FALSE);
}

void CRecProfilePage::ShowProfileCaption()
{
    CString s;
    s.Format("%s : %d profile", LoadText(kStrProfile), m_nProfile + 1);
    SetFieldText(Text(kIdProfileCaption), s);
}

void CRecProfilePage::OnPrevProfile()
{
    // The profiles form a ring: going back from index 0 leads to the last one, SETUP_PROFILES - 1.
    m_nProfile = m_nProfile <= 0 ? SETUP_PROFILES - 1 : m_nProfile - 1;
    ShowProfileCaption();
    // Reloading the tab applies its writes to the new profile as well: with the Rate tab open,
    // cameras that are off get rate 0 there.
    ShowTab(m_nTab);
}

void CRecProfilePage::OnNextProfile()
{
    m_nProfile = m_nProfile >= SETUP_PROFILES - 1 ? 0 : m_nProfile + 1;
    ShowProfileCaption();
    ShowTab(m_nTab);
}

void CRecProfilePage::OnBottomButton(int nId)
{
    // Button ids not listed here, 482 among them, are dropped and do not reach the base class.
    if (nId == kIdPrev)
        OnPrevProfile();
    else if (nId == kIdNext)
        OnNextProfile();
    else if (nId == ID_BOTTOM + 3)
        OnCopyCam();
    else if (nId == ID_BOTTOM || nId == ID_BOTTOM + 1)
        CSetupPage::OnBottomButton(nId);
}

void CRecProfilePage::OnCopyCam()
{
    if (m_pFrame != nullptr)
        m_pFrame->OpenRecCopyCamPage(0, m_nProfile); // copies within the profile shown
}

// ---- record type 1: alarm -------------------------------------------------------------------------------

CRecAlarmPage::CRecAlarmPage(CWnd* /*pParent*/, int nStartTab)
    : CRecTypePage(IDD, 1, TAB4_PRESET), m_nStartTab(nStartTab)
{
}

void CRecAlarmPage::InitPageControls()
{
    // The skeleton has hidden button 482 before this runs, so on a version below 3.2 it simply
    // stays hidden.
    if (VersionAtLeast(3, 2))
        StyleBottomButton(ID_BOTTOM + 2, 204, 396, kStrMore);
}

int CRecAlarmPage::FirstTab() const
{
    // Only start values 1 and 2 select another tab; any other value opens Resolution.
    return m_nStartTab == 1 ? TAB_RATE : m_nStartTab == 2 ? TAB_AUDIO : TAB_RESOLUTION;
}

void CRecAlarmPage::OnTab(int n)
{
    // The preset tab bypasses ShowTab, so m_nTab and the marked tab stay as they were.
    if (n == TAB_FOURTH)
        OnPresetTab();
    else
        CRecTypePage::OnTab(n);
}

void CRecAlarmPage::OnPresetTab()
{
    if (m_pFrame != nullptr)
        m_pFrame->OpenRecAlarmPresetPage();
}

void CRecAlarmPage::OnMore()
{
    if (m_pFrame != nullptr && VersionAtLeast(3, 2))
        m_pFrame->OpenSysSensorEtcPage();
}

// ---- record type 2: motion ------------------------------------------------------------------------------

CRecMotionPage::CRecMotionPage(CWnd* /*pParent*/) : CRecTypePage(IDD, 2, TAB4_SENSITIVITY) {}

BYTE* CRecMotionPage::Sensitivity()
{
    return Rec().m_byMotionSensitivity;
}

void CRecMotionPage::InitPageControls()
{
    StyleBottomButton(ID_BOTTOM + 2, 204, 396, kStrRegion);
}

int CRecMotionPage::FirstTab() const
{
    // Without a frame the version is unknown and is treated like one below 2: the Resolution tab
    // is disabled and the page opens on Rate.
    if (m_pFrame != nullptr && m_pFrame->m_byVerMajor >= 2)
        return TAB_RESOLUTION;
    // The cast is needed because FirstTab is const while disabling the tab changes a control.
    const_cast<CRecMotionPage*>(this)->Tab(0).Enable(FALSE);
    return TAB_RATE;
}

bool CRecMotionPage::TakesRateDrag() const
{
    // Without this override a drag on any tab but the sensitivity tab would count as a rate
    // change.
    return m_nTab == TAB_RATE;
}

void CRecMotionPage::OnMore()
{
    OnRegion();
}

void CRecMotionPage::OnRegion()
{
    if (m_pFrame != nullptr)
        m_pFrame->OpenRecMotionAreaPage();
}

// ---- record type 4 --------------------------------------------------------------------------------------

CRecType4Page::CRecType4Page(CWnd* /*pParent*/) : CRecTypePage(IDD, 4, TAB4_SENSITIVITY) {}

BYTE* CRecType4Page::Sensitivity()
{
    return Rec().m_byType4Sensitivity;
}

int CRecType4Page::FirstTab() const
{
    // Follows the same rule as the motion page: Resolution needs major version 2 or later,
    // otherwise the page starts on Rate.
    if (m_pFrame != nullptr && m_pFrame->m_byVerMajor >= 2)
        return TAB_RESOLUTION;
    const_cast<CRecType4Page*>(this)->Tab(0).Enable(FALSE);
    return TAB_RATE;
}

bool CRecType4Page::TakesRateDrag() const
{
    return m_nTab == TAB_RATE;
}

// ---- record type 5 --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRecType5Page, CRecTypePage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CRecType5Page::CRecType5Page(CWnd* /*pParent*/) : CRecTypePage(IDD, 5, TAB4_DAYS) {}

void CRecType5Page::InitPageControls()
{
    // MFC expects the object to be empty before a bitmap is loaded into it, so a handle from an
    // earlier call is released first.
    m_bmpDays.DeleteObject();
    m_bmpDays.LoadBitmap(kBmpDaysBack);
    ShowControl(Slider(0), FALSE);
    ShowControl(Text(kIdRateLabel), FALSE);
}

int CRecType5Page::FirstTab() const
{
    // Below major version 2 the page opens on its on/off tab, which stands where the other types
    // have Rate.
    if (m_pFrame != nullptr && m_pFrame->m_byVerMajor >= 2)
        return TAB_RESOLUTION;
    const_cast<CRecType5Page*>(this)->Tab(0).Enable(FALSE);
    return TAB_RATE;
}

BOOL CRecType5Page::OnEraseBkgnd(CDC* pDC)
{
    // The other tabs keep the normal background. MarkTab and ShowDaysTab invalidate the page, so a
    // change of tab leads back here with m_nTab already set.
    if (m_nTab != TAB_FOURTH)
        return CSetupPage::OnEraseBkgnd(pDC);
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpDays.GetSafeHandle()), m_rcBack, TRUE, 0);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    // The two lines take the captions' colour: the light cyan of the recorder's own screens does not read on the
    // light page.
    const COLORREF crOld = pDC->SetTextColor(SETUP_CAPTION_COLOR);
    // Stays null when the page has no font of its own, and then nothing is selected back below.
    CFont* pOldFont = nullptr;
    if (CFont* pFont = GetFont())
        pOldFont = pDC->SelectObject(pFont);
    // The two lines can use y 180 to 225 because ShowDaysTab has hidden the channel rows that
    // would cover them.
    CRect rc1(0, 180, kPageWidth, 200);
    CRect rc2(0, 205, kPageWidth, 225);
    pDC->DrawText(LoadText(kStrDaysLine1), &rc1, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->DrawText(LoadText(kStrDaysLine2), &rc2, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (pOldFont != nullptr)
        pDC->SelectObject(pOldFont);
    // The device context belongs to the caller, so the font, text colour and background mode are
    // all put back.
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
    // TRUE tells Windows that the background is done, so it is not erased again over the text.
    return TRUE;
}
