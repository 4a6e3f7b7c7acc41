/*
 * Turns the platform layer's fault records into interface text in the current language.
 * fetchErrorText first checks whether the answer was cut off at one of its limits and words that
 * cut. It then words the program's own error codes, and otherwise passes the network library's
 * text through unchanged. A module fault carried inside an error is worded by moduleFaultText.
 * Each call reads Loc afresh, so the wording follows the language in force at the moment of the
 * call.
 */
#include "localisation/PlatformTexts.h"

#include "localisation/Loc.h"
#include "platform/BoundedBuffer.h"
#include "platform/FetchData.h"
#include "platform/ProgramModule.h"

namespace {

// Seconds as the messages give them: "0.3", "120".
std::string seconds(qint64 ms) {
    // QString::number drops trailing zeros, so 300 ms reads "0.3" and 120000 ms reads "120".
    return QString::number(double(ms) / 1000.0).toStdString();
}

// The limit means bytes for an oversized answer and milliseconds for the two time cuts.
// FetchCut::none gives an empty text, but fetchErrorText calls this only when cutOff() holds.
std::string cutText(const FetchError& error) {
    switch (error.cut) {
    case FetchCut::tooLarge:
        return Loc::netAnswerTooLarge(byteCountText(error.limit).toStdString());
    case FetchCut::tooSlow:
        return Loc::netAnswerTooSlow(seconds(error.limit));
    case FetchCut::stalled:
        return Loc::netStalled(seconds(error.limit));
    case FetchCut::redirectRefused:
        return Loc::netRedirectRefused(error.refusedTarget.toStdString());
    case FetchCut::none:
        break;
    }
    return {};
}

} // namespace

std::string moduleFaultText(const ModuleFault& fault) {
    switch (fault.kind) {
    case ModuleFault::Kind::noFolder:
        return Loc::moduleNoFolder(fault.fileName);
    case ModuleFault::Kind::missing:
        return Loc::moduleMissing(fault.fileName);
    case ModuleFault::Kind::refused:
        return Loc::moduleRefused(fault.fileName);
    case ModuleFault::Kind::openFolder:
        return Loc::moduleFolderOpen(fault.fileName, fault.detail);
    case ModuleFault::Kind::unloadable:
        return Loc::moduleLoadFailed(fault.fileName, fault.detail);
    }
    // A kind outside the listed ones is worded as a missing module.
    return Loc::moduleMissing(fault.fileName);
}

QString fetchErrorText(const FetchError& error) {
    if (error.cutOff()) return QString::fromStdString(cutText(error));
    switch (error.code) {
    case fetcherror::kHeaderRefused:
        return QString::fromStdString(Loc::netHeaderRefused());
    case fetcherror::kModuleUnavailable:
        return QString::fromStdString(
            Loc::netUnavailable(error.moduleFault ? moduleFaultText(*error.moduleFault) : std::string()));
    default:
        return error.networkText;
    }
}
