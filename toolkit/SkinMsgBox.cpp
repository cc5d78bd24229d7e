// The message box, the text-entry dialog and the password dialog.
#include "SkinMsgBox.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr UINT kBitmapBoxBack = 1640;
constexpr UINT kBitmapLine[3] = {1641, 1642, 1643};
constexpr UINT kBitmapButtons = 2009;
constexpr UINT kBitmapEntryBack = 2013;
constexpr UINT kBitmapPrompt = 2004;
constexpr UINT kStringOK = 5541;
constexpr UINT kStringCancel = 5542;
constexpr UINT kStringPasswordPrompt = 5487;
constexpr int kLineIds[3] = {790, 791, 792};
constexpr int kEditId = 382;

constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 27;
constexpr const char* kFace = "Arial Bold";

SkinMainDlgAccess g_mainAccess;

HINSTANCE MainResourceModule(CMainDlg* pMainDlg)
{
    if (pMainDlg && g_mainAccess.pfnResourceModule)
        return g_mainAccess.pfnResourceModule(pMainDlg);
    return AfxGetResourceHandle();
}

CWnd* MainWindow(CMainDlg* pMainDlg)
{
    if (pMainDlg && g_mainAccess.pfnWindow)
        return g_mainAccess.pfnWindow(pMainDlg);
    return nullptr;
}

// The main window's string loader: a text of its resource module, empty when the id is missing.
CString LoadResString(CMainDlg* pMainDlg, UINT nId)
{
    zr::ResourceHandleScope scope(MainResourceModule(pMainDlg));
    CString text;
    text.LoadString(nId);
    return text;
}

// Copies at most cap - 1 bytes and a terminating zero, never cutting a UTF-8 character in two.
void CopyBounded(char* dst, size_t cap, const char* src)
{
    std::memset(dst, 0, cap);
    if (!src || cap == 0)
        return;
    size_t n = strnlen(src, cap - 1);
    if (src[n] != '\0')
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(dst, src, n);
}

// The look of the OK and Cancel buttons of the toolkit's dialogs (bitmaps from the current resource module).
void StyleDialogButton(CSkinTextButton& button, const CString& caption)
{
    button.SetBitmap(kBitmapButtons);
    for (int i = 0; i < 4; ++i)
        button.m_crText[i] = SKIN_DIALOG_BUTTON_COLORS[i];
    button.SetFont(9, 0, 700, kFace);
    button.SetText(0, caption, TRUE);
}

