// The PTZ setup, speed and controller pages and the recorder's protocol tables.
#include "SysPtzPages.h"

#include "DvrConnection.h"
#include "RemoteSetupDlg.h"

#include <algorithm>
#include <cstring>

namespace
{
// Edits the camera and keyboard control settings of the setup record: an ID, a protocol and a baud
// rate per channel, four speed levels per channel, and one ID, protocol and baud rate for the
// controller. The setup and controller pages load a CPtzProtocolTable from the connection in
// InitControls, and their lists, texts and checks are drawn from it. A record stores table
// indexes, while a list returns positions among the named protocols, so choices pass through
// ProtocolOfItem. Changing a protocol also pulls the stored baud index into the new protocol's
// range. The setup and speed pages open each other.
constexpr UINT kBmpSetupBack = 1720;
constexpr UINT kBmpControllerBack = 1722;
constexpr UINT kBmpSetupTabs[3] = {2252, 2253, 2254};
constexpr UINT kBmpSpeedTabs[4] = {2255, 2256, 2256, 2257};
constexpr UINT kStrSetupTabs[3] = {5486, 5711, 5712};
constexpr UINT kStrControllerTabs[3] = {6228, 5711, 5712};
constexpr UINT kStrSpeedTabs[4] = {5720, 5721, 5722, 5723};
constexpr UINT kStrNext = 5584;
constexpr UINT kStrPrev = 5583;
constexpr int kRowsTop = 23; // rows start below the tab strip
constexpr int kMaxId = 255;
constexpr int kMaxLevel = 10;

const char* const kPtzNames[6] = {"Pelco-P", "Pelco-D", "Vista PD", "Dongyang", "TKC-5500", "Vitek"};
const char* const kKeyboardNames[2] = {"TKC-5500", "Vista KBD"};
const char* const kBaudTexts[6] = {"2400 bps", "4800 bps", "9600 bps", "19200 bps", "38400 bps", "76800 bps"};

int RowTop(int k)
{
    return kRowsTop + CSetupPage::kRowPitch * k;
}

// The slider's field beside it (ID tab) and the wide field in its place (the list tabs).
CRect NarrowField(int top)
{
    // Ends at 387 like WideField, which reaches left to 103, where the slider starts. The first
    // row's top of 23 gives a field from 31 to 45.
    return CRect(315, top + 8, 387, top + 22);
}
CRect WideField(int top)
{
    return CRect(103, top + 8, 387, top + 22);
}

CString NameOfField(const char* p, size_t n)
{
    return SetupFieldText(p, n);
}
} // namespace

// ---- protocol tables ------------------------------------------------------------------------------------

void CPtzProtocolTable::Load(CDvrConnection* pConn, Kind kind)
{
    // Everything is cleared before the connection is tested, so without one the table offers no
    // protocols and no baud rates.
    m_bExtended = FALSE;
    for (int k = 0; k < kProtocols; ++k)
    {
        m_name[k].Empty();
        m_nBauds[k] = 0;
    }
    if (pConn == nullptr)
        return;
    // Held to the end of the function, as both branches read the connection's records directly.
    zr::CsLock lock(&pConn->m_csRecords);
    m_bExtended = pConn->m_bSysEtcInfoEx == 1;
    if (m_bExtended)
    {
        const SysEtcInfoEx& ex = pConn->m_sysEtcInfoEx;
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&ex);
        for (int k = 0; k < kProtocols; ++k)
        {
            m_name[k] = NameOfField(kind == PTZ ? ex.m_szName1[k] : ex.m_szName2[k], 16);
            // The baud counts are read by byte offset: one byte per protocol, from 2048 for PTZ
            // and from 3136 for keyboards.
            m_nBauds[k] = raw[(kind == PTZ ? 2048 : 3136) + k];
        }
    }
    else
    {
        // Here a protocol takes two bytes, a built-in number counted from 1 and a baud count. PTZ
        // entries start at 64 and keyboard entries at 192, so PTZ entry 3 lies at bytes 70 and 71,
        // and number 2 there gives "Pelco-D".
        const uint8_t* raw = pConn->m_sysEtcInfo.m_byData;
        const size_t base = kind == PTZ ? 64 : 192;
        const int nBuiltIn = kind == PTZ ? 6 : 2;
        for (int k = 0; k < kProtocols; ++k)
        {
            const int number = raw[base + 2 * size_t(k)];
            // A number outside the built-in names leaves the name empty, which keeps the entry out
            // of the list.
            if (number >= 1 && number <= nBuiltIn)
                m_name[k] = kind == PTZ ? kPtzNames[number - 1] : kKeyboardNames[number - 1];
            m_nBauds[k] = raw[base + 2 * size_t(k) + 1];
        }
    }
    // Caps the counts so that the baud lists stay within the indexes BaudName accepts.
    for (int& n : m_nBauds)
        n = std::min(n, kBaudNames);
}

