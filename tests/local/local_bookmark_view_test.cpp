// The local bookmark list: the file work apart from the window (delete, retitle and delete all keep the
// file's length and are made on the file read again; stale bookmarks; names from the file; time texts;
// damaged files), and the view over sets downloaded from the recorder simulator with bookmarks added during
// their playback: rows, Edit and Save, Delete, Del All, Play starting or moving the player at the
// bookmark's time, the remembered row, and nothing played while the recorder plays back.
#include "BookmarkList.h"
#include "LocalViews.h"

#include "local_view_test_util.h"

#include "DvrConnection.h"

#include <cstring>

using namespace localtest;
using namespace std::chrono_literals;

namespace
{

std::string LogFolder(const TempRoot& root)
{
    std::filesystem::create_directories(root.root() + "/Log");
    return root.root() + "/Log/";
}

BookmarkRecord Mark(DWORD t, const char* title, const std::string& vid)
{
    return MakeBookmark(t, title, vid.c_str());
}

// Writes the records one after the other (no free record between them).
void WriteMarks(const std::string& path, const std::vector<BookmarkRecord>& marks)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const BookmarkRecord& m : marks)
        out.write(reinterpret_cast<const char*>(&m), sizeof m);
}

std::vector<BookmarkRecord> FileRecords(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<BookmarkRecord> out(bytes.size() / BOOKMARK_RECORD_SIZE);
    std::memcpy(out.data(), bytes.data(), out.size() * BOOKMARK_RECORD_SIZE);
    return out;
}

bool IsZero(const BookmarkRecord& r)
{
    static const BookmarkRecord zero{};
    return std::memcmp(&r, &zero, sizeof r) == 0;
}

} // namespace

TEST(BookmarkList, EditsKeepTheFileLengthAndAreMadeOnTheFileReadAgain)
{
    TempRoot root;
    const std::string path = BookmarkFilePath(root.root());
    LogFolder(root);
    const std::string vid = root.download() + "a.vid";
    WriteMarks(path, {Mark(100, "one", vid), Mark(200, "two", vid), Mark(300, "three", vid)});

    // Deleting the first of three: the old second, the old third and a zeroed record.
    BookmarkTable shown{};
    ASSERT_TRUE(ReadBookmarks(path, shown));
    BookmarkTable fresh{};
    EXPECT_TRUE(DeleteBookmarkInFile(path, shown, 0, fresh));
    std::vector<BookmarkRecord> file = FileRecords(path);
    ASSERT_EQ(file.size(), 3u);
    EXPECT_STREQ(file[0].m_szTitle, "two");
    EXPECT_STREQ(file[1].m_szTitle, "three");
    EXPECT_TRUE(IsZero(file[2]));
    EXPECT_STREQ(fresh[0].m_szTitle, "two");

    // The sub toolbar adds a bookmark after the page read the file: retitling, deleting and deleting all
    // what the page shows leave it in the file.
    shown = fresh;
    ASSERT_EQ(AddBookmark(path, Mark(400, "added", vid)), 2);
    EXPECT_TRUE(RetitleBookmarkInFile(path, shown, 1, std::string(300, 'x').c_str(), fresh));
    file = FileRecords(path);
    ASSERT_EQ(file.size(), 3u);
    EXPECT_EQ(std::string(file[1].m_szTitle), std::string(259, 'x')) << "cut at 259";
    EXPECT_STREQ(file[2].m_szTitle, "added");
    EXPECT_STREQ(fresh[2].m_szTitle, "added") << "the page takes what the file holds";

    shown = fresh;
    ASSERT_EQ(AddBookmark(path, Mark(500, "later", vid)), 3);
    EXPECT_TRUE(DeleteAllBookmarksInFile(path, shown, fresh));
    file = FileRecords(path);
    ASSERT_EQ(file.size(), 4u);
    EXPECT_STREQ(file[0].m_szTitle, "later");
    EXPECT_EQ(file[0].m_tTime, 500u);
    for (int k = 1; k < 4; ++k)
        EXPECT_TRUE(IsZero(file[(size_t)k])) << k;

    // Del All over five records: five zeroed records, not an empty file.
    WriteMarks(path, std::vector<BookmarkRecord>(5, Mark(7, "same", vid)));
    ASSERT_TRUE(ReadBookmarks(path, shown));
    EXPECT_TRUE(DeleteAllBookmarksInFile(path, shown, fresh));
    file = FileRecords(path);
    ASSERT_EQ(file.size(), 5u);
    for (const BookmarkRecord& r : file)
        EXPECT_TRUE(IsZero(r));

    // An empty file stays empty; a missing one is not made longer either, and reads as nothing.
    WriteMarks(path, {});
    shown[0] = Mark(1, "ghost", vid);
    EXPECT_TRUE(WriteBookmarks(path, shown));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    std::filesystem::remove(path);
    BookmarkTable untouched = shown;
    EXPECT_FALSE(ReadBookmarks(path, untouched));
    EXPECT_STREQ(untouched[0].m_szTitle, "ghost") << "a missing file leaves the records as they were";
}

