// The toolkit's dialogs: the message box's line layout and buttons per mode, how each ends (OK, Cancel,
// Enter, Escape), dragging by the face; the text-entry dialog's empty start, filter and button placement;
// the password dialog's 8-character limit.
#include "SkinMsgBox.h"

#include "../../platform/src/wndinternal.h"

#include "test_support.h"
#include "texts_drawn.h"
#include "toolkit_test_util.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace
{
// Base of the dialog tests: it points the toolkit at the test copy of the dialog templates, runs a
// dialog in its real modal loop and feeds it keys and mouse events from inside that loop. RunModal
// blocks in DoModal, so a test's checks and the input that closes the dialog go into the callback,
// while the result and the dialog's members are checked after it returns. Rectangles are compared
// in the dialog's client coordinates, so the place of the window on the screen doesn't matter.
class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override { zr::SetDialogTemplateFolder(zrtest::DialogTemplateFolder()); }
    // The folder is set through a free function and isn't tied to the fixture object, so it is set
    // again here before another test runs.
    void TearDown() override { zr::SetDialogTemplateFolder(""); }

    // Runs the dialog modally; once its window is up, `whileUp` runs inside its loop and should end it.
    template <class Dlg> INT_PTR RunModal(Dlg& dlg, std::function<void(Dlg&)> whileUp)
    {
        // Guards against a second call: the timer repeats every 5 ms and keeps firing while
        // whileUp runs a nested event loop or until the dialog has closed.
        bool ran = false;
        QTimer timer;
        // DoModal doesn't return while the dialog is up, so the callback has to come from a timer
        // that the dialog's own loop serves. The lambda holds references to locals of this
        // function, which is fine because the timer is a local too and is stopped after DoModal.
        QObject::connect(&timer, &QTimer::timeout,
                         [&]
                         {
                             // Ticks that come before the window exists or is shown are skipped;
                             // the next tick tries again. Rectangles and visibility are thus read
                             // from a dialog that is already on screen.
                             if (ran || !dlg.m_hWnd || !::IsWindowVisible(dlg.m_hWnd))
                                 return;
                             // Set before the call, not after it, because whileUp may pump events
                             // and let the timer fire again.
                             ran = true;
                             whileUp(dlg);
                         });
        timer.start(5);
        INT_PTR result = dlg.DoModal();
        timer.stop();
        // A dialog that ended without showing its window would skip every check in whileUp; this
        // turns that into a failure.
        EXPECT_TRUE(ran);
        return result;
    }

    // A control's rectangle in its dialog's client coordinates.
    static CRect ChildRect(CWnd& dlg, CWnd& child)
    {
        // GetWindowRect gives screen coordinates; ScreenToClient then moves both corners into the
        // dialog's client area.
        CRect rc;
        child.GetWindowRect(&rc);
        dlg.ScreenToClient(&rc);
        return rc;
    }
    // Sends a press and a release. Enter and Escape carry their control character as text, as a
    // keyboard would deliver them; other keys go without text.
    static void Key(HWND top, UINT vk)
    {
        zr::RouteKey(top, true, vk,
                     vk == VK_RETURN   ? "\r"
                     : vk == VK_ESCAPE ? "\x1b"
                                       : "",
                     false, false, false, false);
        zr::RouteKey(top, false, vk, "", false, false, false, false);
    }
    // Types byte by byte with key code 0, so only the text part identifies the character. Use it
    // with ASCII: a multi-byte UTF-8 character would be split into separate key events. The
    // control that should receive the text needs the focus first.
    static void Type(HWND top, const std::string& text)
    {
        for (char c : text)
        {
            zr::RouteKey(top, true, 0, std::string(1, c), false, false, false, false);
            zr::RouteKey(top, false, 0, "", false, false, false, false);
        }
    }
    // Clicks the centre of the button, but hands the events to its top-level window with a screen
    // point. The press thus passes through the toolkit's mouse routing instead of calling the
    // button directly.
    static void Click(CWnd& button)
    {
        CRect rc;
        button.GetWindowRect(&rc);
        HWND top = GetAncestor(button.m_hWnd, GA_ROOT);
        const QPoint p(rc.CenterPoint().x, rc.CenterPoint().y);
        // The move comes first so that the pointer is over the button before the press, the order
        // a real mouse gives.
        zr::RouteMouse(top, zr::MouseKind::Move, p, 0, 0);
        zr::RouteMouse(top, zr::MouseKind::Press, p, 1, 0);
        zr::RouteMouse(top, zr::MouseKind::Release, p, 1, 0);
    }
    static CString TextOf(CWnd& wnd)
    {
        CString s;
        wnd.GetWindowText(s);
        return s;
    }
};

