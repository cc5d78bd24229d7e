// The report list view (CListCtrl) and CSkinListCtrl: LVN_ITEMCHANGED with old and new states as a click, a
// key or SetItemState produce them, and the owner-drawn rows (painted columns, font, highlight rules).
#include "SkinListCtrl.h"

#include "t2_testutil.h"

namespace
{
constexpr int LIST_ID = 914;
constexpr COLORREF TEXT = RGB(200, 0, 0);

class ListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTop(500, 300));
        ASSERT_TRUE(elsewhere.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(450, 250, 490, 290),
                                     &parent, 7));
    }
    void TearDown() override { parent.DestroyWindow(); }

    // A list as a dialog template gives it, subclassed by list (DDX_Control).
    void Make(CListCtrl& list, DWORD style, int nColumns = 5, int nRows = 6)
    {
        InitCommonControls();
        HWND h = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, 420,
                                200, parent.m_hWnd, reinterpret_cast<HMENU>(LIST_ID), nullptr, nullptr);
        ASSERT_TRUE(h);
        ASSERT_TRUE(list.SubclassWindow(h));
        for (int c = 0; c < nColumns; ++c)
            list.InsertColumn(c, "", LVCFMT_LEFT, 80);
        for (int r = 0; r < nRows; ++r)
        {
            list.InsertItem(r, "WWWW");
            for (int c = 1; c < nColumns; ++c)
                list.SetItemText(r, c, "WWWW");
        }
        parent.seen.clear();
    }

    // The LVN_ITEMCHANGED notices so far as (item, old state, new state), then forgets them.
    std::vector<std::tuple<int, UINT, UINT>> Changes()
    {
        std::vector<std::tuple<int, UINT, UINT>> r;
        for (auto& s : parent.Of(WM_NOTIFY, LVN_ITEMCHANGED))
        {
            EXPECT_EQ(s.lv.uChanged, UINT(LVIF_STATE));
            EXPECT_EQ(s.lv.hdr.idFrom, UINT_PTR(LIST_ID));
            r.emplace_back(s.lv.iItem, s.lv.uOldState, s.lv.uNewState);
        }
        parent.seen.clear();
        return r;
    }

    CPoint RowPoint(CListCtrl& list, int row)
    {
        CRect rc;
        EXPECT_TRUE(list.GetItemRect(row, &rc, LVIR_BOUNDS));
        return CPoint(rc.left + 20, rc.CenterPoint().y);
    }

    // Whether some pixel of rc shows colour c.
    static bool Shows(CWnd& wnd, const CRect& rc, COLORREF c)
    {
        wnd.UpdateWindow();
        CClientDC dc(&wnd);
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                if ((dc.GetPixel(x, y) & 0xFFFFFF) == c)
                    return true;
        return false;
    }

    // A skin list for the cell tests: its first column's rows hold texts, drawn in bold Arial 9.
    void MakeTextRows(CSkinListCtrl& list, const std::vector<const char*>& texts)
    {
        Make(list, LVS_REPORT | LVS_SINGLESEL, 2, int(texts.size()));
        list.SetStyle(1, TEXT, TRUE, 9, "Arial Bold");
        for (size_t r = 0; r < texts.size(); ++r)
            list.SetItemText(int(r), 0, texts[r]);
        list.UpdateWindow();
    }

    // The first cell of row r, nWidth wide.
    static CRect FirstCell(CListCtrl& list, int r, int nWidth)
    {
        CRect row;
        EXPECT_TRUE(list.GetItemRect(r, &row, LVIR_BOUNDS));
        return CRect(row.left, row.top, row.left + nWidth, row.bottom);
    }

    // The pixels of rc of the list as it shows them.
    static std::vector<COLORREF> PixelsOf(CSkinListCtrl& list, const CRect& rc)
    {
        std::vector<COLORREF> px;
        CClientDC dc(&list);
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                px.push_back(dc.GetPixel(x, y) & 0xFFFFFF);
        return px;
    }

    // The pixels of a picture of cell's size with a normal row's colours and text drawn in the list's font
    // with DT_VCENTER | DT_SINGLELINE and the flags given.
    static std::vector<COLORREF> DrawnCell(CSkinListCtrl& list, const char* text, const CRect& cell,
                                           UINT flags)
    {
        CClientDC screen(&list);
        CDC mem;
        mem.CreateCompatibleDC(&screen);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&screen, cell.Width(), cell.Height());
        CBitmap* pOldBmp = mem.SelectObject(&bmp);
        CFont* pOldFont = mem.SelectObject(&list.m_font);
        CRect rc(0, 0, cell.Width(), cell.Height());
        mem.FillSolidRect(&rc, GetSysColor(COLOR_WINDOW));
        mem.SetTextColor(TEXT);
        mem.SetBkMode(TRANSPARENT);
        mem.DrawText(text, &rc, DT_VCENTER | DT_SINGLELINE | flags);
        std::vector<COLORREF> px;
        for (int y = 0; y < rc.Height(); ++y)
            for (int x = 0; x < rc.Width(); ++x)
                px.push_back(mem.GetPixel(x, y) & 0xFFFFFF);
        mem.SelectObject(pOldFont);
        mem.SelectObject(pOldBmp);
        return px;
    }

    t2::CRecorderWnd parent;
    CButton elsewhere;
};

