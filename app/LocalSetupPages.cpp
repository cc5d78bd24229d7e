// The five pages of the local setup: each edits the frame's LocalSetupRecord in place, at once.
#include "LocalSetupDlg.h"

#include "SkinSlider.h"

#include <cstring>
#include <memory>

namespace
{
// Indexed by field code, like the tables below, so the order must follow the enum. OnCommand
// searches this table to turn a clicked control's id back into its field code.
constexpr int kGlobalValueIds[CLocalGlobalPage::FIELD_COUNT] = {794, 795, 796, 797, 799, 801, 803};
constexpr int kGlobalLabelIds[CLocalGlobalPage::FIELD_COUNT] = {790, 791, 792, 793, 798, 800, 802};
constexpr UINT kGlobalLabelStrings[CLocalGlobalPage::FIELD_COUNT] = {5384, 5385, 5386, 5387, 6072, 5461, 6172};
// The storage folder has width 0 because it opens a folder chooser and never a list popup.
constexpr int kGlobalPopupWidth[CLocalGlobalPage::FIELD_COUNT] = {100, 180, 100, 0, 150, 100, 100};
// The value fields' places (left, top, width, height), by field code: the storage folder has the long field
// of the last row.
constexpr RECT kGlobalValuePlaces[CLocalGlobalPage::FIELD_COUNT] = {
    {198, 8, 150, 14},  {198, 31, 150, 14},  {198, 54, 150, 14}, {160, 146, 230, 14},
    {198, 77, 150, 14}, {198, 100, 150, 14}, {198, 123, 150, 14}};
// The slider page reads one string per row from these tables, so each needs at least as many
// entries as the row count its constructor passes on.
constexpr UINT kOpacityRows[9] = {5388, 5001, 5002, 5003, 5004, 5389, 5007, 5390, 5391};
constexpr UINT kAudioRows[3] = {5392, 5393, 5394};

// Copies a text into a fixed field of the record, cut to fit and zero-filled to the end. nSize
// must be at least 1, and pszSrc must not point into pszDst, which is cleared before the source is
// read.
void CopyField(char* pszDst, size_t nSize, const char* pszSrc)
{
    std::memset(pszDst, 0, nSize);
    size_t n = strnlen(pszSrc, nSize - 1);
    // A source that reaches the limit may be cut inside a UTF-8 character. While the first byte
    // left out is a continuation byte, the cut moves back to that character's lead byte. With
    // nSize 4 and "ab" followed by E2 82 AC, n starts at 3 on 82, steps to 2 on E2, and only "ab"
    // is kept. A text that fits exactly has its terminator at n and loses nothing.
    if (n == nSize - 1)
        while (n > 0 && (static_cast<unsigned char>(pszSrc[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(pszDst, pszSrc, n);
}

// This and AudioField are what let one slider page class edit two different arrays: the page calls
// the function it was given and uses its row number as the index.
BYTE* OpacityField(LocalSetupRecord* p)
{
    return p->m_byOpacity;
}
BYTE* AudioField(LocalSetupRecord* p)
{
    return p->m_byAudioBuf;
}

void StyleCheck(CSkinCheckButton& check, HINSTANCE hRes)
{
    zr::ResourceHandleScope scope(hRes);
    check.SetBitmaps(1693, 1692, 1693, 1693, 1693, 1694, 0, 0, 0);
    check.m_nType = CSkinCheckButton::TYPE_CHECKBOX;
}

// Setting the bitmap strip also resizes the button, so callers must place it with MoveWindow after
// this call, not before.
void StylePageButton(CSkinTextButton& button, UINT nBitmap, const CString& caption, int nIndent, BOOL bCenter,
                     HINSTANCE hRes)
{
    zr::ResourceHandleScope scope(hRes);
    button.SetBitmap(nBitmap);
    button.m_crText[0] = RGB(255, 255, 255);
    button.m_crText[1] = button.m_crText[2] = RGB(98, 235, 241);
    button.m_crText[3] = RGB(179, 185, 190);
    button.SetFont(9, 0, 700, "Arial Bold");
    button.SetText(nIndent, caption, bCenter);
}
} // namespace

// ---- Global ----

BEGIN_MESSAGE_MAP(CLocalGlobalPage, CLocalSetupChild)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CLocalGlobalPage::CLocalGlobalPage(CWnd** ppSlot) : CLocalSetupChild(IDD_LOCAL_GLOBAL, 1751, ppSlot) {}

void CLocalGlobalPage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int f = 0; f < FIELD_COUNT; ++f)
    {
        DDX_Control(pDX, kGlobalLabelIds[f], m_label[f]);
        DDX_Control(pDX, kGlobalValueIds[f], m_value[f]);
    }
}

// The position of a text in its list is the very byte kept in the record: OnInitDialog looks the
// text up by it and OnListResult stores it. Reordering the texts would therefore change the
// meaning of existing records. The storage root gets no texts and keeps a count of 0.
void CLocalGlobalPage::BuildChoiceTexts()
{
    // Off comes first, so 0 is off and 1 is on for the watermark and alarm fields. The Deinterlace
    // page stores its flags the other way round.
    const CString onOff[2] = {Text(5340), Text(5344)};
    m_strChoice[FIELD_DRAW_MODE][0] = "YUV";
    m_strChoice[FIELD_DRAW_MODE][1] = "RGB";
    m_nChoices[FIELD_DRAW_MODE] = 2;
    for (int i = 0; i < 3; ++i)
        m_strChoice[FIELD_DATE_FORMAT][i] = Text(5381 + i);
    m_nChoices[FIELD_DATE_FORMAT] = 3;
    m_strChoice[FIELD_SAVE_FORMAT][0] = "JPEG";
    m_strChoice[FIELD_SAVE_FORMAT][1] = "BMP";
    m_strChoice[FIELD_SAVE_FORMAT][2] = "TIF";
    m_nChoices[FIELD_SAVE_FORMAT] = 3;
    m_strChoice[FIELD_HOUR_SYSTEM][0] = Text(6073);
    m_strChoice[FIELD_HOUR_SYSTEM][1] = Text(6074);
    m_nChoices[FIELD_HOUR_SYSTEM] = 2;
    for (int f : {int(FIELD_WATERMARK), int(FIELD_MAX_ALARM)})
    {
        m_strChoice[f][0] = onOff[0];
        m_strChoice[f][1] = onOff[1];
        m_nChoices[f] = 2;
    }
}

int CLocalGlobalPage::FieldValue(int nField) const
{
    const LocalSetupRecord* r = Record();
    switch (nField)
    {
    case FIELD_DRAW_MODE:
        return r->m_byDrawMode;
    case FIELD_DATE_FORMAT:
        return r->m_byDateFormat;
    case FIELD_SAVE_FORMAT:
        return r->m_bySaveFormat;
    case FIELD_HOUR_SYSTEM:
        return r->m_byHourSystem;
    case FIELD_WATERMARK:
        return r->m_byWatermark;
    case FIELD_MAX_ALARM:
        return r->m_byMaxAlarm;
    default:
        return -1;
    }
}

BOOL CLocalGlobalPage::OnInitDialog()
{
    // The texts must exist before the loop below, which checks each record value against
    // m_nChoices and shows the matching text.
    BuildChoiceTexts();
    CLocalSetupChild::OnInitDialog();
    {
        zr::ResourceHandleScope scope(Resources());
        m_bmpSeparator.LoadBitmap(2360);
    }
    for (int f = 0; f < FIELD_COUNT; ++f)
    {
        StyleLabel(m_label[f], Text(kGlobalLabelStrings[f]), FALSE);
        // A record byte outside the list leaves the field blank: a date format of 7, with three
        // choices, shows nothing. OnFieldClick opens no list for a blank field, so such a value
        // stays as it is.
        const int v = FieldValue(f);
        CString value;
        if (f == FIELD_LOCATION)
            value = CString(Record()->m_szLocation);
        else if (v >= 0 && v < m_nChoices[f])
            value = m_strChoice[f][v];
        // The storage root from removable media keeps the plain label look.
        StyleLabel(m_value[f], value, !(f == FIELD_LOCATION && Main()->m_bRemovableMedia));
        // Its background picture gave the field the picture's size: back to its place in the row.
        const RECT& rc = kGlobalValuePlaces[f];
        // The table's right and bottom hold a width and a height, so they go straight to
        // MoveWindow; CRect arithmetic on these entries would give wrong sizes.
        m_value[f].MoveWindow(rc.left, rc.top, rc.right, rc.bottom);
    }
    // A path too long for its field shows its end, which names the folder.
    m_value[FIELD_LOCATION].SetShowEnd(TRUE);
    // The drawing mode is not changed while the video window plays anything.
    m_value[FIELD_DRAW_MODE].EnableWindow(!m_pFrame->IsVideoInUse());
    // All the pages take this same place in the frame, so one replaces another without a shift. It
    // ends at x 600 and y 500, inside the 618 x 546 frame.
    MoveWindow(197, 83, 403, 417);
    return TRUE;
}

BOOL CLocalGlobalPage::OnEraseBkgnd(CDC* pDC)
{
    CLocalSetupChild::OnEraseBkgnd(pDC);
    // Drawn after the background, which would otherwise cover it. Seven strips, 23 pixels apart,
    // match the seven rows: the first spans 5 to 24 around the value field at 8 to 22, the last
    // 143 to 162 around the storage folder at 146 to 160.
    if (m_bmpSeparator.GetSafeHandle() != nullptr)
        for (int y = 24; y <= 162; y += 23)
            DrawBitmap(pDC, HBITMAP(m_bmpSeparator.GetSafeHandle()), CRect(2, y - 19, 402, y), TRUE, 0);
    return TRUE;
}

// A click on the bare page dismisses an open list popup.
void CLocalGlobalPage::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_pFrame->CloseListPopup();
    CDialog::OnLButtonDown(nFlags, point);
}

BOOL CLocalGlobalPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // STN_CLICKED is 0, the same code that button clicks and menu commands carry, so it is the id
    // lookup that really decides. Anything that is not a value field goes on to CDialog.
    if (HIWORD(wParam) == STN_CLICKED)
        for (int f = 0; f < FIELD_COUNT; ++f)
            if (LOWORD(wParam) == kGlobalValueIds[f])
            {
                OnFieldClick(f);
                return TRUE;
            }
    return CDialog::OnCommand(wParam, lParam);
}

