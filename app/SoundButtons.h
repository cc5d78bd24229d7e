// What the Mike button does, decided apart from the window: the state it looks at and the action that
// follows, so that every case is a row of a table test.
#pragma once

#include "wintypes.h"

// The main window's and the link's state at a press.
struct SoundPressState
{
    bool bConnection = false;
    bool bLoggedIn = false;    // CDvrConnection.m_bHello
    int nAccountLevel = 0;     // HelloAck.account
    bool bListenOn = false;    // CDvrConnection.m_bListenOn
    DWORD dwNow = 0;           // GetTickCount at the press
    bool bListenAsked = false; // the button has sent an A_LISTEN_REQ before
    DWORD dwLastListenAsk = 0; // and when
};

enum class MikeAction
{
    None,    // nothing happens
    NoRight, // NOTICE_NO_RIGHT 0
    Stop,    // SendAListenStopReq
    Ask,     // SendAListenReq
};

// The Mike button: talk needs a logged-in account of level 0 (both rights models); a talk that runs stops; a
// new request goes out only 2,000 ms or more after the button's last one.
MikeAction DecideMike(const SoundPressState& state);

// The least time between two talk requests of the Mike button.
constexpr DWORD MIKE_REPEAT_MS = 2000;
