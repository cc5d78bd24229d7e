// What the remote setup frame needs from the main window above it. The main window implements it and hands
// it to the frame's constructor; the defaults do nothing (or grant), so a frame can run without one (tests,
// tools).
//
// Every method is called on the UI thread: the frame, its menus, pages and popups all run there.
#pragma once

#include "protocol.h" // SETUP_RECORD_SIZE
#include "wintypes.h"

class CMotionGridView;
class CSkinMsgBox;
class CRemoteSetupDlg;

class CSetupOwner
{
public:
    virtual ~CSetupOwner() = default;

    // How many record bytes the recorder sent (the payload of DB_INFO_ACK less its CRC). The frame clears
    // what lies behind a shorter record before any page reads it, and OK hands back exactly
    // min(this, SETUP_RECORD_SIZE) bytes.
    virtual DWORD GetReceivedRecordLength() { return DWORD(SETUP_RECORD_SIZE); }

    // OK: the record is in network order again and pRecord holds its nLength bytes; dwCrc is the CRC-32
    // (CalcCrc32, seed 0) of those bytes. The sender adds any bytes the recorder sent beyond the record
    // (continuing the CRC over them with CalcCrc32(dwCrc, ...)) and sends DB_UPDATE_REQ. Called at most once
    // per frame, and never after Cancel, Close or WM_CLOSE.
    virtual void SendSetupRecord(const BYTE* /*pRecord*/, DWORD /*nLength*/, DWORD /*dwCrc*/) {}

    // Whether the logged-in account may still change the setup (level 0, or the setup row of the rights
    // table). The recorder link closes the frame with WM_CLOSE when the right goes; OK asks again, so a
    // withdrawal that races the OK click still sends nothing.
    virtual BOOL HasSetupRight() { return TRUE; }

    // The motion area page's picture: hands the channel's current live picture to the grid and sets its
    // picture flag (the main window's GrabChannelPicture); leaves the grid alone when there is none.
    virtual void GrabChannelPicture(CMotionGridView* /*pGrid*/, int /*nChannel*/) {}

    // Runs a message box of a page modally. The main window keeps it as its notice box while it runs, so
    // notices that arrive meanwhile are dropped.
    virtual INT_PTR RunNoticeBox(CSkinMsgBox& box);

    // The basic system page's Initialize: the main window asks the user (NOTICE_SETUP_INIT) and, after OK,
    // sends DB_INIT_REQ and closes the frame without sending the record.
    virtual void RequestSetupInit(CRemoteSetupDlg* /*pFrame*/) {}

    // The mail page's test mail: SEND_TEST_MAIL_REQ with the 516-byte mail block (nothing while the link is
    // down).
    virtual void SendTestMail(const BYTE* /*pMailBlock*/, DWORD /*nLength*/) {}
};
