// The NTP page and its city clock.
#include "SysNtpPage.h"

#include "SysCityClock.h"
#include "SysTimeQuery.h"

#include "AppMessages.h"
#include "DvrConnection.h"
#include "RecorderRecords.h"
#include "RemoteSetupDlg.h"
#include "SkinPaint.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{
// Edits the time-synchronisation settings and the time-zone city straight in the setup record, and
// runs a clock for that city. InitControls fixes the version flags first, since the tables, the
// layout and the city byte depend on them; OnPageOpened then picks the view and starts a time
// query and the timer. An answer, or the time-out noticed by OnTimer, leads to StartClockFrom,
// after which the timer moves the text on. The query number ties an answer to the latest query,
// and m_bFilling keeps the page's own filling of the server edit from counting as typing.
constexpr UINT kBmpBackOld = 1781;
constexpr UINT kBmpBackNtpOff = 1808;
constexpr UINT kBmpBackNtpOn = 1809;
constexpr UINT kBmpBackCity = 1810;
constexpr UINT kBmpMap = 1782; // the mark of city c is 1782 + c
constexpr UINT kBmpWideTab[2] = {2250, 2251};
constexpr UINT kStrTabs[2] = {5713, 5714};
constexpr UINT kStrKindRow = 5492;
constexpr UINT kStrServerRow = 5494;
constexpr UINT kStrNone = 5243;
constexpr UINT kStrFirstCity = 5780; // city c is 5779 + c
constexpr UINT kStrModeOnNew = 6317;
constexpr UINT kStrKinds[3] = {5495, 5496, 5497};
constexpr int kServerBytes = 32;
constexpr int kMapWidth = 350;
constexpr int kMapHeight = 175;
constexpr int kMarkSize = 14;
// The server address control's left edge; the rows' captions end there, so none of them lies over its fields.
constexpr int kAddressLeft = 154;
constexpr int kCaptionLeft = 10;

HBITMAP Handle(CBitmap& bmp)
{
    return static_cast<HBITMAP>(bmp.GetSafeHandle());
}

// The recorder's DST presets, copied under the connection's record lock.
std::vector<DstPreset> PresetsOf(CDvrConnection* pConn)
{
    std::vector<DstPreset> out;
    if (pConn == nullptr)
        return out;
    // Copying lets the city time be worked out after the lock is released, which happens when this
    // function returns.
    zr::CsLock lock(&pConn->m_csRecords);
    // The count is capped at 100 before it sizes the vector and bounds the copy loop.
    const DWORD n = std::min<DWORD>(DstPresetCount(pConn->m_dstInfo), 100);
    out.resize(n);
    for (DWORD i = 0; i < n; ++i)
        std::memcpy(out[i].by, pConn->m_dstInfo.m_byPreset[i], sizeof(out[i].by));
    return out;
}

// Copies text into a fixed field of nSize bytes: cleared first, at most nSize - 1 bytes, never half a
// character, so the field always ends with a NUL.
void StoreFieldText(char* pField, size_t nSize, const CString& strText)
{
    // Clearing first removes the tail of a longer earlier name.
    std::memset(pField, 0, nSize);
    const char* p = strText;
    // For a 32-byte field n starts at 31. If p[31] is a UTF-8 continuation byte, the cut falls
    // inside a character, so n steps back to its lead byte: with a two-byte character at 30 and
    // 31, 30 bytes are copied. Text that fits skips the loop, as n then equals its length.
    size_t n = std::min(size_t(strText.GetLength()), nSize - 1);
    while (n > 0 && n < size_t(strText.GetLength()) && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(pField, p, n);
}
} // namespace

CSysIpAddressCtrl::~CSysIpAddressCtrl() = default;

BEGIN_MESSAGE_MAP(CSysNtpPage, CSetupPage)
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_EN_CHANGE(CSysNtpPage::ID_SERVER_NAME, OnServerNameChange)
    ON_NOTIFY(IPN_FIELDCHANGED, CSysNtpPage::ID_SERVER_IP, OnServerIpChange)
    ON_MESSAGE(WM_TIME_SERVER_ANSWER, OnTimeServerAnswer)
