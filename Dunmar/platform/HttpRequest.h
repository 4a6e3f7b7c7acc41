#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <functional>
#include <utility>

// Certificate authorities a connection trusts besides the system's, as PEM: a test's own authority.
struct TlsTrust {
    QList<QByteArray> extraCaCertificatesPem;
    bool isEmpty() const { return extraCaCertificatesPem.isEmpty(); }
};

// Whether a header can go as it is: the name a token of visible characters other than separators,
// the value without a control character (a tab aside).
bool isPlainHeader(const QByteArray& name, const QByteArray& value);

// A request as the program describes it, without naming the network library: that library (and
// the Kerberos, proxy and TLS libraries it brings) is loaded only when the first request goes out.
struct HttpRequest {
    enum class Redirects {
        safe,    // followed when they keep the scheme as safe as it was (https never to http)
        manual,  // not followed: the answer carries the target in `FetchResult::redirectTarget`
        checked, // followed only where `allowRedirect` agrees; a refused one ends the transfer
    };

    explicit HttpRequest(QUrl target = {}) : url(std::move(target)) {}

    QUrl url;
    QByteArray verb = QByteArrayLiteral("GET");
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    int transferTimeoutMs = 0; // no byte either way for this long ends the transfer; 0: no limit
    Redirects redirects = Redirects::safe;
    std::function<bool(const QUrl&)> allowRedirect;
    TlsTrust tls;

    // Every request goes through fetchData, which sends none whose headers are not plain
    // (isPlainHeader): a value from outside with a line end in it never adds a header of its own.
    void setHeader(const QByteArray& name, const QByteArray& value) { headers.push_back({name, value}); }
};
