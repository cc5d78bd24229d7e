// The test mail of the simulated recorder: SEND_TEST_MAIL_REQ (the 516-byte mail block of the setup record,
// word 0 = 0xA980, one packet without the last-fragment flag) answered by SEND_TEST_MAIL_ACK (no payload) or
// by SEND_TEST_MAIL_NACK with a scripted code. The request log keeps every block the client sent.
#pragma once

#include <cstdint>
#include <vector>

namespace zrsim
{

struct MailScript
{
    // The answers to the test-mail requests of a client session, in order: 0 = SEND_TEST_MAIL_ACK, any other
    // value = SEND_TEST_MAIL_NACK with that code. Requests beyond the list are acknowledged.
    std::vector<int32_t> answers;
    // The refusal code of a request that is not a well-formed test mail (another size, the last-fragment
    // flag, other bits in word 0).
    int32_t malformedCode = 2;
};

// Word 0 of a well-formed SEND_TEST_MAIL_REQ and its payload size.
constexpr uint32_t kTestMailWord0 = 0xA980;
constexpr uint32_t kTestMailSize = 516;

} // namespace zrsim
