/*
 * Tests CString one group of operations at a time, comparing the text and, where it matters, the
 * returned length or position. Lengths count bytes, so a UTF-8 letter outside ASCII counts more
 * than once. Two themes recur: positions and counts out of range are clamped or ignored, and
 * arguments may point into the very string being changed. The last test writes a small resource
 * module to the temporary folder, loads it and reads strings from it by id.
 */
#include "afxres.h"
#include "afxstr.h"

#include "../../platform/src/resformat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

TEST(CString, ConstructionAndEmptyPointer)
{
    CString empty;
    // The conversion to a C string must give a valid pointer even for a string that was never
    // assigned, since callers pass it straight to C functions.
    ASSERT_NE((LPCTSTR)empty, nullptr);
    EXPECT_STREQ(empty, "");
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(CString((LPCTSTR) nullptr), "");
    EXPECT_STREQ(CString('x', 3), "xxx");
    EXPECT_STREQ(CString('x', 0), "");
    EXPECT_STREQ(CString("abcdef", 3), "abc");
    // With an explicit length the NUL in the middle is kept as a character: the length is 3, where
    // strlen would say 1.
    CString withNul("a\0b", 3);
    EXPECT_EQ(withNul.GetLength(), 3);
    CString s("abc");
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_STREQ(s, "");
}

TEST(CString, ConcatenationAndAssignment)
{
    CString a("foo");
    CString b = a + "bar" + 'x';
    EXPECT_STREQ(b, "foobarx");
    EXPECT_STREQ("<" + a + ">", "<foo>");
    EXPECT_STREQ('[' + a, "[foo");
    a += a;
    EXPECT_STREQ(a, "foofoo");
    // The source is the last three letters of a's own buffer. Appending may move that buffer, so
    // the text must not be lost on the way.
    a += (LPCTSTR)a + 3; // text of the string itself
    EXPECT_STREQ(a, "foofoofoo");
    // Assigning from inside itself: offset 6 of the nine letters leaves "foo".
    a = (LPCTSTR)a + 6;
    EXPECT_STREQ(a, "foo");
    a = 'z';
    EXPECT_STREQ(a, "z");
    // A null pointer counts as empty text, here as in the constructor.
    a += (LPCTSTR) nullptr;
    EXPECT_STREQ(a, "z");
}

namespace
{
// Formats through FormatV, as a wrapper with its own variable arguments would.
CString Fmt(LPCTSTR pszFormat, ...)
{
    CString s;
    va_list args;
    // FormatV reads from args but does not end it; va_end must run in this function before it
    // returns.
    va_start(args, pszFormat);
    s.FormatV(pszFormat, args);
    va_end(args);
    return s;
}
} // namespace

TEST(CString, FormatConversions)
{
    // Besides the standard conversions the rows use Microsoft's size prefixes I64 and I32, which
    // the C library here does not read that way. They must also work after a width: %5I64d of 1023
    // gives one space and four digits.
    const struct
    {
        CString actual;
        const char* expected;
    } cases[] = {
        {Fmt("%02d:%02d:%02d", 7, 5, 9), "07:05:09"},
        {Fmt("name=%s id=%d hex=%x HEX=%04X", "cam 3", 42, 255, 0xAB), "name=cam 3 id=42 hex=ff HEX=00AB"},
        {Fmt("%lu %d%%", 4294967295ul, 100), "4294967295 100%"},
        {Fmt("%5I64d MByte|%5I64d GByte", (long long)1023, (long long)5), " 1023 MByte|    5 GByte"},
        {Fmt("%I64d %I64u %I64x %I32d", -9000000000000LL, ~0ull, ~0ull, 7),
         "-9000000000000 18446744073709551615 ffffffffffffffff 7"},
        {Fmt("%-4s|%6.1f|%.1f|%c", "ab", 12.5, 3.0, 'z'), "ab  |  12.5|3.0|z"},
    };
    // EXPECT_STREQ does not stop the test, so one wrong row does not hide the others.
    for (const auto& c : cases)
        EXPECT_STREQ(c.actual, c.expected);
    CString s;
    s.Format("%s=%d", "count", 3);
    EXPECT_STREQ(s, "count=3");
}

