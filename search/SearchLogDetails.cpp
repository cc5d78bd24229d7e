// The details of an operation entry (SearchLogDetails.h).
#include "SearchLogDetails.h"

#include "textconv.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
constexpr UINT kOldLabel = 5937;
constexpr UINT kNewLabel = 5936;
constexpr UINT kOff = 5340;
constexpr UINT kOn = 5344;
constexpr UINT kNone = 5243;

// Changed setup pages: group text, then the page texts by bit.
struct PageGroup
{
    // nBits is the number of entries of nPage in use. Higher bits of the group's byte have no text
    // and are not looked at.
    UINT nGroupText;
    int nBits;
    UINT nPage[8];
};
// Group g belongs to the byte at logvalue::PAGES + g, and bit b of that byte to nPage[b]. A value
// of 0x05 in the second byte names pages 5680 and 5130 of group 5026. The order of both levels is
// therefore part of the log format.
constexpr PageGroup kPageGroups[5] = {
    {5893, 7, {5660, 5661, 5452, 5662, 5663, 5895, 6123}},
    {5026, 8, {5680, 5208, 5130, 5131, 5209, 5132, 5210, 5681}},
    {5894, 8, {5700, 5880, 5861, 5890, 5489, 5703, 5704, 6160}},
    {5857, 5, {5896, 5897, 5713, 5013, 6085}},
    {5451, 5, {5730, 5898, 5731, 5732, 5733}},
};

// The last entry is the "none" type, which LogRecordTypeName reaches only with bWithNone.
constexpr UINT kRecordTypeText[7] = {5208, 5130, 5131, 5209, 5132, 5210, 5243};
constexpr const char* kResNames[6] = {"D1", "2CIF", "CIF", "720P", "1080P", "960H"};
constexpr const char* kResSizes[4][3] = {{"1920x1080", "960x540", "480x270"},
                                         {"1280x720", "640x360", "320x180"},
                                         {"960x576", "480x288", "240x144"},
                                         {"960x480", "480x240", "240x112"}};
// These names carry their own leading blank because they go into the row without
// CLogTexts::Spaced.
constexpr const char* kArchiveMedia[7] = {" CD-R", " CD-RW", " DVD-R", " DVD+R", " DVD-RW", " DVD+RW", " DVD+RW DL"};
constexpr UINT kOnOff[2] = {5340, 5344};
constexpr UINT kSensitivity[3] = {5204, 5934, 5206};
constexpr UINT kPresetAction[3] = {5760, 5767, 5340};
constexpr UINT kSensorType[3] = {5243, 5709, 5710};
constexpr UINT kSensorMode[3] = {5340, 5344, 5692};
// Schedule entries by combined index: 0 to 3 are the profiles, and from 4 on the index is the
// record type plus 3. The empty last entry is type 6, which FormatScheduleModeText leaves out.
constexpr const char* kModeEntries[10] = {"N1 ", "N2 ", "N3 ", "N4 ", "Al ", "M ", "S ", "Au ", "D ", ""};

// N is deduced from the table, so the range check follows the table's size. A code outside it
// gives LOG_UNKNOWN_VALUE.
template <size_t N> std::string CodeText(const UINT (&table)[N], int nCode, const CLogTexts& texts)
{
    return nCode >= 0 && nCode < (int)N ? texts.Text(table[nCode]) : std::string(LOG_UNKNOWN_VALUE);
}

// Declared apart from its definition to carry the attribute, with which the compiler checks the
// arguments against the format string.
std::string Format(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pszFormat, ...)
{
    // Longer results are cut at 511 characters. Arguments for %s must be C strings, so callers
    // pass c_str().
    char text[512];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(text, sizeof text, pszFormat, args);
    va_end(args);
    return text;
}

std::string Number(int n)
{
    return Format("%d", n);
}

std::string OnOff(int nValue, const CLogTexts& texts)
{
    return texts.Text(nValue == 0 ? kOff : kOn);
}

std::string OldNew(const std::string& strOld, const std::string& strNew)
{
    return " " + strOld + " --> " + strNew;
}