TEST(BookmarkList, StaleBookmarksGoButNotWithTheirFolderAndNamesStayInsideIt)
{
    TempRoot root;
    std::ofstream(root.download() + "kept.vid") << "v";
    std::filesystem::create_directories(root.root() + "/outside");
    std::ofstream(root.root() + "/outside/y.vid") << "v";
    BookmarkTable table{};
    table[0] = Mark(1, "gone", "C:\\zr\\Download\\gone.vid");
    table[1] = Mark(2, "kept", "C:\\zr\\Download\\kept.vid");
    table[2] = Mark(3, "gone too", root.download() + "missing.vid");
    table[3] = Mark(4, "escapes", "../outside/y.vid");   // only "y.vid" is looked for, in the folder
    table[4] = Mark(5, "dots", "/a/b/..");             // a refused name: never joined to the folder
    table[5] = Mark(6, "kept too", root.download() + "kept.vid");

    BookmarkTable copy = table;
    EXPECT_FALSE(RemoveStaleBookmarks(copy, root.root() + "/NoDownload/")) << "a missing folder removes nothing";
    EXPECT_EQ(std::memcmp(&copy, &table, sizeof table), 0);

    ASSERT_TRUE(RemoveStaleBookmarks(table, root.download()));
    const char* left[3] = {"kept", "dots", "kept too"};
    for (int k = 0; k < 3; ++k)
        EXPECT_STREQ(table[(size_t)k].m_szTitle, left[k]);
    for (int k = 3; k < BOOKMARK_MAX; ++k)
        EXPECT_TRUE(IsZero(table[(size_t)k])) << k;

    struct NameCase
    {
        const char* file;
        const char* name;
        const char* set;
    } cases[] = {
        {"C:\\zr\\Download\\day one.vid", "day one.vid", "day one"},
        {"/home/u/zr/Download/a_001.vid", "a_001.vid", "a_001"},
        {"plain.vid", "plain.vid", "plain"},
        {"mixed/dir\\x.vid", "x.vid", "x"},
        {"..", "", ""},
        {"dir\\.", "", ""},
        {"dir/", "", ""},
        {".vid", ".vid", ""},
        {"", "", ""},
    };
    for (const NameCase& c : cases)
    {
        const BookmarkRecord r = Mark(1, "t", c.file);
        EXPECT_EQ(BookmarkFileName(r), c.name) << c.file;
        EXPECT_EQ(BookmarkSetName(r), c.set) << c.file;
    }
}

// A bookmark goes into the bookmark file of the root whose Download folder holds its recording, when that
// root has a Log folder; otherwise, and for a path that is no recording of a Download folder, into the
// storage root's.
TEST(BookmarkList, ABookmarkBelongsToTheRootOfItsRecording)
{
    TempRoot current;
    TempRoot old;
    LogFolder(old);
    TempRoot withoutLog;
    const std::string& now = current.root();
    const struct
    {
        std::string vid;
        std::string root;
    } cases[] = {
        {current.download() + "a.vid", now},
        {old.download() + "a.vid", old.root()},
        {withoutLog.download() + "a.vid", now},
        {old.root() + "/Saved/a.vid", now},
        {old.root() + "/NotDownload/a.vid", now},
        {"a.vid", now},
        {"", now},
        {"/Download/a.vid", now},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BookmarkRootOf(c.vid, now), c.root) << c.vid;
}

