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
constexpr size_t kCity = 4140;
constexpr size_t kNtpMode = 4141;
constexpr size_t kNtpKind = 4144;
constexpr size_t kTimerMode = 10236;
constexpr size_t kKeyMode = 10248;

// A caption and the control its row begins with.
struct Pair
{
    int label;
    int field;
};

// n pairs of rows whose captions and controls both follow one another by step ids.
std::vector<Pair> Rows(int label, int field, int n, int step = 1)
{
    std::vector<Pair> out;
    for (int k = 0; k < n; ++k)
        out.push_back({label + step * k, field + step * k});
    return out;
}

std::vector<Pair> Join(std::initializer_list<std::vector<Pair>> parts)
{
    std::vector<Pair> out;
    for (const std::vector<Pair>& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class LabelLevels : public SystemFixture
{
public:
    // One page as it shows: the record (with bytes set) it opens over, how it is reached, and its pairs.
    struct Page
    {
        std::string name;
        std::pair<int, int> version;
        std::vector<std::pair<size_t, int>> bytes;
        std::function<CWnd*(LabelLevels&)> open;
        std::vector<Pair> pairs;
    };

    // A recorder of 16 channels that sends its languages and PTZ tables, as the simulator's does.
    void ConnectAsTheSimulator()
    {
        CDvrConnection& conn = Connect(16);
        const zrsim::SystemScript system;
        const std::vector<uint8_t> info = zrsim::BuildSysEtcInfo(system.languageNumbers, system.protocols);
        const std::vector<uint8_t> infoEx = zrsim::BuildSysEtcInfoEx(system.languageNames, system.protocols);
        std::memcpy(&conn.m_sysEtcInfo, info.data(), std::min(info.size(), sizeof(conn.m_sysEtcInfo)));
        std::memcpy(&conn.m_sysEtcInfoEx, infoEx.data(),
                    std::min(infoEx.size(), sizeof(conn.m_sysEtcInfoEx)));
        NumberExtendedNames(conn.m_sysEtcInfoEx, conn.m_byExNameNo);
        conn.m_bSysEtcInfoEx = 1;
    }

    // The page opened from its menu button, on a tab when one is given.
    template <class TPage>
    static CWnd* FromMenu(LabelLevels& t, int nTab, int nButton, TPage* CRemoteSetupDlg::*slot,
                          int nPageTab = 0)
    {
        t.OpenFromMenu(nTab, nButton);
        CWnd* pPage = t.Frame().*slot;
        if (pPage != nullptr && nPageTab != 0)
            ClickId(*pPage, nPageTab);
        return pPage;
    }

    void CheckPage(const Page& page)
    {
        SCOPED_TRACE(page.name);
        ConnectAsTheSimulator();
        std::vector<BYTE> record = MakeRecord(uint8_t(page.version.first), uint8_t(page.version.second));
        for (auto [off, value] : page.bytes)
            record[off] = BYTE(value);
        Open(record);
        CWnd* pPage = page.open(*this);
        ASSERT_NE(pPage, nullptr);
        Pump();
        for (const Pair& pair : page.pairs)
            EXPECT_EQ(zrtest::CaptionLevelFault(*pPage, pair.label, pair.field), "");
        m_frame.reset();
        m_main.m_pConnection = nullptr;
        m_conn.reset();
    }
};

using P = LabelLevels;

// The System pages (and the DST page's two forms of the own rule, the NTP page's server field of each kind,
// the tabs of the account, PTZ and sensor pages).
TEST_F(LabelLevels, SystemPagesCaptionsStandBesideTheirValues)
{
    const std::vector<Pair> dst = {{790, 795}, {791, 550}, {792, 796}, {793, 800}, {794, 804}};
    const std::vector<Page> pages = {
        {"basic",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 2, 450, &CRemoteSetupDlg::m_pSysBasicPage); },
         {{790, 795}, {791, 796}, {792, 797}, {793, 798}, {794, 799}, {800, 801}, {802, 550}}},
        {"resolution modes",
         {3, 19},
         {{fmt::kResMode, 1}},
         [](P& t)
         {
             t.Frame().OpenSysBasicExPage();
             return static_cast<CWnd*>(t.Frame().m_pSysBasicExPage);
         },
         Join({{{822, 823}}, Rows(790, 806, 16)})},
        {"account",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 2, 451, &CRemoteSetupDlg::m_pSysAccountPage); },
         {{790, 797},
          {791, 798},
          {792, 799},
          {793, 530},
          {794, 531},
          {795, 532},
          {802, 492},
          {804, 494},
          {807, 497},
          {806, 496},
          {803, 493},
          {801, 491},
          {805, 495},
          {814, 498}}},
        {"account, auto log-out",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 2, 451, &CRemoteSetupDlg::m_pSysAccountPage, 471); },
         {{808, 810}, {809, 811}}},
        {"account, archive log",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 2, 451, &CRemoteSetupDlg::m_pSysAccountPage, 472); },
         {{812, 533}, {813, 534}}},
        {"accounts of an older recorder",
         {2, 4},
         {},
         [](P& t) { return P::FromMenu(t, 2, 451, &CRemoteSetupDlg::m_pSysAccountPage); },
         {{790, 795}, {791, 796}, {797, 800}, {798, 801}, {799, 802}, {792, 530}, {793, 531}, {794, 532}}},
        {"live channels",
         {3, 19},
         {},
         [](P& t)
         {
             t.Frame().OpenSysAccountLiveChPage(0);
             return static_cast<CWnd*>(t.Frame().m_pSysAccountLiveChPage);
         },
         Join({Rows(790, 550, 16), Rows(790, 490, 16)})},
        {"auto delete",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 2, 453, &CRemoteSetupDlg::m_pSysAutoDeletePage); },
         {{790, 510}}},
        {"PTZ, ID",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 2, 454, &CRemoteSetupDlg::m_pSysPtzSetupPage); },
         Join({Rows(790, 490, 16), Rows(790, 510, 16), Rows(790, 806, 16)})},
        {"PTZ, protocol",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 2, 454, &CRemoteSetupDlg::m_pSysPtzSetupPage, 471); },
         Rows(790, 806, 16)},
        {"PTZ speed",
         {3, 19},
         {},
         [](P& t)
         {
             t.Frame().OpenSysPtzSpeedPage();
             return static_cast<CWnd*>(t.Frame().m_pSysPtzSpeedPage);
         },
         Join({Rows(790, 510, 16), Rows(790, 806, 16)})},
        {"PTZ controller",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 2, 455, &CRemoteSetupDlg::m_pSysPtzControllerPage); },
         {{790, 510}}},
        {"DST, own rule by week",
         {3, 19},
         {{fmt::kDstMode, 1}, {fmt::kDstRule, 0}},
         [](P& t) { return P::FromMenu(t, 2, 456, &CRemoteSetupDlg::m_pSysDstPage); },
         dst},
        {"DST, own rule by date",
         {3, 19},
         {{fmt::kDstMode, 1}, {fmt::kDstRule, 1}},
         [](P& t) { return P::FromMenu(t, 2, 456, &CRemoteSetupDlg::m_pSysDstPage); },
         dst},
        {"NTP, server name",
         {3, 19},
         {{kNtpMode, 1}, {kNtpKind, 1}, {kCity, 2}},
         [](P& t) { return P::FromMenu(t, 2, 457, &CRemoteSetupDlg::m_pSysNtpPage); },
         {{792, 795}, {793, 796}, {794, CSysNtpPage::ID_SERVER_NAME}}},
        {"NTP, server address",
         {3, 19},
         {{kNtpMode, 1}, {kNtpKind, 2}, {kCity, 2}},
         [](P& t) { return P::FromMenu(t, 2, 457, &CRemoteSetupDlg::m_pSysNtpPage); },
         {{794, CSysNtpPage::ID_SERVER_IP}}},
        {"smart",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 2, 458, &CRemoteSetupDlg::m_pSysSmartPage); },
         {{790, 550}, {791, 510}, {792, 551}, {791, 793}}},
        {"ETC",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 2, 459, &CRemoteSetupDlg::m_pSysEtcPage); },
         {{790, 791}, {792, 793}}},
        {"sensor ETC, alarm timer",
         {3, 19},
         {{kTimerMode, 1}},
         [](P& t)
         {
             t.Frame().OpenSysSensorEtcPage();
             return static_cast<CWnd*>(t.Frame().m_pSysSensorEtcPage);
         },
         {{790, 791}, {792, 793}}},
        {"sensor ETC, key switch",
         {3, 19},
         {{kKeyMode, 1}},
         [](P& t)
         {
             t.Frame().OpenSysSensorEtcPage();
             CWnd* pPage = t.Frame().m_pSysSensorEtcPage;
             if (pPage != nullptr)
                 ClickId(*pPage, 471);
             return pPage;
         },
         {{790, 791}, {792, 793}}},
    };
    for (const Page& page : pages)
        CheckPage(page);
}