TEST(CString, FormatTakesCStringArguments)
{
    // MFC code passes CString objects for %s; they go in as their text.
    const CString name("Kanał 3"), empty;
    CString s;
    // The length printed is 8 although seven characters show, because the ł takes two bytes.
    s.Format("[%s|%s|%d]", name, empty, name.GetLength());
    EXPECT_STREQ(s, "[Kanał 3||8]");
    s.AppendFormat(" %s", name);
    EXPECT_STREQ(s, "[Kanał 3||8] Kanał 3");
    // The destination is also both arguments, so the result has to be complete before the old text
    // is replaced. There is no separator in the format, so the two copies touch.
    s.Format("%s%s", s, s); // its own text
    EXPECT_STREQ(s, "[Kanał 3||8] Kanał 3[Kanał 3||8] Kanał 3");
}

TEST(CString, FormatLongResultAndOwnText)
{
    // Far longer than a typical fixed buffer: 10000 letters plus "<", ">" and "5" make 10003.
    std::string big(10000, 'q');
    CString s;
    s.Format("<%s>%d", big.c_str(), 5);
    EXPECT_EQ(s.GetLength(), 10003);
    EXPECT_EQ(std::string(s), "<" + big + ">5");

    s = "abc";
    // The arguments are raw pointers into the buffer that Format is about to replace, so the
    // result must be built apart from it.
    s.Format("%s-%s", (LPCTSTR)s, (LPCTSTR)s);
    EXPECT_STREQ(s, "abc-abc");

    s.AppendFormat(" %03d", 7);
    EXPECT_STREQ(s, "abc-abc 007");
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, LeftMidRightClampLikeMfc)
{
    // Negative counts give an empty string and counts that are too large stop at the end. A
    // negative start for Mid counts as 0 without shortening the count, so Mid(-2, 3) is "hel". The
    // rows with 0x7fffffff fail if start and count are added as plain ints, because the sum
    // overflows.
    const CString s("hello");
    const struct
    {
        CString actual;
        const char* expected;
    } cases[] = {
        {s.Left(2), "he"},
        {s.Left(0), ""},
        {s.Left(-3), ""},
        {s.Left(99), "hello"},
        {s.Right(3), "llo"},
        {s.Right(-1), ""},
        {s.Right(99), "hello"},
        {s.Mid(1), "ello"},
        {s.Mid(5), ""},
        {s.Mid(9), ""},
        {s.Mid(-2), "hello"},
        {s.Mid(1, 3), "ell"},
        {s.Mid(3, 99), "lo"},
        {s.Mid(2, -1), ""},
        {s.Mid(-2, 3), "hel"},
        {s.Mid(1, 0x7fffffff), "ello"},
        {s.Mid(0x7fffffff, 0x7fffffff), ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.actual, c.expected);
}

TEST(CString, FindAndReverseFind)
{
    // The slashes are at 1 and 3, the dot at 5 and the second b at 6. A start index is included in
    // the search, a negative one counts as 0, and one past the end finds nothing.
    const CString s("a/b/c.bmp");
    EXPECT_EQ(s.Find('/'), 1);
    EXPECT_EQ(s.Find('/', 2), 3);
    EXPECT_EQ(s.Find('/', 4), -1);
    EXPECT_EQ(s.Find('/', 100), -1);
    EXPECT_EQ(s.Find('/', -5), 1);
    EXPECT_EQ(s.Find("b/"), 2);
    EXPECT_EQ(s.Find("b", 3), 6);
    EXPECT_EQ(s.Find("zz"), -1);
    EXPECT_EQ(s.Find("bmp", 100), -1);
    EXPECT_EQ(s.ReverseFind('/'), 3);
    EXPECT_EQ(s.ReverseFind('#'), -1);
    // The earliest place in the string wins, not the first character of the set: c is at 4, before
    // the dot at 5.
    EXPECT_EQ(s.FindOneOf(".c"), 4);
    EXPECT_EQ(s.FindOneOf("#!"), -1);
    EXPECT_EQ(CString().Find('a'), -1);
}

TEST(CString, ReplaceRemoveInsertDelete)
{
    CString s("a.b.c");
    EXPECT_EQ(s.Replace('.', '/'), 2);
    EXPECT_STREQ(s, "a/b/c");
    EXPECT_EQ(s.Replace("/", "::"), 2);
    EXPECT_STREQ(s, "a::b::c");
    EXPECT_EQ(s.Replace("::", ""), 2);
    EXPECT_STREQ(s, "abc");
    // Empty search text matches nothing; it would otherwise match at every position.
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Replace("zz", "x"), 0);
    EXPECT_STREQ(s, "abc");
    CString aa("aaa");
    EXPECT_EQ(aa.Replace("a", "aa"), 3); // the inserted text is not searched again
    EXPECT_STREQ(aa, "aaaaaa");
    // Offset 3 of the six letters leaves "aaa", which fits twice.
    EXPECT_EQ(aa.Replace((LPCTSTR)aa + 3, "b"), 2); // the old text may be the string's own
    EXPECT_STREQ(aa, "bb");

    CString r("x-y-z");
    EXPECT_EQ(r.Remove('-'), 2);
    EXPECT_STREQ(r, "xyz");
    // Insert returns the new length, here 3 + 1 = 4. An index past the end appends, and a negative
    // one inserts at the front.
    EXPECT_EQ(r.Insert(1, '+'), 4);
    EXPECT_STREQ(r, "x+yz");
    EXPECT_EQ(r.Insert(99, "!"), 5);
    EXPECT_STREQ(r, "x+yz!");
    EXPECT_EQ(r.Insert(-4, "<"), 6);
    EXPECT_STREQ(r, "<x+yz!");
    EXPECT_EQ(r.Delete(1, 2), 4);
    EXPECT_STREQ(r, "<yz!");
    // Only one character follows index 3, so the count of 50 is cut to 1.
    EXPECT_EQ(r.Delete(3, 50), 3);
    EXPECT_STREQ(r, "<yz");
    // A start past the end, like a negative count, removes nothing and returns the unchanged
    // length.
    EXPECT_EQ(r.Delete(10), 3);
    EXPECT_EQ(r.Delete(0, -1), 3);
    EXPECT_STREQ(r, "<yz");
}

