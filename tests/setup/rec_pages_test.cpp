// The Rec pages beside the record-type pages: record options, copy camera, motion area, the weekly schedule
// and its modes, and the alarm presets.
#include "SetupHarness.h"

using stest::FrameFixture;

namespace
{
// Fixture for the Rec pages. A test changes the record in memory, opens a page over it, drives the
// controls, and then checks both the record's fields in host order and the bytes NetworkCopy()
// yields. The byte offsets written out in the tests are positions in that network copy, where a
// 16-bit value has its high byte first, so changing the record's layout means changing them too.
class RecPages : public FrameFixture
{
protected:
    // The callback runs after the record exists and before the menu opens the page, so the page
    // meets the changed values when it loads. That order matters for the tests of values bounded
    // or shown on opening. The returned reference is to a window the frame holds, and it is of no
    // use once a button has led to another page.
    template <class TPage> TPage& OpenPage(int nButton, const std::function<void(SetupRecord&)>& change = {})
    {
        OpenFixture(3, 19);
        if (change)
            change(*Rec());
        OpenFromMenu(1, nButton);
        auto* p = dynamic_cast<TPage*>(Frame().CurrentPage());
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // Takes a fresh network copy on each call and lists the offsets that differ from the one
    // given. A byte rewritten with the value it already had does not appear, so an empty result
    // means no net change, not that nothing was written.
    std::vector<size_t> ChangedSince(const std::vector<BYTE>& before) { return stest::DiffOffsets(before, NetworkCopy()); }
};
} // namespace

// ---- record options -------------------------------------------------------------------------------------

TEST_F(RecPages, OptionsShowClampedAndStoreWhatIsChosen)
{
    auto& page = OpenPage<CRecOptionPage>(450,
                                          [](SetupRecord& r)
                                          {
                                              r.m_byWatermark = 7;
                                              // Above the 99 the popup accepts. The label shows
                                              // this as 99 sec while the popup's edit starts at 0,
                                              // so the two displays of one stored value differ
                                              // here.
                                              r.m_wPostEventTime = 150;
                                              r.m_wPreEventTime = 0;
                                              r.m_byNonAlarmResFps = 2;
                                          });
    EXPECT_EQ(TextOf(page.Text(790)), "Watermark");
    EXPECT_EQ(TextOf(page.Text(791)), "On") << "7 shows as the last item";
    EXPECT_EQ(TextOf(page.Text(798)), "Resolution / FPS");
    EXPECT_EQ(TextOf(page.Text(799)), "Normal 2");
    EXPECT_EQ(TextOf(page.Text(803)), "99 sec");
    EXPECT_EQ(Rec()->m_byWatermark, 7) << "shown clamped, kept as received";
    const std::vector<BYTE> before = NetworkCopy();

    ClickId(page, 801);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    EXPECT_EQ(Frame().m_pListPopup->m_nWidth, 140);
    PickListItem(1);
    EXPECT_EQ(Rec()->m_wPreEventTime, 1) << "the item, not 5";
    EXPECT_EQ(TextOf(page.Text(801)), "5 sec");
    // The pre-event time is a 16-bit value stored high byte first, so going from 0 to 1 alters its
    // low byte alone. That is the single offset 649, and it also shows that picking an item leaves
    // the neighbouring options untouched.
    EXPECT_EQ(ChangedSince(before), (std::vector<size_t>{649}));

    ClickId(page, 799);
    PickListItem(0);
    EXPECT_EQ(Rec()->m_byNonAlarmResFps, 0);
    EXPECT_EQ(TextOf(page.Text(799)), "Auto");

    ClickId(page, 791);
    PickListItem(0);
    EXPECT_EQ(Rec()->m_byWatermark, 0);

    // The post-event time: the number popup opens on the fallback and stores what is typed.
    ClickId(page, 803);
    CRemoteNumberPopupDlg* pNumber = Frame().m_pNumberPopup;
    ASSERT_NE(pNumber, nullptr);
    EXPECT_EQ(TextOf(pNumber->m_edit), "0");
    EXPECT_EQ(pNumber->m_nMax, 99);
    // Selecting the whole text first makes the typed digits replace the 0. Without it the result
    // would depend on where the caret stands.
    pNumber->m_edit.SetFocus();
    pNumber->m_edit.SetSel(0, -1);
    Type(pNumber->m_hWnd, "42");
    ClickAt(page, 200, 300); // the page's background: the edit loses the focus, the popup closes
    EXPECT_EQ(Rec()->m_wPostEventTime, 42);
    EXPECT_EQ(TextOf(page.Text(803)), "42 sec");
    EXPECT_EQ(Frame().m_pNumberPopup, nullptr);

    // A background click closes an open list without a result; an unknown code changes nothing.
    ClickId(page, 793);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    const std::vector<BYTE> now = NetworkCopy();
    ClickAt(page, 200, 300);
    EXPECT_EQ(Frame().m_pListPopup, nullptr);
    // These calls go straight to the handlers with no popup open. They are compared with the copy
    // taken after the list was opened, so the cancelled list and both stray results have to leave
    // the record as it was.
    page.OnListResult(99, 1);
    page.OnNumberResult(2, 1);
    EXPECT_TRUE(ChangedSince(now).empty());
}

// ---- copy camera ----------------------------------------------------------------------------------------

TEST_F(RecPages, CopyCameraCopiesTheArraysOfItsRecordType)
{
    auto& motion = OpenPage<CRecMotionPage>(453,
                                            [](SetupRecord& r)
                                            {
                                                // The first index of the resolution array is the
                                                // record type, 2 for motion, and the second is the
                                                // camera. The four values set here belong to camera
                                                // index 1, which becomes the source of the copy
                                                // below.
                                                r.m_byResolution[2][1] = 4;
                                                r.m_byMotionRate[1] = 17;
                                                r.m_byMotionAudio[1] = 1;
                                                r.m_byMotionSensitivity[1] = 2;
                                                // With all sixteen cameras on, the refusal to give a
                                                // rate to a camera that is off cannot get in the way
                                                // of this copy.
                                                for (int k = 0; k < 16; ++k)
                                                    r.m_byCamEnable[k] = 1;
                                            });
    ClickId(motion, 483);
    CRecCopyCamPage* pCopy = Frame().m_pRecCopyCamPage;
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->m_nRecType, 2);
    EXPECT_EQ(pCopy->Radio(0).SendMessage(BM_GETCHECK), BST_CHECKED);
    const std::vector<BYTE> before = NetworkCopy();

