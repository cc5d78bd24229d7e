// The camera titles the simulated recorder stamps into its frames: live, playback and download frames carry
// the name of their channel that the recorder's setup record holds, with its CRC (a recorder of UTF-16BE
// names stamps that name and marks the title as UTF-16); after a rename through the setup the next frames of
// every stream carry the new name.
#include "sim_catalog.h"
#include "sim_raw_client.h"
#include "sim_setup.h"
#include "sim_setup_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zrsimtest;
namespace fmt = zrsim::setupfmt;

namespace
{

const uint32_t kStart = zrsim::CatalogDayStart(2026, 3, 14) + 3600;

uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

std::vector<uint8_t> U32(uint32_t v)
{
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// A request's span: the channel mask, every kind, start and end.
std::vector<uint8_t> Span(uint16_t mask, uint32_t start, uint32_t end)
{
    std::vector<uint8_t> p(24, 0);
    const std::vector<uint8_t> m = U32(mask), s = U32(start), e = U32(end);
    std::copy(m.begin(), m.end(), p.begin());
    p[4] = 0x3F;
    std::copy(s.begin(), s.end(), p.begin() + 16);
    std::copy(e.begin(), e.end(), p.begin() + 20);
    return p;
}

// What a frame header says of its title.
struct Stamp
{
    std::vector<uint8_t> bytes; // the 32 title bytes
    bool utf16 = false;
    bool crcOk = false;
};

Stamp StampOf(const uint8_t* header)
{
    Stamp s;
    s.bytes.assign(header + 96, header + 128);
    s.utf16 = header[56] == 1;
    s.crcOk = LoadLE32(header + 92) == zrsim::SimCrc32(header + 96, 32);
    return s;
}

// The 32 title bytes of a text name, or of the first units of a UTF-16BE name (already in wire order).
std::vector<uint8_t> TitleBytes(const std::vector<uint8_t>& name)
{
    std::vector<uint8_t> v(32, 0);
    std::copy_n(name.begin(), std::min<size_t>(32, name.size()), v.begin());
    return v;
}

std::vector<uint8_t> Text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> Utf16(const std::u16string& s)
{
    std::vector<uint8_t> v;
    for (char16_t c : s)
    {
        v.push_back(uint8_t(c >> 8));
        v.push_back(uint8_t(c));
    }
    return v;
}

class SimTitles : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        SimConfig c = QuietConfig();
        c.encodeVideo = true;
        c.video.width = 160;
        c.video.height = 120;
        c.video.fps = 5;
        c.video.loopSeconds = 1;
        if (GetParam())
            c.hello.nameFlags = HELLO_NAME_UNICODE;
        c.catalog.fps = 2;
        zrsim::CatalogSegment seg;
        seg.start = kStart;
        seg.end = kStart + 59;
        seg.channels = 0xF;
        seg.kindBits = 1;
        ASSERT_TRUE(c.catalog.Add(seg));
        sim = std::make_unique<RecorderSim>(c);
        ASSERT_TRUE(sim->Start()) << sim->error();
        ASSERT_TRUE(sim->WaitMediaReady()) << sim->error();
        LogIn(cl, *sim);
    }

    // The title of the next live frame of channel ch (live view of that channel alone, stopped after).
    Stamp Live(int ch)
    {
        cl.Send(LIVE_REQ, U32(1u << ch));
        std::vector<uint8_t> msg;
        Stamp s;
        while (cl.ReadMessage(LIVE_DATA, msg) && msg.size() < 324)
            ;
        EXPECT_GE(msg.size(), 324u);
        if (msg.size() >= 324)
        {
            EXPECT_EQ(msg[260 + 36] & 0x0F, ch);
            s = StampOf(&msg[132]);
        }
        cl.Send(LIVE_STOP);
        EXPECT_TRUE(cl.ReadMessage(LIVE_STOP_ACK, msg));
        return s;
    }

    // The title of the first played frame of channel ch (the playback stopped after).
    Stamp Played(int ch)
    {
        cl.Send(PLAY_ON_REQ, Span(uint16_t(1u << ch), kStart, kStart + 10));
        std::vector<uint8_t> msg;
        EXPECT_TRUE(cl.ReadMessage(PLAY_ON_ACK, msg));
        cl.Send(PLAY_DATA_REQ, U32(1));
        Stamp s;
        while (cl.ReadMessage(PLAY_DATA, msg))
        {
            if (msg.size() >= 192 && LoadLE32(&msg[0]) == VIDEO_FRAME_MARK)
            {
                EXPECT_EQ(msg[128 + 36] & 0x0F, ch);
                s = StampOf(msg.data());
                break;
            }
        }
        cl.Send(RPLAY_STOP);
        EXPECT_TRUE(cl.ReadMessage(PLAY_OFF_ACK, msg));
        return s;
    }

    // The titles of every downloaded frame of channel ch over two seconds.
    std::vector<Stamp> Downloaded(int ch)
    {
        const std::vector<uint8_t> span = Span(uint16_t(1u << ch), kStart, kStart + 1);
        cl.Send(TRANS_ON_REQ, span);
        std::vector<uint8_t> msg;
        EXPECT_TRUE(cl.ReadMessage(TRANS_ON_ACK, msg));
        cl.Send(TRANS_DATA_REQ, span);
        std::vector<Stamp> out;
        Packet pk;
        while (cl.Read(pk) && pk.command() != TRANS_ON_DONE)
        {
            msg.insert(msg.end(), pk.payload.begin(), pk.payload.end());
            if (!pk.last())
                continue;
            if (msg.size() >= 192 && LoadLE32(&msg[0]) == VIDEO_FRAME_MARK)
                out.push_back(StampOf(msg.data()));
            msg.clear();
        }
        EXPECT_EQ(out.size(), 4u);
        return out;
    }

