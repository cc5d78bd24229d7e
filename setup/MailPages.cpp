// The mail page, its mail time page and the test-mail request.
#include "MailPages.h"

#include "DvrConnection.h"
#include "LinkWire.h"
#include "RemoteSetupDlg.h"
#include "SetupOwner.h"
#include "SkinPaint.h"

#include <cstring>

namespace
{
// Edits the mail settings and the mail times in the setup record, and asks for a test mail. Typed
// texts are copied into the record on each change, so there is no separate save step and a test
// mail uses what is on screen. The mail mode ties the two pages together: it is chosen on the
// first and handed to the second, where it selects which times are shown. Time and list popups
// return their values with the code they were opened with, and that code leads back to the record
// bytes and the field.
constexpr UINT kBmpMailBack = 1689;
// Modes 1 and 2 share the second bitmap.
constexpr UINT kBmpTimeStrip[2] = {2261, 2262}; // mode 0, other modes
constexpr UINT kStrMailAddress = 5485;
constexpr UINT kStrMailServer = 5500;
constexpr UINT kStrMailMode = 5501;
constexpr UINT kStrModes[3] = {5200, 5201, 5202};
constexpr UINT kStrSendTestMail = 5734;
constexpr UINT kStrFirstDay = 5313; // Sunday .. Saturday: 5313..5319
constexpr COLORREF kEditText = RGB(60, 60, 120);
constexpr int kCaptionTime1 = 790;
constexpr int kCaptionTime2 = 791;
constexpr int kFieldTime1 = 792;
constexpr int kFieldTime2 = 793;
constexpr int kFieldTime3 = 794;
constexpr int kFieldDay = 795;
constexpr int kFieldTime4 = 796;
// The day sits between the third time (bytes 6 to 8) and the fourth (bytes 10 to 12).
constexpr int kDayByte = 9; // +10201 within the mail times
} // namespace

void SendTestMailRequest(CDvrConnection* pConn, const BYTE* pMailBlock, DWORD nLength)
{
    // Drops the request silently unless the connection has m_bHello set to 1 and the block has
    // exactly the expected size.
    if (pConn == nullptr || pConn->m_bHello != 1 || pMailBlock == nullptr || nLength != sizeof(SetupMailBlock))
        return;
    // Word 0 = 0xA980: the command in bits 7..15; a single packet without the last-fragment flag.
    pConn->SendRequest(SEND_TEST_MAIL_REQ, pMailBlock, nLength);
    DebugTrace("Send... SEND_TEST_MAIL_REQ...\n");
}

// Stores at most 127 bytes plus the terminator and does not split a UTF-8 character. If a
// three-byte character occupies bytes 126 to 128, the cut at 127 falls on a continuation byte,
// moves back to 126, and the character is dropped whole.
void StoreMailText(char (&field)[128], const CString& strText)
{
    const char* p = strText;
    size_t n = std::min(size_t(strText.GetLength()), sizeof field - 1);
    // Bytes of the form 10xxxxxx continue a UTF-8 character. A text that fits has n equal to its
    // length and skips the loop.
    while (n > 0 && n < size_t(strText.GetLength()) && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80)
        --n; // the cut falls inside a character: cut before it
    std::memcpy(field, p, n);
    field[n] = '\0';
}

// ---- CEventMailPage ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEventMailPage, CSetupPage)
    ON_CONTROL_RANGE(EN_CHANGE, CEventMailPage::ID_EDIT, CEventMailPage::ID_EDIT + 2 * MAIL_TEXTS - 1,
                     OnMailTextChange)
    ON_CONTROL_RANGE(EN_SETFOCUS, CEventMailPage::ID_EDIT, CEventMailPage::ID_EDIT + 2 * MAIL_TEXTS - 1,
                     OnEditFocus)
END_MESSAGE_MAP()

CEventMailPage::CEventMailPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpMailBack;
    m_bClosePopupsOnClick = TRUE;
}

void CEventMailPage::DoDataExchange(CDataExchange* pDX)
{
    CSetupPage::DoDataExchange(pDX);
    // The exchange serves to attach the controls only; the texts reach the record through
    // OnMailTextChange.
    if (pDX->m_bSaveAndValidate)
        return;
    for (int k = 0; k < MAIL_TEXTS; ++k)
    {
        // DDX_Control throws for an id that is not in the dialog, and a control already attached
        // must not be attached again, so both are tested.
        if (::GetDlgItem(m_hWnd, ID_EDIT + k) != nullptr && m_editMail[k].m_hWnd == nullptr)
            DDX_Control(pDX, ID_EDIT + k, m_editMail[k]);
        if (::GetDlgItem(m_hWnd, ID_EDIT + MAIL_TEXTS + k) != nullptr && m_editMailEx[k].m_hWnd == nullptr)
            DDX_Control(pDX, ID_EDIT + MAIL_TEXTS + k, m_editMailEx[k]);
    }
}

