#pragma once

#include <QFrame>
#include <QString>
#include <vector>

class QLabel;
class QListWidget;

namespace tombolix {

class DrawController;

// Delete on the draw screen after a draw: a small list over the winner
// panel of the draw's winners not yet marked absent (number, name,
// department), the first one highlighted. The arrows move, Enter or a click
// chooses, Esc closes it; the choice is asked once more (是/否) and on 是 the
// controller marks the winner absent, to be drawn again by the next start.
// While open the list has every key, the screen's commands included, also
// those pressed in another window of the program (the draw screen while the
// list stands on the console); once closed the screen has them again.
class AbsentChooser : public QFrame {
public:
    // Placed over `panel` whenever it opens; a child of the screen.
    AbsentChooser(QWidget* screen, QWidget* panel, DrawController& draw);

    // Opens when the last draw has a winner to mark; nothing otherwise.
    void open();
    // Hides the list and gives the screen its keys back.
    void dismiss();

    QLabel* caption;
    QListWidget* list;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The highlighted row: closed first, then asked, then marked.
    void choose();
    // The list gets the keys, and its window the window system's.
    void takeKeys();
    // Over the draw screen with privacy kept, the list and its boxes show
    // names and numbers as the winner panel does; on the console, whole.
    bool seenByHall() const;
    QString shownName(const QString& name) const;
    QString shownNumber(const QString& number) const;

    QWidget* panel_;
    DrawController& draw_;
    // Per row of the list, the winner's place among the draw's winners
    // and their number when the list opened.
    struct Row {
        size_t index;
        QString number;
        QString company;
    };
    std::vector<Row> rows_;
    // While a key from another window is handed to the list.
    bool forwarding_ = false;
};

} // namespace tombolix