using Changed = std::vector<std::tuple<int, UINT, UINT>>;
constexpr UINT FS = LVIS_FOCUSED | LVIS_SELECTED;

TEST_F(ListTest, ClickingRowsReportsTheOldRowLosingAndTheNewRowGainingBothStates)
{
    CListCtrl list;
    Make(list, LVS_REPORT | LVS_SINGLESEL);
    CPoint p1 = RowPoint(list, 1);
    wtest::Click(list.m_hWnd, p1.x, p1.y);
    EXPECT_EQ(Changes(), (Changed{{1, 0, FS}}));
    EXPECT_EQ(list.GetItemState(1, FS), FS);
    EXPECT_EQ(CWnd::GetFocus(), &list);

    CPoint p3 = RowPoint(list, 3);
    wtest::Click(list.m_hWnd, p3.x, p3.y);
    EXPECT_EQ(Changes(), (Changed{{1, FS, 0}, {3, 0, FS}}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 3);
    EXPECT_EQ(list.GetSelectedCount(), 1u);

    // Clicking the selected row again changes nothing.
    wtest::Click(list.m_hWnd, p3.x, p3.y);
    EXPECT_TRUE(Changes().empty());
}

TEST_F(ListTest, ClickSendsNmClickAndAClickOnNoRowClearsTheSelection)
{
    CListCtrl list;
    Make(list, LVS_REPORT | LVS_SINGLESEL);
    CPoint p2 = RowPoint(list, 2);
    wtest::Click(list.m_hWnd, p2.x, p2.y);
    auto clicks = parent.Of(WM_NOTIFY, NM_CLICK);
    ASSERT_EQ(clicks.size(), 1u);
    Changes();
    wtest::Click(list.m_hWnd, 410, 190); // below the last row, right of the columns
    EXPECT_EQ(Changes(), (Changed{{2, FS, LVIS_FOCUSED}}));
}

TEST_F(ListTest, SetItemStateAndArrowKeysMoveTheSingleSelection)
{
    CListCtrl list;
    Make(list, LVS_REPORT | LVS_SINGLESEL);
    EXPECT_TRUE(list.SetItemState(4, FS, FS));
    EXPECT_EQ(Changes(), (Changed{{4, 0, FS}}));
    EXPECT_TRUE(list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));
    // The single selection moves; the focus stays where it was.
    EXPECT_EQ(Changes(), (Changed{{4, FS, LVIS_FOCUSED}, {0, 0, LVIS_SELECTED}}));

    list.SetFocus();
    wtest::Key(parent.m_hWnd, VK_DOWN);
    EXPECT_EQ(Changes(), (Changed{{0, LVIS_SELECTED, 0}, {4, LVIS_FOCUSED, 0}, {5, 0, FS}}));
    wtest::Key(parent.m_hWnd, VK_HOME);
    EXPECT_EQ(Changes(), (Changed{{5, FS, 0}, {0, 0, FS}}));
}

