#pragma once

#include <optional>
#include <string>
#include <vector>

// git's own files (HEAD, the index, the references, the configuration, the objects) that the reader
// could not read: one that is not a regular file (a FIFO would block the reader, a device would be
// read without end) is never opened (RegularOpen.cpp), and one the system refuses (no permission)
// cannot be. The library takes some of those as absent (a packed reference file it cannot open, a
// HEAD that is not a file, which makes the folder no repository at all), so a read of them would
// show a wrong state: an unborn branch, or no repository where there is one. Each refusal is noted
// here, and the panel is told which file and why instead.
struct RefusedFile {
    std::string path; // absolute
    std::string why;  // "fifo", "socket", "device", "folder", "other", or the system's words
};

// Called by the reader's open() for each file it refuses or the system refuses it (not for one
// that does not exist).
void noteRefusedFile(const char* path, const std::string& why);
// A reader kept for many looks starts each with none noted.
void forgetRefusedFiles();
// The system's refusal `error` (an errno value), in the reader's words.
std::string refusalWords(int error);
// The type of what `mode` describes when it is not a regular file.
std::string typeWord(unsigned mode);

// The first refusal of any file, if any.
const RefusedFile* firstRefused();
// Every refusal of this look, in the order they came.
const std::vector<RefusedFile>& refusedFiles();

// Before the library looks for the repository around `cwd`: the nearest ".git" above it that git
// would take, when it or its HEAD cannot be read. git looks for HEAD to tell a repository from a
// folder named ".git"; the library, finding a HEAD that is not a file, would go on upwards and
// report another repository or none. Nothing when the nearest one looks readable or there is none.
std::optional<RefusedFile> unreadableRepositoryAbove(const std::string& cwd);
