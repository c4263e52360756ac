/*
 * Masks a person's name and number for the hall's screen. maskedName splits the trimmed name into
 * characters as a reader counts them and calls it Chinese when any character is Han script: a
 * Chinese name loses its blanks, while a non-Chinese name holding an ASCII blank is masked word by
 * word. Whatever remains keeps its first character, or a compound surname when there are four or
 * more characters, and its last, around one star. maskedNumber works on UTF-16 code units, not
 * code points.
 */
#include "layout/NameMask.h"

#include <QStringList>

#include <algorithm>

namespace tombolix {

namespace {
const QStringList kCompoundSurnames = {
    QStringLiteral("欧阳"), QStringLiteral("司马"), QStringLiteral("诸葛"), QStringLiteral("上官"),
    QStringLiteral("东方"), QStringLiteral("皇甫"), QStringLiteral("尉迟"), QStringLiteral("公孙"),
    QStringLiteral("慕容"), QStringLiteral("长孙"), QStringLiteral("宇文"), QStringLiteral("司徒"),
    QStringLiteral("夏侯"), QStringLiteral("令狐"), QStringLiteral("端木"), QStringLiteral("南宫"),
    QStringLiteral("西门"), QStringLiteral("独孤"), QStringLiteral("轩辕"), QStringLiteral("呼延"),
};
const QChar kStar = QLatin1Char('*');

// The name's characters as a reader counts them, a surrogate pair as one.
QStringList characters(const QString& text) {
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate counts as a pair only when a unit follows it; a lone one at the very
        // end stays a character of its own.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        out << text.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
    }
    return out;
}
} // namespace

QString maskedName(const QString& name) {
    QStringList chars = characters(name.trimmed());
    const bool chinese = std::any_of(chars.cbegin(), chars.cend(), [](const QString& c) {
        // Each entry holds at least one unit, since mid is always given a length of one or two
        // within the text, so constFirst has a code point to read.
        return QChar::script(c.toUcs4().constFirst()) == QChar::Script_Han;
    });
    if (chinese) {
        // A list may space a two-character name to line up with the others
        // (王　五, 王  五): the blanks are no characters of the name.
        chars.removeIf([](const QString& c) { return c.size() == 1 && c.at(0).isSpace(); });
    } else if (chars.contains(QStringLiteral(" "))) {
        QStringList shown;
        for (const QString& word : name.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            shown << characters(word).first() + kStar;
        return shown.join(QLatin1Char(' '));
    }
    if (chars.isEmpty())
        return QString();
    if (chars.size() == 1)
        return QString(kStar);
    if (chars.size() == 2)
        return chars.first() + kStar;
    // A compound surname is only kept with at least four characters; a three-character name that
    // starts with one keeps just its first character, so two characters always stay hidden.
    const bool compound =
        chars.size() >= 4 && kCompoundSurnames.contains(chars.at(0) + chars.at(1));
    return (compound ? chars.at(0) + chars.at(1) : chars.first()) + kStar + chars.last();
}

QString maskedNumber(const QString& number) {
    const QString whole = number.trimmed();
    const qsizetype n = whole.size();
    // An empty number stays empty; a single character becomes one star.
    if (n <= 1)
        return QString(n, kStar);
    const qsizetype kept = std::max<qsizetype>(1, n / 3);
    // Without this case, kept would be 1 and n - 2 * kept would be 0, so a two-character number
    // would show whole.
    if (n == 2)
        return whole.left(1) + kStar;
    // Six characters keep 6 / 3 = 2 at each end: 100017 → 10**17; five keep 1: 12345 → 1***5.
    return whole.left(kept) + QString(n - 2 * kept, kStar) + whole.right(kept);
}

} // namespace tombolix
