/*
 * Test-rig helpers that drive the draw engine, seed employees and journal them, and read back what
 * the rig recorded, each through the rig's own connection, seams and message box recorder.
 */
#include "support/DrawRig.h"

#include "store/EmployeeDigest.h"
#include "store/Journal.h"

namespace tombolix::test {

void DrawRig::refresh() {
    engine.reopenViews();
    engine.takeCurrentItem();
    engine.rebuildPool();
}

void DrawRig::drawOnce(int steps) {
    // The nested start is due once the 50 ms sleeps counted so far plus `steps` have passed, so
    // earlier draws on the same rig do not bring it forward.
    seams.events.afterSleeps(50, seams.events.sleeps(50) + steps,
                             [this] { engine.ActStartExecute(); });
    engine.ActStartExecute();
}

void DrawRig::addPeople(const QStringList& numbers, const QString& company) {
    for (const QString& n : numbers)
        db.addEmployee(n, QStringLiteral("name ") + n, company, QStringLiteral("dept"));
}

void DrawRig::journalPeople() {
    const EmployeeDigest people = EmployeeDigest::read(db.connection());
    journal::appendImport(db.connection(), QString(), int(people.rows()), QString(), people.text());
}

QStringList DrawRig::messages() const {
    QStringList texts;
    for (const auto& shown : boxes->shown())
        texts << shown.text;
    return texts;
}

int DrawRig::itemField(int item, const char* field) {
    // The field name is pasted into the SQL unquoted, so it must be a column of AwardItem.
    return scalar(db, QStringLiteral("select %1 from AwardItem where RecNo = %2")
                          .arg(QLatin1String(field))
                          .arg(item));
}

} // namespace tombolix::test
