// The Display pages: camera colour, covert, camera names, spot output and camera status, each opened from
// the Display menu over a generated record and driven by clicks, drags and typed or pasted text.
#include "SetupHarness.h"

#include "CamNameText.h"
#include "DisplayPages.h"

#include <QClipboard>
#include <QGuiApplication>

using stest::FrameFixture;

namespace
{
// Opens Display pages over a 3.19 record, works their controls and checks by byte offset what
// changed and, just as much, what did not. OpenPage takes m_received as the starting state;
// actions reach the record through the page, and ChangedSince lists the bytes that differ from a
// snapshot. A recorder is set with Connect before OpenPage, since the page lays out its rows from
// the connection. The name conversions are also tested alone, and a record full of 255 is taken
// through the pages and sent back unaltered.
constexpr int kColour = 450;
constexpr int kCovert = 451;
constexpr int kNames = 452;
constexpr int kSpot = 454;
constexpr int kStatus = 455;

// Offsets in the tests are positions in NetworkCopy(). One byte per channel: hue from 8,
// saturation 24, contrast 40, brightness 56, covert 72. Names take 32 bytes each from 88, and
// their UTF-16 copies 128 each from 11372. On the colour and status pages the row values are texts
// 806 to 821, so text 809 belongs to row 3.
class DisplayPages : public FrameFixture
{
protected:
    // The frame over a 3.19 record (changed first when asked) with the page of a Display menu button.
    template <class TPage>
    TPage& OpenPage(int nButton, const std::function<void(SetupRecord&)>& change = {}, bool quirks = false)
    {
        // quirks asks for stored values outside the usual range, such as a hue of 150 or names
        // that fill their field without a terminator.
        OpenFixture(3, 19, quirks);
        // The change is made with the frame open but before the page, so the page already shows
        // the changed values.
        if (change)
        {
            change(*Rec());
            m_received = NetworkCopy(); // what the test compares with: the record as changed
        }
        OpenFromMenu(0, nButton);
        auto* p = dynamic_cast<TPage*>(Frame().CurrentPage());
        EXPECT_NE(p, nullptr);
        return *p;
    }
    std::vector<size_t> ChangedSince(const std::vector<BYTE>& before) { return stest::DiffOffsets(before, NetworkCopy()); }
    void CheckRow(CSetupPage& page, int k) { ClickAt(page.RowCheck(k), 7, 7); }
    static std::string Str(const CString& s) { return std::string(static_cast<const char*>(s)); }

    // Typed characters (UTF-8, one code point at a time) at the end of an edit's text.
    static void TypeAtEnd(CEdit& edit, const char* pszUtf8)
    {
        edit.SetFocus();
        const int nEnd = edit.GetWindowTextLength();
        edit.SetSel(nEnd, nEnd);
        TypeHere(edit, pszUtf8);
    }
    // Typed characters in place of the edit's selection.
    static void TypeHere(CEdit& edit, const char* pszUtf8)
    {
        // Split by code point and not by byte or UTF-16 unit, so a character beyond U+FFFF arrives
        // as one WM_CHAR.
        for (uint cp : QString::fromUtf8(pszUtf8).toUcs4())
            edit.SendMessage(WM_CHAR, WPARAM(cp), 1);
        Pump();
    }
    static void Backspace(CEdit& edit, int n)
    {
        edit.SetFocus();
        const int nEnd = edit.GetWindowTextLength();
        edit.SetSel(nEnd, nEnd);
        for (int i = 0; i < n; ++i)
            edit.SendMessage(WM_CHAR, 0x08, 1);
        Pump();
    }
    // What the context menu's Paste sends, with this text on the clipboard.
    static void PasteAtEnd(CEdit& edit, const char* pszUtf8)
    {
        // Pasting doesn't go through one WM_CHAR per character, so it shows whether the filter
        // also works on text that arrives as a whole.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(pszUtf8));
        edit.SetFocus();
        const int nEnd = edit.GetWindowTextLength();
        edit.SetSel(nEnd, nEnd);
        edit.SendMessage(WM_PASTE);
        Pump();
    }
    std::vector<BYTE> Utf16Slot(const SetupRecord& r, int ch)
    {
        // A slot is 128 bytes, or 64 units of two bytes: up to 63 for a name the page stores and
        // one for the terminator.
        return std::vector<BYTE>(r.m_wszCamName[ch], r.m_wszCamName[ch] + 128);
    }
};

// Adds a channel number to the starts of several per-channel arrays: Range(3, {688, 704}) gives
// 691 and 707.
std::vector<size_t> Range(size_t from, std::initializer_list<size_t> offsets)
{
    std::vector<size_t> v;
    for (size_t o : offsets)
        v.push_back(from + o);
    return v;
}
} // namespace

// ---- camera colour --------------------------------------------------------------------------------------

