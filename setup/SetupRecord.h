// SetupRecord: the recorder's setup database as the client sees it, one flat block of 64,872 bytes with every
// field at a fixed offset. The recorder sends it in DB_INFO_ACK and takes it back in DB_UPDATE_REQ; the main
// window keeps the one copy and the remote setup frame edits it in place.
//
// Byte order: on the wire every 16- and 32-bit field is big-endian. While the setup frame is open, exactly the
// fields of kSetupByteOrderFields are in host order (RecordToHostOrder on opening, RecordToNetworkOrder on
// OK); every other field is a byte, a byte array or a string that nothing converts (the UTF-16 camera names
// stay big-endian throughout).
//
// The areas without a name ("reserved") are carried through unchanged; their meaning is the recorder's.
#pragma once

#include "wintypes.h"
#include "afxstr.h"

#include "protocol.h" // SETUP_RECORD_SIZE

#include <cstddef>
#include <cstdint>

constexpr int SETUP_CHANNELS = 16;      // per-channel arrays hold 16 entries whatever the recorder has
constexpr int SETUP_RECORD_TYPES = 6;   // record types 0 to 5
constexpr int SETUP_PROFILES = 4;       // profiles of record type 0
constexpr int SETUP_SCHEDULE_MODES = 8; // schedule modes 1 to 8 (mode 0 is fixed)
constexpr int SETUP_PRESET_ENTRIES = 4; // alarm preset entries per alarm input

#pragma pack(push, 1)

// The mail block (+3512): four texts and the mail mode; also the payload of SEND_TEST_MAIL_REQ.
struct SetupMailBlock
{
    char m_szMail[4][128];
    uint8_t m_byMailMode;
    uint8_t m_byReserved[3];
};
static_assert(sizeof(SetupMailBlock) == 516);

// Accounts 0..5 (+4524), in the layout of the RIGHT_CHANGE payload.
struct SetupAccounts
{
    uint8_t m_byUserRight[9][8];
    char m_szUserName[8][32];
    char m_szUserPassword[8][32];
};
static_assert(sizeof(SetupAccounts) == 584);

// Accounts 6..55 (+5424), in the layout of the RIGHT_CHANGE2 payload.
struct SetupAccountsEx
{
    uint8_t m_byUserRightEx[9][50];
    char m_szUserNameEx[50][32];
    char m_szUserPasswordEx[50][32];
};
static_assert(sizeof(SetupAccountsEx) == 3650);

// Relay output masks of the event actions (+10612): per event kind 0..3 and channel, then kinds 4 and 5.
struct SetupEventAction
{
    uint8_t m_byChannelMask[4][16];
    uint8_t m_byKind4;
    uint8_t m_byKind5;
};
static_assert(sizeof(SetupEventAction) == 66);

// A block of the profiles of record type 0 (+10288 + 48 p).
struct SetupProfile
{
    uint8_t m_byResolution[16];
    uint8_t m_byRate[16];
    uint8_t m_byAudio[16];
};
static_assert(sizeof(SetupProfile) == 48);

// The definition of a schedule mode 1..8 (+10480 + 16 (k - 1)).
struct SetupScheduleMode
{
    uint8_t m_byCode[4];    // record-type code per entry: 0 (profile below), 1, 2, 4, 5; 6 none
    uint8_t m_byUnused4;
    uint8_t m_byFirstProfile; // profile of the first entry whose code is 0
    uint8_t m_byProfile[4];   // profile 0..3 per entry (while its code is 0)
    uint8_t m_byUnused10[6];
};
static_assert(sizeof(SetupScheduleMode) == 16);

