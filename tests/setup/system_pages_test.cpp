// The basic system page, the resolution-mode page and the DST page: the recorder's language lists (numbers
// with gaps, names of the extended record, lists longer than the popup), bounded lookups of damaged record
// values, the camera-type path, the number pair, Initialize through the owner; the DST calendar, the two forms
// of the own rule, the changed mark and the recorder's clock reaching the page.
#include "SetupHarness.h"

#include "SystemPages.h"

#include "sim_system.h"

#include <ctime>

using stest::FrameFixture;
namespace fmt = zrsim::setupfmt;

namespace
{
class SystemPages : public FrameFixture
{
public:
    void TearDown() override
    {
        CSysDstPage::s_pfnNow = nullptr;
        FrameFixture::TearDown();
    }
    CDvrConnection& WithNumbers(const std::vector<uint8_t>& numbers, int nChannels = 16)
    {
        CDvrConnection& conn = Connect(nChannels);
        const std::vector<uint8_t> info = zrsim::BuildSysEtcInfo(numbers);
        std::memcpy(&conn.m_sysEtcInfo, info.data(), info.size());
        return conn;
    }
    CDvrConnection& WithNames(const std::vector<std::string>& names)
    {
        CDvrConnection& conn = Connect(16);
        std::vector<uint8_t> ex(sizeof(SysEtcInfoEx), 0);
        zrsim::PutLanguageNames(ex, names);
        std::memcpy(&conn.m_sysEtcInfoEx, ex.data(), ex.size());
        conn.m_bSysEtcInfoEx = 1;
        return conn;
    }
    // The record of a version with some bytes set (network order), opened on the basic page.
    CSysBasicPage& OpenBasic(std::initializer_list<std::pair<size_t, int>> bytes, uint8_t major = 3,
                             uint8_t minor = 19)
    {
        zrsim::SetupFixtureSpec spec;
        spec.major = major;
        spec.minor = minor;
        std::vector<uint8_t> r = zrsim::MakeSetupFixture(spec);
        for (auto [off, value] : bytes)
            r[off] = uint8_t(value);
        Open(r);
        OpenFromMenu(2, 450);
        EXPECT_NE(Frame().m_pSysBasicPage, nullptr);
        return *Frame().m_pSysBasicPage;
    }
    std::vector<std::string> PopupItems()
    {
        std::vector<std::string> out;
        if (Frame().m_pListPopup == nullptr)
            return out;
        const SetupPopupRequest& r = *Frame().m_pListPopup->m_pRequest;
        for (DWORD i = 0; i < r.nCount; ++i)
            out.emplace_back(r.szText[i]);
        return out;
    }
    CString Str(UINT id)
    {
        CString s;
        m_main.LoadResString(s, id);
        return s;
    }
    static time_t Noon2024() { return 1718452800; } // 15 June 2024, 12:00 UTC
};
} // namespace

TEST_F(SystemPages, LanguageNumbersWithGapsKeepTheirPositions)
{
    WithNumbers(zrsim::LanguageNumbersWithGaps()); // English, -, French, -, German, Japanese
    CSysBasicPage& p = OpenBasic({{fmt::kLanguage, 4}});
    EXPECT_EQ(TextOf(p.Text(795)), "German");
    ClickId(p, 795);
    EXPECT_EQ(PopupItems(), (std::vector<std::string>{"English", "French", "German", "Japanese"}));
    PickListItem(1);
    EXPECT_EQ(Rec()->m_byLanguage, 2) << "the position of French, not its place in the list";
    EXPECT_EQ(TextOf(p.Text(795)), "French");
}

TEST_F(SystemPages, ExtendedLanguageNamesLongListsAndTheCorrectionOnOpening)
{
    WithNames(zrsim::LongLanguageNames(40));
    CSysBasicPage& p = OpenBasic({{fmt::kLanguage, 6}}); // an empty position: reset to 0 on purpose
    EXPECT_EQ(Rec()->m_byLanguage, 0);
    EXPECT_EQ(TextOf(p.Text(795)), Str(5211)) << "position 0: the recorder's ENGLISH";
    ClickId(p, 795);
    const std::vector<std::string> items = PopupItems();
    ASSERT_EQ(items.size(), 35u) << "40 positions less 5 gaps: more than the popup's 31 labels";
    EXPECT_EQ(items[0], std::string(Str(5211)));  // "ENGLISH"
    EXPECT_EQ(items[4], "Klingon");               // as the recorder spells it
    const size_t thai = 21 - 21 / 7;              // "THAI" at position 21, after three gaps
    EXPECT_EQ(items[thai], std::string(Str(5230)));
    // The 34th item lies on the popup's second page; it stores its position.
    CRemoteListPopupDlg& popup = *Frame().m_pListPopup;
    popup.ShowListPage(1);
    int label = -1;
    for (int l = 0; l < SETUP_LIST_LABELS; ++l)
        if (popup.ItemOfLabel(l) == 33)
            label = l;
    ASSERT_GE(label, 0);
    ClickId(popup, 790 + label);
    const int position = 33 + 33 / 6; // one gap every seven positions
    EXPECT_EQ(Rec()->m_byLanguage, position);
    EXPECT_EQ(std::string(TextOf(p.Text(795))), "Language " + std::to_string(position));
}

