// The alarm preset page.
#include "RecAlarmPresetPage.h"

#include "DvrConnection.h"
#include "RemoteSetupDlg.h"
#include "SkinPaint.h"

#include <algorithm>

namespace
{
// Lets the user edit one alarm input at a time, its preset entries plus its sensor type and mode,
// working directly on the record that Rec() returns. InitControls builds the lists and lays out
// the controls; SelectInput then fills the fields from the chosen input and sets m_nChannel, the
// row that later edits write to. A click on a field runs from OnTextClick through OnValueClick to
// a popup list, and the choice arrives in OnListResult under the same code. Preset numbers take
// another path: they are typed, and stored when the edit loses focus.
constexpr UINT kBmpBack = 1751;
constexpr UINT kBmpFrameFirst = 2573; // 2573..2575 caption frames, 2576..2578 value frames
constexpr UINT kBmpTabs[4] = {2255, 2256, 2256, 2257};
constexpr UINT kTabCaptions[4] = {5682, 5683, 5030, 5760};
constexpr UINT kStrCamera = 5009;
constexpr UINT kStrOff = 5340;
constexpr int kIdEntryCaption = 790;
constexpr int kIdCamera = 794;
constexpr int kIdAction = 798;
constexpr int kIdSensorCaption = 802;
constexpr int kIdSensorType = 803;
constexpr int kIdSensorMode = 804;
// List codes count up from a base, one per entry: cameras use 4..7 and actions 8..11. The ranges
// must stay apart, because OnListResult finds the field to change by the code alone.
constexpr int kCodeCamera = 4;
constexpr int kCodeAction = 8;
constexpr int kCodeSensorType = 13;
constexpr int kCodeSensorMode = 14;

// Entries are 30 pixels apart, so their tops are 96, 126, 156 and 186; the sensor row at 226
// follows after a slightly larger gap.
int EntryTop(int e)
{
    return 96 + 30 * e;
}
constexpr int kSensorTop = 226;
} // namespace

BEGIN_MESSAGE_MAP(CRecAlarmPresetExPage, CSetupPage)
    ON_WM_ERASEBKGND()
    ON_CONTROL_RANGE(EN_KILLFOCUS, CRecAlarmPresetExPage::kFirstPresetEdit,
                     CRecAlarmPresetExPage::kFirstPresetEdit + SETUP_PRESET_ENTRIES - 1, OnPresetKillFocus)
END_MESSAGE_MAP()

CRecAlarmPresetExPage::CRecAlarmPresetExPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpBack;
    m_bClosePopupsOnClick = TRUE;
}

void CRecAlarmPresetExPage::DoDataExchange(CDataExchange* pDX)
{
    CSetupPage::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate)
        return;
    for (int e = 0; e < SETUP_PRESET_ENTRIES; ++e)
    {
        // DDX_Control needs an existing window, so an edit absent from the dialog is skipped and
        // keeps a null m_hWnd, which later code tests before touching it. An edit already attached
        // is left alone.
        if (m_editPreset[e].m_hWnd == nullptr && ::GetDlgItem(m_hWnd, kFirstPresetEdit + e) != nullptr)
            DDX_Control(pDX, kFirstPresetEdit + e, m_editPreset[e]);
    }
}

