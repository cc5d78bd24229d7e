// The record option page.
#include "RecOptionPage.h"

#include "RemoteSetupDlg.h"
#include "SkinPaint.h"

#include <algorithm>

namespace
{
// Shows seven recording options as rows of caption and value, and writes a choice straight into
// the setup record. InitControls fills the text lists first, then builds rows that refer to those
// lists and carry their own get, set and show functions, and finally lays the rows out and fills
// them. A click goes to m_rows; the answer comes back through OnListResult or OnNumberResult, told
// apart by the row's code, and m_rows passes it to the row.
constexpr UINT kBmpBack = 1751;
constexpr UINT kBmpFrame[3] = {2573, 2574, 2575}; // row frame: left end, middle, right end
constexpr int kRowCount = 7;
} // namespace

BEGIN_MESSAGE_MAP(CRecOptionPage, CSetupPage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CRecOptionPage::CRecOptionPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr), m_rows(this)
{
    m_nBackgroundId = kBmpBack;
    m_bClosePopupsOnClick = TRUE;
}

void CRecOptionPage::BuildTables()
{
    m_onOff.Clear();
    m_onOff.Add(LoadText(5340));
    m_onOff.Add(LoadText(5344));
    m_quality.Clear();
    m_quality.Add(LoadText(5932));
    m_quality.Add(LoadText(5874));
    m_quality.Add(LoadText(5933));
    m_nonAlarmMode.Clear();
    m_nonAlarmMode.Add(LoadText(5735));
    m_nonAlarmMode.Add(LoadText(5736));
    // The position in this list is what gets stored: 0 is the separate first entry, and p stands
    // for profile p.
    m_nonAlarmResFps.Clear();
    m_nonAlarmResFps.Add(LoadText(6166));
    for (int p = 1; p <= SETUP_PROFILES; ++p)
    {
        CString s;
        s.Format("%s %d", LoadText(5208), p);
        m_nonAlarmResFps.Add(s);
    }
    m_preEvent.Clear();
    // The row stores the position, not the seconds: choosing 5 seconds puts 1 in m_wPreEventTime.
    // The post-event row differs, as it stores the seconds themselves.
    for (int seconds : {0, 5})
    {
        CString s;
        s.Format("%d %s", seconds, LoadText(SETUP_STR_SECONDS));
        m_preEvent.Add(s);
    }
}

CString CRecOptionPage::PostEventText(int nValue) const
{
    CString s;
    // Limits the text only: a stored 150 reads as 99 while the record keeps 150.
    s.Format("%d %s", std::min(nValue, 99), LoadText(SETUP_STR_SECONDS));
    return s;
}