TEST_F(SystemPages, RecordValuesOutsideTheTablesShowBlankAndStay)
{
    WithNumbers({20, 1}); // a language number beyond the built-in names
    CSysBasicPage& p = OpenBasic({{fmt::kLanguage, 0},
                                  {fmt::kDateFormat, 3},
                                  {2, 2},
                                  {3, 16},
                                  {fmt::kResMode, 6},
                                  {fmt::kLevel + 3, 4}});
    for (int id : {795, 796, 797, 798, 799, 801})
        EXPECT_EQ(TextOf(p.Text(id)), "") << "field " << id;
    ClickId(p, 795);
    EXPECT_EQ(Frame().m_pListPopup, nullptr) << "an empty field opens nothing";
    PressOK();
    ASSERT_EQ(m_owner.m_sent.size(), 1u);
    EXPECT_EQ(m_owner.m_sent[0][fmt::kResMode], 6);
    EXPECT_EQ(m_owner.m_sent[0][fmt::kLanguage], 0);
}

TEST_F(SystemPages, ResolutionModesLevelsAndTheCameraTypePath)
{
    WithNumbers({1});
    {
        CSysBasicPage& p = OpenBasic({{fmt::kResMode, 5}}, 2, 3);
        EXPECT_EQ(TextOf(p.Text(799)), "720P") << "shown, not offered";
        ClickId(p, 799);
        EXPECT_EQ(PopupItems().size(), 5u);
        Frame().ClosePopups();
        ClickId(p, 801);
        EXPECT_EQ(PopupItems().size(), 3u) << "three levels before 2.4";
        Frame().ClosePopups();
        m_frame.reset();
    }
    {
        CSysBasicPage& p = OpenBasic({}, 2, 4);
        ClickId(p, 801);
        EXPECT_EQ(PopupItems().size(), 4u);
        m_frame.reset();
    }
    // With camera types a mode above 2 becomes 0 on opening, and the field opens the resolution-mode page.
    m_conn->m_bCamTypeOn = 1;
    for (int ch = 0; ch < 16; ++ch)
        m_conn->m_byCamType[ch] = BYTE(ch % 4);
    m_conn->m_byCamType[3] = 5;
    m_conn->m_hello.channel_num = 4;
    CSysBasicPage& p = OpenBasic({{fmt::kResMode, 4}});
    EXPECT_EQ(Rec()->m_byResMode, 0);
    ClickId(p, 799);
    ASSERT_NE(Frame().m_pSysBasicExPage, nullptr);
    EXPECT_EQ(Frame().m_pSysBasicPage, nullptr);
    CSysBasicExPage& ex = *Frame().m_pSysBasicExPage;
    EXPECT_FALSE(Shown(ex.Text(790))) << "mode 0 shows no rows";
    ClickId(ex, CSysBasicExPage::ID_MODE);
    PickListItem(1);
    EXPECT_EQ(Rec()->m_byResMode, 1);
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ(Shown(ex.Text(790 + ch)), ch < 4) << "channel " << ch;
    // Types 0 and 1 take name m of their type, types 2 and 3 name m - 1; type 5 counts as 0.
    EXPECT_EQ(TextOf(ex.Text(806)), Frame().CameraTypeResName(0, 1));
    EXPECT_EQ(TextOf(ex.Text(808)), Frame().CameraTypeResName(2, 0));
    EXPECT_EQ(TextOf(ex.Text(809)), Frame().CameraTypeResName(0, 1));
    ClickId(ex, CSysBasicExPage::ID_PREV);
    ASSERT_NE(Frame().m_pSysBasicPage, nullptr);
    EXPECT_EQ(TextOf(Frame().m_pSysBasicPage->Text(799)), Str(5682) + " 1") << "the mode chosen there";
}

