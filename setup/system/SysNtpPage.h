// The NTP page: the recorder's time synchronisation (mode, kind of server, server name or IPv4 address) and
// its time-zone city, with a running clock of that city.
//
// Records of 2.1 and later show two tabs, 470 NTP and 471 City (471 enabled only while the mode is not 0);
// older records show the city view alone. NTP tab: labels 792 ("NTP"), 793, 794; value fields 795 (mode,
// list code 1) and 796 (server kind, list code 2); the server name edit 530 (kind 0: the recorder's default
// server, read only; kind 1: the name, written on each typed change, cut to 31 bytes) or the address control
// 990 (kind 2). City view: field 790 (city list, code 0) and the clock 791; the map with the chosen city's
// mark.
//
// The clock asks a time server (SysTimeQuery.h) on a thread of its own when the page opens and whenever a
// city is chosen; field 791 stays empty until the answer comes, and at the latest after the query's time-out
// the PC's clock stands in for a server that fails or keeps silent. The city's offset and the record's DST
// rule are added (SysCityClock.h); timer TIMER_CITY_CLOCK (200 ms) advances the text each second. The clock
// writes nothing to the record. Opening the page writes nothing: a field changes only when the user edits it.
#pragma once

#include "SetupPage.h"

#include "SkinEdit.h"
#include "afxipaddr.h"

#include <cstdint>

class CSysIpAddressCtrl : public CIPAddressCtrl
{
public:
    ~CSysIpAddressCtrl() override;
};

class CSysNtpPage : public CSetupPage
{
public:
    enum
    {
        IDD = 982
    };
    static constexpr int ID_SERVER_NAME = 530;
    static constexpr int ID_SERVER_IP = 990;
    static constexpr int TAB_NTP = 0;
    static constexpr int TAB_CITY = 1;
    explicit CSysNtpPage(CWnd* pParent = nullptr);

    void OnListResult(int nCode, int nIndex) override;
    void ShowTab(int nTab);
    // The city view's field and the clock: shows the city and asks the time server again.
    void ChooseCity(int nCity);

    BOOL m_bTabs = FALSE; // record 2.1 or later
    BOOL m_bSntp = FALSE; // record 3.5 or later
    int m_nTab = TAB_CITY;
    int m_nCity = 0;
    CSetupItems m_cities;
    CSetupItems m_modes;
    CSetupItems m_kinds;
    CIdEdit m_editServer;
    CSysIpAddressCtrl m_ipServer;

    // The clock: the city time at the base tick, the time shown, the tick counts in whole seconds.
    int64_t m_tBase = 0;
    int64_t m_tNow = 0;
    ULONGLONG m_nBaseTick = 0;
    ULONGLONG m_nShownSeconds = 0;
    BOOL m_bClockRunning = FALSE;
    // The query waited for: its number (answers of older ones are ignored) and when it started (ms).
    WPARAM m_nQuerySeq = 0;
    BOOL m_bQueryPending = FALSE;
    ULONGLONG m_nQueryStartMs = 0;
    // The last answer: seconds since 1970, or a failure code below 0 (the PC's clock then stood in).
    int64_t m_nLastAnswer = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitControls() override;
    void OnPageOpened() override;
    void OnTab(int n) override { ShowTab(n); }
    void OnTextClick(int nId) override;
    BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg void OnServerNameChange();
    afx_msg void OnServerIpChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnTimeServerAnswer(WPARAM wParam, LPARAM lParam);

    void BuildTables();
    void LayoutNtpTab();
    void LayoutCityView();
    // The mode rows for the stored mode (and the kind rows when it is not 0).
    void ShowModeRows();
    // The server name edit or the address control for the stored kind.
    void SetUpServerField();
    CString ModeName(int nMode) const;
    BYTE& CityByte() const;
    CRect MapRect() const;
    CRect CityMarkRect(int nCity) const;
    // Starts the clock from a time since 1970 (UTC).
    void StartClockFrom(int64_t tUtc);
    void StopQuery();
    void ShowClock();

    CBitmap m_bmpBackNtpOff;
    CBitmap m_bmpBackNtpOn;
    CBitmap m_bmpBackCity;
    CBitmap m_bmpMap;
    CBitmap m_bmpMark[25];
    BOOL m_bFilling = FALSE;
    DECLARE_MESSAGE_MAP()
};
