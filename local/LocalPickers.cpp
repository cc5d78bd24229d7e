// The local search views' pickers (LocalPickers.h).
#include "LocalPickers.h"

#include "LocalSearchDlg.h"

#include "afxres.h"

CLocalListPicker::CLocalListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest, int nFirstChoice,
                                   BOOL bFourColumns)
    : CSearchListPicker(pView, nFieldId, pRequest, nFirstChoice, bFourColumns)
{
    m_nIDTemplate = IDD_LOCAL_LIST_PICKER;
}

BOOL CLocalListPicker::CreateFor(CLocalSearchDlg* pFrame)
{
    m_pLocalFrame = pFrame;
    return CDialog::Create(m_nIDTemplate, pFrame);
}

HINSTANCE CLocalListPicker::Resources() const
{
    return m_pLocalFrame != nullptr ? m_pLocalFrame->Resources() : AfxGetResourceHandle();
}

void CLocalListPicker::DeliverChoice(int nIndex)
{
    if (m_pLocalFrame != nullptr)
        m_pLocalFrame->OnListPicked(m_pView, m_nFieldId, nIndex);
}

void CLocalListPicker::PostNcDestroy()
{
    if (m_pLocalFrame != nullptr)
        m_pLocalFrame->ForgetChild(this);
    CSearchListPicker::PostNcDestroy();
}

CLocalTimePicker::CLocalTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest)
    : CSearchTimePicker(pView, nFieldId, pRequest)
{
    m_nIDTemplate = IDD_LOCAL_TIME_PICKER;
}

BOOL CLocalTimePicker::CreateFor(CLocalSearchDlg* pFrame)
{
    m_pLocalFrame = pFrame;
    return CDialog::Create(m_nIDTemplate, pFrame);
}

HINSTANCE CLocalTimePicker::Resources() const
{
    return m_pLocalFrame != nullptr ? m_pLocalFrame->Resources() : AfxGetResourceHandle();
}

void CLocalTimePicker::DeliverTime()
{
    if (m_pLocalFrame != nullptr)
        m_pLocalFrame->OnTimePicked(m_pView, m_nFieldId, m_nHour, m_nMinute, m_nSecond);
}

void CLocalTimePicker::PostNcDestroy()
{
    if (m_pLocalFrame != nullptr)
        m_pLocalFrame->ForgetChild(this);
    CSearchTimePicker::PostNcDestroy();
}
