/*
 * Places the main window's skin, controls and panels from its outer size, and supplies the tooltip
 * texts of those controls. A fixed table gives each control an anchor edge, an offset, a size and
 * a start state, and small functions turn it into rectangles without touching any window.
 * SetupMainControls applies the table once to the dialog's members, and LayoutMainWindow applies
 * it again for each new size. Both read m_nWindowWidth and m_nWindowHeight, so these must be set
 * before rectangles are computed. Background painting uses the rectangles stored by the last
 * layout. Monitor records feed the size limit that is applied when the user finishes moving or
 * sizing the window.
 */
#include "MainLayout.h"
#include "SubToolbarDlg.h"

#include "MainDlg.h"
#include "MixerVolume.h"
#include "TimeText.h"
#include "DvrConnection.h"
#include "SkinPaint.h"
#include "videoviewdlg.h"

#include <cstring>
#include <vector>

namespace
{
// Takes the right and bottom edges, not a width and height, so callers working from a size must
// add it to the origin first.
RECT MakeRect(int l, int t, int r, int b)
{
    RECT rc = {l, t, r, b};
    return rc;
}

// Offsets from 'R' and 'B' edges are negative, as they are added to the window's width or height.
// The first row must stay a valid control, because GetMainControl falls back to it. An entry that
// hangs on 'R' or 'B' needs bResize true, or it stays behind when the window changes size.
std::vector<MainControlSpec> BuildControlTable()
{
    std::vector<MainControlSpec> t;
    auto add = [&t](int id, UINT bmp, char ex, int x, char ey, int y, int w, int h, bool bResize,
                    MainControlStart start = MAIN_START_AS_IS, bool bTip = true) {
        t.push_back({id, bmp, ex, x, ey, y, w, h, bResize, start, bTip});
    };

    // Channel buttons down the left column.
    for (int k = 0; k < 16; ++k)
    {
        // The 37 pixel step leaves a one pixel gap between buttons 36 high: k = 0 is at y 66, k =
        // 1 at 103 and k = 15 at 621.
        add(IDC_MAIN_CHANNEL_FIRST + k, 1520 + k, 'L', 12, 'T', 66 + 37 * k, 35, 36, false);
    }
    // Split buttons and Full down the right column.
    for (int k = 0; k < 9; ++k)
    {
        add(IDC_MAIN_SPLIT_FIRST + k, 1510 + k, 'R', -48, 'T', 66 + 37 * k, 35, 36, true);
    }
    // Continues the 37 pixel step of the split buttons: the last of them (k = 8) is at 66 + 296 =
    // 362, so the next place is 399. The later rows of this column go on from 436 to 621 in the
    // same step.
    add(IDC_MAIN_FULL, 1542, 'R', -48, 'T', 399, 35, 36, true);
    // Bottom strip: play controls, REC and stop, then the position slider.
    add(340, 2610, 'L', 235, 'B', -23, 75, 21, true, MAIN_START_DISABLED);
    add(341, 2617, 'L', 310, 'B', -23, 62, 21, true, MAIN_START_DISABLED);
    add(342, 2618, 'L', 372, 'B', -23, 62, 21, true, MAIN_START_DISABLED);
    add(343, 2613, 'L', 434, 'B', -23, 62, 21, true, MAIN_START_DISABLED);
    // Shares its place (x 496, 62 wide) with control 347 below. This one starts hidden, so at
    // first 347 is the one seen there.
    add(IDC_MAIN_REC, 2614, 'L', 496, 'B', -23, 62, 21, true, MAIN_START_HIDDEN);
    add(345, 2615, 'L', 558, 'B', -23, 62, 21, true, MAIN_START_DISABLED);
    add(346, 2616, 'L', 620, 'B', -23, 75, 21, true, MAIN_START_DISABLED);
    add(347, 2612, 'L', 496, 'B', -23, 62, 21, true, MAIN_START_DISABLED);
    // The bitmap id is 0 because a slider takes separate track and thumb bitmaps, which
    // SetupMainControls sets.
    add(IDC_MAIN_POSITION, 0, 'L', 260, 'B', -42, 252, 8, true, MAIN_START_AS_IS, false);
    // Pan and Zoom.
    add(IDC_MAIN_PAN, 1564, 'L', 312, 'T', 5, 53, 48, false);
    add(IDC_MAIN_ZOOM, 1565, 'L', 361, 'T', 5, 53, 48, false);
    // The rest of the right column.
    add(IDC_MAIN_LIVE, 1543, 'R', -48, 'T', 436, 35, 36, true);
    add(370, 1544, 'R', -48, 'T', 473, 35, 36, true);
    add(371, 1545, 'R', -48, 'T', 510, 35, 36, true);
    add(372, 1546, 'R', -48, 'T', 547, 35, 36, true);
    add(373, 1547, 'R', -48, 'T', 584, 35, 36, true);
    add(IDC_MAIN_AUDIO, 1548, 'R', -48, 'T', 621, 35, 36, true);
    // Sound, volume, audio channel and talk at the bottom right.
    add(IDC_MAIN_SOUND, 1570, 'L', 741, 'B', -39, 28, 28, true);
    add(IDC_MAIN_VOLUME, 0, 'L', 773, 'B', -32, 66, 14, true);
    add(IDC_MAIN_SELAUDIO, 1571, 'L', 847, 'B', -39, 28, 28, true);
    add(IDC_MAIN_MIKE, 1572, 'L', 884, 'B', -39, 28, 28, true, MAIN_START_HIDDEN);
    // The top toolbar.
    add(IDC_MAIN_CONNECT, 1624, 'L', 26, 'T', 5, 53, 48, false);
    add(361, 1620, 'L', 88, 'T', 5, 53, 48, false);
    add(362, 1621, 'L', 138, 'T', 5, 53, 48, false);
    add(363, 1622, 'L', 200, 'T', 5, 53, 48, false);
    add(364, 1623, 'L', 248, 'T', 5, 53, 48, false);
    add(IDC_MAIN_SSAVE, 1597, 'L', 423, 'T', 5, 53, 48, false);
    add(IDC_MAIN_SLOAD, 1598, 'L', 472, 'T', 5, 53, 48, false);
    add(IDC_MAIN_FIRMUP, 1566, 'L', 534, 'T', 5, 53, 48, false);
    add(365, 1569, 'L', 597, 'T', 5, 53, 48, false);
    // Title-bar buttons.
    add(IDC_MAIN_VERINFO, 1596, 'R', -256, 'T', 6, 36, 36, true);
    add(IDC_MAIN_MIN, 1573, 'R', -42, 'T', 1, 16, 13, true);
    add(IDC_MAIN_MAX, 1574, 'R', -24, 'T', 1, 16, 13, true);
    // The folded top bar: fold buttons, system off and the relays over the first top buttons.
    add(IDC_MAIN_TOGDOWN, 2352, 'L', 3, 'T', 31, 21, 21, false, MAIN_START_SHOWN);
    add(IDC_MAIN_TOGUP, 2353, 'L', 3, 'T', 8, 21, 21, false, MAIN_START_SHOWN);
    add(IDC_MAIN_SYSOFF, 2351, 'L', 89, 'T', 6, 53, 48, false, MAIN_START_HIDDEN);
    for (int k = 0; k < 4; ++k)
    {
        // The relays stand at x 152, 206, 260 and 314, over the ordinary toolbar buttons, and
        // therefore start hidden.
        add(IDC_MAIN_RELAY_FIRST + k, 2355 + k, 'L', 152 + 54 * k, 'T', 6, 53, 48, false, MAIN_START_HIDDEN);
    }
    return t;
}

// Built on the first call and not changed afterwards, so the references and pointers handed out by
// GetMainControl and FindMainControl stay valid while the program runs.
const std::vector<MainControlSpec>& ControlTable()
{
    static const std::vector<MainControlSpec> table = BuildControlTable();
    return table;
}

// Without a loader the text is empty, so the tip functions can run without a dialog; the first
// channel's tip is then just " 1".
CString Load(MainTextLoader pfnLoad, void* pContext, UINT nId)
{
    return pfnLoad != nullptr ? pfnLoad(pContext, nId) : CString();
}

// Tooltip texts that are one resource string.
struct TipRow
{
    int nId;
    UINT nString;
};
// Searched from the top by GetMainToolTipText, after the controls whose text is composed or
// depends on the connection. A row for one of those ids would have no effect.
const TipRow kTipRows[] = {
    {320, 5010}, {321, 5011}, {329, 5012}, {340, 5022}, {341, 6265},  {342, 6266}, {343, 5025},
    {345, 5027}, {346, 5028}, {347, 5024}, {355, 5005}, {356, 5006},  {361, 5001}, {362, 5002},
    {363, 5003}, {364, 5004}, {365, 5008}, {366, 5018}, {368, 5020},  {369, 5013}, {370, 5014},
    {371, 5015}, {372, 5016}, {373, 5017}, {374, 5007}, {375, 5410},  {376, 5021}, {377, 5029},
    {379, 5030}, {393, 6060}, {394, 6061}, {421, 5019}, {1072, 6020},
};
} // namespace

