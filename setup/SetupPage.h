// CSetupPage: the base of every page of the remote setup (the Display, Rec, System and Event pages).
//
// A page is a modeless child dialog of the setup frame (CRemoteSetupDlg), 403 x 417 pixels at (197, 83) in
// the frame, that shows one group of settings of the SetupRecord and writes each change into the record at
// once (there is no copy and no undo; OK sends, Cancel drops). At most one page exists at a time: the frame
// opens pages only through its openers (CRemoteSetupDlg::Open...Page), which close every other page and popup
// first, and a page's own buttons that lead elsewhere call those openers too.
//
// WHAT THE BASE DOES, so that a page is "its table of rows plus its own rules":
//
//  * Life cycle. The frame's opener creates the page object (null parent), stores it in its pointer for the
//    page class and calls Create(frame) (pages with creation arguments add their own Create that stores them
//    and calls this one). OnInitDialog then: reads the channel count (m_nChannels: the recorder's channel
//    count, 16 without a connection), sets the resource module as the current resource handle around loading
//    the background (m_nBackgroundId) and InitControls(), moves the page to (197, 83, 403 x 417), and calls
//    OnPageOpened() for the page's own opening steps (first tab, first values). PostNcDestroy clears the
//    frame's pointer to the page and hands the object to the frame, which deletes it once no handler of it
//    can be running any more; a page never deletes itself and the frame never deletes a live page.
//  * Keys: PreTranslateMessage is FilterDialogKeys (Enter and Escape never close a page, Alt+F4 does
//    nothing). WM_CLOSE destroys the page. WM_ERASEBKGND paints the background bitmap stretched over
//    m_rcBack (override OnEraseBkgnd to paint more). WM_LBUTTONDOWN on the page's own background closes the
//    frame's popups when m_bClosePopupsOnClick is set (the pages whose Part names that handler).
//  * Standard controls, bound automatically from the page's dialog template by id (a template control is
//    bound only when its window class fits: "Button" for buttons and check boxes, "Static" for labels and
//    sliders; a page binds any other control itself in its DoDataExchange after calling the base's):
//        470..473  m_btnTab[]    CSkinTextButton  tab strip                      -> OnTab(n = 0..3)
//        480..489  m_btnBottom[] CSkinTextButton  bottom buttons                 -> OnBottomButton(id)
//        490..505  m_chkRow[]    CSkinCheckButton row check boxes (group rule)   -> OnRowCheck(row)
//        510..525  m_slider[]    CSkinSlider      row sliders (WM_SLIDER_DRAG)   -> OnSliderDrag(row, pos)
//        550..565  m_btnOn[]     CSkinTextButton  On of row k (or channel k)     -> OnRowOn(row)
//        570..585  m_btnOff[]    CSkinTextButton  Off of row k                   -> OnRowOff(row)
//        790..838  m_stText[]    CSkinStatic      captions and value fields      -> OnTextClick(id)
//       1040..1055 m_radio[]     CSkinCheckButton radio group                    -> OnRadio(k)
//    Access them by id with Tab(), Bottom(), RowCheck(), Slider(), RowOn(), RowOff(), Text(), Radio().
//    Labels report clicks only with SS_NOTIFY in the template. Default handlers: 480 checks the row boxes of
//    rows 0 .. m_nChannels - 1 (OnAllCheck), 481 unchecks them (OnReturnAll); the others do nothing.
//  * The looks of 7.103 as helpers: StyleTextButton / StyleTab / StyleBottomButton, StyleCaption,
//    StyleValueField, StyleRowCheck, StyleRadio, StyleOnOffPair and SetPairState, StyleRowSlider,
//    ShowRow(k, ...) and the row geometry (RowTop). Texts come from the resource module (LoadText); a value
//    field that takes a new text is hidden, given the text and shown again (SetFieldText).
//  * The group rule: ForEachAffectedRow(r, fn) calls fn for row r and, when row r's box is checked, for
//    every other checked row below the channel count, in row order. Rows at or beyond m_nChannels are never
//    visited (their record entries stay as received).
//  * Popups: OpenListFor / OpenNumberFor / OpenTimeFor fill the request from a value field (its screen
//    rectangle and the point of the last click in it) and ask the frame; nothing opens for a field whose
//    text is empty. The results come back through OnListResult / OnNumberResult / OnTimeResult with the
//    page's own code.
//  * Tables indexed by record bytes: CSetupItems::At(i) gives an empty text for any index outside the table,
//    so a damaged record shows blank and never reads out of bounds. SetupFieldText (SetupRecord.h) reads a
//    string field within its width.
//  * Caption + value rows (the option-style pages): a CSetupListRows table (below) lays out, fills and
//    edits a column of rows of caption, value field and list or number popup from one table.
//
// Rules every page keeps: write a record field only when the user edits it (never while filling the page;
// where opening or showing a page changes the record on purpose, the page's comment says so and a test
// states it); never write rows at or beyond the channel count; bound every lookup by a record byte.
#pragma once