CString CPtzProtocolTable::Name(int p) const
{
    // The index often comes straight from a record byte, so one outside the table has to yield an
    // empty text.
    return p >= 0 && p < kProtocols ? m_name[p] : CString();
}

int CPtzProtocolTable::BaudCount(int p) const
{
    return p >= 0 && p < kProtocols ? m_nBauds[p] : 0;
}

std::vector<CString> CPtzProtocolTable::OfferedNames() const
{
    // Unnamed entries are skipped, so a position in this list can differ from the protocol's
    // index; ProtocolOfItem turns it back.
    std::vector<CString> out;
    for (const CString& name : m_name)
        if (!name.IsEmpty())
            out.push_back(name);
    return out;
}

int CPtzProtocolTable::ProtocolOfItem(int i) const
{
    // Counts named entries in the order OfferedNames lists them. With names at 0, 2 and 5, item 1
    // gives 2, and item 3 gives -1. Both methods must skip the same entries.
    int place = 0;
    for (int k = 0; k < kProtocols; ++k)
    {
        if (m_name[k].IsEmpty())
            continue;
        if (place++ == i)
            return k;
    }
    return -1;
}

int CPtzProtocolTable::HeldBaud(int b, int n)
{
    // Keeps a baud index the protocol supports and otherwise takes its last one: index 4 with 3
    // rates becomes 2. With no rates the result is 0.
    return b < n ? b : std::max(n - 1, 0);
}

CString CPtzProtocolTable::BaudName(int b)
{
    return b >= 0 && b < kBaudNames ? CString(kBaudTexts[b]) : CString();
}

// ---- ID items -------------------------------------------------------------------------------------------

std::vector<CString> PtzId::Items(const CString& strZero)
{
    // Apply works by position: the first six items are the IDs 0 to 5 themselves, and items 6 and
    // 7 are steps. A change of order here needs the same change there.
    return {strZero, "1", "2", "3", "4", "5", "-1", "+1"};
}

int PtzId::Apply(int nId, int nItem)
{
    if (nItem >= 0 && nItem <= 5)
        return nItem;
    // Stepping down stops at 0, the value shown as strZero, and stepping up stops at 255, so the
    // result fits the record's byte.
    if (nItem == 6)
        return nId <= 1 ? 0 : nId - 1;
    if (nItem == 7)
        return std::min(nId + 1, kMaxId);
    return nId;
}

CString PtzId::Text(int nId, const CString& strZero)
{
    if (nId == 0)
        return strZero;
    CString s;
    s.Format("%d", nId);
    return s;
}

// ---- PTZ setup ------------------------------------------------------------------------------------------

CSysPtzSetupPage::CSysPtzSetupPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpSetupBack;
    m_bClosePopupsOnClick = TRUE;
}

