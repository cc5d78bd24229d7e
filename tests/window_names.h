// How the sweeps of the program's windows name a window in their findings: by the program's class it is made
// from, and a control by its dialog and id.
#pragma once

#include "afxwin.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <typeinfo>

namespace zrtest
{

// The window class a window was created with ("Button", "Static", ...).
inline std::string WindowClassOf(HWND h)
{
    char cls[64] = {};
    GetClassName(h, cls, sizeof cls);
    return cls;
}

// The program's class of the object behind a window, else its window class.
inline std::string WindowTypeName(HWND h)
{
    CWnd* p = CWnd::FromHandlePermanent(h);
    if (p == nullptr)
        return WindowClassOf(h);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(*p).name(), nullptr, nullptr, &status), std::free);
    std::string s = status == 0 && name ? name.get() : typeid(*p).name();
    // A test's own kind of a window: the program's class it is made from is the name that tells.
    const size_t at = s.rfind("::");
    return at == std::string::npos ? s : s.substr(at + 2);
}

// "<dialog> <control class> <id>": the nearest parent that is not a control, and the control.
inline std::string DescribeWindow(HWND h)
{
    if (h == nullptr)
        return "(off-screen bitmap)";
    std::string s = WindowTypeName(h);
    if (GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD)
        s += " " + std::to_string(GetDlgCtrlID(h));
    HWND parent = GetParent(h);
    if (parent != nullptr && (GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD))
        s = WindowTypeName(parent) + " > " + s;
    return s;
}

} // namespace zrtest
