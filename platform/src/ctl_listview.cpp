// The report list view ("SysListView32") and CListCtrl. The list's data lives here, keyed by window; like
// every window procedure it runs on the GUI thread only (sends from workers are served there).
#include "afxlistview.h"
#include "wndinternal.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zr
{
namespace
{
// A column's place in ListData::columns decides its position on screen and which sub-item text it
// shows. The width is in pixels.
struct LvColumn
{
    std::string text;
    int width = 0;
    int fmt = LVCFMT_LEFT;
    int subItem = 0;
};

struct LvItem
{
    // Grows when a sub-item is first set; sub-items beyond its end read as empty text through
    // TextOf.
    std::vector<std::string> texts; // sub-item texts, 0 = the item's own
    UINT state = 0;
    int image = 0;
    LPARAM lParam = 0;
};

// The whole state of one list window. The scroll positions are changed through SetTop and SetLeft,
// which keep them in range, and handlers that shrink the contents call these again with the
// current value.
struct ListData
{
    std::vector<LvColumn> columns;
    std::vector<LvItem> items;
    DWORD exStyle = 0;
    COLORREF textColor;
    COLORREF bkColor;
    COLORREF textBkColor;
    // Index of the first row shown, counted in items rather than pixels.
    int top = 0;
    // The horizontal scroll position: pixels of the columns left of the client area.
    int left = 0;
    // An item index, or -1 for none. Inserting and deleting items shifts it so that it stays with
    // its item.
    int selectionMark = -1;
    // Dragging a scroll bar's thumb.
    bool dragThumb = false;
    // The pointer position and scroll value at the press. Each mouse move is worked out from these
    // and not from the previous move, so rounding does not add up.
    int dragStartY = 0;
    int dragStartTop = 0;
    bool dragHThumb = false;
    int dragStartX = 0;
    int dragStartLeft = 0;
    zr::WheelNotches wheel;
};

constexpr int kScrollBarWidth = 16;

std::map<HWND, std::shared_ptr<ListData>>& Lists()
{
    static std::map<HWND, std::shared_ptr<ListData>> lists;
    return lists;
}

// Creates the data with the system colors on first use. Handlers hold the returned shared_ptr
// while they notify the parent: if the parent destroys the list, WM_NCDESTROY drops the map entry
// but the data lives until the handler returns. Call this for live windows, since a lookup after
// WM_NCDESTROY would add an entry again.
std::shared_ptr<ListData> DataOf(HWND h)
{
    auto it = Lists().find(h);
    if (it != Lists().end())
        return it->second;
    auto d = std::make_shared<ListData>();
    d->textColor = GetSysColor(COLOR_WINDOWTEXT);
    d->bkColor = GetSysColor(COLOR_WINDOW);
    d->textBkColor = GetSysColor(COLOR_WINDOW);
    Lists()[h] = d;
    return d;
}

DWORD StyleOf(HWND h)
{
    return DWORD(GetWindowLongPtr(h, GWL_STYLE));
}

bool ValidItem(const ListData& d, int i)
{
    return i >= 0 && i < int(d.items.size());
}

// Returns a reference, so a static empty string stands in for a missing sub-item. The reference is
// good until the item's texts change.
const std::string& TextOf(const LvItem& it, int sub)
{
    static const std::string empty;
    return sub >= 0 && sub < int(it.texts.size()) ? it.texts[size_t(sub)] : empty;
}

void SetText(LvItem& it, int sub, const char* s)
{
    // The upper limit bounds how far a single message can make the vector grow.
    if (sub < 0 || sub > 4096)
        return;
    // Sub-items skipped over become empty: setting sub-item 3 on an item with one text makes four
    // entries.
    if (int(it.texts.size()) <= sub)
        it.texts.resize(size_t(sub) + 1);
    it.texts[size_t(sub)] = s ? s : "";
}

// Copies text into a caller's buffer of cch characters (bytes), never cutting a UTF-8 sequence.
int CopyOut(const std::string& s, char* buf, int cch)
{
    // Without a buffer nothing is written, not even a terminator.
    if (!buf || cch <= 0)
        return 0;
    // One byte is kept for the terminator.
    size_t n = std::min(s.size(), size_t(cch - 1));
    // A byte of the form 10xxxxxx at the cut means the cut is inside a character, so it moves back
    // to that character's start. For the bytes 61 C3 A9 and a buffer of 3, n starts at 2, A9 moves
    // it to 1, and just the 61 is copied.
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    memcpy(buf, s.data(), n);
    buf[n] = 0;
    return int(n);
}

int FontHeight(HWND h)
{
    HDC hdc = GetDC(h);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(h, WM_GETFONT, 0, 0));
    if (!font)
        font = GetStockObject(DEFAULT_GUI_FONT);
    HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    // The font must be out of the device context before that is released.
    if (old)
        SelectObject(hdc, old);
    ReleaseDC(h, hdc);
    // The minimum keeps RowHeight above zero, because the page and hit-test calculations divide by
    // it.
    return std::max<int>(tm.tmHeight, 8);
}

int RowHeight(HWND h)
{
    return FontHeight(h) + 3;
}

int HeaderHeight(HWND h)
{
    // With no header the rows start at 0, since row and scroll bar positions are computed from
    // this height.
    if (StyleOf(h) & LVS_NOCOLUMNHEADER)
        return 0;
    return FontHeight(h) + 8;
}

int TotalWidth(const ListData& d)
{
    int w = 0;
    for (auto& c : d.columns)
        w += c.width;
    return w;
}

RECT ClientOf(HWND h)
{
    RECT r{0, 0, 0, 0};
    GetClientRect(h, &r);
    return r;
}

// The scroll bars a report list shows: the vertical one when the rows do not fit, the horizontal one when
// the columns are wider than the list; each takes its room from the other.
struct ScrollBars
{
    bool vertical = false;
    bool horizontal = false;
};

ScrollBars BarsOf(HWND h, const ListData& d)
{
    ScrollBars b;
    if (StyleOf(h) & LVS_NOSCROLL)
        return b;
    const RECT rc = ClientOf(h);
    const int total = TotalWidth(d);
    const int avail = rc.bottom - HeaderHeight(h);
    const int rowH = RowHeight(h);
    // One bar can make the other necessary, so the test runs twice. Take a client area of 200 by
    // 100 without header, rows of 20, six items and columns 190 wide. The first pass finds 190
    // fits in 200 but six rows exceed five, giving a vertical bar. The second finds 190 exceeds
    // 184 and adds the horizontal one. A second pass can add a bar but not take one away, so two
    // are enough.
    for (int pass = 0; pass < 2; ++pass)
    {
        b.horizontal = total > rc.right - (b.vertical ? kScrollBarWidth : 0);
        b.vertical = int(d.items.size()) > std::max((avail - (b.horizontal ? kScrollBarWidth : 0)) / rowH, 0);
    }
    return b;
}

// The part of the client area that shows rows: right of it the vertical bar, below it the horizontal one.
RECT RowsArea(HWND h, const ListData& d)
{
    const RECT rc = ClientOf(h);
    const ScrollBars b = BarsOf(h, d);
    return RECT{rc.left, HeaderHeight(h), rc.right - (b.vertical ? kScrollBarWidth : 0),
                rc.bottom - (b.horizontal ? kScrollBarWidth : 0)};
}

int PerPage(HWND h, const ListData& d)
{
    const RECT area = RowsArea(h, d);
    // Counts rows that fit completely: an area 90 high with rows of 20 gives 4, though part of a
    // fifth is painted.
    return std::max((area.bottom - area.top) / RowHeight(h), 0);
}

int MaxTop(HWND h, const ListData& d)
{
    // The largest first row that still fills the page: 10 items at 4 a page give 6. Counting a
    // page as at least 1 lets a very low list still reach its last item.
    return std::max(int(d.items.size()) - std::max(PerPage(h, d), 1), 0);
}

int MaxLeft(HWND h, const ListData& d)
{
    // The client area starts at 0, so the right edge of the rows area is also its width.
    return std::max(TotalWidth(d) - RowsArea(h, d).right, 0);
}

// The result is not clipped: rows above the first shown one get a y above the header, and a
// scrolled list gets a negative left edge.
RECT RowRect(HWND h, const ListData& d, int i)
{
    int y = HeaderHeight(h) + (i - d.top) * RowHeight(h);
    return RECT{-d.left, y, TotalWidth(d) - d.left, y + RowHeight(h)};
}

// The horizontal scroll bar's track and thumb (client coordinates).
void HScrollGeometry(HWND h, const ListData& d, RECT& track, RECT& thumb)
{
    const RECT area = RowsArea(h, d);
    track = RECT{area.left, area.bottom, area.right, area.bottom + kScrollBarWidth};
    const int len = track.right - track.left;
    const int total = std::max(TotalWidth(d), 1);
    // The thumb takes the same share of the track as the visible part has of the columns, but at
    // least 12 pixels and at most the whole track. With a track of 200 and columns of 400 it is
    // 100 long.
    int thumbLen = std::min(std::max(len * (area.right - area.left) / total, 12), len);
    const int maxLeft = MaxLeft(h, d);
    // Maps 0 to maxLeft onto the room the thumb can travel. With 100 pixels of room and maxLeft
    // 200, a left of 50 puts the thumb at 25. The check avoids dividing by zero when nothing can
    // scroll.
    const int pos = maxLeft > 0 ? (len - thumbLen) * d.left / maxLeft : 0;
    thumb = RECT{track.left + pos, track.top, track.left + pos + thumbLen, track.bottom};
}

// The vertical scroll bar's track and thumb (client coordinates).
void ScrollGeometry(HWND h, const ListData& d, RECT& track, RECT& thumb)
{
    RECT rc = ClientOf(h);
    // Runs from below the header down to the horizontal bar, if one is shown.
    track = RECT{rc.right - kScrollBarWidth, HeaderHeight(h), rc.right, RowsArea(h, d).bottom};
    int len = track.bottom - track.top;
    int count = std::max(int(d.items.size()), 1);
    int page = std::max(PerPage(h, d), 1);
    // For a track of 100 with 20 items at 5 a page the thumb is 25 long.
    int thumbLen = std::max(len * page / count, 12);
    thumbLen = std::min(thumbLen, len);
    int maxTop = MaxTop(h, d);
    // With that track, maxTop is 15 and the thumb has 75 pixels to travel, so a top of 5 places it
    // at 25.
    int pos = maxTop > 0 ? (len - thumbLen) * d.top / maxTop : 0;
    thumb = RECT{track.left, track.top + pos, track.right, track.top + pos + thumbLen};
}

void SetTop(HWND h, ListData& d, int top)
{
    // Clamping here lets callers pass any value. Passing the current one again corrects it after
    // the size or the item count has changed, and repaints just if it moved.
    top = std::clamp(top, 0, MaxTop(h, d));
    if (top != d.top)
    {
        d.top = top;
        InvalidateRect(h, nullptr, TRUE);
    }
}

void SetLeft(HWND h, ListData& d, int left)
{
    // The limit depends on the column widths and on whether the vertical bar takes room, so both
    // kinds of change call for this again.
    left = std::clamp(left, 0, MaxLeft(h, d));
    if (left != d.left)
    {
        d.left = left;
        InvalidateRect(h, nullptr, TRUE);
    }
}

// A press on a scroll bar's track at `along` (the point's coordinate along the bar): a page back or on
// beside the thumb (from thumbFrom to thumbTo), or the start of a drag of the thumb.
void PressTrack(HWND h, int along, int thumbFrom, int thumbTo, int value, int page,
                const std::function<void(int)>& set, bool& drag, int& dragStart, int& dragStartValue)
{
    // The page steps may run past either end, because the setters passed in clamp the value.
    if (along < thumbFrom)
        set(value - page);
    else if (along >= thumbTo)
        set(value + page);
    else
    {
        // A press on the thumb moves nothing yet. It records the start for WM_MOUSEMOVE, and the
        // capture keeps the moves coming when the pointer leaves the window.
        drag = true;
        dragStart = along;
        dragStartValue = value;
        SetCapture(h);
    }
}

// Fills in the header and sends it synchronously. The header has to be the first member of the
// notification structure, because the parent receives just its address and casts it. The parent's
// handler may delete items or destroy the list, so callers check again afterwards before they go
// on.
LRESULT SendNotify(HWND h, NMHDR* hdr, UINT code)
{
    HWND parent = GetParent(h);
    hdr->hwndFrom = h;
    hdr->idFrom = UINT_PTR(GetDlgCtrlID(h));
    hdr->code = code;
    // Without a parent the answer is 0, which LVN_ITEMCHANGING takes as consent.
    if (!parent)
        return 0;
    return SendMessage(parent, WM_NOTIFY, WPARAM(hdr->idFrom), reinterpret_cast<LPARAM>(hdr));
}

// Changes one item's state under mask and reports it (LVN_ITEMCHANGING, which may refuse, then
// LVN_ITEMCHANGED). Returns false when the item is gone or the change was refused.
bool ChangeState(HWND h, int i, UINT state, UINT mask, POINT ptAction)
{
    auto d = DataOf(h);
    if (!ValidItem(*d, i))
        return false;
    UINT oldState = d->items[size_t(i)].state;
    // Bits outside the mask stay: an item selected and focused, changed with mask LVIS_SELECTED
    // and state 0, keeps its focus.
    UINT newState = (oldState & ~mask) | (state & mask);
    // An unchanged state counts as success and sends no notification.
    if (newState == oldState)
        return true;
    NMLISTVIEW nm{};
    nm.iItem = i;
    nm.iSubItem = 0;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = LVIF_STATE;
    nm.ptAction = ptAction;
    nm.lParam = d->items[size_t(i)].lParam;
    if (SendNotify(h, &nm.hdr, LVN_ITEMCHANGING))
        return false;
    // The handler may have destroyed the list or removed the item. The data itself is still held
    // by d.
    if (!IsWindow(h) || !ValidItem(*d, i))
        return false;
    // The item is looked up again by index, as a handler that inserted items may have moved the
    // vector's storage.
    d->items[size_t(i)].state = newState;
    InvalidateRect(h, nullptr, TRUE);
    // Read again because the first handler may have changed the item's data.
    nm.lParam = d->items[size_t(i)].lParam;
    SendNotify(h, &nm.hdr, LVN_ITEMCHANGED);
    return true;
}

// Sets an item's state the way the list keeps it consistent: a newly selected item in a single-selection
// list, and a newly focused item, first take the state from the other items (one notification each).
bool SetItemStateInternal(HWND h, int i, UINT state, UINT mask, POINT pt = POINT{-1, -1})
{
    auto d = DataOf(h);
    if (!ValidItem(*d, i))
        return false;
    // Collects the bits that just one item may hold after this call: the focus, and in a
    // single-selection list the selection.
    UINT take = 0;
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (StyleOf(h) & LVS_SINGLESEL))
        take |= LVIS_SELECTED;
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        take |= LVIS_FOCUSED;
    if (take)
    {
        // The size is read on every round because the notifications may remove items. If the
        // parent refuses to let one item lose its state, the loop still goes on to the others.
        for (int j = 0; j < int(d->items.size()); ++j)
        {
            if (j == i || !(d->items[size_t(j)].state & take))
                continue;
            ChangeState(h, j, 0, take, pt);
            if (!IsWindow(h))
                return false;
        }
    }
    return ChangeState(h, i, state, mask, pt);
}

