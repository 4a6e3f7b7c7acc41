/*
 * Turns values of the repository's configuration into StatusSettings the way git reads them. It
 * keeps the struct's defaults when a key is unset or its value is not understood.
 */
#include "Settings.h"

#include "Git2.h"

#include <sys/stat.h>

namespace {

// Gives nothing both for an unset key and for a value that is no boolean, so callers fall back
// alike.
std::optional<bool> asBool(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    int b = 0;
    if (git_config_parse_bool(&b, value->c_str()) != 0) return std::nullopt;
    return b != 0;
}

std::optional<Renames> renamesOf(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    // "copies" and "copy" are checked first, since neither parses as a boolean. For example,
    // "true" gives renames, "false" gives off, and "maybe" gives nothing.
    if (*value == "copies" || *value == "copy") return Renames::copies;
    if (const std::optional<bool> on = asBool(value)) return *on ? Renames::renames : Renames::off;
    return std::nullopt;
}

} // namespace

std::optional<std::string> configValue(git_repository* repo, const char* key) {
    // The repository's own configuration object, not a snapshot: a snapshot copies every value,
    // and a configuration may be tens of megabytes.
    git_config* raw = nullptr;
    if (git_repository_config(&raw, repo) != 0) return std::nullopt;
    const git2::Config config(raw);
    git2::Buf value;
    if (git_config_get_string_buf(&value.buf, config.get(), key) != 0) return std::nullopt;
    return value.str();
}

StatusSettings statusSettings(git_repository* repo) {
    StatusSettings s;
    if (const std::optional<std::string> shown = configValue(repo, "status.showUntrackedFiles")) {
        // "all" gives all, and "no" or any false boolean gives no. Anything else, "normal" or
        // "true" included, keeps normal.
        if (*shown == "all")
            s.untracked = Untracked::all;
        else if (*shown == "no" || asBool(shown) == false)
            s.untracked = Untracked::no;
    }
    // status.renames wins over diff.renames. An unset or unparsable status.renames falls through
    // to diff.renames, and both missing keep renames.
    if (const auto renames = renamesOf(configValue(repo, "status.renames")))
        s.renames = *renames;
    else if (const auto diffRenames = renamesOf(configValue(repo, "diff.renames")))
        s.renames = *diffRenames;
    // The first key that parses wins: an unparsable status.renameLimit falls through to
    // diff.renameLimit. Examples: 400 gives 400, 50000 gives 32767, and 0 or -5 gives 32767.
    for (const char* key : {"status.renameLimit", "diff.renameLimit"}) {
        const std::optional<std::string> limit = configValue(repo, key);
        int64_t n = 0;
        if (limit && git_config_parse_int64(&n, limit->c_str()) == 0) {
            // 0 is git's "no limit"; the library takes a count.
            s.renameLimit = n <= 0 ? 32767u : static_cast<unsigned>(std::min<int64_t>(n, 32767));
            break;
        }
    }
    return s;
}

bool addWorktreeConfig(git_repository* repo, std::string& error) {
    const std::optional<bool> enabled = asBool(configValue(repo, "extensions.worktreeConfig"));
    // Unset, false or not a boolean: there is nothing to add, and that counts as success.
    if (!enabled || !*enabled) return true;
    const std::string file = std::string(git_repository_path(repo)) + "config.worktree";
    struct stat st;
    // A stat that fails for any reason counts as no file, not as an error.
    if (::stat(file.c_str(), &st) != 0) return true;
    git_config* config = nullptr;
    if (git_repository_config(&config, repo) != 0) {
        error = git2::lastError();
        return false;
    }
    const git2::Config owned(config);
    // APP is the highest level, so values in config.worktree override the repository's own files.
    if (git_config_add_file_ondisk(config, file.c_str(), GIT_CONFIG_LEVEL_APP, repo, 0) != 0) {
        error = git2::lastError();
        return false;
    }
    return true;
}