// Fills one line the way a caller of the box does: the text and its width in pixels go in
// separately, so a test can state a width that differs from the real one. Call it before RunModal,
// since the labels are laid out from these values.
void SetLine(CSkinMsgBox& box, int i, const char* text, int width)
{
    // strncpy fills the rest of the counted bytes with zeros for a shorter text and leaves the
    // array's last byte untouched.
    strncpy(box.m_szLine[i], text, CSkinMsgBox::kMaxLine - 1);
    box.m_nLineWidth[i] = width;
}
} // namespace

// Each label is centred on its own stated width and then made wider to the right by a tenth of the
// first line's width. For 200 in a 408 wide box: left is (408 - 200) / 2 = 104 and right is 104 +
// 200 + 20 = 324.
TEST_F(DialogTest, MessageBoxCentresItsLinesOnTheMeasuredWidths)
{
    struct Case
    {
        // Only the first `lines` entries of widths and expected are read; the zeros merely fill up
        // the row.
        int lines;
        int widths[3];
        CRect expected[3];
    } cases[] = {
        {1, {200, 0, 0}, {CRect(104, 45, 324, 65)}},
        // The widening comes from the first line for every line.
        {2, {200, 100, 0}, {CRect(104, 22, 324, 42), CRect(154, 45, 274, 65)}},
        {3, {300, 100, 50}, {CRect(54, 22, 384, 42), CRect(154, 45, 284, 65), CRect(179, 68, 259, 88)}},
    };
    for (const Case& c : cases)
    {
        CSkinMsgBox box(nullptr, 255, nullptr);
        box.m_nLines = c.lines;
        box.m_nMode = 1;
        const char* texts[3] = {"First line", "Second line", "Third line"};
        for (int i = 0; i < c.lines; ++i)
            SetLine(box, i, texts[i], c.widths[i]);
        INT_PTR r = RunModal<CSkinMsgBox>(box,
                                          [&](CSkinMsgBox& b)
                                          {
                                              for (int i = 0; i < c.lines; ++i)
                                              {
                                                  EXPECT_EQ(ChildRect(b, b.m_stLine[i]), c.expected[i])
                                                      << c.lines << " lines, line " << i;
                                                  EXPECT_EQ(TextOf(b.m_stLine[i]), CString(texts[i]));
                                                  // m_pLine points at the labels in use; the test for
                                                  // invalid line counts expects it to stay null.
                                                  EXPECT_EQ(b.m_pLine[i], &b.m_stLine[i]);
                                              }
                                              CRect rc;
                                              b.GetClientRect(&rc);
                                              EXPECT_EQ(rc, CRect(0, 0, 408, 136));
                                              b.EndDialog(IDOK);
                                          });
        EXPECT_EQ(r, IDOK);
    }
}

