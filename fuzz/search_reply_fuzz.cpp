// The collection of search replies: fragments of any size and content into the frame's reply buffer, then
// the month or segment lists made from them.
#include "SearchReplySink.h"

#include <cstddef>
#include <cstdint>

namespace
{
class Sink : public CSearchReplySink
{
public:
    HWND GetReplyWindow() override { return nullptr; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Sink sink;
    size_t at = 0;
    while (at + 3 <= size)
    {
        const uint8_t op = data[at];
        const size_t n = (size_t(data[at + 1]) << 8 | data[at + 2]) * 37; // up to ~2.4 MB per fragment
        at += 3;
        const size_t take = n < size - at ? n : size - at;
        static uint8_t big[65535 * 37 + 1];
        for (size_t i = 0; i < n && i < sizeof(big); ++i)
            big[i] = i < take ? data[at + i] : uint8_t(i);
        AppendSearchReply(sink, big, uint32_t(n < sizeof(big) ? n : sizeof(big)));
        at += take;
        if (op % 3 == 0)
            FinishSearchListReply(sink, SEARCH_REPLY_MONTHS);
        else if (op % 3 == 1)
            FinishSearchListReply(sink, SEARCH_REPLY_SEGMENTS);
    }
    FinishSearchListReply(sink, SEARCH_REPLY_SEGMENTS);
    return 0;
}
