// Reading back what the print tests printed: the output of the Poppler tools they run (pdftotext, pdfinfo,
// pdftoppm) and the grey pages pdftoppm renders.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zrtest
{
// The standard output of a shell command (empty when it cannot run).
inline std::string RunOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r"))
    {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// An 8-bit grey picture, rows top down.
struct GreyImage
{
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// A binary PGM file (P5, 8 bits) as pdftoppm -gray writes it.
inline GreyImage ReadPgm(const std::string& path)
{
    GreyImage image;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    in.get();
    image.pixels.resize((size_t)image.width * (size_t)image.height);
    in.read(reinterpret_cast<char*>(image.pixels.data()), (std::streamsize)image.pixels.size());
    return image;
}

// One rendered page (8-bit grey).
struct PdfPage : GreyImage
{
    bool Dark(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x] < 160; }
    // The rows of pixels that hold a dark run of at least minRun and at most maxRun pixels, each line of
    // adjacent such rows counted once.
    int Lines(int minRun, int maxRun) const
    {
        int lines = 0;
        bool inLine = false;
        for (int y = 0; y < height; ++y)
        {
            int longest = 0, run = 0;
            for (int x = 0; x < width; ++x)
            {
                run = Dark(x, y) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            const bool line = longest >= minRun && longest <= maxRun;
            lines += line && !inLine ? 1 : 0;
            inLine = line;
        }
        return lines;
    }
};

// At 72 dots per inch a twip is 1/20 pixel: full-width row lines of the log prints run 10,600 twips (530
// pixels), the remote title box's 5,000 (250 pixels), the local one's 4,000 (200 pixels).
constexpr int kPdfDpi = 72;

// The pages of a PDF file, rendered in folder dir (without anti-aliasing, so that hairlines stay dark).
inline std::vector<PdfPage> RenderPdf(const std::string& pdf, const std::filesystem::path& dir)
{
    const std::string prefix = (dir / "page").string();
    RunOutput("pdftoppm -gray -aa no -aaVector no -r " + std::to_string(kPdfDpi) + " '" + pdf + "' '" + prefix +
              "' 2>&1");
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".pgm")
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    std::vector<PdfPage> pages;
    for (const std::string& f : files)
    {
        pages.push_back(PdfPage{ReadPgm(f)});
        std::filesystem::remove(f);
    }
    return pages;
}

// A text without its blanks.
inline std::string Squeezed(std::string text)
{
    std::erase_if(text, [](char c) { return c == ' '; });
    return text;
}

// The text of a PDF file as pdftotext reads it, without blanks (its word spacing is a guess).
inline std::string SqueezedPdfText(const std::string& pdf)
{
    return Squeezed(RunOutput("pdftotext -layout '" + pdf + "' - 2>&1"));
}
} // namespace zrtest
