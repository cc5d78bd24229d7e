// The local settings store in the registry: defaults on a first start, the key tree it leaves, the round
// trip, and values out of range or too large treated as missing.
#include "AppTestFolder.h"

#include <cstring>

namespace
{

using LocalSetupTest = AppTestFolder;

// The helpers append the sub key straight to this text, so it has to end in a backslash:
// "Opacity\\01" becomes ...\LocalSetup\Opacity\01.
const char* kBase = "Software\\Orvane\\ZR7400\\LocalSetup\\";

// Writes a value past SaveLocalSetup, so a test can store types, sizes and numbers of its own
// choosing. RegCreateKeyExA opens the key if it exists and otherwise creates it along with its
// missing parents, so no load has to come first. The length is stored as given: a text passed with
// its plain length has no terminator in the registry.
void SetRaw(const std::string& subKey, const char* value, DWORD type, const void* data, DWORD cb)
{
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (kBase + subKey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &hKey, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(hKey, value, 0, type, static_cast<const BYTE*>(data), cb), ERROR_SUCCESS);
    RegCloseKey(hKey);
}

// Works only for settings whose value bears the name of its key, such as DrawMode\DrawMode. The
// numbered settings name the value after the last part of the path ("Opacity\\01" holds "01") and
// go through SetRaw.
void SetDword(const char* name, DWORD v)
{
    SetRaw(name, name, REG_DWORD, &v, 4);
}

// Opens rather than creates, so that asking does not itself produce the key the test looks for.
bool KeyExists(const std::string& subKey)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (kBase + subKey).c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
    {
        return false;
    }
    RegCloseKey(hKey);
    return true;
}

// With no data buffer the query reports just the size, so a value of any type or length is found.
// A missing key gives the same answer as a missing value.
bool ValueExists(const std::string& subKey, const char* value)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (kBase + subKey).c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
    {
        return false;
    }
    DWORD cb = 0;
    const bool exists = RegQueryValueExA(hKey, value, nullptr, nullptr, nullptr, &cb) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    return exists;
}

TEST_F(LocalSetupTest, FirstStartGivesDefaultsAndLeavesTheKeyTreeWithoutValues)
{
    CMainDlg dlg;
    dlg.LoadLocalSetup();
    EXPECT_EQ(dlg.m_nDrawMode, 0u);
    EXPECT_EQ(dlg.m_nDateFormat, 0u);
    EXPECT_EQ(dlg.m_nSaveFormat, 0u);
    // The default root "C:\\ZR7400" is kept as the folder it is here.
    EXPECT_EQ(std::string(dlg.m_strLocation), m_root + "/home/ZR7400");
    EXPECT_EQ(dlg.m_nHourSystem, 1u);
    EXPECT_EQ(dlg.m_bWatermark, 0u);
    EXPECT_EQ(dlg.m_bMaxAlarm, 0u);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(dlg.m_byOpacity[i], 255);
    }
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(dlg.m_byAudioBuf[i], 2);
    }
    // A camera name is held in two forms, m_strCameraName and m_szCameraName, and a load has to
    // leave both empty here.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(dlg.m_byDeinterlace[i], 0);
        EXPECT_TRUE(dlg.m_strCameraName[i].IsEmpty());
        EXPECT_EQ(dlg.m_szCameraName[i][0], 0);
    }
    // The numbered keys count from 01 with two digits, so array index 15 is CameraName\16. For
    // Opacity and CameraName both ends of the range are looked up.
    for (const char* key : {"DrawMode", "DateFormat", "SaveFormat", "Location", "HourSystem", "Watermark",
                            "MaxAlarm", "Opacity\\01", "Opacity\\09", "AudioBuf\\03", "Deinterlace\\16",
                            "CameraName\\01", "CameraName\\16"})
    {
        EXPECT_TRUE(KeyExists(key)) << key;
    }
    EXPECT_FALSE(ValueExists("DrawMode", "DrawMode"));
    EXPECT_FALSE(ValueExists("Opacity\\01", "01"));
}

// With nothing stored, the defaults come from the branding text and the user's language, so both
// are set before the load. "Brand" becomes the folder of the storage root and "rgb" selects draw
// mode 1.
TEST_F(LocalSetupTest, DefaultsFollowTheBrandingFile)
{
    zr::SetUserLanguageIdForTesting(0x0409);
    WriteProgramInfo("Name\rBrand\rx\rrgb\r");
    CMainDlg dlg;
    dlg.LoadLocalSetup();
    EXPECT_EQ(dlg.m_nDrawMode, 1u);   // "RGB" in any letter case
    EXPECT_EQ(dlg.m_nDateFormat, 1u); // the locale's MM-DD-YYYY
    EXPECT_EQ(std::string(dlg.m_strLocation), m_root + "/home/Brand");
}

