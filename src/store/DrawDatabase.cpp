#include "store/DrawDatabase.h"

#include "platform/Database.h"
#include "platform/FolderAdvice.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"
#include "store/AwardRange.h"
#include "store/FailureText.h"
#include "store/Journal.h"
#include "store/JournalAnchor.h"
#include "store/JournalWitness.h"
#include "store/Settings.h"

#include <QDir>
#include <QStringList>
#include <sqlite3.h>

namespace tombolix {

QString drawdb::connectionString(const QString& dir) {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=") + dir +
           kFileName + QStringLiteral(";") +
           QStringLiteral("Mode=Share Deny None;Extended Properties=\"\";") +
           QStringLiteral("Jet OLEDB:System database=\"\";") +
           QStringLiteral("Jet OLEDB:Registry Path=\"\";") +
           QStringLiteral("Jet OLEDB:Database Password=\"") + kPassword + QStringLiteral("\";") +
           QStringLiteral("Jet OLEDB:Engine Type=5;") +
           QStringLiteral("Jet OLEDB:Database Locking Mode=1;") +
           QStringLiteral("Jet OLEDB:Global Partial Bulk Ops=2;") +
           QStringLiteral("Jet OLEDB:Global Bulk Transactions=1;") +
           QStringLiteral("Jet OLEDB:New Database Password=\"\";") +
           QStringLiteral("Jet OLEDB:Create System Database=False;") +
           QStringLiteral("Jet OLEDB:Encrypt Database=False;") + QStringLiteral("Jet OLEDB:Don") +
           QStringLiteral("'") + QStringLiteral("t Copy Locale on Compact=False;") +
           QStringLiteral("Jet OLEDB:Compact Without Replica Repair=False;") +
           QStringLiteral("Jet OLEDB:SFP=False");
}

void drawdb::createSchema(Connection& connection) {
    // Text sizes are constraints, so an over-long value is refused by the
    // engine with its own message rather than cut. Each check is named after
    // its table and field, so the engine's message tells which field refused.
    connection.executeScript(QStringLiteral(R"(
create table EmpNo (
  RecNo integer primary key autoincrement,
  EmpCode text default '' constraint "EmpNo.EmpCode" check (length(EmpCode) <= 50),
  EmpName text default '' constraint "EmpNo.EmpName" check (length(EmpName) <= 50),
  CompCode text default '' constraint "EmpNo.CompCode" check (length(CompCode) <= 100),
  DartNo text default '' constraint "EmpNo.DartNo" check (length(DartNo) <= 50));
create table AwardItem (
  RecNo integer primary key autoincrement,
  iSeq integer default 0 constraint "AwardItem.iSeq" check (iSeq between -2147483648 and 2147483647),
  ItemName text default '' constraint "AwardItem.ItemName" check (length(ItemName) <= 50),
  Awards text default '' constraint "AwardItem.Awards" check (length(Awards) <= 50),
  SumNumber integer default 0 constraint "AwardItem.SumNumber" check (SumNumber between -2147483648 and 2147483647),
  iNumber integer default 0 constraint "AwardItem.iNumber" check (iNumber between -2147483648 and 2147483647),
  IsExec integer not null default 0 constraint "AwardItem.IsExec" check (IsExec in (0, 1)),
  ExcNum integer default 0 constraint "AwardItem.ExcNum" check (ExcNum between -2147483648 and 2147483647),
  IsFinale integer not null default 0 constraint "AwardItem.IsFinale" check (IsFinale in (0, 1)));
create table Award (
  RecNo integer primary key autoincrement,
  sNo text default '' constraint "Award.sNo" check (length(sNo) <= 50),
  sName text default '' constraint "Award.sName" check (length(sName) <= 50),
  sTime integer default 0 constraint "Award.sTime" check (sTime between -2147483648 and 2147483647),
  Checked integer not null default 0 constraint "Award.Checked" check (Checked in (0, 1)),
  sCompCode text default '' constraint "Award.sCompCode" check (length(sCompCode) <= 100),
  sDartNo text default '' constraint "Award.sDartNo" check (length(sDartNo) <= 50));
create table AwardBlank (
  RecNo integer primary key autoincrement,
  sNo text default '' constraint "AwardBlank.sNo" check (length(sNo) <= 50),
  sName text default '' constraint "AwardBlank.sName" check (length(sName) <= 50),
  sCompCode text default '' constraint "AwardBlank.sCompCode" check (length(sCompCode) <= 100),
  sDartNo text default '' constraint "AwardBlank.sDartNo" check (length(sDartNo) <= 50));
create table AwardList (
  RecNo integer primary key autoincrement,
  sNo text default '' constraint "AwardList.sNo" check (length(sNo) <= 50),
  sName text default '' constraint "AwardList.sName" check (length(sName) <= 50),
  sTime integer default 0 constraint "AwardList.sTime" check (sTime between -2147483648 and 2147483647),
  sCompcode text default '' constraint "AwardList.sCompcode" check (length(sCompcode) <= 100));
create index AwardPerson on Award (sNo, sCompCode);
create index AwardListPerson on AwardList (sNo, sCompcode);
create index AwardListItem on AwardList (sTime);
)"));
    journal::ensure(connection);
    awardrange::ensure(connection);
}

void drawdb::ensureFinaleMark(Connection& connection) {
    if (sqlite3_db_readonly(connection.handle(), "main") == 1)
        return;
    Query columns(connection, QStringLiteral("PRAGMA table_info(AwardItem)"));
    columns.open();
    // Without the table there is nothing to mark; the draw says what is missing.
    if (columns.isEmpty())
        return;
    for (; !columns.eof(); columns.next())
        if (columns.asString(QStringLiteral("name"))
                .compare(QLatin1String("IsFinale"), Qt::CaseInsensitive) == 0)
            return;
    // A default for the rows there: no item of an older file is revealed.
    connection.execute(QStringLiteral(
        "alter table AwardItem add column IsFinale integer not null default 0 constraint "
        "\"AwardItem.IsFinale\" check (IsFinale in (0, 1))"));
}

bool ConnectDatabase(Connection& connection, QString* failure) {
    if (failure)
        failure->clear();
    try {
        connection.close();
        connection.setConnectionString(drawdb::connectionString(ProgramDir::path()));
        connection.open();
        // Held against every fingerprint shown, before a journal could be
        // begun anew over a cut or dropped one or a witness set anew over
        // marks stripped away.
        const QString path = journal::fingerprintsFile();
        QStringList anchor;
        for (const QString& told : {journal::checkNotedFingerprint(connection, path),
                                    journal::checkNotedWitness(connection, path)})
            if (!told.isEmpty())
                anchor << told;
        if (!anchor.isEmpty())
            MessageBox::show(QStringLiteral("系统提示"), anchor.join(QStringLiteral("\n\n")),
                             MessageBox::Icon::Warning);
        // A file from before the journal gains it now; without it no change
        // could be recorded, so a file that cannot gain it is not used.
        journal::ensure(connection);
        // Likewise the prize items' ranges, kept in a table of their own,
        // and the mark of the items revealed.
        awardrange::ensure(connection);
        drawdb::ensureFinaleMark(connection);
        // The witness passphrase, before anything can be drawn.
        Settings settings = defaultSettings();
        ReadSettings(settings);
        if (!journal::openWitness(connection, settings.WitnessKey))
            throw Error(journal::witnessCancelledText());
    } catch (const Error& e) {
        connection.close();
        if (failure)
            *failure = failureCause(e);
        MessageBox::show(QStringLiteral("错误信息"), failureText(e), MessageBox::Icon::Warning);
        return false;
    }
    // Told now, once, rather than at the first winner, who would then be
    // drawn and not recorded.
    if (connection.isReadOnly()) {
        QString text = QStringLiteral("数据库文件 %1 是只读的，抽奖结果无法记录。\n"
                                      "请让这个文件可以写入（去掉“只读”属性，或把程序放到可以"
                                      "写入的文件夹），再重新启动程序，然后抽奖。")
                           .arg(QDir::toNativeSeparators(ProgramDir::path() + drawdb::kFileName));
        const QString advice = writableFolderAdvice(ProgramDir::path());
        if (!advice.isEmpty())
            text += QStringLiteral("\n") + advice;
        MessageBox::show(QStringLiteral("系统提示"), text, MessageBox::Icon::Warning);
    }
    return true;
}

} // namespace tombolix
