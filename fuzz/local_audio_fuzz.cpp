// The local audio reader over a damaged file set: the start of each entry's sound through the index, and
// the .aud records of the entry's part read to its end with the heard channel's block taken out of each.
//
// Input: byte 0 selects what the patches hit (bit 0: the .idx as well as the .aud, bit 1: cut the .aud at
// the offset of the first patch), byte 1 the request second, byte 2 the heard channel (255: none); then
// 5-byte patches as in local_set_mutator.h.
#include "local_set_mutator.h"

#include "LocalAudio.h"
#include "PlayList.h"

namespace
{

void WriteMutatedSound(const uint8_t* data, size_t size)
{
    const std::string folder = fuzzset::Folder();
    fuzzset::Seed s = fuzzset::TheSeed(folder);
    bool first = true;
    for (size_t at = 3; at + 5 <= size; at += 5)
    {
        uint32_t off;
        memcpy(&off, data + at, 4);
        std::vector<uint8_t>& file = (data[0] & 1) && (off & 1) ? s.idx : s.aud;
        if (first && (data[0] & 2) && !s.aud.empty())
            s.aud.resize(off % s.aud.size());
        first = false;
        if (!file.empty())
            file[off % file.size()] ^= data[at + 4];
    }
    auto write = [&](const char* ext, const std::vector<uint8_t>& b) {
        std::ofstream(folder + "set" + ext, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), (std::streamsize)b.size());
    };
    write(".idx", s.idx);
    write(".vid", s.vid);
    write(".aud", s.aud);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMainDlgMedia main;
    static CVideoViewDlg* video = new CVideoViewDlg(&main);
    if (size < 3)
        return 0;
    WriteMutatedSound(data, size);
    LocalPlayRequest request{};
    request.m_tStart = fuzzset::kT0 + data[1] % (fuzzset::kSeconds + 2);
    video->FreePlayList();
    CPlayListBuilder(video).Build(fuzzset::Folder(), request);
    FileSetInfo set;
    const bool bSet = ReadFileSet((fuzzset::Folder() + "set.idx").c_str(), &set) != FALSE;
    const auto index = [](DWORD dwMask) { return main.GetAudioChannelIndex(dwMask); };
    for (PlayListEntry* e = FirstPlayEntry(video->m_pPlayListHead); e != nullptr && bSet; e = e->m_pNext)
    {
        main.m_nAudioChannel = data[2] == 255 ? -1 : data[2] % 17;
        DWORD dwStart = 0;
        if (!FindLocalAudioStart(set, e->m_nSegment, e->m_tPlay, e->m_dwVidPos, &dwStart))
            continue;
        CLocalAudioFile aud;
        if (!aud.Open(e->m_szAudPath, dwStart, e->m_dwAudEnd))
            continue;
        LocalAudioRecord r;
        DWORD dwLast = aud.Position();
        while (aud.Next(index, &r))
        {
            // Every record moves the reader on: a damaged length can never hold it in place.
            if (aud.Position() <= dwLast)
                __builtin_trap();
            dwLast = aud.Position();
        }
    }
    video->FreePlayList();
    return 0;
}