BOOL LoadBitmapById(CBitmap& bitmap, UINT nId)
{
    // The old bitmap must go first, since the object can own one GDI handle at a time; this also
    // lets the skin be loaded again. If the load fails, the object is left empty.
    bitmap.DeleteObject();
    return bitmap.LoadBitmap(nId & 0xFFFF);
}

// Cuts the border around the video area into eight pieces that meet without gaps. For 1024 by 768
// the top row splits at x 56 and 778, the sides run from y 67 to 717, and the bottom row splits at
// x 754 and 970. The video area in the middle is then 54, 67, 970, 717.
void ComputeMainFrameRects(int W, int H, MainFrameRects* p)
{
    p->rcFrame[0] = MakeRect(0, 0, 56, 67);
    p->rcFrame[1] = MakeRect(56, 0, W - 246, 67);
    p->rcFrame[2] = MakeRect(W - 246, 0, W, 67);
    p->rcFrame[3] = MakeRect(0, 67, 54, H - 51);
    p->rcFrame[4] = MakeRect(W - 54, 67, W, H - 51);
    p->rcFrame[5] = MakeRect(0, H - 51, 754, H);
    p->rcFrame[6] = MakeRect(754, H - 51, W - 54, H);
    p->rcFrame[7] = MakeRect(W - 54, H - 51, W, H);
    p->rcVideoBack = GetMainVideoArea(W, H);
    p->rcLogo = MakeRect(W - 237, 15, W - 9, 68);
    p->rcInfoArea = GetMainInfoArea(H);
}

