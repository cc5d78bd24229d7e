// The per-channel On/Off and list pages of the Display menu: covert and camera status.
#include "DisplayPages.h"

#include "RemoteSetupDlg.h"

namespace
{
constexpr UINT kBmpBack = 1721;
constexpr UINT kStrCameraOn = 6040;
constexpr UINT kStrCameraOff = 6041;
constexpr int kStatusListWidth = 180;

int RowTop(int k)
{
    return CSetupPage::kRowPitch * k;
}
} // namespace

// The function works on the record alone and touches no control, so SetStatus can call it for
// whichever channel it is changing.
void ClearCameraRecording(SetupRecord& rec, int ch)
{
    // Nothing below checks the channel again before using it as an index, so a value outside 0 to
    // SETUP_CHANNELS - 1 has to leave here.
    if (ch < 0 || ch >= SETUP_CHANNELS)
        return;
    // The list holds pointers into the record, so the zeros land in the record itself. Type 5 has
    // its switch array here in place of a rate array.
    for (uint8_t* pArray : {rec.m_byAlarmRate, rec.m_byMotionRate, rec.m_bySchedRate, rec.m_byType4Rate,
                            rec.m_byType5On, rec.m_byAlarmAudio, rec.m_byMotionAudio, rec.m_bySchedAudio,
                            rec.m_byType4Audio, rec.m_byType5Audio})
        pArray[ch] = 0;
    // The reference matters: a copied profile would be zeroed and dropped, and the record would
    // keep its old rates.
    for (SetupProfile& profile : rec.m_byProfile)
    {
        profile.m_byRate[ch] = 0;
        profile.m_byAudio[ch] = 0;
    }
}

// ---- covert ---------------------------------------------------------------------------------------------

CDispCovertPage::CDispCovertPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpBack;
}

// Each row is styled and filled whether or not the recorder has that channel; rows from
// m_nChannels on are then hidden. The record is only read here.
void CDispCovertPage::InitControls()
{
    StyleBottomButton(ID_BOTTOM, 2, 396, SETUP_STR_ALL_CHECK);
    StyleBottomButton(ID_BOTTOM + 1, 103, 396, SETUP_STR_RETURN_ALL);
    for (int k = 0; k < kRows; ++k)
    {
        const int top = RowTop(k);
        StyleRowCheck(RowCheck(k), 6, top + 7);
        StyleCaption(Text(ID_TEXT + k), CRect(26, top + 9, 86, top + 23), ChannelCaption(k + 1));
        StyleOnOffPair(k, top + 6);
        // A stored 2 shows as Off, yet the byte stays 2 until the user sets the row.
        SetPairState(k, Rec().m_byCovert[k] == 1);
        const BOOL bShown = k < m_nChannels;
        // The casts give the braced list one element type, which the range loop needs to deduce
        // it.
        for (CWnd* pControl : {static_cast<CWnd*>(&RowCheck(k)), static_cast<CWnd*>(&Text(ID_TEXT + k)),
                               static_cast<CWnd*>(&RowOn(k)), static_cast<CWnd*>(&RowOff(k))})
            ShowControl(*pControl, bShown);
    }
}

// ForEachAffectedRow picks the rows; each one gets its button state and its byte in the same step,
// so display and record agree.
void CDispCovertPage::SetCovert(int nRow, BYTE byValue)
{
    ForEachAffectedRow(nRow,
                       [this, byValue](int k)
                       {
                           SetPairState(k, byValue == 1);
                           Rec().m_byCovert[k] = byValue;
                       });
}

// ---- camera status --------------------------------------------------------------------------------------

CDispCamStatusPage::CDispCamStatusPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpBack;
    m_bClosePopupsOnClick = TRUE;
}

// An item's position is also the byte stored for it, so off must stay first. Clearing first keeps
// a second call from appending duplicates.
void CDispCamStatusPage::LoadItemTexts()
{
    m_items.Clear();
    m_items.Add(LoadText(kStrCameraOff));
    m_items.Add(LoadText(kStrCameraOn));
}

void CDispCamStatusPage::InitControls()
{
    // The texts must be loaded before the loop, which looks them up for every field.
    LoadItemTexts();
    StyleBottomButton(ID_BOTTOM, 2, 396, SETUP_STR_ALL_CHECK);
    StyleBottomButton(ID_BOTTOM + 1, 103, 396, SETUP_STR_RETURN_ALL);
    for (int k = 0; k < kRows; ++k)
    {
        const int top = RowTop(k);
        StyleRowCheck(RowCheck(k), 6, top + 7);
        StyleCaption(Text(ID_TEXT + k), CRect(28, top + 9, 88, top + 23), ChannelCaption(k + 1));
        CSkinStatic& field = Text(ID_FIELD + k);
        StyleValueField(field, CRect(165, top + 8, 287, top + 22));
        SetFieldText(field, m_items.At(Rec().m_byCamEnable[k] == 0 ? 0 : 1));
        const BOOL bShown = k < m_nChannels;
        ShowControl(RowCheck(k), bShown);
        ShowControl(Text(ID_TEXT + k), bShown);
        ShowControl(field, bShown);
    }
}

// Field ids map to rows by their offset: 809 is row 3. Clicks on captions (790 and up) fall
// outside the range and are ignored.
void CDispCamStatusPage::OnTextClick(int nId)
{
    if (nId >= ID_FIELD && nId < ID_FIELD + kRows)
        OnStatusField(nId - ID_FIELD);
}

// The row number goes along as the list code and comes back as nCode in OnListResult, which is how
// the result finds its row.
void CDispCamStatusPage::OnStatusField(int nRow)
{
    if (nRow >= 0 && nRow < m_nChannels)
        OpenListFor(Text(ID_FIELD + nRow), nRow, m_items.Items(), kStatusListWidth);
}

void CDispCamStatusPage::OnListResult(int nCode, int nIndex)
{
    // The index becomes the stored byte, so anything but the two list positions is dropped before
    // it reaches a row.
    if (nIndex != 0 && nIndex != 1)
        return;
    ForEachAffectedRow(nCode, [this, nIndex](int k) { SetStatus(k, nIndex); });
}

void CDispCamStatusPage::SetStatus(int ch, int nIndex)
{
    SetFieldText(Text(ID_FIELD + ch), m_items.At(nIndex));
    Rec().m_byCamEnable[ch] = BYTE(nIndex);
    // A camera that is off records nothing: no frames, no switch, no sound, in any record type or profile.
    // Turning it on again leaves them at 0 until the record-type pages set them.
    if (nIndex == 0)
        ClearCameraRecording(Rec(), ch);
}
