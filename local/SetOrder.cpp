// The exchange sort's order without its quadratic work (SetOrder.h).
//
// What the sort does to the keys equal to a value v depends only on where the smaller keys stand: at each
// place the sort leaves the smallest key of the rest, the first of them in the current order, and a key
// larger than v never changes how the keys up to v are moved. Among the keys up to v, read as a queue of the
// v keys met so far and the smaller keys as they come in the folder's order:
//   - a v key joins the back of the queue;
//   - a smaller key, while the queue is not empty, sends the queue's front v key to the back: at the place
//     where that key stands first among the keys up to v, it is swapped out for the first smaller key after it
//     and lands where that key stood, behind the v keys that stood between them.
// The queue at the end is the order of the v keys. So each group of equal keys needs only the count of
// smaller keys before each of its keys, and a turn of its queue by that count modulo its length.
#include "SetOrder.h"

#include <algorithm>
#include <numeric>

namespace
{

// Counts of positions taken so far that lie before a position (a binary indexed tree).
class PositionCounts
{
public:
    explicit PositionCounts(size_t n) : m_tree(n + 1, 0) {}
    void Take(size_t pos)
    {
        for (size_t i = pos + 1; i < m_tree.size(); i += i & (~i + 1))
            ++m_tree[i];
        ++m_nTaken;
    }
    size_t Before(size_t pos) const
    {
        size_t n = 0;
        for (size_t i = pos; i > 0; i -= i & (~i + 1))
            n += m_tree[i];
        return n;
    }
    size_t Taken() const { return m_nTaken; }

private:
    std::vector<size_t> m_tree;
    size_t m_nTaken = 0;
};

// A queue that turns: a ring linked through next, entered at its back.
class TurningQueue
{
public:
    explicit TurningQueue(size_t nCapacity) : m_next(nCapacity) {}
    void PushBack(size_t k)
    {
        if (m_nSize == 0)
            m_next[k] = k;
        else
        {
            m_next[k] = m_next[m_back];
            m_next[m_back] = k;
        }
        m_back = k;
        ++m_nSize;
    }
    // n times the front to the back.
    void Turn(size_t n)
    {
        if (m_nSize == 0)
            return;
        for (n %= m_nSize; n > 0; --n)
            m_back = m_next[m_back];
    }
    template <class Visit>
    void FrontToBack(Visit visit) const
    {
        for (size_t i = 0, k = m_nSize ? m_next[m_back] : 0; i < m_nSize; ++i, k = m_next[k])
            visit(k);
    }

private:
    std::vector<size_t> m_next;
    size_t m_back = 0;
    size_t m_nSize = 0;
};

// Appends one group of equal keys (their positions ascending) in the sort's order; smaller holds the
// positions of every smaller key.
void AppendGroup(const size_t* pPos, size_t m, const PositionCounts& smaller, std::vector<size_t>* pOrder)
{
    if (m == 1)
    {
        pOrder->push_back(pPos[0]);
        return;
    }
    TurningQueue queue(m);
    size_t nBefore = 0;
    for (size_t k = 0; k <= m; ++k)
    {
        const size_t nUpTo = k < m ? smaller.Before(pPos[k]) : smaller.Taken();
        queue.Turn(nUpTo - nBefore);
        nBefore = nUpTo;
        if (k < m)
            queue.PushBack(k);
    }
    queue.FrontToBack([&](size_t k) { pOrder->push_back(pPos[k]); });
}

} // namespace

std::vector<size_t> ExchangeSortOrder(const std::vector<uint32_t>& keys)
{
    const size_t n = keys.size();
    std::vector<size_t> byKey(n);
    std::iota(byKey.begin(), byKey.end(), size_t{0});
    // Each group of equal keys in its positions' order.
    std::stable_sort(byKey.begin(), byKey.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<size_t> order;
    order.reserve(n);
    PositionCounts smaller(n);
    for (size_t g = 0; g < n;)
    {
        size_t h = g + 1;
        while (h < n && keys[byKey[h]] == keys[byKey[g]])
            ++h;
        AppendGroup(byKey.data() + g, h - g, smaller, &order);
        for (size_t k = g; k < h; ++k)
            smaller.Take(byKey[k]);
        g = h;
    }
    return order;
}
