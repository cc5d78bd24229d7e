// The pages of the Display menu: camera colour, covert, camera names, spot output and camera status. Each is
// a CSetupPage (SetupPage.h): its table of rows plus its own rules, written into the record at once.
//
// Control ids (for tests and scripted input):
//   colour   tabs 470-473 (hue, saturation, contrast, brightness), 480 All Check, 481 Return All, 482 Reset;
//            row k: check box 490+k, slider 510+k, caption 790+k, value label 806+k.
//   covert   480, 481; row k: check box 490+k, caption 790+k, On 550+k, Off 570+k.
//   names    row k: caption 790+k, name edit 530+k.
//   spot     captions 790, 792, 794-798, 800, ..., 812; value fields 791, 793, 799, 801, ..., 813; the four
//            On/Off rows On 550-553, Off 570-573.
//   status   480, 481; row k: check box 490+k, caption 790+k, value field 806+k (list: camera off, on).
#pragma once

#include "SetupPage.h"

#include "SkinEdit.h"

// ---- camera colour --------------------------------------------------------------------------------------
// Hue, saturation, contrast and brightness per channel (0..100, 50 the reset value), one tab each. A stored
// value above 100 shows as 100 and stays in the record until the row is moved or reset. With camera types,
// the hue tab shows "50" and no slider for channels of camera type 0 or 1 (their hue is fixed) and leaves
// their byte alone. Every tab switch clears the check boxes.
class CDispColorPage : public CSetupPage
{
public:
    enum
    {
        IDD = 155
    };
    static constexpr int ID_VALUE = 806;
    static constexpr int ID_RESET = 482;
    explicit CDispColorPage(CWnd* pParent = nullptr);

    // Tab t (0 hue, 1 saturation, 2 contrast, 3 brightness).
    void ShowTab(int t);
    void OnHueTab() { ShowTab(0); }
    void OnSaturationTab() { ShowTab(1); }
    void OnContrastTab() { ShowTab(2); }
    void OnBrightnessTab() { ShowTab(3); }
    void OnReset();
    // The record bytes of tab t (16 channels).
    BYTE* Field(int t) const;
    // Whether the hue of channel ch is fixed by its camera type (its row shows "50" on the hue tab).
    BOOL IsFixedHue(int ch) const;

    int m_nTab = 0;

protected:
    void InitControls() override;
    void OnPageOpened() override;
    void OnTab(int n) override { ShowTab(n); }
    void OnBottomButton(int nId) override;
    void OnSliderDrag(int nRow, int nPos) override;
    void OnAllCheck() override;
    // Row ch takes value v: slider, value label and the tab's byte.
    void SetRowValue(int ch, int nValue);
    void ShowValue(int ch, int nValue);
};

// ---- covert ---------------------------------------------------------------------------------------------
// Covert on or off per channel (1 covert, 0 not; any other stored value shows as Off).
class CDispCovertPage : public CSetupPage
{
public:
    enum
    {
        IDD = 156
    };
    explicit CDispCovertPage(CWnd* pParent = nullptr);

    void OnCovertOn(int nRow) { SetCovert(nRow, 1); }
    void OnCovertOff(int nRow) { SetCovert(nRow, 0); }

protected:
    void InitControls() override;
    void OnRowOn(int nRow) override { OnCovertOn(nRow); }
    void OnRowOff(int nRow) override { OnCovertOff(nRow); }
    void SetCovert(int nRow, BYTE byValue);
};

// ---- camera names ---------------------------------------------------------------------------------------
// The sixteen camera names. The record holds them twice; the page edits the copy the recorder uses: the
// UTF-16BE slots (128 bytes, at most 63 units) when the recorder reported UTF-16 names, else the 32-byte
// text fields (at most 31 bytes). Typed and pasted text pass the same filter (letters, digits, blank and
// - . / @ _; characters beyond ASCII only for UTF-16 names) and become capitals. Every accepted change is
// stored at once; filling the edits stores nothing, so a name the user does not touch keeps its bytes.
class CDispCamNamePage : public CSetupPage
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 157
    };
    static constexpr int ID_EDIT = 530;
    static constexpr int kAnsiNameBytes = 31;  // room of a text field without its terminator
    static constexpr int kUtf16NameUnits = 63; // room of a UTF-16 slot without its terminator
    explicit CDispCamNamePage(CWnd* pParent = nullptr);

    BOOL IsUnicodeMode() const;
    void OnNameChange(int ch);

    CTextEdit m_editName[kRows];
    CString m_strLastName[kRows];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitControls() override;
    void FillRow(int ch);
    void StoreAnsiName(int ch, const CString& strText);
    void StoreUnicodeName(int ch, const CString& strText);
    afx_msg void OnNameChangeRange(UINT nId);

    BOOL m_bFilling = FALSE; // the page sets an edit's text itself: not the user's change
};

// ---- spot output ----------------------------------------------------------------------------------------
// Fourteen settings of the spot output, one per row: ten list rows (value field and list popup, the item
// index stored) and four On/Off rows. A stored byte outside a row's list shows blank (rows 9 and 10: the
// field keeps its template text), and stays in the record until the user chooses.
class CDispSpotPage : public CSetupPage
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 160
    };
    static constexpr int kRowCount = 14;
    explicit CDispSpotPage(CWnd* pParent = nullptr);

    void OnValueClick(int nCode);
    void OnSpotOn(int k);
    void OnSpotOff(int k);
    void OnListResult(int nCode, int nIndex) override;
    // The record byte of On/Off row k (0..3, rows 3 to 6).
    BYTE& OnOffByte(int k) const;

    CSetupItems m_list[7]; // L1 .. L7
    CSetupListRows m_rows;

protected:
    void InitControls() override;
    void BuildLists();
    void BuildRows();
    void LayoutRows();
    void FillOnOffRows();
    void OnTextClick(int nId) override;
    void OnRowOn(int nRow) override;
    void OnRowOff(int nRow) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    CBitmap m_bmpStripe;
};

// ---- camera status --------------------------------------------------------------------------------------
// Camera on or off per channel (list popup: 0 off, 1 on; any other stored value shows as on). Turning a
// camera off also zeroes its frame rate (record type 5: its switch) and audio in every record type and
// profile; turning it on again changes nothing else.
class CDispCamStatusPage : public CSetupPage
{
public:
    enum
    {
        IDD = 1027
    };
    static constexpr int ID_FIELD = 806;
    explicit CDispCamStatusPage(CWnd* pParent = nullptr);

    void LoadItemTexts();
    void OnStatusField(int nRow);
    void OnListResult(int nCode, int nIndex) override;

    CSetupItems m_items; // 0 camera off, 1 camera on

protected:
    void InitControls() override;
    void OnTextClick(int nId) override;
    void SetStatus(int ch, int nIndex);
};

// Zeroes the frame rates (record type 5: its switch) and audio of channel ch in every record type and in
// the four profiles of record type 0; resolutions, sensitivities and the type 5 days stay.
void ClearCameraRecording(SetupRecord& rec, int ch);
