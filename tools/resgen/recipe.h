// The two source files of the resource module: the string table and the skin recipe.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace resgen
{
struct StringEntry
{
    uint32_t id;
    std::string text; // UTF-8
};

struct BitmapRecipe
{
    uint32_t id = 0;
    int width = 0; // of one frame
    int height = 0;
    int frames = 1;
    std::string kind;
    std::string pictogram; // "-" for none
    std::map<std::string, std::string> options;
    int line = 0;
    std::string file; // a picture file beside the program (NAME.bmp) instead of a bitmap of the module

    std::string Option(const std::string& key, const std::string& fallback) const
    {
        auto it = options.find(key);
        return it == options.end() ? fallback : it->second;
    }
    int IntOption(const std::string& key, int fallback) const;
};

// Both return false and describe the first problem (with its line) in error.
bool ReadStrings(const std::string& path, std::vector<StringEntry>& out, std::string& error);
bool ReadSkin(const std::string& path, std::vector<BitmapRecipe>& out, std::string& error);
} // namespace resgen
