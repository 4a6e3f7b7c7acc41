#pragma once

#include <QUrl>
#include <optional>

// Links from outside (a program in the terminal, a document being previewed) handed to the
// desktop, which opens them with the user's browser or mail program. Every such link goes through
// here.
namespace desktoplinks {

// The link as it may go to the desktop: http and https as they are; mailto with the fields of a
// message only (to, cc, bcc, subject, body, in-reply-to), so that no "attach=/etc/passwd" or the
// like has the mail program attach a file of the user's; none for any other scheme.
std::optional<QUrl> forDesktop(const QUrl& link);
// Opens what forDesktop makes of the link; false when that is nothing.
bool open(const QUrl& link);

} // namespace desktoplinks