TEST_F(DisplayPages, ColourOpensOnHueShowingStoredValuesClampedAndWritesNothing)
{
    // With 8 channels rows 8 to 15 stay hidden, and the record bytes behind them must survive
    // everything done here.
    Connect(8);
    auto& page = OpenPage<CDispColorPage>(kColour, {}, true);
    EXPECT_EQ(&page, Frame().m_pDispColorPage) << "the Display menu's first page";
    EXPECT_EQ(page.m_nTab, 0);
    EXPECT_EQ(page.Tab(0).m_nState, SKIN_SELECTED);
    EXPECT_EQ(page.Tab(1).m_nState, SKIN_NORMAL);
    EXPECT_EQ(Str(page.Tab(0).m_strText), "Hue");
    EXPECT_EQ(Str(page.Tab(3).m_strText), "Brightness");
    EXPECT_EQ(Str(TextOf(page.Text(790))), "CH01");
    EXPECT_EQ(page.Slider(1).GetPos(), 100) << "hue 150 shows as 100";
    EXPECT_EQ(Str(TextOf(page.Text(807))), "100");
    EXPECT_EQ(page.Slider(0).GetPos(), Rec()->m_byHue[0]);
    EXPECT_EQ(Rec()->m_byHue[1], 150) << "kept until the row is moved";
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ(Shown(page.Slider(k)), k < 8) << k;
        EXPECT_EQ(Shown(page.Text(806 + k)), k < 8) << k;
        EXPECT_EQ(Shown(page.RowCheck(k)), k < 8) << k;
    }

    ClickId(page, 473); // brightness: channel 2 holds 255
    EXPECT_EQ(page.m_nTab, 3);
    EXPECT_EQ(page.Tab(3).m_nState, SKIN_SELECTED);
    EXPECT_EQ(page.Tab(0).m_nState, SKIN_NORMAL);
    // 255 is cut to 100 for display only; the comparison below would find the byte if the page had
    // written the cut value back.
    EXPECT_EQ(Str(TextOf(page.Text(808))), "100");
    EXPECT_EQ(NetworkCopy(), m_received) << "showing values writes nothing";

    // All Check on an 8-channel recorder, then a drag: channels 8-15 are never written.
    ClickId(page, 480);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(page.IsRowChecked(k), k < 8) << k;
    Drag(page, 0, 42);
    std::vector<size_t> expected;
    // A channel that already held 42 doesn't show up as a change, so the list is built from the
    // received bytes.
    for (size_t ch = 0; ch < 8; ++ch)
        if (m_received[56 + ch] != 42)
            expected.push_back(56 + ch);
    EXPECT_EQ(ChangedSince(m_received), expected);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(Str(TextOf(page.Text(806 + k))), "42");
}

TEST_F(DisplayPages, ColourDragReachesTheCheckedRowsOnlyFromACheckedRow)
{
    auto& page = OpenPage<CDispColorPage>(kColour,
                                          [](SetupRecord& r)
                                          {
                                              for (int k = 0; k < 16; ++k)
                                                  r.m_byHue[k] = r.m_bySaturation[k] = 40;
                                          });
    CheckRow(page, 1);
    CheckRow(page, 3);
    // Row 1 is checked, so row 3 follows: 8 + 1 and 8 + 3 change. The slider and number of row 3
    // have to follow too, not just its byte.
    Drag(page, 1, 70);
    EXPECT_EQ(ChangedSince(m_received), (std::vector<size_t>{8 + 1, 8 + 3}));
    EXPECT_EQ(page.Slider(3).GetPos(), 70);
    EXPECT_EQ(Str(TextOf(page.Text(809))), "70");

    const std::vector<BYTE> before = NetworkCopy();
    Drag(page, 2, 20); // unchecked: alone
    EXPECT_EQ(ChangedSince(before), (std::vector<size_t>{8 + 2}));

    // A tab switch clears the boxes: the next drag changes one row.
    ClickId(page, 471);
    EXPECT_FALSE(page.IsRowChecked(1));
    EXPECT_EQ(page.Slider(1).GetPos(), 40) << "the saturation now";
    // A new snapshot, because the hue changes made so far would otherwise turn up in the list.
    const std::vector<BYTE> before2 = NetworkCopy();
    Drag(page, 1, 90);
    EXPECT_EQ(ChangedSince(before2), (std::vector<size_t>{24 + 1}));

    // A checked row with no other row checked changes alone.
    CheckRow(page, 4);
    const std::vector<BYTE> before3 = NetworkCopy();
    Drag(page, 4, 10);
    EXPECT_EQ(ChangedSince(before3), (std::vector<size_t>{24 + 4}));
}

