// The record-type pages: rows by channel count, the group rule, rate and audio, resolution lists with and
// without camera types, cameras that are off, sensitivity and days, version gates, the profiles of record
// type 0 and the on/off switch of record type 5.
#include "SetupHarness.h"

using stest::FrameFixture;

namespace
{
// Fixture for the record-type pages. The pages share one set of control ids: 470 up for the tabs,
// 790 up for the row captions, 806 up for the row values and 822 up for the resolution fields,
// each plus the row index. The tests can therefore drive any of them by the same arithmetic and
// compare record fields or network bytes afterwards.
class RecTypePage : public FrameFixture
{
protected:
    // Opens the frame over the generated record of the version, changes the record (host order) and opens
    // the Rec menu's page behind button nButton.
    template <class TPage>
    TPage& OpenPage(int nButton, uint8_t major = 3, uint8_t minor = 19,
                    const std::function<void(SetupRecord&)>& change = {})
    {
        OpenFixture(major, minor);
        if (change)
            change(*Rec());
        OpenFromMenu(1, nButton);
        auto* p = dynamic_cast<TPage*>(Frame().CurrentPage());
        EXPECT_NE(p, nullptr);
        return *p;
    }

    static void Check(CSetupPage& page, int nRow)
    {
        ClickAt(page.RowCheck(nRow), 7, 7);
    }

    // The colour a window shows at client point (x, y) once it has painted.
    static COLORREF PixelOf(CWnd& wnd, int x, int y)
    {
        // Painting is normally put off until the message queue is idle. UpdateWindow delivers a
        // pending paint at once, so the pixel read afterwards belongs to the current state.
        wnd.UpdateWindow();
        CClientDC dc(&wnd);
        return dc.GetPixel(x, y) & 0xFFFFFF;
    }

    // The colour of pixel (x, y) of bitmap nId of the resource module.
    static COLORREF BitmapPixel(UINT nId, int x, int y)
    {
        CBitmap bitmap;
        // Attach hands the loaded bitmap to the CBitmap, whose destructor deletes it.
        bitmap.Attach(LoadBitmap(stest::ResourceModule(), MAKEINTRESOURCE(nId)));
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* pOld = dc.SelectObject(&bitmap);
        const COLORREF colour = dc.GetPixel(x, y) & 0xFFFFFF;
        // A bitmap must not be deleted while it is selected into a device context, so the old one
        // goes back in before the locals are destroyed.
        dc.SelectObject(pOld);
        return colour;
    }
};
} // namespace

