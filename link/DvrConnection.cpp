#include "DvrConnection.h"

#include "AppMessages.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace
{

// Four dot-separated decimal parts, each cut to its low byte ("192.168.001.010" -> "192.168.1.10"); all
// parts zero give an empty text. Text of another shape is left as it is.
void NormalizeHostText(char* pszText, size_t nSize)
{
    int dots = 0;
    for (const char* p = pszText; *p; ++p)
    {
        dots += (*p == '.');
    }
    if (dots != 3)
    {
        return;
    }
    int parts[4];
    const char* p = pszText;
    for (int i = 0; i < 4; ++i)
    {
        parts[i] = atoi(p) & 255;
        p = strchr(p, '.');
        p = p ? p + 1 : "";
    }
    if ((parts[0] | parts[1] | parts[2] | parts[3]) == 0)
    {
        pszText[0] = '\0';
        return;
    }
    snprintf(pszText, nSize, "%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
}

// Copies a text field of the connection (which may fill its array without a terminator) lower-cased into a
// zero-filled field of the same size.
void CopyLowerField(char* pDest, const char* pSource, size_t nSize)
{
    memset(pDest, 0, nSize);
    for (size_t i = 0; i < nSize && pSource[i] != '\0'; ++i)
    {
        pDest[i] = (char)tolower((unsigned char)pSource[i]);
    }
}

void WipeSecret(void* p, size_t n)
{
    volatile BYTE* v = static_cast<volatile BYTE*>(p);
    for (size_t i = 0; i < n; ++i)
    {
        v[i] = 0;
    }
}

} // namespace

int ConnectErrorToNoticeCode(int nWsaError)
{
    switch (nWsaError)
    {
    case WSAETIMEDOUT:
        return 0;
    case WSAECONNREFUSED:
        return 1;
    case WSAEADDRNOTAVAIL:
        return 2;
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
        return 3;
    default:
        return nWsaError;
    }
}

CDvrConnection::CDvrConnection(CWnd* pMainWnd, CLinkOwner* pOwner)
{
    // Plain records and flags start at zero; the Parts' non-zero starting values follow.
    memset(&m_hello, 0, sizeof(m_hello));
    memset(&m_dbChange, 0, sizeof(m_dbChange));
    memset(m_dbChange2, 0, sizeof(m_dbChange2));
    memset(&m_sysEtcInfo, 0, sizeof(m_sysEtcInfo));
    memset(&m_sysEtcInfoEx, 0, sizeof(m_sysEtcInfoEx));
    memset(&m_dstInfo, 0, sizeof(m_dstInfo));
    memset(m_byExNameNo, 0, sizeof(m_byExNameNo));
    m_bSysEtcInfoEx = 0;
    ResetLiveGenerations();
    m_nPlayGeneration = 0;
    m_bLiveOn = m_bPlayOn = m_bRecOn = m_bListenOn = 0;
    m_nPlayMode = m_nPlaySpeed = 0;
    m_bPlayNewGeneration = m_bPlayReanchor = 0;
    m_nPlayState = 0;
    m_bPlayPaused = 0;
    m_streamBuf = new BYTE[REASSEMBLY_BUFFER_SIZE]();
    m_transBuf = new BYTE[REASSEMBLY_BUFFER_SIZE]();
    m_dbBuf = new BYTE[REASSEMBLY_BUFFER_SIZE]();
    m_nStreamFill = m_nDbFill = 0;
    m_pMainDlg = pMainWnd;
    m_pOwner = pOwner;
    memset(m_szHost, 0, sizeof(m_szHost));
    m_nPort = 0;
    memset(m_szUserID, 0, sizeof(m_szUserID));
    memset(m_szPassword, 0, sizeof(m_szPassword));
    memset(m_szDescription, 0, sizeof(m_szDescription));
    m_nPtzChannel = m_nPtzAck = 0;
    m_dwAudioChannels = 0;
    memset(m_szCamName, 0, sizeof(m_szCamName));
    m_dwPlayChannelMask = 0;
    memset(m_dwCovertSeen, 0, sizeof(m_dwCovertSeen));
    m_wVideoLossMask = 0;
    m_nPtzPresetNo = 0;
    m_bPtzPresetMode = 0;
    memset(&m_playResume, 0, sizeof(m_playResume));
    memset(m_pLogRecords, 0, sizeof(m_pLogRecords));
    m_nLogCount = 0;
    m_nAccountIdx = 0;
    memset(&m_rightChange, 0, sizeof(m_rightChange));
    memset(&m_rightChange2, 0, sizeof(m_rightChange2));
    memset(m_byRights, 0, sizeof(m_byRights));
    memset(m_szAccountName, 0, sizeof(m_szAccountName));
    memset(m_netLiveChChange, 1, sizeof(m_netLiveChChange));
    memset(m_rightPresetChange, 1, sizeof(m_rightPresetChange));
    m_bNewFirmware = 0;
    m_nModel = 0;
    m_bDbBusy = m_bLiveReqPending = m_bPlayReqPending = 0;
    m_bChannelMask = m_bHelloAccepted = m_bLiveFreeze = 0;
    m_dwPlayAbsTime[0] = m_dwPlayAbsTime[1] = 0;
    memset(m_camInfoChange, 1, sizeof(m_camInfoChange));
    memset(m_byRelayState, 0, sizeof(m_byRelayState));
    memset(&m_dbUpdatable, 0, sizeof(m_dbUpdatable));
    m_nRelayType = 0;
    m_bFreePassword = 0;
    m_bCamTypeOn = 0;
    memset(m_byCamType, 0, sizeof(m_byCamType));
    m_bListenSupported = m_bSetupFeature = 0;
    m_bUnicodeNames = 0;
    memset(m_pDecoder, 0, sizeof(m_pDecoder));
    m_pAudioThread = nullptr;
    m_pTransfer = nullptr;
    m_pAudioMike = nullptr;
    m_pFwUpgradeDlg = nullptr;
    m_pSearchDlg = nullptr;
    m_pSetupDlg = nullptr;
    m_pPlayClock = nullptr;
    m_pTransProgressDlg = nullptr;
    memset(m_bWaitKeyFrame, 0, sizeof(m_bWaitKeyFrame));
    m_pDblBuf = nullptr;
    memset(m_playFrame, 0, sizeof(m_playFrame));
    m_nPlayDone = 0;

    m_bStopRecv = 1;
    m_bStopKeepAlive = 1;
    m_hSocket = INVALID_SOCKET;

    if (m_pOwner)
    {
        m_pOwner->SetConnectButton(1);
    }
    InitializeCriticalSection(&m_csQueue);
    m_bQueueLockAlive = true;
    InitializeCriticalSection(&m_csRecords);
    InitializeCriticalSection(&m_csLiveState);
    InitializeCriticalSection(&m_csPlayControl);
}

CDvrConnection::~CDvrConnection()
{
    // A connection deleted without its teardown still stops its threads before its members go.
    if (!m_bTornDown)
    {
        DestroyWindow();
    }
    WipeSecret(m_szPassword, sizeof(m_szPassword));
    delete[] m_streamBuf;
    delete[] m_transBuf;
    delete[] m_dbBuf;
    DeleteCriticalSection(&m_csRecords);
    DeleteCriticalSection(&m_csLiveState);
    DeleteCriticalSection(&m_csPlayControl);
}

// ---- main window -------------------------------------------------------------------------------------

void CDvrConnection::PostToMain(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (m_pMainDlg && m_pMainDlg->GetSafeHwnd())
    {
        ::PostMessage(m_pMainDlg->GetSafeHwnd(), nMessage, wParam, lParam);
    }
}

void CDvrConnection::PostNotice(int nCategory, int nCode)
{
    PostToMain(WM_SHOW_NOTICE, (WPARAM)m_pMainDlg, MAKE_NOTICE(nCategory, nCode));
}

void CDvrConnection::SetMainTimer(UINT_PTR nId, UINT nElapse)
{
    if (m_pMainDlg && m_pMainDlg->GetSafeHwnd())
    {
        ::SetTimer(m_pMainDlg->GetSafeHwnd(), nId, nElapse, nullptr);
    }
}

void CDvrConnection::KillMainTimer(UINT_PTR nId)
{
    if (m_pMainDlg && m_pMainDlg->GetSafeHwnd())
    {
        ::KillTimer(m_pMainDlg->GetSafeHwnd(), nId);
    }
}

void CDvrConnection::WriteLog(int nCode)
{
    if (m_pOwner)
    {
        char host[129] = {};
        char user[17] = {};
        memcpy(host, m_szHost, sizeof(m_szHost));
        memcpy(user, m_szUserID, sizeof(m_szUserID));
        m_pOwner->WriteClientLog(2, nCode, host, user);
    }
}

// ---- connect -----------------------------------------------------------------------------------------

BOOL CDvrConnection::StartConnect()
{
    // The id is in place before the thread can run, so the thread's own clearing of it is never undone.
    m_hConnectThread =
        _beginthreadex(nullptr, 0, &CDvrConnection::ConnectThread, this, 0, &m_nConnectThreadID);
    if (m_hConnectThread == 0)
    {
        m_nConnectThreadID = 0;
    }
    return TRUE;
}

unsigned CDvrConnection::ConnectThread(void* pParam)
{
    CDvrConnection* pThis = static_cast<CDvrConnection*>(pParam);
    pThis->RunConnect();
    // The last access to the object: the teardown waits for it.
    pThis->m_nConnectThreadID = 0;
    return 0;
}

void CDvrConnection::RunConnect()
{
    WSADATA wsaData;
    if (WSAStartup(MAKEWORD(2, 2), &wsaData) != 0)
    {
        DebugTrace("WSAStartup SOCKET_ERROR\n");
        Sleep(200);
        return;
    }

    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
    {
        PostToMain(WM_CONNECTION_CLOSED, 0, 0);
        PostNotice(NOTICE_SOCKET_FAIL, 0);
        WSACleanup();
        return;
    }
    m_hSocket = s;

    // Keep-alive probing finds a recorder that has gone silent; a failure here is of no consequence.
    tcp_keepalive keepAlive{1, 3000, 2000};
    DWORD dwReturned = 0;
    WSAIoctl(s, SIO_KEEPALIVE_VALS, &keepAlive, sizeof(keepAlive), nullptr, 0, &dwReturned, nullptr, nullptr);

    char szAddress[260] = {};
    memcpy(szAddress, m_szHost, strnlen(m_szHost, sizeof(m_szHost)));
    NormalizeHostText(szAddress, sizeof(szAddress));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = inet_addr(szAddress);
    addr.sin_port = htons(m_nPort);

    HelloReq hello;
    CopyLowerField(hello.m_szUserID, m_szUserID, sizeof(hello.m_szUserID));
    CopyLowerField(hello.m_szPassword, m_szPassword, sizeof(hello.m_szPassword));

    m_bConnecting = 1;
    if (connect(s, (const sockaddr*)&addr, sizeof(addr)) == SOCKET_ERROR)
    {
        int nErr = WSAGetLastError();
        m_bConnecting = 0;
        WriteLog(4);
        closesocket(s);
        m_hSocket = INVALID_SOCKET;
        int nCode = ConnectErrorToNoticeCode(nErr);
        PostNotice(NOTICE_CONNECT_FAIL, nCode);
        PostToMain(WM_CONNECTION_CLOSED, 0, 0);
        WSACleanup();
        WipeSecret(&hello, sizeof(hello));
        return;
    }

    m_bStopRecv = 0;
    uintptr_t hThread =
        _beginthreadex(nullptr, 0, &CDvrConnection::Thread_Connecting, this, 0, &m_nSockThreadID);
    if (hThread)
    {
        CloseHandle((HANDLE)hThread);
    }
    else
    {
        m_nSockThreadID = 0;
    }

    // The answer timer stands before HELLO leaves, so a quick answer always finds it to kill.
    SetMainTimer(TIMER_HELLO_WAIT, m_dwHelloWaitMs);
    SendRequest(HELLO, &hello, sizeof(hello));
    DebugTrace("Send... HELLO\n");
    WipeSecret(&hello, sizeof(hello));
    m_bConnecting = 0;
}

// ---- receive thread ----------------------------------------------------------------------------------

unsigned CDvrConnection::Thread_Connecting(void* pParam)
{
    CDvrConnection* pThis = static_cast<CDvrConnection*>(pParam);
    pThis->ReceiveLoop();
    return 0;
}

void CDvrConnection::ReceiveLoop()
{
    DebugTrace("Thread_Connecting...Start...\n");
    m_bStopRecv = 0;
    SOCKET s = m_hSocket;
    WSAEVENT hEvent = WSACreateEvent();
    if (hEvent != WSA_INVALID_EVENT)
    {
        WSAEventSelect(s, hEvent, FD_READ | FD_CLOSE);
    }
    {
        std::lock_guard<std::mutex> lock(m_recvEventLock);
        m_hRecvEvent = hEvent;
    }

    // Since when the recorder's silence is held against it: its last packet, or the last moment no stream was
    // expected.
    ULONGLONG tQuietSince = LinkNowMs();
    while (!m_bStopRecv && hEvent != WSA_INVALID_EVENT)
    {
        // Waits for the socket, or for a stop that sets the event, at most the loop's period.
        if (WSAWaitForMultipleEvents(1, &hEvent, FALSE, 100, FALSE) == WSA_WAIT_TIMEOUT)
        {
            if (StreamSilentTooLong(&tQuietSince))
            {
                DebugTrace("No stream from the recorder for %u ms... link ended\n", (unsigned)m_dwRecvLimitMs);
                break;
            }
            continue;
        }
        WSANETWORKEVENTS events;
        if (WSAEnumNetworkEvents(s, hEvent, &events) == SOCKET_ERROR)
        {
            break;
        }
        if (events.lNetworkEvents & FD_CLOSE)
        {
            Sleep(1000);
            DebugTrace("FD_CLOSE...\n");
            shutdown(s, SD_SEND);
            break;
        }
        if (events.lNetworkEvents & FD_READ)
        {
            if (!ReceivePacket())
            {
                break;
            }
            tQuietSince = LinkNowMs();
        }
    }

    {
        std::lock_guard<std::mutex> lock(m_recvEventLock);
        m_hRecvEvent = WSA_INVALID_EVENT;
        if (hEvent != WSA_INVALID_EVENT)
        {
            WSACloseEvent(hEvent);
        }
    }
    closesocket(s);
    m_hSocket = INVALID_SOCKET;
    m_bStopRecv = 1;
    ForgetAwaited();
    m_bAudioFlag = 0;
    if (m_pOwner)
    {
        m_pOwner->SetAudioButton(0);
    }
    PostToMain(WM_CONNECTION_CLOSED, 0, 0);
    PostNotice(NOTICE_LINK_LOST, 0);
    DebugTrace("Thread_Connecting... Close...\n");
    // The last access to the object: the teardown deletes it once it sees 0.
    m_nSockThreadID = 0;
}

bool CDvrConnection::IsStreamExpected() const
{
    // A camera in video loss sends nothing, so live view of lost cameras only is no stream.
    if (m_bLiveOn && (m_wNoticeStreaming & ~m_wNoticeLoss) != 0)
    {
        return true;
    }
    // The recorder sends a playback's messages only as far as the client grants them. The operator's pause
    // grants nothing more (and past normal speed tells the recorder to hold), and after the recording's end
    // nothing follows: neither is the recorder's silence.
    return m_bPlayOn && !m_bPlayPaused && m_nPlayDone == 0 && m_nPlayVideoReceived < m_nPlayCreditGranted;
}

bool CDvrConnection::StreamSilentTooLong(ULONGLONG* pQuietSince) const
{
    const ULONGLONG now = LinkNowMs();
    if (!IsStreamExpected())
    {
        *pQuietSince = now;
        return false;
    }
    return now - *pQuietSince >= m_dwRecvLimitMs;
}

bool CDvrConnection::ReceivePacket()
{
    BYTE raw[PACKET_HEADER_SIZE];
    if (!LoopReceive(this, m_hSocket, raw, sizeof(raw)))
    {
        DebugTrace("FD_READ... LoopReceive error...\n");
        return false;
    }
    const PacketHeader header = DecodePacketHeader(raw);
    if (header.Audio())
    {
        m_bAudioFlag = 1;
        if (m_pOwner)
        {
            m_pOwner->SetAudioButton(1);
        }
    }
    else
    {
        m_dwAudioChannels = 0;
        m_bAudioFlag = 0;
        if (m_pOwner)
        {
            m_pOwner->SetAudioButton(0);
        }
    }
    return Dispatch(header);
}

// ---- log-in ------------------------------------------------------------------------------------------

bool CDvrConnection::RecvFn_Ack(const PacketHeader& h)
{
    // The plain acknowledgements carry no payload; one that does anyway is consumed so the stream stays in
    // step.
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_HelloAck(const PacketHeader& h)
{
    m_bHello = 1;
    DWORD size = h.PayloadSize();
    if (size != 0)
    {
        std::unique_ptr<BYTE[]> payload(new (std::nothrow) BYTE[size]);
        if (!payload)
        {
            return DropPayload(this, h);
        }
        if (!LoopReceive(this, m_hSocket, payload.get(), size))
        {
            return false;
        }
        if (size == HELLO_ACK_SIZE)
        {
            memcpy(&m_hello, payload.get(), HELLO_ACK_SIZE);
            for (size_t i = 0; i < FIRM_COMPONENT_COUNT; ++i)
            {
                m_hello.FirmVer[i] = LoadBE32(payload.get() + offsetof(HelloAck, FirmVer) + 4 * i);
            }
            DebugTrace("protocol %d.%d product %d %d.%d front %d channels %d account %d\n",
                       m_hello.protocol_major_ver, m_hello.protocol_minor_ver, m_hello.product_number,
                       m_hello.product_major_ver, m_hello.product_minor_ver, m_hello.front_ver,
                       m_hello.channel_num, m_hello.account);
            switch (m_hello.product_number)
            {
            case 0:
            case 1:
                m_nModel = 1;
                break;
            case 5:
            case 8:
                m_nModel = 4;
                break;
            case 10:
                m_nModel = 7;
                break;
            case 11:
                m_nModel = 5;
                break;
            case 20:
                m_nModel = 6;
                break;
            case 30:
                m_nModel = 8;
                break;
            case 31:
                m_nModel = 9;
                break;
            case ZR7400_PRODUCT_NUMBER:
                m_nModel = ZR7400_MODEL_INDEX;
                break;
            default:
                break; // 2, 3, 4 and unknown products leave the index as it was
            }
        }
        else
        {
            DebugTrace("hello size : %d, Payload size : %d\n", (int)HELLO_ACK_SIZE, (int)size);
        }
    }

    KillMainTimer(TIMER_HELLO_WAIT);

    if (m_nModel != ZR7400_MODEL_INDEX)
    {
        // The link-lost notice only once the box is closed, so that it never covers the box, also when the
        // recorder has closed the link meanwhile (nothing more is read until then).
        if (AwaitProductRefusedBox())
        {
            PostNotice(NOTICE_LINK_LOST, 0);
        }
        return true;
    }

    BYTE ch = m_hello.channel_num;
    if (ch != 4 && ch != 7 && ch != 8 && ch != 16)
    {
        m_hello.channel_num = 16;
    }
    if (m_pOwner)
    {
        m_pOwner->EnableLiveButton();
    }
    if (!m_bTornDown && (!m_pOwner || !m_pOwner->IsLocalPlayerRunning()))
    {
        StartLive();
    }
    WriteLog(1);
    m_bNewFirmware =
        (m_hello.product_major_ver > 1) || (m_hello.product_major_ver == 1 && m_hello.product_minor_ver > 1);

    // One keep-alive thread per link, also when the recorder answers the log-in twice; none once the
    // teardown has begun (it would clear the stop the teardown set and outlive the object).
    if (m_nKeepAliveThreadID == 0 && !m_bTornDown)
    {
        m_bStopKeepAlive = 0;
        uintptr_t hThread =
            _beginthreadex(nullptr, 0, &CDvrConnection::KeepAliveThread, this, 0, &m_nKeepAliveThreadID);
        if (hThread)
        {
            CloseHandle((HANDLE)hThread);
        }
        else
        {
            m_nKeepAliveThreadID = 0;
        }
    }

    m_bChannelMask = (m_hello.option_flags & HELLO_OPTION_CHANNEL_MASK) ? 1 : 0;
    m_bHelloAccepted = 1;
    m_nRelayType = (m_hello.relay_flags >> HELLO_RELAY_TYPE_SHIFT) & 3;
    if (m_pOwner)
    {
        m_pOwner->EnableRelayButtons(m_nRelayType != 2);
    }
    m_bFreePassword = (m_hello.option_flags & HELLO_OPTION_FREE_PASSWORD) ? 1 : 0;
    m_bCamTypeOn = (m_hello.feature_flags & HELLO_FEATURE_CAM_TYPE) ? 1 : 0;
    m_bListenSupported = (m_hello.feature_flags & HELLO_FEATURE_LISTEN) ? 1 : 0;
    if (m_pOwner)
    {
        m_pOwner->ShowMikeButton(m_bListenSupported != 0);
    }
    m_bSetupFeature = (m_hello.feature_flags & HELLO_FEATURE_SETUP) ? 1 : 0;
    m_bUnicodeNames = (m_hello.name_flags & HELLO_NAME_UNICODE) ? 1 : 0;
    return true;
}

bool CDvrConnection::AwaitProductRefusedBox()
{
    if (m_pOwner == nullptr)
    {
        return true;
    }
    // The answer outlives this object: a box the operator closes after the teardown sets it to no harm.
    std::shared_ptr<void> hClosed(CreateEvent(nullptr, TRUE, FALSE, nullptr), CloseHandle);
    if (hClosed.get() == nullptr)
    {
        return true;
    }
    m_pOwner->ShowProductRefused([hClosed] { SetEvent(hClosed.get()); });
    // The teardown sets the stop flag and waits for this thread, so it is looked at in the teardown's steps.
    while (!m_bStopRecv)
    {
        if (WaitForSingleObject(hClosed.get(), 100) == WAIT_OBJECT_0)
        {
            return true;
        }
    }
    return false;
}

bool CDvrConnection::RecvFn_Bye48(const PacketHeader& h)
{
    m_bHello = 0;
    int nReason = ReadNackCode(this, m_hSocket, h);
    if (nReason == NACK_RECEIVE_FAILED)
    {
        return false;
    }
    switch (nReason)
    {
    case 1:
        PostNotice(NOTICE_BYE, 0);
        break;
    case 2:
        PostNotice(NOTICE_BYE, 1);
        break;
    case 3:
        PostNotice(NOTICE_BYE, 2);
        break;
    case 33:
        PostNotice(NOTICE_BYE, 3);
        break;
    case 34:
        PostNotice(NOTICE_BYE, 4);
        break;
    case 35:
        PostNotice(NOTICE_BYE, 5);
        break;
    case 36:
        PostNotice(NOTICE_BYE, 6);
        break;
    case 37:
        PostNotice(NOTICE_NO_RIGHT, 0);
        break;
    case -2:
        PostNotice(NOTICE_BYE, 7);
        break;
    default:
        break;
    }
    WriteLog(4);
    KillMainTimer(TIMER_HELLO_WAIT);
    return true;
}

// ---- keep-alive --------------------------------------------------------------------------------------

unsigned CDvrConnection::KeepAliveThread(void* pParam)
{
    CDvrConnection* pThis = static_cast<CDvrConnection*>(pParam);
    pThis->KeepAliveLoop();
    return 0;
}

void CDvrConnection::KeepAliveLoop()
{
    for (;;)
    {
        SendRequest(KEEP_ALIVE);
        for (int i = 0; i < m_nKeepAliveSteps; ++i)
        {
            if (m_bStopKeepAlive)
            {
                // The last access to the object.
                m_nKeepAliveThreadID = 0;
                return;
            }
            Sleep(m_dwKeepAliveStepMs);
        }
    }
}

void CDvrConnection::RequestReceiveStop()
{
    m_bStopRecv = 1;
    WakeReceiveLoop();
}

void CDvrConnection::WakeReceiveLoop()
{
    std::lock_guard<std::mutex> lock(m_recvEventLock);
    if (m_hRecvEvent != WSA_INVALID_EVENT)
    {
        WSASetEvent(m_hRecvEvent);
    }
    m_cvRecvStop.notify_all();
}

// ---- teardown ----------------------------------------------------------------------------------------

BOOL CDvrConnection::DestroyWindow()
{
    if (m_bTornDown)
    {
        return FALSE;
    }
    m_bTornDown = true;

    // A connect attempt still under way finishes first (it may start the receive thread).
    while (m_nConnectThreadID != 0)
    {
        Sleep(10);
    }
    if (m_hConnectThread)
    {
        CloseHandle((HANDLE)m_hConnectThread);
        m_hConnectThread = 0;
    }

    // 1.
    if (m_pOwner)
    {
        m_pOwner->SetConnectButton(0);
        m_pOwner->ShowMikeButton(false);
    }
    // 2.
    if (m_bLiveOn)
    {
        StopLive();
    }
    // Decoders and the audio thread made by a live request that was never answered (or by a playback) go
    // too.
    StopAllDecoders();
    StopAudioThread();
    if (m_bPlayOn)
    {
        StopRemotePlay();
    }
    // A pacing object made by a playback answer that the stop overtook goes too.
    StopDblBufThread();
    if (m_bTransOn)
    {
        StopTransfer();
        DestroyProgressForTeardown();
    }
    if (m_bListenOn)
    {
        SendAListenStopReq();
    }
    // 3.
    if (m_pOwner)
    {
        m_pOwner->ClosePasswordPrompt();
    }
    CloseFramesForTeardown();
    // 4.
    StopMikeForTeardown();
    // 5.
    if (m_pOwner)
    {
        m_pOwner->LeaveFullScreen();
    }
    // 6.
    m_bDbBusy = 0;
    m_bLiveReqPending = 0;
    m_bPlayReqPending = 0;
    m_bStopKeepAlive = 1;
    while (m_nKeepAliveThreadID != 0)
    {
        Sleep(50);
    }
    // 7.
    FreePlayResumeLists();
    FreeLogRecords();
    // 8.
    SendRequest(BYE48);
    // 9.
    while (m_nSockThreadID != 0)
    {
        RequestReceiveStop();
        Sleep(100);
    }
    m_bStopRecv = 1;
    // The log-in answer timer of a link torn down before its answer: left running it would fire later on the
    // main window and end whatever connection is being made by then.
    KillMainTimer(TIMER_HELLO_WAIT);
    // The receive thread may have answered a log-in after step 6 and step 2: what it started goes now, before
    // the queue lock and the object do.
    m_bStopKeepAlive = 1;
    while (m_nKeepAliveThreadID != 0)
    {
        Sleep(50);
    }
    m_bPlayOn = 0;
    StopDblBufThread();
    StopAllDecoders();
    StopAudioThread();
    // 10.
    if (m_bQueueLockAlive)
    {
        DeleteCriticalSection(&m_csQueue);
        m_bQueueLockAlive = false;
    }
    // 11.
    SOCKET s = m_hSocket.exchange(INVALID_SOCKET);
    if (s != INVALID_SOCKET)
    {
        shutdown(s, SD_SEND);
        closesocket(s);
    }
    // 12.
    ClosePanelsForTeardown();
    // 13.
    if (m_bHello)
    {
        WriteLog(2);
    }
    m_bHello = 0;
    WipeSecret(m_szPassword, sizeof(m_szPassword));
    return CWnd::DestroyWindow();
}

void CDvrConnection::FreePlayResumeLists()
{
    delete[] m_playResume.m_pResumeMonths;
    delete[] m_playResume.m_pCachedMonths;
    delete[] m_playResume.m_pResumeEvents;
    delete[] m_playResume.m_pCachedEvents;
    m_playResume.m_pResumeMonths = m_playResume.m_pCachedMonths = nullptr;
    m_playResume.m_pResumeEvents = m_playResume.m_pCachedEvents = nullptr;
    m_playResume.m_nResumeMonths = m_playResume.m_nCachedMonths = 0;
    m_playResume.m_nResumeEvents = m_playResume.m_nCachedEvents = 0;
}

void CDvrConnection::FreeLogRecords()
{
    for (BYTE*& p : m_pLogRecords)
    {
        delete[] p;
        p = nullptr;
    }
    m_nLogCount = 0;
}
