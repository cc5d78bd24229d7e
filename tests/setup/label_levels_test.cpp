// Every caption of a setup page stands level with the value it names: for each page (and each tab or form a
// page changes its rows for), the pairs of a caption and the first field, button, box or slider of its row,
// the vertical centres of the two on the screen at most a few pixels apart.
#include "SystemHarness.h"

#include "DisplayPages.h"
#include "EventActionPages.h"
#include "EventNotifyPage.h"
#include "MailPages.h"
#include "RecAlarmPresetPage.h"
#include "RecCopyCamPage.h"
#include "RecOptionPage.h"
#include "RecSchedulePages.h"
#include "RecTypePages.h"
#include "SystemPages.h"

#include "RecorderRecords.h"
#include "sim_system.h"
#include "test_support.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using stest::SystemFixture;
namespace fmt = zrsim::setupfmt;

namespace
{
// A caption and the control its row begins with.
struct Pair
{
    // Both numbers are dialog control ids, looked up on the page the opener returns, so a pair
    // means something only together with its page.
    int label;
    int field;
};

// n pairs of rows whose captions and controls both follow one another by step ids.
std::vector<Pair> Rows(int label, int field, int n, int step = 1)
{
    // With a step of 1 the captions and the controls are two separate blocks: Rows(790, 806, 16)
    // pairs 790 to 805 with 806 to 821. A step of 2 suits captions and controls that alternate:
    // Rows(791, 792, 4, 2) gives 791/792, 793/794, 795/796 and 797/798.
    std::vector<Pair> out;
    for (int k = 0; k < n; ++k)
        out.push_back({label + step * k, field + step * k});
    return out;
}

// Puts the lists one after another and keeps repeated captions. That is how a row with several
// controls is checked: three Rows starting at 790 hold caption 790 against the first control of
// each block.
std::vector<Pair> Join(std::initializer_list<std::vector<Pair>> parts)
{
    std::vector<Pair> out;
    for (const std::vector<Pair>& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The static helpers build openers that receive the fixture only when they run. A table of pages
// can therefore be written before there is a frame, and CheckPage later gives each entry a frame
// of its own.
class LabelLevels : public SystemFixture
{
public:
    using Opener = std::function<CWnd*(LabelLevels&)>;
    // One page as it shows: how it is reached, its pairs, and the record (a version, bytes set) it opens
    // over.
    struct Page
    {
        std::string name;
        Opener open;
        std::vector<Pair> pairs;
        // Offset and value of each byte written into the record before it is opened. An entry that
        // changes only the version still has to give an empty list here, because the members are
        // filled in order.
        std::vector<std::pair<size_t, int>> bytes{};
        // Most entries leave this out and open over version 3, 19. The account page is also opened
        // with 2, 4, where its captions go with other control ids.
        std::pair<int, int> version{3, 19};
    };

    // A recorder of 16 channels that sends its languages and PTZ tables, as the simulator's does.
    void ConnectAsTheSimulator()
    {
        CDvrConnection& conn = Connect(16);
        TakeSimulatorSystemRecords(conn);
    }

    // The page reached, then its tab nPageTab when one is given.
    template <class TPage>
    static Opener Reached(std::function<void(LabelLevels&)> reach, TPage* CRemoteSetupDlg::*slot,
                          int nPageTab)
    {
        // Captures by copy because the opener is stored in a Page and runs long after this call
        // has returned. The slot is a pointer to member, so it can be named before any page
        // exists.
        return [=](LabelLevels& t) -> CWnd*
        {
            reach(t);
            t.Pump();
            // Read only after the opening call and the pump, since the frame's member is what
            // tells whether the page came up.
            CWnd* pPage = t.Frame().*slot;
            // Tab 0 stands for no tab: the page is then checked as it first shows. The null test
            // comes first because the click needs a page to go to.
            if (pPage != nullptr && nPageTab != 0)
                ClickId(*pPage, nPageTab);
            // A null page is passed back instead of asserted here, as googletest's fatal
            // assertions work only in functions that return void.
            return pPage;
        };
    }
    // The page of button nButton of menu nMenu.
    template <class TPage>
    static Opener Menu(int nMenu, int nButton, TPage* CRemoteSetupDlg::*slot, int nPageTab = 0)
    {
        // TPage is deduced from the slot alone. Menu(2, 451, &D::m_pSysAccountPage, 471) opens
        // button 451 of menu 2, then clicks 471 on the page found in that member.
        return Reached([=](LabelLevels& t) { t.OpenFromMenu(nMenu, nButton); }, slot, nPageTab);
    }
    // A page that another page opens (its button's call on the frame).
    template <class TPage>
    static Opener Sub(std::function<void(CRemoteSetupDlg&)> open, TPage* CRemoteSetupDlg::*slot,
                      int nPageTab = 0)
    {
        // Calls the frame directly instead of clicking on the parent page, so the parent need not
        // be open and arguments such as a channel or code are fixed in the table's lambda.
        return Reached([=](LabelLevels& t) { open(t.Frame()); }, slot, nPageTab);
    }

    // Goes through a whole life of the frame for one page: connection, record, opening,
    // comparison, teardown. Nothing set for one page carries over, so one test can loop over many.
    void CheckPage(const Page& page)
    {
        // All pages share the same expectations below, so only this name tells which entry failed.
        SCOPED_TRACE(page.name);
        ConnectAsTheSimulator();
        std::vector<BYTE> record = MakeRecord(uint8_t(page.version.first), uint8_t(page.version.second));
        // Must come before Open, so that the page finds the mode already set and shows the
        // matching rows. Offsets have to lie inside the record, since operator[] does not check
        // them.
        for (auto [off, value] : page.bytes)
            record[off] = BYTE(value);
        Open(record);
        CWnd* pPage = page.open(*this);
        ASSERT_NE(pPage, nullptr);
        // Handles what a tab click may have left in the queue before positions are measured.
        Pump();
        // EXPECT carries on after a bad pair, so one run reports every caption of the page that is
        // off.
        for (const Pair& pair : page.pairs)
            EXPECT_EQ(zrtest::CaptionLevelFault(*pPage, pair.label, pair.field), "");
        // The frame goes first, then the main window's pointer is cleared, and the connection is
        // destroyed last, so neither is left pointing at it.
        m_frame.reset();
        m_main.m_pConnection = nullptr;
        m_conn.reset();
    }
};

using D = CRemoteSetupDlg;

// The System pages (and the DST page's two forms of the own rule, the NTP page's server field of each kind,
// the tabs of the account, PTZ and sensor pages).
TEST_F(LabelLevels, SystemPagesCaptionsStandBesideTheirValues)
{
    // Shared by both forms of the own rule: the same five pairs must be level with kDstRule 0 and
    // with 1.
    const std::vector<Pair> dst = {{790, 795}, {791, 550}, {792, 796}, {793, 800}, {794, 804}};
    // The pairs of the page as it opens; tabs 471 and 472 have their own entries. Captions 801 to
    // 807 go with the id 310 lower (802 with 492), but 814 goes with 498, outside that pattern.
    const std::vector<Pair> account = {{790, 797}, {791, 798}, {792, 799}, {793, 530}, {794, 531},
                                       {795, 532}, {802, 492}, {804, 494}, {807, 497}, {806, 496},
                                       {803, 493}, {801, 491}, {805, 495}, {814, 498}};
    // A caption may stand in more than one pair: 791 of the smart page is held against both 510
    // and 793. The two NTP entries differ in kNtpKind, which decides whether caption 794 is
    // compared with the name field or the address field.
    const std::vector<Page> pages = {
        {"basic",
         Menu(2, 450, &D::m_pSysBasicPage),
         {{790, 795}, {791, 796}, {792, 797}, {793, 798}, {794, 799}, {800, 801}, {802, 550}}},
        {"resolution modes",
         Sub([](D& f) { f.OpenSysBasicExPage(); }, &D::m_pSysBasicExPage),
         Join({{{822, 823}}, Rows(790, 806, 16)}),
         {{fmt::kResMode, 1}}},
        {"account", Menu(2, 451, &D::m_pSysAccountPage), account},
        {"account, auto log-out", Menu(2, 451, &D::m_pSysAccountPage, 471), {{808, 810}, {809, 811}}},
        {"account, archive log", Menu(2, 451, &D::m_pSysAccountPage, 472), {{812, 533}, {813, 534}}},
        {"accounts of an older recorder",
         Menu(2, 451, &D::m_pSysAccountPage),
         {{790, 795}, {791, 796}, {797, 800}, {798, 801}, {799, 802}, {792, 530}, {793, 531}, {794, 532}},
         {},
         {2, 4}},
        {"live channels", Sub([](D& f) { f.OpenSysAccountLiveChPage(0); }, &D::m_pSysAccountLiveChPage),
         Join({Rows(790, 550, 16), Rows(790, 490, 16)})},
        {"auto delete", Menu(2, 453, &D::m_pSysAutoDeletePage), {{790, 510}}},
        {"PTZ, ID", Menu(2, 454, &D::m_pSysPtzSetupPage),
         Join({Rows(790, 490, 16), Rows(790, 510, 16), Rows(790, 806, 16)})},
        {"PTZ, protocol", Menu(2, 454, &D::m_pSysPtzSetupPage, 471), Rows(790, 806, 16)},
        {"PTZ speed", Sub([](D& f) { f.OpenSysPtzSpeedPage(); }, &D::m_pSysPtzSpeedPage),
         Join({Rows(790, 510, 16), Rows(790, 806, 16)})},
        {"PTZ controller", Menu(2, 455, &D::m_pSysPtzControllerPage), {{790, 510}}},
        {"DST, own rule by week",
         Menu(2, 456, &D::m_pSysDstPage),
         dst,
         {{fmt::kDstMode, 1}, {fmt::kDstRule, 0}}},
        {"DST, own rule by date",
         Menu(2, 456, &D::m_pSysDstPage),
         dst,
         {{fmt::kDstMode, 1}, {fmt::kDstRule, 1}}},
        {"NTP, server name",
         Menu(2, 457, &D::m_pSysNtpPage),
         {{792, 795}, {793, 796}, {794, CSysNtpPage::ID_SERVER_NAME}},
         {{fmt::kNtpMode, 1}, {fmt::kNtpKind, 1}}},
        {"NTP, server address",
         Menu(2, 457, &D::m_pSysNtpPage),
         {{794, CSysNtpPage::ID_SERVER_IP}},
         {{fmt::kNtpMode, 1}, {fmt::kNtpKind, 2}}},
        {"smart", Menu(2, 458, &D::m_pSysSmartPage), {{790, 550}, {791, 510}, {792, 551}, {791, 793}}},
        {"ETC", Menu(2, 459, &D::m_pSysEtcPage), {{790, 791}, {792, 793}}},
        {"sensor ETC, alarm timer",
         Sub([](D& f) { f.OpenSysSensorEtcPage(); }, &D::m_pSysSensorEtcPage),
         {{790, 791}, {792, 793}},
         {{fmt::kAlarmTimerMode, 1}}},
        {"sensor ETC, key switch",
         Sub([](D& f) { f.OpenSysSensorEtcPage(); }, &D::m_pSysSensorEtcPage, 471),
         {{790, 791}, {792, 793}},
         {{fmt::kKeySwitchMode, 1}}},
    };
    for (const Page& page : pages)
        CheckPage(page);
}

// The Display, Rec and Event pages.
TEST_F(LabelLevels, DisplayRecAndEventPagesCaptionsStandBesideTheirValues)
{
    // No entry here sets bytes or a version, so all open over the plain 3, 19 record. Where ids
    // break their run the pairs are written out: on the spot page 794 to 797 go with 550 to 553,
    // while the other captions go with the next id.
    const std::vector<Page> pages = {
        {"colour", Menu(0, 450, &D::m_pDispColorPage),
         Join({Rows(790, 490, 16), Rows(790, 510, 16), Rows(790, 806, 16)})},
        {"covert", Menu(0, 451, &D::m_pDispCovertPage), Join({Rows(790, 490, 16), Rows(790, 550, 16)})},
        {"camera names", Menu(0, 452, &D::m_pDispCamNamePage), Rows(790, 530, 16)},
        {"spot",
         Menu(0, 454, &D::m_pDispSpotPage),
         {{790, 791},
          {792, 793},
          {794, 550},
          {795, 551},
          {796, 552},
          {797, 553},
          {798, 799},
          {800, 801},
          {802, 803},
          {804, 805},
          {806, 807},
          {808, 809},
          {810, 811},
          {812, 813}}},
        {"camera status", Menu(0, 455, &D::m_pDispCamStatusPage),
         Join({Rows(790, 490, 16), Rows(790, 806, 16)})},
        {"record option", Menu(1, 450, &D::m_pRecOptionPage), Rows(790, 791, 7, 2)},
        {"profile, resolution", Menu(1, 451, &D::m_pRecProfilePage), Rows(790, 822, 16)},
        {"alarm, resolution", Menu(1, 452, &D::m_pRecAlarmPage),
         Join({Rows(790, 490, 16), Rows(790, 822, 16)})},
        {"alarm, rate", Menu(1, 452, &D::m_pRecAlarmPage, 471),
         Join({Rows(790, 510, 16), Rows(790, 806, 16)})},
        {"alarm, audio", Menu(1, 452, &D::m_pRecAlarmPage, 472), Rows(790, 550, 4)},
        {"motion, sensitivity", Menu(1, 453, &D::m_pRecMotionPage, 473),
         Join({Rows(790, 510, 16), Rows(790, 806, 16)})},
        {"alarm preset", Sub([](D& f) { f.OpenRecAlarmPresetPage(); }, &D::m_pRecAlarmPresetExPage),
         Join({Rows(790, 794, 4), Rows(790, 798, 4), Rows(790, 530, 4), {{802, 803}, {802, 804}}})},
        {"copy camera", Sub([](D& f) { f.OpenRecCopyCamPage(0, 0); }, &D::m_pRecCopyCamPage),
         Join({Rows(790, 1040, 16), Rows(806, 490, 16)})},
        {"schedule modes", Sub([](D& f) { f.OpenRecScheduleModePage(); }, &D::m_pRecScheduleModePage),
         Join({Rows(797, 806, 9), Rows(797, 1040, 9), Rows(815, 819, 4)})},
        {"mail", Menu(3, 450, &D::m_pEventMailPage), Join({Rows(790, 530, 4), {{794, 795}}})},
        {"mail times",
         Sub([](D& f) { f.OpenEventMailTimePage(0); }, &D::m_pEventMailTimePage),
         {{790, 792}, {791, 793}}},
        {"mail notify", Menu(3, 451, &D::m_pEventMailNotifyPage), Rows(790, 550, 6)},
        {"mail pictures", Sub([](D& f) { f.OpenEventMailAttachPage(); }, &D::m_pEventMailAttachPage),
         Join({Rows(790, 490, 16), Rows(790, 550, 16)})},
        {"notify",
         Menu(3, 452, &D::m_pEventNotifyPage),
         {{790, 550}, {791, 551}, {792, 552}, {798, 555}, {793, 553}, {797, 554}, {794, 795}}},
        {"action", Menu(3, 453, &D::m_pEventActionPage), Rows(790, 791, 9, 2)},
        {"action matrix", Sub([](D& f) { f.OpenEventActionMatrixPage(0); }, &D::m_pEventActionMatrixPage),
         Rows(790, 610, 16)},
        {"action channels", Sub([](D& f) { f.OpenEventActionChannelPage(0); }, &D::m_pEventActionChannelPage),
         Rows(790, 806, 16)},
        {"relay durations", Sub([](D& f) { f.OpenEventActionEtcPage(6); }, &D::m_pEventActionEtcPage),
         Rows(791, 792, 4, 2)},
    };
    for (const Page& page : pages)
        CheckPage(page);
}
} // namespace
