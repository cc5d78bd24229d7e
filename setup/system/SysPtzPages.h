// The PTZ pages of the System menu: per-channel PTZ address, protocol and baud rate (setup page), pan and
// tilt speeds (speed page), and the PTZ keyboard controller.
//
// The protocols are the recorder's: CPtzProtocolTable reads them from the connection's SYS_ETC_INFO (name
// numbers into the built-in names) or, once it has come, SYS_ETC_INFO_EX (names of their own), each with
// the number of baud rates it allows. A list of offered protocols may hold up to 64 names (the list popup
// pages them). A choice from the list stores the number of the offered protocol at that place of the list,
// so gaps in the recorder's table are skipped in both forms. Lookups by record bytes are bounded (a protocol
// or baud index outside the tables shows blank), and a baud count of 0 leaves the baud index at 0.
//
// Control ids (for tests and scripted input):
//   setup       tabs 470 ID, 471 Protocol, 472 Baud Rate; 480 All Check, 481 Return All, 482 Next; row k:
//               check box 490+k, ID slider 510+k (ID tab), caption 790+k, value field 806+k (list, code k).
//   speed       tabs 470-473 pan low, pan high, tilt low, tilt high; 480, 481, 482 Prev; row k: check box
//               490+k, slider 510+k (levels 1 to 10 shown, 0 to 9 stored), caption 790+k, level 806+k.
//   controller  tabs 470 ID, 471 Protocol, 472 Baud Rate; slider 510 (ID tab); value field 790 (list, code 0).
#pragma once

#include "SetupPage.h"

class CDvrConnection;

// The recorder's protocol table of one kind, copied from the connection when a page opens.
class CPtzProtocolTable
{
public:
    enum Kind
    {
        PTZ,
        KEYBOARD,
    };
    static constexpr int kProtocols = 64;
    static constexpr int kBaudNames = 6;

    // No connection: no protocol is offered.
    void Load(CDvrConnection* pConn, Kind kind);
    // The name of protocol p (blank outside the table or for a name number without a built-in name).
    CString Name(int p) const;
    // The baud rates protocol p allows, held to 0..6 (0 outside the table).
    int BaudCount(int p) const;
    // The offered protocols in protocol order, and the protocol at place i of that list (-1 outside it).
    std::vector<CString> OfferedNames() const;
    int ProtocolOfItem(int i) const;
    // The baud index a protocol with n baud rates keeps of index b: b when below n, else n - 1 (0 for n 0).
    static int HeldBaud(int b, int n);
    static CString BaudName(int b);
    BOOL IsExtended() const { return m_bExtended; }

private:
    BOOL m_bExtended = FALSE;
    CString m_name[kProtocols];
    int m_nBauds[kProtocols] = {};
};

// The shared rules of the ID tab (setup and controller pages).
namespace PtzId
{
// The 8 items of the ID list: the text of 0, "1".."5", "-1", "+1".
std::vector<CString> Items(const CString& strZero);
// The ID after item i of the list is chosen on an ID of nId.
int Apply(int nId, int nItem);
// "%d", or strZero for 0.
CString Text(int nId, const CString& strZero);
} // namespace PtzId

class CSysPtzSetupPage : public CSetupPage
{
public:
    enum
    {
        IDD = 180
    };
    static constexpr int ID_VALUE = 806;
    static constexpr int ID_NEXT = 482;
    static constexpr int TAB_ID = 0;
    static constexpr int TAB_PROTOCOL = 1;
    static constexpr int TAB_BAUD = 2;
    explicit CSysPtzSetupPage(CWnd* pParent = nullptr);

    void ShowTab(int nTab);
    void OnListResult(int nCode, int nIndex) override;

    int m_nTab = TAB_ID;
    CPtzProtocolTable m_table;

protected:
    void InitControls() override;
    void OnPageOpened() override { ShowTab(TAB_ID); }
    void OnTab(int n) override { ShowTab(n); }
    void OnBottomButton(int nId) override;
    void OnSliderDrag(int nRow, int nPos) override;
    void OnTextClick(int nId) override;
    // Row k shows its value of the shown tab.
    void ShowRow(int k);
    void SetId(int k, int nId);
};

class CSysPtzSpeedPage : public CSetupPage
{
public:
    enum
    {
        IDD = 182
    };
    static constexpr int ID_VALUE = 806;
    static constexpr int ID_PREV = 482;
    explicit CSysPtzSpeedPage(CWnd* pParent = nullptr);

    void ShowTab(int nTab);
    // The record words of tab t (16 channels).
    uint16_t* Field(int t) const;

    int m_nTab = 0;

protected:
    void InitControls() override;
    void OnPageOpened() override { ShowTab(0); }
    void OnTab(int n) override { ShowTab(n); }
    void OnBottomButton(int nId) override;
    void OnSliderDrag(int nRow, int nPos) override;
    void ShowLevel(int k);
};

class CSysPtzControllerPage : public CSetupPage
{
public:
    enum
    {
        IDD = 181
    };
    static constexpr int TAB_ID = 0;
    static constexpr int TAB_PROTOCOL = 1;
    static constexpr int TAB_BAUD = 2;
    explicit CSysPtzControllerPage(CWnd* pParent = nullptr);

    void ShowTab(int nTab);
    void OnListResult(int nCode, int nIndex) override;

    int m_nTab = TAB_ID;
    CPtzProtocolTable m_table;

protected:
    void InitControls() override;
    void OnPageOpened() override { ShowTab(TAB_ID); }
    void OnTab(int n) override { ShowTab(n); }
    void OnSliderDrag(int nRow, int nPos) override;
    void OnTextClick(int nId) override;
    void SetId(int nId);
};
