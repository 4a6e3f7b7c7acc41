#pragma once

#include <QString>

// A size in bytes as the interface says it: "880 KB" up to a megabyte, "50.0 MB" above, in the
// units of the current language.
QString sizeText(qint64 bytes);
