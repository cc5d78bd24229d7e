// The pages of the System menu (and the sensor ETC page reached from the alarm record page). They are
// declared here with what the frame and the menus use of them (template id, creation arguments, popup
// results); their controls and rules are still to come. Each is a CSetupPage (SetupPage.h): a page is added
// by giving it its dialog template, its InitControls / OnPageOpened and its handlers. Until a page's template
// exists, its opener opens nothing.
#pragma once

#include "SetupPage.h"
#include "SysEtcPages.h" // auto delete, smart, ETC, sensor ETC
#include "SysNtpPage.h"  // time server and city
#include "SysPtzPages.h" // PTZ setup, speeds and controller

class CSysBasicPage : public CSetupPage // language, date, video, ID, resolution mode, level, Initialize
{
public:
    enum
    {
        IDD = 172
    };
    explicit CSysBasicPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CSysAccountPage : public CSetupPage // accounts and their rights
{
public:
    enum
    {
        IDD = 175
    };
    explicit CSysAccountPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
    // nReturn 1 and the account shown when coming back from the live-channel page; 0, 0 from the menu.
    BOOL Create(CRemoteSetupDlg* pFrame, int nReturn, int nAccount)
    {
        m_nReturn = nReturn;
        m_nAccount = nAccount;
        return CSetupPage::Create(pFrame);
    }
    int m_nReturn = 0;
    int m_nAccount = 0;
};

class CSysAccountLiveChPage : public CSetupPage // live-view right per account and channel
{
public:
    enum
    {
        IDD = 1002
    };
    explicit CSysAccountLiveChPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
    BOOL Create(CRemoteSetupDlg* pFrame, int nAccount)
    {
        m_nAccount = nAccount;
        return CSetupPage::Create(pFrame);
    }
    int m_nAccount = 0;
};

// The link posts WM_DVR_TIME to this page's window while it exists (CRemoteSetupDlg::m_pSysDstPage).
class CSysDstPage : public CSetupPage
{
public:
    enum
    {
        IDD = 183
    };
    explicit CSysDstPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CSysBasicExPage : public CSetupPage // resolution mode with per-channel names
{
public:
    enum
    {
        IDD = 10041
    };
    explicit CSysBasicExPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};