TEST(BookmarkList, TimesFollowTheDateFormatAndDamagedFilesReadWithinTheirFields)
{
    const DWORD t = At(2008, 12, 31, 23, 59, 59);
    EXPECT_EQ(BookmarkTimeText(t, 0), "2008-12-31  23:59:59");
    EXPECT_EQ(BookmarkTimeText(t, 1), "12-31-2008  23:59:59");
    EXPECT_EQ(BookmarkTimeText(t, 2), "31-12-2008  23:59:59");
    EXPECT_EQ(BookmarkTimeText(t, 3), "");
    EXPECT_EQ(BookmarkTimeText(0x90000000u, 0), "1970-01-01  00:00:00");

    // A file of records without terminating zeros and a torn last record: whole records only, texts cut
    // inside their fields; more than 64 records give 64.
    TempRoot root;
    const std::string path = LogFolder(root) + "BookMarkInfo.log";
    std::vector<uint8_t> bytes(BOOKMARK_RECORD_SIZE * 70 + 100, 'A');
    for (size_t k = 0; k < 70; ++k)
        bytes[k * BOOKMARK_RECORD_SIZE] = 1;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    BookmarkTable table{};
    ASSERT_TRUE(ReadBookmarks(path, table));
    for (const BookmarkRecord& r : table)
    {
        EXPECT_EQ(r.m_bUsed, 1);
        EXPECT_EQ(strnlen(r.m_szTitle, BOOKMARK_TEXT), BOOKMARK_TEXT - 1);
        EXPECT_EQ(BookmarkFileName(r).size(), BOOKMARK_TEXT - 1);
    }
}

// ---- the view over downloaded sets and bookmarks added while they played ---------------------------------

namespace
{

constexpr int kFps = 5;
const uint32_t T0 = At(2026, 6, 3, 10);
const uint32_t T1 = T0 + 7200;

const DownloadedSets& Sets()
{
    static const DownloadedSets sets(kFps, {Seg(T0, T0 + 59, 0x3, 0x01), Seg(T1, T1 + 59, 0x1, 0x01)},
                                     {{T0, T0 + 59, "morning"}, {T1, T1 + 59, "noon"}});
    return sets;
}

class LocalBookmarkViewTest : public LocalViewTest
{
protected:
    std::string path;
    CDvrConnection* conn = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Sets().ok);
        SetUpRoot(Sets().root.root());
        std::filesystem::create_directories(Sets().root.root() + "/Log");
        path = BookmarkFilePath(Sets().root.root());
        std::filesystem::remove(path);
    }
    void TearDown() override
    {
        LocalViewTest::TearDown();
        if (conn != nullptr)
        {
            conn->DestroyWindow();
            delete conn;
        }
        std::filesystem::remove(path);
    }
    // Plays the set from its start the way the file list does, then adds a bookmark as the sub toolbar
    // does once the picture has reached tAt: the shown time and the .vid of the entry playing.
    void AddBookmarkWhilePlaying(const char* set, DWORD tFrom, DWORD tAt, const char* title)
    {
        LocalPlayRequest request{};
        std::strcpy(request.m_szName, set);
        request.m_tStart = tFrom;
        if (frame == nullptr)
            OpenFrame();
        frame->SendMessage(WM_LOCAL_PLAY, reinterpret_cast<WPARAM>(&request), 0);
        ASSERT_TRUE(WaitShownBetween(tAt, tAt + 20));
        const PlayListEntry* pEntry = video->m_pPlayListHead.load();
        ASSERT_NE(pEntry, nullptr);
        const DWORD t = (DWORD)main.GetPlayClockTime(VIEW_LOCAL_PLAY);
        ASSERT_GE(AddBookmark(path, MakeBookmark(t, title, pEntry->m_szVidPath)), 0);
        CloseFrame();
    }
    CLocalBookmarkDlg* OpenBookmarks()
    {
        OpenFrame();
        frame->m_pSearchMenu->Choose(LOCAL_ENTRY_BOOKMARK);
        return frame->m_pBookmarkView;
    }
    static std::vector<std::string> Column(CListCtrl& list, int nColumn)
    {
        std::vector<std::string> out;
        for (int r = 0; r < list.GetItemCount(); ++r)
            out.push_back((LPCSTR)list.GetItemText(r, nColumn));
        return out;
    }
    // The frame runs hidden: a button counts as shown by its own style.
    static bool Shown(CWnd& wnd) { return (wnd.GetStyle() & WS_VISIBLE) != 0; }
};

} // namespace