struct SetupRecord
{
    uint8_t m_byVerMajor;               // +0 format version, never written by the client
    uint8_t m_byVerMinor;               // +1
    uint8_t m_byVideoSystem;            // +2 0 NTSC, 1 PAL
    uint8_t m_byIdNumber;               // +3 recorder ID 0..15
    uint32_t m_tRecorderTime;           // +4 BE: the recorder's clock when the record was read
    uint8_t m_byHue[16];                // +8
    uint8_t m_bySaturation[16];         // +24
    uint8_t m_byContrast[16];           // +40
    uint8_t m_byBrightness[16];         // +56
    uint8_t m_byCovert[16];             // +72
    char m_szCamName[16][32];           // +88
    uint8_t m_bySequenceMode;           // +600
    uint8_t m_byReserved601[3];         // +601
    uint8_t m_bySequenceDwell[16];      // +604
    uint8_t m_bySequenceEvent[16];      // +620
    uint8_t m_bySpotRow1;               // +636
    uint8_t m_bySpotRow5;               // +637
    uint8_t m_bySpotRow6;               // +638
    uint8_t m_bySpotRow13;              // +639
    uint8_t m_byReserved640[4];         // +640
    uint8_t m_byPreEventRes;            // +644
    uint8_t m_byWatermark;              // +645
    uint8_t m_byOverwrite;              // +646
    uint8_t m_byPreEventFps;            // +647
    uint16_t m_wPreEventTime;           // +648 BE: pre-event time index (0 or 1)
    uint16_t m_wPostEventTime;          // +650 BE: post-event time 0..99 s
    uint8_t m_byQuality;                // +652
    uint8_t m_byCodecMode;              // +653
    uint8_t m_byReserved654[2];         // +654
    uint8_t m_byLegacyRate[16];         // +656
    uint8_t m_byLegacyAudio[16];        // +672
    uint8_t m_byAlarmRate[16];          // +688 record type 1
    uint8_t m_byAlarmAudio[16];         // +704
    uint8_t m_byMotionRate[16];         // +720 record type 2
    uint8_t m_byMotionAudio[16];        // +736
    uint8_t m_byMotionSensitivity[16];  // +752 stored 0..2
    uint8_t m_byMotionArea[16][24];     // +768 16 x 12 cell bits per channel
    uint8_t m_byReserved1152[1200];     // +1152
    uint8_t m_bySchedRate[16];          // +2352 record type 3
    uint8_t m_bySchedAudio[16];         // +2368
    uint8_t m_bySchedule[7][24];        // +2384 schedule mode 0..8 per day and hour
    uint8_t m_byType4Rate[16];          // +2552 record type 4
    uint8_t m_byType4Audio[16];         // +2568
    uint8_t m_byType4Sensitivity[16];   // +2584
    uint8_t m_byReserved2600[16];       // +2600
    uint8_t m_byType5On[16];            // +2616 record type 5 switch
    uint8_t m_byType5Audio[16];         // +2632
    uint8_t m_byType5Days;              // +2648
    uint8_t m_byReserved2649[3];        // +2649
    uint8_t m_byRecPriority[5];         // +2652
    uint8_t m_byReserved2657[3];        // +2657
    uint8_t m_byLanguage;               // +2660
    uint8_t m_byDateFormat;             // +2661
    uint8_t m_byReserved2662[6];        // +2662
    uint8_t m_byResMode;                // +2668
    uint8_t m_byReserved2669[99];       // +2669
    char m_szUserNameV1[5][32];         // +2768
    char m_szUserPasswordV1[5][32];     // +2928
    uint8_t m_bySensorType[16];         // +3088 per alarm input
    uint8_t m_byAutoDeleteDays;         // +3104
    uint8_t m_byReserved3105[3];        // +3105
    uint8_t m_byPtzId[16];              // +3108
    uint8_t m_byPtzProtocol[16];        // +3124
    uint8_t m_byPtzBaud[16];            // +3140
    uint8_t m_byKbdId;                  // +3156
    uint8_t m_byReserved3157[15];       // +3157
    uint8_t m_byKbdProtocol;            // +3172
    uint8_t m_byReserved3173[15];       // +3173
    uint8_t m_byKbdBaud;                // +3188
    uint8_t m_byReserved3189[15];       // +3189
    uint8_t m_byDstMode;                // +3204
    uint8_t m_byDstRule;                // +3205
    uint8_t m_byDstStart[6];            // +3206
    uint8_t m_byDstEnd[6];              // +3212
    uint8_t m_byDstOffset[2];           // +3218
    uint8_t m_byDstChanged;             // +3220
    uint8_t m_byReserved3221[283];      // +3221
    uint32_t m_dwReserved3504;          // +3504 BE
    uint32_t m_dwReserved3508;          // +3508 BE
    SetupMailBlock m_mailBlock;         // +3512
    uint8_t m_byMailOnEvent[4];         // +4028
    uint8_t m_byNotifyOnEvent[4];       // +4032
    uint8_t m_byReserved4036[4];        // +4036
    uint8_t m_byCityOld;                // +4040
    uint8_t m_byReserved4041[3];        // +4041
    uint8_t m_byResolution[6][16];      // +4044 resolution index per record type and channel
    uint8_t m_byCity;                   // +4140
    uint8_t m_byNtpMode;                // +4141
    uint8_t m_byReserved4142[2];        // +4142
    uint8_t m_byNtpServerKind;          // +4144
    uint8_t m_byReserved4145[3];        // +4145
    char m_szNtpDefaultServer[32];      // +4148
    uint8_t m_byNtpServerIp[4];         // +4180
    char m_szNtpServer[32];             // +4184
    uint16_t m_wReserved4216;           // +4216 BE
    uint16_t m_wReserved4218;           // +4218 BE
    uint8_t m_byReserved4220[100];      // +4220
    uint16_t m_wPanLow[16];             // +4320 BE
    uint16_t m_wPanHigh[16];            // +4352 BE
    uint16_t m_wTiltLow[16];            // +4384 BE
    uint16_t m_wTiltHigh[16];           // +4416 BE
    uint32_t m_dwReserved4448;          // +4448 BE
    uint32_t m_dwLevel;                 // +4452 BE
    uint32_t m_dwAlarmMode;             // +4456 BE
    uint32_t m_dwNotifyDuration;        // +4460 BE
    uint32_t m_dwReserved4464;          // +4464 BE
    uint8_t m_byReserved4468[48];       // +4468
    uint8_t m_bySmart[3];               // +4516
    uint8_t m_byMailOnKind5;            // +4519
    uint8_t m_byNotifyOnKind5;          // +4520
    uint8_t m_byReserved4521[3];        // +4521
    SetupAccounts m_accounts;           // +4524 accounts 0..5
    uint8_t m_byAutoLogout[8];          // +5108
    uint8_t m_byAutoLogout2[8];         // +5116
    uint8_t m_bySpotRow8;               // +5124
    uint8_t m_bySpotRow11;              // +5125
    uint8_t m_bySpotRow12;              // +5126
    uint8_t m_byReserved5127;           // +5127
    uint8_t m_byNonAlarmRes;            // +5128
    uint8_t m_byNonAlarmResFps;         // +5129
    uint8_t m_byReserved5130[2];        // +5130
    uint8_t m_byAlarmPresetCam[16][4];  // +5132
    uint8_t m_byAlarmPresetAct[16][4];  // +5196
    uint16_t m_wAlarmPreset[16][4];     // +5260 BE
    char m_szArchiveLogPassword[32];    // +5388
    uint8_t m_byEventRelay;             // +5420
    uint8_t m_bySpotRow9;               // +5421
    uint8_t m_bySpotRow10;              // +5422
    uint8_t m_byReserved5423;           // +5423
    SetupAccountsEx m_accountsEx;       // +5424 accounts 6..55
    uint8_t m_byAutoLogoutEx[50];       // +9074
    uint8_t m_byAutoLogout2Ex[50];      // +9124
    uint8_t m_byReserved9174[2];        // +9174
    uint8_t m_byLiveChRight[27][16];    // +9176
    uint8_t m_byReserved9608[496];      // +9608
    uint8_t m_byMailOnKind3;            // +10104
    uint8_t m_byNotifyOnKind3;          // +10105
    uint8_t m_byReserved10106[2];       // +10106
    uint8_t m_byUserRightExtra[27];     // +10108
    uint8_t m_byReserved10135[33];      // +10135
    uint32_t m_dwBasicNumber;           // +10168 BE
    uint8_t m_byCamEnable[16];          // +10172 1 camera on, 0 off
    uint32_t m_dwEtcValue;              // +10188 BE
    uint8_t m_byMailTime[13];           // +10192
    uint8_t m_byReserved10205[3];       // +10205
    uint8_t m_byMailAttach[16];         // +10208
    uint8_t m_bySpotRow14;              // +10224
    uint8_t m_byReserved10225[3];       // +10225
    uint8_t m_bySpotRow2;               // +10228
    uint8_t m_bySpotRow3;               // +10229
    uint8_t m_bySpotRow4;               // +10230
    uint8_t m_byReserved10231;          // +10231
    uint8_t m_bySeqEtcRow1;             // +10232
    uint8_t m_bySeqEtcRow2;             // +10233
    uint8_t m_byReserved10234[2];       // +10234
    uint8_t m_byAlarmTimerMode;         // +10236
    uint8_t m_byReserved10237[3];       // +10237
    uint32_t m_dwAlarmTimer;            // +10240 BE
    uint8_t m_byReserved10244[4];       // +10244
    uint8_t m_byKeySwitchMode;          // +10248
    uint8_t m_byKeySwitchInput;         // +10249
    uint8_t m_byReserved10250[18];      // +10250
    uint8_t m_bySensorMode[16];         // +10268 per alarm input
    uint8_t m_byNonAlarmMode;           // +10284
    uint8_t m_byAlarmDisplayMode;       // +10285
    uint8_t m_byAlarmDisplayFreeze;     // +10286
    uint8_t m_byEtcSwitch;              // +10287
    SetupProfile m_byProfile[4];        // +10288 profiles of record type 0
    SetupScheduleMode m_byScheduleMode[8]; // +10480 schedule modes 1..8
    uint8_t m_byRecMethod;              // +10608
    uint8_t m_byMonitorRes;             // +10609
    uint8_t m_bySpotRow7;               // +10610
    uint8_t m_byReserved10611;          // +10611
    SetupEventAction m_byEventAction;   // +10612
    uint8_t m_byReserved10678;          // +10678
    uint8_t m_byRelayDuration[4];       // +10679
    uint8_t m_byRelayMode[4];           // +10683
    uint8_t m_byReserved10687[685];     // +10687
    uint8_t m_wszCamName[16][128];      // +11372 UTF-16 big-endian names, never converted
    uint8_t m_byReserved13420[51452];   // +13420 to the end
};