// A tab's sliders draw the skin's track, lit from its left end up to the thumb's place in the tab's own
// colour, also when they take their looks as the tab opens, long after the page did.
TEST_F(RecTypePage, EveryTabsSlidersDrawTheirTrackAndLitPart)
{
    const struct
    {
        const char* name;
        int nButton;
        // The tabs are clicked in order and the last one is tested. The entry with two tabs visits
        // sensitivity first, so the rate tab has to put back its own lit bitmap on sliders already
        // dressed for another tab.
        std::vector<int> tabs;
        UINT nLit;
    } cases[] = {
        {"alarm, rate", 452, {471}, SETUP_BMP_SLIDER_ACTIVE},
        {"motion, sensitivity", 453, {473}, 1661},
        {"motion, rate after sensitivity", 453, {473, 471}, SETUP_BMP_SLIDER_ACTIVE},
        {"record type 4, sensitivity", 455, {473}, 1661},
        {"duration, days", 456, {473}, SETUP_BMP_SLIDER_ACTIVE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSetupPage& page = OpenPage<CSetupPage>(c.nButton, 3, 19,
                                                [](SetupRecord& r)
                                                {
                                                    // The values put the thumb of each tab's first
                                                    // slider somewhere in the middle. At either end the
                                                    // lit part or the plain track would be too short to
                                                    // sample.
                                                    r.m_byAlarmRate[0] = 15;
                                                    r.m_byMotionRate[0] = 15;
                                                    r.m_byMotionSensitivity[0] = 1;
                                                    r.m_byType4Sensitivity[0] = 1;
                                                    r.m_byType5Days = 45;
                                                });
        for (int nTab : c.tabs)
            ClickId(page, nTab);
        CSkinSlider& slider = page.Slider(0);
        ASSERT_TRUE(Shown(slider));
        CRect rc;
        slider.GetClientRect(&rc);
        const int split = slider.Pos2Pixel(slider.GetPos());
        ASSERT_GT(split, 2);
        ASSERT_LT(split, rc.Width() - 2);
        // Samples halfway along each part, away from the thumb. With the thumb at 60 on a slider
        // 200 wide, the points would be 30 for the lit part and 130 for the track.
        const int y = rc.Height() / 2, xLit = split / 2, xTrack = (split + rc.Width()) / 2;
        // If both bitmaps had the same colour at this point, the comparison below would pass
        // whichever one was drawn, so the test stops here in that case.
        ASSERT_NE(BitmapPixel(c.nLit, xLit, y), BitmapPixel(SETUP_BMP_SLIDER, xLit, y));
        EXPECT_EQ(PixelOf(slider, xLit, y), BitmapPixel(c.nLit, xLit, y)) << "the lit part";
        EXPECT_EQ(PixelOf(slider, xTrack, y), BitmapPixel(SETUP_BMP_SLIDER, xTrack, y)) << "the track";
    }
}

TEST_F(RecTypePage, RowsFollowTheChannelCountOnEveryTab)
{
    Connect(4);
    auto& page = OpenPage<CRecMotionPage>(453);
    for (int tab : {0, 1, 2, 3})
    {
        ClickId(page, 470 + tab);
        // Rows past the channel count must stay hidden on each tab, including the controls a tab
        // shows for itself. A tab that showed its sliders or fields for all sixteen rows would
        // fail here.
        for (int k = 4; k < 16; ++k)
        {
            EXPECT_FALSE(Shown(page.RowCheck(k))) << "tab " << tab << " row " << k;
            EXPECT_FALSE(Shown(page.Text(790 + k)));
            EXPECT_FALSE(Shown(page.Slider(k)));
            EXPECT_FALSE(Shown(page.Text(822 + k)));
        }
        EXPECT_TRUE(Shown(page.RowCheck(3))) << "tab " << tab;
    }
    ClickId(page, 471);
    ClickId(page, 480); // All Check: rows 0..3 only
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(page.IsRowChecked(k), k < 4) << k;
    const std::vector<BYTE> before = NetworkCopy();
    // Row 0 is ticked, so the drag applies to all ticked rows, 0 to 3. Had All Check ticked hidden
    // rows as well, cameras that do not exist would get a rate.
    Drag(page, 0, 7);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Rec()->m_byMotionRate[k], 7) << k;
    std::vector<BYTE> after = NetworkCopy();
    // Rates start at 720 and audio at 736, one byte per camera, so the limits leave the first four
    // of each. Audio is allowed to change because it is tied to the rate.
    for (size_t off : stest::DiffOffsets(before, after))
        EXPECT_TRUE((off >= 720 && off < 724) || (off >= 736 && off < 740)) << "+" << off;
    EXPECT_EQ(TextOf(page.Text(790)), "CH01");
    EXPECT_EQ(TextOf(page.Text(806)), "7 fps");
}

