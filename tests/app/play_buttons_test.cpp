// The play buttons show what they do, in the signs of media players: normal play a single triangle, a speed
// that rises with each press a double one, a step or a resume from a pause a triangle with a bar, a step to
// the next or previous event a double triangle with a bar; the main window's tooltips name the same. Judged
// from the pixels of the bitmap each button of the main window's bottom bar and of the playback sub toolbar
// (local playback, with its event steps) was given.
#include "AppTestFolder.h"
#include "RealMainWindow.h"

#include "SkinButton.h"
#include "SubToolbarDlg.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// A frame's pixels as relative luminance (0 to 1, linear light, as contrast is judged), rows from the top.
struct Frame
{
    int w = 0, h = 0;
    std::vector<double> lum;
    double At(int x, int y) const { return lum[size_t(y) * size_t(w) + size_t(x)]; }
};

// Frame nFrame of a strip of nFrames frames side by side.
Frame FrameOf(HBITMAP hStrip, int nFrame, int nFrames)
{
    Frame f;
    BITMAP bm{};
    if (hStrip == nullptr || GetObject(hStrip, sizeof bm, &bm) == 0 || nFrames <= 0)
        return f;
    std::vector<BYTE> bits(size_t(bm.bmWidth) * size_t(bm.bmHeight) * 4);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -bm.bmHeight; // rows from the top
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, hStrip, 0, UINT(bm.bmHeight), bits.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (rows != bm.bmHeight)
        return f;
    f.w = bm.bmWidth / nFrames;
    f.h = bm.bmHeight;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
        {
            const BYTE* p = &bits[(size_t(y) * size_t(bm.bmWidth) + size_t(nFrame * f.w + x)) * 4];
            f.lum.push_back(zr::ColorLuminance(RGB(p[2], p[1], p[0])));
        }
    return f;
}

// The pictogram on a button's face, read as its lit shapes from left to right: '>' a triangle pointing right,
// '<' one pointing left, '|' a bar, '#' a square. The face's edges and rings are left out (a margin of three
// pixels); ink is what stands out from the face's median by more than half the strongest difference. Along
// the columns the ink's height tells the shapes apart: a triangle narrows towards its tip, a bar keeps its
// height; a gap or a jump of a third of the tallest column starts a new shape (two triangles touch, tip to
// base).
std::string Pictogram(const Frame& f)
{
    constexpr int kMargin = 3;
    std::vector<double> face;
    for (int y = kMargin; y < f.h - kMargin; ++y)
        for (int x = kMargin; x < f.w - kMargin; ++x)
            face.push_back(f.At(x, y));
    if (face.empty())
        return "(no frame)";
    std::nth_element(face.begin(), face.begin() + long(face.size() / 2), face.end());
    const double median = face[face.size() / 2];
    double strongest = 0;
    for (double v : face)
        strongest = std::max(strongest, std::abs(v - median));
    std::vector<int> height(size_t(f.w), 0);
    for (int x = kMargin; x < f.w - kMargin; ++x)
        for (int y = kMargin; y < f.h - kMargin; ++y)
            height[size_t(x)] += std::abs(f.At(x, y) - median) > strongest / 2;
    const int tallest = *std::max_element(height.begin(), height.end());
    std::vector<std::vector<int>> shapes;
    for (int x = 0; x < f.w; ++x)
    {
        const int hx = height[size_t(x)];
        if (hx == 0)
            continue;
        const bool bNew =
            x == 0 || height[size_t(x - 1)] == 0 || std::abs(hx - height[size_t(x - 1)]) * 3 > tallest;
        if (bNew)
            shapes.emplace_back();
        shapes.back().push_back(hx);
    }
    std::string signs;
    for (const std::vector<int>& s : shapes)
    {
        if (*std::max_element(s.begin(), s.end()) * 4 < tallest)
            continue; // a stray pixel of a smoothed edge
        const int fall = s.front() - s.back();
        if (fall * 3 > tallest)
            signs += '>';
        else if (-fall * 3 > tallest)
            signs += '<';
        else
            signs += int(s.size()) * 2 <= tallest ? '|' : '#';
    }
    return signs;
}

struct ButtonCase
{
    int nId;
    const char* what;  // what the button does
    const char* signs; // the pictogram it must show
    const char* tip;   // the main window's tooltip, null for the sub toolbar's buttons (they have none)
};

class PlayButtonsTest : public RealMainWindowTest
{
protected:
    // Each look a play button takes (normal, selected, hover, disabled) shows the same pictogram.
    void ExpectPictogram(CWnd* pParent, const ButtonCase& c)
    {
        SCOPED_TRACE(std::to_string(c.nId) + " " + c.what);
        auto* pButton = static_cast<CSkinButton*>(pParent->GetDlgItem(c.nId));
        ASSERT_NE(pButton, nullptr);
        const HBITMAP hStrip = static_cast<HBITMAP>(pButton->m_bitmap.GetSafeHandle());
        ASSERT_NE(hStrip, nullptr);
        const char* kLooks[] = {"normal", "selected", "hover", "disabled"};
        std::string wrong;
        for (int look = 0; look < 4; ++look)
        {
            const std::string signs = Pictogram(FrameOf(hStrip, look, 8));
            if (signs != c.signs)
                wrong += std::string(wrong.empty() ? "" : ", ") + kLooks[look] + " \"" + signs + "\"";
        }
        EXPECT_TRUE(wrong.empty()) << "shows " << wrong << " where \"" << c.signs << "\" belongs";
    }

    std::string ToolTip(int nId)
    {
        NMTTDISPINFOA info{};
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(::GetDlgItem(m_main->m_hWnd, nId));
        info.hdr.code = TTN_NEEDTEXT;
        info.uFlags = TTF_IDISHWND;
        LRESULT result = 1;
        m_main->OnToolTipNeedText(0, &info.hdr, &result);
        return info.szText;
    }
};

TEST_F(PlayButtonsTest, TheMainWindowsPlayButtonsShowAndNameWhatTheyDo)
{
    Start();
    const ButtonCase cases[] = {
        {340, "code 1: back from a pause", "|<", "Backward from a pause"},
        {341, "code 2: backward, faster with each press", "<<", "Rewind (faster with each press)"},
        {342, "code 3: forward, faster with each press", ">>", "Fast forward (faster with each press)"},
        {343, "code 4: pause", "||", "Pause"},
        {345, "stop", "#", "Stop"},
        {346, "code 7: forward from a pause", ">|", "Forward from a pause"},
        {347, "code 8: play at normal speed", ">", "Play"},
    };
    for (const ButtonCase& c : cases)
    {
        ExpectPictogram(m_main.get(), c);
        EXPECT_EQ(ToolTip(c.nId), c.tip) << c.nId;
    }
}

TEST_F(PlayButtonsTest, TheSubToolbarsStepButtonsShowWhatTheyDo)
{
    Start();
    m_main->OnSubToolbarOpen(1, 0); // local playback
    ASSERT_NE(m_main->m_pSubToolbar, nullptr);
    const ButtonCase cases[] = {
        {1011, "code 10: backward at half speed", "|<", nullptr},
        {1012, "code 11: forward at half speed", ">|", nullptr},
        {1016, "the previous event", "|<<", nullptr},
        {1017, "the next event", ">>|", nullptr},
    };
    for (const ButtonCase& c : cases)
        ExpectPictogram(m_main->m_pSubToolbar, c);
    m_main->OnSubToolbarClose(0, 0);
}

} // namespace
