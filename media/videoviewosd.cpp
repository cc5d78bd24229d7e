// The video window's on-screen display: channel titles cut to their cell, the two text lines, the icons of
// the channel heard, the PTZ channel, the playback speed and the watermark check, and the watermark warning.
#include "videoviewdlg.h"


#include <cstdio>
#include <cstring>

namespace
{
// Length of the text without its last character (never a part of a UTF-8 sequence left behind).
size_t WithoutLastCharacter(const char* psz, size_t nLen)
{
    if (nLen == 0)
        return 0;
    // Steps back over continuation bytes (10xxxxxx) to the byte that starts the last character.
    // For "a" followed by a two-byte character, bytes 61 C3 A9, i goes from 2 to 1 and the result
    // is 1, which leaves just the "a".
    size_t i = nLen - 1;
    while (i > 0 && ((BYTE)psz[i] & 0xC0) == 0x80)
        --i;
    return i;
}

// The longest length up to nMax that does not end inside a UTF-8 character.
size_t CharacterBoundary(const char* psz, size_t nLen, size_t nMax)
{
    if (nLen <= nMax)
        return nLen;
    // psz[nMax] is the first byte to be dropped. If it is a continuation byte, its character began
    // earlier and has to go as a whole; otherwise nMax already lies between two characters.
    size_t i = nMax;
    while (i > 0 && ((BYTE)psz[i] & 0xC0) == 0x80)
        --i;
    return i;
}

const char kEllipsis[] = "...";
} // namespace

void CVideoViewDlg::LoadOsdIcons()
{
    // The icons and the warning come from the skin's module: the main window's, else the skin module loaded
    // under its name, else the current resource module. Each is named, never tried with a load that may
    // fail.
    HINSTANCE hModule = m_pMainDlg != nullptr ? m_pMainDlg->m_hResDll : nullptr;
    if (hModule == nullptr)
        hModule = GetModuleHandle("MrecRes.dll");
    if (hModule == nullptr)
        hModule = AfxGetResourceHandle();
    zr::ResourceHandleScope scope(hModule);
    struct Range
    {
        CBitmap* pBitmaps;
        int nCount;
        UINT nFirstId;
    } ranges[] = {
        {m_bmpSpeed, 8, 1600}, {m_bmpAudio, 4, 1610},     {m_bmpPtz, 4, 1733},
        {m_bmpStep, 4, 2291},  {m_bmpWatermark, 4, 2303},
    };
    // The ids of a range are consecutive: m_bmpSpeed[0] to [7] take 1600 to 1607. A failed load
    // leaves its bitmap without a handle, and DrawIcon skips the icons that need it.
    for (const Range& r : ranges)
        for (int i = 0; i < r.nCount; ++i)
            r.pBitmaps[i].LoadBitmap(r.nFirstId + i);
    m_strWatermarkWarning.LoadString(6062);
}

// Measures the text, drops characters from its end while it is too wide, and puts an ellipsis
// after what is left. nMaxWidth bounds the text without the dots, which come on top. nSize is the
// size of the whole buffer, terminator included.
void CVideoViewDlg::CutTitleToWidth(char* pszTitle, size_t nSize, int nMaxWidth)
{
    // The ellipsis needs 4 bytes with its terminator. In a smaller buffer the loop that makes room
    // for it could not end, because a length of 0 cannot shrink further.
    if (pszTitle == nullptr || nSize < sizeof kEllipsis)
        return;
    size_t nLen = strnlen(pszTitle, nSize - 1);
    pszTitle[nLen] = 0;
    if (nLen == 0)
        return;
    // Without a window a memory DC does the measuring. The two kinds are given back differently:
    // ReleaseDC for the window's, DeleteDC for the one made here.
    HDC hdcWnd = GetSafeHwnd() != nullptr ? ::GetDC(m_hWnd) : nullptr;
    HDC hdc = hdcWnd != nullptr ? hdcWnd : CreateCompatibleDC(nullptr);
    if (hdc == nullptr)
        return;
    EnterCriticalSection(&m_csLayout);
    HGDIOBJ hOldFont = m_hFontOsd ? SelectObject(hdc, m_hFontOsd) : nullptr;
    bool bCut = false;
    SIZE sz{};
    // A failed measurement ends the loop at the length reached. A negative nMaxWidth, as from a
    // cell narrower than 95 pixels, is below any text's width, so only the ellipsis remains.
    while (nLen > 0 && GetTextExtentPoint32(hdc, pszTitle, (int)nLen, &sz) && sz.cx > nMaxWidth)
    {
        nLen = WithoutLastCharacter(pszTitle, nLen);
        bCut = true;
    }
    if (hOldFont != nullptr)
        SelectObject(hdc, hOldFont);
    LeaveCriticalSection(&m_csLayout);
    if (hdcWnd != nullptr)
        ::ReleaseDC(m_hWnd, hdcWnd);
    else
        DeleteDC(hdc);
    if (bCut)
    {
        // Room for the ellipsis inside the buffer: a title one character short of the buffer's end would
        // otherwise run past it.
        while (nLen + sizeof kEllipsis > nSize)
            nLen = WithoutLastCharacter(pszTitle, nLen);
        memcpy(pszTitle + nLen, kEllipsis, sizeof kEllipsis);
    }
}