void CSysPtzSetupPage::InitControls()
{
    // The tabs' texts and lists depend on this table, so it is loaded before any of them can be
    // shown.
    m_table.Load(Connection(), CPtzProtocolTable::PTZ);
    for (int t = 0; t < 3; ++t)
        StyleTab(t, kBmpSetupTabs[t], CRect(2 + 133 * t, 0, 135 + 133 * t, 24), kStrSetupTabs[t]);
    StyleBottomButton(ID_BOTTOM, 2, 396, SETUP_STR_ALL_CHECK);
    StyleBottomButton(ID_BOTTOM + 1, 103, 396, SETUP_STR_RETURN_ALL);
    StyleBottomButton(ID_NEXT, 304, 396, kStrNext);
    for (int k = 0; k < kRows; ++k)
    {
        const int top = RowTop(k);
        StyleRowCheck(RowCheck(k), 6, top + 7);
        StyleRowSlider(k, CRect(103, top + 10, 293, top + 19), SETUP_BMP_SLIDER_ACTIVE, 0, kMaxId);
        StyleCaption(Text(ID_TEXT + k), CRect(26, top + 9, 86, top + 23), ChannelCaption(k + 1));
        StyleValueField(Text(ID_VALUE + k), NarrowField(top));
        // Rows without a channel are styled like the others and then hidden; ShowTab leaves them
        // alone, so they stay hidden.
        if (k >= m_nChannels)
        {
            for (CWnd* pControl : {static_cast<CWnd*>(&RowCheck(k)), static_cast<CWnd*>(&Slider(k)),
                                   static_cast<CWnd*>(&Text(ID_TEXT + k)), static_cast<CWnd*>(&Text(ID_VALUE + k))})
                ShowControl(*pControl, FALSE);
        }
    }
}

void CSysPtzSetupPage::ShowRow(int k)
{
    const SetupRecord& r = Rec();
    CSkinStatic& field = Text(ID_VALUE + k);
    const int top = RowTop(k);
    if (m_nTab == TAB_ID)
    {
        // The ID tab pairs the slider with the narrow field; the other tabs hide the slider and
        // widen the field over its place.
        Slider(k).SetPos(r.m_byPtzId[k]);
        ShowControl(Slider(k), TRUE);
        field.MoveWindow(NarrowField(top));
        SetFieldText(field, PtzId::Text(r.m_byPtzId[k], LoadText(SETUP_STR_OFF)));
        return;
    }
    ShowControl(Slider(k), FALSE);
    field.MoveWindow(WideField(top));
    if (m_nTab == TAB_PROTOCOL)
        SetFieldText(field, m_table.Name(r.m_byPtzProtocol[k]));
    else
        SetFieldText(field, CPtzProtocolTable::BaudName(r.m_byPtzBaud[k]));
}

void CSysPtzSetupPage::ShowTab(int nTab)
{
    // The lists of the three tabs share the row number as their code, and OnListResult reads a
    // choice by the tab in front. A list left open across the switch would have its index taken
    // for another kind of value.
    if (m_pFrame)
        m_pFrame->ClosePopups();
    m_nTab = std::clamp(nTab, 0, 2);
    for (int t = 0; t < 3; ++t)
        Tab(t).SetState(t == m_nTab ? SKIN_SELECTED : SKIN_NORMAL);
    for (int k = 0; k < m_nChannels && k < kRows; ++k)
    {
        // Checks are dropped on a tab change, so rows marked for one setting aren't changed along
        // with another.
        SetRowChecked(k, FALSE);
        ShowRow(k);
    }
}

void CSysPtzSetupPage::SetId(int k, int nId)
{
    // The record, the slider and the text change together, so list choices and drags leave the
    // same state.
    Rec().m_byPtzId[k] = BYTE(nId);
    Slider(k).SetPos(nId);
    SetFieldText(Text(ID_VALUE + k), PtzId::Text(nId, LoadText(SETUP_STR_OFF)));
}

void CSysPtzSetupPage::OnSliderDrag(int nRow, int nPos)
{
    if (m_nTab != TAB_ID)
        return;
    const int nId = std::clamp(nPos, 0, kMaxId);
    // The affected rows all receive the dragged row's ID itself, unlike the -1 and +1 items of the
    // list.
    ForEachAffectedRow(nRow, [this, nId](int k) { SetId(k, nId); });
}

