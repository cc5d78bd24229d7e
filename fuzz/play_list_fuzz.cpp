// The local play-list builder over a damaged file set: the scan, the order, the entries, the start entry,
// the index walk and the seek targets of the local views.
#include "local_set_mutator.h"

#include "PlayList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMainDlgMedia main;
    static CVideoViewDlg* video = new CVideoViewDlg(&main);
    uint32_t t = 0;
    if (!fuzzset::WriteMutated(data, size, &t))
        return 0;
    LocalPlayRequest request{};
    if (data[0] & 8)
        strcpy(request.m_szName, "set");
    request.m_tStart = t;
    CPlayListBuilder(video).Build(fuzzset::Folder(), request);
    for (PlayListEntry* e = FirstPlayEntry(video->m_pPlayListHead); e != nullptr; e = e->m_pNext)
        FindFramePosByTime(e, t);
    for (LocalSeekView view : {SEEK_FROM_DAY_VIEW, SEEK_FROM_BOOKMARK, SEEK_FROM_EVENT_LIST, SEEK_FROM_FILE_LIST})
        FindSeekTarget(video->m_pPlayListHead, (WORD)(data[1] | 1), view, "set", t);
    video->FreePlayList();
    return 0;
}
