// The skin check's own rules (tests/skin_sweep.h) on a slider and a button made for them: a bitmap that does
// not load is found with its id and why, a shown control that lost or never got its bitmaps is found, and
// controls drawn from bitmaps that loaded, or hidden, pass.
#include "SkinButton.h"
#include "SkinSlider.h"
#include "skin_sweep.h"

#include "t2_testutil.h"

#include <functional>

namespace
{
constexpr UINT ID_TRACK = 3101, ID_LIT = 3102, ID_STRIP = 3103, ID_ABSENT = 3199;

// A top-level window with a slider and a button, the resource module holding the track, its lit part and the
// button's strip, and what the sweep finds in it after arrange.
struct Scene
{
    t2::TestModule module{
        std::map<UINT, QImage>{{ID_TRACK, t2::Solid(100, 8, RGB(40, 50, 60))},
                               {ID_LIT, t2::Solid(100, 8, RGB(0, 200, 220))},
                               {ID_STRIP, t2::Strip(30, 20, {RGB(50, 90, 150), RGB(30, 60, 100)})}}};
    t2::CRecorderWnd parent;
    CSkinSlider slider;
    CSkinButton button;

    Scene()
    {
        EXPECT_TRUE(module.Ok());
        EXPECT_TRUE(parent.CreateTop(300, 100));
        EXPECT_TRUE(slider.SubclassWindow(CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 100,
                                                         8, parent.m_hWnd, reinterpret_cast<HMENU>(510),
                                                         nullptr, nullptr)));
        EXPECT_TRUE(button.SubclassWindow(CreateWindowEx(0, "Button", "", WS_CHILD | WS_VISIBLE, 10, 40, 30,
                                                         20, parent.m_hWnd, reinterpret_cast<HMENU>(480),
                                                         nullptr, nullptr)));
    }
    ~Scene()
    {
        slider.DestroyWindow();
        button.DestroyWindow();
        parent.DestroyWindow();
    }
    std::string Sweep(const std::function<void(Scene&)>& arrange)
    {
        zrtest::SkinSweep sweep;
        arrange(*this);
        sweep.Check("scene", &parent);
        return sweep.Report();
    }
};
} // namespace

TEST(SkinSweepRules, FindsEachBitmapThatDidNotLoadAndEachBlankControl)
{
    const struct
    {
        const char* name;
        std::function<void(Scene&)> arrange;
        std::vector<std::string> found; // each a part of a finding; none: the scene passes
    } cases[] = {
        {"every bitmap loaded",
         [](Scene& s)
         {
             s.slider.SetChannelBitmaps(ID_TRACK, ID_LIT, FALSE, 0);
             s.button.SetBitmap(ID_STRIP);
         },
         {}},
        {"a lit part the module lacks",
         [](Scene& s)
         {
             s.slider.SetChannelBitmaps(ID_TRACK, ID_ABSENT, FALSE, 0);
             s.button.SetBitmap(ID_STRIP);
         },
         {"bitmap 3199 did not load, outside any window's message (the resource module has no such bitmap)",
          "CRecorderWnd > CSkinSlider 510 shows neither track nor thumb"}},
        {"looks set again with no resource module current",
         [](Scene& s)
         {
             s.slider.SetChannelBitmaps(ID_TRACK, ID_LIT, FALSE, 0);
             s.button.SetBitmap(ID_STRIP);
             zr::ResourceHandleScope none(AfxGetInstanceHandle());
             s.slider.SetChannelBitmaps(ID_TRACK, ID_LIT, FALSE, 0);
         },
         {"bitmap 3101 did not load, outside any window's message (looked in the program's own module: the "
          "resource module was not the current one)",
          "CSkinSlider 510 shows a track whose bitmap is gone"}},
        {"a button never given its strip",
         [](Scene& s) { s.slider.SetChannelBitmaps(ID_TRACK, ID_LIT, FALSE, 0); },
         {"CRecorderWnd > CSkinButton 480 shows no strip"}},
        {"a hidden control without its bitmaps",
         [](Scene& s)
         {
             s.button.SetBitmap(ID_STRIP);
             s.slider.ShowWindow(SW_HIDE);
         },
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        const std::string report = scene.Sweep(c.arrange);
        if (c.found.empty())
            EXPECT_EQ(report, "");
        for (const std::string& part : c.found)
            EXPECT_NE(report.find(part), std::string::npos) << part << "\nin:\n" << report;
    }
}

// A load that gives nothing is found in the view the check names next, and once only.
TEST(SkinSweepRules, AFailedLoadBelongsToTheNextViewChecked)
{
    Scene scene;
    zrtest::SkinSweep sweep;
    scene.slider.SetChannelBitmaps(ID_TRACK, ID_LIT, FALSE, 0);
    scene.button.SetBitmap(ID_STRIP);
    sweep.Check("first view", &scene.parent);
    CBitmap absent;
    absent.LoadBitmap(ID_ABSENT);
    sweep.Check("second view", &scene.parent);
    sweep.Check("third view", &scene.parent);
    ASSERT_EQ(sweep.Findings().size(), 1u) << sweep.Report();
    EXPECT_EQ(sweep.Findings()[0].rfind("second view: bitmap 3199 did not load", 0), 0u) << sweep.Report();
}
