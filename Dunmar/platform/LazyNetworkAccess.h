#pragma once

#include <QNetworkAccessManager>
#include <QPointer>

// A network access manager made at the first request that needs it, owned by `owner`. Many runs
// send no request at all (no install to update, no usage badge, no code host), and a manager made
// at the start pulls much of the network library into memory for nothing.
class LazyNetworkAccess {
public:
    explicit LazyNetworkAccess(QObject* owner) : owner_(owner) {}

    QNetworkAccessManager& operator*() {
        if (!manager_) manager_ = new QNetworkAccessManager(owner_);
        return *manager_;
    }
    QNetworkAccessManager* operator->() { return &**this; }

private:
    QObject* owner_;
    QPointer<QNetworkAccessManager> manager_;
};
