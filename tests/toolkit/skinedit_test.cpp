// The filtered edits: each class's filter table for typed characters and for pasted text (context menu,
// Shift+Insert, Ctrl+V), the shortcuts each class lets through, and the white background in the text colour.
#include "SkinEdit.h"

#include "t2_testutil.h"

#include <QClipboard>
#include <QGuiApplication>
#include <functional>

namespace
{
// One value for each filter setup under test rather than each class: Text and TextDbcs both make a
// CTextEdit and differ only in m_bDbcs.
enum class Kind
{
    Id,
    IdEx,
    Number,
    FileName,
    Text,
    TextDbcs,
    Color,
};

const char* NameOf(Kind k)
{
    switch (k)
    {
    case Kind::Id:
        return "CIdEdit";
    case Kind::IdEx:
        return "CIdEditEx";
    case Kind::Number:
        return "CNumberEdit";
    case Kind::FileName:
        return "CFileNameEdit";
    case Kind::Text:
        return "CTextEdit";
    case Kind::TextDbcs:
        return "CTextEdit (double-byte on)";
    case Kind::Color:
        return "CColorEdit";
    }
    // Reached only by a value without a case above, so a Kind added later shows as "?" in failure
    // messages until it gets its own.
    return "?";
}

// Each test gets its own top window as parent and one edit at a time. Make replaces the edit, so a
// test that loops over kinds destroys the window at the end of each round before it calls Make
// again.
class EditTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(parent.CreateTop(300, 100)); }
    // The edit is a child window, so destroying the parent takes its window along; the C++ objects
    // are still alive here and go later with the fixture.
    void TearDown() override { parent.DestroyWindow(); }

    // A fresh edit of the kind, subclassed as a dialog would (DDX_Control).
    CEdit* Make(Kind k)
    {
        switch (k)
        {
        case Kind::Id:
            edit = std::make_unique<CIdEdit>();
            break;
        case Kind::IdEx:
            edit = std::make_unique<CIdEditEx>();
            break;
        case Kind::Number:
            edit = std::make_unique<CNumberEdit>();
            break;
        case Kind::FileName:
            edit = std::make_unique<CFileNameEdit>();
            break;
        case Kind::Text:
        case Kind::TextDbcs:
        {
            // Held by its own type until the switch is set, because m_bDbcs can't be reached
            // through the CEdit pointer.
            auto t = std::make_unique<CTextEdit>();
            t->m_bDbcs = k == Kind::TextDbcs;
            edit = std::move(t);
            break;
        }
        case Kind::Color:
            edit = std::make_unique<CColorEdit>();
            break;
        }
        HWND h = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 20,
                                parent.m_hWnd, reinterpret_cast<HMENU>(100), nullptr, nullptr);
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to
        // return a pointer.
        EXPECT_TRUE(h);
        EXPECT_TRUE(edit->SubclassWindow(h));
        // The key helpers below name only the parent window, so the focus is what brings their
        // keys to this edit.
        edit->SetFocus();
        // The fixture keeps ownership; the pointer is good until the next Make.
        return edit.get();
    }

    CString Text() const
    {
        CString s;
        edit->GetWindowText(s);
        return s;
    }

    // Types the characters of a UTF-8 text one WM_CHAR each, as the keyboard delivers them.
    void Type(const std::string& utf8)
    {
        QString q = QString::fromStdString(utf8);
        // Goes by code points, not bytes: the two bytes C3 A9 arrive as the single character 0xE9.
        for (uint cp : q.toUcs4())
            edit->SendMessage(WM_CHAR, WPARAM(cp), 1);
    }

    static void SetClipboard(const char* text)
    {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
    }

    void Ctrl(UINT vk)
    {
        // Key down, then key up. The sixth argument is Ctrl and the seventh is Shift, as the
        // comparison with ShiftInsert shows.
        zr::RouteKey(parent.m_hWnd, true, vk, "", false, true, false, false);
        zr::RouteKey(parent.m_hWnd, false, vk, "", false, true, false, false);
    }

    void ShiftInsert()
    {
        zr::RouteKey(parent.m_hWnd, true, VK_INSERT, "", false, false, true, false);
        zr::RouteKey(parent.m_hWnd, false, VK_INSERT, "", false, false, true, false);
    }

    t2::CRecorderWnd parent;
    std::unique_ptr<CEdit> edit;
};