// The storage root goes through a modal folder chooser and is stored here at once. The other
// fields only open a popup, and their result comes back later through OnListResult.
void CLocalGlobalPage::OnFieldClick(int nField)
{
    if (nField == FIELD_LOCATION)
    {
        // With removable media the storage root cannot be changed from this page.
        if (Main()->m_bRemovableMedia)
            return;
        m_pFrame->CloseListPopup();
        CString folder;
        const BOOL bChosen = m_pFrame->m_pfnChooseFolder != nullptr
                                 ? m_pFrame->m_pfnChooseFolder(this, Text(5380), &folder)
                                 : BrowseForLocation(&folder);
        if (bChosen && !folder.IsEmpty())
            SetLocation(folder);
        return;
    }
    // The drawing mode is disabled while video is in use, and this check holds for direct calls
    // too, not just for mouse clicks.
    if (nField < 0 || nField >= FIELD_COUNT || !m_value[nField].IsWindowEnabled())
        return;
    CString text;
    m_value[nField].GetWindowText(text);
    if (text.IsEmpty())
        return;
    // The request holds 100 texts of 260 bytes, 26,000 in all, so it is kept on the heap rather
    // than the stack. It is freed when this method returns.
    auto request = std::make_unique<SetupPopupRequest>();
    std::memset(request.get(), 0, sizeof(SetupPopupRequest));
    request->m_nCount = m_nChoices[nField];
    request->m_nWidth = kGlobalPopupWidth[nField];
    for (int i = 0; i < request->m_nCount; ++i)
        CopyField(request->m_szItem[i], sizeof(request->m_szItem[i]), m_strChoice[nField][i]);
    m_value[nField].GetWindowRect(&request->m_rcField);
    request->m_nClickX = m_value[nField].m_ptClick.x;
    request->m_nClickY = m_value[nField].m_ptClick.y;
    // The field code travels with the popup as nCode; OnListResult needs it to know which field
    // the chosen index belongs to.
    m_pFrame->OpenListPopup(this, nField, request.get(), 0);
}