TEST_F(DisplayPages, ColourResetSetsTheCheckedRowsOfTheShownTabTo50)
{
    auto& page = OpenPage<CDispColorPage>(kColour,
                                          [](SetupRecord& r)
                                          {
                                              for (int k = 0; k < 16; ++k)
                                                  r.m_byHue[k] = r.m_byContrast[k] = 80;
                                          });
    EXPECT_EQ(Str(page.Bottom(482).m_strText), "Reset");
    // Hue and contrast both hold 80, so a reset that reached the wrong tab would show up at 10 and
    // 13 instead of 42 and 45.
    ClickId(page, 472); // contrast
    ClickId(page, 482);
    EXPECT_EQ(NetworkCopy(), m_received) << "nothing checked: nothing reset";
    CheckRow(page, 2);
    CheckRow(page, 5);
    ClickId(page, 482);
    EXPECT_EQ(ChangedSince(m_received), (std::vector<size_t>{40 + 2, 40 + 5}));
    EXPECT_EQ(Rec()->m_byContrast[5], 50);
    EXPECT_EQ(page.Slider(5).GetPos(), 50);
    EXPECT_EQ(Str(TextOf(page.Text(811))), "50");
    ClickId(page, 481); // Return All
    EXPECT_FALSE(page.IsRowChecked(2));
}

TEST_F(DisplayPages, ColourHueIsFixedForCameraTypesZeroAndOne)
{
    CDvrConnection& conn = Connect(16);
    conn.m_bCamTypeOn = 1;
    // Rows 0, 1, 5 and 6 have type 0 or 1 and so a fixed hue. 200 is a value the page doesn't
    // know, and it is treated like types 2 and 3.
    const BYTE types[16] = {0, 1, 2, 3, 200, 1, 0, 2, 3, 3, 3, 3, 2, 2, 2, 2};
    std::memcpy(conn.m_byCamType, types, 16);
    auto& page = OpenPage<CDispColorPage>(kColour, [](SetupRecord& r) { r.m_byHue[0] = 33; });
    for (int k : {0, 1, 5, 6})
    {
        EXPECT_FALSE(Shown(page.Slider(k))) << k;
        EXPECT_FALSE(Shown(page.RowCheck(k))) << k;
        EXPECT_EQ(Str(TextOf(page.Text(806 + k))), "50") << k;
    }
    for (int k : {2, 3, 4})
        EXPECT_TRUE(Shown(page.Slider(k))) << k << ": types 2, 3 and unknown ones have a hue";
    EXPECT_EQ(Rec()->m_byHue[0], 33) << "the stored hue stays";

    ClickId(page, 480); // All Check skips the fixed rows
    EXPECT_FALSE(page.IsRowChecked(0));
    EXPECT_FALSE(page.IsRowChecked(1));
    EXPECT_TRUE(page.IsRowChecked(2));
    // Every row but the four fixed ones is checked now, so the drag goes as far as row 15 and
    // still passes them by.
    Drag(page, 2, 61);
    for (int k : {0, 1, 5, 6})
        EXPECT_EQ(Rec()->m_byHue[k], m_received[8 + size_t(k)]) << k;
    EXPECT_EQ(Rec()->m_byHue[15], 61);
    // 510 is the slider of row 0. It is hidden, so a real drag can't start there and the message
    // is sent by hand.
    page.SendMessage(WM_SLIDER_DRAG, WPARAM(510), 10); // a drag message for a fixed row does nothing
    EXPECT_EQ(Rec()->m_byHue[0], 33);

    ClickId(page, 471); // saturation: every row has its slider
    for (int k : {0, 1, 5, 6})
    {
        EXPECT_TRUE(Shown(page.Slider(k))) << k;
        EXPECT_TRUE(Shown(page.RowCheck(k))) << k;
        EXPECT_EQ(Str(TextOf(page.Text(806 + k))), std::to_string(Rec()->m_bySaturation[k])) << k;
    }
}

// ---- covert ---------------------------------------------------------------------------------------------

TEST_F(DisplayPages, CovertPairsShowTheByteAndFollowTheGroupRule)
{
    auto& page = OpenPage<CDispCovertPage>(kCovert,
                                           [](SetupRecord& r)
                                           {
                                               for (int k = 0; k < 16; ++k)
                                                   r.m_byCovert[k] = 0;
                                               r.m_byCovert[2] = 2;
                                               r.m_byCovert[4] = 1;
                                           });
    // Drawing 2 as Off doesn't store 0: byte 74 is missing from the changes listed after the first
    // click.
    EXPECT_EQ(page.RowOff(2).m_nState, SKIN_SELECTED) << "2 shows as Off";
    EXPECT_EQ(page.RowOn(2).m_nState, SKIN_NORMAL);
    EXPECT_EQ(page.RowOn(4).m_nState, SKIN_SELECTED);
    EXPECT_EQ(Str(TextOf(page.Text(793))), "CH04");

    CheckRow(page, 0);
    CheckRow(page, 1);
    CheckRow(page, 3);
    Click(page.RowOn(1));
    EXPECT_EQ(ChangedSince(m_received), (std::vector<size_t>{72, 73, 75}));
    EXPECT_EQ(page.RowOn(3).m_nState, SKIN_SELECTED);
    EXPECT_EQ(page.RowOff(3).m_nState, SKIN_NORMAL);

    const std::vector<BYTE> before = NetworkCopy();
    Click(page.RowOn(2)); // unchecked: alone, 2 becomes 1
    EXPECT_EQ(ChangedSince(before), (std::vector<size_t>{74}));
    EXPECT_EQ(Rec()->m_byCovert[2], 1);
    Click(page.RowOff(0)); // checked: every checked row
    EXPECT_EQ(Rec()->m_byCovert[0], 0);
    EXPECT_EQ(Rec()->m_byCovert[1], 0);
    EXPECT_EQ(Rec()->m_byCovert[3], 0);
    EXPECT_EQ(Rec()->m_byCovert[2], 1);
}