// Puts the channel prefix in front where needed, cuts the title to the cell and stores a copy. The
// caller's buffer is changed in place and must hold OSD_LINE_SIZE bytes.
void CVideoViewDlg::SetChannelTitle(UINT nChannel, int nCellWidth, char* pszTitle, BYTE bNoPrefix)
{
    if (nChannel >= MAX_VIDEO_CHANNELS || pszTitle == nullptr)
        return;
    if (!bNoPrefix && m_pMainDlg != nullptr && m_pMainDlg->HasCameraName(nChannel))
    {
        char szOld[OSD_LINE_SIZE];
        size_t nOld = strnlen(pszTitle, OSD_LINE_SIZE - 1);
        memcpy(szOld, pszTitle, nOld);
        szOld[nOld] = 0;
        char szPrefix[16];
        int nPrefix = snprintf(szPrefix, sizeof szPrefix, "CH%u ", nChannel + 1);
        // When prefix and text together exceed the line, the text loses whole characters at its
        // end; one byte stays reserved for the terminator.
        size_t nKeep = CharacterBoundary(szOld, nOld, OSD_LINE_SIZE - 1 - (size_t)nPrefix);
        memcpy(pszTitle, szPrefix, (size_t)nPrefix);
        memcpy(pszTitle + nPrefix, szOld, nKeep);
        pszTitle[nPrefix + nKeep] = 0;
    }
    CutTitleToWidth(pszTitle, OSD_LINE_SIZE, nCellWidth - 95);
    EnterCriticalSection(&m_csLayout);
    strncpy(m_szTitle[nChannel], pszTitle, OSD_LINE_SIZE - 1);
    m_szTitle[nChannel][OSD_LINE_SIZE - 1] = 0;
    LeaveCriticalSection(&m_csLayout);
}

void CVideoViewDlg::DrawIcon(UINT nChannel, HDC hdc, CBitmap& bmMask, CBitmap& bmImage, int x, int y, int cx,
                             int srcX)
{
    if ((HBITMAP)bmMask == nullptr || (HBITMAP)bmImage == nullptr)
        return;
    HDC hdcIcon = IconDc(nChannel, hdc);
    if (hdcIcon == nullptr)
        return;
    HGDIOBJ hOld = SelectObject(hdcIcon, (HBITMAP)bmMask);
    // The AND keeps the picture where the mask is white and blackens it where the mask is black;
    // the OR then puts the image's colours into the black part. The image has to be black wherever
    // the mask is white.
    BitBlt(hdc, x, y, cx, 16, hdcIcon, srcX, 0, SRCAND);
    SelectObject(hdcIcon, (HBITMAP)bmImage);
    BitBlt(hdc, x, y, cx, 16, hdcIcon, srcX, 0, SRCPAINT);
    SelectObject(hdcIcon, hOld);
}

// The sign of nSpeed chooses the bitmap pair and its size, from 2 to 6, the number of arrows; 10
// and 11 have pairs of their own. Other values, such as 7 or -7, draw nothing.
void CVideoViewDlg::DrawSpeedMark(UINT nChannel, HDC hdc, int x, int y, int h, int nSpeed)
{
    const int ix = x + m_nSpeedMarkX;
    const int iy = m_bSpeedMarkTop ? y + 3 : y + h - 18;
    if (nSpeed == 0)
        DrawIcon(nChannel, hdc, m_bmpSpeed[0], m_bmpSpeed[1], ix, iy, 16);
    else if (nSpeed == 1)
        DrawIcon(nChannel, hdc, m_bmpSpeed[2], m_bmpSpeed[3], ix, iy, 16);
    else if (nSpeed >= 2 && nSpeed <= 6)
    {
        // One forward arrow per level, 7 pixels apart.
        for (int i = 0; i < nSpeed; ++i)
            DrawIcon(nChannel, hdc, m_bmpSpeed[2], m_bmpSpeed[3], ix + 5 + 7 * i, iy, 11, 5);
    }
    else if (nSpeed == -1)
        DrawIcon(nChannel, hdc, m_bmpSpeed[6], m_bmpSpeed[7], ix, iy, 16);
    else if (nSpeed <= -2 && nSpeed >= -6)
    {
        // For -3 the strips start at ix + 4, ix + 11 and ix + 18; each is 12 pixels wide, so
        // neighbours overlap by 5.
        for (int i = 0; i < -nSpeed; ++i)
            DrawIcon(nChannel, hdc, m_bmpSpeed[6], m_bmpSpeed[7], ix + 4 + 7 * i, iy, 12, 4);
    }
    else if (nSpeed == 10)
        DrawIcon(nChannel, hdc, m_bmpStep[0], m_bmpStep[1], ix + 4, iy, 11, 4);
    else if (nSpeed == 11)
        DrawIcon(nChannel, hdc, m_bmpStep[2], m_bmpStep[3], ix + 4, iy, 11, 4);
}

