// The alarm preset page: for each alarm input, four preset entries (camera, action, preset number 1..999)
// and the input's sensor type and mode. The cameras of one input stay distinct: choosing a camera that
// another entry holds gives that entry the chosen entry's old camera. Reached from the alarm record page's
// Preset tab; its own tabs 470..472 go back to that page on its Resolution, Rate or Audio tab.
//
// Control ids: tabs 470..473 (473 is this page), input buttons 550 + ch, entry captions 790..793, camera
// fields 794 + e, action fields 798 + e, sensor caption 802, sensor type 803, sensor mode 804, preset edits
// 530 + e.
#pragma once

#include "SetupPage.h"
#include "SkinEdit.h"

class CRecAlarmPresetExPage : public CSetupPage
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 1063
    };
    static constexpr int kFirstPresetEdit = 530;

    explicit CRecAlarmPresetExPage(CWnd* pParent = nullptr);

    void SelectInput(int nChannel);
    void OnValueClick(int nCode);
    void OnListResult(int nCode, int nIndex) override;
    // EN_KILLFOCUS of edit 530 + e: the typed number (0 or above 999 becomes 1) goes into the entry.
    void ClampPresetValue(int e);
    // The preset number of a typed text: unsigned, "not a number" 0; 0 and anything above 999 give 1.
    static int PresetOfText(const CString& strText);

    int m_nChannel = 0;
    CSetupItems m_cameras;
    CSetupItems m_actions;
    CSetupItems m_sensorTypes;
    CSetupItems m_sensorModes;
    CNumberEdit m_editPreset[SETUP_PRESET_ENTRIES];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitControls() override;
    void OnPageOpened() override;
    void OnTab(int n) override;
    void OnRowOn(int nRow) override; // the input buttons 550 + ch
    void OnTextClick(int nId) override;
    CString CameraText(int nCamera) const;
    CString ActionText(int nAction) const;

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPresetKillFocus(UINT nId);

    CBitmap m_bmpFrame[6];
};
