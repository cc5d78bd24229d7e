// The basic system page and the resolution-mode page.
#include "SysBasicPages.h"

#include "DvrConnection.h"
#include "RemoteSetupDlg.h"
#include "SetupOwner.h"
#include "SkinPaint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
constexpr UINT kBmpBack = 1751;
constexpr UINT kBmpRowsBack = 1720;
constexpr UINT kBmpStrip = 2360;
constexpr UINT kBmpInit = 2259; // 160 x 22
// OnEraseBkgnd paints one strip behind each caption, so this count has to follow the size of
// kCaption.
constexpr int kStripRows = 7;

// The built-in language names, by the recorder's language number (0 names nothing).
const char* const kBuiltInLanguages[14] = {"",        "English", "Chinese", "French",  "German",
                                           "Italian", "Dutch",   "Russian", "Polish",  "Spanish",
                                           "Hungarian", "Slovak", "Portuguese", "Japanese"};
// Names of the extended list that have a text of their own (resource strings 5211 + k).
const char* const kKnownLanguages[20] = {"English", "French",    "German", "Italian",   "Dutch",
                                         "Russian", "Polish",    "Spanish", "Hungarian", "Slovak",
                                         "Portuguese", "Korean", "Japanese", "S.Chinese", "Chinese(Big5)",
                                         "Turkish", "Danish",   "Czech",   "Persian",   "Thai"};
constexpr UINT kStrKnownLanguage = 5211;

// The captions (by row) and value fields of the basic page.
constexpr int kCaption[7] = {790, 791, 792, 793, 794, 800, 802};
constexpr UINT kCaptionText[7] = {5480, 5385, 5481, 6130, 5483, 5484, 6084};
// The index f ties a field to its width, its popup width and its popup code. OnTextClick opens
// code f and OnListResult switches on it, so all of these must keep the same order.
constexpr int kField[6] = {795, 796, 797, 798, 799, 801};
// Fields are aligned on the right at x 398, so a width of 150 starts at 248 and the 200 wide mode
// field at 198.
constexpr int kFieldWidth[6] = {150, 150, 150, 150, 200, 150};
constexpr int kItemWidth[6] = {160, 166, 100, 60, 280, 180};

// OnEraseBkgnd places the strip of row k at the same height (24 - 19 = 5 plus the pitch), so a
// change to the 5 here has to be made there as well.
int RowTopOf(int nRow)
{
    return 5 + CSetupPage::kRowPitch * nRow;
}
} // namespace

// ---- the language list ------------------------------------------------------------------------------------

void CSetupLanguageList::FromNumbers(const BYTE* pbyNumbers, const CString (&builtIn)[14])
{
    // The positions are appended below, so a second read without this would offer each language
    // twice.
    m_positions.clear();
    for (int i = 0; i < kPositions; ++i)
    {
        const int n = pbyNumbers[i];
        // The range test comes before the index because builtIn has only 14 entries while the
        // recorder's byte can be up to 255.
        m_names[i] = n >= 1 && n <= 13 ? builtIn[n] : CString();
        // An unnamed position keeps its empty slot in m_names but gets no popup item. Numbers 1,
        // 0, 3 at the start of the list give positions 0 and 2, so popup item 1 stands for
        // position 2.
        if (!m_names[i].IsEmpty())
            m_positions.push_back(i);
    }
}

void CSetupLanguageList::FromNames(const char (*pszNames)[16], const std::vector<CString>& known,
                                   const std::vector<CString>& texts)
{
    m_positions.clear();
    for (int i = 0; i < kPositions; ++i)
    {
        CString strName = SetupFieldText(pszNames[i], 15); // a name shows at most 15 bytes
        CString strLower = strName;
        strLower.MakeLower();
        // The two vectors run in parallel; stopping at the shorter one keeps texts[k] valid when
        // their sizes differ.
        for (size_t k = 0; k < known.size() && k < texts.size(); ++k)
        {
            CString strKnown = known[k];
            strKnown.MakeLower();
            if (!strName.IsEmpty() && strLower == strKnown)
            {
                // The text replaces the recorder's spelling for display only; the record stores
                // the position, so the wording has no effect on what is sent.
                strName = texts[k];
                break;
            }
        }
        // The test for a name comes after the replacement, so a known language whose text is empty
        // is left out of the popup too.
        m_names[i] = strName;
        if (!strName.IsEmpty())
            m_positions.push_back(i);
    }
}