struct TypedCase
{
    Kind kind;
    const char* typed;
    const char* result;
};

TEST_F(EditTest, TypedCharactersPassTheClassFilter)
{
    // Rejected characters vanish one by one and the rest closes up: "12a-3 .4" in a number edit
    // leaves "1234". Non-ASCII letters are written as UTF-8 bytes; a hex escape runs on over
    // following hex digits, so a new case must split the literal if such a letter comes next.
    const TypedCase cases[] = {
        {Kind::Id, "ab c-./@_09XYZ", "ab c-./@_09XYZ"},
        {Kind::Id, "a:b", "ab"},
        {Kind::Id, "~!#$%&*()+=\"'", ""},
        {Kind::Id, "\xC3\xA9t\xC3\xA9", "t"},
        {Kind::IdEx, "a~!#$b", "a~!#$b"},
        {Kind::IdEx, "a:%&b", "ab"},
        {Kind::Number, "12a-3 .4", "1234"},
        {Kind::FileName, "a*b?c", "abc"},
        {Kind::FileName, "x\\/:\"<>|y", "xy"},
        {Kind::FileName, "name (1).txt \xC3\xA9", "name (1).txt \xC3\xA9"},
        {Kind::Text, "Cam-1 \xC3\xA9:", "Cam-1 "},
        {Kind::TextDbcs, "Cam-1 \xC3\xA9\xE6\x97\xA5:", "Cam-1 \xC3\xA9\xE6\x97\xA5"},
        {Kind::Color, "any: *text? \xC3\xA9", "any: *text? \xC3\xA9"},
    };
    for (const auto& c : cases)
    {
        Make(c.kind);
        Type(c.typed);
        EXPECT_EQ(std::string(LPCTSTR(Text())), std::string(c.result))
            << NameOf(c.kind) << " typed " << c.typed;
        edit->DestroyWindow();
    }
}

TEST_F(EditTest, BackspaceWorksInEveryFilteredClass)
{
    // The digits "12" pass every filter here, Number included, so a wrong result points to the
    // backspace. It arrives as character 8 through the same WM_CHAR path, so each filter has to
    // let it through.
    for (Kind k : {Kind::Id, Kind::IdEx, Kind::Number, Kind::FileName, Kind::Text})
    {
        Make(k);
        Type("12");
        edit->SendMessage(WM_CHAR, 8, 1);
        EXPECT_EQ(std::string(LPCTSTR(Text())), "1") << NameOf(k);
        edit->DestroyWindow();
    }
}

struct PasteCase
{
    Kind kind;
    const char* clipboard;
    const char* result;
};

// Pasted text passes the same filter as typed text: names stay safe for files and for the recorder.
TEST_F(EditTest, PastedTextPassesTheSameFilter)
{
    // Only the rejected characters go, not the text around them: "../evil\\name?.txt" keeps its
    // dots and loses the slash, the backslash and the question mark. Spaces on both sides of a
    // dropped letter both stay, hence the two in "Cam  1".
    const PasteCase cases[] = {
        {Kind::Id, "user:name/1", "username/1"},
        {Kind::Id, "admin\t;rm -rf", "adminrm -rf"},
        {Kind::IdEx, "a$b%c~", "a$bc~"},
        {Kind::Number, "12-34x5", "12345"},
        {Kind::FileName, "../evil\\name?.txt", "..evilname.txt"},
        {Kind::FileName, "a|b<c>d\"e", "abcde"},
        {Kind::Text, "Cam \xC3\xA9 1", "Cam  1"},
        {Kind::TextDbcs, "Cam \xC3\xA9 1", "Cam \xC3\xA9 1"},
        {Kind::Color, "any:*text?", "any:*text?"},
        {Kind::Id, "first\nsecond", "first"}, // up to the first line break, as every paste
    };
    for (const auto& c : cases)
    {
        Make(c.kind);
        SetClipboard(c.clipboard);
        edit->SendMessage(WM_PASTE); // what the context menu's Paste sends
        EXPECT_EQ(std::string(LPCTSTR(Text())), std::string(c.result))
            << NameOf(c.kind) << " pasted " << c.clipboard;
        edit->DestroyWindow();
    }
}

