/*
 * Implements a doubly linked list of separately allocated nodes, where a POSITION stands for a
 * node and null means no node. Insertions end in NewNode and single removals in RemoveAt, so these
 * two keep the head, the tail and the count in step; RemoveAll resets the three together. A walk
 * takes its start from GetHeadPosition or GetTailPosition and passes it to GetNext or GetPrev
 * until it turns null. A position stays usable until its own node is removed.
 */
#include "afxcoll.h"

namespace zr
{

template <class TYPE> PtrListOf<TYPE>::PtrListOf(int nBlockSize)
{
    // Entries are allocated one by one; the block size only shapes the allocation pattern in MFC.
    (void)nBlockSize;
}

template <class TYPE> PtrListOf<TYPE>::~PtrListOf()
{
    RemoveAll();
}

template <class TYPE>
typename PtrListOf<TYPE>::Node* PtrListOf<TYPE>::NewNode(Node* pPrev, Node* pNext, TYPE data)
{
    // The next pointer comes first here, the reverse of the parameter order.
    Node* node = new Node{pNext, pPrev, data};
    // A missing neighbour means the node becomes that end of the list. In an empty list both
    // neighbours are null, so the node becomes head and tail at once.
    if (pPrev)
        pPrev->pNext = node;
    else
        m_pHead = node;
    if (pNext)
        pNext->pPrev = node;
    else
        m_pTail = node;
    ++m_nCount;
    return node;
}

template <class TYPE> TYPE& PtrListOf<TYPE>::GetHead()
{
    ASSERT(m_pHead != nullptr);
    return m_pHead->data;
}

template <class TYPE> TYPE PtrListOf<TYPE>::GetHead() const
{
    ASSERT(m_pHead != nullptr);
    return m_pHead->data;
}

template <class TYPE> TYPE& PtrListOf<TYPE>::GetTail()
{
    ASSERT(m_pTail != nullptr);
    return m_pTail->data;
}

template <class TYPE> TYPE PtrListOf<TYPE>::GetTail() const
{
    ASSERT(m_pTail != nullptr);
    return m_pTail->data;
}

template <class TYPE> TYPE PtrListOf<TYPE>::RemoveHead()
{
    ASSERT(m_pHead != nullptr);
    // The value is copied out first because RemoveAt deletes the node that holds it.
    TYPE data = m_pHead->data;
    RemoveAt(P(m_pHead));
    return data;
}

template <class TYPE> TYPE PtrListOf<TYPE>::RemoveTail()
{
    ASSERT(m_pTail != nullptr);
    TYPE data = m_pTail->data;
    RemoveAt(P(m_pTail));
    return data;
}

template <class TYPE> POSITION PtrListOf<TYPE>::AddHead(TYPE newElement)
{
    return P(NewNode(nullptr, m_pHead, newElement));
}

template <class TYPE> POSITION PtrListOf<TYPE>::AddTail(TYPE newElement)
{
    return P(NewNode(m_pTail, nullptr, newElement));
}

template <class TYPE> void PtrListOf<TYPE>::AddHead(PtrListOf* pNewList)
{
    ASSERT(pNewList != nullptr && pNewList != this);
    if (!pNewList || pNewList == this)
        return;
    // Walks the source backwards because each AddHead lands in front of the one before: 1, 2, 3
    // added to 9 gives 1, 2, 3, 9. The source keeps its own nodes.
    for (Node* node = pNewList->m_pTail; node; node = node->pPrev)
        AddHead(node->data);
}

template <class TYPE> void PtrListOf<TYPE>::AddTail(PtrListOf* pNewList)
{
    ASSERT(pNewList != nullptr && pNewList != this);
    // Appending a list to itself would never end, since the loop would keep reaching the nodes it
    // has just added.
    if (!pNewList || pNewList == this)
        return;
    for (Node* node = pNewList->m_pHead; node; node = node->pNext)
        AddTail(node->data);
}

// Frees the nodes but not the objects that the stored pointers refer to; those stay with the
// caller.
template <class TYPE> void PtrListOf<TYPE>::RemoveAll()
{
    Node* node = m_pHead;
    while (node)
    {
        // The link has to be read before the node is deleted.
        Node* next = node->pNext;
        delete node;
        node = next;
    }
    m_pHead = m_pTail = nullptr;
    m_nCount = 0;
}

template <class TYPE> POSITION PtrListOf<TYPE>::GetHeadPosition() const
{
    return P(m_pHead);
}

template <class TYPE> POSITION PtrListOf<TYPE>::GetTailPosition() const
{
    return P(m_pTail);
}

template <class TYPE> TYPE& PtrListOf<TYPE>::GetNext(POSITION& rPosition)
{
    Node* node = N(rPosition);
    ASSERT(node != nullptr);
    // The position moves on before the element is returned, so a caller who kept the old position
    // may remove that node and continue. After the last node it becomes null.
    rPosition = P(node->pNext);
    return node->data;
}

template <class TYPE> TYPE PtrListOf<TYPE>::GetNext(POSITION& rPosition) const
{
    Node* node = N(rPosition);
    ASSERT(node != nullptr);
    rPosition = P(node->pNext);
    return node->data;
}

template <class TYPE> TYPE& PtrListOf<TYPE>::GetPrev(POSITION& rPosition)
{
    Node* node = N(rPosition);
    ASSERT(node != nullptr);
    rPosition = P(node->pPrev);
    return node->data;
}

template <class TYPE> TYPE PtrListOf<TYPE>::GetPrev(POSITION& rPosition) const
{
    Node* node = N(rPosition);
    ASSERT(node != nullptr);
    rPosition = P(node->pPrev);
    return node->data;
}

template <class TYPE> TYPE& PtrListOf<TYPE>::GetAt(POSITION position)
{
    ASSERT(position != nullptr);
    return N(position)->data;
}

template <class TYPE> TYPE PtrListOf<TYPE>::GetAt(POSITION position) const
{
    ASSERT(position != nullptr);
    return N(position)->data;
}

template <class TYPE> void PtrListOf<TYPE>::SetAt(POSITION pos, TYPE newElement)
{
    ASSERT(pos != nullptr);
    N(pos)->data = newElement;
}

template <class TYPE> void PtrListOf<TYPE>::RemoveAt(POSITION position)
{
    Node* node = N(position);
    ASSERT(node != nullptr);
    if (!node)
        return;
    // Each side is bridged over the node; where a neighbour is missing, the head or tail moves
    // instead. Removing the sole node leaves both null.
    if (node->pPrev)
        node->pPrev->pNext = node->pNext;
    else
        m_pHead = node->pNext;
    if (node->pNext)
        node->pNext->pPrev = node->pPrev;
    else
        m_pTail = node->pPrev;
    delete node;
    --m_nCount;
}

template <class TYPE> POSITION PtrListOf<TYPE>::InsertBefore(POSITION position, TYPE newElement)
{
    Node* node = N(position);
    // A null position means the front of the list here, and the back in InsertAfter.
    if (!node)
        return AddHead(newElement);
    return P(NewNode(node->pPrev, node, newElement));
}

template <class TYPE> POSITION PtrListOf<TYPE>::InsertAfter(POSITION position, TYPE newElement)
{
    Node* node = N(position);
    if (!node)
        return AddTail(newElement);
    return P(NewNode(node, node->pNext, newElement));
}

template <class TYPE> POSITION PtrListOf<TYPE>::Find(TYPE searchValue, POSITION startAfter) const
{
    // The search begins behind startAfter, so passing in the last result finds the next match.
    // Elements are pointers, compared by address.
    Node* node = startAfter ? N(startAfter)->pNext : m_pHead;
    for (; node; node = node->pNext)
    {
        if (node->data == searchValue)
            return P(node);
    }
    return nullptr;
}

template <class TYPE> POSITION PtrListOf<TYPE>::FindIndex(int nIndex) const
{
    // The range check guarantees that the walk below never steps onto a null node. Index 2 takes
    // two steps from the head.
    if (nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    Node* node = m_pHead;
    while (nIndex-- > 0)
        node = node->pNext;
    return P(node);
}

// The member bodies are in this source file, so another element type needs its own instantiation
// here to link.
template class PtrListOf<void*>;
template class PtrListOf<CObject*>;

} // namespace zr
