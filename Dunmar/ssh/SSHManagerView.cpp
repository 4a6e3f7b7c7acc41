/*
 * Builds the SSH panel: a header with add, move and close buttons, a form that slides open under
 * it, and a scrolling list with one row per stored record. Records are loaded from the defaults at
 * construction and written back after every save or delete, and each of these is followed by
 * rebuildList, which makes every row again. One form serves both new and edited profiles;
 * editingIndex_, editingId_ and editingText_ remember which record it was opened for, and
 * saveProfile finds that record again by id or by raw text. Refusals and reading notes share one
 * label, and the form grows to fit it.
 */
#include "ssh/SSHManagerView.h"

#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/FlippedClipView.h"
#include "chrome/SidebarContextMenu.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "ssh/SSHConnectionText.h"
#include "ssh/SSHFieldValidator.h"
#include "ssh/SSHPanelStyle.h"
#include "ssh/SSHProfileRowView.h"
#include "ssh/SSHProfileStore.h"
#include "theme/WidgetInks.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The open time goes with the springy curve in openForm, the close time with the plain one in
// cancelForm.
constexpr int kFormOpenMs = 220;
constexpr int kFormCloseMs = 150;

// A field of the form: the theme's field, its outline red while it flashes an error.
void styleField(QLineEdit* field, bool error) {
    theme::setFieldStyle(
        field, 3,
        error
            ? QStringLiteral("padding: 0px 3px; border-color: %1;").arg(theme::css(theme::color(UiRole::red)))
            : QStringLiteral("padding: 0px 3px;"));
}

QLineEdit* makeField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setFont(chrome::monoFont(9));
    field->setFixedHeight(18);
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    styleField(field, false);
    field->setValidator(new SSHFieldValidator(field));
    return field;
}

SSHFieldValidator* validatorOf(QLineEdit* field) {
    // Holds only for fields made by makeField, whose validator is the SSHFieldValidator set there.
    return static_cast<SSHFieldValidator*>(const_cast<QValidator*>(field->validator()));
}

// Text the program puts into a field, as it stands: a stored profile may hold anything.
void putText(QLineEdit* field, const QString& text) {
    // Goes through the validator's quiet path, so validate takes the text whole and onRefused is
    // not called.
    validatorOf(field)->setTextQuietly(text);
}

// The last piece of a text split at double blanks: "💾  Save" gives "Save".
QString lastPiece(const QString& text) {
    // A text with no double blank comes back whole, as does one made only of double blanks, since
    // empty pieces are skipped.
    const QStringList pieces = text.split(QStringLiteral("  "), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? text : pieces.last();
}

} // namespace

SSHManagerView::SSHManagerView(Defaults& defaults, QWidget* parent) : QWidget(parent), defaults_(defaults) {
    setAttribute(Qt::WA_StyledBackground, false);
    theme::declareSurface(this, UiRole::panel);
    // Records are loaded before setupUI, because setupUI ends in refreshSSHLanguage and so in
    // rebuildList, which makes the rows from records_.
    records_ = sshprofiles::load(defaults_);
    setupUI();
    // A language change re-runs refreshSSHLanguage, which renames every text and also rebuilds the
    // list.
    connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, this,
            &SSHManagerView::refreshSSHLanguage);
}

void SSHManagerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::color(UiRole::panel));
}

// A right click anywhere on the panel that no field of it answers itself.
void SSHManagerView::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted here, so the event goes no further up to the parent widget.
    event->accept();
    showSidebarContextMenu(this, event->globalPos(), sidebarMenuHost);
}

