/*
 * Tests the pointer list, the object list and the arrays of afxcoll.h. Entries are mostly
 * addresses into one shared table of ints, so a test can compare pointers by identity while two
 * walk helpers turn a whole list into plain numbers. The list fixture starts each of its tests
 * with the entries 1 to 5. Several tests walk from the head and again from the tail, because a
 * wrong backward link shows only in the second walk.
 */
#include "afxcoll.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Slot i must hold i: the expected number lists in the tests rely on it.
int g_values[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// Takes 0 to 9, unchecked. The same i gives the same address each time, which is what lets
// Find(V(3)) locate an entry added earlier.
void* V(int i)
{
    return &g_values[i];
}

// GetNext hands out the entry at pos and moves pos on, to null after the tail, which ends the
// loop. An empty list starts at null and gives an empty vector.
std::vector<int> Forward(const CPtrList& list)
{
    std::vector<int> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(*static_cast<int*>(list.GetNext(pos)));
    return out;
}

std::vector<int> Backward(const CPtrList& list)
{
    std::vector<int> out;
    for (POSITION pos = list.GetTailPosition(); pos;)
        out.push_back(*static_cast<int*>(list.GetPrev(pos)));
    return out;
}

// GoogleTest builds a new fixture object for each test, so changes made to m_list in one test do
// not reach the next.
class PtrListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 5; ++i)
            m_list.AddTail(V(i));
    }
    CPtrList m_list;
};

} // namespace

