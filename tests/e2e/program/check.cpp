// zr_program_check: the checks of the program's end-to-end test (program_test.sh), each a sub-command.
//
//   zr_program_check controls DIALOG.dlg
//       The template's size ("size W H") and the centre of each control ("control ID X Y", client
//       coordinates), so that the driver clicks into the connect dialog wherever it lies.
//   zr_program_check layout W H
//       For a main window of W x H: the centre of the Quit button ("quit X Y"), of the RSetup button
//       ("rsetup X Y"), of the other buttons the test presses ("button ID X Y": LSetup 364, Live 369, Save
//       372, TogDown 1070, SysOff 1072) and the video area ("video LEFT TOP RIGHT BOTTOM"), client
//       coordinates, from the main window's own layout tables.
//   zr_program_check cells SHOT.png LEFT TOP W H
//       Reads the channel code of every cell of the 16-way split in a screenshot of the main window that lies
//       at (LEFT, TOP) with the size W x H. Exit code 0 when every cell shows the channel of its slot.
//   zr_program_check moving FIRST.png LATER.png LEFT TOP W H
//       Exit code 0 when every cell of the 16-way split differs between the two screenshots: the pictures
//       run.
//   zr_program_check setup-byte RECORD.bin OFFSET
//       The byte at OFFSET of a setup record file ("byte VALUE").
//   zr_program_check setup-change BEFORE.bin AFTER.bin OFFSET VALUE
//       Exit code 0 when the two setup records have the same length and differ in exactly one byte, the one
//       at OFFSET, which AFTER holds as VALUE; the differences are listed either way.
//   zr_program_check log zr7400.log ADDRESS USER
//       Checks the client event log of one run: the start, then the accepted log-in to ADDRESS as USER, then
//       the end as the last record.
//   zr_program_check picture FILE
//       A saved picture read as the program's picture viewer reads it: "picture W H channel N" (N the channel
//       code its pixels show, -1 when none); exit code 1 when it gives no picture.
//   zr_program_check face SHOT.png LEFT TOP MODULE
//       Whether the entry dialog (356 x 86) whose window lies at (LEFT, TOP) shows its skin: its face below
//       the prompt and left of its buttons against the background bitmap 2013 of the resource module, "face N
//       of M" pixels alike; exit code 0 when nine in ten are.
//   zr_program_check button SHOT.png LEFT TOP W H ID MODULE
//       The look of button ID of the main window whose client area lies at (LEFT, TOP) with the size W x H: the
//       frame of its bitmap strip (the main window's layout tables give its place and strip) that the
//       screenshot shows, "frame N percent P" (N: 0 normal, 1 selected, 2 hover, 3 disabled, 4 to 7 the second
//       look's; -1 when no frame matches nine in ten of its pixels, as when another button or window covers it).
//   zr_program_check look SHOT.png X Y MODULE STRIP W H
//       The same for any strip button whose top left corner lies at (X, Y): the frame (W x H) of bitmap STRIP of
//       the resource module that matches most of its pixels, "frame N percent P"; -1 below six in ten, so that
//       a caption drawn over the frame still lets it be read.
//   zr_program_check digest SHOT.png LEFT TOP W H
//       A digest of the colours of the rectangle ("digest HEX"): two screenshots that show the same there
//       give the same digest, so a test sees whether a list shows other rows than before.
//   zr_program_check wm-state WINDOW add|remove STATE...
//       Asks the window manager to add or remove the states (_NET_WM_STATE_MAXIMIZED_VERT and the like) of the
//       window, as a pager or wmctrl asks it (an EWMH client message to the root window of $DISPLAY).
#include "../check_common.h"
#include "ClientFiles.h"
#include "MainLayout.h"
#include "channel_code.h"
#include "pictureview.h"

#include <QImage>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using e2e::ToInt;

int Usage()
{
    std::fprintf(stderr, "usage: zr_program_check controls DIALOG.dlg\n"
                         "       zr_program_check layout W H\n"
                         "       zr_program_check cells SHOT.png LEFT TOP W H\n"
                         "       zr_program_check moving FIRST.png LATER.png LEFT TOP W H\n"
                         "       zr_program_check setup-byte RECORD.bin OFFSET\n"
                         "       zr_program_check setup-change BEFORE.bin AFTER.bin OFFSET VALUE\n"
                         "       zr_program_check log zr7400.log ADDRESS USER\n"
                         "       zr_program_check picture FILE\n"
                         "       zr_program_check face SHOT.png LEFT TOP MODULE\n"
                         "       zr_program_check button SHOT.png LEFT TOP W H ID MODULE\n"
                         "       zr_program_check look SHOT.png X Y MODULE STRIP W H\n"
                         "       zr_program_check digest SHOT.png LEFT TOP W H\n"
                         "       zr_program_check wm-state WINDOW add|remove STATE...\n");
    return 2;
}