// Shows the chosen text and writes its index to the record. An index outside the field's list, or
// the code of the storage root, changes nothing.
void CLocalGlobalPage::OnListResult(int nCode, int nIndex)
{
    if (nCode < 0 || nCode >= FIELD_COUNT || nCode == FIELD_LOCATION || nIndex < 0 || nIndex >= m_nChoices[nCode])
        return;
    // Hiding the field makes Windows invalidate the page beneath it, so the background is painted
    // anew before the field returns with its new text.
    m_value[nCode].ShowWindow(SW_HIDE);
    m_value[nCode].SetText(m_strChoice[nCode][nIndex]);
    m_value[nCode].ShowWindow(SW_SHOW);
    LocalSetupRecord* r = Record();
    const BYTE v = BYTE(nIndex);
    switch (nCode)
    {
    case FIELD_DRAW_MODE:
        r->m_byDrawMode = v;
        break;
    case FIELD_DATE_FORMAT:
        r->m_byDateFormat = v;
        break;
    case FIELD_SAVE_FORMAT:
        r->m_bySaveFormat = v;
        break;
    case FIELD_HOUR_SYSTEM:
        r->m_byHourSystem = v;
        break;
    case FIELD_WATERMARK:
        r->m_byWatermark = v;
        break;
    // Only FIELD_MAX_ALARM can get here, since the test at the top has turned away the storage
    // root and unknown codes.
    default:
        r->m_byMaxAlarm = v;
        break;
    }
}