TEST_F(RecTypePage, TheGroupRuleAppliesOnlyFromACheckedRow)
{
    auto& page = OpenPage<CRecAlarmPage>(452, 3, 19,
                                         [](SetupRecord& r)
                                         {
                                             // All rows start alike, with frames and sound, so a
                                             // row that ends up different was changed by the drag
                                             // or the choice under test.
                                             for (int k = 0; k < 16; ++k)
                                             {
                                                 r.m_byAlarmRate[k] = 10;
                                                 r.m_byAlarmAudio[k] = 1;
                                                 r.m_byResolution[1][k] = 2;
                                             }
                                         });
    ASSERT_EQ(page.m_nTab, CRecTypePage::TAB_RESOLUTION);
    ClickId(page, 471);
    Check(page, 1);
    Check(page, 3);
    // Row 2 lies between the two ticked rows and has to keep its rate, which shows that the rule
    // goes by the ticks and not by a range. Rate 0 also takes the audio of both rows with it.
    Drag(page, 1, 0); // a checked row: every checked row
    EXPECT_EQ(Rec()->m_byAlarmRate[1], 0);
    EXPECT_EQ(Rec()->m_byAlarmRate[3], 0);
    EXPECT_EQ(Rec()->m_byAlarmAudio[1], 0);
    EXPECT_EQ(Rec()->m_byAlarmAudio[3], 0);
    EXPECT_EQ(Rec()->m_byAlarmRate[2], 10);
    EXPECT_EQ(Rec()->m_byAlarmAudio[2], 1);
    EXPECT_FALSE(page.RowOn(1).IsWindowEnabled());
    // Rows 1 and 3 are still ticked at this point. Row 1 staying at 0 proves that a drag from an
    // unticked row leaves the ticked ones alone.
    Drag(page, 2, 25); // an unchecked row: that row alone
    EXPECT_EQ(Rec()->m_byAlarmRate[2], 25);
    EXPECT_EQ(Rec()->m_byAlarmRate[1], 0);

    // A resolution choice on an unchecked row changes that row alone, and its rate goes to 30.
    ClickId(page, 470);
    EXPECT_FALSE(page.IsRowChecked(1)) << "a tab change clears the marks";
    Check(page, 0);
    Check(page, 5);
    // The field of row 4, while rows 0 and 5 are ticked. Six items at width 100 is the list used
    // without camera types.
    ClickId(page, 822 + 4);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    EXPECT_EQ(Frame().m_pListPopup->m_pRequest->nCount, 6u);
    EXPECT_EQ(Frame().m_pListPopup->m_nWidth, 100);
    PickListItem(3);
    EXPECT_EQ(Frame().m_pListPopup, nullptr);
    EXPECT_EQ(Rec()->m_byResolution[1][4], 3);
    // The choice replaces the old rate of 10 by 30, so choosing a resolution is not neutral for a
    // row whose rate was set before.
    EXPECT_EQ(Rec()->m_byAlarmRate[4], 30);
    EXPECT_EQ(Rec()->m_byResolution[1][0], 2);
    EXPECT_EQ(TextOf(page.Text(822 + 4)), "720P");
    // ...and from a checked row, every checked row.
    ClickId(page, 822 + 0);
    PickListItem(5);
    EXPECT_EQ(Rec()->m_byResolution[1][0], 5);
    EXPECT_EQ(Rec()->m_byResolution[1][5], 5);
    EXPECT_EQ(Rec()->m_byAlarmRate[5], 30);
    EXPECT_EQ(Rec()->m_byResolution[1][4], 3);
    EXPECT_EQ(TextOf(page.Text(822 + 5)), "960H");
}

TEST_F(RecTypePage, AudioIsOfferedForChannelsOneToFourAndOnlyWithFrames)
{
    auto& page = OpenPage<CRecType4Page>(455, 3, 19,
                                         [](SetupRecord& r)
                                         {
                                             for (int k = 0; k < 16; ++k)
                                             {
                                                 r.m_byType4Rate[k] = 5;
                                                 r.m_byType4Audio[k] = 0;
                                             }
                                             // Row 2 has sound but no frames, a combination the
                                             // page does not keep. It is corrected in the record
                                             // when the Audio tab is shown, without a click.
                                             r.m_byType4Rate[2] = 0;
                                             r.m_byType4Audio[2] = 1;
                                             r.m_byType4Audio[1] = 7; // anything but 1 shows as off
                                         });
    ClickId(page, 472);
    EXPECT_EQ(Rec()->m_byType4Audio[2], 0) << "no frames, no sound: written when the tab shows";
    EXPECT_FALSE(page.RowOn(2).IsWindowEnabled());
    EXPECT_FALSE(page.RowCheck(2).IsWindowEnabled());
    // The stored 7 is not 1, so the Off button is the marked one.
    EXPECT_EQ(page.RowOff(1).m_nState, SKIN_SELECTED);
    for (int k = 4; k < 16; ++k)
        EXPECT_FALSE(Shown(page.RowOn(k))) << k;
    EXPECT_TRUE(Shown(page.RowOn(3)));
    ClickId(page, 480); // All Check skips the row without frames
    EXPECT_FALSE(page.IsRowChecked(2));
    EXPECT_TRUE(page.IsRowChecked(0));
    // Rows 0, 1 and 3 are ticked and row 2 is not, because All Check passed over it. The loop
    // therefore expects 1, 1, 0, 1.
    Click(page.RowOn(0)); // checked: every checked row of the first four
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Rec()->m_byType4Audio[k], k == 2 ? 0 : 1) << k;
    EXPECT_EQ(Rec()->m_byType4Audio[4], 0) << "row 5 has no audio";
    EXPECT_EQ(page.RowOn(3).m_nState, SKIN_SELECTED);
    // Clears the ticks, so the next click acts on row 3 alone. If they were still set, row 0 would
    // be switched off as well.
    ClickId(page, 481);
    Click(page.RowOff(3));
    EXPECT_EQ(Rec()->m_byType4Audio[3], 0);
    EXPECT_EQ(Rec()->m_byType4Audio[0], 1);
}

