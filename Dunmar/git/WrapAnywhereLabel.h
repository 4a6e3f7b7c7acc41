#pragma once

#include <QLabel>
#include <QTextDocument>

// A label for text from outside that may run over many lines and hold words longer than a line (a
// path, a hash, a URL): it wraps at word boundaries where it can and anywhere else where it must,
// so that no character is cut off at the right, and it is exactly as tall as its text at its
// width. Its text is plain, shown as `text()` holds it.
class WrapAnywhereLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapAnywhereLabel(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The text laid out at `width`, made again when the text, font or width changed.
    QTextDocument& laidOut(int width) const;

    mutable QTextDocument document_;
    mutable QString laidText_;
    mutable QFont laidFont_;
};