#include "SetupPopups.h"
#include "SetupRecord.h"

#include "SkinButton.h"
#include "SkinCheckButton.h"
#include "SkinSlider.h"
#include "SkinStatic.h"

#include "afxwin.h"

#include <functional>
#include <vector>

class CRemoteSetupDlg;
class CMainDlgMedia;
class CDvrConnection;
class CSetupOwner;

// The key filter of the setup pages, menus and frame (also usable by windows of other subsystems): Enter and
// Escape never close the dialog (they reach the focused control as ordinary keys), Alt+F4 is swallowed,
// anything else goes to the dialog's own PreTranslateMessage.
BOOL FilterDialogKeys(CDialog* pDialog, MSG* pMsg);

// Colours of the pages (COLORREF 0x00BBGGRR).
inline constexpr COLORREF SETUP_CAPTION_COLOR = RGB(90, 90, 120);
inline constexpr COLORREF SETUP_VALUE_COLOR = RGB(60, 60, 120);
// Text buttons: normal, selected, hover, disabled.
inline constexpr COLORREF SETUP_BUTTON_COLORS[4] = {RGB(255, 255, 255), RGB(98, 235, 241), RGB(98, 235, 241),
                                                    RGB(179, 185, 190)};
// Tab strips of the record-type and alarm pages.
inline constexpr COLORREF SETUP_TAB_COLORS[4] = {RGB(255, 255, 255), RGB(97, 184, 13), RGB(97, 184, 13),
                                                 RGB(171, 174, 178)};

// Skin bitmaps shared by the pages.
constexpr UINT SETUP_BMP_BOTTOM_BUTTON = 2258; // 97 x 22 bottom buttons
constexpr UINT SETUP_BMP_VALUE_FIELD = 1700;   // value field background
constexpr UINT SETUP_BMP_ON = 2136;            // On of a row, 100 x 17
constexpr UINT SETUP_BMP_OFF = 2137;           // Off of a row
constexpr UINT SETUP_BMP_CHECK_NORMAL = 1693;
constexpr UINT SETUP_BMP_CHECK_CHECKED = 1692;
constexpr UINT SETUP_BMP_CHECK_MASK = 1694;
constexpr UINT SETUP_BMP_RADIO_NORMAL = 2341;
constexpr UINT SETUP_BMP_RADIO_CHECKED = 2340;
constexpr UINT SETUP_BMP_RADIO_MASK = 2342;
constexpr UINT SETUP_BMP_SLIDER = 1695;        // slider channel
constexpr UINT SETUP_BMP_SLIDER_ACTIVE = 1696; // its filled part
constexpr UINT SETUP_BMP_CHANNEL_BUTTON = 2084; // 45 x 22 channel buttons

// Strings shared by the pages.
constexpr UINT SETUP_STR_CHANNEL = 5152; // row caption "%s%02d"
constexpr UINT SETUP_STR_ON = 5344;
constexpr UINT SETUP_STR_OFF = 5340;
constexpr UINT SETUP_STR_ALL_CHECK = 5640;
constexpr UINT SETUP_STR_RETURN_ALL = 5641;
constexpr UINT SETUP_STR_SECONDS = 5341;

// An item table built when a page opens. At() is bounded: an index from a damaged record shows blank.
class CSetupItems
{
public:
    void Clear() { m_items.clear(); }
    void Add(const CString& strItem) { m_items.push_back(strItem); }
    int Count() const { return int(m_items.size()); }
    CString At(int nIndex) const
    {
        return nIndex >= 0 && nIndex < Count() ? m_items[size_t(nIndex)] : CString();
    }
    const std::vector<CString>& Items() const { return m_items; }

private:
    std::vector<CString> m_items;
};

