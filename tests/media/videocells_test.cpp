// No repaint of the video window can show a cell's new picture without its on-screen display. A repaint
// copies the window's pixels whenever no drawing holds them, so the test looks at them at each of those
// moments: the surface's seam hands them over each time a drawing lets go of them. At every one, each cell
// that shows a picture shows its texts and marks as its OSD mode asks, whoever draws the cell: decoders of
// every channel at once, the window's own repaint in between, the zoom, the video-loss picture with its
// text, live view and both playbacks, every OSD mode, in both drawing modes.
#include "test_support.h"

#include "DvrConnection.h"
#include "afxsurface.h"
#include "videoviewdlg.h"

#include "osd_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kWndW = 928, kWndH = 712;
constexpr UINT kH = 240;
constexpr int kPictures = 6; // per channel
constexpr COLORREF kLine1 = RGB(0, 255, 0), kLine2 = RGB(0, 255, 255);
constexpr COLORREF kAudio = RGB(255, 0, 255), kSpeed = RGB(255, 128, 0), kPaused = RGB(0, 128, 255);
constexpr COLORREF kWatermark = RGB(128, 0, 255);
// The video-loss and hidden pictures' bitmap; every picture of the test is reddish like it.
constexpr BYTE kLossR = 200, kLossG = 30, kLossB = 60;

enum class Source
{
    Decoders,          // each channel's pictures drawn by a thread of its own, as its decoder draws them
    DecodersAndPaints, // the same while the window repaints itself over and over on the GUI thread
    VideoLoss,         // the video-loss pictures with their text, by one thread as the link draws them
};

struct Case
{
    const char* name;
    Source source;
    UINT division;
    UINT osdMode;
    UINT viewMode;
    UINT width; // decoded
    bool zoom;
    int watermark; // the local player's watermark state, -1 none
};

// A mark expected at (dx, bottom - 18) of a cell: a 16 x 16 icon of one colour.
struct Mark
{
    int dx;
    COLORREF colour;
};

struct Expect
{
    bool line1 = false;
    bool line2 = false;
    std::vector<Mark> marks;
    bool warning = false;
};

struct Cell
{
    UINT channel;
    RECT rc;
    Expect expect;
    std::atomic<int> judged{0}; // moments it showed a picture
};

int Far(DWORD px, COLORREF c)
{
    const int r = (int)((px >> 16) & 255) - GetRValue(c), g = (int)((px >> 8) & 255) - GetGValue(c),
              b = (int)(px & 255) - GetBValue(c);
    return std::max({std::abs(r), std::abs(g), std::abs(b)});
}

// Judges the window's pixels at each moment a drawing lets go of them (on the drawing thread, the pixels
// still held).
class CellJudge
{
public:
    std::vector<Cell> cells;

    void Judge(const WINDOWBITS& b)
    {
        for (Cell& cell : cells)
            JudgeCell(b, cell);
    }
    std::string Failures()
    {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_failures;
    }

private:
    static DWORD At(const WINDOWBITS& b, int x, int y) { return b.pBits[(size_t)y * b.nPitch + x]; }
    // Pixels of the rectangle far from the picture's colour.
    static int Ink(const WINDOWBITS& b, const RECT& r, COLORREF picture)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += Far(At(b, x, y), picture) > 60 ? 1 : 0;
        return n;
    }
    void JudgeCell(const WINDOWBITS& b, Cell& cell)
    {
        const RECT& rc = cell.rc;
        const int w = rc.right - rc.left, h = rc.bottom - rc.top;
        if (rc.right > b.cx || rc.bottom > b.cy)
            return;
        // The picture's colour where nothing is drawn over it; a cell without a picture of the test yet
        // (the window's background) has nothing to judge.
        const DWORD px = At(b, rc.right - 4, rc.top + h / 2);
        const COLORREF picture = RGB((px >> 16) & 255, (px >> 8) & 255, px & 255);
        if (GetRValue(picture) < 120 || GetGValue(picture) > 100 || GetBValue(picture) > 140)
            return;
        ++cell.judged;
        const int band = std::min(60, w - 14);
        const RECT line1{rc.left + 7, rc.top + 3, rc.left + 7 + band, rc.top + 3 + 14};
        const RECT line2{rc.left + 7, rc.bottom - 22, rc.left + 7 + band, rc.bottom - 8};
        std::string what;
        const int ink1 = Ink(b, line1, picture), ink2 = Ink(b, line2, picture);
        if (cell.expect.line1 ? ink1 < 20 : ink1 != 0)
            what += " line 1 ink " + std::to_string(ink1);
        if (cell.expect.line2 ? ink2 < 20 : ink2 != 0)
            what += " line 2 ink " + std::to_string(ink2);
        for (const Mark& m : cell.expect.marks)
            if (Far(At(b, rc.left + m.dx + 8, rc.bottom - 10), m.colour) > 24)
                what += " no mark at " + std::to_string(m.dx);
        if (cell.expect.warning)
        {
            const RECT middle{rc.left + w / 4, rc.top + h / 2 - 8, rc.left + 3 * w / 4, rc.top + h / 2 + 8};
            int red = 0;
            for (int y = middle.top; y < middle.bottom; ++y)
                for (int x = middle.left; x < middle.right; ++x)
                    red += Far(At(b, x, y), RGB(255, 0, 0)) < 60 ? 1 : 0;
            if (red < 20)
                what += " no watermark warning";
        }
        if (what.empty())
            return;
        std::lock_guard<std::mutex> lk(m_lock);
        if (++m_nFailures <= 5)
            m_failures += "channel " + std::to_string(cell.channel + 1) + ":" + what + "\n";
    }

    std::mutex m_lock;
    std::string m_failures;
    int m_nFailures = 0;
};

