// What the decoders read of the main window and the connection: the live channel filter, names, audio
// state inputs, and the loading of the decoding library's modules.
#include "mediahost.h"

#include "DvrConnection.h"
#include "afxffmpeg.h"

#include <gtest/gtest.h>

#include <cstring>

// Tests the main window's answers to the decoders by writing directly into a connection's fields
// and then asking the window. Each of the first two tests builds a window and a connection on the
// stack, links them through m_pConnection and unlinks them at the end. The last test needs no
// connection: it loads the codec modules into the window's handles and frees them again.
TEST(MediaHost, LiveChannelFilterFollowsLossCovertAndRights)
{
    CMainDlgMedia main;
    EXPECT_FALSE(main.IsLiveOn());
    EXPECT_FALSE(main.IsLiveChannelBlocked(3)); // no connection: nothing to filter

    CDvrConnection conn(nullptr);
    main.m_pConnection = &conn;
    conn.m_bLiveOn = 1;
    conn.m_nAccountIdx = 2;
    // The table is indexed by account * 16 + channel, so account 2 and channel 3 give entry 35.
    conn.m_netLiveChChange[2 * 16 + 3] = 1;
    conn.m_byRights[5][2] = 0; // no covert right
    EXPECT_TRUE(main.IsLiveOn());

    struct Case
    {
        const char* name;
        WORD loss;
        BYTE covert;
        BYTE covertRight;
        BYTE netLive;
        int account;
        BOOL blocked;
    } cases[] = {
        {"allowed", 0, 0, 0, 1, 2, FALSE},
        {"video loss", 1u << 3, 0, 0, 1, 2, TRUE},
        {"covert without the right", 0, 1, 0, 1, 2, TRUE},
        {"covert with the right", 0, 1, 1, 1, 2, FALSE},
        {"no network-live right", 0, 0, 0, 0, 2, TRUE},
        {"account outside the tables", 0, 0, 0, 1, ACCOUNT_SLOTS, TRUE},
    };
    // Each case writes all five inputs, so no result depends on the case before it.
    for (const Case& c : cases)
    {
        conn.m_wVideoLossMask = c.loss;
        conn.m_dbChange.m_byCovert[3] = c.covert;
        conn.m_byRights[5][2] = c.covertRight;
        conn.m_netLiveChChange[2 * 16 + 3] = c.netLive;
        conn.m_nAccountIdx = c.account;
        EXPECT_EQ(main.IsLiveChannelBlocked(3), c.blocked) << c.name;
    }
    // conn is declared after main and so destroyed first; clearing the pointer keeps main from
    // holding a dead connection.
    main.m_pConnection = nullptr;
}

TEST(MediaHost, RecorderNamesInBothEncodings)
{
    CMainDlgMedia main;
    CDvrConnection conn(nullptr);
    main.m_pConnection = &conn;
    char name[128];

    // A 32-byte name without a terminator stops at its field.
    memset(conn.m_dbChange.m_szCamName[4], 'A', 32);
    main.GetRecorderCameraName(4, name, sizeof name);
    EXPECT_EQ(std::string(name), std::string(32, 'A'));

    // UTF-16BE names: "Tür" for channel 1.
    conn.m_bUnicodeNames = 1;
    const BYTE tuer[] = {0x00, 'T', 0x00, 0xFC, 0x00, 'r', 0, 0};
    // Channel 1's name is read from byte 128 of this block; its big-endian unit 00 FC comes back
    // as the UTF-8 bytes C3 BC.
    memcpy(conn.m_dbChange2 + 128, tuer, sizeof tuer);
    main.GetRecorderCameraName(1, name, sizeof name);
    EXPECT_STREQ(name, "T\xC3\xBCr");
    EXPECT_TRUE(main.IsUnicodeNames());
    main.m_pConnection = nullptr;
}

TEST(MediaHost, CodecModulesLoadAndFree)
{
    CMainDlgMedia main;
    LoadCodecModules(&main);
    EXPECT_NE(main.m_hAvcodec, nullptr);
    EXPECT_NE(main.m_hAvformat, nullptr);
    EXPECT_NE(main.m_hAvutil, nullptr);
    EXPECT_NE(main.m_hSwscale, nullptr);
    EXPECT_NE(GetProcAddress(main.m_hAvcodec, "avcodec_decode_video2"), nullptr);
    FreeCodecModules(&main);
    // Freeing must also null the handles, not just release the modules.
    EXPECT_EQ(main.m_hAvcodec, nullptr);
    EXPECT_EQ(main.m_hSwscale, nullptr);
}
