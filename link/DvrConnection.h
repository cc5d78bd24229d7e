// CDvrConnection: the client's side of one connection to one recorder. It owns the socket and the three
// threads of the link (ConnectThread, Thread_Connecting, KeepAliveThread), the log-in answer, the
// reassembly buffers, the link flags and the recorder's records, and points at the windows that replies go
// to. Other subsystems read its members directly.
#pragma once

#include "LinkMediaSink.h"
#include "LinkOwner.h"
#include "LinkWire.h"
#include "SearchReplySink.h"
#include "TransferSink.h"
#include "protocol.h"
#include "stream.h"

#include "afxsync.h"
#include "afxwnd.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

class CDecodeThread;
class CAudioThread;
class CAudioMikeThread;
class CFwUpgradeDlg;
class CRemoteSetupDlg;
class CDateTimeWnd;
class CPtzDirectionDlg;
class CPtzPresetDlg;
class CPtzDomeMenuDlg;
class CDblBufThread;
struct RefusalNotice;

// How the last remote playback was started; the connection owns and frees the four lists (allocated with
// new[]).
struct PlayResume
{
    BYTE m_bValid;
    BYTE m_bFromLog;
    BYTE m_nSourceView;
    BYTE m_byFill;
    DWORD m_nEventKind;
    DWORD m_tStart;
    DWORD m_nEventRow;
    DWORD m_dwChannelMask;
    MonthRecord* m_pResumeMonths;
    MonthRecord* m_pCachedMonths;
    SegmentRecord* m_pResumeEvents;
    SegmentRecord* m_pCachedEvents;
    DWORD m_nResumeMonths;
    DWORD m_nCachedMonths;
    DWORD m_nResumeEvents;
    DWORD m_nCachedEvents;
};

constexpr int MAX_CHANNELS = 16;
constexpr int MAX_LOG_RECORDS = 2500;
constexpr int ACCOUNT_SLOTS = 56;

// Connect errors as notice codes of NOTICE_CONNECT_FAIL.
int ConnectErrorToNoticeCode(int nWsaError);

class CDvrConnection : public CWnd, public CLinkSocketState
{
public:
    // pMainWnd receives the messages, notices and the log-in timer (it is also the notices' sender);
    // pOwner gives the main window's buttons, log and state. Either may be null.
    explicit CDvrConnection(CWnd* pMainWnd, CLinkOwner* pOwner = nullptr);
    ~CDvrConnection() override;

    // Starts ConnectThread and returns at once.
    BOOL StartConnect();
    // The teardown (the connection's window itself is never created). The owner deletes the object after.
    BOOL DestroyWindow() override;

    // True while live view or a remote playback waits for the recorder's stream: live view on with channels the
    // recorder streams (not every one of them in video loss), or a playback running that the operator has not
    // paused, short of the recording's end, with messages granted that have not come. A recorder that then sends
    // nothing for m_dwRecvLimitMs ends the link, as a message stalled that long does: frozen pictures under a
    // live label must not pass for live. Outside a stream the recorder may stay silent for as long as it likes.
    bool IsStreamExpected() const;
    // One packet of the receive loop: header, audio flag, dispatch. False ends the link, also for sixteen bytes
    // that cannot be a header.
    bool ReceivePacket();
    // Runs the handler of a received header (four words in host order) when the recorder's message answers
    // something asked and has a size of its kind; a message of no kind the client knows, one that answers
    // nothing asked, or one of a size its kind does not have, is read whole and dropped. False ends the link:
    // only a failed read.
    bool Dispatch(const PacketHeader& header);
    // A reply handler: reads the payload of the header it is given. False ends the link.
    using RecvHandler = bool (CDvrConnection::*)(const PacketHeader& header);
    static void TraceReceived(WORD wCommand);
    // Sends one request to the recorder (any thread): the command's header (with the audio flag when bAudio)
    // and the payload as one packet on the link's socket. Every request of the client goes out here. Before it
    // leaves, the answers it asks for become awaited (an answer can never come ahead of that) and the answers
    // it makes impossible stop being awaited. The recorder's answers are acted on only while awaited; one that
    // answers nothing the client asked is read and dropped (DvrConnectionDispatch.cpp says which request each
    // answer ends and which request gives up which).
    void SendRequest(WORD wCommand, const void* pPayload = nullptr, DWORD nLength = 0, bool bAudio = false);
    // Whether an answer to the request is awaited now.
    bool AwaitsAnswerTo(WORD wRequest) const;
    // Commands are nine bits wide.
    static constexpr size_t kCommandCodes = 512;
    // What makes a reply of the recorder awaited (a row of the dispatch table).
    enum class Awaited : BYTE
    {
        Always,        // a notice the recorder sends by itself, or a stream whose handler looks for itself
        Request,       // the answer to the row's request, while one is outstanding
        Notice,        // a notice the recorder also sends by itself; as the answer to the row's request, it
                       // ends one that is outstanding
        PlayAsked,     // a playback request, or an event step during a playback, waiting for its answer
        PlayAskedOrOn, // a playback asked for or running
        Playback,      // a playback running
        Download,      // a download running
        Never,         // no request of the client asks for it
    };
    // How a reply of the recorder comes (a row of the dispatch table).
    enum class Shape : BYTE
    {
        Packet,    // one packet: it ends the request it answers
        Fragments, // a fragment of a message collected up to its flagged last fragment, which ends the request
    };