TEST_F(DisplayPages, CovertOnAFourChannelRecorderLeavesChannelsFourToFifteen)
{
    Connect(4);
    auto& page = OpenPage<CDispCovertPage>(kCovert);
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ(Shown(page.RowOn(k)), k < 4) << k;
        EXPECT_EQ(Shown(page.Text(790 + k)), k < 4) << k;
    }
    ClickId(page, 480);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(page.IsRowChecked(k), k < 4) << k;
    // The pair of clicks ends on Off, so the checked rows hold 0 whatever they started with.
    Click(page.RowOn(0));
    Click(page.RowOff(0));
    for (size_t k = 4; k < 16; ++k)
        EXPECT_EQ(NetworkCopy()[72 + k], m_received[72 + k]) << k;
    EXPECT_EQ(Rec()->m_byCovert[3], 0);
}

// ---- camera status --------------------------------------------------------------------------------------

TEST_F(DisplayPages, CameraOffZeroesItsRatesAndAudioEverywhereAndOnChangesNothingElse)
{
    auto& page = OpenPage<CDispCamStatusPage>(kStatus,
                                              [](SetupRecord& r)
                                              {
                                                  r.m_byCamEnable[1] = 5;
                                                  r.m_byCamEnable[6] = 0;
                                                  // Channel 3 gets something other than 0 in all ten
                                                  // arrays; a byte that was 0 already would be missing
                                                  // from the changes.
                                                  for (uint8_t* a : {r.m_byAlarmRate, r.m_byMotionRate, r.m_bySchedRate,
                                                                     r.m_byType4Rate, r.m_byType5On, r.m_byAlarmAudio,
                                                                     r.m_byMotionAudio, r.m_bySchedAudio,
                                                                     r.m_byType4Audio, r.m_byType5Audio})
                                                      a[3] = 1;
                                                  for (SetupProfile& p : r.m_byProfile)
                                                      p.m_byRate[3] = p.m_byAudio[3] = 7;
                                              });
    EXPECT_EQ(Str(TextOf(page.Text(807))), "Camera on") << "5 shows as on";
    EXPECT_EQ(Str(TextOf(page.Text(812))), "Camera off");
    EXPECT_EQ(Str(TextOf(page.Text(793))), "CH04");

    ClickId(page, 809);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    EXPECT_EQ(Frame().m_pListPopup->m_nWidth, 180);
    EXPECT_EQ(int(Frame().m_pListPopup->m_pRequest->nCount), 2);
    PickListItem(0);
    EXPECT_EQ(Str(TextOf(page.Text(809))), "Camera off");
    std::vector<size_t> expected = Range(3, {688, 704, 720, 736, 2352, 2368, 2552, 2568, 2616, 2632});
    // Four profiles of 48 bytes from 10288, with 16-byte blocks at 16 and 32 for rate and audio.
    // For profile 1 the first is 10288 + 48 + 16 + 3 = 10355. The block at 0 is left out because
    // it must not change.
    for (size_t p = 0; p < 4; ++p)
        for (size_t o : {16, 32})
            expected.push_back(10288 + 48 * p + o + 3);
    expected.push_back(10172 + 3);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ChangedSince(m_received), expected) << "rates, switch, audio and the status; resolutions stay";

    const std::vector<BYTE> before = NetworkCopy();
    ClickId(page, 809);
    PickListItem(1);
    EXPECT_EQ(ChangedSince(before), (std::vector<size_t>{10172 + 3})) << "on again: the rates stay 0";
    EXPECT_EQ(Rec()->m_byProfile[2].m_byRate[3], 0);
    EXPECT_EQ(Str(TextOf(page.Text(809))), "Camera on");
}

