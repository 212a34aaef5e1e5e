#pragma once
// The one dataset class that every form stands on: rows fetched by a parameterised statement
// (:NAME parameters), a cursor, browse / edit / insert states, field definitions, events,
// master-detail by parameter names, locate, a client filter, calculated and lookup fields,
// and writes through update statements (:FIELD new value, :OLD_FIELD old value), either at
// once on post or kept as cached updates until applyUpdates() inside the caller's transaction.
//
// A dataset without a statement is a memory table: fields come from addField() and posted
// rows stay in memory.

#include "core/db/pg_connection.h"
#include "core/db/sort_key.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class Dataset;
class RowStore;
struct WriteTarget;

// Thrown from an event (beforeEdit, beforePost...) or a handler to end the whole user action
// that is running without any message: the error barrier, the editors and the save helper
// pass it on or drop it silently. The event that throws has shown its own message, if any.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "silent abort"; }
};

enum class FieldKind { Data, Calculated, Lookup };

// One column of a dataset: its definition (set by the form, kept across reopens) and access
// to its value in the current row. Definition setters return the field for chaining.
class Field {
public:
    const QString &name() const { return m_name; }   // upper case
    QMetaType::Type type() const { return m_type; }
    FieldKind kind() const { return m_kind; }
    int index() const { return m_index; }            // position among the dataset's fields

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    Field &setDisplayLabel(const QString &label);
    int displayWidth() const { return m_width; }     // characters, 0 = default
    Field &setDisplayWidth(int chars);
    // "dd.MM.yyyy", "dd.MM.yyyy HH:mm", "#,##0.00", "0.00 %"...; empty = default for the type.
    const QString &displayFormat() const { return m_format; }
    Field &setDisplayFormat(const QString &format);
    bool isVisible() const { return m_visible; }
    Field &setVisible(bool visible);
    // Read-only for editors and grids; code may still set the value.
    bool isReadOnly() const { return m_readOnly; }
    Field &setReadOnly(bool readOnly);
    bool isRequired() const { return m_required; }   // post refuses a null value
    Field &setRequired(bool required);
    const QString &origin() const { return m_origin; }   // "TABLE.COLUMN" for conditions
    Field &setOrigin(const QString &origin);
    // Name of a registered value list whose captions are shown for the values.
    const QString &valueList() const { return m_valueList; }
    Field &setValueList(const QString &name);
    bool isHiddenFromChooser() const { return m_hiddenFromChooser; }
    Field &setHiddenFromChooser(bool hidden);
    const QVariant &defaultValue() const { return m_default; }   // given to new rows
    Field &setDefaultValue(const QVariant &value);
    // The database type of a statement column (0 for fields defined in code) and its modifier.
    unsigned int typeOid() const { return m_typeOid; }
    int typeModifier() const { return m_typeMod; }
    // The longest text the field takes: the column's varchar(n) or char(n), or what the form
    // set; 0 when there is no limit. Editors take it as their maximum length.
    int maxLength() const;
    Field &setMaxLength(int chars);

    // Value in the current row (the edit buffer while editing). Reading an inactive or empty
    // dataset gives a null of the field's type.
    QVariant value() const;
    // Converts to the field's type; throws DbError when not editing or not convertible.
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }
    bool isNull() const;
    QString asString() const;       // plain text; dates dd.MM.yyyy; null = ""
    int asInteger() const;
    qlonglong asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    // The value as read from the database (before cached or pending changes); null for new rows.
    QVariant oldValue() const;
    // The value as a grid shows it: value-list caption or the display format applied.
    QString displayText() const;
    Dataset &dataset() const { return *m_ds; }

