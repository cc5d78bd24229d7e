// The setup record on the link against the recorder simulator: fetched in fragments behind its CRC-32 and
// handed to the main window, sent back byte for byte, a longer record's tail kept, a damaged or oversized
// record refused with the old one kept, one exchange at a time, the refused update sent again as it was
// sent, and the recorder's setup initialised.
#include "RecorderPeer.h"
#include "RecorderRecords.h"
#include "sim_setup_fixtures.h"

#include <numeric>

using namespace recpeer;

namespace
{

// A record whose every byte tells its position, so any shift or swap shows.
std::vector<uint8_t> PatternRecord(size_t size)
{
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = uint8_t((i * 7 + i / 251) & 0xFF);
    return v;
}

class SetupRecordTest : public PeerTest
{
protected:
    // DB_INFO_REQ; true when the record reached the main window.
    bool Fetch()
    {
        const int nReady = wnd.Count(WM_SETUP_RECORD_READY);
        conn->SendDBInfoReq();
        return PumpUntil([&] { return wnd.Count(WM_SETUP_RECORD_READY) > nReady; });
    }

    // The main window's copy as the remote setup frame hands it back: SETUP_RECORD_SIZE bytes.
    std::vector<BYTE> MainCopy()
    {
        std::vector<BYTE> copy = owner.SetupRecord();
        copy.resize(SETUP_RECORD_SIZE, 0);
        return copy;
    }

    // The payloads of every DB_UPDATE_REQ the recorder received.
    std::vector<std::vector<uint8_t>> Updates()
    {
        std::vector<std::vector<uint8_t>> out;
        for (const zrsim::RequestRecord& rec : sim->RequestsOf(DB_UPDATE_REQ))
            out.push_back(rec.payload);
        return out;
    }

    bool WaitNotice(LPARAM lParam, int count = 1)
    {
        return PumpUntil([&] { return wnd.Count(WM_SHOW_NOTICE, lParam) >= count; });
    }
};

} // namespace

TEST_F(SetupRecordTest, FetchedInFragmentsAndSentBackUnchangedIsByteIdentical)
{
    config.script.fragmentSize = 20000; // four DB_INFO_ACK packets
    StartLoggedIn();
    const std::vector<uint8_t> original = PatternRecord(SETUP_RECORD_SIZE);
    sim->SetSetupRecord(original);

    ASSERT_TRUE(Fetch());
    EXPECT_EQ(owner.SetupRecord(), original);
    EXPECT_EQ(conn->m_bDbBusy.load(), 1) << "busy until the setup frame has ended";

    ASSERT_TRUE(conn->SendDBUpdateReq(MainCopy().data()));
    ASSERT_TRUE(WaitNotice(MAKE_NOTICE(NOTICE_SETUP_SAVED, 0)));
    EXPECT_EQ(conn->m_bDbBusy.load(), 0);
    const auto updates = Updates();
    ASSERT_EQ(updates.size(), 1u);
    const std::vector<uint8_t>& payload = updates[0];
    ASSERT_EQ(payload.size(), 4 + SETUP_RECORD_SIZE);
    EXPECT_EQ(LoadBE32(payload.data()), zrsim::SimCrc32(payload.data() + 4, payload.size() - 4));
    EXPECT_TRUE(std::equal(original.begin(), original.end(), payload.begin() + 4));
    EXPECT_EQ(sim->SetupRecord(), original);
}

TEST_F(SetupRecordTest, EditedRecordGoesBackBehindAFreshCrcWithTheLongerRecordsTailUnchanged)
{
    StartLoggedIn();
    const std::vector<uint8_t> original = PatternRecord(64900);
    sim->SetSetupRecord(original);
    ASSERT_TRUE(Fetch());
    // The main window holds the first 64,872 bytes.
    EXPECT_EQ(owner.SetupRecord(), std::vector<BYTE>(original.begin(), original.begin() + SETUP_RECORD_SIZE));

    std::vector<BYTE> edited = MainCopy();
    edited[0] ^= 0xFF;
    edited[SETUP_RECORD_SIZE - 1] ^= 0x55;
    ASSERT_TRUE(conn->SendDBUpdateReq(edited.data()));
    ASSERT_TRUE(WaitNotice(MAKE_NOTICE(NOTICE_SETUP_SAVED, 0)));

    std::vector<uint8_t> expected(edited.begin(), edited.end());
    expected.insert(expected.end(), original.begin() + SETUP_RECORD_SIZE, original.end());
    EXPECT_EQ(sim->SetupRecord(), expected);
    const auto updates = Updates();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].size(), 4u + 64900u);
    EXPECT_EQ(LoadBE32(updates[0].data()), zrsim::SimCrc32(expected.data(), expected.size()));
}

