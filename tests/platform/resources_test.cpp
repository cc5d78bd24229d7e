// The resource module: loading by base name from the program's folder, texts and bitmaps by id, the current
// resource handle, the generated skin against its recipe, and damaged module and .bmp files.
#include "afxgdi.h"
#include "afxmodule.h"
#include "afxres.h"

#include "gdiobjects.h"
#include "resformat.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using namespace zr::resfmt;

// An unset ZR_BIN_DIR becomes an empty string, because building a std::string from a null pointer
// is undefined. SetUp then turns the empty string into a failure with a readable message.
std::string BinDir()
{
    const char* dir = std::getenv("ZR_BIN_DIR");
    return dir ? dir : "";
}

// The full path of the real module, for tests that load it by path and so do not depend on the
// program folder.
std::string BuiltModule()
{
    return BinDir() + "/" + zr::kResourceModuleFile;
}

// Encodes the picture in memory. The PNG data carries its own width and height, so a test can pair
// it with index entries that disagree with it.
QByteArray Png(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// One entry for the bitmap index together with its data. The width and height go into the index
// exactly as given and are not taken from the data, so a test can make the two contradict each
// other.
struct TestBitmap
{
    uint32_t id;
    uint32_t width;
    uint32_t height;
    QByteArray data;
};

// Writes a module file the way the generator does; tests then damage it on purpose.
std::vector<uint8_t> BuildModule(const std::map<uint32_t, std::string>& strings,
                                 const std::vector<TestBitmap>& bitmaps)
{
    // The file is laid out as header, string index, bitmap index, then the bytes of all texts and
    // pictures. The total is needed up front because the buffer is sized once and then written
    // through raw pointers and offsets.
    size_t total = kHeaderSize + strings.size() * kStringEntrySize + bitmaps.size() * kBitmapEntrySize;
    for (const auto& [id, text] : strings)
        total += text.size();
    for (const auto& b : bitmaps)
        total += size_t(b.data.size());
    // Zero-filled, so a byte that no write below touches has a fixed value and the same input
    // gives the same file.
    std::vector<uint8_t> f(total);
    std::memcpy(f.data(), kMagic, sizeof kMagic);
    WriteU32(&f[8], kVersion);
    WriteU32(&f[12], kHeaderSize);
    WriteU32(&f[16], uint32_t(strings.size()));
    WriteU32(&f[20], uint32_t(bitmaps.size()));
    WriteU32(&f[28], uint32_t(total));
    // Data offsets count from the start of the file, not from the end of the index. The first one
    // therefore lies just behind both index tables.
    uint32_t data =
        uint32_t(kHeaderSize + strings.size() * kStringEntrySize + bitmaps.size() * kBitmapEntrySize);
    // Two positions move forward side by side: e walks the index entries while data walks the
    // bytes they point to. The bitmap loop goes on from where the string loop left both.
    uint8_t* e = &f[kHeaderSize];
    // A std::map yields its keys in rising order without duplicates, which gives the strictly
    // rising string ids the reader insists on.
    for (const auto& [id, text] : strings)
    {
        WriteU32(e, id);
        WriteU32(e + 4, data);
        WriteU32(e + 8, uint32_t(text.size()));
        std::memcpy(&f[data], text.data(), text.size());
        data += uint32_t(text.size());
        e += kStringEntrySize;
    }
    // Bitmaps come from a vector and are written in the caller's order; nothing sorts them here.
    for (const auto& b : bitmaps)
    {
        WriteU32(e, b.id);
        WriteU32(e + 4, b.width);
        WriteU32(e + 8, b.height);
        WriteU32(e + 12, data);
        WriteU32(e + 16, uint32_t(b.data.size()));
        std::memcpy(&f[data], b.data.constData(), size_t(b.data.size()));
        data += uint32_t(b.data.size());
        e += kBitmapEntrySize;
    }
    // Has to come last, since the sum covers index and data as they finally stand. The header
    // itself is outside the sum, so a changed header field leaves the checksum valid.
    WriteU32(&f[24], Crc32(f.data() + kHeaderSize, f.size() - kHeaderSize));
    return f;
}

// Recomputes the checksum after deliberate damage, so that a refusal must come from another check.
// The size field at offset 28 is left alone; a test that shortens the file has to adjust it
// itself.
void Reseal(std::vector<uint8_t>& f)
{
    // A shorter file has no complete header to hold the checksum, and the unsigned subtraction
    // below would wrap round to a huge length.
    if (f.size() >= kHeaderSize)
        WriteU32(&f[24], Crc32(f.data() + kHeaderSize, f.size() - kHeaderSize));
}

// Replaces a file of the same name, so a loop can reuse one path for all its cases. The stream
// closes on return, before the caller loads the file.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// The result is a copy, which is why tests may delete the bitmap handle first and examine the
// pixels afterwards.
QImage ImageOf(HBITMAP h)
{
    return CopyImageOfBitmap(h);
}

// The colour key is pure magenta, matched exactly: 255, 0, 254 does not count. Alpha is not looked
// at.
bool IsKey(const QColor& c)
{
    return c.red() == 255 && c.green() == 0 && c.blue() == 255;
}

// Each test gets a new fixture and with it an empty temporary folder. The program folder and the
// current resource handle belong to the whole process, so the fixture puts them back after each
// test.
class ResourcesTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body. The folder is checked before the
    // module because the module's path is built from it.
    void SetUp() override
    {
        ASSERT_FALSE(BinDir().empty()) << "ZR_BIN_DIR is not set";
        ASSERT_TRUE(QFile::exists(QString::fromStdString(BuiltModule()))) << BuiltModule();
        ASSERT_TRUE(m_tmp.isValid());
    }
    // Runs even when a test stopped early at an ASSERT, so a changed folder or resource handle
    // does not leak into the next test.
    void TearDown() override
    {
        zr::SetProgramFolderForTesting(nullptr);
        AfxSetResourceHandle(AfxGetInstanceHandle());
    }
    // Only forms the path; nothing is created.
    std::string Tmp(const std::string& name) const
    {
        return m_tmp.filePath(QString::fromStdString(name)).toStdString();
    }

    // Deletes the folder and the files in it when the fixture is destroyed, which is after
    // TearDown.
    QTemporaryDir m_tmp;
};