// The range check lets Fill pass the record's byte as it is, even when it is 64 or more.
CString CSetupLanguageList::NameAt(int nPosition) const
{
    return nPosition >= 0 && nPosition < kPositions ? m_names[nPosition] : CString();
}

// The order is that of m_positions, which is what lets Position turn the chosen popup index back
// into a list position.
std::vector<CString> CSetupLanguageList::Items() const
{
    std::vector<CString> items;
    for (int pos : m_positions)
        items.push_back(m_names[pos]);
    return items;
}

// ---- the basic page ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSysBasicPage, CSetupPage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSysBasicPage::CSysBasicPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpBack;
    m_bClosePopupsOnClick = TRUE;
}

// In each table the index is the value the record stores, so entries must not be sorted or left
// out. The tables are cleared first so that they can be built again.
void CSysBasicPage::BuildTables()
{
    m_dateFormats.Clear();
    for (UINT id : {5381u, 5382u, 5383u})
        m_dateFormats.Add(LoadText(id));
    m_videoSystems.Clear();
    m_videoSystems.Add("NTSC");
    m_videoSystems.Add("PAL");
    m_idNumbers.Clear();
    for (int i = 0; i < 16; ++i)
    {
        CString s;
        s.Format("%02d", i);
        m_idNumbers.Add(s);
    }
    m_resModes.Clear();
    m_resModes.Add(LoadText(6218));
    // With camera types, modes 1 and 2 get a numbered caption, because the resolution behind a
    // mode then differs by channel (see CSysBasicExPage::ResolutionName).
    if (m_pFrame->m_bCamTypeOn == 1)
    {
        for (int m = 1; m <= 2; ++m)
        {
            CString s;
            s.Format("%s %d", static_cast<LPCTSTR>(LoadText(5682)), m);
            m_resModes.Add(s);
        }
        // Blank entries keep the table at six in both cases. They are not offered, since a click
        // on the field opens the resolution-mode page while camera types are on.
        for (int m = 3; m <= 5; ++m)
            m_resModes.Add(CString());
    }
    else
    {
        for (const char* psz : {"D1", "2CIF", "CIF", "QCIF", "720P"})
            m_resModes.Add(psz);
    }
    m_levels.Clear();
    for (UINT id : {5204u, 5205u, 5206u})
        m_levels.Add(LoadText(id));
    // OnListResult checks against Count(), so without this entry a level index of 3 is refused.
    if (VersionAtLeast(2, 4))
        m_levels.Add(LoadText(5207));
    ReadLanguages();
}

void CSysBasicPage::ReadLanguages()
{
    CDvrConnection* pConn = Connection();
    if (pConn == nullptr)
    {
        // Without a connection, 64 zeros go through the normal path, which empties all names and
        // positions left from an earlier read.
        const BYTE none[CSetupLanguageList::kPositions] = {};
        const CString builtIn[14];
        m_languages.FromNumbers(none, builtIn);
        return;
    }
    // The receive thread writes these records: take a copy under the records lock.
    BYTE bEx = 0;
    SysEtcInfo info{};
    SysEtcInfoEx infoEx{};
    // The flag is copied together with both records so that it matches them. Loading texts and
    // building the list wait until the lock is released, so the receive thread is held up only for
    // the copies.
    EnterCriticalSection(&pConn->m_csRecords);
    bEx = pConn->m_bSysEtcInfoEx;
    info = pConn->m_sysEtcInfo;
    infoEx = pConn->m_sysEtcInfoEx;
    LeaveCriticalSection(&pConn->m_csRecords);
    if (bEx)
    {
        std::vector<CString> known;
        std::vector<CString> texts;
        for (int k = 0; k < 20; ++k)
        {
            known.emplace_back(kKnownLanguages[k]);
            texts.push_back(LoadText(kStrKnownLanguage + UINT(k)));
        }
        // The names lie in reserved0 and are read as 64 rows of 16 bytes, so the field must
        // provide 1,024 bytes from its start.
        m_languages.FromNames(reinterpret_cast<const char(*)[16]>(infoEx.reserved0), known, texts);
    }
    else
    {
        CString builtIn[14];
        for (int n = 0; n < 14; ++n)
            builtIn[n] = kBuiltInLanguages[n];
        // FromNumbers reads 64 bytes from here, one language number for each list position.
        m_languages.FromNumbers(info.m_byData, builtIn);
    }
}