// The values differ from the defaults, so a setting that was not saved or not read back shows up.
// The first dialog is gone before the second one loads.
TEST_F(LocalSetupTest, SavedSettingsReadBackAfterARestart)
{
    {
        CMainDlg dlg;
        dlg.LoadLocalSetup();
        dlg.m_nDrawMode = 1;
        dlg.m_nDateFormat = 2;
        dlg.m_nSaveFormat = 1;
        dlg.m_strLocation = "/data/recordings";
        for (int i = 0; i < 9; ++i)
        {
            // Gives 100, 110 up to 180: each window has its own value, so mixed-up indices are
            // noticed, and 100 is the lowest opacity a load accepts.
            dlg.m_byOpacity[i] = BYTE(100 + i * 10);
        }
        // 64 is the largest count a load keeps; 65 falls back to 2. Entry 1 stays untouched and
        // must come back as the default 2 between its changed neighbours.
        dlg.m_byAudioBuf[0] = 64;
        dlg.m_byAudioBuf[2] = 7;
        dlg.m_byDeinterlace[3] = 1;
        dlg.m_nHourSystem = 0;
        dlg.m_bWatermark = 1;
        dlg.m_bMaxAlarm = 1;
        dlg.m_strCameraName[0] = "Front door";
        dlg.m_strCameraName[15] = "Hof \xC3\xBC"; // UTF-8 text
        dlg.SaveLocalSetup();
    }
    zr::SetRegistryFile(m_root + "/registry.dat"); // drop what is in memory: read the file anew
    CMainDlg dlg;
    dlg.LoadLocalSetup();
    EXPECT_EQ(dlg.m_nDrawMode, 1u);
    EXPECT_EQ(dlg.m_nDateFormat, 2u);
    EXPECT_EQ(dlg.m_nSaveFormat, 1u);
    EXPECT_STREQ(dlg.m_strLocation, "/data/recordings");
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(dlg.m_byOpacity[i], 100 + i * 10);
    }
    EXPECT_EQ(dlg.m_byAudioBuf[0], 64);
    EXPECT_EQ(dlg.m_byAudioBuf[1], 2);
    EXPECT_EQ(dlg.m_byAudioBuf[2], 7);
    EXPECT_EQ(dlg.m_byDeinterlace[3], 1);
    EXPECT_EQ(dlg.m_nHourSystem, 0u);
    EXPECT_EQ(dlg.m_bWatermark, 1u);
    EXPECT_EQ(dlg.m_bMaxAlarm, 1u);
    EXPECT_STREQ(dlg.m_strCameraName[0], "Front door");
    EXPECT_STREQ(dlg.m_szCameraName[0], "Front door");
    EXPECT_STREQ(dlg.m_strCameraName[15], "Hof \xC3\xBC");
    EXPECT_TRUE(dlg.m_strCameraName[1].IsEmpty());

    dlg.FillLocalSetupRecord();
    EXPECT_EQ(dlg.m_localSetup.m_byDrawMode, 1);
    EXPECT_STREQ(dlg.m_localSetup.m_szLocation, "/data/recordings");
    EXPECT_EQ(dlg.m_localSetup.m_byOpacity[8], 180);
    EXPECT_STREQ(dlg.m_localSetup.m_szCameraName[0], "Front door");
    // The record still holds the path from the first fill, so the empty text below shows that a
    // fill with removable media clears it.
    dlg.m_bRemovableMedia = 1;
    dlg.FillLocalSetupRecord();
    EXPECT_EQ(dlg.m_localSetup.m_szLocation[0], 0);
}

TEST_F(LocalSetupTest, EmptyCameraNameIsStoredAsAnEmptyText)
{
    CMainDlg dlg;
    dlg.m_strLocation = "C:\\ZR7400";
    dlg.SaveLocalSetup();
    HKEY hKey = nullptr;
    const std::string sKey = kBase + std::string("CameraName\\05");
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, sKey.c_str(), 0, KEY_READ, &hKey),
              ERROR_SUCCESS);
    DWORD type = 0;
    // Filled with x so that the comparison with an empty text passes only if the query wrote a
    // terminator into the first byte.
    char buffer[8] = "xxxxxxx";
    DWORD cb = sizeof(buffer);
    EXPECT_EQ(RegQueryValueExA(hKey, "05", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &cb), ERROR_SUCCESS);
    RegCloseKey(hKey);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(buffer, "");
    dlg.LoadLocalSetup();
    EXPECT_TRUE(dlg.m_strCameraName[4].IsEmpty());
}

