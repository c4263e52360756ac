#include "engine/DrawEngine.h"

#include "platform/Database.h"
#include "platform/Seams.h"
#include "store/Statements.h"

#include <QScopeGuard>

// The draw pool: who may still win from the employee list, one entry per
// person, kept up to date as winners are recorded and lists change.

namespace tombolix {

namespace {

// A key that cannot be found means the pool view and PoolKeys drifted apart;
// give up after a few tries rather than spin for ever.
constexpr int kPickAttempts = 32;

// Who a person is, however many rows list them.
const QString kPersonFields = QStringLiteral("EmpCode;CompCode");

} // namespace

void DrawEngine::readEmployees() {
    ++refreshDepth;
    const auto read = qScopeGuard([this] { --refreshDepth; });
    ++poolEpoch_;
    qEmpNoList.close();
    DataSet::Snapshot employees;
    workWhileTurning(events_, [&] {
        Connection own;
        own.openLike(connection_);
        employees = DataSet::read(own, qEmpNoList.sql());
        DataSet::prepareLocate(employees, QStringLiteral("RecNo"));
        DataSet::prepareLocate(employees, kPersonFields);
    });
    qEmpNoList.openFrom(std::move(employees));
}

void DrawEngine::rebuildPool() {
    // The walk lets events run: a start meanwhile is ignored, whoever asked
    // for the rebuild.
    ++refreshDepth;
    const auto rebuilt = qScopeGuard([this] { --refreshDepth; });
    const unsigned epoch = ++poolEpoch_;
    PoolKeys.clear();
    poolSlot_.clear();
    personRows_.clear();
    if (!qEmpNoList.isOpen())
        return;
    // Both lookups built now, so that no rolling step pays for them.
    qEmpNoList.prepareLocate(QStringLiteral("RecNo"));
    // A person listed on several rows (an import run twice) has one chance
    // like everybody else: their first row stands for them.
    std::vector<int> firstRows = qEmpNoList.firstRowsOf(kPersonFields);
    // Events get a turn before each person is taken into the pool, as the
    // refresh has always given them per employee.
    for (size_t i = 0; i < firstRows.size(); ++i) {
        events_.processEventsWhenDue();
        // A refresh that ran meanwhile has reopened the view and built the
        // list again; this walk's position means nothing any more.
        if (poolEpoch_ != epoch)
            return;
    }
    // Mostly everybody is listed once: then no list of rows is kept (an
    // empty one stands for all of them), which at a million people is 4 MiB
    // less at the peak of the rebuild.
    if (firstRows.size() == size_t(qEmpNoList.recordCount()))
        firstRows = std::vector<int>();
    personRows_ = std::move(firstRows);
    personsEpoch_ = epoch;
    filterPool();
}

// Those of the people found who may win from the pool, by the rules a spin
// applies: the black list and the winners as the views hold them, the white
// list as stored. A pass over the lists and one over the people, so a change
// of a list costs little beside the rebuild's walk.
void DrawEngine::filterPool() {
    PoolKeys.clear();
    poolSlot_.clear();
    // The tally outlives a change of the lists among the same people: only
    // those who came in or went out are counted again (an absence must not
    // cost a walk over every employee's company and department).
    const bool keepTally = tallyValid_ && tallyEpoch_ == personsEpoch_;
    std::vector<bool> before;
    before.swap(listExcluded_);
    tallyValid_ = false;
    if (personsEpoch_ != poolEpoch_ || !qEmpNoList.isOpen())
        return;
    const int rows = qEmpNoList.recordCount();
    std::vector<bool> excluded(size_t(rows), false);
    const auto exclude = [&](const DataSet& list, const QString& numberField,
                             const QString& companyField) {
        const int number = list.fieldIndex(numberField);
        const int company = list.fieldIndex(companyField);
        for (int i = 0; i < list.recordCount(); ++i) {
            const int row = qEmpNoList.find(kPersonFields, {list.viewValue(i, number).toString(),
                                                            list.viewValue(i, company).toString()});
            if (row >= 0)
                excluded[size_t(row)] = true;
        }
    };
    if (!qAwardBlank.isOpen())
        qAwardBlank.open();
    exclude(qAwardBlank, QStringLiteral("sNo"), QStringLiteral("sCompCode"));
    if (!qAwardList.isOpen())
        qAwardList.open();
    exclude(qAwardList, QStringLiteral("sNo"), QStringLiteral("sCompcode"));
    // Any white-list row counts, of any item, used or not; the view may be
    // narrowed to one item, so the table is read.
    Query white(connection_, sql::selectWhiteList());
    white.open();
    exclude(white, QStringLiteral("sNo"), QStringLiteral("sCompCode"));
    listExcluded_ = excluded;
    if (keepTally && before.size() == excluded.size())
        followTally(before);
    excludeOutsideRange(excluded);

    const int recNo = qEmpNoList.fieldIndex(QStringLiteral("RecNo"));
    poolSlot_.assign(size_t(rows), -1);
    const bool everyRow = personRows_.empty();
    const int people = everyRow ? rows : int(personRows_.size());
    PoolKeys.reserve(size_t(people));
    for (int i = 0; i < people; ++i) {
        const int row = everyRow ? i : personRows_[size_t(i)];
        if (excluded[size_t(row)])
            continue;
        poolSlot_[size_t(row)] = int(PoolKeys.size());
        PoolKeys.push_back(int(qEmpNoList.storedInteger(row, recNo)));
    }
}

void DrawEngine::followTally(const std::vector<bool>& before) {
    const int company = qEmpNoList.fieldIndex(QStringLiteral("CompCode"));
    const int department = qEmpNoList.fieldIndex(QStringLiteral("DartNo"));
    const bool everyRow = personRows_.empty();
    const int people = everyRow ? int(before.size()) : int(personRows_.size());
    for (int i = 0; i < people; ++i) {
        const auto row = size_t(everyRow ? i : personRows_[size_t(i)]);
        if (before[row] != listExcluded_[row])
            tally_[{qEmpNoList.viewValue(int(row), company).toString(),
                    qEmpNoList.viewValue(int(row), department).toString()}] +=
                listExcluded_[row] ? -1 : 1;
    }
    tallyValid_ = true;
}

void DrawEngine::leavePool(const QString& number, const QString& company) {
    if (!qEmpNoList.isOpen())
        return;
    const int row = qEmpNoList.find(kPersonFields, {number, company});
    if (row < 0 || size_t(row) >= poolSlot_.size())
        return;
    const int index = poolSlot_[size_t(row)];
    // Also when the view was reopened since the pool was listed: the entry
    // must be this row's.
    if (index >= 0 && index < int(PoolKeys.size()) &&
        PoolKeys[size_t(index)] == qEmpNoList.viewValue(row, QStringLiteral("RecNo")).toInt())
        dropPoolEntry(index);
}

// The last entry takes the place of the one leaving, so leaving costs the
// same at any size.
void DrawEngine::dropPoolEntry(int index) {
    const auto setSlot = [this](int key, int slot) {
        const int row = qEmpNoList.isOpen() ? qEmpNoList.find(QStringLiteral("RecNo"), {key}) : -1;
        if (row >= 0 && size_t(row) < poolSlot_.size())
            poolSlot_[size_t(row)] = slot;
        // The one leaving is out for the counts of every item too.
        if (slot < 0 && row >= 0 && size_t(row) < listExcluded_.size() &&
            !listExcluded_[size_t(row)]) {
            listExcluded_[size_t(row)] = true;
            if (tallyValid_)
                --tally_[{qEmpNoList.viewValue(row, QStringLiteral("CompCode")).toString(),
                          qEmpNoList.viewValue(row, QStringLiteral("DartNo")).toString()}];
        }
    };
    const size_t last = PoolKeys.size() - 1;
    setSlot(PoolKeys[size_t(index)], -1);
    if (size_t(index) != last) {
        PoolKeys[size_t(index)] = PoolKeys[last];
        setSlot(PoolKeys[size_t(index)], index);
    }
    PoolKeys.pop_back();
}

// A uniform choice among the people of the pool, made the pool view's
// current row. Someone who may no longer win (a list changed behind the
// views, a winner recorded by another copy of the program) leaves the pool
// and the choice is made again among the others.
bool DrawEngine::pickRandomPoolRow() {
    int misses = 0;
    // PoolKeys is what is indexed, so its own size bounds the index; a
    // nested refresh may have changed it since the last try.
    while (!PoolKeys.empty() && misses < kPickAttempts) {
        const int index = random_.index(int(PoolKeys.size()));
        if (!PickPoolRow(index))
            ++misses;
        else if (mayWin(poolCandidate()))
            return true;
        else
            dropPoolEntry(index);
    }
    return false;
}

bool DrawEngine::PickPoolRow(int index) {
    if (index < 0 || index >= int(PoolKeys.size()) || !qEmpNoList.isOpen())
        return false;
    return qEmpNoList.locate(QStringLiteral("RecNo"), {PoolKeys[size_t(index)]});
}

DrawEngine::Candidate DrawEngine::poolCandidate() const {
    return Candidate{qEmpNoList.asString(QStringLiteral("EmpCode")),
                     qEmpNoList.asString(QStringLiteral("EmpName")),
                     qEmpNoList.asString(QStringLiteral("CompCode")),
                     qEmpNoList.asString(QStringLiteral("DartNo")),
                     qEmpNoList.asInteger(QStringLiteral("RecNo"))};
}

} // namespace tombolix
