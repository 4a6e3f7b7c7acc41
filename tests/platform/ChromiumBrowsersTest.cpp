// The Chromium-family browsers the web picker finds: on the PATH in the picker's order, each
// browser once, or only the one the environment variable names.
#include "platform/ChromiumBrowsers.h"

#include "support/ScopedVariable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Makes a shell script. Only the executable call gives the owner run permission. A failed open
// ends the helper through the assertion before anything is written.
void makeProgram(const QString& path, bool executable = true) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    if (executable) file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList namesOf(const std::vector<chromiumbrowsers::Browser>& browsers) {
    QStringList names;
    for (const auto& b : browsers) names << b.name;
    return names;
}

} // namespace

TEST(ChromiumBrowsers, ListsWhatIsOnThePathInThePickersOrderEachBrowserOnce) {
    QTemporaryDir bin;
    // The browser variable is cleared, so the search falls back to the PATH.
    const ScopedVariable variable(chromiumbrowsers::kBrowserVariable, {});
    struct Case {
        const char* what;
        QStringList programs;
        QStringList expected;
    };
    // The third case lists Chromium's file first, yet Chrome comes first, and both of Chrome's
    // names make one entry.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"Chromium alone", {"chromium"}, {"Chromium"}},
        {"both of Chrome's names and Chromium's other name",
         {"chromium-browser", "google-chrome-stable", "google-chrome"},
         {"Chrome", "Chromium"}},
        {"Safari or Firefox is no Chromium", {"safari", "firefox"}, {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        for (const QString& p : c.programs) makeProgram(folder.filePath(p));
        // PATH holds only this case's folder, so browsers installed on the machine are not found.
        const ScopedVariable path("PATH", QFile::encodeName(folder.path()));
        const auto found = chromiumbrowsers::installed();
        EXPECT_EQ(namesOf(found), c.expected) << c.what;
        if (!found.empty()) {
            // The program is the full path of the file found, inside the case's folder.
            EXPECT_TRUE(found.front().program.startsWith(folder.path())) << c.what;
        }
    }
    // A file that cannot be run is not a browser.
    makeProgram(bin.filePath("chromium"), false);
    const ScopedVariable path("PATH", QFile::encodeName(bin.path()));
    EXPECT_TRUE(chromiumbrowsers::installed().empty());
}

TEST(ChromiumBrowsers, TheVariableNamesTheOnlyBrowser) {
    QTemporaryDir bin;
    makeProgram(bin.filePath("chromium"));
    makeProgram(bin.filePath("brave-browser"));
    const ScopedVariable path("PATH", QFile::encodeName(bin.path()));
    {
        // Only the first word names the program, which is looked up on the PATH. Arguments after
        // it are not part of the name.
        const ScopedVariable variable(chromiumbrowsers::kBrowserVariable, "brave-browser --incognito");
        const auto found = chromiumbrowsers::installed();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found.front().name, "brave-browser");
        EXPECT_EQ(found.front().program, bin.filePath("brave-browser"));
    }
    {
        // A program it names that cannot be run starts nothing, and nothing else either.
        const ScopedVariable variable(chromiumbrowsers::kBrowserVariable, "no-such-browser");
        // Chromium and Brave are both on the PATH, yet none is offered when the named program is
        // missing.
        EXPECT_TRUE(chromiumbrowsers::installed().empty());
    }
}
