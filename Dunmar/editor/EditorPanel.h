#pragma once

#include "theme/UiColors.h"

#include <QWidget>

class QLabel;

// The rounded sheet in the middle of the editor's overlays (the file warnings, the loading
// progress, the print choices), and the centred labels on it, in the theme's colours.
class EditorPanel : public QWidget {
public:
    explicit EditorPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

QLabel* makePanelLabel(const QString& text, const QFont& font, const theme::Ink& ink, QWidget* parent);