void CRecOptionPage::BuildRows()
{
    // The row functions keep this pointer, so the record has to stay in place for as long as the
    // rows are used.
    SetupRecord* r = &Rec();
    // A list row: the stored byte (or word) is the item index; shown clamped to the list, stored as chosen.
    auto listRow = [this](int k, CString strCaption, int nCode, int nWidth, const CSetupItems* pItems,
                          std::function<int()> get, std::function<void(int)> set)
    {
        SetupListRow row;
        row.nCaptionId = ID_TEXT + 2 * k;
        row.strCaption = strCaption;
        row.nFieldId = ID_TEXT + 2 * k + 1;
        row.nCode = nCode;
        row.nItemWidth = nWidth;
        row.pItems = pItems;
        row.get = std::move(get);
        row.set = std::move(set);
        // A stored 9 in a two-item list shows item 1, and the record keeps the 9 until a choice is
        // made. The list must already hold items, which is why BuildTables runs before BuildRows.
        row.show = [pItems](int v) { return pItems->At(std::min(v, pItems->Count() - 1)); };
        m_rows.Add(std::move(row));
    };
    listRow(0, LoadText(5461), 2, 120, &m_onOff, [r] { return int(r->m_byWatermark); },
            [r](int v) { r->m_byWatermark = BYTE(v); });
    listRow(1, LoadText(5462), 4, 120, &m_onOff, [r] { return int(r->m_byOverwrite); },
            [r](int v) { r->m_byOverwrite = BYTE(v); });
    listRow(2, LoadText(5466), 6, 160, &m_quality, [r] { return int(r->m_byQuality); },
            [r](int v) { r->m_byQuality = BYTE(v); });
    listRow(3, LoadText(6223), 8, 120, &m_nonAlarmMode, [r] { return int(r->m_byNonAlarmMode); },
            [r](int v) { r->m_byNonAlarmMode = BYTE(v); });
    CString strResFps;
    strResFps.Format("%s / FPS", LoadText(6221));
    listRow(4, strResFps, 10, 160, &m_nonAlarmResFps, [r] { return int(r->m_byNonAlarmResFps); },
            [r](int v) { r->m_byNonAlarmResFps = BYTE(v); });
    listRow(5, LoadText(6226), 12, 140, &m_preEvent, [r] { return int(r->m_wPreEventTime); },
            [r](int v) { r->m_wPreEventTime = uint16_t(v); });

    SetupListRow post;
    post.nCaptionId = ID_TEXT + 12;
    post.strCaption = LoadText(5924);
    post.nFieldId = ID_TEXT + 13;
    post.nCode = 14;
    post.nItemWidth = 100;
    post.pItems = nullptr;
    post.nMin = 0;
    post.nMax = 99;
    post.get = [r] { return int(r->m_wPostEventTime); };
    post.set = [r](int v) { r->m_wPostEventTime = uint16_t(v); };
    post.show = [this](int v) { return PostEventText(v); };
    m_rows.Add(std::move(post));
}

void CRecOptionPage::InitControls()
{
    for (int i = 0; i < 3; ++i)
    {
        // A CBitmap must let go of its old handle before it loads another, so the frame is
        // released first; on an empty object this does nothing.
        m_bmpFrame[i].DeleteObject();
        m_bmpFrame[i].LoadBitmap(kBmpFrame[i]);
    }
    BuildTables();
    BuildRows();
    m_rows.Layout(6, 246, 290, 110, 8, kRowPitch);
    m_rows.Fill();
}

BOOL CRecOptionPage::OnEraseBkgnd(CDC* pDC)
{
    // The base class goes first so that the frames land on top of what it paints.
    CSetupPage::OnEraseBkgnd(pDC);
    auto piece = [this](int i) { return static_cast<HBITMAP>(m_bmpFrame[i].GetSafeHandle()); };
    for (int k = 0; k < kRowCount; ++k)
    {
        // Row 0 spans y 5 to 24, and each further row lies kRowPitch lower. Every row gets two
        // frames, x 2 to 257 for the caption and 261 to 402 for the value, with ends 4 pixels
        // wide.
        const int b = 24 + kRowPitch * k;
        const int t = b - 19;
        DrawBitmap(pDC, piece(0), CRect(2, t, 6, b), FALSE, 0);
        DrawBitmap(pDC, piece(1), CRect(6, t, 253, b), TRUE, 0);
        DrawBitmap(pDC, piece(2), CRect(253, t, 257, b), FALSE, 0);
        DrawBitmap(pDC, piece(0), CRect(261, t, 265, b), FALSE, 0);
        DrawBitmap(pDC, piece(1), CRect(265, t, 398, b), TRUE, 0);
        DrawBitmap(pDC, piece(2), CRect(398, t, 402, b), FALSE, 0);
    }
    return TRUE;
}

void CRecOptionPage::OnTextClick(int nId)
{
    m_rows.OnFieldClick(nId);
}

void CRecOptionPage::OnListResult(int nCode, int nIndex)
{
    if (nCode != 14)
        m_rows.OnResult(nCode, nIndex);
}

void CRecOptionPage::OnNumberResult(int nCode, int nValue)
{
    // Code 14 is the post-event row, the only one without a list. The range is checked again here,
    // so a number outside 0..99 leaves the record as it was.
    if (nCode == 14 && nValue >= 0 && nValue <= 99)
        m_rows.OnResult(nCode, nValue);
}