TEST_F(SystemPages, TheNumberPairAndInitialize)
{
    WithNumbers({1});
    CSysBasicPage& p = OpenBasic({{fmt::kBasicNumber, 0}, {fmt::kBasicNumber + 1, 0},
                                  {fmt::kBasicNumber + 2, 0}, {fmt::kBasicNumber + 3, 0}});
    EXPECT_EQ(p.RowOff(0).m_strText, "");
    Click(p.RowOff(0));
    ASSERT_NE(Frame().m_pNumberPopup, nullptr);
    EXPECT_STREQ(Frame().m_pNumberPopup->m_pRequest->szText[0], "1");
    Frame().RouteNumberResult(&p, 0, 250);
    Frame().ClosePopups();
    EXPECT_EQ(Rec()->m_dwBasicNumber, 250u);
    EXPECT_EQ(p.RowOff(0).m_strText, "250 K");
    Click(p.RowOn(0));
    EXPECT_EQ(Rec()->m_dwBasicNumber, 0u);
    EXPECT_EQ(p.RowOff(0).m_strText, "");

    // Choosing the number takes the value the popup opens on: left without typing, the pair and the record
    // (and so what OK sends) agree.
    Click(p.RowOff(0));
    ASSERT_NE(Frame().m_pNumberPopup, nullptr);
    Frame().ClosePopups();
    EXPECT_EQ(Rec()->m_dwBasicNumber, 1u);
    EXPECT_EQ(p.RowOff(0).m_nState, SKIN_SELECTED);
    EXPECT_EQ(p.RowOn(0).m_nState, SKIN_NORMAL);
    EXPECT_EQ(p.RowOff(0).m_strText, "1 K");

    // Initialize asks the main window; the frame sends no record for it.
    ClickId(p, CSysBasicPage::ID_INIT);
    ASSERT_EQ(m_owner.m_initRequests.size(), 1u);
    EXPECT_EQ(m_owner.m_initRequests[0], &Frame());
    EXPECT_TRUE(m_owner.m_sent.empty());
    EXPECT_NE(Frame().m_pSysBasicPage, nullptr) << "the page stays open";
}

TEST_F(SystemPages, TheDstCalendar)
{
    EXPECT_TRUE(CSysDstPage::IsLeapYear(2024));
    EXPECT_TRUE(CSysDstPage::IsLeapYear(2000));
    EXPECT_FALSE(CSysDstPage::IsLeapYear(2100));
    EXPECT_FALSE(CSysDstPage::IsLeapYear(2023));
    EXPECT_EQ(CSysDstPage::DaysInMonth(2024, 1), 29);
    EXPECT_EQ(CSysDstPage::DaysInMonth(2023, 1), 28);
    struct Case
    {
        int year, month, week, weekday, day; // day 1..31
    };
    const Case byWeek[] = {{2024, 2, 4, 0, 31}, {2024, 9, 4, 0, 27}, {2023, 2, 4, 0, 26},
                           {2024, 2, 1, 0, 10}, {2024, 10, 0, 0, 3}, {2021, 1, 4, 1, 22}};
    for (const Case& c : byWeek)
        EXPECT_EQ(CSysDstPage::DayFromWeekRule(c.year, c.month, c.week, c.weekday), c.day)
            << c.year << "-" << c.month << " week " << c.week << " weekday " << c.weekday;
    struct Back
    {
        int year, month, day0, week, weekday;
    };
    const Back byDate[] = {{2024, 2, 30, 4, 0}, {2024, 0, 6, 0, 0}, {2024, 0, 13, 1, 0},
                           {2024, 2, 23, 3, 0}, {2024, 2, 24, 4, 1}};
    for (const Back& b : byDate)
    {
        int week = -1, weekday = -1;
        CSysDstPage::WeekRuleFromDay(b.year, b.month, b.day0, &week, &weekday);
        EXPECT_EQ(week, b.week) << b.year << "-" << b.month << " day " << b.day0;
        EXPECT_EQ(weekday, b.weekday) << b.year << "-" << b.month << " day " << b.day0;
    }
}