TEST_F(ListTest, ItemsColumnsAndTextsRoundTrip)
{
    CListCtrl list;
    Make(list, LVS_REPORT, 3, 0);
    EXPECT_EQ(list.InsertItem(0, "first"), 0);
    EXPECT_EQ(list.InsertItem(0, "zero"), 0);
    EXPECT_EQ(list.InsertItem(9, "last"), 2); // clamped to the end
    EXPECT_TRUE(list.SetItemText(1, 2, "sub"));
    EXPECT_EQ(list.GetItemText(1, 0), CString("first"));
    EXPECT_EQ(list.GetItemText(1, 2), CString("sub"));
    EXPECT_EQ(list.GetItemText(1, 1), CString(""));
    EXPECT_EQ(list.GetItemText(7, 0), CString("")); // no such row
    char small[4];
    EXPECT_EQ(list.GetItemText(0, 0, small, 4), 3); // cut to the buffer
    EXPECT_STREQ(small, "zer");
    const std::string longText(5000, 'x');
    EXPECT_TRUE(list.SetItemText(2, 1, longText.c_str()));
    EXPECT_EQ(list.GetItemText(2, 1).GetLength(), 5000);
    EXPECT_TRUE(list.SetItemData(2, 77));
    EXPECT_EQ(list.GetItemData(2), DWORD_PTR(77));
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_FALSE(list.DeleteItem(5));
    EXPECT_EQ(list.GetColumnWidth(1), 80);
    LVCOLUMN col{};
    col.mask = LVCF_WIDTH;
    EXPECT_TRUE(list.GetColumn(2, &col));
    EXPECT_EQ(col.cx, 80);
    EXPECT_FALSE(list.GetColumn(3, &col));
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

// ---- CSkinListCtrl ----------------------------------------------------------------------------------------
TEST_F(ListTest, SkinListStartsWithTheBoldListFontAndBecomesOwnerDrawn)
{
    CSkinListCtrl list;
    EXPECT_EQ(list.m_lf.lfHeight, -12);
    EXPECT_EQ(list.m_lf.lfWeight, 700);
    EXPECT_STREQ(list.m_lf.lfFaceName, "Arial Bold");
    EXPECT_EQ(list.m_lf.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(list.m_nColumns, 0);
    Make(list, LVS_REPORT | LVS_SINGLESEL);
    EXPECT_TRUE(list.GetStyle() & LVS_OWNERDRAWFIXED);
    list.SetStyle(3, TEXT, FALSE, 16, "A face name that is longer than thirty-one characters");
    EXPECT_EQ(list.m_lf.lfHeight, -21);
    EXPECT_EQ(list.m_lf.lfWeight, 400);
    EXPECT_EQ(strlen(list.m_lf.lfFaceName), 31u);
    list.SetStyle(3, TEXT, TRUE, 9, "Arial Bold");
    EXPECT_EQ(list.m_lf.lfHeight, -12);
    EXPECT_EQ(list.m_lf.lfWeight, 700);
}

TEST_F(ListTest, SkinListPaintsOnlyItsColumnCount)
{
    CSkinListCtrl list;
    Make(list, LVS_REPORT | LVS_SINGLESEL);
    list.SetStyle(3, TEXT, TRUE, 9, "Arial Bold");
    CRect row;
    ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS));
    EXPECT_EQ(row.Width(), 400);
    for (int c = 0; c < 5; ++c)
    {
        CRect cell(row.left + 80 * c, row.top, row.left + 80 * (c + 1), row.bottom);
        EXPECT_EQ(Shows(list, cell, TEXT), c < 3) << "column " << c;
    }
    // The rows are filled in the window colour.
    EXPECT_EQ(t2::PixelOf(list, row.right - 2, row.top + 1), GetSysColor(COLOR_WINDOW) & 0xFFFFFF);
}

// A cell shows its text as it is: an ampersand is a character of a title, not a mark that hides itself and
// underlines the next character. The cell's pixels are those of the text drawn plainly in the list's font.
TEST_F(ListTest, SkinListCellsShowTheirTextAsItIs)
{
    CSkinListCtrl list;
    const std::vector<const char*> texts = {"Door <&> ü", "&Gate", "a && b &"};
    MakeTextRows(list, texts);
    for (int r = 0; r < 3; ++r)
    {
        SCOPED_TRACE(texts[r]);
        const CRect cell = FirstCell(list, r, 80);
        const std::vector<COLORREF> shown = PixelsOf(list, cell);
        const std::vector<COLORREF> plain = DrawnCell(list, texts[r], cell, DT_NOPREFIX);
        ASSERT_NE(plain, DrawnCell(list, texts[r], cell, 0))
            << "the text reads otherwise with mnemonic marks";
        size_t differ = 0;
        for (size_t i = 0; i < shown.size() && i < plain.size(); ++i)
            differ += shown[i] != plain[i] ? 1 : 0;
        EXPECT_TRUE(shown.size() == plain.size() && differ == 0) << differ << " pixels differ";
    }
}

