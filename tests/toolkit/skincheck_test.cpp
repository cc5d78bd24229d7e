// CSkinCheckButton: kind from the template style, check toggling by Space, click and double click, radio
// groups unchecked by the posted WM_RADIO_REPAINT, the mask region and the looks.
#include "SkinCheckButton.h"

#include "t2_testutil.h"

namespace
{
constexpr UINT ID_NORMAL = 3010, ID_CHECKED = 3011, ID_MASK = 3012;
constexpr COLORREF NORMAL = RGB(240, 240, 240), CHECKED = RGB(0, 120, 200);

QImage MaskImage()
{
    // 15 x 15: the five left columns are white (outside the button), the rest black.
    QImage img = t2::Solid(15, 15, RGB(0, 0, 0));
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 5; ++x)
            img.setPixelColor(x, y, Qt::white);
    return img;
}

// Any control of a group: counts the WM_RADIO_REPAINT messages it receives.
class CRepaintCounter : public CWnd
{
public:
    int count = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_RADIO_REPAINT)
            ++count;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class CheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = std::make_unique<t2::TestModule>(std::map<UINT, QImage>{
            {ID_NORMAL, t2::Solid(15, 15, NORMAL)},
            {ID_CHECKED, t2::Solid(15, 15, CHECKED)},
            {ID_MASK, MaskImage()},
        });
        ASSERT_TRUE(module->Ok());
        ASSERT_TRUE(parent.CreateTop(300, 200));
        // The template order: a check box, then a radio group (with a plain push button inside it), then a
        // second group.
        Make(box, 2001, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 10, 10);
        Make(radio1, 2002, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 40, 10);
        Make(radio2, 2003, BS_AUTORADIOBUTTON, 70, 10);
        HWND hOther = Raw(2004, BS_PUSHBUTTON, 100, 10);
        ASSERT_TRUE(other.SubclassWindow(hOther));
        Make(radio3, 2005, BS_AUTORADIOBUTTON, 130, 10);
        Make(next, 2006, BS_AUTORADIOBUTTON | WS_GROUP, 160, 10);
        Make(push, 2007, BS_PUSHBUTTON | WS_GROUP, 190, 10);
        for (CSkinCheckButton* b : {&box, &radio1, &radio2, &radio3, &next, &push})
            b->SetBitmaps(ID_NORMAL, ID_CHECKED, ID_NORMAL, 0, ID_NORMAL, 0, 1, 0, 0);
    }

    void TearDown() override { parent.DestroyWindow(); }

    HWND Raw(int id, DWORD style, int x, int y)
    {
        return CreateWindowEx(0, "Button", "", WS_CHILD | WS_VISIBLE | style, x, y, 20, 20, parent.m_hWnd,
                              reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    }

    void Make(CSkinCheckButton& b, int id, DWORD style, int x, int y)
    {
        HWND h = Raw(id, style, x, y);
        ASSERT_TRUE(h);
        ASSERT_TRUE(b.SubclassWindow(h));
    }

    // BN_CLICKED notices from id, each with the check state the parent saw.
    std::vector<int> Clicks(int id)
    {
        std::vector<int> r;
        for (auto& s : parent.Of(WM_COMMAND, BN_CLICKED))
            if (LOWORD(s.wParam) == id)
                r.push_back(s.check);
        return r;
    }

    std::unique_ptr<t2::TestModule> module;
    t2::CRecorderWnd parent;
    CSkinCheckButton box, radio1, radio2, radio3, next, push;
    CRepaintCounter other;
};

TEST_F(CheckTest, KindComesFromTheTemplateStyleAndTheButtonBecomesOwnerDrawn)
{
    EXPECT_EQ(box.m_nType, CSkinCheckButton::TYPE_CHECKBOX);
    EXPECT_EQ(radio1.m_nType, CSkinCheckButton::TYPE_RADIO);
    EXPECT_EQ(push.m_nType, CSkinCheckButton::TYPE_PUSH);
    for (CSkinCheckButton* b : {&box, &radio1, &push})
        EXPECT_EQ(b->GetStyle() & BS_TYPEMASK, DWORD(BS_OWNERDRAW));
}

TEST_F(CheckTest, PushTypeNeverChecks)
{
    push.SetCheck(BST_CHECKED);
    EXPECT_EQ(push.GetCheck(), 0);
    wtest::Click(push.m_hWnd, 5, 5);
    EXPECT_EQ(push.GetCheck(), 0);
    EXPECT_EQ(Clicks(2007), std::vector<int>{0});
}