TEST(PtrList, EmptyList)
{
    CPtrList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
    EXPECT_EQ(list.FindIndex(0), nullptr);
    EXPECT_EQ(list.Find(V(1)), nullptr);
    // Clearing a list that holds nothing must leave it usable.
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(PtrListTest, WalkBothWaysAndEnds)
{
    EXPECT_EQ(Forward(m_list), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Backward(m_list), (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(m_list.GetHead(), V(1));
    EXPECT_EQ(m_list.GetTail(), V(5));
    EXPECT_EQ(m_list.GetCount(), 5);
    EXPECT_EQ(m_list.GetSize(), 5);

    POSITION pos = m_list.GetHeadPosition();
    EXPECT_EQ(m_list.GetNext(pos), V(1)); // returns the current entry, moves to the next
    EXPECT_EQ(m_list.GetAt(pos), V(2));
    // Stepping on from the tail must set the position to null, or the walk loops would not end.
    POSITION last = m_list.GetTailPosition();
    EXPECT_EQ(m_list.GetNext(last), V(5));
    EXPECT_EQ(last, nullptr);
}

TEST_F(PtrListTest, AddHeadRemoveHeadTail)
{
    POSITION pos = m_list.AddHead(V(0));
    EXPECT_EQ(pos, m_list.GetHeadPosition());
    EXPECT_EQ(m_list.RemoveHead(), V(0));
    EXPECT_EQ(m_list.RemoveTail(), V(5));
    EXPECT_EQ(Forward(m_list), (std::vector<int>{1, 2, 3, 4}));
    // Taking the last entry must reset both ends, not only the tail that RemoveTail works on.
    while (!m_list.IsEmpty())
        m_list.RemoveTail();
    EXPECT_EQ(m_list.GetHeadPosition(), nullptr);
    EXPECT_EQ(m_list.GetTailPosition(), nullptr);
    m_list.AddTail(V(7)); // a list emptied entry by entry works again
    EXPECT_EQ(Backward(m_list), (std::vector<int>{7}));
}

TEST_F(PtrListTest, InsertBeforeAndAfter)
{
    // The position of 3 is used for two inserts, so it must stay valid while neighbours are added:
    // 1 2 8 3 9 4 5.
    POSITION three = m_list.Find(V(3));
    ASSERT_NE(three, nullptr);
    POSITION before = m_list.InsertBefore(three, V(8));
    POSITION after = m_list.InsertAfter(three, V(9));
    EXPECT_EQ(m_list.GetAt(before), V(8));
    EXPECT_EQ(m_list.GetAt(after), V(9));
    m_list.InsertBefore(m_list.GetHeadPosition(), V(0));
    m_list.InsertAfter(m_list.GetTailPosition(), V(6));
    m_list.InsertBefore(nullptr, V(7)); // null: at the head
    m_list.InsertAfter(nullptr, V(4));  // null: at the tail
    EXPECT_EQ(Forward(m_list), (std::vector<int>{7, 0, 1, 2, 8, 3, 9, 4, 5, 6, 4}));
    EXPECT_EQ(Backward(m_list), (std::vector<int>{4, 6, 5, 4, 9, 3, 8, 2, 1, 0, 7}));
    EXPECT_EQ(m_list.GetCount(), 11);
}

TEST_F(PtrListTest, RemoveWhileWalking)
{
    // Remove the even entries, taking the next position before removing the current one.
    for (POSITION pos = m_list.GetHeadPosition(); pos;)
    {
        // GetNext changes pos, so the entry to remove has to be remembered first.
        POSITION current = pos;
        int value = *static_cast<int*>(m_list.GetNext(pos));
        if (value % 2 == 0)
            m_list.RemoveAt(current);
    }
    EXPECT_EQ(Forward(m_list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(Backward(m_list), (std::vector<int>{5, 3, 1}));

    // Removing the head and the tail during a walk keeps both ends right.
    for (POSITION pos = m_list.GetHeadPosition(); pos;)
    {
        POSITION current = pos;
        int value = *static_cast<int*>(m_list.GetNext(pos));
        if (value != 3)
            m_list.RemoveAt(current);
    }
    EXPECT_EQ(m_list.GetCount(), 1);
    EXPECT_EQ(m_list.GetHead(), V(3));
    EXPECT_EQ(m_list.GetTail(), V(3));
}

TEST_F(PtrListTest, FindFindIndexAndSetAt)
{
    // The list is now 1 2 3 4 5 2, with the same pointer at index 1 and index 5.
    m_list.AddTail(V(2));
    POSITION first = m_list.Find(V(2));
    // The search begins after the given position, so passing the first hit finds the second one
    // and not itself again.
    POSITION second = m_list.Find(V(2), first);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second, m_list.GetTailPosition());
    EXPECT_EQ(m_list.Find(V(2), second), nullptr);
    EXPECT_EQ(m_list.Find(V(9)), nullptr);

    EXPECT_EQ(m_list.FindIndex(0), m_list.GetHeadPosition());
    EXPECT_EQ(m_list.GetAt(m_list.FindIndex(2)), V(3));
    EXPECT_EQ(m_list.FindIndex(5), m_list.GetTailPosition());
    EXPECT_EQ(m_list.FindIndex(6), nullptr);
    EXPECT_EQ(m_list.FindIndex(-1), nullptr);

    // Both ways of overwriting an entry are used: SetAt, and assignment through the reference that
    // GetAt returns. Neither changes the order or the count.
    m_list.SetAt(first, V(0));
    m_list.GetAt(second) = V(9);
    EXPECT_EQ(Forward(m_list), (std::vector<int>{1, 0, 3, 4, 5, 9}));
}

TEST_F(PtrListTest, WorkerQueueWithSentinels)
{
    // A queue whose first two entries are the owner itself; the oldest item is always at index 2.
    CPtrList queue(10);
    // Only the address of owner matters; its value is not read, because the loop takes entries
    // from index 2 on.
    int owner = 0;
    queue.AddHead(&owner);
    queue.AddTail(&owner);
    for (int i = 1; i <= 3; ++i)
        queue.AddTail(V(i));
    std::vector<int> taken;
    // A count of 2 means only the two sentinels are left.
    while (queue.GetCount() > 2)
    {
        // Removing index 2 moves the next item into that place, so the same index yields 1, 2 and
        // 3 in turn.
        POSITION pos = queue.FindIndex(2);
        taken.push_back(*static_cast<int*>(queue.GetAt(pos)));
        queue.RemoveAt(pos);
    }
    EXPECT_EQ(taken, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.GetHead(), &owner);
    EXPECT_EQ(queue.GetTail(), &owner);
}

TEST_F(PtrListTest, AppendAnotherList)
{
    CPtrList other;
    other.AddTail(V(8));
    other.AddTail(V(9));
    // Given a list pointer, AddHead adds that list's entries, not the pointer itself. They keep
    // their order, 8 then 9, and the source list stays as it was.
    m_list.AddHead(&other);
    m_list.AddTail(&other);
    EXPECT_EQ(Forward(m_list), (std::vector<int>{8, 9, 1, 2, 3, 4, 5, 8, 9}));
    EXPECT_EQ(other.GetCount(), 2);
}

namespace
{
// Counts its living instances in an int owned by the test, which must outlive the cells.
struct Cell : CObject
{
    explicit Cell(int v, int* alive) : value(v), pAlive(alive) { ++*pAlive; }
    ~Cell() override { --*pAlive; }
    int value;
    int* pAlive;
};
} // namespace

TEST(ObList, HoldsObjectsWithoutOwningThem)
{
    int alive = 0;
    CObList cells(10);
    for (int i = 0; i < 3; ++i)
        cells.AddHead(new Cell(i, &alive)); // a new cell goes to the head
    EXPECT_EQ(static_cast<Cell*>(cells.GetHead())->value, 2);
    POSITION pos = cells.Find(cells.GetTail());
    EXPECT_EQ(pos, cells.GetTailPosition());

    // GetNext has already moved p on when the cell is deleted. The list still holds the dead
    // pointers until RemoveAll, so nothing may dereference its entries in between.
    for (POSITION p = cells.GetHeadPosition(); p;)
        delete cells.GetNext(p); // the virtual destructor runs
    EXPECT_EQ(alive, 0);
    cells.RemoveAll();
    EXPECT_TRUE(cells.IsEmpty());
}

TEST(Arrays, AddInsertRemove)
{
    CStringArray names;
    EXPECT_EQ(names.Add("a"), 0);
    EXPECT_EQ(names.Add(CString("c")), 1);
    // Inserting at 1 pushes "c" to index 2: a, b, c.
    names.InsertAt(1, "b");
    // Writing at index 4 grows the array from 3 to 5 elements and leaves an empty string at index
    // 3.
    names.SetAtGrow(4, "e");
    ASSERT_EQ(names.GetSize(), 5);
    EXPECT_STREQ(names[1], "b");
    EXPECT_STREQ(names.GetAt(3), "");
    names[3] = "d";
    // Drops "a" and "b", so c, d, e move down to 0, 1, 2.
    names.RemoveAt(0, 2);
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_STREQ(names[0], "c");
    EXPECT_STREQ(names[2], "e");
    names.RemoveAt(1, 99); // clamped to the end
    EXPECT_EQ(names.GetSize(), 1);
    names.RemoveAll();
    EXPECT_TRUE(names.IsEmpty());

    CDWordArray words;
    // Elements added by SetSize read as zero, as the check of index 0 shows.
    words.SetSize(3);
    words.SetAt(2, 0xFFFFFFFFu);
    EXPECT_EQ(words.GetAt(0), 0u);
    EXPECT_EQ(words[2], 0xFFFFFFFFu);
    EXPECT_EQ(words.GetUpperBound(), 2);

    CPtrArray ptrs;
    ptrs.Add(V(4));
    EXPECT_EQ(ptrs[0], V(4));
}
