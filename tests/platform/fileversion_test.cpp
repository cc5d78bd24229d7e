// A program file's version record: written into the file's own section and read back from the file, and
// damaged or foreign files that have none.
#include "afxver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// This test program's own version record.
ZR_FILE_VERSION(3, 14, 15, 92);

namespace
{
std::string SelfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FileVersionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zr-version-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::vector<char>& data)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
        return path;
    }

    std::string m_dir;
};
} // namespace

TEST_F(FileVersionTest, TheFilesOwnRecordIsReadBack)
{
    DWORD dwHandle = 7;
    const DWORD dwSize = GetFileVersionInfoSizeA(SelfPath().c_str(), &dwHandle);
    ASSERT_EQ(dwSize, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(dwHandle, 0u);
    std::vector<BYTE> block(dwSize);
    ASSERT_TRUE(GetFileVersionInfoA(SelfPath().c_str(), dwHandle, dwSize, block.data()));
    LPVOID pValue = nullptr;
    UINT nLength = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &pValue, &nLength));
    ASSERT_EQ(nLength, sizeof(VS_FIXEDFILEINFO));
    const auto* pInfo = static_cast<const VS_FIXEDFILEINFO*>(pValue);
    EXPECT_EQ(pInfo->dwFileVersionMS, (3u << 16) | 14u);
    EXPECT_EQ(pInfo->dwFileVersionLS, (15u << 16) | 92u);
    // Only the fixed record is kept.
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileVersion", &pValue, &nLength));
    // A buffer too small is refused.
    EXPECT_FALSE(GetFileVersionInfoA(SelfPath().c_str(), 0, dwSize - 1, block.data()));
}

TEST_F(FileVersionTest, FilesWithoutARecordOrDamagedOnesGiveNone)
{
    DWORD dwHandle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeA((m_dir + "/missing").c_str(), &dwHandle), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileVersionInfoSizeA(Write("text", {'h', 'e', 'l', 'l', 'o'}).c_str(), &dwHandle), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_DATA_NOT_FOUND);

    // The program's file cut short, and with its section table moved past the end: no record, no crash.
    const std::vector<char> self = ReadAll(SelfPath());
    ASSERT_GT(self.size(), 4096u);
    const std::vector<char> cut(self.begin(), self.begin() + 4096);
    EXPECT_EQ(GetFileVersionInfoSizeA(Write("cut", cut).c_str(), &dwHandle), 0u);
    std::vector<char> moved = self;
    for (int i = 0; i < 8; ++i)
        moved[0x28 + i] = char(0xFF);
    EXPECT_EQ(GetFileVersionInfoSizeA(Write("moved", moved).c_str(), &dwHandle), 0u);
    // A section count that runs past the file.
    std::vector<char> counted = self;
    counted[0x3C] = char(0xFF);
    counted[0x3D] = char(0xFF);
    EXPECT_EQ(GetFileVersionInfoSizeA(Write("counted", counted).c_str(), &dwHandle), 0u);
    // A wrong signature in the record.
    std::vector<char> unsigned_ = self;
    // The record's first 16 bytes: signature, structure version and this program's version 3.14.15.92,
    // put together word by word so that they appear nowhere else in the program's file.
    volatile DWORD words[4] = {VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, (3u << 16) | 14u, (15u << 16) | 92u};
    std::string signature;
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            signature.push_back(char((words[w] >> (8 * b)) & 0xFF));
    const auto at = std::search(unsigned_.begin(), unsigned_.end(), signature.begin(), signature.end());
    ASSERT_NE(at, unsigned_.end());
    *at = 0;
    EXPECT_EQ(GetFileVersionInfoSizeA(Write("unsigned", unsigned_).c_str(), &dwHandle), 0u);
}
