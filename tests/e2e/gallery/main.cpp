// zr_gallery: one window that shows every control of the toolkit in each of its states, with the skin of
// the built resource module. Used by the e2e screenshot test and to review the skin by eye; it takes no
// arguments and ends when its window is closed.
#include "GridView.h"
#include "ScheduleGridView.h"
#include "SkinButton.h"
#include "SkinCheckButton.h"
#include "SkinEdit.h"
#include "SkinListCtrl.h"
#include "SkinMsgBox.h"
#include "SkinPaint.h"
#include "SkinSlider.h"
#include "SkinStatic.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Where the gallery window lies on the screen; the screenshot test looks for it there.
constexpr int kLeft = 10;
constexpr int kTop = 5;
// The template, the SetUp methods and ShowDialogs place things by hand inside this 1260 x 890
// area. The schedule grids reach furthest right, to 840 + 350 = 1190.
constexpr int kWidth = 1260;
constexpr int kHeight = 890;

// Control ids run in blocks, and an id minus its block's first value is the index in the matching
// member array. A block must not grow into the next one: the sliders use 250 to 252, and the
// progress bars start at 260.
constexpr int kTitleFirst = 100; // section titles 100..
constexpr int kButtonFirst = 200;
constexpr int kTextButtonFirst = 220;
constexpr int kDayButtonFirst = 230;
constexpr int kLabelFirst = 240;
constexpr int kSliderFirst = 250;
constexpr int kProgressFirst = 260;
constexpr int kCheckFirst = 270;
constexpr int kEditFirst = 280;
constexpr int kListId = 300;
constexpr int kMotionFirst = 310;
constexpr int kScheduleFirst = 320;

// A heading of the gallery; x and y are dialog coordinates, and the title goes between double
// quotes in the template text.
struct Section
{
    int x, y;
    const char* title;
};
// Each heading sits 20 to 24 pixels above the controls it names. Those controls have their own
// coordinates in GalleryTemplate, so moving a section means changing both places.
const Section kSections[] = {
    {10, 4, "Bitmap buttons: states 0-7"},
    {10, 78, "Text buttons: normal, selected, hover, disabled"},
    {10, 140, "Day buttons"},
    {10, 200, "Labels"},
    {10, 262, "Sliders"},
    {10, 360, "Progress"},
    {10, 440, "Check boxes and radio buttons"},
    {10, 490, "Edits"},
    {10, 620, "List"},
    {450, 4, "Motion grid: picture, selected cells"},
    {450, 316, "Motion grid: no picture, read only"},
    {840, 4, "Schedule: nine values"},
    {840, 400, "Schedule: on / off"},
};
// Sizes m_title and bounds the loops that create, bind and style the headings, so a new row in
// kSections needs no other change for its heading. Ids from 100 leave room for 100 of them before
// the button block.
constexpr int kSectionCount = int(sizeof(kSections) / sizeof(kSections[0]));

// Formats one template line. The five numbers are passed as id, x, y, width, height, so a format
// must take them in that order; a format without %s simply ignores text. Output beyond 255
// characters is cut, which would also lose the closing newline.
std::string Line(const char* fmt, int a, int b, int c, int d, int e, const char* text = "")
{
    char buf[256];
    snprintf(buf, sizeof(buf), fmt, a, b, c, d, e, text);
    return buf;
}

