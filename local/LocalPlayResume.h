// What the local views remember of the last local play, so that the local search frame opens again on the
// view that started it: the view, its choice, the day view's time and a copy of the day's segment list.
// The main window keeps the block across frames; the local views write it, the local search menu reads it.
// Everything here runs on the UI thread.
#pragma once

#include "wintypes.h"

// One recorded segment that touches a day, in the list the local calendar hands to the local day view.
struct DaySegmentNode
{
    DWORD m_dwChannelMask;     // bit n = channel n (0-15)
    BYTE m_byKind;             // 0 continuous recording, or the event kind 1, 2 or 4
    DWORD m_tStart;            // recorder time, host order
    DWORD m_tEnd;              // recorder time, host order
    DaySegmentNode* m_pNext;   // null at the end
};

// Which local view started or moved the last local play.
enum LocalResumeSource : BYTE
{
    LOCAL_RESUME_NONE = 0,
    LOCAL_RESUME_EVENT_LIST = 1,
    LOCAL_RESUME_DAY_VIEW = 2,
    LOCAL_RESUME_BOOKMARKS = 3,
    LOCAL_RESUME_FILE_LIST = 4,
};

struct LocalPlayResume
{
    BYTE m_bValid;               // 1 when set
    BYTE m_nSourceView;          // LocalResumeSource
    BYTE m_nChoice;              // the event list's kind filter 1, 2 or 4
    DWORD m_nValue;              // the day view's played time
    DaySegmentNode* m_pNodes;    // the day view's segment list, owned by the block
    DaySegmentNode* m_pNodesTail;
    int m_nRow;                  // the list row to select again
};

// Frees the block's node list and zeroes the whole block.
void ClearLocalPlayResume(LocalPlayResume& resume);
// A node-by-node copy of a list (null for an empty one); the caller owns it.
DaySegmentNode* CopyDaySegmentList(const DaySegmentNode* pHead);
// Frees every node of a list.
void FreeDaySegmentList(DaySegmentNode* pHead);
