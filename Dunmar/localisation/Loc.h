#pragma once

#include "localisation/LocFormat.h"
#include "localisation/LocKeys.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The interface texts of the ten languages and the choice among them. Texts are looked up when a
// view builds or relabels itself, never stored; the language is read afresh on every lookup.
class Loc {
public:
    Loc() = delete;

    // Where the stored choice and the system's preferred languages come from. The program binds
    // this to its defaults store and the system locale at start; tests bind it to plain values.
    struct Environment {
        std::function<std::string()> storedLanguage;                  // "appLanguage", "" when unset
        std::function<void(const std::string&)> storeLanguage;        // writes "appLanguage"
        std::function<std::vector<std::string>()> preferredLanguages; // e.g. {"de-CH", "de"}
        // Whether a language's texts can be shown here (a font has its characters); unset: all can.
        std::function<bool(const std::string&)> canShow = {};
    };
    static void setEnvironment(Environment environment);

    static const std::vector<std::string>& supported();
    static const std::map<std::string, std::string>& names();
    static const std::map<std::string, std::string>& flags();

    // The stored choice when it is non-empty (returned unchecked), else the system language.
    static std::string lang();
    // Stores the choice without checking it and without announcing a change.
    static void setLang(const std::string& code);
    // The first preferred language cut to two characters when supported and it can be shown, else
    // "en".
    static std::string systemLang();
    // Every text of a language's table, one after another with a line break between; empty for a
    // code no table has.
    static std::string texts(std::string_view code);

    // The text of a key in the current language, else in English, else the key itself.
    static std::string t(std::string_view key);
    // Whether `text` is the text of `key` in one of the languages: a name the program gave in the
    // language in force then, which a change of language may give anew.
    static bool isTextInAnyLanguage(std::string_view key, std::string_view text);

#define DUNMAR_LOC_ACCESSOR(name)                                                                            \
    static std::string name() {                                                                              \
        return t(#name);                                                                                     \
    }
#define DUNMAR_LOC_SKIP(name)
#define DUNMAR_LOC_FILL_ACCESSOR(name)                                                                       \
    template <typename... Values> static std::string name(const Values&... values) {                         \
        return fill(#name, {dunmar::loc::FormatArg(values)...});                                             \
    }
    DUNMAR_LOC_KEYS(DUNMAR_LOC_ACCESSOR, DUNMAR_LOC_SKIP, DUNMAR_LOC_FILL_ACCESSOR)
#undef DUNMAR_LOC_ACCESSOR
#undef DUNMAR_LOC_SKIP
#undef DUNMAR_LOC_FILL_ACCESSOR

    // The text of a key with its "%d" and "%@" filled in order: integers for "%d", text for "%@".
    static std::string fill(std::string_view key, std::initializer_list<dunmar::loc::FormatArg> values);

    // "%d file%@ changed": the plural suffix comes from the language's table.
    static std::string filesChanged(std::int64_t n);
    static std::string aheadBehind(std::int64_t ahead, std::int64_t behind);
    // The plural suffix of these two is "s" in every language.
    static std::string aheadOnly(std::int64_t n);
    static std::string behindOnly(std::int64_t n);
    static std::string smartPullConflict(std::string_view files);
    static std::string gitResolveConflictsFirst(std::string_view files);
    static std::string gitMoreFiles(std::int64_t n);
    // "… N more characters": what a cut text from outside left out.
    static std::string moreCharacters(std::int64_t n);
    // The AI tool's credentials file that others may read, and its mode ("0644").
    static std::string credentialsReadableByOthers(std::string_view path, std::string_view mode);
    static std::string bellNotifBodyTab(std::string_view tabName);
    static std::string programRunningMessage(std::string_view program);
    // The question before ending programs in more than one pane: `programs` names them all.
    static std::string programsRunningMessage(std::string_view programs);
    static std::string shellMissing(std::string_view wanted, std::string_view running);
    // The microphone button's tooltip, naming the key held to dictate.
    static std::string tooltipDictation(std::string_view key);
    // The push-to-talk tip, naming the key held to dictate.
    static std::string dictTipMsg(std::string_view key);
    // The web picker's browser starts on another port, and why.
    static std::string pickerPortTaken(std::int64_t taken, std::int64_t used);
    static std::string pickerProfileTaken(std::int64_t used);
};
