#include "Unconverted.h"

#include "Settings.h"

#include <git2/sys/filter.h>
#include <strings.h>

namespace {

std::map<git_repository*, std::map<std::string, Unknown>>& notes() {
    static std::map<git_repository*, std::map<std::string, Unknown>> byRepository;
    return byRepository;
}

// A driver runs on the way into the repository when it has a clean command or a long-running
// process; one configured for checkout only, or not at all, leaves the content as it is.
bool driverConfigured(git_repository* repo, const char* name) {
    const std::string driver = std::string("filter.") + name;
    for (const char* key : {".clean", ".process"}) {
        const std::optional<std::string> command = configValue(repo, (driver + key).c_str());
        if (command && !command->empty()) return true;
    }
    return false;
}

bool isUtf8(const char* encoding) {
    return ::strcasecmp(encoding, "utf-8") == 0 || ::strcasecmp(encoding, "utf8") == 0;
}

// Asked by the library for every file it converts; it never adds the filter (GIT_PASSTHROUGH), so
// the file is read as it is, and only noted.
int check(git_filter*, void**, const git_filter_source* source, const char** values) {
    if (git_filter_source_mode(source) != GIT_FILTER_TO_ODB || !values) return GIT_PASSTHROUGH;
    git_repository* repo = git_filter_source_repo(source);
    const char* path = git_filter_source_path(source);
    if (!repo || !path) return GIT_PASSTHROUGH;
    const char* driver = values[0];
    const char* encoding = values[1];
    if (git_attr_value(driver) == GIT_ATTR_VALUE_STRING && driverConfigured(repo, driver))
        notes()[repo][path] = Unknown::filter;
    else if (git_attr_value(encoding) == GIT_ATTR_VALUE_STRING && !isUtf8(encoding))
        notes()[repo][path] = Unknown::encoding;
    return GIT_PASSTHROUGH;
}

} // namespace

const char* unknownWord(Unknown why) {
    switch (why) {
    case Unknown::filter:
        return "filter";
    case Unknown::encoding:
        return "encoding";
    case Unknown::size:
        return "size";
    case Unknown::unreadable:
        break;
    }
    return "unreadable";
}

bool noteUnconverted() {
    static git_filter filter = [] {
        git_filter f;
        git_filter_init(&f, GIT_FILTER_VERSION);
        f.attributes = "filter working-tree-encoding";
        f.check = check;
        return f;
    }();
    static const bool registered =
        git_filter_register("dunmar-unconverted", &filter, GIT_FILTER_DRIVER_PRIORITY) == 0;
    return registered;
}

std::map<std::string, Unknown> takeUnconverted(git_repository* repo) {
    std::map<std::string, Unknown> taken;
    if (const auto it = notes().find(repo); it != notes().end()) {
        taken = std::move(it->second);
        notes().erase(it);
    }
    return taken;
}

void forgetUnconverted() {
    notes().clear();
}
