// The download stream on the link: each complete download message goes to the writer, and the receive
// thread then pauses an eighth of a millisecond for every entry of the writer's queue (its two sentinels
// included) before it reads on, so that a recorder that sends faster than the disk writes is held back; a
// stop of the link ends such a pause at once.
#include "RecorderPeer.h"

#include "TransferSink.h"

namespace
{
using namespace recpeer;

// A writer that counts the messages it is given and reports the queue length the test sets.
class CountingWriter : public CTransferSink
{
public:
    std::atomic<int> queued{2};
    std::atomic<int> messages{0};
    std::atomic<DWORD> lastLength{0};

    void QueueTransItem(const PacketHeader&, BYTE, const BYTE*, DWORD nLength) override
    {
        lastLength = nLength;
        ++messages;
    }
    int GetQueuedCount() const override { return queued.load(); }
    void StopAndRelease() override {}
};

class TransferLinkTest : public PeerTest
{
protected:
    CountingWriter writer; // outlives the connection, which PeerTest's TearDown ends
};

} // namespace

TEST_F(TransferLinkTest, AfterEachMessageTheReceiveThreadPausesForTheWritersQueue)
{
    StartLoggedIn();
    ASSERT_TRUE(conn->SetTransfer(&writer));
    struct Case
    {
        int queued;        // the writer's queue as its thread last saw it
        ULONGLONG pauseMs; // the receive thread's pause after the message
    } cases[] = {
        {42, 5}, // forty messages wait
        {2, 0},  // the writer keeps up
        {7, 0},  {8, 1}, {0, 0}, {803, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.queued);
        writer.queued = c.queued;
        const ULONGLONG before = conn->m_llWriterPauseMs.load();
        const int n = writer.messages.load();
        // One message of 1,000 bytes in four packets: one pause, after its last packet.
        ASSERT_TRUE(sim->SendMessage(TRANS_ON_DATA, std::vector<uint8_t>(1000, 0x5A), 300));
        ASSERT_TRUE(Sync());
        EXPECT_EQ(writer.messages.load(), n + 1);
        EXPECT_EQ(writer.lastLength.load(), 1000u);
        EXPECT_EQ(conn->m_llWriterPauseMs.load() - before, c.pauseMs);
    }
    // Without a writer the message is read and dropped, and nothing waits for a disk.
    ASSERT_TRUE(conn->SetTransfer(nullptr));
    const ULONGLONG before = conn->m_llWriterPauseMs.load();
    ASSERT_TRUE(sim->SendMessage(TRANS_ON_DATA, std::vector<uint8_t>(1000, 0x5A)));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->m_llWriterPauseMs.load(), before);
    EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 0);
}

TEST_F(TransferLinkTest, AStopOfTheLinkEndsThePauseAtOnce)
{
    StartLoggedIn();
    ASSERT_TRUE(conn->SetTransfer(&writer));
    writer.queued = 8 * 60000; // a minute's pause
    ASSERT_TRUE(sim->SendMessage(TRANS_ON_DATA, std::vector<uint8_t>(100, 1)));
    ASSERT_TRUE(
        PumpUntil([&] { return writer.messages.load() == 1 && conn->m_llWriterPauseMs.load() == 60000; }));
    // The teardown's stop of the receive thread: the thread ends without sitting out its pause.
    conn->RequestReceiveStop();
    ASSERT_TRUE(PumpUntil([&] { return conn->m_nSockThreadID.load() == 0; }))
        << "the receive thread still pauses after its stop";
    conn->SetTransfer(nullptr);
}
