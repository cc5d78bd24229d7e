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

CSearchFrame* AsSearchFrame(CLocalSearchDlg* pFrame)
{
    return pFrame;
}
