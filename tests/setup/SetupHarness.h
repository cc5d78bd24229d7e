// What the setup tests share: the main window's state with the built resource module, an owner that keeps
// what the frame sends, a frame opened over a record (modeless, so a test can look at it between steps),
// real clicks on controls, and the byte differences between two records.
#pragma once

#include "RemoteSetupDlg.h"
#include "RemoteSetupSlots.h"
#include "SetupMenus.h"
#include "SetupPage.h"
#include "SetupRecord.h"
#include "SkinMsgBox.h"

#include "DvrConnection.h"
#include "LinkWire.h"
#include "RecorderRecords.h"
#include "mediahost.h"
#include "sim_setup_fixtures.h"
#include "sim_system.h"

#include "../platform/window_test_util.h"

#include "afxmodule.h"
#include "afxres.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace stest
{

// The owner of the frame as the main window will be: it keeps every record handed to the sender.
class CTestOwner : public CSetupOwner
{
public:
    DWORD GetReceivedRecordLength() override { return m_nReceived; }
    void SendSetupRecord(const BYTE* pRecord, DWORD nLength, DWORD dwCrc) override
    {
        m_sent.emplace_back(pRecord, pRecord + nLength);
        m_crc.push_back(dwCrc);
    }
    BOOL HasSetupRight() override { return m_bRight; }
    void GrabChannelPicture(CMotionGridView* /*pGrid*/, int nChannel) override { m_grabs.push_back(nChannel); }
    INT_PTR RunNoticeBox(CSkinMsgBox& box) override
    {
        std::string lines;
        for (int i = 0; i < box.m_nLines && i < 3; ++i)
            lines += std::string(box.m_szLine[i]) + "|";
        m_boxes.push_back(lines);
        return IDOK;
    }
    void RequestSetupInit(CRemoteSetupDlg* pFrame) override { m_initRequests.push_back(pFrame); }

    void SendTestMail(const BYTE* pMailBlock, DWORD nLength) override
    {
        m_mails.emplace_back(pMailBlock, pMailBlock + nLength);
    }

    DWORD m_nReceived = DWORD(SETUP_RECORD_SIZE);
    BOOL m_bRight = TRUE;
    std::vector<std::vector<BYTE>> m_sent;
    std::vector<DWORD> m_crc;
    std::vector<int> m_grabs;
    std::vector<std::string> m_boxes; // the lines of every message box shown, joined with "|"
    std::vector<CRemoteSetupDlg*> m_initRequests; // the frames whose Initialize was asked for
    std::vector<std::vector<BYTE>> m_mails; // every test-mail block handed over
};

inline std::string BinDir()
{
    const char* p = std::getenv("ZR_BIN_DIR");
#ifdef ZR_DEFAULT_BIN_DIR
    if (p == nullptr || *p == '\0')
        p = ZR_DEFAULT_BIN_DIR;
#endif
    return p ? p : "";
}

// The resource module and the dialog templates, once per test program.
inline HMODULE ResourceModule()
{
    static HMODULE hRes = [] {
        static std::string bin = BinDir();
        zr::SetDialogTemplateFolder(bin + "/dialogs"); // the templates as the build puts them beside the program
        zr::SetProgramFolderForTesting(bin.c_str());
        return LoadLibraryA("MrecRes.dll");
    }();
    return hRes;
}

// A byte that differs between two records.
struct ByteDiff
{
    size_t offset;
    int before;
    int after;
};

inline std::vector<ByteDiff> Diff(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    std::vector<ByteDiff> out;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            out.push_back({i, a[i], b[i]});
    return out;
}

inline std::vector<size_t> DiffOffsets(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    std::vector<size_t> out;
    for (const ByteDiff& d : Diff(a, b))
        out.push_back(d.offset);
    return out;
}

inline std::string DescribeDiff(const std::vector<BYTE>& a, const std::vector<BYTE>& b, size_t nMax = 12)
{
    std::string s;
    size_t n = 0;
    for (const ByteDiff& d : Diff(a, b))
    {
        if (n++ == nMax)
        {
            s += "...";
            break;
        }
        s += "+" + std::to_string(d.offset) + ":" + std::to_string(d.before) + "->" + std::to_string(d.after) + " ";
    }
    return s;
}

// A frame over a record, opened modeless and shown, with the main window's state and the test owner.
class FrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_main.m_hResDll = ResourceModule();
        ASSERT_NE(m_main.m_hResDll, nullptr) << "the built resource module (ZR_BIN_DIR=" << BinDir() << ")";
        m_record.assign(SETUP_RECORD_SIZE, 0);
    }
    void TearDown() override
    {
        m_frame.reset();
        m_main.m_pConnection = nullptr;
        m_conn.reset();
        wtest::PumpFor(1);
    }