// Low byte first: 01 02 00 00 is 513. Each byte is widened to DWORD before the shift, so a top
// byte of 0x80 or more does not run into the sign of an int.
DWORD LoadLE32(const BYTE* p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

// Low byte first: 2C 01 is 300. The result is never negative.
int LoadLE16(const BYTE* p)
{
    return (int)p[0] | ((int)p[1] << 8);
}

// The value texts of the record options (sub-kind 14), item by item.
std::string ResolutionItem(int v, const CLogTexts& texts)
{
    // A code without a case gives an empty text here, not LOG_UNKNOWN_VALUE.
    switch (v)
    {
    case 0:
        return "D1";
    case 1:
        return "2CIF";
    case 2:
        return "CIF";
    case 5:
        return "960H";
    case 6:
        return texts.Text(6166);
    default:
        return std::string();
    }
}

// Gives one value of option i as text. DecodeRecordOption handles items 0, 1 and 3 itself, so they
// do not come here.
std::string OptionValue(int i, int v, const CLogTexts& texts)
{
    switch (i)
    {
    case 2:
        return texts.Text(v == 0 ? 5932 : v == 1 ? 5874 : 5933);
    case 4:
    case 7:
        return ResolutionItem(v, texts);
    case 5:
        return v == 0 ? texts.Text(6166) : Number(v);
    case 10:
    case 12:
        return OnOff(v, texts);
    case 11:
        return texts.Text(v == 0 ? 6166 : v == 1 ? 5012 : 5011);
    case 13:
        return v == 0 ? "CBR" : "VBR";
    case 14:
        return texts.Text(v == 0 ? 5933 : 6227);
    default: // 6, 8, 9
        return Number(v);
    }
}

// Indexed by option number. Item 5 holds 0 because its label is put together in DecodeRecordOption
// from text 6221 and "/ FPS"; the 0 must not be looked up.
constexpr UINT kOptionText[15] = {5461, 5462, 5466, 5920, 6221, 0, 5924, 6224, 6225, 6226, 6223, 6164, 6165, 6175, 6220};

// Unpacks four slots from one word: bits 0 to 11 hold four 3-bit types, bits 12 to 23 four 3-bit
// profiles. For 0x1D90 the types are 0, 2, 6, 6 and the profiles 1, 0, 0, 0, which reads "N2 + M
// ".
std::string ScheduleModeText(DWORD w, const CLogTexts& texts)
{
    signed char types[4];
    signed char profiles[4];
    for (int i = 0; i < 4; ++i)
    {
        types[i] = (signed char)((w >> (3 * i)) & 7u);
        profiles[i] = (signed char)((w >> (12 + 3 * i)) & 7u);
    }
    return CLogDetailDecoder::FormatScheduleModeText(types, profiles, texts);
}
} // namespace

std::string LogRecordTypeName(int nCode, bool bWithNone, const CLogTexts& texts)
{
    // The none type, 6, is valid only where the caller allows it; otherwise it counts as unknown.
    if (nCode < 0 || nCode > (bWithNone ? 6 : 5))
        return LOG_UNKNOWN_VALUE;
    return texts.Spaced(kRecordTypeText[nCode]);
}

std::string LogResolutionText(int nCode, bool bCamTypeOn)
{
    // The same byte has two encodings. With the camera type off it is a plain index into
    // kResNames.
    if (!bCamTypeOn)
        return nCode >= 0 && nCode < 6 ? kResNames[nCode] : LOG_UNKNOWN_VALUE;
    // Otherwise the high four bits pick the row and the low four the column: 0x12 is row 1, column
    // 2, "320x180". A row above 3 or a column above 2 is unknown.
    const int nRow = nCode >> 4, nCol = nCode & 0x0F;
    return nRow >= 0 && nRow < 4 && nCol < 3 ? kResSizes[nRow][nCol] : LOG_UNKNOWN_VALUE;
}