// Leaves *pFolder untouched when it returns FALSE.
BOOL CLocalGlobalPage::BrowseForLocation(CString* pFolder)
{
    LPITEMIDLIST pidlRoot = nullptr;
    SHGetSpecialFolderLocation(m_hWnd, CSIDL_DRIVES, &pidlRoot);
    BROWSEINFO bi;
    std::memset(&bi, 0, sizeof(bi));
    bi.hwndOwner = m_hWnd;
    bi.pidlRoot = pidlRoot;
    bi.lpszTitle = "";
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;
    bi.lpfn = BrowseCallback;
    // The shell hands this value to BrowseCallback as lpData, which is how the static callback
    // reaches the page.
    bi.lParam = reinterpret_cast<LPARAM>(this);
    LPITEMIDLIST pidl = SHBrowseForFolder(&bi);
    char szPath[MAX_PATH] = "";
    // A null list means the chooser was cancelled. A virtual folder gives a list but no file
    // system path, and counts as no choice as well.
    const BOOL bPath = pidl != nullptr && SHGetPathFromIDList(pidl, szPath);
    LPMALLOC pMalloc = nullptr;
    // Both item lists belong to the caller and must go back to the shell's allocator, whose Free
    // accepts null. The path has already been copied into szPath by now.
    if (SUCCEEDED(SHGetMalloc(&pMalloc)))
    {
        pMalloc->Free(pidl);
        pMalloc->Free(pidlRoot);
        pMalloc->Release();
    }
    if (bPath)
        *pFolder = szPath;
    return bPath;
}

int CALLBACK CLocalGlobalPage::BrowseCallback(HWND hwnd, UINT uMsg, LPARAM, LPARAM lpData)
{
    auto* pPage = reinterpret_cast<CLocalGlobalPage*>(lpData);
    if (uMsg == BFFM_INITIALIZED && pPage != nullptr)
    {
        ::SetWindowText(hwnd, pPage->Text(5380));
        // The chooser opens at the storage folder the page shows.
        ::SendMessage(hwnd, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(pPage->Record()->m_szLocation));
    }
    return 0;
}

void CLocalGlobalPage::SetLocation(const char* pszFolder)
{
    CopyField(Record()->m_szLocation, sizeof(Record()->m_szLocation), pszFolder);
    // The text is taken from the record, not from pszFolder, so the page shows what was really
    // stored, even if it had to be cut.
    m_value[FIELD_LOCATION].SetText(Record()->m_szLocation);
}

// ---- Opacity and Audio buffer ----

BEGIN_MESSAGE_MAP(CLocalSliderPage, CLocalSetupChild)
ON_MESSAGE(WM_SLIDER_DRAG, OnSliderDrag)
ON_BN_CLICKED(480, OnAllCheck)
ON_BN_CLICKED(481, OnNoneCheck)
END_MESSAGE_MAP()