    // ---- records and state (the Parts' order) ---------------------------------------------------------
    HelloAck m_hello;
    DbChange m_dbChange;
    BYTE m_dbChange2[DB_CHANGE2_KEPT];
    SysEtcInfo m_sysEtcInfo;
    SysEtcInfoEx m_sysEtcInfoEx;
    DstInfo m_dstInfo;
    BYTE m_byExNameNo[2][64];
    BYTE m_bSysEtcInfoEx;
    // m_bStopRecv and m_hSocket: CLinkSocketState.
    std::atomic<unsigned> m_nSockThreadID{0};
    std::atomic<unsigned> m_nConnectThreadID{0};
    std::atomic<DWORD> m_bStopKeepAlive{1};
    std::atomic<unsigned> m_nKeepAliveThreadID{0};
    std::atomic<DWORD> m_nLiveGeneration{0};
    // Per channel, the live generations its stream went on through: a channel notice that leaves a stream
    // running (the channel streamed before and after it, and was not lost) does not start a new generation
    // for that channel, so its decoder goes on without waiting for a key frame. A live frame carries
    // m_nLiveGeneration less its channel's count (LiveGenerationOf).
    std::atomic<DWORD> m_nGenerationsKept[MAX_CHANNELS] = {};
    // The streaming and video-loss halves of the last channel notice.
    std::atomic<WORD> m_wNoticeStreaming{0};
    std::atomic<WORD> m_wNoticeLoss{0};
    std::atomic<DWORD> m_nPlayGeneration{0};
    std::atomic<BYTE> m_bHello{0};
    std::atomic<BYTE> m_bLiveOn{0};
    std::atomic<BYTE> m_bPlayOn{0};
    std::atomic<BYTE> m_bTransOn{0};
    std::atomic<BYTE> m_bRecOn{0};
    std::atomic<BYTE> m_bListenOn{0};
    std::atomic<BYTE> m_bAudioFlag{0};
    std::atomic<int> m_nPlayMode{0};
    std::atomic<int> m_nPlaySpeed{0};
    // The playback state shared by the main thread (play buttons), the receive thread and the pacing threads;
    // each writer stores whole values (DvrConnectionPlay.cpp gives their meanings).
    std::atomic<BYTE> m_bPlayNewGeneration{0};
    std::atomic<BYTE> m_bPlayReanchor{0};
    std::atomic<int> m_nPlayState{0};
    std::atomic<DWORD> m_bPlayPaused{0};
    // Makes each play control (ControlRemotePlay's step, UpdatePlayChannels) and the pacing thread's landing
    // of a re-positioning (the play state and the speed that goes with it) one step each: a press never
    // lands between the pacing's two writes. Taken before the pacing object's queue locks; never held while a
    // thread is waited for. m_nPlayControlWaits counts the controls that found it taken and waited.
    CRITICAL_SECTION m_csPlayControl;
    std::atomic<unsigned> m_nPlayControlWaits{0};
    BYTE* m_streamBuf; // REASSEMBLY_BUFFER_SIZE bytes each
    DWORD m_nStreamFill;
    BYTE* m_transBuf;
    std::atomic<DWORD> m_nTransFill{0};
    BYTE* m_dbBuf;
    DWORD m_nDbFill;
    CWnd* m_pMainDlg;     // the main window: messages, notices, timer
    CLinkOwner* m_pOwner; // the main window's side of buttons and state
    char m_szHost[128];
    WORD m_nPort;
    char m_szUserID[16];
    char m_szPassword[16]; // only in memory; never logged, traced or shown; wiped at teardown
    char m_szDescription[260];
    std::atomic<int> m_nPtzChannel{0};
    std::atomic<int> m_nPtzAck{0};
    std::atomic<DWORD> m_dwAudioChannels{0};
    char m_szCamName[MAX_CHANNELS][128];
    std::atomic<DWORD> m_dwPlayChannelMask{0};
    DWORD m_dwCovertSeen[MAX_CHANNELS];
    std::atomic<WORD> m_wVideoLossMask{0};
    int m_nPtzPresetNo;
    std::atomic<BYTE> m_bPtzPresetMode{0}; // set by the PTZ panels, read by the receive thread
    std::atomic<int> m_nTransNeedMB{0}; // MB a download that did not fit needs
    std::atomic<int> m_nTransFreeMB{0}; // free MB then, less 100
    PlayResume m_playResume;
    BYTE* m_pLogRecords[MAX_LOG_RECORDS]; // 256-byte blocks allocated with new[]
    DWORD m_nLogCount;
    std::atomic<int> m_nAccountIdx{0};
    RightChange m_rightChange;
    RightChange2 m_rightChange2;
    BYTE m_byRights[RIGHT_ROWS][ACCOUNT_SLOTS];
    char m_szAccountName[ACCOUNT_SLOTS][32];
    // The other accounts' passwords are not kept: only the logged-in user's own reaches m_szPassword.
    BYTE m_netLiveChChange[NETLIVE_CH_CHANGE_SIZE];
    BYTE m_rightPresetChange[RIGHT_PRESET_CHANGE_SIZE];
    BYTE m_bNewFirmware;
    int m_nModel;
    std::atomic<BYTE> m_bDbBusy{0};
    std::atomic<BYTE> m_bLiveReqPending{0};
    std::atomic<BYTE> m_bPlayReqPending{0};
    std::atomic<BYTE> m_bChannelMask{0};
    std::atomic<BYTE> m_bHelloAccepted{0};
    std::atomic<BYTE> m_bLiveFreeze{0};
    DWORD m_dwPlayAbsTime[2]; // under m_csPlay
    BYTE m_camInfoChange[CAM_INFO_CHANGE_SIZE];
    BYTE m_byRelayState[4];
    DbUpdatable m_dbUpdatable;
    DWORD m_nRelayType;
    DWORD m_bFreePassword;
    std::atomic<BYTE> m_bConnecting{0};
    BYTE m_bCamTypeOn;
    BYTE m_byCamType[MAX_CHANNELS];
    BYTE m_bListenSupported;
    BYTE m_bSetupFeature;
    std::atomic<DWORD> m_bUnicodeNames{0};
    CDecodeThread* m_pDecoder[MAX_CHANNELS];
    CAudioThread* m_pAudioThread;
    CTransferSink* m_pTransfer; // the running download writer; under m_csTransfer
    CAudioMikeThread* m_pAudioMike;
    CFwUpgradeDlg* m_pFwUpgradeDlg;
    CSearchReplySink* m_pSearchDlg; // the open remote search frame; under m_csSearch
    CRemoteSetupDlg* m_pSetupDlg;
    CDateTimeWnd* m_pPlayClock;
    // The PTZ panels (set and cleared on the main thread by the panels' opener and their PostNcDestroy; read
    // by the receive thread and the decoders).
    std::atomic<CPtzDirectionDlg*> m_pPtzDlg{nullptr};
    std::atomic<CPtzPresetDlg*> m_pPtzPresetDlg{nullptr};
    std::atomic<CPtzDomeMenuDlg*> m_pDomeMenuDlg{nullptr};
    CWnd* m_pTransProgressDlg; // the download progress bar (the main window's CTransProgressDlg)
    BYTE m_bWaitKeyFrame[MAX_CHANNELS];
    CRITICAL_SECTION m_csQueue;
    // Held while the recorder's records that other threads read are written or read: the rights
    // (m_byRights, m_nAccountIdx's tables), the network-live and covert tables, the camera states and names
    // (m_netLiveChChange, m_dbChange, m_dbChange2, m_camInfoChange), and the records the setup pages read
    // (m_sysEtcInfo, m_sysEtcInfoEx, m_byExNameNo, m_dstInfo, m_rightPresetChange, m_byCamType,
    // m_dbUpdatable, m_byRelayState, m_szCamName, m_szAccountName).
    mutable CRITICAL_SECTION m_csRecords;
    // Makes a stop of live view and the receive thread's showing of live channels exclusive: held while
    // StopLive clears m_bLiveOn and counts m_nLiveStops, while the receive thread reads the count before it
    // handles the recorder's channel answer and, after it, shows the channels and sets m_bLiveOn unless a stop
    // came in between, and while a camera change shows the present channels. Only the video window's live
    // channels are set under it.
    CRITICAL_SECTION m_csLiveState;
    DWORD m_nLiveStops = 0; // under m_csLiveState
    // The pacing object of the running remote playback (the video side's; opaque here). The pointer and
    // m_playFrame are read and written under m_csPlay, which is never held while a thread is waited for.
    CDblBufThread* m_pDblBuf;
    FrameInfo m_playFrame[MAX_CHANNELS];
    std::atomic<int> m_nPlayDone{0};
    mutable std::mutex m_csPlay;
    // The recorded time of the last frame the pacing released: what the playback clock shows, and the
    // position a re-positioning asks for (also before the main window has made its clock).
    std::atomic<LONG> m_tPlayTime{0};
    // The start of the playback last asked for: m_tPlayTime from the recorder's acceptance until the first
    // picture, so that a re-positioning before it asks from there.
    std::atomic<LONG> m_tPlayStart{0};
    // The second the last re-positioning asked for (-1: the last request had no position). Frames the
    // recorder sent before it read the request are on the wrong side of it and are dropped.
    std::atomic<LONG> m_tPlaySeek{-1};

