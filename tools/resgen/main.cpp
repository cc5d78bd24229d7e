// zr_resgen: builds the resource module file from the string table and the skin recipe.
//
//   zr_resgen --strings resources/strings.txt --skin resources/skin.txt --out build/bin/MrecRes.res
//             [--dump FOLDER]   (also writes every bitmap as FOLDER/<id>.png, for looking at the skin)
//             [--sheet FILE]    (and one PNG with all bitmaps, small ones enlarged, for reviewing the skin)
//             [--pictures FOLDER] (the recipe's picture files, NAME.bmp, written into FOLDER as 24-bit BMP)
#include "recipe.h"
#include "resformat.h"
#include "skinpainter.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace zr::resfmt;

// A 24-bit bottom-up BMP of the image, written whole or not at all.
bool WriteBmp(const QImage& source, const std::string& path)
{
    // RGB32 stores one QRgb per pixel, which the cast of the scan lines below relies on.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const int row = (w * 3 + 3) & ~3;
    // 54 is the 14-byte file header plus the 40-byte info header. The zero fill supplies the row
    // padding and every header field not set below, among them the compression field, where 0
    // means uncompressed.
    std::vector<uint8_t> file(54 + size_t(row) * size_t(h), 0);
    auto put32 = [&](size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            file[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    // A positive height tells readers that the rows run from bottom to top, which is why the loop
    // below fetches line h - 1 - y for file row y.
    put32(22, uint32_t(h));
    // Planes and bits per pixel are 16-bit fields; their high bytes stay zero.
    file[26] = 1;
    file[28] = 24;
    put32(34, uint32_t(row * h));
    for (int y = 0; y < h; ++y)
    {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - y));
        uint8_t* out = &file[54 + size_t(y) * size_t(row)];
        for (int x = 0; x < w; ++x)
        {
            // BMP stores the colours as blue, green, red.
            out[3 * x] = uint8_t(qBlue(line[x]));
            out[3 * x + 1] = uint8_t(qGreen(line[x]));
            out[3 * x + 2] = uint8_t(qRed(line[x]));
        }
    }
    QSaveFile save(QString::fromStdString(path));
    return save.open(QIODevice::WriteOnly) &&
           save.write(reinterpret_cast<const char*>(file.data()), qint64(file.size())) == qint64(file.size()) &&
           save.commit();
}

// Returns the process exit code, so main can report an error and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "zr_resgen: %s\n", message.c_str());
    return 1;
}
// All bitmaps on one grey page, top to bottom; strips up to 300 pixels wide are shown three times larger.
bool WriteSheet(const std::vector<QImage>& images, const std::string& path)
{
    const int kWidth = 1400, kGap = 6;
    std::vector<QImage> shown;
    int height = kGap;
    for (const QImage& image : images)
    {
        QImage s = image;
        // The height must also be at most 60. The largest such strip, 300 x 60, becomes 900 x 180
        // and so passes both limits below unchanged. Fast transformation keeps the pixels
        // sharp-edged.
        if (image.width() <= 300 && image.height() <= 60)
            s = image.scaled(image.size() * 3, Qt::KeepAspectRatio, Qt::FastTransformation);
        // The width is limited first, then the height of the result: 2000 x 500 becomes 1388 x 347
        // and then 1200 x 300.
        if (s.width() > kWidth - 2 * kGap)
            s = s.scaledToWidth(kWidth - 2 * kGap, Qt::SmoothTransformation);
        if (s.height() > 300)
            s = s.scaledToHeight(300, Qt::SmoothTransformation);
        // Must add up exactly as y does in the drawing loop, or the last bitmaps would be cut off.
        // Starting at one gap leaves a margin at the top as well as at the bottom.
        height += s.height() + kGap;
        shown.push_back(s);
    }
    QImage page(kWidth, height, QImage::Format_RGB32);
    page.fill(QColor(128, 128, 128));
    QPainter p(&page);
    int y = kGap;
    for (const QImage& s : shown)
    {
        p.drawImage(kGap, y, s);
        y += s.height() + kGap;
    }
    // The painter has to finish before the page it draws on is saved.
    p.end();
    return page.save(QString::fromStdString(path), "PNG");
}
} // namespace

