// The skin check of the program's windows: every skinned control a window tree shows is drawn from bitmaps
// that loaded, never left blank. Two ways find a blank control. Every bitmap loaded from a resource module
// while the check lives, as the platform's seam tells it (zr::SetBitmapLoadHookForTesting), must come back: a
// load that gives nothing is a finding that names the view it was on the way to, the window whose message was
// being handled, the id and why. And each shown control whose whole look is its bitmaps (push, check and
// radio buttons, sliders, progress bars) must hold them.
#pragma once

#include "SkinButton.h"
#include "SkinCheckButton.h"
#include "SkinSlider.h"

#include "window_names.h"

#include "afxres.h"
#include "afxwin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zrtest
{

class SkinSweep
{
public:
    SkinSweep()
    {
        zr::SetBitmapLoadHookForTesting([this](const zr::BitmapLoad& load) { Told(load); });
    }
    ~SkinSweep() { zr::SetBitmapLoadHookForTesting(nullptr); }
    SkinSweep(const SkinSweep&) = delete;
    SkinSweep& operator=(const SkinSweep&) = delete;

    // Checks the loads since the last check (those of the way to this view) and the controls pTop's windows
    // show. scene names the view in the findings.
    void Check(const std::string& scene, CWnd* pTop)
    {
        ASSERT_NE(pTop, nullptr) << scene;
        ASSERT_NE(pTop->GetSafeHwnd(), nullptr) << scene;
        TakeFailedLoads(scene);
        std::vector<HWND> tree;
        Collect(pTop->GetSafeHwnd(), tree);
        for (HWND h : tree)
            if (IsWindowVisible(h))
                CheckControl(scene, h);
    }

    const std::vector<std::string>& Findings() const { return m_findings; }
    std::string Report() const
    {
        std::string s;
        for (const std::string& f : m_findings)
            s += f + "\n";
        return s;
    }
    // Every bitmap loaded and every control held its bitmaps, and there were loads to judge (a seam that
    // told none would let every window pass unchecked).
    void ExpectAllLoaded()
    {
        TakeFailedLoads("after the last view");
        EXPECT_GT(m_nLoaded.load(), 0) << "no bitmap load told";
        EXPECT_TRUE(m_findings.empty()) << Report();
    }

private:
    struct FailedLoad
    {
        std::string window; // the window whose message was being handled
        UINT nId;
        std::string why;
    };

    void Told(const zr::BitmapLoad& load)
    {
        if (load.bLoaded)
        {
            ++m_nLoaded;
            return;
        }
        FailedLoad failed{Handling(), load.nId, Why(load)};
        std::lock_guard<std::mutex> lk(m_lock);
        m_failed.push_back(std::move(failed));
    }

    // The window whose message this thread is handling, and the message (a load on a thread of its own
    // handles none).
    static std::string Handling()
    {
        const MSG* pMsg = CWnd::GetCurrentMessage();
        if (pMsg == nullptr || pMsg->hwnd == nullptr || !IsWindow(pMsg->hwnd))
            return "outside any window's message";
        std::string message;
        switch (pMsg->message)
        {
        case WM_INITDIALOG:
            message = "WM_INITDIALOG";
            break;
        case WM_COMMAND:
            message = "WM_COMMAND";
            break;
        case WM_PAINT:
            message = "WM_PAINT";
            break;
        case WM_ERASEBKGND:
            message = "WM_ERASEBKGND";
            break;
        case WM_TIMER:
            message = "WM_TIMER";
            break;
        default:
            message = "message " + std::to_string(pMsg->message);
        }
        return "in " + DescribeWindow(pMsg->hwnd) + "'s " + message;
    }

    static std::string Why(const zr::BitmapLoad& load)
    {
        if (load.nId == 0)
            return "asked by a name, not an id";
        if (load.hModule == AfxGetInstanceHandle())
            return "looked in the program's own module: the resource module was not the current one";
        return "the resource module has no such bitmap";
    }

    void TakeFailedLoads(const std::string& scene)
    {
        std::vector<FailedLoad> failed;
        {
            std::lock_guard<std::mutex> lk(m_lock);
            failed.swap(m_failed);
        }
        for (const FailedLoad& f : failed)
            Add(scene + ": bitmap " + std::to_string(f.nId) + " did not load, " + f.window + " (" + f.why +
                ")");
    }

    static void Collect(HWND h, std::vector<HWND>& out)
    {
        out.push_back(h);
        for (HWND c = GetWindow(h, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
            Collect(c, out);
    }

    // A shown control whose look is its bitmaps and lacks one.
    void CheckControl(const std::string& scene, HWND h)
    {
        const std::string missing = MissingBitmaps(CWnd::FromHandlePermanent(h));
        if (!missing.empty())
            Add(scene + ": " + DescribeWindow(h) + " shows " + missing);
    }

    static bool Held(const CBitmap& bitmap) { return bitmap.GetSafeHandle() != nullptr; }

    static std::string MissingBitmaps(CWnd* p)
    {
        if (auto* pButton = dynamic_cast<CSkinButton*>(p))
            return pButton->m_hBitmap == nullptr ? "no strip" : "";
        if (auto* pCheck = dynamic_cast<CSkinCheckButton*>(p))
            return Held(pCheck->m_bmpNormal) ? "" : "no bitmap";
        if (auto* pSlider = dynamic_cast<CSkinSlider*>(p))
            return MissingOfSlider(*pSlider);
        if (auto* pProgress = dynamic_cast<CSkinProgress*>(p))
            return Held(pProgress->m_bmpBack) && Held(pProgress->m_bmpBar) ? "" : "no groove or fill";
        return "";
    }

    static std::string MissingOfSlider(CSkinSlider& slider)
    {
        if (!slider.m_bChannel && !slider.m_bThumb)
            return "neither track nor thumb";
        if (slider.m_bChannel && !Held(slider.m_bmChannel))
            return "a track whose bitmap is gone";
        if (slider.m_bChannel && slider.m_bChannelActive && !Held(slider.m_bmChannelActive))
            return "a lit part whose bitmap is gone";
        if (slider.m_bThumb && !Held(slider.m_bmThumb))
            return "a thumb whose bitmap is gone";
        return "";
    }

    void Add(const std::string& finding)
    {
        if (m_seen.insert(finding).second)
            m_findings.push_back(finding);
    }

    std::mutex m_lock;
    std::vector<FailedLoad> m_failed; // under m_lock: loads may come from any thread
    std::atomic<int> m_nLoaded{0};
    std::vector<std::string> m_findings;
    std::set<std::string> m_seen;
};

} // namespace zrtest
