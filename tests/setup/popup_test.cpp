// The setup popups: list geometry and placement, lists longer than the popup (shown a page at a time), the
// number popup's fallback and delivery, the time popup's values on destruction, and results reaching only
// the page that asked while it is open.
#include "SetupHarness.h"

#include "../../platform/src/wndinternal.h"
#include "monitor_table.h"
#include "wheel_cases.h"

using stest::FrameFixture;

namespace
{
// A Display page standing in for a page that takes every kind of result.
// (The results go to a list of the test: the page object goes away with the page.)
class CResultPage : public CDispColorPage
{
public:
    explicit CResultPage(std::vector<std::string>& results) : m_results(results) {}
    void OnListResult(int nCode, int nIndex) override { m_results.push_back("list " + Num(nCode, nIndex)); }
    void OnNumberResult(int nCode, int nValue) override { m_results.push_back("number " + Num(nCode, nValue)); }
    void OnTimeResult(int nCode, int nHour, int nMinute, int nSecond) override
    {
        m_results.push_back("time " + Num(nCode, nHour) + " " + std::to_string(nMinute) + " " +
                            std::to_string(nSecond));
    }
    static std::string Num(int a, int b) { return std::to_string(a) + " " + std::to_string(b); }

    std::vector<std::string>& m_results;
};

class Popups : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        zr::RegisterDialogTemplate(CDispColorPage::IDD, "DIALOG 155\nSTYLE WS_CHILD\nSIZE 403 417\nPOS 197 83\n"
                                                        "FONT 9 \"Arial\"\n"
                                                        "CONTROL 790 Static SS_NOTIFY|WS_VISIBLE 20 20 150 14 \"x\"\n");
    }

    // The frame with a result page in the colour page's place.
    CResultPage& OpenResultPage()
    {
        OpenFixture(3, 19);
        Frame().ClosePagesExcept(nullptr);
        auto* p = new CResultPage(m_results);
        Frame().m_pDispColorPage = p;
        EXPECT_TRUE(p->Create(&Frame()));
        p->ShowWindow(SW_SHOW);
        ClickAt(p->Text(790), 40, 5); // the click point the popups open at
        return *p;
    }

    std::unique_ptr<SetupPopupRequest> ListRequest(CSetupPage& page, int nItems, int nWidth)
    {
        auto r = std::make_unique<SetupPopupRequest>();
        std::memset(r.get(), 0, sizeof(SetupPopupRequest));
        r->nCount = DWORD(nItems);
        for (int i = 0; i < nItems; ++i)
            std::snprintf(r->szText[i], SETUP_POPUP_TEXT_SIZE, "item %d", i);
        page.Text(790).GetWindowRect(&r->rcField);
        r->nClickX = page.Text(790).m_ptClick.x;
        r->nClickY = page.Text(790).m_ptClick.y;
        r->nWidth = DWORD(nWidth);
        return r;
    }

    // A list of 64 items, 150 wide, open for the page: three pages of the popup.
    CRemoteListPopupDlg* OpenLongList(CResultPage& page)
    {
        auto request = ListRequest(page, 64, 150);
        Frame().OpenListPopup(&page, 3, request.get(), 0);
        return Frame().m_pListPopup;
    }

    std::vector<std::string> m_results;

};
} // namespace

TEST(SetupPopupLayout, ListRowsBoxesAndLabels)
{
    EXPECT_EQ(CRemoteListPopupDlg::RowCount(30, TRUE), 8);
    EXPECT_EQ(21 * CRemoteListPopupDlg::RowCount(30, TRUE), 168);
    EXPECT_EQ(CRemoteListPopupDlg::RowCount(2, FALSE), 2);
    // One column of width 180: labels from x 45, 112 wide.
    EXPECT_EQ(CRemoteListPopupDlg::ItemLabel(1, 180, FALSE), CRect(45, 30, 157, 44));
    EXPECT_EQ(CRemoteListPopupDlg::ItemBox(1, 180, FALSE), CRect(5, 26, 175, 47));
    // Four columns of width 413: c = 100.
    EXPECT_EQ(CRemoteListPopupDlg::ItemBox(6, 413, TRUE), CRect(207, 26, 307, 47));
    EXPECT_EQ(CRemoteListPopupDlg::ItemLabel(6, 413, TRUE), CRect(215, 30, 299, 44));
}