// The gallery's template: every control in its place, bound to the members below.
std::string GalleryTemplate()
{
    std::string t = "DIALOG 9900\nSTYLE WS_POPUP | WS_VISIBLE\n";
    t += "SIZE " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n";
    t += "POS " + std::to_string(kLeft) + " " + std::to_string(kTop) +
         "\nFONT 9 \"Arial\"\nCAPTION \"Toolkit gallery\"\n";
    for (int i = 0; i < kSectionCount; ++i)
        t += Line("CONTROL %d Static WS_VISIBLE %d %d %d %d \"%s\"\n", kTitleFirst + i, kSections[i].x,
                  kSections[i].y, 380, 16, kSections[i].title);
    // 35 pixel buttons at a 45 pixel pitch, so button 7 starts at x 325. SetUpButtons gives the
    // same rectangles again after setting the bitmaps; keep the two in step.
    for (int i = 0; i < 8; ++i)
        t += Line("CONTROL %d Button BS_PUSHBUTTON|WS_VISIBLE %d %d %d %d\n", kButtonFirst + i, 10 + i * 45,
                  28, 35, 36);
    for (int i = 0; i < 4; ++i)
        t += Line("CONTROL %d Button BS_PUSHBUTTON|WS_VISIBLE %d %d %d %d\n", kTextButtonFirst + i,
                  10 + i * 105, 100, 100, 27);
    for (int i = 0; i < 4; ++i)
        t += Line("CONTROL %d Button BS_PUSHBUTTON|WS_VISIBLE %d %d %d %d\n", kDayButtonFirst + i,
                  10 + i * 105, 162, 100, 27);
    for (int i = 0; i < 3; ++i)
        t += Line("CONTROL %d Static SS_NOTIFY|WS_VISIBLE %d %d %d %d\n", kLabelFirst + i, 10 + i * 140, 222,
                  130, 18);
    // Sliders are stacked 24 pixels apart at y 284, 308 and 332, ending at 352, just above the
    // Progress heading at 360.
    for (int i = 0; i < 3; ++i)
        t += Line("CONTROL %d Static SS_NOTIFY|WS_VISIBLE %d %d %d %d\n", kSliderFirst + i,
                  10, 284 + i * 24, 260, 20);
    for (int i = 0; i < 3; ++i)
        t += Line("CONTROL %d Static WS_VISIBLE %d %d %d %d\n", kProgressFirst + i, 10 + i * 140, 384, 130,
                  30);
    // The first check box, the first radio button and the first edit start groups, so the radio buttons
    // form a group of their own.
    for (int i = 0; i < 6; ++i)
        t += Line(
            i < 3 ? (i == 0 ? "CONTROL %d Button BS_AUTOCHECKBOX|WS_GROUP|WS_VISIBLE|WS_TABSTOP %d %d %d %d\n"
                            : "CONTROL %d Button BS_AUTOCHECKBOX|WS_VISIBLE|WS_TABSTOP %d %d %d %d\n")
                  : (i == 3 ? "CONTROL %d Button BS_AUTORADIOBUTTON|WS_GROUP|WS_VISIBLE %d %d %d %d\n"
                            : "CONTROL %d Button BS_AUTORADIOBUTTON|WS_VISIBLE %d %d %d %d\n"),
            kCheckFirst + i, 10 + i * 40, 464, 15, 15);
    // Two columns filled row by row: i % 2 picks the column and i / 2 the row. Edit 5, for
    // example, lands at x 225, y 564, and edit 6 starts the fourth row at x 10, y 590.
    for (int i = 0; i < 7; ++i)
        t += Line(i == 0 ? "CONTROL %d Edit ES_AUTOHSCROLL|WS_GROUP|WS_VISIBLE|WS_TABSTOP %d %d %d %d\n"
                         : "CONTROL %d Edit ES_AUTOHSCROLL|WS_VISIBLE|WS_TABSTOP %d %d %d %d\n",
                  kEditFirst + i, 10 + (i % 2) * 215, 512 + (i / 2) * 26, 200, 17);
    t += Line("CONTROL %d SysListView32 LVS_REPORT|LVS_SINGLESEL|LVS_SHOWSELALWAYS|WS_VISIBLE %d %d %d %d\n",
              kListId, 10, 642, 420, 100);
    // 368 x 288 is exactly the 16 x 12 cells of 23 x 24 pixels that SetUpGrids adds; a change of
    // cell size must be made in both places.
    for (int i = 0; i < 2; ++i)
        t += Line("CONTROL %d Static SS_NOTIFY|WS_VISIBLE %d %d %d %d\n", kMotionFirst + i, 450, 24 + i * 312,
                  368, 288);
    // 350 x 360 holds 7 day columns of 50 pixels and 24 hour rows of 15, the cells SetUpGrids
    // adds.
    for (int i = 0; i < 2; ++i)
        t += Line("CONTROL %d Static SS_NOTIFY|WS_VISIBLE %d %d %d %d\n", kScheduleFirst + i, 840,
                  24 + i * 396, 350, 360);
    return t;
}

