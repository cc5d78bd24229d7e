// The page openers of the setup frame: each makes its page the only one and shows it. The page object is
// created on first use only, so a creation argument takes effect when the page is created; opening the page
// that is already open closes the others and shows it again as it is.
#include "RemoteSetupDlg.h"

#include "RemoteSetupSlots.h"

// Puts one page at a time on the frame by passing a page pointer and two callables to a shared
// routine. That routine closes the other pages, then, only when the pointer is null, builds the
// object, stores it and creates its window, and at the end shows whatever the pointer still holds.
// The pointers are the shared state: a page whose window goes clears its own through ForgetWindow,
// so the routine reads the pointer again after each step that can destroy a window. The template
// body is defined here and not in the header, so openers that use it belong in this source file.
template <class TPage, class MakeFn, class CreateFn>
void CRemoteSetupDlg::OpenPage(TPage*& rSlot, MakeFn make, CreateFn create)
{
    // With a null slot nothing is kept, so every open page and popup goes. The caller may be a
    // handler of a page closed here, which works because page objects are kept for later deletion
    // by DeleteLater.
    ClosePagesExcept(rSlot);
    if (rSlot == nullptr)
    {
        TPage* pPage = make();
        // The slot is filled before the window exists, so FindPage and ForgetWindow can already
        // match the page while its creation code runs.
        rSlot = pPage;
        if (!create(pPage))
        {
            // A window that was made and went again has handed its object over already.
            if (rSlot == pPage)
            {
                // The slot still holds the page, so ForgetWindow never ran for it and this
                // function is still the owner. Deleting without this test would free an object
                // that already waits in the frame's list of dead windows.
                rSlot = nullptr;
                delete pPage;
            }
            return;
        }
    }
    // Creation can succeed and the page can still close itself before this point, which leaves the
    // slot null through the reference.
    if (rSlot != nullptr)
        rSlot->ShowWindow(SW_SHOW);
}

// Defines a whole member function, so its uses take no semicolon. Class must be exactly the type
// Slot points to: the first lambda's result is stored as that type and the second lambda takes it
// back as Class, so a mismatched pair does not compile. The constructor gets a null parent because
// the frame is passed to Create instead.
#define SETUP_OPENER(Name, Class, Slot)                                                                     \
    void CRemoteSetupDlg::Name()                                                                             \
    {                                                                                                        \
        OpenPage(                                                                                            \
            Slot, [] { return new Class(nullptr); }, [this](Class* p) { return p->Create(this); });           \
    }

// These pages take no argument. Adding one needs the declaration and the pointer in the frame's
// class, a line here and an entry in SETUP_FOR_EACH_PAGE_SLOT.
SETUP_OPENER(OpenDispColorPage, CDispColorPage, m_pDispColorPage)
SETUP_OPENER(OpenDispCovertPage, CDispCovertPage, m_pDispCovertPage)
SETUP_OPENER(OpenDispCamNamePage, CDispCamNamePage, m_pDispCamNamePage)
SETUP_OPENER(OpenDispSpotPage, CDispSpotPage, m_pDispSpotPage)
SETUP_OPENER(OpenDispCamStatusPage, CDispCamStatusPage, m_pDispCamStatusPage)
SETUP_OPENER(OpenRecOptionPage, CRecOptionPage, m_pRecOptionPage)
SETUP_OPENER(OpenRecMotionPage, CRecMotionPage, m_pRecMotionPage)
SETUP_OPENER(OpenRecType4Page, CRecType4Page, m_pRecType4Page)
SETUP_OPENER(OpenRecType5Page, CRecType5Page, m_pRecType5Page)
SETUP_OPENER(OpenRecMotionAreaPage, CRecMotionAreaPage, m_pRecMotionAreaPage)
SETUP_OPENER(OpenRecScheduleGridPage, CRecScheduleGridPage, m_pRecScheduleGridPage)
SETUP_OPENER(OpenRecScheduleModePage, CRecScheduleModePage, m_pRecScheduleModePage)
SETUP_OPENER(OpenRecAlarmPresetPage, CRecAlarmPresetExPage, m_pRecAlarmPresetExPage)
SETUP_OPENER(OpenSysBasicPage, CSysBasicPage, m_pSysBasicPage)
SETUP_OPENER(OpenSysSensorEtcPage, CSysSensorEtcPage, m_pSysSensorEtcPage)
SETUP_OPENER(OpenSysAutoDeletePage, CSysAutoDeletePage, m_pSysAutoDeletePage)
SETUP_OPENER(OpenSysPtzSetupPage, CSysPtzSetupPage, m_pSysPtzSetupPage)
SETUP_OPENER(OpenSysPtzSpeedPage, CSysPtzSpeedPage, m_pSysPtzSpeedPage)
SETUP_OPENER(OpenSysPtzControllerPage, CSysPtzControllerPage, m_pSysPtzControllerPage)
SETUP_OPENER(OpenSysDstPage, CSysDstPage, m_pSysDstPage)
SETUP_OPENER(OpenSysNtpPage, CSysNtpPage, m_pSysNtpPage)
SETUP_OPENER(OpenSysSmartPage, CSysSmartPage, m_pSysSmartPage)
SETUP_OPENER(OpenSysEtcPage, CSysEtcPage, m_pSysEtcPage)
SETUP_OPENER(OpenSysBasicExPage, CSysBasicExPage, m_pSysBasicExPage)
SETUP_OPENER(OpenEventMailPage, CEventMailPage, m_pEventMailPage)
SETUP_OPENER(OpenEventMailNotifyPage, CEventMailNotifyPage, m_pEventMailNotifyPage)
SETUP_OPENER(OpenEventMailAttachPage, CEventMailAttachPage, m_pEventMailAttachPage)
SETUP_OPENER(OpenEventNotifyPage, CEventNotifyPage, m_pEventNotifyPage)
SETUP_OPENER(OpenEventActionPage, CEventActionPage, m_pEventActionPage)

