/*
 * Looks up interface texts by key in the current language, falling back to English and then to the
 * key. Each language's hash table is built lazily from its packed `LocTable`. The language comes
 * from the `Environment`, which is copied under its mutex on each call, so the bound functions run
 * outside the lock. The fill helpers pass a looked-up format and their values to `fillFormat`.
 */
#include "localisation/Loc.h"

#include "localisation/LocFormat.h"
#include "localisation/LocTable.h"

#include <mutex>
#include <unordered_map>

namespace {

using Table = std::unordered_map<std::string_view, std::string_view>;

// A language's table is built the first time one of its texts is asked for: a program shown in one
// language never builds the other nine. Null for a code no table has.
const Table* tableFor(std::string_view code) {
    static std::mutex mutex;
    static std::unordered_map<std::string_view, Table> built; // its nodes, and so its tables, stay put
    std::lock_guard lock(mutex);
    if (const auto found = built.find(code); found != built.end()) return &found->second;
    for (const dunmar::loc::LocTable* table : dunmar::loc::allTables()) {
        if (table->code != code) continue;
        // The map is keyed by `table->code`, a view into a table that lives for the whole program.
        // The caller's `code` may view a temporary string and must not be stored.
        Table& map = built[table->code];
        // Every table has exactly `kKeyCount` entries.
        map.reserve(dunmar::loc::kKeyCount);
        // `emplace` keeps the first text when a key appears twice.
        for (const auto& e : table->entries()) map.emplace(e.key, e.text);
        return &map;
    }
    // An unknown code is not cached; it is searched for again on every lookup.
    return nullptr;
}

std::mutex environmentMutex;
Loc::Environment& environment() {
    static Loc::Environment env;
    return env;
}

// A copy is returned, so the caller runs the stored functions without holding the lock.
Loc::Environment currentEnvironment() {
    std::lock_guard lock(environmentMutex);
    return environment();
}

// `found` is separate from the result, so an empty text is told apart from a missing key.
std::string_view lookup(std::string_view code, std::string_view key, bool& found) {
    if (const Table* table = tableFor(code)) {
        auto it = table->find(key);
        if (it != table->end()) {
            found = true;
            return it->second;
        }
    }
    found = false;
    return {};
}

} // namespace

void Loc::setEnvironment(Environment env) {
    std::lock_guard lock(environmentMutex);
    environment() = std::move(env);
}

const std::vector<std::string>& Loc::supported() {
    static const std::vector<std::string> codes{"en", "de", "tr", "es", "fr", "it", "ar", "ja", "zh", "ru"};
    return codes;
}

const std::map<std::string, std::string>& Loc::names() {
    static const std::map<std::string, std::string> n{
        {"en", "English"},  {"de", "Deutsch"}, {"tr", "Türkçe"}, {"es", "Español"}, {"fr", "Français"},
        {"it", "Italiano"}, {"ar", "العربية"}, {"ja", "日本語"}, {"zh", "中文"},    {"ru", "Русский"},
    };
    return n;
}

const std::map<std::string, std::string>& Loc::flags() {
    static const std::map<std::string, std::string> f{
        {"en", "🇬🇧"}, {"de", "🇩🇪"}, {"tr", "🇹🇷"}, {"es", "🇪🇸"}, {"fr", "🇫🇷"},
        {"it", "🇮🇹"}, {"ar", "🇸🇦"}, {"ja", "🇯🇵"}, {"zh", "🇨🇳"}, {"ru", "🇷🇺"},
    };
    return f;
}

std::string Loc::systemLang() {
    Environment env = currentEnvironment();
    std::vector<std::string> preferred;
    if (env.preferredLanguages) preferred = env.preferredLanguages();
    if (preferred.empty()) return "en";
    // Only the first preferred language is looked at: "de-CH" gives "de", and "zh-Hans" gives
    // "zh".
    std::string prefix = preferred.front().substr(0, 2);
    for (const std::string& code : supported())
        if (code == prefix) return !env.canShow || env.canShow(prefix) ? prefix : "en";
    // An unsupported first language, such as "pt-BR", also gives "en" without trying later ones.
    return "en";
}

std::string Loc::texts(std::string_view code) {
    std::string out;
    for (const dunmar::loc::LocTable* table : dunmar::loc::allTables()) {
        if (table->code != code) continue;
        for (const auto& e : table->entries()) {
            // Every entry adds a line break, even one whose text is empty.
            out += e.text;
            out += '\n';
        }
    }
    return out;
}

