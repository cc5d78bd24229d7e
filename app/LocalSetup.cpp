// The local settings store: one registry key per setting below HKEY_CURRENT_USER, arrays as numbered
// subkeys ("Opacity\01" holding the value "01"). The store is read once at start-up and written after the
// local setup ends with OK.
//
// Values are read without looking at their stored type: what counts is that the data fits the row's buffer.
// The store is outside input: a value outside the range the local setup offers is taken as missing and the
// row's default is used (an opacity below 100 would make windows unusable, another date format would draw
// no date).

#include "MainDlg.h"

#include <cstring>

namespace
{

constexpr const char* kBasePath = "Software\\Orvane\\ZR7400\\LocalSetup\\";

CString KeyPath(LPCSTR pszName)
{
    return CString(kBasePath) + pszName;
}

CString ElementName(int nElement)
{
    CString str;
    str.Format("%02d", nElement);
    return str;
}

CString ElementKeyPath(LPCSTR pszArray, int nElement)
{
    return CString(kBasePath) + pszArray + "\\" + ElementName(nElement);
}

// Opens (creating when missing) the key and reads the value into the zeroed buffer of nSize bytes. FALSE
// on any failure, including data larger than the buffer.
BOOL QueryValue(const CString& strKey, LPCSTR pszValue, void* pBuffer, DWORD nSize)
{
    memset(pBuffer, 0, nSize);
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, strKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &hKey, nullptr) != ERROR_SUCCESS)
    {
        return FALSE;
    }
    DWORD nType = 0;
    DWORD cb = nSize;
    const LONG nResult = RegQueryValueExA(hKey, pszValue, nullptr, &nType, static_cast<LPBYTE>(pBuffer), &cb);
    RegCloseKey(hKey);
    if (nResult != ERROR_SUCCESS || cb > nSize)
    {
        memset(pBuffer, 0, nSize);
        return FALSE;
    }
    return TRUE;
}

void SetValue(const CString& strKey, LPCSTR pszValue, DWORD nType, const void* pData, DWORD cb)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, strKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &hKey, nullptr) != ERROR_SUCCESS)
    {
        return;
    }
    RegSetValueExA(hKey, pszValue, 0, nType, static_cast<const BYTE*>(pData), cb);
    RegCloseKey(hKey);
}

// A DWORD setting: the value when it was read and is at most nMax, else the default.
DWORD ReadDword(LPCSTR pszName, DWORD nMax, DWORD nDefault)
{
    BYTE buffer[4];
    if (!QueryValue(KeyPath(pszName), pszName, buffer, sizeof(buffer)))
    {
        return nDefault;
    }
    DWORD nValue;
    memcpy(&nValue, buffer, sizeof(nValue)); // little-endian, as the registry keeps it
    return nValue <= nMax ? nValue : nDefault;
}

// A text setting into a 260-byte buffer; the text is always terminated.
BOOL ReadText(const CString& strKey, LPCSTR pszValue, char (&szText)[MAX_PATH + 1])
{
    const BOOL bRead = QueryValue(strKey, pszValue, szText, MAX_PATH);
    szText[MAX_PATH] = '\0';
    const size_t nLength = strnlen(szText, MAX_PATH);
    // A text that fills the whole buffer keeps its first 259 bytes of whole characters.
    const size_t nKeep = Utf8CutLength(szText, nLength, MAX_PATH - 1);
    memset(szText + nKeep, 0, sizeof(szText) - nKeep);
    return bRead;
}

void WriteDword(LPCSTR pszName, DWORD nValue)
{
    SetValue(KeyPath(pszName), pszName, REG_DWORD, &nValue, sizeof(nValue));
}

void WriteText(const CString& strKey, LPCSTR pszValue, LPCSTR pszText)
{
    char szBuffer[MAX_PATH];
    CopyTextField(szBuffer, sizeof(szBuffer), pszText);
    SetValue(strKey, pszValue, REG_SZ, szBuffer, DWORD(strlen(szBuffer)));
}

} // namespace