void CVideoViewDlg::DrawWatermarkWarning(UINT nChannel, HDC hdc, int x, int y, int w, int h)
{
    // Below 8 pixels w / 8 is 0, and a font height of 0 asks GDI for its default size instead of a
    // small one.
    if (m_nWatermarkState[nChannel] != 2 || w < 8)
        return;
    // The font follows the cell's width; it is made again only when that changes.
    CellCanvas& cv = m_canvas[nChannel];
    // Widths 640 to 647 all give height 80 and share one font. A font that could not be made is
    // tried again at the next call.
    if (cv.hFontWarning == nullptr || cv.nWarningHeight != w / 8)
    {
        if (cv.hFontWarning != nullptr)
            DeleteObject(cv.hFontWarning);
        LOGFONT lf{};
        lf.lfHeight = w / 8;
        lf.lfWeight = 700;
        lf.lfCharSet = DEFAULT_CHARSET;
        strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
        cv.hFontWarning = CreateFontIndirect(&lf);
        cv.nWarningHeight = w / 8;
    }
    HFONT hFont = cv.hFontWarning;
    if (hFont == nullptr)
        return;
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(255, 0, 0));
    RECT rc{x, y, x + w, y + h};
    DrawText(hdc, (LPCTSTR)m_strWatermarkWarning, m_strWatermarkWarning.GetLength(), &rc,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(hdc, hOld);
}

// Collects the modes, speed and PTZ state for one painting and renews the text layer before
// anything is drawn. The two modes are read once into r, so PaintOsd decides by the same values
// even when a mode changes in between.
CVideoViewDlg::OsdReading CVideoViewDlg::ReadOsd(UINT nChannel, int w, int h)
{
    OsdReading r;
    r.nOsdMode = m_nOsdMode;
    r.nViewMode = m_nViewMode;
    // r.nViewMode is filled in before this return, because PaintOsd decides on the watermark
    // warning by it even without texts. Mode 0 shows both lines and the icons, mode 1 only the
    // first line.
    if (nChannel >= MAX_VIDEO_CHANNELS || r.nOsdMode > 1 || m_pszOsdLine1[nChannel] == nullptr)
        return r;
    r.bTexts = true;
    {
        zr::CsLock layout(&m_csLayout);
        r.bTextLayer = UpdateOsdTextCache(nChannel, w, h, r.nOsdMode) != FALSE;
    }
    if (r.nOsdMode != 0)
        return r;
    CVideoViewCommands* pCommands = Commands();
    r.bWaveOut = pCommands != nullptr && pCommands->HasWaveOut();
    if (r.nViewMode == VIEW_LIVE)
    {
        const LinkViewState link = LinkState();
        if (link.nPtzChannel == (int)nChannel)
            r.nPtzAck = link.nPtzAck;
    }
    else if ((r.nViewMode == VIEW_REMOTE_PLAY || r.nViewMode == VIEW_LOCAL_PLAY) && w > 190)
    {
        // Without a command object the speed read last stays in m_nSpeedMark and is shown again.
        if (pCommands != nullptr)
            m_nSpeedMark = r.nViewMode == VIEW_REMOTE_PLAY ? pCommands->GetRemotePlaySpeed()
                                                           : pCommands->GetLocalShownSpeed();
        r.bSpeed = true;
        r.nSpeed = m_nSpeedMark;
    }
    return r;
}

void CVideoViewDlg::DrawOsd(UINT nChannel, HDC hdc, int x, int y, int w, int h)
{
    PaintOsd(nChannel, hdc, x, y, w, h, ReadOsd(nChannel, w, h));
}

