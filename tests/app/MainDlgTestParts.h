// What the main window's tests share: the built program's files in the test folder, the main dialog with its
// notices recorded instead of shown, a connection made as the Connect button makes it, a screen saver service
// that grants everything. RealMainWindow.h builds its fixture from them.
#pragma once

#include "AppTestFolder.h"

#include "DvrConnection.h"
#include "SkinMsgBox.h"
#include "afxsystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zr
{
// The platform's test seams of the dialog templates and of the message box (platform/src/wndinternal.h).
void SetDialogTemplateFolder(const std::string& folder);
using MessageBoxHookFn = std::function<void(HWND hBox, const char* text, const char* caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHookFn fn);
} // namespace zr

// The built program's dialog templates in use (read from the build folder ZR_BIN_DIR) and, with bModule, its
// skin module copied beside the program of the test folder at root. *pBin: the build folder.
inline void UseBuiltProgramFiles(const std::string& root, std::string* pBin = nullptr, bool bModule = true)
{
    const char* pszBin = std::getenv("ZR_BIN_DIR");
    ASSERT_NE(pszBin, nullptr);
    const std::string bin = pszBin;
    zr::SetDialogTemplateFolder(bin + "/dialogs");
    if (bModule)
        std::filesystem::copy_file(bin + "/MrecRes.res", root + "/program/MrecRes.res");
    if (pBin != nullptr)
        *pBin = bin;
}

// The main dialog (Base: CMainDlg or a kind of it) with its notices recorded instead of shown while
// bRecordNotices is set (a shown notice box waits for a click).
template <class Base> class NoticeRecordingDlg : public Base
{
public:
    std::vector<LPARAM> notices;
    bool bRecordNotices = true;

    int CountNotices(LPARAM lParam) const { return (int)std::count(notices.begin(), notices.end(), lParam); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SHOW_NOTICE && bRecordNotices)
        {
            notices.push_back(lParam);
            return 0;
        }
        return Base::WindowProc(message, wParam, lParam);
    }
};

// The main dialog with its notices and the connect dialog's request recorded.
using RecordingMainDlg = NoticeRecordingDlg<CountingMainDlg>;

// The main dialog with its notices recorded and a test step run from inside a modal loop: whileOpen runs when
// nWhileOpenMessage comes (posted before the loop starts, it is served by that loop).
template <UINT nWhileOpenMessage> class ModalStepMainDlg : public RecordingMainDlg
{
public:
    std::function<void()> whileOpen;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == nWhileOpenMessage && whileOpen)
        {
            whileOpen();
            return 0;
        }
        return RecordingMainDlg::WindowProc(message, wParam, lParam);
    }
};

// The main dialog (Base: a kind of CMainDlg) whose notice boxes are answered with OK once nAnswerMessage has
// been posted: the message, served by a box's modal loop, keeps the box's lines, runs whileBox while the box is
// open, closes it and waits for the next box. Served while no box is open, it does nothing.
template <class Base, UINT nAnswerMessage> class BoxAnsweringDlg : public Base
{
public:
    std::vector<std::vector<std::string>> boxes; // the lines of each box answered
    std::function<void()> whileBox;

    void AnswerBoxes() { this->PostMessage(nAnswerMessage, 0, 0); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != nAnswerMessage)
            return Base::WindowProc(message, wParam, lParam);
        CSkinMsgBox* pBox = this->m_pNoticeDlg;
        if (pBox != nullptr && pBox->GetSafeHwnd() != nullptr)
        {
            std::vector<std::string> lines;
            for (int i = 0; i < pBox->m_nLines && i < 3; ++i)
                lines.emplace_back(pBox->m_szLine[i]);
            boxes.push_back(lines);
            if (whileBox)
                whileBox();
            pBox->EndDialog(IDOK);
            AnswerBoxes();
        }
        return 0;
    }
};

// A connection as the Connect button makes it, to the simulator at nPort on this machine as pszUser: the main
// dialog its window and owner and, with bLiveSink, its live sink the connection's media sink. Not started.
inline CDvrConnection* NewTestConnection(CMainDlg* pMain, WORD nPort, const std::string& user,
                                         const std::string& password, bool bLiveSink = true)
{
    auto* pConn = new CDvrConnection(pMain, pMain);
    if (bLiveSink)
        pConn->m_pMediaSink = &pMain->m_liveSink;
    pMain->m_pConnection = pConn;
    std::snprintf(pConn->m_szHost, sizeof pConn->m_szHost, "%s", "127.0.0.1");
    pConn->m_nPort = nPort;
    std::snprintf(pConn->m_szUserID, sizeof pConn->m_szUserID, "%s", user.c_str());
    std::snprintf(pConn->m_szPassword, sizeof pConn->m_szPassword, "%s", password.c_str());
    return pConn;
}

// A screen saver service that grants every inhibition and forgets it.
class NoScreenSaver : public zr::ScreenSaverService
{
public:
    bool Inhibit(DWORD* pdwCookie) override
    {
        *pdwCookie = 1;
        return true;
    }
    void Release(DWORD) override {}
};