TEST_F(Popups, AListOpensUnderTheClickAndItsChoiceReachesThePage)
{
    CResultPage& page = OpenResultPage();
    auto request = ListRequest(page, 2, 180);
    Frame().OpenListPopup(&page, 7, request.get(), 0);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    CRect rc;
    Frame().m_pListPopup->GetWindowRect(&rc);
    EXPECT_EQ(rc, PopupUnderClick(request->rcField, {request->nClickX, request->nClickY}, CSize(180, 52)));
    EXPECT_EQ(rc.Height(), 52);
    EXPECT_EQ(TextOf(Frame().m_pListPopup->m_stItem[1]), "item 1");
    EXPECT_FALSE(Frame().m_pListPopup->m_stItem[2].IsWindowVisible());
    PickListItem(1);
    EXPECT_EQ(page.m_results, (std::vector<std::string>{"list 7 1"}));
    EXPECT_EQ(Frame().m_pListPopup, nullptr);

    // Closed any other way, a list delivers nothing; neither does index -1 nor a page that has gone.
    Frame().OpenListPopup(&page, 7, request.get(), 0);
    Frame().ClosePopups();
    Frame().RouteListResult(&page, 7, -1);
    CWnd stale;
    Frame().RouteListResult(&stale, 7, 0);
    EXPECT_EQ(page.m_results.size(), 1u);
    // At most one popup: a new one closes the old.
    Frame().OpenListPopup(&page, 7, request.get(), 0);
    CRemoteListPopupDlg* pFirst = Frame().m_pListPopup;
    Frame().OpenListPopup(&page, 8, request.get(), 1);
    EXPECT_NE(Frame().m_pListPopup, pFirst);
    EXPECT_EQ(Frame().m_pListPopup->m_nCode, 8);
}

TEST_F(Popups, ALongListIsShownAPageAtATime)
{
    CResultPage& page = OpenResultPage();
    CRemoteListPopupDlg* pPopup = OpenLongList(page);
    ASSERT_NE(pPopup, nullptr);
    CRect rc;
    pPopup->GetWindowRect(&rc);
    EXPECT_EQ(rc.Height(), 21 * 31 + 10) << "31 labels, never more";
    EXPECT_EQ(TextOf(pPopup->m_stItem[29]), "item 29");
    EXPECT_EQ(TextOf(pPopup->m_stItem[30]), ">> 1 / 3");
    ClickId(*pPopup, 820);
    EXPECT_EQ(TextOf(pPopup->m_stItem[0]), "item 30");
    ClickId(*pPopup, 820);
    EXPECT_EQ(TextOf(pPopup->m_stItem[3]), "item 63");
    EXPECT_FALSE(pPopup->m_stItem[4].IsWindowVisible());
    EXPECT_EQ(TextOf(pPopup->m_stItem[30]), ">> 3 / 3");
    ClickId(*pPopup, 793);
    EXPECT_EQ(page.m_results, (std::vector<std::string>{"list 3 63"}));
}

TEST_F(Popups, TheWheelOverALongListTurnsItsPagesAndStopsAtEitherEnd)
{
    CResultPage& page = OpenResultPage();
    CRemoteListPopupDlg* pPopup = OpenLongList(page);
    ASSERT_NE(pPopup, nullptr);
    // The wheel as the window system gives it: over an item's label of the popup.
    auto wheel = [&](int nDelta)
    {
        CRect rc;
        pPopup->m_stItem[5].GetWindowRect(&rc);
        zr::RouteMouse(pPopup->m_hWnd, zr::MouseKind::Wheel, QPoint(rc.CenterPoint().x, rc.CenterPoint().y),
                       0, nDelta);
    };
    const struct
    {
        int nDelta;
        const char* first; // the first label's text after it
        const char* pageLabel;
    } steps[] = {{120, "item 0", ">> 1 / 3"},
                 {-120, "item 30", ">> 2 / 3"},
                 {-120, "item 60", ">> 3 / 3"},
                 {-120, "item 60", ">> 3 / 3"},
                 {120, "item 30", ">> 2 / 3"}};
    for (const auto& step : steps)
    {
        wheel(step.nDelta);
        EXPECT_EQ(TextOf(pPopup->m_stItem[0]), step.first);
        EXPECT_EQ(TextOf(pPopup->m_stItem[30]), step.pageLabel);
    }
    EXPECT_EQ(Frame().m_pListPopup, pPopup) << "the wheel chooses nothing";
    EXPECT_TRUE(page.m_results.empty());
}