    ClickId(*pCopy, 482); // no target: nothing, the page stays
    EXPECT_EQ(Frame().m_pRecCopyCamPage, pCopy);
    Click(pCopy->Radio(1));
    // The buttons are separate windows and the old source is cleared through messages, so the test
    // pumps until it sees the change instead of reading the state at once.
    EXPECT_TRUE(wtest::PumpUntil([&] { return pCopy->Radio(0).SendMessage(BM_GETCHECK) == BST_UNCHECKED; }))
        << "one source";
    ClickAt(pCopy->RowCheck(1), 7, 7); // only the source's own box
    ClickId(*pCopy, 482);
    EXPECT_EQ(Frame().m_pRecCopyCamPage, pCopy);
    EXPECT_TRUE(ChangedSince(before).empty());

    // The source's own box is still ticked from the step before. Ticking 5 and 12 as well turns
    // the same OK button from a press without effect into a copy, with the source among the ticked
    // rows.
    ClickAt(pCopy->RowCheck(5), 7, 7);
    ClickAt(pCopy->RowCheck(12), 7, 7);
    ClickId(*pCopy, 482);
    EXPECT_EQ(Frame().m_pRecCopyCamPage, nullptr);
    ASSERT_NE(Frame().m_pRecMotionPage, nullptr) << "back to the calling page";
    std::vector<size_t> expected;
    // Each base is the start of a 16-byte array with one byte per camera. Camera index 12 of the
    // rate array, for example, is at 720 + 12 = 732. A target that already equals the source gives
    // no difference, so only unequal bytes are expected.
    for (size_t base : {4076, 720, 736, 752})
        for (size_t ch : {5, 12})
            if (before[base + ch] != before[base + 1])
                expected.push_back(base + ch);
    // The bases are not listed in ascending order, since 4076 comes first, while the differences
    // are reported by rising offset. The vectors compare element by element, so the expected one
    // has to be sorted.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ChangedSince(before), expected);
    EXPECT_EQ(Rec()->m_byMotionRate[12], 17);
    EXPECT_EQ(Rec()->m_byResolution[2][5], 4);
}

