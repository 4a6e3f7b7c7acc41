#pragma once

#include <cstddef>
#include <sys/types.h>

// The one way this program makes the new content of a file before it takes the file's place: the
// settings and the saved tabs, the unsaved text it keeps, the editor's saves, the updater's
// records, the crash log.
//
// Where the file system has unnamed files, the content has no name at all until the very end, so a
// kill at any moment before leaves nothing: the system drops a file that no name and no process
// holds. Only then does it get a fresh name, for the instant it takes to rename it over the target
// (no call replaces a name by an unnamed file). Where the file system has none (network and FAT
// file systems, or no /proc to name it through), it has that name from the start.
//
// A name is always one of ours (".dunmar-pending-", a random number and a check on it, which a name
// typed by hand fails), and the file under it is locked
// (flock) by its writer before the name exists, for as long as the writer holds it: the system
// lets the lock go with the process, whatever ends it. So a pending file that nobody holds locked
// is what a writer that is gone left, and every new pending file removes those in its folder first
// (the next save there); the start does the same in the program's own folders. A locked one belongs
// to a live writer (another copy of the program, the program of another user) and stays, and so
// does one of another user, one that is no regular file, and one whose lock cannot be tried: on
// such a file system a leftover is left rather than a live writer's file removed.
//
// Only system calls and no allocation: the crash handler writes its log through it too.
namespace pendingfile {

// A hidden name beside the target, with 64 random bits in base 36 after it (13 digits) and 4 digits
// that check them.
inline constexpr char kNamePrefix[] = ".dunmar-pending-";
inline constexpr size_t kNameSize = 64;

// The steps of a pending file, each said to the seam right after it is taken.
enum class Step {
    made,        // the file is open (and named, where it must be)
    partWritten, // a part of the content is written, more is to come
    written,     // the whole content is on the disk
    named,       // an unnamed file got its name for the rename
    placed,      // the content holds the target's name
};

// Whether the name is one a pending file has (a caller that lists a folder tells it from the
// user's files by this): a file the user named alike by hand is not taken for one.
bool isPendingName(const char* name);

// A name no other pending file has, as a new one gets.
void freshName(char (&name)[kNameSize]);

// Removes from the open folder `folder` what writers that are gone left: pending files nobody
// holds, and the hidden copies an earlier version of the editor named ".dunmar-save-…" when they
// were last changed long ago (that version locked nothing). The number removed.
int sweep(int folder);
// The same for the folder at `path`; nothing when there is none.
int sweep(const char* path);

class PendingFile {
public:
    // A new file for the open folder `folder` (the caller keeps it open while this lives) with
    // `mode` less the umask. Leftovers in the folder are removed first. See ok() and error().
    PendingFile(int folder, mode_t mode);
    // A content that never took the target's name is dropped, name and all.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The errno of the step that failed.
    int error() const { return error_; }
    // The name the file has in its folder while it is pending; none while it has none.
    const char* name() const { return named_ ? name_ : nullptr; }

    // Gives the content the permission bits `mode`. True also where the file system keeps no modes of
    // its own (FAT) and refuses the change, as long as the content has `mode` anyway: the mode every
    // file there shows, the one it replaces included.
    bool setMode(mode_t mode);

    // Adds `size` bytes of `bytes` in full, then brings the whole content to the disk: a power loss
    // after the rename finds the new file whole, not an empty one. False (error() says why) when a
    // byte could not be written or synced.
    bool write(const void* bytes, size_t size);

    enum class Over {
        replace, // whatever the target's name holds is replaced in one step
        nothing, // only while the name holds nothing: false with EEXIST once it holds something;
                 // false with EOPNOTSUPP where the file system cannot tell in one step
    };
    // Gives the content the name `target` in the folder. False (error() says why) with the target
    // as it was; the pending file goes with this object.
    bool place(const char* target, Over over);

private:
    bool makeNamed(mode_t mode);
    bool nameUnnamed();

    int folder_ = -1;
    int fd_ = -1;
    int error_ = 0;
    bool named_ = false;
    char name_[kNameSize] = {};
};

// For tests: called with each step of every pending file, in the writer's thread (a test ends its
// child process there to show what a kill at that step leaves). None to remove it.
void setStepSeam(void (*seam)(Step));

// For tests: whether pending files may be unnamed; off, they are named from the start, as on a
// file system without unnamed files.
void setUnnamedAllowed(bool allowed);

} // namespace pendingfile
