// Test main shared by every test executable: runs Qt offscreen, so test discovery needs no display.
#include "afxplatform.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Qt insists on a private runtime folder (mode 0700); CI's root environment may have none.
    std::string runtime = "/tmp/zr7400-test-runtime-" + std::to_string(getuid());
    mkdir(runtime.c_str(), 0700);
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // A settings folder of the test's own: nothing a test does (Qt's file dialog history, the program's
    // settings) reaches the user's real settings, and no earlier run's state reaches the test.
    char config[] = "/tmp/zr7400-test-config-XXXXXX";
    const bool bConfig = mkdtemp(config) != nullptr;
    if (bConfig)
        setenv("XDG_CONFIG_HOME", config, 1);

    ::testing::InitGoogleTest(&argc, argv);
    PlatformStartup(argc, argv, PlatformMode::Offscreen);
    int rc = RUN_ALL_TESTS();
    PlatformShutdown();
    if (bConfig)
        QDir(QString::fromUtf8(config)).removeRecursively();
    return rc;
}