    // ---- timing (shortened by tests) ------------------------------------------------------------------
    DWORD m_dwHelloWaitMs = 60000;  // the log-in answer timer
    DWORD m_dwKeepAliveStepMs = 50; // KEEP_ALIVE every m_nKeepAliveSteps steps of this length
    int m_nKeepAliveSteps = 200;

    // ---- threads --------------------------------------------------------------------------------------
    static unsigned ConnectThread(void* pParam);
    static unsigned Thread_Connecting(void* pParam);
    static unsigned KeepAliveThread(void* pParam);

    // ---- handlers (run on the receive thread; false ends the link) ------------------------------------
    bool RecvFn_Ack(const PacketHeader& h);
    bool RecvFn_Bye48(const PacketHeader& h);
    bool RecvFn_HelloAck(const PacketHeader& h);
    // The log-in answer named another product: the owner's "Not ZR7400!" box, waited for until the operator
    // has closed it (true) or the teardown stops the receive thread (false).
    bool AwaitProductRefusedBox();
    // Live view, stream and playback.
    bool RecvFn_LiveChannelInfo(const PacketHeader& h);
    bool RecvFn_LiveData(const PacketHeader& h);
    bool RecvFn_LiveNack(const PacketHeader& h);
    bool RecvFn_LiveStopNack(const PacketHeader& h);
    bool RecvFn_PlayChannelInfo(const PacketHeader& h);
    bool RecvFn_PlayOnAck(const PacketHeader& h);
    bool RecvFn_PlayOnNack(const PacketHeader& h);
    bool RecvFn_PlayOffNack(const PacketHeader& h);
    bool RecvFn_PlayDataFinish(const PacketHeader& h);
    bool RecvFn_PlayAbsTimeChange(const PacketHeader& h);
    bool RecvFn_PlayData(const PacketHeader& h);
    bool RecvFn_PlayOnFail(const PacketHeader& h);
    bool RecvFn_PlayOnDone(const PacketHeader& h);
    // Download.
    bool RecvFn_TransOnAck(const PacketHeader& h);
    bool RecvFn_TransOnNack(const PacketHeader& h);
    bool RecvFn_TransOffNack(const PacketHeader& h);
    bool RecvFn_TransOnData(const PacketHeader& h);
    bool RecvFn_TransOnDone(const PacketHeader& h);
    bool RecvFn_TransOnFail(const PacketHeader& h);
    // Setup record and recorder records.
    bool RecvFn_SysEtcInfoEx(const PacketHeader& h);
    bool RecvFn_DBInfoAck(const PacketHeader& h);
    bool RecvFn_DBInfoNack(const PacketHeader& h);
    bool RecvFn_DBUpdateAck(const PacketHeader& h);
    bool RecvFn_DBUpdateNack(const PacketHeader& h);
    bool RecvFn_DstInfo(const PacketHeader& h);
    bool RecvFn_DvrTimeAck(const PacketHeader& h);
    bool RecvFn_NetLiveChChange(const PacketHeader& h);
    bool RecvFn_AlarmNotice(const PacketHeader& h);
    bool RecvFn_DBChange(const PacketHeader& h);
    bool RecvFn_SysEtcInfo(const PacketHeader& h);
    bool RecvFn_DBInitNack(const PacketHeader& h);
    bool RecvFn_SendTestMailNack(const PacketHeader& h);
    bool RecvFn_DBUpdatable(const PacketHeader& h);
    bool RecvFn_SetDBUpdatableAck(const PacketHeader& h);
    bool RecvFn_SetDBUpdatableNack(const PacketHeader& h);
    bool RecvFn_CamInfoChange(const PacketHeader& h);
    bool RecvFn_RightPresetChange(const PacketHeader& h);
    bool RecvFn_DBChange2(const PacketHeader& h);
    bool RecvFn_CamTypeInfo(const PacketHeader& h);
    // Control replies.
    bool RecvFn_RecOnAck(const PacketHeader& h);
    bool RecvFn_RecOnNack(const PacketHeader& h);
    bool RecvFn_RecOffAck(const PacketHeader& h);
    bool RecvFn_RecOffNack(const PacketHeader& h);
    bool RecvFn_RecStatus(const PacketHeader& h);
    bool RecvFn_AListenAck(const PacketHeader& h);
    bool RecvFn_AListenNack(const PacketHeader& h);
    bool RecvFn_PtzChannelAck(const PacketHeader& h);
    bool RecvFn_RebootNack(const PacketHeader& h);
    bool RecvFn_PowerOffNack(const PacketHeader& h);
    bool RecvFn_FwUpdateAck(const PacketHeader& h);
    bool RecvFn_FwUpdateNack(const PacketHeader& h);
    bool RecvFn_FwDataRxDone(const PacketHeader& h);
    bool RecvFn_FwDataRxFail(const PacketHeader& h);
    bool RecvFn_FwUpdateDone(const PacketHeader& h);
    bool RecvFn_FwUpdateFail(const PacketHeader& h);
    // Account rights.
    bool RecvFn_RightChange(const PacketHeader& h);
    bool RecvFn_RightChange2(const PacketHeader& h);
    // Search, log and information replies.
    bool RecvFn_PlayInfoMonthAck(const PacketHeader& h);
    bool RecvFn_PlayInfoMonthNack(const PacketHeader& h);
    bool RecvFn_PlayInfoDayAck(const PacketHeader& h);
    bool RecvFn_PlayInfoDayNack(const PacketHeader& h);
    bool RecvFn_TransInfoMonthAck(const PacketHeader& h);
    bool RecvFn_TransInfoMonthNack(const PacketHeader& h);
    bool RecvFn_TransInfoDayAck(const PacketHeader& h);
    bool RecvFn_TransInfoDayNack(const PacketHeader& h);
    bool RecvFn_LogInfoAck(const PacketHeader& h);
    bool RecvFn_LogInfoNack(const PacketHeader& h);
    bool RecvFn_SystemInfoAck(const PacketHeader& h);
    bool RecvFn_SystemInfoNack(const PacketHeader& h);
    bool RecvFn_StatusInfoAck(const PacketHeader& h);
    bool RecvFn_StatusInfoNack(const PacketHeader& h);
    bool RecvFn_EventInfoAck(const PacketHeader& h);
    bool RecvFn_EventInfoNack(const PacketHeader& h);
    // Shared steps of the search replies and refusals.
    bool RecvSearchReply(const PacketHeader& h, SearchReplyKind kind, UINT nMessage, bool bCache);
    void OnSearchRefused(WORD wRefusal, int nCode);
    void CacheSearchList(CSearchReplySink& frame, SearchReplyKind kind, DWORD nRecords);
    void PostToSearchFrame(UINT nMessage, WPARAM wParam = 0);
    void CloseSearchFrameForTeardown();

