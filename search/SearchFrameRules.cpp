// The remote search frame's decisions (SearchFrameRules.h).
#include "SearchFrameRules.h"

#include "DvrConnection.h"

#include "afxsync.h"

// Turns the connection's state into a plain snapshot and derives the frame's decisions from it,
// without touching any window. The snapshot feeds the opening decision, the first menu's plan and
// the plan after a rights change, so each works on one consistent set of values. The remembered
// playback also steers the menu and the starting channel mask until it is cleared. Callers carry
// out the returned plans themselves.
SearchAccess ReadSearchAccess(CDvrConnection* pConn)
{
    SearchAccess a;
    if (pConn == nullptr)
        return a;
    a.bConnection = true;
    a.bLoggedIn = pConn->m_bHello == 1;
    a.nMajor = pConn->m_hello.product_major_ver;
    a.nMinor = pConn->m_hello.product_minor_ver;
    a.byAccount = pConn->m_hello.account;
    a.bTransOn = pConn->m_bTransOn != 0;
    a.bDbBusy = pConn->m_bDbBusy != 0;
    a.nChannels = pConn->m_hello.channel_num;
    if (a.nChannels > MAX_CHANNELS)
        a.nChannels = MAX_CHANNELS;
    // The account index and the rights it selects are read under one lock, so they belong
    // together. An index outside the table leaves both rights false.
    zr::CsLock lock(&pConn->m_csRecords);
    const int nAccount = pConn->m_nAccountIdx;
    if (nAccount >= 0 && nAccount < ACCOUNT_SLOTS)
    {
        a.bSearchRight = pConn->m_byRights[RIGHT_ROW_SEARCH][nAccount] == 1;
        a.bBackupRight = pConn->m_byRights[RIGHT_ROW_BACKUP][nAccount] == 1;
    }
    return a;
}

RemoteSearchOpening DecideRemoteSearchOpening(const SearchAccess& a, bool bFrameOpen, bool* pbSection)
{
    if (pbSection != nullptr)
        *pbSection = false;
    if (!a.bConnection || bFrameOpen || !a.bLoggedIn)
        return SEARCH_OPEN_NOTHING;
    if (a.nMajor == 0)
    {
        // The level model: the full account and the search-only level.
        return a.byAccount == 0 || a.byAccount == 2 ? SEARCH_OPEN_FRAME : SEARCH_OPEN_NO_RIGHT;
    }
    // Here this means firmware 1.0: only the search right counts, and the marked span is never
    // reported. The right is tested before the busy state, so an account without it gets the
    // notice even during an exchange.
    if (!a.RightsEnforced())
    {
        if (!a.bSearchRight)
            return SEARCH_OPEN_NO_RIGHT;
        return a.bDbBusy ? SEARCH_OPEN_NOTHING : SEARCH_OPEN_FRAME;
    }
    if (!a.bSearchRight && !a.bBackupRight)
        return SEARCH_OPEN_NO_RIGHT;
    // A backup-only account has nothing to do while a download runs.
    if (!a.bSearchRight && a.bTransOn)
        return SEARCH_OPEN_NOTHING;
    if (a.bDbBusy)
        return SEARCH_OPEN_NOTHING;
    if (pbSection != nullptr)
        *pbSection = true;
    return SEARCH_OPEN_FRAME;
}

int ResumeMenu(const PlayResume& resume)
{
    return resume.m_bValid == 1 && resume.m_bFromLog == 1 ? SEARCH_MENU_LOG : SEARCH_MENU_SEARCH;
}

FirstMenuPlan PlanFirstMenu(const SearchAccess& a, bool bOpenBackup, const PlayResume& resume)
{
    FirstMenuPlan plan;
    // Below firmware 1.1 bOpenBackup is ignored and the menu comes from the remembered playback; a
    // running download only withdraws Backup.
    if (!a.RightsEnforced())
    {
        plan.bDisabled[SEARCH_MENU_BACKUP] = a.bTransOn;
        plan.nMenu = ResumeMenu(resume);
        return plan;
    }
    if (bOpenBackup)
    {
        plan.nMenu = a.bTransOn ? SEARCH_MENU_NONE : SEARCH_MENU_BACKUP;
        return plan;
    }
    // With the backup right alone, Backup is the one menu left, and a running download blocks that
    // too, so the frame closes instead.
    if (!a.bSearchRight)
    {
        plan.bDisabled[SEARCH_MENU_SEARCH] = true;
        plan.bDisabled[SEARCH_MENU_LOG] = true;
        plan.bDisabled[SEARCH_MENU_INFO] = true;
        plan.bClose = a.bTransOn;
        plan.nMenu = a.bTransOn ? SEARCH_MENU_NONE : SEARCH_MENU_BACKUP;
        return plan;
    }
    plan.bDisabled[SEARCH_MENU_BACKUP] = !a.bBackupRight || a.bTransOn;
    plan.nMenu = ResumeMenu(resume);
    return plan;
}

RightsChangePlan PlanRightsChange(const SearchAccess& a, WPARAM wParam, int nOpenMenu, const PlayResume& resume)
{
    RightsChangePlan plan;
    if (!a.bConnection || !a.RightsEnforced())
        return plan;
    plan.bAct = true;
    // Both rights are held: the default plan enables all four buttons and opens no menu, so the
    // current one stays.
    if (wParam == 0)
        return plan;
    if (wParam == 1)
    {
        plan.bEnabled[SEARCH_MENU_SEARCH] = false;
        plan.bEnabled[SEARCH_MENU_LOG] = false;
        plan.bEnabled[SEARCH_MENU_INFO] = false;
        if (a.bTransOn)
            plan.bClose = true;
        else
            plan.nOpenMenu = SEARCH_MENU_BACKUP;
        return plan;
    }
    plan.bEnabled[SEARCH_MENU_BACKUP] = false;
    // Only an open Backup menu has to be replaced; any other menu stays as it is.
    if (nOpenMenu == SEARCH_MENU_BACKUP)
        plan.nOpenMenu = ResumeMenu(resume);
    return plan;
}

DWORD AllChannelsMask(int nChannels)
{
    if (nChannels <= 0)
        return 0;
    if (nChannels >= MAX_CHANNELS)
        return 0xFFFF;
    // Sets the lowest nChannels bits: 4 channels give 16 - 1 = 15, binary 1111.
    return (1u << nChannels) - 1;
}

DWORD StartChannelMask(const PlayResume& resume, int nChannels)
{
    return resume.m_bValid == 1 ? resume.m_dwChannelMask : AllChannelsMask(nChannels);
}

// With m_bValid at 0, ResumeMenu answers Search and StartChannelMask answers all channels.
void ClearPlayResumeHead(PlayResume& resume)
{
    // Field by field: the in-memory block has pointers after these fields and no fixed byte layout.
    resume.m_bValid = 0;
    resume.m_bFromLog = 0;
    resume.m_nSourceView = 0;
    resume.m_byFill = 0;
    resume.m_nEventKind = 0;
    resume.m_tStart = 0;
    resume.m_nEventRow = 0;
    resume.m_dwChannelMask = 0;
}

// The lists must come from new[] or be null. Nulling the pointers and zeroing the counts makes a
// second call harmless.
void ClearPlayResumeAndLists(PlayResume& resume)
{
    ClearPlayResumeHead(resume);
    delete[] resume.m_pResumeMonths;
    delete[] resume.m_pResumeEvents;
    resume.m_pResumeMonths = nullptr;
    resume.m_pResumeEvents = nullptr;
    resume.m_nResumeMonths = 0;
    resume.m_nResumeEvents = 0;
}