// Values that the local setup cannot produce are outside input and fall back to the row's default.
TEST_F(LocalSetupTest, ValuesOutOfRangeTakeTheirDefaults)
{
    SetDword("DrawMode", 7);
    SetDword("DateFormat", 3);
    // Read as a signed number this is -1, which a check against the upper limit alone would let
    // through.
    SetDword("SaveFormat", 0xFFFFFFFF);
    SetDword("HourSystem", 2);
    SetDword("Watermark", 5);
    SetDword("MaxAlarm", 0x100);
    // The values lie on both sides of the limits: opacity 99 falls back to 255 while 100 is kept,
    // and audio buffer counts 1 and 65 both fall back to 2.
    const BYTE zero = 0, low = 99, one = 1, many = 65, min = 100;
    SetRaw("Opacity\\01", "01", REG_BINARY, &zero, 1); // would make the windows invisible
    SetRaw("Opacity\\02", "02", REG_BINARY, &low, 1);
    SetRaw("Opacity\\03", "03", REG_BINARY, &min, 1);
    SetRaw("AudioBuf\\01", "01", REG_BINARY, &one, 1);
    SetRaw("AudioBuf\\02", "02", REG_BINARY, &many, 1);
    SetRaw("Deinterlace\\01", "01", REG_BINARY, &many, 1);
    const std::string empty;
    // A length of 0 stores a value without any data, not even a terminator; the load then takes
    // the default root as if the value were absent.
    SetRaw("Location", "Location", REG_SZ, "", 0);
    CMainDlg dlg;
    dlg.LoadLocalSetup();
    EXPECT_EQ(dlg.m_nDrawMode, 0u);
    EXPECT_EQ(dlg.m_nDateFormat, 0u);
    EXPECT_EQ(dlg.m_nSaveFormat, 0u);
    EXPECT_EQ(dlg.m_nHourSystem, 1u);
    EXPECT_EQ(dlg.m_bWatermark, 0u);
    EXPECT_EQ(dlg.m_bMaxAlarm, 0u);
    EXPECT_EQ(dlg.m_byOpacity[0], 255);
    EXPECT_EQ(dlg.m_byOpacity[1], 255);
    EXPECT_EQ(dlg.m_byOpacity[2], 100);
    EXPECT_EQ(dlg.m_byAudioBuf[0], 2);
    EXPECT_EQ(dlg.m_byAudioBuf[1], 2);
    EXPECT_EQ(dlg.m_byDeinterlace[0], 0);
    EXPECT_EQ(std::string(dlg.m_strLocation), m_root + "/home/ZR7400");
}

// Oversized data must be dropped whole, not cut to fit: a camera name of 400 bytes loads as empty,
// not as its first part.
TEST_F(LocalSetupTest, DataLargerThanTheBufferCountsAsMissing)
{
    SetRaw("DrawMode", "DrawMode", REG_SZ, "RGBRGB", 6); // more than 4 bytes
    const std::string longText(400, 'n');
    SetRaw("CameraName\\02", "02", REG_SZ, longText.c_str(), DWORD(longText.size()));
    SetRaw("Location", "Location", REG_SZ, longText.c_str(), DWORD(longText.size()));
    // The first byte alone would be a valid setting of 1, so the expected 0 proves that no part of
    // the data was used.
    const BYTE two[2] = {1, 1};
    SetRaw("Deinterlace\\02", "02", REG_BINARY, two, 2); // read through a 1-byte buffer
    CMainDlg dlg;
    dlg.LoadLocalSetup();
    EXPECT_EQ(dlg.m_nDrawMode, 0u);
    EXPECT_TRUE(dlg.m_strCameraName[1].IsEmpty());
    EXPECT_EQ(std::string(dlg.m_strLocation), m_root + "/home/ZR7400");
    EXPECT_EQ(dlg.m_byDeinterlace[1], 0);
}

// The longest name that is kept. It is stored without a terminator, and strnlen with a limit of
// 260 would return 260 if none followed the text, so 259 shows that the load put one at index 259.
TEST_F(LocalSetupTest, TextOfExactly259BytesIsKeptWhole)
{
    const std::string text(259, 'c');
    SetRaw("CameraName\\03", "03", REG_SZ, text.c_str(), DWORD(text.size()));
    CMainDlg dlg;
    dlg.LoadLocalSetup();
    EXPECT_EQ(dlg.m_strCameraName[2].GetLength(), 259);
    EXPECT_EQ(strnlen(dlg.m_szCameraName[2], 260), 259u);
}

} // namespace