void PlaceButton(CSkinTextButton& button, int x, int y, bool bShow)
{
    button.MoveWindow(x, y, kButtonWidth, kButtonHeight);
    button.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// The face of the entry dialogs: background, prompt field and the prompt text in white bold.
void PaintEntryFace(CWnd* pWnd, CDC* pDC, CBitmap& back, CBitmap& prompt, const CRect& rcPrompt,
                    const char* text)
{
    DrawBitmap(pDC, static_cast<HBITMAP>(back.GetSafeHandle()), CRect(0, 0, 356, 86), FALSE, 0);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = pDC->SetTextColor(SKIN_PROMPT_TEXT_COLOR);
    LOGFONT lf{};
    CFont font;
    CFont* pOldFont = nullptr;
    if (GetBoldLogFont(pWnd, &lf, 9) && font.CreateFontIndirect(&lf))
        pOldFont = pDC->SelectObject(&font);
    DrawBitmap(pDC, static_cast<HBITMAP>(prompt.GetSafeHandle()), rcPrompt, FALSE, 0);
    CRect rcText = rcPrompt;
    pDC->DrawText(text, -1, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (pOldFont)
        pDC->SelectObject(pOldFont);
    pDC->SetTextColor(oldColour);
    pDC->SetBkMode(oldMode);
}
// The entry dialogs' common set-up: skin bitmaps, the prompt field, the OK and Cancel captions, the window
// centred on its monitor.
void LoadEntryFace(CDialog* pDlg, CMainDlg* pMainDlg, CBitmap& back, CBitmap& prompt, CRect& rcPrompt,
                   CSkinTextButton& btnOK, CSkinTextButton& btnCancel, const CRect& rcWindow)
{
    {
        zr::ResourceHandleScope scope(MainResourceModule(pMainDlg));
        back.DeleteObject();
        back.LoadBitmap(kBitmapEntryBack);
        prompt.DeleteObject();
        prompt.LoadBitmap(kBitmapPrompt);
        rcPrompt.SetRect(14, 22, 120, 37);
        StyleDialogButton(btnOK, LoadResString(pMainDlg, kStringOK));
        StyleDialogButton(btnCancel, LoadResString(pMainDlg, kStringCancel));
    }
    pDlg->MoveWindow(&rcWindow);
    CenterOnMonitor(pDlg);
}

// The entry field's place and colour, the dialog's values into its controls, and its opacity.
template <class Edit>
void FinishEntryFace(CDialog* pDlg, Edit& edit, BYTE byOpacity)
{
    edit.MoveWindow(130, 21, 210, 17);
    edit.SetTextColor(SKIN_TEXT_COLOR);
    pDlg->UpdateData(FALSE);
    SetLayeredOpacity(pDlg->m_hWnd, byOpacity);
}
} // namespace

void SetSkinMainDlgAccess(const SkinMainDlgAccess& access)
{
    g_mainAccess = access;
}

// ---- CSkinMsgBox -----------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CSkinMsgBox, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CSkinMsgBox::CSkinMsgBox(CWnd* pParent, BYTE byOpacity, HINSTANCE hResource)
    : CDialog(IDD, pParent), m_byOpacity(byOpacity), m_hResource(hResource), m_pParent(pParent),
      m_rcWindow(0, 0, 408, 136)
{
    std::memset(m_szLine, 0, sizeof(m_szLine));
    for (int i = 0; i < 3; ++i)
    {
        m_nLineWidth[i] = 0;
        m_rcLine[i].SetRectEmpty();
        m_pLine[i] = nullptr;
    }
    m_nLines = 0;
    m_nMode = 0;
}

CSkinMsgBox::~CSkinMsgBox() = default;

void CSkinMsgBox::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDOK, m_btnOK);
    for (int i = 0; i < 3; ++i)
        DDX_Control(pDX, kLineIds[i], m_stLine[i]);
}

namespace
{
constexpr int kBoxWidth = 408;
constexpr int kBoxHeight = 136;
// The room a line has: the box less a margin on each side.
constexpr int kLineMargin = 12;

// The width of a line's text in the lines' font (bold 9 points).
int MeasureLine(CDC& dc, const char* pszText)
{
    return dc.GetTextExtent(pszText, int(strlen(pszText))).cx;
}

// The text cut into lines at blanks so that each fits nRoom (a word wider than that stays whole on a line
// of its own).
std::vector<std::string> WrapAtBlanks(CDC& dc, const char* pszText, int nRoom)
{
    std::vector<std::string> lines;
    std::string line;
    std::string text(pszText);
    size_t at = 0;
    while (at <= text.size())
    {
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && MeasureLine(dc, longer.c_str()) > nRoom)
        {
            lines.push_back(line);
            line = word;
        }
        else
        {
            line = longer;
        }
        at = end + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}
} // namespace