TEST_F(RecTypePage, ACameraThatIsOffIsLockedOnTheRateTabOnly)
{
    auto& page = OpenPage<CRecMotionPage>(453, 3, 19,
                                          [](SetupRecord& r)
                                          {
                                              // A camera that is off but has a rate of 20. The
                                              // Resolution tab must neither correct nor lock it,
                                              // so the 20 has to survive until the Rate tab is
                                              // shown.
                                              r.m_byCamEnable[6] = 0;
                                              r.m_byMotionRate[6] = 20;
                                          });
    // Resolution: editable, checked by All Check.
    ClickId(page, 480);
    EXPECT_TRUE(page.IsRowChecked(6));
    EXPECT_TRUE(page.RowCheck(6).IsWindowEnabled());
    EXPECT_EQ(Rec()->m_byMotionRate[6], 20);
    ClickId(page, 471);
    EXPECT_EQ(Rec()->m_byMotionRate[6], 0) << "written when the Rate tab shows";
    EXPECT_FALSE(page.RowCheck(6).IsWindowEnabled());
    EXPECT_FALSE(page.Slider(6).IsWindowEnabled());
    EXPECT_EQ(TextOf(page.Text(806 + 6)), "0 fps");
    ClickId(page, 480);
    EXPECT_FALSE(page.IsRowChecked(6));
    EXPECT_TRUE(page.IsRowChecked(5));
    // A resolution choice does not consult the camera: the rate goes to 30 and back to 0 on the Rate tab.
    ClickId(page, 470);
    ClickId(page, 822 + 6);
    PickListItem(1);
    EXPECT_EQ(Rec()->m_byMotionRate[6], 30);
    ClickId(page, 471);
    EXPECT_EQ(Rec()->m_byMotionRate[6], 0);
}

TEST_F(RecTypePage, CameraTypesNameTheResolutions)
{
    CDvrConnection& conn = Connect(16);
    // With this switch on, a row's resolution names depend on its camera's type. The stored byte
    // stays an index into that type's three names, so the same value reads differently from one
    // row to the next.
    conn.m_bCamTypeOn = 1;
    conn.m_byCamType[0] = 1;
    conn.m_byCamType[1] = 4;
    conn.m_byCamType[2] = 200;
    auto& page = OpenPage<CRecAlarmPage>(452, 3, 19,
                                         [](SetupRecord& r)
                                         {
                                             r.m_byResolution[1][0] = 2;
                                             r.m_byResolution[1][1] = 0;
                                             r.m_byResolution[1][2] = 5; // beyond the three names: blank
                                         });
    EXPECT_EQ(TextOf(page.Text(822)), "320x180");
    // Camera type 4 with index 0. Its list runs 1920x1080, 960x540, 480x270, each half the size of
    // the one before, so picking item 2 below stores 2 and shows 480x270.
    EXPECT_EQ(TextOf(page.Text(823)), "1920x1080");
    EXPECT_EQ(TextOf(page.Text(824)), "");
    ClickId(page, 823);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    EXPECT_EQ(Frame().m_pListPopup->m_pRequest->nCount, 3u);
    EXPECT_EQ(Frame().m_pListPopup->m_nWidth, 150);
    EXPECT_STREQ(Frame().m_pListPopup->m_pRequest->szText[1], "960x540");
    PickListItem(2);
    EXPECT_EQ(Rec()->m_byResolution[1][1], 2);
    EXPECT_EQ(TextOf(page.Text(823)), "480x270");
    // A field with no text opens nothing.
    ClickId(page, 824);
    EXPECT_EQ(Frame().m_pListPopup, nullptr);
}

