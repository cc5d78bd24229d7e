// Every text of the local search frame reads and shows whole: the frame with each view of its Search, Log and
// Info tabs over a set downloaded from the recorder simulator, its bookmarks and the client's log, and the
// pickers, each in every look of its buttons and labels (tests/text_sweep.h); and every skinned control of
// them is drawn from bitmaps that loaded (tests/skin_sweep.h).
#include "LocalPickers.h"
#include "LocalSearchDlg.h"
#include "LocalSearchMenus.h"
#include "LocalCalendarView.h"
#include "LocalDateTimeView.h"
#include "LocalLogRows.h"
#include "LocalViews.h"

#include "local_view_test_util.h"
#include "skin_sweep.h"
#include "text_sweep.h"

#include "afxmodule.h"

using namespace localtest;

namespace
{
const uint32_t T0 = zrsim::CatalogDayStart(2026, 5, 2) + 9 * 3600;

const DownloadedSets& Sets()
{
    static const DownloadedSets sets(5, {Seg(T0, T0 + 19, 0x3, 0x01)}, {{T0, T0 + 19, "yard"}});
    return sets;
}

void Put32(std::vector<BYTE>& bytes, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (size_t)i] = (BYTE)(v >> (8 * i));
}

// The client's log with the program's start, a log-in and a local playback started and ended.
void WriteClientLog(const std::string& root)
{
    std::filesystem::create_directories(root + "/Log");
    const DWORD kinds[][2] = {{1, 1}, {2, 1}, {4, 1}, {4, 2}};
    std::vector<BYTE> bytes(LOCAL_LOG_HEADER_SIZE + 4 * LOCAL_LOG_RECORD_SIZE, 0);
    Put32(bytes, 4, 4);
    for (DWORD s = 0; s < 4; ++s)
    {
        const size_t at = LOCAL_LOG_HEADER_SIZE + (size_t)s * LOCAL_LOG_RECORD_SIZE;
        Put32(bytes, at, s);
        Put32(bytes, at + 4, LOCAL_LOG_RECORD_SIZE);
        Put32(bytes, at + 8, kinds[s][0]);
        Put32(bytes, at + 12, kinds[s][1]);
        Put32(bytes, at + 16, T0 + s);
        std::memcpy(&bytes[at + 24], "192.168.0.10", 12);
        std::memcpy(&bytes[at + 152], "admin", 5);
    }
    std::ofstream(root + "/Log/zr7400.log", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

class LocalTextSweep : public LocalViewTest
{
protected:
    zrtest::TextSweep sweep;
    zrtest::SkinSweep skins;

    void SetUp() override
    {
        ASSERT_TRUE(Sets().ok);
        // The skin's module comes first, as in the program: the video window takes its icons from it.
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        ASSERT_NE(pszBin, nullptr);
        main.m_hResDll = zr::LoadResourceModuleFromPath((std::string(pszBin) + "/MrecRes.res").c_str());
        ASSERT_NE(main.m_hResDll, nullptr);
        SetUpRoot(Sets().root.root());
        WriteClientLog(Sets().root.root());
        std::filesystem::create_directories(Sets().root.root() + "/Log");
        const std::string vid = Sets().root.root() + "/yard.vid";
        const BookmarkRecord mark = MakeBookmark(T0 + 5, "Delivery at the back gate", vid.c_str());
        std::ofstream(BookmarkFilePath(Sets().root.root()), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(&mark), sizeof mark);
        OpenFrame();
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        LocalViewTest::TearDown();
        std::filesystem::remove(BookmarkFilePath(Sets().root.root()));
        std::filesystem::remove_all(Sets().root.root() + "/Log");
    }
    void Check(const std::string& scene) { Check(scene, frame.get()); }
    void Check(const std::string& scene, CWnd* pWnd)
    {
        skins.Check(scene, pWnd);
        sweep.Check(scene, pWnd);
    }
};
} // namespace

TEST_F(LocalTextSweep, EveryViewOfEveryTabAndThePickers)
{
    ASSERT_NE(frame->m_pDateTimeView, nullptr);
    Check("Search, date and time");
    CLocalDateTimeDlg* pDateTime = frame->m_pDateTimeView;
    CSkinStatic* fields[] = {&pDateTime->m_stDate[0], &pDateTime->m_stDate[1], &pDateTime->m_stDate[2],
                             &pDateTime->m_stTime};
    for (CSkinStatic* pField : fields)
    {
        pDateTime->SendMessage(WM_COMMAND, MAKEWPARAM(pField->GetDlgCtrlID(), BN_CLICKED),
                               (LPARAM)pField->m_hWnd);
        CWnd* pPicker = frame->m_pListPicker != nullptr ? static_cast<CWnd*>(frame->m_pListPicker)
                                                        : static_cast<CWnd*>(frame->m_pTimePicker);
        ASSERT_NE(pPicker, nullptr);
        Check("Search, date and time, picker", pPicker);
        frame->ClosePickers();
    }
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_EVENT);
    ASSERT_NE(frame->m_pEventListView, nullptr);
    Check("Search, event list");
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_CALENDAR);
    CLocalCalendarDlg* pCalendar = frame->m_pCalendarView;
    ASSERT_NE(pCalendar, nullptr);
    Check("Search, calendar");
    for (int d = 0; d < 31 && frame->m_pDayView == nullptr; ++d)
        if (pCalendar->m_btnDay[d].m_bHasData == 1)
            pCalendar->OnDayButton(d);
    ASSERT_NE(frame->m_pDayView, nullptr);
    Check("Search, day");
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_BOOKMARK);
    ASSERT_NE(frame->m_pBookmarkView, nullptr);
    Check("Search, bookmarks");
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_FILE_LIST);
    ASSERT_NE(frame->m_pFileListView, nullptr);
    Check("Search, files");
    frame->OnLogTab();
    ASSERT_NE(frame->m_pLogView, nullptr);
    Check("Log");
    frame->OnInfoTab();
    ASSERT_NE(frame->m_pInfoView, nullptr);
    Check("Info");
    sweep.ExpectAllRead();
    skins.ExpectAllLoaded();
}
