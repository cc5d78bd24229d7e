// Helpers every test folder shares: serving the test thread's window messages while waiting for a condition,
// writing small picture files for the program folder, the program's sound format, a file size limit that
// makes writes fail as on a full disk, and whether a caption stands level with the control it names.
#pragma once

#include "afxsound.h"
#include "afxwin.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace zrtest
{

// The process's file size limit at nBytes while the object lives, with the signal that a write past it raises
// ignored: a write that would make a file larger fails (EFBIG) as a write to a full disk fails. ok() is false
// when the limit could not be set.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t nBytes)
    {
        m_bOk = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit limit = m_old;
        limit.rlim_cur = nBytes;
        m_pfnOld = std::signal(SIGXFSZ, SIG_IGN);
        m_bOk = m_bOk && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_bOk; }
    // The old limit and signal back (also at the end of the object).
    void Lift()
    {
        if (m_bLifted)
            return;
        m_bLifted = true;
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_pfnOld);
    }

private:
    rlimit m_old{};
    void (*m_pfnOld)(int) = nullptr;
    bool m_bOk = false;
    bool m_bLifted = false;
};

// Serves the calling thread's messages until the condition holds (TRUE) or the time is up (FALSE).
inline bool PumpUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Sleep(5);
    }
}

// The program's sound: 8 kHz, 16-bit, mono PCM.
// A press and release of the left button at the centre of a control, as the operator's click.
inline void ClickCentre(CWnd& control)
{
    CRect rc;
    control.GetClientRect(&rc);
    const LPARAM at = MAKELPARAM(rc.Width() / 2, rc.Height() / 2);
    control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    control.SendMessage(WM_LBUTTONUP, 0, at);
}

inline WAVEFORMATEX Pcm8kMono()
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 8000;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = 16000;
    return f;
}

// A 24-bit bottom-up BMP file of one colour; FALSE when it cannot be written.
inline bool WriteSolidBmp(const std::string& path, int w, int h, BYTE r, BYTE g, BYTE b)
{
    const int row = (w * 3 + 3) & ~3;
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
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

// The dialog templates the build put beside the program (ZR_BIN_DIR/dialogs, set for every test by CTest;
// the tests' own folder layout otherwise).
inline std::string DialogTemplateFolder()
{
    const char* pszBin = std::getenv("ZR_BIN_DIR");
    return std::string(pszBin != nullptr && *pszBin != '\0' ? pszBin : "bin") + "/dialogs";
}

// A caption reads as the name of a control when their vertical centres lie at most this far apart. The
// windows' rows put a 14-pixel caption one pixel below its 14-pixel field, or beside a 15-pixel box or a
// 17-pixel button that starts two or three pixels above it (centres 1 to 2.5 pixels apart); a caption one row
// off is 18 to 30 pixels away.
constexpr double kCaptionLevelTolerance = 3.0;

// Empty when caption nCaption of the window stands level with control nControl, both shown; otherwise what
// is wrong, with the two texts and centres.
inline std::string CaptionLevelFault(CWnd& wnd, int nCaption, int nControl)
{
    CWnd* pCaption = wnd.GetDlgItem(nCaption);
    CWnd* pControl = wnd.GetDlgItem(nControl);
    const std::string pair = "caption " + std::to_string(nCaption) + ", control " + std::to_string(nControl);
    if (pCaption == nullptr || pControl == nullptr)
        return pair + ": missing";
    if ((pCaption->GetStyle() & WS_VISIBLE) == 0 || (pControl->GetStyle() & WS_VISIBLE) == 0)
        return pair + ": not both shown";
    CRect rcCaption;
    CRect rcControl;
    pCaption->GetWindowRect(&rcCaption);
    pControl->GetWindowRect(&rcControl);
    const double caption = (rcCaption.top + rcCaption.bottom) / 2.0;
    const double control = (rcControl.top + rcControl.bottom) / 2.0;
    if (caption - control <= kCaptionLevelTolerance && control - caption <= kCaptionLevelTolerance)
        return std::string();
    CString strCaption;
    CString strControl;
    pCaption->GetWindowText(strCaption);
    pControl->GetWindowText(strControl);
    char text[512];
    std::snprintf(text, sizeof text, "caption %d \"%s\" centred at %.1f, control %d \"%s\" at %.1f", nCaption,
                  static_cast<const char*>(strCaption), caption, nControl,
                  static_cast<const char*>(strControl), control);
    return text;
}

// A window that runs the step posted to it (WM_STEP): what a test does inside the modal loop that runs then.
// The step is cleared before it runs, so that it may post a next one.
class StepWnd : public CWnd
{
public:
    static constexpr UINT WM_STEP = WM_APP + 1;
    std::function<void()> step;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_STEP || !step)
            return CWnd::WindowProc(message, wParam, lParam);
        const std::function<void()> run = std::move(step);
        step = nullptr;
        run();
        return 0;
    }
};

} // namespace zrtest
