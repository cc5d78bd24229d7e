// The setup record on the link (fetched behind its CRC-32, sent back, initialised) and the smaller records
// the recorder sends by itself: camera names and covert channels, system information, daylight-saving
// presets, relay states, camera presence and types, the recorder's clock and its alarm notice.
#include "DvrConnection.h"

#include "AppMessages.h"
#include "RecorderRecords.h"

#include <algorithm>
#include <cstring>

namespace
{
void WipeBytes(void* p, size_t n)
{
    volatile BYTE* v = static_cast<volatile BYTE*>(p);
    for (size_t i = 0; i < n; ++i)
    {
        v[i] = 0;
    }
}
} // namespace

// ---- helpers of every record handler --------------------------------------------------------------------

bool CDvrConnection::ReceivePayload(const PacketHeader& h, std::vector<BYTE>* pPayload)
{
    pPayload->resize(h.PayloadSize());
    return pPayload->empty() || LoopReceive(this, m_hSocket, pPayload->data(), (DWORD)pPayload->size());
}

bool CDvrConnection::ReadRefusal(const PacketHeader& h, const RefusalNotice* pTable, size_t nRows)
{
    const int nCode = ReadNackCode(this, m_hSocket, h);
    if (nCode == NACK_RECEIVE_FAILED)
    {
        return false;
    }
    int nCategory = 0;
    int nNotice = 0;
    if (FindRefusalNotice(pTable, nRows, nCode, &nCategory, &nNotice))
    {
        PostNotice(nCategory, nNotice);
    }
    return true;
}

// ---- the setup record -------------------------------------------------------------------------------------

void CDvrConnection::SendDBInfoReq()
{
    BYTE byIdle = 0;
    if (!m_bDbBusy.compare_exchange_strong(byIdle, 1))
    {
        return;
    }
    memset(m_dbBuf, 0, REASSEMBLY_BUFFER_SIZE);
    m_nDbFill = 0;
    // From here the receive thread collects the answer (and nothing before it).
    m_bDbInfoPending = true;
    SendRequest(DB_INFO_REQ);
    DebugTrace("Send... DB_INFO_REQ\n");
}

bool CDvrConnection::RecvFn_DBInfoAck(const PacketHeader& h)
{
    if (!m_bDbInfoPending)
    {
        // Nobody asked: a stray record must not replace the one a setup frame may be editing.
        return DropPayload(this, h);
    }
    bool bComplete = false;
    if (!ReceiveFragment(this, h, m_dbBuf, (DWORD)REASSEMBLY_BUFFER_SIZE, &m_nDbFill, &m_bDbDiscard, &bComplete))
    {
        return false;
    }
    if (bComplete)
    {
        return FinishSetupRecord();
    }
    if (h.IsLastFragment())
    {
        // The whole message was too long for the buffer and has been dropped.
        RefuseSetupRecord();
    }
    return true;
}

bool CDvrConnection::FinishSetupRecord()
{
    if (CheckSetupRecordMessage(m_dbBuf, m_nDbFill) != SETUP_RECORD_GOOD)
    {
        RefuseSetupRecord();
        return true;
    }
    m_bDbInfoPending = false;
    // m_dbBuf and m_nDbFill stay as received: they give the record's length and any bytes beyond the
    // main window's copy for the way back. The exchange stays busy until the setup frame has ended.
    const DWORD nRecord = std::min<DWORD>(m_nDbFill - 4, (DWORD)SETUP_RECORD_SIZE);
    if (m_pOwner)
    {
        m_pOwner->StoreSetupRecord(m_dbBuf + 4, nRecord);
    }
    PostToMain(WM_SETUP_RECORD_READY, 0, 0);
    return true;
}

void CDvrConnection::RefuseSetupRecord()
{
    // The main window keeps the record it had; nothing can be sent back from this one.
    m_bDbInfoPending = false;
    m_nDbFill = 0;
    PostNotice(NOTICE_SETUP_CRC_ERROR, 0);
    m_bDbBusy = 0;
}