    // ---- calls into the live, playback, download and talk parts (built with those parts) -------------
    void StartLive();
    void StopLive();
    // Live generation 0 for every channel, no channel notice seen (live view starts or ends).
    void ResetLiveGenerations();
    // The generation a live frame of the channel carries.
    DWORD LiveGenerationOf(UINT nChannel) const;
    // Stops every channel decoder by the worker stop sequence under m_csQueue (queued frames are decoded
    // first); nothing when there is none.
    void StopAllDecoders();
    // The decoders of the channels outside wShown stopped together; those of wShown's channels without one
    // started, each waiting for its channel's next key frame.
    void StopDecodersOutside(WORD wShown);
    void StartDecodersOf(WORD wShown);
    // Live view of the channels in wChannels only (the channels the video window shows): a decoder for each
    // of them that has none (waiting for the channel's next key frame), none for the others (kept while live
    // view is frozen), then LIVE_REQ with that mask. Main thread, while live view is on.
    void RequestLiveChannels(WORD wChannels);
    // The freeze of live view ends (the pause button again): frames are shown again, and the decoders kept
    // through the freeze for channels outside wShown (the channels the video window shows now) go.
    void EndLiveFreeze(WORD wShown);
    // The video side the link hands live view, frames and sound to (set by the main window before
    // StartConnect; none: nothing is shown). Media() is never null.
    CLinkMediaSink* m_pMediaSink = nullptr;
    CLinkMediaSink& Media() const;
    // One reading of what the video side draws by (any thread).
    LinkViewState GetViewState() const;
    // TRUE when a live frame of the channel must not be shown: video loss, a covert camera the account may
    // not see, no network-live right.
    bool IsLiveChannelBlocked(UINT nChannel) const;
    // The channels the logged-in account may watch live over the network.
    WORD GetNetLiveChannels() const;
    // The recorder's name of a channel as text (at most nSize - 1 bytes and a zero); empty when unknown.
    void GetCameraName(UINT nChannel, char* pszName, int nSize) const;
    // The channel the PTZ requests steer; bResetAck forgets the last PTZ answer.
    void SetPtzChannel(int nChannel, bool bResetAck);
    // Set while a stream message too long for the reassembly buffer is being read and dropped.
    bool m_bStreamDiscard = false;
    void StopRemotePlay();
    void StopTransfer();