void CMainDlg::LoadLocalSetup()
{
    m_strDrawModeDefault.MakeUpper();
    m_nDrawMode = ReadDword("DrawMode", 1, m_strDrawModeDefault == "RGB" ? 1 : 0);

    m_strDateFormatDefault.MakeUpper();
    DWORD nDateDefault = 0;
    if (m_strDateFormatDefault == "MM-DD-YYYY")
    {
        nDateDefault = 1;
    }
    else if (m_strDateFormatDefault == "DD-MM-YYYY")
    {
        nDateDefault = 2;
    }
    m_nDateFormat = ReadDword("DateFormat", 2, nDateDefault);

    m_nSaveFormat = ReadDword("SaveFormat", 2, 0);

    char szText[MAX_PATH + 1];
    if (ReadText(KeyPath("Location"), "Location", szText) && szText[0] != '\0')
    {
        SetStorageRoot(szText);
    }
    else
    {
        CString strDefault;
        strDefault.Format("C:\\%s", (LPCSTR)m_strProductName2);
        SetStorageRoot(strDefault);
    }

    for (int i = 0; i < OPACITY_COUNT; ++i)
    {
        BYTE buffer[4];
        const BYTE byValue = QueryValue(ElementKeyPath("Opacity", i + 1), ElementName(i + 1), buffer, 4)
                                 ? buffer[0]
                                 : OPACITY_DEFAULT;
        m_byOpacity[i] = byValue >= OPACITY_MIN ? byValue : OPACITY_DEFAULT;
    }
    for (int i = 0; i < AUDIO_BUF_COUNT; ++i)
    {
        BYTE buffer[4];
        const BYTE byValue = QueryValue(ElementKeyPath("AudioBuf", i + 1), ElementName(i + 1), buffer, 4)
                                 ? buffer[0]
                                 : AUDIO_BUF_DEFAULT;
        m_byAudioBuf[i] = (byValue >= AUDIO_BUF_MIN && byValue <= AUDIO_BUF_MAX) ? byValue : AUDIO_BUF_DEFAULT;
    }
    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        BYTE byValue = 0;
        QueryValue(ElementKeyPath("Deinterlace", i + 1), ElementName(i + 1), &byValue, 1);
        m_byDeinterlace[i] = byValue <= 1 ? byValue : 0;
    }

    m_nHourSystem = ReadDword("HourSystem", 1, 1);
    m_bWatermark = ReadDword("Watermark", 1, 0);
    m_bMaxAlarm = ReadDword("MaxAlarm", 1, 0);

    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        ReadText(ElementKeyPath("CameraName", i + 1), ElementName(i + 1), szText);
        SetCameraName(i, szText);
    }
}

void CMainDlg::SaveLocalSetup()
{
    WriteDword("DrawMode", m_nDrawMode);
    WriteDword("DateFormat", m_nDateFormat);
    WriteDword("SaveFormat", m_nSaveFormat);
    WriteText(KeyPath("Location"), "Location", m_strLocation);
    for (int i = 0; i < OPACITY_COUNT; ++i)
    {
        SetValue(ElementKeyPath("Opacity", i + 1), ElementName(i + 1), REG_BINARY, &m_byOpacity[i], 1);
    }
    for (int i = 0; i < AUDIO_BUF_COUNT; ++i)
    {
        SetValue(ElementKeyPath("AudioBuf", i + 1), ElementName(i + 1), REG_BINARY, &m_byAudioBuf[i], 1);
    }
    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        SetValue(ElementKeyPath("Deinterlace", i + 1), ElementName(i + 1), REG_BINARY, &m_byDeinterlace[i], 1);
    }
    WriteDword("HourSystem", m_nHourSystem);
    WriteDword("Watermark", m_bWatermark);
    WriteDword("MaxAlarm", m_bMaxAlarm);
    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        WriteText(ElementKeyPath("CameraName", i + 1), ElementName(i + 1), m_strCameraName[i]);
    }
}

void CMainDlg::FillLocalSetupRecord()
{
    m_localSetup.m_byDrawMode = BYTE(m_nDrawMode);
    m_localSetup.m_byDateFormat = BYTE(m_nDateFormat);
    m_localSetup.m_bySaveFormat = BYTE(m_nSaveFormat);
    m_localSetup.m_byMaxAlarm = BYTE(m_bMaxAlarm);
    memset(m_localSetup.m_szLocation, 0, sizeof(m_localSetup.m_szLocation));
    if (!m_bRemovableMedia)
    {
        CopyTextField(m_localSetup.m_szLocation, sizeof(m_localSetup.m_szLocation), m_strLocation);
    }
    memcpy(m_localSetup.m_byOpacity, m_byOpacity, sizeof(m_byOpacity));
    memcpy(m_localSetup.m_byAudioBuf, m_byAudioBuf, sizeof(m_byAudioBuf));
    m_localSetup.m_byHourSystem = BYTE(m_nHourSystem);
    m_localSetup.m_byWatermark = BYTE(m_bWatermark);
    memcpy(m_localSetup.m_byDeinterlace, m_byDeinterlace, sizeof(m_byDeinterlace));
    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        CopyTextField(m_localSetup.m_szCameraName[i], sizeof(m_localSetup.m_szCameraName[i]), m_strCameraName[i]);
    }
}
