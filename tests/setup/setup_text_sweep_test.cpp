// Every text of the remote setup reads and shows whole (tests/text_sweep.h), and every skinned control is
// drawn from bitmaps that loaded (tests/skin_sweep.h): the frame with each menu, every page a menu button
// opens, every page another page opens (by its button or field), every tab of a page and every form a choice
// gives a page, each reached as a user reaches it, and over each of them every list, time and number popup
// its fields open, each in every look of its buttons and labels. Every visit must measure texts: a way that
// no longer reaches its page fails instead of passing unread.
#include "SetupHarness.h"
#include "skin_sweep.h"
#include "text_sweep.h"

#include "DisplayPages.h"
#include "EventActionPages.h"
#include "EventNotifyPage.h"
#include "MailPages.h"
#include "RecAlarmPresetPage.h"
#include "RecCopyCamPage.h"
#include "RecMotionAreaPage.h"
#include "RecOptionPage.h"
#include "RecSchedulePages.h"
#include "RecTypePages.h"
#include "SysTimeQuery.h"
#include "SystemPages.h"

#include "RecorderRecords.h"
#include "sim_system.h"
#include "sim_system_tables.h"
#include "sim_timeserver.h"
#include "test_support.h"

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace stest;

namespace
{
using D = CRemoteSetupDlg;

// The recorder a visit needs: its record's version, its relay type (2: one output) and its PTZ protocols.
struct Recorder
{
    std::pair<int, int> version{3, 19};
    DWORD nRelayType = 0;
    int nPtzProtocols = 0; // named PTZ protocols instead of the simulator's own (a long list is paged)
    bool operator==(const Recorder&) const = default;
};

class SetupTextSweep;
// One step of the user's way to a view.
using Step = std::function<void(SetupTextSweep&)>;
// The page a visit must end on, as the frame holds it.
using PageOf = CWnd* (*)(D&);

template <auto Slot> CWnd* PageAt(D& frame)
{
    return frame.*Slot;
}

// One view: its name in the findings, the way to it from the opened frame, the page it shows, the controls
// besides its value fields that open a popup, and the recorder it needs.
struct Visit
{
    std::string name;
    std::vector<Step> way;
    PageOf page;
    std::vector<int> openers{};
    Recorder recorder{};
};

class SetupTextSweep : public FrameFixture
{
public:
    zrtest::TextSweep sweep;
    zrtest::SkinSweep skins;
    zrsim::TimeServer m_timeServer;

    void SetUp() override
    {
        FrameFixture::SetUp();
        // The City tab's clock asks a time server: this one, on the loopback.
        ASSERT_NE(m_timeServer.Port(), 0);
        m_timeServer.SetSecondsSince1900(0xE94E2F00u);
        SetTimeServerForTesting("127.0.0.1", m_timeServer.Port());
    }
    void TearDown() override
    {
        FrameFixture::TearDown();
        SetTimeServerForTesting(nullptr, 0);
        m_timeServer.Stop();
    }

    // ---- steps ------------------------------------------------------------------------------------------
    // The tab of the frame and a button of its menu.
    static Step Menu(int nTab, int nButton)
    {
        return [=](SetupTextSweep& t) { t.OpenFromMenu(nTab, nButton); };
    }
    // A control of the page shown (a tab, a bottom button, a value field, a radio button).
    static Step Press(int nId)
    {
        return [=](SetupTextSweep& t)
        {
            CSetupPage* pPage = t.Frame().CurrentPage();
            ASSERT_NE(pPage, nullptr) << "no page to press " << nId << " on";
            ClickId(*pPage, nId);
        };
    }
    // Item nItem of the list that value field nField of the page shown opens.
    static Step Pick(int nField, int nItem)
    {
        return [=](SetupTextSweep& t)
        {
            Press(nField)(t);
            ASSERT_NE(t.Frame().m_pListPopup, nullptr) << "field " << nField << " opened no list";
            t.PickListItem(nItem);
        };
    }
    // Waits until the page shown has a text in control nId (what a query fills in).
    static Step UntilText(int nId)
    {
        return [=](SetupTextSweep& t)
        {
            auto text = [&]
            {
                CSetupPage* pPage = t.Frame().CurrentPage();
                CWnd* p = pPage != nullptr ? pPage->GetDlgItem(nId) : nullptr;
                return p != nullptr && p->GetWindowTextLength() > 0;
            };
            wtest::PumpUntil(text, 10000);
            ASSERT_TRUE(text()) << "control " << nId << " stayed empty";
        };
    }