// Tab and Shift+Tab go round the form's three fields. Left to the window's chain they would move
// on to the terminal, and what the user typed next for the form would run in the shell.
bool SSHManagerView::focusNextPrevChild(bool next) {
    const QList<QLineEdit*> fields{nameField_, connField_, keyField_};
    // The wrap is taken over only while focus is in one of the three fields; anywhere else the
    // usual chain applies.
    const qsizetype at = fields.indexOf(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    if (at < 0) return QWidget::focusNextPrevChild(next);
    // Adding size − 1 steps back one without a negative remainder: going back from the name field
    // (0) gives (0 + 2) % 3 = 2, the key field.
    const qsizetype to = (at + (next ? 1 : fields.size() - 1)) % fields.size();
    fields[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void SSHManagerView::setupUI() {
    // The accent ink colours the title, the add button, the form's title and the save button
    // alike.
    const theme::Ink accent = sshstyle::accent();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header line: the title at the left, add, move and close at the right.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 8, 0);
    header->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("\u2317  SSH"), this);
    title->setFont(chrome::systemFont(11, QFont::DemiBold));
    theme::setTextInk(title, accent);
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    addBtn_ = sshstyle::flatButton(QStringLiteral("+"), chrome::systemFont(14, QFont::Light), accent, this);
    addBtn_->setFixedWidth(22);
    moveUpBtn_ = sshstyle::flatButton(QStringLiteral("\u25B2"), chrome::systemFont(9, QFont::Medium),
                                      UiRole::icon, this);
    moveUpBtn_->setFixedWidth(18);
    // Both move buttons stay hidden until setMoveButtonsEnabled is told that some direction is
    // allowed.
    moveUpBtn_->hide();
    moveDownBtn_ = sshstyle::flatButton(QStringLiteral("\u25BC"), chrome::systemFont(9, QFont::Medium),
                                        UiRole::icon, this);
    moveDownBtn_->setFixedWidth(18);
    moveDownBtn_->hide();
    auto* closeBtn =
        sshstyle::flatButton(QStringLiteral("\u2715"), chrome::systemFont(10), UiRole::icon, this);
    closeBtn->setFixedWidth(22);
    header->addWidget(addBtn_, 0, Qt::AlignVCenter);
    header->addSpacing(4);
    header->addWidget(moveUpBtn_, 0, Qt::AlignVCenter);
    header->addSpacing(2);
    header->addWidget(moveDownBtn_, 0, Qt::AlignVCenter);
    header->addSpacing(2);
    header->addWidget(closeBtn, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(10);

    auto* separator = new QWidget(this);
    separator->setFixedHeight(1);
    separator->setAutoFillBackground(true);
    theme::setPaletteInk(separator, QPalette::Window, UiRole::separator);
    column->addWidget(separator);

    // The form sits in a clipping wrapper whose height slides between 0 and the form's own.
    formWrap_ = new QWidget(this);
    // Height 0 keeps the form closed until openForm slides it open.
    formWrap_->setFixedHeight(0);
    formInner_ = new QWidget(formWrap_);
    formInner_->setObjectName(QStringLiteral("formInner"));
    formInner_->setAttribute(Qt::WA_StyledBackground, true);
    theme::setThemedStyleSheet(formInner_, [] {
        return QStringLiteral("#formInner { background: %1; border: 1px solid %2; }")
            .arg(theme::css(theme::color(UiRole::raised)), theme::css(theme::color(UiRole::separator)));
    });
    theme::declareSurface(formInner_, UiRole::raised);
    // The inner form keeps its full height while the wrapper's changes, so the fields keep their
    // layout during the slide.
    formInner_->setFixedHeight(kFormHeight);
    auto* form = new QVBoxLayout(formInner_);
    form->setContentsMargins(8, 8, 8, 0);
    form->setSpacing(0);
    formTitleLbl_ = new QLabel(formInner_);
    formTitleLbl_->setFont(chrome::systemFont(9, QFont::DemiBold));
    theme::setTextInk(formTitleLbl_, accent);
    formTitleLbl_->setContentsMargins(2, 0, 0, 0);
    formTitleLbl_->setText(sshstyle::text("sshNewConn"));
    form->addWidget(formTitleLbl_);
    nameField_ = makeField(formInner_);
    connField_ = makeField(formInner_);
    keyField_ = makeField(formInner_);
    form->addSpacing(5);
    form->addWidget(nameField_);
    form->addSpacing(4);
    form->addWidget(connField_);
    form->addSpacing(4);
    form->addWidget(keyField_);
    // Why the form did not save, or took no paste; the form grows for it.
    reasonLbl_ = new QLabel(formInner_);
    reasonLbl_->setObjectName(QStringLiteral("reason"));
    reasonLbl_->setFont(chrome::systemFont(8.5));
    reasonLbl_->setWordWrap(true);
    // Plain text, since a reading note quotes what the user typed and must not be taken for
    // markup.
    reasonLbl_->setTextFormat(Qt::PlainText);
    reasonLbl_->setContentsMargins(2, 0, 2, 0);
    theme::setTextInk(reasonLbl_, UiRole::red);
    reasonLbl_->hide();
    form->addSpacing(4);
    form->addWidget(reasonLbl_);
    form->addSpacing(3);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancelBtn = sshstyle::flatButton(sshstyle::text("cancel"), chrome::systemFont(9),
                                           UiRole::secondaryText, formInner_);
    cancelBtn->setObjectName(QStringLiteral("cancel"));
    cancelBtn->setMinimumWidth(44);
    cancelBtn->setFixedHeight(16);
    auto* saveBtn = sshstyle::flatButton(lastPiece(sshstyle::text("save")),
                                         chrome::systemFont(9, QFont::DemiBold), accent, formInner_);
    saveBtn->setObjectName(QStringLiteral("save"));
    saveBtn->setMinimumWidth(36);
    saveBtn->setFixedHeight(16);
    buttons->addWidget(cancelBtn);
    buttons->addWidget(saveBtn);
    form->addLayout(buttons);
    form->addStretch(1);
    // textChanged fires for program-set text too, so a stored profile put into the field is read
    // for a note as well.
    connect(connField_, &QLineEdit::textChanged, this, &SSHManagerView::showReadingNote);
    // A closed loop of three; focusNextPrevChild keeps Tab inside it even where this order would
    // not.
    QWidget::setTabOrder(nameField_, connField_);
    QWidget::setTabOrder(connField_, keyField_);
    QWidget::setTabOrder(keyField_, nameField_);
    column->addWidget(formWrap_);

    scrollView_ = new FlippedClipView(this);
    listStack_ = new QWidget;
    listLayout_ = new QVBoxLayout(listStack_);
    listLayout_->setContentsMargins(0, 6, 0, 6);
    listLayout_->setSpacing(1);
    scrollView_->setDocument(listStack_);
    column->addWidget(scrollView_, 1);

    // Needs every label, field and button made above, since it writes text into each of them and
    // builds the list for the first time.
    refreshSSHLanguage();
    // Kept above the list, so the sliding form covers the rows beneath it.
    formWrap_->raise();

    connect(addBtn_, &QPushButton::clicked, this, &SSHManagerView::toggleForm);
    connect(moveUpBtn_, &QPushButton::clicked, this, [this] {
        if (onMoveUp) onMoveUp();
    });
    connect(moveDownBtn_, &QPushButton::clicked, this, [this] {
        if (onMoveDown) onMoveDown();
    });
    connect(closeBtn, &QPushButton::clicked, this, [this] {
        if (onClose) onClose();
    });
    connect(saveBtn, &QPushButton::clicked, this, &SSHManagerView::saveProfile);
    connect(cancelBtn, &QPushButton::clicked, this, &SSHManagerView::cancelForm);
    // Return in any field saves, as the save button would. A reason goes once the user edits; how
    // the connection reads stays said.
    for (QLineEdit* field : {nameField_, connField_, keyField_}) {
        connect(field, &QLineEdit::returnPressed, this, &SSHManagerView::saveProfile);
        // textEdited fires only for the user's own edits, so a reason put up by the program stays
        // until the user types.
        connect(field, &QLineEdit::textEdited, this, [this] {
            showReason({});
            showReadingNote();
        });
        validatorOf(field)->onRefused = [this, field] {
            // Told after the edit is undone: the field keeps what it had.
            const QPointer<SSHManagerView> self(this);
            // The guarded pointer skips the flash and the reason when the panel is gone by the
            // time the delayed call runs.
            QTimer::singleShot(0, this, [self, field] {
                if (!self) return;
                self->flashFieldError(field);
                self->showReason(Loc::sshRefusedPaste);
            });
        };
    }
}

QString SSHManagerView::reasonText() const {
    // Empty while the label is hidden, even though it may still hold its last text.
    return reasonLbl_->isHidden() ? QString() : reasonLbl_->text();
}

int SSHManagerView::formHeight() const {
    if (reasonLbl_->isHidden()) return kFormHeight;
    // The form's fields stand 8 from either side of the panel.
    const int textWidth = std::max(40, width() - 16 - reasonLbl_->contentsMargins().left() -
                                           reasonLbl_->contentsMargins().right());
    // The text's height once wrapped at that width in the label's own font; the tall rectangle
    // leaves room for any number of lines.
    const int lines = QFontMetrics(reasonLbl_->font())
                          .boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, reasonLbl_->text())
                          .height();
    // The 4 is the spacing above the label; a 200-wide panel gives the text 200 − 16 − 2 − 2 =
    // 180, and the floor of 40 keeps a narrow panel measurable.
    return kFormHeight + lines + 4;
}

void SSHManagerView::showReadingNote() {
    const LocText note = readConnectionText(connField_->text()).note;
    if (!note.isEmpty()) {
        showReason(note);
        // Set after showReason, which always clears it, so later calls know this reason is only a
        // note.
        reasonIsNote_ = true;
    } else if (reasonIsNote_) {
        showReason({});
    }
}

void SSHManagerView::showReason(const LocText& reason) {
    reason_ = reason;
    // Whatever comes through here counts as a real reason; showReadingNote marks its notes
    // afterwards.
    reasonIsNote_ = false;
    const QString text = reason();
    // The same text already shown, or empty and already hidden, needs no new layout.
    if (text == reasonLbl_->text() && text.isEmpty() == reasonLbl_->isHidden()) return;
    reasonLbl_->setText(text);
    reasonLbl_->setVisible(!text.isEmpty());
    const int height = formHeight();
    // The inner form always takes the new height, so a later slide uses it.
    formInner_->setFixedHeight(height);
    // Closed, only the inner height changes; open, any slide stops and the form jumps straight to
    // the new height.
    if (!formVisible_) return;
    if (formAnimation_) formAnimation_->stop();
    formWrap_->setFixedHeight(height);
    formInner_->setGeometry(0, 0, formWrap_->width(), height);
}

void SSHManagerView::setMoveButtonsEnabled(bool up, bool down) {
    const bool any = up || down;
    // Either direction allowed shows both buttons, the disabled one faded to 0.35; neither allowed
    // hides both.
    for (auto [button, on] : {std::pair{moveUpBtn_, up}, std::pair{moveDownBtn_, down}}) {
        button->setVisible(any);
        button->setEnabled(on);
        chrome::setWidgetAlpha(button, on ? 1.0 : 0.35);
    }
}

bool SSHManagerView::isMoveUpEnabled() const {
    // False while hidden, even when the button is still enabled.
    return !moveUpBtn_->isHidden() && moveUpBtn_->isEnabled();
}

bool SSHManagerView::isMoveDownEnabled() const {
    return !moveDownBtn_->isHidden() && moveDownBtn_->isEnabled();
}

void SSHManagerView::rebuildList() {
    // Every item goes, the trailing stretch and the empty-list placeholder included, before the
    // rows are made again.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        // A row may be the one whose button is being handled: it goes once that is over.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // This frees only the layout item; its widget is left to the deleteLater above.
        delete item;
    }
    if (records_.isEmpty()) {
        auto* empty = new QWidget(listStack_);
        empty->setObjectName(QStringLiteral("emptyList"));
        empty->setFixedHeight(50);
        auto* layout = new QVBoxLayout(empty);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(sshstyle::text("sshNoSaved"), empty);
        label->setFont(chrome::monoFont(9));
        theme::setTextInk(label, UiRole::secondaryText);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        listLayout_->addWidget(empty);
    } else {
        // The callbacks hold a guarded pointer and the row's index, and check both before use.
        const QPointer<SSHManagerView> self(this);
        for (int i = 0; i < records_.size(); ++i) {
            const sshprofiles::StoredProfile& record = records_[i];
            auto* row = new SSHProfileRowView(sshprofiles::partialProfile(record), record.isReadable(), i,
                                              sshstyle::accent(), listStack_);
            row->onConnect = [self](int index) {
                if (!self || index < 0 || index >= self->records_.size()) return;
                // A record that could not be read, or a stored profile that could type commands or
                // options of its own, never connects.
                const std::optional<SSHProfile>& profile = self->records_[index].value;
                if (!profile || !profile->isValid()) return;
                if (self->onConnect) self->onConnect(*profile);
            };
            row->onEdit = [self](int index) {
                if (self) self->startEditing(index);
            };
            row->onDelete = [self](int index) {
                if (!self || index < 0 || index >= self->records_.size()) return;
                // Removed, saved and rebuilt at once: every later row's index shifts by one, so
                // all rows must be made again.
                self->records_.removeAt(index);
                self->saveProfiles();
                self->rebuildList();
            };
            listLayout_->addWidget(row);
        }
    }
    // The stretch keeps the rows at the top when they do not fill the view.
    listLayout_->addStretch(1);
    listStack_->adjustSize();
}

