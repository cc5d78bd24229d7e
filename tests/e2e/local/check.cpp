// zr_local_check: the checks of the offline end-to-end tests (local_test.sh), each a sub-command. Places come
// from the program's own layout code, so the driver clicks wherever the windows lie.
//
//   zr_local_check layout W H
//       For a main window of W x H: the centre of the buttons the tests press ("button ID X Y": forward 342,
//       pause 343, stop 345, play 347, connect 360, local search 363, local setup 364) and the position
//       slider's rectangle ("slider 420 LEFT TOP RIGHT BOTTOM"), client coordinates.
//   zr_local_check day-button YEAR MONTH DAY
//       The centre of the local calendar's button of that day (MONTH 1..12) in the calendar view: "day X Y".
//   zr_local_check day-x SECOND
//       The column of second SECOND of the day (0..86399) in the local day view over the whole day: "x X".
//   zr_local_check calendar SHOT.png LEFT TOP YEAR MONTH
//       The days of the month that the calendar view at (LEFT, TOP) of the screenshot shows as marked: the
//       buttons whose face differs from that of most days ("marked D1 D2 ...").
//   zr_local_check day-bars SHOT.png LEFT TOP FIRST LAST
//       The channel rows of the day view at (LEFT, TOP) that show a bar over the seconds FIRST..LAST of the
//       day and none well away from them: "bars C1 C2 ..." (channels 1..16).
//   zr_local_check grid SHOT.png LEFT TOP RIGHT BOTTOM N
//       The channel code read in each cell of an N x N split of that rectangle of the screenshot (the video
//       area), in reading order, -1 where none can be read: "channels C1 C2 ...".
//   zr_local_check bookmarks FILE
//       The used records of a bookmark file: "bookmark SLOT TIME TITLE" one a line.
//   zr_local_check add-bookmarks FILE N
//       Adds N bookmarks to a bookmark file as the sub toolbar adds them (titles "mark 1" to "mark N", a
//       minute apart from 2024-03-14 12:00:00), so that the bookmark list holds more rows than it shows.
//   zr_local_check client-log FILE N
//       Writes N records to a client event log as the program writes them (log-ins to 192.0.2.1 as "admin", a
//       minute apart), so that the local search's log holds more rows than it shows.
//   zr_local_check damage FILE.vid SECOND DELTA|=LENGTH
//       Damages a downloaded set as a bad disk or a careless tool might: adds DELTA to the coded length of
//       the first video record of recorder second SECOND, so that the record still ends inside the file but
//       no longer where the next one begins, or gives it the coded length LENGTH (which may reach past the
//       file): "damaged OFFSET" (the record's offset). The record is found through the set's index, so an
//       earlier damaged record does not hide it.
//   zr_local_check text SHOT.png LEFT TOP WIDTH HEIGHT TEXT...
//       Finds each TEXT as the local search's lists draw it (their font and colours, drawn by the program's own
//       drawing layer) in that rectangle of the screenshot: "text X Y TEXT" where it stands, "missing TEXT"
//       otherwise (exit code 1 when any is missing).
#include "../check_common.h"
#include "BookmarkFile.h"
#include "ClientFiles.h"
#include "MainLayout.h"
#include "SearchRules.h"
#include "SkinPaint.h"
#include "afxplatform.h"
#include "afxwin.h"
#include "channel_code.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
using e2e::LoadShot;
using e2e::ToInts;

int Usage()
{
    std::fprintf(stderr, "usage: zr_local_check layout W H\n"
                         "       zr_local_check day-button YEAR MONTH DAY\n"
                         "       zr_local_check day-x SECOND\n"
                         "       zr_local_check calendar SHOT.png LEFT TOP YEAR MONTH\n"
                         "       zr_local_check day-bars SHOT.png LEFT TOP FIRST LAST\n"
                         "       zr_local_check grid SHOT.png LEFT TOP RIGHT BOTTOM N\n"
                         "       zr_local_check bookmarks FILE\n"
                         "       zr_local_check add-bookmarks FILE N\n"
                         "       zr_local_check client-log FILE N\n"
                         "       zr_local_check damage FILE.vid SECOND DELTA|=LENGTH\n"
                         "       zr_local_check text SHOT.png LEFT TOP WIDTH HEIGHT TEXT...\n");
    return 2;
}

