#include "ChromeTestSupport.h"
#include "chrome/VertCenteredTextField.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace chrometest;

TEST(VertCenteredTextField, TextStartsAtTheInsetAndSitsInTheMiddle) {
    VertCenteredTextField field(QStringLiteral("HHHH"));
    field.resize(240, 40);
    field.setLeftPad(10);
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, Qt::white);
    field.setPalette(palette);
    field.show();
    // The ink of the text, found in the drawn pixels.
    const QImage image = field.grab().toImage();
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 128) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.left(), 16);
    EXPECT_NEAR(ink.center().y(), field.height() / 2.0, 3);

    // Editing happens where the text is drawn: clicks at the ink's two ends put the cursor before
    // the first and after the last character.
    click(&field, QPointF(ink.left() + 1, ink.center().y()));
    EXPECT_EQ(field.cursorPosition(), 0);
    click(&field, QPointF(ink.right() + 2, ink.center().y()));
    EXPECT_EQ(field.cursorPosition(), 4);
}
