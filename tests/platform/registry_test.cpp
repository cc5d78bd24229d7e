// The registry-shaped settings store: keys, typed values, the buffer rules, and the file behind it.
#include "afxreg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Stored names keep this spelling, but lookups ignore case, which the first test checks with other
// spellings of the same path.
const char* const kLocalSetup = "Software\\Orvane\\ZR7400\\LocalSetup";

// A file that is missing reads as an empty string, so tests that care whether it exists ask for
// that separately.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // store is told to read the file.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Points the store at a file in a fresh folder for each test, so no key or value carries over from
// one test to the next.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zr-registry-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        // The zr7400 folder does not exist yet. Unless a test makes it, the store has to create it
        // on its first write.
        m_file = m_dir / "zr7400" / "registry.dat";
        zr::SetRegistryFile(m_file.string());
    }
    void TearDown() override
    {
        // The store is pointed elsewhere before the folder goes, so it no longer refers to a file
        // that is being removed.
        zr::SetRegistryFile((m_dir / "unused.dat").string()); // never the user's own file
        fs::remove_all(m_dir);
    }

    // Opens (creating) a key below HKEY_CURRENT_USER.
    HKEY Key(const std::string& path, DWORD* disposition = nullptr)
    {
        HKEY key = nullptr;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a failure the caller goes on with whatever key holds. The caller closes the
        // key.
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, NULL, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, NULL, &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }
    void SetDword(HKEY key, const char* name, DWORD v)
    {
        // ASSERT leaves only this helper, not the test that called it. The 4 is the size of a
        // DWORD in bytes.
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
                  ERROR_SUCCESS);
    }
    bool Exists(const std::string& path)
    {
        HKEY key = nullptr;
        // Opening, unlike Key, creates nothing, so asking leaves the store unchanged. Any error at
        // all counts as "not there".
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    fs::path m_dir;
    fs::path m_file;
};

