// The video window draws each decoded picture into its channel's cell, in both drawing modes, right side
// up and in the picture's colours.
#include "decodethread.h"
#include "videoviewdlg.h"

#include "h264_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace
{

constexpr int kW = 352;
constexpr int kH = 240;

bool WaitFor(const std::function<bool()>& cond, int ms = 20000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class VideoDrawTest : public ::testing::TestWithParam<BYTE>
{
};

} // namespace

TEST_P(VideoDrawTest, PictureFillsItsCellRightSideUp)
{
    auto frames = zrtest::EncodeH264(kW, kH, 4, 4,
                                     [](int n, uint8_t* y, int yp, uint8_t* cb, uint8_t* cr, int cp)
                                     { zrtest::PaintQuadrants(n, y, yp, cb, cr, cp, kW, kH); });
    ASSERT_EQ(frames.size(), 4u);

    CMainDlgMedia main;
    LoadCodecModules(&main);
    auto* video = new CVideoViewDlg(&main);
    ASSERT_TRUE(video->CreateIndirectFromText("DIALOG 104\nSTYLE WS_POPUP\nSIZE 400 300\n", nullptr));
    video->InitDisplay(16);
    video->SetOsdFont(13, 700, "Arial");
    video->SetLayout(0, 0, 400, 300, 1, RGB(150, 150, 150));
    video->SetDrawMode(GetParam());
    video->SetDivision(0); // one cell: (2, 2) to (398, 298)
    video->m_nViewMode = VIEW_LIVE;
    main.m_pVideoWnd = video;

    auto* decoder = new CDecodeThread(&main, 0);
    for (const auto& f : frames)
    {
        FrameInfo info{};
        info.m_byFrameType = f.key ? 0 : 1;
        info.m_dwDataLen = info.m_dwFrameSize = (DWORD)f.bytes.size();
        info.m_wWidth = kW;
        info.m_wHeight = kH;
        BYTE wait = 0;
        QueueLiveFrame(decoder, wait, info, PacketHeader{}, f.bytes.data());
        SetEvent(decoder->m_hEvent);
    }
    ASSERT_TRUE(WaitFor([&] { return video->m_nFrameCount[0] == 4; }));

    // Sample the middle of each area of the picture in the cell (away from the on-screen texts).
    HDC hdc = GetDC(video->GetSafeHwnd());
    ASSERT_NE(hdc, nullptr);
    auto at = [&](double fx, double fy) { return GetPixel(hdc, 2 + (int)(396 * fx), 2 + (int)(296 * fy)); };
    COLORREF tl = at(0.25, 0.3), tr = at(0.75, 0.3), bottom = at(0.5, 0.7);
    ReleaseDC(video->GetSafeHwnd(), hdc);
    EXPECT_GT(GetRValue(tl), 200);
    EXPECT_LT(GetBValue(tl), 60);
    EXPECT_GT(GetBValue(tr), 200);
    EXPECT_LT(GetRValue(tr), 60);
    EXPECT_GT(GetGValue(bottom), 200);
    EXPECT_LT(GetRValue(bottom), 60);

    StopWorker(decoder, TRUE);
    main.m_pVideoWnd = nullptr;
    video->DestroyWindow();
    delete video;
    FreeCodecModules(&main);
}

INSTANTIATE_TEST_SUITE_P(DrawModes, VideoDrawTest, ::testing::Values(BYTE(0), BYTE(1)),
                         [](const ::testing::TestParamInfo<BYTE>& info)
                         { return info.param ? "Yuv" : "Rgb"; });

#include "DvrConnection.h"

#include <cstdio>
#include <filesystem>

namespace
{

// A 24-bit bottom-up BMP file of one colour.
void WriteBmp(const std::string& path, int w, int h, BYTE r, BYTE g, BYTE b)
{
    int row = (w * 3 + 3) & ~3;
    std::vector<BYTE> file(54 + (size_t)row * h, 0);
    auto put32 = [&](size_t off, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            file[off + i] = (BYTE)(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, (uint32_t)file.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, (uint32_t)w);
    put32(22, (uint32_t)h);
    file[26] = 1;
    file[28] = 24;
    put32(34, (uint32_t)row * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            BYTE* p = &file[54 + (size_t)y * row + x * 3];
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
}

} // namespace

TEST(VideoDrawStates, VideoLossAndNoVideoPicturesComeFromTheProgramFolder)
{
    std::string folder =
        std::filesystem::temp_directory_path() / ("zr-media-bmp-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    WriteBmp(folder + "/VdoLoss.bmp", 64, 48, 0, 0, 255);
    WriteBmp(folder + "/ComMark.bmp", 64, 48, 255, 0, 0);
    zr::SetProgramFolderForTesting(folder.c_str());

    CMainDlgMedia main;
    auto* video = new CVideoViewDlg(&main);
    zr::SetProgramFolderForTesting(nullptr);
    ASSERT_NE(video->m_hbmVideoLoss, nullptr);
    ASSERT_NE(video->m_hbmNoVideo, nullptr);
    ASSERT_TRUE(video->CreateIndirectFromText("DIALOG 104\nSTYLE WS_POPUP\nSIZE 400 300\n", nullptr));
    video->SetLayout(0, 0, 400, 300, 1, RGB(150, 150, 150));
    video->SetDrawMode(0);
    video->SetDivisionPage(0, 2); // one cell showing slot 2
    CDvrConnection conn(nullptr);
    main.m_pConnection = &conn;
    main.m_pVideoWnd = video;
    conn.m_bLiveOn = 1;
    conn.m_wVideoLossMask = 1u << 2;
    conn.m_camInfoChange[2] = 1;

    RECT all{0, 0, 400, 300};
    auto centre = [&]
    {
        HDC hdc = GetDC(video->GetSafeHwnd());
        COLORREF c = GetPixel(hdc, 200, 150);
        ReleaseDC(video->GetSafeHwnd(), hdc);
        return c;
    };
    video->PaintSlots(all);
    COLORREF loss = centre();
    EXPECT_GT(GetBValue(loss), 200);
    EXPECT_LT(GetRValue(loss), 50);

    conn.m_wVideoLossMask = 0;
    video->PaintSlots(all);
    COLORREF none = centre();
    EXPECT_GT(GetRValue(none), 200);
    EXPECT_LT(GetBValue(none), 50);

    main.m_pConnection = nullptr;
    main.m_pVideoWnd = nullptr;
    video->DestroyWindow();
    delete video;
    std::filesystem::remove_all(folder);
}
