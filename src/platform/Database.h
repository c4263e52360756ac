#pragma once

#include "platform/Error.h"
#include "platform/RowIndex.h"
#include "platform/RowStore.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tombolix {

// One connection to an encrypted database file. The connection string is a
// list of `name=value;` pairs, values optionally between double quotes; the
// pairs read are `Data Source` (the file) and `Jet OLEDB:Database Password`
// (the key). The file must exist: the program never creates its database.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(const QString& text) { connectionString_ = text; }
    const QString& connectionString() const { return connectionString_; }

    // Raises DbError with the engine's text when the file cannot be opened or
    // the key does not fit. Does nothing when already open.
    void open();
    void close();
    // Closes the file and opens it again as it was last opened, so what is
    // read next is what the file itself holds (after a failed write, what a
    // restart would find).
    void reopen();
    bool isOpen() const { return db_ != nullptr; }
    // The engine could open the file for reading only (a file or a disk
    // that is write-protected): every write will fail.
    bool isReadOnly() const;
    // A connection opened for reading only is opened again once its file can
    // be written (the operator lifted the protection); true when it was.
    bool reopenIfWritable();
    // How long a statement waits for another program's lock before it fails
    // busy; every opening sets kLockWaitMs.
    static constexpr int kLockWaitMs = 5000;
    void setLockWait(int milliseconds);

    // Opens an existing file or creates a new one with the key; for the
    // companion tool, which makes new event databases.
    void openFile(const QString& path, const QString& key, bool create);
    // Opens the file `other` has open, with its key: a second connection for
    // work on another thread.
    void openLike(const Connection& other);
    // Opens an existing file to read it and nothing else, for checking a
    // copy: no byte of it changes (it stays in the journal mode it is in)
    // and nothing is made beside it when no writer has it open. Works in a
    // folder the user may not write.
    void openFileReadOnly(const QString& path, const QString& key);

    // Runs a command; returns the rows it changed (0 when it matched none).
    int execute(const QString& sql);
    // Runs a command whose values are bound, not written into the text.
    int execute(const QString& sql, const QVariantList& values);
    qint64 lastInsertId() const;
    // Runs several statements separated by ';' (a schema); nothing is bound.
    void executeScript(const QString& sql);

    sqlite3* handle() const;
    // The engine's latest message for this connection.
    QString engineMessage() const;

    static QString connectionValue(const QString& connectionString, const QString& name);

    // Prepared statements kept for their text's next run, which saves most
    // of the cost of a short query. A statement is taken while it runs and
    // handed back reset.
    sqlite3_stmt* takeIdleStatement(const QString& sql);
    void keepIdleStatement(const QString& sql, sqlite3_stmt* stmt);

private:
    void finalizeIdleStatements();
    // Whether the file can be written; if so, its -wal and -shm files are
    // made writable as it is, or FileError names the one that cannot be.
    static bool freeCompanionFiles(const QString& path);
    // `heldHere`: another connection of this process has the file open.
    void openWith(const QString& path, const QString& key, bool create, bool readOnly,
                  bool heldHere = false);

    QString connectionString_;
    QString openedPath_;
    QString openedKey_;
    sqlite3* db_ = nullptr;
    int savepointDepth_ = 0;
    std::vector<std::pair<QString, sqlite3_stmt*>> idleStatements_;
    friend class Transaction;
};

// Everything written inside the guard is committed together by commit(), or
// not at all when the guard goes out of scope first (an error, a return).
// Guards nest: an inner guard is a savepoint inside the outer one.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& connection_;
    QString name_;
    bool done_ = false;
};

class DataSet;

// Told of every change of a data set's rows and of its cursor, whoever makes
// it, so a view of the rows follows the data set. Rows are numbered as a view
// shows them (DataSet::viewCount): a row being inserted counts at its place.
// The "about to" calls come while the rows are still as before.
class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetAboutToReset() {}
    virtual void dataSetReset() {}
    virtual void rowAboutToBeInserted(int /*row*/) {}
    virtual void rowInserted(int /*row*/) {}
    virtual void rowAboutToBeRemoved(int /*row*/) {}
    virtual void rowRemoved(int /*row*/) {}
    virtual void rowChanged(int /*row*/) {}
    // The current row moved, or it began or ended an edit.
    virtual void currentChanged() {}
    // The data set is going away: forget it.
    virtual void dataSetDestroyed() {}
};