// Only profile rows count: the empty-list placeholder and the stretch are skipped, and rows taken
// out by rebuildList are no longer in the layout.
QList<SSHProfileRowView*> SSHManagerView::rows() const {
    QList<SSHProfileRowView*> result;
    for (int i = 0; i < listLayout_->count(); ++i)
        if (auto* row = qobject_cast<SSHProfileRowView*>(listLayout_->itemAt(i)->widget()))
            result.append(row);
    return result;
}

void SSHManagerView::toggleForm() {
    if (formVisible_) {
        cancelForm();
        return;
    }
    // No record is being edited, so saveProfile will append a new one.
    editingIndex_.reset();
    editingId_.clear();
    editingText_.clear();
    formTitleLbl_->setText(sshstyle::text("sshNewConn"));
    for (QLineEdit* field : {nameField_, connField_, keyField_}) putText(field, QString());
    showReason({});
    openForm();
}

void SSHManagerView::startEditing(int index) {
    if (index < 0 || index >= records_.size()) return;
    // A record that could not be read opens with what could be made out of it; saving it replaces
    // it with a whole profile, and keeps the members the panel does not know.
    const SSHProfile profile = sshprofiles::partialProfile(records_[index]);
    editingIndex_ = index;
    editingId_ = profile.id;
    // Empty for a readable record, which saveProfile then finds by id; for an unreadable one it
    // holds the raw stored text, found byte for byte.
    editingText_ = records_[index].isReadable() ? QByteArray() : records_[index].text;
    formTitleLbl_->setText(sshstyle::text("sshEditConn"));
    putText(nameField_, profile.label);
    putText(connField_, profile.connectionText());
    putText(keyField_, profile.keyFile);
    // A stored profile that cannot connect says why as soon as it is opened.
    if (const std::optional<SSHRefusal> problem = profile.problem()) {
        showReason([refusal = *problem] { return refusalText(refusal); });
    } else {
        showReason({});
        // With no problem to report, a connection text that reads two ways still gets its note.
        showReadingNote();
    }
    openForm();
}

