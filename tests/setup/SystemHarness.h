// What the System page tests share: a frame over a generated record of any version with chosen bytes set
// first (network order, as the recorder would send them), the record sent after OK, and the popups driven as
// a user drives them.
#pragma once

#include "SetupHarness.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace stest
{

class SystemFixture : public FrameFixture
{
public:
    // A generated record of the version with bytes set (offset, value) before it is opened.
    std::vector<BYTE> MakeRecord(uint8_t major, uint8_t minor, std::initializer_list<std::pair<size_t, int>> bytes = {},
                                 bool quirks = false)
    {
        zrsim::SetupFixtureSpec spec;
        spec.major = major;
        spec.minor = minor;
        spec.quirks = quirks;
        std::vector<BYTE> r = zrsim::MakeSetupFixture(spec);
        for (auto [off, value] : bytes)
            r[off] = BYTE(value);
        return r;
    }
    void OpenRecord(uint8_t major, uint8_t minor, std::initializer_list<std::pair<size_t, int>> bytes = {})
    {
        Open(MakeRecord(major, minor, bytes));
    }

    // The received record with bytes changed.
    std::vector<BYTE> With(std::initializer_list<std::pair<size_t, int>> changes) const
    {
        std::vector<BYTE> v = m_received;
        for (auto [off, value] : changes)
            v[off] = BYTE(value);
        return v;
    }
    // The one record handed to the sender (empty when none or more than one were).
    std::vector<BYTE> Sent() const
    {
        return m_owner.m_sent.size() == 1 ? m_owner.m_sent[0] : std::vector<BYTE>();
    }
    // Offsets that differ between the received record and the record as it is now (network order).
    std::vector<size_t> ChangedNow() { return DiffOffsets(m_received, NetworkCopy()); }

    // Types a number into the open number popup and moves the focus away, as a user does.
    void EnterNumber(CWnd& pageBackground, const char* pszNumber)
    {
        CRemoteNumberPopupDlg* pNumber = Frame().m_pNumberPopup;
        ASSERT_NE(pNumber, nullptr) << "no number popup";
        pNumber->m_edit.SetFocus();
        pNumber->m_edit.SetSel(0, -1);
        Type(pNumber->m_hWnd, pszNumber);
        ClickAt(pageBackground, 200, 300);
    }
    // The item texts of the open list popup.
    std::vector<std::string> ListItems()
    {
        std::vector<std::string> out;
        CRemoteListPopupDlg* pList = Frame().m_pListPopup;
        if (pList == nullptr || pList->m_pRequest == nullptr)
            return out;
        for (DWORD i = 0; i < pList->m_pRequest->nCount && i < SETUP_POPUP_MAX_TEXTS; ++i)
            out.emplace_back(pList->m_pRequest->szText[i]);
        return out;
    }
    // Closes an open popup without a choice (a click on a free spot of the frame's tab row).
    void ClosePopupsWithoutChoice() { Frame().ClosePopups(); Pump(); }

    // One edit of a table: what the user does and the record that must reach the recorder.
    struct Edit
    {
        const char* name;
        std::function<void(SystemFixture&)> act;
        std::function<std::vector<BYTE>(SystemFixture&)> expected;
        std::pair<int, int> since{0, 0}; // the first record version that has the edited field
        std::vector<std::pair<size_t, int>> bytes{}; // set in the generated record before it is opened
    };
    // Runs every edit on every record version: after OK exactly the expected record is sent.
    void RunEdits(const std::vector<Edit>& edits)
    {
        for (auto [major, minor] : zrsim::SetupFixtureVersions())
        {
            for (const Edit& e : edits)
            {
                if (std::pair<int, int>(major, minor) < e.since)
                    continue;
                SCOPED_TRACE(std::string(e.name) + " in " + std::to_string(major) + "." + std::to_string(minor));
                Connect(16);
                std::vector<BYTE> record = MakeRecord(major, minor);
                for (auto [off, value] : e.bytes)
                    record[off] = BYTE(value);
                Open(record);
                e.act(*this);
                PressOK();
                const std::vector<BYTE> expected = e.expected(*this);
                EXPECT_NE(expected, m_received) << "the edit must change something";
                EXPECT_EQ(Sent(), expected) << "sent vs expected: " << DescribeDiff(expected, Sent());
                m_owner.m_sent.clear();
                m_frame.reset();
            }
        }
    }
    // A value different from the received byte.
    int Other(size_t off, int a, int b) const { return m_received[off] == a ? b : a; }
};

} // namespace stest
