// Snapshots: a page of 16 live channels saved as JPEG, BMP and TIFF gives one file per channel, and each file
// read back through the picture viewer's loader shows its channel's picture (its number read from the
// pixels) with its own caption. Names, captions and prefixes; files are never replaced.
#include "channel_code.h"
#include "mediahost.h"
#include "sim_media.h"
#include "snapshot.h"
#include "test_support.h"
#include "videoviewdlg.h"
#include "viewer_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

namespace fs = std::filesystem;
using zrtest::Loaded;
using zrtest::LoadThroughViewer;

namespace
{
constexpr int kWidth = 352, kHeight = 288, kPitch = kWidth + 32;
constexpr LONG kFrameTime = 1704465007; // 2024-01-05 14:30:07 UTC

void FixedLocalTime(struct tm* t)
{
    *t = {};
    t->tm_year = 2024 - 1900;
    t->tm_mon = 0;
    t->tm_mday = 5;
    t->tm_hour = 14;
    t->tm_min = 30;
    t->tm_sec = 7;
}

CString NoPrefix(CVideoViewDlg*)
{
    return CString();
}
CString GatePrefix(CVideoViewDlg*)
{
    return CString("gate");
}

// The caption's fully inked pixels (exact caption colour) in the band under the picture.
std::set<std::pair<int, int>> CaptionInk(const Loaded& p, int tolerance)
{
    std::set<std::pair<int, int>> ink;
    for (int y = p.height - 40; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const uint32_t c = p.At(x, y);
            const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            // After JPEG coding the text's chroma is blurred into the picture: count bright green-blue.
            if (tolerance > 1 ? std::min(g, b) >= 140 : (r <= tolerance && g >= 255 - tolerance && b >= 255 - tolerance))
                ink.insert({x, y});
        }
    return ink;
}

// The caption alone, composed the way a job composes it, over a black picture.
Loaded ReferenceCaption(const char* pszCaption)
{
    CSnapshotWnd composer(nullptr);
    composer.SetCaptionFont(nullptr, 16, 400, "Arial");
    std::vector<BYTE> black(size_t(kPitch) * kHeight * 3, 0);
    BITMAP bm{};
    BYTE* bits = composer.RenderFrame(black.data(), kPitch, kHeight, TRUE, TRUE, 800, 600, TRUE, pszCaption, FALSE,
                                      RGB(0, 255, 255), &bm);
    Loaded out;
    if (bits == nullptr)
        return out;
    out.width = bm.bmWidth;
    out.height = bm.bmHeight;
    out.pixels.resize(size_t(bm.bmWidth) * bm.bmHeight);
    for (int y = 0; y < bm.bmHeight; ++y)
        std::memcpy(&out.pixels[size_t(y) * bm.bmWidth], bits + size_t(bm.bmHeight - 1 - y) * bm.bmWidthBytes,
                    size_t(bm.bmWidth) * 4);
    delete[] bits;
    return out;
}

class SnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zr-snapshot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        fs::create_directories(m_root + "/Saved");
        main.m_strLocation = m_root.c_str();
        main.m_nDateFormat = 0;
        CSnapshotSaver::s_pfnLocalTime = FixedLocalTime;
        view.SetLayout(0, 0, 800, 600, 1, RGB(150, 150, 150));
        view.m_bYuvMode = 1;
        zrsim::VideoFormat fmt;
        fmt.width = kWidth;
        fmt.height = kHeight;
        for (UINT ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
        {
            ASSERT_TRUE(view.AllocFrameBuffer(ch, kPitch, kHeight, 1));
            view.m_nPicWidth[ch] = kPitch;
            view.m_nPicHeight[ch] = kHeight;
            view.m_tFrameTime[ch] = kFrameTime + LONG(ch);
            BYTE* y = view.GetFrameBuffer(ch);
            BYTE* cb = y + size_t(kPitch) * kHeight;
            BYTE* cr = cb + size_t(kPitch / 2) * (kHeight / 2);
            zrsim::PaintTestPicture(int(ch), 0, fmt, y, kPitch, cb, kPitch / 2, cr, kPitch / 2);
        }
        view.SetLiveMask(0xFFFF);
        view.SetDivisionPage(14, 0);
    }
    void TearDown() override
    {
        main.DeleteSnapshotJobs();
        CSnapshotSaver::s_pfnLocalTime = nullptr;
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // Captures the page and waits until every job has been swept.
    void SaveAndSweep()
    {
        view.CaptureShownChannels();
        ASSERT_TRUE(zrtest::PumpUntil([&] { return main.SweepSnapshotJobs() == TRUE; }, std::chrono::seconds(60)));
    }

    std::vector<std::string> SavedFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_root + "/Saved"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_root;
    CMainDlgMedia main;
    CVideoViewDlg view{&main};
};
} // namespace