bool IsMainFramePieceStretched(int i)
{
    // These are the pieces whose width or height depends on the window size. The others have a
    // fixed size, for example 56 by 67 for piece 0, and are drawn unscaled.
    return i == 1 || i == 3 || i == 4 || i == 6;
}

// Used both for the painted background and for the video window's layout, so the two cover the
// same area. The margins must match the inner edges in ComputeMainFrameRects.
RECT GetMainVideoArea(int W, int H)
{
    return MakeRect(54, 67, W - 54, H - 51);
}

RECT GetMainInfoArea(int H)
{
    return MakeRect(251, H - 44, 678, H - 30);
}

int GetMainControlCount()
{
    return static_cast<int>(ControlTable().size());
}

const MainControlSpec& GetMainControl(int nIndex)
{
    const auto& table = ControlTable();
    if (nIndex < 0 || nIndex >= static_cast<int>(table.size()))
    {
        // An index out of range gives the first entry rather than failing, so a loop must take its
        // end from GetMainControlCount.
        nIndex = 0;
    }
    return table[nIndex];
}

const MainControlSpec* FindMainControl(int nId)
{
    for (const MainControlSpec& spec : ControlTable())
    {
        if (spec.nId == nId)
        {
            return &spec;
        }
    }
    return nullptr;
}

// For 1024 by 768, the Full button ('R' -48, 'T' 399, 35 by 36) gets x = 1024 - 48 = 976 and the
// rectangle 976, 399, 1011, 435. An edge letter other than 'R' or 'B' counts as left or top.
RECT GetMainControlRect(const MainControlSpec& spec, int W, int H)
{
    const int x = spec.cEdgeX == 'R' ? W + spec.nX : spec.nX;
    const int y = spec.cEdgeY == 'B' ? H + spec.nY : spec.nY;
    return MakeRect(x, y, x + spec.nWidth, y + spec.nHeight);
}

// Keeps the top left corner and moves only the right and bottom edges. The result tells the caller
// whether the real window must be moved to match. On a monitor 1920 wide, a window at left 100
// with width 2000 gets right = 100 + 1920 = 2020.
bool ClampMainWindowRect(RECT* pRect, const RECT& rcMonitor)
{
    const RECT before = *pRect;
    const int w = pRect->right - pRect->left;
    const int h = pRect->bottom - pRect->top;
    if (w < MAIN_MIN_WIDTH)
    {
        pRect->right = pRect->left + MAIN_MIN_WIDTH;
    }
    if (h < MAIN_MIN_HEIGHT)
    {
        pRect->bottom = pRect->top + MAIN_MIN_HEIGHT;
    }
    // An empty monitor rectangle (no monitor recorded) sets no upper limit, rather than a size of nothing.
    const int mw = rcMonitor.right - rcMonitor.left;
    const int mh = rcMonitor.bottom - rcMonitor.top;
    if (mw > 0 && mh > 0)
    {
        if (w > mw)
        {
            pRect->right = pRect->left + mw;
        }
        if (h > mh)
        {
            pRect->bottom = pRect->top + mh;
        }
    }
    return std::memcmp(&before, pRect, sizeof(RECT)) != 0;
}