TEST(CString, TrimAndSpan)
{
    CString s(" \t\r\n name \n");
    s.TrimLeft();
    EXPECT_STREQ(s, "name \n");
    s.TrimRight();
    EXPECT_STREQ(s, "name");
    EXPECT_STREQ(CString("  both  ").Trim(), "both");
    EXPECT_STREQ(CString("   ").Trim(), "");
    EXPECT_STREQ(CString("xxaxx").Trim('x'), "a");
    // The argument is a set of characters, stripped in any order and from the named end only.
    EXPECT_STREQ(CString("..,a,b.,").TrimRight(".,"), "..,a,b");
    EXPECT_STREQ(CString("..,a,b.,").TrimLeft(".,"), "a,b.,");
    EXPECT_STREQ(CString(",.,").Trim(".,"), "");

    const CString ip("192.168.1.10:2000");
    EXPECT_STREQ(ip.SpanIncluding("0123456789."), "192.168.1.10");
    EXPECT_STREQ(ip.SpanExcluding(":"), "192.168.1.10");
    EXPECT_STREQ(ip.SpanExcluding("#"), "192.168.1.10:2000");
    // The first character is already outside the set, so the leading run is empty.
    EXPECT_STREQ(ip.SpanIncluding("x"), "");
}

TEST(CString, CaseChangesLeaveUtf8Intact)
{
    // Only the ASCII letters change; the bytes of the other characters stay as they are. That is
    // why "Süd" becomes "SüD" and the length in bytes is the same afterwards.
    CString s("Kamera Süd ÄÖ ąę 東京 abcXYZ");
    CString upper(s), lower(s);
    upper.MakeUpper();
    lower.MakeLower();
    EXPECT_STREQ(upper, "KAMERA SüD ÄÖ ąę 東京 ABCXYZ");
    EXPECT_STREQ(lower, "kamera süd ÄÖ ąę 東京 abcxyz");
    EXPECT_EQ(upper.GetLength(), s.GetLength());
    EXPECT_EQ(CString("Abc").CompareNoCase("aBC"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    // Follows from the ASCII-only rule: the two letters differ in their bytes and are not folded
    // together.
    EXPECT_NE(CString("Ä").CompareNoCase("ä"), 0);
}

TEST(CString, Comparisons)
{
    const CString a("apple"), b("banana");
    EXPECT_TRUE(a == "apple");
    EXPECT_TRUE("apple" == a);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a != "Apple");
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a < "b");
    EXPECT_TRUE("a" < a);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(b >= "banana");
    EXPECT_TRUE(a <= "apple");
    EXPECT_TRUE("zebra" > b);
    EXPECT_FALSE(a == CString("apples"));
    // When one string is the beginning of the other, the shorter one sorts first.
    EXPECT_LT(a.Compare("apples"), 0);
    EXPECT_GT(a.Compare(""), 0);
    EXPECT_EQ(a.Compare(nullptr), a.Compare(""));
    // Bytes compare unsigned: a UTF-8 lead byte sorts after ASCII.
    EXPECT_GT(CString("é").Compare("z"), 0);
    EXPECT_EQ(a.Collate("apple"), 0);
}

