#include "editor/FindReplaceBar.h"

#include "chrome/ChromeStyle.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "theme/WidgetInks.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>

FindReplaceBar::FindReplaceBar(QWidget* parent) : QWidget(parent) {
    findField_ = makeField();
    replaceField_ = makeField();
    matchLabel_ = new QLabel(this);
    matchLabel_->setFont(chrome::systemFont(11));
    matchLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    theme::setTextInk(matchLabel_, UiRole::secondaryText);
    // The bar is drawn in the application palette's window colour, the theme's sheet.
    theme::declareSurface(this, UiRole::sheet);
    prevBtn_ = makeMiniBtn(QStringLiteral("↑"), &FindReplaceBar::prevTapped);
    nextBtn_ = makeMiniBtn(QStringLiteral("↓"), &FindReplaceBar::nextTapped);
    replaceBtn_ = makeMiniBtn(QString(), &FindReplaceBar::replaceTapped);
    replaceAllBtn_ = makeMiniBtn(QString(), &FindReplaceBar::replaceAllTapped);
    closeBtn_ = makeMiniBtn(QStringLiteral("✕"), &FindReplaceBar::closeTapped);
    closeBtn_->setFlat(true);
    keepRelabelled(this, [this] {
        // The fields are named for a screen reader as their placeholders name them on the screen:
        // a placeholder is gone once the field holds text.
        findField_->setPlaceholderText(qs(Loc::editorFind()));
        findField_->setAccessibleName(qs(Loc::editorFind()));
        replaceField_->setPlaceholderText(qs(Loc::editorReplace()));
        replaceField_->setAccessibleName(qs(Loc::editorReplace()));
        replaceBtn_->setText(qs(Loc::editorReplace()));
        replaceAllBtn_->setText(qs(Loc::editorReplaceAll()));
        // The arrows and the cross say nothing read aloud: a screen reader hears what they do.
        prevBtn_->setAccessibleName(qs(Loc::findPreviousMatch()));
        nextBtn_->setAccessibleName(qs(Loc::findNextMatch()));
        closeBtn_->setAccessibleName(qs(Loc::closeFind()));
        // The buttons take the width their labels ask for in the new language.
        layOut();
        // "No matches" on show is said again in the new language.
        if (total_ == 0 && !matchLabel_->text().isEmpty()) setMatchInfo(0, 0);
    });

    // Search as you type; Return searches on; changes of the replacement do nothing.
    connect(findField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (onSearch) onSearch(text, true);
    });
    connect(findField_, &QLineEdit::returnPressed, this, &FindReplaceBar::nextTapped);
    findField_->installEventFilter(this);
    replaceField_->installEventFilter(this);
    setAutoFillBackground(false);
}

QLineEdit* FindReplaceBar::makeField() {
    auto* field = new QLineEdit(this);
    field->setFont(chrome::monoFont(12));
    return field;
}

QPushButton* FindReplaceBar::makeMiniBtn(const QString& title, void (FindReplaceBar::*action)()) {
    auto* button = new QPushButton(title, this);
    button->setFont(chrome::systemFont(11));
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

void FindReplaceBar::setMatchInfo(int current, int total) {
    total_ = total;
    if (total == 0) {
        matchLabel_->setText(qs(Loc::noMatches()));
        theme::setTextInk(matchLabel_, UiRole::red);
    } else {
        matchLabel_->setText(QStringLiteral("%1/%2").arg(current).arg(total));
        theme::setTextInk(matchLabel_, UiRole::secondaryText);
    }
}

void FindReplaceBar::nextTapped() {
    if (onSearch) onSearch(findField_->text(), true);
}

void FindReplaceBar::prevTapped() {
    if (onSearch) onSearch(findField_->text(), false);
}

void FindReplaceBar::replaceTapped() {
    if (onReplace) onReplace(replaceField_->text());
}

void FindReplaceBar::replaceAllTapped() {
    if (onReplaceAll) onReplaceAll(findField_->text(), replaceField_->text());
}

void FindReplaceBar::closeTapped() {
    if (onClose) onClose();
}

bool FindReplaceBar::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == findField_ || watched == replaceField_) &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            if (event->type() == QEvent::KeyPress) closeTapped();
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindReplaceBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

int FindReplaceBar::fittingWidth(const QPushButton* button, int least) {
    // What the style keeps round a label inside the button, measured on the button as it is drawn.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    option.rect = QRect(0, 0, 1000, 24);
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int frame = option.rect.width() - contents.width();
    const int label =
        static_cast<int>(std::ceil(QFontMetricsF(button->font()).horizontalAdvance(button->text())));
    return std::max(least, label + frame + kLabelRoom);
}

void FindReplaceBar::layOut() {
    const int w = width();
    // The second row's buttons as wide as their labels in the interface's language ("Ersetzen"),
    // never narrower than 58 and 36. The column right of the fields is 196 wide for the arrows,
    // the count and the close button; labels that need more widen it, and the fields give way.
    const int replaceW = fittingWidth(replaceBtn_, 58);
    const int allW = fittingWidth(replaceAllBtn_, 36);
    const int column = std::max(196, replaceW + 4 + allW + 4);
    const int fw = std::max(w - 14 - column, 100);
    const int x0 = 8 + fw + 6;
    findField_->setGeometry(8, 4, fw, 24);
    replaceField_->setGeometry(8, 33, fw, 24);
    prevBtn_->setGeometry(x0, 4, 28, 24);
    nextBtn_->setGeometry(x0 + 30, 4, 28, 24);
    matchLabel_->setGeometry(x0 + 60, 4, 84, 24);
    closeBtn_->setGeometry(w - 28, 4, 24, 24);
    replaceBtn_->setGeometry(x0, 33, replaceW, 24);
    replaceAllBtn_->setGeometry(x0 + replaceW + 4, 33, allW, 24);
}

void FindReplaceBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor background = palette().color(QPalette::Window);
    background.setAlphaF(0.95f);
    painter.fillRect(rect(), background);
    painter.fillRect(QRect(0, 0, width(), 1), palette().color(QPalette::Mid));
}
