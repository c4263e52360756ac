/*
 * Decides from a number format how a workbook number is shown, and builds the Cell for it.
 * classifyNumberFormat() and builtInNumberStyle() give a NumberStyle, and zeroPaddedDigits() gives
 * the padding of an all-zero format. styledNumber() combines these with the value, turning serial
 * days into a date and a time.
 */
#include "sheets/NumberFormat.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace tombolix::sheets {

namespace {

bool isCurrencySign(QChar c) {
    return c == u'$' || c == u'¥' || c == QChar(0xFFE5) || c == QChar(0x20AC) || c == u'£';
}

} // namespace

NumberStyle builtInNumberStyle(int id) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
        (id >= 50 && id <= 58))
        return NumberStyle::Date;
    if ((id >= 5 && id <= 8) || id == 42 || id == 44)
        return NumberStyle::Currency;
    return NumberStyle::Plain;
}

NumberStyle classifyNumberFormat(const QString& code) {
    bool currency = false;
    // Quoted text, escaped characters and bracketed parts are read as units, so their letters are
    // not taken for date parts: "0\"h\"" stays plain.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            const QString literal = code.mid(i + 1, close < 0 ? -1 : close - i - 1);
            // A quoted literal marks currency only when it is exactly one currency sign:
            // "\"¥\"#,##0" is currency, "\"¥ \"0" is not.
            currency = currency || (literal.size() == 1 && isCurrencySign(literal[0]));
            if (close < 0)
                break;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            if (i + 1 < code.size() && c == u'\\')
                currency = currency || isCurrencySign(code[i + 1]);
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QString inner = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            // A bracket holding only h, only m or only s letters, such as [h] or [mm], is elapsed
            // time and counts as a date.
            if (!inner.isEmpty() &&
                (inner.count(u'h') == inner.size() || inner.count(u'm') == inner.size() ||
                 inner.count(u's') == inner.size()))
                return NumberStyle::Date;
            // [$¥-804] names a currency; [$-804] only a language.
            if (inner.startsWith(u'$') && inner.size() > 1 && inner[1] != u'-')
                currency = true;
            if (close < 0)
                break;
            i = close;
        } else {
            const QChar lower = c.toLower();
            // Any other y, m, d, h or s, in either case, makes the format a date, so "yyyy-mm-dd"
            // returns at its first letter.
            if (lower == u'y' || lower == u'm' || lower == u'd' || lower == u'h' || lower == u's')
                return NumberStyle::Date;
            currency = currency || isCurrencySign(c);
        }
    }
    return currency ? NumberStyle::Currency : NumberStyle::Plain;
}

int zeroPaddedDigits(const QString& code) {
    // A single 0 is the ordinary whole-number format and gives 0; "000000" gives 6, and so does
    // "000000;-000000", since only the text before the first ';' is measured.
    const QStringView first = QStringView(code).left(code.indexOf(u';'));
    // Up to the longest employee number a field holds.
    if (first.size() < 2 || first.size() > 50 || first.count(u'0') != first.size())
        return 0;
    return int(first.size());
}

Cell styledNumber(double value, NumberStyle kind, bool date1904, int digits) {
    if (kind == NumberStyle::Currency)
        return Cell::ofCurrency(value);
    // Day 1 is 1900-01-01 (1904-01-02 in the 1904 system); Excel counts a
    // 29 February 1900 that never was, so later days start a day earlier.
    if (kind != NumberStyle::Date || !(value >= 0 && value < 2958466))
        return Cell::ofNumber(value, kind == NumberStyle::Plain ? digits : 0);
    double whole = std::floor(value);
    // The fraction is rounded to whole seconds; one that rounds to 86400 carries into the next
    // day, so 0.999999999 becomes the start of day 1.
    qint64 seconds = std::llround((value - whole) * 86400.0);
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    // Serial 45000.5 in the 1900 system gives 2023-03-15 at 12:00:00.
    const qint64 days = qint64(whole);
    QDate day;
    if (date1904)
        day = QDate(1904, 1, 1).addDays(days);
    else if (days > 0)
        day = (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(days);
    // Midnight leaves the time invalid, so a whole serial gives a date without a time.
    const QTime time = seconds > 0 ? QTime(0, 0).addSecs(int(seconds)) : QTime();
    // Only serial 0 in the 1900 system has neither part, and it becomes a time of 00:00 with no
    // date, which cellText writes as 00:00:00.
    if (!day.isValid() && !time.isValid())
        return Cell::ofDate(QDate(), QTime(0, 0));
    return Cell::ofDate(day, time);
}

} // namespace tombolix::sheets