    // ---- visits -----------------------------------------------------------------------------------------
    // Every visit, in order; the frame is opened anew when a visit needs another recorder.
    void Run(const std::vector<Visit>& visits)
    {
        for (const Visit& visit : visits)
        {
            SCOPED_TRACE(visit.name);
            Take(visit);
            if (HasFatalFailure())
                return;
        }
    }

    void Take(const Visit& visit)
    {
        if (!m_frame || !(visit.recorder == m_recorder))
            OpenFor(visit.recorder);
        CWnd* pPage = Reach(visit);
        ASSERT_NE(pPage, nullptr) << visit.name << ": the way does not reach its page";
        ASSERT_TRUE(Shown(*pPage)) << visit.name << ": its page is not shown";
        int nMenu = 0;
        while (nMenu < 3 && Frame().m_btnTab[nMenu].m_nState != SKIN_SELECTED)
            ++nMenu;
        if (m_menusMeasured.insert(nMenu).second)
            Measure(visit.name + " (the frame and its menu)", Frame());
        Measure(visit.name, *pPage);
        MeasurePopupsOf(visit, pPage);
    }

    void OpenFor(const Recorder& recorder)
    {
        m_frame.reset();
        CDvrConnection& conn = Connect(16);
        conn.m_bCamTypeOn = 1;
        for (int ch = 0; ch < 16; ++ch)
            conn.m_byCamType[ch] = BYTE(ch % 4);
        conn.m_nRelayType = recorder.nRelayType;
        zrsim::SystemScript system;
        if (recorder.nPtzProtocols > 0)
            system.protocols = zrsim::NamedProtocolTables(recorder.nPtzProtocols, false);
        TakeSimulatorSystemRecords(conn, system);
        zrsim::SetupFixtureSpec spec;
        spec.major = uint8_t(recorder.version.first);
        spec.minor = uint8_t(recorder.version.second);
        Open(zrsim::MakeSetupFixture(spec));
        m_recorder = recorder;
    }

    // Walks the visit's way from the frame without a page (a menu button keeps its page as it stands when it
    // is open already); the page it ends on (null when none).
    CWnd* Reach(const Visit& visit)
    {
        Frame().ClosePagesExcept(nullptr);
        Pump();
        for (const Step& step : visit.way)
        {
            step(*this);
            if (HasFatalFailure())
                return nullptr;
        }
        Pump();
        return visit.page(Frame());
    }

    // Checks the texts of a window; it must have drawn some. Its labels stand level with what shares their
    // row, and its skinned controls show the bitmaps they were given.
    void Measure(const std::string& scene, CWnd& wnd)
    {
        const int nBefore = sweep.Measured();
        skins.Check(scene, &wnd);
        sweep.Check(scene, &wnd);
        EXPECT_GT(sweep.Measured(), nBefore) << scene << ": no text measured";
        for (const std::string& fault : RowFaults(wnd))
            if (m_rowFaults.insert(fault).second)
                ADD_FAILURE() << scene << ": " << fault;
    }

    // Each value field of the page (a label that reports clicks or lights up) and the visit's other openers,
    // clicked in turn: the popup that opens is measured, with every page of a long list, unless the same
    // popup (kind, size and texts) was measured already. A field that leads to another page has a visit of
    // its own; the way is walked again to come back.
    void MeasurePopupsOf(const Visit& visit, CWnd* pPage)
    {
        std::vector<int> ids = visit.openers;
        for (CWnd* p = pPage->GetWindow(GW_CHILD); p != nullptr; p = p->GetWindow(GW_HWNDNEXT))
        {
            auto* pLabel = dynamic_cast<CSkinStatic*>(CWnd::FromHandlePermanent(p->m_hWnd));
            if (pLabel != nullptr && ((pLabel->GetStyle() & SS_NOTIFY) != 0 || pLabel->m_bHoverMark == 1) &&
                Shown(*pLabel))
                ids.push_back(pLabel->GetDlgCtrlID());
        }
        for (int nId : ids)
        {
            if (visit.page(Frame()) != pPage)
            {
                pPage = Reach(visit);
                ASSERT_NE(pPage, nullptr) << visit.name << ": the way back fails";
            }
            CWnd* pControl = pPage->GetDlgItem(nId);
            if (pControl == nullptr || !Shown(*pControl))
                continue;
            Click(*pControl);
            const std::string from = visit.name + ", the popup of " + std::to_string(nId);
            MeasurePopup(from + " (list)", Frame().m_pListPopup, m_bList);
            MeasurePopup(from + " (time)", Frame().m_pTimePopup, m_bTime);
            MeasurePopup(from + " (number)", Frame().m_pNumberPopup, m_bNumber);
            // The further pages of a long list, each turned by its last label.
            for (int nListPage = 1;
                 Frame().m_pListPopup != nullptr &&
                 nListPage * (SETUP_LIST_LABELS - 1) < int(Frame().m_pListPopup->m_pRequest->nCount);
                 ++nListPage)
            {
                ClickId(*Frame().m_pListPopup, 790 + SETUP_LIST_LABELS - 1);
                MeasurePopup(from + " (list, page " + std::to_string(nListPage + 1) + ")",
                             Frame().m_pListPopup, m_bList);
            }
            Frame().ClosePopups();
            Pump();
        }
    }