void CSysPtzSetupPage::OnTextClick(int nId)
{
    // The row number doubles as the list code, which is how OnListResult learns which row was
    // clicked.
    const int r = nId - ID_VALUE;
    if (r < 0 || r >= m_nChannels || r >= kRows)
        return;
    CSkinStatic& field = Text(nId);
    if (m_nTab == TAB_ID)
    {
        OpenListFor(field, r, PtzId::Items(LoadText(SETUP_STR_OFF)), 100);
    }
    else if (m_nTab == TAB_PROTOCOL)
    {
        OpenListFor(field, r, m_table.OfferedNames(), 140);
    }
    else
    {
        std::vector<CString> bauds;
        // The list is as long as the row's own protocol allows; a protocol without rates gives an
        // empty list.
        for (int b = 0; b < m_table.BaudCount(Rec().m_byPtzProtocol[r]); ++b)
            bauds.push_back(CPtzProtocolTable::BaudName(b));
        OpenListFor(field, r, bauds, 140);
    }
}

void CSysPtzSetupPage::OnListResult(int nCode, int nIndex)
{
    const int r = nCode;
    if (r < 0 || r >= m_nChannels || r >= kRows || nIndex < 0)
        return;
    SetupRecord& rec = Rec();
    if (m_nTab == TAB_ID)
    {
        if (nIndex > 7)
            return;
        // Apply starts from each row's own ID: "+1" turns rows holding 4 and 9 into 5 and 10,
        // while "3" sets both to 3.
        ForEachAffectedRow(r, [&](int k) { SetId(k, PtzId::Apply(rec.m_byPtzId[k], nIndex)); });
    }
    else if (m_nTab == TAB_PROTOCOL)
    {
        const int p = m_table.ProtocolOfItem(nIndex);
        if (p < 0)
            return;
        ForEachAffectedRow(r,
                           [&](int k)
                           {
                               rec.m_byPtzProtocol[k] = BYTE(p);
                               // A baud index beyond the new protocol's rates would no longer
                               // match an entry of its list, so it is held to the last one. Its
                               // text isn't refreshed because this tab shows protocol names.
                               rec.m_byPtzBaud[k] = BYTE(CPtzProtocolTable::HeldBaud(rec.m_byPtzBaud[k],
                                                                                     m_table.BaudCount(p)));
                               SetFieldText(Text(ID_VALUE + k), m_table.Name(p));
                           });
    }
    else
    {
        // The list was built for the clicked row's protocol, so the index is checked against that
        // row.
        if (nIndex >= m_table.BaudCount(rec.m_byPtzProtocol[r]))
            return;
        ForEachAffectedRow(r,
                           [&](int k)
                           {
                               // Other affected rows may have protocols with fewer rates. Choosing
                               // index 4 gives a row with 3 rates index 2, while the clicked row
                               // takes 4 as it is.
                               const int b = k == r ? nIndex
                                                    : CPtzProtocolTable::HeldBaud(
                                                          nIndex, m_table.BaudCount(rec.m_byPtzProtocol[k]));
                               rec.m_byPtzBaud[k] = BYTE(b);
                               SetFieldText(Text(ID_VALUE + k), CPtzProtocolTable::BaudName(b));
                           });
    }
}

void CSysPtzSetupPage::OnBottomButton(int nId)
{
    if (nId == ID_NEXT && m_pFrame)
        m_pFrame->OpenSysPtzSpeedPage(); // closes this page
    else
        CSetupPage::OnBottomButton(nId);
}

// ---- PTZ speeds -----------------------------------------------------------------------------------------

CSysPtzSpeedPage::CSysPtzSpeedPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpSetupBack;
}

uint16_t* CSysPtzSpeedPage::Field(int t) const
{
    // Returns the record's own array for tab t, so OnSliderDrag edits the record through the
    // pointer. Tab 0 falls to the default case.
    SetupRecord& r = Rec();
    switch (t)
    {
    case 1:
        return r.m_wPanHigh;
    case 2:
        return r.m_wTiltLow;
    case 3:
        return r.m_wTiltHigh;
    default:
        return r.m_wPanLow;
    }
}

