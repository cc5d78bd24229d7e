// Reading back what the print tests printed: the output of the Poppler tools they run (pdftotext, pdfinfo,
// pdftoppm) and the grey pages pdftoppm renders.
#pragma once

#include <cstdint>
#include <cstdio>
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
} // namespace zrtest
