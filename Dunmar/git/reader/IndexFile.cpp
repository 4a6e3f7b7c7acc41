/*
 * Opens the repository's index through the library and, when the library refuses it, reads the
 * index file itself to rebuild a split index. parseIndexFile decodes the file's entries (formats 2
 * to 4) and keeps its "link" extension. readBitmap decodes the two compressed bitmaps inside that
 * extension. joinSplitIndex opens the shared index the link names and applies the deletions,
 * replacements and additions to it. repositoryIndex runs these in that order and installs the
 * result as the repository's index.
 */
#include "IndexFile.h"

#include "FileBytes.h"
#include "Git2.h"

#include <cstdint>
#include <cstring>
#include <git2/sys/repository.h>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

// Far above the index of any work tree people have (a million files is about 100 MB).
constexpr size_t kMaxIndexBytes = size_t(1) << 30;
// The width of an object id and of the checksum that ends the file.
constexpr size_t kIdBytes = 20;

// Numbers in the index file are big-endian.
uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint64_t be64(const unsigned char* p) {
    return uint64_t(be32(p)) << 32 | be32(p + 4);
}

// One entry of the index file, with its path as written (empty for an entry that replaces one of
// the shared index's).
struct FileEntry {
    // `entry.path` stays null here; `add` in joinSplitIndex points it at a string only for the
    // call to git_index_add.
    git_index_entry entry{};
    std::string path;
};

// What an index file holds that a split index needs: its entries, and its "link" extension when it
// has one.
struct IndexFileContent {
    std::vector<FileEntry> entries;
    // Kept apart from `link`, so an empty extension still counts as a split index; joinSplitIndex
    // then refuses it as cut short.
    bool linked = false;
    std::string link;
};

// git's variable-length integer of the version 4 format.
bool varint(const unsigned char*& p, const unsigned char* end, uint64_t& value) {
    if (p >= end) return false;
    unsigned char c = *p++;
    value = c & 127;
    while (c & 128) {
        if (p >= end || value >= (uint64_t(1) << 56)) return false;
        c = *p++;
        // Each continuation adds one before shifting, so bytes 0x80 0x00 give (0+1)<<7 = 128. The
        // 2^56 guard stops a shift that would lose high bits.
        value = ((value + 1) << 7) | (c & 127);
    }
    return true;
}

// Layout: a 12-byte header ("DIRC", format, entry count), `count` entries, then extensions up to
// the 20-byte checksum, which is left unread.
bool parseIndexFile(const std::string& bytes, IndexFileContent& out, std::string& error) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // An empty or shorter file fails here, before any field is read.
    if (bytes.size() < 12 + kIdBytes || std::memcmp(data, "DIRC", 4) != 0) {
        error = "the index is not an index file";
        return false;
    }
    const uint32_t version = be32(data + 4);
    if (version < 2 || version > 4) {
        error = "the index has a format this reader does not know (version " + std::to_string(version) + ")";
        return false;
    }
    const uint32_t count = be32(data + 8);
    const unsigned char* p = data + 12;
    const unsigned char* end = data + bytes.size() - kIdBytes; // the checksum follows
    std::string previous;
    const std::string cut = "the index is cut short";
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* start = p;
        // The 62 fixed bytes hold the two times, device, inode, mode, user, group, size, object id
        // and 16-bit flags.
        if (end - p < 62) {
            error = cut;
            return false;
        }
        FileEntry f;
        git_index_entry& e = f.entry;
        e.ctime.seconds = static_cast<int32_t>(be32(p));
        e.ctime.nanoseconds = be32(p + 4);
        e.mtime.seconds = static_cast<int32_t>(be32(p + 8));
        e.mtime.nanoseconds = be32(p + 12);
        e.dev = be32(p + 16);
        e.ino = be32(p + 20);
        e.mode = be32(p + 24);
        e.uid = be32(p + 28);
        e.gid = be32(p + 32);
        e.file_size = be32(p + 36);
        std::memcpy(e.id.id, p + 40, kIdBytes);
        const uint16_t flags = static_cast<uint16_t>(p[60] << 8 | p[61]);
        e.flags = flags;
        p += 62;
        // The extended flag adds two bytes, which a format 2 file may not have. Only the known
        // extended flags are kept.
        if (flags & GIT_INDEX_ENTRY_EXTENDED) {
            if (version < 3 || end - p < 2) {
                error = cut;
                return false;
            }
            e.flags_extended = static_cast<uint16_t>(p[0] << 8 | p[1]) & GIT_INDEX_ENTRY_EXTENDED_FLAGS;
            p += 2;
        }
        // Format 4 strips `strip` bytes from the end of the previous path and appends the
        // NUL-ended rest. For example, "src/a.c" with strip 3 and "b.h" gives "src/b.h". These
        // entries have no padding.
        if (version == 4) {
            uint64_t strip = 0;
            // The first entry's `previous` is empty, so its strip must be 0.
            if (!varint(p, end, strip) || strip > previous.size()) {
                error = cut;
                return false;
            }
            const auto* nul =
                static_cast<const unsigned char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
            if (!nul) {
                error = cut;
                return false;
            }
            f.path = previous.substr(0, previous.size() - strip) +
                     std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(nul - p));
            p = nul + 1;
        } else {
            const auto* nul =
                static_cast<const unsigned char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
            if (!nul) {
                error = cut;
                return false;
            }
            f.path.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(nul - p));
            // Each entry is padded with NULs to a multiple of eight bytes.
            const size_t length = static_cast<size_t>(nul - start) + 1;
            p = start + ((length + 7) & ~size_t(7));
            if (p > end) {
                error = cut;
                return false;
            }
        }
        // Format 4 builds the next path from this one.
        previous = f.path;
        out.entries.push_back(std::move(f));
    }
    // Each extension has a 4-byte signature and a 4-byte size. Only "link" is kept; the others are
    // stepped over. The loop stops when fewer than 8 bytes remain before the checksum.
    while (end - p >= 8) {
        const std::string signature(reinterpret_cast<const char*>(p), 4);
        const uint32_t size = be32(p + 4);
        p += 8;
        if (static_cast<uint64_t>(end - p) < size) {
            error = cut;
            return false;
        }
        if (signature == "link") {
            out.linked = true;
            out.link.assign(reinterpret_cast<const char*>(p), size);
        }
        p += size;
    }
    return true;
}

