// The firmware upgrade dialog against the recorder simulator: the rows the folder scan offers, every chosen
// component arriving at the recorder byte for byte, refusals and failures ending their row with its text
// while the run goes on, a file changed since the scan never completed, and the success notice of Close.
#include "FwImages.h"
#include "FwUpgradeDlg.h"
#include "RecorderPeer.h"

#include "afxres.h"

namespace zr
{
void SetDialogTemplateFolder(const std::string& folder);
}

using namespace recpeer;
using namespace fwimg;

namespace
{

// The dialog as the main window runs it: its window registered on the link while it exists.
class LinkedFwDlg : public CFwUpgradeDlg
{
public:
    LinkedFwDlg(CAppState* pMain, CDvrConnection* pConn)
        : CFwUpgradeDlg(pMain, pConn->m_hSocket, 255, &pConn->m_hello), m_pConn(pConn)
    {
        m_dwStopWaitMs = 5;
    }

    // The recorder's acceptances this dialog has handled.
    int m_nAcks = 0;

protected:
    void RegisterLinkWindow(HWND hWnd) override { m_pConn->SetLinkWindow(CDvrConnection::LINK_WND_FIRMWARE, hWnd); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT r = CFwUpgradeDlg::WindowProc(message, wParam, lParam);
        if (message == WM_FW_UPDATE_ACK)
            ++m_nAcks;
        return r;
    }

private:
    CDvrConnection* m_pConn;
};

class FwUpgradeTest : public PeerTest
{
protected:
    ScratchFolder root;
    std::unique_ptr<LinkedFwDlg> dlg;

    void SetUp() override
    {
        PeerTest::SetUp();
        config.hello.firmware.clear();
        for (const std::string& name : ComponentNames())
            config.hello.firmware.push_back({name, kInstalled});
        std::filesystem::create_directory(root.path() + "Upgrade");
        wnd.m_strLocation = root.path().substr(0, root.path().size() - 1).c_str();
        wnd.m_bUpgradeDirOk = 1;
        zr::SetDialogTemplateFolder(zrtest::DialogTemplateFolder());
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        wnd.m_hResDll = zr::LoadResourceModuleFromPath((std::string(pszBin ? pszBin : ".") + "/MrecRes.res").c_str());
        ASSERT_NE(wnd.m_hResDll, nullptr);
    }

    void TearDown() override
    {
        if (dlg && dlg->m_hWnd)
            dlg->DestroyWindow();
        dlg.reset();
        PeerTest::TearDown();
        zr::SetDialogTemplateFolder("");
    }

    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        return root.Write("Upgrade/" + name, bytes);
    }

    // Logs in, scans the folder and shows the dialog; the scan's count.
    int Open()
    {
        StartLoggedIn();
        dlg = std::make_unique<LinkedFwDlg>(&wnd, conn);
        const int nFound = dlg->ScanUpgradeFolder();
        EXPECT_TRUE(dlg->Create(IDD_FW_UPGRADE, &wnd));
        dlg->ShowWindow(SW_SHOW);
        return nFound;
    }

    void Click(int id)
    {
        HWND hCtl = ::GetDlgItem(dlg->m_hWnd, id);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hCtl));
    }

    static bool Shown(CWnd& w) { return ::IsWindowVisible(w.m_hWnd) != FALSE; }
    static bool Enabled(CWnd& w) { return ::IsWindowEnabled(w.m_hWnd) != FALSE; }
    static bool Checked(CSkinCheckButton& b) { return b.GetCheck() == BST_CHECKED; }
    std::string Status(int row)
    {
        CString s;
        dlg->m_lblStatus[row].GetWindowText(s);
        return std::string(s);
    }
    std::string Text(UINT id)
    {
        CString s;
        wnd.LoadResString(s, id);
        return std::string(s);
    }
    // The run is back to idle: Start shown and disabled, Stop hidden, Close enabled.
    bool Idle() { return Shown(dlg->m_btnStart) && !Shown(dlg->m_btnStop); }
};

} // namespace

