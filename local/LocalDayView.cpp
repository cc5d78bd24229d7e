// The local day view (LocalDayView.h).
#include "LocalDayView.h"

#include "LocalSearchDlg.h"
#include "LocalViewPlay.h"

#include "TimeText.h"

#include <algorithm>
#include <cstring>

namespace
{
// Shows one day's recorded segments as bars and starts local play from the cursor. The list given
// to the constructor belongs to the view until its destructor; each draw walks it, and NodeDayPart
// clips each node to the day before its rows are drawn. Play either asks for a new player or moves
// the running one, then leaves the time and a copy of the list in the shared resume record, so
// that record does not depend on the view's own nodes.
constexpr DWORD kFirstBadTime = 0x80000000u;

// -1, 0 or 1 as the date of u lies before, on or after (nYear, nMonth, nDay).
int CompareDate(const UserTime& u, int nYear, int nMonth, int nDay)
{
    // Month and day stay below 100, so the packed number sorts as the date does: year 2024, month
    // 0, day 30 gives 20240030, just below 20240100 for the next day.
    const long long a = (long long)u.m_nYear * 10000 + u.m_nMonth * 100 + u.m_nDay;
    const long long b = (long long)nYear * 10000 + nMonth * 100 + nDay;
    return a < b ? -1 : (a > b ? 1 : 0);
}
} // namespace

// A segment from 22:00 to 01:30 the next day gives 79200 to DAY_SECONDS - 1 on its first day and 0
// to 5400 on its second. On FALSE the two outputs are left unwritten.
BOOL NodeDayPart(const DaySegmentNode& node, int nYear, int nMonth, int nDay, int* pnStart, int* pnEnd)
{
    // The times are checked before the casts to LONG below, where 0x80000000 would turn negative.
    if (node.m_tStart >= kFirstBadTime || node.m_tEnd >= kFirstBadTime || node.m_byKind >= LOCAL_DAY_KINDS)
        return FALSE;
    UserTime s{}, e{};
    GetTime_tToUsertime((LONG)node.m_tStart, &s);
    GetTime_tToUsertime((LONG)node.m_tEnd, &e);
    const int nStartCmp = CompareDate(s, nYear, nMonth, nDay);
    const int nEndCmp = CompareDate(e, nYear, nMonth, nDay);
    if (nStartCmp > 0 || nEndCmp < 0)
        return FALSE;
    // The whole date decides, so a segment that runs past a month does not take another month's times.
    *pnStart = nStartCmp == 0 ? (int)(s.m_nHour * 3600 + s.m_nMinute * 60 + s.m_nSecond) : 0;
    *pnEnd = nEndCmp == 0 ? (int)(e.m_nHour * 3600 + e.m_nMinute * 60 + e.m_nSecond) : DAY_SECONDS - 1;
    return TRUE;
}

CLocalDayDlg::CLocalDayDlg(int nYear, int nMonth, int nDay, DaySegmentNode* pNodes, CWnd*)
    : TLocalWindow(IDD_LOCAL_DAY, nYear, nMonth, nDay), m_pNodes(pNodes)
{
}

CLocalDayDlg::~CLocalDayDlg()
{
    FreeDaySegmentList(m_pNodes);
}

bool CLocalDayDlg::PlayBlocked() const
{
    return LocalPlayButtonBlocked(this) != FALSE;
}

bool CLocalDayDlg::LastPlayStart(LONG* ptStart) const
{
    const LocalPlayResume& resume = Resume();
    if (resume.m_bValid != 1)
        return false;
    *ptStart = (LONG)resume.m_nValue;
    return true;
}

void CLocalDayDlg::DrawRecordBars(CDC* pDC)
{
    std::fill(std::begin(m_nLastBarEnd), std::end(m_nLastBarEnd), 0);
    for (const DaySegmentNode* p = m_pNodes; p != nullptr; p = p->m_pNext)
    {
        int s = 0, e = 0;
        if (!NodeDayPart(*p, m_nYear, m_nMonth, m_nDay, &s, &e))
            continue;
        for (int c = 0; c < LOCAL_DAY_ROWS; ++c)
        {
            // Bit c of the mask stands for row c, so a mask of 5 draws the segment on rows 0 and
            // 2.
            if ((p->m_dwChannelMask & (1u << c)) != 0)
                DrawRecordBar(pDC, c, p->m_byKind, s, e);
        }
    }
}

void CLocalDayDlg::ShowCalendar()
{
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->ShowCalendarView();
}

void CLocalDayDlg::OnPlay()
{
    ClosePickers();
    if (RemotePlaybackRuns())
        return;
    const DWORD t = CursorRecorderTime();
    if (!LocalPlayerRunsWithList(this))
    {
        // An empty name asks for every set.
        std::memset(&m_request, 0, sizeof(m_request));
        m_request.m_tStart = t;
        SetLocalPlayKey(this, 0);
        PostLocalPlayRequest(this, &m_request);
    }
    else
        SeekLocalPlayer(this, SEEK_FROM_DAY_VIEW, "", t);
    // Remembering comes before the close because it still reads the view's node list.
    RememberPlay(t);
    CloseLocalFrame(this);
}

void CLocalDayDlg::RememberPlay(DWORD t)
{
    LocalPlayResume& resume = Resume();
    ClearLocalPlayResume(resume);
    resume.m_bValid = 1;
    resume.m_nSourceView = LOCAL_RESUME_DAY_VIEW;
    resume.m_nValue = t;
    resume.m_pNodes = CopyDaySegmentList(m_pNodes);
    resume.m_pNodesTail = resume.m_pNodes;
    // The tail is the copy's last node; for an empty list head and tail both stay null.
    while (resume.m_pNodesTail != nullptr && resume.m_pNodesTail->m_pNext != nullptr)
        resume.m_pNodesTail = resume.m_pNodesTail->m_pNext;
}
