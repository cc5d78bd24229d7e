// The branding file ClientZR.bin: line endings, long lines, the locale's date format, the password line, the
// order of the two places it is looked up, and the standard-time UTC offset.
#include "AppTestFolder.h"

#include <cstdlib>
#include <ctime>

namespace
{

using ClientInfoTest = AppTestFolder;

// A row pairs the raw bytes of a branding file with the values that a main dialog built from it
// must hold. The bytes are a std::string, not a C string, so that a row can carry a zero byte
// inside a line.
struct BrandingCase
{
    const char* name;
    std::string bytes;
    const char* product;
    const char* product2;
    const char* drawMode;
    int rememberPassword;
};

TEST_F(ClientInfoTest, LinesAreReadWithEveryLineEnding)
{
    // Lines one and two are the product names, line four the drawing mode and line five the
    // password switch. In the CRLF row the LF after each CR is dropped, so "Beta\r\n\r\nRGB" gives
    // Beta, one empty third line and RGB. The first row also shows that a last line without its CR
    // still counts.
    const BrandingCase cases[] = {
        {"CR", "Alpha\rBeta\r\rRGB\rpass_save=no", "Alpha", "Beta", "RGB", 0},
        {"CRLF", "Alpha\r\nBeta\r\n\r\nRGB\r\npass_save=no\r\n", "Alpha", "Beta", "RGB", 0},
        {"LF inside a line is skipped", "Al\npha\r\nBe\nta\r", "Alpha", "Beta", "YUV", 1},
        // Only CR ends a line: a file with LF endings is one line.
        {"LF only", "Alpha\nBeta\nx\nRGB\n", "AlphaBetaxRGB", "ZR7400", "YUV", 1},
        {"empty lines keep the defaults", "\r\r\r\r\r", "ZR7400", "ZR7400", "YUV", 1},
        {"empty file", "", "ZR7400", "ZR7400", "YUV", 1},
        {"password line differs in case", "A\rB\r\rYUV\rPass_save=no", "A", "B", "YUV", 1},
        {"password line with a trailing blank", "A\rB\r\rYUV\rpass_save=no ", "A", "B", "YUV", 1},
        {"lines after the fifth are ignored", "A\rB\r\rYUV\rpass_save=no\rX\rY", "A", "B", "YUV", 0},
        {"a zero byte ends the line's text", std::string("Ab\0cd\rB", 7), "Ab", "B", "YUV", 1},
    };
    for (const BrandingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The file has to be in place before the dialog is built, because construction alone reads
        // it. A new dialog for each row keeps values from one row out of the next.
        WriteProgramInfo(c.bytes);
        CMainDlg dlg;
        EXPECT_STREQ(dlg.m_strProductName, c.product);
        EXPECT_STREQ(dlg.m_strProductName2, c.product2);
        EXPECT_STREQ(dlg.m_strDrawModeDefault, c.drawMode);
        EXPECT_EQ(dlg.m_bRememberPassword, c.rememberPassword);
    }
}

TEST_F(ClientInfoTest, LongLineKeeps259BytesAndTheNextLineIsStillFound)
{
    // Of the 1000 bytes the first 259 are kept and the other 741 are dropped up to the CR, so the
    // second name must not begin with the rest of the first.
    std::string sInfo(1000, 'x');
    sInfo += "\rSecond\r";
    WriteProgramInfo(sInfo);
    CMainDlg dlg;
    EXPECT_EQ(dlg.m_strProductName.GetLength(), 259);
    EXPECT_STREQ(dlg.m_strProductName2, "Second");
}

TEST_F(ClientInfoTest, LongLineIsNeverCutInsideACharacter)
{
    // 258 ASCII bytes, then a two-byte character that would straddle the 259-byte limit.
    std::string sInfo(258, 'a');
    sInfo += "\xC3\xA9" "tail\r";
    WriteProgramInfo(sInfo);
    CMainDlg dlg;
    // A cut by byte count alone would keep C3 without its A9. The text therefore ends at 258
    // bytes, one short of the limit, and "tail" is dropped with the character.
    EXPECT_EQ(dlg.m_strProductName, CString(std::string(258, 'a').c_str()));
}

TEST_F(ClientInfoTest, MissingFilesKeepEveryDefault)
{
    CMainDlg dlg;
    EXPECT_STREQ(dlg.m_strProductName, "ZR7400");
    EXPECT_STREQ(dlg.m_strProductName2, "ZR7400");
    EXPECT_STREQ(dlg.m_strDateFormatDefault, "YYYY-MM-DD");
    EXPECT_STREQ(dlg.m_strDrawModeDefault, "YUV");
    EXPECT_EQ(dlg.m_bRememberPassword, 1);
    for (BYTE b : dlg.m_byOpacity)
    {
        EXPECT_EQ(b, 255);
    }
    for (BYTE b : dlg.m_byAudioBuf)
    {
        EXPECT_EQ(b, 2);
    }
    EXPECT_EQ(dlg.m_pConnection, nullptr);
    EXPECT_EQ(dlg.m_pVideoWnd, nullptr);
    EXPECT_EQ(dlg.m_nAudioChannel, -1);
}

TEST_F(ClientInfoTest, ProgramFolderCopyComesBeforeTheSystemCopy)
{
    WriteFile(m_systemInfo, "System\r");
    {
        CMainDlg dlg;
        EXPECT_STREQ(dlg.m_strProductName, "System");
    }
    // The system copy stays where it is, so this result shows which copy wins when both exist; the
    // block above shows the fallback when only the system copy does.
    WriteProgramInfo("Own\r");
    CMainDlg dlg;
    EXPECT_STREQ(dlg.m_strProductName, "Own");
}

TEST_F(ClientInfoTest, AnyThirdLineGivesTheLocaleDateFormat)
{
    const struct
    {
        WORD langId;
        const char* format;
    } cases[] = {{0x0409, "MM-DD-YYYY"}, {0x0411, "YYYY-MM-DD"}, {0x0407, "DD-MM-YYYY"}};
    WriteProgramInfo("A\rB\rwhatever text\r");
    for (const auto& c : cases)
    {
        // The language must be set before the dialog is built, since the format is chosen during
        // construction.
        zr::SetUserLanguageIdForTesting(c.langId);
        CMainDlg dlg;
        EXPECT_STREQ(dlg.m_strDateFormatDefault, c.format) << std::hex << c.langId;
    }
    // The language is still 0x0407 from the last row, which would give DD-MM-YYYY. Without a third
    // line it has no effect and the default format stays.
    WriteProgramInfo("A\rB\r");
    CMainDlg dlg;
    EXPECT_STREQ(dlg.m_strDateFormatDefault, "YYYY-MM-DD");
}

TEST(ClientInfoLanguage, LanguageIdsMapToTheirDateFormats)
{
    // The results stand for the field order: 0 is year first, 1 month first, 2 day first. The
    // whole id decides, not just its primary language in the low bits: 0x0C0C gives 0 while 0x040C
    // gives 2.
    for (WORD id : {0x0404, 0x040E, 0x0411, 0x0412, 0x0415, 0x0804, 0x0C0C, 0x1C09})
    {
        EXPECT_EQ(DateFormatOfLanguage(id), 0) << std::hex << id;
    }
    for (WORD id : {0x0409, 0x180A, 0x2409, 0x3009, 0x3409})
    {
        EXPECT_EQ(DateFormatOfLanguage(id), 1) << std::hex << id;
    }
    // 0x0000 and 0xFFFF show that day first is also the answer for ids that name no listed
    // language.
    for (WORD id : {0x0000, 0x0407, 0x0809, 0x040C, 0xFFFF})
    {
        EXPECT_EQ(DateFormatOfLanguage(id), 2) << std::hex << id;
    }
}

TEST_F(ClientInfoTest, SecondProductNameThatIsNoFolderNameKeepsTheDefault)
{
    for (const char* name : {"..", ".", "../../etc", "a/b", "a\\b"})
    {
        WriteProgramInfo(std::string("P\r") + name + "\r");
        CMainDlg dlg;
        EXPECT_STREQ(dlg.m_strProductName2, "ZR7400") << name;
    }
}

TEST(ClientInfoReaderTest, FeedingInPiecesEqualsFeedingAtOnce)
{
    // This reads as First, Second, an empty line, Fourth and pass_save=no; "extra" would be a
    // sixth line and is not counted.
    const std::string bytes = "First\r\nSec\nond\r\rFourth\r\npass_save=no\rextra";
    CClientInfoReader whole;
    whole.Feed(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
    whole.Finish();
    CClientInfoReader pieces;
    for (char c : bytes)
    {
        // Single bytes put a CR and its LF, and the two halves of a line, into separate calls, so
        // the reader has to carry its state from one Feed to the next.
        pieces.Feed(reinterpret_cast<const BYTE*>(&c), 1);
    }
    pieces.Finish();
    ASSERT_EQ(whole.m_nLines, 5);
    ASSERT_EQ(pieces.m_nLines, 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(whole.m_strLine[i], pieces.m_strLine[i]) << i;
    }
    EXPECT_STREQ(whole.m_strLine[1], "Second");
    EXPECT_STREQ(whole.m_strLine[4], "pass_save=no");
}

// The offset is split into hours, minutes and seconds that all carry the sign of the whole, without the
// daylight-saving hour.
TEST(UtcOffsetTest, StandardOffsetSplitsWithOneSign)
{
    const char* oldTz = getenv("TZ");
    // The value is copied because a later setenv may invalidate the pointer that getenv returned.
    // After that oldTz only tells whether TZ was set at all.
    const std::string saved = oldTz ? oldTz : "";
    // In a TZ string a positive number lies west of UTC, so "IST-5:30" gives 5 and 30, and
    // "NST3:30" gives -3 and -30.
    const struct
    {
        const char* tz;
        time_t when;
        int h, m, s;
    } cases[] = {
        {"UTC0", 1184500800, 0, 0, 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1184500800, 1, 0, 0}, // July: daylight saving in force, not counted
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1169000000, 1, 0, 0}, // January
        {"IST-5:30", 1184500800, 5, 30, 0},
        {"NST3:30NDT,M3.2.0,M11.1.0", 1184500800, -3, -30, 0},
        {"XYZ-5:45:30", 1184500800, 5, 45, 30},
    };
    for (const auto& c : cases)
    {
        setenv("TZ", c.tz, 1);
        tzset();
        // 99 is no expected result, so an output that is left unwritten fails the checks.
        int h = 99, m = 99, s = 99;
        ComputeUtcOffset(c.when, &h, &m, &s);
        EXPECT_EQ(h, c.h) << c.tz;
        EXPECT_EQ(m, c.m) << c.tz;
        EXPECT_EQ(s, c.s) << c.tz;
    }
    if (oldTz)
    {
        setenv("TZ", saved.c_str(), 1);
    }
    else
    {
        unsetenv("TZ");
    }
    // The C library takes up the restored zone here, so later tests do not run in the last row's
    // zone.
    tzset();
}

} // namespace