private:
    friend class Dataset;
    Field(Dataset *ds, const QString &name, QMetaType::Type type, FieldKind kind);
    void changed(bool layout);

    Dataset *m_ds;
    QString m_name, m_label, m_format, m_origin, m_valueList;
    QMetaType::Type m_type;
    FieldKind m_kind;
    int m_index = -1;
    int m_width = 0;
    bool m_visible = true, m_readOnly = false, m_required = false, m_hiddenFromChooser = false;
    QVariant m_default;
    // Lookup fields: the key field of this dataset and where its value is looked up.
    QString m_keyField, m_lookupValueList, m_lookupKey, m_lookupResult;
    QPointer<Dataset> m_lookupDataset;
    bool m_fromStatement = false;   // a column of the last opened statement
    // The table column the statement read the value from as it is (0 for an expression).
    unsigned int m_srcTable = 0;
    int m_srcColumn = 0;
    unsigned int m_typeOid = 0;
    int m_typeMod = -1, m_maxLength = 0;
};

// Formats a value as grids show it: dates "dd.MM.yyyy" unless `format` says otherwise,
// numbers by a "#,##0.00"-style format with Turkish separators, null as "".
QString FormatDisplayValue(const QVariant &value, const QString &format = {});

class Dataset : public QObject {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };
    enum class RowStatus { Unmodified, Modified, Inserted, Deleted };
    enum LocateOption { NoLocateOptions = 0, CaseInsensitive = 1, PartialKey = 2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)
    // What applyUpdates() writes: deletions, modifications and insertions, or all.
    enum ApplyKind { ApplyDeletes = 1, ApplyChanges = 2, ApplyAll = 3 };
    enum class PostErrorAction { Fail, Abort };   // Fail rethrows, Abort drops the error
    // A client filter: the dataset's current row is the row being tested.
    using Predicate = std::function<bool(const Dataset &)>;

    // A dataset on `connection`; without one it runs on MainConnection().
    explicit Dataset(QObject *parent = nullptr);
    explicit Dataset(PgConnection *connection, QObject *parent = nullptr);
    ~Dataset() override;

    // --- statement and parameters ---
    PgConnection *connection() const;            // nullptr when none is set and no main connection
    void setConnection(PgConnection *connection);
    const QString &sql() const { return m_sql; }
    void setSql(const QString &sql);             // parameter values are kept by name
    // Rows stream in one at a time by default, so a long result is never held twice. A list
    // whose statement caps its rows with a small LIMIT takes them in one result instead.
    void setFetchWhole(bool whole) { m_fetchWhole = whole; }
    // Calculated and lookup values of the fetched rows worked out when a row's value is
    // first read (shown, sorted, summed, exported), not for every row as the rows open: a
    // list of a million rows then opens in the time of its fetch. For calculations that read
    // their own row and nothing that changes while the rows are open.
    void setCalcOnRead(bool on) { m_calcOnRead = on; }
    QStringList paramNames() const;              // in order of first appearance
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;   // case-insensitive; null when not set
    void clearParams();

    // --- open and close ---
    void open();        // runs the statement, fetches every row, goes to the first row
    // Opening in two halves, for a long run off the user-interface thread: fetchDetached() runs
    // the statement with the dataset's parameters on the given connection (any thread; the
    // dataset must be left alone meanwhile) and hands the rows back, calling `onRows` with the
    // count so far every thousand rows; openFetched() shows them (user-interface thread). A
    // failed or cancelled fetch leaves the dataset as it was. The table the dataset keeps the
    // rows in is made on the fetching thread too, so showing a million rows takes no pass over
    // them on the user-interface thread.
private:
    struct Row;