TEST_F(SnapshotTest, SixteenChannelsInEachFormatReadBackWithTheirNumberAndCaption)
{
    view.m_pfnSnapshotPrefix = NoPrefix;
    struct Format
    {
        UINT code;
        const char* ext;
        int tolerance; // caption colour after coding
    } formats[] = {{SNAPSHOT_FORMAT_JPEG, ".jpg", 100}, {SNAPSHOT_FORMAT_BMP, ".bmp", 0}, {7, ".tif", 1}};
    for (const Format& f : formats)
    {
        SCOPED_TRACE(f.ext);
        main.m_nSaveFormat = f.code;
        SaveAndSweep();
        for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
        {
            SCOPED_TRACE(ch);
            char name[64];
            snprintf(name, sizeof(name), "20240105143007_00%02d%s", ch + 1, f.ext);
            const Loaded p = LoadThroughViewer(m_root + "/Saved/" + name);
            ASSERT_EQ(p.width, 800);
            ASSERT_EQ(p.height, 600);
            EXPECT_EQ(zrsim::ReadChannelCodeRgb32(p.pixels.data(), p.width, p.height, p.width), ch + 1);

            char caption[SNAPSHOT_CAPTION_SIZE];
            MakeSnapshotCaption(caption, sizeof(caption), kFrameTime + ch, 0);
            const auto want = CaptionInk(ReferenceCaption(caption), 0);
            const auto got = CaptionInk(p, f.tolerance);
            ASSERT_GT(want.size(), 50u);
            size_t found = 0;
            for (const auto& px : want)
                found += got.count(px);
            // Lossless formats: every inked pixel of this channel's caption (a TIFF preview's colours are
            // premultiplied by an alpha of 255 as (x * 255 + 1) >> 8, one step darker). Channels whose
            // picture is cyan show more.
            if (f.tolerance <= 1)
                EXPECT_EQ(found, want.size());
            else
                EXPECT_GE(found * 10, want.size() * 7);
        }
    }
    EXPECT_EQ(SavedFiles().size(), 48u);
}

TEST_F(SnapshotTest, OnlyStreamingChannelsOfThePageAreSavedAndNamesAreNeverReused)
{
    // Two channels stream on the first page of the 4-split; the others give no job.
    view.SetLiveMask(0x0005);
    view.SetDivisionPage(1, 0);
    view.m_pfnSnapshotPrefix = GatePrefix;
    main.m_nSaveFormat = SNAPSHOT_FORMAT_BMP;
    SaveAndSweep();
    EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"gate_01.bmp", "gate_03.bmp"}));
    // The header of an 800 x 600 BMP.
    std::ifstream in(m_root + "/Saved/gate_03.bmp", std::ios::binary);
    std::vector<unsigned char> head(54);
    in.read(reinterpret_cast<char*>(head.data()), 54);
    EXPECT_EQ(head[0], 'B');
    EXPECT_EQ(head[2] | (head[3] << 8) | (head[4] << 16) | (head[5] << 24), 1440054);
    EXPECT_EQ(fs::file_size(m_root + "/Saved/gate_03.bmp"), 1440054u);
    const auto firstTime = fs::last_write_time(m_root + "/Saved/gate_01.bmp");

    // The same prefix again: new names beside the old files, which stay as they were.
    SaveAndSweep();
    EXPECT_EQ(SavedFiles(),
              (std::vector<std::string>{"gate_01(2).bmp", "gate_01.bmp", "gate_03(2).bmp", "gate_03.bmp"}));
    EXPECT_EQ(fs::last_write_time(m_root + "/Saved/gate_01.bmp"), firstTime);
}

TEST_F(SnapshotTest, EveryFormatIsWrittenUnderTheProgramsStorageRootAndAPictureNotWrittenIsCounted)
{
    // The program's own storage root is "C:\\<name>", which lies in the home folder.
    zr::SetHomeFolderForTesting(m_root.c_str());
    fs::create_directories(m_root + "/Root/Saved");
    main.m_strLocation = "C:\\Root";
    view.SetLiveMask(0x0005);
    view.SetDivisionPage(1, 0);
    view.m_pfnSnapshotPrefix = GatePrefix;
    for (UINT format : {SNAPSHOT_FORMAT_JPEG, SNAPSHOT_FORMAT_BMP, SNAPSHOT_FORMAT_TIFF})
    {
        main.m_nSaveFormat = format;
        SaveAndSweep();
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_root + "/Root/Saved"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"gate_01.bmp", "gate_01.jpg", "gate_01.tif", "gate_03.bmp",
                                               "gate_03.jpg", "gate_03.tif"}));
    for (const std::string& name : names)
    {
        const Loaded p = LoadThroughViewer(m_root + "/Root/Saved/" + name);
        EXPECT_EQ(p.width, 800) << name;
        EXPECT_EQ(zrsim::ReadChannelCodeRgb32(p.pixels.data(), p.width, p.height, p.width), name[6] - '0')
            << name;
    }
    EXPECT_EQ(main.m_nSnapshotsNotWritten, 0);

    // Without its Saved folder no picture can be written: the sweep counts each one.
    fs::remove_all(m_root + "/Root/Saved");
    main.m_nSaveFormat = SNAPSHOT_FORMAT_JPEG;
    SaveAndSweep();
    EXPECT_EQ(main.m_nSnapshotsNotWritten, 2);
    zr::SetHomeFolderForTesting(nullptr);
}