TEST_F(LocalBookmarkViewTest, TheListShowsAndEditsWhatTheFileHolds)
{
    AddBookmarkWhilePlaying("morning", T0, T0 + 3, "first");
    AddBookmarkWhilePlaying("noon", T1, T1 + 2, "second");
    main.StopLocalPlayer(FALSE);
    const std::vector<BookmarkRecord> marks = FileRecords(path);
    ASSERT_EQ(marks.size(), 2u);

    CLocalBookmarkDlg* pView = OpenBookmarks();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(Column(pView->m_list, 0), (std::vector<std::string>{BookmarkTimeText(marks[0].m_tTime, 0),
                                                                   BookmarkTimeText(marks[1].m_tTime, 0)}));
    EXPECT_EQ(Column(pView->m_list, 1), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(pView->m_nSelected, -1);
    EXPECT_EQ(pView->m_btnDelete.m_nState, SKIN_DISABLED);
    EXPECT_EQ(pView->m_btnEdit.m_nState, SKIN_DISABLED);
    EXPECT_EQ(pView->m_btnPlay.m_nState, SKIN_DISABLED);
    EXPECT_NE(pView->m_btnDelAll.m_nState, SKIN_DISABLED);
    EXPECT_FALSE(Shown(pView->m_btnSave));
    EXPECT_FALSE(pView->m_editTitle.IsWindowEnabled());

    // Edit then Save: the title goes into the file and the row.
    pView->SelectRow(1);
    EXPECT_EQ(pView->m_nSelected, 1);
    EXPECT_NE(pView->m_btnEdit.m_nState, SKIN_DISABLED);
    EXPECT_NE(pView->m_btnPlay.m_nState, SKIN_DISABLED);
    pView->OnEdit();
    EXPECT_TRUE(pView->m_editTitle.IsWindowEnabled());
    EXPECT_TRUE(Shown(pView->m_btnSave));
    EXPECT_FALSE(Shown(pView->m_btnEdit));
    CString text;
    pView->m_editTitle.GetWindowText(text);
    EXPECT_STREQ((LPCSTR)text, "second");
    pView->m_editTitle.SetWindowText("noon walk");
    pView->OnSave();
    EXPECT_EQ(Column(pView->m_list, 1)[1], "noon walk");
    EXPECT_STREQ(FileRecords(path)[1].m_szTitle, "noon walk");
    EXPECT_FALSE(Shown(pView->m_btnSave));
    EXPECT_TRUE(Shown(pView->m_btnEdit));

    // Another row while editing drops the edit without saving.
    pView->OnEdit();
    pView->m_editTitle.SetWindowText("never saved");
    pView->SelectRow(0);
    EXPECT_FALSE(pView->m_editTitle.IsWindowEnabled());
    EXPECT_TRUE(Shown(pView->m_btnEdit));
    EXPECT_STREQ(FileRecords(path)[1].m_szTitle, "noon walk");

    // Delete the first: the file keeps two records (the second and a zeroed one), the selection stays on
    // row 0; deleting the last empties the list and disables the row buttons.
    pView->OnDelete();
    std::vector<BookmarkRecord> file = FileRecords(path);
    ASSERT_EQ(file.size(), 2u);
    EXPECT_STREQ(file[0].m_szTitle, "noon walk");
    EXPECT_TRUE(IsZero(file[1]));
    EXPECT_EQ(Column(pView->m_list, 1), (std::vector<std::string>{"noon walk"}));
    EXPECT_EQ(pView->m_nSelected, 0);
    EXPECT_NE(pView->m_btnDelete.m_nState, SKIN_DISABLED);
    pView->OnDelete();
    EXPECT_EQ(pView->m_list.GetItemCount(), 0);
    EXPECT_EQ(pView->m_nSelected, -1);
    EXPECT_EQ(pView->m_btnDelete.m_nState, SKIN_DISABLED);
    EXPECT_EQ(pView->m_btnPlay.m_nState, SKIN_DISABLED);
    EXPECT_EQ(FileRecords(path).size(), 2u);

    // Del All with a bookmark added meanwhile by the sub toolbar: what was shown goes, the new one stays
    // and is listed.
    WriteMarks(path, marks);
    CloseFrame();
    pView = OpenBookmarks();
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(pView->m_list.GetItemCount(), 2);
    ASSERT_EQ(AddBookmark(path, Mark(marks[0].m_tTime, "meanwhile", marks[0].m_szFile)), 2);
    pView->OnDelAll();
    file = FileRecords(path);
    ASSERT_EQ(file.size(), 3u);
    EXPECT_STREQ(file[0].m_szTitle, "meanwhile");
    EXPECT_TRUE(IsZero(file[1]) && IsZero(file[2]));
    EXPECT_EQ(Column(pView->m_list, 1), (std::vector<std::string>{"meanwhile"}));
    EXPECT_EQ(pView->m_btnDelete.m_nState, SKIN_DISABLED);
}

TEST_F(LocalBookmarkViewTest, PlayStartsThePlayerAtTheBookmarkOrMovesItThere)
{
    AddBookmarkWhilePlaying("noon", T1 + 28, T1 + 30, "noon");
    AddBookmarkWhilePlaying("morning", T0 + 38, T0 + 40, "morning");
    main.StopLocalPlayer(FALSE);
    const std::vector<BookmarkRecord> marks = FileRecords(path);
    ASSERT_EQ(marks.size(), 2u);
    // A bookmark whose set is gone is dropped from the file at opening.
    const BookmarkRecord gone = Mark(T0, "gone", Sets().root.download() + "deleted.vid");
    ASSERT_EQ(AddBookmark(path, gone), 2);

    CLocalBookmarkDlg* pView = OpenBookmarks();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(Column(pView->m_list, 1), (std::vector<std::string>{"noon", "morning"}));
    ASSERT_EQ(FileRecords(path).size(), 3u);
    EXPECT_TRUE(IsZero(FileRecords(path)[2]));

    // No player: Play asks the frame for one at the bookmark's time and closes the frame.
    video->m_bEventPlay = 1;
    video->m_nPlayKey = 4;
    pView->SelectRow(1);
    pView->OnPlay();
    ASSERT_TRUE(WaitShownBetween(marks[1].m_tTime, marks[1].m_tTime + 5));
    EXPECT_EQ(video->m_bEventPlay, 0);
    EXPECT_EQ(video->m_nPlayKey, 0u);
    EXPECT_EQ(main.resume.m_bValid, 1);
    EXPECT_EQ(main.resume.m_nSourceView, LOCAL_RESUME_BOOKMARKS);
    EXPECT_EQ(main.resume.m_nRow, 1);
    EXPECT_EQ(frame->m_pBookmarkView, nullptr) << "the frame's play request closed the view";

    // The next frame reopens the row; Play of the other bookmark moves the running player.
    CloseFrame();
    pView = OpenBookmarks();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->m_nSelected, 1);
    EXPECT_EQ(pView->m_list.GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), (UINT)(LVIS_SELECTED | LVIS_FOCUSED));
    const unsigned nSerial = main.m_nPlayerSerial.load();
    const int nStops = main.stops;
    pView->SelectRow(0);
    pView->OnPlay();
    ASSERT_TRUE(WaitShownBetween(marks[0].m_tTime, marks[0].m_tTime + 5));
    EXPECT_EQ(main.m_nPlayerSerial.load(), nSerial);
    EXPECT_EQ(main.stops, nStops);
    EXPECT_EQ(main.resume.m_nRow, 0);
}