// A page a whole notch, whatever parts the wheel sends them in: a list of 100 items (four pages) shown at its
// third page.
TEST_F(Popups, TheWheelTurnsALongListAPageAWholeNotch)
{
    CResultPage& page = OpenResultPage();
    auto request = ListRequest(page, 100, 150);
    for (const zrtest::WheelCase& c : zrtest::WheelCases())
    {
        SCOPED_TRACE(zrtest::Text(c));
        Frame().OpenListPopup(&page, 3, request.get(), 0);
        CRemoteListPopupDlg* pPopup = Frame().m_pListPopup;
        ASSERT_NE(pPopup, nullptr);
        pPopup->ShowListPage(2);
        CRect rc;
        pPopup->m_stItem[5].GetWindowRect(&rc);
        for (short delta : c.deltas)
            zr::RouteMouse(pPopup->m_hWnd, zr::MouseKind::Wheel,
                           QPoint(rc.CenterPoint().x, rc.CenterPoint().y), 0, delta);
        const int nPage = 2 - c.nNotches;
        EXPECT_EQ(pPopup->m_nListPage, nPage);
        EXPECT_EQ(std::string(TextOf(pPopup->m_stItem[0])), "item " + std::to_string(30 * nPage));
        Frame().ClosePopups();
    }
}

TEST_F(Popups, TheNumberEditFallsBackWhileTyping)
{
    CResultPage& page = OpenResultPage();
    auto request = ListRequest(page, 1, 100);
    std::snprintf(request->szText[0], SETUP_POPUP_TEXT_SIZE, "%d", 250);
    Frame().OpenNumberPopup(&page, 5, request.get(), 1, 99999);
    CRemoteNumberPopupDlg* pPopup = Frame().m_pNumberPopup;
    ASSERT_NE(pPopup, nullptr);
    EXPECT_EQ(pPopup->m_nLastAccepted, 250) << "the first text is a change";
    HWND hTop = pPopup->m_hWnd;
    pPopup->m_edit.SetFocus();
    pPopup->m_edit.SetSel(0, -1);
    wtest::Key(hTop, VK_BACK);
    Pump();
    EXPECT_EQ(TextOf(pPopup->m_edit), "250") << "deleting every digit brings the value back";
    pPopup->m_edit.SetSel(0, -1);
    Type(hTop, "10000");
    EXPECT_EQ(TextOf(pPopup->m_edit), "10000");
    Type(hTop, "0");
    EXPECT_EQ(TextOf(pPopup->m_edit), "10000") << "a sixth digit is out of range";
    EXPECT_TRUE(page.m_results.empty());

    // Enter hides the popup and hands the value over; destroying it later hands over nothing more.
    wtest::Key(hTop, VK_RETURN);
    Pump(10);
    EXPECT_FALSE(pPopup->IsWindowVisible());
    EXPECT_EQ(page.m_results, (std::vector<std::string>{"number 5 10000"}));
    Frame().ClosePopups();
    EXPECT_EQ(page.m_results.size(), 1u);

    // A value outside the range opens as the minimum; the next popup has its own fallback.
    std::snprintf(request->szText[0], SETUP_POPUP_TEXT_SIZE, "%d", 150);
    Frame().OpenNumberPopup(&page, 6, request.get(), 0, 99);
    pPopup = Frame().m_pNumberPopup;
    ASSERT_NE(pPopup, nullptr);
    EXPECT_EQ(TextOf(pPopup->m_edit), "0");
    EXPECT_EQ(pPopup->m_nLastAccepted, 0);
    // Opened and left without typing: nothing goes to the page.
    Click(page.Text(790));
    EXPECT_EQ(page.m_results.size(), 1u);
    pPopup->m_edit.SetFocus();
    pPopup->m_edit.SetSel(0, -1);
    Type(pPopup->m_hWnd, "42");
    Click(page.Text(790)); // the edit loses the focus
    EXPECT_EQ(page.m_results.back(), "number 6 42");
}

TEST_F(Popups, TheTimePopupHandsItsValuesOverWhenItGoes)
{
    CResultPage& page = OpenResultPage();
    page.OpenTimeFor(page.Text(790), 9, 2, 7, 30, 0);
    CRemoteTimePopupDlg* pPopup = Frame().m_pTimePopup;
    ASSERT_NE(pPopup, nullptr);
    CRect rc;
    pPopup->GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 358);
    EXPECT_EQ(rc.Height(), 52);
    EXPECT_EQ(TextOf(pPopup->m_stLabel[0]), "Hour");
    EXPECT_EQ(TextOf(pPopup->m_stLabel[4]), "30");
    EXPECT_FALSE(pPopup->m_slider[2].IsWindowVisible());
    pPopup->m_slider[1].SetPos(59);
    pPopup->SendMessage(WM_SLIDER_DRAG, 511, 59);
    EXPECT_EQ(TextOf(pPopup->m_stLabel[4]), "59");
    Frame().ClosePopups();
    EXPECT_EQ(page.m_results, (std::vector<std::string>{"time 9 7 59 0"}));

    // Opening another popup also hands the values over.
    page.OpenTimeFor(page.Text(790), 9, 3, 1, 2, 3);
    auto request = ListRequest(page, 2, 100);
    Frame().OpenListPopup(&page, 1, request.get(), 0);
    EXPECT_EQ(page.m_results.back(), "time 9 1 2 3");
}

