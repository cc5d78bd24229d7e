// The schedule grid and schedule mode pages.
#include "RecSchedulePages.h"

#include "RemoteSetupDlg.h"
#include "mediahost.h"

#include <algorithm>

namespace
{
// Shows the week's recording schedule as a grid of 7 days by 24 hours, on one page to read and on
// another to edit. The shared base class creates the grid cells, copies the record's mode numbers
// into them and frees them when the window goes. The editing page has a current mode, m_nMode, set
// by the radio buttons: it is what the fill actions write, and it selects which mode's four
// entries are shown and changed. Edits go directly into the setup record. The two pages open each
// other through the frame, which closes the one being left.
constexpr UINT kBmpGridBack = 1673;
constexpr UINT kBmpModeBack = 2359;
constexpr UINT kStrFirstDay = 5426; // 5426..5432
constexpr UINT kStrSet = 5686;
constexpr UINT kStrFill = 5640;
constexpr UINT kStrPrev = 5583;
constexpr UINT kStrNone = 5243;
constexpr UINT kStrEntryFirst = 5467; // 5467..5470
constexpr int kCellWidth = 50;
constexpr int kCellHeight = 15;
constexpr int kDays = 7;
constexpr int kHours = 24;
constexpr BYTE kMaxMode = 8;

// The hour column beside the mode page's grid (page coordinates).
bool InHourColumn(CPoint pt)
{
    // Matches the mode page's grid, which starts at x 64, y 40: 24 rows of 15 pixels end at y 399,
    // and x 63 is the last pixel before the first day.
    return pt.x >= 11 && pt.x <= 63 && pt.y >= 39 && pt.y <= 399;
}
} // namespace

// ---- the grid -------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRecSchedulePageBase, CSetupPage)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CRecSchedulePageBase::CRecSchedulePageBase(UINT nIDTemplate, int xGrid, int yGrid)
    : CSetupPage(nIDTemplate, nullptr), m_xGrid(xGrid), m_yGrid(yGrid)
{
}

void CRecSchedulePageBase::DoDataExchange(CDataExchange* pDX)
{
    CSetupPage::DoDataExchange(pDX);
    // The grid is attached once, and only if the template has the control, since DDX_Control
    // throws on a missing one.
    if (!pDX->m_bSaveAndValidate && m_grid.m_hWnd == nullptr && ::GetDlgItem(m_hWnd, kGridId) != nullptr)
        DDX_Control(pDX, kGridId, m_grid);
}

void CRecSchedulePageBase::SetupGrid(int nMode)
{
    if (m_grid.m_hWnd != nullptr)
        m_grid.MoveWindow(m_xGrid, m_yGrid, kDays * kCellWidth, kHours * kCellHeight);
    CMainDlgMedia* pMain = Main();
    m_grid.LoadBitmaps(pMain ? HINSTANCE(pMain->m_hResDll) : nullptr, nMode);
    // The grid gets a pointer into the record itself, not a copy, so the record must stay in place
    // while the grid uses it.
    m_grid.m_pSchedule = &Rec().m_bySchedule[0][0];
    // ShowSchedule names a cell by its rectangle, so both loops have to compute the same
    // coordinates: day 2, hour 3 is (100, 45) to (150, 60).
    for (int h = 0; h < kHours; ++h)
        for (int d = 0; d < kDays; ++d)
            m_grid.AddCell(kCellWidth * d, kCellHeight * h, kCellWidth * d + kCellWidth, kCellHeight * h + kCellHeight);
}

void CRecSchedulePageBase::ShowSchedule()
{
    SetupRecord& r = Rec();
    for (int h = 0; h < kHours; ++h)
    {
        for (int d = 0; d < kDays; ++d)
        {
            // The limit is written back, so merely opening a page turns a stored 12 into 8 in the
            // record. The record is indexed day first, then hour.
            if (r.m_bySchedule[d][h] > kMaxMode)
                r.m_bySchedule[d][h] = kMaxMode; // the grid shows modes 0..8 only
            m_grid.SetCellValue(kCellWidth * d, kCellHeight * h, kCellWidth * d + kCellWidth,
                                kCellHeight * h + kCellHeight, r.m_bySchedule[d][h]);
        }
    }
}

void CRecSchedulePageBase::StyleDayCaptions(int x0, int y)
{
    // Sunday in the captions' colour too: red does not read on the page's light background.
    for (int d = 0; d < kDays; ++d)
        StyleCaption(Text(ID_TEXT + d), CRect(x0 + kCellWidth * d, y, x0 + kCellWidth * d + 46, y + 14),
                     LoadText(kStrFirstDay + UINT(d)), SETUP_CAPTION_COLOR);
}