// An upper-case edit (the mail texts) makes pasted letters capitals as it does typed ones.
TEST_F(EditTest, PastedLettersFollowTheEditsCaseStyle)
{
    Make(Kind::Id);
    // The style is added after the edit exists, so the case rule must follow the window's present
    // style. The colon is still filtered out, and the typed x joins as a capital.
    edit->ModifyStyle(0, ES_UPPERCASE);
    SetClipboard("Mail:user@host.com");
    edit->SendMessage(WM_PASTE);
    Type("x");
    EXPECT_EQ(std::string(LPCTSTR(Text())), "MAILUSER@HOST.COMX");
    edit->DestroyWindow();
    Make(Kind::IdEx);
    edit->ModifyStyle(0, ES_LOWERCASE);
    SetClipboard("AbC~");
    edit->SendMessage(WM_PASTE);
    EXPECT_EQ(std::string(LPCTSTR(Text())), "abc~");
}

TEST_F(EditTest, ShiftInsertPastesThroughTheFilter)
{
    Make(Kind::Number);
    SetClipboard("4a2");
    ShiftInsert();
    EXPECT_EQ(std::string(LPCTSTR(Text())), "42");
}

TEST_F(EditTest, CtrlVIsDroppedByTheIdFiltersButPastesFilteredInAFileName)
{
    // "123" would pass each of these filters, so an empty edit shows that the shortcut itself was
    // dropped and not the text.
    for (Kind k : {Kind::Id, Kind::IdEx, Kind::Number, Kind::Text})
    {
        Make(k);
        SetClipboard("123");
        Ctrl('V');
        EXPECT_EQ(std::string(LPCTSTR(Text())), "") << NameOf(k);
        edit->DestroyWindow();
    }
    Make(Kind::FileName);
    SetClipboard("a*b?c");
    Ctrl('V');
    EXPECT_EQ(std::string(LPCTSTR(Text())), "abc");
}

// Ctrl+A selects the whole text in every class, also where the filter drops the character the key makes, so
// that what is typed next replaces the old text (a stored port typed over).
TEST_F(EditTest, CtrlASelectsAllSoTypingReplacesTheText)
{
    for (Kind k : {Kind::Id, Kind::IdEx, Kind::Number, Kind::FileName, Kind::Text, Kind::Color})
    {
        Make(k);
        Type("2000");
        // Puts the caret in the middle with nothing selected. If Ctrl+A then did nothing, typing
        // 3100 would give "20310000".
        edit->SetSel(2, 2);
        // The key carries character 0x01, which IdChar rejects, so selecting all can't depend on
        // that character passing the filter.
        zr::RouteKey(parent.m_hWnd, true, 'A', "\x01", false, true, false, false);
        zr::RouteKey(parent.m_hWnd, false, 'A', "", false, true, false, false);
        Type("3100");
        EXPECT_EQ(std::string(LPCTSTR(Text())), "3100") << NameOf(k);
        edit->DestroyWindow();
    }
}

TEST_F(EditTest, InsertedTextKeepsTheSelectionRuleAndTheLimit)
{
    Make(Kind::Id);
    // The limit counts what is left after filtering: "a:b:c:d:e" becomes "abcde" and is cut to
    // "abcd". Cutting first would keep "a:b:" and leave just "ab".
    edit->LimitText(4);
    SetClipboard("a:b:c:d:e");
    edit->SendMessage(WM_PASTE);
    EXPECT_EQ(std::string(LPCTSTR(Text())), "abcd");
    // Selects "bc" in an edit that is already full. The replaced characters make room, so the
    // filtered "X" fits between "a" and "d".
    edit->SetSel(1, 3);
    SetClipboard("::X");
    edit->SendMessage(WM_PASTE);
    EXPECT_EQ(std::string(LPCTSTR(Text())), "aXd");
}

