// The local setup's OK while pictures stream: the camera names and the storage root change on the main
// thread while the channel decoders draw their titles (live view, remote and local playback), the link's
// receive thread writes its client-log records and the local player writes its own. The titles follow the new
// names, the records land below the root in force, and (under the ThreadSanitizer run) no thread reads a
// name or the root while it is being replaced.
#include "RealMainWindow.h"

#include "../local/player_test_util.h"

#include "ClientFiles.h"
#include "LocalSearchDlg.h"
#include "LocalSetupDlg.h"
#include "sim_records.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace zr
{
// The platform's message box seam (platform/src/wndinternal.h).
using MessageBoxHookFn = std::function<void(HWND hBox, const char* text, const char* caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHookFn fn);
} // namespace zr

namespace
{

constexpr UINT WM_TEST_WHILE_OPEN = WM_APP + 1;
constexpr UINT WM_TEST_ANSWER_BOX = WM_APP + 2;
using StreamsMainDlg = BoxAnsweringDlg<ModalStepMainDlg<WM_TEST_WHILE_OPEN>, WM_TEST_ANSWER_BOX>;

// The recording of the playbacks: channels 0..3.
const uint32_t kStart = zrsim::CatalogDayStart(2026, 5, 6) + 8 * 3600;
const uint32_t kEnd = kStart + 600;

// The set the local playback plays: 20 s of the four channels.
const localtest::DownloadedSets& Sets()
{
    static const localtest::DownloadedSets sets(5, {localtest::Seg(kStart, kStart + 19, 0xF, 0x01)},
                                                {{kStart, kStart + 19, "yard"}});
    return sets;
}

class LocalSetupStreamsTest : public RealMainWindowTest
{
protected:
    void SetUp() override
    {
        RealMainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(RecordFourChannels(kStart, kEnd));
        // Two storage roots, with the folder the client log needs; the first in force.
        m_firstRoot = m_root + "/first";
        m_otherRoot = m_root + "/other";
        std::filesystem::create_directories(m_firstRoot + "/Log");
        std::filesystem::create_directories(m_otherRoot + "/Log");
        Start(m_dlg = new StreamsMainDlg());
        m_main->SetStorageRoot(m_firstRoot.c_str());
        m_main->FillLocalSetupRecord();
        ASSERT_EQ(m_main->m_bLogDirOk, 1);
    }