// The gallery window, which owns its controls and the data buffers the grids point to. CGalleryApp
// must set m_hRes before creating it, because OnInitDialog already uses the handle to load the
// skin. The members are public because the application also creates the three extra dialogs
// through them.
class CGalleryDlg : public CDialog
{
public:
    CSkinStatic m_title[kSectionCount];
    CSkinButton m_buttons[8];
    CSkinTextButton m_textButtons[4];
    CSkinDayButton m_dayButtons[4];
    CSkinStatic m_labels[3];
    CSkinSlider m_sliders[3];
    CSkinProgress m_progress[3];
    CSkinCheckButton m_checks[6];
    CIdEdit m_idEdit;
    CIdEditEx m_idExEdit;
    CNumberEdit m_numberEdit;
    CFileNameEdit m_fileEdit;
    CTextEdit m_textEdit;
    CColorEdit m_colorEdit;
    CIdEdit m_disabledEdit;
    CSkinListCtrl m_list;
    CMotionGridView m_motion[2];
    CScheduleGridView m_schedule[2];
    // Both motion grids get a pointer to this one buffer and differ by m_nChannel. The vector must
    // not be resized after SetUpGrids, or those pointers would dangle. 192 equals the 16 x 12
    // cells of one grid.
    std::vector<BYTE> m_mask = std::vector<BYTE>(16 * 192, 0);
    // One byte for each hour of a week, 7 x 24 = 168; each schedule grid works on its own array
    // through a raw pointer.
    BYTE m_values[168] = {};
    BYTE m_onOff[168] = {};

    // Null until ShowDialogs allocates them; owned by this class from then on, even when creating
    // their window fails.
    CSkinMsgBox* m_pBox = nullptr;
    CSkinInputDlg* m_pInput = nullptr;
    CPasswordDlg* m_pPassword = nullptr;
    // A borrowed handle: CGalleryApp loads and frees the module.
    HINSTANCE m_hRes = nullptr;

    // Deleting a null pointer does nothing, so this also works when the gallery window could not
    // be created and ShowDialogs never ran.
    ~CGalleryDlg() override
    {
        delete m_pBox;
        delete m_pInput;
        delete m_pPassword;
    }

protected:
    // Ties each member to its template control by id. Loop bounds and id blocks have to match
    // GalleryTemplate, since an id without a CONTROL line has no window to attach to. The edits
    // are of different classes, so they are bound one by one, and their order here decides which
    // place each class gets.
    void DoDataExchange(CDataExchange* pDX) override
    {
        for (int i = 0; i < kSectionCount; ++i)
            DDX_Control(pDX, kTitleFirst + i, m_title[i]);
        for (int i = 0; i < 8; ++i)
            DDX_Control(pDX, kButtonFirst + i, m_buttons[i]);
        for (int i = 0; i < 4; ++i)
        {
            DDX_Control(pDX, kTextButtonFirst + i, m_textButtons[i]);
            DDX_Control(pDX, kDayButtonFirst + i, m_dayButtons[i]);
        }
        for (int i = 0; i < 3; ++i)
        {
            DDX_Control(pDX, kLabelFirst + i, m_labels[i]);
            DDX_Control(pDX, kSliderFirst + i, m_sliders[i]);
            DDX_Control(pDX, kProgressFirst + i, m_progress[i]);
        }
        for (int i = 0; i < 6; ++i)
            DDX_Control(pDX, kCheckFirst + i, m_checks[i]);
        DDX_Control(pDX, kEditFirst + 0, m_idEdit);
        DDX_Control(pDX, kEditFirst + 1, m_idExEdit);
        DDX_Control(pDX, kEditFirst + 2, m_numberEdit);
        DDX_Control(pDX, kEditFirst + 3, m_fileEdit);
        DDX_Control(pDX, kEditFirst + 4, m_textEdit);
        DDX_Control(pDX, kEditFirst + 5, m_colorEdit);
        DDX_Control(pDX, kEditFirst + 6, m_disabledEdit);
        DDX_Control(pDX, kListId, m_list);
        for (int i = 0; i < 2; ++i)
        {
            DDX_Control(pDX, kMotionFirst + i, m_motion[i]);
            DDX_Control(pDX, kScheduleFirst + i, m_schedule[i]);
        }
    }

