/*
 * Builds TLS settings from the system defaults plus each PEM certificate in the trust's extra
 * list.
 */
#include "platform/network/TrustedSsl.h"

#include <QSslCertificate>

QSslConfiguration sslConfigurationTrusting(const TlsTrust& trust) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    for (const QByteArray& pem : trust.extraCaCertificatesPem)
        ssl.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
    return ssl;
}
