#pragma once
// TDM1, the one shared data module of the program: the three connections to the firm
// database, the version check, the cached lookup datasets, memory tables and value lists that
// forms of every subsystem bind to by name, and the small server routines beside them
// (server clock, locked counters, lookup refresh, dealer upload log, dealer risk report).
//
// Start-up runs its creation twice: a light pass before the login (main connection and the
// version check) and a full pass after it (second and third connection, firm parameters,
// lookups, code lists and the version check again).

#include "core/db/pg_connection.h"
#include "core/db/dataset.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <functional>
#include <optional>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The cached lookups and memory tables of the module are datasets: forms bind to them.
using DmDataset = Dataset;

// A value of a dataset row by field name (null when the field or row does not exist).
QVariant LookupValue(const Dataset &dataset, int row, const QString &field);
int LookupFieldIndex(const Dataset &dataset, const QString &field);

// 1 while the start-up creates the data module before the login (light pass), 0 otherwise.
extern int StartupMode;

// How a repository item presents its values.
enum class RepositoryKind { ImageCombo, CheckCombo, Lookup, CheckBox };

// A named repository item. Every item with values is also registered under its name in
// ValueLists::instance(); lookups register their key -> first shown column there.
struct RepositoryItem {
    QString name;
    RepositoryKind kind = RepositoryKind::ImageCombo;
    QString dataset;                       // lookups: the dataset shown
    QString keyField;                      // lookups: the stored value
    QStringList listFields;                // lookups: the shown columns, the first one is the caption
    QStringList hiddenFields;              // lookups: columns kept for filters only
    QHash<QString, QString> fieldLists;    // lookups: column -> value list its values are shown with
};

// The outcome of one creation pass. Anything but Accepted ends the program.
enum class DmResult {
    Accepted,
    ConnectionFailed,   // the main connection could not be opened ("Hata:" shown)
    Refused,            // the version check refused the program (its text shown)
    Failed,             // an error while reading parameters, lookups or the version ("Hata:" shown)
};

// The answer of the version check.
struct VersionAnswer {
    int id = 0;
    QString text;
};

class TDM1 : public QObject {
    Q_OBJECT
public:
    static TDM1 &instance();
    ~TDM1() override;

    // One creation pass. `server` gives host, port and database of the server; the login,
    // password and firm schema come from the run-time state (DbUserName, DbPassword,
    // FirmDatabaseName), falling back to the values in `server` while those are empty.
    // Errors while filling the code lists after an accepted full pass are thrown (DbError).
    DmResult create(const ConnectionSettings &server, bool lightPass);
    // Closes every dataset and the three connections; clears the main connection.
    void destroy();

    PgConnection &Database1() { return m_main; }         // main connection (MainConnection())
    // The second connection (long lists, reports) and the third (the table-level lists,
    // imports) sign in when a form first asks for them, not at the start: most sessions never
    // need them. A failed sign-in leaves the connection closed and is not tried again.
    PgConnection &UniConnection1();
    PgConnection &ADOConnection1();
    // Run on the second connection when it opens (the resumed login of the start).
    void setSecondConnectionSetup(std::function<void(PgConnection &)> setup) { m_secondSetup = std::move(setup); }
    // The reports' read connection: the second connection's database and login on the reports
    // server (core/db/report_connection.h), opened at first use; when a standby is set but
    // cannot be reached, on the main server, with the note in the action log.
    PgConnection &ReportConnection();

    // The session settings of the main connection: day-month-year dates, lock time-out,
    // the workstation id.
    void InitSession();
    // Runs SP_GET_ACCESS (module, program version, "tr") and answers the user as the start-up
    // requires; true when the program may go on.
    bool checkVersion();
    VersionAnswer readVersion();

    // A dataset by its name ("TBayi") or by its data source's name ("DSBayi"); nullptr when
    // there is none.
    DmDataset *dataset(const QString &name) const;
    QStringList datasetNames() const;
    const RepositoryItem *repositoryItem(const QString &name) const;
    QStringList repositoryItemNames() const;