TEST_F(RecTypePage, SensitivityLevelsAndTheirCaptions)
{
    auto& page = OpenPage<CRecMotionPage>(453, 3, 19,
                                          [](SetupRecord& r)
                                          {
                                              // Levels are stored in falling order, 0 for High, 1
                                              // for Middle and 2 for Low, while the slider rises
                                              // to the right. The 3 is outside these levels and
                                              // shows as position 0 with no caption.
                                              r.m_byMotionSensitivity[0] = 3;
                                              r.m_byMotionSensitivity[1] = 0;
                                              r.m_byMotionSensitivity[2] = 2;
                                          });
    ClickId(page, 473);
    EXPECT_EQ(page.Slider(0).GetPos(), 0);
    EXPECT_EQ(TextOf(page.Text(806)), "");
    EXPECT_EQ(page.Slider(1).GetPos(), 3);
    EXPECT_EQ(TextOf(page.Text(807)), "High");
    EXPECT_EQ(TextOf(page.Text(808)), "Low");
    EXPECT_EQ(Rec()->m_byMotionSensitivity[0], 3) << "shown, not written";
    Drag(page, 0, 3); // the far right end
    EXPECT_EQ(Rec()->m_byMotionSensitivity[0], 0);
    EXPECT_EQ(TextOf(page.Text(806)), "High");
    // The press goes to the slider window itself, not through the drag helper, so its effect is
    // awaited. The far left gives Low, stored as 2, and the thumb ends at 1, since position 0 is
    // where a level out of range stands.
    ClickAt(page.Slider(1), 0, 4); // a real press at the far left
    EXPECT_TRUE(wtest::PumpUntil([&] { return Rec()->m_byMotionSensitivity[1] == 2; }));
    EXPECT_EQ(page.Slider(1).GetPos(), 1);
    EXPECT_EQ(TextOf(page.Text(807)), "Low");
    Drag(page, 2, 1);
    EXPECT_EQ(Rec()->m_byMotionSensitivity[2], 1);
    EXPECT_EQ(TextOf(page.Text(808)), "Middle");
}

TEST_F(RecTypePage, DaysOfRecordTypeFiveGoInStepsOfFive)
{
    // Not a multiple of five, so a page that rounded on opening would be noticed.
    auto& page = OpenPage<CRecType5Page>(456, 3, 19, [](SetupRecord& r) { r.m_byType5Days = 33; });
    ClickId(page, 473);
    EXPECT_EQ(page.Slider(0).GetPos(), 33) << "shown unchanged until moved";
    EXPECT_EQ(TextOf(page.Text(806)), "33 days");
    EXPECT_FALSE(Shown(page.Bottom(480)));
    EXPECT_FALSE(Shown(page.RowCheck(0)));
    EXPECT_EQ(Rec()->m_byType5Days, 33);
    struct Case
    {
        // A position goes down to the multiple of five below it, and never under 5: 47 gives 45,
        // 89 gives 85, and both 0 and 4 give 5. The slider must follow to the stored value, so the
        // thumb does not rest between steps.
        int pos, days;
    } cases[] = {{0, 5}, {4, 5}, {9, 5}, {10, 10}, {47, 45}, {89, 85}, {90, 90}};
    for (const Case& c : cases)
    {
        Drag(page, 0, c.pos);
        EXPECT_EQ(Rec()->m_byType5Days, c.days) << c.pos;
        EXPECT_EQ(page.Slider(0).GetPos(), c.days);
    }
    EXPECT_EQ(TextOf(page.Text(806)), "90 days");
    ClickId(page, 470);
    EXPECT_FALSE(Shown(page.Slider(0)));
    EXPECT_TRUE(Shown(page.Bottom(480)));
    // The tab is now Resolution, where the slider is hidden. The drag is sent all the same and
    // must be ignored, or it would overwrite the 90 days with 20.
    Drag(page, 0, 20); // other tabs take no drag
    EXPECT_EQ(Rec()->m_byType5Days, 90);
}