    void MeasurePopup(const std::string& scene, CWnd* pPopup, bool& bSeen)
    {
        if (pPopup == nullptr || pPopup->m_hWnd == nullptr)
            return;
        bSeen = true;
        if (m_popupsMeasured.insert(Signature(*pPopup)).second)
            Measure(scene, *pPopup);
    }

    // A shown label with a text and each shown control of a row's height to its right that shares some of its
    // rows of pixels: their vertical centres lie within the caption tolerance (a control half a row off is
    // misplaced; one a whole row off shares no pixel row with it).
    static std::vector<std::string> RowFaults(CWnd& wnd)
    {
        std::vector<CWnd*> shown;
        for (CWnd* p = wnd.GetWindow(GW_CHILD); p != nullptr; p = p->GetWindow(GW_HWNDNEXT))
            if (Shown(*p))
                shown.push_back(p);
        std::vector<std::string> out;
        for (CWnd* pLabel : shown)
        {
            if (dynamic_cast<CSkinStatic*>(CWnd::FromHandlePermanent(pLabel->m_hWnd)) == nullptr ||
                pLabel->GetWindowTextLength() == 0)
                continue;
            CRect rcLabel;
            pLabel->GetWindowRect(&rcLabel);
            for (CWnd* pOther : shown)
            {
                CRect rc;
                pOther->GetWindowRect(&rc);
                if (pOther == pLabel || rc.Height() > kRowHeight || rc.left < rcLabel.right - 1 ||
                    rc.top >= rcLabel.bottom || rc.bottom <= rcLabel.top)
                    continue;
                const double offset = (rc.top + rc.bottom - rcLabel.top - rcLabel.bottom) / 2.0;
                if (offset <= zrtest::kCaptionLevelTolerance && -offset <= zrtest::kCaptionLevelTolerance)
                    continue;
                char text[512];
                std::snprintf(text, sizeof text,
                              "label %d \"%s\" and control %d \"%s\" share a row, centres %.1f apart",
                              pLabel->GetDlgCtrlID(), static_cast<LPCTSTR>(TextOf(*pLabel)),
                              pOther->GetDlgCtrlID(), static_cast<LPCTSTR>(TextOf(*pOther)), offset);
                out.push_back(text);
            }
        }
        return out;
    }
    static constexpr int kRowHeight = 24;

    // What a popup shows: its size and the texts of its shown controls.
    static std::string Signature(CWnd& popup)
    {
        CRect rc;
        popup.GetWindowRect(&rc);
        std::string s = zrtest::TextSweep::ClassOf(popup.m_hWnd) + " " + std::to_string(rc.Width()) + "x" +
                        std::to_string(rc.Height());
        for (CWnd* p = popup.GetWindow(GW_CHILD); p != nullptr; p = p->GetWindow(GW_HWNDNEXT))
        {
            if (!Shown(*p))
                continue;
            CRect rcChild;
            p->GetWindowRect(&rcChild);
            s += "|" + std::to_string(rcChild.Width()) + ":" + std::string(TextOf(*p));
        }
        return s;
    }

