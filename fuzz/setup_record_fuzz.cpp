// Fuzz target: a setup record from the recorder, any bytes of any length, through the setup frame: the
// byte-order conversion, every Display page (names typed in either encoding), every Rec page and tab filled
// from it (profiles, alarm inputs, motion channels, schedule modes, copies of every record type), every Event
// page and sub-page, and OK turning it back. The first input byte chooses the recorder: channel count,
// camera types, relay type, name encoding, or no connection at all.
#include "RemoteSetupDlg.h"
#include "RemoteSetupSlots.h"

#include "DvrConnection.h"
#include "afxplatform.h"
#include "mediahost.h"
#include "wndinternal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
class CFuzzOwner : public CSetupOwner
{
public:
    DWORD GetReceivedRecordLength() override { return m_nReceived; }
    void SendSetupRecord(const BYTE* pRecord, DWORD nLength, DWORD /*dwCrc*/) override
    {
        if (nLength > SETUP_RECORD_SIZE)
            __builtin_trap();
        for (DWORD i = 0; i < nLength; ++i) // every byte handed over is readable
            m_nSum += pRecord[i];
        ++m_nSent;
    }
    INT_PTR RunNoticeBox(CSkinMsgBox& /*box*/) override { return IDOK; }
    DWORD m_nReceived = 0;
    int m_nSent = 0;
    unsigned m_nSum = 0;
};

// Every Display page and colour tab; a name typed into every row in the mode the recorder chose.
void FillEveryDisplayPage(CRemoteSetupDlg& frame)
{
    frame.OpenDispColorPage();
    for (int t = 0; t < 4 && frame.m_pDispColorPage != nullptr; ++t)
    {
        frame.m_pDispColorPage->ShowTab(t);
        frame.m_pDispColorPage->SetRowChecked(0, TRUE);
        frame.m_pDispColorPage->OnReset();
    }
    frame.OpenDispCovertPage();
    frame.OpenDispCamNamePage();
    for (int ch = 0; ch < 16 && frame.m_pDispCamNamePage != nullptr; ++ch)
    {
        CTextEdit& edit = frame.m_pDispCamNamePage->m_editName[ch];
        edit.SetSel(edit.GetWindowTextLength(), edit.GetWindowTextLength());
        edit.SendMessage(WM_CHAR, 0xD55C, 1);
        edit.SendMessage(WM_CHAR, 'a', 1);
    }
    frame.OpenDispSpotPage();
    for (int code = 2; code <= 24 && frame.m_pDispSpotPage != nullptr; code += 2)
        frame.m_pDispSpotPage->OnValueClick(code);
    frame.OpenDispCamStatusPage();
    if (CDispCamStatusPage* p = frame.m_pDispCamStatusPage)
        p->OnListResult(0, 0);
}

void FillEveryRecPage(CRemoteSetupDlg& frame, int nChannels)
{
    frame.OnRecTab();
    frame.OpenRecProfilePage(0);
    for (int p = 0; p < 4 && frame.m_pRecProfilePage != nullptr; ++p)
    {
        frame.m_pRecProfilePage->ShowRateTab();
        frame.m_pRecProfilePage->ShowAudioTab();
        frame.m_pRecProfilePage->ShowResolutionTab();
        frame.m_pRecProfilePage->OnNextProfile();
    }
    frame.OpenRecAlarmPage(1);
    frame.OpenRecMotionPage();
    if (CRecMotionPage* p = frame.m_pRecMotionPage)
    {
        p->ShowRateTab();
        p->ShowAudioTab();
        p->ShowSensitivityTab();
    }
    frame.OpenRecType4Page();
    if (CRecType4Page* p = frame.m_pRecType4Page)
    {
        p->ShowAudioTab();
        p->ShowSensitivityTab();
    }
    frame.OpenRecType5Page();
    if (CRecType5Page* p = frame.m_pRecType5Page)
    {
        p->ShowOnTab();
        p->ShowAudioTab();
        p->ShowDaysTab();
    }
    frame.OpenRecMotionAreaPage();
    for (int ch = 0; ch < 16 && frame.m_pRecMotionAreaPage != nullptr; ++ch)
        frame.m_pRecMotionAreaPage->SelectChannel(ch);
    frame.OpenRecScheduleGridPage();
    frame.OpenRecScheduleModePage();
    for (int k = 0; k <= 8 && frame.m_pRecScheduleModePage != nullptr; ++k)
        frame.m_pRecScheduleModePage->SelectMode(k);
    frame.OpenRecAlarmPresetPage();
    for (int ch = 0; ch < 16 && frame.m_pRecAlarmPresetExPage != nullptr; ++ch)
        frame.m_pRecAlarmPresetExPage->SelectInput(ch);
    for (int type : {0, 1, 2, 4, 5})
    {
        frame.OpenRecCopyCamPage(type, type == 0 ? 3 : 0);
        if (CRecCopyCamPage* p = frame.m_pRecCopyCamPage)
        {
            for (int k = 1; k < nChannels; ++k)
                p->SetRowChecked(k, TRUE);
            p->OnSave();
        }
    }
    frame.OpenRecOptionPage();
}