CLocalSliderPage::CLocalSliderPage(UINT nIDD, UINT nBackground, CWnd** ppSlot, int nRows,
                                   BYTE* (*pfnField)(LocalSetupRecord*), int nMin, int nMax, int nLowest,
                                   int nLabelWidth, int nSliderX, int nValueX, UINT nValueId,
                                   const UINT* pRowStrings)
    : CLocalSetupChild(nIDD, nBackground, ppSlot), m_nRows(nRows), m_pfnField(pfnField), m_nMin(nMin),
      m_nMax(nMax), m_nLowest(nLowest), m_nLabelWidth(nLabelWidth), m_nSliderX(nSliderX), m_nValueX(nValueX),
      m_nValueId(nValueId), m_pRowStrings(pRowStrings)
{
}

CLocalSliderPage::~CLocalSliderPage() = default;

void CLocalSliderPage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < m_nRows; ++i)
    {
        // One row index ties the four controls together. The value ids follow the labels, which
        // start at 790: a base of 793 leaves room for three labels and 799 for nine, so an extra
        // row would need new ids.
        DDX_Control(pDX, 490 + i, m_check[i]);
        DDX_Control(pDX, 790 + i, m_label[i]);
        DDX_Control(pDX, 510 + i, m_slider[i]);
        DDX_Control(pDX, int(m_nValueId) + i, m_value[i]);
    }
    DDX_Control(pDX, 480, m_btnAll);
    DDX_Control(pDX, 481, m_btnNone);
}

BOOL CLocalSliderPage::OnInitDialog()
{
    CLocalSetupChild::OnInitDialog();
    const BYTE* field = m_pfnField(Record());
    for (int i = 0; i < m_nRows; ++i)
    {
        StyleCheck(m_check[i], Resources());
        m_check[i].MoveWindow(6, 7 + 23 * i, 15, 15);
        StyleLabel(m_label[i], Text(m_pRowStrings[i]), FALSE);
        m_label[i].MoveWindow(28, 9 + 23 * i, m_nLabelWidth, 14);
        {
            zr::ResourceHandleScope scope(Resources());
            m_slider[i].SetChannelBitmaps(1697, 1698, FALSE, 0);
        }
        m_slider[i].SetDrawFocusRect(TRUE);
        m_slider[i].SetMargin(0, 0, 0, 0);
        m_slider[i].SetRange(m_nMin, m_nMax);
        m_slider[i].MoveWindow(m_nSliderX, 10 + 23 * i, 150, 9);
        StyleLabel(m_value[i], "", TRUE);
        m_value[i].MoveWindow(m_nValueX, 8 + 23 * i, 50, 14);
        m_slider[i].SetPos(field[i]);
        CString text;
        // The number is read back from the slider so that it agrees with the position shown. The
        // record keeps its own byte until a row is dragged.
        text.Format("%d", m_slider[i].GetPos());
        m_value[i].SetText(text);
    }
    StylePageButton(m_btnAll, 2258, Text(5640), 0, TRUE, Resources());
    StylePageButton(m_btnNone, 2258, Text(5641), 0, TRUE, Resources());
    m_btnAll.MoveWindow(2, 396, 97, 22);
    m_btnNone.MoveWindow(103, 396, 97, 22);
    MoveWindow(197, 83, 403, 417);
    return TRUE;
}

// Keeps slider, number and record byte in step, so row changes should go through here. It does not
// apply m_nLowest, and nPos must lie within 0 to 255 or the BYTE cast would alter it.
void CLocalSliderPage::SetRow(int nRow, int nPos)
{
    m_slider[nRow].SetPos(nPos);
    CString text;
    text.Format("%d", nPos);
    m_value[nRow].SetText(text);
    m_pfnField(Record())[nRow] = BYTE(nPos);
}

LRESULT CLocalSliderPage::OnSliderDrag(WPARAM wParam, LPARAM)
{
    // wParam carries the slider's control id, so 512 is row 2. Ids outside the page's rows are
    // ignored.
    const int k = int(wParam) - 510;
    if (k < 0 || k >= m_nRows)
        return 0;
    int p = m_slider[k].GetPos();
    // The range may start below the lowest value allowed. A slider dragged under that limit is put
    // back on it, because SetRow also sets the position.
    if (p < m_nLowest)
        p = m_nLowest;
    SetRow(k, p);
    // Ticked rows take the same position, not the same shift. With rows 0 and 2 ticked at 150 and
    // 250, dragging row 0 to 200 puts both at 200. Dragging an unticked row moves that row alone.
    if (m_check[k].m_bChecked)
        for (int j = 0; j < m_nRows; ++j)
            if (j != k && m_check[j].m_bChecked)
                SetRow(j, p);
    return 0;
}

