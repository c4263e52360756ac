#pragma once

#include <QString>

namespace tombolix {

// What the hall's screen shows of a person while the event is shown with
// their privacy kept (隐私保护): the middle of the name and of the number
// replaced, so colleagues know who won and strangers in a photo do not.
// The operator's console, the winners list, the export, the report and the
// journal keep them whole.

// 张三 → 张*, 张小三 → 张*三, 欧阳小娜 → 欧阳*娜 (a compound surname is kept
// whole), a longer name its first and last character around one *, a Latin
// name each word's first letter and a *: "Anna Li" → "A* L*". A single
// character becomes *. Blanks inside a Chinese name are not counted: 王　五
// → 王*.
QString maskedName(const QString& name);

// The middle third of the characters replaced one for one, at least one kept
// at each end: 100017 → 10**17, 12345 → 1***5, 12 → 1*.
QString maskedNumber(const QString& number);

} // namespace tombolix
