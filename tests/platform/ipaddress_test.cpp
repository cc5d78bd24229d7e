// CIPAddressCtrl: addresses set and read back, typed fields reported to the parent as IPN_FIELDCHANGED
// (never the ones the program sets), values above 255 set back to 255, the focus moving on after three
// digits, and empty fields.
#include "afxipaddr.h"

#include "window_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Change
{
    int id;
    int field;
    int value;
};

class CParentWnd : public CWnd
{
public:
    std::vector<Change> changes;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* pnm = reinterpret_cast<NMIPADDRESS*>(lParam);
        if (pnm->hdr.code == IPN_FIELDCHANGED)
        {
            changes.push_back({int(wParam), pnm->iField, pnm->iValue});
            *pResult = 0;
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
};

class IpAddressCtrl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr));
        ASSERT_TRUE(m_ip.Create(WS_VISIBLE, CRect(10, 10, 258, 29), &m_parent, 990));
        wtest::PumpFor(1);
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        wtest::PumpFor(1);
    }
    void Type(const char* pszText)
    {
        for (const char* p = pszText; *p != '\0'; ++p)
        {
            const char text[2] = {*p, 0};
            wtest::Key(m_parent.m_hWnd, UINT(*p), text);
        }
        wtest::PumpFor(1);
    }
    CParentWnd m_parent;
    CIPAddressCtrl m_ip;
};
} // namespace

TEST_F(IpAddressCtrl, SetAddressReadsBackAndSendsNothing)
{
    EXPECT_TRUE(m_ip.IsBlank());
    m_ip.SetAddress(192, 168, 0, 255);
    BYTE b[4] = {};
    EXPECT_EQ(m_ip.GetAddress(b[0], b[1], b[2], b[3]), 4);
    EXPECT_EQ(b[0], 192);
    EXPECT_EQ(b[1], 168);
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(b[3], 255);
    DWORD dw = 0;
    m_ip.GetAddress(dw);
    EXPECT_EQ(dw, 0xC0A800FFu);
    m_ip.SetAddress(0x0A000001u);
    CString s;
    m_ip.Field(0).GetWindowText(s);
    EXPECT_EQ(s, "10");
    m_ip.ClearAddress();
    EXPECT_TRUE(m_ip.IsBlank());
    EXPECT_TRUE(m_parent.changes.empty());
}

TEST_F(IpAddressCtrl, TypedFieldsAreReportedClampedAndMoveTheFocusOn)
{
    m_ip.SetAddress(1, 2, 3, 4);
    m_ip.SetFieldFocus(0);
    Type("300"); // the field's text is selected: typing replaces it; 300 is set back to 255
    CString s;
    m_ip.Field(0).GetWindowText(s);
    EXPECT_EQ(s, "255");
    ASSERT_FALSE(m_parent.changes.empty());
    EXPECT_EQ(m_parent.changes.back().id, 990);
    EXPECT_EQ(m_parent.changes.back().field, 0);
    EXPECT_EQ(m_parent.changes.back().value, 255);
    // Three digits moved the focus to field 1, whose text is selected.
    EXPECT_EQ(::GetFocus(), m_ip.Field(1).m_hWnd);
    Type("7x"); // letters are refused by the number field
    m_ip.Field(1).GetWindowText(s);
    EXPECT_EQ(s, "7");
    EXPECT_EQ(m_parent.changes.back().field, 1);
    EXPECT_EQ(m_parent.changes.back().value, 7);
    BYTE b[4] = {};
    EXPECT_EQ(m_ip.GetAddress(b[0], b[1], b[2], b[3]), 4);
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[1], 7);
    // An emptied field reports -1 and reads as 0.
    m_ip.Field(1).SetSel(0, -1);
    wtest::Key(m_parent.m_hWnd, VK_BACK);
    wtest::PumpFor(1);
    EXPECT_EQ(m_parent.changes.back().value, -1);
    EXPECT_EQ(m_ip.GetAddress(b[0], b[1], b[2], b[3]), 3);
    EXPECT_EQ(b[1], 0);
}