END_MESSAGE_MAP()

CSysNtpPage::CSysNtpPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr) {}

void CSysNtpPage::DoDataExchange(CDataExchange* pDX)
{
    CSetupPage::DoDataExchange(pDX);
    // The GetDlgItem test matters because DDX_Control throws for a control the template lacks. The
    // code that fills or reads the edit tests m_hWnd for the same reason.
    if (!pDX->m_bSaveAndValidate && m_editServer.m_hWnd == nullptr && GetDlgItem(ID_SERVER_NAME) != nullptr)
        DDX_Control(pDX, ID_SERVER_NAME, m_editServer);
}

BYTE& CSysNtpPage::CityByte() const
{
    // The two record layouts keep the city in different bytes. The reference serves both the read
    // in InitControls and the write in OnListResult, so m_bTabs must be set before the first call.
    return m_bTabs ? Rec().m_byCity : Rec().m_byCityOld;
}

CString CSysNtpPage::ModeName(int nMode) const
{
    return m_modes.At(nMode);
}

void CSysNtpPage::BuildTables()
{
    // An entry's position is the value stored in the record: city c sits at c, after the text for
    // 0, and modes and kinds sit at their byte values. OnListResult relies on this, so entries
    // can't be reordered or left out.
    m_cities.Clear();
    m_cities.Add(LoadText(m_bTabs ? kStrNone : SETUP_STR_OFF));
    for (int c = 1; c <= CITY_COUNT; ++c)
        m_cities.Add(LoadText(kStrFirstCity + UINT(c - 1)));
    m_modes.Clear();
    m_modes.Add(LoadText(SETUP_STR_OFF));
    if (m_bSntp)
    {
        m_modes.Add(LoadText(kStrModeOnNew));
        m_modes.Add("SNTP");
    }
    else
    {
        m_modes.Add(LoadText(SETUP_STR_ON));
    }
    m_kinds.Clear();
    for (UINT id : kStrKinds)
        m_kinds.Add(LoadText(id));
}

void CSysNtpPage::InitControls()
{
    // The flags come first: BuildTables, the bitmap choice, the layouts and CityByte all read
    // them.
    m_bTabs = VersionAtLeast(2, 1);
    m_bSntp = VersionAtLeast(3, 5);
    // A CBitmap must give up its old handle before LoadBitmap can attach a new one; on an empty
    // one DeleteObject does nothing.
    m_bmpBackNtpOff.DeleteObject();
    m_bmpBackNtpOn.DeleteObject();
    m_bmpBackCity.DeleteObject();
    m_bmpMap.DeleteObject();
    m_bmpBackNtpOff.LoadBitmap(m_bTabs ? kBmpBackNtpOff : kBmpBackOld);
    m_bmpBackNtpOn.LoadBitmap(m_bTabs ? kBmpBackNtpOn : kBmpBackOld);
    m_bmpBackCity.LoadBitmap(m_bTabs ? kBmpBackCity : kBmpBackOld);
    m_bmpMap.LoadBitmap(kBmpMap);
    for (int c = 1; c <= CITY_COUNT; ++c)
    {
        m_bmpMark[c].DeleteObject();
        m_bmpMark[c].LoadBitmap(kBmpMap + UINT(c));
    }
    BuildTables();
    // Created without WS_VISIBLE, so it stays hidden until SetUpServerField meets kind 2. It has
    // to exist before LayoutCityView, which hides it for older records.
    m_ipServer.Create(0, CRect(kAddressLeft, 74, 402, 93), this, ID_SERVER_IP);
    if (m_bTabs)
        LayoutNtpTab();
    LayoutCityView();
    m_nCity = CityByte();
    m_bFilling = TRUE;
    SetFieldText(Text(790), m_cities.At(m_nCity));
    m_bFilling = FALSE;
}

