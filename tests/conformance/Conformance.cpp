/*
 * Checks a recording against independent terminals: our screen text at each snapshot is compared
 * row by row with libvterm's and tmux's replays, and our background colours with libvterm's.
 * conformanceProblems first replays the whole recording in both terminals, then walks the
 * snapshots in order, diffs each of the three screens, and lets the allowed-differences table
 * excuse a difference. It remembers which table entries excused something, and reports this case's
 * entries that excused nothing. The describe helpers only turn a difference into a message with
 * the rows side by side and the stream before the snapshot.
 */
#include "conformance/Conformance.h"

#include "conformance/Oracles.h"
#include "conformance/TextUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#ifndef CONFORMANCE_PANE_FEEDER
#error "CONFORMANCE_PANE_FEEDER must name the pane feeder executable"
#endif

namespace conformance {

namespace {

// A pattern ending in "*" matches any label that begins with the text before the star: "9.2.*"
// matches "9.2.1" by comparing the first four characters. Any other pattern must equal the label
// exactly.
bool labelMatches(const char* pattern, const std::string& label) {
    const std::size_t n = std::strlen(pattern);
    if (n > 0 && pattern[n - 1] == '*') return label.compare(0, n - 1, pattern, n - 1) == 0;
    return label == pattern;
}

// "both" stands for libvterm's and tmux's text, never for the colours.
bool oracleMatches(const char* entry, const char* oracle) {
    // "libvterm colours" is not a text oracle, so a "both" entry never excuses a colour
    // difference. Any entry also matches an oracle whose name is exactly its own.
    const bool text = std::strcmp(oracle, "libvterm") == 0 || std::strcmp(oracle, "tmux") == 0;
    return (text && std::strcmp(entry, "both") == 0) || std::strcmp(entry, oracle) == 0;
}

// Rows where two screens differ (both padded to the same height).
std::vector<std::size_t> differingRows(const ScreenText& a, const ScreenText& b) {
    std::vector<std::size_t> rows;
    // The shorter screen counts as padded with empty rows, so a missing row differs only from a
    // row that is not empty.
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t y = 0; y < n; ++y) {
        const std::string left = y < a.size() ? a[y] : std::string();
        const std::string right = y < b.size() ? b[y] : std::string();
        if (left != right) rows.push_back(y);
    }
    return rows;
}

// Past the end this gives an empty row, so messages can print a row that a shorter screen lacks.
std::string rowOf(const ScreenText& s, std::size_t y) {
    return y < s.size() ? s[y] : std::string();
}

std::string describeDifference(const Recording& recording, const Snapshot& snapshot, const char* oracle,
                               const std::vector<std::size_t>& rows, const ScreenText& ours,
                               const ScreenText& vterm, const ScreenText& tmux) {
    // Callers pass only non-empty rows. An index at or past the recording's row count is the line
    // after the screen rows, reported as the cursor.
    const std::size_t first = rows.front();
    std::string s =
        "case " + recording.caseName + ", snapshot \"" + snapshot.label + "\": our screen differs from " +
        oracle + " in " + std::to_string(rows.size()) + " line(s), first at " +
        (first < std::size_t(recording.rows) ? "row " + std::to_string(first) : std::string("the cursor")) +
        ":\n";
    s += "  ours     |" + rowOf(ours, first) + "|\n";
    s += "  libvterm |" + rowOf(vterm, first) + "|\n";
    s += "  tmux     |" + rowOf(tmux, first) + "|\n";
    s += "whole screens (ours / libvterm / tmux):\n";
    for (std::size_t y = 0; y < ours.size(); ++y) {
        const bool marked = std::find(rows.begin(), rows.end(), y) != rows.end();
        s += (marked ? "* " : "  ") + std::string(y < 10 ? " " : "") + std::to_string(y) + " |" +
             rowOf(ours, y) + "|\n";
        if (marked) {
            s += "     v|" + rowOf(vterm, y) + "|\n";
            s += "     t|" + rowOf(tmux, y) + "|\n";
        }
    }
    // At most the 300 bytes before the snapshot are shown: offset 1000 gives bytes 700 to 999, and
    // offset 120 gives bytes 0 to 119.
    const std::size_t from = snapshot.offset > 300 ? snapshot.offset - 300 : 0;
    s += "stream before the snapshot: " +
         visible(std::string_view(recording.bytes).substr(from, snapshot.offset - from)) + "\n";
    return s;
}

std::string describeColourDifference(const Recording& recording, const Snapshot& snapshot,
                                     const std::vector<std::size_t>& rows, const ScreenText& vterm) {
    std::string s = "case " + recording.caseName + ", snapshot \"" + snapshot.label +
                    "\": our background colours differ from libvterm's in " + std::to_string(rows.size()) +
                    " row(s) (runs of palette index pN, true colour #rrggbb, default .):\n";
    for (std::size_t y : rows) {
        s += "  row " + std::to_string(y) + "\n    ours     |" + rowOf(snapshot.ourBackgrounds, y) +
             "|\n    libvterm |" + rowOf(vterm, y) + "|\n    text     |" + rowOf(snapshot.ours, y) + "|\n";
    }
    return s;
}

// With CONFORMANCE_SAVE_DIR set, each case's stream and its snapshot offsets are kept there, to
// replay a difference by hand in another terminal.
void saveRecordingIfAsked(const Recording& recording) {
    const char* dir = std::getenv("CONFORMANCE_SAVE_DIR");
    // An unset or empty variable saves nothing.
    if (!dir || !*dir) return;
    const std::string base = std::string(dir) + "/" + recording.caseName;
    std::ofstream(base + ".stream", std::ios::binary)
        .write(recording.bytes.data(), std::streamsize(recording.bytes.size()));
    // One line per snapshot, its byte offset and its label, in the recording's order.
    std::ofstream offsets(base + ".snapshots");
    for (const Snapshot& snapshot : recording.snapshots)
        offsets << snapshot.offset << ' ' << snapshot.label << '\n';
}

} // namespace