// Every Event page and sub-page, the mail times of every layout and the action table of every kind.
void FillEveryEventPage(CRemoteSetupDlg& frame)
{
    frame.OnEventTab();
    frame.OpenEventMailPage();
    for (int nMode : {0, 1, 2, 255})
        frame.OpenEventMailTimePage(nMode);
    frame.OpenEventMailNotifyPage();
    frame.OpenEventMailAttachPage();
    frame.OpenEventNotifyPage();
    frame.OpenEventActionPage();
    for (int nKind = 0; nKind < 6; ++nKind)
    {
        frame.OpenEventActionMatrixPage(nKind);
        frame.OpenEventActionChannelPage(nKind);
    }
    frame.OpenEventActionEtcPage(6);
    frame.OpenEventActionEtcPage(8);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::string runtime = "/tmp/zr7400-fuzz-runtime-" + std::to_string(getuid());
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    PlatformStartup(*argc, *argv, PlatformMode::Offscreen);
    std::atexit([] { PlatformShutdown(); }); // before the platform's own statics go
    zr::SetDialogTemplateFolder(ZR_SOURCE_DIR "/resources/dialogs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t recorder = data[0];
    const size_t nRecord = std::min(size - 1, size_t(SETUP_RECORD_SIZE));
    std::vector<uint8_t> bytes(SETUP_RECORD_SIZE, 0xCD);
    std::memcpy(bytes.data(), data + 1, nRecord);

    static CMainDlgMedia main;
    static CDvrConnection conn(nullptr); // never connected: only what the log-in reported
    static const uint8_t kChannels[8] = {4, 7, 8, 16, 0, 5, 255, 16};
    conn.m_hello.channel_num = kChannels[recorder & 7];
    conn.m_bCamTypeOn = (recorder >> 3) & 1;
    conn.m_nRelayType = (recorder >> 4) & 3;
    conn.m_bUnicodeNames = (recorder >> 6) & 1;
    std::memcpy(conn.m_byCamType, data + 1, std::min(nRecord, sizeof(conn.m_byCamType)));
    main.m_pConnection = (recorder & 0x80) ? nullptr : &conn;

    CFuzzOwner owner;
    owner.m_nReceived = DWORD(nRecord);
    {
        CRemoteSetupDlg frame(&main, reinterpret_cast<SetupRecord*>(bytes.data()), 255, &owner);
        if (frame.Create(CRemoteSetupDlg::IDD, nullptr))
        {
            FillEveryDisplayPage(frame);
            FillEveryRecPage(frame, frame.ChannelCount());
            FillEveryEventPage(frame);
            frame.SendMessage(WM_COMMAND, IDOK, 0);
        }
    }
    main.m_pConnection = nullptr;
    AfxPumpPendingMessages(); // what the windows left for the event loop
    if (owner.m_nSent > 1)
        __builtin_trap(); // OK hands the record over once at most
    return 0;
}
