// The program's main: the platform up, the application object's run, the platform down.
#include "ViewerApp.h"

#include "afxplatform.h"
#include "afxsystem.h"

// The program's version, read back from its own file for the version notice.
ZR_FILE_VERSION(1, 0, 0, 1);

namespace
{
CViewerApp theApp;
}

int main(int argc, char** argv)
{
    PlatformStartup(argc, argv, PlatformMode::Display);
    int nResult = 0;
    if (theApp.InitInstance())
    {
        nResult = theApp.Run();
    }
    else
    {
        nResult = theApp.ExitInstance();
    }
    PlatformShutdown();
    return nResult;
}