int HitTestInternal(HWND h, LVHITTESTINFO* info)
{
    auto d = DataOf(h);
    info->iItem = -1;
    info->iSubItem = 0;
    info->flags = LVHT_NOWHERE;
    const RECT area = RowsArea(h, *d);
    // A point on the header is on no item.
    if (info->pt.y < area.top)
        return -1;
    if (info->pt.y >= area.bottom)
    {
        info->flags = LVHT_BELOW;
        return -1;
    }
    // Columns scrolled out to the left count in the x of the point.
    const int px = info->pt.x + d->left;
    // Partly visible rows count too. With top 10, rows of 20 and a point 45 below the header, the
    // row is 10 + 2 = 12.
    int i = d->top + (info->pt.y - area.top) / RowHeight(h);
    // Points beside the columns or on the vertical bar hit nothing. The client x is tested against
    // the visible area, and the shifted px against the total column width.
    if (!ValidItem(*d, i) || info->pt.x < 0 || info->pt.x >= area.right || px >= TotalWidth(*d))
        return -1;
    info->iItem = i;
    // The whole row counts as the label, whichever column is hit.
    info->flags = LVHT_ONITEMLABEL;
    int x = 0;
    for (int c = 0; c < int(d->columns.size()); ++c)
    {
        // The ranges are half open, so a border pixel belongs to one column and a column of width
        // 0 is never hit.
        if (px >= x && px < x + d->columns[size_t(c)].width)
        {
            info->iSubItem = c;
            break;
        }
        x += d->columns[size_t(c)].width;
    }
    return i;
}