void CSysNtpPage::LayoutNtpTab()
{
    for (int t = 0; t < 2; ++t)
        StyleTextButton(Tab(t), kBmpWideTab[t], CRect(2 + 200 * t, 0, 202 + 200 * t, 24), LoadText(kStrTabs[t]), 0,
                        TRUE, SETUP_BUTTON_COLORS);
    const struct
    {
        int id;
        int y;
        CString text;
    } labels[] = {{792, 31, "NTP"}, {793, 54, LoadText(kStrKindRow)}, {794, 77, LoadText(kStrServerRow)}};
    for (const auto& label : labels)
    {
        const CRect rc(kCaptionLeft, label.y, kAddressLeft, label.y + 14);
        StyleCaption(Text(label.id), rc, label.text);
        Text(label.id).SetBitmap(0, SETUP_BMP_VALUE_FIELD);
        Text(label.id).MoveWindow(&rc);
    }
    StyleValueField(Text(795), CRect(170, 31, 350, 45));
    StyleValueField(Text(796), CRect(170, 54, 350, 68));
    if (m_editServer.m_hWnd != nullptr)
    {
        m_editServer.MoveWindow(170, 75, 190, 14);
        m_editServer.SetTextColor(SETUP_VALUE_COLOR);
        m_editServer.LimitText(kServerBytes);
    }
}

void CSysNtpPage::LayoutCityView()
{
    // Without the tab strip the view sits 23 pixels higher: the field moves from 31 to 8, and
    // MapRect lifts the map from 96 to 73 to match.
    const int y = m_bTabs ? 31 : 8;
    StyleValueField(Text(790), CRect(50, y, 350, y + 14));
    CSkinStatic& clock = Text(791);
    StyleCaption(clock, CRect(50, y + 23, 350, y + 37), CString(), SETUP_VALUE_COLOR);
    clock.SetBitmap(0, SETUP_BMP_VALUE_FIELD);
    clock.MoveWindow(50, y + 23, 300, 14);
    // Older records have no NTP tab. ShowTab, which could bring these controls back, returns at
    // once for them.
    if (!m_bTabs)
    {
        for (int id : {792, 793, 794, 795, 796})
            ShowControl(Text(id), FALSE);
        ShowControl(Tab(0), FALSE);
        ShowControl(Tab(1), FALSE);
        ShowControl(m_editServer, FALSE);
        ShowControl(m_ipServer, FALSE);
    }
}

void CSysNtpPage::OnPageOpened()
{
    if (m_bTabs)
        ShowTab(TAB_NTP);
    else
        m_nTab = TAB_CITY;
    // ChooseCity shows the city and asks for the time but leaves the record alone. With tabs this
    // runs even while the NTP tab is in front, so the clock may already be going when the city tab
    // is opened.
    ChooseCity(m_nCity);
    // The same timer advances the clock and lets OnTimer notice a query that has timed out.
    SetTimer(TIMER_CITY_CLOCK, 200, nullptr);
}

// ---- views ----------------------------------------------------------------------------------------------

void CSysNtpPage::ShowTab(int nTab)
{
    if (!m_bTabs)
        return;
    // OnListResult judges a choice by the tab in front when it arrives, so a list left open from
    // the other tab would have its choice dropped.
    if (m_pFrame)
        m_pFrame->ClosePopups();
    // A request for the city view while the mode is 0 ends on the NTP tab, in step with the
    // disabled tab button.
    m_nTab = nTab == TAB_CITY && Rec().m_byNtpMode != 0 ? TAB_CITY : TAB_NTP;
    Tab(1).Enable(Rec().m_byNtpMode != 0);
    Tab(0).SetState(m_nTab == TAB_NTP ? SKIN_SELECTED : SKIN_NORMAL);
    Tab(1).SetState(m_nTab == TAB_CITY ? SKIN_SELECTED : SKIN_NORMAL);
    const BOOL bCity = m_nTab == TAB_CITY;
    ShowControl(Text(790), bCity);
    ShowControl(Text(791), bCity);
    ShowControl(Text(792), !bCity);
    if (bCity)
    {
        for (int id : {793, 794, 795, 796})
            ShowControl(Text(id), FALSE);
        ShowControl(m_editServer, FALSE);
        ShowControl(m_ipServer, FALSE);
        // OnTimer doesn't write field 791 while the NTP tab is in front, so its text may be old by
        // now.
        ShowClock();
    }
    else
    {
        ShowModeRows();
    }
    Invalidate();
}

