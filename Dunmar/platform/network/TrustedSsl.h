#pragma once

#include "platform/HttpRequest.h"

#include <QSslConfiguration>

// The system's TLS settings with the extra authorities of `trust` added.
QSslConfiguration sslConfigurationTrusting(const TlsTrust& trust);