void EnsureVisibleInternal(HWND h, int i)
{
    auto d = DataOf(h);
    if (!ValidItem(*d, i))
        return;
    // Scrolls as little as needed. With top 0 and 5 rows a page, item 7 gives a top of 3, so rows
    // 3 to 7 show; an item above the page becomes the first row.
    int page = std::max(PerPage(h, *d), 1);
    if (i < d->top)
        SetTop(h, *d, i);
    else if (i >= d->top + page)
        SetTop(h, *d, i - page + 1);
}

int FocusedItem(const ListData& d)
{
    // If several items carry the focus bit, the lowest index wins; -1 means that none does.
    for (int i = 0; i < int(d.items.size()); ++i)
        if (d.items[size_t(i)].state & LVIS_FOCUSED)
            return i;
    return -1;
}

// A click, a key or a right click on item i: it becomes the one selected and focused item.
void SelectByUser(HWND h, int i, POINT pt)
{
    auto d = DataOf(h);
    if (!ValidItem(*d, i))
        return;
    // An item that has both selection and focus loses them in one ChangeState call, so the parent
    // gets one pair of notifications for it instead of two.
    if (!(StyleOf(h) & LVS_SINGLESEL))
    {
        // Without LVS_SINGLESEL a plain click still leaves only the clicked item selected.
        for (int j = 0; j < int(d->items.size()) && IsWindow(h); ++j)
            if (j != i && (d->items[size_t(j)].state & LVIS_SELECTED))
                ChangeState(h, j, 0,
                            LVIS_SELECTED | ((d->items[size_t(j)].state & LVIS_FOCUSED) ? LVIS_FOCUSED : 0),
                            pt);
    }
    if (!IsWindow(h))
        return;
    // In a single-selection list this call also takes the selection from the other items.
    SetItemStateInternal(h, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, pt);
    if (IsWindow(h))
    {
        // The mark moves even if the parent refused the selection. EnsureVisibleInternal checks
        // the index again, since the handlers may have removed the item.
        d->selectionMark = i;
        EnsureVisibleInternal(h, i);
    }
}

void ClickNotify(HWND h, UINT code, int item, int sub, POINT pt)
{
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.ptAction = pt;
    auto d = DataOf(h);
    // A click on empty space comes with item -1 and leaves lParam at 0.
    if (ValidItem(*d, item))
        nm.lParam = d->items[size_t(item)].lParam;
    SendNotify(h, &nm.hdr, code);
}