TEST_F(SetupRecordTest, WrongCrcIsRefusedAndTheOldRecordKept)
{
    StartLoggedIn();
    const std::vector<uint8_t> first = PatternRecord(SETUP_RECORD_SIZE);
    sim->SetSetupRecord(first);
    ASSERT_TRUE(Fetch());
    conn->m_bDbBusy = 0; // the setup frame was cancelled

    sim->SetSetupRecord(std::vector<uint8_t>(SETUP_RECORD_SIZE, 0x42));
    sim->UpdateScript([](zrsim::Script& s) { s.setup.corruptCrc = true; });
    conn->SendDBInfoReq();
    ASSERT_TRUE(WaitNotice(MAKE_NOTICE(NOTICE_SETUP_CRC_ERROR, 0)));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(wnd.Count(WM_SETUP_RECORD_READY), 1);
    EXPECT_EQ(owner.setupStores, 1);
    EXPECT_EQ(owner.SetupRecord(), first);
    EXPECT_EQ(conn->m_bDbBusy.load(), 0);
    // Nothing of the damaged record can go back.
    EXPECT_FALSE(conn->SendDBUpdateReq(MainCopy().data()));
    PumpFor(100ms);
    EXPECT_TRUE(Updates().empty());

    // Good again: the next Setup press fetches it.
    sim->UpdateScript([](zrsim::Script& s) { s.setup.corruptCrc = false; });
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(owner.SetupRecord(), std::vector<BYTE>(SETUP_RECORD_SIZE, 0x42));
}

TEST_F(SetupRecordTest, RecordThatCannotGoBackInOnePacketIsRefused)
{
    StartLoggedIn();
    sim->SetSetupRecord(PatternRecord(SETUP_RECORD_MAX_LENGTH + 1));
    conn->SendDBInfoReq();
    ASSERT_TRUE(WaitNotice(MAKE_NOTICE(NOTICE_SETUP_CRC_ERROR, 0)));
    EXPECT_EQ(conn->m_bDbBusy.load(), 0);
    EXPECT_EQ(owner.setupStores, 0);

    // The longest that can go back arrives whole.
    sim->SetSetupRecord(PatternRecord(SETUP_RECORD_MAX_LENGTH));
    ASSERT_TRUE(Fetch());
    ASSERT_TRUE(conn->SendDBUpdateReq(MainCopy().data()));
    ASSERT_TRUE(WaitNotice(MAKE_NOTICE(NOTICE_SETUP_SAVED, 0)));
    EXPECT_EQ(sim->SetupRecord(), PatternRecord(SETUP_RECORD_MAX_LENGTH));
}

TEST_F(SetupRecordTest, OneExchangeAtATimeAndNoRecordThatWasNotAskedFor)
{
    StartLoggedIn();
    // A record nobody asked for is read and dropped.
    std::vector<uint8_t> stray(4 + 100, 0x11);
    StoreBE32(stray.data(), zrsim::SimCrc32(stray.data() + 4, 100));
    ASSERT_TRUE(sim->SendMessage(DB_INFO_ACK, stray));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(owner.setupStores, 0);
    EXPECT_EQ(wnd.Count(WM_SETUP_RECORD_READY), 0);

    // A second press while the first exchange runs sends nothing.
    conn->SendDBInfoReq();
    conn->SendDBInfoReq();
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_SETUP_RECORD_READY) == 1; }));
    conn->SendDBInfoReq();
    ASSERT_TRUE(Sync());
    EXPECT_EQ(sim->RequestsOf(DB_INFO_REQ).size(), 1u);
    // A relay change waits for the exchange as well: the flag is the same.
    EXPECT_EQ(conn->m_bDbBusy.load(), 1);
}