// The result goes straight back to the monitor enumeration: TRUE asks for the next monitor, FALSE
// ends it. FALSE after a successful record therefore means that the last place has just been
// filled, not that the record was lost.
BOOL RecordMonitor(MONITORINFOEXA* pMonitors, int* pnCount, HMONITOR hMonitor)
{
    if (*pnCount < 0 || *pnCount >= MAIN_MONITOR_MAX)
    {
        // A table already full (or a count that is not ours) takes nothing more.
        return FALSE;
    }
    MONITORINFOEXA& record = pMonitors[*pnCount];
    std::memset(&record, 0, sizeof(record));
    // GetMonitorInfoA reads cbSize to learn which structure it was given, so it must be set after
    // the clearing and before the call.
    record.cbSize = sizeof(MONITORINFOEXA);
    GetMonitorInfoA(hMonitor, &record);
    ++*pnCount;
    if (*pnCount < MAIN_MONITOR_MAX)
    {
        // Clears the places behind the new record, so entries from an earlier enumeration cannot
        // be taken for present monitors.
        std::memset(&pMonitors[*pnCount], 0, sizeof(MONITORINFOEXA) * (MAIN_MONITOR_MAX - *pnCount));
        return TRUE;
    }
    return FALSE;
}

// Windows puts the primary monitor's origin at 0, 0, so the record whose work area starts there is
// chosen. The tests on right and bottom pass over cleared records. Index 0 is also the answer when
// nothing matches, even for an empty table, so callers must check the count as well.
int FindPrimaryMonitor(const MONITORINFOEXA* pMonitors, int nCount)
{
    if (nCount > MAIN_MONITOR_MAX)
    {
        nCount = MAIN_MONITOR_MAX;
    }
    for (int i = 0; i < nCount; ++i)
    {
        const RECT& rc = pMonitors[i].rcWork;
        if (rc.left == 0 && rc.top == 0 && rc.right > 0 && rc.bottom > 0)
        {
            return i;
        }
    }
    return 0;
}

// Returns false when there is no text to show, and then leaves *pText as it was. The special cases
// come first and the plain table last.
bool GetMainToolTipText(int nCtrlId, const MainTipState& state, MainTextLoader pfnLoad, void* pContext,
                        CString* pText)
{
    if (nCtrlId >= IDC_MAIN_CHANNEL_FIRST && nCtrlId < IDC_MAIN_CHANNEL_FIRST + 16)
    {
        // Ids count from 0 but channels are shown from 1, so the first channel button reads as
        // number 1.
        pText->Format("%s %d", Load(pfnLoad, pContext, 5009), nCtrlId - IDC_MAIN_CHANNEL_FIRST + 1);
        return true;
    }
    if (nCtrlId >= 322 && nCtrlId <= 328)
    {
        // One cell count for each id from 322 to 328, in id order: 325 takes kCells[3], so its tip
        // starts with 9. The range test above and this array must change together.
        static const int kCells[] = {6, 7, 8, 9, 10, 13, 16};
        pText->Format("%d%s", kCells[nCtrlId - 322], Load(pfnLoad, pContext, 5987));
        return true;
    }
    if (nCtrlId == IDC_MAIN_REC)
    {
        if (!state.bConnection)
        {
            // With no connection there is no recording state to describe, so no tip text is given.
            return false;
        }
        *pText = Load(pfnLoad, pContext, state.bRecOn ? 5882 : 5883);
        return true;
    }
    if (nCtrlId == IDC_MAIN_CONNECT)
    {
        *pText = Load(pfnLoad, pContext, state.bLoggedIn ? 5830 : 5000);
        return true;
    }
    if (nCtrlId >= IDC_MAIN_RELAY_FIRST && nCtrlId < IDC_MAIN_RELAY_FIRST + 4)
    {
        *pText = Load(pfnLoad, pContext, 6171);
        return true;
    }
    for (const TipRow& row : kTipRows)
    {
        if (row.nId == nCtrlId)
        {
            *pText = Load(pfnLoad, pContext, row.nString);
            return true;
        }
    }
    return false;
}

void CopyToolTipText(char* pszBuffer, size_t nSize, const CString& strText)
{
    CopyTextField(pszBuffer, nSize, static_cast<LPCTSTR>(strText));
}