TEST_F(RecPages, CopyCameraRefusesToMakeACameraThatIsOffRecord)
{
    OpenPage<CRecAlarmPage>(452,
                            [](SetupRecord& r)
                            {
                                // Channel index 3 is off and starts with rate 0 and audio 0.
                                // Source index 0 has the same zeros and may be copied onto it,
                                // while source index 1 has rate 8 and may not.
                                r.m_byCamEnable[3] = 0;
                                r.m_byAlarmRate[3] = 0;
                                r.m_byAlarmAudio[3] = 0;
                                r.m_byAlarmRate[0] = 0;
                                r.m_byAlarmAudio[0] = 0;
                                r.m_byAlarmRate[1] = 8;
                            });
    ClickId(*Frame().m_pRecAlarmPage, 483);
    CRecCopyCamPage* pCopy = Frame().m_pRecCopyCamPage;
    ASSERT_NE(pCopy, nullptr);
    const std::vector<BYTE> before = NetworkCopy();
    // Source 2 (rate 8) onto channel 4 whose camera is off: refused with the message, nothing changes.
    Click(pCopy->Radio(1));
    ASSERT_TRUE(wtest::PumpUntil([&] { return pCopy->Radio(0).SendMessage(BM_GETCHECK) == BST_UNCHECKED; }));
    ClickAt(pCopy->RowCheck(3), 7, 7);
    ClickId(*pCopy, 482);
    // The owner collects message boxes as text instead of showing them, so the test does not block
    // on a dialog. The whole list is compared, which also proves that exactly one box came up.
    EXPECT_EQ(m_owner.m_boxes, (std::vector<std::string>{
                                   "A camera that is off cannot record.|Clear its rate and audio, or turn it on first.|"}));
    EXPECT_EQ(Frame().m_pRecCopyCamPage, pCopy);
    EXPECT_TRUE(ChangedSince(before).empty());
    // Source 1 (rate 0, audio off) onto it: copied without a message, with its alarm presets and sensor.
    Click(pCopy->Radio(0));
    ASSERT_TRUE(wtest::PumpUntil([&] { return pCopy->Radio(1).SendMessage(BM_GETCHECK) == BST_UNCHECKED; }));
    // Row 3 is still ticked from the refused attempt, so only the source has changed before OK is
    // pressed again. A refusal that cleared the ticks would make this press do nothing.
    ClickId(*pCopy, 482);
    EXPECT_EQ(m_owner.m_boxes.size(), 1u);
    EXPECT_EQ(Frame().m_pRecCopyCamPage, nullptr);
    ASSERT_NE(Frame().m_pRecAlarmPage, nullptr);
    EXPECT_EQ(Frame().m_pRecAlarmPage->m_nTab, CRecTypePage::TAB_RESOLUTION);
    for (int e = 0; e < 4; ++e)
    {
        EXPECT_EQ(Rec()->m_byAlarmPresetCam[3][e], Rec()->m_byAlarmPresetCam[0][e]);
        EXPECT_EQ(Rec()->m_byAlarmPresetAct[3][e], Rec()->m_byAlarmPresetAct[0][e]);
        EXPECT_EQ(Rec()->m_wAlarmPreset[3][e], Rec()->m_wAlarmPreset[0][e]);
    }
    EXPECT_EQ(Rec()->m_bySensorType[3], Rec()->m_bySensorType[0]);
    EXPECT_EQ(Rec()->m_bySensorMode[3], Rec()->m_bySensorMode[0]);
    // The allowed offsets are those of channel index 3 alone. Arrays with one byte per camera add
    // 3, the two arrays with four bytes per channel add 3 * 4 = 12 up to 15, and the 16-bit preset
    // numbers add 3 * 4 * 2 = 24 up to 31. A write to another channel's data fails with its offset
    // printed.
    for (size_t off : ChangedSince(before))
        EXPECT_TRUE(off == 4060 + 3 || off == 688 + 3 || off == 704 + 3 || (off >= 5132 + 12 && off < 5132 + 16) ||
                    (off >= 5196 + 12 && off < 5196 + 16) || (off >= 5260 + 24 && off < 5260 + 32) || off == 3088 + 3 ||
                    off == 10268 + 3)
            << "+" << off;
}