void CSysPtzSpeedPage::InitControls()
{
    for (int t = 0; t < 4; ++t)
        StyleTab(t, kBmpSpeedTabs[t], CRect(2 + 100 * t, 0, 102 + 100 * t, 24), kStrSpeedTabs[t]);
    StyleBottomButton(ID_BOTTOM, 2, 396, SETUP_STR_ALL_CHECK);
    StyleBottomButton(ID_BOTTOM + 1, 103, 396, SETUP_STR_RETURN_ALL);
    StyleBottomButton(ID_PREV, 304, 396, kStrPrev);
    for (int k = 0; k < kRows; ++k)
    {
        const int top = RowTop(k);
        StyleRowCheck(RowCheck(k), 6, top + 7);
        StyleRowSlider(k, CRect(103, top + 10, 293, top + 19), SETUP_BMP_SLIDER_ACTIVE, 0, kMaxLevel);
        StyleCaption(Text(ID_TEXT + k), CRect(26, top + 9, 86, top + 23), ChannelCaption(k + 1));
        CSkinStatic& value = Text(ID_VALUE + k);
        if (value.m_hWnd != nullptr)
        {
            value.SetBitmap(0, SETUP_BMP_VALUE_FIELD);
            value.SetTextStyle(SETUP_VALUE_COLOR, SETUP_VALUE_COLOR, SETUP_VALUE_COLOR, 0, TRUE, 9, SKIN_FONT_FACE);
            value.MoveWindow(NarrowField(top));
        }
        if (k >= m_nChannels)
        {
            for (CWnd* pControl : {static_cast<CWnd*>(&RowCheck(k)), static_cast<CWnd*>(&Slider(k)),
                                   static_cast<CWnd*>(&Text(ID_TEXT + k)), static_cast<CWnd*>(&value)})
                ShowControl(*pControl, FALSE);
        }
    }
}

void CSysPtzSpeedPage::ShowLevel(int k)
{
    CString s;
    // The text is taken from the slider and not from the record, so it follows the slider's limit
    // of 10. SetPos therefore has to come before this call.
    s.Format("%d", Slider(k).GetPos());
    SetFieldText(Text(ID_VALUE + k), s);
}

void CSysPtzSpeedPage::ShowTab(int nTab)
{
    m_nTab = std::clamp(nTab, 0, 3);
    for (int t = 0; t < 4; ++t)
        Tab(t).SetState(t == m_nTab ? SKIN_SELECTED : SKIN_NORMAL);
    // Fetched after m_nTab is set, since the tab chooses the array.
    const uint16_t* pLevels = Field(m_nTab);
    for (int k = 0; k < m_nChannels && k < kRows; ++k)
    {
        // A stored level above 9 shows as 10 and stays in the record until the row is dragged.
        Slider(k).SetPos(int(pLevels[k]) + 1);
        SetRowChecked(k, FALSE);
        ShowLevel(k);
    }
}

void CSysPtzSpeedPage::OnSliderDrag(int nRow, int nPos)
{
    if (nRow < 0 || nRow >= m_nChannels)
        return;
    // The slider's range starts at 0 but the lowest level is 1. Without this lower bound, position
    // 0 would be stored as 0 - 1, which becomes 65535 in the 16-bit field.
    const int nLevel = std::clamp(nPos, 1, kMaxLevel);
    uint16_t* pLevels = Field(m_nTab);
    ForEachAffectedRow(nRow,
                       [&](int k)
                       {
                           Slider(k).SetPos(nLevel);
                           ShowLevel(k);
                           pLevels[k] = uint16_t(nLevel - 1);
                       });
}

void CSysPtzSpeedPage::OnBottomButton(int nId)
{
    if (nId == ID_PREV && m_pFrame)
        m_pFrame->OpenSysPtzSetupPage(); // closes this page
    else
        CSetupPage::OnBottomButton(nId);
}

// ---- PTZ controller -------------------------------------------------------------------------------------

CSysPtzControllerPage::CSysPtzControllerPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpControllerBack;
    m_bClosePopupsOnClick = TRUE;
}

void CSysPtzControllerPage::InitControls()
{
    m_table.Load(Connection(), CPtzProtocolTable::KEYBOARD);
    for (int t = 0; t < 3; ++t)
        StyleTab(t, kBmpSetupTabs[t], CRect(2 + 133 * t, 0, 135 + 133 * t, 24), kStrControllerTabs[t]);
    // The controller has a single row and no check boxes, so one slider and one field serve its
    // three tabs.
    StyleRowSlider(0, CRect(103, 40, 293, 49), SETUP_BMP_SLIDER_ACTIVE, 0, kMaxId);
    StyleValueField(Text(ID_TEXT), NarrowField(30));
}