// Draws in layers: background, rows and grid lines inside a clip region, then the header and the
// scroll bars on top.
void Paint(HWND h)
{
    auto d = DataOf(h);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    if (!hdc)
    {
        EndPaint(h, &ps);
        return;
    }
    RECT rc = ClientOf(h);
    DWORD style = StyleOf(h);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(h, WM_GETFONT, 0, 0));
    if (!font)
        font = GetStockObject(DEFAULT_GUI_FONT);
    if (font)
        SelectObject(hdc, font);
    HBRUSH bk = CreateSolidBrush(d->bkColor);
    // Fills the whole client area because WM_ERASEBKGND paints nothing.
    FillRect(hdc, &rc, bk);
    DeleteObject(bk);
    // Keeps the text output from covering the highlight behind it.
    SetBkMode(hdc, TRANSPARENT);

    const int header = HeaderHeight(h);
    const int rowH = RowHeight(h);
    const bool focused = GetFocus() == h;
    const bool owner = (style & LVS_OWNERDRAWFIXED) != 0;
    const int total = TotalWidth(*d);
    const int ctrlId = GetDlgCtrlID(h);
    HWND parent = GetParent(h);

    const RECT area = RowsArea(h, *d);
    const ScrollBars bars = BarsOf(h, *d);
    int saved = SaveDC(hdc);
    // Keeps a partly visible last row and columns scrolled sideways from drawing over the header
    // and the scroll bars. RestoreDC lifts the limit once the grid is drawn.
    IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
    for (int i = d->top; i < int(d->items.size()); ++i)
    {
        RECT row = RowRect(h, *d, i);
        // Rows further down would be outside the area as well.
        if (row.top >= area.bottom)
            break;
        const LvItem& it = d->items[size_t(i)];
        if (owner)
        {
            // With LVS_OWNERDRAWFIXED the parent gets WM_DRAWITEM for each visible row, and the
            // list draws neither text nor highlight itself. CListCtrl::OnChildNotify hands that
            // message to DrawItem.
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_LISTVIEW;
            dis.CtlID = UINT(ctrlId);
            dis.itemID = UINT(i);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = ((it.state & LVIS_SELECTED) ? ODS_SELECTED : 0) |
                            ((focused && (it.state & LVIS_FOCUSED)) ? ODS_FOCUS : 0) |
                            ((style & WS_DISABLED) ? ODS_DISABLED : 0);
            dis.hwndItem = h;
            dis.hDC = hdc;
            dis.rcItem = row;
            dis.itemData = ULONG_PTR(it.lParam);
            // Saving the context for each row keeps colors, fonts or clipping set by the handler
            // from reaching the next row.
            int s = SaveDC(hdc);
            if (parent)
                SendMessage(parent, WM_DRAWITEM, WPARAM(ctrlId), reinterpret_cast<LPARAM>(&dis));
            RestoreDC(hdc, s);
            // The handler may have destroyed the list, which ends the painting.
            if (!IsWindow(h))
                return;
            continue;
        }
        // A list without the focus shows its selection just with LVS_SHOWSELALWAYS, and then in
        // the button color.
        const bool highlight = (it.state & LVIS_SELECTED) && (focused || (style & LVS_SHOWSELALWAYS));
        if (highlight)
        {
            RECT sel = row;
            // Without LVS_EX_FULLROWSELECT the highlight covers the first column alone.
            if (!(d->exStyle & LVS_EX_FULLROWSELECT) && !d->columns.empty())
                sel.right = sel.left + d->columns[0].width;
            FillRect(hdc, &sel, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        }
        int x = row.left;
        for (int c = 0; c < int(d->columns.size()); ++c)
        {
            const LvColumn& col = d->columns[size_t(c)];
            RECT cell{x + 2, row.top, x + col.width - 2, row.bottom};
            bool cellHighlight = highlight && (c == 0 || (d->exStyle & LVS_EX_FULLROWSELECT));
            // The highlight text color belongs to the focused highlight; on the gray one the
            // normal text color stays readable.
            SetTextColor(hdc, cellHighlight && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : d->textColor);
            UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                       (col.fmt == LVCFMT_RIGHT    ? DT_RIGHT
                        : col.fmt == LVCFMT_CENTER ? DT_CENTER
                                                   : DT_LEFT);
            const std::string& t = TextOf(it, c);
            // The two-pixel margins leave no room for text in columns of 4 pixels or less.
            if (cell.right > cell.left)
                DrawText(hdc, t.c_str(), int(t.size()), &cell, fmt);
            x += col.width;
        }
        if (focused && (it.state & LVIS_FOCUSED))
        {
            RECT f = row;
            DrawFocusRect(hdc, &f);
        }
    }
    if (d->exStyle & LVS_EX_GRIDLINES)
    {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
        HGDIOBJ oldPen = SelectObject(hdc, pen);
        // The lines follow the bottom pixel of each row and go on below the last item. With a
        // header of 20 and rows of 18 they are at 37, 55 and so on.
        for (int y = header + rowH - 1; y < area.bottom; y += rowH)
        {
            MoveToEx(hdc, -d->left, y, nullptr);
            LineTo(hdc, total - d->left, y);
        }
        int x = -d->left;
        for (auto& c : d->columns)
        {
            x += c.width;
            MoveToEx(hdc, x - 1, header, nullptr);
            LineTo(hdc, x - 1, area.bottom);
        }
        // The pen has to be deselected before it can be deleted.
        SelectObject(hdc, oldPen);
        DeleteObject(pen);
    }
    RestoreDC(hdc, saved);

    if (header > 0)
    {
        // The header follows the horizontal scroll position but not the vertical one.
        int x = -d->left;
        for (auto& c : d->columns)
        {
            RECT cell{x, 0, x + c.width, header};
            FillRect(hdc, &cell, GetSysColorBrush(COLOR_BTNFACE));
            RECT e = cell;
            DrawEdge(hdc, &e, EDGE_RAISED, BF_RECT);
            RECT t{cell.left + 6, 0, cell.right - 6, header};
            SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
            UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                       (c.fmt == LVCFMT_RIGHT    ? DT_RIGHT
                        : c.fmt == LVCFMT_CENTER ? DT_CENTER
                                                 : DT_LEFT);
            if (t.right > t.left)
                DrawText(hdc, c.text.c_str(), int(c.text.size()), &t, fmt);
            x += c.width;
        }
        // Extends the header over the space right of the last column.
        if (x < rc.right)
        {
            RECT rest{x, 0, rc.right, header};
            FillRect(hdc, &rest, GetSysColorBrush(COLOR_BTNFACE));
            RECT e = rest;
            DrawEdge(hdc, &e, EDGE_RAISED, BF_RECT);
        }
    }
    auto paintBar = [&](RECT track, RECT thumb)
    {
        FillRect(hdc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
        FillRect(hdc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT);
    };
    RECT track, thumb;
    if (bars.vertical)
    {
        ScrollGeometry(h, *d, track, thumb);
        paintBar(track, thumb);
    }
    if (bars.horizontal)
    {
        HScrollGeometry(h, *d, track, thumb);
        paintBar(track, thumb);
    }
    // The square where both bars meet belongs to neither, so it is filled separately.
    if (bars.vertical && bars.horizontal)
    {
        RECT corner{area.right, area.bottom, rc.right, rc.bottom};
        FillRect(hdc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    EndPaint(h, &ps);
}

// Handles the list's messages in the order input, then LVM_ requests, and passes the rest to
// GenericProc. Each message holds its own reference to the data, so after a notification the
// window may be gone but d is still there; the IsWindow checks decide whether to carry on.
LRESULT ListViewProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (!FindWnd(h))
        return 0;
    // Has to come before DataOf, which would otherwise create the entry anew.
    if (msg == WM_NCDESTROY)
    {
        Lists().erase(h);
        return GenericProc(h, msg, w, l);
    }
    auto d = DataOf(h);
    switch (msg)
    {
    case WM_GETDLGCODE:
        // Makes a dialog leave the arrow keys and characters to the list instead of using them for
        // navigation.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
        // Reports the background as erased without painting; Paint fills it, which avoids a flash
        // between the two.
        return TRUE;
    case WM_PAINT:
        Paint(h);
        return 0;
    case WM_SETFOCUS:
    {
        // Highlight and focus rectangle depend on the focus, so they are redrawn when it comes or
        // goes.
        InvalidateRect(h, nullptr, TRUE);
        NMHDR hdr{};
        SendNotify(h, &hdr, NM_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS:
    {
        InvalidateRect(h, nullptr, TRUE);
        NMHDR hdr{};
        SendNotify(h, &hdr, NM_KILLFOCUS);
        return 0;
    }
    case WM_SETFONT:
        GenericProc(h, msg, w, l);
        // Row and header heights come from the font, so the whole layout changes with it.
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SIZE:
        // A taller list has a smaller largest top: with 20 items, growing from 5 to 10 rows a page
        // lowers it from 15 to 10.
        SetTop(h, *d, d->top);
        SetLeft(h, *d, d->left);
        return 0;
    case WM_MOUSEWHEEL:
    {
        // Three rows a notch; a list whose rows fit but whose columns do not moves sideways instead, as the
        // desktop's scrolled views do.
        const int notches = d->wheel.Add(GET_WHEEL_DELTA_WPARAM(w));
        const ScrollBars bars = BarsOf(h, *d);
        // Positive notches scroll towards the start. A sideways step is three row heights in
        // pixels.
        if (notches != 0 && bars.vertical)
            SetTop(h, *d, d->top - 3 * notches);
        else if (notches != 0 && bars.horizontal)
            SetLeft(h, *d, d->left - 3 * notches * RowHeight(h));
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    {
        POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        // Taking the focus sends notifications to the parent, so the window is checked again
        // afterwards.
        if (GetFocus() != h)
            SetFocus(h);
        if (!IsWindow(h))
            return 0;
        const ScrollBars bars = BarsOf(h, *d);
        RECT track, thumb;
        // The comma expression fills in track just before PtInRect reads it. The bars are tested
        // ahead of the items, and a press on them sends no click notification; a right press there
        // does nothing.
        if (bars.horizontal && (HScrollGeometry(h, *d, track, thumb), PtInRect(&track, pt)))
        {
            if (msg != WM_RBUTTONDOWN)
                PressTrack(
                    h, pt.x, thumb.left, thumb.right, d->left, std::max(int(track.right - track.left), 1),
                    [&](int left) { SetLeft(h, *d, left); }, d->dragHThumb, d->dragStartX, d->dragStartLeft);
            return 0;
        }
        if (bars.vertical && (ScrollGeometry(h, *d, track, thumb), PtInRect(&track, pt)))
        {
            if (msg != WM_RBUTTONDOWN)
                PressTrack(
                    h, pt.y, thumb.top, thumb.bottom, d->top, std::max(PerPage(h, *d), 1),
                    [&](int top) { SetTop(h, *d, top); }, d->dragThumb, d->dragStartY, d->dragStartTop);
            return 0;
        }
        LVHITTESTINFO info{};
        info.pt = pt;
        int i = HitTestInternal(h, &info);
        if (i >= 0)
        {
            // A right click on a selected item leaves the selection alone.
            if (!(msg == WM_RBUTTONDOWN && (d->items[size_t(i)].state & LVIS_SELECTED)))
                SelectByUser(h, i, pt);
        }
        else if (msg != WM_RBUTTONDOWN)
        {
            // A click on no item clears the selection; the focused item keeps its focus.
            for (int j = 0; j < int(d->items.size()) && IsWindow(h); ++j)
                if (d->items[size_t(j)].state & LVIS_SELECTED)
                    ChangeState(h, j, 0, LVIS_SELECTED, pt);
        }
        if (!IsWindow(h))
            return 0;
        // Sent after the selection has changed, with the item found at the press, or -1 for a
        // click beside the items.
        ClickNotify(h,
                    msg == WM_LBUTTONDOWN     ? NM_CLICK
                    : msg == WM_LBUTTONDBLCLK ? NM_DBLCLK
                                              : NM_RCLICK,
                    i, info.iSubItem, pt);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d->dragHThumb && GetCapture() == h)
        {
            RECT track, thumb;
            HScrollGeometry(h, *d, track, thumb);
            // The pixels the thumb can travel; 0 when it fills the track, and then the division is
            // skipped.
            int free = (track.right - track.left) - (thumb.right - thumb.left);
            int dx = GET_X_LPARAM(l) - d->dragStartX;
            if (free > 0)
                SetLeft(h, *d, d->dragStartLeft + dx * MaxLeft(h, *d) / free);
        }
        if (d->dragThumb && GetCapture() == h)
        {
            RECT track, thumb;
            ScrollGeometry(h, *d, track, thumb);
            // Turns pixels into rows: with a track of 100, a thumb of 25 and a largest top of 15,
            // moving 10 pixels scrolls 10 * 15 / 75 = 2 rows.
            int free = (track.bottom - track.top) - (thumb.bottom - thumb.top);
            int dy = GET_Y_LPARAM(l) - d->dragStartY;
            if (free > 0)
                SetTop(h, *d, d->dragStartTop + dy * MaxTop(h, *d) / free);
        }
        return 0;
    case WM_LBUTTONUP:
        if (d->dragThumb || d->dragHThumb)
        {
            // The flags are cleared before the capture is released, which itself brings
            // WM_CAPTURECHANGED.
            d->dragThumb = false;
            d->dragHThumb = false;
            if (GetCapture() == h)
                ReleaseCapture();
        }
        return 0;
    // Ends a drag when the capture goes elsewhere and no button release will arrive here.
    case WM_CAPTURECHANGED:
        d->dragThumb = false;
        d->dragHThumb = false;
        return 0;
    case WM_KEYDOWN:
    {
        NMLVKEYDOWN kd{};
        kd.wVKey = WORD(w);
        // The parent hears of the key first, even for an empty list. Its handler may change the
        // items, so focus and count are read afterwards.
        SendNotify(h, &kd.hdr, LVN_KEYDOWN);
        if (!IsWindow(h) || d->items.empty())
            return 0;
        int cur = FocusedItem(*d);
        int page = std::max(PerPage(h, *d), 1);
        int last = int(d->items.size()) - 1;
        int next = cur;
        switch (w)
        {
        case VK_UP:
            next = cur < 0 ? 0 : std::max(cur - 1, 0);
            break;
        case VK_DOWN:
            next = cur < 0 ? 0 : std::min(cur + 1, last);
            break;
        case VK_HOME:
            next = 0;
            break;
        case VK_END:
            next = last;
            break;
        case VK_PRIOR:
            // Paging keeps one row in common: from item 10 with 5 rows a page, Page Up goes to 6
            // and Page Down to 14.
            next = cur < 0 ? 0 : std::max(cur - page + 1, 0);
            break;
        case VK_NEXT:
            next = cur < 0 ? 0 : std::min(cur + page - 1, last);
            break;
        default:
            return 0;
        }
        // A key that does not move, such as Up on the first item, still selects the item if it was
        // focused but not selected; otherwise nothing is sent.
        if (next >= 0 && (next != cur || !(d->items[size_t(next)].state & LVIS_SELECTED)))
            SelectByUser(h, next, POINT{-1, -1});
        return 0;
    }

    case LVM_GETITEMCOUNT:
        return LRESULT(d->items.size());
    case LVM_SETITEMCOUNT:
        // Accepted without effect, as the item vector grows by itself.
        return TRUE;
    case LVM_INSERTITEM:
    {
        auto* item = reinterpret_cast<const LVITEM*>(l);
        if (!item || item->iSubItem != 0)
            return -1;
        // An index past the end appends, and a negative one inserts at the front.
        int i = std::clamp(item->iItem, 0, int(d->items.size()));
        LvItem it;
        if (item->mask & LVIF_TEXT)
            SetText(it, 0, item->pszText);
        if (item->mask & LVIF_IMAGE)
            it.image = item->iImage;
        if (item->mask & LVIF_PARAM)
            it.lParam = item->lParam;
        // The state is not stored with the new item but applied after insertion, so that it goes
        // through the single-selection rule and its notifications.
        UINT state = (item->mask & LVIF_STATE) ? (item->state & item->stateMask) : 0;
        d->items.insert(d->items.begin() + i, it);
        // Items from i on have moved down by one, and the mark moves with its item.
        if (d->selectionMark >= i)
            ++d->selectionMark;
        NMLISTVIEW nm{};
        nm.iItem = i;
        nm.lParam = it.lParam;
        SendNotify(h, &nm.hdr, LVN_INSERTITEM);
        if (state && IsWindow(h))
            SetItemStateInternal(h, i, state, state);
        InvalidateRect(h, nullptr, TRUE);
        return i;
    }
    case LVM_DELETEITEM:
    {
        int i = int(w);
        if (!ValidItem(*d, i))
            return FALSE;
        NMLISTVIEW nm{};
        nm.iItem = i;
        nm.lParam = d->items[size_t(i)].lParam;
        // Sent before the removal, so the handler can still read the item. Afterwards window and
        // index are checked again.
        SendNotify(h, &nm.hdr, LVN_DELETEITEM);
        if (!IsWindow(h) || !ValidItem(*d, i))
            return FALSE;
        d->items.erase(d->items.begin() + i);
        // With the mark at 5, deleting item 2 moves it to 4; deleting the marked item clears it.
        if (d->selectionMark == i)
            d->selectionMark = -1;
        else if (d->selectionMark > i)
            --d->selectionMark;
        // Fewer rows lower the largest top. They can also make the vertical bar disappear, which
        // widens the rows area and lowers the largest left.
        SetTop(h, *d, d->top);
        SetLeft(h, *d, d->left);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case LVM_DELETEALLITEMS:
    {
        NMLISTVIEW nm{};
        // One notification with index -1 covers the whole list; LVN_DELETEITEM is not sent for the
        // single items.
        nm.iItem = -1;
        SendNotify(h, &nm.hdr, LVN_DELETEALLITEMS);
        if (!IsWindow(h))
            return FALSE;
        d->items.clear();
        d->top = 0;
        d->selectionMark = -1;
        SetLeft(h, *d, d->left);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETITEM:
    {
        auto* item = reinterpret_cast<LVITEM*>(l);
        if (!item || !ValidItem(*d, item->iItem))
            return FALSE;
        const LvItem& it = d->items[size_t(item->iItem)];
        // Just the fields named in the mask are filled in. The text goes to the caller's own
        // buffer, shortened if need be.
        if (item->mask & LVIF_TEXT)
            CopyOut(TextOf(it, item->iSubItem), item->pszText, item->cchTextMax);
        if (item->mask & LVIF_IMAGE)
            item->iImage = it.image;
        if (item->mask & LVIF_PARAM)
            item->lParam = it.lParam;
        if (item->mask & LVIF_STATE)
            item->state = it.state & item->stateMask;
        return TRUE;
    }
    case LVM_SETITEM:
    {
        auto* item = reinterpret_cast<const LVITEM*>(l);
        if (!item || !ValidItem(*d, item->iItem))
            return FALSE;
        LvItem& it = d->items[size_t(item->iItem)];
        if (item->mask & LVIF_TEXT)
            SetText(it, item->iSubItem, item->pszText);
        if (item->mask & LVIF_IMAGE)
            it.image = item->iImage;
        if (item->mask & LVIF_PARAM)
            it.lParam = item->lParam;
        // Comes before the state change, whose notifications may destroy the window. The reference
        // it is not used after that point either.
        InvalidateRect(h, nullptr, TRUE);
        if (item->mask & LVIF_STATE)
            SetItemStateInternal(h, item->iItem, item->state, item->stateMask);
        return TRUE;
    }
    case LVM_GETITEMTEXT:
    {
        auto* item = reinterpret_cast<LVITEM*>(l);
        if (!item || !ValidItem(*d, int(w)))
            return 0;
        // Returns the bytes copied, not the full length, which is why CListCtrl::GetItemText has
        // to try larger buffers.
        return CopyOut(TextOf(d->items[size_t(w)], item->iSubItem), item->pszText, item->cchTextMax);
    }
    case LVM_SETITEMTEXT:
    {
        auto* item = reinterpret_cast<const LVITEM*>(l);
        if (!item || !ValidItem(*d, int(w)))
            return FALSE;
        SetText(d->items[size_t(w)], item->iSubItem, item->pszText);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case LVM_SETITEMSTATE:
    {
        auto* item = reinterpret_cast<const LVITEM*>(l);
        if (!item)
            return FALSE;
        int i = int(w);
        // Index -1 addresses all items. They go straight to ChangeState, so setting a state on one
        // does not take it from the others.
        if (i == -1)
        {
            for (int j = 0; j < int(d->items.size()) && IsWindow(h); ++j)
                ChangeState(h, j, item->state, item->stateMask, POINT{-1, -1});
            return TRUE;
        }
        return SetItemStateInternal(h, i, item->state, item->stateMask);
    }
    case LVM_GETITEMSTATE:
        if (!ValidItem(*d, int(w)))
            return 0;
        return LRESULT(d->items[size_t(w)].state & UINT(l));
    case LVM_GETNEXTITEM:
    {
        int start = int(w);
        UINT flags = UINT(LOWORD(l));
        // The search begins behind the given item, so -1 starts at the first.
        for (int i = std::max(start + 1, 0); i < int(d->items.size()); ++i)
        {
            UINT s = d->items[size_t(i)].state;
            // An item must meet both conditions if both flags are set; with neither flag the next
            // item is returned.
            if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED))
                continue;
            if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED))
                continue;
            return i;
        }
        return -1;
    }
    case LVM_GETSELECTEDCOUNT:
        return LRESULT(std::count_if(d->items.begin(), d->items.end(),
                                     [](const LvItem& it) { return (it.state & LVIS_SELECTED) != 0; }));
    case LVM_GETSELECTIONMARK:
        return d->selectionMark;
    case LVM_SETSELECTIONMARK:
    {
        int old = d->selectionMark;
        d->selectionMark = int(l);
        return old;
    }
    case LVM_GETITEMRECT:
    {
        auto* r = reinterpret_cast<RECT*>(l);
        if (!r || !ValidItem(*d, int(w)))
            return FALSE;
        // The caller passes the wanted part in the left field, so it has to be read before the
        // rectangle is overwritten.
        int code = r->left;
        RECT row = RowRect(h, *d, int(w));
        if ((code == LVIR_LABEL || code == LVIR_ICON) && !d->columns.empty())
            row.right = row.left + d->columns[0].width;
        *r = row;
        return TRUE;
    }
    case LVM_HITTEST:
    {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(l);
        if (!info)
            return -1;
        return HitTestInternal(h, info);
    }
    case LVM_ENSUREVISIBLE:
        EnsureVisibleInternal(h, int(w));
        return TRUE;
    case LVM_GETTOPINDEX:
        return d->top;
    case LVM_GETCOUNTPERPAGE:
        return PerPage(h, *d);
    case LVM_INSERTCOLUMN:
    {
        auto* col = reinterpret_cast<const LVCOLUMN*>(l);
        if (!col)
            return -1;
        // As with items, an index out of range is moved to the nearest end.
        int i = std::clamp(int(w), 0, int(d->columns.size()));
        LvColumn c;
        if (col->mask & LVCF_TEXT)
            c.text = col->pszText ? col->pszText : "";
        if (col->mask & LVCF_WIDTH)
            c.width = std::max(col->cx, 0);
        // Keeps the justification bits, which are what the painting code compares.
        if (col->mask & LVCF_FMT)
            c.fmt = col->fmt & 3;
        // Without an explicit sub-item the column takes its own index.
        c.subItem = (col->mask & LVCF_SUBITEM) ? col->iSubItem : i;
        d->columns.insert(d->columns.begin() + i, c);
        InvalidateRect(h, nullptr, TRUE);
        return i;
    }
    case LVM_DELETECOLUMN:
    {
        int i = int(w);
        if (i < 0 || i >= int(d->columns.size()))
            return FALSE;
        d->columns.erase(d->columns.begin() + i);
        // Narrower columns lower the largest left, so the scroll position is clamped again.
        SetLeft(h, *d, d->left);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETCOLUMN:
    {
        auto* col = reinterpret_cast<LVCOLUMN*>(l);
        int i = int(w);
        if (!col || i < 0 || i >= int(d->columns.size()))
            return FALSE;
        const LvColumn& c = d->columns[size_t(i)];
        // As in LVM_GETITEM, the mask chooses which fields are written.
        if (col->mask & LVCF_WIDTH)
            col->cx = c.width;
        if (col->mask & LVCF_FMT)
            col->fmt = c.fmt;
        if (col->mask & LVCF_TEXT)
            CopyOut(c.text, col->pszText, col->cchTextMax);
        if (col->mask & LVCF_SUBITEM)
            col->iSubItem = c.subItem;
        return TRUE;
    }
    case LVM_SETCOLUMN:
    {
        auto* col = reinterpret_cast<const LVCOLUMN*>(l);
        int i = int(w);
        if (!col || i < 0 || i >= int(d->columns.size()))
            return FALSE;
        LvColumn& c = d->columns[size_t(i)];
        if (col->mask & LVCF_WIDTH)
            c.width = std::max(col->cx, 0);
        if (col->mask & LVCF_FMT)
            c.fmt = col->fmt & 3;
        if (col->mask & LVCF_TEXT)
            c.text = col->pszText ? col->pszText : "";
        if (col->mask & LVCF_SUBITEM)
            c.subItem = col->iSubItem;
        SetLeft(h, *d, d->left);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
    {
        int i = int(w);
        return i >= 0 && i < int(d->columns.size()) ? d->columns[size_t(i)].width : 0;
    }
    case LVM_SETCOLUMNWIDTH:
    {
        int i = int(w);
        if (i < 0 || i >= int(d->columns.size()))
            return FALSE;
        // The width travels in 16 bits and is read back as signed: LVSCW_AUTOSIZE, which is -1,
        // arrives as 65535 and becomes -1 again.
        int cx = short(LOWORD(l));
        if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER)
        {
            HDC hdc = GetDC(h);
            HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(h, WM_GETFONT, 0, 0));
            if (!font)
                font = GetStockObject(DEFAULT_GUI_FONT);
            HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
            int widest = 0;
            auto measure = [&](const std::string& s)
            {
                SIZE sz{0, 0};
                GetTextExtentPoint32(hdc, s.c_str(), int(s.size()), &sz);
                widest = std::max<int>(widest, sz.cx);
            };
            // Measures this column's text in every item, so the cost grows with the list.
            for (auto& it : d->items)
                measure(TextOf(it, i));
            if (cx == LVSCW_AUTOSIZE_USEHEADER)
                measure(d->columns[size_t(i)].text);
            if (old)
                SelectObject(hdc, old);
            ReleaseDC(h, hdc);
            // The extra 12 pixels match the header's margin of 6 on each side.
            cx = widest + 12;
        }
        d->columns[size_t(i)].width = std::max(cx, 0);
        SetLeft(h, *d, d->left);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETHEADER:
        return 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
    {
        DWORD old = d->exStyle;
        // A mask of 0 means every bit is replaced; otherwise bits outside the mask keep their
        // value.
        DWORD mask = w ? DWORD(w) : 0xFFFFFFFFu;
        d->exStyle = (d->exStyle & ~mask) | (DWORD(l) & mask);
        InvalidateRect(h, nullptr, TRUE);
        return LRESULT(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return LRESULT(d->exStyle);
    case LVM_SETTEXTCOLOR:
        // The color is just stored and shows at the next repaint.
        d->textColor = COLORREF(l);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return LRESULT(d->textColor);
    case LVM_SETBKCOLOR:
        d->bkColor = COLORREF(l);
        return TRUE;
    case LVM_GETBKCOLOR:
        return LRESULT(d->bkColor);
    case LVM_SETTEXTBKCOLOR:
        d->textBkColor = COLORREF(l);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return LRESULT(d->textBkColor);
    default:
        return GenericProc(h, msg, w, l);
    }
}
} // namespace
} // namespace zr

// Registers the list view class once for the process. It has to run before the first window of the
// class is created, which the CListCtrl constructor takes care of.
void InitCommonControls()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    zr::RegisterClassProc(WC_LISTVIEW, zr::ListViewProc, zr::WndKind::Other);
}

// ---- CListCtrl --------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CListCtrl, CWnd)
END_MESSAGE_MAP()

CListCtrl::CListCtrl()
{
    InitCommonControls();
}

CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_LISTVIEW, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
    // Like the wrappers below, this sends a message to the window procedure above and waits for
    // the answer, so structures on the stack stay valid for as long as the list reads them.
    return int(::SendMessage(m_hWnd, LVM_INSERTCOLUMN, WPARAM(nCol), reinterpret_cast<LPARAM>(pColumn)));
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN col{};
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.pszText = const_cast<LPTSTR>(lpszColumnHeading ? lpszColumnHeading : "");
    col.fmt = nFormat;
    // A value of -1 leaves the field out of the mask. The list then uses its own default: width 0,
    // or the column's index as sub-item.
    if (nWidth != -1)
    {
        col.mask |= LVCF_WIDTH;
        col.cx = nWidth;
    }
    if (nSubItem != -1)
    {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &col);
}

BOOL CListCtrl::DeleteColumn(int nCol)
{
    return BOOL(::SendMessage(m_hWnd, LVM_DELETECOLUMN, WPARAM(nCol), 0));
}

BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const
{
    return BOOL(::SendMessage(m_hWnd, LVM_GETCOLUMN, WPARAM(nCol), reinterpret_cast<LPARAM>(pColumn)));
}

BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn)
{
    return BOOL(::SendMessage(m_hWnd, LVM_SETCOLUMN, WPARAM(nCol), reinterpret_cast<LPARAM>(pColumn)));
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    return int(::SendMessage(m_hWnd, LVM_GETCOLUMNWIDTH, WPARAM(nCol), 0));
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    // MAKELPARAM keeps the low 16 bits, so widths above 32767 do not get through; the negative
    // autosize values do.
    return BOOL(::SendMessage(m_hWnd, LVM_SETCOLUMNWIDTH, WPARAM(nCol), MAKELPARAM(cx, 0)));
}

int CListCtrl::GetItemCount() const
{
    return int(::SendMessage(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

int CListCtrl::InsertItem(const LVITEM* pItem)
{
    return int(::SendMessage(m_hWnd, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(pItem)));
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    // LVITEM is used for reading and writing alike and so has a non-const pointer. Inserting just
    // reads the text.
    item.pszText = const_cast<LPTSTR>(lpszItem);
    item.state = nState;
    item.stateMask = nStateMask;
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    return BOOL(::SendMessage(m_hWnd, LVM_DELETEITEM, WPARAM(nItem), 0));
}

BOOL CListCtrl::DeleteAllItems()
{
    return BOOL(::SendMessage(m_hWnd, LVM_DELETEALLITEMS, 0, 0));
}

BOOL CListCtrl::GetItem(LVITEM* pItem) const
{
    return BOOL(::SendMessage(m_hWnd, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(pItem)));
}

BOOL CListCtrl::SetItem(const LVITEM* pItem)
{
    return BOOL(::SendMessage(m_hWnd, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(pItem)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPTSTR>(lpszText);
    return BOOL(::SendMessage(m_hWnd, LVM_SETITEMTEXT, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // Grows the buffer until the whole text fits.
    for (size_t size = 256;; size *= 4)
    {
        std::vector<char> buf(size);
        int n = GetItemText(nItem, nSubItem, buf.data(), int(buf.size()));
        // CopyOut may drop up to three bytes of a character at the cut, so a result slightly below
        // the buffer size does not prove that the text fitted. Fewer than size - 4 bytes does. The
        // sizes run 256, 1024, 4096 and so on, and the buffer of 16 MiB is the last try.
        if (size_t(n) + 4 < size || size >= (size_t(1) << 24))
            return CString(buf.data());
    }
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    // For an item that does not exist the list writes nothing, so the buffer is made an empty
    // string beforehand.
    if (lpszText && nLen > 0)
        lpszText[0] = 0;
    return int(::SendMessage(m_hWnd, LVM_GETITEMTEXT, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = LPARAM(dwData);
    return SetItem(&item);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // A result of 0 can mean a missing item as well as a stored 0.
    return GetItem(&item) ? DWORD_PTR(item.lParam) : 0;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEM item{};
    item.state = nState;
    item.stateMask = nMask;
    return BOOL(::SendMessage(m_hWnd, LVM_SETITEMSTATE, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    return UINT(::SendMessage(m_hWnd, LVM_GETITEMSTATE, WPARAM(nItem), LPARAM(nMask)));
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    return int(::SendMessage(m_hWnd, LVM_GETNEXTITEM, WPARAM(nItem), MAKELPARAM(nFlags, 0)));
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    int i = GetNextItem(-1, LVNI_SELECTED);
    // The position is the index plus one, because item 0 would otherwise look like the null that
    // ends the walk.
    return i < 0 ? nullptr : reinterpret_cast<POSITION>(intptr_t(i) + 1);
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int i = int(reinterpret_cast<intptr_t>(pos)) - 1;
    // The next selected item is looked up before returning. With items 0 and 3 selected, the
    // position starts as 1; the calls return 0 and then 3, leaving 4 and then null. Pass in a
    // position that is not null. Positions are indexes, so deleting an item during the walk shifts
    // the ones behind it.
    int next = GetNextItem(i, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(intptr_t(next) + 1);
    return i;
}

UINT CListCtrl::GetSelectedCount() const
{
    return UINT(::SendMessage(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0));
}

int CListCtrl::GetSelectionMark() const
{
    return int(::SendMessage(m_hWnd, LVM_GETSELECTIONMARK, 0, 0));
}

int CListCtrl::SetSelectionMark(int iIndex)
{
    // Returns the previous mark.
    return int(::SendMessage(m_hWnd, LVM_SETSELECTIONMARK, 0, LPARAM(iIndex)));
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    if (!lpRect)
        return FALSE;
    // The rectangle's left field carries the requested part to the list, which then overwrites the
    // rectangle.
    lpRect->left = LONG(nCode);
    return BOOL(::SendMessage(m_hWnd, LVM_GETITEMRECT, WPARAM(nItem), reinterpret_cast<LPARAM>(lpRect)));
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info{};
    info.pt = pt;
    int i = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return i;
}

int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) const
{
    return int(::SendMessage(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    return BOOL(::SendMessage(m_hWnd, LVM_ENSUREVISIBLE, WPARAM(nItem), LPARAM(bPartialOK)));
}

int CListCtrl::GetTopIndex() const
{
    return int(::SendMessage(m_hWnd, LVM_GETTOPINDEX, 0, 0));
}

int CListCtrl::GetCountPerPage() const
{
    return int(::SendMessage(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0));
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    // The mask of 0 replaces the whole extended style, so to add one bit combine it with
    // GetExtendedStyle first.
    return DWORD(::SendMessage(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(dwNewStyle)));
}

DWORD CListCtrl::GetExtendedStyle() const
{
    return DWORD(::SendMessage(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

BOOL CListCtrl::SetTextColor(COLORREF cr)
{
    return BOOL(::SendMessage(m_hWnd, LVM_SETTEXTCOLOR, 0, LPARAM(cr)));
}
COLORREF CListCtrl::GetTextColor() const
{
    return COLORREF(::SendMessage(m_hWnd, LVM_GETTEXTCOLOR, 0, 0));
}
BOOL CListCtrl::SetBkColor(COLORREF cr)
{
    return BOOL(::SendMessage(m_hWnd, LVM_SETBKCOLOR, 0, LPARAM(cr)));
}
COLORREF CListCtrl::GetBkColor() const
{
    return COLORREF(::SendMessage(m_hWnd, LVM_GETBKCOLOR, 0, 0));
}
BOOL CListCtrl::SetTextBkColor(COLORREF cr)
{
    return BOOL(::SendMessage(m_hWnd, LVM_SETTEXTBKCOLOR, 0, LPARAM(cr)));
}
COLORREF CListCtrl::GetTextBkColor() const
{
    return COLORREF(::SendMessage(m_hWnd, LVM_GETTEXTBKCOLOR, 0, 0));
}

// Draws nothing by default; an owner-drawn list overrides it to paint its rows.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The parent's WM_DRAWITEM comes back to the control here. Returning TRUE marks it as handled,
    // and other messages go to the base class.
    if (message == WM_DRAWITEM)
    {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
