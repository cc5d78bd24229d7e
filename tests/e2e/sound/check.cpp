// zr_sound_check: the checks of the sound end-to-end test (sound_test.sh), each a sub-command. Sound files
// are 8 kHz 16-bit little-endian mono PCM without a header, as the program plays and captures it; a time in
// them is seconds from the file's first sample.
//
//   zr_sound_check layout W H
//       For a main window of W x H, client coordinates of the sound controls: "button ID X Y" (the centre)
//       for Sound 366, SelAudio 368, Mike 376 and Audio 379, and "slider 421 LEFT TOP RIGHT BOTTOM".
//   zr_sound_check button SHOT.png LEFT TOP ID MODULE
//       The frame of its bitmap strip that button ID of the main window shows, the window's client area at
//       (LEFT, TOP) of the screenshot and W x H as the shot's: "frame N", -1 when none matches.
//   zr_sound_check bursts OUT.raw SECONDS HZ ON_MS OFF_MS
//       Writes a tone of HZ in bursts (ON_MS of tone, OFF_MS of silence, from a burst's start) for SECONDS.
//   zr_sound_check runs FILE [FROM [TO]]
//       What the file holds from FROM to TO, as runs of 20 ms steps: "tone HZ START END", "silence START END"
//       or "noise START END" (neither: a break in a tone, a mixture).
//   zr_sound_check tone FILE HZ SECONDS FROM
//       Exit code 0 when, from FROM on, the file holds an unbroken tone of HZ (within 4 Hz) for at least
//       SECONDS and no other tone; the runs are printed either way.
//   zr_sound_check switch FILE WAS_HZ HZ SECONDS FROM
//       The same, where the tone of WAS_HZ may come before HZ begins (never after).
//   zr_sound_check through FILE HZ FROM TO [GAP]
//       Exit code 0 when one tone of HZ lasts from FROM to TO, unbroken or (with GAP) broken only by
//       silences of at most GAP seconds between stretches of it: the live player's fresh start when the
//       sound reached it late, which puts its lead-in of silence in the sound.
//   zr_sound_check bursts-of FILE HZ ON_MS OFF_MS COUNT
//       Exit code 0 when the file holds COUNT bursts of HZ in a row, each ON_MS long and the k-th starting k
//       x (ON_MS + OFF_MS) after the first (within what 20 ms steps can see), and no other tone; the runs are
//       printed either way.
#include "../check_common.h"
#include "MainLayout.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using e2e::ToInts;

int Usage()
{
    std::fprintf(stderr, "usage: zr_sound_check layout W H\n"
                         "       zr_sound_check button SHOT.png LEFT TOP ID MODULE\n"
                         "       zr_sound_check bursts OUT.raw SECONDS HZ ON_MS OFF_MS\n"
                         "       zr_sound_check runs FILE [FROM [TO]]\n"
                         "       zr_sound_check tone FILE HZ SECONDS FROM\n"
                         "       zr_sound_check switch FILE WAS_HZ HZ SECONDS FROM\n"
                         "       zr_sound_check through FILE HZ FROM TO [GAP]\n"
                         "       zr_sound_check bursts-of FILE HZ ON_MS OFF_MS COUNT\n");
    return 2;
}

constexpr double kRate = 8000.0;
constexpr double kPi = 3.14159265358979323846;

// ---- the main window's sound controls
// -----------------------------------------------------------------------

int Layout(int w, int h)
{
    for (int id : {366, 368, 376, 379, 421})
    {
        const MainControlSpec* pSpec = FindMainControl(id);
        if (pSpec == nullptr)
        {
            std::fprintf(stderr, "the main window's layout has no control %d\n", id);
            return 1;
        }
        const RECT rc = GetMainControlRect(*pSpec, w, h);
        if (pSpec->nBitmap == 0)
            std::printf("slider %d %d %d %d %d\n", id, int(rc.left), int(rc.top), int(rc.right),
                        int(rc.bottom));
        else
            std::printf("button %d %d %d\n", id, int((rc.left + rc.right) / 2),
                        int((rc.top + rc.bottom) / 2));
    }
    return 0;
}