TEST_F(RecPages, CopyCameraOfAProfileStaysInsideItsBlock)
{
    // The connection is made before the page opens because the page takes its number of rows from
    // it. The record still has sixteen places for each array, and that is why the offsets are
    // checked at the end.
    Connect(4);
    auto& profile = OpenPage<CRecProfilePage>(451);
    ClickId(profile, 485);
    ClickId(profile, 485);
    ASSERT_EQ(profile.m_nProfile, 2);
    ClickId(profile, 483);
    CRecCopyCamPage* pCopy = Frame().m_pRecCopyCamPage;
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->m_nProfile, 2);
    EXPECT_FALSE(Shown(pCopy->RowCheck(4))) << "four channels";
    EXPECT_TRUE(Shown(pCopy->RowCheck(3)));
    const std::vector<BYTE> before = NetworkCopy();
    for (int k = 0; k < 4; ++k)
        ClickAt(pCopy->RowCheck(k), 7, 7);
    ClickId(*pCopy, 482);
    ASSERT_NE(Frame().m_pRecProfilePage, nullptr);
    EXPECT_EQ(Frame().m_pRecProfilePage->m_nProfile, 2) << "back on the profile copied";
    // Profile index 2 occupies 48 bytes from 10288 + 2 * 48 = 10384, as three arrays of sixteen.
    // The remainder by 16 is the camera: offset 10402 is 18 into the block, so camera index 2 of
    // the second array. Remainders from 4 up would be channels this connection lacks.
    for (size_t off : ChangedSince(before))
        EXPECT_TRUE(off >= 10384 && off < 10432 && (off - 10384) % 16 < 4) << "+" << off;
    // Cancel goes back to the first profile.
    ClickId(*Frame().m_pRecProfilePage, 483);
    ClickId(*Frame().m_pRecCopyCamPage, 483);
    ASSERT_NE(Frame().m_pRecProfilePage, nullptr);
    EXPECT_EQ(Frame().m_pRecProfilePage->m_nProfile, 0);
}

// ---- motion area ----------------------------------------------------------------------------------------

TEST(MotionArea, BitsAndCellsMapOneToOne)
{
    BYTE area[16][24] = {};
    area[0][0] = 0x01;
    // Bits count from the lowest, eight cells to a byte, so cell n is bit n % 8 of byte n / 8. The
    // 0x01 in byte 0 is cell 0 and the 0x80 in byte 1 is cell 8 + 7 = 15.
    area[0][1] = 0x80;
    std::vector<BYTE> cells(16 * 192, 0);
    CRecMotionAreaPage::UnpackMotionArea(area, cells.data());
    for (int n = 0; n < 192; ++n)
        EXPECT_EQ(cells[size_t(n)], n == 0 || n == 15 ? 1 : 0) << n;
    std::fill(cells.begin(), cells.end(), 0);
    // Cells are stored channel after channel, 12 rows of 16 each. Channel 2, row 11, column 15 is
    // index 35 * 16 + 15 = 575, the last of that channel's 192 cells, so it lands in the top bit
    // of byte 23.
    cells[(2 * 12 + 11) * 16 + 15] = 1;
    cells[(3 * 12 + 0) * 16 + 0] = 2; // only 1 counts as on
    BYTE packed[16][24];
    // Starting from all ones proves that packing writes zeros as well as ones. If it merely set
    // bits in the target, the count of non-zero bytes below would be 384 instead of 1.
    std::memset(packed, 0xFF, sizeof packed);
    CRecMotionAreaPage::PackMotionArea(cells.data(), packed);
    EXPECT_EQ(packed[2][23], 0x80);
    EXPECT_EQ(packed[3][0], 0);
    int set = 0;
    for (auto& ch : packed)
        for (BYTE b : ch)
            set += b != 0;
    EXPECT_EQ(set, 1);
    // Unpacking and packing again gives every byte back.
    BYTE random[16][24];
    // The factor 37 is odd, so any 256 consecutive steps pass through all byte values once. The
    // 384 bytes therefore cover each possible bit pattern, which makes the round trip a full check
    // of the bit order.
    for (int i = 0; i < 384; ++i)
        (&random[0][0])[i] = BYTE(i * 37 + 11);
    CRecMotionAreaPage::UnpackMotionArea(random, cells.data());
    CRecMotionAreaPage::PackMotionArea(cells.data(), packed);
    EXPECT_EQ(std::memcmp(random, packed, sizeof packed), 0);
}