class CSetupPage : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kRows = SETUP_CHANNELS;
    static constexpr int kPageX = 197;
    static constexpr int kPageY = 83;
    static constexpr int kPageWidth = 403;
    static constexpr int kPageHeight = 417;
    static constexpr int kRowPitch = 23;

    // Control id ranges bound by the base.
    static constexpr int ID_TAB = 470;
    static constexpr int ID_BOTTOM = 480;
    static constexpr int ID_CHECK = 490;
    static constexpr int ID_SLIDER = 510;
    static constexpr int ID_ON = 550;
    static constexpr int ID_OFF = 570;
    static constexpr int ID_TEXT = 790;
    static constexpr int ID_TEXT_LAST = 838;
    static constexpr int ID_RADIO = 1040;

    CSetupPage(UINT nIDTemplate, CWnd* pParent = nullptr);
    ~CSetupPage() override;

    // Stores the frame and creates the window from the page's template as a child of the frame (a page
    // whose template is a popup becomes a window owned by the frame).
    virtual BOOL Create(CRemoteSetupDlg* pFrame);

    // Popup results (the frame routes them to the page that asked; the code is the page's own).
    virtual void OnListResult(int /*nCode*/, int /*nIndex*/) {}
    virtual void OnNumberResult(int /*nCode*/, int /*nValue*/) {}
    virtual void OnTimeResult(int /*nCode*/, int /*nHour*/, int /*nMinute*/, int /*nSecond*/) {}

    BOOL PreTranslateMessage(MSG* pMsg) override;

    CRemoteSetupDlg* m_pFrame = nullptr;
    int m_nChannels = SETUP_CHANNELS;
    UINT m_nBackgroundId = 0;
    CBitmap m_bmpBack;
    CRect m_rcBack{0, 0, kPageWidth, kPageHeight};
    BOOL m_bClosePopupsOnClick = FALSE;

    // ---- the standard controls (bound when the template has them) ------------------------------------
    CSkinTextButton m_btnTab[4];
    CSkinTextButton m_btnBottom[10];
    CSkinCheckButton m_chkRow[kRows];
    CSkinSlider m_slider[kRows];
    CSkinTextButton m_btnOn[kRows];
    CSkinTextButton m_btnOff[kRows];
    CSkinStatic m_stText[ID_TEXT_LAST - ID_TEXT + 1];
    CSkinCheckButton m_radio[16];

    CSkinTextButton& Tab(int n) { return m_btnTab[n]; }
    CSkinTextButton& Bottom(int nId) { return m_btnBottom[nId - ID_BOTTOM]; }
    CSkinCheckButton& RowCheck(int nRow) { return m_chkRow[nRow]; }
    CSkinSlider& Slider(int nRow) { return m_slider[nRow]; }
    CSkinTextButton& RowOn(int nRow) { return m_btnOn[nRow]; }
    CSkinTextButton& RowOff(int nRow) { return m_btnOff[nRow]; }
    CSkinStatic& Text(int nId) { return m_stText[nId - ID_TEXT]; }
    CSkinCheckButton& Radio(int k) { return m_radio[k]; }

    // ---- what the page reaches through its frame -----------------------------------------------------
    SetupRecord& Rec() const;
    CMainDlgMedia* Main() const;
    CDvrConnection* Connection() const;
    CSetupOwner* Owner() const;
    BOOL VersionAtLeast(BYTE byMajor, BYTE byMinor) const;
    // A text of the resource module (empty when missing).
    CString LoadText(UINT nStringId) const;
    // The resource module the page's skin comes from (the main window's).
    HINSTANCE SkinModule() const;
    // "%s%02d" of the channel string and the number (1 to 16).
    CString ChannelCaption(int nChannel) const;

    // ---- looks -----------------------------------------------------------------------------------------
    // Each makes the skin's module the current resource module around its loads, so a look set after the
    // page opened (a tab's sliders) comes from the skin as the first looks did.
    void StyleTextButton(CSkinTextButton& button, UINT nBitmap, const CRect& rc, const CString& strText,
                         int nIndent, BOOL bCenter, const COLORREF colours[4], int nPoints = 9);
    void StyleBottomButton(int nId, int x, int y, UINT nStringId);
    void StyleTab(int n, UINT nBitmap, const CRect& rc, UINT nStringId);
    void StyleCaption(CSkinStatic& label, const CRect& rc, const CString& strText,
                      COLORREF crText = SETUP_CAPTION_COLOR);
    void StyleValueField(CSkinStatic& field, const CRect& rc);
    void StyleRowCheck(CSkinCheckButton& box, int x, int y);
    void StyleRadio(CSkinCheckButton& radio, const CRect& rc);
    void StyleOnOffPair(int nRow, int y);
    void StyleRowSlider(int nRow, const CRect& rc, UINT nActive, int nMin, int nMax);
    // The pair's look for a stored value: 1 shows On pressed, anything else Off pressed.
    void SetPairState(int nRow, BOOL bOn);
    // Hide, set the text, show again.
    static void SetFieldText(CSkinStatic& field, const CString& strText);
    static void ShowControl(CWnd& control, BOOL bShow);

    // ---- rows and the group rule ------------------------------------------------------------------------
    BOOL IsRowChecked(int nRow) const;
    void SetRowChecked(int nRow, BOOL bChecked);
    void ForEachAffectedRow(int nRow, const std::function<void(int)>& fn);

    // ---- popups -----------------------------------------------------------------------------------------
    void OpenListFor(CSkinStatic& field, int nCode, const std::vector<CString>& items, int nWidth,
                     int nColumns = 0);
    void OpenNumberFor(CSkinStatic& field, int nCode, int nValue, int nMin, int nMax, int nWidth);
    void OpenTimeFor(CSkinStatic& field, int nCode, int nRows, int nHour, int nMinute, int nSecond,
                     int nWidth = 358);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;

    // Loads m_nBackgroundId from the current resource module and sets the background rectangle.
    void LoadBackground();
    // The page's controls: positions, captions and first values (the resource module is current).
    virtual void InitControls() {}
    // The page's own opening steps after the page is in place (first tab, first values).
    virtual void OnPageOpened() {}

    virtual void OnTab(int /*n*/) {}
    virtual void OnBottomButton(int nId);
    virtual void OnRowCheck(int /*nRow*/) {}
    virtual void OnRowOn(int /*nRow*/) {}
    virtual void OnRowOff(int /*nRow*/) {}
    virtual void OnSliderDrag(int /*nRow*/, int /*nPos*/) {}
    virtual void OnTextClick(int /*nId*/) {}
    virtual void OnRadio(int /*k*/) {}
    virtual void OnAllCheck();
    virtual void OnReturnAll();

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnClose();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg LRESULT OnSliderDragMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTabClicked(UINT nId);
    afx_msg void OnBottomClicked(UINT nId);
    afx_msg void OnCheckClicked(UINT nId);
    afx_msg void OnOnClicked(UINT nId);
    afx_msg void OnOffClicked(UINT nId);
    afx_msg void OnTextClicked(UINT nId);
    afx_msg void OnRadioClicked(UINT nId);