bool CDvrConnection::RecvFn_DBInfoNack(const PacketHeader& h)
{
    m_bDbInfoPending = false;
    const bool bOk = ReadRefusal(h, kDbInfoNackNotices, std::size(kDbInfoNackNotices));
    m_bDbBusy = 0;
    return bOk;
}

bool CDvrConnection::SendDBUpdateReq(const BYTE* pRecord)
{
    std::vector<BYTE> payload;
    if (m_bDbInfoPending || !BuildSetupUpdate(pRecord, m_dbBuf, m_nDbFill, &payload))
    {
        // Without a received record nothing can go back: the exchange ends here.
        m_bDbBusy = 0;
        return false;
    }
    m_dbSentCopy = std::move(payload);
    return ResendDBUpdateReq();
}

bool CDvrConnection::ResendDBUpdateReq()
{
    if (m_dbSentCopy.empty())
    {
        return false;
    }
    m_bDbBusy = 1;
    SendRequest(DB_UPDATE_REQ, m_dbSentCopy.data(), (DWORD)m_dbSentCopy.size());
    DebugTrace("Send... DB_UPDATE_REQ\n");
    return true;
}

bool CDvrConnection::RecvFn_DBUpdateAck(const PacketHeader& h)
{
    if (!DropPayload(this, h))
    {
        return false;
    }
    m_bDbBusy = 0;
    PostNotice(NOTICE_SETUP_SAVED, 0);
    return true;
}

bool CDvrConnection::RecvFn_DBUpdateNack(const PacketHeader& h)
{
    const bool bOk = ReadRefusal(h, kDbUpdateNackNotices, std::size(kDbUpdateNackNotices));
    m_bDbBusy = 0;
    return bOk;
}

void CDvrConnection::SendDBInitReq()
{
    SendRequest(DB_INIT_REQ);
    DebugTrace("Send... DB_INIT_REQ\n");
    Sleep(50);
    PostToLinkWindow(LINK_WND_SETUP, WM_CLOSE, 0, 0);
}

bool CDvrConnection::RecvFn_DBInitNack(const PacketHeader& h)
{
    return ReadRefusal(h, kDbInitNackNotices, std::size(kDbInitNackNotices));
}

bool CDvrConnection::RecvFn_SendTestMailNack(const PacketHeader& h)
{
    return ReadRefusal(h, kTestMailNackNotices, std::size(kTestMailNackNotices));
}

// ---- camera names and covert channels ----------------------------------------------------------------------

bool CDvrConnection::RecvFn_DBChange(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    DbChange record;
    const bool bRead = ReadDbChange(payload.data(), (DWORD)payload.size(), &record);
    WipeBytes(payload.data(), payload.size());
    if (!bRead)
    {
        return true;
    }
    const int nChannels = std::min<int>(m_hello.channel_num, MAX_CHANNELS);
    {
        zr::CsLock lock(&m_csRecords);
        m_dbChange = record;
        for (int ch = 0; ch < nChannels; ++ch)
        {
            memcpy(m_szCamName[ch], record.m_szCamName[ch], sizeof(record.m_szCamName[ch]));
        }
        // The passwords go no further than the old generation's log-in copy below.
        WipeBytes(m_dbChange.m_szPassword, sizeof(m_dbChange.m_szPassword));
        WipeBytes(m_dbChange.archive_pass, sizeof(m_dbChange.archive_pass));
    }
    ApplyCovertChannels();
    if (m_hello.product_major_ver == 0)
    {
        std::lock_guard<std::mutex> lock(m_mxPassword);
        memset(m_szPassword, 0, sizeof(m_szPassword));
        memcpy(m_szPassword, record.m_szPassword, sizeof(record.m_szPassword));
    }
    WipeBytes(&record, sizeof(record));
    return true;
}

