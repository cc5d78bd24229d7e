// The umbrella header the subsystems include: every public header of the platform layer that exists.
#pragma once

#include "wintypes.h"
#include "afxplatform.h"
#if __has_include("afxobj.h")
#include "afxobj.h"
#endif
#if __has_include("afxstr.h")
#include "afxstr.h"
#endif
#if __has_include("afxgeom.h")
#include "afxgeom.h"
#endif
#if __has_include("afxcoll.h")
#include "afxcoll.h"
#endif
#if __has_include("afxsync.h")
#include "afxsync.h"
#endif
#if __has_include("afxreg.h")
#include "afxreg.h"
#endif
#if __has_include("afxfile.h")
#include "afxfile.h"
#endif
#if __has_include("afxmodule.h")
#include "afxmodule.h"
#endif
#if __has_include("afxres.h")
#include "afxres.h"
#endif
#include "afxmsg.h"
#include "afxwnd.h"
#if __has_include("afxgdi.h")
#include "afxgdi.h"
#endif
#include "afxdlg.h"
#include "afxctl.h"
#if __has_include("afxsock.h")
#include "afxsock.h"
#endif
#if __has_include("afxtooltip.h")
#include "afxtooltip.h"
#endif
#if __has_include("afxcmn.h")
#include "afxcmn.h"
#endif
#if __has_include("afxtracker.h")
#include "afxtracker.h"
#endif
#if __has_include("afxclip.h")
#include "afxclip.h"
#endif
#if __has_include("afxlistview.h")
#include "afxlistview.h"
#endif
#if __has_include("afxsystem.h")
#include "afxsystem.h"
#endif
#if __has_include("afxfiledlg.h")
#include "afxfiledlg.h"
#endif
#if __has_include("afxshell.h")
#include "afxshell.h"
#endif
