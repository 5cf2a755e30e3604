#include "check/storedzip.hpp"

#include <array>
#include <numeric>

namespace {

// 1 January 1980, 00:00, as MS-DOS dates and times are written: the years
// since 1980 from bit 9 (none), the month from bit 5, the day.
constexpr uint16_t dosdate = (1U << 5U) | 1U;
constexpr uint16_t dostime = 0;
// Version 2.0 of the format is needed to read a stored member.
constexpr uint16_t neededversion = 20;

std::array<uint32_t, 256> crctable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t index = 0; index < 256; ++index) {
        uint32_t value = index;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1U) != 0 ? 0xEDB88320U ^ (value >> 1U) : value >> 1U;
        }
        table[index] = value;
    }
    return table;
}

void put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFFU);
    out += static_cast<char>((value >> 8U) & 0xFFU);
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFFU);
    put16(out, value >> 16U);
}

// What the local header and the central directory's entry share, from the
// version needed on.
void commonfields(std::string& out, const ZipMember& member, uint32_t crc)
{
    put16(out, neededversion);
    put16(out, 0); // no flags
    put16(out, 0); // stored
    put16(out, dostime);
    put16(out, dosdate);
    put32(out, crc);
    put32(out, static_cast<uint32_t>(member.contents.size()));
    put32(out, static_cast<uint32_t>(member.contents.size()));
    put16(out, static_cast<uint32_t>(member.name.size()));
    put16(out, 0); // no extra field
}

} // namespace

uint32_t zipcrc32(const std::string& bytes)
{
    static const std::array<uint32_t, 256> table = crctable();
    const uint32_t crc =
        std::accumulate(bytes.begin(), bytes.end(), 0xFFFFFFFFU, [](uint32_t sum, char byte) {
            return table[(sum ^ static_cast<uint8_t>(byte)) & 0xFFU] ^ (sum >> 8U);
        });
    return crc ^ 0xFFFFFFFFU;
}

std::string storedzip(const std::vector<ZipMember>& members)
{
    std::string archive;
    std::string directory;
    for (const ZipMember& member : members) {
        const uint32_t crc = zipcrc32(member.contents);
        const auto offset = static_cast<uint32_t>(archive.size());
        put32(archive, 0x04034B50U);
        commonfields(archive, member, crc);
        archive += member.name;
        archive += member.contents;

        put32(directory, 0x02014B50U);
        put16(directory, neededversion); // made by: MS-DOS attributes, version 2.0
        commonfields(directory, member, crc);
        put16(directory, 0); // no comment
        put16(directory, 0); // disk 0
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += member.name;
    }
    const auto directorystart = static_cast<uint32_t>(archive.size());
    archive += directory;
    put32(archive, 0x06054B50U);
    put16(archive, 0); // this disk
    put16(archive, 0); // the directory's disk
    put16(archive, static_cast<uint32_t>(members.size()));
    put16(archive, static_cast<uint32_t>(members.size()));
    put32(archive, static_cast<uint32_t>(directory.size()));
    put32(archive, directorystart);
    put16(archive, 0); // no comment
    return archive;
}
