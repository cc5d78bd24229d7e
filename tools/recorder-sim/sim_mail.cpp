// The simulated recorder's side of the test mail.
#include "sim_mail.h"

#include "sim_session.h"

namespace zrsim
{

namespace
{
// How many test-mail requests the current client session has sent (feature state "mail").
struct MailState
{
    size_t requests = 0;
};

// Creates the counter on first use. The lock covers only the lookup; the reference stays valid
// until EndMailSession erases the slot.
MailState& StateOf(RecorderSim::Impl& sim)
{
    std::lock_guard<std::mutex> g(sim.featureLock);
    std::shared_ptr<void>& slot = sim.featureState["mail"];
    if (!slot)
        slot = std::make_shared<MailState>();
    return *static_cast<MailState*>(slot.get());
}

bool WellFormed(const RequestRecord& rec)
{
    // Only the low 16 bits of word 1 are compared with the size; the last-fragment flag is tested
    // on its own.
    return rec.words[0] == kTestMailWord0 && (rec.words[1] & 0xFFFFu) == kTestMailSize && !rec.lastFragment() &&
           rec.payload.size() == kTestMailSize;
}
} // namespace

bool HandleMailRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* /*pKeep*/)
{
    if (rec.command != SEND_TEST_MAIL_REQ)
        return false;
    // Refused before the counter moves, so a malformed request uses up no scripted answer.
    if (!WellFormed(rec))
    {
        sim.Send(SEND_TEST_MAIL_NACK, BuildNack(s.mail.malformedCode));
        return true;
    }
    MailState& state = StateOf(sim);
    // With answers {0, 5} the first request is acknowledged, the second refused with 5, the third
    // acknowledged.
    const size_t n = state.requests++;
    const int32_t answer = n < s.mail.answers.size() ? s.mail.answers[n] : 0;
    if (answer == 0)
        sim.SendAck(SEND_TEST_MAIL_ACK);
    else
        sim.Send(SEND_TEST_MAIL_NACK, BuildNack(answer));
    return true;
}

void EndMailSession(RecorderSim::Impl& sim)
{
    std::lock_guard<std::mutex> g(sim.featureLock);
    sim.featureState.erase("mail");
}

} // namespace zrsim