void CSysBasicPage::LayOut()
{
    // A CBitmap that still holds a handle must give it up before LoadBitmap attaches a new one;
    // this lets LayOut run more than once.
    m_bmpStrip.DeleteObject();
    m_bmpStrip.LoadBitmap(kBmpStrip);
    for (int k = 0; k < 7; ++k)
    {
        const int y = RowTopOf(k);
        StyleCaption(Text(kCaption[k]), CRect(8, y + 2, 188, y + 16), LoadText(kCaptionText[k]));
        ShowControl(Text(kCaption[k]), TRUE);
    }
    for (int f = 0; f < 6; ++f)
    {
        const int y = RowTopOf(f < 5 ? f : 5);
        const int x = 398 - kFieldWidth[f];
        StyleValueField(Text(kField[f]), CRect(x, y + 1, x + kFieldWidth[f], y + 15));
        ShowControl(Text(kField[f]), TRUE);
    }
    // Row 6 has a caption but no value field; its value is shown by the On and Off buttons of row
    // 0, controls 550 and 570.
    const int y = RowTopOf(6);
    StyleTextButton(RowOn(0), SETUP_BMP_ON, CRect(190, y + 1, 290, y + 18), LoadText(6083), 38, FALSE,
                    SETUP_BUTTON_COLORS);
    StyleTextButton(RowOff(0), SETUP_BMP_OFF, CRect(294, y + 1, 394, y + 18), CString(), 38, FALSE,
                    SETUP_BUTTON_COLORS);
    ShowControl(RowOn(0), TRUE);
    ShowControl(RowOff(0), TRUE);
    StyleTextButton(Bottom(ID_INIT), kBmpInit, CRect(241, 396, 401, 418), LoadText(5090), 0, TRUE,
                    SETUP_BUTTON_COLORS);
    ShowControl(Text(803), FALSE);
    ShowControl(Text(804), FALSE);
}

void CSysBasicPage::InitControls()
{
    // Fill looks its texts up in the tables and writes them into the styled fields, so it has to
    // come last.
    BuildTables();
    LayOut();
    Fill();
}

// What the fields show for the record. Two values are corrected on opening, on purpose: a language position
// that names nothing in the recorder's extended list becomes 0, and with camera types a resolution mode
// above 2 becomes 0 (only modes 0 to 2 exist then).
void CSysBasicPage::Fill()
{
    SetupRecord& r = Rec();
    CDvrConnection* pConn = Connection();
    if (pConn != nullptr && pConn->m_bSysEtcInfoEx && m_languages.NameAt(r.m_byLanguage).IsEmpty())
        r.m_byLanguage = 0;
    SetFieldText(Text(795), m_languages.NameAt(r.m_byLanguage));
    SetFieldText(Text(796), m_dateFormats.At(r.m_byDateFormat));
    SetFieldText(Text(797), m_videoSystems.At(r.m_byVideoSystem));
    SetFieldText(Text(798), m_idNumbers.At(r.m_byIdNumber));
    if (m_pFrame->m_bCamTypeOn == 1 && r.m_byResMode > 2)
        r.m_byResMode = 0;
    SetFieldText(Text(799), m_resModes.At(r.m_byResMode));
    // The level is compared as a DWORD before the cast; a value such as 0xFFFFFFFF would otherwise
    // turn into the index -1.
    SetFieldText(Text(801), r.m_dwLevel < 4 ? m_levels.At(int(r.m_dwLevel)) : CString());
    ShowNumber();
}

