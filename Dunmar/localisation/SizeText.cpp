/*
 * Above 1,048,576 bytes the size is given in megabytes with one decimal (1,572,864 gives "1.5");
 * otherwise it is given in whole kilobytes (900,000 gives "879").
 */
#include "localisation/SizeText.h"

#include "localisation/Loc.h"

QString sizeText(qint64 bytes) {
    constexpr double kKilobyte = 1024.0;
    constexpr double kMegabyte = 1048576.0;
    if (double(bytes) > kMegabyte)
        return QString::fromStdString(
            Loc::sizeMegabytes(QString::asprintf("%.1f", double(bytes) / kMegabyte).toStdString()));
    return QString::fromStdString(
        Loc::sizeKilobytes(QString::asprintf("%.0f", double(bytes) / kKilobyte).toStdString()));
}
