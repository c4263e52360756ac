/*
 * Lets a QSpinBox hold numbers outside its bounds while they are typed, and clamps them when the
 * text is fixed up. validate rejects anything that is not a whole number and marks out-of-range
 * numbers Intermediate. fixup replaces the text with the value from numberIn.
 */
#include "widgets/WholeNumberBox.h"

#include <QRegularExpression>
#include <algorithm>

namespace tombolix {

namespace {
bool isWholeNumber(const QString& text) {
    // The pattern allows no spaces, so callers trim the text first.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    return whole.match(text).hasMatch();
}
} // namespace

int WholeNumberBox::numberIn(const QString& typed, int min, int max) {
    const QString text = typed.trimmed();
    if (!isWholeNumber(text))
        return std::clamp(0, min, max);
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // Too many digits for a long long, as with 25 nines, goes to the bound on the side of its
    // sign.
    if (!ok) // more digits than any bound
        return text.startsWith(QLatin1Char('-')) ? min : max;
    return int(std::clamp(value, qlonglong(min), qlonglong(max)));
}

QValidator::State WholeNumberBox::validate(QString& input, int& pos) const {
    const QString text = input.trimmed();
    // An empty box or a lone sign stays Intermediate so typing can go on.
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+"))
        return QValidator::Intermediate;
    if (!isWholeNumber(text))
        return QValidator::Invalid;
    const QValidator::State inRange = QSpinBox::validate(input, pos);
    // For example, 25 in a 0..20 box stays typed as Intermediate, and fixup later turns it into
    // 20.
    return inRange == QValidator::Acceptable ? inRange : QValidator::Intermediate;
}

void WholeNumberBox::fixup(QString& input) const {
    input = QString::number(numberIn(input, minimum(), maximum()));
}

} // namespace tombolix
