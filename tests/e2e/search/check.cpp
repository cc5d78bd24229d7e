// zr_search_check: the checks of the remote search's end-to-end test (search_test.sh), each a sub-command.
// Places are screen coordinates of a screenshot; LEFT TOP is the origin of the search frame's view area.
//
//   zr_search_check calendar SHOT.png LEFT TOP FIRST-WEEKDAY DAYS MODULE
//       The month calendar's day cells (FIRST-WEEKDAY 0 = Sunday, DAYS in the month), each compared with the
//       frames of the day cell strip of the resource module: "marked D ..." (the marked look), "plain D ..."
//       and "unknown D ..." (neither).
//   zr_search_check daybars SHOT.png LEFT TOP MODULE CATALOG DAY-START
//       The day view's time bars of the 16 channel rows against the recordings of the simulator's catalogue
//       (its --print-catalog lines in CATALOG) on the day that starts at DAY-START (recorder seconds): every
//       segment of a channel shows as a bar of its kind's colour where it lies on the whole-day axis, and no
//       bar shows where nothing was recorded. Prints what it sees per row; exit code 0 when all agree.
//   zr_search_check rows SHOT.png LEFT TOP WIDTH HEIGHT
//       The lines of text in that rectangle (a list): "rows N" and the top of each ("tops Y ...").
//   zr_search_check columns SHOT.png LEFT TOP WIDTH HEIGHT
//       The grid lines between a list's columns in that rectangle: "columns X ..." (from LEFT), each a pixel
//       column of one colour, other than the list's own, over nine tenths of the height.
//   zr_search_check progress SHOT.png LEFT TOP MODULE
//       The download progress bar whose window lies at (LEFT, TOP): "fill N", the columns of its bar that
//       show the fill bitmap's colours.
//   zr_search_check fileset FOLDER
//       The local file sets of a Download folder as the local lists scan them, each read and checked by the
//       set reader: "set first T last T closed 0|1 segments N entries N vid BYTES aud BYTES name NAME" (the name
//       last: it may hold blanks).
//   zr_search_check string ID MODULE
//       The text of string ID of the resource module.
#include "../check_common.h"
#include "FileSet.h"
#include "LocalSetScan.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using e2e::LoadShot;
using e2e::Luma;
using e2e::ModuleBitmap;
using e2e::ToInts;
using e2e::ToLong;

int Usage()
{
    std::fprintf(stderr, "usage: zr_search_check calendar SHOT.png LEFT TOP FIRST-WEEKDAY DAYS MODULE\n"
                         "       zr_search_check daybars SHOT.png LEFT TOP MODULE CATALOG DAY-START\n"
                         "       zr_search_check rows SHOT.png LEFT TOP WIDTH HEIGHT\n"
                         "       zr_search_check columns SHOT.png LEFT TOP WIDTH HEIGHT\n"
                         "       zr_search_check progress SHOT.png LEFT TOP MODULE\n"
                         "       zr_search_check fileset FOLDER\n"
                         "       zr_search_check string ID MODULE\n");
    return 2;
}

HMODULE LoadModule(const char* path)
{
    HMODULE hModule = zr::LoadResourceModuleFromPath(path);
    if (hModule == nullptr)
        std::fprintf(stderr, "cannot read the resource module %s\n", path);
    return hModule;
}

bool SameRgb(QRgb a, QRgb b)
{
    return (a & 0xFFFFFF) == (b & 0xFFFFFF);
}

// ---- calendar ---------------------------------------------------------------------------------------------

// The day cells: 52 x 25 at (4 + 57 column, 107 + 30 row) of the view, a week a row from Sunday; the cell
// strip's frame 0 is the plain look, frame 1 the marked one. The three columns along a cell's left edge carry
// no caption, so they show the frame alone.
constexpr UINT kDayStrip = 1753;
constexpr int kDayW = 52, kDayH = 25;

