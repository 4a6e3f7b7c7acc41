#pragma once

// A stand-in for the application controller as the palette sees it: a real window with a content
// view, a private settings store, and a record of every command the palette asks for.

#include "palette/CommandPaletteView.h"
#include "palette/PaletteHost.h"
#include "palette/PaletteSubsystem.h"
#include "platform/Defaults.h"
#include "support/CommandPaletteViewTestAccess.h"
#include "support/FakePaletteHost.h"

#include <QColor>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using FakePaletteHost = testsupport::FakePaletteHost;

// A palette subsystem on a shown window with a private store.
class PaletteTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.json")));
        auto owned = std::make_unique<FakePaletteHost>(*defaults);
        host = owned.get();
        subsystem = std::make_unique<PaletteSubsystem>(std::move(owned));
        host->window.show();
    }
    void TearDown() override { subsystem.reset(); }

    // Opens the palette and returns it.
    CommandPaletteView* open() {
        subsystem->toggleCommandPalette();
        CommandPaletteView* palette = subsystem->commandPalette();
        EXPECT_NE(palette, nullptr);
        return palette;
    }
    void type(const QString& text) { QTest::keyClicks(internals(*subsystem->commandPalette()).searchField(), text); }
    void press(Qt::Key key) { QTest::keyClick(internals(*subsystem->commandPalette()).searchField(), key); }
    // Waits until the palette's closing fade has ended.
    bool waitClosed() {
        return QTest::qWaitFor([&] { return subsystem->commandPalette() == nullptr; }, 5000);
    }
    QStringList filteredTitles() const {
        QStringList titles;
        for (const PaletteCommand& c : internals(*subsystem->commandPalette()).filtered()) titles << c.title;
        return titles;
    }

    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    FakePaletteHost* host = nullptr;
    std::unique_ptr<PaletteSubsystem> subsystem;
};
