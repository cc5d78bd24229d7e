// The pages of the Display and Event menus. They are declared here with what the frame and the menus use of
// them (template id, creation arguments, popup results); their controls and rules are still to come. Each
// is a CSetupPage (SetupPage.h): a page is added by giving it its dialog template, its InitControls /
// OnPageOpened and its handlers. Until a page's template exists, its opener opens nothing.
#pragma once

#include "SetupPage.h"

// ---- Display menu ---------------------------------------------------------------------------------------
class CDispColorPage : public CSetupPage // hue, saturation, contrast, brightness per channel
{
public:
    enum
    {
        IDD = 155
    };
    explicit CDispColorPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CDispCovertPage : public CSetupPage // covert on/off per channel
{
public:
    enum
    {
        IDD = 156
    };
    explicit CDispCovertPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CDispCamNamePage : public CSetupPage // camera names
{
public:
    enum
    {
        IDD = 157
    };
    explicit CDispCamNamePage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CDispSpotPage : public CSetupPage // spot output rows
{
public:
    enum
    {
        IDD = 160
    };
    explicit CDispSpotPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

class CDispCamStatusPage : public CSetupPage // camera on/off per channel
{
public:
    enum
    {
        IDD = 1027
    };
    explicit CDispCamStatusPage(CWnd* pParent = nullptr) : CSetupPage(IDD, pParent) {}
};

// ---- Event menu -----------------------------------------------------------------------------------------
#include "EventActionPages.h"
#include "EventNotifyPage.h"
#include "MailPages.h"