TEST_F(RecTypePage, RecordTypeFiveSwitchesRecordingOnItsOnTab)
{
    auto& page = OpenPage<CRecType5Page>(456, 3, 19,
                                         [](SetupRecord& r)
                                         {
                                             for (int k = 0; k < 16; ++k)
                                             {
                                                 // Record type 5 has an on/off byte for each camera
                                                 // where the other pages tested here have a rate.
                                                 // Everything starts on, with sound, so each 0 found
                                                 // later is the page's doing.
                                                 r.m_byType5On[k] = 1;
                                                 r.m_byType5Audio[k] = 1;
                                             }
                                             r.m_byCamEnable[12] = 0;
                                         });
    ClickId(page, 471);
    EXPECT_EQ(Rec()->m_byType5On[12], 0) << "a camera that is off does not record";
    EXPECT_TRUE(Shown(page.RowOn(10))) << "all rows, not only the first four";
    Check(page, 9);
    Check(page, 10);
    // Rows 9 and 10 are both ticked, so one click switches off the two. The audio bytes are not
    // touched on this tab, which means a switched-off row can hold audio 1 for a while.
    Click(page.RowOff(9));
    EXPECT_EQ(Rec()->m_byType5On[9], 0);
    EXPECT_EQ(Rec()->m_byType5On[10], 0);
    EXPECT_EQ(Rec()->m_byType5Audio[9], 1) << "switching off keeps the audio until the Audio tab shows";
    // Row 2 is not ticked, so it goes off alone. Together with row 9 it gives the Audio tab one
    // visible and one hidden row to correct.
    Click(page.RowOff(2));
    ClickId(page, 472);
    EXPECT_EQ(Rec()->m_byType5Audio[2], 0);
    EXPECT_EQ(Rec()->m_byType5Audio[9], 0) << "rows from 5 on are hidden, but the rule holds for them too";
    // A resolution choice leaves the switch alone.
    ClickId(page, 470);
    ClickId(page, 822);
    PickListItem(4);
    EXPECT_EQ(Rec()->m_byResolution[5][0], 4);
    // On the rate pages a resolution choice also sets the rate to 30. Here the on/off byte must
    // still be 1 and not some rate value.
    EXPECT_EQ(Rec()->m_byType5On[0], 1);
}

TEST_F(RecTypePage, OldRecordsOpenOnTheRateTabWithResolutionDisabled)
{
    struct Case
    {
        // One case is a menu button, a record version and the tab expected on opening. Motion,
        // record type 4 and record type 5 lose the Resolution tab in the tested 1.x versions,
        // while profile and alarm keep it even at 1.0. The cases at 2.0 and 4.0 bracket the change
        // from above.
        int button;
        uint8_t major, minor;
        int firstTab;
        bool resolutionEnabled;
    } cases[] = {
        {453, 1, 9, 1, false}, {455, 1, 0, 1, false}, {456, 1, 5, 1, false}, {451, 1, 0, 0, true},
        {452, 1, 0, 0, true},  {453, 2, 0, 0, true},  {456, 4, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.button) + " " + std::to_string(c.major) + "." + std::to_string(c.minor));
        // Opened through the common base type, since the button differs from case to case and the
        // checks need just the tab members all these pages share.
        auto& page = OpenPage<CRecTypePage>(c.button, c.major, c.minor);
        EXPECT_EQ(page.m_nTab, c.firstTab);
        EXPECT_EQ(page.Tab(0).IsWindowEnabled() != FALSE, c.resolutionEnabled);
        EXPECT_EQ(page.Tab(c.firstTab).m_nState, SKIN_SELECTED);
        if (!c.resolutionEnabled)
        {
            ClickId(page, 470); // inert
            // A disabled first tab must not react even when its command arrives, so the page stays
            // on the Rate tab.
            EXPECT_EQ(page.m_nTab, c.firstTab);
        }
        m_frame.reset();
    }
}

TEST_F(RecTypePage, TheAlarmPageOffersMoreFromRecordThreeTwo)
{
    // Major and minor have to be compared together: 2.7 has a minor above 2 and must still fail,
    // while 4.0 has a lower one and must pass. The first element names std::tuple so that the
    // plain braces after it get the same type.
    for (auto [major, minor, shown] : {std::tuple{3, 1, false}, {3, 2, true}, {4, 0, true}, {2, 7, false}})
    {
        auto& page = OpenPage<CRecAlarmPage>(452, uint8_t(major), uint8_t(minor));
        EXPECT_EQ(Shown(page.Bottom(482)), shown) << major << "." << minor;
        if (shown)
        {
            ClickId(page, 482);
            EXPECT_EQ(Frame().m_pRecAlarmPage, nullptr) << "More leaves for the sensor page";
        }
        m_frame.reset();
    }
}