struct Commands : CVideoViewCommands
{
    BOOL HasWaveOut() override { return TRUE; }
    int GetRemotePlaySpeed() override { return 1; }
    int GetLocalShownSpeed() override { return 0; }
};

// Picture k of a channel: one reddish colour, another for each k.
void StorePicture(CVideoViewDlg* video, UINT ch, BYTE bYuv, UINT stored, int k)
{
    BYTE* p = video->GetFrameBuffer(ch);
    if (bYuv)
    {
        const size_t nLuma = (size_t)stored * kH;
        memset(p, 80 + (k * 3) % 20, nLuma);
        memset(p + nLuma, 110, nLuma / 4);
        memset(p + nLuma + nLuma / 4, 200, nLuma / 4);
    }
    else
    {
        for (size_t i = 0; i < (size_t)stored * kH; ++i)
        {
            p[3 * i] = (BYTE)(40 + (k * 7) % 40);
            p[3 * i + 1] = (BYTE)(20 + (k * 5) % 40);
            p[3 * i + 2] = (BYTE)(160 + (k * 11) % 80);
        }
    }
    video->m_nPicWidth[ch] = stored;
    video->m_nPicHeight[ch] = kH;
    video->MarkChannelPicture(ch);
}

class VideoCellsTest : public ::testing::TestWithParam<BYTE>
{
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("zr-media-cells-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        ASSERT_TRUE(zrtest::WriteSolidBmp(m_folder + "/VdoLoss.bmp", 64, 48, kLossR, kLossG, kLossB));
        zr::SetProgramFolderForTesting(m_folder.c_str());
        video = new CVideoViewDlg(&main);
        zr::SetProgramFolderForTesting(nullptr);
        ASSERT_TRUE(video->CreateIndirectFromText("DIALOG 104\nSTYLE WS_POPUP | WS_VISIBLE\nSIZE 928 712\n",
                                                  nullptr));
        video->m_pCommands = &commands;
        video->SetOsdFont(13, 700, "Arial");
        video->SetLayout(0, 0, kWndW, kWndH, 1, RGB(150, 150, 150));
        video->SetDrawMode(GetParam());
        main.m_pVideoWnd = video;
        HDC hdc = GetDC(video->GetSafeHwnd());
        auto pair = [&](CBitmap& mask, CBitmap& image, COLORREF cr)
        { zrtest::SetPlainMark(hdc, mask, image, cr); };
        pair(video->m_bmpAudio[0], video->m_bmpAudio[1], kAudio);
        pair(video->m_bmpSpeed[0], video->m_bmpSpeed[1], kPaused);
        pair(video->m_bmpSpeed[2], video->m_bmpSpeed[3], kSpeed);
        pair(video->m_bmpWatermark[0], video->m_bmpWatermark[1], kWatermark);
        pair(video->m_bmpWatermark[2], video->m_bmpWatermark[3], kWatermark);
        ReleaseDC(video->GetSafeHwnd(), hdc);
        video->m_strWatermarkWarning = "MISMATCH";
        video->SetPictureReady(0, 200, 0);
    }
    void TearDown() override
    {
        zr::SetSurfaceReleaseHookForTesting(nullptr);
        main.m_pVideoWnd = nullptr;
        main.m_pConnection = nullptr;
        if (video != nullptr)
        {
            video->DestroyWindow();
            delete video;
        }
        std::filesystem::remove_all(m_folder);
    }

