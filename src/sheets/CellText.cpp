#include "sheets/CellText.h"

#include <QLocale>
#include <cmath>

namespace tombolix::sheets {

QString generalNumberText(double value, const QString& decimalSeparator) {
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // A whole number below fifteen digits reads as its digits, as the
    // general form writes it; told apart first, for an employee number in
    // every row costs the general form's digit search.
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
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
        // A format of zeros shows the number rounded to a whole one and
        // padded ("000000": 42 as 000042); past fifteen digits the general
        // form is all a double can tell.
        if (cell.digits > 0 && std::abs(cell.number) < 1e15) {
            const double whole = std::round(cell.number);
            QString text = QString::number(qint64(std::abs(whole)))
                               .rightJustified(cell.digits, QLatin1Char('0'));
            return whole < 0 ? QLatin1Char('-') + text : text;
        }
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
    case Cell::Kind::Uncalculated:
        throw FileError(QStringLiteral("单元格是没有计算结果的公式，不能读成文字。"));
    }
    throw FileError(QStringLiteral("单元格是错误值 %1，不能读成文字。").arg(cell.text));
}

QString cellText(const Cell& cell) {
    // Only a number asks the locale, which takes a lock each time.
    if (cell.kind == Cell::Kind::Text)
        return cell.text;
    if (cell.kind == Cell::Kind::Empty)
        return QString();
    return cellText(cell, QLocale().decimalPoint());
}

} // namespace tombolix::sheets
