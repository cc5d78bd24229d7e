// The common part of the local search frame's menus, views and pickers (LocalSearchView.h).
#include "LocalSearchView.h"

#include "LocalSearchDlg.h"


namespace
{
// Without a main window that keeps one, the views read and write a block of their own.
LocalPlayResume g_noResume{};
} // namespace

LocalPlayResume& LocalResumeOf(CLocalSearchDlg* pFrame)
{
    if (pFrame != nullptr)
    {
        if (LocalPlayResume* pResume = pFrame->Resume())
            return *pResume;
    }
    return g_noResume;
}

BOOL RemotePlaybackRunsIn(CLocalSearchDlg* pFrame)
{
    return pFrame != nullptr && pFrame->RemotePlaybackRuns();
}

BOOL CLocalChildDlg::Create(CLocalSearchDlg* pFrame)
{
    m_pSearchDlg = pFrame;
    return CFramePaneDlg::Create(pFrame);
}

LocalPlayResume& CLocalChildDlg::Resume() const
{
    return LocalResumeOf(m_pSearchDlg);
}

BOOL CLocalChildDlg::RemotePlaybackRuns() const
{
    return RemotePlaybackRunsIn(m_pSearchDlg);
}

BOOL CLocalViewDlg::Create(CLocalSearchDlg* pFrame)
{
    m_pSearchDlg = pFrame;
    return CFrameViewDlg::Create(pFrame);
}

LocalPlayResume& CLocalViewDlg::Resume() const
{
    return LocalResumeOf(m_pSearchDlg);
}

BOOL CLocalViewDlg::RemotePlaybackRuns() const
{
    return RemotePlaybackRunsIn(m_pSearchDlg);
}
