// The viewers of saved pictures: the picture control that loads a BMP, JPEG or TIFF file into a bitmap
// (CPreviewStatic), the modal viewer sized to the picture (CPictureViewDlg) and the file-open dialog on the
// Saved folder (CPreviewFileDlg).
//
// Picture files are outside input: a file that cannot be read, a damaged or oversized picture and any other
// kind of file give no picture. Files larger than PICTURE_FILE_MAX are not read.
#pragma once

#include "afxpicture.h"
#include "afxwin.h"

class CMainDlgMedia;

#define IDD_PICTURE_VIEW 106
#define IDD_PREVIEW_FILE 102
constexpr DWORD PICTURE_FILE_MAX = 256u * 1024 * 1024;

class CPreviewStatic : public CStatic
{
    DECLARE_MESSAGE_MAP()

public:
    CPreviewStatic() = default;
    ~CPreviewStatic() override;

    int m_nWidth = 0;
    int m_nHeight = 0;
    HBITMAP m_hBitmap = nullptr;
    // The OLE picture that owns m_hBitmap (BMP and JPEG); NULL for a TIFF, whose bitmap is the control's.
    IPicture* m_pPicture = nullptr;
    WORD m_nBitsPixel = 0;
    CDC* m_pDC = nullptr;

    // The loader: the picture of a file as a bitmap, NULL when nothing could be loaded. The kind comes from
    // the file's name (".tif" anywhere in it: TIFF; else ".bmp" or ".jpg": BMP or JPEG). For a BMP or JPEG
    // the OLE picture that owns the bitmap goes to *ppOwner (the caller releases it, which frees the
    // bitmap); for a TIFF *ppOwner is NULL and the caller deletes the bitmap.
    HBITMAP LoadPicture(const char* pszPath, IPicture** ppOwner);
    // Loads the file into the control (freeing the previous picture), notes its size and depth, repaints
    // (without a picture: an empty control).
    BOOL LoadFile(const char* pszPath);
    void SetDC(CDC* pDC) { m_pDC = pDC; }
    void Draw();
    static void DrawPicture(CDC* pDC, HBITMAP hBitmap, int nLeft, int nTop, int nRight, int nBottom,
                            BOOL bStretch);
    // Frees a loaded picture: the OLE owner when there is one, else the bitmap.
    static void FreePicture(HBITMAP& hBitmap, IPicture*& pOwner);

protected:
    // Paints the control empty (the dialog's face), so that no earlier picture stays on screen.
    void DrawEmpty();
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg LRESULT OnQueryNewPalette(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPaletteChanged(WPARAM wParam, LPARAM lParam);

private:
    HBITMAP LoadTiff(const char* pszPath);
    HBITMAP LoadOlePicture(HANDLE hFile, IPicture** ppOwner);
};

// Where the viewer of a w x h picture lies, its top left placed at ptPlace: (w + 44) x (h + 76) there. Only a
// viewer that would run off the work area is moved onto it, by the least move; one larger than the work area
// shows the picture smaller, in the picture's own proportions, so that the viewer lies wholly on it.
RECT FitPictureViewer(const RECT& rcWork, POINT ptPlace, int nWidth, int nHeight);

class CPictureViewDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CPictureViewDlg(CMainDlgMedia* pParent);
    ~CPictureViewDlg() override;

    HBITMAP m_hBitmap = nullptr;
    IPicture* m_pPicture = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    CPreviewStatic m_loader;
    const char* m_pszPath = nullptr;
    CMainDlgMedia* m_pMainDlg;

    // Loads m_pszPath; without a picture the viewer posts itself WM_CLOSE.
    void LoadFromPath();
    // Sizes the viewer, without moving it, to the picture plus its frame; a viewer that would then run off
    // its monitor's work area is brought onto it (FitPictureViewer): no window manager may be there to do it.
    void SizeToPicture();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
};

// The open dialog of the Load command on the Saved folder. Its template (102) shows below the file list the
// picture of the selected file (the picture control 392), its size (390, "(w x h)") and a frame around the
// picture (391); a selection that is no picture and every change of folder clear them.
class CPreviewFileDlg : public CFileDialog
{
    DECLARE_MESSAGE_MAP()

public:
    CPreviewFileDlg(BOOL bOpenFileDialog, const char* pszDefExt, const char* pszFileName, DWORD dwFlags,
                    const char* pszFilter, CWnd* pParent);

    CPreviewStatic m_preview; // 392
    CStatic m_stSize;         // 390
    CStatic m_stFrame;        // 391

    // The selection changed (GetPathName) / the dialog changed its folder.
    void OnFileNameChange() override;
    void OnFolderChange() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);

private:
    void ShowSize();
};