    // The LSetup button, the four channels named prefix + channel number and the storage root changed on
    // their pages, then OK.
    void ChangeLocalSetup(const std::string& prefix, const std::string& root)
    {
        bool bRan = false;
        m_dlg->whileOpen = [&]
        {
            CLocalSetupDlg* pFrame = m_main->m_pLocalSetupDlg;
            ASSERT_NE(pFrame, nullptr);
            ASSERT_NE(pFrame->m_pGlobalPage, nullptr);
            pFrame->m_pGlobalPage->SetLocation(root.c_str());
            pFrame->m_pMenu->Choose(3);
            ASSERT_NE(pFrame->m_pCamNamePage, nullptr);
            for (int ch = 0; ch < 4; ++ch)
                pFrame->m_pCamNamePage->m_edit[ch].SetWindowText(Name(prefix, ch).c_str());
            pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)pFrame->m_btnOK.GetSafeHwnd());
            bRan = true;
        };
        m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
        // A notice the move of the root shows is answered and kept; so is any other box, which there should
        // not be.
        m_dlg->boxes.clear();
        m_dlg->AnswerBoxes();
        zr::SetMessageBoxHook(
            [this](HWND hBox, const char* pszText, const char*, UINT)
            {
                m_systemBoxes.push_back(pszText);
                PostMessage(hBox, WM_COMMAND, IDOK, 0);
            });
        Click(364);
        zr::SetMessageBoxHook(nullptr);
        m_boxes.insert(m_boxes.end(), m_dlg->boxes.begin(), m_dlg->boxes.end());
        m_dlg->whileOpen = nullptr;
        ASSERT_TRUE(bRan);
        ASSERT_EQ(m_main->m_pLocalSetupDlg, nullptr);
        ASSERT_STREQ(m_main->GetStorageRoot(), root.c_str());
    }

    static std::string Name(const std::string& prefix, int ch) { return prefix + " " + std::to_string(ch + 1); }

    // The title the video window shows for a channel.
    std::string Title(int ch)
    {
        CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
        EnterCriticalSection(&pVideo->m_csLayout);
        const std::string title = pVideo->m_szTitle[ch];
        LeaveCriticalSection(&pVideo->m_csLayout);
        return title;
    }

    // Every channel's title shows its new name (the decoders have drawn with it).
    bool TitlesShow(const std::string& prefix)
    {
        return PumpUntil(
            [&]
            {
                for (int ch = 0; ch < 4; ++ch)
                {
                    if (Title(ch) != "CH" + std::to_string(ch + 1) + " " + Name(prefix, ch))
                        return false;
                }
                return true;
            },
            20s);
    }

    // Changes the names (and the root) a few times while the decoders draw; each time the titles follow.
    void RenameWhileDrawing()
    {
        for (const char* pszPrefix : {"Gate", "Yard", "Porch"})
        {
            SCOPED_TRACE(pszPrefix);
            ASSERT_NO_FATAL_FAILURE(ChangeLocalSetup(pszPrefix, m_otherRoot));
            ASSERT_TRUE(TitlesShow(pszPrefix)) << Title(0) << " | " << Title(3);
        }
    }

    // How many records of (class, code) the client log below a root holds.
    static int LogRecords(const std::string& root, DWORD nClass, DWORD nCode)
    {
        const std::vector<unsigned char> bytes = ReadFileBytes(root + "/Log/zr7400.log");
        int n = 0;
        for (size_t at = sizeof(ClientLogHeader); at + sizeof(ClientLogRecord) <= bytes.size();
             at += sizeof(ClientLogRecord))
        {
            ClientLogRecord r;
            std::memcpy(&r, bytes.data() + at, sizeof r);
            if (r.m_nLength == sizeof r && r.m_nClass == nClass && r.m_nCode == nCode)
                ++n;
        }
        return n;
    }

    // The client log below a root holds exactly the records its header counts, each in its own slot.
    static bool LogIsWhole(const std::string& root)
    {
        const std::vector<unsigned char> bytes = ReadFileBytes(root + "/Log/zr7400.log");
        ClientLogHeader header{};
        if (bytes.size() < sizeof header)
            return false;
        std::memcpy(&header, bytes.data(), sizeof header);
        if (header.m_bWrapped != 0 || bytes.size() != sizeof header + header.m_nNext * sizeof(ClientLogRecord))
        {
            ADD_FAILURE() << root << ": " << bytes.size() << " bytes, next " << header.m_nNext;
            return false;
        }
        for (DWORD slot = 0; slot < header.m_nNext; ++slot)
        {
            ClientLogRecord r;
            std::memcpy(&r, bytes.data() + sizeof header + slot * sizeof r, sizeof r);
            if (r.m_nIndex != slot || r.m_nLength != sizeof r)
            {
                ADD_FAILURE() << root << ": slot " << slot << " index " << r.m_nIndex << " length " << r.m_nLength
                              << " class " << r.m_nClass;
                return false;
            }
        }
        return true;
    }

    StreamsMainDlg* m_dlg = nullptr;
    std::vector<std::vector<std::string>> m_boxes; // the lines of the notices shown by the local setup's OK
    std::vector<std::string> m_systemBoxes;         // the texts of unskinned message boxes
    std::string m_firstRoot;
    std::string m_otherRoot;
};

} // namespace

TEST_F(LocalSetupStreamsTest, LiveTitlesAndTheLinksLogFollowASetupChangedWhileStreaming)
{
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pVideoWnd->m_wPictureMask.load() == 0x000F; }, 30s));
    EXPECT_EQ(LogRecords(m_firstRoot, CLIENT_LOG_CONNECTION, 1), 1) << "the log-in, below the first root";
    ASSERT_NO_FATAL_FAILURE(RenameWhileDrawing());

    // The recorder's goodbye: the receive thread logs it below the root now in force.
    ASSERT_TRUE(m_sim->SendMessage(BYE48, zrsim::BuildNack(1)));
    ASSERT_TRUE(PumpUntil([&] { return LogRecords(m_otherRoot, CLIENT_LOG_CONNECTION, 4) == 1; }, 10s));
    EXPECT_EQ(LogRecords(m_firstRoot, CLIENT_LOG_CONNECTION, 4), 0);
}