void CDvrConnection::ApplyCovertChannels()
{
    const bool bMaySeeCovert = IsLevelModel() ? m_hello.account == 0 : GetRight(RIGHT_ROW_COVERT) == 1;
    const int nChannels = std::min<int>(m_hello.channel_num, MAX_CHANNELS);
    if (!bMaySeeCovert)
    {
        // Only hidden here; a channel comes back through the rights handlers.
        for (int ch = 0; ch < nChannels; ++ch)
        {
            if (m_dbChange.m_byCovert[ch] == 1)
            {
                Media().SetChannelHidden((UINT)ch, 1);
            }
        }
    }
    const WORD wHidden = Media().GetHiddenChannels();
    bool bChanged = false;
    for (int ch = 0; ch < nChannels; ++ch)
    {
        bChanged |= (m_dwCovertSeen[ch] != 0) != (((wHidden >> ch) & 1) != 0);
    }
    if (bChanged)
    {
        Sleep(50);
        Media().RepaintVideo();
    }
    if (bMaySeeCovert)
    {
        for (int ch = 0; ch < MAX_CHANNELS; ++ch)
        {
            if (m_dbChange.m_byCovert[ch] == 1)
            {
                m_dwCovertSeen[ch] = 1;
            }
        }
    }
}

bool CDvrConnection::RecvFn_DBChange2(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    zr::CsLock lock(&m_csRecords);
    ReadLeadingBytes(payload.data(), (DWORD)payload.size(), m_dbChange2, sizeof(m_dbChange2));
    return true;
}

// ---- system information and daylight saving ---------------------------------------------------------------

bool CDvrConnection::RecvFn_SysEtcInfo(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    zr::CsLock lock(&m_csRecords);
    ReadExactRecord(payload.data(), (DWORD)payload.size(), &m_sysEtcInfo, sizeof(m_sysEtcInfo));
    return true;
}

bool CDvrConnection::RecvFn_SysEtcInfoEx(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    zr::CsLock lock(&m_csRecords);
    if (ReadExactRecord(payload.data(), (DWORD)payload.size(), &m_sysEtcInfoEx, sizeof(m_sysEtcInfoEx)))
    {
        NumberExtendedNames(m_sysEtcInfoEx, m_byExNameNo);
        m_bSysEtcInfoEx = 1;
    }
    return true;
}

bool CDvrConnection::RecvFn_DstInfo(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    DstInfo record;
    if (ReadDstInfo(payload.data(), (DWORD)payload.size(), &record))
    {
        zr::CsLock lock(&m_csRecords);
        m_dstInfo = record;
    }
    return true;
}

bool CDvrConnection::RecvFn_DvrTimeAck(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    DWORD dwTime = 0;
    if (ReadStateCode(payload.data(), (DWORD)payload.size(), &dwTime) && GetLinkWindow(LINK_WND_SETUP) != nullptr)
    {
        PostToLinkWindow(LINK_WND_SETUP_DST_PAGE, WM_DVR_TIME, (WPARAM)dwTime, 0);
    }
    return true;
}

// ---- rights by channel and account -----------------------------------------------------------------------

bool CDvrConnection::RecvFn_NetLiveChChange(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    // One of another size is no record and changes nothing: rights taken from it would block every channel's
    // live pictures while the stream goes on.
    const WORD wBefore = GetNetLiveChannels();
    {
        zr::CsLock lock(&m_csRecords);
        ReadExactRecord(payload.data(), (DWORD)payload.size(), m_netLiveChChange, sizeof(m_netLiveChChange));
    }
    // The rights govern live view only. Live cells show the change at once: a withdrawn channel the hidden
    // picture, never its last picture again; a channel given back its next picture. A playback (remote or
    // local, playing or paused) keeps its pictures; live view, when it runs again, starts without pictures and
    // draws the withdrawn channels hidden.
    const WORD wAfter = GetNetLiveChannels();
    if (wAfter != wBefore && m_bLiveOn)
    {
        Media().ForgetPictures((WORD)(wBefore & ~wAfter));
        Media().RepaintVideo();
    }
    return true;
}

