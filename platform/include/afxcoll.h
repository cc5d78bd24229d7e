// Pointer lists and simple arrays.
//
// A list POSITION names one entry and stays valid until that entry is removed, so a walk may remove the
// entry it has just passed (take the next POSITION first). Lists do not own what they point to.
#pragma once

#include "afxobj.h"
#include "afxstr.h"

#include <vector>

struct ZrListPosition;
typedef ZrListPosition* POSITION;

namespace zr
{

// The doubly linked list behind CPtrList and CObList; built for void* and CObject* only.
template <class TYPE> class PtrListOf : public CObject
{
public:
    explicit PtrListOf(int nBlockSize = 10);
    ~PtrListOf() override;
    PtrListOf(const PtrListOf&) = delete;
    PtrListOf& operator=(const PtrListOf&) = delete;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // The list must not be empty.
    TYPE& GetHead();
    TYPE GetHead() const;
    TYPE& GetTail();
    TYPE GetTail() const;
    TYPE RemoveHead();
    TYPE RemoveTail();

    POSITION AddHead(TYPE newElement);
    POSITION AddTail(TYPE newElement);
    // Copies the other list's entries in, keeping their order.
    void AddHead(PtrListOf* pNewList);
    void AddTail(PtrListOf* pNewList);
    void RemoveAll();

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    // Return the entry at rPosition and move rPosition on (null past the end).
    TYPE& GetNext(POSITION& rPosition);
    TYPE GetNext(POSITION& rPosition) const;
    TYPE& GetPrev(POSITION& rPosition);
    TYPE GetPrev(POSITION& rPosition) const;

    TYPE& GetAt(POSITION position);
    TYPE GetAt(POSITION position) const;
    void SetAt(POSITION pos, TYPE newElement);
    void RemoveAt(POSITION position);
    // A null position inserts at the head (before) or the tail (after).
    POSITION InsertBefore(POSITION position, TYPE newElement);
    POSITION InsertAfter(POSITION position, TYPE newElement);

    // Searches from the head, or from the entry after startAfter; null when absent.
    POSITION Find(TYPE searchValue, POSITION startAfter = nullptr) const;
    // Null when nIndex is negative or not below the count.
    POSITION FindIndex(int nIndex) const;

private:
    struct Node
    {
        Node* pNext;
        Node* pPrev;
        TYPE data;
    };
    static Node* N(POSITION pos) { return reinterpret_cast<Node*>(pos); }
    static POSITION P(Node* node) { return reinterpret_cast<POSITION>(node); }
    Node* NewNode(Node* pPrev, Node* pNext, TYPE data);

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    int m_nCount = 0;
};

extern template class PtrListOf<void*>;
extern template class PtrListOf<CObject*>;

// A growable array with MFC's interface; indices are checked in debug builds.
template <class TYPE, class ARG_TYPE = TYPE> class ArrayOf : public CObject
{
public:
    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_data.empty(); }
    void SetSize(int nNewSize, int nGrowBy = -1)
    {
        (void)nGrowBy;
        m_data.resize(static_cast<size_t>(nNewSize < 0 ? 0 : nNewSize));
    }
    void RemoveAll() { m_data.clear(); }
    void FreeExtra() { m_data.shrink_to_fit(); }

    TYPE GetAt(int nIndex) const { return m_data[Checked(nIndex)]; }
    void SetAt(int nIndex, ARG_TYPE newElement) { m_data[Checked(nIndex)] = newElement; }
    TYPE& ElementAt(int nIndex) { return m_data[Checked(nIndex)]; }
    TYPE operator[](int nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](int nIndex) { return ElementAt(nIndex); }
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }

    void SetAtGrow(int nIndex, ARG_TYPE newElement)
    {
        ASSERT(nIndex >= 0);
        if (nIndex >= GetSize())
            SetSize(nIndex + 1);
        m_data[static_cast<size_t>(nIndex)] = newElement;
    }
    int Add(ARG_TYPE newElement)
    {
        m_data.push_back(newElement);
        return GetSize() - 1;
    }
    // nIndex past the end grows the array first, as MFC does.
    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1)
    {
        ASSERT(nIndex >= 0 && nCount >= 0);
        if (nIndex < 0 || nCount <= 0)
            return;
        if (nIndex > GetSize())
            SetSize(nIndex);
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), newElement);
    }
    // The range is clamped to the array.
    void RemoveAt(int nIndex, int nCount = 1)
    {
        ASSERT(nIndex >= 0 && nCount >= 0);
        if (nIndex < 0 || nCount <= 0 || nIndex >= GetSize())
            return;
        int end = nCount > GetSize() - nIndex ? GetSize() : nIndex + nCount;
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + end);
    }

private:
    size_t Checked(int nIndex) const
    {
        ASSERT(nIndex >= 0 && nIndex < GetSize());
        return static_cast<size_t>(nIndex);
    }
    std::vector<TYPE> m_data;
};

} // namespace zr

class CPtrList : public zr::PtrListOf<void*>
{
public:
    using PtrListOf::PtrListOf;
};

class CObList : public zr::PtrListOf<CObject*>
{
public:
    using PtrListOf::PtrListOf;
};

class CPtrArray : public zr::ArrayOf<void*>
{
};

class CDWordArray : public zr::ArrayOf<DWORD>
{
};

class CStringArray : public zr::ArrayOf<CString, const CString&>
{
};
