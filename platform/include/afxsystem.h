// System-wide settings the program changes while it runs.
//
// The screen-saver switch of SystemParametersInfo maps onto the desktop's screen-saver inhibition
// (org.freedesktop.ScreenSaver on the session bus): switching the saver off takes one inhibition for the
// program, switching it on gives that inhibition back. The user's own saver setting is never written, so
// giving the inhibition back leaves it as it was, and the desktop drops the inhibition by itself when the
// process ends in any way. Without a session bus or a screen-saver service nothing changes.
#pragma once

#include "wintypes.h"

#ifndef ERROR_NOT_SUPPORTED
#define ERROR_NOT_SUPPORTED 50L
#endif

#define SPI_GETSCREENSAVEACTIVE 0x0010
#define SPI_SETSCREENSAVEACTIVE 0x0011
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002

// SPI_SETSCREENSAVEACTIVE: uiParam FALSE takes the inhibition (once; a second FALSE changes nothing), TRUE
// gives it back. TRUE when the saver is now in the asked state as far as this program is concerned; FALSE
// (ERROR_NOT_SUPPORTED) when no screen-saver service could be asked, which changes nothing.
// SPI_GETSCREENSAVEACTIVE: *(BOOL*)pvParam = FALSE while this program holds an inhibition, else TRUE.
// Other actions: FALSE with ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni);
inline BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni)
{
    return SystemParametersInfoA(uiAction, uiParam, pvParam, fWinIni);
}

namespace zr
{
// The service behind the screen-saver switch. Inhibit gives a cookie for Release; false: no service.
class ScreenSaverService
{
public:
    virtual ~ScreenSaverService() = default;
    virtual bool Inhibit(DWORD* pdwCookie) = 0;
    virtual void Release(DWORD dwCookie) = 0;
};
// Test seam: the service to use (nullptr: the session bus). Any inhibition held is forgotten, not released.
void SetScreenSaverServiceForTesting(ScreenSaverService* pService);
} // namespace zr