TEST_F(RecTypePage, TheAlarmPageOpensOnTheTabThePresetPageAsksFor)
{
    auto& page = OpenPage<CRecAlarmPage>(452);
    EXPECT_EQ(page.Tab(3).m_nState, SKIN_NORMAL);
    ClickId(page, 473); // Preset: the preset page
    ASSERT_NE(Frame().m_pRecAlarmPresetExPage, nullptr);
    // Preset looks like a tab but leads to a separate page, and the alarm page is gone by then.
    // The reference taken above must not be used from here on, so the test goes through the
    // frame's pointers.
    EXPECT_EQ(Frame().m_pRecAlarmPage, nullptr);
    // A tab clicked on the preset page creates the alarm page anew and has to pass the wanted tab
    // along. Otherwise the page would open on Resolution, as it does from the menu.
    ClickId(*Frame().m_pRecAlarmPresetExPage, 472);
    ASSERT_NE(Frame().m_pRecAlarmPage, nullptr);
    EXPECT_EQ(Frame().m_pRecAlarmPage->m_nTab, CRecTypePage::TAB_AUDIO);
    EXPECT_EQ(Frame().m_pRecAlarmPage->Tab(3).m_nState, SKIN_NORMAL) << "the Preset tab is never marked";
}

TEST_F(RecTypePage, TheProfilePageShowsOneOfFourBlocks)
{
    auto& page = OpenPage<CRecProfilePage>(451, 3, 19,
                                           [](SetupRecord& r)
                                           {
                                               // Fills all four profiles alike, so the page looks
                                               // the same on each and a write to the wrong block
                                               // can be told only by its offset.
                                               for (auto& p : r.m_byProfile)
                                                   for (int k = 0; k < 16; ++k)
                                                   {
                                                       p.m_byRate[k] = 12;
                                                       p.m_byAudio[k] = 1;
                                                       p.m_byResolution[k] = 0;
                                                   }
                                           });
    EXPECT_EQ(TextOf(page.Text(838)), "Normal : 1 profile");
    EXPECT_FALSE(Shown(page.Bottom(480)));
    EXPECT_FALSE(Shown(page.Bottom(481)));
    EXPECT_FALSE(Shown(page.Tab(3)));
    // Going back from the first profile wraps round to the last, 0 to 3, and going forward from
    // there wraps to 0. The label counts from 1 while m_nProfile counts from 0.
    ClickId(page, 484);
    EXPECT_EQ(page.m_nProfile, 3);
    EXPECT_EQ(TextOf(page.Text(838)), "Normal : 4 profile");
    ClickId(page, 485);
    EXPECT_EQ(page.m_nProfile, 0);
    ClickId(page, 485);
    ClickId(page, 485);
    EXPECT_EQ(page.m_nProfile, 2);

    // Prev on the Rate tab with rows checked: the Rate tab of the new profile, nothing checked.
    ClickId(page, 471);
    Check(page, 1);
    const std::vector<BYTE> before = NetworkCopy();
    Drag(page, 1, 0);
    // A profile takes 48 bytes: sixteen resolutions, sixteen rates and sixteen audio bytes. For
    // profile index 2 and row 1 the rate is at 10384 + 17 = 10401 and the audio at 10384 + 33 =
    // 10417, and rate 0 clears both.
    const size_t block2 = 10288 + 96;
    EXPECT_EQ(stest::DiffOffsets(before, NetworkCopy()), (std::vector<size_t>{block2 + 16 + 1, block2 + 32 + 1}));
    ClickId(page, 484);
    EXPECT_EQ(page.m_nProfile, 1);
    EXPECT_EQ(page.m_nTab, CRecTypePage::TAB_RATE);
    EXPECT_FALSE(page.IsRowChecked(1));
    ClickId(page, 470);
    ClickId(page, 822 + 4);
    PickListItem(2);
    const size_t block1 = 10288 + 48;
    EXPECT_EQ(Rec()->m_byProfile[1].m_byResolution[4], 2);
    EXPECT_EQ(Rec()->m_byProfile[1].m_byRate[4], 30);
    // Still compared with the copy taken before the first drag, so the changes of both profiles
    // appear. Profile 1 adds the resolution of row 4 and its rate of 30, and the two offsets in
    // profile 2 show that changing the profile neither undid nor repeated the earlier edit.
    EXPECT_EQ(stest::DiffOffsets(before, NetworkCopy()),
              (std::vector<size_t>{block1 + 4, block1 + 16 + 4, block2 + 16 + 1, block2 + 32 + 1}));
}