void CSysNtpPage::ShowModeRows()
{
    const BYTE byMode = Rec().m_byNtpMode;
    SetFieldText(Text(795), ModeName(byMode));
    ShowControl(Text(795), TRUE);
    const BOOL bOn = byMode != 0;
    if (bOn)
    {
        SetFieldText(Text(796), m_kinds.At(Rec().m_byNtpServerKind));
        SetUpServerField();
    }
    else
    {
        ShowControl(m_editServer, FALSE);
        ShowControl(m_ipServer, FALSE);
    }
    // Field 795 stays visible in mode 0, so that synchronisation can be switched on again.
    for (int id : {793, 794, 796})
        ShowControl(Text(id), bOn);
}

void CSysNtpPage::SetUpServerField()
{
    const BYTE byKind = Rec().m_byNtpServerKind;
    // SetWindowText raises EN_CHANGE while it runs, and OnServerNameChange would store that text
    // as if the user had typed it.
    m_bFilling = TRUE;
    if (byKind == 2)
    {
        ShowControl(m_editServer, FALSE);
        const BYTE* ip = Rec().m_byNtpServerIp;
        m_ipServer.SetAddress(ip[0], ip[1], ip[2], ip[3]);
        ShowControl(m_ipServer, TRUE);
        m_ipServer.SetFieldFocus(0);
    }
    else if (m_editServer.m_hWnd != nullptr)
    {
        ShowControl(m_ipServer, FALSE);
        // A stored kind above 2 leaves this text empty and the edit read-only.
        CString strText;
        if (byKind == 0)
            strText = SetupFieldText(Rec().m_szNtpDefaultServer, kServerBytes);
        else if (byKind == 1)
            strText = SetupFieldText(Rec().m_szNtpServer, kServerBytes);
        m_editServer.SetWindowText(strText);
        // Only a server of the user's own is typed. The recorder's default server is shown read-only rather than
        // disabled: a disabled edit greys its text below a readable contrast on the white field.
        m_editServer.EnableWindow(TRUE);
        m_editServer.SetReadOnly(byKind != 1);
        ShowControl(m_editServer, TRUE);
        if (byKind == 1)
            m_editServer.SetFocus();
    }
    m_bFilling = FALSE;
}

// ---- clicks and choices ---------------------------------------------------------------------------------

void CSysNtpPage::OnTextClick(int nId)
{
    if (nId == 790 && (!m_bTabs || m_nTab == TAB_CITY))
    {
        // City 24 is not offered; a record that holds it still shows it.
        std::vector<CString> items(m_cities.Items().begin(), m_cities.Items().begin() + CITY_COUNT);
        OpenListFor(Text(790), 0, items, 350);
    }
    else if (nId == 795 && m_bTabs && m_nTab == TAB_NTP)
    {
        OpenListFor(Text(795), 1, m_modes.Items(), m_bSntp ? 200 : 100);
    }
    else if (nId == 796 && m_bTabs && m_nTab == TAB_NTP)
    {
        std::vector<CString> items = m_kinds.Items();
        // Dropping kind 0 shifts the rest: index 0 now means kind 1, which OnListResult undoes by
        // adding 1.
        if (m_bSntp && Rec().m_byNtpMode == 2)
            items.erase(items.begin()); // SNTP needs a server of its own
        OpenListFor(Text(796), 2, items, 130);
    }
}

