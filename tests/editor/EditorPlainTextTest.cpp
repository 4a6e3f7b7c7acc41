// The editor's overlays name the file and give the system's reason: the hostile texts through the
// warning and the loading panel draw exactly as their visible-escapes forms (the file name on one
// line, the reason with its line breaks).
#include "chrome/ChromeTestSupport.h"
#include "editor/EditorAlertOverlay.h"
#include "support/HostileText.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

using plaintext::visibleEscapes;

namespace {

QImage drawn(EditorAlertOverlay* overlay) {
    chrometest::finishAnimations(overlay);
    return overlay->panel()->grab().toImage();
}

} // namespace

TEST(EditorPlainText, TheWarningAndTheLoadingPanelDrawNamesAndReasonsAsText) {
    QWidget host;
    host.resize(700, 500);
    host.show();
    for (const auto& [name, raw] : testsupport::hostileTexts()) {
        SCOPED_TRACE(name);
        std::unique_ptr<EditorAlertOverlay> hostile(EditorAlertOverlay::warning(raw, raw, {}, &host));
        std::unique_ptr<EditorAlertOverlay> escaped(EditorAlertOverlay::warning(
            visibleEscapes(raw), visibleEscapes(raw, plaintext::Lines::kept), {}, &host));
        EXPECT_EQ(drawn(hostile.get()), drawn(escaped.get())) << "warning";
        for (const QLabel* label : hostile->panel()->findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText);

        hostile.reset(EditorAlertOverlay::loading(raw, 4096, {}, &host));
        escaped.reset(EditorAlertOverlay::loading(visibleEscapes(raw), 4096, {}, &host));
        EXPECT_EQ(drawn(hostile.get()), drawn(escaped.get())) << "loading";
        const QList<QLabel*> labels = hostile->panel()->findChildren<QLabel*>();
        ASSERT_FALSE(labels.isEmpty());
        testsupport::expectPlainLabel(labels.first(), raw);
    }
}