// The rows of a select, fixed when it opens (a static cursor): changes made by
// other statements show only after close and open. Rows changed through the
// data set are written to its table at once and show in it at once. A data
// set over one table can edit, append, insert and delete rows; the table is
// the one the select reads, and rows are identified by their RecNo.
class DataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { NoOptions = 0, CaseInsensitive = 1 };
    enum class FieldKind { Other, Text, Integer, Boolean };
    // What the table's schema says of a field: its kind and, for a text, the
    // most characters it takes (0 for no limit).
    struct FieldInfo {
        FieldKind kind = FieldKind::Other;
        int size = 0;
    };
    // A field looked up in another data set (addLookupField).
    struct Lookup {
        QString keyField;
        DataSet* source;
        QString sourceKey;
        QString resultField;
    };

    // Sets defaults for an appended or inserted row.
    using NewRecordHook = std::function<void(DataSet&)>;
    // Reacts to a field set while editing (may raise to refuse the value).
    using FieldChangeHook = std::function<void(DataSet&, const QString& field)>;
    // Told of a row written to the table through the data set, in the same
    // transaction as the write and before it is committed: the row's stored
    // fields as they were (empty for a new row) and as they are now (empty for
    // a deleted row). When it raises, the write is undone.
    using WriteHook = std::function<void(DataSet&, const QStringList& fields,
                                         const QVariantList& before, const QVariantList& after)>;

    // Per column: the table and column it comes from, and its declared type.
    struct Origin {
        QString table;
        QString column;
        QString declaredType;
    };
    // The rows of a select and what they are, as open() reads them.
    struct Snapshot {
        QStringList columns;
        std::vector<Origin> origins;
        QHash<QString, int> columnByName; // lower-case and as-spelled name -> index
        QString table;                    // the one table all columns come from, else empty
        RowStore rows;
        // What locate needs, built beside the rows (prepareLocate).
        std::map<QString, std::unique_ptr<RowIndex>> indexes;
    };
    // Reads the rows of `sql` on `connection`, which may be another thread's
    // own connection: a large list is read there while the window turns.
    static Snapshot read(Connection& connection, const QString& sql);
    // Builds what locate needs for these fields on the rows read, on the
    // thread that read them; the data set opened on them has it at once.
    static void prepareLocate(Snapshot& snapshot, const QString& fields);

    explicit DataSet(Connection& connection, const QString& sql = QString());
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    Connection& connection() const { return connection_; }
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }

    void open();
    // Opens on rows read by this data set's select elsewhere (read()).
    void openFrom(Snapshot snapshot);
    void close();
    // Closes the file and opens it again as it was last opened, so what is
    // read next is what the file itself holds (after a failed write, what a
    // restart would find).
    void reopen();
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    bool isEmpty() const;
    int recordCount() const;
    void first();
    void next();
    bool eof() const;
    // 0-based position of the current row; recordCount() past the end.
    int position() const { return pos_; }

    QStringList fieldNames() const;
    bool hasField(const QString& name) const;
    QVariant value(const QString& name) const;
    QVariant value(int index) const;
    QString asString(const QString& name) const;
    int asInteger(const QString& name) const;
    bool asBoolean(const QString& name) const;
    // Field 0 of the first row of a one-value query as an integer.
    int scalarInteger() const;

    // Moves to the first row, in the data set's order, whose fields (names
    // separated by ';') equal the values; tells whether one was found. Values
    // are compared as texts. A row being edited is posted first, as when
    // moving to another row; a refused post raises and nothing moves.
    bool locate(const QString& fields, const QVariantList& values, int options = NoOptions);
    // Builds what locate needs for these fields now, so that the first
    // locate answers as fast as the next ones.
    void prepareLocate(const QString& fields, int options = NoOptions) const;
    // The row locate would move to, or -1; the cursor stays where it is.
    int find(const QString& fields, const QVariantList& values, int options = NoOptions) const;
    // The rows, in the data set's order, whose values of the fields no
    // earlier row holds: one row for each distinct value, its first.
    std::vector<int> firstRowsOf(const QString& fields) const;

    void edit();
    void append();
    void insert();
    void setField(const QString& name, const QVariant& value);
    void post();
    void cancel();
    // The row being edited or inserted has a field set.
    bool hasChanges() const;
    // Deletes the current row; the cursor goes to the row after it, or to the
    // new last row when it was the last.
    void remove();

    // The rows as a view shows them: the stored rows, with a row being
    // inserted at its place, and a row being edited with its values as set
    // so far. 0 rows while closed.
    int viewCount() const;
    // The current row in that numbering (viewCount() when past the end).
    int viewPosition() const;
    // The index of a stored field, -1 for none (a lookup field has none).
    int fieldIndex(const QString& name) const { return columnIndex(name); }
    QVariant viewValue(int row, int field) const;
    // The integer a stored row holds in a field of integers alone (RecNo),
    // made into no QVariant: for a walk over every row of a large list.
    // Raises DbError for a field that holds anything else.
    qint64 storedInteger(int row, int field) const;
    // Also reads lookup fields.
    QVariant viewValue(int row, const QString& name) const;
    // Moves to a row of the view; a row being edited is posted first (or
    // dropped when untouched), as by next().
    void moveTo(int row);
    FieldInfo fieldInfo(const QString& name) const;
    const Lookup* lookupField(const QString& name) const;

    void addObserver(DataSetObserver* observer);
    void removeObserver(DataSetObserver* observer);

    void setNewRecordHook(NewRecordHook hook) { newRecordHook_ = std::move(hook); }
    void setFieldChangeHook(FieldChangeHook hook) { fieldChangeHook_ = std::move(hook); }
    void setWriteHook(WriteHook hook) { writeHook_ = std::move(hook); }
    // A read-only field whose value is `resultField` of the row of `source`
    // whose `sourceKey` equals this row's `keyField`.
    void addLookupField(const QString& name, const QString& keyField, DataSet* source,
                        const QString& sourceKey, const QString& resultField);

