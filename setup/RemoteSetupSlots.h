// The frame's page pointers in the order pages are closed (Display, Rec, System, Event; the Rec pages in the
// order option, profile, motion, type 4, type 5, motion area, schedule grid, copy camera, alarm, alarm
// preset, schedule mode). Internal to the frame: it needs every page class complete.
#pragma once

#include "DisplayEventPages.h"
#include "RecAlarmPresetPage.h"
#include "RecCopyCamPage.h"
#include "RecMotionAreaPage.h"
#include "RecOptionPage.h"
#include "RecSchedulePages.h"
#include "RecTypePages.h"
#include "SystemPages.h"

// Expands to one call of fn for each page pointer of the frame, 38 in all: 5 Display, 11 Rec, 13
// System and 9 Event. The names are bare members, so it works only inside a member function of the
// frame, and fn must accept a different pointer type each time, as a generic lambda does. Each
// member is read only when its turn comes, so a slot cleared by an earlier call is seen as null.
// The do/while makes it a single statement that ends with the caller's semicolon. A page pointer
// left out here is skipped by every walk that uses the macro; menus and popups are not included.
#define SETUP_FOR_EACH_PAGE_SLOT(fn)                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        fn(m_pDispColorPage);                                                                                \
        fn(m_pDispCovertPage);                                                                               \
        fn(m_pDispCamNamePage);                                                                              \
        fn(m_pDispSpotPage);                                                                                 \
        fn(m_pDispCamStatusPage);                                                                            \
        fn(m_pRecOptionPage);                                                                                \
        fn(m_pRecProfilePage);                                                                               \
        fn(m_pRecMotionPage);                                                                                \
        fn(m_pRecType4Page);                                                                                 \
        fn(m_pRecType5Page);                                                                                 \
        fn(m_pRecMotionAreaPage);                                                                            \
        fn(m_pRecScheduleGridPage);                                                                          \
        fn(m_pRecCopyCamPage);                                                                               \
        fn(m_pRecAlarmPage);                                                                                 \
        fn(m_pRecAlarmPresetExPage);                                                                         \
        fn(m_pRecScheduleModePage);                                                                          \
        fn(m_pSysBasicPage);                                                                                 \
        fn(m_pSysAccountPage);                                                                               \
        fn(m_pSysAccountLiveChPage);                                                                         \
        fn(m_pSysSensorEtcPage);                                                                             \
        fn(m_pSysAutoDeletePage);                                                                            \
        fn(m_pSysPtzSetupPage);                                                                              \
        fn(m_pSysPtzSpeedPage);                                                                              \
        fn(m_pSysPtzControllerPage);                                                                         \
        fn(m_pSysDstPage);                                                                                   \
        fn(m_pSysNtpPage);                                                                                   \
        fn(m_pSysSmartPage);                                                                                 \
        fn(m_pSysEtcPage);                                                                                   \
        fn(m_pSysBasicExPage);                                                                               \
        fn(m_pEventMailPage);                                                                                \
        fn(m_pEventMailTimePage);                                                                            \
        fn(m_pEventMailNotifyPage);                                                                          \
        fn(m_pEventMailAttachPage);                                                                          \
        fn(m_pEventNotifyPage);                                                                              \
        fn(m_pEventActionPage);                                                                              \
        fn(m_pEventActionMatrixPage);                                                                        \
        fn(m_pEventActionChannelPage);                                                                       \
        fn(m_pEventActionEtcPage);                                                                           \
    } while (false)
