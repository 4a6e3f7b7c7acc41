// What goes to the desktop's browser or mail program of a link from outside.
#include "platform/DesktopLinks.h"

#include <gtest/gtest.h>

// Each case pairs a raw link with the text forDesktop hands on, or nullopt where nothing is
// opened. Web links pass whole, fragment and query included, with only the scheme lowercased. Mail
// links lose their fragment and any attach, attachment or file key in any letter case or
// percent-encoded, while to, cc, bcc, In-Reply-To, subject and body stay. Any other scheme is
// refused, and so is the empty string.
TEST(DesktopLinks, WebLinksAsTheyAreMailWithoutAttachmentsNothingElse) {
    const struct {
        const char* link;
        std::optional<QString> sent;
    } cases[] = {
        {"https://example.com/a?attach=x#f", "https://example.com/a?attach=x#f"},
        {"HTTP://example.com/", "http://example.com/"},
        {"mailto:ops@example.com", "mailto:ops@example.com"},
        {"mailto:ops@example.com?subject=Hi&attach=/etc/passwd", "mailto:ops@example.com?subject=Hi"},
        {"mailto:ops@example.com?Attach=%2Fetc%2Fpasswd&ATTACHMENT=x&%61ttach=y&file=z",
         "mailto:ops@example.com"},
        {"mailto:?to=a@b.example&cc=c@d.example&bcc=e@f.example&In-Reply-To=%3Cid%3E&body=two%20words",
         "mailto:?to=a@b.example&cc=c@d.example&bcc=e@f.example&In-Reply-To=%3Cid%3E&body=two words"},
        {"MAILTO:ops@example.com?body=x&attach=y#frag", "mailto:ops@example.com?body=x"},
        {"file:///etc/passwd", std::nullopt},
        {"ftp://example.com/", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"x-scheme-handler:run", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // StrictMode parsing still yields a QUrl for every case here, so refusal has to come from
        // forDesktop itself.
        const std::optional<QUrl> sent =
            desktoplinks::forDesktop(QUrl(QString::fromUtf8(c.link), QUrl::StrictMode));
        // Turning both sides into an optional QString lets one check cover refusal and the exact
        // text, and streaming the link names the failing case.
        EXPECT_EQ(sent ? std::optional<QString>(sent->toString()) : std::nullopt, c.sent) << c.link;
    }
}
