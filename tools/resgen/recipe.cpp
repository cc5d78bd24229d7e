/*
 * Parses two line-based text sources into records sorted by id. ReadStrings and ReadSkin both go
 * line by line, check an entry completely before appending it to out, and stop at the first bad
 * line with the path and line number in error. out is neither cleared on entry nor rolled back on
 * failure, so after false it may hold the entries read before the bad line. Duplicates are caught
 * while reading, within one call; sorting happens once at the end.
 */
#include "recipe.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace resgen
{
namespace
{
// Accepts decimal ids from 0 to 65535 and writes id only on success. The limit of five characters
// keeps std::stoul from throwing; the value check then refuses the rest, such as 70000.
bool ParseId(const std::string& token, uint32_t& id)
{
    if (token.empty() || token.size() > 5 || !std::all_of(token.begin(), token.end(), ::isdigit))
        return false;
    unsigned long v = std::stoul(token);
    if (v > 0xFFFF)
        return false;
    id = uint32_t(v);
    return true;
}

bool ValidUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size())
    {
        unsigned char c = s[i];
        // The lead byte gives the length of the sequence: 0xC3 0xA9 has length 2, and its second
        // byte passes the continuation test below. A continuation byte in the lead position gives
        // 0 and is refused.
        size_t len = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
        // The length test must come before the inner loop, which reads s[i + k] without a check of
        // its own.
        if (len == 0 || i + len > s.size() || (len == 2 && c < 0xC2))
            return false;
        for (size_t k = 1; k < len; ++k)
        {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += len;
    }
    return true;
}

// A plain file name ending in ".bmp": letters, digits and '_' before it.
bool IsPictureFileName(const std::string& token)
{
    const std::string ext = ".bmp";
    // The stem must not be empty, so ".bmp" alone is refused.
    if (token.size() <= ext.size() || token.compare(token.size() - ext.size(), ext.size(), ext) != 0)
        return false;
    return std::all_of(token.begin(), token.end() - long(ext.size()),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::string Where(const std::string& path, int line)
{
    return path + ":" + std::to_string(line) + ": ";
}
} // namespace

int BitmapRecipe::IntOption(const std::string& key, int fallback) const
{
    auto it = options.find(key);
    if (it == options.end())
        return fallback;
    try
    {
        // std::stoi throws on text without a number and on overflow; both end in the fallback, as
        // a missing key does.
        return std::stoi(it->second);
    }
    catch (...)
    {
        return fallback;
    }
}

bool ReadStrings(const std::string& path, std::vector<StringEntry>& out, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = path + ": cannot read";
        return false;
    }
    std::set<uint32_t> seen;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
    {
        // '\r' counts as blank, so empty lines of a file with CRLF line ends are skipped too. '#'
        // marks a comment only at the start of a line, because the quoted text may contain it.
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        size_t sp = line.find_first_of(" \t", start);
        StringEntry e;
        if (sp == std::string::npos || !ParseId(line.substr(start, sp - start), e.id))
        {
            error = Where(path, n) + "expected: id \"text\"";
            return false;
        }
        size_t q = line.find_first_not_of(" \t", sp);
        if (q == std::string::npos || line[q] != '"')
        {
            error = Where(path, n) + "the text must be in double quotes";
            return false;
        }
        bool closed = false;
        size_t i = q + 1;
        for (; i < line.size(); ++i)
        {
            char c = line[i];
            if (c == '"')
            {
                closed = true;
                break;
            }
            // An escaped quote must not end the text, so the character after a backslash is
            // consumed here. A backslash at the very end of the line is kept as text, and the line
            // then fails as unterminated.
            if (c == '\\' && i + 1 < line.size())
            {
                char x = line[++i];
                e.text += x == 'n' ? '\n' : x == 't' ? '\t' : x;
                continue;
            }
            e.text += c;
        }
        if (!closed || line.find_first_not_of(" \t\r", i + 1) != std::string::npos)
        {
            error = Where(path, n) + "unterminated text or characters after it";
            return false;
        }
        // A NUL byte is valid UTF-8, so it needs its own test.
        if (!ValidUtf8(e.text) || e.text.find('\0') != std::string::npos)
        {
            error = Where(path, n) + "text is not valid UTF-8";
            return false;
        }
        if (!seen.insert(e.id).second)
        {
            error = Where(path, n) + "string id " + std::to_string(e.id) + " given twice";
            return false;
        }
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; });
    return true;
}

bool ReadSkin(const std::string& path, std::vector<BitmapRecipe>& out, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = path + ": cannot read";
        return false;
    }
    std::set<uint32_t> seen;
    std::set<std::string> seenFiles;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
    {
        // Unlike in ReadStrings, '#' starts a comment anywhere in the line, so no option value can
        // contain it.
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> tok;
        for (std::string w; words >> w;)
            tok.push_back(w);
        if (tok.empty())
            continue;
        BitmapRecipe r;
        r.line = n;
        if (tok.size() >= 5 && IsPictureFileName(tok[0]))
            r.file = tok[0];
        // A picture file skips ParseId and keeps id 0.
        if (tok.size() < 5 || (r.file.empty() && !ParseId(tok[0], r.id)))
        {
            error = Where(path, n) + "expected: id (or NAME.bmp) width height frames kind [pictogram] [key=value ...]";
            return false;
        }
        try
        {
            r.width = std::stoi(tok[1]);
            r.height = std::stoi(tok[2]);
            r.frames = std::stoi(tok[3]);
        }
        catch (...)
        {
            error = Where(path, n) + "width, height and frames must be numbers";
            return false;
        }
        // The frames lie side by side in one strip, so the width limit applies to their sum: 600
        // wide with 16 frames is 9600 and refused.
        if (r.width <= 0 || r.height <= 0 || r.frames <= 0 || r.frames > 16 || r.width * r.frames > 8192 ||
            r.height > 8192)
        {
            error = Where(path, n) + "size or frame count out of range";
            return false;
        }
        r.kind = tok[4];
        r.pictogram = "-";
        for (size_t i = 5; i < tok.size(); ++i)
        {
            size_t eq = tok[i].find('=');
            if (eq == std::string::npos)
            {
                // A bare word is accepted only at index 5, directly after the kind; an option in
                // that place leaves the pictogram at "-".
                if (i != 5)
                {
                    error = Where(path, n) + "only the first word after the kind may be a pictogram";
                    return false;
                }
                r.pictogram = tok[i];
            }
            else
                r.options[tok[i].substr(0, eq)] = tok[i].substr(eq + 1);
        }
        if (!r.file.empty())
        {
            // Files are told apart by name and bitmaps by id, hence two separate sets.
            if (r.frames != 1 || !seenFiles.insert(r.file).second)
            {
                error = Where(path, n) + "a picture file has one frame and is given once";
                return false;
            }
        }
        else if (!seen.insert(r.id).second)
        {
            error = Where(path, n) + "bitmap id " + std::to_string(r.id) + " given twice";
            return false;
        }
        out.push_back(std::move(r));
    }
    // Picture files sort by their id 0, ahead of bitmaps with higher ids.
    std::sort(out.begin(), out.end(),
              [](const BitmapRecipe& a, const BitmapRecipe& b) { return a.id < b.id; });
    return true;
}
} // namespace resgen
