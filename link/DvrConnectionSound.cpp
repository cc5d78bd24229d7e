// Sound on the link: the audio thread of live view and playback, and talk (the listen requests, their
// answers and the end of the microphone sender). The audio thread and
// the microphone sender belong to the media layer; the link keeps their pointers and hands them to its
// media sink.
#include "DvrConnection.h"

#include "AppMessages.h"

namespace
{

// What an A_LISTEN_NACK code brings: whether the talk request is given up (WM_LISTEN_FAILED) and the notice.
struct ListenRefusal
{
    int nCode;
    bool bFailed;
    int nCategory;
    int nNotice;
};

constexpr ListenRefusal kListenRefusals[] = {
    {1, false, NOTICE_NACK, 0},         {2, true, NOTICE_NACK, 1},         {53, true, NOTICE_NACK, 4},
    {54, false, NOTICE_LISTEN_NACK, 0}, {55, true, NOTICE_LISTEN_NACK, 1}, {98, true, NOTICE_NACK, 6},
};

} // namespace

bool CDvrConnection::HasSoundOutput() const
{
    return m_pOwner != nullptr && m_pOwner->HasWaveOut();
}

// ---- the audio thread -------------------------------------------------------------------------------------

void CDvrConnection::StartAudioThread(bool bLive)
{
    m_dwAudioChannels = 0;
    if (m_bQueueLockAlive)
        Media().StartAudioThread(&m_csQueue, &m_pAudioThread, bLive);
}

void CDvrConnection::StopAudioThread(BOOL bDrain)
{
    if (m_bQueueLockAlive)
        Media().StopAudioThread(&m_csQueue, &m_pAudioThread, bDrain);
}

void CDvrConnection::MuteAudioThread(BOOL bMute)
{
    if (!m_bQueueLockAlive)
        return;
    EnterCriticalSection(&m_csQueue);
    if (m_pAudioThread != nullptr)
        Media().MuteAudioThread(m_pAudioThread, bMute);
    LeaveCriticalSection(&m_csQueue);
}

// ---- talk -------------------------------------------------------------------------------------------------

void CDvrConnection::SendAListenReq()
{
    if (!HasSoundOutput())
        return;
    SendRequest(A_LISTEN_REQ);
}

void CDvrConnection::SendAListenStopReq()
{
    if (!HasSoundOutput())
        return;
    if (m_pAudioMike != nullptr)
    {
        SendRequest(A_LISTEN_STOP_REQ);
        Media().StopMike(&m_pAudioMike);
    }
    if (m_pOwner)
        m_pOwner->SetMikeButton(0);
    m_bListenOn = 0;
}

void CDvrConnection::StopMikeForTeardown()
{
    if (m_pAudioMike == nullptr)
        return;
    Media().StopMike(&m_pAudioMike);
    if (m_pOwner)
        m_pOwner->SetMikeButton(0);
}

bool CDvrConnection::RecvFn_AListenAck(const PacketHeader& h)
{
    if (!DropPayload(this, h))
        return false;
    // The main window builds the microphone sender on its own thread.
    PostToMain(WM_LISTEN_STARTED, 0, 0);
    return true;
}

bool CDvrConnection::RecvFn_AListenNack(const PacketHeader& h)
{
    const int nCode = ReadNackCode(this, m_hSocket, h);
    if (nCode == NACK_RECEIVE_FAILED)
        return false;
    for (const ListenRefusal& refusal : kListenRefusals)
    {
        if (refusal.nCode != nCode)
            continue;
        if (refusal.bFailed)
        {
            PostToMain(WM_LISTEN_FAILED, 0, 0);
            Sleep(0);
        }
        PostNotice(refusal.nCategory, refusal.nNotice);
        break;
    }
    return true;
}
