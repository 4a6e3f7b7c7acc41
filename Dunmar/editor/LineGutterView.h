#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class EditorTextView;

// The column of line numbers beside an editor's text: one number per line of the text (wrapped
// continuations get none), right-aligned 8 px from its edge. Numbers come from block numbers,
// so a paint costs only the lines on screen. The column is 44 px wide, and wider when the text
// has so many lines that its last number would not fit: a number cut at the left reads as
// another number.
class LineGutterView : public QWidget {
    Q_OBJECT
public:
    explicit LineGutterView(QWidget* parent = nullptr);

    void setTextView(EditorTextView* textView);
    EditorTextView* textView() const { return textView_; }

    QColor bgColor() const { return bgColor_; }
    QColor numColor() const { return numColor_; }
    // The colours depend only on whether the theme is dark.
    void applyColors(bool isDark);

    // The numbers on show and where each stands (top of its line, in the gutter's coordinates).
    struct Label {
        int number = 0;
        int y = 0;
    };
    QList<Label> visibleLabels() const;

    static constexpr int kMinimumWidth = 44;
    // The width the column needs for the text it numbers now.
    int wantedWidth() const { return wantedWidth_; }

signals:
    void wantedWidthChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateWantedWidth();

    QPointer<EditorTextView> textView_;
    QColor bgColor_ = QColor::fromRgbF(0.06f, 0.06f, 0.06f);
    QColor numColor_ = QColor::fromRgbF(0.55f, 0.55f, 0.55f);
    int wantedWidth_ = kMinimumWidth;
};