void CEventMailPage::LoadItemTexts()
{
    m_modes.Clear();
    // The position in this list is the stored mail mode.
    for (UINT id : kStrModes)
        m_modes.Add(LoadText(id));
}

void CEventMailPage::InitControls()
{
    LoadItemTexts();
    // Rows 0 to 2 are mail addresses 1 to 3, row 3 is the server and row 4 the mode.
    for (int i = 0; i < 5; ++i)
    {
        CString strCaption;
        if (i < 3)
            strCaption.Format("%s %d", static_cast<const char*>(LoadText(kStrMailAddress)), i + 1);
        else
            strCaption = LoadText(i == 3 ? kStrMailServer : kStrMailMode);
        StyleCaption(Text(ID_TEXT + i), CRect(12, 9 + kRowPitch * i, 142, 23 + kRowPitch * i), strCaption);
    }
    CSkinStatic& mode = Text(ID_MODE_FIELD);
    StyleValueField(mode, CRect(167, 100, 392, 114));
    // A stored mode outside the list shows a blank and stays in the record until the user picks
    // another.
    SetFieldText(mode, EventItemText(m_modes, Rec().m_mailBlock.m_byMailMode));

    StyleBottomButton(ID_BOTTOM, 2, 396, EVENT_STR_SET);
    ShowControl(Bottom(ID_BOTTOM), VersionAtLeast(3, 19)); // older records have no mail times
    StyleTextButton(Bottom(ID_BOTTOM + 2), EVENT_BMP_WIDE_BUTTON, CRect(241, 396, 401, 418), LoadText(kStrSendTestMail),
                    0, TRUE, SETUP_BUTTON_COLORS);
    ShowControl(Bottom(ID_BOTTOM + 2), TRUE);
    LayOutEdits();
    FillEdits();
}

void CEventMailPage::LayOutEdits()
{
    for (int k = 0; k < MAIL_TEXTS; ++k)
    {
        // Both edits of a text share one rectangle, so only one of them may be visible; the second
        // is hidden below.
        for (CIdEdit* pEdit : {static_cast<CIdEdit*>(&m_editMail[k]), static_cast<CIdEdit*>(&m_editMailEx[k])})
        {
            if (pEdit->m_hWnd == nullptr)
                continue;
            pEdit->MoveWindow(167, 6 + kRowPitch * k, 225, 17);
            pEdit->SetTextColor(kEditText);
            pEdit->SetLimitText(MAIL_TEXT_LIMIT);
        }
        ShowControl(m_editMailEx[k], FALSE);
    }
}

// The stored texts, whole (the limit holds for typing only). Filling writes nothing into the record.
void CEventMailPage::FillEdits()
{
    // SetWindowText raises EN_CHANGE at once. While this flag is set OnMailTextChange ignores it;
    // otherwise filling would store every text again, cut to the field size where necessary.
    m_bFilling = TRUE;
    for (int k = 0; k < MAIL_TEXTS; ++k)
    {
        const CString strText = SetupFieldText(Rec().m_mailBlock.m_szMail[k], sizeof Rec().m_mailBlock.m_szMail[k]);
        if (m_editMail[k].m_hWnd != nullptr)
            m_editMail[k].SetWindowText(strText);
        if (m_editMailEx[k].m_hWnd != nullptr)
            m_editMailEx[k].SetWindowText(strText);
    }
    m_bFilling = FALSE;
}

// Serves both sets of edits. The second set follows the first in the ids, so offset MAIL_TEXTS + 1
// means m_editMailEx[1] and, like offset 1, is stored as text 1.
void CEventMailPage::OnMailTextChange(UINT nId)
{
    if (m_bFilling)
        return;
    const int nOffset = int(nId) - ID_EDIT;
    if (nOffset < 0 || nOffset >= 2 * MAIL_TEXTS)
        return;
    const int k = nOffset % MAIL_TEXTS;
    CEdit& edit = nOffset < MAIL_TEXTS ? static_cast<CEdit&>(m_editMail[k]) : static_cast<CEdit&>(m_editMailEx[k]);
    if (edit.m_hWnd == nullptr)
        return;
    CString strText;
    edit.GetWindowText(strText);
    StoreMailText(Rec().m_mailBlock.m_szMail[k], strText);
}

void CEventMailPage::OnEditFocus(UINT /*nId*/)
{
    // Moving into an edit closes a list left open by the mode field.
    m_pFrame->ClosePopups();
}