// Only the ticks change here; the values stay until a ticked row is next dragged.
void CLocalSliderPage::OnAllCheck()
{
    for (int i = 0; i < m_nRows; ++i)
        m_check[i].SetCheck(BST_CHECKED);
}

void CLocalSliderPage::OnNoneCheck()
{
    for (int i = 0; i < m_nRows; ++i)
        m_check[i].SetCheck(BST_UNCHECKED);
}

// The range starts at the lowest value, so the limit in OnSliderDrag adds nothing on this page.
// Across a row, the label ends at 178, the slider runs from 188 to 338 and the number starts at
// 348. The base keeps just the pointer to kOpacityRows, so the table must outlive the page.
CLocalOpacityPage::CLocalOpacityPage(CWnd** ppSlot)
    : CLocalSliderPage(IDD_LOCAL_OPACITY, 1743, ppSlot, OPACITY_COUNT, OpacityField, OPACITY_MIN, 255, OPACITY_MIN, 150,
                       188, 348, 799, kOpacityRows)
{
}

// The range starts at 0 while the lowest value is AUDIO_BUF_MIN, so here the limit is enforced
// during the drag and not by the slider's range.
CLocalAudioBufferPage::CLocalAudioBufferPage(CWnd** ppSlot)
    : CLocalSliderPage(IDD_LOCAL_AUDIO_BUFFER, 1744, ppSlot, AUDIO_BUF_COUNT, AudioField, 0, AUDIO_BUF_MAX,
                       AUDIO_BUF_MIN, 130, 178, 338, 793, kAudioRows)
{
}

// ---- Camera Name ----

BEGIN_MESSAGE_MAP(CLocalCamNamePage, CLocalSetupChild)
END_MESSAGE_MAP()

CLocalCamNamePage::CLocalCamNamePage(CWnd** ppSlot) : CLocalSetupChild(IDD_LOCAL_CAMERA_NAME, 1657, ppSlot) {}

void CLocalCamNamePage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        DDX_Control(pDX, 530 + i, m_edit[i]);
        DDX_Control(pDX, 790 + i, m_label[i]);
    }
}

BOOL CLocalCamNamePage::OnInitDialog()
{
    CLocalSetupChild::OnInitDialog();
    const CString prefix = Text(5152);
    // SetWindowText makes an edit send EN_CHANGE to the page at once. Without this flag, OnCommand
    // would write every name back to the record while the page is still being filled.
    m_bFilling = TRUE;
    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        m_edit[i].SetTextColor(RGB(60, 60, 120));
        // The limit holds for typing only; a longer name already in the record is still shown in
        // full by SetWindowText.
        m_edit[i].LimitText(CAMERA_NAME_MAX_CHARS);
        m_edit[i].MoveWindow(87, 6 + 23 * i, 278, 17);
        char name[MAX_PATH];
        // The whole field is copied and its last byte forced to zero, so a name stored without a
        // terminator cannot run on into the next one. This relies on each name field being
        // MAX_PATH bytes, as OnCommand does too.
        std::memcpy(name, Record()->m_szCameraName[i], sizeof(name));
        name[sizeof(name) - 1] = '\0';
        m_edit[i].SetWindowText(name);
        CString label;
        // Channels count from 0 in the record but from 1 on screen: index 0 is labelled with the
        // prefix and 01.
        label.Format("%s%02d", (LPCSTR)prefix, i + 1);
        StyleLabel(m_label[i], label, FALSE);
        m_label[i].MoveWindow(9, 9 + 23 * i, 50, 14);
    }
    m_bFilling = FALSE;
    MoveWindow(197, 83, 403, 417);
    return TRUE;
}