// ---- controls ---------------------------------------------------------------------------------------------

// The control ids the dialog templates spell by name.
int NamedId(const std::string& word)
{
    static const struct
    {
        const char* name;
        int id;
    } kNames[] = {{"IDOK", 1},  {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5},
                  {"IDYES", 6}, {"IDNO", 7},     {"IDCLOSE", 8}, {"IDHELP", 9},  {"IDC_STATIC", -1}};
    for (const auto& n : kNames)
        if (word == n.name)
            return n.id;
    int id = 0;
    return ToInt(word.c_str(), &id) ? id : -2;
}

int Controls(const char* path)
{
    std::ifstream in(path);
    if (!in)
    {
        std::fprintf(stderr, "cannot read the dialog template %s\n", path);
        return 1;
    }
    std::string line;
    bool bSize = false;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "SIZE")
        {
            int w = 0, h = 0;
            if (words >> w >> h)
            {
                std::printf("size %d %d\n", w, h);
                bSize = true;
            }
        }
        else if (keyword == "CONTROL")
        {
            // CONTROL id class style x y width height ["text"]: the style is one word.
            std::string id, cls, style;
            int x = 0, y = 0, w = 0, h = 0;
            if (words >> id >> cls >> style >> x >> y >> w >> h)
                std::printf("control %d %d %d\n", NamedId(id), x + w / 2, y + h / 2);
        }
    }
    if (!bSize)
    {
        std::fprintf(stderr, "%s names no SIZE\n", path);
        return 1;
    }
    return 0;
}

// ---- layout -----------------------------------------------------------------------------------------------

constexpr int kQuitButtonId = 365;   // CMainDlg::m_btnQuit
constexpr int kRSetupButtonId = 362; // CMainDlg::m_btnRSetup

int Layout(int w, int h)
{
    const MainControlSpec* pQuit = FindMainControl(kQuitButtonId);
    const MainControlSpec* pRSetup = FindMainControl(kRSetupButtonId);
    if (pQuit == nullptr || pRSetup == nullptr)
    {
        std::fprintf(stderr, "the main window's layout lacks the Quit (%d) or RSetup (%d) button\n", kQuitButtonId,
                     kRSetupButtonId);
        return 1;
    }
    const RECT rcQuit = GetMainControlRect(*pQuit, w, h);
    const RECT rcRSetup = GetMainControlRect(*pRSetup, w, h);
    const RECT rcVideo = GetMainVideoArea(w, h);
    std::printf("quit %d %d\n", int((rcQuit.left + rcQuit.right) / 2), int((rcQuit.top + rcQuit.bottom) / 2));
    std::printf("rsetup %d %d\n", int((rcRSetup.left + rcRSetup.right) / 2),
                int((rcRSetup.top + rcRSetup.bottom) / 2));
    std::printf("video %d %d %d %d\n", int(rcVideo.left), int(rcVideo.top), int(rcVideo.right),
                int(rcVideo.bottom));
    for (int id : {364, 369, 372, 1070, 1072})
    {
        const MainControlSpec* pSpec = FindMainControl(id);
        if (pSpec == nullptr)
        {
            std::fprintf(stderr, "the main window's layout lacks button %d\n", id);
            return 1;
        }
        const RECT rc = GetMainControlRect(*pSpec, w, h);
        std::printf("button %d %d %d\n", id, int((rc.left + rc.right) / 2), int((rc.top + rc.bottom) / 2));
    }
    return 0;
}

// ---- saved pictures and the entry dialog's face ---------------------------------------------------------

int Picture(const char* pszPath)
{
    CPreviewStatic loader;
    IPicture* pOwner = nullptr;
    HBITMAP hbm = loader.LoadPicture(pszPath, &pOwner);
    if (hbm == nullptr)
    {
        std::printf("no picture in %s\n", pszPath);
        return 1;
    }
    BITMAP bm{};
    GetObject(hbm, sizeof(bm), &bm);
    HDC hdc = CreateCompatibleDC(nullptr);
    const QImage image = e2e::BitmapImage(hdc, hbm, bm.bmWidth, bm.bmHeight);
    DeleteDC(hdc);
    CPreviewStatic::FreePicture(hbm, pOwner);
    const int channel = zrsim::ReadChannelCodeRgb32(reinterpret_cast<const uint32_t*>(image.constBits()),
                                                    image.width(), image.height(), image.width());
    std::printf("picture %d %d channel %d\n", image.width(), image.height(), channel);
    return 0;
}

