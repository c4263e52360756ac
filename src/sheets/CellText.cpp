#include "sheets/CellText.h"

#include <QLocale>
#include <cmath>

namespace tombolix::sheets {

QString generalNumberText(double value, const QString& decimalSeparator) {
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0)
        text[e] = QLatin1Char('E');
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        text.replace(point, 1, decimalSeparator);
    return text;
}

QString cellText(const Cell& cell, const QString& decimalSeparator) {
    switch (cell.kind) {
    case Cell::Kind::Empty:
        return QString();
    case Cell::Kind::Text:
        return cell.text;
    case Cell::Kind::Number:
        return generalNumberText(cell.number, decimalSeparator);
    case Cell::Kind::Currency:
        return generalNumberText(std::round(cell.number * 10000.0) / 10000.0, decimalSeparator);
    case Cell::Kind::Boolean:
        return cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Cell::Kind::Date: {
        const QString time = cell.time.isValid() ? cell.time.toString(u"HH:mm:ss") : QString();
        if (!cell.date.isValid())
            return time.isEmpty() ? QStringLiteral("00:00:00") : time;
        const QString day = cell.date.toString(u"yyyy-MM-dd");
        return time.isEmpty() || cell.time == QTime(0, 0) ? day : day + QLatin1Char(' ') + time;
    }
    case Cell::Kind::Error:
        break;
    }
    throw FileError(QStringLiteral("单元格是错误值 %1，不能读成文字。").arg(cell.text));
}

QString cellText(const Cell& cell) {
    return cellText(cell, QLocale().decimalPoint());
}

} // namespace tombolix::sheets