TEST_F(DisplayPages, CameraStatusFollowsTheGroupRule)
{
    auto& page = OpenPage<CDispCamStatusPage>(kStatus);
    CheckRow(page, 0);
    CheckRow(page, 2);
    // Row 0 is checked, so row 2 is switched off with it and its rates are zeroed too; row 1 in
    // between keeps its own.
    ClickId(page, 806);
    PickListItem(0);
    EXPECT_EQ(Rec()->m_byCamEnable[0], 0);
    EXPECT_EQ(Rec()->m_byCamEnable[2], 0);
    EXPECT_EQ(Rec()->m_byCamEnable[1], 1);
    EXPECT_EQ(Rec()->m_byAlarmRate[2], 0);
    EXPECT_EQ(Rec()->m_byAlarmRate[1], m_received[688 + 1]);

    const std::vector<BYTE> before = NetworkCopy();
    ClickId(page, 807); // row 1 unchecked: alone
    PickListItem(0);
    // These are the bytes the change may touch, not the ones it must: some of channel 1's
    // generated values can be 0 already, so the lists aren't compared for equality.
    std::vector<size_t> channel1 = Range(1, {688, 704, 720, 736, 2352, 2368, 2552, 2568, 2616, 2632, 10172});
    for (size_t p = 0; p < 4; ++p)
        for (size_t o : {16, 32})
            channel1.push_back(10288 + 48 * p + o + 1);
    for (size_t o : ChangedSince(before))
        EXPECT_NE(std::find(channel1.begin(), channel1.end(), o), channel1.end()) << o << " is not channel 1's";
    EXPECT_EQ(Rec()->m_byCamEnable[1], 0);

    // A background press closes an open list without a choice; results for no row change nothing.
    ClickId(page, 810);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    const std::vector<BYTE> now = NetworkCopy();
    ClickAt(page, 380, 380);
    EXPECT_EQ(Frame().m_pListPopup, nullptr);
    // The list has items 0 and 1, so item 2 is past its end; 40 and -1 are rows that don't exist.
    // The handler has to check both before it writes.
    page.OnListResult(4, 2);
    page.OnListResult(40, 0);
    page.OnListResult(-1, 0);
    EXPECT_EQ(NetworkCopy(), now);
}

// ---- camera names ---------------------------------------------------------------------------------------

TEST_F(DisplayPages, TextNamesTakeCapitalsWithinTheirFieldAndKeepTheBytesBehind)
{
    // With no connection asking for UTF-16 names, the page works on the 32-byte text fields.
    auto& page = OpenPage<CDispCamNamePage>(kNames);
    ASSERT_FALSE(page.IsUnicodeMode());
    EXPECT_EQ(Str(TextOf(page.m_editName[0])), "CAM 01");
    EXPECT_EQ(Str(TextOf(page.m_editName[2])), "Caméra 03") << "shown as stored";
    EXPECT_EQ(Str(TextOf(page.Text(790))), "CH01");
    EXPECT_EQ(NetworkCopy(), m_received);

    TypeAtEnd(page.m_editName[0], "x-é_");
    EXPECT_STREQ(Rec()->m_szCamName[0], "CAM 01X-_") << "capitals; beyond ASCII dropped";
    // CAM 01 takes bytes 0 to 5; X, - and _ go to 6, 7 and 8, and the new terminator to 9.
    EXPECT_EQ(ChangedSince(m_received), (std::vector<size_t>{88 + 6, 88 + 7, 88 + 8, 88 + 9}));

    PasteAtEnd(page.m_editName[1], "ab*c\xED\x95\x9C/d");
    EXPECT_STREQ(Rec()->m_szCamName[1], "CAM 02ABC/D") << "pasted text is filtered like typed text";

    // Shortening writes the new terminator; the old bytes behind it stay.
    Backspace(page.m_editName[0], 6);
    EXPECT_STREQ(Rec()->m_szCamName[0], "CAM");
    page.m_editName[0].SetSel(0, -1);
    TypeHere(page.m_editName[0], "q"); // one character in place of all
    EXPECT_STREQ(Rec()->m_szCamName[0], "Q");
    // The field now reads Q, zero, M: the M is left from CAM, since a store ends at its
    // terminator.
    EXPECT_EQ(Rec()->m_szCamName[0][2], 'M');
    // Bytes 0 to 9 have been written by the edits so far; from 10 on the received ones must still
    // be there.
    for (size_t i = 10; i < 32; ++i)
        EXPECT_EQ(BYTE(Rec()->m_szCamName[0][i]), m_received[88 + i]) << i;

    // 31 bytes at most.
    TypeAtEnd(page.m_editName[3], std::string(40, 'z').c_str());
    EXPECT_EQ(std::strlen(Rec()->m_szCamName[3]), 31u);
    EXPECT_EQ(TextOf(page.m_editName[3]).GetLength(), 31);

    // A stored name beyond ASCII edited: the text keeps its characters.
    TypeAtEnd(page.m_editName[2], "1");
    EXPECT_STREQ(Rec()->m_szCamName[2], "Caméra 031");
    EXPECT_EQ(Utf16Slot(*Rec(), 0), std::vector<BYTE>(m_received.begin() + 11372, m_received.begin() + 11372 + 128))
        << "the UTF-16 copy is not this mode's";
}

