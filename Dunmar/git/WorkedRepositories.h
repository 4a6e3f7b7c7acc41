#pragma once

#include <QString>

// The repositories the user has worked with through a git panel in this run of the program (a
// Save, an Upload, an Update or a new repository published there). Only these are fetched in the
// background: a folder the user merely entered (one unpacked from an archive, say) never makes the
// program connect to the host its configuration names. A repository is known by the identity on
// disk of its folder of references (device and inode): another repository unpacked in its place
// later is a stranger again, and a second path to the same one is not.
namespace workedrepos {

void remember(const QString& commonDir);
bool contains(const QString& commonDir);

} // namespace workedrepos