// Draws in layers: texts, icons, then the warning on top. The warning does not depend on the OSD
// mode, so it can appear with the texts turned off.
void CVideoViewDlg::PaintOsd(UINT nChannel, HDC hdc, int x, int y, int w, int h, const OsdReading& r)
{
    if (nChannel >= MAX_VIDEO_CHANNELS)
        return;
    if (r.bTexts)
        DrawOsdTexts(nChannel, hdc, x, y, h, r);
    if (r.bTexts && r.nOsdMode == 0)
        DrawOsdIcons(nChannel, hdc, x, y, h, r);
    if (r.nViewMode == VIEW_LOCAL_PLAY)
        DrawWatermarkWarning(nChannel, hdc, x, y, w, h);
}

void CVideoViewDlg::DrawOsdIcons(UINT nChannel, HDC hdc, int x, int y, int h, const OsdReading& r)
{
    const int nAudio = m_nAudioMark[nChannel];
    if (r.bWaveOut && nAudio >= 0 && m_nAudioMarkX != 0)
    {
        const int iy = m_bAudioMarkTop ? y + 3 : y + h - 18;
        if (nAudio == 0)
            DrawIcon(nChannel, hdc, m_bmpAudio[0], m_bmpAudio[1], x + m_nAudioMarkX, iy, 16);
        else if (nAudio == 1)
            DrawIcon(nChannel, hdc, m_bmpAudio[2], m_bmpAudio[3], x + m_nAudioMarkX, iy, 16);
    }
    if (r.nPtzAck == 2)
        DrawIcon(nChannel, hdc, m_bmpPtz[0], m_bmpPtz[1], x + m_nPtzMarkX, y + h - 18, 16);
    else if (r.nPtzAck == 1)
        DrawIcon(nChannel, hdc, m_bmpPtz[2], m_bmpPtz[3], x + m_nPtzMarkX, y + h - 18, 16);
    if (r.bSpeed)
        DrawSpeedMark(nChannel, hdc, x, y, h, r.nSpeed);
    // Read once, so both branches test the same value. States 1 and 2 share an icon; state 2 also
    // brings the warning.
    const int nMark = m_nWatermarkState[nChannel];
    if (r.nViewMode == VIEW_LOCAL_PLAY && (nMark == 1 || nMark == 2))
        DrawIcon(nChannel, hdc, m_bmpWatermark[0], m_bmpWatermark[1], x + m_nWatermarkMarkX, y + h - 18, 16);
    else if (r.nViewMode == VIEW_LOCAL_PLAY && nMark == 0)
        DrawIcon(nChannel, hdc, m_bmpWatermark[2], m_bmpWatermark[3], x + m_nWatermarkMarkX, y + h - 18, 16);
}

// ---- the text lines, laid out once ------------------------------------------------------------------------

void CVideoViewDlg::DrawOsdTextsDirect(UINT nChannel, HDC hdc, int x, int y, int h, UINT nOsdMode)
{
    // The caller holds m_csLayout, which covers the font and the lines. For the cached layer x and
    // y are 0, so both ways of drawing share one layout.
    HGDIOBJ hOldFont = m_hFontOsd ? SelectObject(hdc, m_hFontOsd) : nullptr;
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, m_crOsdLine1[nChannel]);
    TextOut(hdc, x + 7, y + 3, m_pszOsdLine1[nChannel], (int)m_nOsdLen1[nChannel]);
    if (nOsdMode == 0)
    {
        SetTextColor(hdc, m_crOsdLine2[nChannel]);
        // A negative font height raises the line from the cell's bottom: with h 240 and a height
        // of -16 it starts at y + 219.
        TextOut(hdc, x + 7, y + h + m_nOsdFontHeight - 5, m_pszOsdLine2[nChannel], (int)m_nOsdLen2[nChannel]);
    }
    if (hOldFont != nullptr)
        SelectObject(hdc, hOldFont);
}

