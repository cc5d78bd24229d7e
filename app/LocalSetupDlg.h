// The local setup: the modal frame over a LocalSetupRecord (CLocalSetupDlg), its menu column, the list popup
// of the Global page, and the five pages that edit the record in place (Global, Opacity, Audio buffer,
// Camera Name, Deinterlace). Nothing is applied until the caller handles IDOK (CMainDlg::OpenLocalSetup).
// Every window here lives on the main thread.
#pragma once

#include "MainDlg.h"
#include "SkinButton.h"
#include "SkinCheckButton.h"
#include "SkinEdit.h"
#include "SkinSlider.h"
#include "SkinStatic.h"

#define IDD_LOCAL_SETUP 200
#define IDD_LOCAL_SETUP_MENU 201
#define IDD_LOCAL_GLOBAL 202
#define IDD_LOCAL_OPACITY 203
#define IDD_LOCAL_LIST_POPUP 204
#define IDD_LOCAL_AUDIO_BUFFER 205
#define IDD_LOCAL_DEINTERLACE 1024
#define IDD_LOCAL_CAMERA_NAME 10036

constexpr int SETUP_POPUP_MAX_ITEMS = 100;
constexpr int LOCAL_POPUP_LABELS = 31;
constexpr int CAMERA_NAME_MAX_CHARS = 30;

// What a page hands its frame to open a list popup.
struct SetupPopupRequest
{
    int m_nCount;
    char m_szItem[SETUP_POPUP_MAX_ITEMS][260];
    RECT m_rcField; // the clicked field, screen coordinates
    int m_nClickX;  // the click point inside the field
    int m_nClickY;
    int m_nWidth; // the popup's width
};

class CLocalSetupDlg;
class CLocalGlobalPage;

// Every page and the menu: a modeless child of the frame that clears the frame's pointer to it and deletes
// itself when its window is gone; WM_CLOSE destroys it; Enter, Escape and Alt+F4 do nothing.
class CLocalSetupChild : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    CLocalSetupChild(UINT nIDD, UINT nBackground, CWnd** ppSlot);
    // Stores the frame, then creates the window from the template.
    virtual BOOL Create(CLocalSetupDlg* pFrame);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The frame's pointer that this window clears when it is gone.
    void SetSlot(CWnd** ppSlot) { m_ppSlot = ppSlot; }

    CLocalSetupDlg* m_pFrame = nullptr;
    CBitmap m_bmpBack;
    UINT m_nBackground;

protected:
    void PostNcDestroy() override;
    BOOL OnInitDialog() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnClose();
    // The frame's record and main window, and the resource module.
    LocalSetupRecord* Record() const;
    CMainDlgMedia* Main() const;
    HINSTANCE Resources() const;
    CString Text(UINT nId) const;
    void StyleLabel(CSkinStatic& label, const CString& text, BOOL bValue);

private:
    CWnd** m_ppSlot;
};

class CLocalSetupMenuDlg : public CLocalSetupChild
{
    DECLARE_MESSAGE_MAP()

public:
    CLocalSetupMenuDlg();
    CSkinTextButton m_btnEntry[5]; // 450-454
    // The entry chosen: that one SKIN_SELECTED, the others SKIN_NORMAL; then the frame opens its page.
    void Choose(int nEntry);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnGlobal() { Choose(0); }
    afx_msg void OnOpacity() { Choose(1); }
    afx_msg void OnAudioBuffer() { Choose(2); }
    afx_msg void OnCamName() { Choose(3); }
    afx_msg void OnDeinterlace() { Choose(4); }
};

class CLocalListPopupDlg : public CLocalSetupChild
{
    DECLARE_MESSAGE_MAP()

public:
    CLocalListPopupDlg(CWnd* pPage, int nCode, const SetupPopupRequest* pRequest, int nLayout);
    CSkinStatic m_item[LOCAL_POPUP_LABELS]; // 790-820
    CWnd* m_pPage;
    int m_nCode;
    SetupPopupRequest m_request;
    int m_nLayout;
    CBitmap m_bmpFrame[9];
    CBitmap m_bmpCell[3];
    // The popup's size: the request's width x (count x 21 + 10).
    CSize PopupSize() const;
    void OnItem(int nIndex);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CLocalGlobalPage : public CLocalSetupChild
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CLocalGlobalPage(CWnd** ppSlot);
    enum
    {
        FIELD_DRAW_MODE = 0,
        FIELD_DATE_FORMAT = 1,
        FIELD_SAVE_FORMAT = 2,
        FIELD_LOCATION = 3,
        FIELD_HOUR_SYSTEM = 4,
        FIELD_WATERMARK = 5,
        FIELD_MAX_ALARM = 6,
        FIELD_COUNT = 7,
    };
    CSkinStatic m_label[FIELD_COUNT]; // by field code
    CSkinStatic m_value[FIELD_COUNT];
    CBitmap m_bmpSeparator;
    // The choice texts of each list field (empty for the storage root).
    CString m_strChoice[FIELD_COUNT][3];
    int m_nChoices[FIELD_COUNT] = {};

