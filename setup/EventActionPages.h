// The Event menu's action pages: what the recorder does with its relay outputs when events happen.
//
// CEventActionPage lists the six event kinds (each leads to its action table: the matrix page with four
// outputs, the channel page with one) and three rows of the outputs themselves: the durations and the
// modes (both on CEventActionEtcPage) and the one output chosen directly (+5420). The recorder's relay type
// (read when a page opens; 0 without a connection) decides how many outputs there are: type 2 has output 1
// only.
//
// Control ids: action page captions 790 + 2r and value fields 791 + 2r (rows r = 0..8: kinds 0..5,
// durations, output, modes); etc page title 790, caption 791 + 2k and field 792 + 2k of output k + 1, Prev
// 482; matrix page channel captions 790..805, output headers 806..809, title 810, toggles 610 + 24g + i
// (output g + 1, channel i), Prev 482; channel page captions 790..805, fields 806..821, header 822, title 823,
// Prev 482.
//
// A stored output, mode or kind outside its table shows blank and stays as received until the user
// chooses; a stored duration is shown as its number. The action bytes keep every bit a page does not
// edit (bits 4..7 always, bits 1..3 on the channel page).
#pragma once

#include "EventCommon.h"

class CEventActionPage : public CSetupPage // event rows and relay outputs
{
public:
    enum
    {
        IDD = 188
    };
    static constexpr int CODE_OUTPUT = 16;
    explicit CEventActionPage(CWnd* pParent = nullptr);

    void OnListResult(int nCode, int nIndex) override;

    DWORD m_nRelayType = 0;
    CSetupItems m_outputs;   // no output, relay 1..4
    CSetupItems m_oneOutput; // Off, On (one output)

protected:
    void InitControls() override;
    void OnTextClick(int nId) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    void LoadItemTexts();
    void OnActionRow(int nRow);
    void OnOutputField();
    BOOL OneOutput() const { return m_nRelayType == EVENT_RELAY_TYPE_ONE_OUTPUT; }
    const CSetupItems& OutputItems() const { return OneOutput() ? m_oneOutput : m_outputs; }
    CString OutputText(int nValue) const;

    CBitmap m_bmpStrip;

    DECLARE_MESSAGE_MAP()
};

class CEventActionEtcPage : public CSetupPage // relay durations and modes
{
public:
    enum
    {
        IDD = 10030
    };
    static constexpr int MODE_DURATION = 6;
    static constexpr int MODE_RELAY_MODE = 8;
    explicit CEventActionEtcPage(CWnd* pParent = nullptr);
    // nMode: 6 (durations) or 8 (modes), the row of the action page that opened it.
    BOOL Create(CRemoteSetupDlg* pFrame, int nMode)
    {
        m_nMode = nMode;
        return CSetupPage::Create(pFrame);
    }

    void OnListResult(int nCode, int nIndex) override;

    int m_nMode = MODE_DURATION;
    DWORD m_nRelayType = 0;
    CSetupItems m_durations; // "5 sec" .. "240 sec"
    CSetupItems m_modes;     // Schedule, Off, On

protected:
    void InitControls() override;
    void OnTextClick(int nId) override;
    void OnBottomButton(int nId) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    void LoadItemTexts();
    void OnValueField(int nCode);
    CString ValueText(int nOutput) const;
    int OutputCount() const { return m_nRelayType == EVENT_RELAY_TYPE_ONE_OUTPUT ? 1 : EVENT_RELAYS; }

    CBitmap m_bmpStrip;
    CBitmap m_bmpTitle;

    DECLARE_MESSAGE_MAP()
};

class CEventActionMatrixPage : public CSetupPage // relay bits per channel of one event kind
{
public:
    enum
    {
        IDD = 10029
    };
    static constexpr int ID_TOGGLE = 610;
    static constexpr int TOGGLE_GROUP_STEP = 24;
    explicit CEventActionMatrixPage(CWnd* pParent = nullptr);
    // nMode: the event kind 0..5.
    BOOL Create(CRemoteSetupDlg* pFrame, int nMode)
    {
        m_nMode = nMode;
        return CSetupPage::Create(pFrame);
    }
    static int ToggleId(int nGroup, int nChannel) { return ID_TOGGLE + TOGGLE_GROUP_STEP * nGroup + nChannel; }

    int m_nMode = 0;
    CSkinCheckButton m_toggle[EVENT_RELAYS][SETUP_CHANNELS];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitControls() override;
    void OnBottomButton(int nId) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnToggleClicked(UINT nId);
    void OnToggle(int nGroup, int nChannel);
    BOOL WholeRecorderKind() const { return m_nMode == 4 || m_nMode == 5; }

    CBitmap m_bmpStrip;

    DECLARE_MESSAGE_MAP()
};

class CEventActionChannelPage : public CSetupPage // per-channel relay toggle of one event kind
{
public:
    enum
    {
        IDD = 10038
    };
    static constexpr int ID_FIELD = 806;
    explicit CEventActionChannelPage(CWnd* pParent = nullptr);
    BOOL Create(CRemoteSetupDlg* pFrame, int nMode)
    {
        m_nMode = nMode;
        return CSetupPage::Create(pFrame);
    }

    int m_nMode = 0;
    CSetupItems m_items; // Off, On

protected:
    void InitControls() override;
    void OnTextClick(int nId) override;
    void OnBottomButton(int nId) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    void LoadItemTexts();
    void OnChannelField(int nIndex);
    afx_msg void OnFieldDoubleClicked(UINT nId);
    BOOL WholeRecorderKind() const { return m_nMode == 4 || m_nMode == 5; }

    CBitmap m_bmpStrip;

    DECLARE_MESSAGE_MAP()
};