TEST_F(RecPages, MotionAreaEditsReachTheRecordOnChannelChangeAndClose)
{
    Connect(8);
    // Clears the area of all sixteen channels, 16 * 24 = 384 bytes, so that each bit found later
    // comes from a click in this test.
    auto& motion = OpenPage<CRecMotionPage>(453, [](SetupRecord& r) { std::memset(r.m_byMotionArea, 0, 384); });
    const std::vector<BYTE> opened = NetworkCopy();
    ClickId(motion, 482);
    CRecMotionAreaPage* pArea = Frame().m_pRecMotionAreaPage;
    ASSERT_NE(pArea, nullptr);
    EXPECT_FALSE(Shown(pArea->RowOn(8))) << "eight channels";
    EXPECT_TRUE(Shown(pArea->RowOn(7)));
    EXPECT_EQ(pArea->RowOn(0).m_nState, SKIN_SELECTED);
    ASSERT_FALSE(m_owner.m_grabs.empty());
    EXPECT_EQ(m_owner.m_grabs.back(), 0);
    // The picture is fetched again every 100 ms.
    const size_t nGrabs = m_owner.m_grabs.size();
    EXPECT_TRUE(wtest::PumpUntil([&] { return m_owner.m_grabs.size() >= nGrabs + 2; }));

    ClickId(*pArea, 552); // channel 3
    EXPECT_EQ(pArea->m_nChannel, 2);
    EXPECT_EQ(pArea->RowOn(2).m_nState, SKIN_SELECTED);
    // A cell is 23 wide and 24 high, and the added 5 keeps the click inside it instead of on its
    // edge. The click sets the cell in the page's own array, which holds all channels at once.
    ClickGrid(pArea->m_grid, 23 * 15 + 5, 24 * 11 + 5); // row 11, column 15
    EXPECT_EQ(pArea->m_byCells[(2 * 12 + 11) * 16 + 15], 1);
    EXPECT_EQ(Rec()->m_byMotionArea[2][23], 0) << "clicks alone do not write the record";
    // Switching to another channel is what packs the cells into the record. The bit then appears
    // at 768 + 2 * 24 + 23 in the network copy, channel index 2 and its last byte.
    ClickId(*pArea, 550);
    EXPECT_EQ(Rec()->m_byMotionArea[2][23], 0x80);
    EXPECT_EQ(NetworkCopy()[768 + 48 + 23], 0x80);

    ClickId(*pArea, 480); // all on, channel 1
    ClickId(*pArea, 552);
    EXPECT_EQ(pArea->m_byCells[(2 * 12 + 11) * 16 + 15], 1) << "the edits of a channel left stay";
    ClickGrid(pArea->m_grid, 5, 5);
    // All off also clears the corner cell set earlier and the one just clicked. The click that
    // follows leaves cell 0 alone set, so the channel's first byte must be 0x01 when it is sent.
    ClickId(*pArea, 481); // all off, channel 3: then on again by one click
    ClickGrid(pArea->m_grid, 5, 5);
    // OK right after clicking: the page packs as it goes.
    PressOK();
    ASSERT_EQ(m_owner.m_sent.size(), 1u);
    const std::vector<BYTE>& sent = m_owner.m_sent[0];
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(sent[768 + size_t(i)], 0xFF) << i;
    EXPECT_EQ(sent[768 + 48], 0x01);
    // Three channels of 24 bytes make the 72 allowed offsets. Channel index 1 lies inside that
    // range although nothing was clicked on it.
    for (size_t off : stest::DiffOffsets(opened, sent))
        EXPECT_TRUE(off >= 768 && off < 768 + 72) << "+" << off;
}

// ---- schedule -------------------------------------------------------------------------------------------

TEST_F(RecPages, TheWeekIsReadOnlyAndBoundedToModeEight)
{
    Connect(16);
    auto& page = OpenPage<CRecScheduleGridPage>(454,
                                                [](SetupRecord& r)
                                                {
                                                    // One value above the highest mode and one ordinary
                                                    // value. The first is rewritten on opening, and
                                                    // because the copy for the comparison is taken after
                                                    // that, the test of the click does not see the
                                                    // correction.
                                                    r.m_bySchedule[2][5] = 12;
                                                    r.m_bySchedule[4][0] = 3;
                                                });
    EXPECT_EQ(Rec()->m_bySchedule[2][5], 8) << "stored as 8 as soon as the page opens";
    EXPECT_EQ(page.m_grid.m_cells.GetCount(), 168);
    // Sunday's caption in the other days' colour: red would not read on the page.
    EXPECT_EQ(page.Text(790).m_crNormal, RGB(90, 90, 120));
    EXPECT_EQ(page.Text(791).m_crNormal, RGB(90, 90, 120));
    EXPECT_EQ(TextOf(page.Text(790)), "Sun");
    const std::vector<BYTE> before = NetworkCopy();
    // Days run across in columns 50 wide and hours run down. The clicked cell holds mode 3, so a
    // page that painted on click would change a byte here.
    ClickGrid(page.m_grid, 4 * 50 + 5, 5); // day 4, hour 0
    EXPECT_TRUE(ChangedSince(before).empty());
    EXPECT_FALSE(Shown(page.Bottom(480)));
    ClickId(page, 482);
    EXPECT_NE(Frame().m_pRecScheduleModePage, nullptr);
    EXPECT_EQ(Frame().m_pRecScheduleGridPage, nullptr);
}

