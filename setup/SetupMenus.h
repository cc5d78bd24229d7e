// The four menus of the setup frame: a column of captioned buttons at the frame's left, each opening one page
// through the frame's openers. A menu is its table of buttons: the base lays them out, marks the pressed one
// and calls its opener; opening a menu presses its first button, which opens the menu's first page.
//
// Control ids (for tests and scripted input): buttons 450 and up, in the tables of SetupMenus.cpp:
//   Display 450 colour, 451 covert, 452 camera names, 454 spot, 455 camera status
//   Rec     450 options, 451 profiles (record type 0), 452 alarm, 453 motion, 455 type 4, 456 type 5,
//           454 schedule (seventh place)
//   System  450 basic, 451 accounts, 453 auto delete, 454 PTZ setup, 455 PTZ controller, 456 DST, 457 NTP,
//           458 smart, 459 ETC
//   Event   450 mail, 451 mail on events, 452 notify, 453 event actions
#pragma once

#include "SkinButton.h"

#include "afxwin.h"

class CRemoteSetupDlg;

// One button of a menu: its id, its caption string and what it opens.
struct SetupMenuButton
{
    int nId;
    UINT nCaption;
    void (*pfnOpen)(CRemoteSetupDlg* pFrame);
};

class CRemoteMenuDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kMaxButtons = 10;
    static constexpr int kFirstButton = 450;

    CRemoteMenuDlg(UINT nIDTemplate, const SetupMenuButton* pButtons, int nButtons);
    ~CRemoteMenuDlg() override;

    // Stores the frame and creates the menu as a child of the frame.
    virtual BOOL Create(CRemoteSetupDlg* pFrame);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The handler of every button: marks it and opens its page.
    void PressButton(int nId);
    // The button with this id (null when the menu has none).
    CSkinTextButton* Button(int nId);

    CRemoteSetupDlg* m_pFrame = nullptr;
    const SetupMenuButton* m_pButtons;
    int m_nButtons;
    CSkinTextButton m_btn[kMaxButtons];
    CBitmap m_bmpBack;
    CRect m_rcBack{0, 0, 174, 430};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnClose();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnButtonClicked(UINT nId);
};

class CRemoteDisplayMenuDlg : public CRemoteMenuDlg
{
public:
    enum
    {
        IDD = 151
    };
    explicit CRemoteDisplayMenuDlg(CWnd* pParent = nullptr);
};

class CRemoteRecMenuDlg : public CRemoteMenuDlg
{
public:
    enum
    {
        IDD = 152
    };
    explicit CRemoteRecMenuDlg(CWnd* pParent = nullptr);
};

class CRemoteSystemMenuDlg : public CRemoteMenuDlg
{
public:
    enum
    {
        IDD = 153
    };
    explicit CRemoteSystemMenuDlg(CWnd* pParent = nullptr);
};

class CRemoteEventMenuDlg : public CRemoteMenuDlg
{
public:
    enum
    {
        IDD = 154
    };
    explicit CRemoteEventMenuDlg(CWnd* pParent = nullptr);
};
