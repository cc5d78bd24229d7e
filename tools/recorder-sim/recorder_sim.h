// The recorder simulator: speaks the recorder's side of the link on a loopback port, for tests and demos.
//
// One client is served at a time: further connections wait in the listen queue and are served, in order,
// when the current one ends. Everything the client sends is recorded (RequestRecord) for tests to assert
// on. Behaviour is set up front by SimConfig / Script and can be changed while it runs (UpdateScript,
// SetVideoLoss) or disturbed by injecting bytes (SendMessage, SendPacketWords, SendRaw, CloseClient).
#pragma once

#include "sim_catalog.h"
#include "sim_firmware.h"
#include "sim_media.h"
#include "sim_log.h"
#include "sim_mail.h"
#include "sim_ptz.h"
#include "sim_setup.h"
#include "sim_status.h"
#include "sim_system.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zrsim
{

using Clock = std::chrono::steady_clock;

// What HELLO48_ACK says about the recorder.
struct HelloSettings
{
    uint8_t protocolMajor = 1;
    uint8_t protocolMinor = 0;
    uint8_t productNumber = 32; // 32 = ZR7400; anything else is another product
    uint8_t productMajor = 2;   // firmware generation (0 = old rights model)
    uint8_t productMinor = 0;
    uint8_t frontVer = 1;
    uint8_t account = 0; // level of the logged-in account (0 = full)
    std::array<uint8_t, 6> mac{{0x00, 0x1C, 0x7A, 0x74, 0x00, 0x01}};
    uint8_t optionFlags = 0;     // bit 3 channel masks, bit 6 free password
    uint8_t relayFlags = 0;      // bits 4-5 relay type
    uint8_t featureFlags = 0x06; // bit 1 camera types, bit 2 listen, bit 3 setup feature
    uint8_t nameFlags = 0;       // bit 5 UTF-16BE camera names
    int channelNum = -1;         // value of channel_num; -1 = the configured channel count
    // Firmware components (at most 20): name and build time (seconds since 1970).
    std::vector<std::pair<std::string, uint32_t>> firmware{{"ZR7400_BOOT", 1262304000u},
                                                           {"ZR7400_KERNEL", 1262304000u},
                                                           {"ZR7400_APP", 1262304000u},
                                                           {"ZR7400_FRONT", 1262304000u},
                                                           {"ZR7400_WEB", 1262304000u}};
};

// Scripted behaviour and faults. Defaults describe a well-behaved recorder.
struct Script
{
    // Log-in.
    bool silent = false;          // never answer HELLO (requests are still read and recorded)
    int32_t wrongLoginReason = 1; // BYE48 reason for a wrong user ID or password
    int helloAckSize = 768;       // payload size of HELLO48_ACK (truncated or zero-padded; 0 = header only)
    bool sendRecordsAfterLogin = true; // rights, camera and system records right after HELLO48_ACK
    bool sendRightChange2 = false;     // also RIGHT_CHANGE2 (accounts beyond the first eight)
    int accountSlot = 0;               // the user's account in RIGHT_CHANGE (0..7)
    std::array<uint8_t, 9> rights{{1, 1, 1, 1, 1, 1, 1, 1, 1}}; // rows 0..8 of the user's rights
    std::array<uint8_t, 16> covert{};                           // covert flag per channel (DB_CHANGE)
    uint16_t netLive = 0xFFFF; // channels the user may watch live over the network (NETLIVE_CH_CHANGE)

    // Refusals: a request with this command gets its refusal (..._NACK / ..._FAIL / BYE48 for HELLO)
    // with the code instead of its normal answer. Extra: the two u32 of a 12-byte refusal.
    std::map<uint16_t, int32_t> refuse;
    std::map<uint16_t, std::array<uint32_t, 2>> refuseExtra;

    // Framing faults.
    size_t fragmentSize = 0;         // > 0: messages of the reassembled kinds go in fragments of this size
    bool fragmentEverything = false; // with fragmentSize: every recorder message is fragmented
    uint16_t cutCommand = 0;         // close the link in the middle of the next message with this command...
    size_t cutAfterBytes = 0;        // ...after this many of its wire bytes (header included)
    bool cutKeepsLink = false;       // ...or, set, keep the link open and send nothing more on it (a recorder
                                     // that hangs in the middle of a message)
    std::set<uint16_t> unanswered;   // requests with these commands are read and never answered
    // Acknowledgements that carry a payload: each one of these commands the recorder sends by itself (an
    // answer, or a notice such as PLAY_ON_DONE) carries these bytes instead of none.
    std::map<uint16_t, std::vector<uint8_t>> ackPayload;
    bool silence = false;            // nothing at all goes out while set (a recorder that has hung between
                                     // messages): answers, notices and live pictures are dropped, a playback
                                     // stands still; the link stays open and requests are still read
    uint16_t unknownCommand = 0;     // > 0: sent once after log-in with unknownSize payload bytes
    size_t unknownSize = 100;
    std::map<uint16_t, size_t> recordSize; // after-log-in record command -> payload size to send instead
    // A month, day or event search without records is answered with its ..._ACK without a payload (last
    // fragment flagged) instead of the refusal with code 83.
    bool emptySearchAcked = false;

    // Replies to the client's BYE48 (header only). By default the simulator only closes the link: the
    // client treats a BYE48 from the recorder as a refusal and would log one at every disconnect.
    bool answerBye = false;
    int32_t byeAnswerReason = 0;

    // Live view.
    uint16_t cameraMask = 0xFFFF;      // cameras present (limited to the channel count)
    uint16_t videoLossMask = 0;        // channels in video loss (no frames, loss bit in LIVE_CHANNEL_INFO)
    bool lossClearsStreaming = false;  // LIVE_CHANNEL_INFO reports a channel in video loss as not streaming
    int liveRequestsUnanswered = 0;    // this many LIVE_REQs are read and neither answered nor streamed
    // The cameras' encoders run on whatever is streamed: a channel notice does not restart the streams at a
    // key frame, and a channel that is not streamed still moves on through its loop, so a channel asked for
    // again starts wherever its encoder is (mostly between key frames).
    bool encodersRunOn = false;
    uint16_t audioMask = 0xFFFF;       // channels that have sound
    bool audioOn = false;              // audio flag in every packet and audio messages while live
    size_t streamFragmentSize = 32768; // fragment size of LIVE_DATA messages
    int32_t timeOffset = 0;            // seconds added to the recorder clock

    // Control requests (sim_control.cpp).
    uint32_t recOnState = 49;     // state code of REC_ON_ACK (49 and 51: recording)
    uint32_t recOffState = 50;    // state code of REC_OFF_ACK (50 and 52: stopped)
    uint8_t ptzChannelResult = 1; // byte 0 of PTZ_CHANNEL_ACK (1 accepted)
    // An accepted REBOOT_REQ: REBOOT_ACK, then, as a recorder that restarts, BYE48 with its restart reason
    // (35) and the link closed. False: the recorder stays up (tests that ask for several reboots on one
    // link).
    bool restartOnReboot = true;

    // Downloads (TRANS_ON_REQ / TRANS_DATA_REQ) from the recording catalogue.
    struct Download
    {
        int64_t sizeOverrideKB = -1;    // >= 0: TRANS_ON_ACK says this instead of the stream's size
        int failAfterMessages = -1;     // >= 0: TRANS_ON_FAIL (failCode) after this many data messages
        int32_t failCode = 1;
        int holdAfterMessages = -1;     // >= 0: the stream waits after this many messages until changed
        uint64_t bytesPerSecond = 0;    // > 0: TRANS_ON_DATA paced to this rate
        size_t keyFrameBytes = 6000;    // coded sizes of the frames when no video loops are encoded
        size_t frameBytes = 1500;
        bool useVideoLoops = true;      // with encoded loops, their frames are the coded pictures
        uint32_t wrongMarkSecond = 0;   // > 0: the frames of this recorder second carry a wrong watermark
        int wrongMarkChannel = -1;      // ... of this channel only (-1: of every channel)
    } download;

    // The setup record exchange (sim_setup.h).
    SetupScript setup;
    // Accounts, language lists and DST presets of the records sent after log-in (sim_system.h).
    SystemScript system;

    // The test mail (sim_mail.h).
    MailScript mail;

    // The status block of STATUS_INFO_ACK (sim_status.h).
    StatusScript status;
    // The recorder's log, answered to LOG_INFO_REQ (sim_log.h).
    LogScript log;

    // The firmware update (sim_firmware.h).
    FirmwareScript firmware;

    // Remote playback (PLAY_ON_REQ / PLAY_EVENT_REQ and the PLAY_DATA stream) from the recording catalogue.
    struct Playback
    {
        bool channelInfo = true;     // PLAY_CHANNEL_INFO (the played channels) right after PLAY_ON_ACK
        bool absTime = false;        // PLAY_ABSTIME_CHANGE (8 bytes) right after PLAY_ON_ACK
        bool timeCode = true;        // pictures painted with their recorded time and encoded one by one
                                     // (every picture a key frame); false: the channel loops' frames
        bool audio = true;           // audio messages in normal forward play (segments with sound)
        int failAfterMessages = -1;  // >= 0: PLAY_ON_FAIL (failCode) after this many video messages
        int32_t failCode = 1;
        // >= 0: a playback request (PLAY_ON_REQ, PLAY_EVENT_REQ) is refused with PLAY_ON_FAIL and this code
        // (83: no data) in place of PLAY_ON_ACK; the client's live stream stops first, as on a recorder that
        // gave up live view for the playback it then could not start.
        int32_t refuseRequestsCode = -1;
        bool ignoreCredit = false;   // send without waiting for credit (a faulty recorder)
        bool keepCreditOnSeek = false; // a position record keeps the credit not spent yet (the new window
                                       // adds to it): quick re-positionings leave the recorder owed more
                                       // messages than one window
        bool holdStream = false;     // no PLAY_DATA goes out while set (a recorder slow to start its stream)
        int badLengthAt = -1;        // >= 0: that video message (0-based) claims a coded length beyond
                                     // its end
        bool dataFinishOnSeek = false; // PLAY_DATA_FINISH after every position record
        int badTitleCrcChannel = -1; // >= 0: that wire channel's title CRC is wrong
    } playback;
};

struct RequestRecord;

struct SimConfig
{
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 2000; // 0 = a free port
    int channels = 16;    // 4, 7, 8 or 16
    std::string user = "admin";
    std::string password = "1234";
    VideoFormat video;
    bool encodeVideo = true; // false: no video loops (log-in tests); LIVE_DATA then carries audio only
    int encodeThreads = 4;
    HelloSettings hello;
    Script script;
    // What the recorder has recorded. Left empty, Start() fills it with a few days up to the current time
    // (RecordingCatalog::MakeDemo) unless demoCatalog is false.
    RecordingCatalog catalog;
    bool demoCatalog = true;
    // Every request received is also handed to onRequest (on the session's thread), when set;
    // logRequests asks the program to print them.
    bool logRequests = false;
    // The program prints its recording catalogue once it has started (CatalogText).
    bool printCatalog = false;
    // The recorder's speaker: the sound of every talk message (A_MIKE_DATA during a talk), decoded to 8 kHz
    // 16-bit little-endian PCM, appended to this file as it arrives (none when empty).
    std::string talkFile;
    std::function<void(const RequestRecord&)> onRequest;
};

// What the client said through talk (A_MIKE_DATA), as the recorder heard it.
struct TalkReceived
{
    bool listening = false;    // a talk is on now
    size_t listenRequests = 0; // talks agreed to (A_LISTEN_ACK sent)
    size_t stopRequests = 0;   // A_LISTEN_STOP_REQs
    std::vector<size_t> sizes; // payload size of every A_MIKE_DATA, in order
    size_t outsideTalk = 0;    // A_MIKE_DATAs that came while no talk was on (not decoded)
    std::vector<int16_t> pcm;  // the sound of the others, decoded from mu-law, in order
};

// One packet received from the client.
struct RequestRecord
{
    uint16_t command = 0;
    uint32_t words[4] = {0, 0, 0, 0}; // header words in host order
    std::vector<uint8_t> payload;
    Clock::time_point time;
    int connection = 0; // 1 for the first client served, 2 for the next, ...

    bool lastFragment() const { return (words[1] & 0x40000000u) != 0; }
    bool audioFlag() const { return (words[0] & 0x8u) != 0; }
};

class RecorderSim
{
public:
    RecorderSim();
    explicit RecorderSim(SimConfig config);
    ~RecorderSim();
    RecorderSim(const RecorderSim&) = delete;
    RecorderSim& operator=(const RecorderSim&) = delete;

    // Listens and starts encoding the video loops in the background. False (see error()) when the port
    // cannot be bound, the configuration is invalid or libx264 is missing.
    bool Start();
    // Closes the client and the listener and joins every thread. Safe to call twice.
    void Stop();

    uint16_t port() const;
    const std::string& error() const { return m_error; }
    const SimConfig& config() const { return m_config; }

    // Waits until the video loops are ready. False on failure (see error()), on time-out, and when the
    // configuration asked for no video (encodeVideo false).
    bool WaitMediaReady(std::chrono::milliseconds timeout = std::chrono::seconds(120));
    // The encoded loop of a channel (valid after WaitMediaReady).
    const ChannelLoop* Loop(int channel) const;

    // Request log (thread-safe copies).
    std::vector<RequestRecord> requests() const;
    std::vector<RequestRecord> RequestsOf(uint16_t command) const;
    void ClearRequests();
    // Waits until at least `count` requests with `command` have arrived. A request is logged before the
    // simulator acts on it (so that a test sees it before the answer), so its effects may still be to come.
    bool WaitForRequest(uint16_t command, std::chrono::milliseconds timeout, size_t count = 1) const;
    // Waits until at least `count` requests with `command` have been acted on: what they change in the
    // simulated recorder (its setup record, relays, cameras) reads as changed.
    bool WaitForHandled(uint16_t command, std::chrono::milliseconds timeout, size_t count = 1) const;

    // Connection state.
    bool connected() const;
    bool loggedIn() const;
    int connectionsServed() const;
    bool WaitForClient(std::chrono::milliseconds timeout) const;
    bool WaitForDisconnect(std::chrono::milliseconds timeout) const;
    // LIVE_DATA messages handed to the socket so far (video, per channel) and audio messages.
    uint64_t VideoMessagesSent(int channel) const;
    uint64_t AudioMessagesSent() const;
    // The live stream in steps, for tests that must know which frames reach the client: HoldLiveStream stops
    // the video between two frame periods (every frame of the periods before is wholly on the socket when it
    // returns; the encoders stand still) and returns LiveFramePeriods(); LetLiveFrames(n) lets n more periods
    // go at the normal pace (each streamed channel one frame per period); ResumeLiveStream ends the hold.
    // LiveFramePeriods counts the periods the current connection's stream has gone through since the video
    // loops were ready: with encodersRunOn, every channel's encoder is at that frame of its loop (modulo the
    // loop's length), streamed or not.
    uint64_t HoldLiveStream();
    void LetLiveFrames(uint64_t n);
    void ResumeLiveStream();
    uint64_t LiveFramePeriods() const;
    // The live sound in steps, the same way: HoldLiveAudio stops it between two of its 40 ms periods (with
    // every message before wholly on the socket; the tones stand still), LetLiveAudio(n) lets n more periods
    // go (one message each while the sound is on) and ResumeLiveAudio ends the hold. Both holds are kept
    // across connections, so a test may hold the sound before the client asks for live view.
    void HoldLiveAudio();
    void LetLiveAudio(uint64_t n);
    void ResumeLiveAudio();
    // TRANS_ON_DATA messages sent so far (the current and earlier downloads) and their bytes.
    uint64_t DownloadMessagesSent() const;
    uint64_t DownloadBytesSent() const;
    // PLAY_DATA video and audio messages sent so far; the credit the recorder still holds; the playback's
    // speed level (1..6 forward, -2..-6 backward; 0 while no playback runs).
    uint64_t PlaybackVideoSent() const;
    uint64_t PlaybackAudioSent() const;
    int64_t PlaybackCredit() const;
    int PlaybackLevel() const;
    // RPLAY_STOPs answered: no PLAY_DATA of the stopped playback follows the answer.
    uint64_t PlaybackStops() const;

    // Talk: what arrived so far (thread-safe copy); waits until `messages` A_MIKE_DATAs have arrived; forgets
    // what arrived (the listening state stays).
    TalkReceived Talk() const;
    bool WaitForTalk(size_t messages, std::chrono::milliseconds timeout) const;
    void ClearTalk();

    // Firmware update (sim_firmware.cpp): what arrived so far (thread-safe copy); waits until `ended` uploads
    // have had their final answer or refusal; sends the held final answer of the current upload.
    FirmwareReceived Firmware() const;
    bool WaitForFirmware(size_t ended, std::chrono::milliseconds timeout) const;
    bool ReleaseFirmwareResult();

    // Script changes while running.
    void UpdateScript(const std::function<void(Script&)>& change);
    Script script() const;
    // Video loss on a channel: stops its frames and, while live runs, sends a fresh LIVE_CHANNEL_INFO.
    void SetVideoLoss(int channel, bool loss);

    // Injection towards the connected client (false when none is connected or the send failed).
    // A message, fragmented into packets of at most fragmentSize payload bytes (0 = 65,535), the last
    // packet flagged when lastFlag is set.
    bool SendMessage(uint16_t command, const std::vector<uint8_t>& payload, size_t fragmentSize = 0,
                     bool lastFlag = true);
    // One packet with the four header words exactly as given (host order) and any payload, whatever
    // word 1's size field says.
    bool SendPacketWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3,
                         const std::vector<uint8_t>& payload);
    bool SendRaw(const std::vector<uint8_t>& bytes);
    // The bytes in pieces of pieceSize with a pause after each, as a slow network delivers them; nothing else
    // the recorder sends can come between the pieces.
    bool SendInPieces(const std::vector<uint8_t>& bytes, size_t pieceSize, std::chrono::milliseconds pause);
    // Closes the current client's connection at once.
    void CloseClient();

    // The recorder's records on command (sim_control.cpp); false when no client is connected.
    // RIGHT_CHANGE: the configured user in account `slot` (0..7) with these rights (rows 0..8), the other
    // accounts empty; `size` other than 584 sends a record of the wrong size.
    bool SendRightChange(const std::array<uint8_t, 9>& rights, int slot = 0, size_t size = 584);
    // RIGHT_CHANGE2: the configured user at account `account` (0..49; -1 nowhere) with these rights.
    bool SendRightChange2(const std::array<uint8_t, 9>& rights, int account, size_t size = 3650);
    // One right of the user's table changed (row 0..8) and RIGHT_CHANGE sent with the whole table.
    bool SetUserRight(int row, bool allowed);
    // The user's network-live right of one channel (0..15) changed and NETLIVE_CH_CHANGE sent with the
    // whole table.
    bool SetNetLiveRight(int channel, bool allowed);
    // REC_STATUS with `state` as its second value (below 6: recording), of `size` bytes.
    bool SendRecStatus(uint32_t state, size_t size = 16);
    bool SendAlarm();
    // The setup record the recorder keeps (a copy), and a new one to keep (any length up to 65,531 bytes).
    std::vector<uint8_t> SetupRecord() const;
    void SetSetupRecord(std::vector<uint8_t> record);
    // The relay states the recorder keeps (bytes 0..3 of its DbUpdatable record).
    std::array<uint8_t, 4> RelayStates() const;
    // What the PTZ cameras have made of the requests so far (sim_ptz.h).
    SimPtzState PtzState() const;

    // The wire bytes of one packet (for tests that build their own).
    static std::vector<uint8_t> BuildPacket(uint16_t command, const uint8_t* payload, size_t size,
                                            bool lastFlag, bool audio = false, uint32_t word3 = 0);

    // The server's state (sim_session.h): the simulator's own feature files answer requests through it.
    struct Impl;

private:
    SimConfig m_config;
    std::string m_error;
    std::unique_ptr<Impl> m_impl;
};

