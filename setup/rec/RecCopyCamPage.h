// The copy camera page: copies what one channel has for one record type to other channels of the same
// record type. Opened by Copy Cam (483) of a record-type page with that page's record type (0, 1, 2, 4 or 5)
// and, from the profile page, the profile shown. Save copies and returns to the calling page; Cancel returns
// without copying. A copy that would leave a channel whose camera is off with a rate or audio is refused
// with a message and changes nothing.
//
// Control ids: source radio buttons 1040 + i, source captions 790 + i, target check boxes 490 + i, target
// captions 806 + i (channel i + 1), Save 482, Cancel 483.
#pragma once

#include "SetupPage.h"

class CRecCopyCamPage : public CSetupPage
{
public:
    enum
    {
        IDD = 1056
    };
    explicit CRecCopyCamPage(CWnd* pParent = nullptr);

    using CSetupPage::Create;
    BOOL Create(CRemoteSetupDlg* pFrame, int nRecType, int nProfile);

    void OnSave();
    void OnCancelCopy();
    // 1 when a channel below nChannels has its camera off and a rate or audio that is not 0, else 0.
    static int CheckCopyTargets(const SetupRecord& record, int nChannels, const BYTE* pRes, const BYTE* pRate,
                                const BYTE* pAudio);
    void ShowCopyMessage(int nCode);

    int m_nRecType = 0;
    int m_nProfile = 0;

protected:
    void InitControls() override;
    void OnBottomButton(int nId) override;

    // The page of the record type, opened after Save (bSaved) or Cancel.
    void ReturnToCaller(bool bSaved);
    // The source: the first channel whose radio button is on (0 when none is).
    int SourceChannel() const;
};