// The positions set in one of git's compressed bitmaps (EWAH), read from the front of `bytes`,
// which then holds what follows it.
bool readBitmap(std::string_view& bytes, std::vector<size_t>& positions) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 8) return false;
    // The four bytes at `p` and the four after the words are skipped, so a bitmap with `words`
    // words takes 12 + 8 * words bytes.
    const uint64_t words = be32(p + 4);
    if ((bytes.size() - 12) / 8 < words || bytes.size() < 12) return false;
    const unsigned char* word = p + 8;
    const unsigned char* wordsEnd = word + words * 8;
    uint64_t position = 0;
    while (word < wordsEnd) {
        const uint64_t marker = be64(word);
        word += 8;
        // Bit 0 of a marker is the run's bit value, bits 1 to 32 count its 64-bit words, and bits
        // 33 and up count the literal words that follow. A marker of (2 << 33) | (3 << 1) | 1 sets
        // positions 0 to 191, then reads two literals starting at 192.
        const uint64_t run = ((marker >> 1) & 0xffffffffu) * 64;
        if (marker & 1) {
            for (uint64_t k = 0; k < run; ++k) positions.push_back(position + k);
        }
        position += run;
        const uint64_t literals = marker >> 33;
        // A literal count that runs past the word count fails instead of reading beyond the
        // bitmap.
        if (static_cast<uint64_t>(wordsEnd - word) / 8 < literals) return false;
        for (uint64_t k = 0; k < literals; ++k, word += 8, position += 64) {
            const uint64_t bits = be64(word);
            for (int b = 0; b < 64; ++b)
                if (bits & (uint64_t(1) << b)) positions.push_back(position + static_cast<uint64_t>(b));
        }
    }
    bytes.remove_prefix(12 + words * 8);
    return true;
}

// Path and stage name an entry for git_index_add and git_index_remove after positions have
// shifted.
struct Key {
    std::string path;
    int stage;
};