TEST_F(SetupRecordTest, RefusedUpdateIsSentAgainAsItWasSentNotAsTheRecordIsNow)
{
    StartLoggedIn();
    sim->SetSetupRecord(PatternRecord(SETUP_RECORD_SIZE));
    ASSERT_TRUE(Fetch());
    std::vector<BYTE> edited = MainCopy();
    edited[100] = 0xAB;
    sim->UpdateScript([](zrsim::Script& s) { s.refuse[DB_UPDATE_REQ] = 81; });
    ASSERT_TRUE(conn->SendDBUpdateReq(edited.data()));
    ASSERT_TRUE(WaitNotice(MAKE_NOTICE(NOTICE_SETUP_UPDATE_NACK, 1)));
    EXPECT_EQ(conn->m_bDbBusy.load(), 0);

    // Meanwhile a setup frame edits its record again; the repeat sends the first copy.
    edited[100] = 0xCD;
    sim->UpdateScript([](zrsim::Script& s) { s.refuse.erase(DB_UPDATE_REQ); });
    ASSERT_TRUE(conn->ResendDBUpdateReq());
    ASSERT_TRUE(WaitNotice(MAKE_NOTICE(NOTICE_SETUP_SAVED, 0)));
    const auto updates = Updates();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0], updates[1]);
    EXPECT_EQ(sim->SetupRecord()[100], 0xAB);
}

TEST_F(SetupRecordTest, InitialiseResetsTheRecordAndClosesTheSetupFrame)
{
    StartLoggedIn();
    RecordingWnd frame;
    ASSERT_TRUE(frame.CreateHidden("setup frame"));
    zrsim::SetupFixtureSpec spec;
    spec.seed = 7;
    sim->SetSetupRecord(zrsim::MakeSetupFixture(spec));
    ASSERT_TRUE(Fetch());
    conn->SetLinkWindow(CDvrConnection::LINK_WND_SETUP, frame.GetSafeHwnd());

    conn->SendDBInitReq();
    ASSERT_TRUE(sim->WaitForRequest(DB_INIT_REQ, 5s));
    ASSERT_TRUE(PumpUntil([&] { return frame.Count(WM_CLOSE) == 1; }));
    ASSERT_TRUE(Sync());
    // The recorder's factory record of the same format version.
    spec.seed = 0;
    EXPECT_TRUE(PumpUntil([&] { return sim->SetupRecord() == zrsim::MakeSetupFixture(spec); }));
    EXPECT_TRUE(wnd.Notices().empty());
    conn->SetLinkWindow(CDvrConnection::LINK_WND_SETUP, nullptr);
    frame.DestroyWindow();
}

