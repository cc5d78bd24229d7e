// Every character the program shows has a font that draws it: each text of the string table and of the built
// resource module (the language names in their own scripts among them), and the letters of the scripts a
// recorder's camera names may hold, drawn through the platform's fonts ("Arial" and "Arial Bold" and the
// fonts they fall back to) leaves no character as an empty box.
#include "afxgdi.h"
#include "afxmodule.h"
#include "afxres.h"
#include "recipe.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{

// The faces the program asks for: "Arial" and its labels' "Arial Bold" (the bold weight of the same face).
const char* const kFaces[] = {"Arial", "Arial Bold"};

// "U+D55C 한, ..." for the characters of missing (UTF-8): the first eight and how many more.
std::string CodePoints(const std::string& missing)
{
    const std::u32string all = QString::fromStdString(missing).toStdU32String();
    std::string out;
    for (size_t i = 0; i < all.size() && i < 8; ++i)
    {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X ", unsigned(all[i]));
        out += (out.empty() ? "" : ", ") + std::string(code) + QString::fromUcs4(&all[i], 1).toStdString();
    }
    if (all.size() > 8)
        out += " and " + std::to_string(all.size() - 8) + " more";
    return out;
}

// Draws texts through DrawText on a bitmap and tells the characters each drawing left as boxes, as the
// platform's text seam measures them.
class BoxFinder
{
public:
    BoxFinder()
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateBitmap(2400, 40, 1, 32, nullptr);
        m_oldBitmap = SelectObject(m_dc, m_bitmap);
        zr::SetTextDrawnHookForTesting([this](const zr::TextDrawn& t) { m_missing += t.missing; });
    }
    ~BoxFinder()
    {
        zr::SetTextDrawnHookForTesting(nullptr);
        SelectObject(m_dc, m_oldBitmap);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    BoxFinder(const BoxFinder&) = delete;
    BoxFinder& operator=(const BoxFinder&) = delete;

    // The characters of text (UTF-8, one line) drawn as boxes in the face, empty when every one has a glyph.
    std::string Missing(const std::string& text, const char* face)
    {
        LOGFONT lf{};
        lf.lfHeight = -12; // 9 points
        lf.lfWeight = 400;
        lf.lfQuality = ANTIALIASED_QUALITY;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
        HFONT hFont = CreateFontIndirect(&lf);
        HGDIOBJ hOld = SelectObject(m_dc, hFont);
        m_missing.clear();
        RECT rc{0, 0, 2400, 40};
        DrawText(m_dc, text.c_str(), int(text.size()), &rc, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(m_dc, hOld);
        DeleteObject(hFont);
        return m_missing;
    }

    // One line per text and face with a box: "<what>: <face>: U+.... c, ...".
    std::vector<std::string> Findings(const std::map<std::string, std::string>& texts)
    {
        std::vector<std::string> findings;
        for (const auto& [what, text] : texts)
            for (const char* face : kFaces)
            {
                const std::string missing = Missing(text, face);
                if (!missing.empty())
                    findings.push_back(what + ": " + face + ": no glyph for " + CodePoints(missing));
            }
        return findings;
    }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    std::string m_missing;
};

std::string Report(const std::vector<std::string>& findings)
{
    std::string s;
    for (const std::string& f : findings)
        s += f + "\n";
    return s;
}

// A text's lines, each a text of its own ("<what> line <n>" from the second on): DrawText draws one line
// here.
void AddLines(std::map<std::string, std::string>& texts, const std::string& what, const std::string& text)
{
    size_t at = 0;
    for (int n = 1; at <= text.size(); ++n)
    {
        const size_t end = std::min(text.find('\n', at), text.size());
        texts[n == 1 ? what : what + " line " + std::to_string(n)] = text.substr(at, end - at);
        at = end + 1;
    }
}

} // namespace

TEST(FontCoverage, EveryTextOfTheStringTableIsDrawnWithoutABox)
{
    std::vector<resgen::StringEntry> strings;
    std::string error;
    ASSERT_TRUE(resgen::ReadStrings(std::string(ZR_SOURCE_DIR) + "/resources/strings.txt", strings, error))
        << error;
    std::map<std::string, std::string> texts;
    for (const resgen::StringEntry& e : strings)
        AddLines(texts, "strings.txt " + std::to_string(e.id) + " \"" + e.text + "\"", e.text);
    ASSERT_GT(texts.size(), 400u);
    BoxFinder finder;
    const std::vector<std::string> findings = finder.Findings(texts);
    EXPECT_TRUE(findings.empty()) << Report(findings);
}