// Applies a split index's own entries to the shared index it names, as git does: entries of the
// replace bitmap take the place (and the name) of the shared ones, entries of the delete bitmap go,
// and the rest are added.
git_index* joinSplitIndex(git_repository* repo, const IndexFileContent& own, std::string& error) {
    // The link holds the shared index's 20-byte id, then either nothing or the delete and replace
    // bitmaps.
    if (own.link.size() < kIdBytes) {
        error = "the index's link to its shared index is cut short";
        return nullptr;
    }
    git_oid base;
    std::memcpy(base.id, own.link.data(), kIdBytes);
    git_index* raw = nullptr;
    // An all-zero id leaves a new empty index as the base.
    if (git_oid_is_zero(&base)) {
        if (git_index_new(&raw) != 0) {
            error = git2::lastError();
            return nullptr;
        }
    } else {
        const std::string name = std::string("sharedindex.") + git_oid_tostr_s(&base);
        const std::string here = std::string(git_repository_path(repo)) + name;
        const std::string common = std::string(git_repository_commondir(repo)) + name;
        // git keeps it beside the index; a linked work tree's may be in the common folder.
        struct stat st;
        // The file beside the index is used when it exists; otherwise the name is tried in the
        // common folder.
        const std::string& file = ::stat(here.c_str(), &st) == 0 ? here : common;
        if (git_index_open(&raw, file.c_str()) != 0) {
            error = git2::lastError();
            return nullptr;
        }
    }
    git2::Index index(raw);
    std::string_view bitmaps(own.link);
    bitmaps.remove_prefix(kIdBytes);
    std::vector<size_t> deleted, replaced;
    // When bitmaps are present, there must be exactly two, with nothing after them.
    if (!bitmaps.empty() &&
        (!readBitmap(bitmaps, deleted) || !readBitmap(bitmaps, replaced) || !bitmaps.empty())) {
        error = "the index's link to its shared index cannot be read";
        return nullptr;
    }
    // `shared` is taken before any change, so replaced positions are checked against the shared
    // index as written.
    const size_t shared = git_index_entrycount(index.get());
    std::vector<Key> removals;
    std::vector<std::pair<Key, const FileEntry*>> replacements;
    // Deleted positions are turned into path and stage first, because the adds and removes below
    // shift positions.
    for (size_t position : deleted) {
        const git_index_entry* e = git_index_get_byindex(index.get(), position);
        if (!e) {
            error = "the index names an entry its shared index does not have";
            return nullptr;
        }
        removals.push_back({e->path, GIT_INDEX_ENTRY_STAGE(e)});
    }
    // The i-th replaced position pairs with own.entries[i], so there cannot be more replacements
    // than own entries.
    if (replaced.size() > own.entries.size()) {
        error = "the index names an entry its shared index does not have";
        return nullptr;
    }
    for (size_t i = 0; i < replaced.size(); ++i) {
        const git_index_entry* e =
            replaced[i] < shared ? git_index_get_byindex(index.get(), replaced[i]) : nullptr;
        // A replacing entry is written with an empty path and takes the shared entry's path.
        if (!e || !own.entries[i].path.empty()) {
            error = "the index names an entry its shared index does not have";
            return nullptr;
        }
        replacements.push_back({{e->path, GIT_INDEX_ENTRY_STAGE(e)}, &own.entries[i]});
    }
    const auto add = [&](const FileEntry& f, const std::string& path) {
        git_index_entry e = f.entry;
        e.path = path.c_str();
        // The name-length bits read from the file describe the written path (empty for a
        // replacement), so they are cleared before the entry goes in under `path`.
        e.flags &= static_cast<uint16_t>(~GIT_INDEX_ENTRY_NAMEMASK);
        if (git_index_add(index.get(), &e) == 0) return true;
        error = git2::lastError();
        return false;
    };
    // A replacement is added under the shared entry's path and stage, which the library takes as
    // overwriting that entry.
    for (const auto& [key, f] : replacements) {
        FileEntry replacement = *f;
        GIT_INDEX_ENTRY_STAGE_SET(&replacement.entry, key.stage);
        if (!add(replacement, key.path)) return nullptr;
    }
    for (const Key& key : removals)
        if (git_index_remove(index.get(), key.path.c_str(), key.stage) != 0) {
            error = git2::lastError();
            return nullptr;
        }
    // Own entries past the replacements are new entries.
    for (size_t i = replaced.size(); i < own.entries.size(); ++i)
        if (!add(own.entries[i], own.entries[i].path)) return nullptr;
    return index.release();
}

} // namespace

// Both paths hand the caller an index pointer to free. The repository keeps its own reference to
// the one installed here.
git_index* repositoryIndex(git_repository* repo, std::string& error) {
    git_index* raw = nullptr;
    if (git_repository_index(&raw, repo) == 0) return raw;
    const std::string libraryError = git2::lastError();
    const std::string file = std::string(git_repository_path(repo)) + "index";
    std::string bytes;
    int readError = 0;
    IndexFileContent own;
    std::string parseError;
    // An index that cannot be read or parsed, or one without a link, reports the library's own
    // error rather than the reader's.
    if (!readFileBytes(file, kMaxIndexBytes, bytes, readError) || !parseIndexFile(bytes, own, parseError) ||
        !own.linked) {
        error = libraryError;
        return nullptr;
    }
    git2::Index joined(joinSplitIndex(repo, own, error));
    if (!joined) return nullptr;
    // Installed so that later status, diff and submodule lookups use the joined index instead of
    // reading the file again.
    if (git_repository_set_index(repo, joined.get()) != 0) {
        error = git2::lastError();
        return nullptr;
    }
    return joined.release();
}
