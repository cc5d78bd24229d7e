// The record option page (the Rec menu's first page): watermark, overwrite, picture quality, the mode and
// the profile used while no alarm is active, and the recording times before and after an event. Seven rows
// of caption and value field; six choose from the list popup, the post-event time from the number popup
// (0..99). A value outside its list is shown clamped and stays in the record until the user chooses.
//
// Control ids: captions 790, 792, ..., 802; value fields 791, 793, ..., 803 (row k: 790 + 2k, 791 + 2k).
#pragma once

#include "SetupPage.h"

class CRecOptionPage : public CSetupPage
{
public:
    enum
    {
        IDD = 10040
    };
    explicit CRecOptionPage(CWnd* pParent = nullptr);

    void OnListResult(int nCode, int nIndex) override;
    void OnNumberResult(int nCode, int nValue) override;

    CSetupItems m_onOff;
    CSetupItems m_quality;
    CSetupItems m_nonAlarmMode;
    CSetupItems m_nonAlarmResFps;
    CSetupItems m_preEvent;
    CSetupListRows m_rows;

protected:
    void InitControls() override;
    void OnTextClick(int nId) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    void BuildTables();
    void BuildRows();
    CString PostEventText(int nValue) const;

    CBitmap m_bmpFrame[3];

    DECLARE_MESSAGE_MAP()
};