TEST(CString, GetAtSetAt)
{
    CString s("abc");
    EXPECT_EQ(s[1], 'b');
    EXPECT_EQ(s[size_t(2)], 'c'); // any integer type indexes
    EXPECT_EQ(s[2L], 'c');
    EXPECT_EQ(s.GetAt(2), 'c');
    s.SetAt(0, 'X');
    EXPECT_STREQ(s, "Xbc");
#ifdef NDEBUG
    // Out-of-range indices are checked in debug builds; release builds read '\0' and ignore the write.
    EXPECT_EQ(s.GetAt(3), '\0');
    EXPECT_EQ(s.GetAt(-1), '\0');
    // The range check must see the full 64-bit index. Cut to 32 bits, 2^40 becomes 0 and would
    // read 'X'.
    EXPECT_EQ(s[size_t(1) << 40], '\0');
    s.SetAt(7, 'z');
    EXPECT_STREQ(s, "Xbc");
#endif
}

TEST(CString, GetBufferAndReleaseBuffer)
{
    CString s("ab");
    // The buffer has room for 100 characters and the terminator, hence the 101 given to snprintf.
    char* p = s.GetBuffer(100);
    EXPECT_STREQ(p, "ab"); // the current text is kept
    std::snprintf(p, 101, "%s", "written by a C function");
    // Without a length, ReleaseBuffer takes the text up to the terminator. Until it is called, the
    // string does not know its new length.
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "written by a C function");
    EXPECT_EQ(s.GetLength(), 23);

    // Asking for less than the present length does not lose the text: the NUL written at index 3
    // leaves the old "wri".
    p = s.GetBuffer(4);
    p[3] = '\0';
    s.ReleaseBuffer(-1);
    EXPECT_STREQ(s, "wri");

    p = s.GetBuffer(10);
    std::memcpy(p, "0123456789", 10); // no terminator written
    // All ten requested characters are filled, so the search for the end must stop at the tenth.
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "0123456789");

    s.GetBuffer(10);
    s.ReleaseBuffer(4);
    EXPECT_STREQ(s, "0123");
    s.ReleaseBuffer(50); // longer than the buffer: kept at the buffer
    EXPECT_STREQ(s, "0123");

    // The length is set to 6 at once, so no ReleaseBuffer follows.
    p = s.GetBufferSetLength(6);
    EXPECT_EQ(s.GetLength(), 6);
    std::memcpy(p, "abcdef", 6);
    EXPECT_STREQ(s, "abcdef");

    CString e;
    e.GetBuffer(0);
    e.ReleaseBuffer();
    EXPECT_STREQ(e, "");
}