    void ExpectEverywhere(int ch, const std::vector<uint8_t>& title)
    {
        const bool bUtf16 = GetParam();
        std::vector<Stamp> stamps = Downloaded(ch);
        stamps.push_back(Live(ch));
        stamps.push_back(Played(ch));
        for (size_t i = 0; i < stamps.size(); ++i)
        {
            SCOPED_TRACE(i + 2 >= stamps.size() ? (i + 2 == stamps.size() ? "live" : "playback")
                                                : "download");
            EXPECT_EQ(stamps[i].bytes, title);
            EXPECT_EQ(stamps[i].utf16, bUtf16);
            EXPECT_TRUE(stamps[i].crcOk);
        }
    }

    std::unique_ptr<RecorderSim> sim;
    RawClient cl;
};

} // namespace

TEST_P(SimTitles, FramesCarryTheNamesTheSetupHoldsAndARenameShowsInTheNextFrames)
{
    const bool bUtf16 = GetParam();
    // The generated record's names of channel 2: "Caméra 03" and, for UTF-16BE names, "카메라 3".
    ExpectEverywhere(2, bUtf16 ? TitleBytes(Utf16(u"카메라 3")) : TitleBytes(Text("Caméra 03")));

    // Channel 2 renamed through the setup, in both encodings.
    std::vector<uint8_t> record = sim->SetupRecord();
    std::fill_n(record.begin() + std::ptrdiff_t(fmt::kCamName + 64), 32, uint8_t(0));
    const std::vector<uint8_t> text = Text("Porte <&> ü");
    std::copy(text.begin(), text.end(), record.begin() + std::ptrdiff_t(fmt::kCamName + 64));
    std::fill_n(record.begin() + std::ptrdiff_t(fmt::kCamNameUtf16 + 256), 128, uint8_t(0));
    const std::vector<uint8_t> wide = Utf16(u"Porte ü");
    std::copy(wide.begin(), wide.end(), record.begin() + std::ptrdiff_t(fmt::kCamNameUtf16 + 256));
    cl.Send(DB_UPDATE_REQ, zrsim::SetupPayload(record));
    std::vector<uint8_t> msg;
    ASSERT_TRUE(cl.ReadMessage(DB_UPDATE_ACK, msg));
    ExpectEverywhere(2, bUtf16 ? TitleBytes(wide) : TitleBytes(text));
}

INSTANTIATE_TEST_SUITE_P(NameKinds, SimTitles, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i)
                         { return i.param ? "Utf16Names" : "TextNames"; });

// The title of a name that fills its field: a text name of 32 bytes without terminator is stamped whole; a
// UTF-16BE name is cut to 16 units, and a pair of surrogates that would be cut is left out whole; a record
// too short to hold the channel's name gives an empty title.
TEST(SimTitleCut, WholeFieldsAndSurrogatePairsAtTheCut)
{
    std::vector<uint8_t> record = zrsim::MakeSetupFixture(zrsim::SetupFixtureSpec{});
    const std::vector<uint8_t> full(32, 'A');
    std::copy(full.begin(), full.end(), record.begin() + std::ptrdiff_t(fmt::kCamName + 32 * 5));
    const zrsim::FrameTitle whole = zrsim::CameraTitle(record, 5, false);
    EXPECT_EQ(std::vector<uint8_t>(whole.bytes.begin(), whole.bytes.end()), full);
    EXPECT_FALSE(whole.utf16);

    struct Case
    {
        const char* name;
        std::u16string units;
        size_t kept; // units in the title
    };
    const Case cases[] = {
        {"short", u"Gate 7", 6},
        {"16 units", std::u16string(16, u'x'), 16},
        {"longer", std::u16string(40, u'y'), 16},
        {"a pair across the cut", std::u16string(15, u'z') + u"\U0001F4F7", 15},
        {"a pair before the cut", std::u16string(14, u'z') + u"\U0001F4F7" + u"q", 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::fill_n(record.begin() + std::ptrdiff_t(fmt::kCamNameUtf16 + 128 * 6), 128, uint8_t(0));
        const std::vector<uint8_t> wide = Utf16(c.units);
        std::copy(wide.begin(), wide.end(), record.begin() + std::ptrdiff_t(fmt::kCamNameUtf16 + 128 * 6));
        const zrsim::FrameTitle t = zrsim::CameraTitle(record, 6, true);
        EXPECT_TRUE(t.utf16);
        EXPECT_EQ(std::vector<uint8_t>(t.bytes.begin(), t.bytes.end()),
                  TitleBytes(Utf16(c.units.substr(0, c.kept))));
    }

    const std::vector<uint8_t> shortRecord(fmt::kCamName + 32 * 3 + 4, 'B');
    const zrsim::FrameTitle t = zrsim::CameraTitle(shortRecord, 3, false);
    EXPECT_EQ(std::vector<uint8_t>(t.bytes.begin(), t.bytes.end()), TitleBytes(Text("BBBB")));
    EXPECT_EQ(zrsim::CameraTitle(shortRecord, 4, false).bytes, zrsim::FrameTitle{}.bytes);
}