void CRecAlarmPresetExPage::InitControls()
{
    // With one relay output the recorder offers four alarm inputs.
    if (CDvrConnection* pConn = Connection(); pConn != nullptr && pConn->m_nRelayType == 2)
        m_nChannels = 4;

    const int nCameras = m_pFrame != nullptr ? m_pFrame->ChannelCount() : SETUP_CHANNELS;
    m_cameras.Clear();
    // List index 0 is camera 1. The list has no off item, so OnListResult adds 1 to the index when
    // storing.
    for (int i = 0; i < nCameras; ++i)
    {
        CString s;
        s.Format("%s %d", LoadText(kStrCamera), i + 1);
        m_cameras.Add(s);
    }
    m_actions.Clear();
    // The position is the stored value: 0, 1 and 2 stand for these texts in this order, and
    // ActionText must map them alike.
    for (UINT id : {5760u, 5767u, 5340u})
        m_actions.Add(LoadText(id));
    m_sensorTypes.Clear();
    for (UINT id : {5243u, 5709u, 5710u})
        m_sensorTypes.Add(LoadText(id));
    m_sensorModes.Clear();
    for (UINT id : {5340u, 5344u, 5692u})
        m_sensorModes.Add(LoadText(id));

    for (int i = 0; i < 6; ++i)
    {
        // A CBitmap that still owns a bitmap can't take another, so the old one goes first; this
        // lets InitControls run more than once.
        m_bmpFrame[i].DeleteObject();
        m_bmpFrame[i].LoadBitmap(kBmpFrameFirst + UINT(i));
    }
    for (int i = 0; i < 4; ++i)
        StyleTab(i, kBmpTabs[i], CRect(1 + 100 * i, 1, 101 + 100 * i, 25), kTabCaptions[i]);
    for (int ch = 0; ch < kRows; ++ch)
    {
        // The buttons form two rows of eight: index 9 gives k = 1 and y = 59, so that button spans
        // x 57 to 102.
        const int k = ch % 8;
        const int y = ch < 8 ? 32 : 59;
        StyleTextButton(RowOn(ch), SETUP_BMP_CHANNEL_BUTTON, CRect(8 + 49 * k, y, 53 + 49 * k, y + 22),
                        ChannelCaption(ch + 1), 0, TRUE, SETUP_BUTTON_COLORS, 8);
        ShowControl(RowOn(ch), ch < m_nChannels);
    }
    for (int e = 0; e < SETUP_PRESET_ENTRIES; ++e)
    {
        const int y = EntryTop(e);
        StyleCaption(Text(kIdEntryCaption + e), CRect(8, y + 3, 114, y + 17), LoadText(e == 0 ? 6161 : 6162));
        StyleValueField(Text(kIdCamera + e), CRect(122, y + 2, 230, y + 16));
        StyleValueField(Text(kIdAction + e), CRect(238, y + 2, 318, y + 16));
        if (m_editPreset[e].m_hWnd != nullptr)
        {
            m_editPreset[e].MoveWindow(326, y + 1, 68, 16);
            m_editPreset[e].SetTextColor(SETUP_VALUE_COLOR);
            m_editPreset[e].SetWindowText("");
        }
    }
    StyleCaption(Text(kIdSensorCaption), CRect(8, kSensorTop + 3, 114, kSensorTop + 17), LoadText(5489));
    StyleValueField(Text(kIdSensorType), CRect(122, kSensorTop + 2, 230, kSensorTop + 16));
    StyleValueField(Text(kIdSensorMode), CRect(238, kSensorTop + 2, 394, kSensorTop + 16));
}

void CRecAlarmPresetExPage::OnPageOpened()
{
    for (int i = 0; i < 4; ++i)
        Tab(i).SetState(i == 3 ? SKIN_SELECTED : SKIN_NORMAL);
    SelectInput(0);
}

BOOL CRecAlarmPresetExPage::OnEraseBkgnd(CDC* pDC)
{
    CSetupPage::OnEraseBkgnd(pDC);
    // Builds a frame from three consecutive bitmaps, two 4-pixel ends and a middle that covers the
    // rest: the caption frame from 2 to 118 is split at 6 and 114.
    auto frame = [&](int nFirst, const CRect& rc)
    {
        DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpFrame[nFirst].GetSafeHandle()),
                   CRect(rc.left, rc.top, rc.left + 4, rc.bottom), FALSE, 0);
        DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpFrame[nFirst + 1].GetSafeHandle()),
                   CRect(rc.left + 4, rc.top, rc.right - 4, rc.bottom), TRUE, 0);
        DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpFrame[nFirst + 2].GetSafeHandle()),
                   CRect(rc.right - 4, rc.top, rc.right, rc.bottom), FALSE, 0);
    };
    // The extra pass, with e equal to SETUP_PRESET_ENTRIES, draws the frames of the sensor row.
    for (int e = 0; e <= SETUP_PRESET_ENTRIES; ++e)
    {
        const int y = e < SETUP_PRESET_ENTRIES ? EntryTop(e) : kSensorTop;
        frame(0, CRect(2, y - 1, 118, y + 19));
        frame(3, CRect(118, y - 1, 398, y + 19));
    }
    return TRUE;
}