void CSysNtpPage::OnListResult(int nCode, int nIndex)
{
    SetupRecord& r = Rec();
    if (m_bTabs && m_nTab == TAB_NTP)
    {
        if (nCode == 1 && nIndex >= 0 && nIndex < m_modes.Count())
        {
            r.m_byNtpMode = BYTE(nIndex);
            // A record still on the default server moves to kind 2, the address; kinds 1 and 2 are
            // kept. This must precede ShowModeRows, which displays the kind.
            if (m_bSntp && nIndex == 2 && r.m_byNtpServerKind == 0)
                r.m_byNtpServerKind = 2;
            Tab(1).Enable(nIndex != 0);
            ShowModeRows();
        }
        else if (nCode == 2 && nIndex >= 0)
        {
            // Turns the list index back into a kind. In mode 1 the two are equal; in mode 2 index
            // 0 is kind 1 and index 1 is kind 2. In SNTP-capable records another mode leaves -1,
            // and the choice is dropped.
            int nKind = -1;
            if (!m_bSntp)
                nKind = nIndex;
            else if (r.m_byNtpMode == 1)
                nKind = nIndex;
            else if (r.m_byNtpMode == 2)
                nKind = nIndex + 1;
            if (nKind < 0 || nKind >= m_kinds.Count())
                return;
            r.m_byNtpServerKind = BYTE(nKind);
            SetFieldText(Text(796), m_kinds.At(nKind));
            SetUpServerField();
        }
        Invalidate();
        return;
    }
    if (nCode == 0 && nIndex >= 0 && nIndex < CITY_COUNT)
    {
        // The city is written here and not in ChooseCity, which also runs when the page opens.
        // Index 0 is stored too and ends with an empty clock.
        CityByte() = BYTE(nIndex);
        ChooseCity(nIndex);
        Invalidate();
    }
}

void CSysNtpPage::ChooseCity(int nCity)
{
    m_nCity = nCity;
    SetFieldText(Text(790), m_cities.At(nCity));
    // Giving up the old query raises the number, so the new query carries one that no earlier
    // answer can match.
    StopQuery();
    m_bClockRunning = FALSE;
    SetFieldText(Text(791), CString());
    if (nCity <= 0 || m_hWnd == nullptr)
        return;
    m_bQueryPending = TRUE;
    m_nQueryStartMs = GetTickCount64();
    StartTimeQuery(m_hWnd, WM_TIME_SERVER_ANSWER, m_nQuerySeq, GetTimeServerConfig());
}

// ---- edits ----------------------------------------------------------------------------------------------

void CSysNtpPage::OnServerNameChange()
{
    // Typing counts for kind 1 alone; the default server's name shown for kind 0 must not end up
    // in the user's own name.
    if (m_bFilling || Rec().m_byNtpServerKind != 1 || m_editServer.m_hWnd == nullptr)
        return;
    CString strText;
    m_editServer.GetWindowText(strText);
    StoreFieldText(Rec().m_szNtpServer, kServerBytes, strText);
}

void CSysNtpPage::OnServerIpChange(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    BYTE* ip = Rec().m_byNtpServerIp;
    m_ipServer.GetAddress(ip[0], ip[1], ip[2], ip[3]);
    *pResult = 0;
}

// ---- the clock ------------------------------------------------------------------------------------------

void CSysNtpPage::StopQuery()
{
    ++m_nQuerySeq; // an answer of the query given up is ignored
    m_bQueryPending = FALSE;
}

LRESULT CSysNtpPage::OnTimeServerAnswer(WPARAM wParam, LPARAM lParam)
{
    if (!m_bQueryPending || wParam != m_nQuerySeq)
        return 0; // a query given up, or one of an earlier city
    m_bQueryPending = FALSE;
    m_nLastAnswer = int64_t(lParam);
    // A negative value is a failure code and brings in the PC's clock; 0 or more is taken as UTC
    // seconds.
    StartClockFrom(m_nLastAnswer >= 0 ? m_nLastAnswer : int64_t(std::time(nullptr)));
    return 0;
}

void CSysNtpPage::StartClockFrom(int64_t tUtc)
{
    const std::vector<DstPreset> presets = PresetsOf(Connection());
    const int64_t t = CityTimeFromUtc(tUtc, m_nCity, Rec(), presets.data(), int(presets.size()));
    // A city time of 0 or less counts as none: the clock stops and its field is emptied.
    m_bClockRunning = t > 0;
    if (!m_bClockRunning)
    {
        SetFieldText(Text(791), CString());
        return;
    }
    m_tBase = m_tNow = t;
    m_nBaseTick = GetTickCount64() / 1000;
    m_nShownSeconds = 0;
    SetFieldText(Text(791), FormatCityTime(m_tNow, Rec().m_byDateFormat));
}