void CEventMailPage::OnTextClick(int nId)
{
    if (nId == ID_MODE_FIELD)
        OnModeField();
}

void CEventMailPage::OnModeField()
{
    OpenListFor(Text(ID_MODE_FIELD), 0, m_modes.Items(), 180);
}

void CEventMailPage::OnListResult(int /*nCode*/, int nIndex)
{
    // The page opens one list only: the code is not looked at.
    if (nIndex < 0 || nIndex >= m_modes.Count())
        return;
    SetFieldText(Text(ID_MODE_FIELD), m_modes.At(nIndex));
    // The row is stored as the mode, which also selects the layout the next time the mail time
    // page opens.
    Rec().m_mailBlock.m_byMailMode = BYTE(nIndex);
}

void CEventMailPage::OnBottomButton(int nId)
{
    // The version is tested here as well as where the button is hidden, since older records have
    // no bytes for the time page to edit.
    if (nId == ID_BOTTOM && VersionAtLeast(3, 19))
        m_pFrame->OpenEventMailTimePage(Rec().m_mailBlock.m_byMailMode);
    else if (nId == ID_BOTTOM + 2)
        OnSendTestMail();
}

void CEventMailPage::OnSendTestMail()
{
    const CDvrConnection* pConn = Connection();
    if (pConn == nullptr || pConn->m_bHello != 1)
        return; // not logged in: nothing is sent and nothing is shown
    // Hands over the block of the record being edited, so texts and mode changed on this page are
    // included.
    if (CSetupOwner* pOwner = Owner())
        pOwner->SendTestMail(reinterpret_cast<const BYTE*>(&Rec().m_mailBlock), DWORD(sizeof(SetupMailBlock)));
}

// ---- CEventMailTimePage -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEventMailTimePage, CSetupPage)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CEventMailTimePage::CEventMailTimePage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = EVENT_BMP_BACK;
}

// Each time is three bytes: hour, minute, second. The codes map to offsets 0, 3, 6 and 10; byte 9
// is skipped because it holds the day. Other codes, the day's among them, give null.
BYTE* CEventMailTimePage::TimeBytes(int nCode) const
{
    BYTE* pTimes = Rec().m_byMailTime;
    switch (nCode)
    {
    case CODE_TIME1:
        return pTimes;
    case CODE_TIME2:
        return pTimes + 3;
    case CODE_TIME3:
        return pTimes + 6;
    case CODE_TIME4:
        return pTimes + 10;
    default:
        return nullptr;
    }
}

// Reads three bytes from pTime without a null check. The bytes 7, 5, 0 give 07 : 05 : 00, and a
// value out of range is printed as it is.
CString CEventMailTimePage::TimeText(const BYTE* pTime)
{
    CString s;
    s.Format("%02d : %02d : %02d", int(pTime[0]), int(pTime[1]), int(pTime[2]));
    return s;
}

void CEventMailTimePage::InitControls()
{
    m_days.Clear();
    for (UINT id = kStrFirstDay; id < kStrFirstDay + 7; ++id)
        m_days.Add(LoadText(id));
    for (int i = 0; i < 2; ++i)
    {
        // A CBitmap must be empty before LoadBitmap attaches a new handle, which matters when the
        // page is initialised more than once.
        m_bmpStrip[i].DeleteObject();
        m_bmpStrip[i].LoadBitmap(kBmpTimeStrip[i]);
    }
    const int nLayout = std::clamp(m_nMode, 0, 2); // a mode above 2 shows the times of mode 2
    // Hides every control that belongs to one of the layouts; the branches below show just what
    // their mode needs. The loop relies on the ids 790 to 796 being consecutive.
    for (int id = kCaptionTime1; id <= kFieldTime4; ++id)
        ShowControl(Text(id), FALSE);
    auto timeField = [this](int nId, int nCode, int y)
    {
        CSkinStatic& field = Text(nId);
        StyleValueField(field, CRect(180, y, 370, y + 14));
        SetFieldText(field, TimeText(TimeBytes(nCode)));
        ShowControl(field, TRUE);
    };
    // Mode 0 shows two captioned times, mode 1 a single time, and mode 2 a day of the week with a
    // time. Each layout edits its own bytes, so the times of the other modes are kept.
    if (nLayout == 0)
    {
        StyleCaption(Text(kCaptionTime1), CRect(15, 9, 115, 23), LoadText(5420));
        StyleCaption(Text(kCaptionTime2), CRect(15, 32, 115, 46), LoadText(5421));
        ShowControl(Text(kCaptionTime1), TRUE);
        ShowControl(Text(kCaptionTime2), TRUE);
        timeField(kFieldTime1, CODE_TIME1, 8);
        timeField(kFieldTime2, CODE_TIME2, 31);
    }
    else if (nLayout == 1)
        timeField(kFieldTime3, CODE_TIME3, 8);
    else
    {
        CSkinStatic& day = Text(kFieldDay);
        StyleValueField(day, CRect(45, 8, 145, 22));
        // The stored day is a position from 0 to 6; a larger value shows a blank.
        SetFieldText(day, EventItemText(m_days, Rec().m_byMailTime[kDayByte]));
        ShowControl(day, TRUE);
        timeField(kFieldTime4, CODE_TIME4, 8);
    }
    StyleEventPrev(*this);
}

