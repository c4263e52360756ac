#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace tombolix {

// Controls of the dialogs at a fixed place, named as the forms name them and
// told to a screen reader by their lettering.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place);
// Never a default button: Enter belongs to the boxes and the grids.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QRect& place);

} // namespace tombolix
