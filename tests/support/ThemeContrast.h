#pragma once

// Renders views in each colour theme and measures what they draw: every ink a view declares
// (theme/ContrastLedger.h) and every text a label, button or field carries in its palette, against
// the surfaces beneath it, laid over the theme's window. Nothing is read from pixels: the colours
// are the ones the views take from the theme.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QWidget;

namespace themetest {

// The four choices of the colour-theme setting. "system" follows a desktop that is light here (the
// dark and OLED cases cover the dark side).
struct ThemeCase {
    const char* name;
    qint64 setting;
    bool desktopLight;
};
inline constexpr ThemeCase kThemeCases[] = {
    {"dark", 0, false}, {"light", 1, false}, {"oled", 2, false}, {"system", 3, true}};

// Makes the theme active for the interface and the terminal colours, as the setting would, and
// runs the restyling it causes.
void activate(const ThemeCase& theme);
// Back to the dark theme, with no desktop query.
void reset();

struct Finding {
    QString where; // the widget's path of class and object names, and its text
    QString ink;
    double ratio;
    double need;
};

// Every ink of `root` and its visible descendants that falls short, measured on the active theme.
// The root stands on the theme's window, or, with `ownPalette`, on its palette's window colour (a
// dialog, menu or tooltip of Qt's own).
QList<Finding> lowContrast(QWidget* root, bool ownPalette = false);
// How many inks were measured in the last call: a walk that measured nothing proves nothing.
int lastMeasuredCount();
QString describe(const QList<Finding>& findings);

// Saves `root` as artifacts/<name>-<theme>.png.
bool saveShot(QWidget* root, const QString& name, const ThemeCase& theme);

// A stand-in for the program's window: it paints the theme's window material, as the window's
// backdrop does, and says so. Shown at the given size.
std::unique_ptr<QWidget> makeHost(int width, int height);

// Builds a panel as the user sees it: shown, laid out, its animations run to their end.
using PanelBuilder = std::function<std::unique_ptr<QWidget>()>;

// The whole check of one panel, with GoogleTest expectations: built once in the dark theme, the
// panel is switched through every theme; in each, every ink measured reaches its contrast, and
// (unless only the contrast is asked for, for a panel whose layout varies from build to build) the
// switched panel looks exactly like one built afresh in that theme: nothing of the theme before
// stays on it.
enum class Check { contrastAndLook, contrastOnly };
void expectReadableInEveryTheme(const QString& name, const PanelBuilder& build,
                                Check check = Check::contrastAndLook);
// The contrast of a panel that is costly to build (it talks to a browser): the one panel given is
// switched through every theme and measured in each.
void expectReadableInEveryTheme(const QString& name, QWidget* live);

// Saves the panel built in each theme as artifacts/<name>-<theme>.png.
void saveEveryTheme(const QString& name, const PanelBuilder& build);

} // namespace themetest