BOOL CSkinMsgBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        zr::ResourceHandleScope scope(m_hResource);

        m_bmpBack.DeleteObject();
        m_bmpBack.LoadBitmap(kBitmapBoxBack);
        m_rcWindow.SetRect(0, 0, kBoxWidth, kBoxHeight);
        if (m_nLines >= 1 && m_nLines <= 3)
        {
            static const int kTop[3][3] = {{45, 0, 0}, {22, 45, 0}, {22, 45, 68}};
            static const int kBitmap[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 1, 2}};
            for (int i = 0; i < m_nLines; ++i)
                m_szLine[i][kMaxLine - 1] = '\0';
            // Lines: centred on the width the caller measured, all widened by a tenth of the first line's
            // width, unless a line would not fit in the box; then the lines are laid out to be whole.
            int extra = static_cast<int>(m_nLineWidth[0] * 0.1);
            if (!LinesFit(extra))
            {
                FitLines();
                extra = 0;
            }
            const int nWidth = m_rcWindow.Width();
            for (int i = 0; i < m_nLines; ++i)
            {
                m_pLine[i] = &m_stLine[i];
                m_stLine[i].SetTextStyle(0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, TRUE, 9, kFace);
                m_stLine[i].SetText(m_szLine[i]);
                const int left = (nWidth + 1 - m_nLineWidth[i]) / 2;
                const int top = kTop[m_nLines - 1][i];
                m_rcLine[i].SetRect(left, top, left + m_nLineWidth[i] + extra, top + 20);
                m_stLine[i].SetBitmap(0, kBitmapLine[kBitmap[m_nLines - 1][i]]);
                m_stLine[i].MoveWindow(&m_rcLine[i]);
            }
        }

        // Buttons, centred as on the box's own width.
        CString ok, cancel;
        ok.LoadString(kStringOK);
        cancel.LoadString(kStringCancel);
        StyleDialogButton(m_btnOK, ok);
        StyleDialogButton(m_btnCancel, cancel);
        const int y = 103;
        const int dx = (m_rcWindow.Width() - kBoxWidth) / 2;
        if (m_nMode == 1)
        {
            PlaceButton(m_btnOK, 154 + dx, y, true);
            m_btnCancel.ShowWindow(SW_HIDE);
        }
        else if (m_nMode == 2)
        {
            PlaceButton(m_btnCancel, 154 + dx, y, true);
            m_btnOK.ShowWindow(SW_HIDE);
        }
        else
        {
            PlaceButton(m_btnOK, 110 + dx, y, true);
            PlaceButton(m_btnCancel, 208 + dx, y, true);
        }
    }
    SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    MoveWindow(&m_rcWindow);
    CenterOnMonitor(this);
    SetLayeredOpacity(m_hWnd, m_byOpacity);
    Invalidate();
    return TRUE;
}

BOOL CSkinMsgBox::LinesFit(int nExtra)
{
    CClientDC dc(this);
    CFont font;
    CFont* pOld = SelectLineFont(dc, font);
    BOOL bFit = TRUE;
    for (int i = 0; i < m_nLines && bFit; ++i)
    {
        const int left = (kBoxWidth + 1 - m_nLineWidth[i]) / 2;
        const int right = left + m_nLineWidth[i] + nExtra;
        // The text itself must lie inside the box, and so must the label centred on the caller's width.
        bFit = left >= 0 && right <= kBoxWidth && MeasureLine(dc, m_szLine[i]) <= kBoxWidth - 2 * kLineMargin;
    }
    if (pOld != nullptr)
        dc.SelectObject(pOld);
    return bFit;
}

void CSkinMsgBox::FitLines()
{
    CClientDC dc(this);
    CFont font;
    CFont* pOld = SelectLineFont(dc, font);
    const int nRoom = kBoxWidth - 2 * kLineMargin;
    // Wrapped at blanks, while the box has room for the lines that gives.
    std::vector<std::string> lines;
    for (int i = 0; i < m_nLines; ++i)
    {
        const std::vector<std::string> pieces = WrapAtBlanks(dc, m_szLine[i], nRoom);
        lines.insert(lines.end(), pieces.begin(), pieces.end());
    }
    if (lines.size() >= 1 && lines.size() <= 3)
    {
        m_nLines = int(lines.size());
        for (int i = 0; i < m_nLines; ++i)
            CopyBounded(m_szLine[i], sizeof(m_szLine[i]), lines[size_t(i)].c_str());
    }
    // Each line as wide as its text; a box too narrow for the widest grows to it (on the screen).
    int nWidest = 0;
    for (int i = 0; i < m_nLines; ++i)
    {
        m_nLineWidth[i] = MeasureLine(dc, m_szLine[i]) + 4;
        nWidest = nWidest > m_nLineWidth[i] ? nWidest : m_nLineWidth[i];
    }
    int nWidth = nWidest + 2 * kLineMargin > kBoxWidth ? nWidest + 2 * kLineMargin : kBoxWidth;
    const int nScreen = GetSystemMetrics(SM_CXSCREEN);
    if (nScreen > 0 && nWidth > nScreen)
        nWidth = nScreen;
    m_rcWindow.SetRect(0, 0, nWidth, kBoxHeight);
    if (pOld != nullptr)
        dc.SelectObject(pOld);
}

CFont* CSkinMsgBox::SelectLineFont(CDC& dc, CFont& font)
{
    LOGFONT lf{};
    lf.lfHeight = SkinFontHeight(9);
    lf.lfWeight = 700;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfCharSet = DEFAULT_CHARSET;
    strncpy(lf.lfFaceName, kFace, LF_FACESIZE - 1);
    if (!font.CreateFontIndirect(&lf))
        return nullptr;
    return dc.SelectObject(&font);
}

