// What the local views' Play buttons share: whether a Play may start a local play at all, whether it starts
// a new player (a request to the frame) or moves the running one (a seek), and the repaint of the main
// window's information strip after a play was chosen. UI thread only.
#pragma once

#include "LocalSearchView.h"
#include "PlayList.h"

// TRUE while a connected recorder plays back or a live or play request waits for its answer: the Play
// buttons of the day view and the lists are disabled when they open.
BOOL LocalPlayButtonBlocked(const CFramePaneDlg* pView);
// TRUE when a local player runs over a play list (Play moves it); FALSE when Play asks the frame for a new one.
BOOL LocalPlayerRunsWithList(const CFramePaneDlg* pView);
// Asks the frame to play pRequest (WM_LOCAL_PLAY; the frame copies the request first).
void PostLocalPlayRequest(CFramePaneDlg* pView, const LocalPlayRequest* pRequest);
// Moves the running player (SeekRunningPlayer); FALSE when nothing was found or nothing runs.
BOOL SeekLocalPlayer(CFramePaneDlg* pView, LocalSeekView view, const char* pszSetName, DWORD t, UINT nKind = 0);
// The key of the event steps of the sub toolbar (the video window's play key).
void SetLocalPlayKey(CFramePaneDlg* pView, UINT nKind);
// Repaints the main window's information strip.
void RepaintInfoStrip(CFramePaneDlg* pView);
// Posts WM_CLOSE to the frame: the local search frame ends.
void CloseLocalFrame(CFramePaneDlg* pView);
