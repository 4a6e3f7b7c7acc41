/*
 * Reports required closures that are unset. expectAllSet checks every registered wire after the
 * wiring, and calledUnset fires when an unset one is invoked. Both stop a debug build with qFatal
 * and only log otherwise.
 */
#include "platform/RequiredWire.h"

#include <QtGlobal>

std::vector<std::string> RequiredWires::unset() const {
    std::vector<std::string> names;
    for (const RequiredWire* wire : wires_)
        if (!wire->isSet()) names.emplace_back(wire->name());
    return names;
}

void RequiredWires::expectAllSet(const char* owner) const {
    for (const std::string& name : unset()) {
#ifdef QT_NO_DEBUG
        qCritical("%s: the required wire %s is not set", owner, name.c_str());
#else
        qFatal("%s: the required wire %s is not set", owner, name.c_str());
#endif
    }
}

void RequiredWire::calledUnset() const {
#ifdef QT_NO_DEBUG
    qCritical("the required wire %s was called unset", name_);
#else
    qFatal("the required wire %s was called unset", name_);
#endif
}