    void OpenClaimCodeLists();
    // Reopens the cached datasets of a table after it was edited and rebuilds the value
    // lists made from them. An empty name refreshes everything; "CLKODTIP" refreshes the
    // dataset of `codeType`.
    void RefreshLookup(const QString &tableName, int codeType = 0);
    // Positions QBayiLogTrh on the dealer's latest BAYILOG row of the operation.
    void GetBayiLogTarih(const QString &dealerCode, const QString &operation);

    // The application name the two firm connections report for a login.
    static QString applicationNameFor(const QString &login);

private:
    TDM1();
    ConnectionSettings firmSettings(const ConnectionSettings &server) const;
    void openSecondConnections(const ConnectionSettings &server);
    void openMainConnection(const ConnectionSettings &server);
    void defineDatasets();
    void defineRepository();
    DmDataset *make(const QString &name, const QString &dataSource, const QString &sql);
    struct MemoryField {
        const char *name;
        QMetaType::Type type;
    };
    DmDataset *memoryTable(const QString &name, const QString &dataSource, std::initializer_list<MemoryField> fields,
                           const QList<QVariantList> &rows);
    static void fillMemoryTable(DmDataset &d, const QList<QVariantList> &rows);
    void openFullPassLookups();
    void fillFullPassLists();
    void fillMemoryTables();
    void setLookupValueList(const RepositoryItem &item, const DmDataset &d);
    void reopen(const QString &datasetName);
    void rebuildListsOf(const QString &datasetName);
    void fillListFromSql(const QString &list, const QString &sql, RepositoryKind kind);
    void readClaimDefaults();
    void fixed(const QString &name, RepositoryKind kind, std::initializer_list<std::pair<QVariant, QString>> items);
    void addItem(RepositoryItem item);

    PgConnection m_main, m_second, m_third, m_report;
    std::optional<ConnectionSettings> m_secondPending, m_thirdPending;   // set by a full pass until first use
    std::function<void(PgConnection &)> m_secondSetup;
    QString m_serverName;
    std::vector<DmDataset *> m_datasets;              // children of this object, creation order
    QHash<QString, DmDataset *> m_byName;             // upper-case dataset and data source names
    QHash<QString, RepositoryItem> m_repository;      // upper-case item names
    QStringList m_repositoryOrder;
    bool m_hotkeyInstalled = false;
};

TDM1 &DM1();

// The creation routine of the start-up: a light pass while StartupMode is 1, else a full pass.
DmResult DM1Create(const ConnectionSettings &server);
void DM1Destroy();

// The organisation lists, defined once: cxOrg ("Otomotiv", "Otobüs") and cxRepOrg ("OM",
// "OB", "OM+OB"). The data module registers them; forms that may open before it call this.
void RegisterOrganisationLists();

// The database server's clock (clock_timestamp(), not the transaction time).
QDateTime ServerNow();
QDate ServerToday();
QDateTime ServerNowAsDate();
QDateTime ServerNowAsDateTime();

// Hands out the next number of a one-row counter table: returns the column's value before
// the increment. The table and column must be known counters (NEW... tables, YENINO).
// When another user holds the counter row longer than the lock time-out, shows
// "Diğer Kullanıcı Dosyaya Yazıyor.2-3 saniye sonra OK tuşuna basın." and tries again on OK;
// closing the message otherwise passes the error on.
double NextCounter(const QString &tableName, const QString &columnName);
double NextCounterOn(PgConnection &connection, const QString &tableName, const QString &columnName);
// The counter tables NextCounter accepts.
QStringList CounterTables();

void OpenClaimCodeLists();
void RefreshLookup(const QString &tableName, int codeType = 0);

// Background colours of the shared grid row styles "cxStyleCream" and "cxStyleRed" (the names
// rows give through FieldRole::RowStyle); an invalid colour for any other name.
QColor GridStyleBackground(const QString &styleName);