// The stated width is only a hint from the caller. The box may split the text over its three
// labels or grow, but the whole text has to remain readable inside it.
TEST_F(DialogTest, MessageBoxLinesWiderThanTheBoxAreWrappedOrWidenItSoTheTextStaysWhole)
{
    // The connection list's question, measured by its caller wider than the box, and a question too long
    // for one line of the box.
    for (const char* question :
         {"Some addresses are already in the list. Overwrite them all?",
          "Some addresses of the imported list are already in the list of recorders you "
          "used before. Overwrite them all?"})
    {
        CSkinMsgBox box(nullptr, 255, nullptr);
        box.m_nLines = 1;
        box.m_nMode = 0;
        // 520 is more than the box's 408, so centring on it as it stands would give a negative
        // left edge: (408 - 520) / 2 = -56.
        SetLine(box, 0, question, 520);
        RunModal<CSkinMsgBox>(box,
                              [&](CSkinMsgBox& b)
                              {
                                  // Whole, on as many lines as it takes, each inside the box.
                                  EXPECT_GE(b.m_nLines, 1);
                                  EXPECT_LE(b.m_nLines, 3);
                                  CString joined;
                                  for (int i = 0; i < b.m_nLines; ++i)
                                  {
                                      // A break replaces one space, so joining the lines with
                                      // single spaces has to give back the question exactly. A
                                      // lost, doubled or split word would show up here.
                                      joined += (i ? " " : "") + TextOf(b.m_stLine[i]);
                                      const CRect rc = ChildRect(b, b.m_stLine[i]);
                                      EXPECT_GE(rc.left, 0) << i;
                                      EXPECT_LE(rc.right, 408) << i;
                                      EXPECT_TRUE(::IsWindowVisible(b.m_stLine[i].m_hWnd));
                                  }
                                  EXPECT_EQ(joined, CString(question));
                                  CRect rc;
                                  b.GetClientRect(&rc);
                                  // Text that can be broken at spaces is wrapped at the normal
                                  // size; only the unbreakable word below makes the box grow.
                                  EXPECT_EQ(rc, CRect(0, 0, 408, 136));
                                  b.EndDialog(IDOK);
                              });
    }
    // A word too long for any line: the box grows to hold it, the buttons stay centred.
    const std::string word(70, 'W');
    // The stated width of 300 would fit the box, so the growth checked here has to come from the
    // text itself and not from the caller's number.
    CSkinMsgBox box(nullptr, 255, nullptr);
    box.m_nLines = 1;
    box.m_nMode = 1;
    SetLine(box, 0, word.c_str(), 300);
    RunModal<CSkinMsgBox>(box,
                          [&](CSkinMsgBox& b)
                          {
                              CRect rcBox;
                              b.GetClientRect(&rcBox);
                              EXPECT_GT(rcBox.Width(), 408);
                              const CRect rc = ChildRect(b, b.m_stLine[0]);
                              EXPECT_GE(rc.left, 0);
                              EXPECT_LE(rc.right, rcBox.Width());
                              EXPECT_EQ(TextOf(b.m_stLine[0]), CString(word.c_str()));
                              const CRect ok = ChildRect(b, b.m_btnOK);
                              // The middle is compared with a tolerance of 2 pixels because
                              // halving odd widths rounds.
                              EXPECT_NEAR((ok.left + ok.right) / 2, rcBox.Width() / 2, 2);
                              b.EndDialog(IDOK);
                          });
}