TEST_F(RecPages, ScheduleModesDefineAndPaintTheWeek)
{
    Connect(16);
    OpenPage<CRecScheduleGridPage>(454,
                                   [](SetupRecord& r)
                                   {
                                       std::memset(r.m_bySchedule, 0, sizeof r.m_bySchedule);
                                       r.m_bySchedule[6][23] = 9;
                                       // Index 1 holds mode 2: the record keeps modes from 1 up
                                       // and mode 0 is fixed, so a mode's entry is found at its
                                       // number minus one.
                                       SetupScheduleMode& m2 = r.m_byScheduleMode[1];
                                       // Each mode has four entries, each with a record type code.
                                       // Code 6 means none and is left out of the summary, so
                                       // these four give "N2 + Al + M ", where N2 comes from the
                                       // first entry's profile index 1.
                                       const BYTE codes[4] = {0, 1, 6, 2};
                                       std::memcpy(m2.m_byCode, codes, 4);
                                       m2.m_byProfile[0] = 1;
                                       // Deliberately at odds with the entries, whose first
                                       // profile is index 1. Opening the page has to keep the 3,
                                       // and the first real change to the entries replaces it.
                                       m2.m_byFirstProfile = 3;
                                       SetupScheduleMode& m3 = r.m_byScheduleMode[2];
                                       std::memset(m3.m_byCode, 6, 4);
                                       m3.m_byFirstProfile = 2;
                                   });
    ClickId(*Frame().m_pRecScheduleGridPage, 482);
    CRecScheduleModePage* pMode = Frame().m_pRecScheduleModePage;
    ASSERT_NE(pMode, nullptr);
    CRect rc;
    pMode->GetWindowRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(816, 437));
    EXPECT_EQ(Rec()->m_bySchedule[6][23], 8);
    EXPECT_EQ(TextOf(pMode->Text(806)), "N1 (Fixed)");
    EXPECT_EQ(TextOf(pMode->Text(808)), "N2 + Al + M ");
    EXPECT_EQ(TextOf(pMode->Text(809)), "None");
    EXPECT_EQ(Rec()->m_byScheduleMode[1].m_byFirstProfile, 3) << "not rewritten by opening";
    EXPECT_EQ(TextOf(pMode->Text(797 + 4)), "Profile 4");

    // Mode 0: fixed entries that open nothing; painting writes 0.
    EXPECT_EQ(pMode->m_nMode, 0);
    EXPECT_EQ(TextOf(pMode->Text(819)), "Normal 1");
    EXPECT_EQ(TextOf(pMode->Text(820)), "None");
    ClickId(*pMode, 819);
    EXPECT_EQ(Frame().m_pListPopup, nullptr);

    // Mode 2: its entries; a change rebuilds the summary and the first-profile byte.
    Click(pMode->Radio(2));
    EXPECT_EQ(pMode->m_nMode, 2);
    EXPECT_EQ(TextOf(pMode->Text(819)), "Normal 2");
    EXPECT_EQ(TextOf(pMode->Text(820)), "Alarm");
    ClickId(*pMode, 822);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    EXPECT_EQ(Frame().m_pListPopup->m_pRequest->nCount, 8u);
    PickListItem(6);
    EXPECT_EQ(Rec()->m_byScheduleMode[1].m_byCode[3], 4);
    EXPECT_EQ(TextOf(pMode->Text(808)), "N2 + Al + Au ");
    // The byte is derived again from the first entry with code 0, here entry 0 with profile index
    // 1, so the 3 that came with the record is gone.
    EXPECT_EQ(Rec()->m_byScheduleMode[1].m_byFirstProfile, 1);
    ClickId(*pMode, 821);
    PickListItem(7);
    EXPECT_EQ(Rec()->m_byScheduleMode[1].m_byCode[2], 6) << "item 7 of a later entry is none";
    ClickId(*pMode, 819);
    // The first entry has one choice more, record type 5, placed before none. Item 7 therefore
    // means none in a later entry but record type 5 here, and none moves on to item 8.
    EXPECT_EQ(Frame().m_pListPopup->m_pRequest->nCount, 9u);
    PickListItem(7);
    EXPECT_EQ(Rec()->m_byScheduleMode[1].m_byCode[0], 5) << "item 7 of the first entry is record type 5";
    EXPECT_EQ(Rec()->m_byScheduleMode[1].m_byFirstProfile, 1) << "no entry of record type 0: left as it was";

    // Painting: a cell, the hour column, a day, the whole week.
    ClickGrid(pMode->m_grid, 50 * 1 + 5, 15 * 3 + 5);
    // The selected mode serves as the brush. A cell click writes it to day 1, hour 3, a click in
    // the hour column writes that hour on all seven days, and a day's caption writes its 24 hours.
    // The neighbouring zeros checked below show that each stops at its edge.
    EXPECT_EQ(Rec()->m_bySchedule[1][3], 2);
    ClickAt(*pMode, 30, 100);
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(Rec()->m_bySchedule[d][4], 2) << d;
    EXPECT_EQ(Rec()->m_bySchedule[0][5], 0);
    ClickId(*pMode, 792);
    for (int h = 0; h < 24; ++h)
        EXPECT_EQ(Rec()->m_bySchedule[2][h], 2) << h;
    EXPECT_EQ(Rec()->m_bySchedule[3][0], 0);
    Click(pMode->Radio(5));
    ClickId(*pMode, 480);
    // Walks the seven days of 24 hours as one run of 168 bytes. A fatal check ends the test at the
    // first wrong hour instead of reporting up to 168 failures.
    for (int i = 0; i < 168; ++i)
        ASSERT_EQ((&Rec()->m_bySchedule[0][0])[i], 5) << i;

    // None for all four entries: the "none" summary, the first-profile byte kept.
    Click(pMode->Radio(3));
    EXPECT_EQ(TextOf(pMode->Text(809)), "None");
    ClickId(*pMode, 819);
    PickListItem(8);
    EXPECT_EQ(TextOf(pMode->Text(809)), "None");
    EXPECT_EQ(Rec()->m_byScheduleMode[2].m_byFirstProfile, 2);
    ClickId(*pMode, 482);
    EXPECT_NE(Frame().m_pRecScheduleGridPage, nullptr);
    EXPECT_EQ(Frame().m_pRecScheduleModePage, nullptr);
}