// The cast matches the argument to %u, since DWORD is an unsigned long. A value of 1500 gives
// "1500 K".
CString CSysBasicPage::NumberText(DWORD dwValue) const
{
    CString s;
    s.Format("%u %s", unsigned(dwValue), "K");
    return s;
}

// Both buttons take their state from the one record value, so exactly one is selected. With 0 the
// On button is selected and the Off button is blank; with 1500 the Off button is selected and
// reads "1500 K". Call this after each change of m_dwBasicNumber.
void CSysBasicPage::ShowNumber()
{
    const DWORD dwValue = Rec().m_dwBasicNumber;
    RowOn(0).SetState(dwValue == 0 ? SKIN_SELECTED : SKIN_NORMAL);
    RowOff(0).SetState(dwValue == 0 ? SKIN_NORMAL : SKIN_SELECTED);
    RowOff(0).SetText(38, dwValue == 0 ? CString() : NumberText(dwValue), FALSE);
    RowOff(0).Invalidate();
}

BOOL CSysBasicPage::OnEraseBkgnd(CDC* pDC)
{
    // The base class paints the whole background, so the strips have to be drawn after it.
    CSetupPage::OnEraseBkgnd(pDC);
    for (int k = 0; k < kStripRows; ++k)
    {
        // b is the lower edge of the strip: row 0 runs from 24 - 19 = 5 to 24.
        const int b = 24 + kRowPitch * k;
        DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpStrip.GetSafeHandle()), CRect(2, b - 19, 402, b), TRUE, 0);
    }
    return TRUE;
}

void CSysBasicPage::OnTextClick(int nId)
{
    // A click on a text that is not a value field, such as a caption, matches no entry and does
    // nothing.
    for (int f = 0; f < 6; ++f)
    {
        if (kField[f] != nId)
            continue;
        switch (f)
        {
        case 0:
            OpenListFor(Text(nId), 0, m_languages.Items(), kItemWidth[f]);
            break;
        case 1:
            OpenListFor(Text(nId), 1, m_dateFormats.Items(), kItemWidth[f]);
            break;
        case 2:
            OpenListFor(Text(nId), 2, m_videoSystems.Items(), kItemWidth[f]);
            break;
        case 3:
            OpenListFor(Text(nId), 3, m_idNumbers.Items(), kItemWidth[f]);
            break;
        case 4:
            if (m_pFrame->m_bCamTypeOn == 1)
            {
                m_pFrame->OpenSysBasicExPage(); // this page closes
                return;
            }
            {
                std::vector<CString> items = m_resModes.Items();
                items.resize(5); // "720P" is shown for a stored 5 but not offered
                OpenListFor(Text(nId), 4, items, kItemWidth[f]);
            }
            break;
        default:
            OpenListFor(Text(nId), 5, m_levels.Items(), kItemWidth[f]);
            break;
        }
        return;
    }
}

// Each case checks the index before it touches the field or the record, so an index outside the
// table leaves both as they were. Field and record are changed together, because Fill is not run
// again.
void CSysBasicPage::OnListResult(int nCode, int nIndex)
{
    SetupRecord& r = Rec();
    switch (nCode)
    {
    case 0:
    {
        // The record keeps the list position of the chosen language (the list skips empty positions).
        const int nPosition = m_languages.Position(nIndex);
        // Position gives -1 for an index outside the list, and a cast of that to BYTE would store
        // 255.
        if (nPosition < 0)
            return;
        SetFieldText(Text(795), m_languages.NameAt(nPosition));
        // If the recorder names positions 0, 2 and 5, choosing the second item stores 2, not 1.
        r.m_byLanguage = BYTE(nPosition);
        break;
    }
    case 1:
        if (nIndex >= 0 && nIndex < m_dateFormats.Count())
        {
            SetFieldText(Text(796), m_dateFormats.At(nIndex));
            r.m_byDateFormat = BYTE(nIndex);
        }
        break;
    case 2:
        if (nIndex >= 0 && nIndex < m_videoSystems.Count())
        {
            SetFieldText(Text(797), m_videoSystems.At(nIndex));
            r.m_byVideoSystem = BYTE(nIndex);
        }
        break;
    case 3:
        if (nIndex >= 0 && nIndex < m_idNumbers.Count())
        {
            SetFieldText(Text(798), m_idNumbers.At(nIndex));
            r.m_byIdNumber = BYTE(nIndex);
        }
        break;
    case 4:
        // The limit is 5 and not Count(), which is 6, so that the entry shown but not offered
        // cannot be stored from here.
        if (nIndex >= 0 && nIndex < 5 && nIndex != r.m_byResMode)
        {
            SetFieldText(Text(799), m_resModes.At(nIndex));
            r.m_byResMode = BYTE(nIndex);
        }
        break;
    case 5:
        if (nIndex >= 0 && nIndex < m_levels.Count() && DWORD(nIndex) != r.m_dwLevel)
        {
            SetFieldText(Text(801), m_levels.At(nIndex));
            r.m_dwLevel = DWORD(nIndex);
        }
        break;
    default:
        break;
    }
}

