// The record-type pages of the Rec menu: one skeleton (CRecTypePage) for the recording settings of record
// types 0, 1, 2, 4 and 5 per channel: resolution (a list popup), frame rate (a slider 0..30; type 5: an
// on/off switch instead), audio (On/Off for channels 1 to 4) and, for types 1, 2, 4 and 5, a fourth tab
// (alarm presets, sensitivity, sensitivity, days). Every change lands in the record at once; nothing is
// refused.
//
//   type 0  CRecProfilePage  IDD 163   four profiles (Prev 484 / Next 485), record +10288
//   type 1  CRecAlarmPage    IDD 1062  tab 473 opens the alarm preset page, 482 More (record 3.2 or later)
//   type 2  CRecMotionPage   IDD 165   tab 473 sensitivity, 482 Region (the motion area page)
//   type 4  CRecType4Page    IDD 167   tab 473 sensitivity
//   type 5  CRecType5Page    IDD 168   tab 471 on/off switch, tab 473 days
//
// Control ids: tabs 470 Resolution, 471 Rate (type 5: On), 472 Audio, 473 fourth tab; 480 All Check,
// 481 Return All, 482 More / Region, 483 Copy Cam; row k (channel k + 1): check box 490 + k, slider 510 + k,
// caption 790 + k, rate / sensitivity label 806 + k, resolution field 822 + k, On 550 + k, Off 570 + k.
//
// Opening or showing a tab changes the record on purpose in these cases (and only these):
//   * the Rate tab writes rate 0 for every shown channel whose camera is off (m_byCamEnable 0);
//   * the Audio tab writes audio 0 for every shown channel whose rate (type 5: switch) is 0;
//   * the On tab of type 5 writes switch 0 for every shown channel whose camera is off.
#pragma once

#include "SetupPage.h"

class CRecTypePage : public CSetupPage
{
    DECLARE_MESSAGE_MAP()

public:
    enum FourthTab
    {
        TAB4_NONE,
        TAB4_PRESET,
        TAB4_SENSITIVITY,
        TAB4_DAYS,
    };
    enum RecTab
    {
        TAB_RESOLUTION = 0,
        TAB_RATE = 1, // record type 5: the on/off switch
        TAB_AUDIO = 2,
        TAB_FOURTH = 3,
    };

    CRecTypePage(UINT nIDTemplate, int nRecType, FourthTab eFourth);
    ~CRecTypePage() override;

    void ShowResolutionTab();
    void ShowRateTab();
    void ShowAudioTab();
    void ShowSensitivityTab();
    void ShowOnTab();
    void ShowDaysTab();
    void FillResolutionNames();
    // The text of a resolution index for a row: the page's name table, or the three names of the row's camera
    // type while the recorder reports camera types; blank for an index outside the table.
    CString ResolutionName(int nRow, int nIndex) const;
    void OnValueClick(int nRow);
    void OnListResult(int nCode, int nIndex) override;
    // Copy Cam (483): the copy camera page for this record type (it closes this page).
    virtual void OnCopyCam();

    int m_nRecType;
    FourthTab m_eFourth;
    int m_nAudioRows = 4;
    int m_nTab = TAB_RESOLUTION;
    char m_szResTable[6][30] = {};

    // The record's arrays of the page's record type (16 entries each).
    virtual BYTE* Resolutions();
    virtual BYTE* Rates(); // record type 5: the on/off switch
    virtual BYTE* Audio();
    virtual BYTE* Sensitivity() { return nullptr; }

protected:
    void InitControls() override;
    void OnPageOpened() override;
    void OnTab(int n) override;
    void OnBottomButton(int nId) override;
    void OnRowOn(int nRow) override;
    void OnRowOff(int nRow) override;
    void OnSliderDrag(int nRow, int nPos) override;
    void OnTextClick(int nId) override;
    void OnAllCheck() override;

    // The page's own parts of the layout and of the opening.
    virtual void InitPageControls() {}
    virtual int FirstTab() const;
    // Whether a drag of a rate slider is taken on the tab shown.
    virtual bool TakesRateDrag() const { return true; }
    // Button 482 (More of the alarm page, Region of the motion page).
    virtual void OnMore() {}
    void ShowTab(int nTab);

    // Tab states and m_nTab (step 1 of every tab); rows unchecked and enabled (step 2).
    void MarkTab(int nTab);
    void ResetRows();
    void ShowRowParts(int nRow, bool bCheck, bool bField, bool bSlider, bool bOnOff);
    void SetRateLabel(int nRow, int nRate);
    void SetSensitivityLabel(int nRow, int nLevel);
    void RateDrag(int nRow, int nValue);
    void SensitivityDrag(int nRow, int nPos);
    void DaysDrag(int nPos);
    void SetAudioField(int nRow, BOOL bOn);
    BOOL CameraOff(int nRow) const;
    static int RowTop(int nRow) { return 26 + kRowPitch * nRow; }
};

class CRecProfilePage : public CRecTypePage
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 163
    };
    CRecProfilePage(CWnd* pParent, int nProfile);

    BYTE* Resolutions() override;
    BYTE* Rates() override;
    BYTE* Audio() override;
    void OnPrevProfile();
    void OnNextProfile();
    void OnCopyCam() override;

    int m_nProfile;

protected:
    void InitPageControls() override;
    void OnBottomButton(int nId) override;
    void ShowProfileCaption();
};

class CRecAlarmPage : public CRecTypePage
{
public:
    enum
    {
        IDD = 1062
    };
    CRecAlarmPage(CWnd* pParent, int nStartTab);

    int m_nStartTab;

    // Tab 473: the alarm preset page (it closes this page).
    void OnPresetTab();

protected:
    void InitPageControls() override;
    int FirstTab() const override;
    void OnTab(int n) override;
    void OnMore() override;
};

class CRecMotionPage : public CRecTypePage
{
public:
    enum
    {
        IDD = 165
    };
    explicit CRecMotionPage(CWnd* pParent = nullptr);
    BYTE* Sensitivity() override;
    // Button 482: the motion area page (it closes this page).
    void OnRegion();

protected:
    void InitPageControls() override;
    int FirstTab() const override;
    bool TakesRateDrag() const override;
    void OnMore() override;
};

class CRecType4Page : public CRecTypePage
{
public:
    enum
    {
        IDD = 167
    };
    explicit CRecType4Page(CWnd* pParent = nullptr);
    BYTE* Sensitivity() override;

protected:
    int FirstTab() const override;
    bool TakesRateDrag() const override;
};

class CRecType5Page : public CRecTypePage
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 168
    };
    explicit CRecType5Page(CWnd* pParent = nullptr);

protected:
    void InitPageControls() override;
    int FirstTab() const override;
    bool TakesRateDrag() const override { return false; }

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    CBitmap m_bmpDays; // the background while the Days tab shows
};
