// Files, share modes, folders, searches and the mapping of Windows-shaped paths.
#include "afxfile.h"
#include "afxmodule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, just like an
// empty file.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the caller goes on.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Each test gets a fresh folder that also serves as C:\. A file can thus be named either through
// P() or by a Windows-shaped path, and both reach the same place.
class FilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zr-files-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        zr::SetHomeFolderForTesting(m_dir.c_str()); // "C:\" lies here
    }
    void TearDown() override
    {
        zr::SetHomeFolderForTesting(nullptr);
        fs::remove_all(m_dir);
    }
    std::string P(const std::string& name) const { return (m_dir / name).string(); }
    // Opens through CreateFileA with the path as given. The caller closes the handle. Without a
    // creation argument a missing file is created, so tests that expect an existing one pass
    // OPEN_EXISTING.
    HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD creation = OPEN_ALWAYS)
    {
        return CreateFileA(path.c_str(), access, share, NULL, creation, FILE_ATTRIBUTE_NORMAL, NULL);
    }

    fs::path m_dir;
};

// ---------------------------------------------------------------------------------------------------------
// Share modes

TEST_F(FilesTest, AnOpenWithoutSharingRefusesEveryOtherOpenerUntilClosed)
{
    const std::string log = P("zr7400.log");
    HANDLE first = Open(log, GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);

    // The first handle shares nothing, so even a second open that offers both read and write
    // sharing has to fail.
    const DWORD shares[] = {0, FILE_SHARE_READ, FILE_SHARE_READ | FILE_SHARE_WRITE};
    for (DWORD share : shares)
    {
        // Cleared in each round, so that the error checked below must come from this open and not
        // from the previous one.
        SetLastError(0);
        EXPECT_EQ(Open(log, GENERIC_READ, share, OPEN_EXISTING), INVALID_HANDLE_VALUE) << share;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    }

    // Another program cannot lock it either (util-linux flock asks for a shared lock without waiting).
    std::string cmd = "flock -n -s '" + log + "' true";
    EXPECT_NE(std::system(cmd.c_str()), 0);

    EXPECT_TRUE(CloseHandle(first));
    // The first close ends the handle's life, so closing it again must report failure.
    EXPECT_FALSE(CloseHandle(first));
    HANDLE again = Open(log, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

TEST_F(FilesTest, AnotherProgramsOpenIsRespected)
{
    const std::string path = P("held.log");
    WriteAll(path, "x");
    // The child writes one byte once it holds its lock, and the parent's read waits for it.
    // Without this the parent might open the file before the lock exists.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0)
    {
        // Another program reading with sharing: a shared advisory lock.
        int fd = open(path.c_str(), O_RDONLY);
        flock(fd, LOCK_SH);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        // The child keeps the descriptor, and with it the lock, until the parent kills it.
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    // An open that only reads and shares reading gets along with the child's shared lock, unlike
    // the exclusive one above.
    HANDLE reader = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    kill(child, SIGKILL);
    // The kernel drops the lock when the child's descriptor closes at its exit. Waiting for that
    // exit makes sure the exclusive open below no longer meets the lock.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST_F(FilesTest, ShareModesAllowWhatBothOpensPermit)
{
    struct Case
    {
        DWORD access1, share1, access2, share2;
        bool allowed;
    };
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    // The second open succeeds only if share1 covers access2 and share2 covers access1. In {W, SR,
    // R, SR} the first handle lets a reader in, but the second does not share writing with the
    // writer already there, so it is refused.
    const Case cases[] = {
        {R, SR, R, SR, true},       // two readers
        {R, SR, W, SR | SW, false}, // the first does not share writing
        {W, SR, R, SR | SW, true},  // reader next to a writer that shares reading
        {W, SR, R, SR, false},      // the reader does not let the writer write
        {R | W, SR | SW, R | W, SR | SW, true},
        {R, 0, R, SR | SW, false},
        {R, SR | SW, R, 0, false},
        {W, 0, R, SR, false}, // a download being written, a player trying to read
        {0, 0, R, 0, true},   // an open without access takes part in nothing
    };
    const std::string path = P("shared.bin");
    WriteAll(path, "data");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2);
        HANDLE a = Open(path, c.access1, c.share1, OPEN_EXISTING);
        ASSERT_NE(a, INVALID_HANDLE_VALUE);
        HANDLE b = Open(path, c.access2, c.share2, OPEN_EXISTING);
        EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.allowed);
        if (b != INVALID_HANDLE_VALUE)
            CloseHandle(b);
        else
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
        // Both handles must be gone before the next case, since a leftover one would take part in
        // its sharing check.
        CloseHandle(a);
    }
}

TEST_F(FilesTest, ARefusedCreateAlwaysLeavesTheFileAlone)
{
    const std::string path = P("layout.log");
    WriteAll(path, "keep me");
    HANDLE holder = Open(path, GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS empties an existing file, so the sharing check has to come before the
    // truncation. The content read back next shows that it did.
    EXPECT_EQ(Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadAll(path), "keep me");
    EXPECT_FALSE(DeleteFileA(path.c_str())); // no FILE_SHARE_DELETE
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    CloseHandle(holder);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

// ---------------------------------------------------------------------------------------------------------
// Creation, reading and writing

TEST_F(FilesTest, CreationDispositionsAndTheirErrors)
{
    const std::string path = P("f.bin");
    HANDLE h = Open(path, GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A successful creation must set the last error to NO_ERROR, because callers read it to tell a
    // new file from one that was there.
    EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "abc", 3, &n, NULL));
    CloseHandle(h);

    EXPECT_EQ(Open(path, GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);

    h = Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS); // kept as it is
    // The open succeeds, and ERROR_ALREADY_EXISTS is only the note that the file was found rather
    // than created.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileSize(h, NULL), 3u);
    CloseHandle(h);

    h = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS); // emptied
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileSize(h, NULL), 0u);
    CloseHandle(h);

    EXPECT_EQ(Open(P("missing.bin"), GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // OPEN_ALWAYS creates a missing file but not a missing folder, hence ERROR_PATH_NOT_FOUND here
    // against ERROR_FILE_NOT_FOUND above.
    EXPECT_EQ(Open(P("nofolder/x.bin"), GENERIC_READ, 0, OPEN_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Open(m_dir.string(), GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE); // a folder
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // 9 lies outside the creation dispositions, which run from 1 (CREATE_NEW) to 5
    // (TRUNCATE_EXISTING).
    EXPECT_EQ(Open(path, GENERIC_READ, 0, 9), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST_F(FilesTest, ReadWriteAndPositionAsTheRecordFilesUseThem)
{
    HANDLE h = Open(P("ring.log"), GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A record written past the end leaves zeros in the gap.
    EXPECT_EQ(SetFilePointer(h, 8 + 184, NULL, FILE_BEGIN), 192u);
    char rec[184];
    std::memset(rec, 'r', sizeof rec);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, rec, sizeof rec, &n, NULL));
    EXPECT_EQ(n, sizeof rec);
    EXPECT_EQ(GetFileSize(h, NULL), 376u);

    EXPECT_EQ(SetFilePointer(h, 0, NULL, FILE_BEGIN), 0u);
    char buf[400];
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, NULL)); // a short read at the end is success
    EXPECT_EQ(n, 376u);
    // Bytes 0 and 191 are the two ends of the gap, and 192 is the first byte of the record.
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[191], 0);
    EXPECT_EQ(buf[192], 'r');
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, NULL)); // and 0 bytes at the end
    EXPECT_EQ(n, 0u);

    // 376 - 10 = 366. The next seek would land at 366 - 1000, before the start of the file, and
    // has to fail.
    EXPECT_EQ(SetFilePointer(h, -10, NULL, FILE_END), 366u);
    EXPECT_EQ(SetFilePointer(h, -1000, NULL, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
    // The target is 1 * 2^32 + 8. The return value carries the low 32 bits, 8, and the high part
    // comes back through the pointer. Seeking alone does not make the file longer.
    LONG high = 1; // 4 GiB + 8: a position only the high part can name
    EXPECT_EQ(SetFilePointer(h, 8, &high, FILE_BEGIN), 8u);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(SetFilePointer(h, 100, NULL, FILE_BEGIN), 100u);
    // SetEndOfFile cuts at the current position, so the seek to 100 has to come first. The file
    // shrinks from 376 to 100 bytes.
    ASSERT_TRUE(SetEndOfFile(h));
    // Starts at 7 so that the 0 expected below proves the high part was written.
    DWORD sizeHigh = 7;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 100u);
    EXPECT_EQ(sizeHigh, 0u);
    EXPECT_TRUE(FlushFileBuffers(h));
    CloseHandle(h);

    h = Open(P("ring.log"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    CloseHandle(h);
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, NULL)); // closed
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, CFileOpensReadsWritesAndSeeks)
{
    const std::string path = P("c.bin");
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(),
                       CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive | CFile::typeBinary));
    CFile other;
    EXPECT_FALSE(other.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);

    EXPECT_TRUE(f.Write("hello world", 11));
    EXPECT_EQ(f.GetPosition(), 11u);
    EXPECT_EQ(f.GetLength(), 11u);
    f.SeekToBegin();
    // Zeroed because Read adds no terminator, and EXPECT_STREQ needs one after the 11 bytes.
    char buf[32] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 11u);
    EXPECT_STREQ(buf, "hello world");
    // 11 - 5 = 6, where "world" begins. Reading it moves the position back to 11, so the next seek
    // by -100 would be negative and returns -1 as ULONGLONG.
    EXPECT_EQ(f.Seek(-5, CFile::end), 6u);
    EXPECT_EQ(f.Read(buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(f.Seek(-100, CFile::current), ULONGLONG(-1));
    EXPECT_TRUE(f.SetLength(5));
    EXPECT_EQ(f.GetLength(), 5u);
    EXPECT_EQ(f.SeekToEnd(), 5u);
    f.Close();

    // modeNoTruncate keeps what is there; shareDenyWrite lets readers in.
    ASSERT_TRUE(f.Open(path.c_str(),
                       CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::shareDenyWrite));
    // Still the 5 bytes left by SetLength: with modeNoTruncate, modeCreate opens an existing file
    // without emptying it.
    EXPECT_EQ(f.GetLength(), 5u);
    EXPECT_TRUE(other.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
    other.Close();
    f.Close();
    // Without modeCreate a missing file is an error and is not created.
    EXPECT_FALSE(f.Open(P("none.bin").c_str(), CFile::modeRead));
}

// ---------------------------------------------------------------------------------------------------------
// Paths

TEST(PathMapping, WindowsShapedPathsBecomeLinuxPaths)
{
    zr::SetHomeFolderForTesting("/home/tester");
    // Drive C: in either case stands for the home folder, and backslashes become slashes. A
    // trailing slash survives, except on the bare root, which gives the home folder itself. One
    // file name under system32 goes to /etc/zr7400 whatever its case, while its neighbours map as
    // usual. An empty result means the path names no place.
    const std::pair<const char*, std::string> cases[] = {
        {"Log\\zr7400.log", "Log/zr7400.log"},
        {"C:\\ZR7400", "/home/tester/ZR7400"},
        {"c:\\ZR7400\\Log\\zr7400.log", "/home/tester/ZR7400/Log/zr7400.log"},
        {"C:\\ZR7400\\Download\\", "/home/tester/ZR7400/Download/"},
        {"C:\\", "/home/tester"},
        {"C:", "/home/tester"},
        {"c:\\windows\\system32\\ClientZR.bin", "/etc/zr7400/ClientZR.bin"},
        {"C:\\WINDOWS\\System32\\clientzr.BIN", "/etc/zr7400/ClientZR.bin"},
        {"c:\\windows\\system32\\other.bin", "/home/tester/windows/system32/other.bin"},
        {"D:\\Video", ""},                                    // no such drive
        {"\\Log\\zr7400.log", "/home/tester/Log/zr7400.log"}, // an empty root before "\\Log\\"
        {"\\\\server\\share\\a", ""},
        {"/home/tester/ZR7400/Saved/a.jpg", "/home/tester/ZR7400/Saved/a.jpg"},
        {"", ""},
    };
    for (const auto& [windows, linux] : cases)
        EXPECT_EQ(MapWindowsPath(windows), linux) << windows;
    EXPECT_EQ(MapWindowsPath(NULL), "");
    // This test has no fixture to restore the home folder, so it does so itself.
    zr::SetHomeFolderForTesting(nullptr);
}

TEST_F(FilesTest, FileFunctionsTakeWindowsShapedPaths)
{
    EXPECT_EQ(SHCreateDirectoryExA(NULL, "C:\\ZR7400\\Log", NULL), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_directory(m_dir / "ZR7400" / "Log"));
    // This function returns its error code directly, so no GetLastError is needed here.
    EXPECT_EQ(SHCreateDirectoryExA(NULL, "C:\\ZR7400\\Log", NULL), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileAttributesA("C:\\ZR7400\\Log"), FILE_ATTRIBUTE_DIRECTORY);

    HANDLE h = CreateFileA("C:\\ZR7400\\Log\\zr7400.log", GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_ALWAYS,
                           0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(h, "12345678", 8, &n, NULL);
    CloseHandle(h);
    EXPECT_EQ(ReadAll(m_dir / "ZR7400" / "Log" / "zr7400.log"), "12345678");
    EXPECT_EQ(GetFileAttributesA("C:\\ZR7400\\Log\\zr7400.log"), FILE_ATTRIBUTE_NORMAL);

    // TRUE means fail if the target exists: the first copy creates copy.log and the identical
    // second call is refused.
    EXPECT_TRUE(CopyFileA("C:\\ZR7400\\Log\\zr7400.log", "C:\\ZR7400\\copy.log", TRUE));
    EXPECT_FALSE(CopyFileA("C:\\ZR7400\\Log\\zr7400.log", "C:\\ZR7400\\copy.log", TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
    // MoveFileA does not replace an existing target either, but it reports ERROR_ALREADY_EXISTS
    // where CopyFileA gives ERROR_FILE_EXISTS.
    EXPECT_FALSE(MoveFileA("C:\\ZR7400\\copy.log", "C:\\ZR7400\\Log\\zr7400.log"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileA("C:\\ZR7400\\copy.log", "C:\\ZR7400\\moved.log"));
    EXPECT_EQ(ReadAll(m_dir / "ZR7400" / "moved.log"), "12345678");
    EXPECT_EQ(GetFileAttributesA("C:\\ZR7400\\copy.log"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("C:\\ZR7400\\nofolder\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);

    EXPECT_FALSE(RemoveDirectoryA("C:\\ZR7400\\Log"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(DeleteFileA("C:\\ZR7400\\Log")); // a folder
    // The file has to go first, as RemoveDirectoryA only takes an empty folder.
    EXPECT_TRUE(DeleteFileA("C:\\ZR7400\\Log\\zr7400.log"));
    EXPECT_TRUE(RemoveDirectoryA("C:\\ZR7400\\Log"));
    // Drive D: maps to an empty path, and the open reports that as a missing path even with
    // OPEN_ALWAYS.
    EXPECT_EQ(CreateFileA("D:\\x.bin", GENERIC_READ, 0, NULL, OPEN_ALWAYS, 0, NULL), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, FolderCreationReportsWhatIsInTheWay)
{
    WriteAll(P("file"), "x");
    // The error depends on where the obstacle lies: a file at the very end of the path gives
    // ERROR_FILE_EXISTS, a file in the middle of it ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(SHCreateDirectoryExA(NULL, P("file").c_str(), NULL), ERROR_FILE_EXISTS);
    EXPECT_EQ(SHCreateDirectoryExA(NULL, P("file/below").c_str(), NULL), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(SHCreateDirectoryExA(NULL, "relative\\folder", NULL), ERROR_BAD_PATHNAME);
    // All three levels are created in one call, and the trailing slash does no harm.
    EXPECT_EQ(SHCreateDirectoryExA(NULL, P("a/b/c/").c_str(), NULL), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_directory(m_dir / "a" / "b" / "c"));

    // CreateDirectoryA makes only the last level, so y cannot be created while x is missing.
    EXPECT_FALSE(CreateDirectoryA(P("x/y").c_str(), NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(CreateDirectoryA(P("x").c_str(), NULL));
    EXPECT_FALSE(CreateDirectoryA(P("x").c_str(), NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
}

TEST_F(FilesTest, FindFirstFileMatchesWildcardsWithoutRegardToCase)
{
    fs::create_directories(m_dir / "ZR7400" / "Upgrade" / "sub");
    const fs::path up = m_dir / "ZR7400" / "Upgrade";
    WriteAll(up / "a.bin", "12345");
    WriteAll(up / "B.BIN", "1");
    WriteAll(up / "c.txt", "");
    WriteAll(up / "noext", "");

    // Collects the names a pattern finds, in the order they are delivered. No match gives an empty
    // list.
    auto find = [](const std::string& pattern)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATA fd;
        HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        // FindFirstFileA has already filled fd with the first match, so the name is taken before
        // the first FindNextFileA.
        do
            names.push_back(fd.cFileName);
        while (FindNextFileA(h, &fd));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(h));
        return names;
    };
    using V = std::vector<std::string>;
    // The lists are compared in order, so the search must deliver "." and ".." first and then sort
    // without regard to case, with B.BIN between a.bin and c.txt.
    const V all{".", "..", "a.bin", "B.BIN", "c.txt", "noext", "sub"};
    EXPECT_EQ(find("C:\\ZR7400\\Upgrade\\*"), all);
    // As on Windows, "*.*" also matches names without a dot, such as noext and sub.
    EXPECT_EQ(find("C:\\ZR7400\\Upgrade\\*.*"), all);
    EXPECT_EQ(find("C:\\ZR7400\\Upgrade\\*.bin"), (V{"a.bin", "B.BIN"}));
    EXPECT_EQ(find("C:\\ZR7400\\Upgrade\\?.TXT"), V{"c.txt"});
    EXPECT_EQ(find("C:\\ZR7400\\Upgrade\\n*t"), V{"noext"});
    EXPECT_EQ(find(up.string() + "/a.bin"), V{"a.bin"});

    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFileA((up.string() + "/*.bin").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.nFileSizeLow, 5u);
    EXPECT_EQ(fd.nFileSizeHigh, 0u);
    EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    // A FILETIME counts 100 ns steps since 1601, so a present-day time is far beyond 32 bits and
    // its high half cannot be 0.
    EXPECT_NE(fd.ftLastWriteTime.dwHighDateTime, 0u);
    FindClose(h);
    h = FindFirstFileA((up.string() + "/s*").c_str(), &fd);
    EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    FindClose(h);

    // An existing folder without a match gives ERROR_FILE_NOT_FOUND, and a missing folder
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(FindFirstFileA("C:\\ZR7400\\Upgrade\\x*", &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("C:\\ZR7400\\Nothing\\*", &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST(ProgramPaths, ModuleCurrentAndTemporaryFolders)
{
    char exe[4096] = {};
    // readlink adds no terminator. The zeroed array and the one byte held back supply it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    char buf[MAX_PATH * 4];
    DWORD len = GetModuleFileNameA(NULL, buf, sizeof buf);
    EXPECT_STREQ(buf, exe);
    EXPECT_EQ(len, DWORD(n));
    EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(NULL), buf, sizeof buf), len);
    // Five bytes hold four characters and the terminator. When the path is cut, the return value
    // is the buffer size, 5, and not the length of the text.
    char small[5];
    EXPECT_EQ(GetModuleFileNameA(NULL, small, sizeof small), 5u); // cut, terminated
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::strlen(small), 4u);

    // With no buffer the result is the size needed, counting the terminator, while a successful
    // call returns the length without it. For "/tmp" that would be 5 and then 4.
    DWORD need = GetCurrentDirectoryA(0, NULL);
    std::string cwd = fs::current_path().string();
    EXPECT_EQ(need, cwd.size() + 1);
    std::vector<char> cur(need);
    EXPECT_EQ(GetCurrentDirectoryA(need, cur.data()), cwd.size());
    EXPECT_EQ(std::string(cur.data()), cwd);
    EXPECT_EQ(GetCurrentDirectoryA(need - 1, cur.data()), need); // too small: the size needed

    char tmp[MAX_PATH];
    DWORD tl = GetTempPathA(sizeof tmp, tmp);
    ASSERT_GT(tl, 0u);
    // The folder comes back with a trailing slash, so a caller can append a file name directly.
    EXPECT_EQ(tmp[tl - 1], '/');
    EXPECT_TRUE(fs::is_directory(tmp));
}

} // namespace