int ButtonFrame(const char* path, int left, int top, int id, const char* pszModule)
{
    const QImage shot = e2e::LoadShot(path);
    HMODULE hModule = zr::LoadResourceModuleFromPath(pszModule);
    const MainControlSpec* pSpec = FindMainControl(id);
    if (shot.isNull() || hModule == nullptr || pSpec == nullptr || pSpec->nBitmap == 0)
    {
        std::fprintf(stderr, "cannot read the screenshot, the module %s or button %d\n", pszModule, id);
        return 1;
    }
    const RECT rc = GetMainControlRect(*pSpec, shot.width() - left, shot.height() - top);
    const std::vector<QImage> frames =
        e2e::StripFrames(hModule, pSpec->nBitmap, pSpec->nWidth, pSpec->nHeight);
    std::printf("frame %d\n", e2e::FrameAt(shot, left + int(rc.left), top + int(rc.top), frames));
    return 0;
}

// ---- sound files ------------------------------------------------------------------------------------------

bool ReadSound(const char* path, std::vector<int16_t>* pSamples)
{
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
    {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    uint8_t bytes[4096];
    size_t n = 0;
    while ((n = std::fread(bytes, 1, sizeof bytes, f)) > 0)
        for (size_t i = 0; i + 1 < n; i += 2)
            pSamples->push_back(int16_t(bytes[i] | (bytes[i + 1] << 8)));
    std::fclose(f);
    return true;
}

int WriteBursts(const char* path, double seconds, double hz, int onMs, int offMs)
{
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr || seconds <= 0 || hz <= 0 || onMs <= 0 || offMs < 0)
        return 1;
    const long period = long(onMs + offMs) * 8;
    for (long i = 0; i < long(seconds * kRate); ++i)
    {
        const long inBurst = i % period;
        const double v =
            inBurst < onMs * 8L ? 8000.0 * std::sin(2 * kPi * hz * double(inBurst) / kRate) : 0.0;
        const int16_t s = int16_t(std::lround(v));
        const uint8_t bytes[2] = {uint8_t(s & 0xFF), uint8_t((s >> 8) & 0xFF)};
        std::fwrite(bytes, 1, 2, f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

// What 40 ms of sound are: silence, one pure tone (its frequency), or neither.
struct Look
{
    enum Kind
    {
        Silence,
        Tone,
        Noise,
    } kind;
    double hz;
};

// The frequency from the rising zero crossings (interpolated), then how much of the window a sine of that
// frequency explains (least squares with an offset): a tone when nearly all of it.
Look LookAt(const int16_t* s, int n)
{
    double energy = 0;
    for (int i = 0; i < n; ++i)
        energy += double(s[i]) * s[i];
    if (std::sqrt(energy / n) < 200)
        return {Look::Silence, 0};
    double first = -1, last = -1;
    int crossings = 0;
    for (int i = 1; i < n; ++i)
    {
        if (s[i - 1] < 0 && s[i] >= 0)
        {
            const double at = i - 1 + double(-s[i - 1]) / (double(s[i]) - s[i - 1]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 3 || last <= first)
        return {Look::Noise, 0};
    const double hz = (crossings - 1) * kRate / (last - first);
    // Normal equations of a*cos + b*sin + c.
    double m[3][4] = {};
    for (int i = 0; i < n; ++i)
    {
        const double basis[3] = {std::cos(2 * kPi * hz * i / kRate), std::sin(2 * kPi * hz * i / kRate), 1.0};
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                m[r][c] += basis[r] * basis[c];
            m[r][3] += basis[r] * s[i];
        }
    }
    for (int p = 0; p < 3; ++p)
        for (int r = p + 1; r < 3; ++r)
        {
            const double k = m[r][p] / m[p][p];
            for (int c = p; c < 4; ++c)
                m[r][c] -= k * m[p][c];
        }
    double coef[3];
    for (int r = 2; r >= 0; --r)
    {
        double v = m[r][3];
        for (int c = r + 1; c < 3; ++c)
            v -= m[r][c] * coef[c];
        coef[r] = v / m[r][r];
    }
    double residual = 0;
    for (int i = 0; i < n; ++i)
    {
        const double fit = coef[0] * std::cos(2 * kPi * hz * i / kRate) +
                           coef[1] * std::sin(2 * kPi * hz * i / kRate) + coef[2];
        residual += (s[i] - fit) * (s[i] - fit);
    }
    return residual < 0.02 * energy ? Look{Look::Tone, hz} : Look{Look::Noise, hz};
}

// A stretch of one look: a tone of about one frequency, silence or noise, from start to end (seconds).
struct Run
{
    Look::Kind kind;
    double hz;
    double start;
    double end;
};

constexpr int kWindow = 320; // 40 ms
constexpr int kStep = 160;   // 20 ms

// The runs of the file from FROM to TO: 40 ms windows every 20 ms, each for the 20 ms at its middle,
// neighbours of the same look joined.
std::vector<Run> RunsOf(const std::vector<int16_t>& s, double from, double to)
{
    std::vector<Run> runs;
    const long first = std::max(0L, long(from * kRate));
    const long end = std::min(long(s.size()), long(to * kRate));
    for (long i = first; i + kWindow <= end; i += kStep)
    {
        const Look look = LookAt(s.data() + i, kWindow);
        // A window speaks for the step at its middle.
        const double t0 = double(i + (kWindow - kStep) / 2) / kRate;
        const double t1 = t0 + double(kStep) / kRate;
        if (!runs.empty() && runs.back().kind == look.kind &&
            (look.kind != Look::Tone || std::fabs(runs.back().hz - look.hz) < 8))
        {
            Run& r = runs.back();
            if (look.kind == Look::Tone)
                r.hz = (r.hz * (r.end - r.start) + look.hz * (t1 - r.end)) / (t1 - r.start);
            r.end = t1;
            continue;
        }
        runs.push_back({look.kind, look.hz, t0, t1});
    }
    return runs;
}

void PrintRuns(const std::vector<Run>& runs)
{
    for (const Run& r : runs)
    {
        if (r.kind == Look::Tone)
            std::printf("tone %.0f %.2f %.2f\n", r.hz, r.start, r.end);
        else
            std::printf("%s %.2f %.2f\n", r.kind == Look::Silence ? "silence" : "noise", r.start, r.end);
    }
}

bool IsTone(const Run& r, double hz)
{
    return r.kind == Look::Tone && std::fabs(r.hz - hz) <= 4;
}

// A tone other than hz that lasts longer than a window's blur at a change of sound.
bool OtherTone(const Run& r, double hz)
{
    return r.kind == Look::Tone && !IsTone(r, hz) && r.end - r.start > 0.1;
}

// From FROM on: an unbroken tone of hz for at least SECONDS, and no other tone but, before hz begins, the
// tone of wasHz (0: none) that it takes over from.
int ExpectTone(const char* path, double wasHz, double hz, double seconds, double from)
{
    std::vector<int16_t> samples;
    if (!ReadSound(path, &samples))
        return 1;
    const std::vector<Run> runs = RunsOf(samples, from, 1e9);
    PrintRuns(runs);
    double longest = 0;
    bool bBegun = false, bOther = false;
    for (const Run& r : runs)
    {
        if (IsTone(r, hz))
            longest = std::max(longest, r.end - r.start);
        const bool bWas = wasHz > 0 && IsTone(r, wasHz) && !bBegun;
        bOther = bOther || (OtherTone(r, hz) && !bWas);
        bBegun = bBegun || (IsTone(r, hz) && r.end - r.start > 0.1);
    }
    std::printf("longest %.0f Hz %.2f s%s\n", hz, longest, bOther ? ", and another tone" : "");
    return longest >= seconds && !bOther ? 0 : 1;
}

// The blur of a 40 ms window where the sound changes: a run of noise no longer than this at a tone's edge
// is the change itself.
constexpr double kEdge = 0.045;

// Where the runs from i on hold a silence of at most gap seconds between two stretches of the tone of hz
// (with the blur at either edge): the index of the tone after it, or 0.
size_t ToneAfterGap(const std::vector<Run>& runs, size_t i, double hz, double gap)
{
    auto blur = [&](size_t k)
    { return k < runs.size() && runs[k].kind == Look::Noise && runs[k].end - runs[k].start <= kEdge; };
    size_t k = i + 1;
    if (blur(k))
        ++k;
    if (k >= runs.size() || runs[k].kind != Look::Silence || runs[k].end - runs[k].start > gap)
        return 0;
    const Run& silence = runs[k++];
    if (blur(k))
        ++k;
    if (k >= runs.size() || !IsTone(runs[k], hz))
        return 0;
    std::printf("a fresh start: %.2f s of silence at %.2f s\n", silence.end - silence.start, silence.start);
    return k;
}

// One tone of hz from FROM to TO, broken by nothing but silences of at most gap seconds.
int ExpectThrough(const char* path, double hz, double from, double to, double gap)
{
    std::vector<int16_t> samples;
    if (!ReadSound(path, &samples))
        return 1;
    const std::vector<Run> runs = RunsOf(samples, 0, 1e9);
    PrintRuns(runs);
    for (size_t i = 0; i < runs.size(); ++i)
    {
        if (!IsTone(runs[i], hz) || runs[i].start > from || runs[i].end <= from)
            continue;
        size_t last = i;
        while (runs[last].end < to)
        {
            const size_t next = gap > 0 ? ToneAfterGap(runs, last, hz, gap) : 0;
            if (next == 0)
                break;
            last = next;
        }
        if (runs[last].end >= to)
        {
            std::printf("%.0f Hz from %.2f to %.2f s\n", hz, runs[i].start, runs[last].end);
            return 0;
        }
    }
    std::printf("no %.0f Hz from %.2f to %.2f s%s\n", hz, from, to, gap > 0 ? " with no longer silence" : "");
    return 1;
}

int ExpectBursts(const char* path, double hz, int onMs, int offMs, int count)
{
    std::vector<int16_t> samples;
    if (!ReadSound(path, &samples))
        return 1;
    const std::vector<Run> runs = RunsOf(samples, 0, 1e9);
    PrintRuns(runs);
    // A window across a burst's edge is neither tone nor silence, so a burst's run may look up to 40 ms
    // short; the starts keep their step, and a row of bursts stays on the grid of its first one: sound lost
    // or added anywhere in the row moves the bursts after it.
    const double on = onMs / 1000.0, period = (onMs + offMs) / 1000.0;
    int inRow = 0, most = 0;
    bool bOther = false;
    double rowStart = 0;
    for (const Run& r : runs)
    {
        bOther = bOther || OtherTone(r, hz);
        if (!IsTone(r, hz))
            continue;
        const double length = r.end - r.start;
        const bool bLength = length >= on - 0.05 && length <= on + 0.01;
        const bool bOnGrid = inRow > 0 && std::fabs(r.start - rowStart - inRow * period) <= 0.03;
        if (!bLength)
            inRow = 0;
        else if (bOnGrid)
            ++inRow;
        else
        {
            inRow = 1;
            rowStart = r.start;
        }
        most = std::max(most, inRow);
    }
    std::printf("bursts of %.0f Hz in a row: %d%s\n", hz, most, bOther ? ", and another tone" : "");
    return most >= count && !bOther ? 0 : 1;
}

// Numbers (seconds, hertz, milliseconds), none negative: argv[0] to argv[n - 1].
bool ToNumbers(char** argv, int n, double* pValues)
{
    for (int i = 0; i < n; ++i)
    {
        char* end = nullptr;
        pValues[i] = std::strtod(argv[i], &end);
        if (end == argv[i] || *end != '\0' || !(pValues[i] >= 0))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    const int n = argc - 3; // the numbers after the file
    int v[3];
    double d[5];
    if (command == "layout" && argc == 4 && ToInts(argv + 2, 2, v))
        return Layout(v[0], v[1]);
    if (command == "button" && argc == 7 && ToInts(argv + 3, 3, v))
        return ButtonFrame(argv[2], v[0], v[1], v[2], argv[6]);
    if (command == "bursts" && n == 4 && ToNumbers(argv + 3, 4, d))
        return WriteBursts(argv[2], d[0], d[1], int(d[2]), int(d[3]));
    if (command == "runs" && n <= 2 && ToNumbers(argv + 3, n, d))
    {
        std::vector<int16_t> samples;
        if (!ReadSound(argv[2], &samples))
            return 1;
        PrintRuns(RunsOf(samples, n > 0 ? d[0] : 0, n > 1 ? d[1] : 1e9));
        return 0;
    }
    if (command == "tone" && n == 3 && ToNumbers(argv + 3, 3, d))
        return ExpectTone(argv[2], 0, d[0], d[1], d[2]);
    if (command == "switch" && n == 4 && ToNumbers(argv + 3, 4, d))
        return ExpectTone(argv[2], d[0], d[1], d[2], d[3]);
    if (command == "through" && (n == 3 || n == 4) && ToNumbers(argv + 3, n, d))
        return ExpectThrough(argv[2], d[0], d[1], d[2], n == 4 ? d[3] : 0);
    if (command == "bursts-of" && n == 4 && ToNumbers(argv + 3, 4, d))
        return ExpectBursts(argv[2], d[0], int(d[1]), int(d[2]), int(d[3]));
    return Usage();
}