TEST_F(DisplayPages, Utf16NamesAreStoredWholeAndRefusedBeyond63Units)
{
    CDvrConnection& conn = Connect(16);
    conn.m_bUnicodeNames = 1;
    auto& page = OpenPage<CDispCamNamePage>(kNames);
    ASSERT_TRUE(page.IsUnicodeMode());
    EXPECT_EQ(Str(TextOf(page.m_editName[0])), "Camera 1");
    EXPECT_EQ(Str(TextOf(page.m_editName[2])), "카메라 3");
    EXPECT_EQ(Str(TextOf(page.m_editName[4])), "\xF0\x9F\x93\xB7 5");
    // GetLength counts UTF-8 bytes: 60 and 2 single-byte characters and one of three bytes make
    // 65, but only 63 UTF-16 units.
    EXPECT_EQ(TextOf(page.m_editName[6]).GetLength(), 60 + 2 + 3) << "63 units, whole";
    EXPECT_EQ(NetworkCopy(), m_received);

    // An ASCII name: each unit's high byte first, zeros to byte 128.
    page.m_editName[5].SetFocus();
    page.m_editName[5].SetSel(0, -1);
    page.m_editName[5].SendMessage(WM_CHAR, 0x08, 1);
    TypeAtEnd(page.m_editName[5], "cam 1");
    // The whole slot is compared, so a leftover of the old name behind the new one would fail.
    std::vector<BYTE> slot(128, 0);
    const BYTE cam1[] = {0x00, 0x43, 0x00, 0x41, 0x00, 0x4D, 0x00, 0x20, 0x00, 0x31};
    std::memcpy(slot.data(), cam1, sizeof cam1);
    EXPECT_EQ(Utf16Slot(*Rec(), 5), slot);
    for (size_t o : ChangedSince(m_received))
        EXPECT_TRUE(o >= 11372 + 128 * 5 && o < 11372 + 128 * 6) << o;

    // Characters beyond ASCII count one unit each (two beyond U+FFFF); typed and pasted alike.
    TypeAtEnd(page.m_editName[2], "한");
    EXPECT_EQ(Str(CamNameFromUtf16Be(Rec()->m_wszCamName[2])), "카메라 3한");
    PasteAtEnd(page.m_editName[2], "*a\xF0\x9F\x93\xB7");
    EXPECT_EQ(Str(CamNameFromUtf16Be(Rec()->m_wszCamName[2])), "카메라 3한A\xF0\x9F\x93\xB7");

    // A 64th unit is refused: the text goes back, the caret to its end, the record keeps the name.
    const std::vector<BYTE> full = Utf16Slot(*Rec(), 6);
    const CString before = TextOf(page.m_editName[6]);
    TypeAtEnd(page.m_editName[6], "Q");
    EXPECT_EQ(TextOf(page.m_editName[6]), before);
    int nStart = 0;
    int nEnd = 0;
    page.m_editName[6].GetSel(nStart, nEnd);
    EXPECT_EQ(nStart, before.GetLength());
    EXPECT_EQ(nEnd, before.GetLength());
    EXPECT_EQ(Utf16Slot(*Rec(), 6), full);
    Backspace(page.m_editName[6], 1); // one unit less: stored
    TypeAtEnd(page.m_editName[6], "w");
    EXPECT_EQ(Str(CamNameFromUtf16Be(Rec()->m_wszCamName[6])), std::string(60, 'X') + "7 W");
    EXPECT_STREQ(Rec()->m_szCamName[6], reinterpret_cast<const char*>(&m_received[88 + 32 * 6]))
        << "the text copy is not this mode's";
}

TEST_F(DisplayPages, NamesWithoutATerminatorAreReadWithinTheirFields)
{
    for (DWORD unicode : {0u, 1u})
    {
        SCOPED_TRACE(unicode);
        CDvrConnection& conn = Connect(16);
        conn.m_bUnicodeNames = unicode;
        auto& page = OpenPage<CDispCamNamePage>(kNames, {}, true);
        // Without a terminator the name is read up to the end of its own field, and not into the
        // next one.
        if (unicode)
            EXPECT_EQ(TextOf(page.m_editName[14]).GetLength(), 64) << "the slot's 64 units";
        else
            EXPECT_EQ(TextOf(page.m_editName[15]).GetLength(), 32) << "the field's 32 bytes";
        EXPECT_EQ(NetworkCopy(), m_received);
        // The first edit brings the name back to 63 units or 31 bytes, which leaves room for the
        // terminator. In the UTF-16 slot that is at byte 126.
        Backspace(page.m_editName[unicode ? 14 : 15], 1);
        if (unicode)
            EXPECT_EQ(Rec()->m_wszCamName[14][126], 0); // 63 units and the terminator
        else
            EXPECT_EQ(std::strlen(Rec()->m_szCamName[15]), 31u);
        m_frame.reset();
    }
}

TEST_F(DisplayPages, NamesOfAFourChannelRecorderShowFourRows)
{
    Connect(4);
    auto& page = OpenPage<CDispCamNamePage>(kNames);
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ(Shown(page.m_editName[k]), k < 4) << k;
        EXPECT_EQ(Shown(page.Text(790 + k)), k < 4) << k;
    }
    page.OnNameChange(9); // no change reaches a hidden row's name
    EXPECT_EQ(NetworkCopy(), m_received);
}

