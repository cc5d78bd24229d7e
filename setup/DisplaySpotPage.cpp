// The spot page: fourteen settings of the recorder's spot output.
#include "DisplayPages.h"

#include "RemoteSetupDlg.h"
#include "SkinPaint.h"

namespace
{
constexpr UINT kBmpBack = 1751;
constexpr UINT kBmpStripe = 2360;
constexpr UINT kStrAudio = 5030;
constexpr UINT kStrUnitMinutes = 5351;

// The values index m_list, which has seven entries; a further list needs a larger array as well.
enum SpotList
{
    L1 = 0, // off, 5 s, 10 s, the fourth choice
    L2,     // 0 .. 6
    L3,     // off, 30 s, 1, 5, 10 min
    L4,     // 1, 5 min
    L5,     // off, local, client, all
    L6,     // date and time, date, time
    L7,     // off, on
};

// One row of the page, top to bottom. A list row has a field; an On/Off row has its pair index.
struct SpotRowSpec
{
    int nCaptionId;
    int nFieldId; // 0 for an On/Off row
    // Index into m_list, read only for rows that have a field; the 0 in On/Off rows does not mean
    // L1.
    int nList;
    int nWidth;
    int nPair; // On 550 + nPair / Off 570 + nPair; -1 for a list row
};

// The position in this table sets a row's height on the page and must match the byte table in
// BuildRows and the captions in LayoutRows. A row moved here alone would edit another row's byte
// under the wrong caption.
constexpr SpotRowSpec kSpotRows[CDispSpotPage::kRowCount] = {
    {790, 791, L1, 160, -1}, {792, 793, L1, 160, -1}, {794, 0, 0, 0, 0},          {795, 0, 0, 0, 1},
    {796, 0, 0, 0, 2},       {797, 0, 0, 0, 3},       {798, 799, L7, 160, -1},    {800, 801, L1, 160, -1},
    {802, 803, L3, 100, -1}, {804, 805, L5, 150, -1}, {806, 807, L4, 100, -1},    {808, 809, L4, 100, -1},
    {810, 811, L2, 60, -1},  {812, 813, L6, 220, -1},
};

// The list code of a value field.
constexpr int CodeOf(int nFieldId)
{
    // Field 791 gets code 2 and field 813 code 24. BuildRows and OnTextClick both use this
    // mapping, so a click finds the row that was registered.
    return nFieldId - 789;
}

int RowTop(int k)
{
    return CSetupPage::kRowPitch * k;
}
} // namespace

BEGIN_MESSAGE_MAP(CDispSpotPage, CSetupPage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDispSpotPage::CDispSpotPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr), m_rows(this)
{
    m_nBackgroundId = kBmpBack;
    m_bClosePopupsOnClick = TRUE;
}

// Returns a reference into the record, so assigning to the result stores the setting. Any k other
// than 0, 1 or 2 yields the byte of row 6, so callers must keep k within 0 to 3.
BYTE& CDispSpotPage::OnOffByte(int k) const
{
    SetupRecord& r = Rec();
    switch (k)
    {
    case 0:
        return r.m_bySpotRow3;
    case 1:
        return r.m_bySpotRow4;
    case 2:
        return r.m_bySpotRow5;
    default:
        return r.m_bySpotRow6;
    }
}