CLogDetailDecoder::CLogDetailDecoder(const BYTE* pBlock, DWORD nDateFormat, bool bCamTypeOn, const CLogTexts& texts)
    : m_nDateFormat(nDateFormat), m_bCamTypeOn(bCamTypeOn), m_texts(texts)
{
    // Takes a full m_block.size() bytes, so pBlock must have that many. The decoder then works on
    // its own copy, whatever becomes of the caller's buffer.
    if (pBlock != nullptr)
        std::memcpy(m_block.data(), pBlock, m_block.size());
}

void CLogDetailDecoder::AddRow(const std::string& strCol1, const std::string& strCol2)
{
    // Column 0 stays empty, as the detail rows use only the two columns after it.
    LogRowTexts row;
    row[1] = strCol1;
    row[2] = strCol2;
    m_rows.push_back(row);
}

void CLogDetailDecoder::ShowLogDetail(int nSubKind)
{
    // The details open with the entry's own list row and an empty row. A sub-kind without a case
    // below ends with these two. Rows are appended, so a second call would add to those of the
    // first.
    m_rows.push_back(BuildLogRow(m_block.data(), LOG_KIND_OPERATION, false, m_nDateFormat, m_texts));
    m_rows.emplace_back();
    switch (nSubKind)
    {
    case 4:
        // One row for each set bit, in table order, with the group text repeated on every row.
        for (int g = 0; g < 5; ++g)
            for (int b = 0; b < kPageGroups[g].nBits; ++b)
                if ((At(logvalue::PAGES + g) >> b) & 1)
                    DecodeSetupPages(g, b);
        break;
    case 9:
        // Items 0 to 3 always get a row. The two channel masks get one only when a bit is set, so
        // no channel row comes out empty.
        for (int i = 0; i < 4; ++i)
            DecodeArchive(i);
        if (At(logvalue::ARCHIVE + 2) != 0)
            DecodeArchive(4);
        if (At(logvalue::ARCHIVE + 3) != 0)
            DecodeArchive(5);
        break;
    case 13:
        DecodeCamName();
        break;
    case 14:
        DecodeRecordOption();
        break;
    case 16:
        DecodeRecordPriority();
        break;
    case 17:
        DecodeCameraRecord();
        break;
    case 18:
        DecodeSensorEtc();
        break;
    case 19:
        DecodeScheduleModes();
        break;
    case 22:
        DecodeCamNameWide();
        break;
    default:
        break;
    }
}

void CLogDetailDecoder::DecodeSetupPages(int nGroup, int nBit)
{
    // The indices are checked here too, so the method does not depend on its caller's loop limits.
    if (nGroup < 0 || nGroup >= 5 || nBit < 0 || nBit >= kPageGroups[nGroup].nBits)
        return;
    const PageGroup& g = kPageGroups[nGroup];
    AddRow(m_texts.Spaced(g.nGroupText), m_texts.Spaced(g.nPage[nBit]));
}

void CLogDetailDecoder::DecodeArchive(int nItem)
{
    static constexpr UINT kItemText[6] = {5899, 5492, 5420, 5421, 5152, 5152};
    if (nItem < 0 || nItem >= 6)
        return;
    std::string value;
    switch (nItem)
    {
    case 0:
    {
        // Codes 0 to 6 are discs from the table, 9 is the PC and 7 has text 6090. What is left, 8
        // and anything above 9, shows text 6091.
        const int nMedia = At(logvalue::ARCHIVE);
        if (nMedia < 7)
            value = kArchiveMedia[nMedia];
        else if (nMedia == 9)
            value = " PC";
        else
            value = m_texts.Spaced(nMedia == 7 ? 6090 : 6091);
        break;
    }
    case 1:
        // Only the value 1 means AVI; any other value shows text 5693.
        value = At(logvalue::ARCHIVE + 1) == 1 ? " AVI" : m_texts.Spaced(5693);
        break;
    case 2:
    case 3:
    {
        // Items 2 and 3 differ only in the offset: start time and end time, both stored low byte
        // first.
        const LONG t = (LONG)LoadLE32(&m_block[(size_t)(nItem == 2 ? logvalue::ARCHIVE_START : logvalue::ARCHIVE_END)]);
        value = " " + LogTimeText(t, m_nDateFormat);
        break;
    }
    default:
    {
        // Each mask covers eight channels, the first starting at 1 and the second at 9. A mask of
        // 0x81 reads " 01 08" in item 4 and " 09 16" in item 5.
        const int nFirst = nItem == 4 ? 1 : 9;
        const BYTE byMask = At(logvalue::ARCHIVE + (nItem == 4 ? 2 : 3));
        for (int n = 0; n < 8; ++n)
            if ((byMask >> n) & 1)
                value += Format(" %02d", n + nFirst);
        break;
    }
    }
    AddRow(m_texts.Spaced(kItemText[nItem]), value);
}

