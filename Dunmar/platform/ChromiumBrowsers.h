#pragma once

#include <QString>
#include <vector>

// The Chromium-family browsers on this machine that the web picker can drive.
namespace chromiumbrowsers {

// The environment variable that names the browser to start, with flags of its own after it
// ("chromium --headless=new --no-sandbox"); without it the first of google-chrome,
// google-chrome-stable, chromium and chromium-browser on the PATH is used.
inline constexpr const char* kBrowserVariable = "DUNMAR_PICKER_BROWSER";

struct Browser {
    QString name;    // "Chrome", "Chromium", or the file name of a program the variable names
    QString program; // the executable's absolute path
};

// Every browser found, the one the picker starts first. With the variable set, only the program it
// names (none when that cannot be run); else the programs on the PATH in the order above, each
// browser once (Chrome's two names and Chromium's two are one browser each).
std::vector<Browser> installed();

} // namespace chromiumbrowsers
