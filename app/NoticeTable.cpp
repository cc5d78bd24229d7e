/*
 * Turns a notice's category and code into the lines, buttons and follow-up of a message box, and
 * runs that box from opening to its consequences. BuildNotice looks for a fixed row first and then
 * handles the notices that depend on NoticeState; the NoticeSpec it returns drives RunNotice.
 * Windows, connection state and actions are reached only through INoticeHost, and the state is
 * read again after a box, since the link can change while it is up. One notice is open at a time:
 * RunNotice drops a further one, while RunNoticeBoxOnly has its box kept and shown after the
 * current one ends.
 */
#include "NoticeTable.h"

#include "afxwnd.h"

namespace
{
// A row of fixed lines: up to three string ids for one code.
struct FixedNotice
{
    // Category and code together are the key; BuildNotice takes the first row in which both match.
    int nCategory;
    int nCode;
    int nMode;
    // Filled from the front: the first 0 ends the list, and ids after it would be ignored.
    UINT nId[3];
    // Chooses the branch of RunAfterBox that handles the result of the box.
    NoticeOkRule okRule;
};

// Every notice whose lines are plain resource strings (the formatted and state-dependent ones are built in
// BuildNotice).
const FixedNotice kFixedNotices[] = {
    {NOTICE_SOCKET_FAIL, 0, NOTICE_OK, {5080, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_CONNECT_FAIL, 0, NOTICE_OK, {5087, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_CONNECT_FAIL, 1, NOTICE_OK, {5053, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_CONNECT_FAIL, 2, NOTICE_OK, {6319, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_CONNECT_FAIL, 3, NOTICE_OK, {6320, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_CONNECT_FAIL, 4, NOTICE_OK, {6321, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_LINK_LOST, 0, NOTICE_OK, {6100, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_BYE, 0, NOTICE_OK, {6100, 5084, 0}, NOTICE_OK_NOTHING},
    {NOTICE_BYE, 1, NOTICE_OK, {6100, 5082, 0}, NOTICE_OK_NOTHING},
    {NOTICE_BYE, 2, NOTICE_OK, {6100, 5066, 0}, NOTICE_OK_NOTHING},
    {NOTICE_BYE, 3, NOTICE_OK, {6100, 5071, 0}, NOTICE_OK_NOTHING},
    {NOTICE_BYE, 4, NOTICE_OK, {6100, 5057, 0}, NOTICE_OK_NOTHING},
    {NOTICE_BYE, 5, NOTICE_OK, {6101, 6102, 0}, NOTICE_OK_NOTHING},
    {NOTICE_BYE, 6, NOTICE_OK, {6100, 5062, 0}, NOTICE_OK_NOTHING},
    {NOTICE_BYE, 7, NOTICE_OK, {6100, 5073, 0}, NOTICE_OK_NOTHING},
    {NOTICE_LIVE_REC_NACK, 0, NOTICE_OK, {5083, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_LIVE_REC_NACK, 1, NOTICE_OK, {5070, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_LIVE_REC_NACK, 2, NOTICE_OK, {5065, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_NACK, 0, NOTICE_OK, {5083, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_NACK, 1, NOTICE_OK, {5081, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_NACK, 3, NOTICE_OK, {5054, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_NACK, 4, NOTICE_OK, {5055, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_NACK, 6, NOTICE_OK, {5092, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_NACK, 7, NOTICE_OK, {5074, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_SETUP_UPDATE_NACK, 0, NOTICE_OK_CANCEL, {5075, 5084, 5078}, NOTICE_OK_RESEND_SETUP},
    {NOTICE_SETUP_UPDATE_NACK, 1, NOTICE_OK_CANCEL, {5075, 5051, 5078}, NOTICE_OK_RESEND_SETUP},
    {NOTICE_SETUP_UPDATE_NACK, 2, NOTICE_OK_CANCEL, {5075, 5056, 5078}, NOTICE_OK_RESEND_SETUP},
    {NOTICE_SETUP_UPDATE_NACK, 3, NOTICE_OK_CANCEL, {5075, 5074, 5078}, NOTICE_OK_RESEND_SETUP},
    {NOTICE_FW_UPGRADE, 5, NOTICE_OK_CANCEL, {5064, 5077, 0}, NOTICE_OK_REBOOT_OR_RIGHT},
    {NOTICE_SETUP_CRC_ERROR, 0, NOTICE_OK, {5050, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_SETUP_SAVED, 0, NOTICE_OK, {5076, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_FW_FILE, 0, NOTICE_OK_CANCEL, {5067, 0, 0}, NOTICE_OK_FW_DIALOG},
    {NOTICE_FW_FILE, 1, NOTICE_CANCEL, {5068, 0, 0}, NOTICE_OK_FW_DIALOG},
    {NOTICE_LISTEN_NACK, 0, NOTICE_OK, {5085, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_LISTEN_NACK, 1, NOTICE_OK, {5086, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_NO_RIGHT, 0, NOTICE_CANCEL, {5093, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_SETUP_INIT, 0, NOTICE_OK_CANCEL, {5821, 5822, 5823}, NOTICE_OK_INIT_SETUP},
    {NOTICE_LOCAL_NO_DATA, 0, NOTICE_OK, {5069, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_BOOKMARK_FULL, 0, NOTICE_OK, {6065, 0, 0}, NOTICE_OK_NOTHING},
    {NOTICE_RELAY_NACK, 1, NOTICE_OK_CANCEL, {5051, 5078, 0}, NOTICE_OK_REPEAT_RELAY},
    {NOTICE_RELAY_NACK, 2, NOTICE_OK_CANCEL, {5056, 5078, 0}, NOTICE_OK_REPEAT_RELAY},
    {NOTICE_RELAY_NACK, 3, NOTICE_OK_CANCEL, {5074, 5078, 0}, NOTICE_OK_REPEAT_RELAY},
};

// Without a loader the texts are empty, but ids, mode and rules of the spec are still filled in.
CString Load(NoticeTextLoader pfnLoad, void* pContext, UINT nId)
{
    return pfnLoad != nullptr ? pfnLoad(pContext, nId) : CString();
}

// Sets the id and text of line i (0 to 2) but not nLines, which each caller has to set itself.
void SetLine(NoticeSpec& spec, int i, NoticeTextLoader pfnLoad, void* pContext, UINT nId)
{
    spec.nLineId[i] = nId;
    spec.strLine[i] = Load(pfnLoad, pContext, nId);
}

// The disk-space box of (6, 5) and (13, 0): needed and free size in gigabytes when both figures are known.
void BuildDiskSpaceNotice(NoticeSpec& spec, int nCategory, const NoticeState& state, NoticeTextLoader pfnLoad,
                          void* pContext)
{
    const UINT nFirstId = nCategory == NOTICE_NACK ? 5052 : 5061;
    spec.bShow = true;
    spec.nMode = NOTICE_OK;
    SetLine(spec, 0, pfnLoad, pContext, nFirstId);
    // Both sizes must be above 0, as ClearTransferSizes leaves 0 when they are not known.
    // Otherwise the short form below is used.
    if (state.bConnection && state.nTransNeedMB > 0 && state.nTransFreeMB > 0)
    {
        const CString strNeed = Load(pfnLoad, pContext, 5840);
        const CString strFree = Load(pfnLoad, pContext, 5841);
        if (nCategory == NOTICE_NACK)
        {
            // Integer division drops the fraction: 2560 MB needed shows as 2 GByte.
            spec.strLine[1].Format("%s : %d GByte", strNeed, state.nTransNeedMB / 1024);
            spec.strLine[2].Format("%s : %d GByte", strFree, state.nTransFreeMB / 1024);
        }
        else
        {
            // Here one decimal is kept: the same 2560 MB shows as 2.5 GByte, padded to six
            // characters.
            spec.strLine[1].Format("%s : %6.1f GByte", strNeed, state.nTransNeedMB * (1.0 / 1024.0));
            spec.strLine[2].Format("%s : %6.1f GByte", strFree, state.nTransFreeMB * (1.0 / 1024.0));
        }
        spec.nLines = 3;
        // Only asks for the clearing; RunNotice does it through the host, so building a notice
        // changes nothing outside the spec.
        spec.bClearTransferSizes = true;
        return;
    }
    spec.nLines = 1;
    // Without both sizes, a full disk can still show the space left that the open remote search
    // frame knows. The other category stays at one line.
    if (nCategory == NOTICE_DISK_FULL && state.bLoggedIn && state.bSearchOpen)
    {
        spec.strLine[1].Format("%d MByte", state.nSpaceLeftMB);
        spec.nLines = 2;
    }
}
} // namespace

// Fills in no okRule, since these boxes run through RunNoticeBoxOnly, which ignores how the box
// was closed.
NoticeSpec BuildStorageNotice(StorageNotice nKind, const CString& strFolder, const CString& strFiles,
                              NoticeTextLoader pfnLoad, void* pContext)
{
    constexpr UINT kFilesNotCopied = 6332;
    constexpr UINT kTheyStayIn = 6333;
    constexpr UINT kLeftBehind[2] = {6334, 6335};
    NoticeSpec spec;
    spec.bShow = true;
    spec.nMode = NOTICE_OK;
    switch (nKind)
    {
    case STORAGE_FOLDER_NOT_MADE:
        SetLine(spec, 0, pfnLoad, pContext, STORAGE_TEXT_FOLDER_NOT_MADE);
        spec.strLine[1] = strFolder;
        spec.nLines = 2;
        break;
    case STORAGE_FILES_NOT_COPIED:
        SetLine(spec, 0, pfnLoad, pContext, kFilesNotCopied);
        spec.strLine[1] = strFiles;
        // The introducing text and the folder share the third line, because a box holds no more
        // than three.
        spec.strLine[2] = Load(pfnLoad, pContext, kTheyStayIn) + " " + strFolder;
        spec.nLines = 3;
        break;
    case STORAGE_LEFT_BEHIND:
        SetLine(spec, 0, pfnLoad, pContext, kLeftBehind[0]);
        SetLine(spec, 1, pfnLoad, pContext, kLeftBehind[1]);
        spec.strLine[2] = strFolder;
        spec.nLines = 3;
        break;
    default:
        // An unknown kind takes back the bShow set above, and RunNoticeBoxOnly then returns
        // without a box.
        spec.bShow = false;
        break;
    }
    return spec;
}

// RunNotice asks this before it looks for an open box, so a lost link is disconnected even when
// its notice is dropped.
bool NoticeDisconnectsFirst(int nCategory)
{
    return nCategory == NOTICE_LINK_LOST;
}

// Works only from its arguments and the loader. A pair that matches neither a row nor a case
// returns the spec as it was constructed.
NoticeSpec BuildNotice(int nCategory, int nCode, const NoticeState& state, NoticeTextLoader pfnLoad,
                       void* pContext)
{
    NoticeSpec spec;
    for (const FixedNotice& row : kFixedNotices)
    {
        if (row.nCategory != nCategory || row.nCode != nCode)
        {
            continue;
        }
        spec.bShow = true;
        spec.nMode = row.nMode;
        spec.okRule = row.okRule;
        for (int i = 0; i < 3 && row.nId[i] != 0; ++i)
        {
            SetLine(spec, i, pfnLoad, pContext, row.nId[i]);
            spec.nLines = i + 1;
        }
        return spec;
    }

    // Reached only when no row matched, so a case here handles just the codes that the table
    // leaves out.
    switch (nCategory)
    {
    case NOTICE_CONNECT_FAIL:
        // Any other connect error shows its number.
        spec.bShow = true;
        spec.nMode = NOTICE_OK;
        spec.nLines = 1;
        spec.strLine[0].Format("%s = %d", Load(pfnLoad, pContext, 6322), nCode);
        break;
    case NOTICE_NO_DATA:
        // Only code 0 has a box in this category; any other code leaves the spec unfilled.
        if (nCode != 0)
        {
            break;
        }
        spec.bShow = true;
        SetLine(spec, 0, pfnLoad, pContext, 5069);
        // With a remembered playback the box becomes a question: OK opens the remote search,
        // anything else makes RunAfterBox forget that playback.
        if (state.bConnection && state.bPlayResumeValid)
        {
            SetLine(spec, 1, pfnLoad, pContext, 5078);
            spec.nLines = 2;
            spec.nMode = NOTICE_OK_CANCEL;
            spec.okRule = NOTICE_OK_OPEN_SEARCH;
        }
        else
        {
            spec.nLines = 1;
            spec.nMode = NOTICE_OK;
        }
        break;
    case NOTICE_NACK:
        if (nCode == 5)
        {
            BuildDiskSpaceNotice(spec, nCategory, state, pfnLoad, pContext);
        }
        break;
    case NOTICE_DISK_FULL:
        if (nCode == 0)
        {
            BuildDiskSpaceNotice(spec, nCategory, state, pfnLoad, pContext);
        }
        break;
    case NOTICE_VERSION:
        spec.bShow = true;
        spec.nMode = NOTICE_OK;
        spec.nLines = 2;
        SetLine(spec, 0, pfnLoad, pContext, 5410);
        spec.strLine[1].Format(" %d.%d.%d.%d", (int)HIWORD(state.dwFileVersionMS),
                               (int)LOWORD(state.dwFileVersionMS), (int)HIWORD(state.dwFileVersionLS),
                               (int)LOWORD(state.dwFileVersionLS));
        break;
    case NOTICE_SYSTEM_OFF:
        // bShow is not set here: RunNotice tests bSystemOff first and runs the password sequence
        // in place of a plain box.
        spec.bSystemOff = true;
        break;
    default:
        break;
    }
    return spec;
}

namespace
{
// The system-off sequence: the password of the current log-in, then a confirmation, then the reboot.
void RunSystemOff(INoticeHost& host)
{
    // Leaves without a word when nobody is logged in. Both early returns come before the prompt
    // exists, so they have nothing to clean up.
    NoticeState state = host.GetNoticeState();
    if (!state.bLoggedIn)
    {
        return;
    }
    if (!state.bSystemRight)
    {
        // Posted, not run, because RunNotice still holds the notice open around this sequence.
        host.PostNotice(NOTICE_NO_RIGHT, 0);
        return;
    }
    CString strPassword;
    const int nResult = host.RunPasswordPrompt(strPassword);
    // The prompt may have been open for long, so log-in and right are taken afresh before the
    // password is compared.
    state = host.GetNoticeState();
    if (nResult == IDOK && state.bLoggedIn)
    {
        if (!state.bSystemRight)
        {
            host.PostNotice(NOTICE_NO_RIGHT, 0);
        }
        else if (host.IsLoginPassword(strPassword))
        {
            // Built by hand because this question has no category and code of its own.
            NoticeSpec confirm;
            confirm.bShow = true;
            confirm.nLines = 1;
            confirm.nMode = NOTICE_OK_CANCEL;
            confirm.nLineId[0] = 5077;
            confirm.strLine[0] = host.LoadNoticeText(5077);
            confirm.okRule = NOTICE_OK_REBOOT;
            // Uses the box that RunNotice has already begun, so there is no BeginNotice here. The
            // log-in is checked a last time, as the link may have dropped during the confirmation.
            if (host.RunNoticeBox(confirm) == IDOK && host.GetNoticeState().bLoggedIn)
            {
                host.CarryOut(NOTICE_ACTION_REBOOT);
            }
        }
    }
    // The typed password goes no further than this comparison.
    strPassword.Empty();
    // Reached on every path after the prompt, including cancel and a wrong password, which
    // otherwise end the sequence silently.
    host.EndPasswordPrompt();
}

// What follows a box: the row's rule for its result, with the link checked again after the box.
void RunAfterBox(INoticeHost& host, const NoticeSpec& spec, int nResult)
{
    // A box without an OK button cannot mean OK, whatever key closed it.
    const bool bOk = nResult == IDOK && spec.nMode != NOTICE_CANCEL;
    // Read after the box has closed; the state that BuildNotice used may be out of date by now.
    const NoticeState state = host.GetNoticeState();
    switch (spec.okRule)
    {
    case NOTICE_OK_OPEN_SEARCH:
        if (bOk)
        {
            host.CarryOut(NOTICE_ACTION_OPEN_REMOTE_SEARCH);
        }
        else if (state.bConnection)
        {
            host.CarryOut(NOTICE_ACTION_FORGET_PLAYBACK);
        }
        break;
    case NOTICE_OK_RESEND_SETUP:
        if (bOk && state.bLoggedIn)
        {
            host.CarryOut(NOTICE_ACTION_RESEND_SETUP);
        }
        break;
    case NOTICE_OK_REBOOT_OR_RIGHT:
        if (bOk && state.bLoggedIn)
        {
            // The right is tested only after OK, so a user without it sees the question first and
            // then the refusal.
            if (state.bSystemRight)
            {
                host.CarryOut(NOTICE_ACTION_REBOOT);
            }
            else
            {
                host.PostNotice(NOTICE_NO_RIGHT, 0);
            }
        }
        break;
    case NOTICE_OK_FW_DIALOG:
        if (bOk)
        {
            // The box ends before the firmware dialog runs, so notices raised during the upgrade show.
            host.EndNotice();
            // The state is read once more after the notice has ended, right before the dialog
            // runs. A lost log-in or a busy database skips the dialog but not its deletion below.
            const NoticeState now = host.GetNoticeState();
            if (now.bLoggedIn && !now.bDbBusy)
            {
                host.CarryOut(NOTICE_ACTION_RUN_FW_DIALOG);
            }
        }
        // Runs after OK and cancel alike, so the firmware dialog is let go whether it ran or not.
        host.CarryOut(NOTICE_ACTION_DELETE_FW_DIALOG);
        break;
    case NOTICE_OK_INIT_SETUP:
        if (bOk && state.bLoggedIn)
        {
            host.CarryOut(NOTICE_ACTION_INIT_SETUP);
        }
        break;
    case NOTICE_OK_REPEAT_RELAY:
        if (bOk && state.bLoggedIn)
        {
            host.CarryOut(NOTICE_ACTION_REPEAT_RELAY);
        }
        break;
    case NOTICE_OK_REBOOT:
        if (bOk && state.bLoggedIn)
        {
            host.CarryOut(NOTICE_ACTION_REBOOT);
        }
        break;
    case NOTICE_OK_NOTHING:
        break;
    }
}

// Hands the string request on to the host; the context has to be the INoticeHost pointer that
// RunNotice passes to BuildNotice.
CString LoadThroughHost(void* pContext, UINT nStringId)
{
    return static_cast<INoticeHost*>(pContext)->LoadNoticeText(nStringId);
}

// The caller must have made sure that no notice is open. The result is ignored, as these boxes
// only inform.
void ShowBoxOnly(INoticeHost& host, const NoticeSpec& spec)
{
    host.BeginNotice();
    host.RunNoticeBox(spec);
    host.EndNotice();
}

// The boxes that waited for the one just closed, each in its turn.
void RunKeptBoxes(INoticeHost& host)
{
    NoticeSpec spec;
    // The open test comes first, so a box is not taken from the list unless it can be shown. Boxes
    // kept while one of these is up are picked up by a later pass.
    while (!host.IsNoticeOpen() && host.TakeKeptBox(&spec))
    {
        ShowBoxOnly(host, spec);
    }
}
} // namespace

// Returns only after the box, its follow-up and the kept boxes are done, so the host has to live
// that long.
void RunNotice(INoticeHost& host, int nCategory, int nCode)
{
    if (NoticeDisconnectsFirst(nCategory))
    {
        host.Disconnect();
    }
    if (host.IsNoticeOpen())
    {
        // Kept boxes are not touched here; the call that owns the open notice runs them when it
        // ends.
        return;
    }
    // Claims the single notice place before the texts are built, and supplies the box that
    // RunSystemOff uses for its confirmation.
    host.BeginNotice();
    const NoticeSpec spec = BuildNotice(nCategory, nCode, host.GetNoticeState(), LoadThroughHost, &host);
    if (spec.bSystemOff)
    {
        // The box stays allocated and unshown meanwhile, so other notices are dropped while it runs.
        RunSystemOff(host);
    }
    else if (spec.bShow)
    {
        // The lines already contain the formatted sizes, so clearing them before the box runs does
        // not change what it shows.
        if (spec.bClearTransferSizes)
        {
            host.ClearTransferSizes();
        }
        const int nResult = host.RunNoticeBox(spec);
        RunAfterBox(host, spec, nResult);
    }
    // After the firmware rule this is the second call, which the host has to accept.
    host.EndNotice();
    // Must follow EndNotice: while a notice counts as open, RunKeptBoxes takes nothing.
    RunKeptBoxes(host);
}

// For boxes that must not get lost: where RunNotice drops a notice, this has the host keep the
// spec until the open one ends.
void RunNoticeBoxOnly(INoticeHost& host, const NoticeSpec& spec)
{
    if (!spec.bShow)
    {
        return;
    }
    if (host.IsNoticeOpen())
    {
        host.KeepBox(spec);
        return;
    }
    ShowBoxOnly(host, spec);
    RunKeptBoxes(host);
}
