// The Event menu's mail pages: the mail settings with the test mail, the mail times of the mail mode, mail
// on events and the pictures attached per channel.
//
// CEventMailPage edits the mail block (+3512, 516 bytes): four texts in upper-case edits (typed and pasted
// text pass the same filter; at most 120 bytes can be typed, a longer stored text is shown whole) and the
// mail mode (list popup). Opening the page writes nothing: a text is stored, as the edit holds it and within
// its 128-byte field, only when the user changes it. "Change" (record 3.19 or later) opens the mail time page
// with the mode stored at that moment. "Send Test Mail" hands the block as it stands to the owner
// (CSetupOwner::SendTestMail), only while logged in; the mail texts are never logged or traced.
//
// CEventMailTimePage shows the times of its mode: mode 0 times 1 and 2, mode 1 time 3, mode 2 and above the
// day and time 4. A mouse move over the page closes an open popup (a time popup hands its values back as it
// closes). A day outside the week shows blank.
//
// CEventMailNotifyPage: mail Yes / No per event kind (rows by format version as on the notify page: kind 5
// from 2.7, kind 3 from 3.11); "Attach Image" leads to CEventMailAttachPage: On / Off per channel with the
// group rule, "Prev" back.
//
// Control ids: mail page edits 530..533 (534..537 hidden twins), captions 790..794, mode field 795, Change
// 480, Send Test Mail 482; time page captions 790, 791, time fields 792 (time 1), 793 (time 2), 794 (time 3),
// 796 (time 4), day field 795, Prev 482; notify page captions 790..795, first buttons 550..555, second
// 570..575 (rows 0..5 = kinds 0, 1, 2, 4, 5, 3), Attach Image 482; attach page: the per-channel row ids of
// the page base, All Check 480, Return All 481, Prev 482.
#pragma once

#include "EventCommon.h"
#include "SkinEdit.h"

class CDvrConnection;

constexpr int MAIL_TEXTS = 4;
constexpr int MAIL_TEXT_LIMIT = 120; // bytes the user can type into a mail text

// SEND_TEST_MAIL_REQ with the mail block as it stands (nLength bytes, 516): nothing while the connection is
// missing or not logged in. What the main window's SendTestMail does.
void SendTestMailRequest(CDvrConnection* pConn, const BYTE* pMailBlock, DWORD nLength);

// Stores a mail text into its 128-byte field: at most 127 bytes (never half a character) and a terminating
// zero; the bytes behind the terminator stay.
void StoreMailText(char (&field)[128], const CString& strText);

class CEventMailPage : public CSetupPage // mail texts, mode and test mail
{
public:
    enum
    {
        IDD = 185
    };
    static constexpr int ID_EDIT = 530;
    static constexpr int ID_MODE_FIELD = 795;
    explicit CEventMailPage(CWnd* pParent = nullptr);

    void OnListResult(int nCode, int nIndex) override;

    CIdEdit m_editMail[MAIL_TEXTS];     // 530..533, upper case
    CIdEditEx m_editMailEx[MAIL_TEXTS]; // 534..537, always hidden
    CSetupItems m_modes;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitControls() override;
    void OnTextClick(int nId) override;
    void OnBottomButton(int nId) override;
    afx_msg void OnMailTextChange(UINT nId);
    afx_msg void OnEditFocus(UINT nId);
    void LoadItemTexts();
    void LayOutEdits();
    void FillEdits();
    void OnModeField();
    void OnSendTestMail();

    BOOL m_bFilling = FALSE; // the page is putting the stored texts into the edits: nothing is written

    DECLARE_MESSAGE_MAP()
};

class CEventMailTimePage : public CSetupPage // mail times per mode (record 3.19 or later)
{
public:
    enum
    {
        IDD = 1003
    };
    static constexpr int CODE_TIME1 = 3;
    static constexpr int CODE_TIME2 = 4;
    static constexpr int CODE_TIME3 = 5;
    static constexpr int CODE_DAY = 6;
    static constexpr int CODE_TIME4 = 7;
    explicit CEventMailTimePage(CWnd* pParent = nullptr);
    // nMode: the mail page's mail mode when "Change" was pressed.
    BOOL Create(CRemoteSetupDlg* pFrame, int nMode)
    {
        m_nMode = nMode;
        return CSetupPage::Create(pFrame);
    }

    void OnListResult(int nCode, int nIndex) override;
    void OnTimeResult(int nCode, int nHour, int nMinute, int nSecond) override;

    int m_nMode = 0;
    CSetupItems m_days;

protected:
    void InitControls() override;
    void OnTextClick(int nId) override;
    void OnBottomButton(int nId) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    void OnTimeField(int nCode);
    void OnDayField();
    // The three bytes of a time code's time (null for another code).
    BYTE* TimeBytes(int nCode) const;
    static CString TimeText(const BYTE* pTime);

    CBitmap m_bmpStrip[2];

    DECLARE_MESSAGE_MAP()
};

class CEventMailNotifyPage : public CSetupPage // mail yes/no per event kind
{
public:
    enum
    {
        IDD = 186
    };
    static constexpr int BUTTON_ROWS = 6;
    explicit CEventMailNotifyPage(CWnd* pParent = nullptr);

    BOOL m_bKind5Row = FALSE; // record 2.7 or later
    BOOL m_bKind3Row = FALSE; // record 3.11 or later

protected:
    void InitControls() override;
    void OnRowOn(int nRow) override { OnYes(nRow); }
    void OnRowOff(int nRow) override { OnNo(nRow); }
    void OnBottomButton(int nId) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    void OnYes(int nRow);
    void OnNo(int nRow);
    BYTE* RowByte(int nRow) const;

    CBitmap m_bmpStrip;

    DECLARE_MESSAGE_MAP()
};

class CEventMailAttachPage : public CSetupPage // image attached per channel
{
public:
    enum
    {
        IDD = 1004
    };
    explicit CEventMailAttachPage(CWnd* pParent = nullptr);

protected:
    void InitControls() override;
    void OnRowOn(int nRow) override { OnAttach(nRow, TRUE); }
    void OnRowOff(int nRow) override { OnAttach(nRow, FALSE); }
    void OnBottomButton(int nId) override;
    void OnAttach(int nChannel, BOOL bOn);
};