// Centres the bar and puts its top 54 pixels above the client area's lower edge: a bar 400 wide in
// a 1024 by 768 client area starts at 312, 714. A bar wider than the client area gets a negative
// x.
POINT GetSubToolbarOrigin(int nClientWidth, int nClientHeight, int nToolbarWidth)
{
    POINT pt = {(nClientWidth - nToolbarWidth) / 2, nClientHeight - 54};
    return pt;
}

POINT GetPtzPanelOrigin(int nClientWidth, int nClientHeight)
{
    POINT pt = {nClientWidth - 201, nClientHeight - 222};
    return pt;
}

// Pulls a window to an edge of the video area when it is less than 20 pixels inside it or anywhere
// beyond it, so it also keeps the window from leaving the area. With left at 54, x = 70 becomes 54
// while x = 74 stays.
void SnapToVideoArea(const RECT& rcVideo, int& x, int& y, int cx, int cy)
{
    constexpr int kSnap = 20;
    if (rcVideo.left > x - kSnap)
        x = rcVideo.left;
    if (rcVideo.top > y - kSnap)
        y = rcVideo.top;
    // Tested after the left edge and with the x it may have changed, so the right edge wins when a
    // window is too wide for the area. With right at 970 and cx 200, x = 755 becomes 770. The
    // bottom edge wins over the top in the same way.
    if (rcVideo.right < x + cx + kSnap)
        x = rcVideo.right - cx;
    if (rcVideo.bottom < y + cy + kSnap)
        y = rcVideo.bottom - cy;
}

// ---- the main dialog's members
// -----------------------------------------------------------------------------

namespace
{
// The button object of a control id of the main dialog, or null (the sliders are not buttons).
CSkinButton* MainButtonOf(CMainDlg& dlg, int nId)
{
    // The id ranges map to button arrays by their offset from the first id, so the ids in each
    // range must stay consecutive and in array order.
    if (nId >= IDC_MAIN_CHANNEL_FIRST && nId < IDC_MAIN_CHANNEL_FIRST + MAX_VIDEO_CHANNELS)
    {
        return &dlg.m_btnChannel[nId - IDC_MAIN_CHANNEL_FIRST];
    }
    if (nId >= IDC_MAIN_SPLIT_FIRST && nId < IDC_MAIN_SPLIT_FIRST + 9)
    {
        return &dlg.m_btnSplit[nId - IDC_MAIN_SPLIT_FIRST];
    }
    if (nId >= IDC_MAIN_PLAY_FIRST && nId < IDC_MAIN_PLAY_FIRST + 8)
    {
        return &dlg.m_btnPlay[nId - IDC_MAIN_PLAY_FIRST];
    }
    if (nId >= IDC_MAIN_RELAY_FIRST && nId < IDC_MAIN_RELAY_FIRST + 4)
    {
        return &dlg.m_btnRelay[nId - IDC_MAIN_RELAY_FIRST];
    }
    switch (nId)
    {
    case IDC_MAIN_FULL:
        return &dlg.m_btnFull;
    case IDC_MAIN_PAN:
        return &dlg.m_btnPan;
    case IDC_MAIN_ZOOM:
        return &dlg.m_btnZoom;
    case IDC_MAIN_CONNECT:
        return &dlg.m_btnConnect;
    case 361:
        return &dlg.m_btnRSearch;
    case 362:
        return &dlg.m_btnRSetup;
    case 363:
        return &dlg.m_btnLSearch;
    case 364:
        return &dlg.m_btnLSetup;
    case 365:
        return &dlg.m_btnQuit;
    case IDC_MAIN_SOUND:
        return &dlg.m_btnSound;
    case IDC_MAIN_SELAUDIO:
        return &dlg.m_btnSelAudio;
    case IDC_MAIN_LIVE:
        return &dlg.m_btnLive;
    case 370:
        return &dlg.m_btnOsd;
    case 371:
        return &dlg.m_btnArrange;
    case 372:
        return &dlg.m_btnSave;
    case 373:
        return &dlg.m_btnLoad;
    case IDC_MAIN_FIRMUP:
        return &dlg.m_btnFirmUp;
    case IDC_MAIN_VERINFO:
        return &dlg.m_btnVerInfo;
    case IDC_MAIN_MIKE:
        return &dlg.m_btnMike;
    case IDC_MAIN_MIN:
        return &dlg.m_btnMin;
    case IDC_MAIN_MAX:
        return &dlg.m_btnMax;
    case IDC_MAIN_AUDIO:
        return &dlg.m_btnAudio;
    case IDC_MAIN_SSAVE:
        return &dlg.m_btnSSave;
    case IDC_MAIN_SLOAD:
        return &dlg.m_btnSLoad;
    case IDC_MAIN_TOGDOWN:
        return &dlg.m_btnTogDown;
    case IDC_MAIN_TOGUP:
        return &dlg.m_btnTogUp;
    case IDC_MAIN_SYSOFF:
        return &dlg.m_btnSysOff;
    default:
        return nullptr;
    }
}

// Adds the two sliders to what MainButtonOf knows. An id found in neither gives null, which
// MoveControl and SetupMainControls accept.
CWnd* MainControlOf(CMainDlg& dlg, int nId)
{
    if (nId == IDC_MAIN_POSITION)
    {
        return &dlg.m_sliderPosition;
    }
    if (nId == IDC_MAIN_VOLUME)
    {
        return &dlg.m_sliderVolume;
    }
    return MainButtonOf(dlg, nId);
}

void MoveControl(CWnd* pWnd, const RECT& rc)
{
    // A control whose window does not exist yet is passed over, so a layout may run before the
    // dialog's controls are created.
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->MoveWindow(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    }
}

// Lets the plain function pointer MainTextLoader reach a member function. The context must be the
// CMainDlg itself, as OnToolTipNeedText passes it.
CString LoadThroughMain(void* pContext, UINT nStringId)
{
    CString strText;
    static_cast<CMainDlg*>(pContext)->LoadResString(strText, nStringId);
    return strText;
}
} // namespace

