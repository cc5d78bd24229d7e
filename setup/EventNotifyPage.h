// The Event menu's notify page: a Yes / No notification flag per event kind and one notification time.
//
// The rows the record's format version holds: kinds 0, 1, 2 and 4 always, the notification time from 2.5,
// kind 5 from 2.7, kind 3 from 3.11. From the top: kind 0, 1, 2, (3), 4, (5), (time). Rows the version
// lacks are hidden and their bytes never written. A flag other than 1 shows No; the time shows its stored
// seconds and takes one of the ten offered durations from the list popup. Yes and No close an open popup;
// a click on the background leaves it open.
//
// Control ids: captions 790..793 (kinds 0, 1, 2, 4), 797 (kind 5), 798 (kind 3); the time: caption 794,
// field 795, unit 796. Button row k (0..5 = kinds 0, 1, 2, 4, 5, 3): Yes 550 + k, No 570 + k.
#pragma once

#include "EventCommon.h"

class CEventNotifyPage : public CSetupPage // notify yes/no per event kind, duration
{
public:
    enum
    {
        IDD = 187
    };
    static constexpr int CODE_DURATION = 0;
    static constexpr int BUTTON_ROWS = 6;
    explicit CEventNotifyPage(CWnd* pParent = nullptr);

    void OnListResult(int nCode, int nIndex) override;

    BOOL m_bDurationRow = FALSE; // record 2.5 or later
    BOOL m_bKind5Row = FALSE;    // record 2.7 or later
    BOOL m_bKind3Row = FALSE;    // record 3.11 or later
    CSetupItems m_durations;     // "5" .. "240"

protected:
    void InitControls() override;
    void OnRowOn(int nRow) override { OnYes(nRow); }
    void OnRowOff(int nRow) override { OnNo(nRow); }
    void OnTextClick(int nId) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    void LoadItemTexts();
    void LayOutRows();
    void OnYes(int nRow);
    void OnNo(int nRow);
    void OnDurationField();
    // The record byte of button row k (null when the version lacks the row).
    BYTE* RowByte(int nRow) const;

    CBitmap m_bmpStrip;

    DECLARE_MESSAGE_MAP()
};