void CLogDetailDecoder::DecodeCamName()
{
    AddRow(m_texts.Spaced(kOldLabel), " " + LogFieldText(m_block.data(), logvalue::OLD, 32));
    AddRow(m_texts.Spaced(kNewLabel), " " + LogFieldText(m_block.data(), logvalue::NEW, 32));
}

// Same two rows as DecodeCamName, but from names stored as UTF-16 with the high byte first, which
// are converted to the ANSI code page before they are shown.
void CLogDetailDecoder::DecodeCamNameWide()
{
    const int offsets[2] = {logvalue::WIDE_OLD, logvalue::WIDE_NEW};
    const UINT labels[2] = {kOldLabel, kNewLabel};
    for (int i = 0; i < 2; ++i)
    {
        // 64 UTF-16 units can take two bytes each in a double-byte code page, which fills all 128
        // bytes and leaves no NUL. That is why the string below is bounded by strnlen.
        char name[128] = {};
        const BYTE* pName = &m_block[(size_t)offsets[i]];
        Utf16BeToAnsi(pName, name, Utf16BeLength(pName, 64));
        TrimDbcsTail(name, (int)sizeof name);
        AddRow(m_texts.Spaced(labels[i]), " " + std::string(name, strnlen(name, sizeof name)));
    }
}

void CLogDetailDecoder::DecodeRecordOption()
{
    for (int i = 0; i < 15; ++i)
    {
        const int nOld = At(logvalue::OLD + i), nNew = At(logvalue::NEW + i);
        // Options that did not change get no row, so the details list just the differences.
        if (nOld == nNew)
            continue;
        const std::string label = i == 5 ? m_texts.Spaced(6221) + " / FPS" : m_texts.Spaced(kOptionText[i]);
        std::string strOld, strNew;
        if (i <= 1)
        {
            // The old value alone tells the change of an on/off item.
            strOld = OnOff(nOld, m_texts);
            // Built as the opposite of the old text: an old value of 0 reads kOff --> kOn.
            strNew = OnOff(nOld == 0 ? 1 : 0, m_texts);
        }
        else if (i == 3)
        {
            // The new value alone tells it here.
            strOld = m_texts.Text(nNew == 0 ? 5693 : 5692);
            strNew = m_texts.Text(nNew == 0 ? 5692 : 5693);
        }
        else
        {
            strOld = OptionValue(i, nOld, m_texts);
            strNew = OptionValue(i, nNew, m_texts);
        }
        AddRow(label, OldNew(strOld, strNew));
    }
}

void CLogDetailDecoder::DecodeRecordPriority()
{
    for (int r = 0; r < 5; ++r)
    {
        // The none type is allowed here, so a priority place may be empty.
        const std::string strOld = " " + LogRecordTypeName(At(logvalue::OLD + r), true, m_texts);
        const std::string strNew = " " + LogRecordTypeName(At(logvalue::NEW + r), true, m_texts);
        // The labels of the five places are consecutive text ids, 5467 to 5471.
        AddRow(m_texts.Spaced(5467 + (UINT)r), strOld + "  -> " + strNew);
    }
}