void SSHManagerView::openForm() {
    // Already open: only the fields and title set by the caller change, with no new slide.
    if (formVisible_) return;
    formVisible_ = true;
    // The add button turns into a minus, and a click on it then closes the form through
    // toggleForm.
    addBtn_->setText(QStringLiteral("\u2212"));
    animateFormHeight(formHeight(), kFormOpenMs, true);
    nameField_->setFocus(Qt::OtherFocusReason);
}

void SSHManagerView::cancelForm() {
    formVisible_ = false;
    editingIndex_.reset();
    editingId_.clear();
    editingText_.clear();
    addBtn_->setText(QStringLiteral("+"));
    animateFormHeight(0, kFormCloseMs, false);
    // formVisible_ is already false, so showReason only resets the inner height and leaves the
    // closing slide running.
    showReason({});
    // Focus leaves the closed form's fields, so keys typed next do not land in one of them.
    if (QWidget* focused = focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
}

void SSHManagerView::animateFormHeight(int to, int ms, bool springy) {
    // A slide still running stops, and the new one starts from wherever the wrapper stands now.
    if (formAnimation_) formAnimation_->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(ms);
    animation->setStartValue(formWrap_->height());
    animation->setEndValue(to);
    if (springy) {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        // The opening curve rises to its end early and then settles; the closing one starts and
        // ends gently.
        curve.addCubicBezierSegment(QPointF(0.22, 1.0), QPointF(0.36, 1.0), QPointF(1.0, 1.0));
        animation->setEasingCurve(curve);
    } else {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
        animation->setEasingCurve(curve);
    }
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const int height = value.toInt();
        formWrap_->setFixedHeight(height);
        // The form is pinned to the wrapper's bottom edge and slides in from above.
        const int full = formInner_->height();
        // At wrapper height 30 and form height 120 the form sits at y = 30 − 120 = −90, so only
        // its bottom 30 show.
        formInner_->setGeometry(0, height - full, formWrap_->width(), full);
    });
    formAnimation_ = animation;
    // The animation deletes itself once it ends or is stopped.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SSHManagerView::saveProfile() {
    const SSHConnectionReading reading = readConnectionText(connField_->text());
    const std::optional<SSHConnectionTarget>& target = reading.target;
    // The connection text is checked first; the name and key are not looked at until it reads.
    if (!target) {
        flashConnFieldError();
        showReason([refusal = reading.refusal] { return refusalText(refusal); });
        return;
    }
    const QString name = trimBlanks(nameField_->text());
    const QString key = trimBlanks(keyField_->text());
    // The profile the form was opened for, wherever it stands now; gone, the form's values make a
    // new profile rather than land on another one.
    qsizetype at = -1;
    if (editingIndex_) {
        for (qsizetype i = 0; i < records_.size(); ++i) {
            const sshprofiles::StoredProfile& r = records_[i];
            // A readable record matches by id, and only when an id is known; an unreadable one
            // matches by its raw text, and only while it is still unreadable.
            const bool same = editingText_.isEmpty()
                                  ? r.value && !editingId_.isEmpty() && r.value->id == editingId_
                                  : !r.value && r.text == editingText_;
            // No break, so should more than one record match, the last one is taken.
            if (same) at = i;
        }
    }
    SSHProfile profile = SSHProfile::make(name, target->user, target->host, target->port, key);
    // The id carries over only when the record was found; otherwise the profile keeps whatever id
    // make gave it and is appended as new.
    if (at >= 0 && !editingId_.isEmpty()) profile.id = editingId_;
    // The fields refuse control characters, but a stored profile being edited was put in by the
    // program and may hold them; an option-like user or host is refused here too.
    if (const std::optional<SSHRefusal> problem = profile.problem()) {
        // The flash goes to the field holding a control character, name before key; else to the
        // connection field.
        if (hasControlCharacters(nameField_->text()))
            flashFieldError(nameField_);
        else if (hasControlCharacters(keyField_->text()))
            flashFieldError(keyField_);
        else
            flashConnFieldError();
        showReason([refusal = *problem] { return refusalText(refusal); });
        return;
    }
    if (at < 0)
        records_.append(sshprofiles::StoredProfile::made(profile));
    else
        records_[at].value = profile;
    saveProfiles();
    rebuildList();
    // Closing comes last, since it clears the editing state that the lookup above needed.
    cancelForm();
}

