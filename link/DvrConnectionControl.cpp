// Control requests of the main window's buttons: the recorder's recording and sound, PTZ, reboot; their
// answers; and the firmware upload's replies passed on to the firmware dialog.
#include "DvrConnection.h"

#include "AppMessages.h"
#include "RecorderRecords.h"

// ---- recording ---------------------------------------------------------------------------------------------

void CDvrConnection::SendRecOnReq()
{
    // The button and m_bRecOn stay as they are here. SendRequest counts the request as awaited,
    // which lets Dispatch pass the recorder's answer on, and that answer sets the state.
    SendRequest(REC_ON_REQ);
    DebugTrace("Send... REC_ON_REQ\n");
}

void CDvrConnection::SendRecOffReq()
{
    SendRequest(REC_OFF_REQ);
    DebugTrace("Send... REC_OFF_REQ\n");
}

void CDvrConnection::SetRecording(bool bOn)
{
    // The flag is kept even with no owner window to show it.
    m_bRecOn = bOn ? 1 : 0;
    if (m_pOwner)
    {
        m_pOwner->SetRecordButton(bOn ? 1 : 0);
    }
}

// False means the payload could not be read, which ends the link. An answer that was read but
// holds no usable state code returns true and leaves the recording state as it was.
bool CDvrConnection::RecvFn_RecOnAck(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    DWORD dwCode = 0;
    if (ReadStateCode(payload.data(), (DWORD)payload.size(), &dwCode))
    {
        // The acknowledgement alone does not mean recording is on: the state comes from the code
        // it carries.
        SetRecording(IsRecordingAfterRecOn(dwCode));
    }
    return true;
}

bool CDvrConnection::RecvFn_RecOffAck(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    DWORD dwCode = 0;
    if (ReadStateCode(payload.data(), (DWORD)payload.size(), &dwCode))
    {
        SetRecording(IsRecordingAfterRecOff(dwCode));
    }
    return true;
}

// The recorder sends this without being asked, so the button also follows changes that no request
// from here caused.
bool CDvrConnection::RecvFn_RecStatus(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    bool bRecording = false;
    if (ReadRecStatus(payload.data(), (DWORD)payload.size(), &bRecording))
    {
        SetRecording(bRecording);
    }
    return true;
}

// A refusal does not go through SetRecording, so the state last reported stands.
bool CDvrConnection::RecvFn_RecOnNack(const PacketHeader& h)
{
    return ReadRefusal(h, kRecNackNotices, std::size(kRecNackNotices));
}

bool CDvrConnection::RecvFn_RecOffNack(const PacketHeader& h)
{
    return ReadRefusal(h, kRecNackNotices, std::size(kRecNackNotices));
}

// ---- the recorder's sound ----------------------------------------------------------------------------------

void CDvrConnection::SendAudioOnReq()
{
    // With no wave output nothing is sent, and a running playback is left alone.
    if (!m_pOwner || !m_pOwner->HasWaveOut())
    {
        return;
    }
    // On and off share one command without a payload; the true here, which goes into the packet
    // header, marks this one as on.
    SendRequest(AUDIO_ONOFF_REQ, nullptr, 0, true);
    DebugTrace("Send... AUDIO_ONOFF_REQ (on)\n");
    if (m_bPlayOn)
    {
        // The played stream starts again where it is, now with its sound.
        ResumeRemotePlay(0, 1, 0, 1);
        // At any other speed the stream is still resumed, but the output is not switched on here.
        if (m_nPlaySpeed == 1)
        {
            SetAudioOutput(1);
        }
    }
}

void CDvrConnection::SendAudioOffReq()
{
    if (!m_pOwner || !m_pOwner->HasWaveOut())
    {
        return;
    }
    SendRequest(AUDIO_ONOFF_REQ);
    DebugTrace("Send... AUDIO_ONOFF_REQ (off)\n");
    if (m_bPlayOn)
    {
        // Unlike switching on, this does not resume the played stream; only the output changes.
        SetAudioOutput(0);
    }
}

// ---- PTZ ---------------------------------------------------------------------------------------------------

void CDvrConnection::SendPtzChannelReq()
{
    // The second byte is 0 for panel mode 0 and 1 for every other mode, so mode 2 also goes out as
    // 1.
    const BYTE byPayload[4] = {(BYTE)m_nPtzChannel, (BYTE)(m_nPtzPanelMode == 0 ? 0 : 1), 0, 0};
    SendRequest(PTZ_CHANNEL_REQ, byPayload, sizeof(byPayload));
    DebugTrace("Send... PTZ_CHANNEL_REQ\n");
}

