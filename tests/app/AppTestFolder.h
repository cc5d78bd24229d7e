// A private folder for one test: the program's folder, the home folder that "C:\" maps to, the settings
// store and the system copy of the branding file all point into it, so no test touches the user's files.
#pragma once

#include "MainDlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The main dialog with the connect dialog's request (WM_AUTO_LOCAL_SEARCH) counted instead of opening the
// dialog, so a test can start the real main window without a modal loop of its own.
class CountingMainDlg : public CMainDlg
{
public:
    int connectRequests = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_AUTO_LOCAL_SEARCH)
        {
            ++connectRequests;
            return 0;
        }
        return CMainDlg::WindowProc(message, wParam, lParam);
    }
};

class AppTestFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zr-app-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/program");
        std::filesystem::create_directories(m_root + "/home");
        std::filesystem::create_directories(m_root + "/etc");
        zr::SetProgramFolderForTesting((m_root + "/program").c_str());
        zr::SetHomeFolderForTesting((m_root + "/home").c_str());
        m_systemInfo = m_root + "/etc/ClientZR.bin";
        zr::SetSystemClientInfoPathForTesting(m_systemInfo.c_str());
        zr::SetRegistryFile(m_root + "/registry.dat");
        zr::SetUserLanguageIdForTesting(0x0407);
    }

    void TearDown() override
    {
        zr::SetProgramFolderForTesting(nullptr);
        zr::SetHomeFolderForTesting(nullptr);
        zr::SetSystemClientInfoPathForTesting(nullptr);
        zr::SetUserLanguageIdForTesting(0);
        zr::SetRegistryFile(m_root + "/registry-unused.dat");
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    static std::vector<unsigned char> ReadFileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    void WriteProgramInfo(const std::string& bytes) { WriteFile(m_root + "/program/ClientZR.bin", bytes); }

    std::string m_root;
    std::string m_systemInfo;
};