private:
    // Binds the control of the template with this id to the member when its class is the expected one.
    void BindIfPresent(CDataExchange* pDX, int nId, CWnd& control, const char* pszClass);
};

// One row of caption, value field and popup of an option-style page.
struct SetupListRow
{
    int nCaptionId;        // caption label id
    CString strCaption;    // its text
    int nFieldId;          // value field label id
    int nCode;             // the page's code for the popup result
    int nItemWidth;        // popup width
    const CSetupItems* pItems; // the list; null for a number row
    int nMin;              // number rows: the popup's range
    int nMax;
    std::function<int()> get;         // the stored value (list rows: the item index)
    std::function<void(int)> set;     // stores a chosen value
    std::function<CString(int)> show; // the field text for a value (default: item at the value)
};

// A column of SetupListRows: layout, fill, click and result in one place.
class CSetupListRows
{
public:
    explicit CSetupListRows(CSetupPage* pPage) : m_pPage(pPage) {}
    void Add(SetupListRow row) { m_rows.push_back(std::move(row)); }
    // Captions at (xCaption, yFirst + 2 + pitch k), value fields at (xField, yFirst + 1 + pitch k).
    void Layout(int xCaption, int wCaption, int xField, int wField, int yFirst, int nPitch);
    // Every field shows its stored value (nothing is written).
    void Fill();
    // A click on a field: its popup (nothing for an empty field). FALSE when the id is not a field.
    BOOL OnFieldClick(int nFieldId);
    // A result: stores it and shows it. FALSE when the code is not a row's.
    BOOL OnResult(int nCode, int nValue);
    const SetupListRow* RowOfCode(int nCode) const;
    int Count() const { return int(m_rows.size()); }

private:
    CString TextOf(const SetupListRow& row, int nValue) const;
    CSetupPage* m_pPage;
    std::vector<SetupListRow> m_rows;
};