// The Display, Rec and Event pages.
TEST_F(LabelLevels, DisplayRecAndEventPagesCaptionsStandBesideTheirValues)
{
    const std::vector<Page> pages = {
        {"colour",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 0, 450, &CRemoteSetupDlg::m_pDispColorPage); },
         Join({Rows(790, 490, 16), Rows(790, 510, 16), Rows(790, 806, 16)})},
        {"covert",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 0, 451, &CRemoteSetupDlg::m_pDispCovertPage); },
         Join({Rows(790, 490, 16), Rows(790, 550, 16)})},
        {"camera names",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 0, 452, &CRemoteSetupDlg::m_pDispCamNamePage); },
         Rows(790, 530, 16)},
        {"spot",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 0, 454, &CRemoteSetupDlg::m_pDispSpotPage); },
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
        {"camera status",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 0, 455, &CRemoteSetupDlg::m_pDispCamStatusPage); },
         Join({Rows(790, 490, 16), Rows(790, 806, 16)})},
        {"record option",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 1, 450, &CRemoteSetupDlg::m_pRecOptionPage); },
         Rows(790, 791, 7, 2)},
        {"profile, resolution",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 1, 451, &CRemoteSetupDlg::m_pRecProfilePage); },
         Rows(790, 822, 16)},
        {"alarm, resolution",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 1, 452, &CRemoteSetupDlg::m_pRecAlarmPage); },
         Join({Rows(790, 490, 16), Rows(790, 822, 16)})},
        {"alarm, rate",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 1, 452, &CRemoteSetupDlg::m_pRecAlarmPage, 471); },
         Join({Rows(790, 510, 16), Rows(790, 806, 16)})},
        {"alarm, audio",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 1, 452, &CRemoteSetupDlg::m_pRecAlarmPage, 472); },
         Rows(790, 550, 4)},
        {"motion, sensitivity",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 1, 453, &CRemoteSetupDlg::m_pRecMotionPage, 473); },
         Join({Rows(790, 510, 16), Rows(790, 806, 16)})},
        {"alarm preset",
         {3, 19},
         {},
         [](P& t)
         {
             t.Frame().OpenRecAlarmPresetPage();
             return static_cast<CWnd*>(t.Frame().m_pRecAlarmPresetExPage);
         },
         Join({Rows(790, 794, 4), Rows(790, 798, 4), Rows(790, 530, 4), {{802, 803}, {802, 804}}})},
        {"copy camera",
         {3, 19},
         {},
         [](P& t)
         {
             t.Frame().OpenRecCopyCamPage(0, 0);
             return static_cast<CWnd*>(t.Frame().m_pRecCopyCamPage);
         },
         Join({Rows(790, 1040, 16), Rows(806, 490, 16)})},
        {"schedule modes",
         {3, 19},
         {},
         [](P& t)
         {
             t.Frame().OpenRecScheduleModePage();
             return static_cast<CWnd*>(t.Frame().m_pRecScheduleModePage);
         },
         Join({Rows(797, 806, 9), Rows(797, 1040, 9), Rows(815, 819, 4)})},
        {"mail",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 3, 450, &CRemoteSetupDlg::m_pEventMailPage); },
         Join({Rows(790, 530, 4), {{794, 795}}})},
        {"mail times",
         {3, 19},
         {{fmt::kMailMode, 0}},
         [](P& t)
         {
             t.Frame().OpenEventMailTimePage(0);
             return static_cast<CWnd*>(t.Frame().m_pEventMailTimePage);
         },
         {{790, 792}, {791, 793}}},
        {"mail notify",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 3, 451, &CRemoteSetupDlg::m_pEventMailNotifyPage); },
         Rows(790, 550, 6)},
        {"mail pictures",
         {3, 19},
         {},
         [](P& t)
         {
             t.Frame().OpenEventMailAttachPage();
             return static_cast<CWnd*>(t.Frame().m_pEventMailAttachPage);
         },
         Join({Rows(790, 490, 16), Rows(790, 550, 16)})},
        {"notify",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 3, 452, &CRemoteSetupDlg::m_pEventNotifyPage); },
         {{790, 550}, {791, 551}, {792, 552}, {798, 555}, {793, 553}, {797, 554}, {794, 795}}},
        {"action",
         {3, 19},
         {},
         [](P& t) { return P::FromMenu(t, 3, 453, &CRemoteSetupDlg::m_pEventActionPage); },
         Rows(790, 791, 9, 2)},
        {"action matrix",
         {3, 19},
         {},
         [](P& t)
         {
             t.Frame().OpenEventActionMatrixPage(0);
             return static_cast<CWnd*>(t.Frame().m_pEventActionMatrixPage);
         },
         Rows(790, 610, 16)},
        {"action channels",
         {3, 19},
         {},
         [](P& t)
         {
             t.Frame().OpenEventActionChannelPage(0);
             return static_cast<CWnd*>(t.Frame().m_pEventActionChannelPage);
         },
         Rows(790, 806, 16)},
        {"relay durations",
         {3, 19},
         {},
         [](P& t)
         {
             t.Frame().OpenEventActionEtcPage(6);
             return static_cast<CWnd*>(t.Frame().m_pEventActionEtcPage);
         },
         Rows(791, 792, 4, 2)},
    };
    for (const Page& page : pages)
        CheckPage(page);
}
} // namespace