    // Fills the controls once they exist. The base call has to come first: it runs DoDataExchange,
    // and before that the members have no windows for the SetUp methods to work on. The resource
    // scope lives until the function returns, so it covers all four SetUp calls.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        zr::ResourceHandleScope scope(m_hRes);
        for (CSkinStatic& title : m_title)
            title.SetTextStyle(0xFFFFFF, 0xFFFFFF, 0, 0, TRUE, 9, SKIN_FONT_FACE);
        SetUpButtons();
        SetUpLabelsAndBars();
        SetUpChecksEditsAndList();
        SetUpGrids();
        SetLayeredOpacity(m_hWnd, 255);
        return TRUE;
    }

    // Paints the plain background behind the controls. Returning TRUE reports the erasing as done,
    // so no default brush is painted over it.
    BOOL OnEraseBkgnd(CDC* pDC)
    {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, RGB(0x24, 0x30, 0x44));
        return TRUE;
    }

    // Closing the gallery ends the message loop here, with exit code 0. The object must not delete
    // itself, as modeless dialogs often do, because it is a member of CGalleryApp.
    void PostNcDestroy() override { PostQuitMessage(0); }

    DECLARE_MESSAGE_MAP()

private:
    // Puts the buttons into fixed states so that they can be seen without a mouse. Index 3 is
    // shown through Enable(FALSE) instead of SetState in all three groups.
    void SetUpButtons()
    {
        for (int i = 0; i < 8; ++i)
        {
            // Each button has its own bitmap id, 1520 to 1527.
            m_buttons[i].SetBitmap(1520 + UINT(i));
            m_buttons[i].MoveWindow(10 + i * 45, 28, 35, 36);
            if (i == 3)
                m_buttons[i].Enable(FALSE);
            else
                m_buttons[i].SetState(i);
        }
        const char* captions[4] = {"Normal", "Selected", "Hover", "Disabled"};
        for (int i = 0; i < 4; ++i)
        {
            CSkinTextButton& b = m_textButtons[i];
            b.SetBitmap(2009);
            b.MoveWindow(10 + i * 105, 100, 100, 27);
            for (int k = 0; k < 4; ++k)
                b.m_crText[k] = SKIN_DIALOG_BUTTON_COLORS[k];
            b.SetFont(9, 0, 700, SKIN_FONT_FACE);
            b.SetText(0, captions[i], TRUE);
            if (i == 3)
                b.Enable(FALSE);
            else
                b.SetState(i);

            CSkinDayButton& d = m_dayButtons[i];
            d.SetBitmap(2009);
            d.MoveWindow(10 + i * 105, 162, 100, 27);
            d.SetFont(9, 700, "Arial");
            d.m_crText[0] = RGB(255, 255, 255);
            d.m_crText[1] = RGB(255, 255, 0);
            d.m_crText[2] = RGB(98, 235, 241);
            d.SetText(CString(std::to_string(i + 1).c_str()));
            // The first day button has no data and the others do.
            d.m_bHasData = BYTE(i != 0);
            // Button i gets its first i marks: none for 0, one for 1, two for 2 and all three for
            // 3.
            for (int k = 0; k < 3; ++k)
                d.m_byMark[k] = BYTE(k < i);
            // Of the enabled day buttons only the third is in state 1; the first two stay in state
            // 0.
            if (i == 3)
                d.Enable(FALSE);
            else
                d.SetState(i == 2 ? 1 : 0);
        }
    }

    // Sets up the labels, sliders and progress bars with fixed values that show different
    // positions of each.
    void SetUpLabelsAndBars()
    {
        // A COLORREF is 0x00BBGGRR, so 0xE6D200 means red 0, green 210, blue 230. Only the middle
        // label has a hover colour that differs from its normal one.
        const COLORREF hover[3] = {0x783C3C, 0xE6D200, 0xFFFFFF};
        const COLORREF normal[3] = {0x783C3C, 0x783C3C, 0xFFFFFF};
        const char* texts[3] = {"Value label", "Hot item (hover)", "White caption"};
        for (int i = 0; i < 3; ++i)
        {
            CSkinStatic& l = m_labels[i];
            l.SetTextStyle(hover[i], normal[i], 0, BYTE(i == 1), TRUE, 9, SKIN_FONT_FACE);
            if (i < 2)
                l.SetBitmap(0, 1700);
            l.MoveWindow(10 + i * 140, 222, 130, 18);
            // Sets the hover flag directly, so the middle label shows its hover colour with no
            // pointer over it.
            l.m_bHover = i == 1;
            l.SetText(texts[i]);
        }
        for (int i = 0; i < 3; ++i)
        {
            CSkinSlider& s = m_sliders[i];
            // The first two sliders get channel and thumb bitmaps; the third gets channel bitmaps
            // only.
            if (i < 2)
            {
                s.SetChannelBitmaps(1581, 1580, FALSE, 0);
                s.SetThumbBitmaps(1582, 1583, TRUE, RGB(255, 0, 255));
            }
            else
            {
                s.SetChannelBitmaps(1576, 1575, FALSE, 0);
            }
            s.SetRange(0, 100);
            s.SetPos(i == 0 ? 25 : i == 1 ? 80 : 60);
        }
        for (int i = 0; i < 3; ++i)
        {
            CSkinProgress& p = m_progress[i];
            p.SetBackBitmap(1635);
            p.SetBarBitmap(1636);
            p.SetRange(0, 100);
            p.SetPercentText(TRUE, SKIN_TEXT_COLOR);
            // 0, 50 and 100: an empty, a half-filled and a full bar.
            p.SetPos(i * 50);
        }
    }

    void SetUpChecksEditsAndList()
    {
        for (int i = 0; i < 6; ++i)
        {
            CSkinCheckButton& c = m_checks[i];
            c.SetBitmaps(1693, 1692, 0, 0, 0, 1694);
            // Check boxes 0 to 2 are clear, checked, and checked but disabled. Of radio buttons 3
            // to 5 only number 4 is set, as a group allows a single choice.
            c.SetCheck(i == 1 || i == 2 || i == 4 ? BST_CHECKED : BST_UNCHECKED);
            if (i == 2)
                c.EnableWindow(FALSE);
        }
        // Pointers to the common base CEdit let one loop fill edits of different classes.
        struct
        {
            CEdit* edit;
            const char* text;
        } edits[] = {{&m_idEdit, "admin_01@site"},     {&m_idExEdit, "mail~box#1$"},
                     {&m_numberEdit, "2000"},          {&m_fileEdit, "Layout 4 (lobby)"},
                     {&m_textEdit, "Entrance camera"}, {&m_colorEdit, "any text at all"},
                     {&m_disabledEdit, "disabled"}};
        for (auto& e : edits)
            e.edit->SetWindowText(e.text);
        m_idEdit.SetTextColor(SKIN_TEXT_COLOR);
        m_idExEdit.SetTextColor(SKIN_TEXT_COLOR);
        m_numberEdit.SetTextColor(SKIN_TEXT_COLOR);
        m_fileEdit.SetTextColor(SKIN_TEXT_COLOR);
        m_textEdit.SetTextColor(SKIN_TEXT_COLOR);
        m_colorEdit.SetTextColor(RGB(0, 0, 255));
        m_disabledEdit.SetTextColor(SKIN_TEXT_COLOR);
        m_disabledEdit.EnableWindow(FALSE);

        // The columns add up to 50 + 170 + 180 = 400 pixels of the list's 420.
        m_list.InsertColumn(0, "No.", LVCFMT_LEFT, 50);
        m_list.InsertColumn(1, "Time", LVCFMT_LEFT, 170);
        m_list.InsertColumn(2, "Event", LVCFMT_LEFT, 180);
        m_list.SetStyle(3, SKIN_TEXT_COLOR, TRUE, 9, SKIN_FONT_FACE);
        const char* events[4] = {"Motion", "Alarm in 2", "Video loss", "Log-in"};
        for (int i = 0; i < 4; ++i)
        {
            // The row must exist before its other columns can be set; InsertItem itself fills
            // column 0.
            m_list.InsertItem(i, std::to_string(i + 1).c_str());
            // The minute is a single digit after a fixed 0, so this pattern holds for at most ten
            // rows.
            m_list.SetItemText(i, 1, ("2026-12-14 10:0" + std::to_string(i) + ":00").c_str());
            m_list.SetItemText(i, 2, events[i]);
        }
        // LVS_SHOWSELALWAYS in the template keeps this selection visible while the list has no
        // focus.
        m_list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }

    // Builds the cells of both motion grids and both schedules, then gives them content. Cells are
    // addressed by their rectangles, so selecting a cell or setting its value repeats the very
    // coordinates used to add it.
    void SetUpGrids()
    {
        // A still picture: a sky-to-ground gradient with a bright box, as a camera might show.
        const int w = 352, h = 288;
        // Three bytes a pixel, 304128 in all. A row is 352 * 3 = 1056 bytes, already a multiple of
        // 4, so the rows need no padding.
        std::vector<BYTE> pic(size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                BYTE* p = &pic[(size_t(y) * w + x) * 3]; // bottom-up: y 0 is the bottom row
                // The strict comparisons give a box of 99 x 99 pixels, x 121 to 219 and y 61 to
                // 159 counted from the bottom.
                const bool box = x > 120 && x < 220 && y > 60 && y < 160;
                // Bytes are in blue, green, red order, so the box is red. The gradient stays
                // within a byte: at y 287 blue is 60 + 95 = 155 and green 70 + 71 = 141, and at x
                // 351 red is 50 + 43 = 93.
                p[0] = BYTE(box ? 40 : 60 + y / 3);
                p[1] = BYTE(box ? 40 : 70 + y / 4);
                p[2] = BYTE(box ? 200 : 50 + x / 8);
            }
        for (int i = 0; i < 2; ++i)
        {
            CMotionGridView& g = m_motion[i];
            g.LoadBitmaps(m_hRes);
            g.m_pMask = m_mask.data();
            g.m_nChannel = i;
            for (int row = 0; row < 12; ++row)
                for (int col = 0; col < 16; ++col)
                    g.AddCell(col * 23, row * 24, col * 23 + 23, row * 24 + 24);
            // Selects a block of 4 rows by 5 columns, moved one column to the right in the second
            // grid. In grid 0 it starts with the cell (115, 72, 138, 96).
            for (int row = 3; row < 7; ++row)
                for (int col = 5 + i; col < 10 + i; ++col)
                    g.SelectCell(col * 23, row * 24, col * 23 + 23, row * 24 + 24);
        }
        m_motion[0].SetPicture(nullptr, pic.data(), FALSE, w, h);
        m_motion[0].m_bPicture = 1;
        // The second grid gets no picture, and it is made read only after its cells have been
        // selected.
        m_motion[1].m_bReadOnly = 1;

        for (int i = 0; i < 2; ++i)
        {
            CScheduleGridView& s = m_schedule[i];
            // The buffer is attached before the SetCellValue calls below.
            s.m_pSchedule = i == 0 ? m_values : m_onOff;
            s.LoadBitmaps(m_hRes, i == 0 ? 1 : 0);
            for (int day = 0; day < 7; ++day)
                for (int hour = 0; hour < 24; ++hour)
                    s.AddCell(day * 50, hour * 15, day * 50 + 50, hour * 15 + 15);
        }
        // Value mode: each value 0-8 in a band of hours; on/off mode: working hours on weekdays.
        for (int day = 0; day < 7; ++day)
            for (int hour = 0; hour < 24; ++hour)
            {
                // The value rises by one every three hours and starts one higher each day. Day 0
                // only runs from 0 to 7; the 8 first appears on day 1 at hour 21, as 21 / 3 + 1.
                m_schedule[0].SetCellValue(day * 50, hour * 15, day * 50 + 50, hour * 15 + 15,
                                           BYTE((hour / 3 + day) % 9));
                // On for hours 8 to 17 of the first five days, 50 cells in all.
                m_schedule[1].SetCellValue(day * 50, hour * 15, day * 50 + 50, hour * 15 + 15,
                                           BYTE(day < 5 && hour >= 8 && hour < 18));
            }
    }
};