void CLogDetailDecoder::DecodeCameraRecord()
{
    const int nType = At(logvalue::CAM_TYPE);
    // An unknown type gives no clue how the bytes after it are laid out, so one empty row stands
    // for the whole entry.
    if (nType > 5)
    {
        AddRow(std::string(), std::string());
        return;
    }
    std::string first = LogRecordTypeName(nType, false, m_texts);
    // Type 0 is followed by its profile, stored from 0 and shown from 1.
    if (nType == 0)
        first += Format(" %d", At(logvalue::CAM_PROFILE) + 1);
    AddRow(first, std::string());
    // The number of setting bytes depends on the type. Type 1 must stop at three, because its
    // alarm presets begin at the fourth byte and would otherwise be read as a setting.
    const int nSettings = nType == 5 ? 5 : (nType == 2 || nType == 4) ? 4 : 3;
    for (int k = 0; k < nSettings; ++k)
        DecodeCameraSetting(nType, k);
    if (nType == 1)
    {
        DecodeAlarmPresets();
        DecodeSensorChange();
    }
    // A changed region adds no row, just this flag. It compares the 24 packed bytes of the old and
    // new region as a whole.
    if (nType == 2)
        m_bRegion = std::memcmp(&m_block[logvalue::REGION_OLD], &m_block[logvalue::REGION_NEW], 24) != 0;
}

void CLogDetailDecoder::DecodeCameraSetting(int nType, int k)
{
    const int nOld = At(logvalue::CAM_OLD + k), nNew = At(logvalue::CAM_NEW + k);
    if (nOld == nNew)
        return;
    // Settings 0 to 2 mean the same for every type. Setting 3 is a plain number for type 5 and a
    // sensitivity code for types 2 and 4, and setting 4 is read for type 5 alone.
    switch (k)
    {
    case 0:
        AddRow(m_texts.Spaced(5682), OldNew(LogResolutionText(nOld, m_bCamTypeOn), LogResolutionText(nNew, m_bCamTypeOn)));
        break;
    case 1:
        AddRow(m_texts.Spaced(5643), OldNew(Number(nOld), Number(nNew)));
        break;
    case 2:
        AddRow(m_texts.Spaced(5030), OldNew(CodeText(kOnOff, nOld, m_texts), CodeText(kOnOff, nNew, m_texts)));
        break;
    case 3:
        if (nType == 5)
            AddRow(m_texts.Spaced(5342), OldNew(Number(nOld), Number(nNew)));
        else
            AddRow(m_texts.Spaced(5684),
                   OldNew(CodeText(kSensitivity, nOld, m_texts), CodeText(kSensitivity, nNew, m_texts)));
        break;
    default: // 4, type 5
        AddRow(m_texts.Spaced(5687), OldNew(CodeText(kOnOff, nOld, m_texts), CodeText(kOnOff, nNew, m_texts)));
        break;
    }
}

// Formats one 4-byte preset entry at nOffset in the block: camera, action, then the preset number.
std::string CLogDetailDecoder::PresetEntryText(int nOffset) const
{
    const int nCamera = At(nOffset);
    const std::string action = CodeText(kPresetAction, At(nOffset + 1), m_texts);
    // The preset number has 12 bits: the third byte is the low part and the low half of the fourth
    // the high part, so 2C 01 is preset 300. The upper half of the fourth byte is masked off.
    const int nPreset = At(nOffset + 2) | ((At(nOffset + 3) & 0x0F) << 8);
    // Camera 0 means no camera, and the kOff text takes the place of the camera name.
    if (nCamera != 0)
        return Format(" Cam%02d - %s - %03d", nCamera, action.c_str(), nPreset);
    return Format(" %s - %s - %03d", m_texts.Text(kOff).c_str(), action.c_str(), nPreset);
}

void CLogDetailDecoder::DecodeAlarmPresets()
{
    constexpr int kOld = logvalue::CAM_OLD + 3, kNew = logvalue::CAM_NEW + 3;
    // All four entries (16 bytes) are compared at once. A change in one of them lists the whole
    // old and new set, ten rows with the headings.
    if (std::memcmp(&m_block[kOld], &m_block[kNew], 16) == 0)
        return;
    AddRow(m_texts.Spaced(5935), m_texts.Spaced(kOldLabel));
    for (int e = 0; e < 4; ++e)
        AddRow(std::string(), PresetEntryText(kOld + 4 * e));
    AddRow(std::string(), m_texts.Spaced(kNewLabel));
    for (int e = 0; e < 4; ++e)
        AddRow(std::string(), PresetEntryText(kNew + 4 * e));
}