TEST_F(RegistryTest, CreateMakesTheWholePathAndOpensWithoutRegardToCase)
{
    DWORD disposition = 0;
    // Six levels are made by one call. The disposition speaks of the last one, and the checks
    // below look for those in between.
    HKEY key = Key(std::string(kLocalSetup) + "\\Opacity\\01", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    EXPECT_TRUE(Exists("Software\\Orvane"));
    EXPECT_TRUE(Exists("SOFTWARE\\orvane\\zr7400\\localsetup\\OPACITY\\01"));
    EXPECT_TRUE(Exists("Software\\Orvane\\ZR7400\\LocalSetup\\Opacity\\01\\")); // a trailing '\' is harmless

    key = Key("software\\orvane\\ZR7400\\LocalSetup\\Opacity\\01", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);

    // Starts as a non-null value, so the check below proves that a failed open clears the caller's
    // handle.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvane\\Nothing", 0, KEY_READ, &missing),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);

    // Subkeys relative to an open key.
    HKEY base = Key(kLocalSetup);
    HKEY sub = nullptr;
    // Both levels below the open key are created in one call, and the next check finds them by
    // their full path.
    ASSERT_EQ(RegCreateKeyExA(base, "CameraName\\16", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &sub, NULL),
              ERROR_SUCCESS);
    EXPECT_TRUE(Exists(std::string(kLocalSetup) + "\\CameraName\\16"));
    RegCloseKey(sub);
    RegCloseKey(base);
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndData)
{
    HKEY key = Key(std::string(kLocalSetup) + "\\DrawMode");
    SetDword(key, "DrawMode", 1);
    DWORD type = 0, value = 0, size = 4;
    // size goes in as the room in the buffer and comes out as the bytes stored, so it has to be
    // set again before each query.
    ASSERT_EQ(RegQueryValueExA(key, "drawmode", NULL, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(size, 4u);

    BYTE opacity = 180;
    ASSERT_EQ(RegSetValueExA(key, "01", 0, REG_BINARY, &opacity, 1), ERROR_SUCCESS);
    DWORD wide = 0; // read into a 4-byte buffer, low byte used
    size = 4;
    ASSERT_EQ(RegQueryValueExA(key, "01", NULL, &type, reinterpret_cast<BYTE*>(&wide), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    // The stored length is reported, not the room offered: 4 goes in and 1 comes out.
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(wide & 0xFF, 180u);

    EXPECT_EQ(RegQueryValueExA(key, "Missing", NULL, &type, reinterpret_cast<BYTE*>(&wide), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetValueExA(key, "x", 0, 7 /* not supported */, &opacity, 1), ERROR_INVALID_PARAMETER);
    // A length of 4 without data is refused. Were it accepted, the store would have to read
    // through a null pointer.
    EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_BINARY, NULL, 4), ERROR_INVALID_PARAMETER);
    // A buffer without a size pointer is refused too, since the store could not know how much
    // fits.
    EXPECT_EQ(RegQueryValueExA(key, "01", NULL, NULL, &opacity, NULL), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

// The text forms the callers write: with or without the zero, zero-filled to a fixed size, or empty.
TEST_F(RegistryTest, TextsAreKeptWithOneTerminatingZero)
{
    struct Case
    {
        const char* what;
        // A std::string carries its own length, so zeros inside it are passed on and counted:
        // "Lobby" with its zero is 6 bytes.
        std::string written; // bytes passed to RegSetValueEx
        std::string expected;
    };
    // Sizes are bytes, not characters: the é takes two bytes in UTF-8, so "Caméra 1" is 9 bytes
    // and is reported as 10 with its zero.
    const Case cases[] = {
        {"without its zero", "C:\\ZR7400", "C:\\ZR7400"},
        {"with its zero", std::string("Lobby\0", 6), "Lobby"},
        {"zero-filled to 16 bytes", std::string("admin") + std::string(11, '\0'), "admin"},
        {"empty (0 bytes)", "", ""},
        {"UTF-8", "Caméra 1", "Caméra 1"},
    };
    HKEY key = Key("Software\\Orvane\\ZR7400\\IPSetup\\ServerIP");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every round overwrites the same value, so nothing of a longer text may remain: after
        // "admin" the empty text must report a size of 1.
        ASSERT_EQ(RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.written.data()),
                                 DWORD(c.written.size())),
                  ERROR_SUCCESS);
        DWORD type = 0, size = 0;
        ASSERT_EQ(RegQueryValueExA(key, "Text", NULL, &type, NULL, &size), ERROR_SUCCESS); // size only
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(size, c.expected.size() + 1); // the zero counts
        char buf[260];
        // The buffer is filled with 'x', so the only zero that can end the text is the one the
        // store copies.
        std::memset(buf, 'x', sizeof buf);
        size = sizeof buf;
        ASSERT_EQ(RegQueryValueExA(key, "Text", NULL, NULL, reinterpret_cast<BYTE*>(buf), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(size, c.expected.size() + 1);
        EXPECT_EQ(std::string(buf), c.expected); // terminated by the store itself
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, TooSmallABufferGetsMoreDataAndTheNeededSize)
{
    HKEY key = Key(std::string(kLocalSetup) + "\\Location");
    // A text of 260 characters does not fit a 260-byte buffer: no unterminated text reaches the caller.
    std::string longText(260, 'a');
    ASSERT_EQ(RegSetValueExA(key, "Location", 0, REG_SZ, reinterpret_cast<const BYTE*>(longText.data()), 260),
              ERROR_SUCCESS);
    char buf[260];
    // Zeros beforehand let the test see that a refused read copied nothing, not even the part that
    // would fit.
    std::memset(buf, 0, sizeof buf);
    DWORD size = sizeof buf;
    EXPECT_EQ(RegQueryValueExA(key, "Location", NULL, NULL, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_MORE_DATA);
    // 260 characters and the added zero make 261, so a caller can allocate exactly this much and
    // ask again.
    EXPECT_EQ(size, 261u);
    EXPECT_EQ(buf[0], 0); // nothing copied

    // A DrawMode stored as a text of more than 4 bytes does not fit the 4-byte buffer.
    ASSERT_EQ(RegSetValueExA(key, "DrawMode", 0, REG_SZ, reinterpret_cast<const BYTE*>("RGB24"), 5),
              ERROR_SUCCESS);
    // 7 is a marker that must survive the refused read. The stored text needs 5 + 1 = 6 bytes and
    // the buffer has 4.
    DWORD mode = 7;
    size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "DrawMode", NULL, NULL, reinterpret_cast<BYTE*>(&mode), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(mode, 7u);

    // A one-byte buffer for a DWORD.
    SetDword(key, "Number", 0x01020304);
    BYTE one = 0;
    size = 1;
    EXPECT_EQ(RegQueryValueExA(key, "Number", NULL, NULL, &one, &size), ERROR_MORE_DATA);
    // The full 4 bytes are reported for a number as well; it is not cut to its low byte to fit.
    EXPECT_EQ(size, 4u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, AccessRightsDeletionAndStaleHandles)
{
    HKEY writer = Key(std::string(kLocalSetup) + "\\Watermark");
    SetDword(writer, "Watermark", 1);
    HKEY reader = nullptr;
    // A second handle to the same key, opened for reading only. The right belongs to the handle,
    // so the writer can still change the key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kLocalSetup) + "\\Watermark").c_str(), 0,
                            KEY_READ, &reader),
              ERROR_SUCCESS);
    DWORD v = 0;
    EXPECT_EQ(RegSetValueExA(reader, "Watermark", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_ACCESS_DENIED);

    // Deleting finds the value whatever its case. The second attempt, with the original spelling,
    // shows that it is really gone.
    EXPECT_EQ(RegDeleteValueA(writer, "WATERMARK"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(writer, "Watermark"), ERROR_FILE_NOT_FOUND);

    HKEY base = Key(kLocalSetup);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Orvane"), ERROR_ACCESS_DENIED); // has subkeys
    // The key is deleted although writer and reader are still open on it. That is allowed, and it
    // makes both handles stale.
    EXPECT_EQ(RegDeleteKeyA(base, "watermark"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(base, "Watermark"), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(Exists(std::string(kLocalSetup) + "\\Watermark"));
    // Handles to the deleted key stay refused, even when a key of that name comes back.
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExA(reader, "Watermark", NULL, NULL, reinterpret_cast<BYTE*>(&v), &size),
              ERROR_KEY_DELETED);
    // Creates a new key under the old name and closes it at once. The old handles must stay tied
    // to the deleted key and not pick up this one by its name.
    RegCloseKey(Key(std::string(kLocalSetup) + "\\Watermark"));
    EXPECT_EQ(RegSetValueExA(writer, "Watermark", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_KEY_DELETED);

    // A stale handle still has to be closed, and that succeeds once. From then on its value is an
    // invalid handle, a different error from that of a deleted key.
    EXPECT_EQ(RegCloseKey(writer), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(writer), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(writer, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_INVALID_HANDLE);
    RegCloseKey(reader);
    RegCloseKey(base);
}

TEST_F(RegistryTest, KeysAndValuesSurviveAReload)
{
    HKEY key = Key(std::string(kLocalSetup) + "\\CameraName\\03");
    // The 4 leaves out the terminating zero, so the reload also has to bring back the one the
    // store adds.
    ASSERT_EQ(RegSetValueExA(key, "03", 0, REG_SZ, reinterpret_cast<const BYTE*>("Gate"), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    RegCloseKey(Key(std::string(kLocalSetup) + "\\HourSystem")); // an empty key is kept too
    key = Key(std::string(kLocalSetup) + "\\DateFormat");
    SetDword(key, "DateFormat", 2);
    RegCloseKey(key);

    zr::SetRegistryFile(m_file.string()); // forget memory, read the file again
    EXPECT_TRUE(Exists(std::string(kLocalSetup) + "\\HourSystem"));
    // Key would create the path if it had been lost, so this line alone proves nothing. The query
    // for the value below is the real test of the reload.
    key = Key(std::string(kLocalSetup) + "\\CameraName\\03");
    char name[260] = {};
    DWORD size = sizeof name;
    ASSERT_EQ(RegQueryValueExA(key, "03", NULL, NULL, reinterpret_cast<BYTE*>(name), &size), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Gate");
    RegCloseKey(key);
    key = Key(std::string(kLocalSetup) + "\\DateFormat");
    DWORD v = 0;
    size = 4;
    ASSERT_EQ(RegQueryValueExA(key, "DateFormat", NULL, NULL, reinterpret_cast<BYTE*>(&v), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(v, 2u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, WritesReplaceTheFileWhole)
{
    HKEY key = Key(std::string(kLocalSetup) + "\\SaveFormat");
    // The key stays open while the file is examined, so a write has to reach the disk at once and
    // not wait for the key to be closed.
    SetDword(key, "SaveFormat", 1);
    // Only the store is left in its folder: no temporary file.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_file.parent_path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"registry.dat"});
    const std::string before = ReadAll(m_file);

    // A write that cannot complete (its temporary file cannot be made) fails, leaves the file as it was,
    // and leaves the value as it was.
    fs::path temp = m_file.string() + ".tmp-" + std::to_string(getpid());
    // A folder under the very name of the temporary file, process number included, keeps the store
    // from creating it, without any change of permissions.
    fs::create_directory(temp);
    DWORD two = 2;
    EXPECT_EQ(RegSetValueExA(key, "SaveFormat", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
              ERROR_CANTWRITE);
    EXPECT_EQ(ReadAll(m_file), before);
    DWORD v = 0, size = 4;
    // Memory must agree with the file: a store that changed the value first and then failed to
    // save would return 2 here.
    ASSERT_EQ(RegQueryValueExA(key, "SaveFormat", NULL, NULL, reinterpret_cast<BYTE*>(&v), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(v, 1u);
    // The obstacle has to go, or the changed write at the end of the test would fail as well.
    fs::remove(temp);

    // Writing the same value again does not touch the file.
    auto inode = [&]
    {
        struct stat st
        {
        };
        stat(m_file.c_str(), &st);
        return st.st_ino;
    };
    const auto before2 = inode();
    SetDword(key, "SaveFormat", 1);
    EXPECT_EQ(inode(), before2); // a replacement would bring a new inode
    SetDword(key, "SaveFormat", 3);
    // A new file written while the old one still exists cannot have the same inode, so a changed
    // number means that it was replaced and not rewritten in place.
    EXPECT_NE(inode(), before2);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DamagedFilesAreKeptAsideAndTheKeysStartEmpty)
{
    // A good image to damage in several ways.
    HKEY key = Key(std::string(kLocalSetup) + "\\MaxAlarm");
    SetDword(key, "MaxAlarm", 1);
    RegCloseKey(key);
    const std::string good = ReadAll(m_file);
    // Makes sure that there is enough to damage: 7 bytes can be cut off and the middle byte lies
    // well inside the data.
    ASSERT_GT(good.size(), 20u);

    std::string flipped = good;
    // Turns over a single bit in the middle. The length and both ends stay right, so only a check
    // of the contents can find it.
    flipped[good.size() / 2] ^= 0x40;
    const std::pair<const char*, std::string> damaged[] = {
        {"foreign text", "[Software]\nDrawMode=1\n"},
        {"cut short", good.substr(0, good.size() - 7)},
        {"one byte changed", flipped},
        {"trailing bytes", good + "xyz"},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : damaged)
    {
        SCOPED_TRACE(what);
        // Empties the folder first, so a file set aside in an earlier round is not counted among
        // this round's.
        for (const auto& e : fs::directory_iterator(m_file.parent_path()))
            fs::remove(e.path());
        WriteAll(m_file, bytes);
        // Reads the damaged bytes just written. Without it the store would go on with the keys it
        // holds in memory.
        zr::SetRegistryFile(m_file.string());
        EXPECT_FALSE(Exists(kLocalSetup)); // empty keys

        std::vector<fs::path> aside;
        // A match at position 0 means that the name starts with this text. What follows it is left
        // open.
        for (const auto& e : fs::directory_iterator(m_file.parent_path()))
            if (e.path().filename().string().rfind("registry.dat.corrupt-", 0) == 0)
                aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadAll(aside[0]), bytes); // kept, not destroyed
        // The damaged file was moved and not copied, so the next write starts a new file.
        EXPECT_FALSE(fs::exists(m_file));

        // The store works again from empty.
        key = Key(std::string(kLocalSetup) + "\\MaxAlarm");
        SetDword(key, "MaxAlarm", 0);
        RegCloseKey(key);
        // Reading the file once more shows that the recovered store saved a sound image, not just
        // that it works in memory.
        zr::SetRegistryFile(m_file.string());
        EXPECT_TRUE(Exists(std::string(kLocalSetup) + "\\MaxAlarm"));
    }
}

TEST_F(RegistryTest, SeveralThreadsWriteAtOnce)
{
    std::vector<std::thread> threads;
    // The threads share the parent key and race to create it, while each has ten subkeys of its
    // own. Any key missing after the reload was lost between threads.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [this, t]
            {
                for (int i = 0; i < 10; ++i)
                {
                    char path[128];
                    // The numbers run from 01 to 40 without overlap: thread 2 in round 5 makes key
                    // "26" and stores the byte 25.
                    std::snprintf(path, sizeof path, "%s\\Deinterlace\\%02d", kLocalSetup, t * 10 + i + 1);
                    HKEY key = Key(path);
                    BYTE b = BYTE(t * 10 + i);
                    // The value is named after its key: the last two characters of the path,
                    // always two digits because of %02d.
                    EXPECT_EQ(RegSetValueExA(key, path + std::strlen(path) - 2, 0, REG_BINARY, &b, 1),
                              ERROR_SUCCESS);
                    RegCloseKey(key);
                }
            });
    // All the threads must be done before the reload, which replaces what the store holds in
    // memory.
    for (auto& t : threads)
        t.join();
    zr::SetRegistryFile(m_file.string());
    for (int n = 1; n <= 40; ++n)
    {
        char path[128], name[8];
        std::snprintf(path, sizeof path, "%s\\Deinterlace\\%02d", kLocalSetup, n);
        std::snprintf(name, sizeof name, "%02d", n);
        HKEY key = Key(path);
        // 255 is not among the stored bytes, which run from 0 to 39, so a read that left b
        // untouched cannot pass.
        BYTE b = 0xFF;
        DWORD size = 1;
        EXPECT_EQ(RegQueryValueExA(key, name, NULL, NULL, &b, &size), ERROR_SUCCESS);
        EXPECT_EQ(b, BYTE(n - 1));
        RegCloseKey(key);
    }
}

} // namespace
