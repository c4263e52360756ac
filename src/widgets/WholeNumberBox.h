#pragma once

#include <QSpinBox>

namespace tombolix {

// A whole-number box that takes a number outside its bounds as it is typed
// (25 in a box that ends at 20) and gives the nearest bound once it is left;
// left empty it gives its lower bound, not the value it had.
class WholeNumberBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    // The number a box's text stands for: a whole number as typed, clamped
    // into the bounds; an empty box, a sign alone or anything else counts as
    // the lower bound (0 for a box without bounds).
    static int numberIn(const QString& typed, int min, int max);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

} // namespace tombolix
