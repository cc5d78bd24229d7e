// Snapshot export: one job per saved channel picture (CSnapshotSaver), each on its own one-shot thread,
// which composes the picture with its caption (CSnapshotWnd) and writes it under the storage root's Saved
// folder as JPEG, BMP or TIFF by the local save format.
//
// Threads: the main thread creates a job and, once the job's m_bDone reads 1, calls DestroyWindow and
// deletes it (the main window's one-second sweep). The job's thread touches only the job's own copies (the
// picture, the caption, the prefix, the storage root and the drawing mode taken at creation); it clears
// m_nThreadId and then sets m_bDone as its last two steps.
#pragma once

#include "afxwin.h"

#include <atomic>
#include <string>

class CMainDlgMedia;

// Save formats (CAppState.m_nSaveFormat): 0 JPEG, 1 BMP, any other value TIFF.
enum
{
    SNAPSHOT_FORMAT_JPEG = 0,
    SNAPSHOT_FORMAT_BMP = 1,
    SNAPSHOT_FORMAT_TIFF = 2,
};
constexpr int SNAPSHOT_CAPTION_SIZE = 260;
// A snapshot name's prefix keeps at most this many characters.
constexpr int SNAPSHOT_PREFIX_MAX = 100;

class CSnapshotSaver : public CWnd
{
public:
    // Copies everything (the picture into a block of its own of nPictureSize bytes) and starts the thread.
    // bYuv: the picture is planar YUV 4:2:0 (the video window's YUV drawing mode when it was copied), else
    // bottom-up B, G, R.
    CSnapshotSaver(CMainDlgMedia* pMainDlg, int nChannel, int nWidth, int nHeight, const char* pszCaption,
                   const void* pPicture, UINT nSaveFormat, UINT nChromaOrder, const char* pszPrefix,
                   UINT nPictureSize, BYTE bYuv);
    ~CSnapshotSaver() override;
    // Waits in 100 ms steps until the thread has cleared its id, frees the picture and the thread handle.
    BOOL DestroyWindow() override;

    std::atomic<BYTE> m_bDone{0};
    // 1 when the picture's file was written; set by the thread before m_bDone.
    std::atomic<BYTE> m_bWritten{0};
    std::atomic<unsigned> m_nThreadId{0};
    CMainDlgMedia* m_pMainDlg;
    HANDLE m_hThread = nullptr;
    int m_nChannel;
    int m_nWidth;
    int m_nHeight;
    char m_szCaption[SNAPSHOT_CAPTION_SIZE] = {};
    BYTE* m_pPicture = nullptr;
    UINT m_nPictureSize = 0;
    UINT m_nSaveFormat;
    UINT m_nChromaOrder;
    CString m_strPrefix;
    BYTE m_bYuv;
    // The storage root, taken by the constructor.
    CString m_strLocation;

    // The test seam for the clock: the local time the name is made from (NULL: the system clock).
    static void (*s_pfnLocalTime)(struct tm* pTm);
};

// The thread of one job.
unsigned SnapshotThread(void* pParam);

// The name of a snapshot file without folder and extension: "<prefix>_<channel + 1 as %02d>" with a prefix,
// else "YYYYMMDDhhmmss_00<channel + 1 as %02d>" from the given local time.
CString MakeSnapshotName(const CString& strPrefix, int nChannel, const struct tm& tmLocal);
// The user's prefix made safe as part of a file name: at most SNAPSHOT_PREFIX_MAX characters (never cut
// inside a UTF-8 character), without path separators, control characters or a leading dot or dash.
CString CleanSnapshotPrefix(const char* pszText);
// The caption of a picture taken at tFrame (seconds, negative counts as 0; read as UTC) by the date format:
// 0 "YYYY-MM-DD  hh:mm:ss", 1 "MM-DD-YYYY  hh:mm:ss", 2 "DD-MM-YYYY  hh:mm:ss", other values empty.
void MakeSnapshotCaption(char* pszCaption, size_t nSize, LONG tFrame, DWORD nDateFormat);

// Exchanges bytes 0 and 2 of every 3-byte pixel.
void SwapRedBlue(BYTE* pBuffer, int nWidth, int nHeight);

// Converts one row of a bitmap of nBitsPixel (32, 24 or 16) to R, G, B (bRgbOrder) or B, G, R. 16-bit rows
// use nRgb16Format (1 5-5-5, 2 5-6-5); another 16-bit layout gives black. FALSE for another depth.
BOOL ConvertRowTo24(const BYTE* pSrc, BYTE* pDst, int nWidth, int nBitsPixel, int nRgb16Format,
                    BOOL bRgbOrder);

// The composer: turns a picture into a bitmap of the screen's format with its caption, and writes it.
class CSnapshotWnd : public CWnd
{
public:
    // pDC: the device context the memory DC and bitmaps are made compatible with (NULL: the screen's).
    explicit CSnapshotWnd(CDC* pDC);
    ~CSnapshotWnd() override;

    int m_nRgb16Format = -1;
    CDC* m_pDC;
    CFont m_fontCaption;
    int m_nFontHeight = 0;
    HDRAWDIB m_hDrawDib = nullptr;

    void DetectRgb16Format();
    void SetCaptionFont(CFont* pBase, int nPointSize, int nWeight, const char* pszFace);
    // bRgbInput 1: bottom-up B, G, R rows; 0: planar YUV 4:2:0. FALSE only for another input kind.
    // pszPath: the file's full path without its extension; the writer appends it. pbWritten (optional):
    // whether the file was written.
    BOOL ComposeFrame(const BYTE* pPicture, int nWidth, int nHeight, int bRgbInput, UINT nSaveFormat,
                      const char* pszPath, BOOL bStretch, int nOutWidth, int nOutHeight, BOOL bCaption,
                      const char* pszCaption, BOOL bCaptionTop, COLORREF crCaption, UINT nChromaOrder,
                      BOOL* pbWritten = nullptr);
    // Draws the bottom-up RGB picture (cut by the border rule) into a bitmap of the output size with the
    // caption; returns its bits (a new block, bottom row first) and description, or NULL.
    BYTE* RenderFrame(const BYTE* pRgb, int nWidth, int nHeight, BOOL bYuvInput, BOOL bStretch, int nOutWidth,
                      int nOutHeight, BOOL bCaption, const char* pszCaption, BOOL bCaptionTop,
                      COLORREF crCaption, BITMAP* pbm);
    void DrawCaption(CDC* pDC, const char* pszCaption, int nOutWidth, int nOutHeight, BOOL bCaptionTop,
                     COLORREF crCaption);
    // Each writer appends its extension, frees pBits (delete[]) and returns TRUE when the file was written.
    BOOL WriteBmp(BYTE* pBits, const BITMAP& bm, const char* pszPath);
    BOOL WriteJpeg(BYTE* pBits, const BITMAP& bm, const char* pszPath);
    BOOL WriteTiff(BYTE* pBits, const BITMAP& bm, const char* pszPath);
};

// Chooses the writer by format (1 BMP, 0 JPEG, other TIFF).
BOOL SaveSnapshot(CSnapshotWnd* pWnd, UINT nSaveFormat, BYTE* pBits, const BITMAP& bm, const char* pszPath);

// The file a snapshot may be written to: pszBase plus pszExt, or when that name is taken "<base>(2)<ext>",
// "(3)" and so on; the file is created empty and exclusively, so no existing file is ever replaced. The
// file's path as any open takes it (a storage root of the "C:\<name>" shape mapped to the folder it names),
// or "" when no name could be reserved (or the path would exceed 259 characters).
std::string ReserveSnapshotFile(const char* pszBase, const char* pszExt);
