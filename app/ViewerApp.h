// CViewerApp: the application object. It runs the main dialog modally; when that dialog ends, the program
// ends.
#pragma once

#include "afxwin.h"

class CViewerApp : public CWinApp
{
public:
    CViewerApp();

    // Runs CMainDlg modally and returns FALSE, so the framework never enters its own message loop.
    BOOL InitInstance() override;
};