// The rows store the index of the chosen item, so the order of the Add calls defines the stored
// values: in L1, "10" with the seconds text is item 2 and is stored as 2. Reordering items would
// change the meaning of existing records.
void CDispSpotPage::BuildLists()
{
    auto format = [this](const char* pszFormat, UINT nId)
    {
        CString s;
        // The cast hands Format a plain character pointer, as its variable arguments carry no
        // type; the temporary string lives until the call ends.
        s.Format(pszFormat, static_cast<const char*>(LoadText(nId)));
        return s;
    };
    // The lists are members and outlive one filling, so they are emptied before items are added
    // again.
    for (CSetupItems& list : m_list)
        list.Clear();
    m_list[L1].Add(LoadText(SETUP_STR_OFF));
    m_list[L1].Add(format("5%s", SETUP_STR_SECONDS));
    m_list[L1].Add(format("10%s", SETUP_STR_SECONDS));
    m_list[L1].Add(LoadText(5343));
    for (int n = 0; n <= 6; ++n)
    {
        CString s;
        s.Format("%d", n);
        m_list[L2].Add(s);
    }
    m_list[L3].Add(LoadText(SETUP_STR_OFF));
    m_list[L3].Add(format("30%s", SETUP_STR_SECONDS));
    for (const char* pszFormat : {"1%s", "5%s", "10%s"})
        m_list[L3].Add(format(pszFormat, kStrUnitMinutes));
    m_list[L4].Add(format("1%s", kStrUnitMinutes));
    m_list[L4].Add(format("5%s", kStrUnitMinutes));
    // The first id is cast so that all elements of the braced list have the same type.
    for (UINT nId : {UINT(SETUP_STR_OFF), 5928u, 5603u, 5600u})
        m_list[L5].Add(LoadText(nId));
    CString strBoth;
    strBoth.Format("%s/%s", static_cast<const char*>(LoadText(5880)), static_cast<const char*>(LoadText(5423)));
    m_list[L6].Add(strBoth);
    m_list[L6].Add(LoadText(5880));
    m_list[L6].Add(LoadText(5423));
    m_list[L7].Add(LoadText(SETUP_STR_OFF));
    m_list[L7].Add(LoadText(SETUP_STR_ON));
}

// Connects each list row to its record byte through small get and set functions. They keep a
// pointer into the record, so the record must stay at its address while the rows are in use.
void CDispSpotPage::BuildRows()
{
    SetupRecord* r = &Rec();
    // One entry per table row; the null entries belong to the four On/Off rows, which the loop
    // skips before using the pointer.
    BYTE* pBytes[kRowCount] = {&r->m_bySpotRow1, &r->m_bySpotRow2,  nullptr,           nullptr,
                               nullptr,          nullptr,           &r->m_bySpotRow7,  &r->m_bySpotRow8,
                               &r->m_bySpotRow9, &r->m_bySpotRow10, &r->m_bySpotRow11, &r->m_bySpotRow12,
                               &r->m_bySpotRow13, &r->m_bySpotRow14};
    for (int k = 0; k < kRowCount; ++k)
    {
        const SpotRowSpec& spec = kSpotRows[k];
        if (spec.nFieldId == 0)
            continue;
        BYTE* pByte = pBytes[k];
        const CSetupItems* pItems = &m_list[spec.nList];
        SetupListRow row;
        row.nCaptionId = spec.nCaptionId;
        row.nFieldId = spec.nFieldId;
        row.nCode = CodeOf(spec.nFieldId);
        row.nItemWidth = spec.nWidth;
        row.pItems = pItems;
        // The pointer is captured by value because the local variable ends with this pass of the
        // loop, while the function is called later.
        row.get = [pByte] { return int(*pByte); };
        row.set = [pByte](int v) { *pByte = BYTE(v); };
        // Rows 9 and 10 keep the field's template text for a byte beyond their list; the others show blank.
        if (k == 8 || k == 9)
        {
            CString strTemplate;
            if (Text(spec.nFieldId).m_hWnd != nullptr)
                Text(spec.nFieldId).GetWindowText(strTemplate);
            // The template text is copied now, before Fill can overwrite the field. Row 9 uses L3
            // with five items: a stored 4 shows the 10 minute item, a stored 5 shows the template
            // text.
            row.show = [pItems, strTemplate](int v) { return v < pItems->Count() ? pItems->At(v) : strTemplate; };
        }
        m_rows.Add(std::move(row));
    }
}

