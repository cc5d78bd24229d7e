// The local setup frame, its menu column and the list popup of the Global page.
#include "LocalSetupDlg.h"

#include "videoviewdlg.h"

#include <cstring>

namespace
{
constexpr COLORREF kMenuText = RGB(216, 241, 251);
constexpr COLORREF kSelectedText = RGB(98, 235, 241);
constexpr COLORREF kDisabledText = RGB(179, 185, 190);
constexpr COLORREF kPopupNormal = RGB(60, 60, 120);
constexpr UINT kMenuStrings[5] = {5680, 5750, 5751, 5452, 5832};

void StyleFrameButton(CSkinTextButton& button, UINT nBitmap, const CString& caption, COLORREF crNormal,
                      COLORREF crDisabled, int nIndent, BOOL bCenter)
{
    button.SetBitmap(nBitmap);
    button.m_crText[0] = crNormal;
    button.m_crText[1] = kSelectedText;
    button.m_crText[2] = kSelectedText;
    button.m_crText[3] = crDisabled;
    button.SetFont(9, 0, 700, "Arial Bold");
    button.SetText(nIndent, caption, bCenter);
}

// Enter and Escape never end a page or the frame, and Alt+F4 never closes the frame (nor does the window
// manager's close request, which comes as Alt+F4).
bool IsLocalSetupClosingKey(const MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return true;
    return pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F4;
}
} // namespace

// ---- the children's common part ----

BEGIN_MESSAGE_MAP(CLocalSetupChild, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CLocalSetupChild::CLocalSetupChild(UINT nIDD, UINT nBackground, CWnd** ppSlot)
    : CDialog(nIDD, nullptr), m_nBackground(nBackground), m_ppSlot(ppSlot)
{
}

BOOL CLocalSetupChild::Create(CLocalSetupDlg* pFrame)
{
    m_pFrame = pFrame;
    return CDialog::Create(m_nIDTemplate, pFrame);
}

BOOL CLocalSetupChild::PreTranslateMessage(MSG* pMsg)
{
    if (IsLocalSetupClosingKey(pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CLocalSetupChild::PostNcDestroy()
{
    if (m_ppSlot != nullptr && *m_ppSlot == this)
        *m_ppSlot = nullptr;
    delete this;
}

BOOL CLocalSetupChild::OnInitDialog()
{
    CDialog::OnInitDialog();
    zr::ResourceHandleScope scope(Resources());
    m_bmpBack.DeleteObject();
    if (m_nBackground != 0)
        m_bmpBack.LoadBitmap(m_nBackground);
    return TRUE;
}

BOOL CLocalSetupChild::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    if (m_bmpBack.GetSafeHandle() != nullptr)
        DrawBitmap(pDC, HBITMAP(m_bmpBack.GetSafeHandle()), rc, TRUE, 0);
    return TRUE;
}

void CLocalSetupChild::OnClose()
{
    DestroyWindow();
}

LocalSetupRecord* CLocalSetupChild::Record() const
{
    return m_pFrame->m_pRecord;
}

CMainDlgMedia* CLocalSetupChild::Main() const
{
    return m_pFrame->m_pMainDlg;
}

HINSTANCE CLocalSetupChild::Resources() const
{
    CMainDlgMedia* pMain = m_pFrame != nullptr ? m_pFrame->m_pMainDlg : nullptr;
    return pMain != nullptr && pMain->m_hResDll != nullptr ? pMain->m_hResDll : AfxGetResourceHandle();
}

CString CLocalSetupChild::Text(UINT nId) const
{
    zr::ResourceHandleScope scope(Resources());
    CString text;
    text.LoadString(nId);
    return text;
}

void CLocalSetupChild::StyleLabel(CSkinStatic& label, const CString& text, BOOL bValue)
{
    {
        zr::ResourceHandleScope scope(Resources());
        if (bValue)
            label.SetBitmap(0, 1700);
    }
    if (bValue)
        label.SetValueStyle(kPopupNormal, 0);
    else
        label.SetTextStyle(RGB(90, 90, 120), RGB(90, 90, 120), 0, 0, TRUE, 9, "Arial Bold");
    label.SetText(text);
}

// ---- the frame ----

BEGIN_MESSAGE_MAP(CLocalSetupDlg, CDialog)
ON_WM_ERASEBKGND()
ON_WM_NCHITTEST()
ON_BN_CLICKED(430, OnMenuButton)
ON_BN_CLICKED(435, OnCloseButton)
END_MESSAGE_MAP()

CLocalSetupDlg::CLocalSetupDlg(CMainDlgMedia* pMainDlg, LocalSetupRecord* pRecord, BYTE byOpacity)
    : CDialog(IDD_LOCAL_SETUP, pMainDlg != nullptr ? pMainDlg->GetMainWindow() : nullptr), m_pRecord(pRecord),
      m_byOpacity(byOpacity), m_pMainDlg(pMainDlg)
{
}

CLocalSetupDlg::~CLocalSetupDlg() = default;

void CLocalSetupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 430, m_btnMenu);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, 435, m_btnClose);
}