BOOL CSkinMsgBox::OnEraseBkgnd(CDC* pDC)
{
    // A box widened for a long line stretches its background to its width.
    const BOOL bStretch = m_rcWindow.Width() != kBoxWidth ? TRUE : FALSE;
    if (bStretch)
        pDC->SetStretchBltMode(COLORONCOLOR);
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpBack.GetSafeHandle()), m_rcWindow, bStretch, 0);
    return TRUE;
}

LRESULT CSkinMsgBox::OnNcHitTest(CPoint point)
{
    return FaceHitTest(this, CDialog::OnNcHitTest(point), point, m_rcWindow);
}

// ---- CSkinInputDlg ---------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CSkinInputDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CSkinInputDlg::CSkinInputDlg(CWnd* pParent, CMainDlg* pMainDlg, BYTE byOpacity, LPCTSTR lpszPrompt,
                             BOOL bShowCancel)
    : CDialog(IDD, pParent), m_pMainDlg(pMainDlg), m_rcWindow(0, 0, 356, 86), m_rcDrag(0, 0, 356, 86),
      m_rcPrompt(14, 22, 120, 37), m_bShowCancel(bShowCancel), m_byOpacity(byOpacity)
{
    CopyBounded(m_szPrompt, sizeof(m_szPrompt), lpszPrompt);
}

CSkinInputDlg::~CSkinInputDlg() = default;

void CSkinInputDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kEditId, m_edit);
    DDX_Text(pDX, kEditId, m_strText);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CSkinInputDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadEntryFace(this, m_pMainDlg, m_bmpBack, m_bmpPrompt, m_rcPrompt, m_btnOK, m_btnCancel, m_rcWindow);
    // Whatever the caller left in m_strText, the entry starts empty.
    m_strText = "";
    m_edit.SetWindowText("");
    if (m_bShowCancel)
    {
        PlaceButton(m_btnOK, 142, 52, true);
        PlaceButton(m_btnCancel, 244, 52, true);
    }
    else
    {
        PlaceButton(m_btnOK, 244, 52, true);
        m_btnCancel.ShowWindow(SW_HIDE);
    }
    FinishEntryFace(this, m_edit, m_byOpacity);
    return TRUE;
}

BOOL CSkinInputDlg::OnEraseBkgnd(CDC* pDC)
{
    PaintEntryFace(this, pDC, m_bmpBack, m_bmpPrompt, m_rcPrompt, m_szPrompt);
    return TRUE;
}

LRESULT CSkinInputDlg::OnNcHitTest(CPoint point)
{
    return FaceHitTest(this, CDialog::OnNcHitTest(point), point, m_rcDrag);
}

// ---- CPasswordDlg ----------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CPasswordDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CPasswordDlg::CPasswordDlg(CMainDlg* pMainDlg, BYTE byOpacity)
    : CDialog(IDD, MainWindow(pMainDlg)), m_pMainDlg(pMainDlg), m_rcWindow(0, 0, 356, 86),
      m_rcDrag(0, 0, 356, 86), m_rcPrompt(14, 22, 120, 37), m_byOpacity(byOpacity)
{
}

CPasswordDlg::~CPasswordDlg() = default;

void CPasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kEditId, m_edit);
    DDX_Text(pDX, kEditId, m_strPassword);
    DDV_MaxChars(pDX, m_strPassword, kMaxPassword);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadEntryFace(this, m_pMainDlg, m_bmpBack, m_bmpPrompt, m_rcPrompt, m_btnOK, m_btnCancel, m_rcWindow);
    m_strPassword = "";
    m_edit.SetWindowText("");
    PlaceButton(m_btnOK, 138, 52, true);
    PlaceButton(m_btnCancel, 244, 52, true);
    FinishEntryFace(this, m_edit, m_byOpacity);
    return TRUE;
}

BOOL CPasswordDlg::OnEraseBkgnd(CDC* pDC)
{
    const CString prompt = LoadResString(m_pMainDlg, kStringPasswordPrompt);
    PaintEntryFace(this, pDC, m_bmpBack, m_bmpPrompt, m_rcPrompt, prompt);
    return TRUE;
}

LRESULT CPasswordDlg::OnNcHitTest(CPoint point)
{
    return FaceHitTest(this, CDialog::OnNcHitTest(point), point, m_rcDrag);
}