void SSHManagerView::setFieldBorder(QLineEdit* red) {
    // At most one field is red at a time: the last one is put back before the next turns red.
    if (flashingField_) styleField(flashingField_, false);
    flashingField_ = red;
    if (red) styleField(red, true);
}

void SSHManagerView::flashConnFieldError() {
    flashFieldError(connField_);
}

void SSHManagerView::flashFieldError(QLineEdit* field) {
    setFieldBorder(field);
    // A second flash within the first keeps the border its full time.
    const int generation = ++flashGeneration_;
    // Flashes at 0 and 500 ms take generations 1 and 2; the first timer finds 2 and leaves the
    // border, the second clears it.
    QTimer::singleShot(kErrorFlashMs, this, [this, generation] {
        if (generation == flashGeneration_) setFieldBorder(nullptr);
    });
}

void SSHManagerView::refreshSSHLanguage() {
    formTitleLbl_->setText(sshstyle::text(editingIndex_ ? "sshEditConn" : "sshNewConn"));
    // The buttons are found by the object names setupUI gave them, since no member keeps them.
    if (auto* cancel = findChild<QPushButton*>(QStringLiteral("cancel")))
        cancel->setText(sshstyle::text("cancel"));
    if (auto* save = findChild<QPushButton*>(QStringLiteral("save")))
        save->setText(lastPiece(sshstyle::text("save")));
    nameField_->setPlaceholderText(sshstyle::text("sshNamePh"));
    connField_->setPlaceholderText(sshstyle::text("sshConnPh"));
    keyField_->setPlaceholderText(sshstyle::text("sshKeyPh"));
    if (reasonLbl_) {
        // showReason clears reasonIsNote_, so the flag is kept and put back; the stored reason is
        // rendered again in the new language.
        const bool note = reasonIsNote_;
        showReason(reason_);
        reasonIsNote_ = note;
    }
    // The rows and the empty-list label take the new language only by being made again.
    rebuildList();
}

void SSHManagerView::saveProfiles() {
    sshprofiles::save(defaults_, records_);
}