TEST_F(FwUpgradeTest, EachChosenComponentArrivesByteIdentical)
{
    const std::vector<uint8_t> boot = BootImage(0, "Boot_R12345", "(Mar 15 2010 - 14:23:05)", 9000, 7);
    const std::vector<uint8_t> app = HeaderImage("APP", kInstalled + 300, 20000, 8);
    const std::vector<uint8_t> front = TrailerImage("FRONT", kInstalled + 30, 16000 - 64, 9);
    const std::vector<uint8_t> web = HeaderImage("WEB", kInstalled + 40, 8001 - 64, 10);
    std::vector<uint8_t> logo = HeaderImage("LOGO", kInstalled + 50, 500, 11);
    logo[40] ^= 1; // damaged: its header's CRC no longer holds
    Put("boot.bin", boot);
    Put("app_new.img", app);
    Put("app_old.img", HeaderImage("APP", kInstalled + 200, 300, 12));
    Put("front.bin", front);
    Put("web.img", web);
    Put("logo.img", logo);
    Put("notes.txt", std::vector<uint8_t>(100, 'n'));
    ASSERT_EQ(Open(), 4);

    // Six rows (the recorder's generation 2): boot, APP, FRONT, ROOTFS, WEB, LOGO.
    const bool expectChecked[6] = {true, true, true, false, true, false};
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(Checked(dlg->m_chkRow[k]), expectChecked[k]);
        EXPECT_EQ(Enabled(dlg->m_chkRow[k]), expectChecked[k]);
        EXPECT_TRUE(Shown(dlg->m_chkRow[k]));
    }
    EXPECT_TRUE(Shown(dlg->m_btnStart));
    EXPECT_TRUE(Enabled(dlg->m_btnStart));
    EXPECT_FALSE(Shown(dlg->m_btnStop));

    Click(910);
    ASSERT_TRUE(PumpUntil([&] { return dlg->m_nSucceeded == 4 && Idle(); }, 60s));
    const zrsim::FirmwareReceived got = sim->Firmware();
    ASSERT_EQ(got.uploads.size(), 4u);
    const int types[4] = {0, 3, 4, 5};
    const std::vector<uint8_t>* files[4] = {&boot, &app, &front, &web};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const zrsim::FirmwareUpload& up = got.uploads[i];
        EXPECT_EQ(up.type, types[i]);
        EXPECT_EQ(up.request.size(), 56u);
        EXPECT_TRUE(up.complete);
        EXPECT_EQ(up.result, "done");
        EXPECT_EQ(up.image, *files[i]);
        ASSERT_TRUE(got.images.count(types[i]));
        EXPECT_EQ(got.images.at(types[i]), *files[i]);
        for (size_t n : up.packetSizes)
            EXPECT_LE(n, 8000u);
    }
    EXPECT_EQ(got.uploads[1].name, "APP");
    EXPECT_EQ(got.uploads[1].time, kInstalled + 300);
    EXPECT_EQ(got.uploads[0].time, 1268662985u);
    EXPECT_EQ(got.uploads[3].packetSizes, (std::vector<size_t>{8000, 1}));
    EXPECT_EQ(got.images.count(6), 0u); // the damaged image is never requested
    EXPECT_EQ(got.strayPackets, 0u);
    EXPECT_EQ(got.oversizePackets, 0u);
    for (int row : {0, 1, 2, 4})
    {
        EXPECT_EQ(Status(row), Text(5194)) << row;
        EXPECT_EQ(dlg->m_progRow[row].GetPos(), 100) << row;
    }
    EXPECT_FALSE(Enabled(dlg->m_btnStart));
    EXPECT_TRUE(Enabled(dlg->m_btnClose));

    // Close after a success: the notice that offers the restart, sent by the dialog.
    Click(912);
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_FW_UPGRADE, 5)) == 1; }));
    for (const Posted& p : wnd.posted)
    {
        if (p.message == WM_SHOW_NOTICE)
        {
            EXPECT_EQ(p.wParam, reinterpret_cast<WPARAM>(static_cast<CWnd*>(dlg.get())));
        }
    }
}

TEST_F(FwUpgradeTest, RefusalsAndFailuresEndTheirRowAndTheRunGoesOn)
{
    config.script.firmware.updateAnswers = {0, 17, 18, 0, 1};
    config.script.firmware.resultAnswers = {0, 3};
    const std::vector<uint8_t> boot = BootImage(0, "Boot_R12345", "(Mar 15 2010 - 14:23:05)");
    Put("1.bin", boot);
    Put("2.img", HeaderImage("APP", kInstalled + 1, 1000));
    Put("3.img", HeaderImage("FRONT", kInstalled + 1, 1000));
    Put("4.img", HeaderImage("ROOTFS", kInstalled + 1, 1000));
    Put("5.img", HeaderImage("WEB", kInstalled + 1, 1000));
    ASSERT_EQ(Open(), 5);
    Click(910);
    ASSERT_TRUE(PumpUntil([&] { return sim->Firmware().uploads.size() == 5 && Idle(); }, 60s));
    const zrsim::FirmwareReceived got = sim->Firmware();
    EXPECT_EQ(got.uploads[0].result, "done");
    EXPECT_EQ(got.uploads[3].result, "rx-fail");
    // Nothing of a refused component is sent.
    for (size_t i : {1, 2, 4})
    {
        EXPECT_NE(got.uploads[i].answer, 0) << i;
        EXPECT_TRUE(got.uploads[i].image.empty()) << i;
    }
    EXPECT_EQ(got.strayPackets, 0u);
    EXPECT_EQ(got.images.size(), 1u);
    // Rows: boot done, APP refused 17, FRONT refused 18, ROOTFS failed, WEB refused 1.
    EXPECT_EQ(Status(0), Text(5194));
    EXPECT_EQ(Status(1), Text(5191));
    EXPECT_EQ(Status(2), Text(5192));
    EXPECT_EQ(Status(3), Text(5193));
    EXPECT_EQ(Status(4), Text(5083));
    EXPECT_EQ(dlg->m_nSucceeded, 1);
    // A requested row is not offered again.
    for (int k = 0; k < 6; ++k)
        EXPECT_FALSE(Enabled(dlg->m_chkRow[k])) << k;
    EXPECT_FALSE(Enabled(dlg->m_btnStart));
}