int Calendar(const char* path, int left, int top, int firstWeekday, int days, const char* pszModule)
{
    const QImage shot = LoadShot(path);
    HMODULE hModule = LoadModule(pszModule);
    const QImage strip = hModule != nullptr ? ModuleBitmap(hModule, kDayStrip) : QImage();
    if (shot.isNull() || strip.width() < 2 * kDayW || strip.height() < kDayH || firstWeekday < 0 ||
        firstWeekday > 6 || days < 28 || days > 31)
        return 1;
    std::string marked, plain, unknown;
    for (int d = 0; d < days; ++d)
    {
        const int c = firstWeekday + d;
        const int x0 = left + 4 + 57 * (c % 7), y0 = top + 107 + 30 * (c / 7);
        if (x0 < 0 || y0 < 0 || x0 + kDayW > shot.width() || y0 + kDayH > shot.height())
            return 1;
        bool bLooks[2] = {true, true};
        for (int f = 0; f < 2; ++f)
            for (int y = 0; y < kDayH && bLooks[f]; ++y)
                for (int x = 0; x < 3 && bLooks[f]; ++x)
                    bLooks[f] = SameRgb(shot.pixel(x0 + x, y0 + y), strip.pixel(kDayW * f + x, y));
        std::string& list = bLooks[1] ? marked : bLooks[0] ? plain : unknown;
        list += " " + std::to_string(d + 1);
    }
    std::printf("marked%s\nplain%s\nunknown%s\n", marked.c_str(), plain.c_str(), unknown.c_str());
    return 0;
}

// ---- day bars ---------------------------------------------------------------------------------------------

// The bar area: columns from x 113, 300 s each over the whole day; channel row c has its bars from y 76 + 18 c
// to 84 + 18 c. A bar is the kind's swatch (bitmaps 1763 to 1768, one colour each) stretched over it.
constexpr int kBarLeft = 113;
constexpr int kSecPerColumn = 300;
constexpr int kRows = 16;
constexpr int kKinds = 6;

struct Segment
{
    long start, end;
    unsigned channels, kinds;
};

bool ReadCatalog(const char* path, std::vector<Segment>* pSegments)
{
    std::ifstream in(path);
    if (!in)
    {
        std::fprintf(stderr, "cannot read the catalogue %s\n", path);
        return false;
    }
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string word, channels, kinds;
        Segment s{};
        if (words >> word && word == "segment" && words >> s.start >> s.end >> channels >> kinds)
        {
            s.channels = unsigned(std::strtoul(channels.c_str(), nullptr, 16));
            s.kinds = unsigned(std::strtoul(kinds.c_str(), nullptr, 16));
            pSegments->push_back(s);
        }
    }
    return true;
}

int HighestKind(unsigned kinds)
{
    for (int k = kKinds - 1; k >= 0; --k)
        if (kinds & (1u << k))
            return k;
    return -1;
}

