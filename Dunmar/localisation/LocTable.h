#pragma once

#include "localisation/LocKeys.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dunmar::loc {

#define DUNMAR_LOC_COUNT(name) +1
// One entry per key of the key list.
constexpr std::size_t kKeyCount = 0 DUNMAR_LOC_KEYS(DUNMAR_LOC_COUNT, DUNMAR_LOC_COUNT, DUNMAR_LOC_COUNT);
#undef DUNMAR_LOC_COUNT

struct LocEntry {
    std::string_view key;
    std::string_view text;
};
using LocEntries = std::array<LocEntry, kKeyCount>;

// One language's keys and texts, packed at compile time into one run of bytes and a list of where
// each ends. Written as pairs of string literals, a table is pairs of pointers that the loader has
// to fix up at every start (some 14 KB per language, each page of it made private), and its texts
// lie scattered among every other string of the program; packed, it needs no fix-up and a
// language nobody shows is never read into memory.
template <std::size_t Bytes>
struct PackedLocTexts {
    std::array<char, Bytes> bytes{};
    std::array<std::uint32_t, 2 * kKeyCount + 1> ends{}; // ends[0] is 0; key i, then text i
};

constexpr std::size_t packedSize(const LocEntries& entries) {
    std::size_t size = 0;
    for (const LocEntry& e : entries) size += e.key.size() + e.text.size();
    return size;
}

template <std::size_t Bytes>
constexpr PackedLocTexts<Bytes> packLocTexts(const LocEntries& entries) {
    PackedLocTexts<Bytes> packed;
    std::size_t at = 0, end = 0;
    for (const LocEntry& e : entries) {
        for (const std::string_view part : {e.key, e.text}) {
            for (const char c : part) packed.bytes[at++] = c;
            packed.ends[++end] = static_cast<std::uint32_t>(at);
        }
    }
    return packed;
}

// The texts of one interface language: every key once, in the order of the English table. Each is
// defined `constinit`, so it is complete before any code runs: a text asked for while another
// file's statics are made is there already.
class LocTable {
public:
    template <std::size_t Bytes>
    constexpr LocTable(std::string_view code, const PackedLocTexts<Bytes>& packed)
        : code(code), bytes_(packed.bytes.data()), ends_(packed.ends.data()) {}

    LocEntry entry(std::size_t i) const { return {part(2 * i), part(2 * i + 1)}; }
    LocEntries entries() const {
        LocEntries all;
        for (std::size_t i = 0; i < kKeyCount; ++i) all[i] = entry(i);
        return all;
    }

    std::string_view code;

private:
    std::string_view part(std::size_t n) const { return {bytes_ + ends_[n], ends_[n + 1] - ends_[n]}; }

    const char* bytes_ = nullptr;
    const std::uint32_t* ends_ = nullptr;
};

extern const LocTable kTableEn;
extern const LocTable kTableDe;
extern const LocTable kTableTr;
extern const LocTable kTableEs;
extern const LocTable kTableFr;
extern const LocTable kTableIt;
extern const LocTable kTableAr;
extern const LocTable kTableJa;
extern const LocTable kTableZh;
extern const LocTable kTableRu;

// The ten tables in the order the language picker lists them.
const std::array<const LocTable*, 10>& allTables();

} // namespace dunmar::loc