// Number 0 (button 550).
void CSysBasicPage::OnRowOn(int nRow)
{
    if (nRow != 0)
        return;
    // A number popup still open could report through OnNumberResult and overwrite the 0 stored
    // next.
    m_pFrame->ClosePopups();
    Rec().m_dwBasicNumber = 0;
    ShowNumber();
}

// A number from 1 to 99,999 (button 570): chosen in the number popup. Choosing it while the record holds 0
// stores the value the popup opens on, so that the pair never shows the number while the record (and what
// OK sends) still says 0, even when the popup is left without typing.
void CSysBasicPage::OnRowOff(int nRow)
{
    if (nRow != 0)
        return;
    if (Rec().m_dwBasicNumber == 0)
        Rec().m_dwBasicNumber = 1;
    ShowNumber();
    OpenNumberPopup();
}

void CSysBasicPage::OpenNumberPopup()
{
    auto request = std::make_unique<SetupPopupRequest>();
    std::memset(request.get(), 0, sizeof(SetupPopupRequest));
    request->nCount = 1;
    std::snprintf(request->szText[0], SETUP_POPUP_TEXT_SIZE, "%u", unsigned(Rec().m_dwBasicNumber));
    CRect rc;
    // GetWindowRect gives screen coordinates. The click point is set to the middle of the button,
    // relative to its corner, wherever the user really clicked.
    RowOff(0).GetWindowRect(&rc);
    request->rcField = rc;
    request->nClickX = rc.Width() / 2;
    request->nClickY = rc.Height() / 2;
    request->nWidth = 100;
    // The request is freed when this method returns, so the frame must not keep the pointer. The
    // limits are the same as those OnNumberResult checks.
    m_pFrame->OpenNumberPopup(this, 0, request.get(), 1, int(kNumberMax));
}

void CSysBasicPage::OnNumberResult(int /*nCode*/, int nValue)
{
    // 0 is refused here because only the On button stores it. 99,999 is accepted and 100,000
    // leaves the old number in place.
    if (nValue < 1 || DWORD(nValue) > kNumberMax)
        return;
    Rec().m_dwBasicNumber = DWORD(nValue);
    ShowNumber();
}

// Initialize: the main window asks the user and, after OK, has the recorder initialise its setup; the frame
// then closes without sending the record.
void CSysBasicPage::OnBottomButton(int nId)
{
    if (nId == ID_INIT && Owner() != nullptr)
        Owner()->RequestSetupInit(m_pFrame);
}

// ---- the resolution-mode page -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSysBasicExPage, CSetupPage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSysBasicExPage::CSysBasicExPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpBack;
}

// Gives an empty name for a channel outside the table or a mode other than 1 and 2, so mode 0 has
// no resolution name.
CString CSysBasicExPage::ResolutionName(int ch, int nMode) const
{
    if (ch < 0 || ch >= SETUP_CHANNELS || nMode < 1 || nMode > 2)
        return CString();
    // The byte is read as signed, so 0xFF becomes -1. That and every other type outside 0 to 3 is
    // treated as type 0.
    int t = static_cast<signed char>(m_pFrame->m_byCamType[ch]);
    if (t < 0 || t > 3)
        t = 0;
    // Types 0 and 1 look their names up under 1 and 2, types 2 and 3 under 0 and 1. Mode 2
    // therefore asks for name 2 with type 1 but for name 1 with type 3.
    return m_pFrame->CameraTypeResName(t, t <= 1 ? nMode : nMode - 1);
}