// No frame is needed here: the conversions work on plain buffers, so field sizes and broken input
// can be tried that the page would not offer.
TEST(CamNameText, EncodingsAreReadAndWrittenInsideTheirFields)
{
    // A field cut in the middle of a character drops it.
    const char cut[8] = {'A', 'B', 'C', 'D', 'E', 'F', char(0xC3), char(0xA9)};
    EXPECT_EQ(std::string(CamNameFromField(cut, 8)), "ABCDEF\xC3\xA9");
    // The two-byte character starts at byte 6 and needs byte 7, which a field of 7 doesn't have.
    EXPECT_EQ(std::string(CamNameFromField(cut, 7)), "ABCDEF");
    char field[8];
    std::memset(field, '#', sizeof field);
    StoreCamNameField(field, sizeof field, "ABCDE\xE5\x8F\xB7");
    EXPECT_STREQ(field, "ABCDE") << "7 bytes of room: the 3-byte character does not fit";
    // Byte 5 is the terminator and byte 6 keeps its filling, so nothing is written behind the end
    // of the text.
    EXPECT_EQ(field[6], '#');

    EXPECT_EQ(Utf16UnitCount("a\xF0\x9F\x93\xB7\xED\x95\x9C"), 4);
    BYTE slot[128];
    std::memset(slot, 0xAA, sizeof slot);
    AnsiToUtf16Be("a\xF0\x9F\x93\xB7", slot);
    // The camera sign is U+1F4F7. Less 0x10000 that is 0xF4F7; its upper ten bits, 0x3D, give D83D
    // and the lower ten, 0xF7, give DCF7.
    const BYTE want[] = {0x00, 0x61, 0xD8, 0x3D, 0xDC, 0xF7, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(slot, want, sizeof want), 0);
    // Three units take 6 bytes, and the other 122 must be zero although the slot was filled with
    // 0xAA.
    EXPECT_EQ(std::count(slot + 6, slot + 128, 0), 122);
    EXPECT_EQ(std::string(CamNameFromUtf16Be(slot)), "a\xF0\x9F\x93\xB7");
    // A lone surrogate reads as U+FFFD; a pair that would leave no room for the terminator is dropped.
    BYTE lone[128] = {0xD8, 0x3D, 0x00, 0x41};
    // 0041 isn't the second half of a pair, so D83D is replaced and the A after it is still read.
    EXPECT_EQ(std::string(CamNameFromUtf16Be(lone)), "\xEF\xBF\xBD" "A");
    std::string sLong(62, 'x');
    sLong += "\xF0\x9F\x93\xB7";
    // 62 units and a pair make 64, the whole slot. The pair is dropped as one, so bytes 124 and
    // 125 are the terminator and no half of it is left.
    AnsiToUtf16Be(sLong.c_str(), slot);
    EXPECT_EQ(slot[124], 0);
    EXPECT_EQ(slot[125], 0);
}

// ---- spot -----------------------------------------------------------------------------------------------