TEST_F(LocalBookmarkViewTest, NothingPlaysWhileTheRecorderPlaysBackAndDamagedFilesOpen)
{
    // A damaged file: a free record between used ones, texts without zeros, a name that climbs out and a
    // torn tail. The view lists the used records and plays nothing it cannot name.
    std::vector<BookmarkRecord> marks(3);
    marks[0] = Mark(T0 + 5, "", Sets().root.download() + "morning.vid");
    std::memset(marks[0].m_szTitle, 'T', BOOKMARK_TEXT);
    marks[2] = Mark(T1 + 5, "dots", "/x/..");
    WriteMarks(path, marks);
    std::ofstream(path, std::ios::binary | std::ios::app) << "torn";

    conn = new CDvrConnection(nullptr, nullptr);
    main.m_pConnection = conn;
    conn->m_bHello = 1;
    conn->m_bPlayOn = 1;
    CLocalBookmarkDlg* pView = OpenBookmarks();
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(pView->m_list.GetItemCount(), 2);
    EXPECT_EQ(Column(pView->m_list, 1)[1], "dots");
    EXPECT_EQ(Column(pView->m_list, 1)[0].size(), (size_t)LOCAL_LIST_TEXT_MAX);
    pView->SelectRow(0);
    EXPECT_EQ(pView->m_btnPlay.m_nState, SKIN_DISABLED);
    pView->OnPlay();
    zrtest::PumpUntil([] { return true; });
    EXPECT_EQ(main.resume.m_bValid, 0);
    EXPECT_EQ(frame->m_pBookmarkView, pView);
    EXPECT_EQ(main.m_pLocalPlayer, nullptr);

    // Without the recorder's playback the nameless bookmark plays nothing but still ends the frame.
    conn->m_bPlayOn = 0;
    pView->SelectRow(1);
    pView->OnPlay();
    EXPECT_EQ(main.resume.m_bValid, 1);
    EXPECT_EQ(main.resume.m_nRow, 1);
    zrtest::PumpUntil([] { return true; });
    EXPECT_EQ(main.m_pLocalPlayer, nullptr);
    main.m_pConnection = nullptr;
}
