// The list picker and the time picker of the local search views: the remote search views' pickers
// (SearchPickers.h, the same skin, layout and delivery) working for the local search frame, from the
// templates 137 and 138, which hold the same controls as the remote ones.
#pragma once

#include "SearchPickers.h"

#define IDD_LOCAL_LIST_PICKER 137
#define IDD_LOCAL_TIME_PICKER 138

class CLocalSearchDlg;

class CLocalListPicker : public CSearchListPicker
{
public:
    CLocalListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest, int nFirstChoice,
                     BOOL bFourColumns);
    // Creates the popup owned by the local frame.
    BOOL CreateFor(CLocalSearchDlg* pFrame);
    HINSTANCE Resources() const override;
    // The choice goes to the local frame (CLocalSearchDlg::OnListPicked).
    void DeliverChoice(int nIndex) override;

    CLocalSearchDlg* m_pLocalFrame = nullptr;

protected:
    // The local frame's pointer is cleared, then the object goes.
    void PostNcDestroy() override;
};

class CLocalTimePicker : public CSearchTimePicker
{
public:
    CLocalTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest);
    BOOL CreateFor(CLocalSearchDlg* pFrame);
    HINSTANCE Resources() const override;
    // The values go to the local frame (CLocalSearchDlg::OnTimePicked) whatever closes the picker.
    void DeliverTime() override;

    CLocalSearchDlg* m_pLocalFrame = nullptr;

protected:
    void PostNcDestroy() override;
};
