#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>
#include <set>

namespace tombolix {

class Connection;

// What decides the draw besides the people (the white and black lists and
// the prize items) as the journal keeps it: whole, where its record of it
// begins or the program finds it changed behind its back, and by every
// change the program makes in between. The draw holds the tables against the
// journal's record before each winner is entered.
namespace journal::lists {

// The tables as they stand: {"white": [[sNo, sName, sTime, sCompCode,
// sDartNo], ...], "black": [[sNo, sName, sCompCode, sDartNo], ...], "items":
// [[RecNo, iSeq, ItemName, Awards, SumNumber], ...]}, in the order of their
// rows. What the draw itself changes (whether a white-list entry or an item
// was drawn, the count drawn) is left out.
QJsonObject snapshot(Connection& connection);

// The SHA-256 of a snapshot, in hex.
QString digestOf(const QJsonObject& snapshot);

// The lists replayed from the journal: who stands on which, as keys of the
// person (and, on the white list, the item).
class State {
public:
    bool known() const { return known_; }
    void take(const QJsonObject& snapshot);
    // A change journaled by the program: the row as it was and as it is
    // (empty for an added or a deleted row).
    void change(bool white, const QJsonObject& before, const QJsonObject& after);

    bool onWhiteList(const QString& number, const QString& company, int item) const;
    bool onBlackList(const QString& number, const QString& company) const;

    // What a snapshot changes of this state, in Chinese: "白名单增加 工号 X（奖项 N）；..."
    QString differenceTo(const QJsonObject& snapshot) const;
    // The white list, then the black list, where a snapshot differs from
    // this state: one line for each list that does, naming it.
    QStringList listDifferences(const QJsonObject& snapshot) const;

    // A prize item as the journal last recorded it.
    struct Item {
        int seq = 0;
        QString name;
        QString prize;
        int total = 0;
    };
    const std::map<int, Item>& items() const { return items_; }
    // A change of AwardItem journaled by the program.
    void changeItem(const QJsonObject& before, const QJsonObject& after);
    // The first difference between AwardItem as it stands and the journal's
    // record of it, in Chinese; empty when they agree.
    QString itemDifference(Connection& connection) const;

private:
    bool known_ = false;
    std::multiset<QString> white_, black_;
    std::map<int, Item> items_;
};

} // namespace journal::lists
} // namespace tombolix
