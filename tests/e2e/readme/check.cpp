// zr_readme_check: what the README walk-through (readme_test.sh) needs to find on the screen.
//
//   zr_readme_check controls W H
//       For a main window of W x H: the centre of every control of the main window, in client coordinates,
//       from the main window's own layout table ("control ID X Y"), so that the walk-through can rest the
//       pointer on any button the README names and click it.
#include "MainLayout.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: zr_readme_check controls W H\n");
    return 2;
}

int Controls(int w, int h)
{
    for (int i = 0; i < GetMainControlCount(); ++i)
    {
        const MainControlSpec& spec = GetMainControl(i);
        const RECT rc = GetMainControlRect(spec, w, h);
        std::printf("control %d %d %d\n", spec.nId, int((rc.left + rc.right) / 2), int((rc.top + rc.bottom) / 2));
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "controls")
    {
        char* end1 = nullptr;
        char* end2 = nullptr;
        const long w = std::strtol(argv[2], &end1, 10), h = std::strtol(argv[3], &end2, 10);
        if (*end1 == '\0' && *end2 == '\0' && w > 0 && h > 0)
            return Controls(int(w), int(h));
    }
    return Usage();
}
