// The pages of the System menu (and the sensor ETC page reached from the alarm record page). Each is a
// CSetupPage (SetupPage.h) in files of its own: its dialog template, its InitControls / OnPageOpened and its
// handlers.
#pragma once

#include "SetupPage.h"

// Pages with their own files.
#include "SysAccountPages.h" // client accounts, account live channels
#include "SysBasicPages.h"   // basic system, resolution mode
#include "SysDstPage.h"      // daylight saving
#include "SysEtcPages.h"     // auto delete, smart, ETC, sensor ETC
#include "SysNtpPage.h"      // time server and city
#include "SysPtzPages.h"     // PTZ setup, speeds and controller