void CDvrConnection::SendPtzMoveReq(int nRelease, int nDirection)
{
    // Any nonzero nRelease stops the movement, and nDirection is then ignored.
    if (nRelease != 0)
    {
        SendRequest(PTZ_MOVE_STOP);
        return;
    }
    const BYTE byPayload[4] = {PtzMoveCode(nDirection, m_nPtzPanelMode), 0, 0, 0};
    SendRequest(PTZ_MOVE_REQ, byPayload, sizeof(byPayload));
}

void CDvrConnection::SendPtzPresetReq(int nAction, int nNumber)
{
    if (m_bPtzPresetMode && m_pOwner)
    {
        m_pOwner->SetPtzPresetButtons(4);
    }
    BYTE byPayload[4];
    BuildPtzPresetPayload(nAction, nNumber, byPayload);
    // Presets share PTZ_MOVE_REQ with movement, so only the four payload bytes tell them apart. No
    // dispatch row names this request, so no answer to it is counted.
    SendRequest(PTZ_MOVE_REQ, byPayload, sizeof(byPayload));
}

bool CDvrConnection::RecvFn_PtzChannelAck(const PacketHeader& h)
{
    std::vector<BYTE> payload;
    if (!ReceivePayload(h, &payload))
    {
        return false;
    }
    // An empty answer accepts nothing.
    const bool bAccepted = !payload.empty() && payload[0] == 1;
    // A first byte of 1 gives 2; any other byte, or an empty answer, gives 1. It is stored before
    // the owner is checked, so the result is kept without a window.
    m_nPtzAck = bAccepted ? 2 : 1;
    if (m_pOwner)
    {
        m_pOwner->SetPtzPanelAnswer(bAccepted);
        if (m_bPtzPresetMode)
        {
            m_pOwner->SetPtzPresetButtons(4);
        }
    }
    return true;
}

// ---- reboot -------------------------------------------------------------------------------------------------

void CDvrConnection::SendRebootReq()
{
    SendRequest(REBOOT_REQ);
    DebugTrace("Send... REBOOT_REQ\n");
}

bool CDvrConnection::RecvFn_RebootNack(const PacketHeader& h)
{
    return ReadRefusal(h, kRebootNackNotices, std::size(kRebootNackNotices));
}

// This answer is counted against REBOOT_REQ, so it shares the reboot notices.
bool CDvrConnection::RecvFn_PowerOffNack(const PacketHeader& h)
{
    return ReadRefusal(h, kRebootNackNotices, std::size(kRebootNackNotices));
}

// ---- firmware upload replies --------------------------------------------------------------------------------

bool CDvrConnection::ForwardToFirmwareDialog(const PacketHeader& h, UINT nMessage, bool bWithCode)
{
    // Stays 0 for replies passed on without a code.
    int nCode = 0;
    if (bWithCode)
    {
        // Either branch takes the payload off the socket before anything is posted, so the next
        // packet is read from its header. After a failed read the dialog is told nothing and false
        // ends the link.
        nCode = ReadNackCode(this, m_hSocket, h);
        if (nCode == NACK_RECEIVE_FAILED)
        {
            return false;
        }
    }
    else if (!DropPayload(this, h))
    {
        return false;
    }
    // Only while the dialog's window is there.
    PostToLinkWindow(LINK_WND_FIRMWARE, nMessage, (WPARAM)nCode, 0);
    // The reply has been read, so the link goes on whether or not a dialog was there to take it.
    return true;
}

bool CDvrConnection::RecvFn_FwUpdateAck(const PacketHeader& h)
{
    return ForwardToFirmwareDialog(h, WM_FW_UPDATE_ACK, false);
}

// Refusals and failures pass true, so their code reaches the dialog in WPARAM; the acknowledgement
// and the done replies pass false and their payload is dropped.
bool CDvrConnection::RecvFn_FwUpdateNack(const PacketHeader& h)
{
    return ForwardToFirmwareDialog(h, WM_FW_UPDATE_NACK, true);
}

bool CDvrConnection::RecvFn_FwDataRxDone(const PacketHeader& h)
{
    return ForwardToFirmwareDialog(h, WM_FW_DATA_RX_DONE, false);
}

bool CDvrConnection::RecvFn_FwDataRxFail(const PacketHeader& h)
{
    return ForwardToFirmwareDialog(h, WM_FW_DATA_RX_FAIL, true);
}

bool CDvrConnection::RecvFn_FwUpdateDone(const PacketHeader& h)
{
    return ForwardToFirmwareDialog(h, WM_FW_UPDATE_DONE, false);
}

bool CDvrConnection::RecvFn_FwUpdateFail(const PacketHeader& h)
{
    return ForwardToFirmwareDialog(h, WM_FW_UPDATE_FAIL, true);
}