private:
    using Row = RowStore::Row;

    int columnIndex(const QString& name) const;
    int requireColumn(const QString& name) const;
    QVariant currentCell(int column) const;
    QVariant viewCell(int row, int column) const;
    QVariant lookupValue(const Lookup& lookup, const QVariant& key) const;

    void startNewRow(int at);
    template <typename F> void notify(F f) {
        for (DataSetObserver* o : std::vector<DataSetObserver*>(observers_))
            f(*o);
    }
    void requireTable() const;
    void requireRow() const;
    void finishPendingChange();
    void resetIndexes();
    // After a post: what a write of row `row` (formerly `before`, when
    // edited) leaves true of the indexes is kept, the rest is dropped.
    void updateIndexesAfterAppend(int row);
    void updateIndexesAfterEdit(const Row& before, int row);
    static QString indexId(const QString& fields, bool ci);
    const RowIndex& indexFor(const QString& fields, bool ci) const;
    Row readBack(qint64 recNo) const;

    Connection& connection_;
    QString sql_;
    QString table_;
    QStringList columns_;
    std::vector<Origin> origins_;
    mutable QHash<QString, QString> schemaText_; // table -> its create statement
    std::vector<DataSetObserver*> observers_;
    QHash<QString, int> columnByName_; // lower-case and as-spelled name -> index
    RowStore rows_;
    int pos_ = 0;
    State state_ = State::Inactive;
    Row buffer_;
    std::vector<bool> changed_;
    int insertAt_ = 0;
    NewRecordHook newRecordHook_;
    FieldChangeHook fieldChangeHook_;
    WriteHook writeHook_;
    QHash<QString, Lookup> lookups_; // lower-case name -> lookup
    // Lazily built per field list and option.
    mutable std::map<QString, std::unique_ptr<RowIndex>> indexes_;
};

// A select or a single command on the connection, made and freed within the
// routine that runs it.
class Query : public DataSet {
public:
    using DataSet::DataSet;
    // Runs a command and returns the rows it changed.
    int execSql(const QString& sql) { return connection().execute(sql); }
};

} // namespace tombolix
