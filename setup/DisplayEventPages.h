// The pages of the Display and Event menus, each in the header of its own group: what the frame, the menus
// and the openers need of them (template id, creation arguments, popup results). Each is a CSetupPage
// (SetupPage.h): its dialog template, its InitControls / OnPageOpened and its handlers.
#pragma once

#include "SetupPage.h"

// ---- Display menu: DisplayPages.h -------------------------------------------------------------------------
#include "DisplayPages.h"

// ---- Event menu -----------------------------------------------------------------------------------------
#include "EventActionPages.h"
#include "EventNotifyPage.h"
#include "MailPages.h"
