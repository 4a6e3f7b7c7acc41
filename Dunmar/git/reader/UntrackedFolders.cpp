#include "UntrackedFolders.h"

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Up to this many folders deep, a folder that is ignored as a whole is not looked into. Deeper, a
// look costs as many file lookups as there are folders above it (the ignore files of each), so only
// files are asked about: one inside an ignored folder is ignored all the same.
constexpr size_t kPrunedDepth = 64;

bool ignored(git_repository* repo, const std::string& path) {
    int is = 0;
    return git_ignore_path_is_ignored(&is, repo, path.c_str()) == 0 && is;
}

struct Entry {
    std::string name;
    unsigned char type;
};

// A folder held open for those below it: each folder is opened from the nearest one above it held
// so, never through thousands of folders at once.
struct Anchor {
    Anchor(int f, size_t p) : fd(f), prefix(p) {}
    Anchor(const Anchor&) = delete;
    Anchor& operator=(const Anchor&) = delete;
    ~Anchor() {
        if (fd >= 0) ::close(fd);
    }
    const int fd;
    const size_t prefix; // the length of its path, which the paths below it begin with
};
constexpr size_t kAnchorEvery = 32;

struct Folder {
    std::string path; // relative to the top level, ending in '/'
    size_t depth;
    std::shared_ptr<const Anchor> anchor;
};

// The entries of one folder; nothing when it cannot be opened. git opens a folder by its path from
// the top level: one whose path is longer than the system takes counts as empty, here as there.
// `opened` keeps it open when wanted.
std::vector<Entry> entriesOf(const Folder& folder, int* opened) {
    std::vector<Entry> entries;
    if (folder.path.size() >= PATH_MAX) return entries;
    const std::string below = folder.path.substr(folder.anchor->prefix);
    const int fd = ::openat(folder.anchor->fd, below.empty() ? "." : below.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return entries;
    // Opened again from itself: the reader may not duplicate a descriptor once locked down.
    if (opened) *opened = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return entries;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode)   ? DT_DIR
                   : S_ISREG(st.st_mode) ? DT_REG
                   : S_ISLNK(st.st_mode) ? DT_LNK
                                         : DT_FIFO;
        }
        entries.push_back({name, type});
    }
    ::closedir(dir);
    return entries;
}

bool isRepository(const std::vector<Entry>& entries) {
    for (const Entry& e : entries)
        if (e.name == ".git" && (e.type == DT_DIR || e.type == DT_REG)) return true;
    return false;
}

} // namespace

void listUntrackedFolder(git_repository* repo, const std::string& folder, bool eachFile,
                         std::set<std::string>& out) {
    const char* workdir = git_repository_workdir(repo);
    if (!workdir) return;
    const auto top = std::make_shared<const Anchor>(::open(workdir, O_RDONLY | O_DIRECTORY | O_CLOEXEC), 0);
    if (top->fd < 0) return;
    // Depth first with a list of its own: a folder nested thousands deep costs memory, not stack.
    std::vector<Folder> pending{{folder, 0, top}};
    bool found = false;
    while (!pending.empty() && !(found && !eachFile)) {
        const Folder here = std::move(pending.back());
        pending.pop_back();
        int opened = -1;
        const bool anchors = here.depth % kAnchorEvery == kAnchorEvery - 1;
        const std::vector<Entry> entries = entriesOf(here, anchors ? &opened : nullptr);
        const std::shared_ptr<const Anchor> anchor =
            opened >= 0 ? std::make_shared<const Anchor>(opened, here.path.size()) : here.anchor;
        if (isRepository(entries)) {
            // A repository of its own is listed as a folder and not looked into.
            if (eachFile) out.insert(here.path);
            found = true;
            continue;
        }
        for (const Entry& e : entries) {
            const std::string path = here.path + e.name;
            if (e.type == DT_DIR) {
                if (here.depth >= kPrunedDepth || !ignored(repo, path + "/"))
                    pending.push_back({path + "/", here.depth + 1, anchor});
            } else if ((e.type == DT_REG || e.type == DT_LNK) && !ignored(repo, path)) {
                found = true;
                if (!eachFile) break;
                out.insert(path);
            }
        }
    }
    if (found && !eachFile) out.insert(folder);
}
