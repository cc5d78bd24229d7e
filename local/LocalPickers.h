// The list picker and the time picker of the local search views: the search views' pickers (SearchPickers.h,
// the same skin, layout and delivery through the frame), from the templates 137 and 138, which hold the same
// controls as the remote ones.
#pragma once

#include "SearchPickers.h"

#define IDD_LOCAL_LIST_PICKER 137
#define IDD_LOCAL_TIME_PICKER 138

class CLocalListPicker : public CSearchListPicker
{
public:
    CLocalListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest, int nFirstChoice,
                     BOOL bFourColumns);
};

class CLocalTimePicker : public CSearchTimePicker
{
public:
    CLocalTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest);
};