#pragma pack(pop)

static_assert(sizeof(SetupRecord) == SETUP_RECORD_SIZE);
static_assert(alignof(SetupRecord) == 1, "the record lies in a byte buffer of the main window");

// Every field at its offset (the layout is the recorder's format).
#define SETUP_AT(field, off) static_assert(offsetof(SetupRecord, field) == (off), #field)
SETUP_AT(m_byVerMajor, 0);
SETUP_AT(m_byVerMinor, 1);
SETUP_AT(m_byVideoSystem, 2);
SETUP_AT(m_byIdNumber, 3);
SETUP_AT(m_tRecorderTime, 4);
SETUP_AT(m_byHue, 8);
SETUP_AT(m_bySaturation, 24);
SETUP_AT(m_byContrast, 40);
SETUP_AT(m_byBrightness, 56);
SETUP_AT(m_byCovert, 72);
SETUP_AT(m_szCamName, 88);
SETUP_AT(m_bySequenceMode, 600);
SETUP_AT(m_byReserved601, 601);
SETUP_AT(m_bySequenceDwell, 604);
SETUP_AT(m_bySequenceEvent, 620);
SETUP_AT(m_bySpotRow1, 636);
SETUP_AT(m_bySpotRow5, 637);
SETUP_AT(m_bySpotRow6, 638);
SETUP_AT(m_bySpotRow13, 639);
SETUP_AT(m_byReserved640, 640);
SETUP_AT(m_byPreEventRes, 644);
SETUP_AT(m_byWatermark, 645);
SETUP_AT(m_byOverwrite, 646);
SETUP_AT(m_byPreEventFps, 647);
SETUP_AT(m_wPreEventTime, 648);
SETUP_AT(m_wPostEventTime, 650);
SETUP_AT(m_byQuality, 652);
SETUP_AT(m_byCodecMode, 653);
SETUP_AT(m_byReserved654, 654);
SETUP_AT(m_byLegacyRate, 656);
SETUP_AT(m_byLegacyAudio, 672);
SETUP_AT(m_byAlarmRate, 688);
SETUP_AT(m_byAlarmAudio, 704);
SETUP_AT(m_byMotionRate, 720);
SETUP_AT(m_byMotionAudio, 736);
SETUP_AT(m_byMotionSensitivity, 752);
SETUP_AT(m_byMotionArea, 768);
SETUP_AT(m_byReserved1152, 1152);
SETUP_AT(m_bySchedRate, 2352);
SETUP_AT(m_bySchedAudio, 2368);
SETUP_AT(m_bySchedule, 2384);
SETUP_AT(m_byType4Rate, 2552);
SETUP_AT(m_byType4Audio, 2568);
SETUP_AT(m_byType4Sensitivity, 2584);
SETUP_AT(m_byReserved2600, 2600);
SETUP_AT(m_byType5On, 2616);
SETUP_AT(m_byType5Audio, 2632);
SETUP_AT(m_byType5Days, 2648);
SETUP_AT(m_byReserved2649, 2649);
SETUP_AT(m_byRecPriority, 2652);
SETUP_AT(m_byReserved2657, 2657);
SETUP_AT(m_byLanguage, 2660);
SETUP_AT(m_byDateFormat, 2661);
SETUP_AT(m_byReserved2662, 2662);
SETUP_AT(m_byResMode, 2668);
SETUP_AT(m_byReserved2669, 2669);
SETUP_AT(m_szUserNameV1, 2768);
SETUP_AT(m_szUserPasswordV1, 2928);
SETUP_AT(m_bySensorType, 3088);
SETUP_AT(m_byAutoDeleteDays, 3104);
SETUP_AT(m_byReserved3105, 3105);
SETUP_AT(m_byPtzId, 3108);
SETUP_AT(m_byPtzProtocol, 3124);
SETUP_AT(m_byPtzBaud, 3140);
SETUP_AT(m_byKbdId, 3156);
SETUP_AT(m_byReserved3157, 3157);
SETUP_AT(m_byKbdProtocol, 3172);
SETUP_AT(m_byReserved3173, 3173);
SETUP_AT(m_byKbdBaud, 3188);
SETUP_AT(m_byReserved3189, 3189);
SETUP_AT(m_byDstMode, 3204);
SETUP_AT(m_byDstRule, 3205);
SETUP_AT(m_byDstStart, 3206);
SETUP_AT(m_byDstEnd, 3212);
SETUP_AT(m_byDstOffset, 3218);
SETUP_AT(m_byDstChanged, 3220);
SETUP_AT(m_byReserved3221, 3221);
SETUP_AT(m_dwReserved3504, 3504);
SETUP_AT(m_dwReserved3508, 3508);
SETUP_AT(m_mailBlock, 3512);
SETUP_AT(m_byMailOnEvent, 4028);
SETUP_AT(m_byNotifyOnEvent, 4032);
SETUP_AT(m_byReserved4036, 4036);
SETUP_AT(m_byCityOld, 4040);
SETUP_AT(m_byReserved4041, 4041);
SETUP_AT(m_byResolution, 4044);
SETUP_AT(m_byCity, 4140);
SETUP_AT(m_byNtpMode, 4141);
SETUP_AT(m_byReserved4142, 4142);
SETUP_AT(m_byNtpServerKind, 4144);
SETUP_AT(m_byReserved4145, 4145);
SETUP_AT(m_szNtpDefaultServer, 4148);
SETUP_AT(m_byNtpServerIp, 4180);
SETUP_AT(m_szNtpServer, 4184);
SETUP_AT(m_wReserved4216, 4216);
SETUP_AT(m_wReserved4218, 4218);
SETUP_AT(m_byReserved4220, 4220);
SETUP_AT(m_wPanLow, 4320);
SETUP_AT(m_wPanHigh, 4352);
SETUP_AT(m_wTiltLow, 4384);
SETUP_AT(m_wTiltHigh, 4416);
SETUP_AT(m_dwReserved4448, 4448);
SETUP_AT(m_dwLevel, 4452);
SETUP_AT(m_dwAlarmMode, 4456);
SETUP_AT(m_dwNotifyDuration, 4460);
SETUP_AT(m_dwReserved4464, 4464);
SETUP_AT(m_byReserved4468, 4468);
SETUP_AT(m_bySmart, 4516);
SETUP_AT(m_byMailOnKind5, 4519);
SETUP_AT(m_byNotifyOnKind5, 4520);
SETUP_AT(m_byReserved4521, 4521);
SETUP_AT(m_accounts, 4524);
SETUP_AT(m_byAutoLogout, 5108);
SETUP_AT(m_byAutoLogout2, 5116);
SETUP_AT(m_bySpotRow8, 5124);
SETUP_AT(m_bySpotRow11, 5125);
SETUP_AT(m_bySpotRow12, 5126);
SETUP_AT(m_byReserved5127, 5127);
SETUP_AT(m_byNonAlarmRes, 5128);
SETUP_AT(m_byNonAlarmResFps, 5129);
SETUP_AT(m_byReserved5130, 5130);
SETUP_AT(m_byAlarmPresetCam, 5132);
SETUP_AT(m_byAlarmPresetAct, 5196);
SETUP_AT(m_wAlarmPreset, 5260);
SETUP_AT(m_szArchiveLogPassword, 5388);
SETUP_AT(m_byEventRelay, 5420);
SETUP_AT(m_bySpotRow9, 5421);
SETUP_AT(m_bySpotRow10, 5422);
SETUP_AT(m_byReserved5423, 5423);
SETUP_AT(m_accountsEx, 5424);
SETUP_AT(m_byAutoLogoutEx, 9074);
SETUP_AT(m_byAutoLogout2Ex, 9124);
SETUP_AT(m_byReserved9174, 9174);
SETUP_AT(m_byLiveChRight, 9176);
SETUP_AT(m_byReserved9608, 9608);
SETUP_AT(m_byMailOnKind3, 10104);
SETUP_AT(m_byNotifyOnKind3, 10105);
SETUP_AT(m_byReserved10106, 10106);
SETUP_AT(m_byUserRightExtra, 10108);
SETUP_AT(m_byReserved10135, 10135);
SETUP_AT(m_dwBasicNumber, 10168);
SETUP_AT(m_byCamEnable, 10172);
SETUP_AT(m_dwEtcValue, 10188);
SETUP_AT(m_byMailTime, 10192);
SETUP_AT(m_byReserved10205, 10205);
SETUP_AT(m_byMailAttach, 10208);
SETUP_AT(m_bySpotRow14, 10224);
SETUP_AT(m_byReserved10225, 10225);
SETUP_AT(m_bySpotRow2, 10228);
SETUP_AT(m_bySpotRow3, 10229);
SETUP_AT(m_bySpotRow4, 10230);
SETUP_AT(m_byReserved10231, 10231);
SETUP_AT(m_bySeqEtcRow1, 10232);
SETUP_AT(m_bySeqEtcRow2, 10233);
SETUP_AT(m_byReserved10234, 10234);
SETUP_AT(m_byAlarmTimerMode, 10236);
SETUP_AT(m_byReserved10237, 10237);
SETUP_AT(m_dwAlarmTimer, 10240);
SETUP_AT(m_byReserved10244, 10244);
SETUP_AT(m_byKeySwitchMode, 10248);
SETUP_AT(m_byKeySwitchInput, 10249);
SETUP_AT(m_byReserved10250, 10250);
SETUP_AT(m_bySensorMode, 10268);
SETUP_AT(m_byNonAlarmMode, 10284);
SETUP_AT(m_byAlarmDisplayMode, 10285);
SETUP_AT(m_byAlarmDisplayFreeze, 10286);
SETUP_AT(m_byEtcSwitch, 10287);
SETUP_AT(m_byProfile, 10288);
SETUP_AT(m_byScheduleMode, 10480);
SETUP_AT(m_byRecMethod, 10608);
SETUP_AT(m_byMonitorRes, 10609);
SETUP_AT(m_bySpotRow7, 10610);
SETUP_AT(m_byReserved10611, 10611);
SETUP_AT(m_byEventAction, 10612);
SETUP_AT(m_byReserved10678, 10678);
SETUP_AT(m_byRelayDuration, 10679);
SETUP_AT(m_byRelayMode, 10683);
SETUP_AT(m_byReserved10687, 10687);
SETUP_AT(m_wszCamName, 11372);
SETUP_AT(m_byReserved13420, 13420);
SETUP_AT(m_mailBlock.m_szMail, 3512);
SETUP_AT(m_mailBlock.m_byMailMode, 4024);
SETUP_AT(m_accounts.m_byUserRight, 4524);
SETUP_AT(m_accounts.m_szUserName, 4596);
SETUP_AT(m_accounts.m_szUserPassword, 4852);
SETUP_AT(m_accountsEx.m_byUserRightEx, 5424);
SETUP_AT(m_accountsEx.m_szUserNameEx, 5874);
SETUP_AT(m_accountsEx.m_szUserPasswordEx, 7474);
SETUP_AT(m_byEventAction.m_byKind4, 10676);
SETUP_AT(m_byEventAction.m_byKind5, 10677);
#undef SETUP_AT