int main(int argc, char** argv)
{
    std::string stringsPath, skinPath, outPath, dumpDir, sheetPath, picturesDir;
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        // Every option takes a value, so this is tested before the name; an unknown word in last
        // place is therefore reported as a missing value.
        if (i + 1 >= argc)
            return Fail("missing value after " + a);
        if (a == "--strings")
            stringsPath = argv[++i];
        else if (a == "--skin")
            skinPath = argv[++i];
        else if (a == "--out")
            outPath = argv[++i];
        else if (a == "--dump")
            dumpDir = argv[++i];
        else if (a == "--sheet")
            sheetPath = argv[++i];
        else if (a == "--pictures")
            picturesDir = argv[++i];
        else
            return Fail("unknown argument " + a);
    }
    if (stringsPath.empty() || skinPath.empty() || outPath.empty())
        return Fail("usage: zr_resgen --strings FILE --skin FILE --out FILE [--dump FOLDER]");

    std::vector<resgen::StringEntry> strings;
    std::vector<resgen::BitmapRecipe> bitmaps;
    std::string error;
    // A failure in the strings skips the skin, so error holds the message of the first file that
    // failed.
    if (!resgen::ReadStrings(stringsPath, strings, error) || !resgen::ReadSkin(skinPath, bitmaps, error))
        return Fail(error);

    // The picture files beside the program are painted like the bitmaps but not packed into the module.
    std::vector<resgen::BitmapRecipe> files;
    for (const auto& r : bitmaps)
        if (!r.file.empty())
            files.push_back(r);
    // The relative order of the remaining bitmaps is kept. From here on the list must not change,
    // because the pictures encoded below are matched to it by index.
    bitmaps.erase(std::remove_if(bitmaps.begin(), bitmaps.end(), [](const auto& r) { return !r.file.empty(); }),
                  bitmaps.end());
    for (const auto& r : files)
    {
        QImage image;
        // Painted even without --pictures, so a faulty recipe for a picture file fails every run
        // and not just those that write it.
        if (!resgen::PaintBitmap(r, image, error))
            return Fail(skinPath + ":" + std::to_string(r.line) + ": " + r.file + ": " + error);
        if (!picturesDir.empty())
        {
            QDir().mkpath(QString::fromStdString(picturesDir));
            if (!WriteBmp(image, picturesDir + "/" + r.file))
                return Fail("cannot write " + picturesDir + "/" + r.file);
        }
    }

    std::vector<QByteArray> pictures;
    std::vector<QImage> sheet;
    for (const auto& r : bitmaps)
    {
        QImage image;
        if (!resgen::PaintBitmap(r, image, error))
            return Fail(skinPath + ":" + std::to_string(r.line) + ": bitmap " + std::to_string(r.id) + ": " +
                        error);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return Fail("cannot encode bitmap " + std::to_string(r.id));
        // One entry per bitmap in the same order: pictures[i] belongs to bitmaps[i] when the
        // module is written.
        pictures.push_back(png);
        if (!sheetPath.empty())
            sheet.push_back(image);
        if (!dumpDir.empty())
        {
            QDir().mkpath(QString::fromStdString(dumpDir));
            image.save(QString::fromStdString(dumpDir + "/" + std::to_string(r.id) + ".png"));
        }
    }

    if (!sheetPath.empty() && !WriteSheet(sheet, sheetPath))
        return Fail("cannot write " + sheetPath);

    // The module is laid out as header, string entries, bitmap entries, then all texts, then all
    // PNGs. The sum is kept in 64 bits so that it cannot wrap before the limit is checked.
    const uint64_t indexEnd = kHeaderSize + uint64_t(strings.size()) * kStringEntrySize +
                              uint64_t(bitmaps.size()) * kBitmapEntrySize;
    uint64_t total = indexEnd;
    for (const auto& s : strings)
        total += s.text.size();
    for (const auto& p : pictures)
        total += uint64_t(p.size());
    // Checked before the buffer is allocated and before sizes and offsets are narrowed to 32 bits.
    if (total > kMaxFileSize)
        return Fail("the module would exceed the size limit");

    std::vector<uint8_t> file(total);
    uint8_t* out = file.data();
    std::memcpy(out, kMagic, sizeof kMagic);
    // The header fields follow at fixed offsets: version at 8, header size at 12, the two counts
    // at 16 and 20, checksum at 24 and total size at 28.
    WriteU32(out + 8, kVersion);
    WriteU32(out + 12, kHeaderSize);
    WriteU32(out + 16, uint32_t(strings.size()));
    WriteU32(out + 20, uint32_t(bitmaps.size()));
    WriteU32(out + 28, uint32_t(total));
    // Two cursors run side by side: entry walks the index while data walks the contents. Offsets
    // count from the start of the file, so if the first text has 5 bytes, the second starts at
    // indexEnd + 5.
    uint32_t data = uint32_t(indexEnd);
    uint8_t* entry = out + kHeaderSize;
    for (const auto& s : strings)
    {
        WriteU32(entry, s.id);
        WriteU32(entry + 4, data);
        WriteU32(entry + 8, uint32_t(s.text.size()));
        // Texts are packed without a terminator; a reader has to use the length from the entry.
        std::memcpy(out + data, s.text.data(), s.text.size());
        data += uint32_t(s.text.size());
        entry += kStringEntrySize;
    }
    // Continues with both cursors where the strings ended, so this loop has to come second.
    for (size_t i = 0; i < bitmaps.size(); ++i)
    {
        const auto& r = bitmaps[i];
        WriteU32(entry, r.id);
        // The width stored is that of the whole strip: 4 frames of 20 pixels give 80.
        WriteU32(entry + 4, uint32_t(r.width * r.frames));
        WriteU32(entry + 8, uint32_t(r.height));
        WriteU32(entry + 12, data);
        WriteU32(entry + 16, uint32_t(pictures[i].size()));
        std::memcpy(out + data, pictures[i].constData(), size_t(pictures[i].size()));
        data += uint32_t(pictures[i].size());
        entry += kBitmapEntrySize;
    }
    // Comes last because it covers every byte after the header, index and contents alike. The
    // header, which holds the checksum itself, is left out.
    WriteU32(out + 24, Crc32(out + kHeaderSize, total - kHeaderSize));

    // Written to a temporary file and renamed, so a failed run never leaves half a module behind.
    QSaveFile save(QString::fromStdString(outPath));
    // A short write counts as a failure and never reaches commit, so an existing module at that
    // path stays as it was.
    if (!save.open(QIODevice::WriteOnly) ||
        save.write(reinterpret_cast<const char*>(file.data()), qint64(file.size())) != qint64(file.size()) ||
        !save.commit())
        return Fail("cannot write " + outPath);
    std::printf("zr_resgen: %zu strings, %zu bitmaps, %llu bytes -> %s\n", strings.size(), bitmaps.size(),
                (unsigned long long)total, outPath.c_str());
    return 0;
}