public:
    class Fetched {
    public:
        Fetched();
        Fetched(Fetched &&) noexcept;
        Fetched &operator=(Fetched &&) noexcept;
        ~Fetched();
        int rowCount() const;
        explicit operator bool() const { return bool(m_store); }

    private:
        friend class Dataset;
        std::unique_ptr<RowStore> m_store;
        std::unique_ptr<Row[]> m_rows;
    };
    // `onBytes`, when given, gets the bytes received so far after every row, and once more after
    // the last row the larger of that and the bytes the rows are held in.
    Fetched fetchDetached(PgConnection &connection, const std::function<void(int)> &onRows = {},
                          const std::function<void(qint64)> &onBytes = {});
    void openFetched(Fetched rows);
    void openFetched(std::unique_ptr<RowStore> rows);
    void close();
    void refresh();     // reopens and stays on the same row number
    bool isActive() const { return m_state != Inactive; }
    bool isEmpty() const { return viewCount() == 0; }
    // Open with a row under the cursor: what a form's action on "the current record" needs.
    bool hasCurrentRow() const { return isActive() && viewCount() > 0; }
    int recordCount() const { return int(viewCount()); }   // rows passing the filter
    // Runs the statement and hands each row to `onRow` without keeping it (long exports);
    // inside the callback the fields read that row. Return false to stop.
    void forEachRow(const std::function<bool(const Dataset &)> &onRow);
    // Creates the data fields from the statement's result description without running it.
    void describeFields();

    // --- cursor (moving while editing posts first, or drops an untouched new row) ---
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const { return m_cur; }           // 0-based among the visible rows, -1 when empty
    void setRecNo(int row);

    // --- editing ---
    State state() const { return m_state; }
    bool isEditing() const { return m_state == Edit || m_state == Insert; }
    bool isModified() const { return m_modified; }   // the edit buffer was changed
    // The editors bound to the dataset write the text they hold into its fields (as before a
    // post), so that isModified() counts what was typed.
    void writePendingEdits() { Q_EMIT aboutToPost(); }
    // A modified edit or insert, or cached changes not yet applied: what closing would lose.
    bool hasUnsavedChanges() const { return (isEditing() && m_modified) || updatesPending(); }
    void edit();        // on an empty dataset: append()
    void insert();      // a new row before the current one
    void append();      // a new row at the end
    void post();
    void cancel();
    void deleteRecord();
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // --- fields ---
    // Defines a data field before open (definitions survive reopens) or a memory-table column.
    Field &addField(const QString &name, QMetaType::Type type);
    // A field that onCalcFields fills for each row.
    Field &addCalculatedField(const QString &name, QMetaType::Type type);
    // Shows the caption of `keyField`'s value in a registered value list.
    Field &addLookupField(const QString &name, const QString &keyField, const QString &valueList);
    // Shows `resultField` of the row of `list` whose `listKeyField` equals `keyField`'s value.
    Field &addLookupField(const QString &name, const QString &keyField, Dataset *list,
                          const QString &listKeyField, const QString &resultField);
    int fieldCount() const { return int(m_fields.size()); }
    Field &fieldAt(int index) const { return *m_fields[size_t(index)]; }
    Field *findField(const QString &name) const;   // case-insensitive; nullptr when absent
    Field &field(const QString &name) const;       // throws DbError when absent
    QStringList fieldNames() const;
    QVariant value(const QString &fieldName) const { return field(fieldName).value(); }
    void setValue(const QString &fieldName, const QVariant &v) { field(fieldName).setValue(v); }

    // --- rows without moving the cursor (models, exports); row = visible row number ---
    QVariant rowValue(int row, int fieldIndex) const;
    // The sort keys of stored number or date cells as the grid orders them, for many rows of
    // the view at once (RowStore::sortNumbers): out[row] for each row of `rows`, kNoSortKey
    // where the value must be read as a QVariant (an edited row, an infinite date). False, and
    // nothing written, for a field without such keys (derived fields, texts).
    bool rowSortNumbers(const std::vector<int> &rows, int fieldIndex, CellSortKey *out) const;
    QVariant rowValue(int row, const QString &fieldName) const { return rowValue(row, field(fieldName).index()); }
    RowStatus rowStatus(int row) const;

    // --- search ---
    // Fields separated by ';', values one QVariant or a QVariantList; moves on success.
    bool locate(const QString &fields, const QVariant &values, LocateOptions options = NoLocateOptions);
    // The `resultField` value of the first row whose key fields equal the values (no move).
    QVariant lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultField) const;
    void setFilter(Predicate predicate);   // an empty predicate clears the filter
    void clearFilter() { setFilter({}); }
    bool isFiltered() const { return bool(m_filter); }
    // Filters built from simple expressions, to pass to setFilter().
    static Predicate fieldEquals(const QString &field, const QVariant &value);
    static Predicate fieldIn(const QString &field, const QVariantList &values);
    static Predicate allOf(QList<Predicate> predicates);
    static Predicate anyOf(QList<Predicate> predicates);

    // --- master-detail: reopens when the master moves, parameters taken from the master's
    // fields of the same names (a parameter without such a field keeps its own value). A
    // cached detail with pending changes follows only after commitUpdates()/cancelUpdates(). ---
    void setMaster(Dataset *master);
    Dataset *master() const { return m_master; }

    // --- update statements and cached updates ---
    void setInsertSql(const QString &sql) { m_insertSql = sql; }
    void setModifySql(const QString &sql) { m_modifySql = sql; }
    void setDeleteSql(const QString &sql) { m_deleteSql = sql; }
    // Re-reads a written row (server defaults, triggers); its columns go into the same fields.
    void setRefreshSql(const QString &sql) { m_refreshSql = sql; }
    const QString &insertSql() const { return m_insertSql; }
    const QString &modifySql() const { return m_modifySql; }
    const QString &deleteSql() const { return m_deleteSql; }
    const QString &refreshSql() const { return m_refreshSql; }
    // UPDATE and DELETE statements must touch exactly one row (default on).
    void setStrictUpdate(bool strict) { m_strict = strict; }
    void setCachedUpdates(bool cached);
    bool cachedUpdates() const { return m_cached; }
    bool updatesPending() const;
    // Writes the cached changes with the update statements on the dataset's connection, inside
    // whatever transaction the caller holds; the cache stays until commitUpdates().
    void applyUpdates(int kinds = ApplyAll);
    void commitUpdates();   // after the caller's commit: the cached changes become the rows
    // For a form's own statements on the current row: locks the row of `table` that `where`
    // names (parameters as in the update statements) inside the caller's transaction, runs
    // `check` on it as it is now (the form's own rule on its state comes first), refuses with
    // RowChangedError() (core/db/row_guard.h) when it is gone or differs from the row as read,
    // and gives its columns as they are now.
    QVariantMap lockRowAsRead(const QString &table, const QString &where,
                              const std::function<void(const QVariantMap &now)> &check = {});
    // The parameters an update statement gets for the current row: :FIELD its values (the edit
    // buffer while editing), :OLD_FIELD the values as read, and the dataset's parameters.
    QVariantMap rowParams(const QString &sql) const;
    void cancelUpdates();   // drops every cached change and restores the rows as read

    // --- events (std::function; throw from beforePost / beforeDelete to refuse) ---
    std::function<void(Dataset &)> afterOpen;
    std::function<void(Dataset &)> onNewRecord;   // after defaults, on insert and append
    // Before a browsed row goes into edit (edit(), an editor's first keystroke); throw to
    // refuse: the dataset stays in browse. Throw SilentAbort to end the user action quietly.
    std::function<void(Dataset &)> beforeEdit;
    std::function<void(Dataset &)> beforePost;
    // Before a data field of the row being edited takes a new value (from an editor, a grid
    // cell or code): throw (SilentAbort after its message) to refuse it, and the field keeps
    // the value it had.
    std::function<void(Field &, const QVariant &)> onValidate;
    std::function<void(Dataset &)> afterPost;
    std::function<void(Dataset &)> afterScroll;
    std::function<void(Dataset &)> beforeDelete;
    std::function<PostErrorAction(Dataset &, const DbError &)> onPostError;
    // Inside the save's transaction, before a row read from the server is updated or deleted
    // through the update statements: the row as it is now, locked (columns by upper-case name).
    // The form's own rule on the row's state (a status, a statement that took the row) reads it
    // here; throw to refuse (SilentAbort after a message of its own). It runs before the row is
    // compared with what was read.
    std::function<void(Dataset &, const QVariantMap &now, bool deleting)> checkRowNow;
    std::function<void(Dataset &)> onCalcFields;  // sets the calculated fields of one row