void CDispSpotPage::LayoutRows()
{
    // The captions follow the order of kSpotRows, one per row.
    const CString captions[kRowCount] = {
        LoadText(5450),
        LoadText(6053),
        "PTZ " + LoadText(6054),
        LoadText(kStrAudio) + " " + LoadText(6054),
        LoadText(5900),
        LoadText(5452),
        LoadText(6082),
        LoadText(5901),
        "PTZ " + LoadText(6052),
        "PTZ " + LoadText(5668),
        LoadText(5121),
        LoadText(5903),
        LoadText(5811),
        LoadText(5880),
    };
    for (int k = 0; k < kRowCount; ++k)
    {
        const SpotRowSpec& spec = kSpotRows[k];
        const int top = RowTop(k);
        // The first caption is 10 pixels wider than the rest, ending at 160 instead of 150.
        StyleCaption(Text(spec.nCaptionId), CRect(26, top + 9, 26 + (k == 0 ? 134 : 124), top + 23), captions[k]);
        if (spec.nFieldId != 0)
        {
            StyleValueField(Text(spec.nFieldId), CRect(185, top + 8, 340, top + 22));
            continue;
        }
        const int y = top + 6;
        StyleTextButton(RowOn(spec.nPair), SETUP_BMP_ON, CRect(175, y, 275, y + 17), LoadText(SETUP_STR_ON), 38,
                        FALSE, SETUP_BUTTON_COLORS);
        StyleTextButton(RowOff(spec.nPair), SETUP_BMP_OFF, CRect(276, y, 376, y + 17), LoadText(SETUP_STR_OFF), 38,
                        FALSE, SETUP_BUTTON_COLORS);
    }
}

// Only a stored 1 shows as On; another value shows as Off and is not rewritten here.
void CDispSpotPage::FillOnOffRows()
{
    for (int k = 0; k < 4; ++k)
        SetPairState(k, OnOffByte(k) == 1);
}

void CDispSpotPage::InitControls()
{
    // The old bitmap is released first because an MFC bitmap object must not hold a handle when a
    // new one is attached.
    m_bmpStripe.DeleteObject();
    m_bmpStripe.LoadBitmap(kBmpStripe);
    // The order counts: rows point at the lists and read the template texts, and Fill needs both
    // the rows and the items in place.
    BuildLists();
    BuildRows();
    LayoutRows();
    m_rows.Fill();
    FillOnOffRows();
}

BOOL CDispSpotPage::OnEraseBkgnd(CDC* pDC)
{
    // The base class paints first, so the stripes lie on top of the background. Returning TRUE
    // then tells Windows that the erasing is done.
    CSetupPage::OnEraseBkgnd(pDC);
    const auto hStripe = static_cast<HBITMAP>(m_bmpStripe.GetSafeHandle());
    for (int k = 0; k < kRowCount; ++k)
        DrawBitmap(pDC, hStripe, CRect(2, 5 + RowTop(k), 402, 24 + RowTop(k)), TRUE, 0);
    return TRUE;
}

// No filter is needed for captions: 790 gives code 1, which no row carries, so OnValueClick finds
// nothing and does nothing.
void CDispSpotPage::OnTextClick(int nId)
{
    OnValueClick(CodeOf(nId));
}

void CDispSpotPage::OnValueClick(int nCode)
{
    if (const SetupListRow* pRow = m_rows.RowOfCode(nCode))
        m_rows.OnFieldClick(pRow->nFieldId);
}

void CDispSpotPage::OnListResult(int nCode, int nIndex)
{
    m_rows.OnResult(nCode, nIndex);
}

// Here k counts the On/Off pairs, not the table rows: pair 0 is the third row of the page. The
// range check matters because OnOffByte would take a wrong k for row 6.
void CDispSpotPage::OnSpotOn(int k)
{
    if (k < 0 || k > 3)
        return;
    SetPairState(k, TRUE);
    OnOffByte(k) = 1;
}

void CDispSpotPage::OnSpotOff(int k)
{
    if (k < 0 || k > 3)
        return;
    // Choosing Off writes 0 even if the row already showed Off because of a stored value such as
    // 2.
    SetPairState(k, FALSE);
    OnOffByte(k) = 0;
}

void CDispSpotPage::OnRowOn(int nRow)
{
    OnSpotOn(nRow);
}

void CDispSpotPage::OnRowOff(int nRow)
{
    OnSpotOff(nRow);
}
