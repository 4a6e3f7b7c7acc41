#include "platform/PrintingBackend.h"

#include "platform/ProgramModule.h"

// Defined when the module's code is linked in (the tests); the program itself opens the module.
extern "C" PrintingBackend* dunmarPrintingBackend() __attribute__((weak));

PrintingBackend* printingBackend() {
    static PrintingBackend* const backend = [] {
        if (dunmarPrintingBackend) return dunmarPrintingBackend();
        using Entry = PrintingBackend* (*)();
        const auto entry =
            reinterpret_cast<Entry>(openProgramModule("libdunmar-printing.so", "dunmarPrintingBackend"));
        return entry ? entry() : nullptr;
    }();
    return backend;
}