TEST_F(FwUpgradeTest, AFileChangedSinceTheScanIsNeverCompleted)
{
    const std::vector<uint8_t> app = HeaderImage("APP", kInstalled + 1, 30000);
    Put("app.img", app);
    ASSERT_EQ(Open(), 1);
    std::vector<uint8_t> changed = app;
    changed[25000] ^= 0x40;
    Put("app.img", changed);
    Click(910);
    ASSERT_TRUE(PumpUntil([&] { return Status(1) == Text(5193) && dlg->m_nThreadID == 0; }, 30s));
    EXPECT_TRUE(Enabled(dlg->m_btnClose));
    // Three packets went out; the fourth, the flagged one, would have completed a different image.
    ASSERT_TRUE(sim->WaitForHandled(FW_DATA, 10s, 3));
    const zrsim::FirmwareReceived got = sim->Firmware();
    ASSERT_EQ(got.uploads.size(), 1u);
    EXPECT_FALSE(got.uploads[0].complete);
    EXPECT_EQ(got.uploads[0].image, std::vector<uint8_t>(app.begin(), app.begin() + 24000));
    EXPECT_TRUE(got.images.empty());
    EXPECT_TRUE(got.uploads[0].result.empty());

    // Stop: the row says so; nothing more goes to the recorder.
    const size_t before = sim->RequestsOf(FW_DATA).size();
    Click(911);
    EXPECT_EQ(Status(1), Text(5190));
    PumpFor(100ms);
    EXPECT_EQ(sim->RequestsOf(FW_DATA).size(), before);
}

TEST_F(FwUpgradeTest, StopBeforeTheRecordersAnswerHolds)
{
    Put("app.img", HeaderImage("APP", kInstalled + 1, 30000));
    ASSERT_EQ(Open(), 1);
    // Start and Stop before the recorder's acceptance has been handled.
    Click(910);
    Click(911);
    EXPECT_EQ(Status(1), Text(5190));
    EXPECT_TRUE(Enabled(dlg->m_btnClose));
    ASSERT_TRUE(PumpUntil([&] { return dlg->m_nAcks == 1; }, 10s));

    // The acceptance starts no upload: the row stays stopped and nothing of the image goes out.
    EXPECT_EQ(dlg->m_nThreadID.load(), 0u);
    EXPECT_EQ(dlg->m_nFwPhase.load(), 0);
    EXPECT_EQ(Status(1), Text(5190));
    EXPECT_TRUE(Enabled(dlg->m_btnClose));
    ASSERT_TRUE(PumpUntil([&] { return dlg->m_nThreadID == 0; }, 10s));
    ASSERT_TRUE(Sync());
    EXPECT_TRUE(sim->RequestsOf(FW_DATA).empty());
    const zrsim::FirmwareReceived got = sim->Firmware();
    ASSERT_EQ(got.uploads.size(), 1u);
    EXPECT_TRUE(got.uploads[0].image.empty());
}

TEST_F(FwUpgradeTest, FiveRowRecorderAndCloseWithoutSuccess)
{
    config.hello.productMajor = 0;
    config.hello.productMinor = 1;
    Put("rootfs.img", HeaderImage("ROOTFS", kInstalled + 1, 100));
    Put("logo.img", HeaderImage("LOGO", kInstalled + 1, 100));
    ASSERT_EQ(Open(), 1);
    EXPECT_EQ(dlg->m_bSixRows, 0);
    EXPECT_TRUE(Checked(dlg->m_chkRow[4])); // LOGO is row 4 of five
    EXPECT_FALSE(Checked(dlg->m_chkRow[5]));
    EXPECT_FALSE(Enabled(dlg->m_chkRow[5]));
    EXPECT_FALSE(Shown(dlg->m_chkRow[5]));
    EXPECT_TRUE(Shown(dlg->m_chkRow[4]));

    // Unchecking the only row disables Start; Close without a success posts no notice.
    dlg->m_chkRow[4].SetCheck(BST_UNCHECKED);
    Click(494);
    EXPECT_FALSE(Enabled(dlg->m_btnStart));
    Click(912);
    PumpFor(100ms);
    EXPECT_EQ(wnd.Count(WM_SHOW_NOTICE), 0);
    EXPECT_TRUE(sim->RequestsOf(FW_UPDATE_REQ).empty());
}