// A text wider than its column ends in "..." within the cell (the log's "Local playback ended" in a narrow
// column); a text that fits shows whole.
TEST_F(ListTest, SkinListCellsTooNarrowForTheirTextEndItWithAnEllipsis)
{
    CSkinListCtrl list;
    const std::vector<const char*> texts = {"Local playback ended", "Ended"};
    MakeTextRows(list, texts);
    list.SetColumnWidth(0, 100);
    list.UpdateWindow();
    for (int r = 0; r < 2; ++r)
    {
        SCOPED_TRACE(texts[r]);
        const CRect cell = FirstCell(list, r, 100);
        const bool bFits = r == 1;
        const std::vector<COLORREF> ended = DrawnCell(list, texts[r], cell, DT_NOPREFIX | DT_END_ELLIPSIS);
        EXPECT_EQ(DrawnCell(list, texts[r], cell, DT_NOPREFIX) == ended, bFits);
        EXPECT_EQ(PixelsOf(list, cell), ended);
    }
}

TEST_F(ListTest, SkinListHighlightFollowsFocusAndShowSelAlways)
{
    const COLORREF HIGH = GetSysColor(COLOR_ACTIVECAPTION) & 0xFFFFFF;
    const COLORREF NORMAL = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
    for (bool showSelAlways : {false, true})
    {
        CSkinListCtrl list;
        Make(list, LVS_REPORT | LVS_SINGLESEL | (showSelAlways ? LVS_SHOWSELALWAYS : 0));
        list.SetStyle(3, TEXT, TRUE, 9, "Arial Bold");
        CRect r1, r3;
        list.GetItemRect(1, &r1, LVIR_BOUNDS);
        list.GetItemRect(3, &r3, LVIR_BOUNDS);
        auto look = [&](const CRect& r) { return t2::PixelOf(list, r.right - 2, r.top + 1); };

        // With the focus, the focused row (also the selected one after a click) is highlighted.
        wtest::Click(list.m_hWnd, r1.left + 10, r1.CenterPoint().y);
        EXPECT_EQ(look(r1), HIGH);
        EXPECT_EQ(look(r3), NORMAL);
        // Selected but not focused: with the focus only the focused row is highlighted.
        list.SetItemState(3, LVIS_FOCUSED, LVIS_FOCUSED);
        EXPECT_EQ(look(r1), NORMAL);
        EXPECT_EQ(look(r3), HIGH);
        // Without the focus: the focused row, and the selected row only with LVS_SHOWSELALWAYS.
        elsewhere.SetFocus();
        EXPECT_EQ(look(r3), HIGH);
        EXPECT_EQ(look(r1), showSelAlways ? HIGH : NORMAL) << "LVS_SHOWSELALWAYS " << showSelAlways;
        list.DestroyWindow();
    }
}

TEST_F(ListTest, OwnerDrawnRowsArriveAsReflectedDrawItemWithTheRowBounds)
{
    struct CProbeList : public CListCtrl
    {
        std::vector<DRAWITEMSTRUCT> drawn;
        void DrawItem(LPDRAWITEMSTRUCT p) override { drawn.push_back(*p); }
    } list;
    Make(list, LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED, 2, 3);
    list.SetItemState(2, FS, FS);
    list.SetFocus();
    list.drawn.clear();
    list.Invalidate();
    list.UpdateWindow();
    ASSERT_EQ(list.drawn.size(), 3u);
    for (UINT i = 0; i < 3; ++i)
    {
        const DRAWITEMSTRUCT& d = list.drawn[i];
        EXPECT_EQ(d.CtlType, UINT(ODT_LISTVIEW));
        EXPECT_EQ(d.CtlID, UINT(LIST_ID));
        EXPECT_EQ(d.itemID, i);
        CRect bounds;
        list.GetItemRect(int(i), &bounds, LVIR_BOUNDS);
        EXPECT_EQ(CRect(d.rcItem), bounds);
        EXPECT_EQ((d.itemState & (ODS_SELECTED | ODS_FOCUS)) != 0, i == 2);
    }
}
} // namespace

