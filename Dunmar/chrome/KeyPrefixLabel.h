#pragma once

#include "chrome/TextRuns.h"

#include <QWidget>

// The modifiers a row of the footer's key caps share ("Ctrl+Shift+"), written once before them so
// that each cap names only its own key. Not a control: presses go to the bar beneath.
class KeyPrefixLabel : public QWidget {
    Q_OBJECT
public:
    KeyPrefixLabel(const QString& text, const theme::Ink& ink, QWidget* parent = nullptr);

    QString text() const { return run_.text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextRun run_;
};
