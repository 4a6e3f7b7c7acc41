// The rows of changed files and the diff that a click on a row opens below it.
#include "git/ClickableFileRow.h"
#include "git/GitPanelActions.h"
#include "git/GitPanelModel.h"
#include "git/GitPanelView.h"
#include "git/GitRowText.h"
#include "git/InlineDiff.h"
#include "git/MarqueeLabel.h"
#include "localisation/Loc.h"
#include "platform/LateResult.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// What the rows show: each file's two letters, paths and what is unknown of it, in git's order.
// The periodic refresh leaves rows, an open diff and the scroll position alone while this stays
// the same.
QByteArray filesKey(const std::vector<GitFileEntry>& entries) {
    QByteArray key;
    for (const GitFileEntry& e : entries) {
        key += QString(e.x).toUtf8() + QString(e.y).toUtf8();
        key += e.unknown ? char('0' + static_cast<int>(*e.unknown)) : '-';
        key += e.path + '\0' + e.origPath + '\0';
    }
    return key;
}

} // namespace

void GitPanelView::rebuildFilesStack() {
    const std::vector<GitFileEntry>& entries = model_->fileEntries();
    const QByteArray key = filesKey(entries);
    if (key == lastFilesKey_) return;
    lastFilesKey_ = key;
    expandedDiffFile_.reset();
    delete currentDiffView_.data();
    while (QLayoutItem* item = filesStack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QPointer<GitPanelView> self(this);
    const size_t shown = std::min(entries.size(), static_cast<size_t>(kMaxFileRows));
    for (size_t i = 0; i < shown; ++i) {
        const GitFileEntry& entry = entries[i];
        auto* row = new ClickableFileRow(filesStackWidget);
        row->entry = entry;
        row->marqueeLabel()->setAttributedText(fileRowText(entry));
        row->onClick = [self, entry] {
            if (self) self->toggleDiff(entry);
        };
        row->onIgnore = [self, path = entry.path] {
            if (self) self->actions_->addToGitignore(path);
        };
        filesStack->addWidget(row);
    }
    showMoreFiles();
    filesScrollView->updateGeometry();
}

void GitPanelView::showMoreFiles() {
    const size_t count = model_->fileEntries().size();
    const auto more = static_cast<std::int64_t>(count - std::min(count, static_cast<size_t>(kMaxFileRows)));
    if (more > 0) moreFilesLabel->setText(QString::fromStdString(Loc::gitMoreFiles(more)));
    moreFilesLabel->setVisible(more > 0);
}

void GitPanelView::toggleDiff(const GitFileEntry& entry) {
    const QByteArray& path = entry.path;
    if (expandedDiffFile_ == path) {
        // A second click closes the diff; a load still on its way is dropped.
        expandedDiffFile_.reset();
        delete currentDiffView_.data();
        ++diffRequest_;
        filesScrollView->updateGeometry();
        return;
    }
    delete currentDiffView_.data();
    expandedDiffFile_ = path;
    ++diffRequest_;
    const QPointer<GitPanelView> self(this);
    // Only the diff asked for last is shown, only while it is still wanted, and only under a row of
    // the repository it was read from: a file of the same name elsewhere is another file.
    const GitPanelModel* model = model_;
    const auto askedNow = [self, model, path]() -> std::optional<QString> {
        if (!self || self->expandedDiffFile_ != path) return std::nullopt;
        return QStringLiteral("%1\n%2\n%3")
            .arg(self->diffRequest_)
            .arg(model->shown().topLevel.value_or(QString()), QString::fromLatin1(path.toHex()));
    };
    const late::Target asked(this, *askedNow(), askedNow);
    model_->loadDiff(entry, [self, path, asked](const QString& diff) {
        late::land(late::Path::gitDiff, asked, [&] {
            for (int i = 0; i < self->filesStack->count(); ++i) {
                auto* row = qobject_cast<ClickableFileRow*>(self->filesStack->itemAt(i)->widget());
                if (!row || row->entry.path != path) continue;
                auto* view = new InlineDiffView(diff, self->filesStackWidget);
                self->filesStack->insertWidget(i + 1, view);
                self->currentDiffView_ = view;
                self->filesScrollView->updateGeometry();
                return;
            }
        });
    });
}
