// The local search views' pickers (LocalPickers.h).
#include "LocalPickers.h"

CLocalListPicker::CLocalListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest, int nFirstChoice,
                                   BOOL bFourColumns)
    : CSearchListPicker(pView, nFieldId, pRequest, nFirstChoice, bFourColumns)
{
    // Assigned after the base constructor has finished, so this value replaces whatever template
    // number the base class stored; set any earlier, it could be overwritten.
    m_nIDTemplate = IDD_LOCAL_LIST_PICKER;
}

CLocalTimePicker::CLocalTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest)
    : CSearchTimePicker(pView, nFieldId, pRequest)
{
    m_nIDTemplate = IDD_LOCAL_TIME_PICKER;
}