void CSysNtpPage::ShowClock()
{
    if (m_bClockRunning)
        SetFieldText(Text(791), FormatCityTime(m_tNow, Rec().m_byDateFormat));
}

void CSysNtpPage::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_CITY_CLOCK)
        return;
    if (m_bQueryPending && GetTickCount64() - m_nQueryStartMs >= TIME_QUERY_TIMEOUT_MS)
    {
        // The server kept silent (or its name did not resolve) within the time-out: the PC's clock stands in.
        StopQuery();
        m_nLastAnswer = TIME_QUERY_NO_CONNECT;
        StartClockFrom(int64_t(std::time(nullptr)));
    }
    if (!m_bClockRunning)
        return;
    // Time is counted from the base instead of adding 1 per tick, so late or merged WM_TIMER
    // messages lose nothing: a base tick of 500 and a present one of 503 give 3, and m_tNow
    // becomes m_tBase + 3. Ticks within a second already handled stop at the next test.
    const ULONGLONG nElapsed = GetTickCount64() / 1000 - m_nBaseTick;
    if (nElapsed <= m_nShownSeconds)
        return;
    m_tNow = m_tBase + int64_t(nElapsed);
    m_nShownSeconds = nElapsed;
    if (!m_bTabs || m_nTab == TAB_CITY)
        SetFieldText(Text(791), FormatCityTime(m_tNow, Rec().m_byDateFormat));
}

void CSysNtpPage::OnClose()
{
    KillTimer(TIMER_CITY_CLOCK);
    // Closing doesn't wait for a running query; raising its number makes a late answer fail the
    // test in OnTimeServerAnswer.
    StopQuery();
    DestroyWindow();
}

// ---- painting -------------------------------------------------------------------------------------------

CRect CSysNtpPage::MapRect() const
{
    const int top = m_bTabs ? 96 : 73;
    return CRect(26, top, 26 + kMapWidth, top + kMapHeight);
}

CRect CSysNtpPage::CityMarkRect(int nCity) const
{
    // Marks stand along the map by the city's offset from UTC (-12 h at the left, +12 h at the right).
    const CRect map = MapRect();
    // Shifts the offset to start at 0 and spreads a day's 1440 minutes over 336 pixels, the map's
    // width less the mark's, so a mark at +12 h still ends at the map's right edge. UTC gives 720
    // and left + 168; +9 h gives 1260 and left + 294.
    const int minutes = CityOffsetSeconds(nCity) / 60 + 12 * 60;
    const int x = map.left + minutes * (kMapWidth - kMarkSize) / (24 * 60);
    const int y = map.top + kMapHeight / 2 - kMarkSize / 2;
    return CRect(x, y, x + kMarkSize, y + kMarkSize);
}

BOOL CSysNtpPage::OnEraseBkgnd(CDC* pDC)
{
    const BOOL bCity = !m_bTabs || m_nTab == TAB_CITY;
    // The background follows the tab and the stored mode, which is why ShowTab and OnListResult
    // call Invalidate after changing them.
    CBitmap& back = bCity ? m_bmpBackCity : (Rec().m_byNtpMode == 0 ? m_bmpBackNtpOff : m_bmpBackNtpOn);
    DrawBitmap(pDC, Handle(back), m_rcBack, TRUE, 0);
    if (bCity)
    {
        DrawBitmap(pDC, Handle(m_bmpMap), MapRect(), TRUE, 0);
        // City 0 has no mark, and the upper bound keeps a larger stored byte from indexing past
        // the marks.
        if (m_nCity >= 1 && m_nCity <= CITY_COUNT)
            DrawBitmap(pDC, Handle(m_bmpMark[m_nCity]), CityMarkRect(m_nCity), TRUE, 0);
    }
    return TRUE;
}