void CLogDetailDecoder::DecodeSensorChange()
{
    // Offsets 19 and 20 come right after the three settings and the 16 preset bytes of type 1.
    const int nOldType = At(logvalue::CAM_OLD + 19), nNewType = At(logvalue::CAM_NEW + 19);
    const int nOldMode = At(logvalue::CAM_OLD + 20), nNewMode = At(logvalue::CAM_NEW + 20);
    if (nOldType == nNewType && nOldMode == nNewMode)
        return;
    // A heading row, followed by one row for each of type and mode that changed.
    AddRow(m_texts.Spaced(5489), std::string());
    if (nOldType != nNewType)
        AddRow(std::string(), Format("%s: %s --> %s", m_texts.Spaced(5492).c_str(),
                                     CodeText(kSensorType, nOldType, m_texts).c_str(),
                                     CodeText(kSensorType, nNewType, m_texts).c_str()));
    if (nOldMode != nNewMode)
        AddRow(std::string(), Format("%s: %s --> %s", m_texts.Spaced(5686).c_str(),
                                     CodeText(kSensorMode, nOldMode, m_texts).c_str(),
                                     CodeText(kSensorMode, nNewMode, m_texts).c_str()));
}

void CLogDetailDecoder::DecodeSensorEtc()
{
    // Both parts lie in the same old and new areas: the timer in bytes 0 to 2, the key switch in
    // bytes 3 and 4. Each adds rows for its own changes only.
    DecodeAlarmTimer();
    DecodeKeySwitch();
}

void CLogDetailDecoder::DecodeAlarmTimer()
{
    auto modeText = [this](int nMode) { return m_texts.Text(nMode == 0 ? 6131 : nMode == 1 ? 6052 : 6132); };
    const int nOldMode = At(logvalue::OLD), nNewMode = At(logvalue::NEW);
    // The value is 16 bits wide and follows the mode byte directly, so it is put together from
    // single bytes and needs no alignment.
    const int nOldValue = LoadLE16(&m_block[logvalue::OLD + 1]), nNewValue = LoadLE16(&m_block[logvalue::NEW + 1]);
    const std::string label = m_texts.Spaced(6167);
    const std::string dwell = m_texts.Spaced(6052);
    const std::string seconds = m_texts.Text(5341);
    // A changed mode shows both modes, and the dwell time in seconds just when the new mode is 1,
    // the one that uses it. With the mode unchanged, a new value matters only in mode 1; in other
    // modes it adds no row.
    if (nOldMode != nNewMode)
    {
        AddRow(label, OldNew(modeText(nOldMode), modeText(nNewMode)));
        if (nNewMode == 1)
            AddRow(std::string(), Format("%s: %d (%s)", dwell.c_str(), nNewValue, seconds.c_str()));
    }
    else if (nNewMode == 1 && nOldValue != nNewValue)
    {
        AddRow(label, Format("%s: %d --> %d (%s)", dwell.c_str(), nOldValue, nNewValue, seconds.c_str()));
    }
}

void CLogDetailDecoder::DecodeKeySwitch()
{
    // Same pattern as the timer: a changed flag shows both states and, when the new flag is 1, the
    // sensor. With the flag unchanged at 1, a changed sensor shows old and new. Sensors are stored
    // from 0 and shown from 1.
    const int nOldFlag = At(logvalue::OLD + 3), nNewFlag = At(logvalue::NEW + 3);
    const int nOldSensor = At(logvalue::OLD + 4), nNewSensor = At(logvalue::NEW + 4);
    const std::string label = m_texts.Spaced(6168);
    const std::string sensor = m_texts.Spaced(5489);
    if (nOldFlag != nNewFlag)
    {
        AddRow(label, OldNew(OnOff(nOldFlag, m_texts), OnOff(nNewFlag, m_texts)));
        if (nNewFlag == 1)
            AddRow(std::string(), Format("%s: %d", sensor.c_str(), nNewSensor + 1));
    }
    else if (nNewFlag == 1 && nOldSensor != nNewSensor)
    {
        AddRow(label, Format("%s: %d --> %d", sensor.c_str(), nOldSensor + 1, nNewSensor + 1));
    }
}