TEST_F(EditTest, FilterTablesAsFunctions)
{
    using namespace SkinEditFilter;
    EXPECT_TRUE(IdChar(8));
    EXPECT_TRUE(IdChar(127));
    EXPECT_TRUE(IdChar('@'));
    EXPECT_FALSE(IdChar(0x16)); // Ctrl+V
    EXPECT_FALSE(IdChar(0x01)); // Ctrl+A
    EXPECT_FALSE(IdChar(0x03)); // Ctrl+C
    EXPECT_FALSE(IdChar(0x18)); // Ctrl+X
    EXPECT_FALSE(IdChar(0x1A)); // Ctrl+Z
    EXPECT_TRUE(IdExChar('$'));
    EXPECT_FALSE(IdExChar('%'));
    EXPECT_TRUE(NumberChar(127));
    EXPECT_FALSE(NumberChar('-'));
    // Unlike IdChar, this filter accepts the Ctrl+V character, in line with the file name edit
    // pasting on that shortcut.
    EXPECT_TRUE(FileNameChar(0x16));
    EXPECT_FALSE(FileNameChar('|'));
    // The second argument is the double-byte switch; 0xE9 passes only with it on.
    EXPECT_FALSE(TextChar(0xE9, false));
    EXPECT_TRUE(TextChar(0xE9, true));
    // A broken UTF-8 sequence never goes in.
    EXPECT_EQ(FilterText(
                  "a\xC3z\xFF", [](UINT, bool) { return true; }, false),
              "az");
}

TEST_F(EditTest, EveryClassShowsItsTextColourOnWhite)
{
    for (Kind k : {Kind::Id, Kind::IdEx, Kind::Number, Kind::FileName, Kind::Text, Kind::Color})
    {
        CEdit* e = Make(k);
        // Every class has the operation; the colour goes to the DC its reflected WM_CTLCOLOR prepares.
        switch (k)
        {
        // One cast serves both kinds and relies on CIdEditEx deriving from CIdEdit, which
        // static_cast doesn't check at run time.
        case Kind::Id:
        case Kind::IdEx:
            static_cast<CIdEdit*>(e)->SetTextColor(RGB(200, 0, 0));
            break;
        case Kind::Number:
            static_cast<CNumberEdit*>(e)->SetTextColor(RGB(200, 0, 0));
            break;
        case Kind::FileName:
            static_cast<CFileNameEdit*>(e)->SetTextColor(RGB(200, 0, 0));
            break;
        case Kind::Text:
            static_cast<CTextEdit*>(e)->SetTextColor(RGB(200, 0, 0));
            break;
        // Stands for Color alone. A kind added to the loop without its own case would be cast to
        // the wrong class here.
        default:
            static_cast<CColorEdit*>(e)->SetTextColor(RGB(200, 0, 0));
            break;
        }
        e->SetWindowText("WWWW");
        e->Invalidate();
        // A point near the right end of the 200 pixel wide edit, beyond the four letters, so it
        // shows background.
        EXPECT_EQ(t2::PixelOf(*e, 195, 2), COLORREF(0xFFFFFF)) << NameOf(k);
        // Some pixel of the text is in the text colour.
        e->UpdateWindow();
        CClientDC dc(e);
        bool found = false;
        // Searches the left part, where the text starts, and stops at the first hit. The match is
        // exact, so blended edge pixels don't count; the mask keeps the 24 colour bits.
        for (int y = 0; y < 20 && !found; ++y)
            for (int x = 0; x < 60 && !found; ++x)
                found = (dc.GetPixel(x, y) & 0xFFFFFF) == RGB(200, 0, 0);
        EXPECT_TRUE(found) << NameOf(k);
        e->DestroyWindow();
    }
}
} // namespace
