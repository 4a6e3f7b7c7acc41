#pragma once

#include "aiusage/UsageService.h"
#include "dictation/DictationService.h"
#include "editor/EditorService.h"
#include "git/GitService.h"
#include "palette/PaletteService.h"
#include "ssh/RemoteStreamService.h"
#include "updater/UpdaterService.h"
#include "webpicker/WebPickerService.h"

#include <memory>

// The later subsystems as the controller reaches them: one service each, made by its subsystem's
// factory (`make…Service`, beside its adapter in app/<subsystem>/). The picker, the git panel, the
// updater and the palette are made with the controller; the remote streamer, the usage monitor,
// dictation and the editor's commands, which show in the window or start at once, at the launch
// once the window is built.
struct SubsystemServices {
    SubsystemServices() = default;
    SubsystemServices(const SubsystemServices&) = delete;
    SubsystemServices& operator=(const SubsystemServices&) = delete;

    std::unique_ptr<WebPickerService> webPicker;
    std::unique_ptr<GitService> git;
    std::unique_ptr<UpdaterService> updater;
    std::unique_ptr<PaletteService> palette;
    std::unique_ptr<RemoteStreamService> remoteStream;
    std::unique_ptr<UsageService> usage;
    std::unique_ptr<DictationService> dictation;
    std::unique_ptr<EditorService> editor;
};
