// The auto delete, smart, ETC and sensor ETC pages: what they show for every stored value (damaged ones
// blank or held), what each edit stores, and that after OK each edit changed exactly its field's bytes while
// visiting the pages without an edit changed nothing, in every record version.
#include "SystemHarness.h"

#include "SystemPages.h"

using stest::SystemFixture;

namespace
{
constexpr size_t kAutoDelete = 3104;
constexpr size_t kSmart = 4516;
constexpr size_t kEtcValue = 10188; // u32 BE
constexpr size_t kEtcSwitch = 10287;
constexpr size_t kTimerMode = 10236;
constexpr size_t kTimer = 10240; // u32 BE
constexpr size_t kKeyMode = 10248;
constexpr size_t kKeyInput = 10249;

class SystemEtcPages : public SystemFixture
{
public:
    CSysAutoDeletePage& AutoDelete()
    {
        OpenFromMenu(2, 453);
        return *Frame().m_pSysAutoDeletePage;
    }
    CSysSmartPage& Smart()
    {
        OpenFromMenu(2, 458);
        return *Frame().m_pSysSmartPage;
    }
    CSysEtcPage& Etc()
    {
        OpenFromMenu(2, 459);
        return *Frame().m_pSysEtcPage;
    }
    CSysSensorEtcPage& SensorEtc()
    {
        Frame().OpenSysSensorEtcPage();
        Pump();
        return *Frame().m_pSysSensorEtcPage;
    }
    // Every page and tab, every popup opened and closed without a choice.
    void VisitWithoutEdit()
    {
        AutoDelete();
        CSysSmartPage& smart = Smart();
        ClickAt(smart, 200, 300);
        CSysEtcPage& etc = Etc();
        ClickId(etc, 791);
        ClickAt(etc, 200, 300); // a background click closes the number popup: nothing typed, nothing stored
        ClickId(etc, 793);
        ClickAt(etc, 200, 300);
        EXPECT_EQ(Frame().m_pListPopup, nullptr);
        if (Frame().IsVersionAtLeast(3, 2))
        {
            OpenFromMenu(1, 452);
            ClickId(*Frame().m_pRecAlarmPage, 482); // More
        }
        CSysSensorEtcPage& sensor = SensorEtc();
        for (int tab : {1, 0, 1})
        {
            ClickId(sensor, 470 + tab);
            ClickId(sensor, 791);
            ClickId(sensor, 793);
            ClosePopupsWithoutChoice();
        }
    }
};
} // namespace

TEST_F(SystemEtcPages, VisitingThePagesChangesNothingInAnyVersion)
{
    for (bool bQuirks : {false, true})
    {
        for (auto [major, minor] : zrsim::SetupFixtureVersions())
        {
            SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor) + (bQuirks ? " with quirks" : ""));
            Connect(bQuirks ? 4 : 16);
            Open(MakeRecord(major, minor, {}, bQuirks));
            VisitWithoutEdit();
            PressOK();
            EXPECT_EQ(Sent(), m_received) << stest::DescribeDiff(m_received, Sent());
            m_owner.m_sent.clear();
            m_frame.reset();
        }
    }
}