// A line typed into the running program that acts on the recorder's records ("rights ROW on|off",
// "netlive CH on|off", "alarm", "rec on|off", "relay N on|off"); false when the line is not one of them.
bool RunRecordCommand(RecorderSim& sim, const std::string& line, std::string& error);

// "play-fail CODE|off" typed into the running program: playback requests are refused with PLAY_ON_FAIL and
// CODE from now on (Script::Playback::refuseRequestsCode), or played again; false when the line is not this
// command.
bool RunPlaybackCommand(RecorderSim& sim, const std::string& line, std::string& error);

// "download-hold N|off" typed into the running program: a download's stream waits after its first N data
// messages until the hold is lifted (Script::Download::holdAfterMessages), or goes on; false when the line is
// not this command.
bool RunDownloadCommand(RecorderSim& sim, const std::string& line, std::string& error);

// A line typed into the running program that injects bytes towards the client: "send CMD [BYTES]" (one
// message of that command, last fragment flagged, whatever the client asked) and "packet CMD SIZE [BYTES]"
// (one packet whose header claims SIZE payload bytes, followed by exactly BYTES, so that a header can say
// less or more than follows). BYTES is hex digits, "random N" or "zeros N". False when the line is neither.
bool RunInjectCommand(RecorderSim& sim, const std::string& line, std::string& error);

