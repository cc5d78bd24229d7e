// The video window's local play list and event-play block: the window owns both and frees them.
#include "videoviewdlg.h"

#include <cstring>

void CVideoViewDlg::FreePlayList()
{
    PlayListEntry* pEntry = m_pPlayListHead;
    if (pEntry == nullptr)
        return;
    // The head is the player's current entry, which may lie anywhere in the chain.
    while (pEntry->m_pPrev != nullptr)
        pEntry = pEntry->m_pPrev;
    while (pEntry != nullptr)
    {
        PlayListEntry* pNext = pEntry->m_pNext;
        delete pEntry;
        pEntry = pNext;
    }
    m_pPlayListHead = nullptr;
    // The tail counts only while a head is set; clearing it leaves no pointer to freed memory behind.
    m_pPlayListTail = nullptr;
}

int CVideoViewDlg::ClearEventPlay()
{
    if (m_pEventItems != nullptr)
    {
        // The count never reaches past the table, whatever a writer left in it.
        const UINT nCount = m_nEventCount < MAX_EVENT_ITEMS ? m_nEventCount : MAX_EVENT_ITEMS;
        for (UINT i = 0; i < nCount; ++i)
        {
            delete m_pEventItems[i];
            m_pEventItems[i] = nullptr;
        }
        memset(m_pEventItems, 0, sizeof(EventListItem*) * MAX_EVENT_ITEMS);
    }
    m_bEventPlay = 0;
    m_nEventKind = 0;
    m_nEventIndex = 0;
    m_nEventCount = 0;
    return 0;
}