int Face(const char* pszShot, int left, int top, const char* pszModule)
{
    const QImage shot = e2e::LoadShot(pszShot);
    HMODULE hModule = zr::LoadResourceModuleFromPath(pszModule);
    const QImage back = hModule != nullptr ? e2e::ModuleBitmap(hModule, 2013) : QImage();
    if (shot.isNull() || back.isNull() || left < 0 || top < 0 || left + 356 > shot.width() ||
        top + 86 > shot.height())
    {
        std::fprintf(stderr, "no screenshot, no bitmap 2013 in %s, or the dialog lies off the screen\n",
                     pszModule);
        return 1;
    }
    // The face is the bitmap stretched over 356 x 86; below the prompt (y 40 on) and left of the buttons.
    const QImage face = back.scaled(356, 86);
    int alike = 0, all = 0;
    for (int y = 42; y < 84; y += 2)
        for (int x = 4; x < 130; x += 2)
        {
            const QRgb a = shot.pixel(left + x, top + y), b = face.pixel(x, y);
            ++all;
            alike += std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24 &&
                             std::abs(qBlue(a) - qBlue(b)) <= 24
                         ? 1
                         : 0;
        }
    std::printf("face %d of %d\n", alike, all);
    return alike * 10 >= all * 9 ? 0 : 1;
}

// ---- button looks -----------------------------------------------------------------------------------------

// The frame of strip nStrip (frames cx x cy) shown at (x, y) of the screenshot, printed as "frame N percent P".
int PrintLook(const char* pszShot, int x, int y, const char* pszModule, UINT nStrip, int cx, int cy,
              int minPercent)
{
    const QImage shot = e2e::LoadShot(pszShot);
    HMODULE hModule = zr::LoadResourceModuleFromPath(pszModule);
    const std::vector<QImage> frames =
        hModule != nullptr && cx > 0 && cy > 0 ? e2e::StripFrames(hModule, nStrip, cx, cy) : std::vector<QImage>();
    if (shot.isNull() || frames.empty())
    {
        std::fprintf(stderr, "no screenshot, or no strip %u of %d x %d frames in %s\n", nStrip, cx, cy, pszModule);
        return 1;
    }
    int percent = 0;
    const int frame = e2e::ClosestFrameAt(shot, x, y, frames, minPercent, &percent);
    std::printf("frame %d percent %d\n", frame, percent);
    return 0;
}

int ButtonLook(const char* pszShot, int left, int top, int w, int h, int id, const char* pszModule)
{
    const MainControlSpec* pSpec = FindMainControl(id);
    if (pSpec == nullptr || pSpec->nBitmap == 0)
    {
        std::fprintf(stderr, "the main window has no strip button %d\n", id);
        return 1;
    }
    const RECT rc = GetMainControlRect(*pSpec, w, h);
    return PrintLook(pszShot, left + int(rc.left), top + int(rc.top), pszModule, pSpec->nBitmap, pSpec->nWidth,
                     pSpec->nHeight, 90);
}

// ---- cells ------------------------------------------------------------------------------------------------

// The main window lays out its video window with a gap of one pixel; the 16-way split is a 4 x 4 grid whose
// outer cells keep twice the gap from the window's edges, the inner edges the gap from the grid lines.
constexpr int kGap = 1;
constexpr int kGrid = 4;

QRect CellRect(int slot, int w, int h)
{
    const int c = slot % kGrid, r = slot / kGrid;
    const int stepX = w / kGrid, stepY = h / kGrid;
    const int left = c == 0 ? 2 * kGap : c * stepX + kGap;
    const int top = r == 0 ? 2 * kGap : r * stepY + kGap;
    const int right = c == kGrid - 1 ? w - 2 * kGap : (c + 1) * stepX - kGap;
    const int bottom = r == kGrid - 1 ? h - 2 * kGap : (r + 1) * stepY - kGap;
    return QRect(left, top, right - left, bottom - top);
}

