#pragma once

#include <QPointer>
#include <QValidator>
#include <functional>

class QLineEdit;

// Keeps control characters out of a field of the form, whichever way they come: typed, pasted by
// key, menu or middle button, or dropped. Every change goes through here, and what it added is
// compared with the text before. An addition that holds a control character loses the white space
// and line ends around it (a line copied from a terminal ends in a line feed, one copied from a
// table starts with a tab); a control character still in it refuses the whole addition, and
// `onRefused` is told. Text the program puts in (`setTextQuietly`: a stored profile being edited)
// is taken as it is; saving checks it again.
class SSHFieldValidator : public QValidator {
    Q_OBJECT
public:
    explicit SSHFieldValidator(QLineEdit* field);

    std::function<void()> onRefused;

    State validate(QString& input, int& pos) const override;
    void setTextQuietly(const QString& text);

private:
    QPointer<QLineEdit> field_;
    QString before_;
    bool quiet_ = false;
};