void CMainDlg::LoadSkinBitmaps()
{
    LoadBitmapById(m_bmpVideoBack, IDB_MAIN_VIDEO_BACK);
    // The logo comes from a file rather than the resources. If the file cannot be loaded, the
    // bitmap object stays empty. Attach hands the handle to the object, which frees it at the next
    // DeleteObject.
    m_bmpLogo.DeleteObject();
    if (HANDLE hLogo =
            LoadImage(nullptr, MAIN_LOGO_FILE, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION))
    {
        m_bmpLogo.Attach(hLogo);
    }
    for (int i = 0; i < MAIN_FRAME_PIECES; ++i)
    {
        LoadBitmapById(m_bmpFrame[i], IDB_MAIN_FRAME_FIRST + i);
    }
    MainFrameRects rects;
    ComputeMainFrameRects(m_nWindowWidth, m_nWindowHeight, &rects);
    for (int i = 0; i < MAIN_FRAME_PIECES; ++i)
    {
        m_rcFrame[i] = rects.rcFrame[i];
    }
    m_rcVideoBack = rects.rcVideoBack;
    m_rcLogo = rects.rcLogo;
    LoadBitmapById(m_bmpPlayStrip, IDB_MAIN_PLAY_STRIP);
}

void CMainDlg::SetupMainControls()
{
    // The tooltip window needs the dialog's own window as its parent and is created only once,
    // even if this method runs again.
    if (m_hWnd != nullptr && m_tipMain.GetSafeHwnd() == nullptr)
    {
        m_tipMain.Create(this);
    }
    for (int i = 0; i < GetMainControlCount(); ++i)
    {
        const MainControlSpec& spec = GetMainControl(i);
        const RECT rc = GetMainControlRect(spec, m_nWindowWidth, m_nWindowHeight);
        CWnd* pWnd = MainControlOf(*this, spec.nId);
        // Null here means a slider or an unknown id; the two sliders are then set up by id in the
        // branches below.
        if (CSkinButton* pButton = MainButtonOf(*this, spec.nId))
        {
            pButton->SetBitmap(spec.nBitmap);
        }
        else if (spec.nId == IDC_MAIN_POSITION)
        {
            m_sliderPosition.SetChannelBitmaps(IDB_POSITION_TRACK, IDB_POSITION_TRACK_ACTIVE, FALSE, 0);
            m_sliderPosition.SetThumbBitmaps(IDB_POSITION_THUMB, IDB_POSITION_THUMB_ACTIVE, TRUE,
                                             SKIN_TRANSPARENT_FROM_PIXEL, 0, 0);
            m_sliderPosition.SetMargin(0, 0, 0, 0);
            m_sliderPosition.SetDrawFocusRect(TRUE);
            m_sliderPosition.SetRange(0, 100);
            m_sliderPosition.SetPos(50);
        }
        else if (spec.nId == IDC_MAIN_VOLUME)
        {
            m_sliderVolume.SetChannelBitmaps(IDB_VOLUME_TRACK, IDB_VOLUME_TRACK_ACTIVE, FALSE, 0);
            m_sliderVolume.SetMargin(0, 0, 0, 0);
            m_sliderVolume.SetDrawFocusRect(TRUE);
            // The slider uses the same 0 to 65535 scale as the value given to the mixer, so no
            // conversion is needed. The start value 40000 is about 61 percent.
            m_sliderVolume.SetRange(0, 65535);
            m_sliderVolume.SetPos(40000);
        }
        MoveControl(pWnd, rc);
        if (spec.bToolTip && pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr &&
            m_tipMain.GetSafeHwnd() != nullptr)
        {
            // The callback text makes the tooltip ask the dialog each time it is about to show,
            // which leads to OnToolTipNeedText. A fixed text here could not follow the login or
            // recording state.
            m_tipMain.AddWindowTool(pWnd, LPSTR_TEXTCALLBACK);
        }
        if (CSkinButton* pButton = MainButtonOf(*this, spec.nId);
            pButton != nullptr && pButton->GetSafeHwnd() != nullptr)
        {
            // The start state is applied once here and not in LayoutMainWindow, so resizing does
            // not undo what the program has since enabled or shown. MAIN_START_AS_IS matches no
            // branch and leaves the button alone.
            if (spec.start == MAIN_START_DISABLED)
            {
                pButton->Enable(FALSE);
            }
            else if (spec.start == MAIN_START_HIDDEN)
            {
                pButton->Show(FALSE);
            }
            else if (spec.start == MAIN_START_SHOWN)
            {
                pButton->Show(TRUE);
            }
        }
    }
    // The slider position, this member and the mixer must start with the same volume; change the
    // three values together.
    m_nVolume = 40000;
    if (m_pMixer != nullptr)
    {
        m_pMixer->SetVolume(40000);
    }
}