// A screenshot and the main window's video area in it (screen coordinates); false when it cannot be used.
bool LoadShot(const char* path, int left, int top, int w, int h, QImage* pShot, QRect* pVideo)
{
    *pShot = e2e::LoadShot(path);
    if (pShot->isNull())
        return false;
    const RECT rcVideo = GetMainVideoArea(w, h);
    *pVideo = QRect(left + int(rcVideo.left), top + int(rcVideo.top), int(rcVideo.right - rcVideo.left),
                    int(rcVideo.bottom - rcVideo.top));
    if (!pShot->rect().contains(*pVideo))
    {
        std::fprintf(stderr, "the video area %dx%d+%d+%d lies outside the %dx%d screenshot\n",
                     pVideo->width(), pVideo->height(), pVideo->left(), pVideo->top(), pShot->width(),
                     pShot->height());
        return false;
    }
    return true;
}

int Cells(const char* path, int left, int top, int w, int h)
{
    QImage shot;
    QRect video;
    if (!LoadShot(path, left, top, w, h, &shot, &video))
        return 1;
    int nRight = 0;
    std::string table;
    for (int slot = 0; slot < kGrid * kGrid; ++slot)
    {
        const QRect cell = CellRect(slot, video.width(), video.height()).translated(video.topLeft());
        const int channel =
            zrsim::ReadChannelCodeWith(cell.width(), cell.height(),
                                       [&](int x, int y)
                                       {
                                           const QRgb c = shot.pixel(cell.left() + x, cell.top() + y);
                                           return (29 * qBlue(c) + 150 * qGreen(c) + 77 * qRed(c)) >> 8;
                                       });
        if (channel == slot + 1)
            ++nRight;
        char entry[64];
        std::snprintf(entry, sizeof entry, "%s%2d:%3s", slot % kGrid == 0 ? "\n  " : "  ", slot + 1,
                      channel < 0 ? "--" : std::to_string(channel).c_str());
        table += entry;
    }
    std::printf("cells (slot: channel read):%s\n%d of %d cells show their channel\n", table.c_str(), nRight,
                kGrid * kGrid);
    return nRight == kGrid * kGrid ? 0 : 1;
}

int Moving(const char* first, const char* later, int left, int top, int w, int h)
{
    QImage a, b;
    QRect video, videoB;
    if (!LoadShot(first, left, top, w, h, &a, &video) || !LoadShot(later, left, top, w, h, &b, &videoB))
        return 1;
    int nChanged = 0;
    std::string still;
    for (int slot = 0; slot < kGrid * kGrid; ++slot)
    {
        const QRect cell = CellRect(slot, video.width(), video.height()).translated(video.topLeft());
        bool bChanged = false;
        for (int y = cell.top(); y <= cell.bottom() && !bChanged; ++y)
            for (int x = cell.left(); x <= cell.right() && !bChanged; ++x)
                bChanged = (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
        if (bChanged)
            ++nChanged;
        else
            still += " " + std::to_string(slot + 1);
    }
    std::printf("%d of %d cells changed%s%s\n", nChanged, kGrid * kGrid,
                still.empty() ? "" : "; still:", still.c_str());
    return nChanged == kGrid * kGrid ? 0 : 1;
}

int Digest(const char* path, int left, int top, int w, int h)
{
    const QImage shot = e2e::LoadShot(path);
    if (shot.isNull() || left < 0 || top < 0 || left + w > shot.width() || top + h > shot.height())
    {
        std::fprintf(stderr, "no rectangle %d,%d %dx%d in %s\n", left, top, w, h, path);
        return 1;
    }
    // FNV-1a over the colours, row by row.
    unsigned long long digest = 1469598103934665603ull;
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x)
        {
            digest ^= shot.pixel(x, y) & 0xFFFFFF;
            digest *= 1099511628211ull;
        }
    std::printf("digest %016llx\n", digest);
    return 0;
}

// ---- log --------------------------------------------------------------------------------------------------