BOOL CLocalSetupDlg::PreTranslateMessage(MSG* pMsg)
{
    if (IsLocalSetupClosingKey(pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CLocalSetupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        zr::ResourceHandleScope scope(m_pMainDlg != nullptr && m_pMainDlg->m_hResDll != nullptr ? m_pMainDlg->m_hResDll
                                                                                               : AfxGetResourceHandle());
        m_bmpBack.LoadBitmap(1650);
        m_btnMenu.SetBitmap(2150);
        m_btnClose.SetBitmap(1651);
        CString ok, cancel;
        ok.LoadString(5541);
        cancel.LoadString(5542);
        StyleFrameButton(m_btnOK, 2260, ok, RGB(255, 255, 255), kDisabledText, 0, TRUE);
        StyleFrameButton(m_btnCancel, 2260, cancel, RGB(255, 255, 255), kDisabledText, 0, TRUE);
    }
    m_btnMenu.MoveWindow(22, 1, 71, 65);
    m_btnOK.MoveWindow(400, 516, 97, 22);
    m_btnCancel.MoveWindow(501, 516, 97, 22);
    m_btnClose.MoveWindow(580, 12, 26, 26);
    SetWindowPos(nullptr, 0, 0, 618, 546, SWP_NOMOVE | SWP_NOZORDER);
    CenterOnMonitor(this);
    ShowMenu();
    SetLayeredOpacity(m_hWnd, m_byOpacity);
    return TRUE;
}

BOOL CLocalSetupDlg::OnEraseBkgnd(CDC* pDC)
{
    if (m_bmpBack.GetSafeHandle() != nullptr)
        DrawBitmap(pDC, HBITMAP(m_bmpBack.GetSafeHandle()), m_rcFrame, TRUE, 0);
    return TRUE;
}

LRESULT CLocalSetupDlg::OnNcHitTest(CPoint point)
{
    const LRESULT hit = CDialog::OnNcHitTest(point);
    CPoint client = point;
    ScreenToClient(&client);
    if (hit == HTCLIENT && m_rcFrame.PtInRect(client))
    {
        // Grabbing the frame's background drags it and dismisses the list popup.
        CloseListPopup();
        return HTCAPTION;
    }
    return hit;
}

BOOL CLocalSetupDlg::IsVideoInUse() const
{
    return m_pMainDlg != nullptr && m_pMainDlg->m_pVideoWnd != nullptr &&
           m_pMainDlg->m_pVideoWnd->m_nViewMode.load() != VIEW_IDLE;
}

void CLocalSetupDlg::ShowMenu()
{
    m_btnMenu.SetState(SKIN_SELECTED);
    if (m_pMenu == nullptr)
    {
        m_pMenu = new CLocalSetupMenuDlg;
        m_pMenu->SetSlot(reinterpret_cast<CWnd**>(&m_pMenu));
        if (!m_pMenu->Create(this))
        {
            delete m_pMenu;
            m_pMenu = nullptr;
            return;
        }
    }
    m_pMenu->ShowWindow(SW_SHOW);
}

template <class Page> void CLocalSetupDlg::OpenPage(Page*& pPage)
{
    ClosePagesExcept(pPage);
    if (pPage == nullptr)
    {
        pPage = new Page(reinterpret_cast<CWnd**>(&pPage));
        if (!pPage->Create(this))
        {
            // A window that never existed gets no PostNcDestroy.
            if (pPage != nullptr && pPage->GetSafeHwnd() == nullptr)
                delete pPage;
            pPage = nullptr;
            return;
        }
    }
    pPage->ShowWindow(SW_SHOW);
}

void CLocalSetupDlg::OpenGlobalPage()
{
    OpenPage(m_pGlobalPage);
}
void CLocalSetupDlg::OpenOpacityPage()
{
    OpenPage(m_pOpacityPage);
}
void CLocalSetupDlg::OpenAudioBufferPage()
{
    OpenPage(m_pAudioBufferPage);
}
void CLocalSetupDlg::OpenCamNamePage()
{
    OpenPage(m_pCamNamePage);
}
void CLocalSetupDlg::OpenDeinterlacePage()
{
    OpenPage(m_pDeinterlacePage);
}

void CLocalSetupDlg::ClosePagesExcept(CWnd* pKeep)
{
    CWnd* pages[] = {m_pGlobalPage, m_pOpacityPage, m_pAudioBufferPage, m_pDeinterlacePage, m_pCamNamePage,
                     m_pListPopup};
    for (CWnd* pPage : pages)
        if (pPage != nullptr && pPage != pKeep)
            pPage->DestroyWindow();
}

void CLocalSetupDlg::OpenListPopup(CWnd* pPage, int nCode, const SetupPopupRequest* pRequest, int nLayout)
{
    CloseListPopup();
    if (pRequest == nullptr)
        return;
    m_pListPopup = new CLocalListPopupDlg(pPage, nCode, pRequest, nLayout);
    m_pListPopup->SetSlot(reinterpret_cast<CWnd**>(&m_pListPopup));
    if (!m_pListPopup->Create(this))
    {
        if (m_pListPopup != nullptr && m_pListPopup->GetSafeHwnd() == nullptr)
            delete m_pListPopup;
        m_pListPopup = nullptr;
        return;
    }
    m_pListPopup->ShowWindow(SW_SHOW);
}

void CLocalSetupDlg::CloseListPopup()
{
    if (m_pListPopup != nullptr)
        m_pListPopup->DestroyWindow();
}

void CLocalSetupDlg::OnListChoice(CWnd* pPage, int nCode, int nIndex)
{
    if (nIndex == -1)
        return;
    if (pPage != nullptr && pPage == m_pGlobalPage)
        m_pGlobalPage->OnListResult(nCode, nIndex);
}

// ---- the menu ----

BEGIN_MESSAGE_MAP(CLocalSetupMenuDlg, CLocalSetupChild)
ON_BN_CLICKED(450, OnGlobal)
ON_BN_CLICKED(451, OnOpacity)
ON_BN_CLICKED(452, OnAudioBuffer)
ON_BN_CLICKED(453, OnCamName)
ON_BN_CLICKED(454, OnDeinterlace)
END_MESSAGE_MAP()

CLocalSetupMenuDlg::CLocalSetupMenuDlg() : CLocalSetupChild(IDD_LOCAL_SETUP_MENU, 1652, nullptr) {}

void CLocalSetupMenuDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < 5; ++i)
        DDX_Control(pDX, 450 + i, m_btnEntry[i]);
}

