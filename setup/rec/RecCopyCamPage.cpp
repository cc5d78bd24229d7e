// The copy camera page.
#include "RecCopyCamPage.h"

#include "RemoteSetupDlg.h"
#include "SetupOwner.h"
#include "SkinMsgBox.h"
#include "mediahost.h"

#include <cstring>
#include <vector>

namespace
{
// Copies one camera's recording settings to the checked cameras, for the record type and profile
// given to Create. ArraysOf lists the record's per-channel arrays for that type, and OnSave copies
// the source channel's entries inside temporary buffers. CheckCopyTargets then judges the result:
// if it passes, the buffers are written back and ReturnToCaller opens the page for that record
// type, otherwise a notice appears and this page stays open. Cancel goes straight to
// ReturnToCaller without touching the record.
constexpr UINT kBmpBack = 1721;
constexpr UINT kStrSave = 6125;
constexpr UINT kStrCancel = 5542;
constexpr UINT kStrRefused1 = 6126;
constexpr UINT kStrRefused2 = 6127;
constexpr int kIdSave = 482;
constexpr int kIdCancel = 483;

// One per-channel array of a record type: 16 entries of nEntry bytes from pBase.
struct CopyArray
{
    // Points into the record itself, so writing through it changes the live settings.
    BYTE* pBase;
    size_t nEntry;
};

// The arrays one record type copies; the first three are its resolution, rate (type 5: switch) and audio.
std::vector<CopyArray> ArraysOf(SetupRecord& r, int nRecType, int nProfile)
{
    switch (nRecType)
    {
    case 0:
    {
        // The clamp keeps an out-of-range profile number inside the array: a negative one uses
        // profile 0, one too large the last.
        SetupProfile& p = r.m_byProfile[std::clamp(nProfile, 0, SETUP_PROFILES - 1)];
        return {{p.m_byResolution, 1}, {p.m_byRate, 1}, {p.m_byAudio, 1}};
    }
    case 1:
        // The entry size is what one input occupies: four single bytes for preset cameras and
        // actions, 8 bytes for four 16-bit preset numbers. Copying channel 2 to channel 5 thus
        // moves bytes 16..23 of m_wAlarmPreset to 40..47.
        return {{r.m_byResolution[1], 1},
                {r.m_byAlarmRate, 1},
                {r.m_byAlarmAudio, 1},
                {&r.m_byAlarmPresetCam[0][0], 4},
                {&r.m_byAlarmPresetAct[0][0], 4},
                {reinterpret_cast<BYTE*>(&r.m_wAlarmPreset[0][0]), 8},
                {r.m_bySensorType, 1},
                {r.m_bySensorMode, 1}};
    case 2:
        return {{r.m_byResolution[2], 1},
                {r.m_byMotionRate, 1},
                {r.m_byMotionAudio, 1},
                {r.m_byMotionSensitivity, 1}};
    case 4:
        return {{r.m_byResolution[4], 1},
                {r.m_byType4Rate, 1},
                {r.m_byType4Audio, 1},
                {r.m_byType4Sensitivity, 1}};
    case 5:
        return {{r.m_byResolution[5], 1}, {r.m_byType5On, 1}, {r.m_byType5Audio, 1}};
    default:
        // An unlisted type yields no arrays, which makes OnSave return at once.
        return {};
    }
}
} // namespace

CRecCopyCamPage::CRecCopyCamPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpBack;
}

BOOL CRecCopyCamPage::Create(CRemoteSetupDlg* pFrame, int nRecType, int nProfile)
{
    m_nRecType = nRecType;
    m_nProfile = nProfile;
    return CSetupPage::Create(pFrame);
}