BOOL CLocalCamNamePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // EN_CHANGE comes with each edit, so the record follows the typing and nothing has to be saved
    // when the page closes. Clearing the box stores an empty name.
    if (HIWORD(wParam) == EN_CHANGE && id >= 530 && id < 530 + MAX_VIDEO_CHANNELS && !m_bFilling)
    {
        CString text;
        m_edit[id - 530].GetWindowText(text);
        CopyField(Record()->m_szCameraName[id - 530], MAX_PATH, text);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---- Deinterlace ----

BEGIN_MESSAGE_MAP(CLocalDeinterlacePage, CLocalSetupChild)
END_MESSAGE_MAP()

CLocalDeinterlacePage::CLocalDeinterlacePage(CWnd** ppSlot) : CLocalSetupChild(IDD_LOCAL_DEINTERLACE, 1721, ppSlot) {}

void CLocalDeinterlacePage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        DDX_Control(pDX, 490 + i, m_check[i]);
        DDX_Control(pDX, 790 + i, m_label[i]);
        // The On ids start 20 below the Off ids, so more than 20 channels would make the two
        // ranges overlap, here and in the tests of OnCommand.
        DDX_Control(pDX, 550 + i, m_btnOn[i]);
        DDX_Control(pDX, 570 + i, m_btnOff[i]);
    }
    DDX_Control(pDX, 480, m_btnAll);
    DDX_Control(pDX, 481, m_btnNone);
}

BOOL CLocalDeinterlacePage::OnInitDialog()
{
    CLocalSetupChild::OnInitDialog();
    const CString prefix = Text(5152), on = Text(5344), off = Text(5340);
    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        StyleCheck(m_check[i], Resources());
        CString label;
        label.Format("%s%02d", (LPCSTR)prefix, i + 1);
        StyleLabel(m_label[i], label, FALSE);
        StylePageButton(m_btnOn[i], 2136, on, 38, FALSE, Resources());
        StylePageButton(m_btnOff[i], 2137, off, 38, FALSE, Resources());
        m_btnOn[i].MoveWindow(135, 6 + 23 * i, 100, 17);
        m_btnOff[i].MoveWindow(236, 6 + 23 * i, 100, 17);
        ShowRow(i);
    }
    StylePageButton(m_btnAll, 2258, Text(5640), 0, TRUE, Resources());
    StylePageButton(m_btnNone, 2258, Text(5641), 0, TRUE, Resources());
    // The strip sized them to all its frames: back to one frame, where the other pages have them.
    m_btnAll.MoveWindow(2, 396, 97, 22);
    m_btnNone.MoveWindow(103, 396, 97, 22);
    MoveWindow(197, 83, 403, 417);
    return TRUE;
}

// Sets the two buttons like a radio pair from the record's flag: 0 selects On, any other value
// selects Off.
void CLocalDeinterlacePage::ShowRow(int nRow)
{
    const bool bOn = Record()->m_byDeinterlace[nRow] == 0;
    m_btnOn[nRow].SetState(bOn ? SKIN_SELECTED : SKIN_NORMAL);
    m_btnOff[nRow].SetState(bOn ? SKIN_NORMAL : SKIN_SELECTED);
}

// Writes the record first and then redraws from it, so buttons and record cannot differ. nRow is
// not checked here; OnCommand passes only rows within the channel count.
void CLocalDeinterlacePage::SetFlag(int nRow, BYTE byValue)
{
    Record()->m_byDeinterlace[nRow] = byValue;
    ShowRow(nRow);
    if (!m_check[nRow].m_bChecked)
        return;
    for (int j = 0; j < MAX_VIDEO_CHANNELS; ++j)
        if (j != nRow && m_check[j].m_bChecked)
        {
            Record()->m_byDeinterlace[j] = byValue;
            ShowRow(j);
        }
}

BOOL CLocalDeinterlacePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED)
    {
        if (id >= 550 && id < 550 + MAX_VIDEO_CHANNELS)
        {
            SetFlag(id - 550, 0);
            return TRUE;
        }
        if (id >= 570 && id < 570 + MAX_VIDEO_CHANNELS)
        {
            // With rows 3 and 5 ticked, a click on id 573 gives row 3 the value 1, and row 5
            // follows. If row 3 is not ticked, row 5 keeps its flag.
            SetFlag(id - 570, 1);
            return TRUE;
        }
        // These two buttons change the ticks only; no flag is written until an On or Off button is
        // clicked.
        if (id == 480 || id == 481)
        {
            for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
                m_check[i].SetCheck(id == 480 ? BST_CHECKED : BST_UNCHECKED);
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}