    // ---- remote playback (DvrConnectionPlay.cpp) ---------------------------------------------------------
    // Asks the recorder to play the channels of dwMask from tStart (to tEnd; 0 = the end of the recording),
    // PLAY_ON_REQ or, with bEvent, PLAY_EVENT_REQ. FALSE (nothing sent) while a live or playback request is
    // waiting for its answer or a playback runs. The search frame's Play and the tests start playback here.
    BOOL RequestRemotePlay(DWORD dwMask, DWORD tStart, DWORD tEnd, BOOL bEvent);
    // The sub toolbar's previous or next event: the 16-byte step record goes out as PLAY_STEP_BACKWARD or
    // PLAY_STEP_FORWARD during a playback.
    void SendPlayStep(bool bForward, const BYTE (&payload)[16]);
    // The operator's playback control (play buttons 1 backward, 2 forward, 3 pause, 7 play; codes below).
    void ControlRemotePlay(int nCode);
    // One play code's step, given the direction asked last (DvrConnectionPlay.cpp holds the table).
    using PlayStep = void (CDvrConnection::*)(int nMode);
    void PlayStep_ReverseNormal(int nMode);
    void PlayStep_Backward(int nMode);
    void PlayStep_Forward(int nMode);
    void PlayStep_Pause(int nMode);
    void PlayStep_ForwardNormal(int nMode);
    void PlayStep_Play(int nMode);
    // Re-positions the playback (or steps its speed) and grants a new credit window; returns bForward.
    BOOL ResumeRemotePlay(BOOL bNoReposition, BOOL bForward, BOOL bFast, BOOL bWindowBySpeed);
    void UpdatePlayChannels();
    void SendPlayChannelChange();
    void SetAudioOutput(int nOn);
    // The speed shown on screen: 0 paused, the level forward, the level + 1 backward.
    int GetPlaySpeed() const;
    void StartDblBufThread();
    void StopDblBufThread();
    // The pacing thread's grant of nCount more PLAY_DATA messages (sent without the requests' pause, so the
    // pacing keeps its time). Every grant of the playback goes through it and is counted.
    void SendPlayCredit(int nCount);
    // A grant as one of the playback requests: SendPlayCredit, then the requests' pause.
    void GrantPlayWindow(int nCount);
    // The video messages the running playback has granted and those the recorder has sent (from its
    // PLAY_ON_ACK; written by the receive, pacing and main threads). The recorder keeps its word while the
    // second stays within the first.
    std::atomic<ULONGLONG> m_nPlayCreditGranted{0};
    std::atomic<ULONGLONG> m_nPlayVideoReceived{0};
    // The pacing thread's record of a released frame: the channel's position and the playback clock's time.
    void SetPlayFrame(UINT nChannel, const FrameInfo& info, LONG tTime);
    // A copy of a channel's playback position.
    FrameInfo GetPlayFrame(UINT nChannel) const;
    // Time between playback requests and after a control code (tests shorten them).
    DWORD m_dwPlayRequestPauseMs = 50;
    DWORD m_dwPlayControlPauseMs = 100;
    DWORD m_dwPlayControlLongPauseMs = 500;

