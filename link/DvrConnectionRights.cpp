// Account rights: the recorder's account tables (RIGHT_CHANGE, RIGHT_CHANGE2), the logged-in user found in
// them, the log-out when the log-in right is gone, and the withdrawal of whatever the new rights forbid. Each
// function that a right guards has one withdrawal step below; a frame reaches it through its reply sink
// (the remote search frame) or the window it registers on the link (SetLinkWindow).
#include "DvrConnection.h"

#include "AppMessages.h"
#include "AppState.h"
#include "RecorderRecords.h"

#include <cctype>
#include <cstring>

namespace
{
// The covert flags that the last withdrawal of the covert right applied, for the whole run of the program:
// the same flags again repaint nothing.
std::atomic<BYTE> s_byLastCovert[MAX_CHANNELS] = {};

constexpr int kFirstTableAccounts = 8;  // RIGHT_CHANGE: accounts searched
constexpr int kFirstTableSlots = 6;     // ... of which slots 0 to 5 are filled
constexpr int kSecondTableAccounts = 21; // RIGHT_CHANGE2: accounts 0 to 20 ...
constexpr int kSecondTableFirstSlot = 6; // ... into slots 6 to 26

void WipeBytes(void* p, size_t n)
{
    volatile BYTE* v = static_cast<volatile BYTE*>(p);
    for (size_t i = 0; i < n; ++i)
    {
        v[i] = 0;
    }
}
} // namespace

BYTE CDvrConnection::GetRight(int nRow) const
{
    zr::CsLock lock(&m_csRecords);
    const int nSlot = m_nAccountIdx;
    if (nRow < 0 || nRow >= RIGHT_ROWS || nSlot < 0 || nSlot >= ACCOUNT_SLOTS)
    {
        return 0;
    }
    return m_byRights[nRow][nSlot];
}

bool CDvrConnection::IsLoginPassword(const char* pText, size_t nLength) const
{
    std::lock_guard<std::mutex> lock(m_mxPassword);
    const size_t nOwn = strnlen(m_szPassword, sizeof(m_szPassword));
    return pText != nullptr && nLength == nOwn && memcmp(pText, m_szPassword, nOwn) == 0;
}

// ---- the tables ---------------------------------------------------------------------------------------------

bool CDvrConnection::RecvFn_RightChange(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    const bool bRead = ReceivePayload(h, &payload);
    // A payload of another size is no account table: the one held stays, as do the rights taken from it.
    if (!bRead || payload.size() != sizeof(RightChange))
    {
        WipeBytes(payload.data(), payload.size());
        return bRead;
    }
    RightChange table;
    memcpy(&table, payload.data(), sizeof(table));
    WipeBytes(payload.data(), payload.size());

    const int nAccount = FindAccount(table.m_szName, kFirstTableAccounts, m_szUserID, sizeof(m_szUserID));
    {
        zr::CsLock lock(&m_csRecords);
        m_rightChange = table;
        // Only the logged-in user's own password is kept, and only in m_szPassword.
        WipeBytes(m_rightChange.m_szPassword, sizeof(m_rightChange.m_szPassword));
        for (int a = 0; a < kFirstTableAccounts; ++a)
        {
            // Accounts 6 and 7 have no slot of their own here, except the user's (see TakeUserAccount).
            if (a < kFirstTableSlots || a == nAccount)
            {
                for (int r = 0; r < RIGHT_ROWS; ++r)
                {
                    m_byRights[r][a] = table.m_byRights[r][a];
                }
                memcpy(m_szAccountName[a], table.m_szName[a], sizeof(m_szAccountName[a]));
            }
        }
    }
    if (nAccount >= 0)
    {
        const BYTE byLogin[2] = {table.m_byRights[RIGHT_ROW_LOGIN][nAccount],
                                 table.m_byRights[RIGHT_ROW_LOGIN2][nAccount]};
        if (TakeUserAccount(byLogin, table.m_szPassword[nAccount], nAccount, true))
        {
            m_nFirstTableUserSlot = nAccount >= kFirstTableSlots ? nAccount : -1;
            const bool bOldModel = m_hello.product_major_ver == 0 ||
                                   (m_hello.product_major_ver == 1 && m_hello.product_minor_ver == 0);
            ApplyRights(bOldModel);
        }
    }
    WipeBytes(&table, sizeof(table));
    return true;
}