int DayBars(const char* path, int left, int top, const char* pszModule, const char* pszCatalog, long dayStart)
{
    const QImage shot = LoadShot(path);
    HMODULE hModule = LoadModule(pszModule);
    std::vector<Segment> segments;
    if (shot.isNull() || hModule == nullptr || !ReadCatalog(pszCatalog, &segments))
        return 1;
    QRgb kindColour[kKinds];
    for (int k = 0; k < kKinds; ++k)
    {
        const QImage swatch = ModuleBitmap(hModule, 1763 + k);
        if (swatch.isNull())
            return 1;
        kindColour[k] = swatch.pixel(swatch.width() / 2, swatch.height() / 2);
    }
    const int right = kBarLeft + 86400 / kSecPerColumn;
    if (left < 0 || top < 0 || left + right > shot.width() || top + 84 + 18 * kRows > shot.height())
        return 1;
    bool ok = true;
    for (int c = 0; c < kRows; ++c)
    {
        const int y = top + 80 + 18 * c;
        // What the row shows: the kind of each column, -1 for no bar.
        std::vector<int> seen(size_t(right - kBarLeft), -1);
        for (int x = kBarLeft; x < right; ++x)
            for (int k = 0; k < kKinds; ++k)
                if (SameRgb(shot.pixel(left + x, y), kindColour[k]))
                    seen[size_t(x - kBarLeft)] = k;
        // What the catalogue has on this channel that day, as columns [x0, x1] and a kind.
        std::vector<bool> allowed(seen.size(), false);
        std::string expected;
        for (const Segment& s : segments)
        {
            if ((s.channels & (1u << c)) == 0 || s.end < dayStart || s.start >= dayStart + 86400)
                continue;
            const long from = std::max(s.start, dayStart) - dayStart, to = std::min(s.end, dayStart + 86399) - dayStart;
            const int x0 = kBarLeft + int(from / kSecPerColumn), x1 = kBarLeft + int(to / kSecPerColumn);
            const int kind = HighestKind(s.kinds);
            for (int x = std::max(kBarLeft, x0 - 1); x <= std::min(right - 1, x1 + 1); ++x)
                allowed[size_t(x - kBarLeft)] = true;
            // The middle of the bar (or a column beside it, where a time line crosses) shows the kind.
            const int mid = (x0 + x1) / 2;
            bool bShown = false;
            for (int x = std::max(kBarLeft, mid - 1); x <= std::min(right - 1, mid + 1); ++x)
                bShown = bShown || seen[size_t(x - kBarLeft)] == kind;
            char text[96];
            std::snprintf(text, sizeof text, " %ld-%ld:kind%d%s", from, to, kind, bShown ? "" : "(missing)");
            expected += text;
            ok = ok && bShown;
        }
        std::string shown;
        for (size_t i = 0; i < seen.size();)
        {
            size_t j = i;
            while (j < seen.size() && seen[j] == seen[i])
                ++j;
            if (seen[i] >= 0)
            {
                bool bInside = true;
                for (size_t k = i; k < j; ++k)
                    bInside = bInside && allowed[k];
                char text[64];
                std::snprintf(text, sizeof text, " x%zu-%zu:kind%d%s", i + kBarLeft, j - 1 + kBarLeft, seen[i],
                              bInside ? "" : "(not recorded)");
                shown += text;
                ok = ok && bInside;
            }
            i = j;
        }
        std::printf("CH%02d expected:%s\n     shown:%s\n", c + 1, expected.empty() ? " none" : expected.c_str(),
                    shown.empty() ? " none" : shown.c_str());
    }
    return ok ? 0 : 1;
}

// ---- rows -------------------------------------------------------------------------------------------------

// Lines of dark text on the list's light rows: pixel rows with a few dark pixels, grouped. A line is at
// least 5 pixel rows high.
int Rows(const char* path, int left, int top, int w, int h)
{
    const QImage shot = LoadShot(path);
    if (shot.isNull() || left < 0 || top < 0 || w <= 0 || h <= 0 || left + w > shot.width() ||
        top + h > shot.height())
        return 1;
    std::vector<int> tops;
    int run = 0;
    for (int y = top; y < top + h; ++y)
    {
        int dark = 0;
        for (int x = left; x < left + w; ++x)
            dark += Luma(shot.pixel(x, y)) < 110 ? 1 : 0;
        const bool bText = dark >= 2 && dark * 2 < w; // not a rule across the whole list
        if (bText)
            ++run;
        if ((!bText || y == top + h - 1) && run > 0)
        {
            if (run >= 5)
                tops.push_back(y - run);
            run = 0;
        }
    }
    std::printf("rows %zu\ntops", tops.size());
    for (int t : tops)
        std::printf(" %d", t);
    std::printf("\n");
    return 0;
}

// ---- columns ----------------------------------------------------------------------------------------------

// The colour that most pixels of a set have, and how many have it.
std::pair<QRgb, int> Commonest(const std::vector<QRgb>& pixels)
{
    std::vector<QRgb> sorted = pixels;
    std::sort(sorted.begin(), sorted.end());
    std::pair<QRgb, int> best{0, 0};
    for (size_t i = 0; i < sorted.size();)
    {
        size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        if (int(j - i) > best.second)
            best = {sorted[i], int(j - i)};
        i = j;
    }
    return best;
}

