// The pages of the System menu (and the sensor ETC page reached from the alarm record page). They are
// declared here with what the frame and the menus use of them (template id, creation arguments, popup
// results); their controls and rules are still to come. Each is a CSetupPage (SetupPage.h): a page is added
// by giving it its dialog template, its InitControls / OnPageOpened and its handlers. Until a page's template
// exists, its opener opens nothing.
#pragma once

#include "SetupPage.h"

// Pages with their own files.
#include "SysAccountPages.h" // client accounts, account live channels
#include "SysBasicPages.h"   // basic system, resolution mode
#include "SysDstPage.h"      // daylight saving

class CSysSensorEtcPage : public CSetupPage // alarm timer and key switch
{
public:
    enum
    {
        IDD = 1061
    };
    explicit CSysSensorEtcPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CSysAutoDeletePage : public CSetupPage
{
public:
    enum
    {
        IDD = 178
    };
    explicit CSysAutoDeletePage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CSysPtzSetupPage : public CSetupPage
{
public:
    enum
    {
        IDD = 180
    };
    explicit CSysPtzSetupPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CSysPtzSpeedPage : public CSetupPage
{
public:
    enum
    {
        IDD = 182
    };
    explicit CSysPtzSpeedPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CSysPtzControllerPage : public CSetupPage
{
public:
    enum
    {
        IDD = 181
    };
    explicit CSysPtzControllerPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CSysNtpPage : public CSetupPage
{
public:
    enum
    {
        IDD = 982
    };
    explicit CSysNtpPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CSysSmartPage : public CSetupPage
{
public:
    enum
    {
        IDD = 999
    };
    explicit CSysSmartPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CSysEtcPage : public CSetupPage
{
public:
    enum
    {
        IDD = 184
    };
    explicit CSysEtcPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};