    // ---- remote search and download (DvrConnectionSearch.cpp, DvrConnectionTransfer.cpp) -------------
    // m_pSearchDlg and the PlayResume caches are read and written under m_csSearch; m_pTransfer under
    // m_csTransfer. Neither lock is held while the socket is read.
    std::mutex m_csSearch;
    std::mutex m_csTransfer;
    // Set while a download message too long for the reassembly buffer is read and dropped.
    bool m_bTransDiscard = false;
    // The frame's opener and the frame's end: attaches or detaches the frame (null) under m_csSearch, so
    // that no reply is written into a frame that is going.
    void SetSearchDlg(CSearchReplySink* pFrame);
    // Hands a writer to the link (StartBackup), under m_csTransfer; FALSE (and nothing changes) when one
    // is already there.
    BOOL SetTransfer(CTransferSink* pWriter);
    // Milliseconds the receive thread has paused for the writer so far (figures, tests).
    std::atomic<ULONGLONG> m_llWriterPauseMs{0};
    // Tells the receive thread to end (the teardown's stop): its stop flag, then every wait of its woken.
    void RequestReceiveStop();

    // ---- sound and talk (DvrConnectionSound.cpp) --------------------------------------------------------
    // The audio thread of live view (bLive) or remote playback, through the media sink; a new one forgets
    // the channels with sound. The stop plays what is queued first when bDrain.
    void StartAudioThread(bool bLive);
    void StopAudioThread(BOOL bDrain = FALSE);
    // The audio thread's mute (blocks dropped, its buffer silenced) or sound again, under m_csQueue.
    void MuteAudioThread(BOOL bMute);
    // Talk: the request (only with a sound output); its end stops the microphone sender, sets the Mike button
    // to 0 and clears m_bListenOn (main thread).
    void SendAListenReq();
    void SendAListenStopReq();

