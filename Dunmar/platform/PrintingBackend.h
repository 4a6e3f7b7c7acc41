#pragma once

#include "platform/ProgramModule.h"

#include <memory>

class QPagedPaintDevice;
class QWidget;

// The line between the program and its printing module (libdunmar-printing.so), which brings Qt's
// print support and the system's printing libraries: only a print needs them.
class PrintingBackend {
public:
    // A printer chosen in the system's print dialog over `parent`, printing at high resolution;
    // none when the user cancels.
    virtual std::unique_ptr<QPagedPaintDevice> choosePrinter(QWidget* parent) = 0;

protected:
    ~PrintingBackend() = default;
};

// The module, loaded on the first call, or why it cannot be had (said once on stderr too).
const LoadedModule<PrintingBackend>& printingModule();

// The module's one entry point, by this name.
extern "C" PrintingBackend* dunmarPrintingBackend();
