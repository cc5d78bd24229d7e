// The recording catalogue as text, for tests that drive the program and must know what the recorder holds, and
// a catalogue of one stretch for tests that play or download it.
#include "recorder_sim.h"

#include <cstdio>
#include <string>

namespace zrsim
{

std::string CatalogText(const RecordingCatalog& catalog)
{
    std::string out;
    char line[96];
    for (const CatalogSegment& s : catalog.Segments())
    {
        std::snprintf(line, sizeof line, "segment %u %u %04x %02x %04x\n", unsigned(s.start), unsigned(s.end),
                      unsigned(s.channels), unsigned(s.kindBits), unsigned(s.kindChannels));
        out += line;
    }
    std::snprintf(line, sizeof line, "catalog %zu segments\n", catalog.Segments().size());
    return out + line;
}

bool RecordOnly(SimConfig& config, uint32_t start, uint32_t end, uint16_t channels, int fps)
{
    config.demoCatalog = false;
    config.catalog.fps = fps;
    CatalogSegment segment;
    segment.start = start;
    segment.end = end;
    segment.channels = channels;
    return config.catalog.Add(segment);
}

} // namespace zrsim