CString CRecAlarmPresetExPage::CameraText(int nCamera) const
{
    if (nCamera == 0)
        return LoadText(kStrOff);
    CString s;
    s.Format("%s %d", LoadText(kStrCamera), nCamera);
    return s;
}

CString CRecAlarmPresetExPage::ActionText(int nAction) const
{
    // Any value other than 0 and 1 is shown with the off text.
    return nAction == 0 ? LoadText(5760) : nAction == 1 ? LoadText(5767) : LoadText(kStrOff);
}

void CRecAlarmPresetExPage::SelectInput(int nChannel)
{
    // The limit here is the number of rows in the record's arrays; OnRowOn is stricter and admits
    // only the inputs on show.
    if (nChannel < 0 || nChannel >= SETUP_CHANNELS)
        return;
    m_nChannel = nChannel;
    for (int ch = 0; ch < m_nChannels; ++ch)
        RowOn(ch).SetState(ch == nChannel ? SKIN_SELECTED : SKIN_NORMAL);
    const SetupRecord& r = Rec();
    for (int e = 0; e < SETUP_PRESET_ENTRIES; ++e)
    {
        SetFieldText(Text(kIdCamera + e), CameraText(r.m_byAlarmPresetCam[nChannel][e]));
        SetFieldText(Text(kIdAction + e), ActionText(r.m_byAlarmPresetAct[nChannel][e]));
        if (m_editPreset[e].m_hWnd != nullptr)
        {
            CString s;
            s.Format("%d", int(r.m_wAlarmPreset[nChannel][e]));
            m_editPreset[e].SetWindowText(s); // filling: the edit is not modified by the user
        }
    }
    SetFieldText(Text(kIdSensorType), m_sensorTypes.At(r.m_bySensorType[nChannel]));
    SetFieldText(Text(kIdSensorMode), m_sensorModes.At(r.m_bySensorMode[nChannel]));
}

void CRecAlarmPresetExPage::OnRowOn(int nRow)
{
    if (nRow >= 0 && nRow < m_nChannels)
        SelectInput(nRow);
}

void CRecAlarmPresetExPage::OnTab(int n)
{
    if (n >= 0 && n <= 2 && m_pFrame != nullptr)
        m_pFrame->OpenRecAlarmPage(n); // closes this page
}

// Turns a control id into a list code and keeps the entry's offset: a click on 796 gives code 6,
// the camera of entry 2.
void CRecAlarmPresetExPage::OnTextClick(int nId)
{
    if (nId >= kIdCamera && nId < kIdCamera + SETUP_PRESET_ENTRIES)
        OnValueClick(kCodeCamera + (nId - kIdCamera));
    else if (nId >= kIdAction && nId < kIdAction + SETUP_PRESET_ENTRIES)
        OnValueClick(kCodeAction + (nId - kIdAction));
    else if (nId == kIdSensorType)
        OnValueClick(kCodeSensorType);
    else if (nId == kIdSensorMode)
        OnValueClick(kCodeSensorMode);
}

void CRecAlarmPresetExPage::OnValueClick(int nCode)
{
    if (nCode >= kCodeCamera && nCode < kCodeCamera + 4)
        OpenListFor(Text(kIdCamera + nCode - kCodeCamera), nCode, m_cameras.Items(), 150);
    else if (nCode >= kCodeAction && nCode < kCodeAction + 4)
        OpenListFor(Text(kIdAction + nCode - kCodeAction), nCode, m_actions.Items(), 150);
    else if (nCode == kCodeSensorType)
        OpenListFor(Text(kIdSensorType), nCode, m_sensorTypes.Items(), 150);
    else if (nCode == kCodeSensorMode)
        OpenListFor(Text(kIdSensorMode), nCode, m_sensorModes.Items(), 150);
}

