/*
 * Copies and frees linked lists of day segments and clears the resume block that owns one. A copy
 * shares no node with its source, so each list is freed on its own.
 */
#include "LocalPlayResume.h"

#include <cstring>

void FreeDaySegmentList(DaySegmentNode* pHead)
{
    while (pHead != nullptr)
    {
        DaySegmentNode* pNext = pHead->m_pNext;
        delete pHead;
        pHead = pNext;
    }
}

DaySegmentNode* CopyDaySegmentList(const DaySegmentNode* pHead)
{
    DaySegmentNode* pFirst = nullptr;
    DaySegmentNode** ppLink = &pFirst;
    for (const DaySegmentNode* p = pHead; p != nullptr; p = p->m_pNext)
    {
        auto* pCopy = new DaySegmentNode(*p);
        // The struct copy also took over the source's link; left there, the last copy could lead
        // into the source list.
        pCopy->m_pNext = nullptr;
        *ppLink = pCopy;
        ppLink = &pCopy->m_pNext;
    }
    return pFirst;
}

void ClearLocalPlayResume(LocalPlayResume& resume)
{
    FreeDaySegmentList(resume.m_pNodes);
    // Padding too: the block is compared and copied as bytes.
    std::memset(&resume, 0, sizeof(resume));
}