bool CDvrConnection::RecvFn_RightChange2(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    const bool bRead = ReceivePayload(h, &payload);
    if (!bRead || payload.size() != sizeof(RightChange2))
    {
        WipeBytes(payload.data(), payload.size());
        return bRead;
    }
    RightChange2 table;
    memcpy(&table, payload.data(), sizeof(table));
    WipeBytes(payload.data(), payload.size());

    const CAppState* pApp = dynamic_cast<const CAppState*>(m_pMainDlg);
    const bool bNoDownloadFolder = pApp != nullptr && pApp->m_bDownloadDirOk == 0;
    {
        zr::CsLock lock(&m_csRecords);
        m_rightChange2 = table;
        WipeBytes(m_rightChange2.m_szPassword, sizeof(m_rightChange2.m_szPassword));
        for (int a = 0; a < kSecondTableAccounts; ++a)
        {
            const int nSlot = a + kSecondTableFirstSlot;
            // A user found in the first table at account 6 or 7 keeps that slot's rights, which are their own.
            if (nSlot == m_nFirstTableUserSlot)
            {
                continue;
            }
            for (int r = 0; r < RIGHT_ROWS; ++r)
            {
                m_byRights[r][nSlot] = table.m_byRights[r][a];
            }
            memcpy(m_szAccountName[nSlot], table.m_szName[a], sizeof(m_szAccountName[nSlot]));
        }
        if (bNoDownloadFolder)
        {
            // Without a Download folder nobody may download.
            memset(m_byRights[RIGHT_ROW_BACKUP], 0, sizeof(m_byRights[RIGHT_ROW_BACKUP]));
        }
    }
    const int nAccount = FindAccount(table.m_szName, kSecondTableAccounts, m_szUserID, sizeof(m_szUserID));
    if (nAccount >= 0)
    {
        const BYTE byLogin[2] = {table.m_byRights[RIGHT_ROW_LOGIN][nAccount],
                                 table.m_byRights[RIGHT_ROW_LOGIN2][nAccount]};
        if (TakeUserAccount(byLogin, table.m_szPassword[nAccount], nAccount + kSecondTableFirstSlot, false))
        {
            m_nFirstTableUserSlot = -1;
            ApplyRights(false);
        }
    }
    WipeBytes(&table, sizeof(table));
    return true;
}

bool CDvrConnection::TakeUserAccount(const BYTE* pbyLoginRows, const char* pszPassword, int nSlot,
                                     bool bClearPassword)
{
    if (pbyLoginRows[0] == 0 || pbyLoginRows[1] == 0)
    {
        // The log-in right is gone: the link ends, and the main window disconnects on its notice.
        m_bStopRecv = 1;
        PostNotice(NOTICE_NO_RIGHT, 0);
        return false;
    }
    {
        zr::CsLock lock(&m_csRecords);
        m_nAccountIdx = nSlot;
    }
    std::lock_guard<std::mutex> lock(m_mxPassword);
    if (bClearPassword)
    {
        memset(m_szPassword, 0, sizeof(m_szPassword));
    }
    for (int i = 0; i < 8; ++i)
    {
        m_szPassword[i] = (char)tolower((unsigned char)pszPassword[i]);
    }
    return true;
}

// ---- the withdrawal -----------------------------------------------------------------------------------------

void CDvrConnection::ApplyRights(bool bOldModel)
{
    if (GetRight(RIGHT_ROW_SETUP) == 0)
    {
        WithdrawRemoteSetup();
    }
    if (bOldModel)
    {
        WithdrawSearchAndPlaybackOld();
    }
    else
    {
        WithdrawSearchAndPlaybackNew();
        if (GetRight(RIGHT_ROW_SEARCH) == 0)
        {
            ForgetPlaybackForRights();
        }
    }
    if (GetRight(RIGHT_ROW_PTZ) == 0)
    {
        WithdrawPtz();
    }
    if (GetRight(RIGHT_ROW_COVERT) == 0)
    {
        WithdrawCovertChannels();
    }
}