TEST_F(SystemEtcPages, EachEditChangesExactlyItsField)
{
    RunEdits({
        {"auto delete days",
         [](SystemFixture& t) { Drag(static_cast<SystemEtcPages&>(t).AutoDelete(), 0, 42); },
         [](SystemFixture& t) { return t.With({{kAutoDelete, 42}}); }},
        {"smart first row",
         [](SystemFixture& t)
         {
             CSysSmartPage& p = static_cast<SystemEtcPages&>(t).Smart();
             t.Click(t.m_received[kSmart] == 1 ? p.RowOff(0) : p.RowOn(0));
         },
         [](SystemFixture& t) { return t.With({{kSmart, t.m_received[kSmart] == 1 ? 0 : 1}}); }},
        {"smart value",
         [](SystemFixture& t) { Drag(static_cast<SystemEtcPages&>(t).Smart(), 0, t.Other(kSmart + 1, 5, 6)); },
         [](SystemFixture& t) { return t.With({{kSmart + 1, t.Other(kSmart + 1, 5, 6)}}); }},
        {"smart third row",
         [](SystemFixture& t)
         {
             CSysSmartPage& p = static_cast<SystemEtcPages&>(t).Smart();
             t.Click(t.m_received[kSmart + 2] == 1 ? p.RowOff(1) : p.RowOn(1));
         },
         [](SystemFixture& t) { return t.With({{kSmart + 2, t.m_received[kSmart + 2] == 1 ? 0 : 1}}); }},
        {"ETC value",
         [](SystemFixture& t)
         {
             CSysEtcPage& p = static_cast<SystemEtcPages&>(t).Etc();
             t.ClickId(p, 791);
             t.EnterNumber(p, t.m_received[kEtcValue + 3] == 60 ? "59" : "60");
         },
         [](SystemFixture& t) { return t.With({{kEtcValue + 3, t.m_received[kEtcValue + 3] == 60 ? 59 : 60}}); }},
        {"ETC switch",
         [](SystemFixture& t)
         {
             CSysEtcPage& p = static_cast<SystemEtcPages&>(t).Etc();
             t.ClickId(p, 793);
             t.PickListItem(t.m_received[kEtcSwitch] == 1 ? 0 : 1);
         },
         [](SystemFixture& t) { return t.With({{kEtcSwitch, t.m_received[kEtcSwitch] == 1 ? 0 : 1}}); }},
        {"alarm timer mode to dwell and a duration",
         [](SystemFixture& t)
         {
             CSysSensorEtcPage& p = static_cast<SystemEtcPages&>(t).SensorEtc();
             t.ClickId(p, 791);
             t.PickListItem(1);
             t.ClickId(p, 793);
             t.EnterNumber(p, "777");
         },
         [](SystemFixture& t)
         { return t.With({{kTimerMode, 1}, {kTimer, 0}, {kTimer + 1, 0}, {kTimer + 2, 777 >> 8}, {kTimer + 3, 777 & 255}}); }},
        {"key switch on input 3",
         [](SystemFixture& t)
         {
             CSysSensorEtcPage& p = static_cast<SystemEtcPages&>(t).SensorEtc();
             t.ClickId(p, 471);
             t.ClickId(p, 791);
             t.PickListItem(1);
             t.ClickId(p, 793);
             t.PickListItem(2);
         },
         [](SystemFixture& t) { return t.With({{kKeyMode, 1}, {kKeyInput, 2}}); }},
    });
}

TEST_F(SystemEtcPages, AutoDeleteAndSmartShowTheirValues)
{
    Connect(16);
    OpenRecord(3, 19, {{kAutoDelete, 0}, {kSmart, 2}, {kSmart + 1, 5}, {kSmart + 2, 1}});
    CSysAutoDeletePage& ad = AutoDelete();
    EXPECT_EQ(TextOf(ad.Text(790)), "None");
    Drag(ad, 0, 7);
    EXPECT_EQ(TextOf(ad.Text(790)), "7 days");
    EXPECT_EQ(Rec()->m_byAutoDeleteDays, 7);

    CSysSmartPage& smart = Smart();
    EXPECT_EQ(TextOf(smart.Text(793)), "05 °C");
    // A row byte of 2 shows Off pressed; On stores 1.
    EXPECT_EQ(smart.RowOff(0).m_nState, SKIN_SELECTED);
    EXPECT_EQ(smart.RowOn(0).m_nState, SKIN_NORMAL);
    EXPECT_EQ(smart.RowOn(1).m_nState, SKIN_SELECTED);
    Click(smart.RowOn(0));
    EXPECT_EQ(Rec()->m_bySmart[0], 1);
    EXPECT_EQ(smart.RowOn(0).m_nState, SKIN_SELECTED);
    Drag(smart, 0, 0);
    EXPECT_EQ(TextOf(smart.Text(793)), "None");
    EXPECT_EQ(Rec()->m_bySmart[1], 0);
}

TEST_F(SystemEtcPages, EtcValueIsHeldToOneToSixty)
{
    Connect(16);
    OpenRecord(3, 19, {{kEtcValue, 0}, {kEtcValue + 1, 0}, {kEtcValue + 2, 0}, {kEtcValue + 3, 0}, {kEtcSwitch, 3}});
    CSysEtcPage& etc = Etc();
    // A stored 0 shows as 1 and stays; the popup opens with the stored 0.
    EXPECT_EQ(TextOf(etc.Text(791)), "1 Min");
    EXPECT_EQ(TextOf(etc.Text(793)), "Off"); // a stored switch of 3 shows item 0
    EXPECT_TRUE(ChangedNow().empty());
    ClickId(etc, 791);
    ASSERT_NE(Frame().m_pNumberPopup, nullptr);
    EXPECT_EQ(TextOf(Frame().m_pNumberPopup->m_edit), "0");
    EnterNumber(etc, "0");
    EXPECT_EQ(Rec()->m_dwEtcValue, 1u); // 0 differs from nothing shown: held to 1 and stored
    ClickId(etc, 791);
    EnterNumber(etc, "75");
    EXPECT_EQ(Rec()->m_dwEtcValue, 60u);
    EXPECT_EQ(TextOf(etc.Text(791)), "60 Min");
    const std::vector<BYTE> before = NetworkCopy();
    ClickId(etc, 791);
    EnterNumber(etc, "60"); // the stored value again: nothing changes
    EXPECT_EQ(NetworkCopy(), before);
    // Choosing item 0 stores 0, since 0 differs from the stored 3.
    ClickId(etc, 793);
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"Off", "On"}));
    PickListItem(0);
    EXPECT_EQ(Rec()->m_byEtcSwitch, 0);
}

