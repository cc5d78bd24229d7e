// Fuzz target: the saved screen layouts' file of any content. Reading gives at most 100 layouts, each usable
// (a terminated name, a division mode, a page and a whole slot table) and newest first; a layout written into
// the file is then read back whole, and a rewrite leaves only layouts that were read.
#include "ScreenLayoutFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
std::string FilePath()
{
    static const std::string path = "/tmp/zr-fuzz-layouts-" + std::to_string(getpid()) + ".log";
    return path;
}

void Check(bool bOk)
{
    if (!bOk)
        __builtin_trap();
}

void CheckLayouts(const ScreenPosRecord* pLayouts, int nCount)
{
    Check(nCount >= 0 && nCount <= SCREEN_LAYOUT_SLOTS);
    for (int i = 0; i < nCount; ++i)
    {
        Check(IsUsableScreenLayout(pLayouts[i]));
        Check(i == 0 || pLayouts[i - 1].m_tSaved >= pLayouts[i].m_tSaved);
    }
    for (int i = nCount; i < SCREEN_LAYOUT_SLOTS; ++i)
        Check(pLayouts[i].m_szName[0] == '\0');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FilePath();
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    const CScreenLayoutFile file(path.c_str());
    static ScreenPosRecord layouts[SCREEN_LAYOUT_SLOTS];
    const int nCount = file.ReadScreenLayouts(layouts);
    CheckLayouts(layouts, nCount);

    ScreenPosRecord fresh;
    memset(&fresh, 0, sizeof fresh);
    SetScreenLayoutName(fresh, "fuzz layout");
    fresh.m_nDivision = 7;
    for (int i = 0; i < SCREEN_LAYOUT_CHANNELS; ++i)
        fresh.m_nSlotChannel[i] = DWORD(15 - i);
    Check(file.WriteScreenLayout(fresh, 0xFFFFFFF0u, 0) != FALSE);
    const int nAfter = file.ReadScreenLayouts(layouts);
    CheckLayouts(layouts, nAfter);
    bool bFound = false;
    for (int i = 0; i < nAfter; ++i)
        bFound = bFound || (strcmp(layouts[i].m_szName, "fuzz layout") == 0 && layouts[i].m_nDivision == 7);
    Check(bFound);

    Check(file.RewriteScreenLayouts(layouts) != FALSE);
    static ScreenPosRecord again[SCREEN_LAYOUT_SLOTS];
    Check(file.ReadScreenLayouts(again) == nAfter);
    unlink(path.c_str());
    return 0;
}