std::string Loc::lang() {
    Environment env = currentEnvironment();
    if (env.storedLanguage) {
        std::string stored = env.storedLanguage();
        // A stored code with no table still passes; `t` then finds nothing for it and falls back
        // to English.
        if (!stored.empty()) return stored;
    }
    return systemLang();
}

void Loc::setLang(const std::string& code) {
    Environment env = currentEnvironment();
    // Without a bound `storeLanguage`, the choice is dropped.
    if (env.storeLanguage) env.storeLanguage(code);
}

std::string Loc::t(std::string_view key) {
    bool found = false;
    // The language is read again for each key, so a stored change applies to the next lookup.
    std::string_view text = lookup(lang(), key, found);
    if (found) return std::string(text);
    text = lookup("en", key, found);
    if (found) return std::string(text);
    // A key missing from English too is shown as the key itself.
    return std::string(key);
}

bool Loc::isTextInAnyLanguage(std::string_view key, std::string_view text) {
    // Rare (a tab's name when the language changes): each table is read as it stands, none built.
    for (const dunmar::loc::LocTable* table : dunmar::loc::allTables())
        for (const auto& e : table->entries())
            if (e.key == key && e.text == text) return true;
    return false;
}

std::string Loc::fill(std::string_view key, std::initializer_list<dunmar::loc::FormatArg> values) {
    // The format comes from `t`, so it falls back to English and then to the key like any text.
    return dunmar::loc::fillFormat(t(key), values);
}

namespace {
std::string_view englishSuffix(std::int64_t n) {
    // Every count but 1 takes "s", including 0: 0 gives "s".
    return n == 1 ? std::string_view() : std::string_view("s");
}
} // namespace

std::string Loc::filesChanged(std::int64_t n) {
    // Only n == 1 drops the suffix. For 3, the suffix is the current language's
    // `filesChangedPlural` text.
    std::string suffix = n == 1 ? std::string() : t("filesChangedPlural");
    return dunmar::loc::fillFormat(t("filesChanged"), {n, std::string_view(suffix)});
}

std::string Loc::aheadBehind(std::int64_t ahead, std::int64_t behind) {
    // The values fill the placeholders in the order given: `ahead` first, then `behind`.
    return dunmar::loc::fillFormat(t("aheadBehind"), {ahead, behind});
}

std::string Loc::aheadOnly(std::int64_t n) {
    return dunmar::loc::fillFormat(t("aheadOnly"), {n, englishSuffix(n)});
}

std::string Loc::behindOnly(std::int64_t n) {
    return dunmar::loc::fillFormat(t("behindOnly"), {n, englishSuffix(n)});
}

std::string Loc::smartPullConflict(std::string_view files) {
    return dunmar::loc::fillFormat(t("smartPullConflict"), {files});
}

std::string Loc::gitResolveConflictsFirst(std::string_view files) {
    return dunmar::loc::fillFormat(t("gitResolveConflictsFirst"), {files});
}

std::string Loc::gitMoreFiles(std::int64_t n) {
    return dunmar::loc::fillFormat(t("gitMoreFiles"), {n});
}

std::string Loc::moreCharacters(std::int64_t n) {
    return dunmar::loc::fillFormat(t("moreCharacters"), {n});
}

std::string Loc::credentialsReadableByOthers(std::string_view path, std::string_view mode) {
    return dunmar::loc::fillFormat(t("credentialsReadableByOthers"), {path, mode});
}

std::string Loc::bellNotifBodyTab(std::string_view tabName) {
    return dunmar::loc::fillFormat(t("bellNotifBodyTab"), {tabName});
}

std::string Loc::programRunningMessage(std::string_view program) {
    return dunmar::loc::fillFormat(t("programRunningMessage"), {program});
}

std::string Loc::programsRunningMessage(std::string_view programs) {
    return dunmar::loc::fillFormat(t("programsRunningMessage"), {programs});
}

std::string Loc::shellMissing(std::string_view wanted, std::string_view running) {
    return dunmar::loc::fillFormat(t("shellMissing"), {wanted, running});
}

std::string Loc::tooltipDictation(std::string_view key) {
    return dunmar::loc::fillFormat(t("tooltipDictation"), {key});
}

std::string Loc::dictTipMsg(std::string_view key) {
    return dunmar::loc::fillFormat(t("dictTipMsg"), {key});
}

std::string Loc::pickerPortTaken(std::int64_t taken, std::int64_t used) {
    // `taken` fills the first placeholder and `used` the second.
    return dunmar::loc::fillFormat(t("pickerPortTaken"), {taken, used});
}

std::string Loc::pickerProfileTaken(std::int64_t used) {
    return dunmar::loc::fillFormat(t("pickerProfileTaken"), {used});
}