void CRecSchedulePageBase::OnDestroy()
{
    // RemoveHead takes the pointer out of the list before the cell is deleted, so the list does
    // not hold a freed cell. It must not be called on an empty list, hence the loop condition.
    CSetupPage::OnDestroy();
    // The grid's cells go with the page (the grid control keeps them in its public list).
    while (!m_grid.m_cells.IsEmpty())
        delete m_grid.m_cells.RemoveHead();
}

// ---- the read-only week ---------------------------------------------------------------------------------

CRecScheduleGridPage::CRecScheduleGridPage(CWnd* /*pParent*/) : CRecSchedulePageBase(IDD, 53, 30)
{
    m_nBackgroundId = kBmpGridBack;
}

void CRecScheduleGridPage::InitControls()
{
    StyleDayCaptions(56, 14);
    StyleBottomButton(ID_BOTTOM + 2, 304, 396, kStrSet);
    ShowControl(Bottom(ID_BOTTOM), FALSE);
    ShowControl(Bottom(ID_BOTTOM + 1), FALSE);
}

void CRecScheduleGridPage::OnPageOpened()
{
    if (Connection() != nullptr)
        SetupGrid(1);
    m_grid.m_bReadOnly = 1;
    ShowSchedule();
}

void CRecScheduleGridPage::OnBottomButton(int nId)
{
    if (nId == ID_BOTTOM + 2 && m_pFrame != nullptr)
        m_pFrame->OpenRecScheduleModePage(); // closes this page
}

// ---- the schedule modes ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRecScheduleModePage, CRecSchedulePageBase)
    ON_WM_LBUTTONDOWN()
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CRecScheduleModePage::CRecScheduleModePage(CWnd* /*pParent*/) : CRecSchedulePageBase(IDD, 64, 40)
{
    m_nBackgroundId = kBmpModeBack;
    m_rcBack.SetRect(0, 0, kWidth, kHeight);
}

void CRecScheduleModePage::InitControls()
{
    // The order of the items is a contract with EntryText and OnListResult. Items 0..3 are the
    // profiles and 4..6 the three common entries; the first entry's list then has one extra item
    // at 7 and none at 8, while the other list has none at 7.
    m_firstEntry.Clear();
    m_otherEntry.Clear();
    for (int p = 1; p <= SETUP_PROFILES; ++p)
    {
        CString s;
        s.Format("%s %d", LoadText(5208), p);
        m_firstEntry.Add(s);
        m_otherEntry.Add(s);
    }
    for (UINT id : {5130u, 5131u, 5132u})
    {
        m_firstEntry.Add(LoadText(id));
        m_otherEntry.Add(LoadText(id));
    }
    m_firstEntry.Add(LoadText(5210));
    m_firstEntry.Add(LoadText(kStrNone));
    m_otherEntry.Add(LoadText(kStrNone));

    StyleDayCaptions(67, 24);
    for (int j = 0; j <= SETUP_SCHEDULE_MODES; ++j)
    {
        CString s;
        s.Format("Profile %d", j);
        StyleCaption(Text(797 + j), CRect(432, 43 + kRowPitch * j, 526, 57 + kRowPitch * j), s);
        StyleCaption(Text(806 + j), CRect(542, 43 + kRowPitch * j, 772, 57 + kRowPitch * j),
                     j == 0 ? CString("N1 (Fixed)") : CString());
        StyleRadio(Radio(j), CRect(778, 41 + kRowPitch * j, 798, 56 + kRowPitch * j));
    }
    // With false only the text is set, so building the page leaves the modes in the record
    // unchanged.
    for (int b = 0; b < SETUP_SCHEDULE_MODES; ++b)
        UpdateModeSummary(b, false);
    for (int e = 0; e < 4; ++e)
    {
        StyleCaption(Text(815 + e), CRect(460, 282 + kRowPitch * e, 555, 296 + kRowPitch * e),
                     LoadText(kStrEntryFirst + UINT(e)));
        StyleValueField(Text(819 + e), CRect(582, 281 + kRowPitch * e, 762, 295 + kRowPitch * e));
    }
    StyleBottomButton(ID_BOTTOM, 13, 406, kStrFill);
    StyleBottomButton(ID_BOTTOM + 1, 114, 406, 5641);
    StyleBottomButton(ID_BOTTOM + 2, 315, 406, kStrPrev);
    ShowControl(Bottom(ID_BOTTOM + 1), FALSE);
}

