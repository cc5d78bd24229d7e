// Fuzz target: the System pages of time server and city, auto delete, smart, ETC, PTZ (setup, speeds,
// controller) and sensor ETC over any setup record and any recorder tables: the PTZ and keyboard protocol
// tables of SYS_ETC_INFO / SYS_ETC_INFO_EX and the DST presets come from the input as the link would keep
// them, every tab is shown, list and number results of any index arrive, the clock takes any answer, and OK
// turns the record back. The first input byte chooses the recorder (channel count, relay type, which
// tables, no connection at all).
#include "RemoteSetupDlg.h"
#include "RemoteSetupSlots.h"
#include "SysTimeQuery.h"

#include "AppMessages.h"
#include "DvrConnection.h"
#include "RecorderRecords.h"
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
        for (DWORD i = 0; i < nLength; ++i)
            m_nSum += pRecord[i];
        ++m_nSent;
    }
    INT_PTR RunNoticeBox(CSkinMsgBox& /*box*/) override { return IDOK; }
    DWORD m_nReceived = 0;
    int m_nSent = 0;
    unsigned m_nSum = 0;
};

// The indexes a page may be handed: inside, at and beyond its lists.
const int kIndexes[] = {-1, 0, 1, 2, 3, 5, 6, 7, 23, 29, 30, 42, 63, 64, 255, 1000};

void Results(CSetupPage* p, int nCodes)
{
    for (int code = -1; code <= nCodes && p != nullptr; ++code)
        for (int i : kIndexes)
        {
            p->OnListResult(code, i);
            p->OnNumberResult(code, i);
        }
}

void VisitPtzPages(CRemoteSetupDlg& frame)
{
    frame.OpenSysPtzSetupPage();
    for (int t = 0; t < 3 && frame.m_pSysPtzSetupPage != nullptr; ++t)
    {
        frame.m_pSysPtzSetupPage->ShowTab(t);
        frame.m_pSysPtzSetupPage->SetRowChecked(0, TRUE);
        frame.m_pSysPtzSetupPage->SetRowChecked(3, TRUE);
        Results(frame.m_pSysPtzSetupPage, 16);
    }
    frame.OpenSysPtzSpeedPage();
    for (int t = 0; t < 4 && frame.m_pSysPtzSpeedPage != nullptr; ++t)
    {
        frame.m_pSysPtzSpeedPage->ShowTab(t);
        frame.m_pSysPtzSpeedPage->SendMessage(WM_SLIDER_DRAG, 510 + t, 0);
    }
    frame.OpenSysPtzControllerPage();
    for (int t = 0; t < 3 && frame.m_pSysPtzControllerPage != nullptr; ++t)
    {
        frame.m_pSysPtzControllerPage->ShowTab(t);
        Results(frame.m_pSysPtzControllerPage, 1);
    }
}

void VisitOtherPages(CRemoteSetupDlg& frame, int64_t answer)
{
    frame.OpenSysNtpPage();
    if (CSysNtpPage* p = frame.m_pSysNtpPage)
    {
        p->SendMessage(WM_TIME_SERVER_ANSWER, p->m_nQuerySeq, LPARAM(answer));
        for (int t : {0, 1, 0})
        {
            p->ShowTab(t);
            Results(p, 3);
        }
        p->SendMessage(WM_TIMER, TIMER_CITY_CLOCK, 0);
    }
    frame.OpenSysAutoDeletePage();
    frame.OpenSysSmartPage();
    frame.OpenSysEtcPage();
    Results(frame.m_pSysEtcPage, 5);
    frame.OpenSysSensorEtcPage();
    for (int t : {0, 1, 0})
    {
        if (frame.m_pSysSensorEtcPage == nullptr)
            break;
        frame.m_pSysSensorEtcPage->ShowTab(t);
        Results(frame.m_pSysSensorEtcPage, 2);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::string runtime = "/tmp/zr7400-fuzz-runtime-" + std::to_string(getuid());
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    PlatformStartup(*argc, *argv, PlatformMode::Offscreen);
    std::atexit([] { PlatformShutdown(); });
    zr::SetDialogTemplateFolder(ZR_SOURCE_DIR "/resources/dialogs");
    SetTimeServerForTesting("127.0.0.1", 1); // nobody listens there: the query fails at once, off the network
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
    static CDvrConnection conn(nullptr);
    static const uint8_t kChannels[4] = {4, 8, 16, 0};
    conn.m_hello.channel_num = kChannels[recorder & 3];
    conn.m_nRelayType = (recorder >> 2) & 3;
    // The recorder's tables from the record's own bytes (the part the fuzzer varies most).
    ReadExactRecord(bytes.data() + 4, sizeof(SysEtcInfo), &conn.m_sysEtcInfo, sizeof(SysEtcInfo));
    conn.m_bSysEtcInfoEx = 0;
    if ((recorder >> 4) & 1)
    {
        ReadExactRecord(bytes.data() + 324, sizeof(SysEtcInfoEx), &conn.m_sysEtcInfoEx, sizeof(SysEtcInfoEx));
        NumberExtendedNames(conn.m_sysEtcInfoEx, conn.m_byExNameNo);
        conn.m_bSysEtcInfoEx = 1;
    }
    ReadDstInfo(bytes.data() + 5000, sizeof(DstInfo), &conn.m_dstInfo);
    main.m_pConnection = (recorder & 0x80) ? nullptr : &conn;
    int64_t answer = 0;
    std::memcpy(&answer, bytes.data() + 8000, sizeof(answer));

    CFuzzOwner owner;
    owner.m_nReceived = DWORD(nRecord);
    {
        CRemoteSetupDlg frame(&main, reinterpret_cast<SetupRecord*>(bytes.data()), 255, &owner);
        if (frame.Create(CRemoteSetupDlg::IDD, nullptr))
        {
            frame.OnSystemTab();
            VisitPtzPages(frame);
            VisitOtherPages(frame, answer);
            frame.SendMessage(WM_COMMAND, IDOK, 0);
        }
    }
    main.m_pConnection = nullptr;
    AfxPumpPendingMessages();
    if (owner.m_nSent > 1)
        __builtin_trap();
    return 0;
}
