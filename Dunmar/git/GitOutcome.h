#pragma once

#include "localisation/LocText.h"

#include <QString>

// What an action reports on the panel's feedback line.
struct GitOutcome {
    LocText text;
    bool success = false;
};
