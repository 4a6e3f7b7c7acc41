#pragma once

#include <QFont>

namespace chrome {

// `font`, shared with a copy that lives as long as the program, so that the faces it is drawn in
// stay loaded while no view holds the font.
//
// Views make their fonts anew at each paint and size request. Once all faces loaded come to more
// than Qt's font cache keeps at rest (opening the git panel or the picker does it), the cache
// trims the faces no font holds, a few every 10 s, and a face drawn again after a trim is loaded
// again and starts the trimming over: a window that only shows a blinking cursor, or none at all,
// woke up for it for a minute and more. Faces held here are never trimmed, so there is far less
// to trim and the cache settles soon after the panel's first look.
QFont keptFont(const QFont& font);

} // namespace chrome