void CDvrConnection::WithdrawRemoteSetup()
{
    PostToLinkWindow(LINK_WND_SETUP, WM_CLOSE, 0, 0);
}

void CDvrConnection::WithdrawSearchAndPlaybackOld()
{
    if (GetRight(RIGHT_ROW_SEARCH) != 0)
    {
        return;
    }
    PostToSearchFrame(WM_CLOSE);
    StopPlaybackForRights();
    if (m_bTransOn)
    {
        StopTransfer();
    }
}

bool CDvrConnection::IsSearchFrameOpen()
{
    std::lock_guard<std::mutex> g(m_csSearch);
    return m_pSearchDlg != nullptr;
}

void CDvrConnection::PostToSearchPopup(UINT nMessage)
{
    std::lock_guard<std::mutex> g(m_csSearch);
    if (m_pSearchDlg != nullptr)
    {
        if (const HWND hPopup = m_pSearchDlg->GetPopupWindow())
        {
            ::PostMessage(hPopup, nMessage, 0, 0);
        }
    }
}

void CDvrConnection::WithdrawSearchAndPlaybackNew()
{
    const bool bSearch = GetRight(RIGHT_ROW_SEARCH) != 0;
    const bool bBackup = GetRight(RIGHT_ROW_BACKUP) != 0;
    if (!bSearch && !bBackup)
    {
        if (m_bNewFirmware)
        {
            PostToSearchPopup(WM_CLOSE);
            PostToSearchFrame(WM_CLOSE);
        }
        else
        {
            PostToSearchFrame(WM_CLOSE);
            if (m_pOwner)
            {
                m_pOwner->ClosePasswordPrompt();
            }
        }
        StopPlaybackForRights();
        if (m_bTransOn)
        {
            StopTransfer();
        }
    }
    else if (!bSearch)
    {
        StopPlaybackForRights();
        if (IsSearchFrameOpen() && m_bNewFirmware)
        {
            PostToSearchPopup(WM_CLOSE);
        }
        PostToSearchFrame(WM_RIGHTS_CHANGED, 1);
    }
    else if (!bBackup)
    {
        if (m_bTransOn)
        {
            StopTransfer();
        }
        PostToSearchFrame(WM_RIGHTS_CHANGED, 2);
    }
    else
    {
        PostToSearchFrame(WM_RIGHTS_CHANGED, 0);
    }
}

void CDvrConnection::StopPlaybackForRights()
{
    if (m_bPlayOn)
    {
        PostToMain(WM_SUB_TOOLBAR_CLOSE, 0, 0);
        StopRemotePlay();
    }
}

void CDvrConnection::ForgetPlaybackForRights()
{
    std::lock_guard<std::mutex> g(m_csSearch);
    PlayResume& resume = m_playResume;
    resume.m_bValid = 0;
    resume.m_bFromLog = 0;
    resume.m_nSourceView = 0;
    resume.m_byFill = 0;
    resume.m_nEventKind = 0;
    resume.m_tStart = 0;
    resume.m_nEventRow = 0;
    resume.m_dwChannelMask = 0;
    delete[] resume.m_pResumeMonths;
    delete[] resume.m_pResumeEvents;
    resume.m_pResumeMonths = nullptr;
    resume.m_pResumeEvents = nullptr;
    resume.m_nResumeMonths = 0;
    resume.m_nResumeEvents = 0;
}

void CDvrConnection::WithdrawPtz()
{
    if (m_pOwner)
    {
        m_pOwner->WithdrawPtzPanel();
    }
}

void CDvrConnection::WithdrawCovertChannels()
{
    bool bChanged = false;
    for (int ch = 0; ch < MAX_CHANNELS; ++ch)
    {
        const BYTE byCovert = m_dbChange.m_byCovert[ch] == 1 ? 1 : 0;
        Media().SetChannelHidden((UINT)ch, byCovert);
        bChanged |= s_byLastCovert[ch].exchange(byCovert) != byCovert;
    }
    if (!bChanged)
    {
        return;
    }
    m_nLiveGeneration += 1;
    Media().ResetLiveChannels();
}