// One run of the byte-order list: `count` elements of `width` bytes from `offset`; with `arrays` > 1, that
// many parallel arrays `arrayStride` bytes apart, converted element by element (element i of every array
// before element i + 1).
struct SetupByteOrderRun
{
    uint16_t offset;
    uint8_t width; // 2 or 4
    uint8_t count;
    uint8_t arrays;
    uint8_t arrayStride;
};

// The fields that change byte order between the wire and the open frame, in the order they are converted.
inline constexpr SetupByteOrderRun kSetupByteOrderFields[] = {
    {4, 4, 1, 1, 0},                                                        // recorder time
    {648, 2, 1, 1, 0},    {650, 2, 1, 1, 0},                                 // pre- and post-event time
    {3504, 4, 1, 1, 0},   {3508, 4, 1, 1, 0},                                //
    {4216, 2, 1, 1, 0},   {4218, 2, 1, 1, 0},                                //
    {4320, 2, 16, 4, 32},                                                    // pan / tilt speeds, interleaved
    {4448, 4, 1, 1, 0},   {4452, 4, 1, 1, 0}, {4456, 4, 1, 1, 0}, {4460, 4, 1, 1, 0}, {4464, 4, 1, 1, 0},
    {5260, 2, 64, 1, 0},                                                     // alarm preset numbers
    {10168, 4, 1, 1, 0},  {10188, 4, 1, 1, 0}, {10240, 4, 1, 1, 0},
};

// The two directions over a block of SETUP_RECORD_SIZE bytes (converting twice gives the bytes back).
void SetupRecordToHostOrder(SetupRecord* pRecord);
void SetupRecordToNetworkOrder(SetupRecord* pRecord);

// Record M.N or later: major above M, or equal to M with minor at least N (unsigned).
inline bool IsSetupVersionAtLeast(BYTE byMajor, BYTE byMinor, BYTE byM, BYTE byN)
{
    return byMajor > byM || (byMajor == byM && byMinor >= byN);
}

// A record that arrived shorter than the full size: everything behind the received bytes is zeroed, so no
// page shows what an earlier record left there. nReceived at or above the full size changes nothing.
void ClearSetupRecordTail(SetupRecord* pRecord, size_t nReceived);

// The text of a fixed-width string field: up to its terminator, never past the field's width.
CString SetupFieldText(const char* pField, size_t nWidth);
