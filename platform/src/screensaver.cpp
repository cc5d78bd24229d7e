// The screen-saver switch: an inhibition of the desktop's screen saver over the session bus.
#include "afxsystem.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include <mutex>

namespace
{
const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kInterface = "org.freedesktop.ScreenSaver";
// The path of the freedesktop interface, and the one older desktops still serve.
const char* const kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
// A desktop that does not answer within this time counts as having no screen-saver service.
constexpr int kCallTimeoutMs = 2000;

// True when the desktop names a session bus; without one nothing is asked (and no bus is started).
bool HasSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // Without an address variable, a socket named bus in the runtime folder also counts as a
    // session bus.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFile::exists(QString::fromLocal8Bit(runtime) + "/bus");
}

// Asks the desktop itself. It has no lock of its own: SystemParametersInfoA calls it with g_lock
// held.
class SessionBusScreenSaver : public zr::ScreenSaverService
{
public:
    bool Inhibit(DWORD* pdwCookie) override
    {
        if (!HasSessionBus())
            return false;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        // Tried in order until one path gives a cookie. If neither answers, the caller waits up to
        // 2 x 2000 ms.
        for (const char* pszPath : kPaths)
        {
            QDBusMessage call = QDBusMessage::createMethodCall(kService, pszPath, kInterface, "Inhibit");
            call << QString("zr7400") << QString("Video is shown");
            const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
            // A timeout or a refusal comes back as an error message, not a reply, and leads on to
            // the next path.
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            {
                bool ok = false;
                const uint cookie = reply.arguments().first().toUInt(&ok);
                if (ok)
                {
                    *pdwCookie = cookie;
                    // Remembered because the cookie has to go back to the object that issued it.
                    m_path = pszPath;
                    return true;
                }
            }
        }
        return false;
    }

    // Reports no failure; the caller forgets the cookie in either case.
    void Release(DWORD dwCookie) override
    {
        if (!HasSessionBus())
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, m_path, kInterface, "UnInhibit");
        // The cast fixes the type Qt puts on the bus: an unsigned 32-bit number, as the cookie was
        // received.
        call << uint(dwCookie);
        bus.call(call, QDBus::Block, kCallTimeoutMs);
    }

private:
    QString m_path = kPaths[0];
};

// Guards the three variables below and stays held during the bus calls, so two threads cannot both
// start an inhibition.
std::mutex g_lock;
zr::ScreenSaverService* g_pTestService = nullptr;
bool g_bInhibited = false;
DWORD g_dwCookie = 0;

// Call with g_lock held, since it reads g_pTestService.
zr::ScreenSaverService& Service()
{
    static SessionBusScreenSaver bus;
    return g_pTestService != nullptr ? *g_pTestService : bus;
}
} // namespace

namespace zr
{
void SetScreenSaverServiceForTesting(ScreenSaverService* pService)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // The pointer is not owned and must stay valid while set; null brings back the session bus.
    // The state is cleared because a cookie means something only to the service that gave it.
    g_pTestService = pService;
    g_bInhibited = false;
    g_dwCookie = 0;
}
} // namespace zr

BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT /*fWinIni*/)
{
    std::lock_guard<std::mutex> lock(g_lock);
    switch (uiAction)
    {
    // Answers from this process's own state, without asking the desktop.
    case SPI_GETSCREENSAVEACTIVE:
        if (pvParam == nullptr)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *static_cast<BOOL*>(pvParam) = g_bInhibited ? FALSE : TRUE;
        return TRUE;
    case SPI_SETSCREENSAVEACTIVE:
        if (uiParam == FALSE)
        {
            // Inhibitions are not counted: switching off twice and on once makes one Inhibit and
            // one Release.
            if (g_bInhibited)
                return TRUE;
            DWORD dwCookie = 0;
            // On failure the state stays unchanged, so a later call tries again.
            if (!Service().Inhibit(&dwCookie))
            {
                SetLastError(ERROR_NOT_SUPPORTED);
                return FALSE;
            }
            g_bInhibited = true;
            g_dwCookie = dwCookie;
            return TRUE;
        }
        // Switching on with nothing inhibited succeeds without a call to the service.
        if (g_bInhibited)
        {
            Service().Release(g_dwCookie);
            g_bInhibited = false;
            g_dwCookie = 0;
        }
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
