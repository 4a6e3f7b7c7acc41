// The printing module: Qt's printer and the system's print dialog behind the program's plain
// interface. The program opens it the first time something is printed.
#include "platform/PrintingBackend.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

class QtPrintingBackend final : public PrintingBackend {
public:
    std::unique_ptr<QPagedPaintDevice> choosePrinter(QWidget* parent) override {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer.get(), parent);
        if (dialog.exec() != QDialog::Accepted) return nullptr;
        return printer;
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) PrintingBackend* dunmarPrintingBackend() {
    static QtPrintingBackend backend;
    return &backend;
}