    // What a cell of the case shows over its picture.
    static Expect ExpectOf(const Case& c, int cellWidth)
    {
        Expect e;
        e.line1 = c.osdMode <= 1;
        if (c.source == Source::VideoLoss)
            return e; // the video-loss text alone, on the first line
        e.line2 = c.osdMode == 0;
        e.warning = c.viewMode == VIEW_LOCAL_PLAY && c.watermark == 2;
        if (c.osdMode != 0)
            return e;
        e.marks.push_back(Mark{157, kAudio});
        if (c.viewMode != VIEW_LIVE && cellWidth > 190)
            e.marks.push_back(Mark{117, c.viewMode == VIEW_REMOTE_PLAY ? kSpeed : kPaused});
        if (c.viewMode == VIEW_LOCAL_PLAY && c.watermark >= 0)
            e.marks.push_back(Mark{200, kWatermark});
        return e;
    }

    // The case's window: its split, OSD mode, view mode and zoom; each channel of the page with its texts,
    // marks and picture buffer, and a cell for the judge.
    void Arrange(const Case& c, CellJudge& judge)
    {
        video->SetDivisionPage(c.division, 0);
        m_wPage = video->GetChannelsOnPage(); // the slots hold their own channels
        video->SetOsdMode(c.osdMode);
        video->m_nViewMode = c.viewMode;
        const BYTE bYuv = GetParam();
        const UINT stored = bYuv ? c.width + 32 : c.width;
        for (UINT ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
            if ((m_wPage >> ch) & 1)
            {
                ASSERT_TRUE(video->AllocFrameBuffer(ch, stored, kH, bYuv));
                video->SetAudioMark(ch, 0, 157, 0);
                video->m_nWatermarkState[ch] = c.watermark;
                m_conn.m_camInfoChange[ch] = 1;
            }
        if (c.source == Source::VideoLoss)
        {
            main.m_pConnection = &m_conn;
            m_conn.m_bLiveOn = 1;
        }
        if (c.zoom)
        {
            auto* zoomView = new CDialog();
            auto* zoomFrame = new CDialog();
            ASSERT_TRUE(
                zoomView->CreateIndirectFromText("DIALOG 1\nSTYLE WS_POPUP\nSIZE 218 218\n", nullptr));
            ASSERT_TRUE(zoomFrame->CreateIndirectFromText("DIALOG 2\nSTYLE WS_POPUP\nSIZE 50 50\n", nullptr));
            zoomView->MoveWindow(0, 0, 218, 218, FALSE);
            zoomFrame->MoveWindow(9 + 60, 9 + 40, 80, 60, FALSE);
            video->m_pZoomView = zoomView; // the window frees both
            video->m_pZoomFrame = zoomFrame;
            video->m_bZoomShown[0] = video->m_bZoomShown[1] = 1;
        }
        size_t n = 0;
        for (UINT slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
            n += (m_wPage >> slot) & 1;
        judge.cells = std::vector<Cell>(n);
        n = 0;
        for (UINT slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
            if ((m_wPage >> slot) & 1)
            {
                Cell& cell = judge.cells[n++];
                cell.channel = slot;
                cell.rc = video->m_rcCell[c.division][slot];
                cell.expect = ExpectOf(c, cell.rc.right - cell.rc.left);
            }
    }

    // Channel ch's pictures one after the other, each with new texts, as its decoder shows them.
    void DrawPictures(const Case& c, UINT ch)
    {
        const BYTE bYuv = GetParam();
        const UINT stored = bYuv ? c.width + 32 : c.width;
        for (int k = 0; k < kPictures; ++k)
        {
            char szTitle[32], szRate[16];
            const int n1 = snprintf(szTitle, sizeof szTitle, "CAMERA %02u %ux%u", ch + 1, c.width, kH);
            const int n2 = snprintf(szRate, sizeof szRate, "LIVE %3d", 30 - k);
            video->SetOsdTexts(ch, szTitle, szRate, (UINT)n1, (UINT)n2, kLine1, kLine2);
            EnterCriticalSection(&video->m_csSlot[ch]);
            if (c.source == Source::VideoLoss)
                video->DrawVideoLoss(ch);
            else
            {
                StorePicture(video, ch, bYuv, stored, k + (int)ch);
                video->DrawChannel(ch);
            }
            LeaveCriticalSection(&video->m_csSlot[ch]);
        }
    }

    void Run(const Case& c)
    {
        SCOPED_TRACE(c.name);
        CellJudge judge;
        Arrange(c, judge);
        ASSERT_FALSE(judge.cells.empty());
        const HWND hWnd = video->GetSafeHwnd();
        zr::SetSurfaceReleaseHookForTesting(
            [&judge, hWnd](HWND h, const WINDOWBITS& bits)
            {
                if (h == hWnd)
                    judge.Judge(bits);
            });
        std::atomic<int> running{0};
        std::vector<std::thread> decoders;
        auto start = [&](std::vector<UINT> channels)
        {
            ++running;
            decoders.emplace_back(
                [this, &c, &running, channels]
                {
                    for (UINT ch : channels)
                        DrawPictures(c, ch);
                    --running;
                });
        };
        std::vector<UINT> all;
        for (const Cell& cell : judge.cells)
            all.push_back(cell.channel);
        if (c.source == Source::VideoLoss)
            start(all);
        else
            for (UINT ch : all)
                start({ch});
        // The window's own repaints meanwhile: every cell again from its stored picture.
        while (c.source == Source::DecodersAndPaints && running > 0)
        {
            video->InvalidateRect(nullptr, FALSE);
            UpdateWindow(hWnd);
        }
        for (std::thread& t : decoders)
            t.join();
        zr::SetSurfaceReleaseHookForTesting(nullptr);
        EXPECT_EQ(judge.Failures(), "");
        for (const Cell& cell : judge.cells)
            EXPECT_GT(cell.judged.load(), 0) << "channel " << cell.channel + 1 << " never showed a picture";
    }

    CMainDlgMedia main;
    Commands commands;
    CVideoViewDlg* video = nullptr;
    CDvrConnection m_conn{nullptr};
    WORD m_wPage = 0;
    std::string m_folder;
};
} // namespace

TEST_P(VideoCellsTest, NoRepaintFindsACellsPictureWithoutItsDisplay)
{
    const Case cases[] = {
        {"16-split live, both lines and the audio mark", Source::Decoders, 14, 0, VIEW_LIVE, 352, false, -1},
        {"4-split live, the first line alone", Source::Decoders, 1, 1, VIEW_LIVE, 704, false, -1},
        {"9-split live, no texts", Source::Decoders, 6, 2, VIEW_LIVE, 352, false, -1},
        {"1-split remote playback with its speed mark", Source::Decoders, 0, 0, VIEW_REMOTE_PLAY, 704, false,
         -1},
        {"16-split local playback with the watermark mark", Source::Decoders, 14, 0, VIEW_LOCAL_PLAY, 352,
         false, 1},
        {"1-split local playback, no texts but the watermark warning", Source::Decoders, 0, 2,
         VIEW_LOCAL_PLAY, 704, false, 2},
        {"1-split zoomed (full screen)", Source::Decoders, 0, 0, VIEW_LIVE, 704, true, -1},
        {"16-split while the window repaints itself", Source::DecodersAndPaints, 14, 0, VIEW_LIVE, 352, false,
         -1},
        {"16-split video loss with its text", Source::VideoLoss, 14, 0, VIEW_LIVE, 352, false, -1},
        {"4-split video loss, the channel alone", Source::VideoLoss, 1, 1, VIEW_LIVE, 352, false, -1},
    };
    for (const Case& c : cases)
    {
        Run(c);
        // The next case starts from a window without pictures.
        for (UINT ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
            video->FreeFrameBuffer(ch);
        video->ClearPictureMask();
        main.m_pConnection = nullptr;
        video->m_bZoomShown[0] = video->m_bZoomShown[1] = 0;
        HDC hdc = GetDC(video->GetSafeHwnd());
        RECT all{0, 0, kWndW, kWndH};
        FillRect(hdc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
        ReleaseDC(video->GetSafeHwnd(), hdc);
    }
}

INSTANTIATE_TEST_SUITE_P(DrawModes, VideoCellsTest, ::testing::Values(BYTE(0), BYTE(1)),
                         [](const ::testing::TestParamInfo<BYTE>& info)
                         { return info.param ? "Yuv" : "Rgb"; });