BOOL CLocalSetupMenuDlg::OnInitDialog()
{
    CLocalSetupChild::OnInitDialog();
    for (int i = 0; i < 5; ++i)
    {
        {
            zr::ResourceHandleScope scope(Resources());
            StyleFrameButton(m_btnEntry[i], 2030, Text(kMenuStrings[i]), kMenuText, kMenuText, 34, FALSE);
        }
        m_btnEntry[i].MoveWindow(2, 1 + 40 * i, 170, 35);
    }
    MoveWindow(14, 74, 174, 430);
    // The disabled state shows the strip's disabled frame, not only a window that ignores clicks.
    if (m_pFrame->IsVideoInUse())
        m_btnEntry[2].Enable(FALSE);
    m_btnEntry[4].ShowWindow(SW_HIDE);
    m_btnEntry[3].ShowWindow(SW_SHOW);
    Choose(0);
    return TRUE;
}

void CLocalSetupMenuDlg::Choose(int nEntry)
{
    // The audio buffer sizes are not changed while the video window plays anything.
    if (nEntry == 2 && m_pFrame->IsVideoInUse())
        return;
    for (int i = 0; i < 5; ++i)
        m_btnEntry[i].SetState(i == nEntry ? SKIN_SELECTED : SKIN_NORMAL);
    switch (nEntry)
    {
    case 0:
        m_pFrame->OpenGlobalPage();
        break;
    case 1:
        m_pFrame->OpenOpacityPage();
        break;
    case 2:
        m_pFrame->OpenAudioBufferPage();
        break;
    case 3:
        m_pFrame->OpenCamNamePage();
        break;
    default:
        m_pFrame->OpenDeinterlacePage();
        break;
    }
}

