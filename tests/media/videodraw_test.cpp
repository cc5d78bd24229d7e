// The video window draws each decoded picture into its channel's cell, in both drawing modes, right side
// up and in the picture's colours.
#include "test_support.h"
#include "decodethread.h"
#include "videoviewdlg.h"

#include "h264_source.h"
#include "osd_marks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>
#include <cstdlib>
#include <cstring>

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

// ---- YUV mode: the cell shows exactly the stretch of the whole converted picture -----------------------

#include "yuv.h"

#include <algorithm>
#include <random>
#include <vector>

namespace
{

// The window's pixels of a rectangle, row by row.
std::vector<COLORREF> WindowPixels(CWnd* pWnd, const RECT& rc)
{
    std::vector<COLORREF> out;
    HDC hdc = GetDC(pWnd->GetSafeHwnd());
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            out.push_back(GetPixel(hdc, x, y));
    ReleaseDC(pWnd->GetSafeHwnd(), hdc);
    return out;
}

// What the cell showed before only the stretched pixels were converted: the whole visible picture converted
// by the plain rule (bottom-up), then its source rectangle stretched over the cell.
std::vector<COLORREF> ReferenceCell(const BYTE* pYuv, UINT stored, UINT h, UINT vw, UINT vh, const RECT& src,
                                    int cw, int ch)
{
    std::vector<BYTE> bgr((size_t)vw * vh * 3);
    const BYTE* cb = pYuv + (size_t)stored * h;
    const BYTE* cr = cb + (size_t)(stored / 2) * (h / 2);
    Yuv420ToRgbWith(YuvForm::Plain, bgr.data(), vw, pYuv, cb, cr, stored, stored / 2, vw, -(int)vh);
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = (LONG)vw;
    bih.biHeight = (LONG)vh;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = (DWORD)bgr.size();
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(cw, ch, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    HDRAWDIB dd = DrawDibOpen();
    DrawDibDraw(dd, mem, 0, 0, cw, ch, &bih, bgr.data(), src.left, src.top, src.right - src.left,
                src.bottom - src.top, 0);
    DrawDibClose(dd);
    std::vector<COLORREF> out;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            out.push_back(GetPixel(mem, x, y));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    return out;
}

} // namespace

TEST(VideoDrawYuv, CellShowsTheStretchOfTheWholeConvertedPicture)
{
    // Random pictures (D1, 1920 x 1088 with its 8 hidden rows, and one smaller than the cells) in one cell,
    // in a quarter and in a sixteenth of the window (the cell's columns are gathered there), and zoomed:
    // every pixel of the cell as the stretch of the whole converted picture shows it. No on-screen texts.
    CMainDlgMedia main;
    auto* video = new CVideoViewDlg(&main);
    ASSERT_TRUE(video->CreateIndirectFromText("DIALOG 104\nSTYLE WS_POPUP\nSIZE 400 300\n", nullptr));
    video->SetLayout(0, 0, 400, 300, 1, RGB(150, 150, 150));
    video->SetDrawMode(1);
    video->SetOsdMode(2);
    main.m_pVideoWnd = video;
    auto* zoomView = new CDialog();
    auto* zoomFrame = new CDialog();
    ASSERT_TRUE(zoomView->CreateIndirectFromText("DIALOG 1\nSTYLE WS_POPUP\nSIZE 218 218\n", nullptr));
    ASSERT_TRUE(zoomFrame->CreateIndirectFromText("DIALOG 2\nSTYLE WS_POPUP\nSIZE 50 50\n", nullptr));
    zoomView->MoveWindow(0, 0, 218, 218, FALSE);
    zoomFrame->MoveWindow(9 + 37, 9 + 101, 61, 47, FALSE);
    video->m_pZoomView = zoomView;
    video->m_pZoomFrame = zoomFrame;

    std::mt19937 rng(5);
    struct Size
    {
        UINT w, h, drop;
    } sizes[] = {{704, 480, 0}, {1920, 1088, 8}, {88, 64, 0}};
    for (const Size& sz : sizes)
    {
        const UINT stored = sz.w + 32;
        ASSERT_TRUE(video->AllocFrameBuffer(0, stored, sz.h, 1));
        BYTE* p = video->GetFrameBuffer(0);
        for (size_t i = 0; i < (size_t)stored * sz.h * 3 / 2; ++i)
            p[i] = (BYTE)rng();
        video->m_nPicWidth[0] = stored;
        video->m_nPicHeight[0] = sz.h;
        video->MarkChannelPicture(0);
        const UINT vw = sz.w, vh = sz.h - sz.drop;
        for (UINT mode : {0u, 1u, 14u})
        {
            for (BYTE zoom : {0, 1})
            {
                if (zoom && mode != 0)
                    continue;
                video->SetDivisionPage(mode, 0);
                video->m_bZoomShown[0] = video->m_bZoomShown[1] = zoom;
                RECT src{0, 0, (LONG)vw, (LONG)vh};
                if (zoom)
                {
                    int x = 0, y = 0, cx = 0, cy = 0;
                    ASSERT_TRUE(video->GetZoomSourceRect(stored, sz.h, &x, &y, &cx, &cy));
                    src = RECT{x, y, std::min<LONG>(x + cx - 32, (LONG)vw),
                               std::min<LONG>(y + cy - sz.drop, (LONG)vh)};
                }
                video->DrawChannel(0);
                const RECT rc = video->m_rcCell[mode][0];
                const int cw = rc.right - rc.left, ch = rc.bottom - rc.top;
                const std::vector<COLORREF> got = WindowPixels(video, rc);
                const std::vector<COLORREF> want = ReferenceCell(p, stored, sz.h, vw, vh, src, cw, ch);
                ASSERT_EQ(got.size(), want.size());
                const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
                EXPECT_TRUE(diff.first == got.end())
                    << sz.w << " x " << sz.h << " mode " << mode << " zoom " << (int)zoom << ": pixel "
                    << (diff.first - got.begin()) % cw << ", " << (diff.first - got.begin()) / cw
                    << " of the cell";
            }
        }
    }
    main.m_pVideoWnd = nullptr;
    video->DestroyWindow();
    delete video;
}

#include "DvrConnection.h"

#include <cstdio>
#include <filesystem>

namespace
{

} // namespace

TEST(VideoDrawStates, VideoLossAndNoVideoPicturesComeFromTheProgramFolder)
{
    std::string folder =
        std::filesystem::temp_directory_path() / ("zr-media-bmp-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(zrtest::WriteSolidBmp(folder + "/VdoLoss.bmp", 64, 48, 0, 0, 255));
    ASSERT_TRUE(zrtest::WriteSolidBmp(folder + "/ComMark.bmp", 64, 48, 255, 0, 0));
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

// ---- on-screen icons and the watermark warning
// ----------------------------------------------------------------

namespace
{
// The owner's answers the OSD asks for.
struct OsdCommands : CVideoViewCommands
{
    BOOL waveOut = TRUE;
    int remoteSpeed = 0;
    BOOL HasWaveOut() override { return waveOut; }
    int GetRemotePlaySpeed() override { return remoteSpeed; }
};

// A window of one channel in a cell of 396 x 296 at (2, 2) with a grey picture (RGB mode) and icon pairs
// whose mask is black and whose image is one colour per kind.
class VideoOsdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        video = new CVideoViewDlg(&main);
        ASSERT_TRUE(video->CreateIndirectFromText("DIALOG 104\nSTYLE WS_POPUP\nSIZE 400 300\n", nullptr));
        video->m_pCommands = &commands;
        video->SetOsdFont(13, 700, "Arial");
        video->SetLayout(0, 0, 400, 300, 1, RGB(150, 150, 150));
        video->SetDrawMode(0);
        video->SetDivisionPage(0, 0);
        main.m_pVideoWnd = video;
        HDC hdc = GetDC(video->GetSafeHwnd());
        auto pair = [&](CBitmap& mask, CBitmap& image, COLORREF cr)
        { zrtest::SetPlainMark(hdc, mask, image, cr); };
        pair(video->m_bmpAudio[0], video->m_bmpAudio[1], kAudio);
        pair(video->m_bmpAudio[2], video->m_bmpAudio[3], kAudioOther);
        pair(video->m_bmpPtz[0], video->m_bmpPtz[1], kPtz);
        pair(video->m_bmpSpeed[2], video->m_bmpSpeed[3], kSpeed);
        pair(video->m_bmpSpeed[6], video->m_bmpSpeed[7], kSpeedBack);
        pair(video->m_bmpWatermark[0], video->m_bmpWatermark[1], kWatermark);
        ReleaseDC(video->GetSafeHwnd(), hdc);

        ASSERT_TRUE(video->AllocFrameBuffer(0, 64, 48, 0));
        memset(video->GetFrameBuffer(0), 128, 64 * 48 * 3);
        video->m_nPicWidth[0] = 64;
        video->m_nPicHeight[0] = 48;
        video->MarkChannelPicture(0);
    }
    void TearDown() override
    {
        main.m_pVideoWnd = nullptr;
        main.m_pConnection = nullptr;
        video->DestroyWindow();
        delete video;
    }
    COLORREF At(int x, int y)
    {
        HDC hdc = GetDC(video->GetSafeHwnd());
        COLORREF c = GetPixel(hdc, x, y);
        ReleaseDC(video->GetSafeHwnd(), hdc);
        return c;
    }
    static bool Near(COLORREF a, COLORREF b)
    {
        return abs(GetRValue(a) - GetRValue(b)) < 24 && abs(GetGValue(a) - GetGValue(b)) < 24 &&
               abs(GetBValue(a) - GetBValue(b)) < 24;
    }
    // Pixels of a colour in a rectangle of the window.
    int CountColour(const RECT& rc, COLORREF cr)
    {
        HDC hdc = GetDC(video->GetSafeHwnd());
        int n = 0;
        for (int y = rc.top; y < rc.bottom; y += 2)
            for (int x = rc.left; x < rc.right; x += 2)
                n += Near(GetPixel(hdc, x, y), cr) ? 1 : 0;
        ReleaseDC(video->GetSafeHwnd(), hdc);
        return n;
    }

    static constexpr COLORREF kAudio = RGB(255, 0, 255);
    static constexpr COLORREF kAudioOther = RGB(255, 255, 0);
    static constexpr COLORREF kPtz = RGB(0, 0, 255);
    static constexpr COLORREF kSpeed = RGB(0, 255, 0);
    static constexpr COLORREF kSpeedBack = RGB(255, 128, 0);
    static constexpr COLORREF kWatermark = RGB(0, 128, 255);
    // Cell origin and height: the icons sit at y + h - 18 = 280.
    static constexpr int kX = 2, kIconY = 2 + 296 - 18 + 8;

    CMainDlgMedia main;
    OsdCommands commands;
    CVideoViewDlg* video = nullptr;
};
} // namespace

TEST_F(VideoOsdTest, AudioMarkByStateOsdModeAndSoundOutput)
{
    const COLORREF grey = RGB(128, 128, 128);
    struct Case
    {
        int state;
        UINT osdMode;
        BOOL waveOut;
        COLORREF expected;
    } cases[] = {
        {0, 0, TRUE, kAudio}, {1, 0, TRUE, kAudioOther},
        {-1, 0, TRUE, grey},  {0, 1, TRUE, grey}, // first line only: no icons
        {0, 0, FALSE, grey},                      // no sound output
    };
    for (const Case& c : cases)
    {
        video->SetAudioMark(0, c.state, 157, 0);
        video->SetOsdMode(c.osdMode);
        commands.waveOut = c.waveOut;
        video->DrawChannel(0);
        EXPECT_TRUE(Near(At(kX + 157 + 8, kIconY), c.expected))
            << "state " << c.state << " osd " << c.osdMode << " wave " << c.waveOut;
    }
}

TEST_F(VideoOsdTest, PtzMarkInLiveView)
{
    CDvrConnection conn(nullptr);
    main.m_pConnection = &conn;
    video->m_nViewMode = VIEW_LIVE;
    conn.m_nPtzChannel = 0;
    conn.m_nPtzAck = 2;
    video->DrawChannel(0);
    EXPECT_TRUE(Near(At(kX + 100 + 8, kIconY), kPtz));
    conn.m_nPtzChannel = 1; // another channel's
    video->DrawChannel(0);
    EXPECT_FALSE(Near(At(kX + 100 + 8, kIconY), kPtz));
}

TEST_F(VideoOsdTest, SpeedMarkShowsOneArrowPerLevel)
{
    video->m_nViewMode = VIEW_REMOTE_PLAY;
    const RECT rcMarks{kX + 117, 2 + 296 - 18, kX + 117 + 60, 2 + 296 - 2};
    struct Case
    {
        int speed;
        COLORREF colour;
        int firstX; // x of the first arrow's middle, -1 none
        int arrows;
    } cases[] = {
        {1, kSpeed, 117 + 8, 1},
        {3, kSpeed, 117 + 5 + 5, 3},
        {-3, kSpeedBack, 117 + 4 + 6, 3},
        {7, kSpeed, -1, 0}, // no icon for 7, 8 or 9
    };
    for (const Case& c : cases)
    {
        commands.remoteSpeed = c.speed;
        video->DrawChannel(0);
        if (c.arrows == 0)
            EXPECT_EQ(CountColour(rcMarks, kSpeed) + CountColour(rcMarks, kSpeedBack), 0) << c.speed;
        else
        {
            EXPECT_TRUE(Near(At(kX + c.firstX, kIconY), c.colour)) << c.speed;
            if (c.arrows > 1) // the last arrow lies (arrows - 1) x 7 pixels further right
            {
                EXPECT_TRUE(Near(At(kX + c.firstX + 7 * (c.arrows - 1), kIconY), c.colour)) << c.speed;
            }
        }
    }
    // A cell 190 pixels wide or narrower shows no speed mark.
    video->SetLayout(0, 0, 380, 300, 1, RGB(150, 150, 150));
    video->SetDivisionPage(1, 0);
    commands.remoteSpeed = 1;
    video->DrawChannel(0);
    const RECT rcSmall{kX + 117, 2 + 147 - 18, kX + 117 + 16, 2 + 147 - 2};
    EXPECT_EQ(CountColour(rcSmall, kSpeed), 0);
}

TEST_F(VideoOsdTest, WatermarkWarningInLocalPlaybackWhateverTheOsdMode)
{
    video->m_nViewMode = VIEW_LOCAL_PLAY;
    video->m_strWatermarkWarning = "MISMATCH";
    const RECT rcMiddle{2, 100, 398, 200};
    const COLORREF red = RGB(255, 0, 0);
    video->SetOsdMode(2);
    video->m_nWatermarkState[0] = 1;
    video->DrawChannel(0);
    EXPECT_EQ(CountColour(rcMiddle, red), 0);
    video->m_nWatermarkState[0] = 2;
    video->DrawChannel(0);
    EXPECT_GT(CountColour(rcMiddle, red), 20);
    // The watermark icon needs the full display; the warning does not.
    EXPECT_FALSE(Near(At(kX + 60 + 8, kIconY), kWatermark));
    video->SetOsdMode(0);
    video->SetPictureReady(0, 60, 0);
    video->DrawChannel(0);
    EXPECT_TRUE(Near(At(kX + 60 + 8, kIconY), kWatermark));
}

TEST_F(VideoOsdTest, ZoomShowsTheFramedPartOfThePicture)
{
    // Left half red, right half blue (bottom-up rows of 64 x 48).
    BYTE* p = video->GetFrameBuffer(0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            BYTE* px = p + (y * 64 + x) * 3;
            px[0] = x < 32 ? 0 : 255;
            px[2] = x < 32 ? 255 : 0;
            px[1] = 0;
        }
    video->SetOsdMode(2);
    auto* zoomView = new CDialog();
    auto* zoomFrame = new CDialog();
    ASSERT_TRUE(zoomView->CreateIndirectFromText("DIALOG 1\nSTYLE WS_POPUP\nSIZE 218 218\n", nullptr));
    ASSERT_TRUE(zoomFrame->CreateIndirectFromText("DIALOG 2\nSTYLE WS_POPUP\nSIZE 50 50\n", nullptr));
    zoomView->MoveWindow(0, 0, 218, 218, FALSE);
    // The frame over the right half of the view's inside.
    zoomFrame->MoveWindow(9 + 150, 9 + 50, 50, 50, FALSE);
    video->m_pZoomView = zoomView;
    video->m_pZoomFrame = zoomFrame;
    video->m_bZoomShown[0] = video->m_bZoomShown[1] = 1;
    video->DrawChannel(0);
    EXPECT_GT(GetBValue(At(100, 150)), 200); // only the blue half fills the cell
    EXPECT_GT(GetBValue(At(300, 150)), 200);
    video->m_bZoomShown[1] = 0;
    video->DrawChannel(0);
    EXPECT_GT(GetRValue(At(100, 150)), 200); // the whole picture again
    // The window frees both zoom windows when it is destroyed.
}

// ---- what a new picture repaints, and the on-screen texts kept from picture to picture
// ----------------------

TEST_P(VideoDrawTest, ANewPictureRepaintsOnlyItsCell)
{
    // A 16-cell page; the decoder thread of channel 5 draws a new picture: the window sends only that cell
    // to the screen, not the whole window.
    CMainDlgMedia main;
    auto* video = new CVideoViewDlg(&main);
    ASSERT_TRUE(video->CreateIndirectFromText("DIALOG 104\nSTYLE WS_POPUP\nSIZE 400 300\n", nullptr));
    video->InitDisplay(16);
    video->SetOsdFont(13, 700, "Arial");
    video->SetLayout(0, 0, 400, 300, 1, RGB(150, 150, 150));
    video->SetDrawMode(GetParam());
    video->SetDivision(14);
    main.m_pVideoWnd = video;
    const UINT w = GetParam() ? 352 + 32 : 352, h = 240;
    ASSERT_TRUE(video->AllocFrameBuffer(5, w, h, GetParam()));
    memset(video->GetFrameBuffer(5), 90, video->GetFrameBufferSize(5));
    video->m_nPicWidth[5] = w;
    video->m_nPicHeight[5] = h;
    video->MarkChannelPicture(5);
    const HWND hWnd = video->GetSafeHwnd();
    auto drawOnWorker = [&]
    {
        std::thread decoder(
            [&]
            {
                EnterCriticalSection(&video->m_csSlot[5]);
                video->DrawChannel(5);
                LeaveCriticalSection(&video->m_csSlot[5]);
            });
        decoder.join();
    };
    // The first picture also flushes whatever the set-up drew.
    zr::TakeShownAreaForTesting(hWnd, nullptr);
    drawOnWorker();
    ASSERT_TRUE(zrtest::PumpUntil([&] { return zr::TakeShownAreaForTesting(hWnd, nullptr) > 0; }));
    for (int i = 0; i < 2; ++i)
    {
        drawOnWorker();
        int area = 0;
        RECT shown{};
        ASSERT_TRUE(
            zrtest::PumpUntil([&] { return (area = zr::TakeShownAreaForTesting(hWnd, &shown)) > 0; }));
        const RECT cell = video->m_rcCell[14][5];
        EXPECT_EQ(area, (cell.right - cell.left) * (cell.bottom - cell.top));
        EXPECT_EQ(shown.left, cell.left);
        EXPECT_EQ(shown.top, cell.top);
        EXPECT_EQ(shown.right, cell.right);
        EXPECT_EQ(shown.bottom, cell.bottom);
    }
    main.m_pVideoWnd = nullptr;
    video->DestroyWindow();
    delete video;
}

TEST_F(VideoOsdTest, TextLinesFollowEveryChangeAsIfDrawnAnew)
{
    // The lines are laid out once and laid over every picture until something they show changes. After each
    // change the cell shows what drawing the lines straight over the picture shows (to the rounding of
    // overlapping glyph edges): a stale layout would show the old text, colour, place or size.
    video->m_pCommands = nullptr; // no icons in the way
    auto setTexts = [&](const char* l1, const char* l2, COLORREF cr1)
    { video->SetOsdTexts(0, l1, l2, (UINT)strlen(l1), (UINT)strlen(l2), cr1, RGB(0, 255, 255)); };
    auto expectStraight = [&](const char* what)
    {
        video->DrawChannel(0);
        const RECT cell = video->m_rcCell[video->m_nDivision][0];
        const int cw = cell.right - cell.left, ch = cell.bottom - cell.top;
        // The reference: the grey picture, then the lines drawn straight over it.
        HDC mem = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateBitmap(cw, ch, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(mem, bmp);
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        RECT all{0, 0, cw, ch};
        FillRect(mem, &all, grey);
        DeleteObject(grey);
        HGDIOBJ oldFont = SelectObject(mem, video->m_hFontOsd);
        SetBkMode(mem, TRANSPARENT);
        SetTextColor(mem, video->m_crOsdLine1[0]);
        TextOut(mem, 7, 3, video->m_pszOsdLine1[0], (int)video->m_nOsdLen1[0]);
        if (video->GetOsdMode() == 0)
        {
            SetTextColor(mem, video->m_crOsdLine2[0]);
            TextOut(mem, 7, ch + video->m_nOsdFontHeight - 5, video->m_pszOsdLine2[0],
                    (int)video->m_nOsdLen2[0]);
        }
        SelectObject(mem, oldFont);
        HDC hdc = GetDC(video->GetSafeHwnd());
        int differ = 0, far = 0, ink = 0;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
            {
                const COLORREF want = GetPixel(mem, x, y), got = GetPixel(hdc, cell.left + x, cell.top + y);
                ink += want != RGB(128, 128, 128);
                differ += want != got;
                for (int shift : {0, 8, 16})
                    far += abs((int)((want >> shift) & 255) - (int)((got >> shift) & 255)) > 1;
            }
        ReleaseDC(video->GetSafeHwnd(), hdc);
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        EXPECT_GT(ink, 50) << what;
        EXPECT_EQ(far, 0) << what;
        EXPECT_LT(differ, 10) << what;
    };
    setTexts("CH1 704x480", "LIVE  30", RGB(0, 255, 0));
    expectStraight("first picture");
    video->DrawChannel(0); // unchanged: the same layout again
    expectStraight("same texts");
    setTexts("Gate 704x480", "LIVE  30", RGB(0, 255, 0));
    expectStraight("new name");
    setTexts("Gate 704x480", "LIVE  29", RGB(0, 255, 0));
    expectStraight("new frame rate");
    setTexts("Gate 704x480", "LIVE  29", RGB(255, 0, 0));
    expectStraight("new colour");
    video->SetOsdMode(1);
    expectStraight("first line only");
    video->SetOsdMode(0);
    expectStraight("both lines again");
    video->SetLayout(0, 0, 300, 200, 1, RGB(150, 150, 150)); // the cell shrinks: line 2 moves up
    expectStraight("smaller cell");
    video->SetOsdFont(16, 700, "Arial");
    expectStraight("larger font");
}
