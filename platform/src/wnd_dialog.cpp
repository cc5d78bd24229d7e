// Dialogs: the dialog window class, keyboard navigation (IsDialogMessage), dialog items, templates,
// CDialog (modeless and modal) and dialog data exchange.
#include "wndinternal.h"

#include "afxdlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace zr
{
namespace
{
// Guards the folder and the registered texts below. Text travels from here through
// LoadTemplateText, which copies it out under the lock, to ParseDialogTemplate and then
// CDialog::CreateFromTemplate, so parsing and window creation run without holding this lock.
std::mutex g_tplLock;
std::string g_tplFolder;
std::map<UINT, std::string> g_tplText;

// Tests the control's own style bits and not whether its parents show. That lets
// CreateFromTemplate find the first tab stop while the dialog itself is still hidden.
bool IsTabbable(HWND h)
{
    DWORD s = DWORD(GetWindowLongPtr(h, GWL_STYLE));
    return (s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

bool IsPushButton(HWND h)
{
    auto rec = FindWnd(h);
    if (!rec || rec->kind != WndKind::Button)
        return false;
    // The button type is a small number held in the low style bits, not a set of flags, so it must
    // be masked and compared as a whole. Owner-drawn buttons, check boxes and radio buttons fail
    // this test.
    DWORD t = rec->style & BS_TYPEMASK;
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
}

// Returns a copy of the child list, taken under the window lock. Callers send messages and move
// the focus while they walk it, and those handlers may add or destroy children without upsetting
// the loop.
std::vector<HWND> ChildrenOf(HWND h)
{
    auto rec = FindWnd(h);
    if (!rec)
        return {};
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    return rec->children;
}

// Unpacks the DM_GETDEFID answer: the high word says whether there is a default, the low word is
// its id. Zero stands for no default, so a button with id 0 cannot be told apart from none.
UINT DefaultIdOf(HWND hDlg)
{
    LRESULT r = SendMessage(hDlg, DM_GETDEFID, 0, 0);
    if (HIWORD(r) == DC_HASDEFID)
        return LOWORD(r);
    return 0;
}
} // namespace

// Base behaviour for dialog windows. It paints the background, keeps track of the default button
// and moves the focus to a child control; messages without a case here go on to GenericProc.
LRESULT DialogProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    auto rec = FindWnd(h);
    if (!rec)
        return 0;
    switch (msg)
    {
    case WM_ERASEBKGND:
    {
        HDC hdc = reinterpret_cast<HDC>(w);
        // The brush is asked for by message, so a handler of WM_CTLCOLORDLG can choose the
        // background. With no brush nothing is filled, yet the message still counts as handled.
        HBRUSH br = reinterpret_cast<HBRUSH>(SendMessage(h, WM_CTLCOLORDLG, w, reinterpret_cast<LPARAM>(h)));
        if (br)
        {
            RECT rc;
            GetClientRect(h, &rc);
            FillRect(hdc, &rc, br);
        }
        return TRUE;
    }
    case WM_CLOSE:
        // Closing is turned into a Cancel command, so the title bar, Escape and the Cancel button
        // all end in the same handler. It is posted, so that handler runs after WM_CLOSE has
        // returned. The button handle is null if the dialog has no Cancel button, and the command
        // is still sent.
        PostMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
        return 0;
    case DM_GETDEFID:
        // An id set through DM_SETDEFID wins over the button styles. Without one, the first child
        // in list order with the BS_DEFPUSHBUTTON type is the default.
        if (rec->hasDefId)
            return MAKELRESULT(rec->defId, DC_HASDEFID);
        for (HWND c : ChildrenOf(h))
            if (auto cr = FindWnd(c);
                cr && cr->kind == WndKind::Button && (cr->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                return MAKELRESULT(cr->ctrlId, DC_HASDEFID);
        return 0;
    case DM_SETDEFID:
    {
        // The old default must be read before defId is overwritten, because DefaultIdOf comes back
        // to this window and would otherwise report the new id. The old button would then keep its
        // default look.
        UINT old = DefaultIdOf(h);
        rec->defId = UINT(w);
        rec->hasDefId = true;
        // Only plain push buttons are restyled. Setting another type, such as an owner-drawn
        // button, as default records its id but leaves its style alone, since BM_SETSTYLE would
        // replace its type.
        if (old && old != UINT(w))
            if (HWND ob = GetDlgItem(h, int(old)); ob && IsPushButton(ob))
                SendMessage(ob, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (HWND nb = GetDlgItem(h, int(w)); nb && IsPushButton(nb))
            SendMessage(nb, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_SETFOCUS:
    {
        // The dialog passes the focus on to a control: the one that had it last if it can still
        // take it, otherwise the first tab stop. The handle is checked anew because the control
        // may have been destroyed, hidden or disabled since.
        HWND last = rec->lastFocus;
        if (last && IsWindow(last) && IsChild(h, last) && IsTabbable(last))
            SetFocus(last);
        else if (HWND first = GetNextDlgTabItem(h, nullptr, FALSE))
            SetFocus(first);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(w) != WA_INACTIVE)
        {
            // On activation the focus is left alone if it is already inside the dialog, so a
            // control chosen by other code is not overridden. Otherwise it goes to the last
            // focused control, then the first tab stop, then the dialog window itself.
            HWND f = GetFocus();
            if (!f || !IsChild(h, f))
            {
                HWND last = rec->lastFocus;
                if (last && IsWindow(last) && IsChild(h, last))
                    SetFocus(last);
                else if (HWND first = GetNextDlgTabItem(h, nullptr, FALSE))
                    SetFocus(first);
                else
                    SetFocus(h);
            }
        }
        return 0;
    case WM_INITDIALOG:
        // The answer for a dialog that does not handle the message: TRUE asks CreateFromTemplate
        // to put the focus on the first tab stop.
        return TRUE;
    default:
        return GenericProc(h, msg, w, l);
    }
}

void SetDialogTemplateFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lk(g_tplLock);
    g_tplFolder = folder;
}

// Registers template text under an id, replacing an earlier text with the same id.
// LoadTemplateText looks here before it turns to the folder, so a registered text hides a file of
// the same number.
void RegisterDialogTemplate(UINT id, const std::string& text)
{
    std::lock_guard<std::mutex> lk(g_tplLock);
    g_tplText[id] = text;
}

static bool LoadTemplateText(UINT id, std::string& out)
{
    // The folder name is copied under the lock and the file is read after it is released, so slow
    // disk access does not hold up other threads that register or load templates.
    std::string folder;
    {
        std::lock_guard<std::mutex> lk(g_tplLock);
        auto it = g_tplText.find(id);
        if (it != g_tplText.end())
        {
            out = it->second;
            return true;
        }
        folder = g_tplFolder;
    }
    // With no folder set, templates come from "dialogs" beside the program. Id 130, for example,
    // is read from dialogs/130.dlg.
    if (folder.empty())
        folder = (QCoreApplication::applicationDirPath() + QStringLiteral("/dialogs")).toStdString();
    QFile f(QString::fromStdString(folder) + QStringLiteral("/%1.dlg").arg(id));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = f.read(1 << 20); // templates are small; a huge file is not one
    out.assign(data.constData(), size_t(data.size()));
    return true;
}

// ---- the template format -------------------------------------------------------------------------------
struct TplControl
{
    int id = 0;
    std::string cls;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, w = 0, h = 0;
    std::string text;
};

struct DialogTemplate
{
    UINT id = 0;
    // Used when the template has no STYLE line. A STYLE line replaces this value as a whole, so it
    // must name the caption and system menu again if they are wanted.
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    DWORD exStyle = 0;
    int x = 0, y = 0;
    // Tells a POS of 0 0 from no POS at all. A dialog that is not a child is centred when this is
    // false.
    bool hasPos = false;
    int cx = 0, cy = 0;
    // Zero means the template has no FONT line; then no WM_SETFONT is sent to the dialog or its
    // controls.
    int fontPoints = 0;
    std::string fontFace;
    std::string caption;
    std::vector<TplControl> controls;
};

// Maps the names allowed in STYLE, EXSTYLE and CONTROL lines to their bits, in one table for
// windows, dialogs and controls. ParseStyle rejects a name that is missing here, so a new style
// has to be added before a template can use it. The table is built on the first call and not
// changed afterwards.
static const std::map<std::string, DWORD>& StyleNames()
{
    static const std::map<std::string, DWORD> names = {
        {"WS_OVERLAPPED", WS_OVERLAPPED},
        {"WS_POPUP", WS_POPUP},
        {"WS_CHILD", WS_CHILD},
        {"WS_MINIMIZE", WS_MINIMIZE},
        {"WS_VISIBLE", WS_VISIBLE},
        {"WS_DISABLED", WS_DISABLED},
        {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
        {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
        {"WS_MAXIMIZE", WS_MAXIMIZE},
        {"WS_CAPTION", WS_CAPTION},
        {"WS_BORDER", WS_BORDER},
        {"WS_DLGFRAME", WS_DLGFRAME},
        {"WS_VSCROLL", WS_VSCROLL},
        {"WS_HSCROLL", WS_HSCROLL},
        {"WS_SYSMENU", WS_SYSMENU},
        {"WS_THICKFRAME", WS_THICKFRAME},
        {"WS_GROUP", WS_GROUP},
        {"WS_TABSTOP", WS_TABSTOP},
        {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
        {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
        {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME},
        {"WS_EX_TOPMOST", WS_EX_TOPMOST},
        {"WS_EX_TRANSPARENT", WS_EX_TRANSPARENT},
        {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
        {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
        {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
        {"WS_EX_APPWINDOW", WS_EX_APPWINDOW},
        {"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT},
        {"WS_EX_LAYERED", WS_EX_LAYERED},
        {"WS_EX_NOACTIVATE", WS_EX_NOACTIVATE},
        {"DS_ABSALIGN", DS_ABSALIGN},
        {"DS_SYSMODAL", DS_SYSMODAL},
        {"DS_SETFONT", DS_SETFONT},
        {"DS_MODALFRAME", DS_MODALFRAME},
        {"DS_3DLOOK", DS_3DLOOK},
        {"DS_FIXEDSYS", DS_FIXEDSYS},
        {"DS_NOFAILCREATE", DS_NOFAILCREATE},
        {"DS_CONTROL", DS_CONTROL},
        {"DS_CENTER", DS_CENTER},
        {"DS_CENTERMOUSE", DS_CENTERMOUSE},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"BS_CHECKBOX", BS_CHECKBOX},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
        {"BS_RADIOBUTTON", BS_RADIOBUTTON},
        {"BS_3STATE", BS_3STATE},
        {"BS_AUTO3STATE", BS_AUTO3STATE},
        {"BS_GROUPBOX", BS_GROUPBOX},
        {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
        {"BS_OWNERDRAW", BS_OWNERDRAW},
        {"BS_LEFTTEXT", BS_LEFTTEXT},
        {"BS_BITMAP", BS_BITMAP},
        {"BS_LEFT", BS_LEFT},
        {"BS_RIGHT", BS_RIGHT},
        {"BS_CENTER", BS_CENTER},
        {"BS_TOP", BS_TOP},
        {"BS_BOTTOM", BS_BOTTOM},
        {"BS_VCENTER", BS_VCENTER},
        {"BS_PUSHLIKE", BS_PUSHLIKE},
        {"BS_MULTILINE", BS_MULTILINE},
        {"BS_NOTIFY", BS_NOTIFY},
        {"BS_FLAT", BS_FLAT},
        {"SS_LEFT", SS_LEFT},
        {"SS_CENTER", SS_CENTER},
        {"SS_RIGHT", SS_RIGHT},
        {"SS_ICON", SS_ICON},
        {"SS_BLACKRECT", SS_BLACKRECT},
        {"SS_GRAYRECT", SS_GRAYRECT},
        {"SS_WHITERECT", SS_WHITERECT},
        {"SS_BLACKFRAME", SS_BLACKFRAME},
        {"SS_GRAYFRAME", SS_GRAYFRAME},
        {"SS_WHITEFRAME", SS_WHITEFRAME},
        {"SS_SIMPLE", SS_SIMPLE},
        {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP},
        {"SS_OWNERDRAW", SS_OWNERDRAW},
        {"SS_BITMAP", SS_BITMAP},
        {"SS_ETCHEDFRAME", SS_ETCHEDFRAME},
        {"SS_NOPREFIX", SS_NOPREFIX},
        {"SS_NOTIFY", SS_NOTIFY},
        {"SS_CENTERIMAGE", SS_CENTERIMAGE},
        {"SS_SUNKEN", SS_SUNKEN},
        {"ES_LEFT", ES_LEFT},
        {"ES_CENTER", ES_CENTER},
        {"ES_RIGHT", ES_RIGHT},
        {"ES_MULTILINE", ES_MULTILINE},
        {"ES_UPPERCASE", ES_UPPERCASE},
        {"ES_LOWERCASE", ES_LOWERCASE},
        {"ES_PASSWORD", ES_PASSWORD},
        {"ES_AUTOVSCROLL", ES_AUTOVSCROLL},
        {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
        {"ES_NOHIDESEL", ES_NOHIDESEL},
        {"ES_READONLY", ES_READONLY},
        {"ES_WANTRETURN", ES_WANTRETURN},
        {"ES_NUMBER", ES_NUMBER},
        // List view styles, for list controls in templates.
        {"LVS_ICON", 0x0000},
        {"LVS_REPORT", 0x0001},
        {"LVS_SMALLICON", 0x0002},
        {"LVS_LIST", 0x0003},
        {"LVS_SINGLESEL", 0x0004},
        {"LVS_SHOWSELALWAYS", 0x0008},
        {"LVS_SORTASCENDING", 0x0010},
        {"LVS_SORTDESCENDING", 0x0020},
        {"LVS_SHAREIMAGELISTS", 0x0040},
        {"LVS_NOLABELWRAP", 0x0080},
        {"LVS_AUTOARRANGE", 0x0100},
        {"LVS_EDITLABELS", 0x0200},
        {"LVS_OWNERDATA", 0x1000},
        {"LVS_NOSCROLL", 0x2000},
        {"LVS_OWNERDRAWFIXED", 0x0400},
        {"LVS_NOCOLUMNHEADER", 0x4000},
        {"LVS_NOSORTHEADER", 0x8000},
    };
    return names;
}

static bool ParseNumber(const std::string& s, long long& v)
{
    if (s.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: "0x10" is 16, "010" is 8 and "10" is 10. The whole
    // string must be used up, so "10px" fails, and a value too large for long long fails through
    // errno.
    v = strtoll(s.c_str(), &end, 0);
    return errno == 0 && end && *end == 0;
}

// Combines names and numbers separated by '|' into one value, so "WS_CHILD|0x3" is valid. An empty
// expression succeeds with 0, while a blank item, as in "WS_CHILD||WS_BORDER", fails. On failure
// the output may hold the bits read so far.
static bool ParseStyle(const std::string& expr, DWORD& out)
{
    out = 0;
    std::string item;
    std::stringstream ss(expr);
    while (std::getline(ss, item, '|'))
    {
        size_t a = item.find_first_not_of(" \t");
        size_t b = item.find_last_not_of(" \t");
        if (a == std::string::npos)
            return false;
        item = item.substr(a, b - a + 1);
        long long v;
        if (ParseNumber(item, v))
            out |= DWORD(v);
        else
        {
            auto it = StyleNames().find(item);
            if (it == StyleNames().end())
                return false;
            out |= it->second;
        }
    }
    return true;
}

// Splits a line into words; "quoted text" is one word (\" and \\ escape, \n a line break).
static bool Tokenize(const std::string& line, std::vector<std::string>& out)
{
    size_t i = 0;
    while (i < line.size())
    {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++i;
            continue;
        }
        // A '#' begins a comment only where a word would start. Inside a word or a quoted text it
        // is an ordinary character, so "a#b" stays one word.
        if (c == '#')
            break;
        if (c == '"')
        {
            std::string t;
            ++i;
            bool closed = false;
            while (i < line.size())
            {
                char d = line[i++];
                // A backslash takes the next character with it, so an escaped quote does not end
                // the text. \n and \t become a line break and a tab; any other character,
                // including a quote or backslash, stands for itself.
                if (d == '\\' && i < line.size())
                {
                    char e = line[i++];
                    t += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
                else if (d == '"')
                {
                    closed = true;
                    break;
                }
                else
                    t += d;
            }
            if (!closed)
                return false;
            out.push_back("\x01" + t); // marks a quoted word
            continue;
        }
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return true;
}

// The mark put on by Tokenize keeps quoted and bare words apart after the quotes are gone. In a
// CONTROL line the ninth word "5" in quotes is the text 5, whereas a bare 5 is an extended style.
static bool IsQuoted(const std::string& t)
{
    return !t.empty() && t[0] == '\x01';
}
static std::string Unquote(const std::string& t)
{
    return IsQuoted(t) ? t.substr(1) : t;
}

// Accepts a standard id name or a number from -1 to 65535. The lower bound lets through -1, the
// value of IDC_STATIC, which labels share because nobody needs to find them by id.
static bool ParseId(const std::string& t, int& id)
{
    static const std::map<std::string, int> ids = {
        {"IDOK", IDOK},         {"IDCANCEL", IDCANCEL},    {"IDABORT", IDABORT}, {"IDRETRY", IDRETRY},
        {"IDIGNORE", IDIGNORE}, {"IDYES", IDYES},          {"IDNO", IDNO},       {"IDCLOSE", IDCLOSE},
        {"IDHELP", IDHELP},     {"IDC_STATIC", IDC_STATIC}};
    auto it = ids.find(t);
    if (it != ids.end())
    {
        id = it->second;
        return true;
    }
    long long v;
    if (!ParseNumber(t, v) || v < -1 || v > 0xFFFF)
        return false;
    id = int(v);
    return true;
}

static bool ParseInt(const std::string& t, int& v, int lo, int hi)
{
    long long x;
    // The range is checked while the number is still a long long, so a large value is refused
    // rather than cut down to an int that happens to fit. The target keeps its old value on
    // failure.
    if (!ParseNumber(t, x) || x < lo || x > hi)
        return false;
    v = int(x);
    return true;
}

// Reads the text line by line, with the first word as the keyword. Lines may come in any order,
// and a repeated setting replaces the earlier one, while CONTROL lines add up in order. It stops
// at the first error and leaves the template partly filled, so callers must drop it when this
// returns false. The error pointer may be null.
bool ParseDialogTemplate(const std::string& text, DialogTemplate& t, std::string* error)
{
    std::stringstream in(text);
    std::string line;
    int lineNo = 0;
    bool haveDialog = false, haveSize = false;
    auto fail = [&](const char* what)
    {
        if (error)
            *error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line))
    {
        ++lineNo;
        std::vector<std::string> w;
        if (!Tokenize(line, w))
            return fail("unclosed quote");
        if (w.empty())
            continue;
        const std::string& key = w[0];
        if (key == "DIALOG")
        {
            int id;
            if (w.size() != 2 || !ParseInt(w[1], id, 0, 0xFFFF))
                return fail("DIALOG id");
            t.id = UINT(id);
            haveDialog = true;
        }
        else if (key == "STYLE" || key == "EXSTYLE")
        {
            std::string expr;
            // Tokenize has split the expression at its blanks, so the words are joined again:
            // "WS_POPUP | WS_CAPTION" becomes "WS_POPUP|WS_CAPTION". In a CONTROL line the style
            // is a single word and must be written without blanks.
            for (size_t i = 1; i < w.size(); ++i)
                expr += w[i];
            DWORD s;
            if (!ParseStyle(expr, s))
                return fail("unknown style");
            (key == "STYLE" ? t.style : t.exStyle) = s;
        }
        else if (key == "SIZE")
        {
            if (w.size() != 3 || !ParseInt(w[1], t.cx, 0, 16384) || !ParseInt(w[2], t.cy, 0, 16384))
                return fail("SIZE width height");
            haveSize = true;
        }
        else if (key == "POS")
        {
            if (w.size() != 3 || !ParseInt(w[1], t.x, -32768, 32767) || !ParseInt(w[2], t.y, -32768, 32767))
                return fail("POS x y");
            t.hasPos = true;
        }
        else if (key == "FONT")
        {
            if (w.size() != 3 || !ParseInt(w[1], t.fontPoints, 1, 200) || !IsQuoted(w[2]))
                return fail("FONT points \"face\"");
            t.fontFace = Unquote(w[2]);
        }
        else if (key == "CAPTION")
        {
            if (w.size() != 2 || !IsQuoted(w[1]))
                return fail("CAPTION \"text\"");
            t.caption = Unquote(w[1]);
        }
        else if (key == "CONTROL")
        {
            // CONTROL id class style x y width height ["text"] [exstyle]
            if (w.size() < 8 || w.size() > 10)
                return fail("CONTROL id class style x y width height \"text\"");
            TplControl c;
            if (!ParseId(w[1], c.id))
                return fail("control id");
            c.cls = w[2];
            if (!ParseStyle(w[3], c.style))
                return fail("unknown control style");
            if (!ParseInt(w[4], c.x, -32768, 32767) || !ParseInt(w[5], c.y, -32768, 32767) ||
                !ParseInt(w[6], c.w, 0, 16384) || !ParseInt(w[7], c.h, 0, 16384))
                return fail("control rectangle");
            // Two optional words may follow the eight fixed ones, and the quote mark decides which
            // is which. A quoted ninth word is the text and a tenth the extended style; a bare
            // ninth word is the extended style. Ten words with a bare ninth leave k at 9, which
            // the last check reports as extra words.
            size_t k = 8;
            if (k < w.size() && IsQuoted(w[k]))
                c.text = Unquote(w[k++]);
            if (k < w.size() && !ParseStyle(w[k++], c.exStyle))
                return fail("unknown control extended style");
            if (k != w.size())
                return fail("extra words");
            t.controls.push_back(c);
        }
        else
            return fail("unknown keyword");
    }
    if (!haveDialog || !haveSize)
    {
        lineNo = 0;
        return fail("DIALOG and SIZE are required");
    }
    return true;
}

// Returns one shared font for each pair of size and face, created on first use. The handle stays
// in the cache for later dialogs, so a dialog must not delete the font it was given.
static HFONT TemplateFont(int points, const std::string& face)
{
    static std::mutex lock;
    static std::map<std::pair<int, std::string>, HFONT> fonts;
    std::lock_guard<std::mutex> lk(lock);
    auto key = std::make_pair(points, face);
    auto it = fonts.find(key);
    if (it != fonts.end())
        return it->second;
    LOGFONT lf{};
    lf.lfHeight = PointSizeToHeight(points);
    lf.lfWeight = 400;
    // The copy stops one short of the array, and the structure was zeroed above, so a long face
    // name is cut but still ends in a null.
    strncpy(lf.lfFaceName, face.c_str(), sizeof(lf.lfFaceName) - 1);
    HFONT f = CreateFontIndirect(&lf);
    fonts[key] = f;
    return f;
}
} // namespace zr

using namespace zr;

// ---- navigation and dialog items -------------------------------------------------------------------------
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    // Searches direct children only, in list order, which is the order of the controls in the
    // template. A control nested deeper must first be traced up to its child of the dialog, as
    // IsDialogMessage does.
    std::vector<HWND> kids = ChildrenOf(hDlg);
    if (kids.empty())
        return nullptr;
    int n = int(kids.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (kids[size_t(i)] == hCtl)
            start = i;
    for (int k = 1; k <= n; ++k)
    {
        int i;
        // Without a starting control the search begins at either end: with three children it
        // visits 0, 1, 2 forward and 2, 1, 0 backward. With one it wraps: going back from 0 gives
        // (-1 % 3 + 3) % 3 = 2. The added n is needed because % keeps the minus sign. The last
        // step returns to the start, so a lone tab stop yields itself.
        if (start < 0)
            i = bPrevious ? n - k : k - 1;
        else
            i = ((bPrevious ? start - k : start + k) % n + n) % n;
        if (IsTabbable(kids[size_t(i)]))
            return kids[size_t(i)];
    }
    return hCtl && IsTabbable(hCtl) ? hCtl : nullptr;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> kids = ChildrenOf(hDlg);
    int n = int(kids.size());
    int pos = -1;
    for (int i = 0; i < n; ++i)
        if (kids[size_t(i)] == hCtl)
            pos = i;
    // A control that is not a direct child belongs to no group here, so the answer is the first
    // child, or null for a dialog without children.
    if (pos < 0)
        return n ? kids.front() : nullptr;
    // The group: from the nearest WS_GROUP item at or before the control to the item before the next one.
    int first = pos;
    while (first > 0 && !(GetWindowLongPtr(kids[size_t(first)], GWL_STYLE) & WS_GROUP))
        --first;
    int last = pos;
    while (last + 1 < n && !(GetWindowLongPtr(kids[size_t(last + 1)], GWL_STYLE) & WS_GROUP))
        ++last;
    int size = last - first + 1;
    for (int k = 1; k < size; ++k)
    {
        // Steps inside the group and wraps at its ends. With WS_GROUP on children 0 and 3 and the
        // focus on 2, the group is 0 to 2 with size 3: forward gives (2 + 1) % 3 = 0, backward
        // gives 1. Hidden and disabled items are passed over, and if no other item is usable the
        // control itself is returned.
        int off = ((pos - first + (bPrevious ? -k : k)) % size + size) % size;
        HWND c = kids[size_t(first + off)];
        DWORD s = DWORD(GetWindowLongPtr(c, GWL_STYLE));
        if ((s & WS_VISIBLE) && !(s & WS_DISABLED))
            return c;
    }
    return hCtl;
}

// Handles the navigation keys for a dialog. TRUE means the key has been used up and the caller
// must not dispatch the message; FALSE leaves it to normal handling. Key presses other than Tab,
// the arrows, Enter and Escape, and messages other than WM_KEYDOWN, are left alone.
BOOL IsDialogMessage(HWND hDlg, LPMSG m)
{
    if (!m || !FindWnd(hDlg) || !m->hwnd)
        return FALSE;
    if (m->hwnd != hDlg && !IsChild(hDlg, m->hwnd))
        return FALSE;
    if (m->message != WM_KEYDOWN)
        return FALSE;
    HWND target = m->hwnd;
    // The control is asked first which keys it wants for itself. One that wants the whole key,
    // such as an edit field that takes Enter as a line break, receives it normally and no
    // navigation happens.
    LRESULT code = SendMessage(target, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m));
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return FALSE;
    switch (m->wParam)
    {
    case VK_TAB:
    {
        if (code & DLGC_WANTTAB)
            return FALSE;
        bool back = GetKeyState(VK_SHIFT) < 0;
        HWND cur = GetFocus();
        HWND from = cur && IsChild(hDlg, cur) ? cur : nullptr;
        // The focus may sit in a window inside a control, which GetNextDlgTabItem would not find
        // among the direct children. Climbing to the child of the dialog makes Tab go on from that
        // control instead of starting over.
        while (from && GetParent(from) != hDlg)
            from = GetParent(from);
        HWND next = GetNextDlgTabItem(hDlg, from, back);
        if (next)
        {
            SetFocus(next);
            // A control that reports DLGC_HASSETSEL gets its whole text selected when Tab reaches
            // it, so typing replaces the old content.
            if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                SendMessage(next, EM_SETSEL, 0, -1);
        }
        return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    {
        if (code & DLGC_WANTARROWS)
            return FALSE;
        HWND cur = GetFocus();
        if (!cur || !IsChild(hDlg, cur))
            return TRUE;
        HWND next = GetNextDlgGroupItem(hDlg, cur, m->wParam == VK_LEFT || m->wParam == VK_UP);
        if (next && next != cur)
        {
            SetFocus(next);
            auto nr = FindWnd(next);
            // Arrow keys move the choice as well as the focus in a group of automatic radio
            // buttons. Other controls merely receive the focus.
            if (nr && nr->kind == WndKind::Button && (nr->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessage(next, BM_CLICK, 0, 0);
        }
        return TRUE;
    }
    case VK_RETURN:
    {
        HWND cur = GetFocus();
        UINT id = 0;
        HWND btn = nullptr;
        // A focused push button takes Enter for itself, ahead of the default button. From any
        // other control Enter goes to the default id, and to IDOK if there is none, even when no
        // button with that id exists.
        if (cur && IsChild(hDlg, cur) && IsPushButton(cur))
        {
            id = UINT(GetDlgCtrlID(cur));
            btn = cur;
        }
        else
        {
            id = DefaultIdOf(hDlg);
            if (!id)
                id = IDOK;
            btn = GetDlgItem(hDlg, int(id));
        }
        // A disabled default button ends nothing; a hidden one still does.
        if (btn && !IsWindowEnabled(btn))
            return TRUE;
        SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(btn));
        return TRUE;
    }
    case VK_ESCAPE:
    {
        HWND btn = GetDlgItem(hDlg, IDCANCEL);
        SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(btn));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL SetDlgItemText(HWND hDlg, int id, LPCTSTR s)
{
    HWND h = GetDlgItem(hDlg, id);
    return h ? SetWindowText(h, s) : FALSE;
}

UINT GetDlgItemText(HWND hDlg, int id, LPTSTR s, int n)
{
    HWND h = GetDlgItem(hDlg, id);
    if (!h)
    {
        // A missing control still leaves the caller with an empty string, so the buffer can be
        // read without checking the result.
        if (s && n > 0)
            *s = 0;
        return 0;
    }
    return UINT(GetWindowText(h, s, n));
}

// The flag decides how the same 32 bits are written: 4294967295 becomes "-1" when signed and
// "4294967295" when not.
BOOL SetDlgItemInt(HWND hDlg, int id, UINT v, BOOL bSigned)
{
    char buf[32];
    if (bSigned)
        snprintf(buf, sizeof(buf), "%d", int(v));
    else
        snprintf(buf, sizeof(buf), "%u", v);
    return SetDlgItemText(hDlg, id, buf);
}

// Returns 0 both for a real zero and for every failure: no control, blank text, stray characters
// or a number out of range. Callers that must tell them apart need the ok flag. A negative number
// comes back as its unsigned bits, so -5 is 4294967291 until cast to int.
UINT GetDlgItemInt(HWND hDlg, int id, BOOL* ok, BOOL bSigned)
{
    if (ok)
        *ok = FALSE;
    HWND h = GetDlgItem(hDlg, id);
    if (!h)
        return 0;
    int n = GetWindowTextLength(h);
    // The extra character is room for the null that GetWindowText writes. Resizing to strlen
    // afterwards drops it, along with any unused space.
    std::string t(size_t(n) + 1, '\0');
    GetWindowText(h, t.data(), n + 1);
    t.resize(strlen(t.c_str()));
    size_t a = t.find_first_not_of(" \t");
    if (a == std::string::npos)
        return 0;
    t = t.substr(a);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.pop_back();
    errno = 0;
    char* end = nullptr;
    long long v = strtoll(t.c_str(), &end, 10);
    if (errno || !end || *end || t.empty())
        return 0;
    if (bSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX))
        return 0;
    if (ok)
        *ok = TRUE;
    return UINT(v);
}

BOOL CheckDlgButton(HWND hDlg, int id, UINT check)
{
    HWND h = GetDlgItem(hDlg, id);
    if (!h)
        return FALSE;
    SendMessage(h, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int id)
{
    HWND h = GetDlgItem(hDlg, id);
    return h ? UINT(SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}

// Goes through the ids from first to last, skipping ids without a control, so the buttons need
// consecutive ids. A check value outside the range clears the whole set.
BOOL CheckRadioButton(HWND hDlg, int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        if (HWND h = GetDlgItem(hDlg, id))
            SendMessage(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM w, LPARAM l)
{
    HWND h = GetDlgItem(hDlg, id);
    return h ? SendMessage(h, msg, w, l) : 0;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    if (!FindWnd(hDlg))
        return FALSE;
    // If a CDialog object owns the window, its own EndDialog does the work, so a modal loop learns
    // the result. For another window the dialog is hidden and not destroyed.
    if (auto* dlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hDlg)))
    {
        dlg->EndDialog(int(nResult));
        return TRUE;
    }
    ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}

// ---- CDialog ---------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog()
{
    // The window is destroyed with the object, but only while the handle is still mapped to this
    // very object.
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this)
        DestroyWindowInternal(m_hWnd);
}

// A modeless dialog made without a parent belongs to the application's main window, as in MFC: it stays above
// it and goes with it.
static CWnd* ParentOrMainWindow(CWnd* pParentWnd, const CWnd* pDialog)
{
    if (pParentWnd != nullptr)
        return pParentWnd;
    CWnd* pMain = AfxGetMainWnd();
    // The main window is used only if it has a live window and is not this dialog, which cannot be
    // its own parent. Otherwise the dialog is created without one.
    return pMain != nullptr && pMain != pDialog && pMain->m_hWnd != nullptr && IsWindow(pMain->m_hWnd)
               ? pMain
               : nullptr;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = ParentOrMainWindow(pParentWnd, this);
    return CreateFromTemplate(nIDTemplate, nullptr, m_pParentWnd, nullptr);
}

BOOL CDialog::CreateIndirectFromText(const char* pszTemplateText, CWnd* pParentWnd)
{
    m_pParentWnd = ParentOrMainWindow(pParentWnd, this);
    // The id 0 passed here serves only the error messages, since given text is used instead of a
    // lookup.
    return CreateFromTemplate(0, pszTemplateText, m_pParentWnd, nullptr);
}

// Shared by the modeless and modal paths: load and parse the text, create the dialog hidden,
// create the controls, send WM_INITDIALOG, then set the focus and show. FALSE covers an object
// that already has a window, a bad template, a failed creation and a dialog destroyed by one of
// its own handlers on the way.
BOOL CDialog::CreateFromTemplate(UINT nIDTemplate, const char* pszText, CWnd* pParentWnd,
                                 HWND hWndOwnerForModal)
{
    if (m_hWnd)
        return FALSE;
    std::string text;
    if (pszText)
        text = pszText;
    else if (!LoadTemplateText(nIDTemplate, text))
        return FALSE;
    DialogTemplate t;
    std::string err;
    if (!ParseDialogTemplate(text, t, &err))
    {
        fprintf(stderr, "dialog template %u: %s\n", nIDTemplate, err.c_str());
        return FALSE;
    }
    HWND hParent = hWndOwnerForModal ? hWndOwnerForModal : (pParentWnd ? pParentWnd->m_hWnd : nullptr);
    bool child = (t.style & WS_CHILD) != 0;
    // A child dialog has to live inside another window, so it is refused without a parent. Other
    // dialogs may be created with none.
    if (child && !hParent)
        return FALSE;
    int x = t.x, y = t.y;
    m_bTemporary = false;
    // WS_VISIBLE is held back so the user does not see the dialog being built. The wish is still
    // in t.style and is honoured at the end.
    HWND h = CreateWindowInternal(t.exStyle, "#32770", t.caption.c_str(), t.style & ~WS_VISIBLE, x, y, t.cx,
                                  t.cy, hParent, 0, nullptr, this);
    if (!h)
        return FALSE;
    if (hWndOwnerForModal != nullptr)
        if (auto rec = FindWnd(h))
            rec->modalLoop = true;
    HFONT font = t.fontPoints ? TemplateFont(t.fontPoints, t.fontFace) : nullptr;
    if (font)
        ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The controls, in template order (which is also their z-order and tab order).
    for (const TplControl& c : t.controls)
    {
        HWND hc = CreateWindowInternal(c.exStyle, c.cls.c_str(), c.text.c_str(), c.style | WS_CHILD, c.x, c.y,
                                       c.w, c.h, h, UINT(c.id & 0xFFFF), nullptr, nullptr);
        // Creating a control can run handlers that destroy the dialog, so the handle is checked
        // before it is used again.
        if (!IsWindow(h))
            return FALSE;
        if (!hc)
        {
            // By default one failed control makes the whole dialog fail. DS_NOFAILCREATE in the
            // template allows it to open without that control.
            if (!(t.style & DS_NOFAILCREATE))
            {
                fprintf(stderr, "dialog template %u: cannot create control %d of class %s\n", nIDTemplate,
                        c.id, c.cls.c_str());
                DestroyWindowInternal(h);
                return FALSE;
            }
            continue;
        }
        if (font)
            ::SendMessage(hc, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    if (!child && !t.hasPos)
        CenterWindow();
    // The first tab stop is found before WM_INITDIALOG because it is passed along as wParam. The
    // handler may destroy it or the whole dialog, hence the checks that follow.
    HWND first = ::GetNextDlgTabItem(h, nullptr, FALSE);
    LRESULT focusDefault = ::SendMessage(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    if (!IsWindow(h))
        return FALSE;
    // A zero answer means the handler has set the focus itself. Otherwise the control is also
    // stored in lastFocus, so a dialog that is shown later, as DoModal does, can give it the focus
    // then.
    if (focusDefault && first && IsWindow(first))
    {
        if (auto rec = FindWnd(h))
            rec->lastFocus = first;
        if (::IsWindowVisible(h) || (t.style & WS_VISIBLE))
            ::SetFocus(first);
    }
    // A modal dialog is left hidden here; DoModal shows it after ending pointer modes elsewhere,
    // and not at all if it has already ended.
    if ((t.style & WS_VISIBLE) && !m_bModal)
        ::ShowWindow(h, SW_SHOW);
    return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

// Fills the controls from the member variables, which is also when DDX_Control attaches its
// objects. An override that works with such members has to call this first.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // If a value fails validation the dialog stays open, with the focus on the faulty control.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd)
        return ::IsDialogMessage(m_hWnd, pMsg);
    return FALSE;
}

// Runs the dialog until EndDialog is called or its window goes, and returns the result: -1 if it
// could not be created, IDABORT if the window was destroyed without EndDialog.
INT_PTR CDialog::DoModal()
{
    HWND hOwner = nullptr;
    CWnd::GetSafeOwner(m_pParentWnd, &hOwner);
    const unsigned nRun = BeginModalRun(hOwner);
    // The run number, m_bModal and m_bEnded are set before the window is created, because
    // OnInitDialog may already call EndDialog, which reads the first two and sets the third.
    // Resetting m_bEnded later would lose that call.
    m_nModalRun = nRun;
    m_bModal = true;
    m_bEnded = false;
    m_nResult = -1;
    BOOL ok = CreateFromTemplate(m_nIDTemplate, m_pszTemplateText, m_pParentWnd, hOwner);
    if (!ok)
    {
        if (m_hWnd)
            DestroyWindow();
        ForgetModalRun(nRun);
        m_bModal = false;
        return -1;
    }
    // The handle is kept in a local so the loop and the clean-up can test this window even after
    // it has been destroyed.
    HWND h = m_hWnd;
    SetModalRunWindow(nRun, h);
    if (!m_bEnded && IsWindow(h))
    {
        CancelPointerModes(h);
        ::ShowWindow(h, SW_SHOW);
        if (auto rec = FindWnd(h); rec && !GetFocus())
            ::SetFocus(rec->lastFocus ? rec->lastFocus : h);
    }
    RunLoopUntil([this, h]() { return m_bEnded || !IsWindow(h); });
    if (!m_bEnded)
        m_nResult = IDABORT;
    // EndDialog has normally ended the run already; this call covers a window that was destroyed
    // without it.
    EndModalRun(nRun);
    if (IsWindow(h))
    {
        ::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        DestroyWindow();
    }
    ForgetModalRun(nRun);
    m_bModal = false;
    return m_nResult;
}

// The owner comes back and the keyboard goes on before the dialog leaves the screen, so the focus returns to
// a window that shows; its pickers and popups leave with it (they go with its window, when DoModal returns).
void CDialog::EndDialog(int nResult)
{
    // The result is stored before m_bEnded is set, as DoModal returns it once its loop sees that
    // flag. The window is hidden here but destroyed in DoModal, so a handler that calls EndDialog
    // still has a valid window when it goes on. A modeless dialog is hidden and keeps its window.
    m_nResult = nResult;
    if (m_bModal)
    {
        m_bEnded = true;
        EndModalRun(m_nModalRun);
        if (m_hWnd)
        {
            HideOwnedWindows(m_hWnd);
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        }
        EnsureWake();
    }
    else if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

// A box that opens ends what the pointer was doing elsewhere, as Windows tells the active window with
// WM_CANCELMODE when a dialog or message box comes: a drag, a held scroll bar, a move of a window. Otherwise
// the window that holds the capture would keep taking the box's clicks, and the press that activates it the
// keyboard, until the button it no longer sees is released.
void CDialog::CancelPointerModes(HWND hBox)
{
    const HWND hActive = ::GetActiveWindow();
    if (hActive != nullptr && hActive != hBox)
        ::SendMessage(hActive, WM_CANCELMODE, 0, 0);
    // The capture is read after the active window has had its message, so if that released it
    // there is no second message. A capture held by the box or one of its children is left alone.
    const HWND hCapture = ::GetCapture();
    if (hCapture != nullptr && hCapture != hBox && !::IsChild(hBox, hCapture))
        ::SendMessage(hCapture, WM_CANCELMODE, 0, 0);
}

void CDialog::NextDlgCtrl() const
{
    HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE);
    if (next)
        ::SetFocus(next);
}

void CDialog::PrevDlgCtrl() const
{
    HWND prev = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE);
    if (prev)
        ::SetFocus(prev);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl && pWndCtrl->m_hWnd)
        ::SetFocus(pWndCtrl->m_hWnd);
}

void CDialog::SetDefID(UINT nID)
{
    ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0);
}

DWORD CDialog::GetDefID() const
{
    return DWORD(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}

// Template positions and sizes reach CreateWindowInternal unconverted, so there are no dialog
// units to map and the rectangle stays as it is.
void CDialog::MapDialogRect(LPRECT) const {}

// ---- dialog data exchange ------------------------------------------------------------------------------
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try
    {
        DoDataExchange(&dx);
    }
    catch (const CUserException&)
    {
        return FALSE;
    }
    return TRUE;
}

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

// Looks up the control and remembers it, so that Fail and the DDV functions know which one they
// concern. A missing control ends the whole exchange by exception, in either direction.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!h)
    {
        fprintf(stderr, "dialog data exchange: no control %d\n", nIDC);
        throw CUserException();
    }
    m_idLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return h;
}

// Does not return. When saving, it first puts the focus on the last prepared control, and selects
// the text of an edit control, so the user can correct the entry at once.
void CDataExchange::Fail()
{
    if (!m_bSaveAndValidate)
        throw CUserException();
    if (m_idLastControl && IsWindow(m_idLastControl))
    {
        ::SetFocus(m_idLastControl);
        if (m_bEditLastControl)
            ::SendMessage(m_idLastControl, EM_SETSEL, 0, -1);
    }
    throw CUserException();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // An object that already has a window is left as it is, since UpdateData runs this more than
    // once in the life of a dialog while attaching must happen once.
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    rControl.SubclassWindow(h);
}

static std::string CtrlText(HWND h)
{
    int n = GetWindowTextLength(h);
    std::string t(size_t(n) + 1, '\0');
    GetWindowText(h, t.data(), n + 1);
    t.resize(strlen(t.c_str()));
    return t;
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = CtrlText(h).c_str();
    else
        SetWindowText(h, value);
}

// Shared by the numeric DDX_Text versions. The variable changes only if the text is a complete
// number that fits its type; otherwise the prompt is shown and the exchange fails.
template <typename T>
static void DdxNumber(CDataExchange* pDX, int nIDC, T& value, bool isSigned, const char* prompt)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate)
    {
        char buf[32];
        if (isSigned)
            snprintf(buf, sizeof(buf), "%lld", (long long)value);
        else
            snprintf(buf, sizeof(buf), "%llu", (unsigned long long)value);
        SetWindowText(h, buf);
        return;
    }
    std::string t = CtrlText(h);
    size_t a = t.find_first_not_of(" \t");
    size_t b = t.find_last_not_of(" \t");
    t = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    errno = 0;
    char* end = nullptr;
    long long v = t.empty() ? 0 : strtoll(t.c_str(), &end, 10);
    // Blank text, overflow and trailing characters are refused. For unsigned types the test for
    // '-' also catches "-0", whose value alone would pass.
    bool ok = !t.empty() && !errno && end && !*end && (isSigned || (v >= 0 && t[0] != '-'));
    if (ok)
    {
        // Converting to the target type and back shows whether the number fits: 256 as a BYTE
        // becomes 0, which differs from 256 and is refused, while 255 survives.
        T r = T(v);
        ok = (long long)r == v;
        if (ok)
            value = r;
    }
    if (!ok)
    {
        // The message comes before Fail, because Fail sets the focus and then throws. The box
        // would otherwise take the focus away again.
        AfxMessageBox(prompt, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    DdxNumber(pDX, nIDC, value, true, "Please enter an integer.");
}
void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    DdxNumber(pDX, nIDC, value, true, "Please enter an integer.");
}
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    DdxNumber(pDX, nIDC, value, false, "Please enter a positive integer.");
}
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
    DdxNumber(pDX, nIDC, value, false, "Please enter an integer between 0 and 255.");
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = int(SendMessage(h, BM_GETCHECK, 0, 0));
    else
        SendMessage(h, BM_SETCHECK, WPARAM(value), 0);
}

// The id names the first button of a group, and the variable holds a position counted from 0 among
// its radio buttons, not an id. When saving, -1 means that none is checked; loading -1 clears them
// all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    HWND dlg = pDX->m_pDlgWnd->m_hWnd;
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    HWND c = h;
    do
    {
        auto rec = FindWnd(c);
        // Other controls between the buttons are skipped without raising the index, so a label or
        // edit field inside the group does not shift the numbers.
        if (rec && rec->kind == WndKind::Button &&
            ((rec->style & BS_TYPEMASK) == BS_RADIOBUTTON ||
             (rec->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON))
        {
            if (pDX->m_bSaveAndValidate)
            {
                if (SendMessage(c, BM_GETCHECK, 0, 0))
                    value = index;
            }
            else
                SendMessage(c, BM_SETCHECK, index == value, 0);
            ++index;
        }
        // The group ends before the next control with WS_GROUP or at the last sibling. The test
        // stands at the end of the loop because the first button normally carries WS_GROUP itself
        // and would stop it at once.
        c = ::GetWindow(c, GW_HWNDNEXT);
    } while (c && !(GetWindowLongPtr(c, GWL_STYLE) & WS_GROUP));
    (void)dlg;
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (!pDX->m_bSaveAndValidate)
    {
        // When loading, the limit is set on the control prepared last, so this call must directly
        // follow the DDX_Text for the same field. When saving, the length is checked instead.
        if (pDX->m_idLastControl && pDX->m_bEditLastControl)
            SendMessage(pDX->m_idLastControl, EM_LIMITTEXT, WPARAM(nChars), 0);
        return;
    }
    if (value.GetLength() > nChars)
    {
        char buf[96];
        snprintf(buf, sizeof(buf), "Enter no more than %d characters.", nChars);
        AfxMessageBox(buf, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    // Both bounds are allowed values. Nothing is checked while loading, so a variable outside the
    // range is still shown; on saving, Fail points to the control prepared last, which should be
    // the one this value came from.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    char buf[96];
    snprintf(buf, sizeof(buf), "Enter an integer between %d and %d.", minVal, maxVal);
    AfxMessageBox(buf, MB_ICONEXCLAMATION);
    pDX->Fail();
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    char buf[96];
    snprintf(buf, sizeof(buf), "Enter a positive integer between %u and %u.", minVal, maxVal);
    AfxMessageBox(buf, MB_ICONEXCLAMATION);
    pDX->Fail();
}