// The line labels stand on the box's own background: around its glyphs each label shows the very pixels of
// the box's gradient under it, with one, two and three lines (each line's band bitmap in its place).
TEST_F(DialogTest, MessageBoxLinesShowTheBoxsBackgroundAroundTheirText)
{
    // ZR_BIN_DIR in the environment overrides the folder built into the test, so the same binary
    // can run against another output folder.
    const char* bin = std::getenv("ZR_BIN_DIR");
    const std::string path = std::string(bin ? bin : ZR_DEFAULT_BIN_DIR) + "/MrecRes.res";
    HMODULE hRes = zr::LoadResourceModuleFromPath(path.c_str());
    ASSERT_NE(hRes, nullptr) << path;
    const char* texts[3] = {"The connection to the recorder was lost.", "Second line", "Third line"};
    for (int nLines = 1; nLines <= 3; ++nLines)
    {
        SCOPED_TRACE(std::to_string(nLines) + " lines");
        // Has to exist before the dialog is shown, because it records the texts as they are
        // painted.
        zrtest::TextsDrawn drawn;
        CSkinMsgBox box(nullptr, 255, hRes);
        box.m_nLines = nLines;
        box.m_nMode = 1;
        for (int i = 0; i < nLines; ++i)
            SetLine(box, i, texts[i], 240 - 40 * i);
        // The pixels of line i's label, outside its glyphs, that differ from the box's under them.
        auto differing = [&](CSkinMsgBox& b, int i, std::string* pFirst)
        {
            const CRect rc = ChildRect(b, b.m_stLine[i]);
            // The rectangle the glyphs covered at the last painting, in the label's own
            // coordinates. It is available only after the label has painted, hence the wait before
            // this lambda is used.
            const RECT ink = drawn.LastOf(b.m_stLine[i].m_hWnd).ink;
            int n = 0;
            for (int y = 0; y < rc.Height(); ++y)
                for (int x = 0; x < rc.Width(); ++x)
                {
                    // Leaves out the ink and a border of one pixel around it. The right and bottom
                    // edges of a RECT lie just outside it, so `<=` already includes that extra
                    // pixel there.
                    if (x >= ink.left - 1 && x <= ink.right && y >= ink.top - 1 && y <= ink.bottom)
                        continue;
                    const COLORREF label = ttest::SurfacePixel(b.m_stLine[i].m_hWnd, x, y);
                    // The same spot in the box's own surface: the label's corner plus the position
                    // inside the label.
                    const COLORREF under = ttest::SurfacePixel(b.m_hWnd, rc.left + x, rc.top + y);
                    // The order of the conditions matters: n counts each differing pixel, and only
                    // the first one is described, so a failure names one place instead of
                    // thousands.
                    if (label != under && n++ == 0 && pFirst != nullptr)
                        *pFirst = "at " + std::to_string(x) + ", " + std::to_string(y) +
                                  " of the label: " + zrtest::Rgb(label) + " over the box's " +
                                  zrtest::Rgb(under);
                }
            return n;
        };
        RunModal<CSkinMsgBox>(box,
                              [&](CSkinMsgBox& b)
                              {
                                  // Once the labels have painted their text, their faces are there too.
                                  ASSERT_TRUE(wtest::PumpUntil(
                                      [&]
                                      {
                                          for (int i = 0; i < nLines; ++i)
                                              if (drawn.LastOf(b.m_stLine[i].m_hWnd).text.empty())
                                                  return false;
                                          return true;
                                      }));
                                  for (int i = 0; i < nLines; ++i)
                                  {
                                      std::string first;
                                      EXPECT_EQ(differing(b, i, &first), 0) << "line " << i << ": " << first;
                                  }
                                  b.EndDialog(IDOK);
                              });
    }
    // Released only after the loop, when the boxes that were given this module have been
    // destroyed.
    FreeLibrary(hRes);
}

// 0 and 4 lie just outside the valid range of 1 to 3. For these the box skips the line layout but
// still opens and can be closed.
TEST_F(DialogTest, MessageBoxWithAnInvalidLineCountLeavesTheLabelsAlone)
{
    for (int lines : {0, 4})
    {
        CSkinMsgBox box(nullptr, 255, nullptr);
        box.m_nLines = lines;
        SetLine(box, 0, "never shown", 200);
        RunModal<CSkinMsgBox>(box,
                              [&](CSkinMsgBox& b)
                              {
                                  // With the layout applied, one line of width 200 would stand at
                                  // (104, 45, 324, 65); the different place shows that the label
                                  // wasn't moved.
                                  EXPECT_EQ(ChildRect(b, b.m_stLine[0]), CRect(54, 22, 354, 42));
                                  EXPECT_EQ(TextOf(b.m_stLine[0]), CString(""));
                                  EXPECT_EQ(b.m_pLine[0], nullptr);
                                  b.EndDialog(IDCANCEL);
                              });
    }
}

// Mode 1 shows OK alone, mode 2 Cancel alone, and modes 0 and 3 both. A single button is centred:
// (408 - 100) / 2 = 154.
TEST_F(DialogTest, MessageBoxButtonsFollowTheMode)
{
    struct Case
    {
        int mode;
        bool ok, cancel;
        // Left edges of the buttons; 0 stands for a hidden button, whose place isn't checked.
        int okX, cancelX;
    } cases[] = {{1, true, false, 154, 0},
                 {2, false, true, 0, 154},
                 {0, true, true, 110, 208},
                 {3, true, true, 110, 208}};
    for (const Case& c : cases)
    {
        CSkinMsgBox box(nullptr, 200, nullptr);
        box.m_nLines = 1;
        box.m_nMode = c.mode;
        SetLine(box, 0, "Question?", 120);
        RunModal<CSkinMsgBox>(
            box,
            [&](CSkinMsgBox& b)
            {
                // IsWindowVisible returns a BOOL, so it is compared with FALSE to get a bool that
                // matches the table.
                EXPECT_EQ(b.m_btnOK.IsWindowVisible() != FALSE, c.ok) << "mode " << c.mode;
                EXPECT_EQ(b.m_btnCancel.IsWindowVisible() != FALSE, c.cancel) << "mode " << c.mode;
                if (c.ok)
                {
                    EXPECT_EQ(ChildRect(b, b.m_btnOK), CRect(c.okX, 103, c.okX + 100, 130));
                }
                if (c.cancel)
                {
                    EXPECT_EQ(ChildRect(b, b.m_btnCancel), CRect(c.cancelX, 103, c.cancelX + 100, 130));
                }
                b.EndDialog(IDCANCEL);
            });
    }
}