// Writes the choice into the current input's record row at once and updates the field. An index
// below 0 or past the end of its list matches no branch, so nothing changes.
void CRecAlarmPresetExPage::OnListResult(int nCode, int nIndex)
{
    SetupRecord& r = Rec();
    const int ch = m_nChannel;
    if (nCode >= kCodeCamera && nCode < kCodeCamera + 4 && nIndex >= 0 && nIndex < m_cameras.Count())
    {
        const int e = nCode - kCodeCamera;
        const BYTE byOld = r.m_byAlarmPresetCam[ch][e];
        const BYTE byNew = BYTE(nIndex + 1);
        r.m_byAlarmPresetCam[ch][e] = byNew;
        SetFieldText(Text(kIdCamera + e), m_cameras.At(nIndex));
        // Cameras of one input stay distinct: the entry that held the new camera takes the old one.
        for (int step = 1; step < SETUP_PRESET_ENTRIES; ++step)
        {
            // The search starts after the changed entry and wraps round, so that entry is never
            // compared with itself. With cameras 1, 2, 3, 4, choosing camera 3 for entry 0 gives
            // entry 2 camera 1, leaving 3, 2, 1, 4.
            const int other = (e + step) % SETUP_PRESET_ENTRIES;
            if (r.m_byAlarmPresetCam[ch][other] == byNew)
            {
                r.m_byAlarmPresetCam[ch][other] = byOld;
                // The old value can be 0, which has no item in m_cameras, so the text comes from
                // CameraText.
                SetFieldText(Text(kIdCamera + other), CameraText(byOld));
                break;
            }
        }
    }
    else if (nCode >= kCodeAction && nCode < kCodeAction + 4 && nIndex >= 0 && nIndex < m_actions.Count())
    {
        r.m_byAlarmPresetAct[ch][nCode - kCodeAction] = BYTE(nIndex);
        SetFieldText(Text(kIdAction + nCode - kCodeAction), m_actions.At(nIndex));
    }
    else if (nCode == kCodeSensorType && nIndex >= 0 && nIndex < m_sensorTypes.Count())
    {
        r.m_bySensorType[ch] = BYTE(nIndex);
        SetFieldText(Text(kIdSensorType), m_sensorTypes.At(nIndex));
    }
    else if (nCode == kCodeSensorMode && nIndex >= 0 && nIndex < m_sensorModes.Count())
    {
        r.m_bySensorMode[ch] = BYTE(nIndex);
        SetFieldText(Text(kIdSensorMode), m_sensorModes.At(nIndex));
    }
}

// Reads leading digits and stops at the first other character: "12a" gives 12, while "", "-5" and
// "1000" all give 1.
int CRecAlarmPresetExPage::PresetOfText(const CString& strText)
{
    unsigned long v = 0;
    for (const char* p = strText; *p >= '0' && *p <= '9'; ++p)
    {
        v = v * 10 + unsigned(*p - '0');
        // The cap keeps a long row of digits from overflowing: a 9 typed after 1000 makes 10009,
        // which is cut back to 1000.
        if (v > 1000)
            v = 1000; // already out of range
    }
    return v == 0 || v > 999 ? 1 : int(v);
}

void CRecAlarmPresetExPage::OnPresetKillFocus(UINT nId)
{
    ClampPresetValue(int(nId) - kFirstPresetEdit);
}

void CRecAlarmPresetExPage::ClampPresetValue(int e)
{
    if (e < 0 || e >= SETUP_PRESET_ENTRIES || m_editPreset[e].m_hWnd == nullptr)
        return;
    // Only what the user typed is stored: leaving an edit untouched changes nothing.
    if (!m_editPreset[e].GetModify())
        return;
    CString strText;
    m_editPreset[e].GetWindowText(strText);
    const int v = PresetOfText(strText);
    // The number goes to the input that is current when the focus leaves the edit.
    Rec().m_wAlarmPreset[m_nChannel][e] = uint16_t(v);
    CString s;
    s.Format("%d", v);
    // Shows what was really stored: "0042" turns into 42 and "5000" into 1.
    m_editPreset[e].SetWindowText(s);
}