// ---- alarm presets --------------------------------------------------------------------------------------

TEST_F(RecPages, PresetCamerasOfAnInputStayDistinct)
{
    OpenPage<CRecAlarmPage>(452,
                            [](SetupRecord& r)
                            {
                                // Cameras are stored counting from 1, and 0 means the entry is
                                // off. Input 1 has no duplicate and neither does input 2, so any
                                // duplicate found later would come from the page.
                                const BYTE cams[4] = {2, 7, 5, 0};
                                std::memcpy(r.m_byAlarmPresetCam[0], cams, 4);
                                const BYTE cams1[4] = {0, 7, 5, 1};
                                std::memcpy(r.m_byAlarmPresetCam[1], cams1, 4);
                                r.m_byAlarmPresetAct[0][1] = 2;
                                r.m_byAlarmPresetAct[0][2] = 9;
                                r.m_bySensorType[0] = 9;
                            });
    ClickId(*Frame().m_pRecAlarmPage, 473);
    CRecAlarmPresetExPage* pPage = Frame().m_pRecAlarmPresetExPage;
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->Tab(3).m_nState, SKIN_SELECTED);
    EXPECT_EQ(pPage->RowOn(0).m_nState, SKIN_SELECTED);
    EXPECT_EQ(TextOf(pPage->Text(794)), "Channel 2");
    EXPECT_EQ(TextOf(pPage->Text(797)), "Off");
    EXPECT_EQ(TextOf(pPage->Text(799)), "Off") << "action 2";
    EXPECT_EQ(TextOf(pPage->Text(800)), "Off") << "action 9";
    EXPECT_EQ(TextOf(pPage->Text(803)), "") << "a sensor type the list lacks shows blank";

    ClickId(*pPage, 794);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    EXPECT_EQ(Frame().m_pListPopup->m_pRequest->nCount, 16u) << "cameras, no none item";
    PickListItem(4); // camera 5, held by entry 2
    EXPECT_EQ(Rec()->m_byAlarmPresetCam[0][0], 5);
    // The entry that held camera 5 takes over the camera that entry 0 gives up. The cameras {2, 7,
    // 5, 0} become {5, 7, 2, 0}, so choosing a camera in use swaps the two and no camera is held
    // twice.
    EXPECT_EQ(Rec()->m_byAlarmPresetCam[0][2], 2);
    EXPECT_EQ(TextOf(pPage->Text(796)), "Channel 2");

    ClickId(*pPage, 551); // input 2: entry 0 holds 0
    ClickId(*pPage, 794);
    PickListItem(6); // camera 7, held by entry 1, which gets 0
    EXPECT_EQ(Rec()->m_byAlarmPresetCam[1][0], 7);
    // The same swap with an empty entry: {0, 7, 5, 1} becomes {7, 0, 5, 1}. As the list has no
    // none item, this exchange is how an entry becomes Off in this test.
    EXPECT_EQ(Rec()->m_byAlarmPresetCam[1][1], 0);
    EXPECT_EQ(TextOf(pPage->Text(795)), "Off");

    ClickId(*pPage, 798);
    PickListItem(1);
    EXPECT_EQ(Rec()->m_byAlarmPresetAct[1][0], 1);
    EXPECT_EQ(TextOf(pPage->Text(798)), "Tour");
    ClickId(*pPage, 804);
    PickListItem(2);
    EXPECT_EQ(Rec()->m_bySensorMode[1], 2);
    EXPECT_EQ(TextOf(pPage->Text(804)), "Schedule");

    ClickId(*pPage, 471); // back to the alarm page on its Rate tab
    ASSERT_NE(Frame().m_pRecAlarmPage, nullptr);
    EXPECT_EQ(Frame().m_pRecAlarmPage->m_nTab, CRecTypePage::TAB_RATE);
}

