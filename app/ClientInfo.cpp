// The branding file ClientZR.bin, the locale's date format and the start-up defaults of the application
// state.

#include "MainDlg.h"

#include <atomic>
#include <cstring>
#include <locale>
#include <string>

namespace
{

std::atomic<const char*> g_pszSystemClientInfo{nullptr};
std::atomic<WORD> g_wLangIdForTesting{0};

constexpr const char* kClientInfoFile = "ClientZR.bin";
// The Windows system folder's copy; the path mapping puts it at /etc/zr7400/ClientZR.bin.
constexpr const char* kSystemClientInfo = "c:\\windows\\system32\\ClientZR.bin";

constexpr const char* kDefaultProductName = "ZR7400";
constexpr const char* kDateFormats[3] = {"YYYY-MM-DD", "MM-DD-YYYY", "DD-MM-YYYY"};

// The second product name becomes a folder name below the user's home folder: a name that would step out
// of it or name no folder of its own is not taken.
bool IsUsableFolderName(const CString& strName)
{
    LPCSTR psz = strName;
    if (strcmp(psz, ".") == 0 || strcmp(psz, "..") == 0)
    {
        return false;
    }
    for (; *psz; ++psz)
    {
        if (*psz == '/' || *psz == '\\' || (unsigned char)*psz < 0x20)
        {
            return false;
        }
    }
    return true;
}

HANDLE OpenClientInfo(LPCSTR pszPath)
{
    return CreateFileA(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

namespace zr
{
void SetSystemClientInfoPathForTesting(const char* pszPath)
{
    g_pszSystemClientInfo.store(pszPath);
}
void SetUserLanguageIdForTesting(WORD wLangId)
{
    g_wLangIdForTesting.store(wLangId);
}
} // namespace zr

// ---- locale -----------------------------------------------------------------------------------------------------

int DateFormatOfLanguage(WORD wLangId)
{
    switch (wLangId)
    {
    case 0x0404:
    case 0x040E:
    case 0x0411:
    case 0x0412:
    case 0x0415:
    case 0x0804:
    case 0x0C0C:
    case 0x1C09:
        return 0;
    case 0x0409:
    case 0x180A:
    case 0x2409:
    case 0x3009:
    case 0x3409:
        return 1;
    default:
        return 2;
    }
}

LPCSTR DateFormatText(int nIndex)
{
    return (nIndex >= 0 && nIndex < 3) ? kDateFormats[nIndex] : kDateFormats[0];
}

WORD GetUserLanguageId()
{
    if (const WORD wForced = g_wLangIdForTesting.load())
    {
        return wForced;
    }
    std::string name;
    try
    {
        name = std::locale("").name();
    }
    catch (...)
    {
        return 0;
    }
    // A mixed locale reads "LC_CTYPE=...;LC_TIME=...;...": dates follow LC_TIME.
    if (const size_t pos = name.find("LC_TIME="); pos != std::string::npos)
    {
        name = name.substr(pos + 8);
        name = name.substr(0, name.find(';'));
    }
    name = name.substr(0, name.find_first_of(".@"));
    struct Entry
    {
        const char* pszName;
        WORD wLangId;
    };
    static const Entry kEntries[] = {
        {"zh_TW", 0x0404}, {"hu_HU", 0x040E}, {"hu", 0x040E}, {"ja_JP", 0x0411}, {"ja", 0x0411},
        {"ko_KR", 0x0412}, {"ko", 0x0412},    {"pl_PL", 0x0415}, {"pl", 0x0415},   {"zh_CN", 0x0804},
        {"fr_CA", 0x0C0C}, {"en_ZA", 0x1C09}, {"en_US", 0x0409}, {"en", 0x0409},   {"es_PA", 0x180A},
        {"en_ZW", 0x3009}, {"en_PH", 0x3409}, {"de_DE", 0x0407}, {"en_GB", 0x0809}, {"fr_FR", 0x040C},
    };
    for (const Entry& e : kEntries)
    {
        if (name == e.pszName)
        {
            return e.wLangId;
        }
    }
    return 0;
}

int CMainDlg::GetLocaleDateFormat()
{
    return DateFormatOfLanguage(GetUserLanguageId());
}

// ---- ReadClientInfo ---------------------------------------------------------------------------------------------

void CMainDlg::ReadClientInfo()
{
    // 1. Defaults.
    m_pVideoWnd = nullptr;
    m_pConnection = nullptr;
    m_pLocalPlayer = nullptr;
    m_nDrawMode = 0;
    m_nDateFormat = 0;
    m_nSaveFormat = 0;
    memset(m_byDeinterlace, 0, sizeof(m_byDeinterlace));
    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        m_strCameraName[i].Empty();
    }
    memset(m_szCameraName, 0, sizeof(m_szCameraName));
    m_strProductName = kDefaultProductName;
    m_strProductName2 = kDefaultProductName;
    m_strDateFormatDefault = kDateFormats[0];
    m_strDrawModeDefault = "YUV";
    m_bRememberPassword = 1;

    // 2. The program's own copy first, then the system's.
    const CString strOwn = CString(zr::ProgramFolder().c_str()) + "/" + kClientInfoFile;
    HANDLE hFile = OpenClientInfo(strOwn);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        const char* pszSystem = g_pszSystemClientInfo.load();
        hFile = OpenClientInfo(pszSystem ? pszSystem : kSystemClientInfo);
    }

    // 3. Up to five lines.
    if (hFile != INVALID_HANDLE_VALUE)
    {
        CClientInfoReader reader;
        BYTE buffer[4096];
        DWORD nRead = 0;
        while (ReadFile(hFile, buffer, sizeof(buffer), &nRead, nullptr) && nRead > 0)
        {
            if (!reader.Feed(buffer, nRead))
            {
                break;
            }
        }
        reader.Finish();
        CloseHandle(hFile);

        if (!reader.m_strLine[0].IsEmpty())
        {
            m_strProductName = reader.m_strLine[0];
        }
        if (!reader.m_strLine[1].IsEmpty() && IsUsableFolderName(reader.m_strLine[1]))
        {
            m_strProductName2 = reader.m_strLine[1];
        }
        if (!reader.m_strLine[2].IsEmpty())
        {
            m_strDateFormatDefault = DateFormatText(GetLocaleDateFormat());
        }
        if (!reader.m_strLine[3].IsEmpty())
        {
            m_strDrawModeDefault = reader.m_strLine[3];
        }
        if (reader.m_strLine[4] == "pass_save=no")
        {
            m_bRememberPassword = 0;
        }
    }

    // 4. Until the registry is read.
    memset(m_byOpacity, OPACITY_DEFAULT, sizeof(m_byOpacity));
    memset(m_byAudioBuf, AUDIO_BUF_DEFAULT, sizeof(m_byAudioBuf));

    // 5. The standard-time UTC offset of the local clock.
    ComputeUtcOffset(AppNow(), &m_nUtcOffsetHour, &m_nUtcOffsetMin, &m_nUtcOffsetSec);
}
