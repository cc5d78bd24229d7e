// The toolkit's file dialog inside a modal window of the program's own: the folder browser and the file
// dialogs that carry a custom template need a real window (an HWND) around the toolkit's dialog, so that a
// caller can set its caption, place its own child window (the template) beside the file list and receive
// the selection as it changes.
#pragma once

#include "afxwnd.h"

#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;

namespace zr
{
struct HostedFileDialog
{
    HWND hOwner = nullptr; // disabled while the dialog runs (null: the main window, as CDialog::DoModal)
    std::string caption;
    std::string label; // a line of text above the file list (empty: none)
    // Sets the toolkit dialog up (modes, filters, start folder) before it shows.
    std::function<void(QFileDialog*)> configure;
    // Creates the child window to show below the file list (a custom template) in the host hHost; returns
    // it, or null for none. Its size when it returns is the size it gets.
    std::function<HWND(HWND hHost)> createChild;
    // The host's window exists with everything in it, just before it shows.
    std::function<void(HWND hHost)> initialized;
    // The selection moved to path (a file or a folder) / the dialog entered the folder.
    std::function<void(const QString& path)> selectionChanged;
    std::function<void(const QString& folder)> folderChanged;
};

// Runs the dialog modally (on the GUI thread) and returns the chosen paths, cleaned; empty when cancelled.
QStringList RunHostedFileDialog(const HostedFileDialog& spec);

// The toolkit dialog inside a host window (null when hHost holds none): for tests and the browser's answer.
QFileDialog* FileDialogOfHost(HWND hHost);

// Makes the columns of the toolkit dialog's file list as wide as the widest of their texts (and headings) in
// the folder it opens in, and its side panel as wide as its places' names, so that they show whole; returns
// the dialog's width for that. Past nMaxWidth only the name column gives way (it ends its longest names with
// "..."), so the size, type and date always show whole.
int FitFileListColumns(QFileDialog* pDialog, int nMaxWidth);
// The width of the work area of the monitor window hOn lies on (the primary one for none); 0 when none is
// known.
int WorkAreaWidthOf(HWND hOn);
} // namespace zr