void CRecCopyCamPage::InitControls()
{
    // Each row has the source radio button on the left and the target check box on the right; rows
    // from m_nChannels on are hidden.
    for (int i = 0; i < kRows; ++i)
    {
        const int y = 7 + kRowPitch * i;
        StyleRadio(Radio(i), CRect(46, y, 61, y + 15));
        StyleCaption(Text(ID_TEXT + i), CRect(68, y + 2, 138, y + 16), ChannelCaption(i + 1));
        StyleRowCheck(RowCheck(i), 226, y);
        StyleCaption(Text(ID_TEXT + 16 + i), CRect(248, y + 2, 318, y + 16), ChannelCaption(i + 1),
                     SETUP_VALUE_COLOR);
        const BOOL bShown = i < m_nChannels;
        ShowControl(Radio(i), bShown);
        ShowControl(Text(ID_TEXT + i), bShown);
        ShowControl(RowCheck(i), bShown);
        ShowControl(Text(ID_TEXT + 16 + i), bShown);
        if (Radio(i).m_hWnd != nullptr)
            Radio(i).SendMessage(BM_SETCHECK, i == 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    StyleBottomButton(kIdSave, 204, 396, kStrSave);
    StyleBottomButton(kIdCancel, 304, 396, kStrCancel);
}

void CRecCopyCamPage::OnBottomButton(int nId)
{
    if (nId == kIdSave)
        OnSave();
    else if (nId == kIdCancel)
        OnCancelCopy();
}

// Falls back to channel 0 when no radio button is checked.
int CRecCopyCamPage::SourceChannel() const
{
    for (int i = 0; i < m_nChannels; ++i)
    {
        if (m_radio[i].m_hWnd != nullptr && m_radio[i].SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED)
            return i;
    }
    return 0;
}

// Returns 1 if a channel that is not enabled would have a nonzero rate or audio value, else 0. It
// looks at all the page's channels, not just the copied ones, so an unchecked channel in that
// state also refuses the copy.
int CRecCopyCamPage::CheckCopyTargets(const SetupRecord& record, int nChannels, const BYTE* /*pRes*/,
                                      const BYTE* pRate, const BYTE* pAudio)
{
    for (int ch = 0; ch < nChannels && ch < SETUP_CHANNELS; ++ch)
    {
        if (record.m_byCamEnable[ch] == 0 && (pRate[ch] != 0 || pAudio[ch] != 0))
            return 1;
    }
    return 0;
}

void CRecCopyCamPage::OnSave()
{
    std::vector<CopyArray> arrays = ArraysOf(Rec(), m_nRecType, m_nProfile);
    if (arrays.empty())
        return;
    // Working copies: nothing reaches the record unless the whole copy may be stored.
    std::vector<std::vector<BYTE>> work;
    for (const CopyArray& a : arrays)
        work.emplace_back(a.pBase, a.pBase + a.nEntry * SETUP_CHANNELS);
    const int s = SourceChannel();
    int nChanged = 0;
    for (int t = 0; t < m_nChannels; ++t)
    {
        // Skipping the source keeps its entries unchanged, so every target gets the same values,
        // and memcpy never sees overlapping ranges.
        if (t == s || !IsRowChecked(t))
            continue;
        for (size_t a = 0; a < arrays.size(); ++a)
            std::memcpy(&work[a][arrays[a].nEntry * t], &work[a][arrays[a].nEntry * s], arrays[a].nEntry);
        ++nChanged;
    }
    // With no target checked, the page simply stays open.
    if (nChanged == 0)
        return;
    // Relies on the order in ArraysOf: buffers 0, 1 and 2 are resolution, rate or switch, and
    // audio.
    if (CheckCopyTargets(Rec(), m_nChannels, work[0].data(), work[1].data(), work[2].data()) != 0)
    {
        ShowCopyMessage(1);
        return;
    }
    for (size_t a = 0; a < arrays.size(); ++a)
        std::memcpy(arrays[a].pBase, work[a].data(), work[a].size());
    ReturnToCaller(true);
}

void CRecCopyCamPage::OnCancelCopy()
{
    ReturnToCaller(false);
}

void CRecCopyCamPage::ReturnToCaller(bool bSaved)
{
    // The opener closes this page, so nothing after the call may use its members.
    CRemoteSetupDlg* pFrame = m_pFrame;
    if (pFrame == nullptr)
        return;
    // Each opener closes this page.
    switch (m_nRecType)
    {
    case 0:
        // After a save the copied profile is reopened; after a cancel, 0 is passed instead.
        pFrame->OpenRecProfilePage(bSaved ? m_nProfile : 0);
        break;
    case 1:
        pFrame->OpenRecAlarmPage(0);
        break;
    case 2:
        pFrame->OpenRecMotionPage();
        break;
    case 4:
        pFrame->OpenRecType4Page();
        break;
    case 5:
        pFrame->OpenRecType5Page();
        break;
    default:
        break;
    }
}

void CRecCopyCamPage::ShowCopyMessage(int nCode)
{
    if (nCode != 1 || m_pFrame == nullptr)
        return;
    CMainDlgMedia* pMain = Main();
    CSkinMsgBox box(m_pFrame, pMain ? pMain->m_byOpacity[OPACITY_NOTICE] : BYTE(255),
                    pMain ? HINSTANCE(pMain->m_hResDll) : nullptr);
    const UINT lines[2] = {kStrRefused1, kStrRefused2};
    CDC* pDC = GetDC();
    // The text is measured in the page's own font. If none is selected here, pOldFont stays null
    // and the restore below is skipped.
    CFont* pOldFont = pDC != nullptr && GetFont() != nullptr ? pDC->SelectObject(GetFont()) : nullptr;
    for (int i = 0; i < 2; ++i)
    {
        const CString strLine = LoadText(lines[i]);
        // Clearing the buffer first and copying at most kMaxLine - 1 characters leaves a closing
        // zero even when the text is cut.
        std::memset(box.m_szLine[i], 0, sizeof(box.m_szLine[i]));
        std::strncpy(box.m_szLine[i], strLine, CSkinMsgBox::kMaxLine - 1);
        const int cx = pDC != nullptr ? pDC->GetTextExtent(strLine).cx : 0;
        // Adds a fifth to the measured width, rounded down: 101 pixels become 121. Without a
        // device context the width is 0.
        box.m_nLineWidth[i] = int(cx * 1.2);
    }
    // The old font must be back in place before the device context is released.
    if (pOldFont != nullptr)
        pDC->SelectObject(pOldFont);
    if (pDC != nullptr)
        ReleaseDC(pDC);
    box.m_nLines = 2;
    box.m_nMode = 1;
    Owner()->RunNoticeBox(box);
}