// Takes the window's edges but uses only their differences, so the position on the desktop does
// not matter. The new size is stored first, and the rectangles for painting are renewed before the
// window is invalidated.
void CMainDlg::LayoutMainWindow(int nLeft, int nTop, int nRight, int nBottom)
{
    m_nWindowWidth = nRight - nLeft;
    m_nWindowHeight = nBottom - nTop;
    const int W = m_nWindowWidth;
    const int H = m_nWindowHeight;
    MainFrameRects rects;
    ComputeMainFrameRects(W, H, &rects);
    for (int i = 0; i < MAIN_FRAME_PIECES; ++i)
    {
        m_rcFrame[i] = rects.rcFrame[i];
    }
    m_rcVideoBack = rects.rcVideoBack;
    m_rcLogo = rects.rcLogo;
    if (m_hWnd != nullptr)
    {
        Invalidate(TRUE);
    }
    for (int i = 0; i < GetMainControlCount(); ++i)
    {
        const MainControlSpec& spec = GetMainControl(i);
        // Entries without this flag hang on the left and top edges, so a new size leaves their
        // rectangles unchanged and moving them would only cause repainting.
        if (spec.bMovesOnResize)
        {
            MoveControl(MainControlOf(*this, spec.nId), GetMainControlRect(spec, W, H));
        }
    }
    if (m_pVideoWnd != nullptr)
    {
        const RECT rcVideo = GetMainVideoArea(W, H);
        m_pVideoWnd->SetLayout(rcVideo.left, rcVideo.top, rcVideo.right, rcVideo.bottom, 1,
                               RGB(150, 150, 150));
    }
    m_rcInfoArea = GetMainInfoArea(H);
    if (m_hWnd != nullptr)
    {
        InvalidateRect(&m_rcInfoArea, TRUE);
    }
}

void CMainDlg::PlaceFloatingPanels()
{
    PlaceSubToolbar();
    PlacePtzPanel();
}

// The origin is computed in client coordinates and then converted, since the bar is moved in
// screen coordinates. Its own size is read back and kept.
void CMainDlg::PlaceSubToolbar()
{
    CSubToolbarDlg* pBar = m_pSubToolbar;
    if (pBar == nullptr || pBar->GetSafeHwnd() == nullptr || GetSafeHwnd() == nullptr)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    CRect rcBar;
    pBar->GetWindowRect(&rcBar);
    CPoint pt(GetSubToolbarOrigin(rcClient.Width(), rcClient.Height(), rcBar.Width()));
    ClientToScreen(&pt);
    // Moved, the bar keeps itself over the video window (its WM_WINDOWPOSCHANGING).
    pBar->MoveWindow(pt.x, pt.y, rcBar.Width(), rcBar.Height());
}

