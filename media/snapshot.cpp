// Snapshot jobs and their thread: copies of a channel picture composed with a caption and written as JPEG,
// BMP or TIFF under the storage root's Saved folder.
#include "snapshot.h"

#include "mediahost.h"
#include "videoviewdlg.h"
#include "yuv.h"

#include "afxpicture.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
constexpr size_t kMaxPathChars = 259;
constexpr COLORREF kCaptionColour = RGB(0, 255, 255);
// Pictures of this many rows or fewer are saved at 800 x 600.
constexpr int kStretchRowsMax = 600;
constexpr int kStretchWidth = 800;
constexpr int kStretchHeight = 600;

// Fills the caller's structure through localtime_r, not a static one, so job threads running at
// the same time do not overwrite each other's time.
void SystemLocalTime(struct tm* pTm)
{
    const time_t now = time(nullptr);
    localtime_r(&now, pTm);
}

// Copies at most nSize - 1 bytes and a zero, never ending inside a UTF-8 character.
void CopyText(char* pszDst, size_t nSize, const char* pszSrc)
{
    // The terminating zero comes from this fill, since the copy below moves only the text bytes.
    // The zero-size test must come before nSize - 1, which would wrap.
    std::memset(pszDst, 0, nSize);
    if (pszSrc == nullptr || nSize == 0)
        return;
    size_t n = strnlen(pszSrc, nSize - 1);
    // Here the text may have been cut. Byte n is the first one left out; while it is a
    // continuation byte, n moves back to the character's lead byte. With nSize 5 and "abc"
    // followed by C3 A9, n goes from 4 to 3 and "abc" is kept. A text that fits exactly has its
    // zero at n and loses nothing.
    if (n == nSize - 1)
        while (n > 0 && (static_cast<unsigned char>(pszSrc[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(pszDst, pszSrc, n);
}
} // namespace

// The job threads read this plain pointer without a lock, so set it before a job is created.
void (*CSnapshotSaver::s_pfnLocalTime)(struct tm* pTm) = nullptr;

// ---- names and captions ----

CString MakeSnapshotName(const CString& strPrefix, int nChannel, const struct tm& t)
{
    // Channels are numbered from 1 in the name: prefix "Gate" and channel 0 give "Gate_01";
    // without a prefix, channel 4 at 14:07:09 on 5 March 2024 gives "20240305140709_0005". The
    // name need not be unique; ReserveSnapshotFile settles clashes.
    CString name;
    if (!strPrefix.IsEmpty())
        name.Format("%s_%02d", (LPCSTR)strPrefix, nChannel + 1);
    else
        name.Format("%04d%02d%02d%02d%02d%02d_00%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                    t.tm_min, t.tm_sec, nChannel + 1);
    return name;
}

CString CleanSnapshotPrefix(const char* pszText)
{
    // The limit counts characters, not bytes, so 100 characters can take up to 400 bytes. The
    // length of the whole path is checked later, in RunSnapshotJob.
    std::string out;
    int nChars = 0;
    for (const char* p = pszText ? pszText : ""; *p != '\0' && nChars < SNAPSHOT_PREFIX_MAX;)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        // The lead byte tells the UTF-8 length: 0xE2 >> 4 is 14, so three bytes. A byte of 0x80 or
        // more that is no valid lead counts as one byte and becomes an underscore below.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (strnlen(p, len) < len)
            break; // a character cut at the end of the text
        if (len == 1)
            out += (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c >= 0x80) ? '_' : char(c);
        else
            out.append(p, len);
        p += len;
        ++nChars;
    }
    // Only the first character is replaced: "..a" becomes "_.a".
    if (!out.empty() && (out[0] == '.' || out[0] == '-'))
        out[0] = '_';
    return CString(out.c_str());
}

void MakeSnapshotCaption(char* pszCaption, size_t nSize, LONG tFrame, DWORD nDateFormat)
{
    // Clearing first leaves an empty caption for a date format that no case handles.
    std::memset(pszCaption, 0, nSize);
    const time_t t = tFrame < 0 ? 0 : time_t(tFrame);
    struct tm u;
    // No time zone is applied: tFrame 0 shows as 1970-01-01  00:00:00 whatever the machine's zone.
    gmtime_r(&t, &u);
    const int year = u.tm_year + 1900, month = u.tm_mon + 1;
    switch (nDateFormat)
    {
    case 0:
        snprintf(pszCaption, nSize, "%04d-%02d-%02d  %02d:%02d:%02d", year, month, u.tm_mday, u.tm_hour, u.tm_min,
                 u.tm_sec);
        break;
    case 1:
        snprintf(pszCaption, nSize, "%02d-%02d-%04d  %02d:%02d:%02d", month, u.tm_mday, year, u.tm_hour, u.tm_min,
                 u.tm_sec);
        break;
    case 2:
        snprintf(pszCaption, nSize, "%02d-%02d-%04d  %02d:%02d:%02d", u.tm_mday, month, year, u.tm_hour, u.tm_min,
                 u.tm_sec);
        break;
    default:
        break;
    }
}

// Tries the plain name, then "(2)" up to "(999)", and gives up with "" after that. The length
// limit applies to the path before MapWindowsPath changes it.
std::string ReserveSnapshotFile(const char* pszBase, const char* pszExt)
{
    for (int n = 1; n < 1000; ++n)
    {
        char suffix[16] = "";
        if (n > 1)
            snprintf(suffix, sizeof(suffix), "(%d)", n);
        const std::string path = std::string(pszBase) + suffix + pszExt;
        if (path.size() > kMaxPathChars)
            return std::string();
        // CREATE_NEW tests for the name and takes it in one step, so two jobs that made the same
        // name in the same second still get different files.
        HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
        {
            // The handle was opened without sharing, so it must be closed before a writer can open
            // the file again.
            CloseHandle(h);
            // The writers open it again with the C library and libjpeg or libtiff, which take no storage root
            // of the "C:\..." shape: they get the file's own path.
            return MapWindowsPath(path.c_str());
        }
        // Only a taken name is worth another number. An error such as a missing folder would come
        // back for each suffix, so the search ends here.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return std::string();
    }
    return std::string();
}

// ---- pixels ----

void SwapRedBlue(BYTE* pBuffer, int nWidth, int nHeight)
{
    // The buffer must hold nWidth * nHeight * 3 bytes with no padding between rows; the loop runs
    // over it as one block.
    if (pBuffer == nullptr || nWidth <= 0 || nHeight <= 0)
        return;
    const size_t n = size_t(nWidth) * size_t(nHeight);
    for (size_t i = 0; i < n; ++i)
    {
        const BYTE b = pBuffer[3 * i];
        pBuffer[3 * i] = pBuffer[3 * i + 2];
        pBuffer[3 * i + 2] = b;
    }
}

// pDst needs room for nWidth * 3 bytes. An unsupported depth returns before anything is written.
BOOL ConvertRowTo24(const BYTE* pSrc, BYTE* pDst, int nWidth, int nBitsPixel, int nRgb16Format, BOOL bRgbOrder)
{
    if (nBitsPixel != 32 && nBitsPixel != 24 && nBitsPixel != 16)
        return FALSE;
    for (int x = 0; x < nWidth; ++x, pDst += 3)
    {
        BYTE b = 0, g = 0, r = 0;
        if (nBitsPixel == 16)
        {
            const unsigned v = unsigned(pSrc[2 * x]) | (unsigned(pSrc[2 * x + 1]) << 8);
            // 5-5-5: each 5-bit part is multiplied by 8, so white (0x7FFF) becomes 248, 248, 248,
            // not 255.
            if (nRgb16Format == 1)
            {
                b = BYTE((v & 31) * 8);
                g = BYTE(((v >> 5) & 31) * 8);
                r = BYTE(((v >> 10) & 31) * 8);
            }
            else if (nRgb16Format == 2)
            {
                // 5-6-5: green has six bits and is multiplied by 4. White (0xFFFF) gives blue 248,
                // green 252, red 248; 0xF800 gives red 248 alone.
                b = BYTE((v & 31) * 8);
                g = BYTE(((v >> 5) & 63) * 4);
                r = BYTE(((v >> 11) & 31) * 8);
            }
        }
        else
        {
            // The source bytes are B, G, R; at 32 bits the fourth byte is skipped.
            const BYTE* p = pSrc + size_t(x) * size_t(nBitsPixel / 8);
            b = p[0];
            g = p[1];
            r = p[2];
        }
        pDst[0] = bRgbOrder ? r : b;
        pDst[1] = g;
        pDst[2] = bRgbOrder ? b : r;
    }
    return TRUE;
}

// ---- the job ----

CSnapshotSaver::CSnapshotSaver(CMainDlgMedia* pMainDlg, int nChannel, int nWidth, int nHeight,
                               const char* pszCaption, const void* pPicture, UINT nSaveFormat, UINT nChromaOrder,
                               const char* pszPrefix, UINT nPictureSize, BYTE bYuv)
    : m_pMainDlg(pMainDlg), m_nChannel(nChannel), m_nWidth(nWidth), m_nHeight(nHeight),
      m_nSaveFormat(nSaveFormat), m_nChromaOrder(nChromaOrder), m_strPrefix(CleanSnapshotPrefix(pszPrefix)),
      m_bYuv(bYuv)
{
    // Everything the thread reads must be in place before _beginthreadex below, because the thread
    // may start at once.
    CopyText(m_szCaption, sizeof(m_szCaption), pszCaption);
    if (pPicture != nullptr && nPictureSize > 0)
    {
        // When the block can't be allocated, the picture stays null and its size 0. The thread
        // still runs, PictureFits turns the job down, and the sweep counts it as not written.
        m_pPicture = new (std::nothrow) BYTE[nPictureSize];
        if (m_pPicture != nullptr)
        {
            std::memcpy(m_pPicture, pPicture, nPictureSize);
            m_nPictureSize = nPictureSize;
        }
    }
    if (pMainDlg != nullptr)
        m_strLocation = pMainDlg->m_strLocation;
    // The object itself is the thread's parameter, so it must outlive the thread; DestroyWindow
    // waits for that.
    const uintptr_t h = _beginthreadex(nullptr, 0, SnapshotThread, this, 0, &m_nThreadId);
    if (h == 0)
    {
        // Without a thread nobody else would set m_bDone. Marking the job done lets the sweep
        // retire it, and the zero id keeps DestroyWindow from waiting.
        m_nThreadId = 0;
        m_bDone = 1;
        return;
    }
    m_hThread = reinterpret_cast<HANDLE>(h);
}

CSnapshotSaver::~CSnapshotSaver()
{
    // After an earlier DestroyWindow the id is 0 and the picture null, so deleting a swept job
    // neither waits nor frees twice. For a job still running, this is where the caller blocks.
    if (m_nThreadId.load() != 0 || m_pPicture != nullptr)
        DestroyWindow();
}

BOOL CSnapshotSaver::DestroyWindow()
{
    // The thread reads m_pPicture until its job is over, so the wait must come before the delete.
    // It has no time limit.
    while (m_nThreadId.load() != 0)
        Sleep(100);
    delete[] m_pPicture;
    m_pPicture = nullptr;
    // The thread still writes m_bDone after clearing its id. Waiting on the handle gives that last
    // write up to a second to finish before the caller deletes the object.
    if (m_hThread != nullptr)
    {
        // The id reads 0: the thread is only returning.
        WaitForSingleObject(m_hThread, 1000);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    return CWnd::DestroyWindow();
}

namespace
{
// The picture's size as saved: 800 x 600 for pictures of up to 600 rows, else the part of the picture that
// is shown (without the 32 columns a YUV picture is stored wider, without the rows never shown).
void OutputSize(const CSnapshotSaver& job, int* pnWidth, int* pnHeight)
{
    // Only the height decides. A 704 x 576 picture is saved at 800 x 600, while a YUV picture
    // stored 1952 wide with 1080 rows is saved 1920 wide, less the dropped rows.
    if (job.m_nHeight <= kStretchRowsMax)
    {
        *pnWidth = kStretchWidth;
        *pnHeight = kStretchHeight;
        return;
    }
    *pnWidth = job.m_bYuv ? job.m_nWidth - 32 : job.m_nWidth;
    *pnHeight = job.m_nHeight - int(CVideoViewDlg::DroppedRows(UINT(job.m_nWidth), UINT(job.m_nHeight), job.m_bYuv));
}

// The picture is whole: its size fits the bytes copied.
bool PictureFits(const CSnapshotSaver& job)
{
    // The lower limits keep the source rectangle in RenderFrame positive after its border and the
    // 32 extra columns are taken off: 65 columns leave 22, and 33 rows leave at least 13. The
    // upper limits bound the sizes computed from the picture.
    if (job.m_pPicture == nullptr || job.m_nWidth <= 64 || job.m_nHeight <= 32 || job.m_nWidth > 8192 ||
        job.m_nHeight > 8192)
        return false;
    const size_t pixels = size_t(job.m_nWidth) * size_t(job.m_nHeight);
    // YUV 4:2:0 needs one and a half bytes per pixel, B, G, R three: 704 x 576 takes 608256 or
    // 1216512 bytes. Spare bytes at the end are accepted.
    const size_t need = job.m_bYuv ? pixels * 3 / 2 : pixels * 3;
    return need <= job.m_nPictureSize;
}

void RunSnapshotJob(CSnapshotSaver* job)
{
    // Each early return leaves m_bWritten at 0, which the sweep counts as a picture not written.
    if (!PictureFits(*job))
        return;
    struct tm now = {};
    (CSnapshotSaver::s_pfnLocalTime ? CSnapshotSaver::s_pfnLocalTime : SystemLocalTime)(&now);
    const CString name = MakeSnapshotName(job->m_strPrefix, job->m_nChannel, now);
    // The 8 characters kept free below cover an extension and a number up to "(99)";
    // ReserveSnapshotFile checks the complete path again.
    const std::string base = std::string((LPCSTR)job->m_strLocation) + "/Saved/" + (LPCSTR)name;
    // The extension and a possible "(n)" must still fit.
    if (base.size() + 8 > kMaxPathChars)
        return;
    int outW = 0, outH = 0;
    OutputSize(*job, &outW, &outH);
    // The composer lives on the job's thread and has its own font and DrawDib handle, so jobs
    // share no drawing state.
    CSnapshotWnd composer(nullptr);
    // Must come before ComposeFrame: DrawCaption takes both the font and its height from here.
    composer.SetCaptionFont(nullptr, 16, 400, "Arial");
    BOOL bWritten = FALSE;
    // ComposeFrame's return value speaks only of the input kind, so the outcome comes back through
    // bWritten. The FALSE before the colour puts the caption at the bottom.
    composer.ComposeFrame(job->m_pPicture, job->m_nWidth, job->m_nHeight, job->m_bYuv ? 0 : 1,
                          job->m_nSaveFormat, base.c_str(), TRUE, outW, outH, TRUE, job->m_szCaption, FALSE,
                          kCaptionColour, job->m_nChromaOrder, &bWritten);
    // Stored before SnapshotThread sets m_bDone, because the sweep reads it once m_bDone is 1.
    job->m_bWritten = bWritten ? 1 : 0;
}
} // namespace

unsigned SnapshotThread(void* pParam)
{
    auto* job = static_cast<CSnapshotSaver*>(pParam);
    RunSnapshotJob(job);
    // Cleared before m_bDone is set, so the sweep's DestroyWindow finds 0 and skips its 100 ms
    // sleeps.
    job->m_nThreadId = 0;
    // From here on the main thread may delete the job, so nothing after this line may use it.
    job->m_bDone = 1;
    return 0;
}

// ---- the composer ----

CSnapshotWnd::CSnapshotWnd(CDC* pDC) : m_pDC(pDC)
{
    // Opened before the detection, which draws its white test bitmap through this handle.
    m_hDrawDib = DrawDibOpen();
    DetectRgb16Format();
}

CSnapshotWnd::~CSnapshotWnd()
{
    if (m_hDrawDib != nullptr)
        DrawDibClose(m_hDrawDib);
    m_fontCaption.DeleteObject();
}

void CSnapshotWnd::DetectRgb16Format()
{
    // Stays -1 when the device is not 16-bit or no memory DC can be made. Rows of 24 or 32 bits
    // never use the value.
    m_nRgb16Format = -1;
    HDC hdcRef = m_pDC != nullptr ? m_pDC->GetSafeHdc() : nullptr;
    HDC hdc = CreateCompatibleDC(hdcRef);
    if (hdc == nullptr)
        return;
    if (GetDeviceCaps(hdc, BITSPIXEL) != 16)
    {
        DeleteDC(hdc);
        return;
    }
    // Pure white through the screen's format tells its 16-bit layout.
    HBITMAP hbm = CreateCompatibleBitmap(hdcRef != nullptr ? hdcRef : hdc, 10, 10);
    HGDIOBJ old = SelectObject(hdc, hbm);
    std::vector<BYTE> white(10 * 10 * 3, 0xFF);
    BITMAPINFOHEADER bih = {sizeof(BITMAPINFOHEADER), 10, 10, 1, 24, BI_RGB, 300, 0, 0, 0, 0};
    DrawDibDraw(m_hDrawDib, hdc, 0, 0, 10, 10, &bih, white.data(), 0, 0, 10, 10, 0);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(hdc, old);
    BITMAP bm{};
    GetObject(hbm, sizeof(bm), &bm);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 10;
    bi.bmiHeader.biHeight = 10;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = WORD(bm.bmBitsPixel * bm.bmPlanes);
    std::vector<BYTE> bits(size_t(bm.bmWidthBytes > 0 ? bm.bmWidthBytes : 40) * 10 + 64);
    const unsigned v = GetDIBits(hdc, hbm, 0, 10, bits.data(), &bi, DIB_RGB_COLORS) > 0
                           ? unsigned(bits[0]) | (unsigned(bits[1]) << 8)
                           : 0;
    // White sets each bit the format uses: fifteen bits (0x7FFF) mean 5-5-5, sixteen (0xFFFF) mean
    // 5-6-5. Another value, or the 0 of a failed read, gives 0, which ConvertRowTo24 turns into
    // black.
    m_nRgb16Format = v == 0x7FFF ? 1 : v == 0xFFFF ? 2 : 0;
    DeleteObject(hbm);
    DeleteDC(hdc);
}

void CSnapshotWnd::SetCaptionFont(CFont* pBase, int nPointSize, int nWeight, const char* pszFace)
{
    // Frees the font of an earlier call, so the method can be called again.
    m_fontCaption.DeleteObject();
    LOGFONT lf{};
    // The base font supplies the attributes not set below, such as italic or character set;
    // without one they stay zero.
    if (pBase != nullptr && pBase->GetSafeHandle() != nullptr)
        pBase->GetLogFont(&lf);
    // Negative, so GDI takes it as character height, not cell height. 16 points give -(21.28 +
    // 0.5) = -21.78, which the cast cuts to -21.
    lf.lfHeight = LONG(-(nPointSize * 1.33 + 0.5));
    lf.lfWeight = nWeight;
    CopyText(lf.lfFaceName, sizeof(lf.lfFaceName), pszFace);
    m_fontCaption.CreateFontIndirect(&lf);
    // The sign is kept on purpose of the arithmetic in DrawCaption, which adds this value to
    // subtract the height.
    m_nFontHeight = lf.lfHeight;
}

BOOL CSnapshotWnd::ComposeFrame(const BYTE* pPicture, int nWidth, int nHeight, int bRgbInput, UINT nSaveFormat,
                                const char* pszPath, BOOL bStretch, int nOutWidth, int nOutHeight, BOOL bCaption,
                                const char* pszCaption, BOOL bCaptionTop, COLORREF crCaption, UINT nChromaOrder,
                                BOOL* pbWritten)
{
    // Set first, so each early exit below reports an unwritten file even where the method returns
    // TRUE.
    if (pbWritten != nullptr)
        *pbWritten = FALSE;
    if (bRgbInput != 0 && bRgbInput != 1)
        return FALSE;
    if (pPicture == nullptr || nWidth <= 0 || nHeight <= 0)
        return TRUE;
    // No buffer size is passed in, so the caller must make sure the picture holds what its width
    // and height call for, as PictureFits does for the jobs.
    const size_t rgbSize = size_t(nWidth) * size_t(nHeight) * 3;
    std::unique_ptr<BYTE[]> rgb(new (std::nothrow) BYTE[rgbSize]);
    if (!rgb)
        return TRUE;
    if (bRgbInput == 1)
        std::memcpy(rgb.get(), pPicture, rgbSize);
    else
    {
        // The planes lie one after another, each chroma plane a quarter of the luma size. For 704
        // x 576 the first chroma plane starts at byte 405504 and the second at 506880.
        const BYTE* y = pPicture;
        const BYTE* c1 = y + size_t(nWidth) * size_t(nHeight);
        const BYTE* c2 = c1 + size_t(nWidth) * size_t(nHeight) / 4;
        // Chroma order 1 means the two chroma planes are stored the other way round, so only the
        // pointers are exchanged.
        if (nChromaOrder == 1)
            std::swap(c1, c2);
        // A negative height reads the planes from the bottom: the rows come out bottom-up.
        Yuv420ToRgbMmx(rgb.get(), UINT(nWidth), y, c1, c2, UINT(nWidth), UINT(nWidth / 2), UINT(nWidth), -nHeight);
    }
    BITMAP bm{};
    BYTE* pBits = RenderFrame(rgb.get(), nWidth, nHeight, bRgbInput == 0, bStretch, nOutWidth, nOutHeight, bCaption,
                              pszCaption, bCaptionTop, crCaption, &bm);
    if (pBits == nullptr)
        return TRUE;
    // Ownership of pBits passes to the writer, which frees it whether it succeeds or not; it must
    // not be used after this.
    const BOOL bWritten = SaveSnapshot(this, nSaveFormat, pBits, bm, pszPath);
    if (pbWritten != nullptr)
        *pbWritten = bWritten;
    return TRUE;
}

BYTE* CSnapshotWnd::RenderFrame(const BYTE* pRgb, int nWidth, int nHeight, BOOL bYuvInput, BOOL bStretch,
                                int nOutWidth, int nOutHeight, BOOL bCaption, const char* pszCaption,
                                BOOL bCaptionTop, COLORREF crCaption, BITMAP* pbm)
{
    // Without bStretch the output takes the picture's full size and nOutWidth and nOutHeight are
    // ignored.
    const int outW = bStretch ? nOutWidth : nWidth;
    const int outH = bStretch ? nOutHeight : nHeight;
    if (outW <= 0 || outH <= 0)
        return nullptr;
    HDC hdcRef = m_pDC != nullptr ? m_pDC->GetSafeHdc() : nullptr;
    CDC memDC;
    if (!memDC.Attach(CreateCompatibleDC(hdcRef)))
        return nullptr;
    // A bitmap in the screen's format (the reference DC's, or a 32-bit one for the screen).
    CBitmap bitmap;
    if (hdcRef != nullptr)
        bitmap.CreateCompatibleBitmap(m_pDC, outW, outH);
    else
        bitmap.Attach(CreateBitmap(outW, outH, 1, 32, nullptr));
    if (bitmap.GetSafeHandle() == nullptr)
        return nullptr;
    CBitmap* pOld = memDC.SelectObject(&bitmap);

    // The positive height marks the rows as bottom-up, which is how ComposeFrame delivers both
    // input kinds.
    BITMAPINFOHEADER bih = {sizeof(BITMAPINFOHEADER), nWidth, nHeight, 1, 24, BI_RGB,
                            DWORD(size_t(nWidth) * size_t(nHeight) * 3), 0, 0, 0, 0};
    // The picture without its border; a YUV picture also without the 32 columns it is stored wider.
    const int c = bYuvInput ? 32 : 0;
    // Wider pictures lose a thicker border. A B, G, R picture of 704 x 576 gives a source of 682 x
    // 556 starting at 12, 12; the same picture as YUV, stored 736 wide, gives 682 x 556 too.
    const bool bSmall = nWidth <= 700;
    const int x0 = bSmall ? 6 : 12, y0 = x0;
    const int srcW = nWidth - (bSmall ? 11 : 22) - c, srcH = nHeight - (bSmall ? 10 : 20);
    if (srcW > 0 && srcH > 0)
        DrawDibDraw(m_hDrawDib, memDC.GetSafeHdc(), 0, 0, outW, outH, &bih, const_cast<BYTE*>(pRgb), x0, y0, srcW,
                    srcH, 0);
    // Drawn after the picture, which would otherwise cover it.
    if (bCaption)
        DrawCaption(&memDC, pszCaption, outW, outH, bCaptionTop, crCaption);
    // The bitmap must be out of the DC before GetDIBits reads it below and before it is destroyed.
    memDC.SelectObject(pOld);

    BITMAP bm{};
    bitmap.GetObject(sizeof(bm), &bm);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = WORD(bm.bmBitsPixel * bm.bmPlanes);
    // DIB rows are rounded up to 4 bytes: 800 pixels at 32 bits take 3200 bytes, 801 pixels at 16
    // bits take 1604 rather than 1602.
    const size_t rowBytes = ((size_t(bm.bmWidth) * bi.bmiHeader.biBitCount + 31) / 32) * 4;
    // Replaces GDI's own row size, which is rounded to 2 bytes only. The writers step from row to
    // row by this value.
    bm.bmWidthBytes = LONG(rowBytes);
    BYTE* pBits = new (std::nothrow) BYTE[rowBytes * size_t(bm.bmHeight)];
    if (pBits == nullptr)
        return nullptr;
    // Fewer rows than asked for counts as failure; the block is freed here because no writer will
    // receive it.
    if (GetDIBits(memDC.GetSafeHdc(), HBITMAP(bitmap.GetSafeHandle()), 0, UINT(bm.bmHeight), pBits, &bi,
                  DIB_RGB_COLORS) != bm.bmHeight)
    {
        delete[] pBits;
        return nullptr;
    }
    *pbm = bm;
    return pBits;
}

void CSnapshotWnd::DrawCaption(CDC* pDC, const char* pszCaption, int nOutWidth, int nOutHeight, BOOL bCaptionTop,
                               COLORREF crCaption)
{
    if (pszCaption == nullptr)
        return;
    // len counts bytes and is capped at 259, the longest text a job's caption can hold.
    const int len = int(strnlen(pszCaption, SNAPSHOT_CAPTION_SIZE - 1));
    CFont* pOld = pDC->SelectObject(&m_fontCaption);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(crCaption);
    // m_nFontHeight is negative: with 600 rows and -21 the bottom caption starts at 569.
    const int y = bCaptionTop ? 3 : nOutHeight + m_nFontHeight - 10;
    // Centres the text by taking half the font height as the width of one character. For 20
    // characters, -21 and a width of 800: (800 - 210) / 2 = 295.
    const int x = (nOutWidth + (len * m_nFontHeight) / 2) / 2;
    pDC->TextOut(x, y, pszCaption, len);
    // The caption font must not stay selected, since the composer deletes it later.
    pDC->SelectObject(pOld);
}

BOOL SaveSnapshot(CSnapshotWnd* pWnd, UINT nSaveFormat, BYTE* pBits, const BITMAP& bm, const char* pszPath)
{
    if (nSaveFormat == SNAPSHOT_FORMAT_BMP)
        return pWnd->WriteBmp(pBits, bm, pszPath);
    if (nSaveFormat == SNAPSHOT_FORMAT_JPEG)
        return pWnd->WriteJpeg(pBits, bm, pszPath);
    return pWnd->WriteTiff(pBits, bm, pszPath);
}

// ---- the main window's jobs ----

void CMainDlgMedia::AddSnapshotJob(int nChannel, CSnapshotSaver* pJob)
{
    // From here the main window owns the job and deletes it in a sweep or in DeleteSnapshotJobs.
    if (pJob == nullptr)
        return;
    // A channel without a slot still has a running thread, so its job goes on the retired list,
    // where the sweep finds it.
    if (nChannel < 0 || nChannel >= MAX_VIDEO_CHANNELS)
    {
        m_pRetiredSnapshotJobs.push_back(pJob);
        return;
    }
    // The channel's earlier job may still be writing. Moving it to the retired list avoids waiting
    // for it on the calling thread.
    if (m_pSnapshotJob[nChannel] != nullptr)
        m_pRetiredSnapshotJobs.push_back(m_pSnapshotJob[nChannel]);
    m_pSnapshotJob[nChannel] = pJob;
}

namespace
{
// Ends a finished job; counts it when its picture was not written.
void RetireSnapshotJob(CSnapshotSaver* pJob, int& nNotWritten)
{
    // Read before the delete below. As m_bDone is already 1, the thread id is 0 and DestroyWindow
    // does not sleep.
    if (pJob->m_bWritten.load() == 0)
        ++nNotWritten;
    pJob->DestroyWindow();
    delete pJob;
}
} // namespace

// TRUE means that no job is left in the slots or on the retired list. Unfinished jobs are passed
// over, so a sweep does not wait for them.
BOOL CMainDlgMedia::SweepSnapshotJobs()
{
    BOOL bEmpty = TRUE;
    // Taken by reference, so that setting pJob to null empties the slot itself.
    for (CSnapshotSaver*& pJob : m_pSnapshotJob)
    {
        if (pJob != nullptr && pJob->m_bDone.load() == 1)
        {
            RetireSnapshotJob(pJob, m_nSnapshotsNotWritten);
            pJob = nullptr;
        }
        if (pJob != nullptr)
            bEmpty = FALSE;
    }
    for (auto it = m_pRetiredSnapshotJobs.begin(); it != m_pRetiredSnapshotJobs.end();)
    {
        if ((*it)->m_bDone.load() == 1)
        {
            RetireSnapshotJob(*it, m_nSnapshotsNotWritten);
            // erase returns the following element, so the iterator advances only in the other
            // branch.
            it = m_pRetiredSnapshotJobs.erase(it);
        }
        else
        {
            bEmpty = FALSE;
            ++it;
        }
    }
    return bEmpty;
}

// Unlike the sweep, this blocks until each thread has ended; running jobs still finish their
// files. Jobs deleted here are not added to m_nSnapshotsNotWritten.
void CMainDlgMedia::DeleteSnapshotJobs()
{
    for (CSnapshotSaver*& pJob : m_pSnapshotJob)
    {
        delete pJob; // the destructor waits for the thread
        pJob = nullptr;
    }
    for (CSnapshotSaver* pJob : m_pRetiredSnapshotJobs)
        delete pJob;
    m_pRetiredSnapshotJobs.clear();
}