TEST_F(SystemEtcPages, SensorEtcRestoresTheOpeningValuesWhenModeOneIsLeft)
{
    Connect(16);
    OpenRecord(3, 19, {{kTimerMode, 1}, {kTimer, 0}, {kTimer + 1, 0}, {kTimer + 2, 0}, {kTimer + 3, 30}, {kKeyMode, 1},
                       {kKeyInput, 2}});
    CSysSensorEtcPage& p = SensorEtc();
    EXPECT_EQ(TextOf(p.Text(790)), "Type"); // string 5492, the DST page's rule-kind row too
    EXPECT_EQ(TextOf(p.Text(791)), "Dwell time");
    EXPECT_EQ(TextOf(p.Text(792)), "Dwell time");
    EXPECT_EQ(TextOf(p.Text(793)), "30 sec");
    ClickId(p, 793);
    EnterNumber(p, "45");
    EXPECT_EQ(Rec()->m_dwAlarmTimer, 45u);
    // Mode 0 hides the row and puts back the 30 held at opening; mode 1 again shows it.
    ClickId(p, 791);
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"Follow sensor", "Dwell time", "Until reset"}));
    PickListItem(0);
    EXPECT_FALSE(Shown(p.Text(793)));
    EXPECT_EQ(Rec()->m_dwAlarmTimer, 30u);
    ClickId(p, 791);
    PickListItem(1);
    EXPECT_TRUE(Shown(p.Text(793)));
    EXPECT_EQ(TextOf(p.Text(793)), "30 sec");

    ClickId(p, 471);
    EXPECT_EQ(TextOf(p.Text(790)), "Key switch");
    EXPECT_EQ(TextOf(p.Text(791)), "On");
    EXPECT_EQ(TextOf(p.Text(792)), "Sensor");
    EXPECT_EQ(TextOf(p.Text(793)), "3");
    ClickId(p, 793);
    EXPECT_EQ(ListItems().size(), 16u);
    PickListItem(6);
    EXPECT_EQ(Rec()->m_byKeySwitchInput, 6);
    ClickId(p, 791);
    PickListItem(0);
    EXPECT_FALSE(Shown(p.Text(793)));
    EXPECT_EQ(Rec()->m_byKeySwitchInput, 2);
    EXPECT_EQ(Rec()->m_byKeySwitchMode, 0);
}

TEST_F(SystemEtcPages, SensorEtcBoundsItsLookupsAndInputs)
{
    CDvrConnection& conn = Connect(16);
    conn.m_nRelayType = 2;
    OpenRecord(3, 19, {{kTimerMode, 7}, {kKeyMode, 5}});
    CSysSensorEtcPage& p = SensorEtc();
    EXPECT_EQ(TextOf(p.Text(791)), "Follow sensor"); // a timer mode of 7 shows item 0
    EXPECT_FALSE(Shown(p.Text(793)));
    ClickId(p, 471);
    EXPECT_EQ(TextOf(p.Text(791)), "Off"); // a key switch mode of 5 has no item: shown as Off, stays
    EXPECT_FALSE(Shown(p.Text(793)));
    EXPECT_TRUE(ChangedNow().empty());
    ClickId(p, 791);
    PickListItem(1);
    ClickId(p, 793);
    // With relay type 2 the key switch offers four inputs whatever the channel count.
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"1", "2", "3", "4"}));
    ClosePopupsWithoutChoice();
    p.OnListResult(1, 4); // not an offered input
    EXPECT_EQ(Rec()->m_byKeySwitchInput, m_received[kKeyInput]);
    ClickId(p, 482); // Prev
    EXPECT_EQ(Frame().m_pSysSensorEtcPage, nullptr);
    EXPECT_NE(Frame().m_pRecAlarmPage, nullptr);
}