    // ---- setup record, recorder records, account rights and control requests --------------------------
    // (DvrConnectionRecords.cpp, DvrConnectionRights.cpp, DvrConnectionControl.cpp, DvrConnectionWindows.cpp)
    // The requests (main thread: the main window's buttons and notices, the remote setup frame).
    // DB_INFO_REQ, unless a setup-record or relay exchange is in flight (m_bDbBusy), which it then starts.
    void SendDBInfoReq();
    // DB_UPDATE_REQ with the edited record (SETUP_RECORD_SIZE bytes in network order) behind a fresh CRC-32,
    // completed from the record as it was received; the bytes sent are kept for ResendDBUpdateReq. False
    // (nothing sent, the exchange ended) without a received record.
    bool SendDBUpdateReq(const BYTE* pRecord);
    // The DB_UPDATE_REQ sent last, again, byte for byte (never the record a setup frame may be editing since).
    bool ResendDBUpdateReq();
    // DB_INIT_REQ; then the remote setup frame is closed.
    void SendDBInitReq();
    // Relay n (0 to 3) asked to go to state byState (1 off, 2 on): SET_DB_UPDATABLE_EX with the whole record.
    void SendSetDBUpdatableEx(int nRelay, BYTE byState);
    // The last state the recorder reported for relay n (0 absent, 1 off, 2 on); 0 outside 0 to 3.
    BYTE GetRelayState(int nRelay) const;
    void SendRecOnReq();
    void SendRecOffReq();
    // The recorder's sound on and off (nothing without a sound output).
    void SendAudioOnReq();
    void SendAudioOffReq();
    // PTZ: the channel m_nPtzChannel for the direction panel in its mode, a move (direction 0 to 3) or its
    // stop (nRelease non-zero), a preset action.
    void SendPtzChannelReq();
    void SendPtzMoveReq(int nRelease, int nDirection);
    void SendPtzPresetReq(int nAction, int nNumber);
    // The mode of the open PTZ direction panel (0 pan/tilt, 1 zoom/focus), set by whoever opens or switches
    // the panel; it chooses the move codes.
    std::atomic<int> m_nPtzPanelMode{0};
    void SendRebootReq();

    // Rights of the logged-in user (any thread): the byte of a rights row at m_nAccountIdx (0 for a row or
    // slot outside the tables), and whether the account level decides instead (the old firmware generation).
    BYTE GetRight(int nRow) const;
    bool IsLevelModel() const { return m_hello.product_major_ver == 0; }
    // True when the text is the password of the current log-in, byte for byte (the system-off check).
    bool IsLoginPassword(const char* pText, size_t nLength) const;

    // The windows above the link that hang on it and have no reply sink of their own. Each registers its
    // window handle here while its window exists (main thread) and clears it when the window goes; the
    // receive thread posts their replies, notices and closes to these handles, so a window that has gone is
    // never touched. (The remote search frame and its pop-up are reached through m_pSearchDlg.)
    enum LinkWindow
    {
        LINK_WND_SETUP = 0,      // the remote setup frame
        LINK_WND_SETUP_DST_PAGE, // its DST page (WM_DVR_TIME)
        LINK_WND_FIRMWARE,       // the firmware upgrade dialog (its replies)
        LINK_WND_PTZ_DIRECTION,  // the PTZ direction panel (the channel answer, the preset buttons' look)
        LINK_WND_PTZ_PRESET,     // the PTZ preset keypad
        LINK_WND_PTZ_DOME_MENU,  // the PTZ dome-menu panel
        LINK_WND_COUNT
    };
    void SetLinkWindow(LinkWindow nWindow, HWND hWnd);
    HWND GetLinkWindow(LinkWindow nWindow) const;
    // Posts to a registered window; false when it is not there.
    bool PostToLinkWindow(LinkWindow nWindow, UINT nMessage, WPARAM wParam, LPARAM lParam);
    // Closes the PTZ keypad, dome menu and direction panel (live stop, teardown): WM_CLOSE sent on the main
    // thread, posted from any other.
    void ClosePtzPanels();

protected:
    // Posts to the main window (nothing when there is none).
    void PostToMain(UINT nMessage, WPARAM wParam, LPARAM lParam);
    void PostNotice(int nCategory, int nCode);
    // The computer has a sound output (the owner says; none without an owner).
    bool HasSoundOutput() const;
    void SetMainTimer(UINT_PTR nId, UINT nElapse);
    void KillMainTimer(UINT_PTR nId);
    void WriteLog(int nCode);
    // Teardown steps that reach windows of other subsystems (the remote search and setup frames, the
    // firmware dialog, the PTZ panels, the microphone sender and the progress bar).
    void CloseFramesForTeardown();
    void StopMikeForTeardown();
    void ClosePanelsForTeardown();
    void DestroyProgressForTeardown();
    void FreePlayResumeLists();
    // Remote playback steps (DvrConnectionPlay.cpp).
    void SendPlayRequest(WORD wCommand, const void* pPayload, DWORD nLength);
    int ShownChannelCount();
    void ShowPlayButtons(int nPressed);
    void EndPlayback(int nCode);
    void ResumeFromHold(bool bForward, int nMode);
    void EnterPlayControl();
    void TakeStepAsHold(bool bForward, int nMode);
    bool HeldAtEnd(int nMode);
    bool QueuePlayMessage(const PacketHeader& h, const BYTE* pMsg, DWORD nLen);
    DWORD PagePlayMask();
    void FreeLogRecords();
    void ReceiveLoop();
    // The receive loop found nothing to read: true when a stream is expected and nothing has come since
    // *pQuietSince (LinkNowMs) for m_dwRecvLimitMs; while none is expected the quiet time starts afresh.
    bool StreamSilentTooLong(ULONGLONG* pQuietSince) const;
    void KeepAliveLoop();
    void RunConnect();