QRgb At(const QImage& shot, int x, int y)
{
    return shot.valid(x, y) ? shot.pixel(x, y) & 0xFFFFFF : 0xFFFFFFFF;
}

// ---- places -----------------------------------------------------------------------------------------------

int Layout(int w, int h)
{
    for (int id : {342, 343, 345, 347, 360, 363, 364, IDC_MAIN_POSITION})
    {
        const MainControlSpec* pSpec = FindMainControl(id);
        if (pSpec == nullptr)
        {
            std::fprintf(stderr, "the main window's layout has no control %d\n", id);
            return 1;
        }
        const RECT rc = GetMainControlRect(*pSpec, w, h);
        if (id == IDC_MAIN_POSITION)
            std::printf("slider %d %d %d %d %d\n", id, int(rc.left), int(rc.top), int(rc.right), int(rc.bottom));
        else
            std::printf("button %d %d %d\n", id, int((rc.left + rc.right) / 2), int((rc.top + rc.bottom) / 2));
    }
    return 0;
}

// The local calendar's day buttons: 52 x 25 from (4, 107), 57 apart across the week, 30 down the weeks.
QRect DayButton(int year, int month1, int day)
{
    int first = 0, days = 0;
    GetMonthGeometry(year, month1 - 1, &first, &days);
    if (day < 1 || day > days)
        return QRect();
    const int c = first + day - 1;
    return QRect(4 + 57 * (c % 7), 107 + 30 * (c / 7), 52, 25);
}

int DayButtonCentre(int year, int month1, int day)
{
    const QRect r = DayButton(year, month1, day);
    if (r.isNull())
        return 1;
    std::printf("day %d %d\n", r.center().x(), r.center().y());
    return 0;
}

// ---- the calendar -----------------------------------------------------------------------------------------

// The colour most pixels of the rectangle have.
QRgb Dominant(const QImage& shot, const QRect& r)
{
    std::map<QRgb, int> count;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++count[At(shot, x, y)];
    return std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
}

