// Fuzz target: the settings store's file reader. Whatever it accepts must write back to an image that it
// reads again to the same keys and values.
#include "regstore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zr::reg::Store store;
    uint64_t serial = 1;
    if (!zr::reg::ParseImage(data, size, store, serial, false))
        return 0;
    std::vector<uint8_t> image = zr::reg::SerializeImage(store);
    zr::reg::Store again;
    if (!zr::reg::ParseImage(image.data(), image.size(), again, serial, true) || again.size() != store.size())
        __builtin_trap();
    for (const auto& [path, key] : store)
    {
        auto it = again.find(path);
        if (it == again.end() || it->second.path != key.path || it->second.values.size() != key.values.size())
            __builtin_trap();
        for (const auto& [name, value] : key.values)
        {
            auto v = it->second.values.find(name);
            if (v == it->second.values.end() || v->second.type != value.type || v->second.data != value.data)
                __builtin_trap();
        }
    }
    return 0;
}
