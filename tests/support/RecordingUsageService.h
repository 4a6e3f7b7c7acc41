#pragma once

// A usage service that only records the polling asked of it, in place of the monitor (which would
// read a token and ask the usage endpoint).

#include "aiusage/UsageService.h"

namespace testsupport {

class RecordingUsageService final : public UsageService {
public:
    struct Polling {
        bool running = false;
        double intervalSeconds = 0;
    };
    const Polling& polling() const { return polling_; }
    int popoverToggles = 0;

    bool hasToken() const override { return false; }
    void startPolling(double intervalSeconds) override {
        polling_.running = true;
        polling_.intervalSeconds = intervalSeconds;
    }
    void stopPolling() override { polling_.running = false; }
    void updateInterval(double intervalSeconds) override {
        if (polling_.running) polling_.intervalSeconds = intervalSeconds;
    }
    void togglePopover() override { ++popoverToggles; }

private:
    Polling polling_;
};

} // namespace testsupport