namespace
{

// Writes a resource module holding the given strings (ids increasing) and nothing else.
std::string WriteStringModule(const std::vector<std::pair<uint32_t, std::string>>& strings)
{
    namespace f = zr::resfmt;
    // The file is the header, then one table entry per string, then the texts. This is the offset
    // where the texts begin.
    uint32_t tableEnd = f::kHeaderSize + f::kStringEntrySize * uint32_t(strings.size());
    std::vector<uint8_t> file(tableEnd);
    std::memcpy(file.data(), f::kMagic, 8);
    f::WriteU32(&file[8], f::kVersion);
    f::WriteU32(&file[12], f::kHeaderSize);
    f::WriteU32(&file[16], uint32_t(strings.size()));
    f::WriteU32(&file[20], 0);
    for (size_t i = 0; i < strings.size(); ++i)
    {
        // This pointer goes into the vector, and the insert below may move the vector's memory. So
        // the entry is filled in first and the pointer is taken anew in each round.
        uint8_t* e = &file[f::kHeaderSize + f::kStringEntrySize * i];
        f::WriteU32(e, strings[i].first);
        // The present end of the file is where this text is about to be appended. The length next
        // to it counts bytes, and no terminator is stored.
        f::WriteU32(e + 4, uint32_t(file.size()));
        f::WriteU32(e + 8, uint32_t(strings[i].second.size()));
        file.insert(file.end(), strings[i].second.begin(), strings[i].second.end());
    }
    // Written after the loop, because the total size is known only when the last text is in.
    f::WriteU32(&file[28], uint32_t(file.size()));
    // The checksum covers everything after the header, so it must be taken when table and texts
    // are finished. Any later change there would make it wrong.
    f::WriteU32(&file[24], f::Crc32(file.data() + f::kHeaderSize, file.size() - f::kHeaderSize));
    std::string path = (std::filesystem::temp_directory_path() /
                        ("cstring_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                         "_MrecRes.res"))
                           .string();
    // The stream is a temporary that ends with this statement, so the file is flushed and closed
    // before the caller gets the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    return path;
}

} // namespace

TEST(CString, LoadStringFromTheCurrentResourceModule)
{
    // 3009 bytes: 3000 letters, a space, and eight bytes for "München", whose ü takes two.
    const std::string longText = std::string(3000, 'L') + " München";
    std::string path = WriteStringModule({{5000, "Connect"}, {5001, "Kanał 東京"}, {5002, longText}});
    HMODULE hRes = zr::LoadResourceModuleFromPath(path.c_str());
    ASSERT_NE(hRes, nullptr);

    // Starts with some text so that the check after the failed load proves the string was emptied,
    // not merely left alone.
    CString s("old");
    EXPECT_FALSE(s.LoadString(5000)); // the program's own module holds no strings
    EXPECT_STREQ(s, "");
    {
        // The scope ends at the closing brace, before FreeLibrary, so it does not outlive the
        // module it refers to.
        zr::ResourceHandleScope scope(hRes);
        EXPECT_TRUE(s.LoadString(5001));
        EXPECT_STREQ(s, "Kanał 東京");
        EXPECT_TRUE(s.LoadString(5002));
        EXPECT_EQ(std::string(s), longText); // not cut at any buffer size
        s = "old";
        // One below the lowest id in the module: the lookup must report failure and not fall back
        // to a neighbour.
        EXPECT_FALSE(s.LoadString(4999));
        EXPECT_STREQ(s, "");
    }
    FreeLibrary(hRes);
    std::filesystem::remove(path);
}