#undef SETUP_OPENER

void CRemoteSetupDlg::OpenRecProfilePage(int nProfile)
{
    // The profile goes to the constructor, not to Create. Calling with 0 and then with 2 while the
    // page is open leaves it on 0; if another page was opened in between, the slot is null again
    // and 2 is used.
    OpenPage(
        m_pRecProfilePage, [nProfile] { return new CRecProfilePage(nullptr, nProfile); },
        [this](CRecProfilePage* p) { return p->Create(this); });
}

void CRemoteSetupDlg::OpenRecAlarmPage(int nStartTab)
{
    // As with the profile page, the start tab is a constructor argument and is ignored while the
    // page is already open.
    OpenPage(
        m_pRecAlarmPage, [nStartTab] { return new CRecAlarmPage(nullptr, nStartTab); },
        [this](CRecAlarmPage* p) { return p->Create(this); });
}

void CRemoteSetupDlg::OpenRecCopyCamPage(int nRecType, int nProfile)
{
    // From here on the arguments go to Create, so the second lambda captures them. They are
    // captured by value, and both lambdas run before OpenPage returns.
    OpenPage(
        m_pRecCopyCamPage, [] { return new CRecCopyCamPage(nullptr); },
        [this, nRecType, nProfile](CRecCopyCamPage* p) { return p->Create(this, nRecType, nProfile); });
}

void CRemoteSetupDlg::OpenSysAccountPage(int nReturn, int nAccount)
{
    // The System menu passes 0 for both arguments; an account page that is already open keeps the
    // pair it was created with.
    OpenPage(
        m_pSysAccountPage, [] { return new CSysAccountPage(nullptr); },
        [this, nReturn, nAccount](CSysAccountPage* p) { return p->Create(this, nReturn, nAccount); });
}

void CRemoteSetupDlg::OpenSysAccountLiveChPage(int nAccount)
{
    OpenPage(
        m_pSysAccountLiveChPage, [] { return new CSysAccountLiveChPage(nullptr); },
        [this, nAccount](CSysAccountLiveChPage* p) { return p->Create(this, nAccount); });
}

void CRemoteSetupDlg::OpenEventMailTimePage(int nMailMode)
{
    OpenPage(
        m_pEventMailTimePage, [] { return new CEventMailTimePage(nullptr); },
        [this, nMailMode](CEventMailTimePage* p) { return p->Create(this, nMailMode); });
}

void CRemoteSetupDlg::OpenEventActionMatrixPage(int nEventRow)
{
    // To move an open page to another event row it must be closed first, since a second call with
    // a different row only shows it again.
    OpenPage(
        m_pEventActionMatrixPage, [] { return new CEventActionMatrixPage(nullptr); },
        [this, nEventRow](CEventActionMatrixPage* p) { return p->Create(this, nEventRow); });
}

void CRemoteSetupDlg::OpenEventActionChannelPage(int nEventRow)
{
    OpenPage(
        m_pEventActionChannelPage, [] { return new CEventActionChannelPage(nullptr); },
        [this, nEventRow](CEventActionChannelPage* p) { return p->Create(this, nEventRow); });
}

void CRemoteSetupDlg::OpenEventActionEtcPage(int nField)
{
    OpenPage(
        m_pEventActionEtcPage, [] { return new CEventActionEtcPage(nullptr); },
        [this, nField](CEventActionEtcPage* p) { return p->Create(this, nField); });
}
