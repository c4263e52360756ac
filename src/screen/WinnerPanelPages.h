#pragma once

#include "engine/WinnerPanelLayout.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

class QLabel;
class QWidget;

namespace tombolix {

class ClickLabel;

// The winner labels of one draw inside the winner panel. Every name is shown
// whole: columns and glyphs are fitted to the number of names (see
// planWinnerPanel), and when the least glyph leaves too little room the
// labels are paged. While winners arrive the page of the newest one is shown;
// once none has come for a few seconds (the draw has ended) the pages follow
// each other until the next draw clears the panel.
class WinnerPanelPages : public QObject {
    Q_OBJECT
public:
    // `style` gives a new label the settings' font and colour; the pages then
    // set its pixel size.
    WinnerPanelPages(QWidget* panel, std::function<void(QWidget*)> style);

    static constexpr int kPageMs = 4000;

    // perDraw sizes the grid from the first winner on, so labels do not move
    // as the draw goes on (unless a longer name needs wider cells).
    ClickLabel* add(const QStringList& lines, int perDraw, int preferredColumns, int screenHeight);
    void clear();
    // The winner at `index` did not come (缺席): the name stays where it is,
    // struck through and dimmed, until the next draw clears the panel.
    void strikeOut(int index);
    bool struckOut(int index) const;
    // Lays the labels out again for the panel's size and the settings' font
    // now (a screen change, an edit of the panel); labels before `from` only
    // when the grid changed.
    void relayout(int screenHeight, int from = 0);

    const WinnerPanelPlan& plan() const { return plan_; }
    int page() const { return page_; }
    // The labels in the order the winners came, on every page.
    const std::vector<ClickLabel*>& labels() const { return labels_; }
    QLabel* caption() const { return caption_; }
    bool turning() const { return turn_.isActive(); }
    void showPage(int page);
    // Called for each label once it is laid out (the photo card follows).
    void setOnPlaced(std::function<void(ClickLabel*)> placed) { placed_ = std::move(placed); }

private:
    void place(int index);
    void nextPage();

    QWidget* panel_;
    std::function<void(QWidget*)> style_;
    std::function<void(ClickLabel*)> placed_;
    std::vector<ClickLabel*> labels_;
    std::vector<QStringList> lines_;
    std::vector<bool> struck_;
    QLabel* caption_ = nullptr;
    WinnerPanelPlan plan_;
    int perDraw_ = 1;
    int preferredColumns_ = 1;
    int page_ = 0;
    QTimer turn_;
};

} // namespace tombolix