void CSysBasicExPage::InitControls()
{
    m_bmpRows.DeleteObject();
    m_bmpRows.LoadBitmap(kBmpRowsBack);
    m_bmpStrip.DeleteObject();
    m_bmpStrip.LoadBitmap(kBmpStrip);
    m_modes.Clear();
    // The index in m_modes is the stored mode: 0 first, then the two numbered modes.
    m_modes.Add(LoadText(6218));
    for (int m = 1; m <= 2; ++m)
    {
        CString s;
        s.Format("%s %d", static_cast<LPCTSTR>(LoadText(5682)), m);
        m_modes.Add(s);
    }
    StyleBottomButton(ID_PREV, 304, 396, 5583);
    StyleCaption(Text(ID_MODE_CAPTION), CRect(8, 9, 220, 23), LoadText(5483));
    StyleValueField(Text(ID_MODE), CRect(230, 8, 430, 22));
    for (int ch = 0; ch < SETUP_CHANNELS; ++ch)
    {
        const int y = 32 + kRowPitch * ch;
        StyleCaption(Text(ID_TEXT + ch), CRect(28, y, 88, y + 14), ChannelCaption(ch + 1));
        StyleCaption(Text(ID_NAME + ch), CRect(210, y, 430, y + 14), CString());
    }
    m_nMode = Rec().m_byResMode;
    SetFieldText(Text(ID_MODE), m_modes.At(m_nMode));
    // Rows are shown for modes 1 and 2 only; any other stored value is passed as 0, which hides
    // them.
    ShowRows(m_nMode == 1 || m_nMode == 2 ? m_nMode : 0);
}

void CSysBasicExPage::ShowRows(int nMode)
{
    // The loop covers all rows and not just m_nChannels, so that the rows beyond the recorder's
    // channels are hidden.
    for (int ch = 0; ch < SETUP_CHANNELS; ++ch)
    {
        const BOOL bShow = nMode != 0 && ch < m_nChannels;
        SetFieldText(Text(ID_NAME + ch), bShow ? ResolutionName(ch, nMode) : CString());
        ShowControl(Text(ID_TEXT + ch), bShow);
        ShowControl(Text(ID_NAME + ch), bShow);
    }
}

BOOL CSysBasicExPage::OnEraseBkgnd(CDC* pDC)
{
    // The background follows m_nMode, not the record, so OnListResult has to keep the two equal.
    if (m_nMode == 0)
        CSetupPage::OnEraseBkgnd(pDC);
    else if (m_nMode == 1 || m_nMode == 2)
        DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpRows.GetSafeHandle()), m_rcBack, TRUE, 0);
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpStrip.GetSafeHandle()), CRect(2, 5, 402, 24), TRUE, 0);
    return TRUE;
}

void CSysBasicExPage::OnTextClick(int nId)
{
    if (nId == ID_MODE)
        OpenListFor(Text(ID_MODE), kCode, m_modes.Items(), 200);
}

void CSysBasicExPage::OnListResult(int nCode, int nIndex)
{
    // Choosing the mode already stored ends here, which avoids a needless repaint.
    if (nCode != kCode || nIndex < 0 || nIndex > 2 || nIndex == Rec().m_byResMode)
        return;
    ShowRows(nIndex);
    SetFieldText(Text(ID_MODE), m_modes.At(nIndex));
    Rec().m_byResMode = BYTE(nIndex);
    m_nMode = nIndex;
    // Mode 0 and modes 1 and 2 have different backgrounds, so new texts alone are not enough and
    // the whole page is repainted.
    Invalidate();
}

void CSysBasicExPage::OnBottomButton(int nId)
{
    if (nId == ID_PREV)
        m_pFrame->OpenSysBasicPage();
}