TEST_F(DisplayPages, SpotRowsStoreTheChosenItem)
{
    auto& page = OpenPage<CDispSpotPage>(kSpot,
                                         [](SetupRecord& r)
                                         {
                                             r.m_bySpotRow1 = 0;
                                             r.m_bySpotRow9 = 7;
                                             r.m_bySpotRow5 = 2;
                                             r.m_bySpotRow14 = 0;
                                         });
    EXPECT_EQ(Str(TextOf(page.Text(790))), "Sequence dwell");
    EXPECT_EQ(Str(TextOf(page.Text(794))), "PTZ Display");
    EXPECT_EQ(Str(TextOf(page.Text(795))), "Audio Display");
    EXPECT_EQ(Str(TextOf(page.Text(797))), "Camera name");
    EXPECT_EQ(Str(TextOf(page.Text(802))), "PTZ Dwell time");
    EXPECT_EQ(Str(TextOf(page.Text(791))), "Off");
    EXPECT_EQ(Str(TextOf(page.Text(813))), "Date/Time");

    ClickId(page, 791);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    EXPECT_EQ(Frame().m_pListPopup->m_nWidth, 160);
    PickListItem(3);
    EXPECT_EQ(Rec()->m_bySpotRow1, 3);
    EXPECT_EQ(Str(TextOf(page.Text(791))), "Event");
    EXPECT_EQ(ChangedSince(m_received), (std::vector<size_t>{636}));

    ClickId(page, 811); // row 13: "0" to "6" in a narrow popup
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    EXPECT_EQ(Frame().m_pListPopup->m_nWidth, 60);
    EXPECT_EQ(int(Frame().m_pListPopup->m_pRequest->nCount), 7);
    PickListItem(4);
    EXPECT_EQ(Rec()->m_bySpotRow13, 4);
    EXPECT_EQ(Str(TextOf(page.Text(811))), "4");

    // Row 9 with 7 stored shows its template text; a choice replaces text and byte.
    EXPECT_EQ(Str(TextOf(page.Text(803))), "- - -");
    ClickId(page, 803);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    EXPECT_EQ(int(Frame().m_pListPopup->m_pRequest->nCount), 5);
    PickListItem(2);
    EXPECT_EQ(Rec()->m_bySpotRow9, 2);
    EXPECT_EQ(Str(TextOf(page.Text(803))), "1Min");

    // On/Off: 2 shows Off; On stores 1.
    EXPECT_EQ(page.RowOff(2).m_nState, SKIN_SELECTED);
    // The On/Off pairs have their own numbering: pair 2 is m_bySpotRow5 and pair 0 is
    // m_bySpotRow3.
    Click(page.RowOn(2));
    EXPECT_EQ(Rec()->m_bySpotRow5, 1);
    EXPECT_EQ(page.RowOn(2).m_nState, SKIN_SELECTED);
    Click(page.RowOff(0));
    EXPECT_EQ(Rec()->m_bySpotRow3, 0);
    std::vector<size_t> expected = {636, 637, 639, 5421};
    // Off writes 0 at 10229, which shows as a change only if something else was there.
    if (m_received[10229] != 0)
        expected.push_back(10229);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ChangedSince(m_received), expected);

    // A background press closes the list without a choice.
    ClickId(page, 801);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    const std::vector<BYTE> now = NetworkCopy();
    ClickAt(page, 390, 380);
    EXPECT_EQ(Frame().m_pListPopup, nullptr);
    // Neither item 9 for row 12 nor a result for row 99 may change anything, even though no list
    // is open to send them.
    page.OnListResult(12, 9);
    page.OnListResult(99, 0);
    EXPECT_EQ(NetworkCopy(), now);
}

TEST_F(DisplayPages, SpotBytesBeyondTheListsShowBlankOrTheTemplateText)
{
    auto& page = OpenPage<CDispSpotPage>(kSpot, {}, true);
    // These four fields have no text for a value past their list and are left blank, while 803 and
    // 805 show what their template has.
    for (int id : {791, 799, 811, 813})
        EXPECT_EQ(Str(TextOf(page.Text(id))), "") << id;
    EXPECT_EQ(Str(TextOf(page.Text(803))), "- - -");
    EXPECT_EQ(Str(TextOf(page.Text(805))), "- - -");
    EXPECT_EQ(page.RowOff(0).m_nState, SKIN_SELECTED);
    // Blank and template rows differ here: a click on the blank 791 does nothing, while 805 opens
    // its list, so a valid value can be put in place of the bad one.
    ClickId(page, 791); // an empty field opens nothing
    EXPECT_EQ(Frame().m_pListPopup, nullptr);
    ClickId(page, 805);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    EXPECT_EQ(int(Frame().m_pListPopup->m_pRequest->nCount), 4);
    PickListItem(1);
    EXPECT_EQ(Rec()->m_bySpotRow10, 1);
    EXPECT_EQ(Str(TextOf(page.Text(805))), "Local");
    EXPECT_EQ(ChangedSince(m_received), (std::vector<size_t>{5422}));
}

// ---- out-of-range bytes on every page -------------------------------------------------------------------

TEST_F(DisplayPages, DamagedRecordsShowBlankAndChangeNothing)
{
    CDvrConnection& conn = Connect(16);
    conn.m_bCamTypeOn = 1;
    // The camera types and the UTF-16 switch are set too, so the pages also meet bad values in the
    // paths that depend on the connection.
    std::memset(conn.m_byCamType, 0xFF, sizeof conn.m_byCamType);
    conn.m_bUnicodeNames = 1;
    std::vector<BYTE> bytes(SETUP_RECORD_SIZE, 0xFF);
    // The version stays readable as 3.19; with 255 there the record would not stand for the layout
    // being tested.
    bytes[0] = 3;
    bytes[1] = 19;
    Open(bytes);
    // The pages are opened one after another in the same frame, so leaving a page must not write
    // anything either.
    for (int button : {kColour, kCovert, kNames, kSpot, kStatus})
    {
        OpenFromMenu(0, button);
        ASSERT_NE(Frame().CurrentPage(), nullptr) << button;
    }
    ClickId(*Frame().m_pDispCamStatusPage, 806);
    EXPECT_NE(Frame().m_pListPopup, nullptr) << "255 shows as on";
    OpenFromMenu(0, kSpot);
    EXPECT_EQ(Str(TextOf(Frame().m_pDispSpotPage->Text(791))), "");
    // OK sends the record once. Comparing it whole shows that no page put a clamped or blank value
    // in place of 255.
    PressOK();
    ASSERT_EQ(m_owner.m_sent.size(), 1u);
    EXPECT_EQ(m_owner.m_sent[0], bytes);
}
