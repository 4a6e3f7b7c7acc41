#pragma once

#include <git2.h>
#include <map>
#include <string>

// Why the reader cannot tell whether a work-tree file differs from the index, where git could.
enum class Unknown {
    filter,     // git would run the clean filter its attributes name, a program
    encoding,   // git would convert it from its working-tree encoding first
    size,       // it would have to be read past the reader's bound to be compared
    unreadable, // it (or, for a submodule, its repository) cannot be read
};
// The word for it in the reader's answer.
const char* unknownWord(Unknown why);

// git turns a work-tree file into what it stores through conversions named by its attributes: the
// line endings and "ident", which the library does as git does, and a filter driver ("filter=lfs"
// with filter.lfs.clean or .process configured) or a working-tree encoding, which it does not do.
// Compared without them, a file git calls unchanged would be listed as changed, and its diff would
// show the unconverted content. The library is given a filter of ours that runs nothing: each time
// it is about to read a file that git would convert in one of those ways, the file is noted here.
// Registers it on the first call, after the library is initialised; false when the library refuses it.
bool noteUnconverted();

// The files of `repo`'s work tree noted since the last call, by path relative to its top level;
// the notes are cleared.
std::map<std::string, Unknown> takeUnconverted(git_repository* repo);
// A reader kept for many looks starts each with none noted (a repository of an earlier look may
// have had the same address).
void forgetUnconverted();