void CRecScheduleModePage::OnPageOpened()
{
    // The size has to be set before centring, which works from the window's current size.
    MoveWindow(0, 0, kWidth, kHeight);
    if (m_pFrame != nullptr)
        CenterWindow(m_pFrame);
    if (Connection() != nullptr)
        SetupGrid(1);
    ShowSchedule();
    m_grid.m_bReadOnly = 0;
    SelectMode(0);
}

CString CRecScheduleModePage::EntryText(int e, BYTE byCode, BYTE byProfile) const
{
    const CSetupItems& items = e == 0 ? m_firstEntry : m_otherEntry;
    switch (byCode)
    {
    case 0:
        // Profiles are stored from 0, so 2 gives the text ending in 3. A value above 3 would reach
        // the items behind the profiles and gives an empty text instead.
        return byProfile <= 3 ? items.At(byProfile) : CString();
    case 1:
        return items.At(4);
    case 2:
        return items.At(5);
    case 4:
        return items.At(6);
    case 5:
        // Read from the first entry's list whatever e is, because item 7 of the other list means
        // none.
        return m_firstEntry.At(7); // record type 5 (stored only through the first entry)
    case 6:
        return m_firstEntry.At(8);
    default:
        return CString(); // code 3 and anything the lists do not have
    }
}

