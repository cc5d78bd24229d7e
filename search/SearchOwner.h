// What the remote search frame asks of the layers above it (the download writer lives in local/, the main
// window in app/). app/ implements it and hands it to the frame; the defaults do nothing.
//
// Every method is called on the UI thread.
#pragma once

#include "TransferSink.h"
#include "wintypes.h"

class CMainDlgMedia;
class CMotionGridView;

class CSearchOwner
{
public:
    virtual ~CSearchOwner() = default;

    // Backup: a new download writer (CTransferThread) for the main window, with the size the recorder
    // announced, the size as the view shows it and the typed name (at most 100 characters). Its creation
    // posts WM_TRANS_PROGRESS_OPEN and starts its thread. Null: no download can start.
    virtual CTransferSink* CreateTransferWriter(CMainDlgMedia* /*pMain*/, DWORD /*nSizeKB*/, DWORD /*nShown*/,
                                                DWORD /*bShownMB*/, LPCSTR /*pszName*/)
    {
        return nullptr;
    }
    // The free and total megabytes of the download drive (GetSaveDriveSpace); FALSE for a CD-ROM drive.
    virtual BOOL GetSaveDriveSpace(DWORD* /*pFreeMB*/, DWORD* /*pTotalMB*/) { return FALSE; }
    // True while a local playback runs (the remote Play buttons send nothing then).
    virtual bool IsLocalPlayerRunning() { return false; }
    // The logged motion area: the channel's current live picture into the grid (the main window's
    // GrabChannelPicture); leaves the grid alone when the channel has no picture.
    virtual void GrabChannelPicture(CMotionGridView* /*pGrid*/, int /*nChannel*/) {}
};
