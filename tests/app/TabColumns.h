#pragma once

#include "app/tabs/TabList.h"

#include <vector>

namespace apptest {

// The length of every per-tab column of the list, each of which must hold one entry per tab.
inline std::vector<size_t> columnLengths(const TabList& tabs) {
    return {tabs.termViews().size(),      tabs.tabTypes().size(),         tabs.tabEditorViews().size(),
            tabs.tabEditorModes().size(), tabs.tabEditorURLs().size(),    tabs.tabEditorDirty().size(),
            tabs.tabHasBell().size(),     tabs.tabPreviewActive().size(), tabs.splitContainers().size(),
            tabs.tabColors().size(),      tabs.tabCustomNames().size(),   tabs.tabGitPositions().size(),
            tabs.tabGitPanels().size(),   tabs.tabGitDividers().size(),   tabs.tabGitRatios().size(),
            tabs.tabGitRatiosV().size(),  tabs.tabGitRatiosH().size()};
}

} // namespace apptest