    Recorder m_recorder;
    std::set<int> m_menusMeasured;
    std::set<std::string> m_popupsMeasured;
    std::set<std::string> m_rowFaults;
    bool m_bList = false, m_bTime = false, m_bNumber = false;
};

using T = SetupTextSweep;

// ---- the views --------------------------------------------------------------------------------------------

// The page of every menu button, as the recorder shows it (older records have fewer rows and other forms).
std::vector<Visit> MenuPagesOf(const Recorder& recorder)
{
    const struct
    {
        const char* name;
        int nTab;
        int nButton;
        PageOf page;
    } kPages[] = {
        {"colour", 0, 450, PageAt<&D::m_pDispColorPage>},
        {"covert", 0, 451, PageAt<&D::m_pDispCovertPage>},
        {"camera names", 0, 452, PageAt<&D::m_pDispCamNamePage>},
        {"spot", 0, 454, PageAt<&D::m_pDispSpotPage>},
        {"camera status", 0, 455, PageAt<&D::m_pDispCamStatusPage>},
        {"record option", 1, 450, PageAt<&D::m_pRecOptionPage>},
        {"profile", 1, 451, PageAt<&D::m_pRecProfilePage>},
        {"alarm", 1, 452, PageAt<&D::m_pRecAlarmPage>},
        {"motion", 1, 453, PageAt<&D::m_pRecMotionPage>},
        {"record type 4", 1, 455, PageAt<&D::m_pRecType4Page>},
        {"record type 5", 1, 456, PageAt<&D::m_pRecType5Page>},
        {"schedule", 1, 454, PageAt<&D::m_pRecScheduleGridPage>},
        {"basic", 2, 450, PageAt<&D::m_pSysBasicPage>},
        {"account", 2, 451, PageAt<&D::m_pSysAccountPage>},
        {"auto delete", 2, 453, PageAt<&D::m_pSysAutoDeletePage>},
        {"PTZ", 2, 454, PageAt<&D::m_pSysPtzSetupPage>},
        {"PTZ controller", 2, 455, PageAt<&D::m_pSysPtzControllerPage>},
        {"DST", 2, 456, PageAt<&D::m_pSysDstPage>},
        {"NTP", 2, 457, PageAt<&D::m_pSysNtpPage>},
        {"smart", 2, 458, PageAt<&D::m_pSysSmartPage>},
        {"ETC", 2, 459, PageAt<&D::m_pSysEtcPage>},
        {"mail", 3, 450, PageAt<&D::m_pEventMailPage>},
        {"mail notify", 3, 451, PageAt<&D::m_pEventMailNotifyPage>},
        {"notify", 3, 452, PageAt<&D::m_pEventNotifyPage>},
        {"action", 3, 453, PageAt<&D::m_pEventActionPage>},
    };
    const std::string of = recorder == Recorder() ? std::string()
                                                  : " of a " + std::to_string(recorder.version.first) + "." +
                                                        std::to_string(recorder.version.second) + " recorder";
    std::vector<Visit> v;
    for (const auto& page : kPages)
        v.push_back({page.name + of,
                     {T::Menu(page.nTab, page.nButton)},
                     page.page,
                     page.nTab == 2 && page.nButton == 450 ? std::vector<int>{CSysBasicPage::ID_NUMBER_VALUE}
                                                           : std::vector<int>{},
                     recorder});
    return v;
}

// The tabs of the colour page.
std::vector<Visit> DisplayVisits()
{
    std::vector<Visit> v;
    static const char* kColourTabs[4] = {"hue", "saturation", "contrast", "brightness"};
    for (int n = 0; n < 4; ++n)
        v.push_back({std::string("colour, ") + kColourTabs[n],
                     {T::Menu(0, 450), T::Press(470 + n)},
                     PageAt<&D::m_pDispColorPage>});
    return v;
}

// The resolution, rate and audio tabs of a record-type page, then its fourth tab when it stays on the page.
void AddRecTypeTabs(std::vector<Visit>& v, const std::string& name, int nButton, PageOf page, bool bFourthTab)
{
    static const char* kTabs[4] = {"resolution", "rate", "audio", "fourth tab"};
    for (int n = 0; n < (bFourthTab ? 4 : 3); ++n)
        v.push_back({name + ", " + kTabs[n], {T::Menu(1, nButton), T::Press(470 + n)}, page});
    v.push_back(
        {name + ", copy camera", {T::Menu(1, nButton), T::Press(483)}, PageAt<&D::m_pRecCopyCamPage>});
}

std::vector<Visit> RecVisits()
{
    std::vector<Visit> v = {
        {"profile 4",
         {T::Menu(1, 451), T::Press(485), T::Press(485), T::Press(485)},
         PageAt<&D::m_pRecProfilePage>},
        {"alarm preset", {T::Menu(1, 452), T::Press(473)}, PageAt<&D::m_pRecAlarmPresetExPage>},
        {"sensor ETC, alarm timer",
         {T::Menu(1, 452), T::Press(482), T::Press(470), T::Pick(791, 1)},
         PageAt<&D::m_pSysSensorEtcPage>},
        {"sensor ETC, key switch",
         {T::Menu(1, 452), T::Press(482), T::Press(471), T::Pick(791, 1)},
         PageAt<&D::m_pSysSensorEtcPage>},
        {"motion area", {T::Menu(1, 453), T::Press(482)}, PageAt<&D::m_pRecMotionAreaPage>},
        {"schedule modes, fixed mode", {T::Menu(1, 454), T::Press(482)}, PageAt<&D::m_pRecScheduleModePage>},
        {"schedule modes, mode 1",
         {T::Menu(1, 454), T::Press(482), T::Press(1041)},
         PageAt<&D::m_pRecScheduleModePage>},
    };
    AddRecTypeTabs(v, "profile", 451, PageAt<&D::m_pRecProfilePage>, false);
    AddRecTypeTabs(v, "alarm", 452, PageAt<&D::m_pRecAlarmPage>, false);
    AddRecTypeTabs(v, "motion", 453, PageAt<&D::m_pRecMotionPage>, true);
    AddRecTypeTabs(v, "record type 4", 455, PageAt<&D::m_pRecType4Page>, true);
    AddRecTypeTabs(v, "record type 5", 456, PageAt<&D::m_pRecType5Page>, true);
    return v;
}

std::vector<Visit> SystemVisits()
{
    const Recorder v2_0{{2, 0}};
    const Recorder v2_4{{2, 4}};
    const Recorder v3_0{{3, 0}};
    std::vector<Visit> v = {
        {"resolution modes, none",
         {T::Menu(2, 450), T::Press(799), T::Pick(CSysBasicExPage::ID_MODE, 0)},
         PageAt<&D::m_pSysBasicExPage>},
        {"resolution modes, mode 1",
         {T::Menu(2, 450), T::Press(799), T::Pick(CSysBasicExPage::ID_MODE, 1)},
         PageAt<&D::m_pSysBasicExPage>},
        {"resolution modes, mode 2",
         {T::Menu(2, 450), T::Press(799), T::Pick(CSysBasicExPage::ID_MODE, 2)},
         PageAt<&D::m_pSysBasicExPage>},
        {"account", {T::Menu(2, 451), T::Press(470)}, PageAt<&D::m_pSysAccountPage>},
        {"account, auto log-out", {T::Menu(2, 451), T::Press(471)}, PageAt<&D::m_pSysAccountPage>},
        {"account, archive log", {T::Menu(2, 451), T::Press(472)}, PageAt<&D::m_pSysAccountPage>},
        {"live channels",
         {T::Menu(2, 451), T::Press(CSysAccountPage::ID_LIVE_CH)},
         PageAt<&D::m_pSysAccountLiveChPage>},
        {"accounts of a 2.4 recorder", {T::Menu(2, 451)}, PageAt<&D::m_pSysAccountPage>, {}, v2_4},
        {"DST, off", {T::Menu(2, 456), T::Pick(CSysDstPage::ID_MODE, 0)}, PageAt<&D::m_pSysDstPage>},
        {"DST, own rule by week",
         {T::Menu(2, 456), T::Pick(CSysDstPage::ID_MODE, 1), T::Press(CSysDstPage::ID_BY_WEEK)},
         PageAt<&D::m_pSysDstPage>},
        {"DST, own rule by date",
         {T::Menu(2, 456), T::Pick(CSysDstPage::ID_MODE, 1), T::Press(CSysDstPage::ID_BY_DATE)},
         PageAt<&D::m_pSysDstPage>},
        {"DST, a preset", {T::Menu(2, 456), T::Pick(CSysDstPage::ID_MODE, 2)}, PageAt<&D::m_pSysDstPage>},
        {"NTP, off", {T::Menu(2, 457), T::Pick(795, 0)}, PageAt<&D::m_pSysNtpPage>},
        {"NTP, default server",
         {T::Menu(2, 457), T::Pick(795, 1), T::Pick(796, 0)},
         PageAt<&D::m_pSysNtpPage>},
        {"NTP, server name", {T::Menu(2, 457), T::Pick(795, 1), T::Pick(796, 1)}, PageAt<&D::m_pSysNtpPage>},
        {"NTP, server address",
         {T::Menu(2, 457), T::Pick(795, 1), T::Pick(796, 2)},
         PageAt<&D::m_pSysNtpPage>},
        {"NTP, SNTP", {T::Menu(2, 457), T::Pick(795, 2)}, PageAt<&D::m_pSysNtpPage>},
        {"NTP, city",
         {T::Menu(2, 457), T::Pick(795, 1), T::Press(471), T::Pick(790, 3), T::UntilText(791)},
         PageAt<&D::m_pSysNtpPage>},
        {"NTP of a 3.0 recorder", {T::Menu(2, 457), T::Pick(795, 1)}, PageAt<&D::m_pSysNtpPage>, {}, v3_0},
        {"NTP of a 2.0 recorder, city",
         {T::Menu(2, 457), T::Pick(790, 3), T::UntilText(791)},
         PageAt<&D::m_pSysNtpPage>,
         {},
         v2_0},
    };
    static const char* kPtzTabs[3] = {"ID", "protocol", "baud rate"};
    for (int n = 0; n < 3; ++n)
    {
        v.push_back({std::string("PTZ, ") + kPtzTabs[n],
                     {T::Menu(2, 454), T::Press(470 + n)},
                     PageAt<&D::m_pSysPtzSetupPage>});
        v.push_back({std::string("PTZ controller, ") + kPtzTabs[n],
                     {T::Menu(2, 455), T::Press(470 + n)},
                     PageAt<&D::m_pSysPtzControllerPage>});
    }
    const Recorder longList{{3, 19}, 0, 64};
    v.push_back({"PTZ of a recorder with 64 protocols",
                 {T::Menu(2, 454), T::Press(471)},
                 PageAt<&D::m_pSysPtzSetupPage>,
                 {},
                 longList});
    static const char* kSpeedTabs[4] = {"pan low", "pan high", "tilt low", "tilt high"};
    for (int n = 0; n < 4; ++n)
        v.push_back({std::string("PTZ speed, ") + kSpeedTabs[n],
                     {T::Menu(2, 454), T::Press(482), T::Press(470 + n)},
                     PageAt<&D::m_pSysPtzSpeedPage>});
    return v;
}

std::vector<Visit> EventVisits()
{
    const Recorder oneOutput{{3, 19}, 2};
    std::vector<Visit> v = {
        {"mail pictures", {T::Menu(3, 451), T::Press(482)}, PageAt<&D::m_pEventMailAttachPage>},
        {"action matrix", {T::Menu(3, 453), T::Press(791)}, PageAt<&D::m_pEventActionMatrixPage>},
        {"relay durations", {T::Menu(3, 453), T::Press(803)}, PageAt<&D::m_pEventActionEtcPage>},
        {"relay modes", {T::Menu(3, 453), T::Press(807)}, PageAt<&D::m_pEventActionEtcPage>},
        {"action of a one-output recorder", {T::Menu(3, 453)}, PageAt<&D::m_pEventActionPage>, {}, oneOutput},
        {"action channels",
         {T::Menu(3, 453), T::Press(791)},
         PageAt<&D::m_pEventActionChannelPage>,
         {},
         oneOutput},
    };
    for (int nMode = 0; nMode < 3; ++nMode)
        v.push_back({"mail times of mode " + std::to_string(nMode),
                     {T::Menu(3, 450), T::Pick(CEventMailPage::ID_MODE_FIELD, nMode), T::Press(480)},
                     PageAt<&D::m_pEventMailTimePage>});
    return v;
}
} // namespace

TEST_F(SetupTextSweep, EveryPageTabAndFormOfEveryMenuAndTheirPopups)
{
    for (const auto& visits :
         {MenuPagesOf({}), DisplayVisits(), RecVisits(), SystemVisits(), EventVisits(), MenuPagesOf({{1, 0}}),
          MenuPagesOf({{2, 0}}), MenuPagesOf({{2, 7}}), MenuPagesOf({{3, 0}})})
    {
        Run(visits);
        if (HasFatalFailure())
            return;
    }
    EXPECT_TRUE(m_bList && m_bTime && m_bNumber) << "every kind of popup shown";
    sweep.ExpectAllRead();
    skins.ExpectAllLoaded();
}