public:
    // A connection object (never connected) that says what the recorder reported at log-in.
    CDvrConnection& Connect(int nChannels = 16)
    {
        m_conn = std::make_unique<CDvrConnection>(nullptr);
        m_conn->m_hello.channel_num = uint8_t(nChannels);
        m_conn->m_bHello = 1;
        m_main.m_pConnection = m_conn.get();
        return *m_conn;
    }

    // The system records the simulator's recorder sends after log-in: its languages and its PTZ and keyboard
    // protocols with their baud rates (those of the script given).
    static void TakeSimulatorSystemRecords(CDvrConnection& conn, const zrsim::SystemScript& system = {})
    {
        const std::vector<uint8_t> info = zrsim::BuildSysEtcInfo(system.languageNumbers, system.protocols);
        const std::vector<uint8_t> infoEx = zrsim::BuildSysEtcInfoEx(system.languageNames, system.protocols);
        std::memcpy(&conn.m_sysEtcInfo, info.data(), std::min(info.size(), sizeof(conn.m_sysEtcInfo)));
        std::memcpy(&conn.m_sysEtcInfoEx, infoEx.data(),
                    std::min(infoEx.size(), sizeof(conn.m_sysEtcInfoEx)));
        NumberExtendedNames(conn.m_sysEtcInfoEx, conn.m_byExNameNo);
        conn.m_bSysEtcInfoEx = 1;
    }

    // Opens the frame over bytes (network order, as received).
    void Open(const std::vector<BYTE>& bytes)
    {
        m_received = bytes;
        m_record.assign(SETUP_RECORD_SIZE, 0xEE); // what an earlier record left behind
        std::memcpy(m_record.data(), bytes.data(), std::min(bytes.size(), m_record.size()));
        m_owner.m_nReceived = DWORD(bytes.size());
        m_frame = std::make_unique<CRemoteSetupDlg>(&m_main, Rec(), BYTE(255), &m_owner);
        ASSERT_TRUE(m_frame->Create(CRemoteSetupDlg::IDD, nullptr));
        m_frame->ShowWindow(SW_SHOW);
        Pump();
    }

    void OpenFixture(uint8_t major, uint8_t minor, bool quirks = false)
    {
        zrsim::SetupFixtureSpec spec;
        spec.major = major;
        spec.minor = minor;
        spec.quirks = quirks;
        Open(zrsim::MakeSetupFixture(spec));
    }

    SetupRecord* Rec() { return reinterpret_cast<SetupRecord*>(m_record.data()); }
    CRemoteSetupDlg& Frame() { return *m_frame; }

    // The record as it is now, turned to network order (a copy; the frame's record is untouched).
    std::vector<BYTE> NetworkCopy()
    {
        std::vector<BYTE> copy = m_record;
        SetupRecordToNetworkOrder(reinterpret_cast<SetupRecord*>(copy.data()));
        copy.resize(std::min(copy.size(), m_received.size()));
        return copy;
    }

    // Serves the messages posted so far (they are served in order: a marker posted now comes after them),
    // then whatever is due within ms.
    static void Pump(int ms = 1)
    {
        struct CMarkerWnd : CWnd
        {
            int m_nSeen = 0;
            LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
            {
                if (message == WM_APP + 77)
                    ++m_nSeen;
                return CWnd::WindowProc(message, wParam, lParam);
            }
        };
        static CMarkerWnd* pMarker = []
        {
            auto* p = new CMarkerWnd;
            p->CreateEx(0, nullptr, "marker", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
            return p;
        }();
        const int nWant = pMarker->m_nSeen + 1;
        pMarker->PostMessage(WM_APP + 77);
        wtest::PumpUntil([&] { return pMarker->m_nSeen >= nWant; }, 10000);
        wtest::PumpFor(ms);
    }

    // A real click in the middle of a control (or at a point of it).
    static void Click(CWnd& wnd)
    {
        ASSERT_NE(wnd.m_hWnd, nullptr);
        CRect rc;
        wnd.GetClientRect(&rc);
        wtest::Click(wnd.m_hWnd, rc.Width() / 2, rc.Height() / 2);
        Pump();
    }
    static void ClickAt(CWnd& wnd, int x, int y)
    {
        ASSERT_NE(wnd.m_hWnd, nullptr);
        wtest::Click(wnd.m_hWnd, x, y);
        Pump();
    }
    // A click on a grid control, whose press runs a tracking loop until the release: the release comes from a
    // timer while that loop runs, as a user's would.
    static void ClickGrid(CWnd& grid, int x, int y)
    {
        ASSERT_NE(grid.m_hWnd, nullptr);
        HWND top = GetAncestor(grid.m_hWnd, GA_ROOT);
        const QPoint at = wtest::ScreenOf(grid.m_hWnd, x, y);
        bool released = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout,
                         [&]
                         {
                             if (!released)
                                 zr::RouteMouse(top, zr::MouseKind::Release, at, 1, 0);
                             released = true;
                         });
        timer.start(2);
        zr::RouteMouse(top, zr::MouseKind::Move, at, 0, 0);
        zr::RouteMouse(top, zr::MouseKind::Press, at, 1, 0);
        wtest::PumpUntil([&] { return released; }, 5000);
        timer.stop();
        zr::SetMouseButtonState(1, false);
        Pump();
    }
    static void ClickId(CWnd& parent, int nId)
    {
        CWnd* p = parent.GetDlgItem(nId);
        ASSERT_NE(p, nullptr) << "control " << nId;
        Click(*p);
    }

    void PressOK() { ClickId(Frame(), IDOK); }
    void PressCancel() { ClickId(Frame(), IDCANCEL); }

    // The tab of the frame and the menu button, as a user presses them.
    void OpenFromMenu(int nTab, int nButton)
    {
        ClickId(Frame(), CRemoteSetupDlg::ID_TAB_DISPLAY + nTab);
        CRemoteMenuDlg* pMenu = nTab == 0   ? static_cast<CRemoteMenuDlg*>(Frame().m_pDisplayMenu)
                                : nTab == 1 ? static_cast<CRemoteMenuDlg*>(Frame().m_pRecMenu)
                                : nTab == 2 ? static_cast<CRemoteMenuDlg*>(Frame().m_pSystemMenu)
                                            : static_cast<CRemoteMenuDlg*>(Frame().m_pEventMenu);
        ASSERT_NE(pMenu, nullptr);
        ClickId(*pMenu, nButton);
    }

    // What a slider reports while dragged to nPos (it posts this; the page reads the slider's position).
    static void Drag(CSetupPage& page, int nRow, int nPos)
    {
        page.Slider(nRow).SetPos(nPos);
        page.SendMessage(WM_SLIDER_DRAG, WPARAM(510 + nRow), nPos);
    }
    // Typed characters, sent to the focused control of hTop's window.
    static void Type(HWND hTop, const char* pszText)
    {
        for (const char* p = pszText; *p != '\0'; ++p)
        {
            const char text[2] = {*p, 0};
            wtest::Key(hTop, UINT(*p), text);
        }
        Pump();
    }
    static CString TextOf(CWnd& wnd)
    {
        CString s;
        wnd.GetWindowText(s);
        return s;
    }
    static bool Shown(CWnd& wnd) { return wnd.m_hWnd != nullptr && (wnd.GetStyle() & WS_VISIBLE) != 0; }

    // Picks item nIndex of the open list popup by a click on its label.
    void PickListItem(int nIndex)
    {
        ASSERT_NE(Frame().m_pListPopup, nullptr) << "no list popup";
        ClickId(*Frame().m_pListPopup, 790 + nIndex);
    }

    CMainDlgMedia m_main;
    std::unique_ptr<CDvrConnection> m_conn;
    CTestOwner m_owner;
    std::vector<BYTE> m_record;
    std::vector<BYTE> m_received;
    std::unique_ptr<CRemoteSetupDlg> m_frame;
};

} // namespace stest
