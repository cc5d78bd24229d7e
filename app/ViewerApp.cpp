#include "ViewerApp.h"

#include "MainDlg.h"

CViewerApp::CViewerApp() : CWinApp("zr7400") {}

BOOL CViewerApp::InitInstance()
{
    // Every system this program builds for is a supported one; there is nothing to refuse.
    CMainDlg dlg(nullptr);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