int Columns(const char* path, int left, int top, int w, int h)
{
    const QImage shot = LoadShot(path);
    if (shot.isNull() || left < 0 || top < 0 || w <= 0 || h <= 0 || left + w > shot.width() ||
        top + h > shot.height())
        return 1;
    std::vector<QRgb> all;
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x)
            all.push_back(shot.pixel(x, y) & 0xFFFFFF);
    const QRgb background = Commonest(all).first;
    std::printf("columns");
    for (int x = left; x < left + w; ++x)
    {
        std::vector<QRgb> column;
        for (int y = top; y < top + h; ++y)
            column.push_back(shot.pixel(x, y) & 0xFFFFFF);
        const auto [colour, count] = Commonest(column);
        if (colour != background && count * 10 >= h * 9)
            std::printf(" %d", x - left);
    }
    std::printf("\n");
    return 0;
}

// ---- progress ---------------------------------------------------------------------------------------------

// The bar lies at (20, 11) of the window, 280 wide; the fill is bitmap 1636 stretched along it.
int Progress(const char* path, int left, int top, const char* pszModule)
{
    const QImage shot = LoadShot(path);
    HMODULE hModule = LoadModule(pszModule);
    const QImage fill = hModule != nullptr ? ModuleBitmap(hModule, 1636) : QImage();
    if (shot.isNull() || fill.isNull() || left < 0 || top < 0 || left + 300 > shot.width() ||
        top + 40 > shot.height())
        return 1;
    const int y = fill.height() / 2;
    std::vector<QRgb> colours;
    for (int x = 0; x < fill.width(); ++x)
        colours.push_back(fill.pixel(x, y) & 0xFFFFFF);
    int n = 0;
    for (int x = 20; x < 300; ++x)
    {
        const QRgb c = shot.pixel(left + x, top + 11 + y) & 0xFFFFFF;
        n += std::find(colours.begin(), colours.end(), c) != colours.end() ? 1 : 0;
    }
    std::printf("fill %d\n", n);
    return 0;
}

// ---- file sets --------------------------------------------------------------------------------------------

int FileSets(const char* pszFolder)
{
    std::string folder = pszFolder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    const std::vector<LocalSetSummary> sets = ScanLocalSets(folder);
    for (const LocalSetSummary& set : sets)
    {
        FileSetInfo info;
        const std::string idx = folder + set.name + ".idx";
        if (!ReadFileSet(idx.c_str(), &info))
        {
            std::printf("set unreadable name %s\n", set.name.c_str());
            continue;
        }
        std::printf("set first %u last %u closed %d segments %zu entries %zu vid %llu aud %llu name %s\n",
                    unsigned(set.tFirst), unsigned(set.tLast), info.closed ? 1 : 0, info.slots.size(),
                    info.entries.size(), (unsigned long long)info.vidSize, (unsigned long long)info.audSize,
                    set.name.c_str());
    }
    std::printf("sets %zu\n", sets.size());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    int v[4];
    if (command == "calendar" && argc == 8 && ToInts(argv + 3, 4, v))
        return Calendar(argv[2], v[0], v[1], v[2], v[3], argv[7]);
    if (command == "daybars" && argc == 8 && ToInts(argv + 3, 2, v))
    {
        long dayStart = 0;
        if (!ToLong(argv[7], 0, 0xFFFFFFFFL, &dayStart))
            return Usage();
        return DayBars(argv[2], v[0], v[1], argv[5], argv[6], dayStart);
    }
    if (command == "rows" && argc == 7 && ToInts(argv + 3, 4, v))
        return Rows(argv[2], v[0], v[1], v[2], v[3]);
    if (command == "columns" && argc == 7 && ToInts(argv + 3, 4, v))
        return Columns(argv[2], v[0], v[1], v[2], v[3]);
    if (command == "progress" && argc == 6 && ToInts(argv + 3, 2, v))
        return Progress(argv[2], v[0], v[1], argv[5]);
    if (command == "fileset" && argc == 3)
        return FileSets(argv[2]);
    if (command == "string" && argc == 4 && ToInts(argv + 2, 1, v))
    {
        HMODULE hModule = LoadModule(argv[3]);
        char text[1024] = {};
        if (hModule == nullptr || LoadStringA(hModule, (UINT)v[0], text, (int)sizeof text) <= 0)
            return 1;
        std::printf("%s\n", text);
        return 0;
    }
    return Usage();
}