std::string Field(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

int Log(const char* path, const std::string& address, const std::string& user)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read the client event log %s\n", path);
        return 1;
    }
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < CLIENT_LOG_HEADER_SIZE || data.size() > CLIENT_LOG_MAX_SIZE ||
        (data.size() - CLIENT_LOG_HEADER_SIZE) % CLIENT_LOG_RECORD_SIZE != 0)
    {
        std::fprintf(stderr, "the client event log has %zu bytes: not a header and whole records\n",
                     data.size());
        return 1;
    }
    ClientLogHeader header;
    std::memcpy(&header, data.data(), sizeof header);
    const size_t nRecords = (data.size() - CLIENT_LOG_HEADER_SIZE) / CLIENT_LOG_RECORD_SIZE;
    std::printf("client event log: wrapped %u, next slot %u, %zu records\n", unsigned(header.m_bWrapped),
                unsigned(header.m_nNext), nRecords);
    bool ok = true;
    // A fresh log of one run: no wrap, the records fill the slots from 0 to the header's next slot.
    if (header.m_bWrapped != 0 || header.m_nNext != nRecords)
    {
        std::fprintf(stderr, "the header does not match a fresh log of %zu records\n", nRecords);
        ok = false;
    }
    size_t nStart = SIZE_MAX, nConnect = SIZE_MAX, nEnd = SIZE_MAX;
    for (size_t i = 0; i < nRecords; ++i)
    {
        ClientLogRecord r;
        std::memcpy(&r, data.data() + CLIENT_LOG_HEADER_SIZE + i * CLIENT_LOG_RECORD_SIZE, sizeof r);
        const std::string text = Field(r.m_szText, sizeof r.m_szText);
        const std::string who = Field(r.m_szUser, sizeof r.m_szUser);
        std::printf("  slot %zu: index %u length %u class %u code %u time %u text \"%s\" user \"%s\"\n", i,
                    unsigned(r.m_nIndex), unsigned(r.m_nLength), unsigned(r.m_nClass), unsigned(r.m_nCode),
                    unsigned(r.m_tTime), text.c_str(), who.c_str());
        if (r.m_nIndex != i || r.m_nLength != CLIENT_LOG_RECORD_SIZE)
        {
            std::fprintf(stderr, "slot %zu holds index %u and length %u\n", i, unsigned(r.m_nIndex),
                         unsigned(r.m_nLength));
            ok = false;
        }
        if (r.m_nClass == CLIENT_LOG_PROGRAM && r.m_nCode == 1 && nStart == SIZE_MAX)
            nStart = i;
        if (r.m_nClass == CLIENT_LOG_CONNECTION && r.m_nCode == 1 && text == address && who == user &&
            nConnect == SIZE_MAX)
            nConnect = i;
        if (r.m_nClass == CLIENT_LOG_PROGRAM && r.m_nCode == 2)
            nEnd = i;
    }
    if (nStart != 0)
    {
        std::fprintf(stderr, "the first record is not the program's start\n");
        ok = false;
    }
    if (nConnect == SIZE_MAX || nConnect < nStart)
    {
        std::fprintf(stderr, "no accepted log-in to %s as %s after the start\n", address.c_str(),
                     user.c_str());
        ok = false;
    }
    if (nEnd == SIZE_MAX || nEnd + 1 != nRecords || (nConnect != SIZE_MAX && nEnd < nConnect))
    {
        std::fprintf(stderr, "the last record is not the program's end\n");
        ok = false;
    }
    return ok ? 0 : 1;
}

} // namespace

// ---- setup records ------------------------------------------------------------------------------------------

bool ReadBytes(const char* path, std::vector<unsigned char>* pBytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    pBytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int SetupByte(const char* path, int nOffset)
{
    std::vector<unsigned char> record;
    if (!ReadBytes(path, &record))
        return 1;
    if (nOffset < 0 || size_t(nOffset) >= record.size())
    {
        std::fprintf(stderr, "%s has %zu bytes, no byte %d\n", path, record.size(), nOffset);
        return 1;
    }
    std::printf("byte %d\n", int(record[size_t(nOffset)]));
    return 0;
}

int SetupChange(const char* before, const char* after, int nOffset, int nValue)
{
    std::vector<unsigned char> a, b;
    if (!ReadBytes(before, &a) || !ReadBytes(after, &b))
        return 1;
    if (a.size() != b.size())
    {
        std::printf("lengths differ: %zu and %zu\n", a.size(), b.size());
        return 1;
    }
    size_t nDiffer = 0;
    bool bExpected = false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i] == b[i])
            continue;
        ++nDiffer;
        if (nDiffer <= 20)
            std::printf("byte %zu: %d -> %d\n", i, int(a[i]), int(b[i]));
        bExpected = bExpected || (int(i) == nOffset && int(b[i]) == nValue);
    }
    std::printf("%zu bytes differ\n", nDiffer);
    return nDiffer == 1 && bExpected ? 0 : 1;
}

// ---- wm-state ---------------------------------------------------------------------------------------------

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r != nullptr ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

