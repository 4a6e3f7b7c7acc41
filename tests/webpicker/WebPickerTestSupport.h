#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace testsupport {

// How long a test waits for the browser's answer: on a machine busy with other browsers a large
// one takes a while, and nothing waits longer than it must.
constexpr int kBrowserAnswerMs = 60000;

// Runs an operation that answers through a callback and waits for the answer; a failure and the
// empty value when none comes. An answer that comes after the wait has given up lands in a place
// of its own, not in the frame of a test that has moved on.
template <class T>
T await(const std::function<void(std::function<void(T)>)>& operation, int timeoutMs = kBrowserAnswerMs) {
    const auto answer = std::make_shared<std::optional<T>>();
    operation([answer](T value) { *answer = std::move(value); });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, timeoutMs)) {
        ADD_FAILURE() << "no answer";
        return T{};
    }
    return std::move(**answer);
}

// A DevTools HTTP request of the test's own, past the client under test; the body, or none.
inline std::optional<QByteArray> devtoolsRequest(int port, const QByteArray& verb, const QString& path) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    QNetworkReply* reply = manager.sendCustomRequest(request, verb);
    (void)QTest::qWaitFor([&] { return reply->isFinished(); }, kBrowserAnswerMs);
    std::optional<QByteArray> body;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError) body = reply->readAll();
    delete reply;
    return body;
}

} // namespace testsupport