    void BuildChoiceTexts();
    void OnFieldClick(int nField);
    void OnListResult(int nCode, int nIndex);
    // The folder chooser's result (also the test seam): the new storage root.
    void SetLocation(const char* pszFolder);
    // The folder browser's callback: once it is up, its caption becomes string 5380 (lpData: the page).
    static int CALLBACK BrowseCallback(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The record's value of a list field, -1 for the storage root.
    int FieldValue(int nField) const;
    // The shell's folder browser over the computer; FALSE when cancelled or the folder has no usable path.
    BOOL BrowseForLocation(CString* pFolder);
};

// The Opacity and Audio buffer pages: rows of a check box, a label, a slider and the slider's value; ticked
// rows move together.
class CLocalSliderPage : public CLocalSetupChild
{
    DECLARE_MESSAGE_MAP()

public:
    CLocalSliderPage(UINT nIDD, UINT nBackground, CWnd** ppSlot, int nRows, BYTE* (*pfnField)(LocalSetupRecord*),
                     int nMin, int nMax, int nLowest, int nLabelWidth, int nSliderX, int nValueX, UINT nValueId,
                     const UINT* pRowStrings);
    ~CLocalSliderPage() override;
    afx_msg LRESULT OnSliderDrag(WPARAM wParam, LPARAM lParam);

    int m_nRows;
    CSkinCheckButton m_check[9];
    CSkinStatic m_label[9];
    CSkinSlider m_slider[9];
    CSkinStatic m_value[9];
    CSkinTextButton m_btnAll;
    CSkinTextButton m_btnNone;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnAllCheck();
    afx_msg void OnNoneCheck();
    void SetRow(int nRow, int nPos);

private:
    BYTE* (*m_pfnField)(LocalSetupRecord*);
    int m_nMin, m_nMax, m_nLowest, m_nLabelWidth, m_nSliderX, m_nValueX;
    UINT m_nValueId;
    const UINT* m_pRowStrings;
};

class CLocalOpacityPage : public CLocalSliderPage
{
public:
    explicit CLocalOpacityPage(CWnd** ppSlot);
};

class CLocalAudioBufferPage : public CLocalSliderPage
{
public:
    explicit CLocalAudioBufferPage(CWnd** ppSlot);
};

class CLocalCamNamePage : public CLocalSetupChild
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CLocalCamNamePage(CWnd** ppSlot);
    CColorEdit m_edit[MAX_VIDEO_CHANNELS]; // 530-545
    CSkinStatic m_label[MAX_VIDEO_CHANNELS];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    BOOL m_bFilling = FALSE;
};

class CLocalDeinterlacePage : public CLocalSetupChild
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CLocalDeinterlacePage(CWnd** ppSlot);
    CSkinCheckButton m_check[MAX_VIDEO_CHANNELS];
    CSkinStatic m_label[MAX_VIDEO_CHANNELS];
    CSkinTextButton m_btnOn[MAX_VIDEO_CHANNELS];  // 550-565
    CSkinTextButton m_btnOff[MAX_VIDEO_CHANNELS]; // 570-585
    CSkinTextButton m_btnAll;
    CSkinTextButton m_btnNone;
    // Row k to 0 (On) or 1 (Off), and every other ticked row with it when row k is ticked.
    void SetFlag(int nRow, BYTE byValue);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ShowRow(int nRow);
};

class CLocalSetupDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    CLocalSetupDlg(CMainDlgMedia* pMainDlg, LocalSetupRecord* pRecord, BYTE byOpacity);
    ~CLocalSetupDlg() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CSkinButton m_btnMenu;  // 430
    CSkinTextButton m_btnOK;     // 1
    CSkinTextButton m_btnCancel; // 2
    CSkinButton m_btnClose; // 435
    CLocalSetupMenuDlg* m_pMenu = nullptr;
    CLocalGlobalPage* m_pGlobalPage = nullptr;
    CLocalOpacityPage* m_pOpacityPage = nullptr;
    CLocalAudioBufferPage* m_pAudioBufferPage = nullptr;
    CLocalDeinterlacePage* m_pDeinterlacePage = nullptr;
    CLocalCamNamePage* m_pCamNamePage = nullptr;
    CLocalListPopupDlg* m_pListPopup = nullptr;
    LocalSetupRecord* m_pRecord;
    BYTE m_byOpacity;
    CMainDlgMedia* m_pMainDlg;
    CBitmap m_bmpBack;
    CRect m_rcFrame{0, 0, 618, 546};

    void ShowMenu();
    void OpenGlobalPage();
    void OpenOpacityPage();
    void OpenAudioBufferPage();
    void OpenCamNamePage();
    void OpenDeinterlacePage();
    void ClosePagesExcept(CWnd* pKeep);
    void OpenListPopup(CWnd* pPage, int nCode, const SetupPopupRequest* pRequest, int nLayout);
    void CloseListPopup();
    void OnListChoice(CWnd* pPage, int nCode, int nIndex);
    // TRUE while the video window shows anything (live, remote or local playback).
    BOOL IsVideoInUse() const;
    // Stands in for the storage root's folder browser when set; FALSE when cancelled.
    BOOL (*m_pfnChooseFolder)(CWnd* pOwner, const CString& strTitle, CString* pFolder) = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnMenuButton() { ShowMenu(); }
    afx_msg void OnCloseButton() { OnCancel(); }

private:
    template <class Page> void OpenPage(Page*& pPage);
};