TEST_F(ListTest, ColumnsWiderThanTheListScrollSidewaysByTheirBar)
{
    // The columns of the log details (906 pixels) in a list of 420: a horizontal bar takes the bottom of the
    // list and brings every column into view.
    CSkinListCtrl list;
    Make(list, LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, 5, 3);
    list.SetStyle(5, TEXT, TRUE, 9, "Arial Bold");
    const int widths[] = {50, 250, 200, 70, 336};
    for (int c = 0; c < 5; ++c)
        list.SetColumnWidth(c, widths[c]);
    CRect client, row;
    list.GetClientRect(&client);
    ASSERT_EQ(client.Width(), 420);
    ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS));
    EXPECT_EQ(row.left, 0);
    EXPECT_EQ(row.Width(), 906);
    EXPECT_EQ(list.GetCountPerPage(), (client.Height() - 16) / row.Height())
        << "the bar's 16 pixels hold no row";
    const int barY = client.bottom - 8;

    // A click in the bar right of its thumb: a page (the list's width) to the right. The fourth column,
    // beyond the list before, shows; a point there hits its cell.
    wtest::Click(list.m_hWnd, client.right - 10, barY);
    ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS));
    EXPECT_EQ(row.left, -420);
    const CRect fourth(row.left + 500, row.top, row.left + 570, row.bottom);
    ASSERT_GE(fourth.left, 0);
    EXPECT_TRUE(Shows(list, fourth, TEXT));
    LVHITTESTINFO hit{};
    hit.pt = fourth.CenterPoint();
    EXPECT_EQ(list.HitTest(&hit), 0);
    EXPECT_EQ(hit.iSubItem, 3);
    // It ends where the last column's end meets the list's right edge.
    wtest::Click(list.m_hWnd, client.right - 10, barY);
    wtest::Click(list.m_hWnd, client.right - 10, barY);
    ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS));
    EXPECT_EQ(row.right, client.right);

    // The thumb dragged to the left end brings the first column back.
    t2::PressAt(list.m_hWnd, client.right - 20, barY);
    t2::MoveTo(list.m_hWnd, 0, barY);
    t2::ReleaseAt(list.m_hWnd, 0, barY);
    ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS));
    EXPECT_EQ(row.left, 0);
    // Narrower columns need no bar, and the list shows them from their start.
    list.SetColumnWidth(4, 10);
    list.SetColumnWidth(1, 10);
    EXPECT_EQ(list.GetCountPerPage(), client.Height() / row.Height());
}

// A list's scroll position: its first shown row and how far its columns are moved to the left.
struct ListScroll
{
    int top;
    int left;
    bool operator==(const ListScroll&) const = default;
    friend void PrintTo(const ListScroll& s, std::ostream* os)
    {
        *os << "top " << s.top << ", left " << s.left;
    }
};

TEST_F(ListTest, TheWheelScrollsTheRowsOrWhenTheyFitTheColumns)
{
    struct Case
    {
        const char* what;
        int nRows;
        int nColumnWidth; // of each of 5 columns, in a list of 420
        ListScroll afterDown;
    };
    const Case cases[] = {
        {"rows that do not fit move three rows a notch", 40, 80, {3, 0}},
        {"rows and columns that do not fit: the rows move", 40, 200, {3, 0}},
        {"columns that do not fit under rows that do: the columns move", 3, 200, {0, -1}},
        {"a list that fits stays", 3, 80, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CListCtrl list;
        Make(list, LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, 5, c.nRows);
        for (int col = 0; col < 5; ++col)
            list.SetColumnWidth(col, c.nColumnWidth);
        auto scroll = [&]
        {
            CRect row;
            EXPECT_TRUE(list.GetItemRect(list.GetTopIndex(), &row, LVIR_BOUNDS));
            return ListScroll{list.GetTopIndex(), row.left < 0 ? -1 : row.left};
        };
        list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
        EXPECT_EQ(scroll(), c.afterDown);
        list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(120)), 0);
        EXPECT_EQ(scroll(), (ListScroll{0, 0}));
        list.DestroyWindow();
    }
}
