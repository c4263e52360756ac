/*
 * Creates dialog controls at a fixed geometry under a parent that owns them, each named from a
 * Latin-1 string and given its visible text as its accessible name.
 */
#include "widgets/FormParts.h"

#include <QLabel>
#include <QPushButton>

namespace tombolix {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(text);
    label->setGeometry(place);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text,
                        const QRect& place) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    // Off, so the button does not become the default even while it has focus.
    button->setAutoDefault(false);
    button->setGeometry(place);
    return button;
}

} // namespace tombolix