// EWMH: _NET_WM_STATE with the action (1 add, 0 remove) and up to two states, from a pager (source 2).
int WmState(const char* pszWindow, bool bAdd, const std::vector<std::string>& states)
{
    char* end = nullptr;
    const unsigned long window = std::strtoul(pszWindow, &end, 0);
    if (end == pszWindow || *end != '\0' || states.empty() || states.size() > 2)
        return Usage();
    int nScreen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &nScreen);
    if (xcb_connection_has_error(c))
    {
        std::fprintf(stderr, "wm-state: no display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < nScreen && it.rem > 0; ++i)
        xcb_screen_next(&it);
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(window);
    ev.type = InternAtom(c, "_NET_WM_STATE");
    ev.data.data32[0] = bAdd ? 1 : 0;
    for (size_t i = 0; i < states.size(); ++i)
        ev.data.data32[1 + i] = InternAtom(c, states[i].c_str());
    ev.data.data32[3] = 2;
    xcb_send_event(c, 0, it.data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    // A round trip before the connection closes: the server may drop requests it has not read by then.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    if (command == "wm-state" && argc >= 5)
    {
        const bool bAdd = std::strcmp(argv[3], "add") == 0;
        if (!bAdd && std::strcmp(argv[3], "remove") != 0)
            return Usage();
        return WmState(argv[2], bAdd, std::vector<std::string>(argv + 4, argv + argc));
    }
    if (command == "controls" && argc == 3)
        return Controls(argv[2]);
    if (command == "layout" && argc == 4)
    {
        int w = 0, h = 0;
        if (!ToInt(argv[2], &w) || !ToInt(argv[3], &h) || w <= 0 || h <= 0)
            return Usage();
        return Layout(w, h);
    }
    if (command == "cells" && argc == 7)
    {
        int v[4];
        for (int i = 0; i < 4; ++i)
            if (!ToInt(argv[3 + i], &v[i]))
                return Usage();
        if (v[2] <= 0 || v[3] <= 0)
            return Usage();
        return Cells(argv[2], v[0], v[1], v[2], v[3]);
    }
    if (command == "moving" && argc == 8)
    {
        int v[4];
        for (int i = 0; i < 4; ++i)
            if (!ToInt(argv[4 + i], &v[i]))
                return Usage();
        if (v[2] <= 0 || v[3] <= 0)
            return Usage();
        return Moving(argv[2], argv[3], v[0], v[1], v[2], v[3]);
    }
    if (command == "setup-byte" && argc == 4)
    {
        int nOffset = 0;
        return ToInt(argv[3], &nOffset) ? SetupByte(argv[2], nOffset) : Usage();
    }
    if (command == "setup-change" && argc == 6)
    {
        int nOffset = 0, nValue = 0;
        if (!ToInt(argv[4], &nOffset) || !ToInt(argv[5], &nValue))
            return Usage();
        return SetupChange(argv[2], argv[3], nOffset, nValue);
    }
    if (command == "digest" && argc == 7)
    {
        int v[4];
        for (int i = 0; i < 4; ++i)
            if (!ToInt(argv[3 + i], &v[i]))
                return Usage();
        return v[2] > 0 && v[3] > 0 ? Digest(argv[2], v[0], v[1], v[2], v[3]) : Usage();
    }
    if (command == "log" && argc == 5)
        return Log(argv[2], argv[3], argv[4]);
    if (command == "picture" && argc == 3)
        return Picture(argv[2]);
    if (command == "face" && argc == 6)
    {
        int left = 0, top = 0;
        if (!ToInt(argv[3], &left) || !ToInt(argv[4], &top))
            return Usage();
        return Face(argv[2], left, top, argv[5]);
    }
    if (command == "button" && argc == 9)
    {
        int v[5];
        for (int i = 0; i < 5; ++i)
            if (!ToInt(argv[3 + i], &v[i]))
                return Usage();
        return v[2] > 0 && v[3] > 0 ? ButtonLook(argv[2], v[0], v[1], v[2], v[3], v[4], argv[8]) : Usage();
    }
    if (command == "look" && argc == 9)
    {
        int x = 0, y = 0, strip = 0, cx = 0, cy = 0;
        if (!ToInt(argv[3], &x) || !ToInt(argv[4], &y) || !ToInt(argv[6], &strip) || !ToInt(argv[7], &cx) ||
            !ToInt(argv[8], &cy) || strip <= 0)
            return Usage();
        return PrintLook(argv[2], x, y, argv[5], UINT(strip), cx, cy, 60);
    }
    return Usage();
}
