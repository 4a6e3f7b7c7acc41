/*
 * Stands in for the rest of the program as the settings panel and the reset see it. Every command
 * appends its own name to `calls`, so a test can check the order. Commands that take an argument
 * also keep it in their own list: `previews`, `streamingCodes` or `messages`. Queries answer from
 * plain fields a test sets.
 */
#pragma once

// The rest of the program as the settings panel and the reset to defaults see it: plain answers
// a test sets, and the calls in order.

#include "settings/SettingsHost.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace testsupport {

class FakeSettingsHost : public SettingsHost {
public:
    QStringList calls;
    QList<int> previews;
    QStringList streamingCodes;
    QStringList messages;
    // What hasAIUsageToken answers; false until a test sets it.
    bool token = false;

    void previewTheme(int index) override {
        previews << index;
        calls << QStringLiteral("previewTheme");
    }
    bool hasAIUsageToken() const override { return token; }
    void startRemoteStreaming(const QString& code) override {
        streamingCodes << code;
        calls << QStringLiteral("startRemoteStreaming");
    }
    void stopRemoteStreaming() override { calls << QStringLiteral("stopRemoteStreaming"); }
    QString remoteStreamingStatus() const override { return streamingStatus; }
    // Keeps only the latest callback, replacing any earlier one, and ignores the context object. A
    // test changes `streamingStatus` and calls `streamingWatcher` itself to play a status change.
    void watchRemoteStreaming(QObject*, std::function<void()> onChange) override {
        streamingWatcher = std::move(onChange);
    }
    QString streamingStatus = QStringLiteral("Off");
    std::function<void()> streamingWatcher;
    void ringBellForTest() override { calls << QStringLiteral("ringBellForTest"); }
    void reloadBellSound() override { calls << QStringLiteral("reloadBellSound"); }
    // The localized text is resolved at the moment of the call, so `messages` holds the wording
    // current then.
    void showSettingsMessage(const LocText& text) override {
        messages << text();
        calls << QStringLiteral("showSettingsMessage");
    }
    void deleteCodeHostingToken() override { calls << QStringLiteral("deleteCodeHostingToken"); }
    void resetPanes() override { calls << QStringLiteral("resetPanes"); }
    void resetWindow() override { calls << QStringLiteral("resetWindow"); }
    void finishReset() override { calls << QStringLiteral("finishReset"); }
};

} // namespace testsupport