// OnEraseBkgnd is reached through this map only; OnInitDialog and PostNcDestroy are virtual and
// need no entry.
BEGIN_MESSAGE_MAP(CGalleryDlg, CDialog)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class CGalleryApp : public CWinApp
{
public:
    CGalleryApp() : CWinApp("zr_gallery") {}

    // Loads the skin, then creates the gallery, then the extra dialogs that have it as parent. The
    // resource handle must be in place before the create call, because OnInitDialog runs inside
    // it. Returning FALSE skips the message loop and goes on to ExitInstance.
    BOOL InitInstance() override
    {
        m_hRes = LoadLibrary("MrecRes");
        // Without the module the program's own resources are used. m_hRes then stays null, so
        // ExitInstance frees nothing, while the dialog gets whichever handle is in effect.
        AfxSetResourceHandle(m_hRes ? m_hRes : AfxGetInstanceHandle());
        m_dlg.m_hRes = AfxGetResourceHandle();
        if (!m_dlg.CreateIndirectFromText(GalleryTemplate().c_str(), nullptr))
            return FALSE;
        m_pMainWnd = &m_dlg;
        ShowDialogs();
        return TRUE;
    }

    // Releases the module if it was loaded, then returns the base class's exit code, which is the
    // one given to PostQuitMessage.
    int ExitInstance() override
    {
        if (m_hRes)
            FreeLibrary(m_hRes);
        return CWinApp::ExitInstance();
    }

private:
    // The three toolkit dialogs, made modeless and laid side by side along the bottom of the gallery.
    void ShowDialogs()
    {
        // Turns a position within the gallery into a screen position. SWP_NOSIZE makes the two
        // zeros for the size ignored, and SWP_NOACTIVATE leaves the gallery active.
        auto place = [](CWnd& dlg, int x, int y)
        { dlg.SetWindowPos(nullptr, kLeft + x, kTop + y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); };

        m_dlg.m_pBox = new CSkinMsgBox(&m_dlg, 255, m_dlg.m_hRes);
        CSkinMsgBox& box = *m_dlg.m_pBox;
        box.m_nLines = 2;
        box.m_nMode = 3;
        const char* lines[2] = {"The connection to the recorder was lost.", "Connect again?"};
        for (int i = 0; i < 2; ++i)
        {
            snprintf(box.m_szLine[i], sizeof(box.m_szLine[i]), "%s", lines[i]);
            // The width is estimated at 7 pixels a character, not measured: the first line has 40
            // characters and gets 280.
            box.m_nLineWidth[i] = int(strlen(lines[i])) * 7;
        }
        // If creation fails the dialog is just not shown; the object stays with m_dlg, whose
        // destructor deletes it.
        if (box.Create(CSkinMsgBox::IDD, &m_dlg))
        {
            place(box, 10, 750);
            box.ShowWindow(SW_SHOWNOACTIVATE);
        }

        m_dlg.m_pInput = new CSkinInputDlg(&m_dlg, nullptr, 255, "Layout name", TRUE);
        if (m_dlg.m_pInput->Create(CSkinInputDlg::IDD, &m_dlg))
        {
            place(*m_dlg.m_pInput, 450, 760);
            // The text can only be set after Create has succeeded, because the edit has no window
            // before that.
            m_dlg.m_pInput->m_edit.SetWindowText("Lobby and doors");
            m_dlg.m_pInput->ShowWindow(SW_SHOWNOACTIVATE);
        }

        m_dlg.m_pPassword = new CPasswordDlg(nullptr, 255);
        if (m_dlg.m_pPassword->Create(CPasswordDlg::IDD, &m_dlg))
        {
            place(*m_dlg.m_pPassword, 840, 760);
            m_dlg.m_pPassword->m_edit.SetWindowText("secret");
            m_dlg.m_pPassword->ShowWindow(SW_SHOWNOACTIVATE);
        }
    }

    // Set only when the module was really loaded, unlike m_dlg.m_hRes, which may hold the
    // program's own handle.
    HINSTANCE m_hRes = nullptr;
    CGalleryDlg m_dlg;
};

// Constructed before main runs, which is how AfxWinMain finds the application object.
CGalleryApp theApp;
} // namespace

int main(int argc, char** argv)
{
    // Runs InitInstance, the message loop and ExitInstance on theApp, and returns the exit code.
    return AfxWinMain(argc, argv);
}