// Changes the proposed position in place, so it works only while the move is still pending, as
// during WM_WINDOWPOSCHANGING. The size is left alone. The video rectangle is copied before its
// conversion to screen coordinates, so the video window's own record stays in client coordinates.
void CMainDlg::KeepOverVideo(WINDOWPOS* pPos)
{
    if (pPos == nullptr || m_pVideoWnd == nullptr || GetSafeHwnd() == nullptr)
        return;
    CRect rcVideo(m_pVideoWnd->m_rcVideo);
    ClientToScreen(&rcVideo);
    SnapToVideoArea(rcVideo, pPos->x, pPos->y, pPos->cx, pPos->cy);
}

// Paints in layers: the logo lies over the top right frame piece and the play strip over the
// bottom left one, so both must come after the frame. Returning TRUE tells Windows that the
// background is done, which prevents the default erase from painting over it.
BOOL CMainDlg::OnEraseBkgnd(CDC* pDC)
{
    for (int i = 0; i < MAIN_FRAME_PIECES; ++i)
    {
        DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpFrame[i].GetSafeHandle()), m_rcFrame[i],
                   IsMainFramePieceStretched(i) ? TRUE : FALSE, 0);
    }
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpVideoBack.GetSafeHandle()), m_rcVideoBack, TRUE, 0);
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpLogo.GetSafeHandle()), m_rcLogo, FALSE, 0);
    const bool bRemotePlay = m_pConnection != nullptr && m_pConnection->m_bPlayOn == 1;
    // The strip belongs to playback, either from a local player or from a recorder whose play flag
    // is set. Whoever starts or ends playback must have the area repainted for it to appear or go.
    if (m_pLocalPlayer != nullptr || bRemotePlay)
    {
        DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpPlayStrip.GetSafeHandle()), m_rcInfoArea, FALSE, 0);
    }
    return TRUE;
}

void CMainDlg::OnExitSizeMove()
{
    CRect rc;
    GetWindowRect(&rc);
    // Stays empty when no monitor is recorded or the primary index is out of range;
    // ClampMainWindowRect then applies only the minimum size.
    RECT rcMonitor = {0, 0, 0, 0};
    if (m_nMonitorCount > 0 && m_nPrimaryMonitor >= 0 && m_nPrimaryMonitor < MAX_MONITORS)
    {
        rcMonitor = m_monitors[m_nPrimaryMonitor].rcMonitor;
    }
    if (ClampMainWindowRect(&rc, rcMonitor))
    {
        MoveWindow(&rc);
    }
    // Runs even when the clamp changed nothing, because the user may have resized the window
    // within the limits. The panels follow last, as their places depend on the final client size.
    LayoutMainWindow(rc.left, rc.top, rc.right, rc.bottom);
    PlaceFloatingPanels();
}

BOOL CMainDlg::OnToolTipNeedText(UINT /*nId*/, NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    NMTTDISPINFOA* pInfo = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
    // Only with this flag is idFrom a window handle, which the control id below is read from.
    // Other notifications are left to further handling by returning FALSE.
    if ((pInfo->uFlags & TTF_IDISHWND) == 0)
    {
        return FALSE;
    }
    MainTipState state;
    if (const CDvrConnection* pConn = m_pConnection)
    {
        state.bConnection = true;
        state.bLoggedIn = pConn->m_bHello == 1;
        state.bRecOn = pConn->m_bRecOn == 1;
    }
    const int nCtrlId = ::GetDlgCtrlID(reinterpret_cast<HWND>(pInfo->hdr.idFrom));
    CString strText;
    if (GetMainToolTipText(nCtrlId, state, LoadThroughMain, this, &strText))
    {
        CopyToolTipText(pInfo->szText, sizeof(pInfo->szText), strText);
    }
    return TRUE;
}

// The enumeration passes the dialog through dwData. Records are appended at m_nMonitorCount, so
// the caller must set it to 0 before a new enumeration, as OnDisplayChange does.
BOOL CALLBACK CMainDlg::MonitorEnumProc(HMONITOR hMonitor, HDC /*hdcMonitor*/, LPRECT /*lprcMonitor*/,
                                        LPARAM dwData)
{
    CMainDlg* pDlg = reinterpret_cast<CMainDlg*>(dwData);
    if (pDlg == nullptr)
    {
        return FALSE;
    }
    return RecordMonitor(pDlg->m_monitors, &pDlg->m_nMonitorCount, hMonitor);
}
