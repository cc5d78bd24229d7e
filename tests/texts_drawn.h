// The texts drawn while an object of TextsDrawn lives, as the platform's text seam tells them
// (zr::SetTextDrawnHookForTesting): on any thread, kept in order.
#pragma once

#include "afxgdi.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace zrtest
{
// "(r, g, b)", for a test's message.
inline std::string Rgb(COLORREF c)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "(%d, %d, %d)", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

class TextsDrawn
{
public:
    TextsDrawn()
    {
        zr::SetTextDrawnHookForTesting(
            [this](const zr::TextDrawn& t)
            {
                std::lock_guard<std::mutex> lk(m_lock);
                m_texts.push_back(t);
            });
    }
    ~TextsDrawn() { zr::SetTextDrawnHookForTesting(nullptr); }
    TextsDrawn(const TextsDrawn&) = delete;
    TextsDrawn& operator=(const TextsDrawn&) = delete;

    // The last drawing of text (false when none).
    bool Find(const std::string& text, zr::TextDrawn* pOut)
    {
        std::lock_guard<std::mutex> lk(m_lock);
        for (auto it = m_texts.rbegin(); it != m_texts.rend(); ++it)
            if (it->text == text)
            {
                *pOut = *it;
                return true;
            }
        return false;
    }
    // The last text drawn for window h (an empty one when none).
    zr::TextDrawn LastOf(HWND h)
    {
        std::lock_guard<std::mutex> lk(m_lock);
        for (auto it = m_texts.rbegin(); it != m_texts.rend(); ++it)
            if (it->hWnd == h)
                return *it;
        return zr::TextDrawn();
    }
    // Everything drawn so far, forgotten here.
    std::vector<zr::TextDrawn> Take()
    {
        std::lock_guard<std::mutex> lk(m_lock);
        std::vector<zr::TextDrawn> out;
        out.swap(m_texts);
        return out;
    }

private:
    std::mutex m_lock;
    std::vector<zr::TextDrawn> m_texts;
};

} // namespace zrtest