Q_SIGNALS:
    // Notifications for models and editors.
    void aboutToReset();
    void resetDone();
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged(Dataset::State state);
    void fieldValueChanged(Field *field);
    void fieldsChanged(bool layout);   // definitions changed; layout: visibility or order
    void aboutToPost();                // editors write pending text

private:
    friend class Field;
    // A row read from the server keeps its data values in m_store (its row there is `seq`,
    // the load order) while `fetched` is set, until it is written; `v` then holds every
    // field's value. For a fetched row `v` is empty or holds only what the calculated and
    // lookup fields got. `orig` holds the values as read of a modified or deleted row. Both
    // vectors are made on first need, so a fetched row that nobody wrote is 16 bytes, kept
    // with the other fetched rows in one array.
    struct Row {
        struct Values {
            QVector<QVariant> v, orig;
        };
        // The row status in one byte.
        struct Status {
            quint8 s = quint8(RowStatus::Unmodified);
            operator RowStatus() const { return RowStatus(s); }
            Status &operator=(RowStatus v)
            {
                s = quint8(v);
                return *this;
            }
        };
        std::unique_ptr<Values> x;
        quint32 seq = 0;        // load order; for a fetched row also its row in m_store
        Status status;
        bool fetched = false;   // the data values are those of m_store's row `seq`
        QVector<QVariant> &v() { return values().v; }
        QVector<QVariant> &orig() { return values().orig; }
        const QVector<QVariant> &v() const { return x ? x->v : none(); }
        const QVector<QVariant> &orig() const { return x ? x->orig : none(); }
        Values &values()
        {
            if (!x) x = std::make_unique<Values>();
            return *x;
        }
        static const QVector<QVariant> &none()
        {
            static const QVector<QVariant> empty;
            return empty;
        }
    };
    struct Staged {
        quint64 seq;
        QVariantMap values;
    };

    QVariant activeValue(const Field &f) const;
    QVariant cell(const Row &r, int fieldIndex) const;
    QVector<QVariant> rowData(const Row &r) const;   // every field's value
    QVector<QVariant> *writableRow(const Field &f);
    QVariant oldValueOf(const Field &f) const;
    void rebuildFieldIndex();
    Field &makeField(const QString &name, QMetaType::Type type, FieldKind kind);
    void checkClosed(const char *what) const;
    void bindColumns(const QVector<ColumnInfo> &cols, QVector<int> &map);
    std::unique_ptr<RowStore> fetch(PgConnection &c, const QVariantMap &params,
                                    const std::function<void(int)> &onRows = {},
                                    const std::function<void(qint64)> &onBytes = {});
    void loadStore(Fetched fetched);
    // The table of `rows` fetched rows, each standing for its row of the store.
    static std::unique_ptr<Row[]> fetchedRows(int rows);
    void setState(State s);
    void setCurrent(int row, bool force = false);
    void checkBrowse();
    void startNew(bool atEnd);
    void calcRow(QVector<QVariant> &values, const Row *fetched = nullptr);
    void calcRow(Row &r);
    void calcOnRead(const Row &r) const;   // a fetched row's derived values, first read
    void calcAll();
    bool hasDerivedFields() const;   // a calculated or lookup field exists
    bool passesFilter(const Row &r) const;
    void rebuildView();
    int viewIndexOf(const Row *r) const;
    size_t allIndexOf(const Row *r) const;
    size_t allCount() const { return m_allIsLoaded ? m_loadedCount : m_all.size(); }
    Row *allAt(size_t i) const { return m_allIsLoaded ? &m_loaded[i] : m_all[i]; }
    size_t viewCount() const { return m_viewIsAll ? allCount() : m_view.size(); }
    Row *viewAt(size_t i) const { return m_viewIsAll ? allAt(i) : m_view[i]; }
    std::vector<Row *> &allRows();    // m_all, made when still m_loaded in order
    void clearRows();                 // drops every row, fetched, new and deleted
    void dropRow(Row *r);             // frees a row that left every list
    QVariantMap statementParams(const QString &sql, const QVector<QVariant> &values,
                                const QVector<QVariant> &old) const;
    // Runs an update statement. `asRead`: the statement writes a row read from the server,
    // which must still be as it was read (see core/db/row_guard.h).
    PgResult runUpdate(const QString &sql, const QVector<QVariant> &values, const QVector<QVariant> &old,
                       bool strict, bool asRead = false);
    // A field and the column of a written table it was read from.
    struct ColumnRead {
        int field;
        QString column;
    };
    QVector<ColumnRead> columnsRead(const QString &table);
    // "<ref>.COLUMN AS velmora_f<field>, ..." of the columns read (the server's who and when
    // columns only `withStamps`).
    QString selectList(const WriteTarget &t, const QVector<ColumnRead> &read, bool withStamps) const;
    // Locks the row(s) the target's WHERE names and compares a single one with `old`; gives
    // its values by field name.
    QVariantMap checkRowAsRead(const WriteTarget &t, const QVector<ColumnRead> &read, const QVector<QVariant> &values,
                               const QVector<QVariant> &old, bool deleting,
                               const std::function<void(const QVariantMap &)> &check = {});
    void mergeColumns(const PgResult &res, QVector<QVariant> &values) const;
    void writeRow(Row &row, bool inserted, QVector<QVariant> &values);
    const QString &statementFor(RowStatus status) const;
    void masterMoved();
    void notifyDetails();
    QVariantMap masterParams() const;
    QVariant typedNull(const Field &f) const;

    PgConnection *m_conn = nullptr;
    QString m_sql;
    QVariantMap m_params;   // keys upper case
    QString m_insertSql, m_modifySql, m_deleteSql, m_refreshSql;
    QHash<QString, QVector<ColumnInfo>> m_tableColumns;   // written tables as described, by name
    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_fieldIndex;   // upper-case name -> index
    // The rows. Fetched rows live in m_loaded (one array, never resized while loaded), new
    // ones in m_added; m_all lists every row in load order and m_view the rows that pass the
    // filter. While no row was inserted or removed, m_all is m_loaded in order and is not
    // stored (m_allIsLoaded); while no filter is set, m_view is m_all and is not stored
    // (m_viewIsAll). Read them through allCount()/allAt() and viewCount()/viewAt(); change
    // m_all through allRows(), m_view only while !m_viewIsAll.
    std::unique_ptr<Row[]> m_loaded;
    size_t m_loadedCount = 0;
    std::vector<std::unique_ptr<Row>> m_added;
    std::vector<Row *> m_all;
    std::vector<Row *> m_view;
    bool m_allIsLoaded = true, m_viewIsAll = true;
    std::vector<Row *> m_deleted;                  // cached deletions
    std::vector<Staged> m_staged;                  // values written back by applyUpdates()
    std::unique_ptr<RowStore> m_store;             // the rows as read
    QVector<int> m_storeCol;                       // field index -> column of m_store, -1 none
    int m_fetchFormat = -1;                        // result format that suited the statement last time
    bool m_fetchWhole = false;
    bool m_calcOnRead = false;
    quint32 m_nextSeq = 0;   // seq of the next new row; restarts with every load
    int m_cur = -1;
    bool m_eof = true, m_bof = true;
    State m_state = Inactive;
    QVector<QVariant> m_buffer;   // the edit buffer
    Row *m_editRow = nullptr;
    bool m_modified = false;
    bool m_cached = false, m_readOnly = false, m_strict = true;
    Predicate m_filter;
    QPointer<Dataset> m_master;
    QVector<QPointer<Dataset>> m_details;
    QVariantMap m_lastMasterParams;
    QStringList m_paramNames;
    // While calculating, filtering or streaming, the fields read (and write) this row.
    mutable const QVector<QVariant> *m_probe = nullptr;
    mutable const Row *m_probeRow = nullptr;
    QVector<QVariant> *m_calcTarget = nullptr;
    // Index of lookup() by key field values, rebuilt when the rows change.
    mutable QHash<QString, QHash<QString, int>> m_lookupIndex;
    mutable quint64 m_lookupGen = 0, m_dataGen = 1;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)