int Calendar(const char* path, int left, int top, int year, int month1)
{
    const QImage shot = LoadShot(path);
    if (shot.isNull())
        return 1;
    int first = 0, days = 0;
    GetMonthGeometry(year, month1 - 1, &first, &days);
    std::vector<QRgb> face(size_t(days) + 1, 0);
    std::map<QRgb, int> faces;
    for (int d = 1; d <= days; ++d)
    {
        const QRect r = DayButton(year, month1, d).translated(left, top);
        if (!shot.rect().contains(r))
        {
            std::fprintf(stderr, "day %d lies outside the screenshot\n", d);
            return 1;
        }
        face[size_t(d)] = Dominant(shot, r);
        ++faces[face[size_t(d)]];
    }
    const QRgb usual =
        std::max_element(faces.begin(), faces.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    std::printf("marked");
    for (int d = 1; d <= days; ++d)
        if (face[size_t(d)] != usual)
            std::printf(" %d", d);
    std::printf("\n");
    return 0;
}

// ---- the day view -----------------------------------------------------------------------------------------

// The band of channel row c (0..15) in the day view: 8 lines from 76 + 18 c.
constexpr int kRowTop = 76;
constexpr int kRowStep = 18;
constexpr int kRowHeight = 8;

// TRUE when column x of row c differs from the columns dx to either side in most of the band's lines: a bar
// edge or a bar narrower than dx.
bool StandsOut(const QImage& shot, int left, int top, int c, int x, int dx)
{
    int differ = 0;
    for (int y = kRowTop + kRowStep * c + 1; y < kRowTop + kRowStep * c + kRowHeight - 1; ++y)
    {
        const QRgb p = At(shot, left + x, top + y);
        differ += p != At(shot, left + x - dx, top + y) && p != At(shot, left + x + dx, top + y);
    }
    return differ >= kRowHeight - 3;
}

int DayBars(const char* path, int left, int top, int firstSec, int lastSec)
{
    const QImage shot = LoadShot(path);
    if (shot.isNull())
        return 1;
    const DayWindow window;
    const int x0 = window.TimeToX(firstSec), x1 = std::max(window.TimeToX(lastSec), x0 + 1);
    std::printf("bars");
    std::string strays;
    for (int c = 0; c < 16; ++c)
    {
        bool bar = false;
        for (int x = x0; x < x1 && !bar; ++x)
            bar = StandsOut(shot, left, top, c, x, x1 - x0 + 4);
        // Well away from the span (from the bars' left edge to 20 columns before it) the row stays empty.
        bool stray = false;
        for (int x = DAY_BAR_LEFT + 6; x < x0 - 20 && !stray; ++x)
            stray = StandsOut(shot, left, top, c, x, 3);
        if (bar && !stray)
            std::printf(" %d", c + 1);
        if (stray)
            strays += " " + std::to_string(c + 1);
    }
    std::printf("\n");
    if (!strays.empty())
        std::printf("stray marks in rows%s\n", strays.c_str());
    return 0;
}

// ---- pictures ---------------------------------------------------------------------------------------------

int Grid(const char* path, int left, int top, int right, int bottom, int n)
{
    const QImage shot = LoadShot(path);
    const QRect area(left, top, right - left, bottom - top);
    if (shot.isNull() || !shot.rect().contains(area) || n < 1 || n > 4)
        return 1;
    std::printf("channels");
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            // Inside the cell's borders: a few pixels off each edge.
            const QRect cell(left + area.width() * c / n + 3, top + area.height() * r / n + 3,
                             area.width() / n - 6, area.height() / n - 6);
            const int channel = zrsim::ReadChannelCodeWith(cell.width(), cell.height(),
                                                            [&](int x, int y)
                                                            {
                                                                const QRgb p = shot.pixel(cell.left() + x,
                                                                                          cell.top() + y);
                                                                return (29 * qBlue(p) + 150 * qGreen(p) +
                                                                        77 * qRed(p)) >> 8;
                                                            });
            std::printf(" %d", channel);
        }
    std::printf("\n");
    return 0;
}

// ---- bookmarks --------------------------------------------------------------------------------------------

int Bookmarks(const char* path)
{
    const std::vector<BookmarkRecord> records = ReadBookmarkFile(path);
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].m_bUsed == 1)
            std::printf("bookmark %zu %u %s\n", i, unsigned(records[i].m_tTime), records[i].m_szTitle);
    return 0;
}

constexpr DWORD kMarksFrom = 1710417600; // 2024-03-14 12:00:00 UTC

int AddBookmarks(const char* path, int n)
{
    for (int i = 1; i <= n; ++i)
    {
        const std::string title = "mark " + std::to_string(i);
        if (AddBookmark(path, MakeBookmark(kMarksFrom + 60 * DWORD(i), title.c_str(), "")) < 0)
        {
            std::fprintf(stderr, "cannot add bookmark %d to %s\n", i, path);
            return 1;
        }
    }
    return 0;
}

int WriteClientLog(const char* path, int n)
{
    for (int i = 1; i <= n; ++i)
    {
        ClientLogRecord record{};
        record.m_nLength = CLIENT_LOG_RECORD_SIZE;
        record.m_nClass = CLIENT_LOG_CONNECTION;
        record.m_nCode = 1;
        record.m_tTime = kMarksFrom + 60 * DWORD(i);
        std::strcpy(record.m_szText, "192.0.2.1");
        std::strcpy(record.m_szUser, "admin");
        if (!WriteClientLogFile(path, record))
        {
            std::fprintf(stderr, "cannot write record %d to %s\n", i, path);
            return 1;
        }
    }
    return 0;
}

// ---- texts ------------------------------------------------------------------------------------------------

