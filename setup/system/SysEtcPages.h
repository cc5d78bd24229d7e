// Four small System pages, each editing a few bytes of the setup record in place:
//
//   auto delete  the days after which the recorder deletes recordings (0 never, 1 to 99): slider 510 and
//                its text 790.
//   smart        two on/off rows (On 550 / Off 570 for +4516, On 551 / Off 571 for +4518) and the value
//                0 to 99 between them (slider 510, text 793); captions 790, 791, 792.
//   ETC          a value of 1 to 60 minutes (field 791, number popup, code 2) and an on/off choice (field
//                793, list popup, code 4); captions 790, 792. A stored value outside 1..60 is shown held
//                to it and stays in the record until the user enters one.
//   sensor ETC   (the alarm record page's "More") two tabs, 470 Alarm Timer and 471 Key Switch: caption
//                790 and value field 791 hold the tab's mode (list, code 0); caption 792 and field 793 the
//                duration (number popup 1..999, code 0) or the key-switch input (list, code 1), shown only
//                while the mode is 1; 482 Prev back to the alarm record page. A stored mode outside its list
//                shows item 0 and stays until chosen. Leaving mode 1 of a tab puts
//                back the duration or input the record held when the page opened.
//
// Opening any of them writes nothing.
#pragma once

#include "SetupPage.h"

class CSysAutoDeletePage : public CSetupPage
{
public:
    enum
    {
        IDD = 178
    };
    explicit CSysAutoDeletePage(CWnd* pParent = nullptr);
    // "%d days", or the text of 0 (none).
    CString DaysText(int nDays) const;

protected:
    void InitControls() override;
    void OnSliderDrag(int nRow, int nPos) override;
};

class CSysSmartPage : public CSetupPage
{
public:
    enum
    {
        IDD = 999
    };
    explicit CSysSmartPage(CWnd* pParent = nullptr);
    CString ValueText(int nValue) const;

protected:
    void InitControls() override;
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnRowOn(int nRow) override;
    void OnRowOff(int nRow) override;
    void OnSliderDrag(int nRow, int nPos) override;
    void SetSwitch(int nRow, BYTE byValue);
    // The record byte of on/off row r (0: first row, 1: third row).
    BYTE& SwitchByte(int nRow) const;

    CBitmap m_bmpStrip;
    DECLARE_MESSAGE_MAP()
};

class CSysEtcPage : public CSetupPage
{
public:
    enum
    {
        IDD = 184
    };
    static constexpr int kCodeValue = 2;
    static constexpr int kCodeSwitch = 4;
    explicit CSysEtcPage(CWnd* pParent = nullptr);

    void OnNumberResult(int nCode, int nValue) override;
    void OnListResult(int nCode, int nIndex) override;
    CString ValueText(int nValue) const;

    CSetupItems m_switchItems;

protected:
    void InitControls() override;
    void OnTextClick(int nId) override;
    BOOL OnEraseBkgnd(CDC* pDC);

    CBitmap m_bmpFrame[3];
    DECLARE_MESSAGE_MAP()
};

class CSysSensorEtcPage : public CSetupPage
{
public:
    enum
    {
        IDD = 1061
    };
    static constexpr int ID_PREV = 482;
    explicit CSysSensorEtcPage(CWnd* pParent = nullptr);

    void ShowTab(int nTab);
    void OnListResult(int nCode, int nIndex) override;
    void OnNumberResult(int nCode, int nValue) override;
    // The number of alarm inputs the key switch can use.
    int InputCount() const;

    int m_nTab = 0;
    DWORD m_dwSavedTimer = 0;
    BYTE m_bySavedInput = 0;
    CSetupItems m_tabNames;
    CSetupItems m_timerModes;
    CSetupItems m_keyModes;

protected:
    void InitControls() override;
    void OnPageOpened() override;
    void OnTab(int n) override { ShowTab(n); }
    void OnTextClick(int nId) override;
    void OnBottomButton(int nId) override;
    BOOL OnEraseBkgnd(CDC* pDC);
    // Shows or hides the second row for the shown tab's mode.
    void ShowSecondRow();
    BOOL ModeIsOne() const;
    CString TimerText(DWORD dwSeconds) const;

    CBitmap m_bmpStrip;
    DECLARE_MESSAGE_MAP()
};