TEST(FontCoverage, EveryTextOfTheBuiltModuleIsDrawnWithoutABox)
{
    const char* bin = std::getenv("ZR_BIN_DIR");
    ASSERT_NE(bin, nullptr) << "ZR_BIN_DIR is not set";
    zr::SetProgramFolderForTesting(bin);
    HMODULE hRes = LoadLibraryA("MrecRes.dll");
    zr::SetProgramFolderForTesting(nullptr);
    ASSERT_NE(hRes, nullptr);
    std::map<std::string, std::string> texts;
    std::vector<char> buf(4096);
    for (UINT id = 0; id <= 0xFFFF; ++id)
        if (LoadString(hRes, id, buf.data(), int(buf.size())) > 0)
            AddLines(texts, "module string " + std::to_string(id) + " \"" + buf.data() + "\"", buf.data());
    // Among them the names the system setup's language list shows in their own scripts (Korean, Japanese,
    // both Chinese, Persian, Thai).
    for (UINT id : {5222u, 5223u, 5224u, 5225u, 5229u, 5230u})
        EXPECT_GT(LoadString(hRes, id, buf.data(), int(buf.size())), 0) << id;
    FreeLibrary(hRes);
    ASSERT_GT(texts.size(), 400u);
    BoxFinder finder;
    const std::vector<std::string> findings = finder.Findings(texts);
    EXPECT_TRUE(findings.empty()) << Report(findings);
}

// A recorder sends its camera names as UTF-16 text typed on the recorder: the letters of the scripts of its
// languages, each drawn in runs of 64.
TEST(FontCoverage, TheScriptsOfARecordersCameraNamesAreDrawnWithoutABox)
{
    struct Range
    {
        const char* script;
        char32_t first, last;
    };
    const Range kRanges[] = {
        {"Latin", 0x21, 0x7E},
        {"Latin-1", 0xA1, 0xFF},
        {"Latin Extended-A", 0x100, 0x17F},
        {"Greek", 0x391, 0x3C9},
        {"Cyrillic", 0x401, 0x45F},
        {"Arabic", 0x621, 0x63A},
        {"Arabic", 0x640, 0x652},
        {"Arabic digits", 0x660, 0x669},
        {"Persian", 0x67E, 0x67E},
        {"Persian", 0x686, 0x686},
        {"Persian", 0x698, 0x698},
        {"Persian", 0x6A9, 0x6A9},
        {"Persian", 0x6AF, 0x6AF},
        {"Persian", 0x6CC, 0x6CC},
        {"Persian digits", 0x6F0, 0x6F9},
        {"Thai", 0xE01, 0xE3A},
        {"Thai", 0xE3F, 0xE5B},
        {"Hiragana", 0x3041, 0x3096},
        {"Hiragana marks", 0x309B, 0x309E},
        {"Katakana", 0x30A1, 0x30FA},
        {"Katakana marks", 0x30FB, 0x30FE},
        {"CJK punctuation", 0x3001, 0x301F}, // the wave dash and the corner brackets among them
        {"Han", 0x4E00, 0x9FA5}, // the unified ideographs of GB 2312, Big5, JIS X 0208 and KS X 1001
        {"Hangul", 0xAC00, 0xD7A3},
    };
    std::map<std::string, std::string> texts;
    for (const Range& r : kRanges)
        for (char32_t first = r.first; first <= r.last; first += 64)
        {
            std::u32string run;
            for (char32_t ch = first; ch <= r.last && ch < first + 64; ++ch)
                if (QChar::category(ch) != QChar::Other_NotAssigned)
                    run.push_back(ch);
            char what[64];
            std::snprintf(what, sizeof what, "%s U+%04X-U+%04X", r.script, unsigned(run.front()),
                          unsigned(run.back()));
            texts[what] = QString::fromStdU32String(run).toStdString();
        }
    BoxFinder finder;
    const std::vector<std::string> findings = finder.Findings(texts);
    EXPECT_TRUE(findings.empty()) << Report(findings);
}

// The finder itself: a character no font has (a private-use code) is named; a line of Latin letters is not.
TEST(FontCoverage, ACharacterWithoutAGlyphIsNamed)
{
    BoxFinder finder;
    EXPECT_EQ(finder.Missing("Live \xEE\x80\x80 view", kFaces[0]), "\xEE\x80\x80");
    EXPECT_EQ(finder.Missing("Live view\t1", kFaces[1]), "");
}
