#pragma once

#include "layout/WinnerPanelLayout.h"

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
// once none has come for a page's time (the draw has ended) the pages follow
// each other until the next draw clears the panel. The operator may hold the
// pages, and go back or on by hand.
class WinnerPanelPages : public QObject {
    Q_OBJECT
public:
    // `style` gives a new label the settings' font and colour; the pages then
    // set its pixel size.
    WinnerPanelPages(QWidget* panel, std::function<void(QWidget*)> style);

    // How long a page stays before the next one (PageSeconds=), kept within
    // the bounds.
    void setPageSeconds(int seconds);
    int pageSeconds() const { return turn_.interval() / 1000; }
    static constexpr int kLeastPageSeconds = 2;
    static constexpr int kMostPageSeconds = 60;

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
    // The operator's page commands: the page before or after (round), which
    // then stays a whole page's time; held, the pages turn no more until
    // let go or the next draw.
    void previousPage();
    void nextPage();
    void setHeld(bool held);
    bool held() const { return held_; }
    // Called for each label once it is laid out (the photo card follows).
    void setOnPlaced(std::function<void(ClickLabel*)> placed) { placed_ = std::move(placed); }

Q_SIGNALS:
    // The page shown, the number of pages or the hold changed.
    void pagingChanged();

private:
    void place(int index);
    void turnOn();
    // Turning resumes from now, unless held.
    void restartTurning();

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
    bool held_ = false;
    QTimer turn_;
};

} // namespace tombolix