TEST_F(ResourcesTest, LoadsTextsAndBitmapsOfTheBuiltModuleById)
{
    // Has to precede LoadLibraryA, which looks for the module by its base name in this folder.
    zr::SetProgramFolderForTesting(BinDir().c_str());
    HMODULE hRes = LoadLibraryA("MrecRes.dll");
    ASSERT_NE(hRes, nullptr);

    char buf[64];
    // With every byte set to x, the string comparison can only succeed if LoadString wrote the
    // terminating zero itself.
    std::memset(buf, 'x', sizeof buf);
    // The result counts the text without its terminator, hence 2 for "OK".
    EXPECT_EQ(LoadString(hRes, 5541, buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "OK");
    // Only the low 16 bits name the string.
    EXPECT_EQ(LoadString(hRes, 0x10000u + 5542, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "Cancel");

    HBITMAP hBmp = LoadBitmap(hRes, MAKEINTRESOURCE(2009));
    ASSERT_NE(hBmp, nullptr);
    QImage strip = ImageOf(hBmp);
    EXPECT_EQ(strip.size(), QSize(400, 27));
    // The size reported through GetObject must agree with the pixels, since drawing code takes its
    // measures from there.
    BITMAP bm{};
    ASSERT_NE(GetObject(hBmp, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 400);
    EXPECT_EQ(bm.bmHeight, 27);
    DeleteObject(hBmp);

    // Width and height of 0 mean the stored size, so the result must match what LoadBitmap gave.
    HANDLE hImg = LoadImage(hRes, MAKEINTRESOURCE(2009), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(hImg, nullptr);
    EXPECT_EQ(ImageOf(static_cast<HBITMAP>(hImg)).size(), QSize(400, 27));
    DeleteObject(hImg);
    EXPECT_TRUE(FreeLibrary(hRes));
}

TEST_F(ResourcesTest, MissingIdsGiveAnEmptyTextAndNoBitmap)
{
    HMODULE hRes = zr::LoadResourceModuleFromPath(BuiltModule().c_str());
    ASSERT_NE(hRes, nullptr);
    // The old content shows that a missing id actively empties the buffer rather than leaving
    // stale text for the caller to display.
    char buf[16] = "leftover";
    EXPECT_EQ(LoadString(hRes, 4999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    // The std::string form must also clear its output, and it reports the miss by returning false.
    std::string text = "leftover";
    EXPECT_FALSE(zr::LoadResourceString(hRes, 4999, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(LoadBitmap(hRes, MAKEINTRESOURCE(1)), nullptr);
    EXPECT_EQ(LoadBitmap(hRes, "VdoLoss"), nullptr); // bitmaps named by text are not in the module
    // The program's own module and a NULL handle hold no strings: every text is empty, as with no module.
    EXPECT_EQ(LoadString(nullptr, 5541, buf, sizeof buf), 0);
    EXPECT_EQ(LoadString(AfxGetInstanceHandle(), 5541, buf, sizeof buf), 0);
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(2009)), nullptr);
    EXPECT_TRUE(FreeLibrary(hRes));
}

TEST_F(ResourcesTest, CurrentResourceHandleSwitchesWhereLoadsLook)
{
    // Before anything is switched, the current resource handle is the program's own instance,
    // which GetModuleHandle(nullptr) returns as well.
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandle(nullptr));
    HMODULE hRes = zr::LoadResourceModuleFromPath(BuiltModule().c_str());
    ASSERT_NE(hRes, nullptr);

    char buf[16];
    EXPECT_EQ(LoadString(AfxGetResourceHandle(), 5541, buf, sizeof buf), 0);
    {
        // The scope makes hRes current and puts the previous handle back when the block ends; the
        // check after the block depends on that.
        zr::ResourceHandleScope scope(hRes);
        EXPECT_EQ(AfxGetResourceHandle(), hRes);
        EXPECT_EQ(LoadString(AfxGetResourceHandle(), 5541, buf, sizeof buf), 2);
        HBITMAP hBmp = LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(1700));
        EXPECT_NE(hBmp, nullptr);
        DeleteObject(hBmp);
    }
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());

    // A NULL resource handle (a module that failed to load) gives empty texts.
    AfxSetResourceHandle(nullptr);
    // The null must be stored as it is. Falling back to the program's instance here would hide
    // that a module failed to load.
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);
    EXPECT_EQ(LoadString(AfxGetResourceHandle(), 5541, buf, sizeof buf), 0);
    EXPECT_TRUE(FreeLibrary(hRes));
}

TEST_F(ResourcesTest, LoadStringCutsOnlyBetweenUtf8Characters)
{
    // "Größe €": G r ö(2 bytes) ß(2 bytes) e, a blank and €(3 bytes) = 11 bytes.
    const std::string text = "Gr\xC3\xB6\xC3\x9F"
                             "e \xE2\x82\xAC";
    ASSERT_TRUE(WriteFile(Tmp("utf8.res"), BuildModule({{7, text}}, {})));
    HMODULE h = zr::LoadResourceModuleFromPath(Tmp("utf8.res").c_str());
    ASSERT_NE(h, nullptr);
    // cch is the buffer size in bytes including the terminator, so at most cch - 1 bytes of text
    // fit. If that limit falls inside a character, the whole character is dropped.
    struct Case
    {
        int cch;
        std::string expected;
    };
    // Take cch 11: there is room for 10 bytes, but the euro sign fills bytes 8 to 10 of the text,
    // so the cut moves back to 8 bytes. For cch 6 there is room for 5 bytes, which would split the
    // ß at bytes 4 and 5, so 4 bytes remain. The literals are broken before "e" because a hex
    // escape would otherwise swallow that letter as another hex digit.
    const Case cases[] = {
        {100, text},
        {12, text},
        {11, "Gr\xC3\xB6\xC3\x9F"
             "e "},
        {9, "Gr\xC3\xB6\xC3\x9F"
            "e "},
        {8, "Gr\xC3\xB6\xC3\x9F"
            "e"},
        {6, "Gr\xC3\xB6"},
        {5, "Gr\xC3\xB6"},
        {4, "Gr"},
        {3, "Gr"},
        {1, ""},
    };
    for (const Case& c : cases)
    {
        char buf[128];
        std::memset(buf, 'x', sizeof buf);
        int n = LoadString(h, 7, buf, c.cch);
        EXPECT_EQ(std::string(buf), c.expected) << "cch " << c.cch;
        // The returned length is in bytes, not characters: "Grö" gives 4.
        EXPECT_EQ(n, int(c.expected.size())) << "cch " << c.cch;
        // Index cch is the first byte behind the permitted area. The largest cch is 100, so the
        // check stays inside the 128 bytes of buf.
        EXPECT_EQ(buf[c.cch], 'x') << "wrote past the buffer, cch " << c.cch;
    }
    // With a size of 0 there is no room even for the terminator, so nothing at all may be written.
    char untouched = 'x';
    EXPECT_EQ(LoadString(h, 7, &untouched, 0), 0);
    EXPECT_EQ(untouched, 'x');
    EXPECT_TRUE(FreeLibrary(h));
}

// Every bitmap of the recipe is in the module with the recipe's size and frame count; controls hold no
// colour-key pixel; the dialog backgrounds have their rounded corners in the key.
TEST_F(ResourcesTest, GeneratedSkinMatchesItsRecipe)
{
    std::ifstream recipe(std::string(ZR_SOURCE_DIR) + "/resources/skin.txt");
    ASSERT_TRUE(recipe.good());
    HMODULE hRes = zr::LoadResourceModuleFromPath(BuiltModule().c_str());
    ASSERT_NE(hRes, nullptr);
    // The recipe kinds that count as controls. A kind not named here is allowed key pixels in its
    // corners.
    const std::set<std::string> controls = {"tool", "command", "menu", "field", "track", "trackactive"};
    // Counted so that a recipe in which no line could be read does not pass as a success.
    int checked = 0, dialogs = 0;
    std::string line;
    while (std::getline(recipe, line))
    {
        // Drops a trailing comment. Without a '#', find returns npos and substr keeps the whole
        // line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        uint32_t id;
        int width, height, frames;
        std::string kind;
        // Lines that do not start with four numbers and a kind are skipped, which covers blank
        // lines and lines holding only a comment. Words after the kind are ignored.
        if (!(words >> id >> width >> height >> frames >> kind))
            continue;
        SCOPED_TRACE("bitmap " + std::to_string(id));
        HBITMAP h = LoadBitmap(hRes, MAKEINTRESOURCE(id));
        ASSERT_NE(h, nullptr);
        QImage image = ImageOf(h);
        DeleteObject(h);
        // Frames stand side by side in one strip, so only the width grows with their number.
        EXPECT_EQ(image.width(), width * frames);
        EXPECT_EQ(image.height(), height);
        ++checked;
        // Controls hold no key pixel at all; other pieces only in their rounded corners.
        const bool control = controls.count(kind) > 0;
        // Side of the square at each outer corner where key pixels are tolerated. The corners are
        // those of the whole strip, not of each frame: in an image 100 wide, x from 0 to 15 and
        // from 84 to 99 qualify, provided y is near the top or bottom as well.
        const int corner = 16;
        int misplaced = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                const bool inCorner = (x < corner || x >= image.width() - corner) &&
                                      (y < corner || y >= image.height() - corner);
                // Misplaced pixels are counted and checked once per bitmap; a check per pixel
                // could flood the log with thousands of failures.
                if (IsKey(image.pixelColor(x, y)) && (control || !inCorner))
                    ++misplaced;
            }
        EXPECT_EQ(misplaced, 0) << "colour key inside " << kind;
        // For dialogs the key must also be present, not merely confined: two opposite corners have
        // it, while the centre and the middle of the top edge do not.
        if (kind == "dialog")
        {
            ++dialogs;
            EXPECT_TRUE(IsKey(image.pixelColor(0, 0)));
            EXPECT_TRUE(IsKey(image.pixelColor(image.width() - 1, image.height() - 1)));
            EXPECT_FALSE(IsKey(image.pixelColor(image.width() / 2, image.height() / 2)));
            EXPECT_FALSE(IsKey(image.pixelColor(image.width() / 2, 0)));
        }
    }
    EXPECT_GT(checked, 0);
    EXPECT_GT(dialogs, 0);
    EXPECT_TRUE(FreeLibrary(hRes));
}

TEST_F(ResourcesTest, StripFramesDifferByState)
{
    HMODULE hRes = zr::LoadResourceModuleFromPath(BuiltModule().c_str());
    ASSERT_NE(hRes, nullptr);
    // Width and height are those of a single frame; the strip is frames times as wide.
    const struct
    {
        UINT id;
        int width, height, frames;
    } strips[] = {
        {1570, 28, 28, 8},  // Sound: eight frames, two looks
        {2030, 170, 35, 4}, // an entry of a menu column: normal, selected, hover, disabled
    };
    for (const auto& s : strips)
    {
        SCOPED_TRACE(s.id);
        HBITMAP h = LoadBitmap(hRes, MAKEINTRESOURCE(s.id));
        ASSERT_NE(h, nullptr);
        QImage strip = ImageOf(h);
        DeleteObject(h);
        // Fatal, because copying a frame from beyond the edge of a smaller strip would compare
        // padding instead of pictures.
        ASSERT_EQ(strip.size(), QSize(s.width * s.frames, s.height));
        std::vector<QImage> frames;
        for (int f = 0; f < s.frames; ++f)
            frames.push_back(strip.copy(f * s.width, 0, s.width, s.height));
        // Compares each pair once: 28 pairs for eight frames, 6 for four. Two equal frames would
        // mean two states that look the same to the user.
        for (int a = 0; a < s.frames; ++a)
            for (int b = a + 1; b < s.frames; ++b)
                EXPECT_NE(frames[a], frames[b]) << "frames " << a << " and " << b;
    }
    // A menu entry's caption keeps its light colour when the entry is disabled, so the disabled frame is the
    // one that dims it: a flat, lighter face on which the caption stands out much less than on the dark one.
    HBITMAP h = LoadBitmap(hRes, MAKEINTRESOURCE(2030));
    ASSERT_NE(h, nullptr);
    const QImage menu = ImageOf(h);
    DeleteObject(h);
    // Mean brightness of one frame from 0 to 255. The weights add up to 1, so a uniform grey of
    // 100 gives 100. Frame 3 starts at x = 3 * 170 = 510.
    auto luminance = [&menu](int nFrame)
    {
        double sum = 0;
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 170; ++x)
            {
                const QColor c = menu.pixelColor(nFrame * 170 + x, y);
                sum += 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue();
            }
        return sum / (35 * 170);
    };
    // Merely being different is not enough here; the disabled face must be clearly lighter, by
    // more than 40 of 255 levels.
    EXPECT_GT(luminance(3), luminance(0) + 40) << "the disabled frame (3) against the normal one (0)";
    EXPECT_TRUE(FreeLibrary(hRes));
}