TEST_F(SnapshotTest, NamesCaptionsAndPrefixes)
{
    struct tm t = {};
    FixedLocalTime(&t);
    EXPECT_STREQ(MakeSnapshotName("gate", 2, t), "gate_03");
    EXPECT_STREQ(MakeSnapshotName("", 2, t), "20240105143007_0003");

    struct
    {
        DWORD format;
        LONG time;
        const char* want;
    } captions[] = {
        {0, kFrameTime, "2024-01-05  14:30:07"}, {1, kFrameTime, "01-05-2024  14:30:07"},
        {2, kFrameTime, "05-01-2024  14:30:07"}, {3, kFrameTime, ""},
        {0, -5, "1970-01-01  00:00:00"},
    };
    for (const auto& c : captions)
    {
        char caption[SNAPSHOT_CAPTION_SIZE];
        std::memset(caption, 'x', sizeof(caption));
        MakeSnapshotCaption(caption, sizeof(caption), c.time, c.format);
        EXPECT_STREQ(caption, c.want);
    }

    // Prefixes: no folder can be named, and the length is bounded in characters.
    EXPECT_STREQ(CleanSnapshotPrefix("../../etc/x"), "_._.._etc_x");
    EXPECT_STREQ(CleanSnapshotPrefix("-rf"), "_rf");
    EXPECT_STREQ(CleanSnapshotPrefix("a\\b\tc"), "a_b_c");
    EXPECT_EQ(CleanSnapshotPrefix(std::string(300, 'a').c_str()).GetLength(), SNAPSHOT_PREFIX_MAX);
    std::string accents;
    for (int i = 0; i < 150; ++i)
        accents += "\xC3\xA9";
    EXPECT_EQ(CleanSnapshotPrefix(accents.c_str()).GetLength(), 2 * SNAPSHOT_PREFIX_MAX);
    // A caption is kept to 259 bytes, never cut inside a character.
    CSnapshotSaver job(&main, 0, 0, 0, accents.c_str(), nullptr, 1, 0, "", 0, 0);
    ASSERT_TRUE(zrtest::PumpUntil([&] { return job.m_bDone.load() == 1; }));
    EXPECT_EQ(strlen(job.m_szCaption), 258u);
}

TEST_F(SnapshotTest, SixteenBitScreenPixelsConvert)
{
    // Pure white in 5-6-5 and 5-5-5; another layout gives black.
    const BYTE white565[2] = {0xFF, 0xFF}, white555[2] = {0xFF, 0x7F};
    BYTE out[3];
    ASSERT_TRUE(ConvertRowTo24(white565, out, 1, 16, 2, TRUE));
    EXPECT_EQ(std::vector<BYTE>(out, out + 3), (std::vector<BYTE>{248, 252, 248}));
    ASSERT_TRUE(ConvertRowTo24(white555, out, 1, 16, 1, TRUE));
    EXPECT_EQ(std::vector<BYTE>(out, out + 3), (std::vector<BYTE>{248, 248, 248}));
    ASSERT_TRUE(ConvertRowTo24(white565, out, 1, 16, 0, TRUE));
    EXPECT_EQ(std::vector<BYTE>(out, out + 3), (std::vector<BYTE>{0, 0, 0}));
    const BYTE bgrx[4] = {1, 2, 3, 4};
    ASSERT_TRUE(ConvertRowTo24(bgrx, out, 1, 32, -1, TRUE));
    EXPECT_EQ(std::vector<BYTE>(out, out + 3), (std::vector<BYTE>{3, 2, 1}));
    EXPECT_FALSE(ConvertRowTo24(bgrx, out, 1, 8, -1, TRUE));
    BYTE px[6] = {1, 2, 3, 4, 5, 6};
    SwapRedBlue(px, 2, 1);
    EXPECT_EQ(std::vector<BYTE>(px, px + 6), (std::vector<BYTE>{3, 2, 1, 6, 5, 4}));
}

TEST_F(SnapshotTest, ABigPictureKeepsItsShownSizeAndLosesItsBorder)
{
    // An RGB picture of 1920 x 1088 (bottom-up): left half red, right half blue.
    const int w = 1920, h = 1088;
    std::vector<BYTE> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            BYTE* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = x < w / 2 ? 0 : 255;
            p[2] = x < w / 2 ? 255 : 0;
        }
    CSnapshotSaver job(&main, 4, w, h, "", rgb.data(), SNAPSHOT_FORMAT_TIFF, 0, "big", UINT(rgb.size()), 0);
    ASSERT_TRUE(zrtest::PumpUntil([&] { return job.m_bDone.load() == 1; }, std::chrono::seconds(60)));
    const Loaded p = LoadThroughViewer(m_root + "/Saved/big_05.tif");
    ASSERT_EQ(p.width, 1920);
    ASSERT_EQ(p.height, 1080);
    // Premultiplied by an alpha of 255 in the TIFF preview: 255 shows as 254.
    EXPECT_EQ(p.At(10, 500), 0xFE0000u);
    EXPECT_EQ(p.At(1900, 500), 0x0000FEu);
}