// Every refusal of the setup record, the relays, recording, the reboot and the test mail gives the notice of
// its table, and a code outside the table none.
TEST_F(SetupRecordTest, RefusalsGiveTheNoticesOfTheirTables)
{
    StartLoggedIn();
    struct Case
    {
        uint16_t command;
        int32_t code;
        LPARAM notice; // 0: none
    };
    const Case cases[] = {
        {DB48_INFO_NACK, 1, MAKE_NOTICE(NOTICE_NACK, 0)},
        {DB48_INFO_NACK, 2, MAKE_NOTICE(NOTICE_NACK, 1)},
        {DB48_INFO_NACK, 83, MAKE_NOTICE(NOTICE_NO_DATA, 0)},
        {DB48_INFO_NACK, 86, MAKE_NOTICE(NOTICE_NACK, 3)},
        {DB48_INFO_NACK, 97, 0},
        {DB_UPDATE_NACK, 1, MAKE_NOTICE(NOTICE_SETUP_UPDATE_NACK, 0)},
        {DB_UPDATE_NACK, 51, MAKE_NOTICE(NOTICE_SETUP_UPDATE_NACK, 2)},
        {DB_UPDATE_NACK, 81, MAKE_NOTICE(NOTICE_SETUP_UPDATE_NACK, 1)},
        {DB_UPDATE_NACK, 97, MAKE_NOTICE(NOTICE_SETUP_UPDATE_NACK, 3)},
        {DB_UPDATE_NACK, 2, 0},
        {DB_INIT_NACK, 1, MAKE_NOTICE(NOTICE_NACK, 0)},
        {DB_INIT_NACK, 2, MAKE_NOTICE(NOTICE_NACK, 1)},
        {DB_INIT_NACK, 97, MAKE_NOTICE(NOTICE_NACK, 7)},
        {DB_INIT_NACK, 98, MAKE_NOTICE(NOTICE_NACK, 6)},
        {DB_INIT_NACK, 83, 0},
        {SEND_TEST_MAIL_NACK, 1, MAKE_NOTICE(NOTICE_NACK, 0)},
        {SEND_TEST_MAIL_NACK, 2, 0},
        {SET_DB_UPDATABLE_NACK, 1, MAKE_NOTICE(NOTICE_RELAY_NACK, 0)},
        {SET_DB_UPDATABLE_NACK, 51, MAKE_NOTICE(NOTICE_RELAY_NACK, 2)},
        {SET_DB_UPDATABLE_NACK, 81, MAKE_NOTICE(NOTICE_RELAY_NACK, 1)},
        {SET_DB_UPDATABLE_NACK, 97, MAKE_NOTICE(NOTICE_RELAY_NACK, 3)},
        {REC_ON_NACK, 1, MAKE_NOTICE(NOTICE_LIVE_REC_NACK, 0)},
        {REC_ON_NACK, 65, MAKE_NOTICE(NOTICE_LIVE_REC_NACK, 1)},
        {REC_OFF_NACK, 66, MAKE_NOTICE(NOTICE_LIVE_REC_NACK, 2)},
        {REC_OFF_NACK, 2, 0},
        {REBOOT_NACK, 1, MAKE_NOTICE(NOTICE_NACK, 0)},
        {REBOOT_NACK, 2, MAKE_NOTICE(NOTICE_NACK, 1)},
        {POWEROFF_NACK, 2, MAKE_NOTICE(NOTICE_NACK, 1)},
        {POWEROFF_NACK, 3, 0},
    };
    // The request each refusal answers: it is awaited when the refusal comes.
    auto askedBy = [](uint16_t refusal) -> uint16_t
    {
        switch (refusal)
        {
        case DB48_INFO_NACK:
            return DB_INFO_REQ;
        case DB_UPDATE_NACK:
            return DB_UPDATE_REQ;
        case DB_INIT_NACK:
            return DB_INIT_REQ;
        case SEND_TEST_MAIL_NACK:
            return SEND_TEST_MAIL_REQ;
        case SET_DB_UPDATABLE_NACK:
            return SET_DB_UPDATABLE_EX;
        case REC_ON_NACK:
            return REC_ON_REQ;
        case REC_OFF_NACK:
            return REC_OFF_REQ;
        default: // REBOOT_NACK, POWEROFF_NACK
            return REBOOT_REQ;
        }
    };
    // The requests go out and the recorder keeps silent: each refusal below is its only answer.
    sim->UpdateScript(
        [&](zrsim::Script& s)
        {
            for (const Case& c : cases)
                s.unanswered.insert(askedBy(c.command));
        });
    for (const Case& c : cases)
    {
        wnd.posted.clear();
        conn->m_bDbBusy = 1;
        conn->SendRequest(askedBy(c.command));
        ASSERT_TRUE(sim->SendMessage(c.command, zrsim::BuildNack(c.code)));
        ASSERT_TRUE(Sync());
        const std::vector<LPARAM> notices = wnd.Notices();
        if (c.notice == 0)
            EXPECT_TRUE(notices.empty()) << CommandName(c.command, DIR_RECORDER) << " " << c.code;
        else
            EXPECT_EQ(notices, std::vector<LPARAM>{c.notice}) << CommandName(c.command, DIR_RECORDER) << " " << c.code;
        // The setup-record and relay refusals end their exchange whatever the code.
        const bool bEndsExchange =
            c.command == DB48_INFO_NACK || c.command == DB_UPDATE_NACK || c.command == SET_DB_UPDATABLE_NACK;
        EXPECT_EQ(conn->m_bDbBusy.load(), bEndsExchange ? 0 : 1) << CommandName(c.command, DIR_RECORDER);
    }
}
