#pragma once

#include "localisation/LocText.h"

#include <QWidget>

// A small panel at the foot of a pane while a paste into it takes its time: that the clipboard's
// text is coming, how much has come, and that Escape stops it. It takes no clicks and no keys (the
// paste holds the keys typed meanwhile); it follows the pane's size.
class PasteProgressPanel : public QWidget {
public:
    explicit PasteProgressPanel(QWidget* pane);

    // The bytes received and the size announced (0: none); nothing received yet from an owner that
    // has not begun to answer reads as waiting for it.
    void setProgress(qint64 received, qint64 expected, bool answering);
    // The line under the title, as shown now.
    QString detail() const { return detail_(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    LocText detail_;
};