// "firmware PATH" typed into the running program: writes a firmware image file of the recorder's application
// component, built a day after the one it runs, to PATH (a leading "~/" is the user's home; missing folders
// are made), so that the client's firmware upgrade finds it in its Upgrade folder and offers it. False when
// the line is not this command; a file that cannot be written leaves a message in `error`.
bool RunFirmwareCommand(const RecorderSim& sim, const std::string& line, std::string& reply, std::string& error);

// The bytes of such a file: a 64-byte header (big-endian: magic 0x27051956, the header's CRC, the build time,
// the data size, the data's CRC, then OS, architecture and image type bytes and the component's name) and
// nData bytes of data.
std::vector<uint8_t> FirmwareImageFile(const std::string& name, uint32_t buildTime, size_t nData);

// The configuration's recordings become one stretch only, in place of the demo catalogue: the channels (bit n =
// wire channel n) recorded from start to end (seconds, both included) at fps frames a second. False when the
// catalogue refuses the stretch.
bool RecordOnly(SimConfig& config, uint32_t start, uint32_t end, uint16_t channels, int fps = 5);

// The catalogue as text, one line per segment in time order: "segment START END CHANNELS KINDS KIND-CHANNELS"
// (recorder seconds, decimal; the masks as 4 hex digits, kinds as 2), then "catalog N segments".
std::string CatalogText(const RecordingCatalog& catalog);

// A number of the options and of the typed lines: decimal ("010" is ten), or hex after "0x"; a sign may lead.
// False, with out unchanged, when text is not a whole number from lo to hi.
bool ReadSimNumber(const std::string& text, long lo, long hi, long& out);

// Command-line front end shared by the program and its tests: parses the options into `config`.
// Returns false with a message in `error` for a bad option.
bool ParseSimOptions(const std::vector<std::string>& args, SimConfig& config, std::string& error);
const char* SimUsage();

} // namespace zrsim