TEST_F(Popups, OkWithATimePopupOpenDropsItsValuesAndStillSends)
{
    CResultPage& page = OpenResultPage();
    page.OpenTimeFor(page.Text(790), 9, 2, 7, 30, 0);
    ASSERT_NE(Frame().m_pTimePopup, nullptr);
    const size_t nBefore = m_results.size();
    PressOK();
    EXPECT_EQ(m_results.size(), nBefore) << "the page closed before the popup";
    ASSERT_EQ(m_owner.m_sent.size(), 1u);
    EXPECT_EQ(m_owner.m_sent[0], m_received);
}

TEST_F(Popups, ANumberTypedAndLeftByPressingOkIsSent)
{
    OpenFixture(3, 19);
    OpenFromMenu(1, 450);
    ClickId(*Frame().m_pRecOptionPage, 803);
    CRemoteNumberPopupDlg* pPopup = Frame().m_pNumberPopup;
    ASSERT_NE(pPopup, nullptr);
    pPopup->m_edit.SetFocus();
    pPopup->m_edit.SetSel(0, -1);
    Type(pPopup->m_hWnd, "33");
    PressOK(); // the press takes the focus from the edit first
    ASSERT_EQ(m_owner.m_sent.size(), 1u);
    std::vector<BYTE> expected = m_received;
    expected[650] = 0;
    expected[651] = 33;
    EXPECT_EQ(m_owner.m_sent[0], expected) << stest::DescribeDiff(expected, m_owner.m_sent[0]);
}

// Every popup of the frame opens whole on the screen: asked for by a click near the bottom right of a small
// screen (1024 x 800, a panel of 30 pixels along its bottom), it is moved up and left onto the work area with
// its size; asked for in the middle it hangs under the click as before.
TEST_F(Popups, APopupThatWouldRunOffTheScreenOpensMovedOntoItWhole)
{
    const zrtest::MonitorTable screen(zrtest::SmallScreen());
    CResultPage& page = OpenResultPage();
    const CRect work(0, 0, 1024, 770);
    auto atField = [&](auto& request, const RECT& rcField)
    {
        request.rcField = rcField;
        request.nClickX = 40;
        request.nClickY = 7;
    };
    const RECT nearCorner{920, 740, 1020, 754}, middle{300, 200, 410, 214};
    // The accounts list: 26 names in one column 150 wide.
    auto list = ListRequest(page, 26, 150);
    TimePopupRequest time{};
    time.nRows = 3;
    time.nWidth = 358;
    auto number = ListRequest(page, 1, 120);
    std::snprintf(number->szText[0], SETUP_POPUP_TEXT_SIZE, "5");
    const struct
    {
        const char* what;
        std::function<CWnd*(const RECT&)> open;
        CSize size;
    } kinds[] = {
        {"list",
         [&](const RECT& rc)
         {
             atField(*list, rc);
             Frame().OpenListPopup(&page, 1, list.get(), 0);
             return static_cast<CWnd*>(Frame().m_pListPopup);
         },
         {150, 21 * 26 + 10}},
        {"time",
         [&](const RECT& rc)
         {
             atField(time, rc);
             Frame().OpenTimePopup(&page, 2, &time, 0);
             return static_cast<CWnd*>(Frame().m_pTimePopup);
         },
         {358, 21 * 3 + 10}},
        {"number",
         [&](const RECT& rc)
         {
             atField(*number, rc);
             Frame().OpenNumberPopup(&page, 3, number.get(), 0, 99);
             return static_cast<CWnd*>(Frame().m_pNumberPopup);
         },
         {120, 21 + 10}},
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        CWnd* pPopup = kind.open(nearCorner);
        ASSERT_NE(pPopup, nullptr);
        CRect rc;
        pPopup->GetWindowRect(&rc);
        EXPECT_EQ(rc.Size(), kind.size);
        EXPECT_EQ(rc & work, rc) << "not whole on the work area";
        // Up onto the panel's top.
        EXPECT_EQ(rc.bottom, work.bottom);
        EXPECT_EQ(rc, PopupUnderClick(nearCorner, {40, 7}, kind.size));
        Frame().ClosePopups();

        pPopup = kind.open(middle);
        ASSERT_NE(pPopup, nullptr);
        pPopup->GetWindowRect(&rc);
        EXPECT_EQ(rc, PopupUnderClick(middle, {40, 7}, kind.size));
        Frame().ClosePopups();
    }
}