// Here the action itself has to close the dialog; nothing calls EndDialog for it. That covers the
// whole way from the input event to the result of DoModal.
TEST_F(DialogTest, MessageBoxEndsWithTheAnswerOfTheButtonOrKey)
{
    struct Case
    {
        int mode;
        std::function<void(CSkinMsgBox&)> act;
        INT_PTR expected;
        const char* what;
    } cases[] = {
        {0, [](CSkinMsgBox& b) { Click(b.m_btnOK); }, IDOK, "OK button"},
        {0, [](CSkinMsgBox& b) { Click(b.m_btnCancel); }, IDCANCEL, "Cancel button"},
        {2, [](CSkinMsgBox& b) { Click(b.m_btnCancel); }, IDCANCEL, "single Cancel button"},
        {2, [](CSkinMsgBox& b) { Key(b.m_hWnd, VK_ESCAPE); }, IDCANCEL, "Escape, Cancel only"},
        {1, [](CSkinMsgBox& b) { Key(b.m_hWnd, VK_ESCAPE); }, IDCANCEL, "Escape, OK only"},
        {0, [](CSkinMsgBox& b) { Key(b.m_hWnd, VK_RETURN); }, IDOK, "Enter"},
    };
    for (const Case& c : cases)
    {
        CSkinMsgBox box(nullptr, 255, nullptr);
        box.m_nLines = 1;
        box.m_nMode = c.mode;
        SetLine(box, 0, "Continue?", 100);
        EXPECT_EQ(RunModal<CSkinMsgBox>(box, c.act), c.expected) << c.what;
        // The window is gone and its handle cleared once DoModal returns, while the object and its
        // members live on.
        EXPECT_EQ(box.m_hWnd, nullptr);
    }
}

TEST_F(DialogTest, MessageBoxIsDraggedByItsFaceIncludingItsLines)
{
    CSkinMsgBox box(nullptr, 255, nullptr);
    box.m_nLines = 1;
    box.m_nMode = 1;
    SetLine(box, 0, "Drag me", 200);
    RunModal<CSkinMsgBox>(box,
                          [&](CSkinMsgBox& b)
                          {
                              auto hit = [&](int x, int y)
                              {
                                  // WM_NCHITTEST carries screen coordinates, so the client point
                                  // is converted before it is packed into the LPARAM.
                                  CPoint p(x, y);
                                  b.ClientToScreen(&p);
                                  return b.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
                              };
                              // HTCAPTION makes the window manager treat the point as a title bar,
                              // which is what lets the box be dragged by its face. The two points
                              // lie near opposite corners, clear of the button and the line.
                              EXPECT_EQ(hit(5, 5), HTCAPTION);
                              EXPECT_EQ(hit(400, 130), HTCAPTION);
                              EXPECT_EQ(HWND(WindowFromPoint(
                                            [&]
                                            {
                                                // Inside the label, which for one line of width 200
                                                // covers x 104 to 324 and y 45 to 65.
                                                CPoint p(200, 55);
                                                b.ClientToScreen(&p);
                                                return POINT{p.x, p.y};
                                            }())),
                                        b.m_hWnd); // the line label lets the mouse through
                              b.EndDialog(IDOK);
                          });
}

