#include "ViewerApp.h"

#include "MainDlg.h"
#include "SystemInfo.h"

CViewerApp::CViewerApp() : CWinApp("zr7400") {}

BOOL CViewerApp::InitInstance()
{
    // Only the NT family is supported; this system counts as one of it.
    if (GetOsClass() >= 3)
    {
        AfxMessageBox("Unsupported OS version !");
        return FALSE;
    }
    CMainDlg dlg(nullptr);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