TEST_F(ResourcesTest, ProgressStripsStretchWithoutBands)
{
    // The download bar's and the firmware rows' strips (back, fill): left end, stretched middle, right end.
    HMODULE hRes = zr::LoadResourceModuleFromPath(BuiltModule().c_str());
    ASSERT_NE(hRes, nullptr);
    for (UINT id : {1635u, 1636u, 1644u, 1645u})
    {
        SCOPED_TRACE("bitmap " + std::to_string(id));
        HBITMAP h = LoadBitmap(hRes, MAKEINTRESOURCE(id));
        ASSERT_NE(h, nullptr);
        const QImage strip = ImageOf(h);
        DeleteObject(h);
        // The strip is three parts of equal width. For a width of 30, fw is 10: columns 0 to 9 are
        // the left end, 10 to 19 the middle and 20 to 29 the right end.
        const int fw = strip.width() / 3;
        ASSERT_GT(fw, 2);
        // Reads one column from top to bottom as plain colour. The mask removes the alpha byte, so
        // a difference in alpha alone does not count.
        auto column = [&](int x)
        {
            std::vector<QRgb> pixels;
            for (int y = 0; y < strip.height(); ++y)
                pixels.push_back(strip.pixel(x, y) & 0xFFFFFF);
            return pixels;
        };
        // Every column of the middle is the same, and the ends' columns next to it continue it.
        for (int x = fw; x < 2 * fw; ++x)
            EXPECT_EQ(column(x), column(fw)) << "column " << x;
        // The last column of the left end and the first of the right end must equal the middle
        // too, or a visible edge would appear where the stretched part begins or stops.
        EXPECT_EQ(column(fw - 1), column(fw)) << "the left end's join";
        EXPECT_EQ(column(2 * fw), column(fw)) << "the right end's join";
    }
    EXPECT_TRUE(FreeLibrary(hRes));
}

