/*
 * Converts the settings store between its in-memory map and a checksummed byte image. ParseImage
 * checks the size, magic and checksum, walks the body through a bounds-checked Reader into a local
 * store, and hands that over only once the whole image has passed. SerializeImage writes the same
 * layout and appends the checksum last. Both maps are keyed by Lower names, while the spelling as
 * created travels in Key::path and Value::name. Serials are not in the image: a load numbers the
 * keys afresh from nextSerial.
 */
#include "regstore.h"
#include "afxreg.h"

#include <array>
#include <cstring>

namespace zr::reg
{
namespace
{
constexpr char kMagic[8] = {'Z', 'R', 'R', 'E', 'G', 'D', 'B', '\x1A'};
constexpr uint32_t kVersion = 1;

uint32_t Crc32(const uint8_t* data, size_t size)
{
    static const std::array<uint32_t, 256> table = []
    {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            // Reflected form: the low bit decides before each shift. For i = 128, seven shifts
            // bring the bit down to 1 and the eighth gives 0xEDB88320.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool U32(uint32_t& v)
    {
        if (m_size - m_pos < 4)
            return false;
        v = uint32_t(m_data[m_pos]) | uint32_t(m_data[m_pos + 1]) << 8 | uint32_t(m_data[m_pos + 2]) << 16 |
            uint32_t(m_data[m_pos + 3]) << 24;
        m_pos += 4;
        return true;
    }
    bool Bytes(size_t n, const uint8_t*& p)
    {
        // m_pos never exceeds m_size, so the subtraction cannot wrap, whereas m_pos + n could for
        // a huge n.
        if (m_size - m_pos < n)
            return false;
        p = m_data + m_pos;
        m_pos += n;
        return true;
    }
    bool Text(std::string& s, size_t maxLength)
    {
        uint32_t n = 0;
        const uint8_t* p = nullptr;
        // A failure here may leave the position behind the length field, so a reader is not used
        // again after false.
        if (!U32(n) || n > maxLength || !Bytes(n, p))
            return false;
        s.assign(reinterpret_cast<const char*>(p), n);
        return true;
    }
    bool AtEnd() const { return m_pos == m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, const std::string& s)
{
    PutU32(out, uint32_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

bool ValidPath(const std::string& path)
{
    if (path.empty())
        return true;
    size_t start = 0;
    // An empty name fails wherever it stands: "A\B" passes, while "\A", "A\\B" and "A\" each yield
    // a length of 0.
    for (;;)
    {
        size_t end = path.find('\\', start);
        size_t len = (end == std::string::npos ? path.size() : end) - start;
        if (len == 0 || len > kMaxNameLength)
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

bool ValidValue(const Value& v)
{
    if (v.type == REG_SZ)
    {
        // One zero, at the end.
        return !v.data.empty() && v.data.back() == 0 &&
               std::memchr(v.data.data(), 0, v.data.size()) == &v.data.back();
    }
    return v.type == REG_DWORD || v.type == REG_BINARY;
}
} // namespace

std::string Lower(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

bool ParseImage(const uint8_t* data, size_t size, Store& out, uint64_t& nextSerial, bool verifyChecksum)
{
    // The 12 bytes are version, key count and checksum, so the smallest image has 20 bytes and the
    // subtractions below cannot wrap.
    if (!data || size < sizeof kMagic + 12 || size > kMaxFileSize)
        return false;
    if (std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return false;
    size_t body = size - 4;
    uint32_t storedCrc = uint32_t(data[body]) | uint32_t(data[body + 1]) << 8 |
                         uint32_t(data[body + 2]) << 16 | uint32_t(data[body + 3]) << 24;
    if (verifyChecksum && Crc32(data, body) != storedCrc)
        return false;

    // The reader ends before the checksum, so no item can run into it.
    Reader r(data + sizeof kMagic, body - sizeof kMagic);
    uint32_t version = 0, keyCount = 0;
    if (!r.U32(version) || version != kVersion || !r.U32(keyCount))
        return false;
    Store store;
    uint64_t serial = nextSerial;
    // Counts come from the file: nothing is reserved by them; every item is read against what remains.
    for (uint32_t k = 0; k < keyCount; ++k)
    {
        Key key;
        uint32_t valueCount = 0;
        if (!r.Text(key.path, kMaxFileSize) || !ValidPath(key.path) || !r.U32(valueCount))
            return false;
        for (uint32_t v = 0; v < valueCount; ++v)
        {
            Value value;
            uint32_t dataLength = 0;
            const uint8_t* p = nullptr;
            if (!r.Text(value.name, 16383) || !r.U32(value.type) || !r.U32(dataLength) ||
                !r.Bytes(dataLength, p))
                return false;
            value.data.assign(p, p + dataLength);
            if (!ValidValue(value))
                return false;
            // Names differing only in ASCII case collide here and refuse the image. std::move is
            // only a cast, so Lower still reads the name intact.
            if (!key.values.emplace(Lower(value.name), std::move(value)).second)
                return false;
        }
        key.serial = serial++;
        if (!store.emplace(Lower(key.path), std::move(key)).second)
            return false;
    }
    if (!r.AtEnd())
        return false;
    // An image with no keys is valid and yields a store holding just the root.
    if (store.find("") == store.end())
    {
        Key root;
        root.serial = serial++;
        store.emplace("", std::move(root));
    }
    // Reached only on success; until here the caller's store and serial counter are unchanged.
    out = std::move(store);
    nextSerial = serial;
    return true;
}

std::vector<uint8_t> SerializeImage(const Store& store)
{
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    PutU32(out, kVersion);
    PutU32(out, uint32_t(store.size()));
    for (const auto& [lower, key] : store)
    {
        PutText(out, key.path);
        PutU32(out, uint32_t(key.values.size()));
        for (const auto& [lowerName, value] : key.values)
        {
            PutText(out, value.name);
            PutU32(out, value.type);
            PutU32(out, uint32_t(value.data.size()));
            out.insert(out.end(), value.data.begin(), value.data.end());
        }
    }
    // The checksum is computed before PutU32 appends it, so it covers exactly the bytes before it.
    PutU32(out, Crc32(out.data(), out.size()));
    return out;
}
} // namespace zr::reg
