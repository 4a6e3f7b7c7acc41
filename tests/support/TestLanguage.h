#pragma once

#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The interface language of a test, held here instead of in a settings store. `choose` stores a
// language and announces the change as the settings panel's flags do.
class TestLanguage {
public:
    explicit TestLanguage(std::string code = "en") : code_(std::move(code)) {
        Loc::setEnvironment({[this] { return code_; }, [this](const std::string& c) { code_ = c; },
                             [] { return std::vector<std::string>{}; }});
    }
    ~TestLanguage() { Loc::setEnvironment({}); }
    TestLanguage(const TestLanguage&) = delete;
    TestLanguage& operator=(const TestLanguage&) = delete;

    void choose(const std::string& code) {
        code_ = code;
        LanguageNotifier::shared().post();
    }

private:
    std::string code_;
};

} // namespace testsupport