void CVideoViewDlg::DrawOsdTexts(UINT nChannel, HDC hdc, int x, int y, int h, const OsdReading& r)
{
    if (!r.bTextLayer)
    {
        zr::CsLock layout(&m_csLayout);
        DrawOsdTextsDirect(nChannel, hdc, x, y, h, r.nOsdMode);
        return;
    }
    // The text was drawn transparently on a transparent bitmap: blending it over the picture gives the
    // pixels the text drawn over the picture gives.
    const CellCanvas& cv = m_canvas[nChannel];
    const BLENDFUNCTION over{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (const RECT& part : cv.textParts)
    {
        const int cx = part.right - part.left, cy = part.bottom - part.top;
        AlphaBlend(hdc, x + part.left, y + part.top, cx, cy, cv.hdcText, part.left, part.top, cx, cy, over);
    }
}

namespace
{
// The parts of a w x h top-down bitmap of premultiplied pixels that are not transparent: one rectangle per
// run of rows with something in them, as wide as what those rows hold.
void FindCoveredParts(const DWORD* pBits, int w, int h, std::vector<RECT>& parts)
{
    parts.clear();
    RECT run{};
    bool bInRun = false;
    // The loop runs one row past the bitmap: row h counts as empty and closes a run that reaches
    // the last real row.
    for (int y = 0; y <= h; ++y)
    {
        int left = w, right = -1;
        if (y < h)
        {
            const DWORD* row = pBits + (size_t)y * w;
            for (int x = 0; x < w; ++x)
                if (row[x] != 0)
                {
                    left = x < left ? x : left;
                    right = x;
                }
        }
        if (right >= 0)
        {
            if (!bInRun)
                run = RECT{left, y, right + 1, y + 1};
            // Right and bottom are exclusive. Row 3 filled from column 10 to 20 and row 4 from 8
            // to 15, with row 5 empty, give the one rectangle 8, 3, 21, 5.
            run.left = left < run.left ? left : run.left;
            run.right = right + 1 > run.right ? right + 1 : run.right;
            run.bottom = y + 1;
            bInRun = true;
        }
        else if (bInRun)
        {
            parts.push_back(run);
            bInRun = false;
        }
    }
}
} // namespace

// Returns TRUE when the cell's bitmap holds the current lines, either because the key still
// matches or after drawing them anew. The caller holds m_csLayout and has checked that the first
// line exists.
BOOL CVideoViewDlg::UpdateOsdTextCache(UINT nChannel, int w, int h, UINT nOsdMode)
{
    CellCanvas& cv = m_canvas[nChannel];
    OsdTextKey& key = cv.key;
    // Mode 1 does not draw the second line; with length 0 in the key, a new text there causes no
    // redraw.
    const UINT nLen2 = nOsdMode == 0 ? m_nOsdLen2[nChannel] : 0;
    if (cv.bTextValid && key.w == w && key.h == h && key.nOsdMode == nOsdMode && key.hFont == m_hFontOsd &&
        key.nFontHeight == m_nOsdFontHeight && key.cr1 == m_crOsdLine1[nChannel] &&
        key.cr2 == m_crOsdLine2[nChannel] &&
        key.line1.compare(0, std::string::npos, m_pszOsdLine1[nChannel], m_nOsdLen1[nChannel]) == 0 &&
        key.line2.compare(0, std::string::npos, m_pszOsdLine2[nChannel], nLen2) == 0)
        return TRUE;
    // Cleared before anything can fail, so a return of FALSE leaves the layer marked invalid and
    // the next call tries again.
    cv.bTextValid = false;
    if (w <= 0 || h <= 0)
        return FALSE;
    // The bitmap fits one size only. GDI does not delete a bitmap that is selected into a DC, so
    // the original one goes back in first.
    if (cv.hbmText != nullptr && (key.w != w || key.h != h))
    {
        SelectObject(cv.hdcText, cv.hOldText);
        DeleteObject(cv.hbmText);
        cv.hbmText = nullptr;
    }
    if (cv.hdcText == nullptr && (cv.hdcText = CreateCompatibleDC(nullptr)) == nullptr)
        return FALSE;
    if (cv.hbmText == nullptr)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // A negative height makes row 0 the top one, as FindCoveredParts expects; at 32 bits a row
        // has no padding, so row y starts at pixel y * w.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* pBits = nullptr;
        cv.hbmText = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pBits, nullptr, 0);
        if (cv.hbmText == nullptr)
            return FALSE;
        cv.hOldText = SelectObject(cv.hdcText, cv.hbmText);
        cv.pTextBits = static_cast<DWORD*>(pBits);
    }
    else
    {
        memset(cv.pTextBits, 0, (size_t)w * h * 4);
    }
    key.w = w;
    key.h = h;
    key.nOsdMode = nOsdMode;
    key.hFont = m_hFontOsd;
    key.nFontHeight = m_nOsdFontHeight;
    key.cr1 = m_crOsdLine1[nChannel];
    key.cr2 = m_crOsdLine2[nChannel];
    key.line1.assign(m_pszOsdLine1[nChannel], m_nOsdLen1[nChannel]);
    key.line2.assign(m_pszOsdLine2[nChannel], nLen2);
    DrawOsdTextsDirect(nChannel, cv.hdcText, 0, 0, h, nOsdMode);
    FindCoveredParts(cv.pTextBits, w, h, cv.textParts);
    cv.bTextValid = true;
    return TRUE;
}
