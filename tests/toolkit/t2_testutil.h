// Helpers of the slider, check-button, edit and list tests: a resource module written with known bitmaps, a
// parent window that records what its controls post and send, and pixel reads of a window's picture.
#pragma once

#include "afxwin.h"

#include "../../platform/src/resformat.h"
#include "../platform/window_test_util.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <vector>

namespace t2
{
inline QColor Qc(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

inline QImage Solid(int w, int h, COLORREF c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qc(c));
    return img;
}

// A horizontal strip of equal frames, each one solid colour.
inline QImage Strip(int frameWidth, int h, const std::vector<COLORREF>& colours)
{
    QImage img(frameWidth * int(colours.size()), h, QImage::Format_RGB32);
    for (size_t f = 0; f < colours.size(); ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < frameWidth; ++x)
                img.setPixelColor(int(f) * frameWidth + x, y, Qc(colours[f]));
    return img;
}

// Writes a resource module holding the given bitmaps (no strings) and returns its path.
inline std::string WriteModule(const QString& folder, const std::map<UINT, QImage>& bitmaps)
{
    using namespace zr::resfmt;
    std::vector<std::pair<UINT, QByteArray>> pngs;
    for (auto& [id, img] : bitmaps)
    {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        pngs.emplace_back(id, bytes);
    }
    const uint32_t entries = uint32_t(pngs.size()) * kBitmapEntrySize;
    uint32_t dataSize = 0;
    for (auto& p : pngs)
        dataSize += uint32_t(p.second.size());
    std::vector<uint8_t> file(kHeaderSize + entries + dataSize);
    memcpy(file.data(), kMagic, 8);
    WriteU32(&file[8], kVersion);
    WriteU32(&file[12], kHeaderSize);
    WriteU32(&file[16], 0);
    WriteU32(&file[20], uint32_t(pngs.size()));
    WriteU32(&file[28], uint32_t(file.size()));
    uint32_t offset = kHeaderSize + entries;
    for (size_t i = 0; i < pngs.size(); ++i)
    {
        uint8_t* e = &file[kHeaderSize + i * kBitmapEntrySize];
        const QImage& img = bitmaps.at(pngs[i].first);
        WriteU32(e, pngs[i].first);
        WriteU32(e + 4, uint32_t(img.width()));
        WriteU32(e + 8, uint32_t(img.height()));
        WriteU32(e + 12, offset);
        WriteU32(e + 16, uint32_t(pngs[i].second.size()));
        memcpy(&file[offset], pngs[i].second.constData(), size_t(pngs[i].second.size()));
        offset += uint32_t(pngs[i].second.size());
    }
    WriteU32(&file[24], Crc32(file.data() + kHeaderSize, file.size() - kHeaderSize));
    std::string path = QDir(folder).filePath("MrecRes.res").toStdString();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return path;
}

// A message a control delivered to its parent.
struct Seen
{
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    UINT code = 0;   // WM_COMMAND notification code / WM_NOTIFY code
    int check = -1;  // for BN_CLICKED: the sender's BM_GETCHECK at that moment
    NMLISTVIEW lv{}; // for LVN_ITEMCHANGED
};

// A top-level window that records the messages of interest its children post or send to it.
class CRecorderWnd : public CWnd
{
public:
    std::vector<Seen> seen;
    std::vector<UINT> watch; // extra messages to record (posted ones)

    BOOL CreateTop(int w, int h)
    {
        return CreateEx(0, nullptr, "t2", WS_POPUP | WS_VISIBLE, 50, 50, w, h, nullptr, nullptr);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
        {
            Seen s{message, wParam, lParam, HIWORD(wParam)};
            if (HIWORD(wParam) == BN_CLICKED && lParam)
                s.check = int(::SendMessage(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0));
            seen.push_back(s);
        }
        else if (message == WM_NOTIFY && lParam)
        {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            Seen s{message, wParam, lParam, hdr->code};
            if (hdr->code == LVN_ITEMCHANGED || hdr->code == LVN_ITEMCHANGING)
                s.lv = *reinterpret_cast<NMLISTVIEW*>(lParam);
            seen.push_back(s);
        }
        else
        {
            for (UINT m : watch)
                if (m == message)
                    seen.push_back(Seen{message, wParam, lParam});
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    std::vector<Seen> Of(UINT msg, UINT code = UINT(-1)) const
    {
        std::vector<Seen> r;
        for (auto& s : seen)
            if (s.msg == msg && (code == UINT(-1) || s.code == code))
                r.push_back(s);
        return r;
    }
};

// Sets the current resource module to a module of test bitmaps for the lifetime of the object.
class TestModule
{
public:
    explicit TestModule(const std::map<UINT, QImage>& bitmaps)
    {
        m_path = WriteModule(m_dir.path(), bitmaps);
        m_hModule = zr::LoadResourceModuleFromPath(m_path.c_str());
        m_hPrevious = AfxGetResourceHandle();
        if (m_hModule)
            AfxSetResourceHandle(m_hModule);
    }
    ~TestModule()
    {
        AfxSetResourceHandle(m_hPrevious);
        if (m_hModule)
            FreeLibrary(m_hModule);
    }
    bool Ok() const { return m_hModule != nullptr; }

private:
    QTemporaryDir m_dir;
    std::string m_path;
    HMODULE m_hModule = nullptr;
    HINSTANCE m_hPrevious = nullptr;
};

// The colour a window shows at client point (x, y) after it has painted.
inline COLORREF PixelOf(CWnd& wnd, int x, int y)
{
    wnd.UpdateWindow();
    CClientDC dc(&wnd);
    return dc.GetPixel(x, y) & 0xFFFFFF;
}

inline void PressAt(HWND h, int x, int y)
{
    HWND top = GetAncestor(h, GA_ROOT);
    QPoint p = wtest::ScreenOf(h, x, y);
    zr::RouteMouse(top, zr::MouseKind::Move, p, 0, 0);
    zr::RouteMouse(top, zr::MouseKind::Press, p, 1, 0);
}

inline void MoveTo(HWND h, int x, int y)
{
    zr::RouteMouse(GetAncestor(h, GA_ROOT), zr::MouseKind::Move, wtest::ScreenOf(h, x, y), 0, 0);
}

inline void ReleaseAt(HWND h, int x, int y)
{
    zr::RouteMouse(GetAncestor(h, GA_ROOT), zr::MouseKind::Release, wtest::ScreenOf(h, x, y), 1, 0);
}
} // namespace t2
