/*
 * Gives the program Win32-style loading of strings and bitmaps from resource modules, and of
 * bitmaps from .bmp files. Module pictures pass through ResourceBitmapHandle, which also reports
 * each attempt to the test hook; file pictures come from BmpFile, and both kinds end in
 * BitmapOfImage. Strings are looked up directly in the module's image. A null instance means the
 * program's own module. The handle set by AfxSetResourceHandle is only kept for
 * AfxGetResourceHandle; the loaders here do not consult it.
 */
#include "afxres.h"

#include "gdiobjects.h"
#include "moduleinternal.h"
#include "resformat.h"
#include "testhook.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
// Marks a handle that was never set, so that a null handle stored on purpose is returned as null
// and not replaced by the program's module.
constexpr uintptr_t kUnset = ~uintptr_t(0);
std::atomic<uintptr_t> g_resourceHandle{kUnset};

HINSTANCE ModuleOrProgram(HINSTANCE hInstance)
{
    return hInstance ? hInstance : GetModuleHandleA(nullptr);
}

HBITMAP BitmapOfImage(QImage image, int cx, int cy)
{
    if (image.isNull())
        return nullptr;
    // A side of 0 or less keeps the picture's own length, not its proportions: 100 x 50 with cx
    // 200 and cy 0 becomes 200 x 50.
    if ((cx > 0 || cy > 0) && (cx != image.width() || cy != image.height()))
    {
        // The fast transformation picks existing pixels and blends none, so a colour key keeps its
        // exact value.
        image = image.scaled(cx > 0 ? cx : image.width(), cy > 0 ? cy : image.height(), Qt::IgnoreAspectRatio,
                             Qt::FastTransformation);
    }
    return CreateBitmapFromImage(image);
}

zr::TestHook<const zr::BitmapLoad&> g_loadHook;

void TellBitmapLoad(HINSTANCE hModule, UINT nId, bool bLoaded)
{
    g_loadHook(zr::BitmapLoad{hModule, nId, bLoaded});
}

QImage ResourceBitmap(HINSTANCE hInstance, LPCSTR name)
{
    // Modules index their pictures by number only, so a textual name cannot be found.
    if (!IS_INTRESOURCE(name))
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return {};
    }
    auto image = zr::ResourceImageOf(ModuleOrProgram(hInstance));
    QImage picture = image ? image->DecodeBitmap(LOWORD(reinterpret_cast<ULONG_PTR>(name))) : QImage();
    if (picture.isNull())
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return picture;
}

// A bitmap of a resource module, as LoadBitmap and LoadImage give it, told to the test seam.
HBITMAP ResourceBitmapHandle(HINSTANCE hInstance, LPCSTR name, int cx, int cy)
{
    HBITMAP hBitmap = BitmapOfImage(ResourceBitmap(hInstance, name), cx, cy);
    // A textual name is reported as id 0. Failed loads are reported too, with bLoaded false.
    const UINT nId = IS_INTRESOURCE(name) ? LOWORD(reinterpret_cast<ULONG_PTR>(name)) : 0;
    TellBitmapLoad(ModuleOrProgram(hInstance), nId, hBitmap != nullptr);
    return hBitmap;
}

// A .bmp file is outside input: its stated size is checked before anything is allocated for it.
QImage BmpFile(LPCSTR name)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty())
        return {};
    // Relative names are resolved against the program's folder, not the current directory:
    // "skin\a.bmp" becomes skin/a.bmp below it.
    if (path[0] != '/')
        path = zr::ProgramFolder() + "/" + path;
    QImageReader reader(QString::fromStdString(path), "bmp");
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > int(zr::resfmt::kMaxBitmapSide) ||
        size.height() > int(zr::resfmt::kMaxBitmapSide) ||
        uint64_t(size.width()) * uint64_t(size.height()) > zr::resfmt::kMaxBitmapPixels)
    {
        // A missing file and a file with an unusable size both end up here; whether the file
        // exists decides the error code.
        SetLastError(QFile::exists(reader.fileName()) ? ERROR_BAD_EXE_FORMAT : ERROR_FILE_NOT_FOUND);
        return {};
    }
    QImage picture;
    // A valid header does not prove that the pixel data can be read.
    if (!reader.read(&picture))
    {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return {};
    }
    // Stored 32-bit once here, so drawing never converts a 24-bit picture again.
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}
} // namespace

HINSTANCE AfxGetResourceHandle()
{
    uintptr_t h = g_resourceHandle.load();
    return h == kUnset ? GetModuleHandleA(nullptr) : reinterpret_cast<HINSTANCE>(h);
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_resourceHandle.store(reinterpret_cast<uintptr_t>(hInstResource));
}

HINSTANCE AfxGetInstanceHandle()
{
    return GetModuleHandleA(nullptr);
}

int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer || cchBufferMax <= 0)
        return 0;
    // Written before the lookup, so the caller has an empty string even when the id is missing.
    lpBuffer[0] = '\0';
    auto image = zr::ResourceImageOf(ModuleOrProgram(hInstance));
    std::string_view text;
    if (!image || !image->FindString(LOWORD(uID), text))
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // One byte is kept for the terminator. With a buffer of 4, "ab" followed by a three-byte
    // character is first cut at 3, then backed off to 2, and only "ab" is returned.
    size_t n = std::min(text.size(), size_t(cchBufferMax - 1));
    // Back off to the start of a character when the cut falls inside one.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(lpBuffer, text.data(), n);
    lpBuffer[n] = '\0';
    return int(n);
}

HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName)
{
    // Zero for both sides keeps the stored size.
    return ResourceBitmapHandle(hInstance, lpBitmapName, 0, 0);
}

HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    if (type != IMAGE_BITMAP)
    {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (fuLoad & LR_LOADFROMFILE)
    {
        // With this flag the name is a path, so a numeric id has no meaning here.
        if (!name || IS_INTRESOURCE(name))
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // File bitmaps are not reported to the load hook.
        return BitmapOfImage(BmpFile(name), cx, cy);
    }
    return static_cast<HANDLE>(ResourceBitmapHandle(hInst, name, cx, cy));
}

namespace zr
{
void SetBitmapLoadHookForTesting(std::function<void(const BitmapLoad&)> hook)
{
    g_loadHook.Set(std::move(hook));
}

bool LoadResourceString(HINSTANCE hInstance, UINT uID, std::string& text)
{
    // A failed lookup leaves the text empty. Unlike LoadStringA, this neither truncates nor sets
    // the last error.
    text.clear();
    auto image = ResourceImageOf(ModuleOrProgram(hInstance));
    std::string_view found;
    if (!image || !image->FindString(LOWORD(uID), found))
        return false;
    text.assign(found);
    return true;
}
} // namespace zr
