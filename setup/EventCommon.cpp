// What the Event pages share.
#include "EventCommon.h"

#include "DvrConnection.h"
#include "SkinPaint.h"

// Helpers that translate between stored record values and what the Event pages show, and that give
// those pages a common look. The lookups check their index first and answer a bad one with a
// fallback: 5 seconds, a blank, an empty caption or a null pointer. Callers of EventActionByte
// therefore have to test for null before writing through the result.
int DurationFromIndex(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(std::size(kEventDurationSeconds)))
        return 5;
    return kEventDurationSeconds[nIndex];
}

DWORD EventRelayType(const CSetupPage& page)
{
    const CDvrConnection* pConn = page.Connection();
    return pConn ? pConn->m_nRelayType : 0;
}

BYTE* EventActionByte(SetupRecord& rec, int nKind, int nChannel)
{
    SetupEventAction& action = rec.m_byEventAction;
    // Kinds 4 and 5 are answered before the channel is checked, so a channel out of range does no
    // harm for them.
    if (nKind == 4)
        return &action.m_byKind4;
    if (nKind == 5)
        return &action.m_byKind5;
    // The mask table is indexed by kinds 0 to 3, so both indexes are checked before use.
    if (nKind < 0 || nKind > 3 || nChannel < 0 || nChannel >= SETUP_CHANNELS)
        return nullptr;
    return &action.m_byChannelMask[nKind][nChannel];
}

CString EventItemText(const CSetupItems& items, int nIndex)
{
    if (nIndex < 0 || nIndex >= items.Count())
        return CString(" ");
    return items.At(nIndex);
}

CString EventKindCaption(const CSetupPage& page, int nKind)
{
    if (nKind < 0 || nKind >= EVENT_KINDS)
        return CString();
    return page.LoadText(kEventKindCaption[nKind]);
}

void DrawEventStrip(CDC* pDC, CBitmap& bmp, const CRect& rc)
{
    // GetSafeHandle yields null for a bitmap that holds no handle.
    DrawBitmap(pDC, static_cast<HBITMAP>(bmp.GetSafeHandle()), rc, TRUE, 0);
}

void StyleEventPair(CSetupPage& page, int nRow, int xFirst, int xSecond, int y, UINT nFirstText, UINT nSecondText)
{
    page.StyleTextButton(page.RowOn(nRow), SETUP_BMP_ON, CRect(xFirst, y, xFirst + 100, y + 17),
                         page.LoadText(nFirstText), 38, FALSE, SETUP_BUTTON_COLORS);
    page.StyleTextButton(page.RowOff(nRow), SETUP_BMP_OFF, CRect(xSecond, y, xSecond + 100, y + 17),
                         page.LoadText(nSecondText), 38, FALSE, SETUP_BUTTON_COLORS);
}

void StyleEventPrev(CSetupPage& page)
{
    page.StyleBottomButton(CSetupPage::ID_BOTTOM + 2, 304, 396, EVENT_STR_PREV);
}
