// What the Event pages share: the six event kinds in their one order, the relay outputs, the duration list
// of the relay and notification times, the record bytes of the action table, and the looks of the pages'
// Yes / No pairs and strips.
#pragma once

#include "SetupPage.h"

// Event kinds 0..5 in the order every Event page uses (action, notify and mail tables are stored per kind).
constexpr int EVENT_KINDS = 6;
inline constexpr UINT kEventKindCaption[EVENT_KINDS] = {5133, 5130, 5131, 5030, 5502, 5837};

// Relay outputs 1..4 (one when the recorder reports relay type 2).
constexpr int EVENT_RELAYS = 4;
constexpr DWORD EVENT_RELAY_TYPE_ONE_OUTPUT = 2;

// Texts of the Event pages.
constexpr UINT EVENT_STR_SET = 5686;         // the value of the rows that lead to another page
constexpr UINT EVENT_STR_RELAY = 6318;       // "Relay" (with the output number)
constexpr UINT EVENT_STR_DURATION = 5669;
constexpr UINT EVENT_STR_EVENT_RELAY = 6080;
constexpr UINT EVENT_STR_RELAY_MODE = 6081;
constexpr UINT EVENT_STR_SCHEDULE = 5692;
constexpr UINT EVENT_STR_ACTION = 5733;      // the Event menu's action button
constexpr UINT EVENT_STR_PREV = 5583;
constexpr UINT EVENT_STR_YES = 5735;
constexpr UINT EVENT_STR_NO = 5736;

// Skin bitmaps of the Event pages.
constexpr UINT EVENT_BMP_BACK = 1751;        // page background
constexpr UINT EVENT_BMP_ROW_STRIP = 2360;   // the strip behind a row (400 x 19)
constexpr UINT EVENT_BMP_TITLE_STRIP = 2361; // the strip of a title or a header row
constexpr UINT EVENT_BMP_WIDE_BUTTON = 2259; // 160 x 22 text button (Send Test Mail, Attach Image)

// The seconds of the duration lists (relay times, notification time).
inline constexpr int kEventDurationSeconds[10] = {5, 10, 30, 60, 90, 120, 150, 180, 210, 240};

// The seconds of duration item nIndex; any index outside the list gives 5.
int DurationFromIndex(int nIndex);

// The recorder's relay type (0 without a connection: four outputs).
DWORD EventRelayType(const CSetupPage& page);

// The action byte of an event kind on a channel: the channel's byte of kinds 0..3, the recorder's byte of
// kinds 4 and 5 (the channel is then ignored). Null for a kind outside 0..5 or a channel outside 0..15.
BYTE* EventActionByte(SetupRecord& rec, int nKind, int nChannel);

// The text of a list field for a stored index: the item, or a single blank for an index outside the list.
// The field then looks empty but still opens its list, so the user can replace the stray value.
CString EventItemText(const CSetupItems& items, int nIndex);

// The caption of an event kind ("" outside 0..5).
CString EventKindCaption(const CSetupPage& page, int nKind);

// Stretches a strip bitmap over rc.
void DrawEventStrip(CDC* pDC, CBitmap& bmp, const CRect& rc);

// A pair of text buttons of row nRow (m_btnOn / m_btnOff of the base) at (xFirst, y) and (xSecond, y),
// 100 x 17, captions drawn 38 pixels from the left.
void StyleEventPair(CSetupPage& page, int nRow, int xFirst, int xSecond, int y, UINT nFirstText, UINT nSecondText);

// The Prev button (482) of the Event sub-pages at (304, 396).
void StyleEventPrev(CSetupPage& page);