TEST_F(RecPages, PresetNumbersAreStoredOnlyWhenTyped)
{
    // A stored 0 lies outside the range accepted for typing, so it shows whether an edit writes
    // back merely because it lost the focus.
    OpenPage<CRecAlarmPage>(452, [](SetupRecord& r) { r.m_wAlarmPreset[0][1] = 0; });
    ClickId(*Frame().m_pRecAlarmPage, 473);
    CRecAlarmPresetExPage* pPage = Frame().m_pRecAlarmPresetExPage;
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(TextOf(pPage->m_editPreset[1]), "0");
    const std::vector<BYTE> before = NetworkCopy();
    // Focus passing through an untouched edit writes nothing (a stored 0 stays 0).
    pPage->m_editPreset[1].SetFocus();
    pPage->m_editPreset[2].SetFocus();
    Click(pPage->Text(790));
    EXPECT_TRUE(ChangedSince(before).empty());

    struct Case
    {
        const char* typed;
        // What the record must hold after the edit loses the focus. Anything outside 1 to 999,
        // including empty text, becomes 1 and is not cut to the nearest limit: 1000 gives 1, not
        // 999.
        int stored;
    } cases[] = {{"0", 1}, {"1000", 1}, {"999", 999}, {"", 1}, {"123456", 1}, {"42", 42}};
    for (const Case& c : cases)
    {
        CNumberEdit& edit = pPage->m_editPreset[0];
        edit.SetFocus();
        edit.SetSel(0, -1);
        // Deletes the selected text by key before typing. The empty case types nothing, so without
        // this key the old number would stay and the case would not be tested.
        wtest::Key(pPage->GetTopLevelParent()->m_hWnd, VK_BACK);
        Type(pPage->GetTopLevelParent()->m_hWnd, c.typed);
        // Moving the focus on is what commits the number. The edit must then show the stored value
        // too, so a rejected entry does not stay visible.
        pPage->m_editPreset[3].SetFocus();
        Pump();
        EXPECT_EQ(Rec()->m_wAlarmPreset[0][0], c.stored) << "'" << c.typed << "'";
        EXPECT_EQ(TextOf(edit), std::to_string(c.stored).c_str());
    }
    // Typed, then another input pressed: stored for the input it was typed on.
    pPage->m_editPreset[2].SetFocus();
    pPage->m_editPreset[2].SetSel(0, -1);
    Type(pPage->GetTopLevelParent()->m_hWnd, "77");
    // The focus leaves the edit as the input changes. The number has to be stored before the
    // page's channel moves from 0 to 5, or it would end up in the wrong input's presets.
    ClickId(*pPage, 555);
    EXPECT_EQ(Rec()->m_wAlarmPreset[0][2], 77);
    EXPECT_EQ(pPage->m_nChannel, 5);
    EXPECT_EQ(NetworkCopy()[5260 + 4], 0);
    EXPECT_EQ(NetworkCopy()[5260 + 5], 77);
}

TEST_F(RecPages, WithOneRelayOutputFourAlarmInputsAreOffered)
{
    CDvrConnection& conn = Connect(16);
    // Set before the page opens. It limits the rows of alarm inputs to four but not the list of
    // cameras, which still follows the connection's sixteen channels.
    conn.m_nRelayType = 2;
    OpenPage<CRecAlarmPage>(452);
    ClickId(*Frame().m_pRecAlarmPage, 473);
    CRecAlarmPresetExPage* pPage = Frame().m_pRecAlarmPresetExPage;
    ASSERT_NE(pPage, nullptr);
    EXPECT_TRUE(Shown(pPage->RowOn(3)));
    EXPECT_FALSE(Shown(pPage->RowOn(4)));
    ClickId(*pPage, 795);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    EXPECT_EQ(Frame().m_pListPopup->m_pRequest->nCount, 16u) << "still every camera";
}