// Text left in m_strText before the dialog opens isn't shown; after OK the member holds what was
// typed.
TEST_F(DialogTest, InputDialogStartsEmptyFiltersFileNamesAndReturnsTheText)
{
    CSkinInputDlg dlg(nullptr, nullptr, 255, "Name", TRUE);
    dlg.m_strText = "left over";
    INT_PTR r = RunModal<CSkinInputDlg>(dlg,
                                        [&](CSkinInputDlg& d)
                                        {
                                            EXPECT_EQ(TextOf(d.m_edit), CString(""));
                                            EXPECT_EQ(ChildRect(d, d.m_edit), CRect(130, 21, 340, 38));
                                            EXPECT_EQ(ChildRect(d, d.m_btnOK), CRect(142, 52, 242, 79));
                                            EXPECT_TRUE(d.m_btnCancel.IsWindowVisible());
                                            EXPECT_EQ(ChildRect(d, d.m_btnCancel), CRect(244, 52, 344, 79));
                                            // The keys are sent to the dialog's window, so the
                                            // focus decides that the edit field receives them.
                                            d.m_edit.SetFocus();
                                            // Contains each of the nine characters Windows forbids
                                            // in file names, one between each pair of letters from
                                            // a to j. They are dropped one by one, while the space
                                            // and the dot stay.
                                            Type(d.m_hWnd, "a\\b/c:d*e?f\"g<h>i|j k.l");
                                            EXPECT_EQ(TextOf(d.m_edit), CString("abcdefghij k.l"));
                                            Click(d.m_btnOK);
                                        });
    EXPECT_EQ(r, IDOK);
    // Read after the window has been destroyed, so the text must have been copied out of the edit
    // field before that.
    EXPECT_EQ(dlg.m_strText, CString("abcdefghij k.l"));
}

TEST_F(DialogTest, InputDialogWithoutCancelShowsOnlyOkAtTheRight)
{
    CSkinInputDlg dlg(nullptr, nullptr, 255, "Layout name", FALSE);
    INT_PTR r = RunModal<CSkinInputDlg>(dlg,
                                        [&](CSkinInputDlg& d)
                                        {
                                            // Without Cancel, OK moves from x = 142 to 244, the
                                            // place Cancel has in the two-button form.
                                            EXPECT_EQ(ChildRect(d, d.m_btnOK), CRect(244, 52, 344, 79));
                                            EXPECT_FALSE(d.m_btnCancel.IsWindowVisible());
                                            CRect rc;
                                            d.GetClientRect(&rc);
                                            EXPECT_EQ(rc, CRect(0, 0, 356, 86));
                                            // Escape still cancels although no Cancel button is
                                            // shown, so callers have to expect IDCANCEL here too.
                                            Key(d.m_hWnd, VK_ESCAPE);
                                        });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_STREQ(dlg.m_szPrompt, "Layout name");
}

// Needs neither fixture nor template, because the prompt is cut in the constructor and no window
// is opened.
TEST(InputDialogPrompt, LongPromptIsCutBetweenCharacters)
{
    std::string prompt(258, 'x');
    prompt += "\xC3\xA9\xC3\xA9"; // two two-byte characters: the first ends past byte 259
    CSkinInputDlg dlg(nullptr, nullptr, 255, prompt.c_str(), TRUE);
    // Counted from 1, the first two-byte character takes bytes 259 and 260. Keeping 259 bytes
    // would leave half of it, so the cut goes back to the 258 single-byte characters.
    EXPECT_EQ(strlen(dlg.m_szPrompt), 258u);
}

// OK starts at x = 138 here, not at 142 as in the text-entry dialog, so the positions can't be
// shared between the two tests.
TEST_F(DialogTest, PasswordDialogTakesAtMostEightIdCharacters)
{
    CPasswordDlg dlg(nullptr, 255);
    INT_PTR r = RunModal<CPasswordDlg>(dlg,
                                       [&](CPasswordDlg& d)
                                       {
                                           EXPECT_EQ(ChildRect(d, d.m_btnOK), CRect(138, 52, 238, 79));
                                           EXPECT_EQ(ChildRect(d, d.m_btnCancel), CRect(244, 52, 344, 79));
                                           EXPECT_TRUE(d.m_edit.GetStyle() & ES_PASSWORD);
                                           d.m_edit.SetFocus();
                                           // The colon is dropped without using up a place: a, b,
                                           // c, d, _, e, - and f make eight characters, and
                                           // nothing typed after them is taken.
                                           Type(d.m_hWnd, "ab:cd_e-f.9XYZ");
                                           EXPECT_EQ(TextOf(d.m_edit), CString("abcd_e-f"));
                                           // Enter is pressed while the edit field has the focus
                                           // and still has to act as OK.
                                           Key(d.m_hWnd, VK_RETURN);
                                       });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(dlg.m_strPassword, CString("abcd_e-f"));
}
