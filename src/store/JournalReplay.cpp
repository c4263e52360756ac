/*
 * Replays journal entries in order into EntryReplay's state and reports, in Chinese, the first
 * thing an entry contradicts. apply dispatches on the entry's kind: winner, absence and employee
 * entries go through their own helpers, while list and item entries go to lists::State. winners_
 * is keyed by RecNo, and removals, absences and resets all take rows from it, so entries must be
 * applied in journal order for those lookups to hold. differenceToAwardList then compares the
 * replayed winners with the AwardList table in both directions.
 */
#include "store/JournalReplay.h"

#include "platform/Database.h"

#include <QJsonArray>
#include <QStringList>

namespace tombolix::journal {

namespace {

WinnerRow winnerRow(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    return {qint64(a.at(0).toDouble()), a.at(1).toString(), a.at(2).toString(), a.at(3).toInt(),
            a.at(4).toString()};
}

// Every field of the row, RecNo included, must agree; the removal, absence and AwardList checks
// all rely on this.
bool sameRow(const WinnerRow& a, const WinnerRow& b) {
    return a.recNo == b.recNo && a.number == b.number && a.name == b.name && a.item == b.item &&
           a.company == b.company;
}

QString personText(const WinnerRow& row) {
    return QStringLiteral("工号 %1 姓名 %2").arg(row.number, row.name);
}

// What differs between a row as it stands and as the journal recorded it.
QString rowDifference(const WinnerRow& is, const WinnerRow& was) {
    // Only the fields that differ are named, joined by a full-width semicolon. RecNo is not
    // compared here because callers pair rows by RecNo.
    QStringList what;
    if (is.number != was.number || is.name != was.name)
        what << QStringLiteral("中奖者现在是 %1").arg(personText(is));
    if (is.item != was.item)
        what << QStringLiteral("奖项现在是 %1，日志记下的是 %2").arg(is.item).arg(was.item);
    if (is.company != was.company)
        what << QStringLiteral("公司现在是“%1”，日志记下的是“%2”").arg(is.company, was.company);
    return what.join(QStringLiteral("；"));
}

} // namespace

QString EntryReplay::apply(qint64 recNo, const QString& at, const QString& kind,
                           const QJsonObject& body) {
    // A begun entry is accepted only as the journal's first record. It seeds the winners already
    // present at that point, with no time, department or item name, and takes the lists when the
    // entry carries them.
    if (kind == kind::kBegun) {
        if (recNo != 1)
            return QStringLiteral("日志在中途重新开始");
        const QJsonArray already = body.value(QStringLiteral("winners")).toArray();
        winnersAtStart_ = int(already.size());
        for (const QJsonValue& value : already) {
            const WinnerRow row = winnerRow(value);
            winners_[row.recNo] = {row, QString(), QString(), false, QString(), QString()};
        }
        if (body.contains(QStringLiteral("lists")))
            lists_.take(body.value(QStringLiteral("lists")).toObject());
    } else if (kind == kind::kWinner) {
        return applyWinner(at, body);
    } else if (kind == kind::kRange) {
        ranges_[body.value(QStringLiteral("item")).toInt()] =
            AwardRange::fromJson(body.value(QStringLiteral("rows")).toArray());
    } else if (kind == kind::kRemoval) {
        // Each removed row must match a winner the replay holds, field for field. The first
        // mismatch stops the entry, and rows removed before it in the same entry stay erased.
        for (const QJsonValue& value : body.value(QStringLiteral("removed")).toArray()) {
            const WinnerRow row = winnerRow(value);
            const auto it = winners_.find(row.recNo);
            if (it == winners_.end() || !sameRow(it->second.row, row))
                return QStringLiteral("删除了日志中没有的中奖记录（%1）").arg(personText(row));
            winners_.erase(it);
            removals_.push_back({row, at});
        }
    } else if (kind == kind::kAbsent) {
        return applyAbsence(at, body);
    } else if (kind == kind::kWhiteList || kind == kind::kBlackList) {
        lists_.change(kind == kind::kWhiteList, body.value(QStringLiteral("before")).toObject(),
                      body.value(QStringLiteral("after")).toObject());
    } else if (kind == kind::kListsFound) {
        lists_.take(body.value(QStringLiteral("lists")).toObject());
    } else if (kind == kind::kExternalChange) {
        // The difference is described only when the lists were known before. Either way the found
        // lists replace the replayed ones, so later winners are checked against what was actually
        // in the tables.
        const QJsonObject found = body.value(QStringLiteral("lists")).toObject();
        const QString what = lists_.known() ? lists_.differenceTo(found) : QString();
        // at.left(19) with 'T' turned into a space keeps an ISO date-time down to the seconds,
        // with a space between the date and the time.
        external_ << QStringLiteral("日志第 %1 条（%2）：在程序之外修改了名单或奖项%3")
                         .arg(recNo)
                         .arg(at.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')))
                         .arg(what.isEmpty() ? QString() : QStringLiteral("：") + what);
        lists_.take(found);
    } else if (kind == kind::kItem) {
        lists_.changeItem(body.value(QStringLiteral("before")).toObject(),
                          body.value(QStringLiteral("after")).toObject());
    } else if (kind == kind::kImport || kind == kind::kImportBegun ||
               kind == kind::kEmployeesCleared || kind == kind::kEmployee ||
               kind == kind::kEmployeesFound) {
        applyEmployees(recNo, at, kind, body);
    } else if (kind == kind::kTitle) {
        title_ = body.value(QStringLiteral("title")).toString(QStringLiteral(""));
    } else if (kind == kind::kReset) {
        // A reset keeps a copy of every winner it erases and clears the winners, removals and
        // absences. The lists, ranges, title and employee record survive it.
        Reset reset{at, {}};
        for (const auto& entry : winners_)
            reset.erased.push_back(entry.second);
        resets_.push_back(std::move(reset));
        winners_.clear();
        removals_.clear();
        absences_.clear();
        openAbsences_.clear();
        lastReset_ = at;
    }
    // Kinds that no branch names fall through to here and are accepted without changing anything.
    return QString();
}

QString EntryReplay::applyWinner(const QString& at, const QJsonObject& body) {
    const WinnerRow row = winnerRow(body.value(QStringLiteral("winner")));
    // The duplicate test comes before the winner is stored, so a repeated RecNo leaves the first
    // record in place.
    if (winners_.count(row.recNo))
        return QStringLiteral("同一条中奖记录（%1）被记了两次").arg(personText(row));
    // The first winner of a journal without a title carries the event's.
    if (body.contains(QStringLiteral("title")))
        title_ = body.value(QStringLiteral("title")).toString(QStringLiteral(""));
    const bool fromWhiteList =
        body.value(QStringLiteral("from")).toString() == QLatin1String("whiteList");
    // The winner is stored before the list, re-draw and range checks, so a winner that fails one
    // of them still stays in the replay.
    winners_[row.recNo] = {row,
                           at,
                           body.value(QStringLiteral("department")).toString(),
                           fromWhiteList,
                           body.value(QStringLiteral("itemName")).toString(),
                           body.value(QStringLiteral("prize")).toString()};
    if (lists_.known() && fromWhiteList && !lists_.onWhiteList(row.number, row.company, row.item))
        return QStringLiteral("中奖者（%1）记为来自白名单，但当时的白名单上没有他（奖项 %2）")
            .arg(personText(row))
            .arg(row.item);
    if (lists_.known() && !fromWhiteList && lists_.onBlackList(row.number, row.company))
        return QStringLiteral("中奖者（%1）抽中时在黑名单上").arg(personText(row));
    // A re-drawn winner fills the item's places left by absences in the
    // order they were marked.
    if (body.value(QStringLiteral("redraw")).toBool()) {
        // Example: absences at indices 0 and 2 for item 3 leave this deque as [0, 2]. The first
        // re-drawn winner of item 3 fills absences_[0] and the next fills absences_[2]. A re-draw
        // with no open absence fills nothing.
        std::deque<size_t>& open = openAbsences_[row.item];
        if (!open.empty()) {
            absences_[open.front()].redrawn = row;
            open.pop_front();
        }
    }
    // A white-list designation wins whatever the range.
    const auto range = ranges_.find(row.item);
    // The department comes from the winner's entry, stored just above, because WinnerRow carries
    // none.
    if (!fromWhiteList && range != ranges_.end() &&
        !range->second.admits(row.company, winners_[row.recNo].department))
        return QStringLiteral("中奖者（%1，%2 %3）不在奖项 %4 当时的可抽范围（%5）之内")
            .arg(personText(row), row.company, winners_[row.recNo].department)
            .arg(row.item)
            .arg(range->second.describe());
    return QString();
}

QString EntryReplay::applyAbsence(const QString& at, const QJsonObject& body) {
    const WinnerRow row = winnerRow(body.value(QStringLiteral("absent")));
    const auto it = winners_.find(row.recNo);
    // This is the same test as for a removal. An absence takes the winner out of winners_ and
    // opens a place that a later re-draw of the same item fills.
    if (it == winners_.end() || !sameRow(it->second.row, row))
        return QStringLiteral("记为缺席的中奖者（%1）不是日志记下的中奖者").arg(personText(row));
    winners_.erase(it);
    // The index is pushed before the absence is appended, so it equals the new absence's position
    // in absences_.
    openAbsences_[row.item].push_back(absences_.size());
    absences_.push_back({row, at, {}});
    // Kept out of the event's later draws by the black list.
    if (body.contains(QStringLiteral("blackList")))
        lists_.change(false, QJsonObject(), body.value(QStringLiteral("blackList")).toObject());
    return QString();
}

void EntryReplay::applyEmployees(qint64 recNo, const QString& at, const QString& kind,
                                 const QJsonObject& body) {
    const std::optional<EmployeeDigest> digest =
        EmployeeDigest::fromText(body.value(QStringLiteral("employees")).toString());
    // Only an employee-found entry flagged outside is noted as an external change. The row counts
    // are added only when both the earlier digest and this one exist and disagree.
    if (kind == kind::kEmployeesFound && body.value(QStringLiteral("outside")).toBool()) {
        const QString rows = employees_ && digest && employees_->rows() != digest->rows()
                                 ? QStringLiteral("（日志先前记下 %1 行，抽奖前是 %2 行）")
                                       .arg(employees_->rows())
                                       .arg(digest->rows())
                                 : QString();
        external_ << QStringLiteral("日志第 %1 条（%2）：在程序之外修改了员工资料%3，"
                                    "之后的抽奖用的是修改后的员工资料")
                         .arg(recNo)
                         .arg(at.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')))
                         .arg(rows);
    }
    // Every employee entry, flagged or not, becomes the last recorded one. Its digest replaces the
    // previous one even when this entry carries none.
    employeesEntry_ = recNo;
    employeesKind_ = kind;
    employees_ = digest;
}

QString EntryReplay::differenceToAwardList(Connection& connection) const {
    Query list(connection, QStringLiteral("select RecNo, sNo, sName, sTime, sCompcode from "
                                          "AwardList order by RecNo"));
    // Used as a set of the RecNos seen in AwardList, for the second pass.
    std::map<qint64, bool> seen;
    // The first pass finds AwardList rows the replay lacks or records differently; the second
    // finds replayed winners missing from AwardList. Each pass returns at its first finding.
    for (list.open(); !list.eof(); list.next()) {
        const WinnerRow row{list.value(0).toLongLong(), list.value(1).toString(),
                            list.value(2).toString(), list.value(3).toInt(),
                            list.value(4).toString()};
        const auto it = winners_.find(row.recNo);
        if (it == winners_.end())
            return QStringLiteral("AwardList 第 %1 行（%2）不是日志记下的中奖者")
                .arg(row.recNo)
                .arg(personText(row));
        if (!sameRow(it->second.row, row))
            return QStringLiteral("AwardList 第 %1 行（%2）与日志记下的不同：%3")
                .arg(row.recNo)
                .arg(personText(it->second.row), rowDifference(row, it->second.row));
        seen[row.recNo] = true;
    }
    for (const auto& [recNo, winner] : winners_) {
        if (!seen.count(recNo))
            return QStringLiteral("日志记下的中奖者（%1）不在 AwardList 中")
                .arg(personText(winner.row));
    }
    return QString();
}

QString EntryReplay::rangeText(int item) const {
    const auto range = ranges_.find(item);
    return range == ranges_.end() ? QString() : range->second.describe();
}

} // namespace tombolix::journal
