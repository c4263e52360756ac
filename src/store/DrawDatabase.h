#pragma once

#include <QString>

namespace tombolix {

class Connection;

// The Draw database: config.dll in the program directory, an encrypted
// SQLite file keyed with the event password.
namespace drawdb {

inline const QString kFileName = QStringLiteral("config.dll");
inline const QString kPassword = QStringLiteral("TrueGate742");

// The connection string for the database file in `dir` (with its trailing
// separator). Only its data source and password mean anything to our engine;
// the other pieces are kept as the event files have always carried them.
QString connectionString(const QString& dir);

// Makes the five empty tables in a new database, and the journal.
void createSchema(Connection& connection);

// Gives a file from before the mark of an item revealed (压轴, AwardItem's
// IsFinale) the column, every item unmarked; nothing to do on a file that can
// only be read, whose items then draw as before.
void ensureFinaleMark(Connection& connection);

// Fills a new database with a fictional event: `employees` people across a
// few companies and departments, and five prize items in drawing order.
void fillDemoEvent(Connection& connection, int employees);

} // namespace drawdb

// Opens the connection on config.dll in the program directory, and gives a
// file without a journal its journal. On failure shows the cause in Chinese
// and the engine's text in the "错误信息" box and returns false. A file that
// can only be read is told at once. The cause is also left in `failure`.
bool ConnectDatabase(Connection& connection, QString* failure = nullptr);

} // namespace tombolix