TEST_F(CheckTest, CheckBoxTogglesBySpaceClickAndTwiceByADoubleClick)
{
    box.SetFocus();
    wtest::Key(parent.m_hWnd, VK_SPACE, " ");
    EXPECT_EQ(box.GetCheck(), 1);
    EXPECT_EQ(Clicks(2001), std::vector<int>{1}); // BN_CLICKED on release shows the new state

    wtest::Click(box.m_hWnd, 5, 5);
    EXPECT_EQ(box.GetCheck(), 0);
    EXPECT_EQ(Clicks(2001), (std::vector<int>{1, 0}));

    // Press, release, press (a double click), release: toggled twice.
    t2::PressAt(box.m_hWnd, 5, 5);
    t2::ReleaseAt(box.m_hWnd, 5, 5);
    EXPECT_EQ(box.GetCheck(), 1);
    t2::PressAt(box.m_hWnd, 5, 5);
    t2::ReleaseAt(box.m_hWnd, 5, 5);
    EXPECT_EQ(box.GetCheck(), 0);
    EXPECT_EQ(Clicks(2001), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_TRUE(parent.Of(WM_COMMAND, BN_DOUBLECLICKED).empty());
}

TEST_F(CheckTest, PressingMovingOffAndReleasingChangesNothing)
{
    t2::PressAt(box.m_hWnd, 5, 5);
    EXPECT_TRUE(box.GetState() & BST_PUSHED);
    t2::MoveTo(box.m_hWnd, 80, 80);
    EXPECT_FALSE(box.GetState() & BST_PUSHED); // the unpushed look as soon as the pointer leaves
    t2::ReleaseAt(box.m_hWnd, 80, 80);
    EXPECT_EQ(box.GetCheck(), 0);
    EXPECT_TRUE(Clicks(2001).empty());
    EXPECT_FALSE(box.m_bButtonDown);
}

// A release whose press went to another window (a click that replaced the window under the pointer) is no
// click of the box.
TEST_F(CheckTest, AReleaseWithoutItsPressChangesNothing)
{
    t2::ReleaseAt(box.m_hWnd, 5, 5);
    EXPECT_EQ(box.GetCheck(), 0);
    EXPECT_TRUE(Clicks(2001).empty());
    wtest::Click(box.m_hWnd, 5, 5);
    EXPECT_EQ(box.GetCheck(), 1);
}

TEST_F(CheckTest, RadioGroupUnchecksItsOtherMembersThroughPostedMessages)
{
    radio1.SetCheck(BST_CHECKED);
    next.SetCheck(BST_CHECKED);
    wtest::PumpUntil([&] { return other.count == 1; });
    other.count = 0;

    wtest::Click(radio2.m_hWnd, 5, 5);
    EXPECT_EQ(radio2.GetCheck(), 1);
    EXPECT_EQ(Clicks(2003), std::vector<int>{1});
    // The others uncheck only when their posted message arrives.
    EXPECT_EQ(radio1.GetCheck(), 1);
    ASSERT_TRUE(wtest::PumpUntil([&] { return radio1.GetCheck() == 0; }));
    wtest::PumpFor(20);
    EXPECT_EQ(radio3.GetCheck(), 0);
    EXPECT_EQ(other.count, 1);     // every member, whatever its class
    EXPECT_EQ(next.GetCheck(), 1); // another group is left alone
    EXPECT_EQ(radio2.GetCheck(), 1);

    // Clicking the checked radio keeps it checked and posts to the group again.
    wtest::Click(radio2.m_hWnd, 5, 5);
    ASSERT_TRUE(wtest::PumpUntil([&] { return other.count == 2; }));
    EXPECT_EQ(radio2.GetCheck(), 1);
}

TEST_F(CheckTest, MaskShapesTheButtonAndItsWhitePixelsAreOutside)
{
    ASSERT_TRUE(box.SetBitmaps(ID_NORMAL, ID_CHECKED, 0, 0, 0, ID_MASK, 0, 0, 0));
    CRect rc;
    box.GetClientRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(15, 15)); // draw mode 0 takes the mask's size
    ASSERT_TRUE(box.m_hRgn);
    POINT inside = {10, 7}, outside = {2, 7};
    box.ClientToScreen(&inside);
    box.ClientToScreen(&outside);
    EXPECT_EQ(::WindowFromPoint(inside), box.m_hWnd);
    EXPECT_NE(::WindowFromPoint(outside), box.m_hWnd);

    wtest::Click(box.m_hWnd, 2, 7);
    EXPECT_EQ(box.GetCheck(), 0);
    EXPECT_EQ(t2::PixelOf(box, 10, 7), NORMAL);
    wtest::Click(box.m_hWnd, 10, 7);
    EXPECT_EQ(box.GetCheck(), 1);
    EXPECT_EQ(t2::PixelOf(box, 10, 7), CHECKED);
}

TEST(SkinCheckRegion, RunsOfNonWhitePixelsMakeTheRegion)
{
    t2::TestModule module({{ID_MASK, MaskImage()}});
    ASSERT_TRUE(module.Ok());
    CBitmap mask;
    ASSERT_TRUE(mask.LoadBitmap(ID_MASK));
    HRGN rgn = RegionFromMask(mask);
    ASSERT_TRUE(rgn);
    RECT box{};
    GetRgnBox(rgn, &box);
    EXPECT_EQ(CRect(box), CRect(5, 0, 15, 15));
    EXPECT_FALSE(PtInRegion(rgn, 4, 3));
    EXPECT_TRUE(PtInRegion(rgn, 5, 3));
    DeleteObject(rgn);

    t2::TestModule white({{ID_MASK, t2::Solid(4, 4, RGB(255, 255, 255))}});
    CBitmap allWhite;
    ASSERT_TRUE(allWhite.LoadBitmap(ID_MASK));
    EXPECT_EQ(RegionFromMask(allWhite), nullptr);
}
} // namespace
