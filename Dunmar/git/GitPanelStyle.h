#pragma once

#include "chrome/ChromeStyle.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The git panel's inks and the few ways its labels, buttons and cards are made. Every colour is a
// role of the theme, so that the panel follows a change of theme like the rest of the window.
namespace gitstyle {

inline const theme::Ink kPanelBackground = UiRole::panel;
inline const theme::Ink kHeaderCardBackground = UiRole::raised;
inline const theme::Ink kCardBackground = UiRole::raised;
inline const theme::Ink kGreen = UiRole::green;
inline const theme::Ink kBlue = UiRole::blue;
inline const theme::Ink kAmber = UiRole::orange;
inline const theme::Ink kGithubCardBackground = theme::Ink(UiRole::blue, 0.08);
inline const theme::Ink kText = UiRole::text;
inline const theme::Ink kSecondary = UiRole::secondaryText;
inline const theme::Ink kIcon = UiRole::icon;
inline const theme::Ink kHeading = UiRole::secondaryText;
inline const theme::Ink kStatusChanges = UiRole::orange;
inline const theme::Ink kStatusAllSaved = UiRole::green;
inline const theme::Ink kStatusNoTracking = UiRole::secondaryText;
inline const theme::Ink kFeedbackSuccess = UiRole::green;
inline const theme::Ink kFeedbackFailure = UiRole::red;
inline const theme::Ink kUndoConfirm = UiRole::red;

QFont systemFont(double points, QFont::Weight weight = QFont::Normal);
QFont monoFont(double points, QFont::Weight weight = QFont::Normal);

// A plain label: no frame, no background, the given font and ink.
QLabel* label(double points, QFont::Weight weight, const theme::Ink& ink, QWidget* parent = nullptr,
              bool mono = false);
// A label that wraps its words over as many lines as it needs (a word longer than a line anywhere).
QLabel* wrappingLabel(double points, QFont::Weight weight, const theme::Ink& ink, QWidget* parent = nullptr);
void setLabelColor(QLabel* label, const theme::Ink& ink);

// A filled, rounded button: text in `tint`, background `tint` at `backgroundAlpha`.
QPushButton* tintedButton(const QString& title, double points, QFont::Weight weight, const theme::Ink& tint,
                          double backgroundAlpha, QWidget* parent = nullptr);
// A button with no frame and no background; `padding` pixels left and right of its title.
QPushButton* borderlessButton(const QString& title, double points, QFont::Weight weight,
                              const theme::Ink& tint, QWidget* parent = nullptr, int padding = 2);
void setButtonTint(QPushButton* button, const theme::Ink& tint);

// The small caps headings of the cards ("CHANGED FILES"): 9.5 pt semibold, spaced out.
void setHeading(QLabel* label, const QString& text);

} // namespace gitstyle

// A card of the panel: a rounded rectangle of one ink behind its contents.
class GitCard : public QWidget {
public:
    GitCard(const theme::Ink& background, QWidget* parent = nullptr, double radius = 10);
    QColor background() const { return background_.color(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    theme::Ink background_;
    double radius_;
};