    // Wakes the receive loop's wait (after its stop flag is set).
    void WakeReceiveLoop();

private:
    // Receive-thread helpers of the records, rights and control replies.
    bool ReceivePayload(const PacketHeader& h, std::vector<BYTE>* pPayload);
    // Reads a refusal and posts its notice by the table; false only when receiving failed.
    bool ReadRefusal(const PacketHeader& h, const RefusalNotice* pTable, size_t nRows);
    bool FinishSetupRecord();
    void RefuseSetupRecord();
    void ApplyCovertChannels();
    void SetRecording(bool bOn);
    bool ForwardToFirmwareDialog(const PacketHeader& h, UINT nMessage, bool bWithCode);
    // Account rights: the table read, the user found, then what the new rights forbid withdrawn.
    bool TakeUserAccount(const BYTE* pbyLoginRows, const char* pszPassword, int nSlot, bool bClearPassword);
    void ApplyRights(bool bOldModel);
    void WithdrawRemoteSetup();
    void WithdrawSearchAndPlaybackOld();
    void WithdrawSearchAndPlaybackNew();
    void PostToSearchPopup(UINT nMessage);
    bool IsSearchFrameOpen();
    void StopPlaybackForRights();
    void ForgetPlaybackForRights();
    void WithdrawPtz();
    void WithdrawCovertChannels();

    // Requests whose answers are awaited: a count per request command, raised as one goes out and lowered by
    // the answer that ends it.
    std::atomic<unsigned> m_nAwaited[kCommandCodes] = {};
    // Event steps sent during the playback whose answer may still come. The recorder answers a step as a
    // playback request, or not at all where there is no such event; a step no longer counts once the
    // playback has been moved or stopped since.
    std::atomic<unsigned> m_nPlayStepsAwaited{0};
    // What a request going out makes awaited, and what it gives up (SendRequest, before the packet leaves).
    void NoteRequest(WORD wRequest, const void* pPayload, DWORD nLength);
    // A playback request's start: where the playback stands until its first picture.
    void NotePlayStart(const void* pPayload, DWORD nLength);
    // The link is over: nothing it asked for can be answered any more.
    void ForgetAwaited();
    // Whether a reply of the given rule is awaited now; an awaited answer that ends its request (bEnds)
    // takes it.
    bool TakeAwaited(Awaited awaited, WORD wRequest, bool bEnds);
    std::atomic<bool> m_bDbInfoPending{false}; // DB_INFO_REQ sent, its record not complete yet
    bool m_bDbDiscard = false;                 // a DB_INFO_ACK too long for the buffer is being dropped
    std::vector<BYTE> m_dbSentCopy;            // the last DB_UPDATE_REQ payload (main thread)
    int m_nFirstTableUserSlot = -1;            // slot 6 or 7 of a user found in RIGHT_CHANGE there
    std::atomic<HWND> m_hLinkWnd[LINK_WND_COUNT] = {};
    mutable std::mutex m_mxPassword; // m_szPassword once the link runs

    // The receive loop's event while the loop runs (WSA_INVALID_EVENT otherwise), under m_recvEventLock.
    std::mutex m_recvEventLock;
    WSAEVENT m_hRecvEvent = WSA_INVALID_EVENT;
    // Notified with the receive loop's event (under m_recvEventLock) when the loop is told to stop: it ends
    // the receive thread's pause for the download writer, which must not wait for the socket.
    std::condition_variable m_cvRecvStop;
    // After a download message went to the writer: the receive thread's pause, nQueued / 8 ms, ended at once
    // by a stop of the link.
    void PauseForWriter(int nQueued);
    std::atomic<bool> m_bTornDown{false}; // read by the receive thread while a log-in ends
    bool m_bQueueLockAlive = false;
    uintptr_t m_hConnectThread = 0;
};