void CSysPtzControllerPage::ShowTab(int nTab)
{
    // All three lists use code 0, so the tab alone tells OnListResult what an index means; an open
    // list mustn't outlive its tab.
    if (m_pFrame)
        m_pFrame->ClosePopups();
    m_nTab = std::clamp(nTab, 0, 2);
    for (int t = 0; t < 3; ++t)
        Tab(t).SetState(t == m_nTab ? SKIN_SELECTED : SKIN_NORMAL);
    const SetupRecord& r = Rec();
    CSkinStatic& field = Text(ID_TEXT);
    if (m_nTab == TAB_ID)
    {
        Slider(0).SetPos(r.m_byKbdId);
        ShowControl(Slider(0), TRUE);
        field.MoveWindow(NarrowField(30));
        SetFieldText(field, PtzId::Text(r.m_byKbdId, LoadText(SETUP_STR_OFF)));
        return;
    }
    ShowControl(Slider(0), FALSE);
    field.MoveWindow(WideField(30));
    if (m_nTab == TAB_PROTOCOL)
        SetFieldText(field, m_table.Name(r.m_byKbdProtocol));
    else
        SetFieldText(field, CPtzProtocolTable::BaudName(r.m_byKbdBaud));
}

void CSysPtzControllerPage::SetId(int nId)
{
    Rec().m_byKbdId = BYTE(nId);
    Slider(0).SetPos(nId);
    SetFieldText(Text(ID_TEXT), PtzId::Text(nId, LoadText(SETUP_STR_OFF)));
}

void CSysPtzControllerPage::OnSliderDrag(int nRow, int nPos)
{
    // The slider is hidden on the protocol and baud tabs, and the tab test keeps a drag reported
    // there from changing the ID.
    if (nRow == 0 && m_nTab == TAB_ID)
        SetId(std::clamp(nPos, 0, kMaxId));
}

void CSysPtzControllerPage::OnTextClick(int nId)
{
    if (nId != ID_TEXT)
        return;
    CSkinStatic& field = Text(ID_TEXT);
    if (m_nTab == TAB_ID)
    {
        OpenListFor(field, 0, PtzId::Items(LoadText(SETUP_STR_OFF)), 100);
    }
    else if (m_nTab == TAB_PROTOCOL)
    {
        OpenListFor(field, 0, m_table.OfferedNames(), 140);
    }
    else
    {
        std::vector<CString> bauds;
        // Built at each click from the protocol then in the record, so a protocol chosen just
        // before is taken into account.
        for (int b = 0; b < m_table.BaudCount(Rec().m_byKbdProtocol); ++b)
            bauds.push_back(CPtzProtocolTable::BaudName(b));
        OpenListFor(field, 0, bauds, 140);
    }
}

void CSysPtzControllerPage::OnListResult(int nCode, int nIndex)
{
    if (nCode != 0 || nIndex < 0)
        return;
    SetupRecord& r = Rec();
    if (m_nTab == TAB_ID)
    {
        if (nIndex <= 7)
            SetId(PtzId::Apply(r.m_byKbdId, nIndex));
    }
    else if (m_nTab == TAB_PROTOCOL)
    {
        // Translates the position among the named entries into the table index that the record
        // stores.
        const int p = m_table.ProtocolOfItem(nIndex);
        if (p < 0)
            return;
        r.m_byKbdProtocol = BYTE(p);
        // The old baud index is held to the new protocol's rates: index 5 becomes 3 when the
        // protocol has four.
        r.m_byKbdBaud = BYTE(CPtzProtocolTable::HeldBaud(r.m_byKbdBaud, m_table.BaudCount(p)));
        SetFieldText(Text(ID_TEXT), m_table.Name(p));
    }
    else if (nIndex < m_table.BaudCount(r.m_byKbdProtocol))
    {
        r.m_byKbdBaud = BYTE(nIndex);
        SetFieldText(Text(ID_TEXT), CPtzProtocolTable::BaudName(nIndex));
    }
}