// The text as a list row draws it: the list font (bold Arial, 9 points), the list text colour on the window
// colour, through the program's drawing layer.
QImage DrawListText(const std::string& text)
{
    constexpr COLORREF kListText = RGB(60, 60, 120);
    LOGFONT lf{};
    lf.lfHeight = SkinFontHeight(9);
    lf.lfWeight = 700;
    lf.lfQuality = ANTIALIASED_QUALITY;
    std::strncpy(lf.lfFaceName, "Arial Bold", sizeof(lf.lfFaceName) - 1);
    HFONT hFont = CreateFontIndirect(&lf);
    HDC hdc = CreateCompatibleDC(nullptr);
    HGDIOBJ hOldFont = SelectObject(hdc, hFont);
    SIZE size{};
    GetTextExtentPoint32(hdc, text.c_str(), int(text.size()), &size);
    const int w = std::max<int>(1, size.cx), h = std::max<int>(1, size.cy);
    HBITMAP hbm = CreateBitmap(w, h, 1, 32, nullptr);
    HGDIOBJ hOldBitmap = SelectObject(hdc, hbm);
    const RECT rc{0, 0, w, h};
    HBRUSH hBack = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(hdc, &rc, hBack);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, kListText);
    TextOut(hdc, 0, 0, text.c_str(), int(text.size()));
    SelectObject(hdc, hOldBitmap);
    SelectObject(hdc, hOldFont);
    const QImage image = e2e::BitmapImage(hdc, hbm, w, h);
    DeleteDC(hdc);
    DeleteObject(hbm);
    DeleteObject(hFont);
    DeleteObject(hBack);
    return image;
}

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24 &&
           std::abs(qBlue(a) - qBlue(b)) <= 24;
}

// Where the drawn text stands in the area: every ink pixel of it (one that differs from its background) in
// place, and nearly every other pixel; false when nowhere.
bool FindText(const QImage& shot, const QRect& area, const QImage& text, QPoint* pAt)
{
    const QRgb back = text.pixel(0, 0) & 0xFFFFFF;
    std::vector<QPoint> ink, blank;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            ((text.pixel(x, y) & 0xFFFFFF) != back ? ink : blank).push_back(QPoint(x, y));
    if (ink.empty())
        return false;
    for (int y = area.top(); y + text.height() <= area.bottom() + 1; ++y)
        for (int x = area.left(); x + text.width() <= area.right() + 1; ++x)
        {
            size_t missed = 0;
            for (const QPoint& p : ink)
                if (!Near(shot.pixel(x + p.x(), y + p.y()), text.pixel(p)) && ++missed > ink.size() / 20)
                    break;
            if (missed > ink.size() / 20)
                continue;
            size_t stray = 0;
            for (const QPoint& p : blank)
                stray += !Near(shot.pixel(x + p.x(), y + p.y()), back);
            if (stray <= blank.size() / 20)
            {
                *pAt = QPoint(x, y);
                return true;
            }
        }
    return false;
}

int Texts(int argc, char** argv, const char* path, int left, int top, int w, int h, int nTexts, char** texts)
{
    const QImage shot = LoadShot(path);
    const QRect area(left, top, w, h);
    if (shot.isNull() || !shot.rect().contains(area))
        return 1;
    PlatformStartup(argc, argv, PlatformMode::Offscreen);
    bool all = true;
    for (int i = 0; i < nTexts; ++i)
    {
        QPoint at;
        if (FindText(shot, area, DrawListText(texts[i]), &at))
            std::printf("text %d %d %s\n", at.x(), at.y(), texts[i]);
        else
        {
            std::printf("missing %s\n", texts[i]);
            all = false;
        }
    }
    PlatformShutdown();
    return all ? 0 : 1;
}
// ---- a damaged set ----------------------------------------------------------------------------------------