std::vector<std::string> conformanceProblems(const Recording& recording) {
    saveRecordingIfAsked(recording);
    std::vector<std::string> problems;
    std::vector<ScreenText> vterm;
    std::vector<ScreenText> vtermColours;
    std::vector<ScreenText> tmux;
    // A failed replay becomes this case's only problem and nothing is compared, since the screens
    // indexed by snapshot below would be missing.
    try {
        vterm = replayInLibvterm(recording, &vtermColours);
        tmux = replayInTmux(recording, CONFORMANCE_PANE_FEEDER);
    } catch (const std::exception& e) {
        problems.push_back("case " + recording.caseName + ": " + e.what());
        return problems;
    }

    // With CONFORMANCE_SHOW set, every snapshot's screen is printed, to see what was compared.
    const bool show = std::getenv("CONFORMANCE_SHOW") != nullptr;
    // Per entry, the terminals it was needed for: bit 0 libvterm, bit 1 tmux, bit 2 libvterm's
    // background colours. A "both" entry must be needed for the first two in one and the same
    // snapshot.
    std::vector<unsigned> entryUsed(allowedDifferences().size(), 0);
    // This is cleared for each snapshot, so a "both" entry's two bits count only when they come
    // from one and the same snapshot.
    std::vector<unsigned> entryUsedHere(allowedDifferences().size(), 0);
    for (std::size_t i = 0; i < recording.snapshots.size(); ++i) {
        const Snapshot& snapshot = recording.snapshots[i];
        ScreenText ours;
        for (const std::string& row : snapshot.ours) ours.push_back(composed(row));
        if (show) {
            std::printf("---- %s, snapshot \"%s\" at byte %zu\n", recording.caseName.c_str(),
                        snapshot.label.c_str(), snapshot.offset);
            for (const std::string& row : ours) std::printf("|%s\n", row.c_str());
        }
        const std::pair<const char*, const ScreenText*> oracles[] = {
            {"libvterm", &vterm[i]}, {"tmux", &tmux[i]}, {"libvterm colours", &vtermColours[i]}};
        std::fill(entryUsedHere.begin(), entryUsedHere.end(), 0);
        // The bit is both the index into oracles and the bit recorded for an entry. The colour
        // pass compares our background rows instead of our text.
        for (unsigned bit = 0; bit < 3; ++bit) {
            const auto& [name, screen] = oracles[bit];
            const bool colours = bit == 2;
            const std::vector<std::size_t> rows =
                differingRows(colours ? snapshot.ourBackgrounds : ours, *screen);
            if (rows.empty()) continue;
            bool allowed = false;
            // Every matching entry is marked, not just the first, so overlapping entries all count
            // as used.
            for (std::size_t e = 0; e < allowedDifferences().size(); ++e) {
                const AllowedDifference& entry = allowedDifferences()[e];
                if (recording.caseName == entry.caseName && labelMatches(entry.snapshot, snapshot.label) &&
                    oracleMatches(entry.oracle, name)) {
                    entryUsedHere[e] |= 1u << bit;
                    allowed = true;
                }
            }
            if (!allowed && colours) {
                problems.push_back(describeColourDifference(recording, snapshot, rows, vtermColours[i]));
            } else if (!allowed) {
                problems.push_back(
                    describeDifference(recording, snapshot, name, rows, ours, vterm[i], tmux[i]));
            }
        }
        for (std::size_t e = 0; e < entryUsed.size(); ++e) {
            const bool both = std::strcmp(allowedDifferences()[e].oracle, "both") == 0;
            // For a "both" entry, 3 means libvterm and tmux both differed in this snapshot. When
            // only one did, this snapshot's bits are dropped, so an entry that only ever excused
            // one terminal stays unused and is reported.
            if (!both || entryUsedHere[e] == 3) entryUsed[e] |= entryUsedHere[e];
        }
    }
    for (std::size_t e = 0; e < allowedDifferences().size(); ++e) {
        const AllowedDifference& entry = allowedDifferences()[e];
        // Only this case's entries are checked. A zero means that no snapshot needed the entry.
        if (recording.caseName == entry.caseName && entryUsed[e] == 0) {
            problems.push_back("case " + recording.caseName + ": the allowed difference for snapshot \"" +
                               entry.snapshot + "\" against " + entry.oracle +
                               " no longer occurs; correct the table (" + entry.reason + ")");
        }
    }
    return problems;
}

} // namespace conformance
