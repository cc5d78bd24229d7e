// The pages of the Display and Event menus. They are declared here with what the frame and the menus use of
// them (template id, creation arguments, popup results); their controls and rules are still to come. Each
// is a CSetupPage (SetupPage.h): a page is added by giving it its dialog template, its InitControls /
// OnPageOpened and its handlers. Until a page's template exists, its opener opens nothing.
#pragma once

#include "SetupPage.h"

// ---- Display menu: DisplayPages.h -------------------------------------------------------------------------
#include "DisplayPages.h"

// ---- Event menu -----------------------------------------------------------------------------------------
class CEventMailPage : public CSetupPage // mail texts, mode and test mail
{
public:
    enum
    {
        IDD = 185
    };
    explicit CEventMailPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CEventMailTimePage : public CSetupPage // mail times per mode (record 3.19 or later)
{
public:
    enum
    {
        IDD = 1003
    };
    explicit CEventMailTimePage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
    // nMailMode: the mail page's current mail mode.
    BOOL Create(CRemoteSetupDlg* pFrame, int nMailMode)
    {
        m_nMailMode = nMailMode;
        return CSetupPage::Create(pFrame);
    }
    int m_nMailMode = 0;
};

class CEventMailNotifyPage : public CSetupPage // mail yes/no per event kind
{
public:
    enum
    {
        IDD = 186
    };
    explicit CEventMailNotifyPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CEventMailAttachPage : public CSetupPage // image attached per channel
{
public:
    enum
    {
        IDD = 1004
    };
    explicit CEventMailAttachPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CEventNotifyPage : public CSetupPage // notify yes/no per event kind, duration
{
public:
    enum
    {
        IDD = 187
    };
    explicit CEventNotifyPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CEventActionPage : public CSetupPage // event rows and relay outputs
{
public:
    enum
    {
        IDD = 188
    };
    explicit CEventActionPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CEventActionMatrixPage : public CSetupPage // relay bits per channel of one event kind
{
public:
    enum
    {
        IDD = 10029
    };
    explicit CEventActionMatrixPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
    // nEventRow: 0..5.
    BOOL Create(CRemoteSetupDlg* pFrame, int nEventRow)
    {
        m_nEventRow = nEventRow;
        return CSetupPage::Create(pFrame);
    }
    int m_nEventRow = 0;
};

class CEventActionChannelPage : public CSetupPage // per-channel relay toggle of one event kind
{
public:
    enum
    {
        IDD = 10038
    };
    explicit CEventActionChannelPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
    BOOL Create(CRemoteSetupDlg* pFrame, int nEventRow)
    {
        m_nEventRow = nEventRow;
        return CSetupPage::Create(pFrame);
    }
    int m_nEventRow = 0;
};

class CEventActionEtcPage : public CSetupPage // relay durations and modes
{
public:
    enum
    {
        IDD = 10030
    };
    explicit CEventActionEtcPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
    // nField: 6 or 8, the field of the action page that opened it.
    BOOL Create(CRemoteSetupDlg* pFrame, int nField)
    {
        m_nField = nField;
        return CSetupPage::Create(pFrame);
    }
    int m_nField = 6;
};