TEST_F(SystemPages, TheDstPageShowsTheModeAndBothFormsOfTheOwnRule)
{
    CSysDstPage::s_pfnNow = &SystemPages::Noon2024;
    Connect(16);
    zrsim::SetupFixtureSpec spec;
    std::vector<uint8_t> r = zrsim::MakeSetupFixture(spec);
    r[fmt::kDstMode] = 2; // a preset
    Open(r);
    OpenFromMenu(2, 456);
    CSysDstPage& p = *Frame().m_pSysDstPage;
    for (int id = 796; id <= 804; ++id)
        EXPECT_FALSE(Shown(p.Text(id))) << id;
    EXPECT_FALSE(Shown(p.RowOn(0)));
    ClickId(p, 795);
    EXPECT_EQ(PopupItems().size(), 30u);
    PickListItem(1); // own rule, stored by date (3.19)
    EXPECT_TRUE(Shown(p.RowOff(0)));
    EXPECT_FALSE(Shown(p.Text(798))) << "no weekday by date";
    // 31 March 2024 by date: the last Sunday.
    ClickId(p, 796);
    PickListItem(2);
    ClickId(p, 797);
    EXPECT_EQ(PopupItems().size(), 31u);
    PickListItem(30);
    EXPECT_EQ(Rec()->m_byDstStart[1], 4);
    EXPECT_EQ(Rec()->m_byDstStart[2], 0);
    // February clamps the day to the 29th in 2024.
    ClickId(p, 796);
    PickListItem(1);
    EXPECT_EQ(Rec()->m_byDstStart[3], 28);
    ClickId(p, 797);
    EXPECT_EQ(PopupItems().size(), 29u);
    Frame().ClosePopups();
    // By week: the second Sunday of February 2024 is the 11th.
    Click(p.RowOn(0));
    EXPECT_EQ(Rec()->m_byDstRule, 0);
    EXPECT_TRUE(Shown(p.Text(798)));
    ClickId(p, 797);
    PickListItem(1);
    ClickId(p, 798);
    PickListItem(0);
    EXPECT_EQ(Rec()->m_byDstStart[3], 10);
    // The own rule was edited with mode 1: leaving the page marks it changed.
    OpenFromMenu(2, 450);
    EXPECT_EQ(Rec()->m_byDstChanged, 1);
}

TEST_F(SystemPages, OnlyAnEditedOwnRuleIsMarkedChanged)
{
    struct Case
    {
        int mode;
        bool edit;       // a time result
        bool switchForm; // by week / by date only
        int changed;
    };
    const Case cases[] = {{1, true, false, 1}, {2, true, false, 0}, {1, false, true, 0}, {1, false, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.edit ? " edited" : "") + (c.switchForm ? " switched" : ""));
        Connect(16);
        zrsim::SetupFixtureSpec spec;
        std::vector<uint8_t> r = zrsim::MakeSetupFixture(spec);
        r[fmt::kDstMode] = uint8_t(c.mode);
        Open(r);
        OpenFromMenu(2, 456);
        CSysDstPage& p = *Frame().m_pSysDstPage;
        if (c.edit)
            Frame().RouteTimeResult(&p, 4, 1, 15, 0);
        if (c.switchForm)
        {
            Click(p.RowOn(0));
            Click(p.RowOff(0));
        }
        OpenFromMenu(2, 450);
        EXPECT_EQ(Rec()->m_byDstChanged, c.changed);
        m_frame.reset();
    }
}

TEST_F(SystemPages, TheRecordersClockReachesTheDstPageThroughTheLink)
{
    CDvrConnection& conn = Connect(16);
    OpenFixture(3, 19);
    conn.SetLinkWindow(CDvrConnection::LINK_WND_SETUP, Frame().GetSafeHwnd());
    OpenFromMenu(2, 456);
    CSysDstPage* p = Frame().m_pSysDstPage;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(conn.GetLinkWindow(CDvrConnection::LINK_WND_SETUP_DST_PAGE), p->GetSafeHwnd());
    const std::vector<BYTE> before = m_record;
    ASSERT_TRUE(conn.PostToLinkWindow(CDvrConnection::LINK_WND_SETUP_DST_PAGE, WM_DVR_TIME, 0x66000000, 0));
    Pump();
    EXPECT_EQ(p->m_dwRecorderTime, 0x66000000u);
    EXPECT_EQ(m_record, before) << "the clock changes nothing";
    OpenFromMenu(2, 450);
    EXPECT_EQ(conn.GetLinkWindow(CDvrConnection::LINK_WND_SETUP_DST_PAGE), nullptr) << "a page that went is not reached";
    conn.SetLinkWindow(CDvrConnection::LINK_WND_SETUP, nullptr);
}