BOOL CEventMailTimePage::OnEraseBkgnd(CDC* pDC)
{
    CSetupPage::OnEraseBkgnd(pDC);
    // Mode 0 is the one layout with two rows, hence two strips.
    if (m_nMode == 0)
    {
        DrawEventStrip(pDC, m_bmpStrip[0], CRect(0, 5, 403, 28));
        DrawEventStrip(pDC, m_bmpStrip[0], CRect(0, 28, 403, 51));
    }
    else
        DrawEventStrip(pDC, m_bmpStrip[1], CRect(0, 5, 403, 28));
    return TRUE;
}

void CEventMailTimePage::OnMouseMove(UINT nFlags, CPoint point)
{
    // Any mouse move that reaches the page itself closes an open popup.
    m_pFrame->ClosePopups();
    CSetupPage::OnMouseMove(nFlags, point);
}

void CEventMailTimePage::OnTextClick(int nId)
{
    switch (nId)
    {
    case kFieldTime1:
        OnTimeField(CODE_TIME1);
        break;
    case kFieldTime2:
        OnTimeField(CODE_TIME2);
        break;
    case kFieldTime3:
        OnTimeField(CODE_TIME3);
        break;
    case kFieldTime4:
        OnTimeField(CODE_TIME4);
        break;
    case kFieldDay:
        OnDayField();
        break;
    default:
        break;
    }
}

void CEventMailTimePage::OnTimeField(int nCode)
{
    // Fields of times 1 to 3 have consecutive ids, so the code's distance from CODE_TIME1 gives
    // the field: a distance of 2 leads to 794. Time 4 is a separate case because id 795 is the day
    // field. OnTimeResult uses the same mapping.
    const int nField = nCode == CODE_TIME4 ? kFieldTime4 : kFieldTime1 + (nCode - CODE_TIME1);
    // Null is not tested because OnTextClick passes just the four time codes.
    const BYTE* pTime = TimeBytes(nCode);
    OpenTimeFor(Text(nField), nCode, 3, pTime[0], pTime[1], pTime[2], 358);
}

void CEventMailTimePage::OnDayField()
{
    OpenListFor(Text(kFieldDay), CODE_DAY, m_days.Items(), 140);
}

void CEventMailTimePage::OnTimeResult(int nCode, int nHour, int nMinute, int nSecond)
{
    BYTE* pTime = TimeBytes(nCode);
    if (pTime == nullptr)
        return;
    // Each part on its own: a value the recorder stored outside the popup's range (handed back as it was
    // when its slider was not moved) stays, and does not cost the parts the operator did change.
    const int values[3] = {nHour, nMinute, nSecond};
    const int maxima[3] = {23, 59, 59};
    for (int i = 0; i < 3; ++i)
    {
        // With a stored hour of 200 handed back unchanged and a minute of 30, the hour stays 200
        // and only the minute and a valid second are written.
        if (values[i] >= 0 && values[i] <= maxima[i])
            pTime[i] = BYTE(values[i]);
    }
    const int nField = nCode == CODE_TIME4 ? kFieldTime4 : kFieldTime1 + (nCode - CODE_TIME1);
    // The text is built from the record, not from the arguments, so a part that was refused shows
    // the value that was kept.
    SetFieldText(Text(nField), TimeText(pTime));
}

void CEventMailTimePage::OnListResult(int nCode, int nIndex)
{
    if (nCode != CODE_DAY || nIndex < 0 || nIndex >= m_days.Count())
        return;
    // The row is the stored day: 0 for Sunday up to 6 for Saturday.
    Rec().m_byMailTime[kDayByte] = BYTE(nIndex);
    SetFieldText(Text(kFieldDay), m_days.At(nIndex));
}

void CEventMailTimePage::OnBottomButton(int nId)
{
    if (nId != ID_BOTTOM + 2)
        return;
    // Closes popups before the page that opened them is replaced.
    m_pFrame->ClosePopups();
    m_pFrame->OpenEventMailPage();
}