TEST_F(ResourcesTest, DamagedModuleIsRefused)
{
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const std::vector<uint8_t> good = BuildModule({{1, "one"}, {2, "two"}}, {{10, 4, 2, Png(picture)}});
    // The undamaged file has to load first. Otherwise the refusals below could come from a mistake
    // in the builder instead of the damage.
    ASSERT_TRUE(WriteFile(Tmp("good.res"), good));
    HMODULE hGood = zr::LoadResourceModuleFromPath(Tmp("good.res").c_str());
    ASSERT_NE(hGood, nullptr);
    EXPECT_TRUE(FreeLibrary(hGood));

    // File offsets of the first string entry and the first bitmap entry. The cases add field
    // offsets to them: in a string entry 4 is the data offset and 8 the length; in a bitmap entry
    // 4 is the width and 16 the data size.
    const size_t strings = kHeaderSize, bitmaps = kHeaderSize + 2 * kStringEntrySize;
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool reseal; // recompute the checksum, so the reader must find the damage itself
    };
    // Cases that are not resealed rely on a stale size or checksum. The resealed ones reach the
    // individual checks. A length of 0xFFFFFFF0 is chosen so that offset plus length wraps in 32
    // bits: 100 + 0xFFFFFFF0 gives 84, which looks in range. Writing id 1 into the second entry
    // repeats the first id, so equal ids count as out of order. The byte 0xC0 cannot occur in
    // valid UTF-8.
    const Case cases[] = {
        {"empty file", [](auto& f) { f.clear(); }, false},
        {"truncated", [](auto& f) { f.resize(f.size() - 5); }, false},
        {"truncated, size field adjusted",
         [](auto& f)
         {
             // Size field and checksum are both made to fit the shorter file. What remains wrong
             // is that the last bitmap's data now runs 5 bytes past the end.
             f.resize(f.size() - 5);
             WriteU32(&f[28], uint32_t(f.size()));
         },
         true},
        {"bad magic", [](auto& f) { f[0] = 'X'; }, true},
        {"other version", [](auto& f) { WriteU32(&f[8], 2); }, true},
        {"one flipped data byte", [](auto& f) { f[f.size() - 20] ^= 0x40; }, false},
        {"huge string count", [](auto& f) { WriteU32(&f[16], 0x7FFFFFFF); }, true},
        {"huge bitmap count", [](auto& f) { WriteU32(&f[20], 0xFFFFFFFF); }, true},
        {"string offset past the end", [=](auto& f) { WriteU32(&f[strings + 4], uint32_t(f.size())); }, true},
        {"string length past the end", [=](auto& f) { WriteU32(&f[strings + 8], 0xFFFFFFF0); }, true},
        {"string inside the index", [=](auto& f) { WriteU32(&f[strings + 4], 4); }, true},
        {"ids out of order", [=](auto& f) { WriteU32(&f[strings + kStringEntrySize], 1); }, true},
        {"id above 65535", [=](auto& f) { WriteU32(&f[strings + kStringEntrySize], 0x10002); }, true},
        {"invalid UTF-8", [=](auto& f) { f[zr::resfmt::ReadU32(&f[strings + 4])] = 0xC0; }, true},
        {"zero inside a text", [=](auto& f) { f[zr::resfmt::ReadU32(&f[strings + 4]) + 1] = 0; }, true},
        {"bitmap too large", [=](auto& f) { WriteU32(&f[bitmaps + 4], 100000); }, true},
        {"bitmap of zero width", [=](auto& f) { WriteU32(&f[bitmaps + 4], 0); }, true},
        {"bitmap past the end", [=](auto& f) { WriteU32(&f[bitmaps + 16], uint32_t(f.size())); }, true},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh copy, so damage does not add up across cases.
        std::vector<uint8_t> f = good;
        c.damage(f);
        if (c.reseal)
            Reseal(f);
        ASSERT_TRUE(WriteFile(Tmp("bad.res"), f));
        // Cleared first, so a non-zero code afterwards must have been set by this very load.
        SetLastError(0);
        HMODULE h = zr::LoadResourceModuleFromPath(Tmp("bad.res").c_str());
        // Not fatal, so one wrongly accepted file does not keep the remaining cases from running.
        EXPECT_EQ(h, nullptr) << c.what;
        EXPECT_NE(GetLastError(), DWORD(0)) << c.what;
        if (h)
            FreeLibrary(h);
    }
    EXPECT_EQ(zr::LoadResourceModuleFromPath(Tmp("absent.res").c_str()), nullptr);
    // A file that does not exist must be reported with this exact code, whereas the damaged files
    // above only need some non-zero error.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST_F(ResourcesTest, DamagedBitmapGivesNoBitmapButTheModuleStillServesTexts)
{
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QByteArray broken = Png(picture);
    // Half a PNG. BuildModule sums the bytes as they are, so the module around it is still
    // consistent.
    broken.truncate(broken.size() / 2);
    const std::vector<uint8_t> f =
        BuildModule({{1, "one"}}, {{10, 4, 2, broken},       // cut picture
                                   {11, 8, 8, Png(picture)}, // size differs from index
                                   {12, 4, 2, "not a png"},  // no picture at all
                                   {13, 4, 2, Png(picture)}});
    ASSERT_TRUE(WriteFile(Tmp("pictures.res"), f));
    HMODULE h = zr::LoadResourceModuleFromPath(Tmp("pictures.res").c_str());
    // The module must load although three of its pictures are unusable: a bad picture shows up
    // when it is asked for, not when the module is opened.
    ASSERT_NE(h, nullptr);
    for (int id : {10, 11, 12})
        EXPECT_EQ(LoadBitmap(h, MAKEINTRESOURCE(id)), nullptr) << id;
    HBITMAP ok = LoadBitmap(h, MAKEINTRESOURCE(13));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ImageOf(ok).size(), QSize(4, 2));
    DeleteObject(ok);
    // Asked after the failed bitmaps, to show that they did not disturb the module's texts.
    char buf[8];
    EXPECT_EQ(LoadString(h, 1, buf, sizeof buf), 3);
    EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(ResourcesTest, ModuleComesFromTheProgramsFolderNeverTheCurrentOne)
{
    // A valid module planted in the current folder must not be taken.
    QTemporaryDir cwd;
    ASSERT_TRUE(cwd.isValid());
    // The planted copy is a working module, so if the current folder were searched the load would
    // succeed and the test would notice.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(BuiltModule()), cwd.filePath("MrecRes.res")));
    char oldCwd[4096];
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    // The current folder is shared by the whole process, so it has to be put back further down.
    ASSERT_EQ(chdir(cwd.path().toUtf8().constData()), 0);
    zr::SetProgramFolderForTesting(m_tmp.path().toUtf8().constData()); // holds no module
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("MrecRes.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    // An explicit relative path must not lead to the current folder either.
    EXPECT_EQ(LoadLibraryA("./MrecRes.dll"), nullptr);

    // Any folder or extension in the name still means the program's own module file.
    zr::SetProgramFolderForTesting(BinDir().c_str());
    HMODULE a = LoadLibraryA("MrecRes.dll");
    // Folder, extension and letter case are all disregarded, so this names the same module as the
    // line above and must return the same handle.
    HMODULE b = LoadLibraryA("C:\\Program Files\\ZR7400\\mrecres.DLL");
    // Restored before the handles are checked, so a failing check cannot leave later tests running
    // in a folder that is about to be deleted.
    ASSERT_EQ(chdir(oldCwd), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GetModuleHandle("MrecRes.dll"), a);

    // Two loads need two frees; then the handle is stale and stays refused.
    EXPECT_TRUE(FreeLibrary(a));
    char buf[8];
    // One of the two loads is still outstanding, so the handle must go on serving texts after the
    // first free.
    EXPECT_EQ(LoadString(a, 5541, buf, sizeof buf), 2);
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(LoadString(a, 5541, buf, sizeof buf), 0);
    EXPECT_FALSE(FreeLibrary(a));
    EXPECT_EQ(GetModuleHandle("MrecRes.dll"), nullptr);
    HMODULE c = LoadLibraryA("MrecRes");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a) << "a handle must never be reused";
    EXPECT_TRUE(FreeLibrary(c));
}