void CRecScheduleModePage::SelectMode(int k)
{
    if (k < 0 || k > SETUP_SCHEDULE_MODES)
        return;
    m_nMode = k;
    for (int j = 0; j <= SETUP_SCHEDULE_MODES; ++j)
    {
        if (Radio(j).m_hWnd != nullptr)
            Radio(j).SendMessage(BM_SETCHECK, j == k ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    m_grid.m_nValue = k;
    for (int e = 0; e < 4; ++e)
    {
        CString s;
        if (k == 0)
            s = e == 0 ? m_firstEntry.At(0) : m_firstEntry.At(8); // fixed: profile 1, then none
        else
        {
            // Mode 0 is fixed and has no block in the record, so mode k is found at k - 1.
            const SetupScheduleMode& block = Rec().m_byScheduleMode[k - 1];
            s = EntryText(e, block.m_byCode[e], block.m_byProfile[e]);
        }
        SetFieldText(Text(819 + e), s);
    }
}

CString CRecScheduleModePage::ModeSummary(const SetupScheduleMode& block) const
{
    static const char* const kProfilePiece[4] = {"N1 ", "N2 ", "N3 ", "N4 "};
    CString strSummary;
    // Joins the entries that have a short name and skips the rest without leaving a stray plus
    // sign. Codes 0, 1, 6, 6 with profile 2 in the first entry give "N3 " and then "+ Al "; four
    // entries of code 6 give the text for none.
    for (int e = 0; e < 4; ++e)
    {
        const char* pszPiece = "";
        switch (block.m_byCode[e])
        {
        case 0:
            pszPiece = block.m_byProfile[e] <= 3 ? kProfilePiece[block.m_byProfile[e]] : "";
            break;
        case 1:
            pszPiece = "Al ";
            break;
        case 2:
            pszPiece = "M ";
            break;
        case 3:
            pszPiece = "S ";
            break;
        case 4:
            pszPiece = "Au ";
            break;
        case 5:
            pszPiece = "D ";
            break;
        default:
            break; // 6 (none) and codes the recorder should not send
        }
        if (*pszPiece == '\0')
            continue;
        if (!strSummary.IsEmpty())
            strSummary += "+ ";
        strSummary += pszPiece;
    }
    return strSummary.IsEmpty() ? LoadText(kStrNone) : strSummary;
}

void CRecScheduleModePage::UpdateModeSummary(int b, bool bStore)
{
    if (b < 0 || b >= SETUP_SCHEDULE_MODES)
        return;
    SetupScheduleMode& block = Rec().m_byScheduleMode[b];
    SetFieldText(Text(807 + b), ModeSummary(block));
    if (!bStore)
        return;
    // Keeps m_byFirstProfile equal to the profile of the first entry that holds one. If the four
    // entries hold none, the earlier value stays.
    for (int e = 0; e < 4; ++e)
    {
        if (block.m_byCode[e] == 0)
        {
            block.m_byFirstProfile = block.m_byProfile[e];
            break;
        }
    }
}

void CRecScheduleModePage::OnRadio(int k)
{
    SelectMode(k);
}

void CRecScheduleModePage::OnTextClick(int nId)
{
    if (nId >= 819 && nId <= 822)
        OnEntryClick(nId - 819);
    else if (nId >= ID_TEXT && nId < ID_TEXT + kDays)
        FillDay(nId - ID_TEXT);
}

void CRecScheduleModePage::OnEntryClick(int e)
{
    // Mode 0 cannot be edited, so its fields open no list. The entry number serves as the list's
    // code and comes back to OnListResult as nCode.
    if (m_nMode < 1 || m_nMode > SETUP_SCHEDULE_MODES || e < 0 || e > 3)
        return;
    const CSetupItems& items = e == 0 ? m_firstEntry : m_otherEntry;
    OpenListFor(Text(819 + e), e, items.Items(), 140);
}

void CRecScheduleModePage::OnListResult(int nCode, int nIndex)
{
    const int e = nCode;
    if (m_nMode < 1 || m_nMode > SETUP_SCHEDULE_MODES || e < 0 || e > 3)
        return;
    const CSetupItems& items = e == 0 ? m_firstEntry : m_otherEntry;
    if (nIndex < 0 || nIndex >= items.Count())
        return;
    SetupScheduleMode& block = Rec().m_byScheduleMode[m_nMode - 1];
    // Turns the list position back into a stored code. Position 7 becomes kFirstCodes[3] = 5 for
    // the first entry but kOtherCodes[3] = 6 for the others. The code tables must follow the item
    // order set in InitControls; the check against Count keeps the index inside them. Choosing a
    // non-profile item leaves the old profile number in the block.
    if (nIndex <= 3)
    {
        block.m_byCode[e] = 0;
        block.m_byProfile[e] = BYTE(nIndex);
    }
    else
    {
        static const BYTE kFirstCodes[5] = {1, 2, 4, 5, 6};
        static const BYTE kOtherCodes[4] = {1, 2, 4, 6};
        block.m_byCode[e] = e == 0 ? kFirstCodes[nIndex - 4] : kOtherCodes[nIndex - 4];
    }
    UpdateModeSummary(m_nMode - 1);
    SetFieldText(Text(819 + e), items.At(nIndex));
}

void CRecScheduleModePage::FillWeek()
{
    SetupRecord& r = Rec();
    // Treats the week as one unbroken run of 7 * 24 = 168 bytes.
    std::fill(&r.m_bySchedule[0][0], &r.m_bySchedule[0][0] + kDays * kHours, BYTE(m_nMode));
    m_grid.FillAll();
}

void CRecScheduleModePage::FillDay(int d)
{
    if (d < 0 || d >= kDays)
        return;
    // The current mode is written only while the grid's own mode is 1; otherwise the cells get 1.
    // FillHour follows the same rule.
    const BYTE v = m_grid.m_nMode == 1 ? BYTE(m_nMode) : 1;
    std::fill(Rec().m_bySchedule[d], Rec().m_bySchedule[d] + kHours, v);
    ShowSchedule();
}

void CRecScheduleModePage::FillHour(int h)
{
    if (h < 0 || h >= kHours)
        return;
    const BYTE v = m_grid.m_nMode == 1 ? BYTE(m_nMode) : 1;
    for (int d = 0; d < kDays; ++d)
        Rec().m_bySchedule[d][h] = v;
    // Copies the record to the cells again, since the loop above changed only the record.
    ShowSchedule();
}

void CRecScheduleModePage::OnBottomButton(int nId)
{
    if (nId == ID_BOTTOM)
        FillWeek();
    else if (nId == ID_BOTTOM + 2 && m_pFrame != nullptr)
        m_pFrame->OpenRecScheduleGridPage(); // closes this page
}

void CRecScheduleModePage::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Each hour is 15 pixels high from y 40, so y 100 gives hour 4 and y 399 gives hour 23.
    if (InHourColumn(point))
        FillHour((point.y - 40) / 15); // y 39 also gives hour 0
    CSetupPage::OnLButtonDown(nFlags, point);
}

LRESULT CRecScheduleModePage::OnNcHitTest(CPoint point)
{
    const LRESULT hit = CSetupPage::OnNcHitTest(point);
    CPoint client = point;
    // Hit-test points come in screen coordinates, while the column and the page rectangle are in
    // client coordinates.
    ScreenToClient(&client);
    // The hour column stays client area; as caption it would move the window and OnLButtonDown
    // would not get the click.
    if (InHourColumn(client))
        return hit;
    if (hit == HTCLIENT && CRect(0, 0, kWidth, kHeight).PtInRect(client))
    {
        // Presses on a caption do not arrive as client clicks, so the popups are closed here.
        if (m_pFrame != nullptr)
            m_pFrame->ClosePopups();
        // Reporting the free area as caption lets the user drag the page by it.
        return HTCAPTION;
    }
    return hit;
}