uint32_t Le32(const std::vector<unsigned char>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

bool ReadWhole(const std::string& path, std::vector<unsigned char>* pBytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    unsigned char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        pBytes->insert(pBytes->end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}

// The offset of the first video record of a recorder second: the first index entry (after the 262,336 bytes
// of header, summary and slots; the 64-byte trailer left out) whose record carries that time. 0: none.
size_t FirstRecordOf(const std::vector<unsigned char>& idx, const std::vector<unsigned char>& vid,
                     uint32_t second)
{
    const size_t entries = 262336, end = vid.size() >= 128 ? vid.size() - 64 : 0;
    for (size_t at = entries; idx.size() >= entries + 64 && at + 8 <= idx.size() - 64; at += 8)
    {
        const size_t record = Le32(idx, at);
        if (record >= 64 && record + 192 <= end && Le32(vid, record + 24) == second)
            return record;
    }
    return 0;
}

int Damage(const char* path, long second, long value, bool bLength)
{
    std::vector<unsigned char> vid, idx;
    std::string idxPath = path;
    if (idxPath.size() < 3 || !ReadWhole(path, &vid) ||
        !ReadWhole(idxPath.replace(idxPath.size() - 3, 3, "idx"), &idx))
    {
        std::fprintf(stderr, "cannot read %s and its index\n", path);
        return 1;
    }
    const size_t at = FirstRecordOf(idx, vid, uint32_t(second));
    if (at == 0)
    {
        std::fprintf(stderr, "the index holds no record of second %ld\n", second);
        return 1;
    }
    const uint32_t length = bLength ? uint32_t(value) : Le32(vid, at + 28) + uint32_t(value);
    if (!bLength && at + 192 + length > vid.size() - 64)
    {
        std::fprintf(stderr, "the record at %zu would end past the records\n", at);
        return 1;
    }
    std::FILE* f = std::fopen(path, "r+b");
    const unsigned char le[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                                 uint8_t(length >> 24)};
    int rc =
        f != nullptr && std::fseek(f, long(at + 28), SEEK_SET) == 0 && std::fwrite(le, 1, 4, f) == 4 ? 0 : 1;
    if (f != nullptr && std::fclose(f) != 0)
        rc = 1;
    if (rc == 0)
        std::printf("damaged %zu\n", at);
    return rc;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    int v[5];
    if (command == "layout" && argc == 4 && ToInts(argv + 2, 2, v))
        return Layout(v[0], v[1]);
    if (command == "day-button" && argc == 5 && ToInts(argv + 2, 3, v))
        return DayButtonCentre(v[0], v[1], v[2]);
    if (command == "day-x" && argc == 3 && ToInts(argv + 2, 1, v))
    {
        std::printf("x %d\n", DayWindow().TimeToX(v[0]));
        return 0;
    }
    if (command == "calendar" && argc == 7 && ToInts(argv + 3, 4, v))
        return Calendar(argv[2], v[0], v[1], v[2], v[3]);
    if (command == "day-bars" && argc == 7 && ToInts(argv + 3, 4, v))
        return DayBars(argv[2], v[0], v[1], v[2], v[3]);
    if (command == "grid" && argc == 8 && ToInts(argv + 3, 5, v))
        return Grid(argv[2], v[0], v[1], v[2], v[3], v[4]);
    if (command == "bookmarks" && argc == 3)
        return Bookmarks(argv[2]);
    long count = 0;
    if ((command == "add-bookmarks" || command == "client-log") && argc == 4 &&
        e2e::ToLong(argv[3], 1, BOOKMARK_MAX, &count))
        return command == "add-bookmarks" ? AddBookmarks(argv[2], int(count))
                                          : WriteClientLog(argv[2], int(count));
    long second = 0, value = 0;
    if (command == "damage" && argc == 5 && e2e::ToLong(argv[3], 0, 0x7FFFFFFF, &second))
    {
        const bool bLength = argv[4][0] == '=';
        if (bLength ? e2e::ToLong(argv[4] + 1, 0, 0x7FFFFFFF, &value)
                    : e2e::ToLong(argv[4], 1, 1 << 24, &value))
            return Damage(argv[2], second, value, bLength);
    }
    if (command == "text" && argc >= 8 && ToInts(argv + 3, 4, v))
    {
        int platformArgc = 1;
        return Texts(platformArgc, argv, argv[2], v[0], v[1], v[2], v[3], argc - 7, argv + 7);
    }
    return Usage();
}