TEST_F(ResourcesTest, SharedLibrariesAndBuiltinModules)
{
    HMODULE libm = LoadLibraryA("libm.so.6");
    ASSERT_NE(libm, nullptr);
    EXPECT_NE(GetProcAddress(libm, "cos"), nullptr);
    EXPECT_EQ(GetProcAddress(libm, "no_such_function_here"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    // Loading a library again gives the same handle and raises its count, so two frees succeed and
    // the third is refused.
    EXPECT_EQ(LoadLibraryA("libm.so.6"), libm);
    EXPECT_TRUE(FreeLibrary(libm));
    EXPECT_TRUE(FreeLibrary(libm));
    EXPECT_FALSE(FreeLibrary(libm));

    EXPECT_EQ(LoadLibraryA("no-such-library-zr.so"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryA(""), nullptr);

    HMODULE hRes = zr::LoadResourceModuleFromPath(BuiltModule().c_str());
    ASSERT_NE(hRes, nullptr);
    // A resource module holds only data, so asking it for a function yields null instead of
    // failing in some harsher way.
    EXPECT_EQ(GetProcAddress(hRes, "anything"), nullptr);
    EXPECT_TRUE(FreeLibrary(hRes));

    // Static, so the lambda can use it without a capture; only a lambda without captures converts
    // to the plain function pointer that FARPROC needs.
    static int calls = 0;
    FARPROC fn = reinterpret_cast<FARPROC>(+[]() -> int { return ++calls; });
    // Makes a module that exists only inside the program. Its name is matched without regard to
    // case, as the lookup in lower case below shows.
    zr::RegisterBuiltinExport("ZRTEST32.DLL", "Poke", fn);
    HMODULE builtin = GetModuleHandle("zrtest32.dll");
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(LoadLibraryA("ZRTEST32.DLL"), builtin);
    EXPECT_EQ(GetProcAddress(builtin, "Poke"), fn);
    EXPECT_EQ(GetProcAddress(builtin, "poke"), nullptr); // function names keep their case
    // The free is accepted as for an ordinary module, but it must not remove a built-in one.
    EXPECT_TRUE(FreeLibrary(builtin));
    EXPECT_EQ(GetModuleHandle("ZRTEST32.DLL"), builtin); // built-in modules stay
}

// A single odd pixel in the last row and column, with three different colour values. Rows read
// upside down, or red and blue swapped, would therefore show up in the check at (4, 2).
QImage TestPicture()
{
    QImage image(5, 3, QImage::Format_RGB888);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(4, 2, QColor(200, 100, 50));
    return image;
}

TEST_F(ResourcesTest, BmpFilesComeFromTheProgramsFolder)
{
    ASSERT_TRUE(TestPicture().save(QString::fromStdString(Tmp("LogoZR.bmp")), "BMP"));
    zr::SetProgramFolderForTesting(m_tmp.path().toUtf8().constData());

    HANDLE h = LoadImage(nullptr, "LogoZR.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(h, nullptr);
    QImage image = ImageOf(static_cast<HBITMAP>(h));
    DeleteObject(h);
    EXPECT_EQ(image.size(), QSize(5, 3));
    EXPECT_EQ(image.pixelColor(4, 2), QColor(200, 100, 50));
    // The picture was saved without an alpha channel, yet the loaded bitmap must have 32 bits per
    // pixel.
    EXPECT_EQ(image.depth(), 32);

    // A size other than 0 asks for scaling: the 5 by 3 picture becomes 10 by 6.
    HANDLE scaled = LoadImage(nullptr, "LogoZR.bmp", IMAGE_BITMAP, 10, 6, LR_LOADFROMFILE);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(ImageOf(static_cast<HBITMAP>(scaled)).size(), QSize(10, 6));
    DeleteObject(scaled);

    EXPECT_EQ(LoadImage(nullptr, "VdoLoss.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImage(nullptr, "LogoZR.bmp", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);

    // A picture of the same name in the current folder is not taken.
    QTemporaryDir cwd;
    ASSERT_TRUE(TestPicture().save(cwd.filePath("ComMark.bmp"), "BMP"));
    char oldCwd[4096];
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(cwd.path().toUtf8().constData()), 0);
    HANDLE planted = LoadImage(nullptr, "ComMark.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    // Put back before the result is checked, so a failure does not leave the process in the
    // temporary folder.
    ASSERT_EQ(chdir(oldCwd), 0);
    EXPECT_EQ(planted, nullptr);
}

TEST_F(ResourcesTest, DamagedBmpFileGivesNoBitmap)
{
    ASSERT_TRUE(TestPicture().save(QString::fromStdString(Tmp("good.bmp")), "BMP"));
    QFile good(QString::fromStdString(Tmp("good.bmp")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // A BMP file header of 14 bytes and an info header of 40 make 54. A longer file is certain to
    // hold the bytes that the cases overwrite by position.
    ASSERT_GT(bytes.size(), 54);
    zr::SetProgramFolderForTesting(m_tmp.path().toUtf8().constData());

    struct Case
    {
        const char* what;
        std::function<void(QByteArray&)> damage;
    };
    const Case cases[] = {
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"header only", [](QByteArray& b) { b.truncate(20); }},
        {"huge width",
         [](QByteArray& b)
         {
             // Bytes 18 to 21 hold the width, lowest byte first, so this makes 0x40000000, over a
             // thousand million pixels. It must be refused rather than lead to an enormous
             // allocation.
             b[18] = 0;
             b[19] = 0;
             b[20] = 0;
             b[21] = 0x40;
         }},
        {"huge height",
         [](QByteArray& b)
         {
             // Bytes 22 to 25 hold the height, here 0x3FFFFFFF. The top bit stays clear, since a
             // negative height would mean rows stored from the top down.
             b[22] = char(0xFF);
             b[23] = char(0xFF);
             b[24] = char(0xFF);
             b[25] = 0x3F;
         }},
        {"not a bmp",
         [](QByteArray& b)
         {
             // Overwrites the "BM" signature and leaves everything behind it intact, so the
             // signature alone must cause the refusal.
             b[0] = 'P';
             b[1] = 'K';
         }},
    };
    for (const Case& c : cases)
    {
        QByteArray b = bytes;
        c.damage(b);
        QFile out(QString::fromStdString(Tmp("bad.bmp")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(b);
        // Closed before loading, so the bytes have left the QFile's buffer and LoadImage reads the
        // complete file.
        out.close();
        HANDLE h = LoadImage(nullptr, "bad.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        EXPECT_EQ(h, nullptr) << c.what;
        if (h)
            DeleteObject(h);
    }
}
} // namespace

// The seam tells every load of a module's bitmap, through each way a program loads one, with the module it
// looked in and whether a bitmap came back; bitmaps read from files are not a module's and go untold.
TEST_F(ResourcesTest, BitmapLoadSeamTellsEachLoadOfAModulesBitmap)
{
    HMODULE hRes = zr::LoadResourceModuleFromPath(BuiltModule().c_str());
    ASSERT_NE(hRes, nullptr);
    ASSERT_TRUE(TestPicture().save(QString::fromStdString(Tmp("LogoZR.bmp")), "BMP"));
    zr::SetProgramFolderForTesting(m_tmp.path().toUtf8().constData());
    std::vector<zr::BitmapLoad> told;
    // The hook refers to the local vector told, so it has to be removed before this test returns.
    zr::SetBitmapLoadHookForTesting([&](const zr::BitmapLoad& load) { told.push_back(load); });
    // A load with a null module is reported under this handle, so the expected value is not null.
    const HINSTANCE hProgram = AfxGetInstanceHandle();
    // Each entry performs one load and lists what the hook should report. A bitmap asked for by
    // name is told with id 0, and failed loads are told as well. The CBitmap entries pass no
    // module; the current resource handle decides where they look.
    const struct
    {
        const char* way;
        std::function<void()> load;
        HINSTANCE hModule;
        UINT nId;
        bool bLoaded;
    } cases[] = {
        {"LoadBitmap, an id the module holds", [&] { DeleteObject(LoadBitmap(hRes, MAKEINTRESOURCE(1700))); },
         hRes, 1700, true},
        {"LoadBitmap, an id it lacks", [&] { LoadBitmap(hRes, MAKEINTRESOURCE(1)); }, hRes, 1, false},
        {"LoadBitmap, a name", [&] { LoadBitmap(hRes, "VdoLoss"); }, hRes, 0, false},
        {"LoadBitmap, the program's own module", [&] { LoadBitmap(nullptr, MAKEINTRESOURCE(1700)); },
         hProgram, 1700, false},
        {"LoadImage of the module",
         [&] { DeleteObject(LoadImage(hRes, MAKEINTRESOURCE(1695), IMAGE_BITMAP, 4, 4, 0)); }, hRes, 1695,
         true},
        {"CBitmap with the module current",
         [&]
         {
             zr::ResourceHandleScope scope(hRes);
             CBitmap bitmap;
             bitmap.LoadBitmap(1696);
         },
         hRes, 1696, true},
        {"CBitmap with no module current",
         [&]
         {
             CBitmap bitmap;
             bitmap.LoadBitmap(1696);
         },
         hProgram, 1696, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.way);
        told.clear();
        c.load();
        // Exactly one report per load: a route that passes through another loading function must
        // not be told twice. Fatal, because told[0] is read next.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].hModule, c.hModule);
        EXPECT_EQ(told[0].nId, c.nId);
        EXPECT_EQ(told[0].bLoaded, c.bLoaded);
    }
    told.clear();
    // One file that exists and one that does not, so neither a success nor a failure of a file
    // load may reach the hook.
    DeleteObject(LoadImage(nullptr, "LogoZR.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    LoadImage(nullptr, "VdoLoss.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    EXPECT_TRUE(told.empty()) << "a file's bitmap told as a module's";
    zr::SetBitmapLoadHookForTesting(nullptr);
    // This very load was reported while the hook was set, as the second case shows, so the silence
    // now proves that the hook is gone.
    LoadBitmap(hRes, MAKEINTRESOURCE(1));
    EXPECT_TRUE(told.empty()) << "told after the hook ended";
    EXPECT_TRUE(FreeLibrary(hRes));
}
