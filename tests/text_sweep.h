// The reading check of the program's windows: every text a window tree draws, in every look of its buttons
// and labels, must read (a contrast of at least 4.5 : 1 with the colours behind its glyphs, by the relative
// luminance of sRGB colours; a text of 7 points or less by the pixels its glyphs left, see DrawnContrast),
// have a glyph for each character (none drawn as an empty box) and show whole (its glyphs inside its box, and
// none under another window stacked above its own). The texts are measured where they are drawn, through the
// platform's text seam (zr::SetTextDrawnHookForTesting).
#pragma once

#include "SkinButton.h"
#include "SkinCheckButton.h"
#include "SkinEdit.h"
#include "SkinListCtrl.h"
#include "SkinStatic.h"

#include "texts_drawn.h"
#include "window_names.h"

#include "afxwin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zrtest
{

// The contrast ratio of two colours (1 to 21).
inline double ContrastRatio(COLORREF a, COLORREF b)
{
    return zr::ColorContrast(a, b);
}

class TextSweep
{
public:
    static constexpr double kMinContrast = 4.5;

    TextSweep() = default;
    TextSweep(const TextSweep&) = delete;
    TextSweep& operator=(const TextSweep&) = delete;

    // Checks every text pTop's windows draw: as they are, then each captioned button in each of its looks
    // (normal, selected, hover, disabled; a calendar's day or month with recordings chosen and lit), each
    // label that lights up under the pointer lit, each label, edit and check box disabled, and each list's
    // first row highlighted. scene names the view in the findings.
    void Check(const std::string& scene, CWnd* pTop)
    {
        ASSERT_NE(pTop, nullptr) << scene;
        ASSERT_NE(pTop->GetSafeHwnd(), nullptr) << scene;
        m_scene = scene;
        HWND hTop = pTop->GetSafeHwnd();
        CheckPainting(hTop, true);
        std::vector<HWND> tree;
        Collect(hTop, tree);
        for (HWND h : tree)
            if (IsWindowVisible(h))
                CheckLooks(h);
    }

    // The texts that do not read or show cut, one line each.
    const std::vector<std::string>& Findings() const { return m_findings; }
    // How many texts were measured so far (a view that adds none was not reached or draws nothing).
    int Measured() const { return m_nTexts; }
    // Every text checked reads and shows whole, and there were texts to check (a seam that told none would
    // let every window pass unread).
    void ExpectAllRead() const
    {
        EXPECT_GT(m_nTexts, 0) << "no text measured";
        EXPECT_TRUE(m_findings.empty()) << Report();
    }
    std::string Report() const
    {
        std::string s;
        for (const std::string& f : m_findings)
            s += f + "\n";
        return s;
    }
    static std::string ClassOf(HWND h) { return WindowClassOf(h); }
    // An edit's text scrolls within it; a list's rows scroll sideways under its edge.
    static bool IsEdit(HWND h) { return ClassOf(h) == "Edit"; }
    static bool ScrollsSideways(HWND h) { return ClassOf(h) == WC_LISTVIEW; }

private:
    static void Collect(HWND h, std::vector<HWND>& out)
    {
        out.push_back(h);
        for (HWND c = GetWindow(h, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
            Collect(c, out);
    }

    static std::string Describe(HWND h) { return DescribeWindow(h); }

    // Paints the window (and, with bChildren, its children) twice and checks the texts of the second
    // painting: windows paint top first, so only the second one finds the windows stacked below them painted.
    void CheckPainting(HWND h, bool bChildren, const std::string& look = "")
    {
        const UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | (bChildren ? RDW_ALLCHILDREN : 0);
        RedrawWindow(h, nullptr, nullptr, flags);
        m_drawn.Take();
        RedrawWindow(h, nullptr, nullptr, flags);
        for (const zr::TextDrawn& t : m_drawn.Take())
            if (t.hWnd != nullptr && (t.hWnd == h || (bChildren && IsChild(h, t.hWnd))))
                Judge(t, look);
    }

    void Judge(const zr::TextDrawn& t, const std::string& look)
    {
        if (t.ink.right <= t.ink.left)
            return; // blanks
        ++m_nTexts;
        const std::string where = m_scene + ": " + Describe(t.hWnd) +
                                  (look.empty() ? "" : " [" + look + "]") + " \"" + t.shown + "\": ";
        const bool bSmall = IsSmall(t);
        const double ratio = bSmall ? DrawnContrast(t) : Contrast(t);
        if (ratio < kMinContrast)
        {
            char buf[96];
            std::snprintf(buf, sizeof buf, "contrast %.2f : 1 %s(", ratio, bSmall ? "as drawn " : "");
            const std::string colours = Rgb(t.colour) + " on " + Rgb(Median(t));
            Add(where + buf + colours + (bSmall ? ", a small font)" : ")"));
        }
        if (!t.missing.empty())
            Add(where + "characters without a glyph, drawn as boxes: \"" + t.missing + "\"");
        // What scrolls sideways may lie past the window's edge; it still has to fit its own rectangle (a
        // list's cell), and an edit's text scrolls within its rectangle too.
        const RECT& across = ScrollsSideways(t.hWnd) ? t.rect : t.box;
        const bool bOutX = (t.ink.left < across.left || t.ink.right > across.right) && !IsEdit(t.hWnd);
        const bool bOutY = t.ink.top < t.box.top || t.ink.bottom > t.box.bottom;
        if (bOutX || bOutY)
        {
            char buf[160];
            std::snprintf(buf, sizeof buf, "cut: glyphs %d,%d-%d,%d outside the box %d,%d-%d,%d", t.ink.left,
                          t.ink.top, t.ink.right, t.ink.bottom, t.box.left, t.box.top, t.box.right,
                          t.box.bottom);
            Add(where + buf);
        }
        JudgeCover(t, where);
    }

    // Glyphs under another window show cut however well they fit their box: the part of the ink the box
    // shows must lie clear of every visible window stacked above the text's window.
    void JudgeCover(const zr::TextDrawn& t, const std::string& where)
    {
        RECT shows{};
        if (!t.bOnWindow || !IntersectRect(&shows, &t.ink, &t.box))
            return; // on a bitmap the ink has no place on the screen
        POINT origin{0, 0};
        ClientToScreen(t.hWnd, &origin);
        OffsetRect(&shows, origin.x, origin.y);
        const HWND hOver = WindowOver(t.hWnd, shows);
        if (hOver == nullptr)
            return;
        char buf[96];
        std::snprintf(buf, sizeof buf, "cut: glyphs %d,%d-%d,%d lie under ", t.ink.left, t.ink.top,
                      t.ink.right, t.ink.bottom);
        Add(where + buf + Describe(hOver));
    }

    // The first visible window over rc (screen) that is stacked above h: h's own children, the siblings above
    // h and above each of its parents, and the top-level windows above its own; null when none is.
    static HWND WindowOver(HWND h, const RECT& rc)
    {
        for (HWND c = GetWindow(h, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
            if (Overlaps(c, rc))
                return c;
        for (HWND w = h; w != nullptr;
             w = (GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr)
            for (HWND s = GetWindow(w, GW_HWNDPREV); s != nullptr; s = GetWindow(s, GW_HWNDPREV))
                if (Overlaps(s, rc))
                    return s;
        return nullptr;
    }
    static bool Overlaps(HWND h, const RECT& rc)
    {
        RECT r{}, both{};
        return IsWindowVisible(h) && GetWindowRect(h, &r) && IntersectRect(&both, &r, &rc);
    }

    void Add(const std::string& finding)
    {
        if (m_seen.insert(finding).second)
            m_findings.push_back(finding);
    }

    // The background colour most of the glyphs stand on: the median of the colours behind them by luminance.
    static COLORREF Median(const zr::TextDrawn& t)
    {
        if (t.behind.empty())
            return t.colour;
        std::vector<std::pair<double, COLORREF>> v;
        for (COLORREF c : t.behind)
            v.emplace_back(ContrastRatio(c, RGB(0, 0, 0)), c);
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2].second;
    }

    // Against the colour most glyphs stand on; a text that changed no pixel reads as 1 : 1.
    static double Contrast(const zr::TextDrawn& t)
    {
        return t.behind.empty() ? 1.0 : ContrastRatio(t.colour, Median(t));
    }

    // A font no taller than a 7-point one (the platform's font-height rule gives its pixels).
    static bool IsSmall(const zr::TextDrawn& t)
    {
        return t.pixelSize > 0 && t.pixelSize <= -PointSizeToHeight(7);
    }

    // What the glyphs' pixels reach: the contrast of each pixel the glyphs changed with what lay there
    // before, strongest first, at the strongest tenth, the cores of the strokes. A larger font's cores show
    // its colour whole; the thin strokes of a small one may cover no pixel fully and never reach it.
    static double DrawnContrast(const zr::TextDrawn& t)
    {
        std::vector<double> v;
        for (size_t i = 0; i < t.drawn.size() && i < t.behind.size(); ++i)
            v.push_back(ContrastRatio(t.drawn[i], t.behind[i]));
        if (v.empty())
            return 1.0;
        const auto at = v.begin() + long(v.size() / 10);
        std::nth_element(v.begin(), at, v.end(), std::greater<double>());
        return *at;
    }

    // The looks a window takes under the pointer or when chosen, each painted and checked, then its own back.
    void CheckLooks(HWND h)
    {
        CWnd* p = CWnd::FromHandlePermanent(h);
        if (auto* pText = dynamic_cast<CSkinTextButton*>(p))
            CheckStates(h, pText->m_nState, {SKIN_NORMAL, SKIN_SELECTED, SKIN_HOVER, SKIN_DISABLED});
        else if (auto* pDay = dynamic_cast<CSkinDayButton*>(p))
        {
            // A day or month is chosen and lit under the pointer only when it has recordings.
            if (pDay->m_bHasData == 1)
                CheckStates(h, pDay->m_nState, {SKIN_SELECTED, SKIN_HOVER});
        }
        else if (auto* pLabel = dynamic_cast<CSkinStatic*>(p))
        {
            CheckDisabled(h);
            if (pLabel->m_crHover == pLabel->m_crNormal && pLabel->m_bHoverMark == 0)
                return;
            const BOOL bWas = pLabel->m_bHover;
            pLabel->m_bHover = !bWas;
            CheckPainting(h, false, bWas ? "not lit" : "lit");
            pLabel->m_bHover = bWas;
            RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        }
        else if (auto* pList = dynamic_cast<CSkinListCtrl*>(p))
            CheckHighlightedRow(*pList);
        else if (IsSkinEdit(p) || dynamic_cast<CSkinCheckButton*>(p) != nullptr)
            CheckDisabled(h);
    }

    // The edits of the toolkit (the platform's own edits, inside an address control, keep the system's look).
    static bool IsSkinEdit(CWnd* p)
    {
        return dynamic_cast<CIdEdit*>(p) != nullptr || dynamic_cast<CNumberEdit*>(p) != nullptr ||
               dynamic_cast<CFileNameEdit*>(p) != nullptr || dynamic_cast<CTextEdit*>(p) != nullptr ||
               dynamic_cast<CColorEdit*>(p) != nullptr;
    }

    // A label, value, edit or check box that the program may disable reads disabled too: it is disabled,
    // painted and checked, then enabled again.
    void CheckDisabled(HWND h)
    {
        if (!IsWindowEnabled(h))
            return; // measured as it is
        EnableWindow(h, FALSE);
        CheckPainting(h, false, "disabled");
        EnableWindow(h, TRUE);
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }

    void CheckStates(HWND h, std::atomic<int>& state, std::initializer_list<int> looks)
    {
        const int was = state;
        static const char* kNames[] = {"normal", "selected", "hover", "disabled"};
        for (int s : looks)
        {
            if (s == was)
                continue;
            state = s;
            CheckPainting(h, false, kNames[s]);
        }
        state = was;
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }

    void CheckHighlightedRow(CSkinListCtrl& list)
    {
        if (list.GetItemCount() == 0)
            return;
        const UINT was = list.GetItemState(0, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        CheckPainting(list.m_hWnd, false, "row highlighted");
        list.SetItemState(0, was, LVIS_SELECTED | LVIS_FOCUSED);
        RedrawWindow(list.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }

    TextsDrawn m_drawn;
    std::string m_scene;
    std::vector<std::string> m_findings;
    std::set<std::string> m_seen;
    int m_nTexts = 0;
};

} // namespace zrtest
