#include "platform/PrintingBackend.h"

#include "platform/OwnFile.h"

// Defined when the module's code is linked in (the tests); the program itself opens the module.
extern "C" PrintingBackend* dunmarPrintingBackend() __attribute__((weak));

const LoadedModule<PrintingBackend>& printingModule() {
    static const LoadedModule<PrintingBackend> module = [] {
        if (dunmarPrintingBackend)
            return LoadedModule<PrintingBackend>{dunmarPrintingBackend(), std::nullopt};
        return loadProgramModule<PrintingBackend>(kPrintingModuleFile, "dunmarPrintingBackend");
    }();
    return module;
}