void CLogDetailDecoder::DecodeScheduleModes()
{
    // Eight profiles of four bytes each. Equal words are skipped, and a changed one takes two
    // rows, the old modes beside the profile name and the new ones below.
    for (int m = 0; m < 8; ++m)
    {
        const BYTE* pOld = &m_block[(size_t)(logvalue::OLD + 4 * m)];
        const BYTE* pNew = &m_block[(size_t)(logvalue::NEW + 4 * m)];
        if (std::memcmp(pOld, pNew, 4) == 0)
            continue;
        AddRow(Format(" Profile %d", m + 1), " " + ScheduleModeText(LoadLE32(pOld), m_texts));
        AddRow(std::string(), " --> " + ScheduleModeText(LoadLE32(pNew), m_texts));
    }
}

std::string CLogDetailDecoder::FormatScheduleModeText(const signed char* pTypes, const signed char* pProfiles,
                                                      const CLogTexts& texts)
{
    std::string out;
    int nParts = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Type 0 means a normal slot, whose profile is the index itself; other types move past the
        // four profiles. Type 0 with profile 2 is entry 2, "N3 ", and type 1 is entry 4, "Al ",
        // whatever its profile.
        const int nEntry = pTypes[i] == 0 ? pProfiles[i] : pTypes[i] + 3;
        // The unknown mark gets a trailing blank like the table's entries, so the "+" after it is
        // set apart in the same way.
        const std::string part = nEntry >= 0 && nEntry < 10 ? kModeEntries[nEntry] : std::string(LOG_UNKNOWN_VALUE) + " ";
        if (part.empty())
            continue;
        // Counts the parts written, not the slots, so the first visible part has no "+" before it
        // even when earlier slots were empty.
        out += (nParts++ > 0 ? "+ " : "") + part;
    }
    // Four empty slots leave no part, and the none text is returned in place of an empty string.
    return nParts == 0 ? texts.Text(kNone) : out;
}

// Spreads a bit field into one byte per cell, 0 or 1, lowest bit first: cell 10 is bit 2 of the
// byte at nOffset + 1. The block must hold LOG_REGION_CELLS bits from nOffset on.
void UnpackRegionCells(const BYTE* pBlock, int nOffset, BYTE byCells[LOG_REGION_CELLS])
{
    for (int i = 0; i < LOG_REGION_CELLS; ++i)
        byCells[i] = (BYTE)((pBlock[nOffset + i / 8] >> (i % 8)) & 1);
}

// Same bit order as the region cells: hour 25 of the week is bit 1 of the byte at nOffset + 3.
void UnpackOnOffWeek(const BYTE* pBlock, int nOffset, BYTE byHours[LOG_WEEK_HOURS])
{
    for (int i = 0; i < LOG_WEEK_HOURS; ++i)
        byHours[i] = (BYTE)((pBlock[nOffset + i / 8] >> (i % 8)) & 1);
}

// Here each hour has a 4-bit mode, two hours to a byte with the earlier one in the low half: 0x21
// gives mode 1, then mode 2. The field takes LOG_WEEK_HOURS / 2 bytes from nOffset on.
void UnpackModeWeek(const BYTE* pBlock, int nOffset, BYTE byHours[LOG_WEEK_HOURS])
{
    for (int k = 0; k < LOG_WEEK_HOURS / 2; ++k)
    {
        byHours[2 * k] = (BYTE)(pBlock[nOffset + k] & 0x0F);
        byHours[2 * k + 1] = (BYTE)(pBlock[nOffset + k] >> 4);
    }
}