// ---- the list popup ----

BEGIN_MESSAGE_MAP(CLocalListPopupDlg, CLocalSetupChild)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CLocalListPopupDlg::CLocalListPopupDlg(CWnd* pPage, int nCode, const SetupPopupRequest* pRequest, int nLayout)
    : CLocalSetupChild(IDD_LOCAL_LIST_POPUP, 0, nullptr), m_pPage(pPage), m_nCode(nCode), m_nLayout(nLayout)
{
    m_request = *pRequest;
    // No more items than the popup has labels.
    if (m_request.m_nCount < 0)
        m_request.m_nCount = 0;
    if (m_request.m_nCount > LOCAL_POPUP_LABELS)
        m_request.m_nCount = LOCAL_POPUP_LABELS;
}

void CLocalListPopupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < LOCAL_POPUP_LABELS; ++i)
        DDX_Control(pDX, 790 + i, m_item[i]);
}

CSize CLocalListPopupDlg::PopupSize() const
{
    return CSize(m_request.m_nWidth, m_request.m_nCount * 21 + 10);
}

BOOL CLocalListPopupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        zr::ResourceHandleScope scope(Resources());
        for (int i = 0; i < 9; ++i)
            m_bmpFrame[i].LoadBitmap(1710 + i);
        for (int i = 0; i < 3; ++i)
            m_bmpCell[i].LoadBitmap(1654 + i);
    }
    const int w = m_request.m_nWidth;
    for (int i = 0; i < LOCAL_POPUP_LABELS; ++i)
    {
        if (i >= m_request.m_nCount)
        {
            m_item[i].ShowWindow(SW_HIDE);
            continue;
        }
        char text[260];
        std::memcpy(text, m_request.m_szItem[i], sizeof(text));
        text[sizeof(text) - 1] = '\0';
        StyleLabel(m_item[i], text, FALSE);
        m_item[i].SetValueStyle(kPopupNormal, 0);
        m_item[i].MoveWindow(w / 4, 9 + 21 * i, w * 5 / 8, 14);
        m_item[i].ShowWindow(SW_SHOW);
    }
    // Under the click, moved whole onto the screen where it would run off it.
    const CRect rc =
        PopupUnderClick(m_request.m_rcField, POINT{m_request.m_nClickX, m_request.m_nClickY}, PopupSize());
    SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    SetLayeredOpacity(m_hWnd, 255);
    return TRUE;
}

BOOL CLocalListPopupDlg::OnEraseBkgnd(CDC* pDC)
{
    const int w = m_request.m_nWidth, h = m_request.m_nCount * 21;
    const RECT pieces[9] = {{0, 0, 5, 5},         {5, 0, w - 5, 5},         {w - 5, 0, w, 5},
                            {0, 5, 5, h + 5},     {5, 5, w - 5, h + 5},     {w - 5, 5, w, h + 5},
                            {0, h + 5, 5, h + 10}, {5, h + 5, w - 5, h + 10}, {w - 5, h + 5, w, h + 10}};
    for (int i = 0; i < 9; ++i)
        if (m_bmpFrame[i].GetSafeHandle() != nullptr)
            DrawBitmap(pDC, HBITMAP(m_bmpFrame[i].GetSafeHandle()), CRect(pieces[i]), TRUE, 0);
    if (m_request.m_nCount >= 1 && m_request.m_nCount <= LOCAL_POPUP_LABELS)
        for (int i = 0; i < m_request.m_nCount; ++i)
        {
            const int y0 = 5 + 21 * i;
            const RECT cells[3] = {{5, y0, 10, y0 + 21}, {10, y0, w - 11, y0 + 21}, {w - 11, y0, w - 5, y0 + 21}};
            for (int c = 0; c < 3; ++c)
                if (m_bmpCell[c].GetSafeHandle() != nullptr)
                    DrawBitmap(pDC, HBITMAP(m_bmpCell[c].GetSafeHandle()), CRect(cells[c]), TRUE, 0);
        }
    return TRUE;
}

BOOL CLocalListPopupDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == STN_CLICKED && id >= 790 && id < 790 + m_request.m_nCount)
    {
        OnItem(id - 790);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CLocalListPopupDlg::OnItem(int nIndex)
{
    CLocalSetupDlg* pFrame = m_pFrame;
    pFrame->OnListChoice(m_pPage, m_nCode, nIndex);
    DestroyWindow();
}
