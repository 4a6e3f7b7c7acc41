#pragma once

#include <QString>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

// A text of the interface that is read in the current language each time it is shown, so that a
// view holding one relabels itself by reading it again when the language changes. Made from a
// Loc accessor (`Loc::cancel`) or a closure (`[n] { return Loc::editorLoadingFile(n); }`); made
// from a plain string it is a text that reads the same in every language, such as a file's name.
class LocText {
public:
    LocText() = default;
    LocText(QString fixed) : fixed_(std::move(fixed)) {}
    LocText(const char* fixed) : fixed_(QString::fromUtf8(fixed)) {}
    template <typename Make, typename = std::enable_if_t<std::is_invocable_v<const Make&>>>
    LocText(Make make) : make_([make = std::move(make)] { return toQString(make()); }) {}

    QString operator()() const { return make_ ? make_() : fixed_; }
    bool isEmpty() const { return !make_ && fixed_.isEmpty(); }

private:
    static QString toQString(const std::string& text) { return QString::fromStdString(text); }
    static QString toQString(const QString& text) { return text; }

    QString fixed_;
    std::function<QString()> make_;
};