bool CDvrConnection::RecvFn_RightPresetChange(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    zr::CsLock lock(&m_csRecords);
    ReadExactRecord(payload.data(), (DWORD)payload.size(), m_rightPresetChange, sizeof(m_rightPresetChange));
    return true;
}

// ---- cameras ------------------------------------------------------------------------------------------------

bool CDvrConnection::RecvFn_CamInfoChange(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    if (payload.size() == CAM_INFO_CHANGE_SIZE)
    {
        {
            zr::CsLock lock(&m_csRecords);
            memcpy(m_camInfoChange, payload.data(), CAM_INFO_CHANGE_SIZE);
        }
        // A hidden channel never enters the live mask.
        const WORD wHidden = Media().GetHiddenChannels();
        WORD wPresent = 0;
        for (int ch = 0; ch < MAX_CHANNELS; ++ch)
        {
            if (payload[ch] != 0 && ((wHidden >> ch) & 1) == 0)
            {
                wPresent |= (WORD)(1u << ch);
            }
        }
        // Under the live state's lock, so that a stop under way is either seen here or comes after.
        zr::CsLock state(&m_csLiveState);
        if (m_bLiveOn)
        {
            Media().SetLiveChannels(wPresent);
        }
    }
    Media().RepaintVideo();
    return true;
}

bool CDvrConnection::RecvFn_CamTypeInfo(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    // An empty payload has no bytes (and no buffer) to copy: the types stay as they were.
    if (m_bCamTypeOn && !payload.empty())
    {
        zr::CsLock lock(&m_csRecords);
        memcpy(m_byCamType, payload.data(), std::min(payload.size(), sizeof(m_byCamType)));
    }
    return true;
}

// ---- relays ---------------------------------------------------------------------------------------------------

bool CDvrConnection::RecvFn_DBUpdatable(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    if (payload.size() != sizeof(DbUpdatable))
    {
        return true;
    }
    BYTE byState[4];
    {
        zr::CsLock lock(&m_csRecords);
        memcpy(&m_dbUpdatable, payload.data(), sizeof(DbUpdatable));
        memcpy(m_byRelayState, m_dbUpdatable.m_byRelay, sizeof(m_byRelayState));
        memcpy(byState, m_byRelayState, sizeof(byState));
    }
    if (m_pOwner)
    {
        m_pOwner->SetRelayButtons(byState);
    }
    return true;
}

BYTE CDvrConnection::GetRelayState(int nRelay) const
{
    if (nRelay < 0 || nRelay >= 4)
    {
        return 0;
    }
    zr::CsLock lock(&m_csRecords);
    return m_byRelayState[nRelay];
}

void CDvrConnection::SendSetDBUpdatableEx(int nRelay, BYTE byState)
{
    if (nRelay < 0 || nRelay >= 4)
    {
        return;
    }
    DbUpdatable record;
    {
        zr::CsLock lock(&m_csRecords);
        m_dbUpdatable.m_byRelay[nRelay] = byState;
        record = m_dbUpdatable;
    }
    // Busy before the request leaves: a quick answer must find the flag to clear.
    m_bDbBusy = 1;
    SendRequest(SET_DB_UPDATABLE_EX, &record, sizeof(record));
    DebugTrace("Send... SET_DB_UPDATABLE_EX\n");
}

bool CDvrConnection::RecvFn_SetDBUpdatableAck(const PacketHeader& h)
{
    if (!DropPayload(this, h))
    {
        return false;
    }
    m_bDbBusy = 0;
    return true;
}

bool CDvrConnection::RecvFn_SetDBUpdatableNack(const PacketHeader& h)
{
    const bool bOk = ReadRefusal(h, kRelayNackNotices, std::size(kRelayNackNotices));
    m_bDbBusy = 0;
    return bOk;
}

// ---- alarm --------------------------------------------------------------------------------------------------

bool CDvrConnection::RecvFn_AlarmNotice(const PacketHeader& h)
{
    if (!DropPayload(this, h))
    {
        return false;
    }
    PostToMain(WM_RAISE_ON_ALARM, 0, 0);
    return true;
}