TEST_F(LocalSetupStreamsTest, TheLinksRecordsLandWholeWhileTheRootChangesUnderThem)
{
    m_config.encodeVideo = false;
    // The other root keeps a client log of its own, so the switches carry none over: each record lands once.
    WriteFile(m_otherRoot + "/Log/zr7400.log", "");
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    // The recorder says goodbye again and again (the receive thread writes a record each time) while the
    // local setup's OK moves the root back and forth.
    constexpr int kByes = 40;
    for (int i = 0; i < kByes; ++i)
    {
        ASSERT_TRUE(m_sim->SendMessage(BYE48, zrsim::BuildNack(1)));
        const std::string& root = i % 2 == 0 ? m_otherRoot : m_firstRoot;
        CopyTextField(m_main->m_localSetup.m_szLocation, sizeof m_main->m_localSetup.m_szLocation, root.c_str());
        m_main->ApplyLocalSetup(IDOK);
    }
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_BYE, 0)) == kByes; }, 20s));
    // Both logs stay whole, and the goodbyes went below one root or the other (a writer that finds the file
    // busy with the settings record drops its own, as every writer of the log does).
    EXPECT_TRUE(LogIsWhole(m_firstRoot));
    EXPECT_TRUE(LogIsWhole(m_otherRoot));
    const int nRecords =
        LogRecords(m_firstRoot, CLIENT_LOG_CONNECTION, 4) + LogRecords(m_otherRoot, CLIENT_LOG_CONNECTION, 4);
    EXPECT_GT(nRecords, 0);
    EXPECT_LE(nRecords, kByes);
}

TEST_F(LocalSetupStreamsTest, RemotePlaybackTitlesFollowNamesChangedWhilePlaying)
{
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    ASSERT_TRUE(m_sim->WaitMediaReady());
    ASSERT_TRUE(pConn->RequestRemotePlay(0x000F, kStart + 30, 0, FALSE));
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return pConn->m_bPlayOn == 1 && m_main->m_pVideoWnd->m_nViewMode.load() == (UINT)VIEW_REMOTE_PLAY &&
                   m_main->m_pVideoWnd->m_wPictureMask.load() == 0x000F;
        },
        30s));
    ASSERT_NO_FATAL_FAILURE(RenameWhileDrawing());
    EXPECT_EQ(pConn->m_bPlayOn.load(), 1);
}

TEST_F(LocalSetupStreamsTest, LocalPlaybackTitlesAndThePlayersLogFollowASetupChangedWhilePlaying)
{
    ASSERT_TRUE(Sets().ok);
    m_main->SetStorageRoot(Sets().root.root().c_str());
    m_main->m_bDownloadDirOk = 1;
    // The local search button, a play of the set from its start.
    PlayLocalSet(m_dlg, "yard", kStart);
    ASSERT_NE(m_main->m_pLocalPlayer, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pVideoWnd->m_wPictureMask.load() == 0x000F; }, 30s));
    ASSERT_NO_FATAL_FAILURE(RenameWhileDrawing());
    // The recordings stay below the first root, and the first move of the root says so.
    const std::vector<std::vector<std::string>> told = {
        {"The pictures, recordings and bookmarks saved so far", "stay in the old storage folder:", Sets().root.root()}};
    EXPECT_EQ(m_boxes, told);
    EXPECT_TRUE(m_systemBoxes.empty());

    // Stop: the player's last record goes below the root now in force.
    Click(345);
    EXPECT_EQ(m_main->m_pLocalPlayer, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return LogRecords(m_otherRoot, CLIENT_LOG_LOCAL_PLAY, 2) == 1; }, 10s));
}
