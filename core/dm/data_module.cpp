/*
 * Holds the program's shared connections, its read-only lookup datasets and the named value lists
 * copied from them. Construction registers datasets and lists without needing a database. create()
 * then signs in, sets up the session, checks the version and, in a full pass, opens the lookups
 * and fills the lists. Afterwards reopen() is the common path: it reads a dataset again and
 * rebuilds the lists that depend on it. The free functions at the end forward to the single
 * instance or add the server clock, counters and grid colours.
 */
#include "core/dm/data_module.h"
#include "core/db/report_connection.h"

#include "core/data/value_lists.h"
#include "core/db/main_connection.h"
#include "core/dm/statement_dump.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/ui_service.h"

#include <QCoreApplication>

// Read by DM1Create, so it has to be set before that call: 1 gives the light pass, other values
// the full pass.
int StartupMode = 0;

namespace {
const QString kCounterBusy = QStringLiteral("Diğer Kullanıcı Dosyaya Yazıyor.2-3 saniye sonra OK tuşuna basın.");
// Sent to the server as a bare number, which lock_timeout takes as milliseconds. The main and the
// second connection get it; the third is opened without it.
constexpr int kLockTimeoutMs = 30000;
constexpr int kConnectTimeoutS = 30;

QString hata(const DbError &e) { return QStringLiteral("Hata:") + e.message(); }
}

TDM1 &TDM1::instance()
{
    // The destructor therefore does not run at exit, and destroy() is what closes the connections.
    // The constructor must not call DM1(), since the static is still being built then.
    static TDM1 *dm = new TDM1;   // lives to the end of the process, like the program's module
    return *dm;
}

TDM1 &DM1() { return TDM1::instance(); }

// SQL lookups get their text and stay closed, and the lists get fixed or empty contents, so both
// can be found by name before create() has signed in.
TDM1::TDM1()
{
    setObjectName(QStringLiteral("DM1"));
    defineDatasets();
    defineRepository();
}

TDM1::~TDM1() = default;

// The fixed prefix takes 12 of the 32 characters, which leaves 20 for the login: one of 25
// characters loses its last 5.
QString TDM1::applicationNameFor(const QString &login)
{
    return QString(QStringLiteral("VELMORA DMS;") + login).left(32);
}

// The firm's own user, password and schema replace the server's values where they are filled in;
// an empty one changes nothing. A firm is selected through the search path, and its name is
// lowercased because PostgreSQL folds unquoted names to lower case: "FIRMA1 " gives firma1. The
// application name is cleared, so a connection that wants one sets it afterwards.
ConnectionSettings TDM1::firmSettings(const ConnectionSettings &server) const
{
    ConnectionSettings s = server;
    if (!DbUserName.isEmpty()) s.user = DbUserName;
    if (!DbPassword.isEmpty()) s.password = DbPassword;
    if (!FirmDatabaseName.isEmpty()) s.searchPath = FirmDatabaseName.trimmed().toLower();
    s.applicationName.clear();
    return s;
}

// Second and third connection of the full pass: their settings are kept, and each signs in
// when it is first asked for.
void TDM1::openSecondConnections(const ConnectionSettings &server)
{
    const ConnectionSettings base = firmSettings(server);
    // Closing both first keeps a repeated create() from going on with a session of the former firm
    // or user. The login is copied into the settings here, so CurrentUser must be filled by now.
    m_third.close();
    m_second.close();
    ConnectionSettings s = base;
    s.applicationName = applicationNameFor(CurrentUser.login);
    s.connectTimeoutSeconds = kConnectTimeoutS;
    m_secondPending = s;
    // The third connection reports neither an application name nor a workstation.
    m_thirdPending = base;
}

// Signs in on the first request after openSecondConnections. A DbError from the open, the session
// setup or the m_secondSetup hook is not passed on: the connection is closed again and returned
// closed, which the caller can see from isOpen().
PgConnection &TDM1::UniConnection1()
{
    if (m_secondPending && !m_second.isOpen()) {
        // Copied, because the reset on the next line destroys the stored settings. Resetting
        // before the attempt allows one try: after a failure later calls return the closed
        // connection at once and do not wait for the connect timeout again. openSecondConnections
        // stores settings for a new try.
        const ConnectionSettings s = *m_secondPending;
        m_secondPending.reset();
        try {
            m_second.open(s);
            m_second.execSessionSetup(QStringLiteral("SELECT set_config('lock_timeout', $1, false), "
                                                     "set_config('velmora.workstation_id', $2, false)"),
                                      {QString::number(kLockTimeoutMs), CurrentUser.login});
            if (m_secondSetup) m_secondSetup(m_second);
        } catch (const DbError &) {
            m_second.close();
        }
    }
    return m_second;
}

// Works like UniConnection1, with one attempt and a closed connection on failure, but without
// session setup: no lock timeout and no workstation id are set.
PgConnection &TDM1::ADOConnection1()
{
    if (m_thirdPending && !m_third.isOpen()) {
        const ConnectionSettings s = *m_thirdPending;
        m_thirdPending.reset();
        try {
            m_third.open(s);
        } catch (const DbError &) {
            m_third.close();
        }
    }
    return m_third;
}

// Unlike the other two this connection signs in at once, and its DbError goes to create(), which
// answers ConnectionFailed. Closing m_main first gives a repeated create() a new session with the
// current login and firm.
void TDM1::openMainConnection(const ConnectionSettings &server)
{
    m_main.close();
    ConnectionSettings s = firmSettings(server);
    s.applicationName = applicationNameFor(CurrentUser.login);
    s.connectTimeoutSeconds = kConnectTimeoutS;
    m_main.open(s);
}

void TDM1::InitSession()
{
    // Dates are read day.month.year, as the Turkish session of the original server did;
    // results stay in ISO form for the client's conversion. Lock waits end after 30 s.
    m_main.execScript(QStringLiteral("SET DateStyle = 'ISO, DMY'"));
    // The third argument false makes a setting last for the session; true would drop it at the end
    // of the transaction. The values are bound, so a login containing a quote needs no escaping.
    m_main.execSessionSetup(QStringLiteral("SELECT set_config('lock_timeout', $1, false), "
                                           "set_config('velmora.workstation_id', $2, false)"),
                            {QString::number(kLockTimeoutMs), CurrentUser.login});
}

// Failures inside the two try blocks are shown to the user here and returned as a result:
// ConnectionFailed when the main sign-in fails, Failed when a later query does, Refused when the
// version check says no. The light pass does the sign-in, the session setup and the version check,
// and leaves out the other connections, the firm tables and the lookups.
DmResult TDM1::create(const ConnectionSettings &server, bool lightPass)
{
    if (!m_hotkeyInstalled) {
        InstallDumpHotkey();
        m_hotkeyInstalled = true;
    }
    m_serverName = ServerName.isEmpty() ? server.host : ServerName;
    // Registered before it is opened, so MainConnection() means m_main from here on, also when the
    // sign-in below fails.
    SetMainConnection(&m_main);

    if (!lightPass) openSecondConnections(server);

    try {
        openMainConnection(server);
    } catch (const DbError &e) {
        ShowError(hata(e));
        return DmResult::ConnectionFailed;
    }

    InitProgramFolders();
    // Only the main program (module 1) names a settings file; the companion programs have none.
    if (ModuleNumber != 1) SettingsFileName.clear();

    bool accepted = false;
    bool failed = false;
    try {
        InitSession();
        if (!lightPass) {
            // The firm parameters are read to prove the firm tables are there.
            m_main.exec(QStringLiteral("SELECT * FROM FIRKIM"));
            m_main.exec(QStringLiteral("SELECT * FROM PARAMET"));
            m_main.exec(QStringLiteral("SELECT * FROM PARAMUH"));
            openFullPassLookups();
        }
        // The check follows the lookups, so a refused program has already opened them; the lists
        // of fillFullPassLists wait for an accepted answer.
        accepted = checkVersion();
    } catch (const DbError &e) {
        ShowError(hata(e));
        failed = true;
    }
    if (failed) return DmResult::Failed;
    if (!accepted) return DmResult::Refused;
    // This stands outside the try blocks: a DbError raised while the lists are filled leaves
    // create() as an exception.
    if (!lightPass) fillFullPassLists();
    return DmResult::Accepted;
}

PgConnection &TDM1::ReportConnection()
{
    // Chooses settings without making the second connection sign in: those of the open second
    // connection, else its pending ones, else the main connection's. The last case covers a light
    // pass at start and a second sign-in that failed, as UniConnection1 has emptied the pending
    // settings by then.
    const ConnectionSettings base = m_second.isOpen() ? m_second.settings()
                                    : m_secondPending     ? *m_secondPending
                                                          : m_main.settings();
    KeepReportConnection(m_report, base);
    return m_report;
}

void TDM1::destroy()
{
    // Datasets close before the connection they read through. Memory tables stay open; their empty
    // SQL text marks them.
    for (DmDataset *d : m_datasets)
        if (!d->sql().isEmpty()) d->close();
    m_report.close();
    // Without the resets a later UniConnection1() or ADOConnection1() would sign in again after
    // the shutdown.
    m_secondPending.reset();
    m_thirdPending.reset();
    m_third.close();
    m_second.close();
    m_main.close();
    // Cleared only while it still names m_main; a connection that other code has registered since
    // then stays in place.
    if (HasMainConnection() && &MainConnection() == &m_main) SetMainConnection(nullptr);
}

// The server function decides whether this module and version may run. No row leaves the answer at
// its initial values, and a null MSG_ID is read as 0, which checkVersion refuses.
VersionAnswer TDM1::readVersion()
{
    const PgResult r = m_main.exec(QStringLiteral("SELECT * FROM SP_GET_ACCESS(:MODUL, :VER, :LANG)"),
                                   {{QStringLiteral("MODUL"), ModuleNumber},
                                    {QStringLiteral("VER"), ProgramVersion},
                                    {QStringLiteral("LANG"), QStringLiteral("tr")}});
    VersionAnswer a;
    if (r.rowCount() > 0) {
        a.id = r.value(0, QStringLiteral("MSG_ID")).toInt();
        a.text = r.value(0, QStringLiteral("MSG_TEXT")).toString();
    }
    return a;
}

// Id 1 alone lets the program go on. Id 2 offers to start the program beside this executable with
// the argument 1, and returns false whatever the user answers. Other ids show the server's text
// and refuse as well.
bool TDM1::checkVersion()
{
    const VersionAnswer a = readVersion();
    if (a.id == 1) return true;
    if (a.id == 2) {
        if (Ui().ask(MsgKind::Error, a.text, BtnYesNoCancel) == Answer::Yes)
            Ui().startProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/Ostrevan"), {QStringLiteral("1")});
        return false;
    }
    Ui().message(MsgKind::Error, a.text);
    return false;
}

// --- datasets ---

QVariant LookupValue(const Dataset &dataset, int row, const QString &field)
{
    // Rows run from 0 to recordCount() - 1. An unknown field or a row outside that range gives an
    // invalid QVariant, not an error, so a list built over a missing column gets blank entries.
    const Field *f = dataset.findField(field);
    if (!f || row < 0 || row >= dataset.recordCount()) return {};
    return dataset.rowValue(row, f->index());
}

int LookupFieldIndex(const Dataset &dataset, const QString &field)
{
    const Field *f = dataset.findField(field);
    return f ? f->index() : -1;
}

// Makes the dataset reachable by its own name and by its data source name: dataset("QSehir") and
// dataset("dssehir") give the same object. Names must be unique, as a second insert under one key
// takes the name over. No query runs here.
DmDataset *TDM1::make(const QString &name, const QString &dataSource, const QString &sql)
{
    auto *d = new DmDataset(&m_main, this);
    d->setObjectName(name);
    d->setSql(sql);
    d->setReadOnly(true);
    m_datasets.push_back(d);
    m_byName.insert(name.toUpper(), d);
    if (!dataSource.isEmpty()) m_byName.insert(dataSource.toUpper(), d);
    return d;
}

// The empty SQL text marks a memory table, and destroy() tests for it. Fields are added first
// because fillMemoryTable writes by field position. A table given no rows is filled later by
// fillMemoryTables.
DmDataset *TDM1::memoryTable(const QString &name, const QString &dataSource, std::initializer_list<MemoryField> fields,
                             const QList<QVariantList> &rows)
{
    DmDataset *d = make(name, dataSource, QString());
    for (const MemoryField &f : fields) d->addField(QString::fromLatin1(f.name), f.type);
    if (!rows.isEmpty()) fillMemoryTable(*d, rows);   // tables that carry their rows in the module
    return d;
}

// Writes each row by position. A shorter row leaves the remaining fields unset and surplus values
// are ignored: two values in a table of three fields set fields 0 and 1. Read-only mode is lifted
// for the writing and restored at the end, with the first record current.
void TDM1::fillMemoryTable(DmDataset &d, const QList<QVariantList> &rows)
{
    d.setReadOnly(false);
    d.close();
    d.open();
    for (const QVariantList &r : rows) {
        d.append();
        for (int i = 0; i < r.size() && i < d.fieldCount(); ++i) d.fieldAt(i).setValue(r[i]);
        d.post();
    }
    d.first();
    d.setReadOnly(true);
}

DmDataset *TDM1::dataset(const QString &name) const { return m_byName.value(name.toUpper()); }

QStringList TDM1::datasetNames() const
{
    QStringList l;
    for (DmDataset *d : m_datasets) l << d->objectName();
    return l;
}

void TDM1::defineDatasets()
{
    // codes(7, "CC_AD", true) gives SELECT CC_KOD, CC_AD, ORG_TIP FROM CLKODTIP WHERE CC_TIP = 7
    // ORDER BY CC_AD; without org the ORG_TIP column is left out. The parts are pasted in as text,
    // so pass constants, not user input.
    const auto codes = [](int type, const QString &order, bool org = false) {
        return QStringLiteral("SELECT CC_KOD, CC_AD%1 FROM CLKODTIP WHERE CC_TIP = %2 ORDER BY %3")
            .arg(org ? QStringLiteral(", ORG_TIP") : QString())
            .arg(type)
            .arg(order);
    };
    // The extra condition follows the number directly and has to bring its own blank and AND:
    // choices(26, " AND T_NO > 0", "T_NO") ends in WHERE T_TUR = 26 AND T_NO > 0 ORDER BY T_NO.
    const auto choices = [](int kind, const QString &extra, const QString &order) {
        return QStringLiteral("SELECT T_TUR, T_NO, T_ACIKLAMA FROM TERCIHLR WHERE T_TUR = %1%2 ORDER BY %3")
            .arg(kind)
            .arg(extra, order);
    };

    // ORG_TIP is a set of bits. ORG_OM is 0 or 1, but ORG_OB is 0 or 2: an ORG_TIP of 3 gives 1
    // and 2, an ORG_TIP of 2 gives 0 and 2. Test both for non-zero.
    DmDataset *bayi = make(QStringLiteral("TBayi"), QStringLiteral("DSBayi"),
                           QStringLiteral("SELECT SER_KOD, SER_ADI, SER_ADI2, SEHIR, SER_CARIKOD, ORG_TIP, "
                                          "(ORG_TIP & 1) AS ORG_OM, (ORG_TIP & 2) AS ORG_OB, BOLGE "
                                          "FROM SERVISLR ORDER BY SER_ADI2"));
    // The parameter carries the name of the master's column SER_KOD, which ties it to the current
    // TBayi row. Renaming that column in the TBayi query would break this link and the one of
    // TOrByKats.
    make(QStringLiteral("QBayiPer"), QStringLiteral("DSBayiPer"),
         QStringLiteral("SELECT ISCI_KOD, ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :SER_KOD ORDER BY ISCI_ADI"))
        ->setMaster(bayi);
    make(QStringLiteral("TOrByKats"), QStringLiteral("DSOrByKats"),
         QStringLiteral("SELECT * FROM OQBYDGLM WHERE BAYI_KOD = :SER_KOD"))
        ->setMaster(bayi);
    make(QStringLiteral("QPerson"), QStringLiteral("DSPerson"), QStringLiteral("SELECT * FROM PERSONEL ORDER BY PERS_ID"));
    make(QStringLiteral("QDept"), QStringLiteral("DSDept"), QStringLiteral("SELECT * FROM DEPARTMAN ORDER BY DEPT_ID"));
    make(QStringLiteral("QGorev"), QString(), QStringLiteral("SELECT * FROM GOREV ORDER BY TASK_ID"));
    DmDataset *sehir = make(QStringLiteral("QSehir"), QStringLiteral("DSSehir"),
                            QStringLiteral("SELECT SEHIR, ALANKODU, PLAKA FROM SEHIR ORDER BY SEHIR"));
    // ILCE_KOD is compared with the PLAKA of the current QSehir row, so PLAKA has to stay in the
    // city query.
    make(QStringLiteral("QILCE"), QStringLiteral("DSILCE"),
         QStringLiteral("SELECT ILCE_KOD, ILCE_ADI FROM ILCE WHERE ILCE_KOD = :PLAKA ORDER BY ILCE_ADI"))
        ->setMaster(sehir);
    make(QStringLiteral("QModelKod"), QStringLiteral("DSModelKod"),
         QStringLiteral("SELECT * FROM MODELKOD ORDER BY MARKA, MODEL_AD"));
    make(QStringLiteral("TModel"), QStringLiteral("DSModel"),
         QStringLiteral("SELECT ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, SIP_VERILEBILIR, POQ_VER, ORG_TIP "
                        "FROM MODEL ORDER BY ARC_MODEL_KODU"));
    make(QStringLiteral("QMModel"), QStringLiteral("DSMModel"),
         QStringLiteral("SELECT MODEL_KOD AS ARC_MODEL_KODU, MARKA, MODEL_ADI AS ARC_MODEL_ADI, SAT_FYT, ORG_TIP, "
                        "KDV, OTV, MASRAF, ALIS_FYT FROM MODELFYT WHERE AKTIF = 1 ORDER BY MODEL_KOD"));
    make(QStringLiteral("QMarka"), QStringLiteral("DSMarka"), QStringLiteral("SELECT MARKA_KOD FROM MARKALAR ORDER BY MARKA_KOD"));
    make(QStringLiteral("QDoviz"), QStringLiteral("DSDoviz"), QStringLiteral("SELECT DOVIZ_KODU FROM DOVIZ ORDER BY DOVIZ_KODU"));
    // Adds a fixed row X to the codes of type 9. S is 0 for table rows and 1 for the added one, so
    // X stays last even behind a code that sorts after it: E, W, Z, X.
    make(QStringLiteral("QGartip"), QStringLiteral("DSGartip"),
         QStringLiteral("SELECT CC_KOD, CC_AD FROM (SELECT CC_KOD, CC_AD, 0 AS S FROM CLKODTIP WHERE CC_TIP = 9 "
                        "UNION ALL SELECT 'X', 'X CLAIM', 1) G ORDER BY S, CC_KOD"));
    make(QStringLiteral("QAKod"), QStringLiteral("DSAkod"), codes(1, QStringLiteral("CC_AD")));
    make(QStringLiteral("QBKod"), QStringLiteral("DSBKod"), codes(2, QStringLiteral("CC_AD")));
    make(QStringLiteral("QCKod"), QStringLiteral("DSCKod"), codes(3, QStringLiteral("CC_AD")));
    make(QStringLiteral("QOper"), QStringLiteral("DSOper"), codes(4, QStringLiteral("CC_KOD")));
    make(QStringLiteral("QOdeKod"), QStringLiteral("DSOdeKod"), codes(7, QStringLiteral("CC_AD"), true));
    make(QStringLiteral("QClYer"), QStringLiteral("DSClYer"), codes(12, QStringLiteral("CC_AD"), true));
    make(QStringLiteral("QClAracModel"), QStringLiteral("DSClAracModel"), codes(13, QStringLiteral("CC_KOD")));
    make(QStringLiteral("QClYetkiKod"), QStringLiteral("DSClYetkiKod"), codes(14, QStringLiteral("CC_KOD")));
    make(QStringLiteral("QClJudgement"), QStringLiteral("DSClJudgement"), codes(16, QStringLiteral("CC_KOD")));
    make(QStringLiteral("QClReason"), QStringLiteral("DSClReason"), codes(17, QStringLiteral("CC_KOD")));
    make(QStringLiteral("QClDepoStatu"), QStringLiteral("DSClDepoStatu"), codes(18, QStringLiteral("CC_KOD")));
    make(QStringLiteral("QClImhaEden"), QStringLiteral("DSClImhaEden"), codes(19, QStringLiteral("CC_KOD")));
    make(QStringLiteral("QBolum"), QStringLiteral("DSBolum"), codes(11, QStringLiteral("CC_KOD")));
    make(QStringLiteral("QBayiExtre"), QStringLiteral("DSBayiExtre"),
         QStringLiteral("SELECT DISTINCT EX_DONEM FROM CLAIMEXM ORDER BY EX_DONEM"));
    make(QStringLiteral("QUrtExtre"), QStringLiteral("DSUrtExtre"),
         QStringLiteral("SELECT EX_NO, EX_DONEM FROM CCLAIMEXM ORDER BY EX_NO"));
    make(QStringLiteral("QKayipNeden"), QStringLiteral("DSKayipNeden"), choices(26, QStringLiteral(" AND T_NO > 0"), QStringLiteral("T_NO")));
    make(QStringLiteral("QSektor"), QStringLiteral("DSSektor"), choices(6, QString(), QStringLiteral("T_ACIKLAMA")));
    make(QStringLiteral("QMeslek"), QStringLiteral("DSMeslek"), choices(5, QString(), QStringLiteral("T_ACIKLAMA")));
    make(QStringLiteral("QHobiler"), QStringLiteral("DsHobiler"), choices(24, QString(), QStringLiteral("T_ACIKLAMA")));
    make(QStringLiteral("QKayipMarka"), QStringLiteral("DSKayipMarka"),
         QStringLiteral("SELECT MARKA_KOD AS T_ACIKLAMA FROM MARKALAR ORDER BY MARKA_KOD"));
    make(QStringLiteral("QFiloProcedure"), QStringLiteral("DSFiloProcedure"),
         QStringLiteral("SELECT * FROM SATISPRO WHERE PRO_AKTIF = 1 ORDER BY PRO_ID"));
    make(QStringLiteral("QPrimler"), QStringLiteral("DSPrimler"),
         QStringLiteral("SELECT * FROM SATISPRIM WHERE PRIM_AKTIF = 1 ORDER BY PRIM_ID"));
    // The end day counts in full, as the limit is the end plus one day, exclusive: with an end of
    // 31 March at midnight, AKTIF is 1 until just before 1 April 00:00. The flag is computed when
    // the query runs, so an open dataset keeps its old answer.
    make(QStringLiteral("QFiyatSirkuler"), QStringLiteral("DSFiyatSirkuler"),
         QStringLiteral("SELECT SIR_ID, SIR_ACIKLAMA, SIR_BAS_TRH, SIR_BIT_TRH, "
                        "CASE WHEN clock_timestamp()::timestamp >= SIR_BAS_TRH "
                        "AND clock_timestamp()::timestamp < SIR_BIT_TRH + interval '1 day' THEN 1 ELSE 0 END AS AKTIF "
                        "FROM FIYATSIRKUM ORDER BY SIR_ID"));
    make(QStringLiteral("QFiloMus"), QStringLiteral("DSFiloMus"),
         QStringLiteral("SELECT KEY1 AS FILO_ID, TEXT1 AS FILO_NO, TEXT2 AS FILO_ADI FROM PARAMLIST "
                        "WHERE KEY3 = '_FILO_MUSTERI' ORDER BY KEY1"));
    make(QStringLiteral("QFiloMusteri"), QStringLiteral("DSFiloMusteri"),
         QStringLiteral("SELECT MUS_ID, MUS_ADI1, ORG_TIP FROM MUSTERI ORDER BY MUS_ADI1"));
    make(QStringLiteral("QKampList"), QStringLiteral("DSKampList"),
         QStringLiteral("SELECT SNO, ORG_TIP, ADI FROM MKAMPIE ORDER BY SNO"));
    make(QStringLiteral("QEgitimler"), QStringLiteral("DSEgitimler"),
         QStringLiteral("SELECT EGIT_ID, EGIT_AD, IS_ACTIVE, ORG_TIP FROM EGITIM ORDER BY EGIT_AD"));
    make(QStringLiteral("QEgitmen"), QStringLiteral("DSEgitmen"),
         QStringLiteral("SELECT EGITMEN_ID, EGITMEN_AD, ORG_TIP, AKTIF FROM EGITMEN ORDER BY EGITMEN_AD"));
    make(QStringLiteral("QEgitimYer"), QStringLiteral("DSEgitimYer"),
         QStringLiteral("SELECT EYER_ID, EYER_AD, EYER_ADRES FROM EGITIMYER ORDER BY EYER_AD"));
    make(QStringLiteral("QIscFyt"), QStringLiteral("DSIscFyt"),
         QStringLiteral("SELECT BR_FIYAT_TL FROM FRTFYT WHERE ISC_MOD_KOD = 'ZZ' AND GRUP_KOD = 'G'"));
    make(QStringLiteral("QKKT"), QStringLiteral("DSKKT"), QStringLiteral("SELECT * FROM BAYIRTKKT ORDER BY KKT_ID"));
    make(QStringLiteral("QBayiAd"), QStringLiteral("DSBayiAd"),
         QStringLiteral("SELECT SER_KOD, SER_ADI, SER_ADI2 FROM SERVISLR WHERE SER_KOD = :BAYI_KOD"));
    make(QStringLiteral("QBayiRT"), QStringLiteral("DSBayiRT"),
         QStringLiteral("SELECT * FROM SP_GET_BAYIRT_ORG(:BAYI_KOD, :KKT, :ORG_TIP)"));
    // At most one row, the latest for a dealer and operation; ROW_ID decides between entries with
    // the same TARIH. GetBayiLogTarih sets both parameters.
    make(QStringLiteral("QBayiLogTrh"), QStringLiteral("DSBayiLogTrh"),
         QStringLiteral("SELECT * FROM BAYILOG WHERE BAYI = :BAYI AND ISLEM = :ISLEM "
                        "ORDER BY TARIH DESC, ROW_ID DESC LIMIT 1"));
    make(QStringLiteral("Q_RAPPER"), QString(),
         QStringLiteral("SELECT * FROM RAPPER WHERE LOGIN_NAME = :LOGIN ORDER BY RAPOR_NO"));
    // MAX without GROUP BY yields one row even when no backup is logged, and its null then becomes
    // the text YEDEK ALINMAMIŞ!. fillFullPassLists sets DBNAME and SERVERNAME before it opens the
    // dataset.
    make(QStringLiteral("Qdb"), QString(),
         QStringLiteral("SELECT CAST(:DBNAME AS varchar) AS DBNAME, CAST(:SERVERNAME AS varchar) AS SERVERNAME, "
                        "COALESCE(to_char(MAX(Y.BITIS_TRH), 'YYYY-MM-DD HH24:MI:SS'), 'YEDEK ALINMAMIŞ!') AS SONYEDEK "
                        "FROM norvam.YEDEKLOG Y WHERE Y.DBNAME IN (:DBNAME, current_database())"));
    make(QStringLiteral("TAksesuar"), QString(), QStringLiteral("SELECT * FROM AKSESUAR ORDER BY AKSESUAR_KODU"));
    make(QStringLiteral("TRenk"), QStringLiteral("DSRenk"), QStringLiteral("SELECT * FROM RENK ORDER BY ARC_RENK_KODU"));
    make(QStringLiteral("TabGrub"), QStringLiteral("DS_TabGrub"), QStringLiteral("SELECT * FROM GRUP ORDER BY GRUP_KODU"));
    make(QStringLiteral("TabDepo"), QStringLiteral("DS_TabDepo"), QStringLiteral("SELECT * FROM DEPO ORDER BY DEPO_KODU"));
    make(QStringLiteral("QIETips"), QString(), QStringLiteral("SELECT TIP, TIP_TANIM FROM IEMTRX ORDER BY TIP"));

    // Memory tables.
    const MemoryField idName[] = {{"ID", QMetaType::Int}, {"NAME", QMetaType::QString}};
    // Defined without rows; fillMemoryTables supplies them in the full pass, as it does for
    // dxOrgBolum.
    for (const auto &[n, ds] : {std::pair{"dxTip", "DSTip"}, {"dxSoruTip", "DSSoruTip"}, {"dxSoruGrup", "DSSoruGrup"}})
        memoryTable(QString::fromLatin1(n), QString::fromLatin1(ds), {idName[0], idName[1]}, {});
    memoryTable(QStringLiteral("dxOrgBolum"), QStringLiteral("DSOrgBolum"),
                {{"ORG", QMetaType::QString}, {"BOLUM_KOD", QMetaType::QString}, {"BOLUM", QMetaType::QString}}, {});
    QList<QVariantList> statu2;
    // STATU2 divides STATU further, so STATU repeats: 3 covers 20 to 24, 2 covers 30 to 34. The
    // captions go through fromUtf8, because fromLatin1 would garble letters such as ı and ş.
    for (const auto &[s, s2, caption] : std::initializer_list<std::tuple<int, int, const char *>>{
             {1, 10, "Yeni açılan form"},
             {3, 20, "Fiyat revize edildi."},
             {3, 21, "Alternatif çalışma yapıldı"},
             {3, 22, "Dış alım adedi düşük - çalışma yapılmadı"},
             {3, 23, "Yeni parça sahaya sunuldu."},
             {3, 24, "Parça kalitesi uygun bulunmadı"},
             {2, 30, "Fiyat Analizi Yapılıyor"},
             {2, 31, "Maliyet Çalışması Yapılacak"},
             {2, 32, "Altarnatif Çalışma Yapılacak"},
             {2, 33, "Test için Sahaya Gönderildi"},
             {2, 34, "Stok Planlama Kontrol"},
             {9, 90, "Eksik Form"},
             {9, 91, "Hatalı Fiyat"}})
        statu2.push_back({s, s2, QString::fromUtf8(caption)});
    memoryTable(QStringLiteral("memOnerStatu2"), QStringLiteral("dsOnerStatu2"),
                {{"STATU", QMetaType::Int}, {"STATU2", QMetaType::Int}, {"CAPTION", QMetaType::QString}}, statu2);
    QList<QVariantList> oneri;
    for (const auto &[t, id, value] : std::initializer_list<std::tuple<int, int, const char *>>{
             {1, 1, "Diğer öneri tiplerine girmeyen öneri"},
             {3, 5, "Parça fiyatı pahalı"},
             {3, 6, "Parça fiyatı ucuz"},
             {3, 3, "Parçanın muadili çalışılmalı"},
             {3, 4, "Parçanın yerlisi çalışılmalı"},
             {3, 9, "Parçanın orijinal alternatifi çalışılmalı"},
             {3, 2, "Öneri ( Marka )"},
             {4, 7, "Parça kalitesi iyi "},
             {4, 8, "Parça kalitesi kötü"}})
        oneri.push_back({t, id, QString::fromUtf8(value)});
    memoryTable(QStringLiteral("memOneri"), QStringLiteral("dsOneri"),
                {{"TIP", QMetaType::Int}, {"ID", QMetaType::Int}, {"VALUE", QMetaType::QString}}, oneri);
}

// Step 6 of the full pass: the lookups that every form expects open.
void TDM1::openFullPassLookups()
{
    // Masters stand before their details, TBayi before QBayiPer and QSehir before QILCE, so a
    // detail finds a master row to take its parameter from.
    for (const char *n : {"QDept", "QGorev", "QPerson", "TBayi", "QBayiPer", "QSehir", "QILCE", "QModelKod"})
        reopen(QString::fromLatin1(n));
    for (const char *n : {"TModel", "QMarka", "QDoviz"}) reopen(QString::fromLatin1(n));
    OpenClaimCodeLists();
}

// Because reopen also rebuilds dependent lists, this replaces the design values of cxGarTip from
// QGartip and refills cxClUreticiList from QClYer. The free function of the same name makes it
// callable without the module object.
void TDM1::OpenClaimCodeLists()
{
    for (const char *n : {"QGartip", "QClYer", "QOdeKod", "QAKod", "QBKod", "QCKod", "QBayiExtre"})
        reopen(QString::fromLatin1(n));
}

// ValueLists holds copies of the rows, so a plain close and open would leave the lists with the
// old ones. An unknown name is ignored, a DbError from open() goes to the caller, and a dataset
// that was closed before is open afterwards.
void TDM1::reopen(const QString &datasetName)
{
    DmDataset *d = dataset(datasetName);
    if (!d) return;
    d->close();
    d->open();
    // The object name is passed, not the argument: reopen("DSGartip") finds the dataset by its
    // data source name, but kDerived knows it as QGartip.
    rebuildListsOf(d->objectName());
}

// Step 8 of the full pass, after an accepted version check.
void TDM1::fillFullPassLists()
{
    fillMemoryTables();
    for (const char *n : {"QClAracModel", "QClYetkiKod", "QClJudgement", "QClReason", "QUrtExtre", "QClDepoStatu",
                          "QClImhaEden"})
        reopen(QString::fromLatin1(n));
    reopen(QStringLiteral("QIETips"));
    // The reopen has copied the rows into cxIeTip and ccIETip, which keep them after this close.
    // Closing earlier would leave both lists unchanged, as rebuildListsOf skips an inactive
    // dataset.
    dataset(QStringLiteral("QIETips"))->close();
    fillListFromSql(QStringLiteral("cxBolge"), QStringLiteral("SELECT BOLGE_ID, BOLGE_AD FROM BOLGE"),
                    RepositoryKind::ImageCombo);
    fillListFromSql(QStringLiteral("cxRepGorev"), QStringLiteral("SELECT KEY1, TEXT1 FROM PARAMLIST WHERE KEY3 = '_GOREV'"),
                    RepositoryKind::ImageCombo);
    rebuildListsOf(QStringLiteral("QGartip"));
    fillListFromSql(QStringLiteral("cxClYpDurum"), QStringLiteral("SELECT CC_KOD, CC_AD FROM CLKODTIP WHERE CC_TIP = 20"),
                    RepositoryKind::ImageCombo);
    // The extended-warranty ratios serve the main program's claims only.
    if (ModuleNumber == 1) readClaimDefaults();
    DmDataset *db = dataset(QStringLiteral("Qdb"));
    // Both parameters must be set before the reopen below runs the query. Without a firm name the
    // search path of the main connection takes its place.
    db->setParam(QStringLiteral("DBNAME"), FirmDatabaseName.isEmpty() ? m_main.settings().searchPath : FirmDatabaseName);
    db->setParam(QStringLiteral("SERVERNAME"), m_serverName);
    reopen(QStringLiteral("Qdb"));
}

void TDM1::fillMemoryTables()
{
    // Does for memory tables what reopen does for SQL lookups; dxTip feeds cxClKalemTip this way.
    // The name must be one that defineDatasets has registered.
    auto fill = [this](const char *name, const QList<QVariantList> &rows) {
        DmDataset *d = dataset(QString::fromLatin1(name));
        fillMemoryTable(*d, rows);
        rebuildListsOf(d->objectName());
    };
    fill("dxTip", {{1, QStringLiteral("İşçilik")}, {2, QStringLiteral("Malzeme")}, {3, QStringLiteral("Harici")},
                   {4, QStringLiteral("DışSatAl.")}, {5, QStringLiteral("YolYardım")}, {6, QStringLiteral("LPN")}});
    fill("dxSoruTip", {{1, QStringLiteral("Seçme")}, {2, QStringLiteral("Giriş")}, {3, QStringLiteral("Seçme/Giriş")}});
    fill("dxSoruGrup", {{1, QStringLiteral("Satış")}, {2, QStringLiteral("Servis")}});
    // A department code is unique within its ORG, not over the table: G is Yönetim under both G
    // and A, and D is under both as well. Look rows up by ORG and BOLUM_KOD together.
    QList<QVariantList> bolum;
    for (const auto &[org, kod, ad] : std::initializer_list<std::tuple<const char *, const char *, const char *>>{
             {"G", "G", "Yönetim"}, {"G", "F", "Finans"}, {"G", "I", "İdari İşler"}, {"G", "O", "Sigorta"},
             {"G", "Z", "İkram"}, {"G", "D", "Diğer"},
             {"A", "G", "Yönetim"}, {"A", "S", "Araç Satış"}, {"A", "T", "Aktif Satış"}, {"A", "2", "İkinci El Satış"},
             {"A", "C", "Müşteri İliş."}, {"A", "1", "Satış Destek"}, {"A", "U", "Muhasebe"}, {"A", "D", "Diğer"},
             {"S", "M", "Mekanik Atölye"}, {"S", "K", "Kaporta/Boya Atölye"}, {"S", "Y", "Yedek Parça"},
             {"S", "E", "En Direkt"}})
        bolum.push_back({QString::fromUtf8(org), QString::fromUtf8(kod), QString::fromUtf8(ad)});
    fill("dxOrgBolum", bolum);
}

// --- repository items and value lists ---

void TDM1::addItem(RepositoryItem item)
{
    // Registering a name again replaces the item but adds no second entry to the order list, which
    // keeps the first spelling, so rebuildListsOf visits the item once. item.name is read for the
    // last time before the move, which may leave it empty.
    const QString key = item.name.toUpper();
    if (!m_repository.contains(key)) m_repositoryOrder << item.name;
    m_repository.insert(key, std::move(item));
}

// Stores the item and its values under one name. Codes may be numbers or texts, such as 1 in
// cxTDTTip and "1" in cxTDTVites; keep the type when changing a list.
void TDM1::fixed(const QString &name, RepositoryKind kind, std::initializer_list<std::pair<QVariant, QString>> items)
{
    RepositoryItem it;
    it.name = name;
    it.kind = kind;
    addItem(it);
    ValueLists::instance().put(name, ValueLists::pairs(items));
}

// Null for an unknown name. The pointer leads into m_repository, so do not keep it across an
// addItem, which may replace or move the entry.
const RepositoryItem *TDM1::repositoryItem(const QString &name) const
{
    auto it = m_repository.constFind(name.toUpper());
    return it == m_repository.cend() ? nullptr : &it.value();
}

QStringList TDM1::repositoryItemNames() const { return m_repositoryOrder; }

namespace {
// Value lists built from the rows of one dataset: check combos carry a running tag.
struct DerivedList {
    const char *list, *dataset, *valueField, *captionField, *captionSuffix;
    bool tagged;
};
// QIETips feeds two lists, one line each. A line takes effect when rebuildListsOf runs for its
// dataset; until then the list keeps what defineRepository gave it.
const DerivedList kDerived[] = {
    {"cxClAracModel", "QClAracModel", "CC_KOD", "CC_KOD", ";", true},
    {"CbJudgement", "QClJudgement", "CC_KOD", "CC_AD", "", true},
    {"cxGarTip", "QGartip", "CC_KOD", "CC_AD", "", false},
    {"ccAnaModel", "QModelKod", "MODEL_KOD", "MODEL_AD", "", false},
    {"cxIeTip", "QIETips", "TIP", "TIP_TANIM", "", false},
    {"ccIETip", "QIETips", "TIP", "TIP_TANIM", "", false},
};
}

// The first shown field becomes the caption: cxRepBayiler stores SER_KOD with SER_ADI2, and its
// other columns do not enter the list. Short caption and tag are left unset, unlike in the derived
// lists.
void TDM1::setLookupValueList(const RepositoryItem &item, const DmDataset &d)
{
    QVector<ValueListItem> items;
    for (int r = 0; r < d.recordCount(); ++r) {
        ValueListItem v;
        v.value = LookupValue(d, r, item.keyField);
        v.caption = LookupValue(d, r, item.listFields.value(0)).toString();
        items.push_back(v);
    }
    ValueLists::instance().put(item.name, items);
}

// Rebuilds the lists named in kDerived, then those of the lookup items over this dataset. An
// unknown or closed dataset returns early and leaves the lists as they were. The name has to be
// the object name, since the comparisons are made with it.
void TDM1::rebuildListsOf(const QString &datasetName)
{
    const DmDataset *d = dataset(datasetName);
    if (!d || !d->isActive()) return;
    for (const DerivedList &l : kDerived) {
        if (datasetName.compare(QString::fromLatin1(l.dataset), Qt::CaseInsensitive) != 0) continue;
        QVector<ValueListItem> items;
        for (int r = 0; r < d->recordCount(); ++r) {
            ValueListItem v;
            // For cxClAracModel a third row with the code ABC gives the value ABC, the short
            // caption ABC, the caption "ABC;" and the tag 3. Tags start at 1 and follow the row
            // order, so they change with the query's rows and are no lasting keys.
            v.value = LookupValue(*d, r, QString::fromLatin1(l.valueField));
            v.shortCaption = v.value.toString();
            v.caption = LookupValue(*d, r, QString::fromLatin1(l.captionField)).toString() + QString::fromUtf8(l.captionSuffix);
            if (l.tagged) v.tag = r + 1;
            items.push_back(v);
        }
        ValueLists::instance().put(QString::fromLatin1(l.list), items);
    }
    for (const QString &n : m_repositoryOrder) {
        // The bracket operator would create a missing entry, but addItem fills the order list and
        // the map together, so the key exists.
        const RepositoryItem &it = m_repository[n.toUpper()];
        if (it.kind == RepositoryKind::Lookup && it.dataset.compare(datasetName, Qt::CaseInsensitive) == 0)
            setLookupValueList(it, *d);
    }
}

// Fills a list straight from the main connection, with no dataset in between. Column 0 is the
// value and column 1 the caption, so the statement needs at least two columns in that order. The
// former list is replaced, by an empty one if no row comes back.
void TDM1::fillListFromSql(const QString &list, const QString &sql, RepositoryKind)
{
    const PgResult r = m_main.exec(sql);
    QVector<ValueListItem> items;
    for (int i = 0; i < r.rowCount(); ++i) {
        ValueListItem v;
        v.value = r.value(i, 0);
        v.caption = r.value(i, 1).toString();
        items.push_back(v);
    }
    ValueLists::instance().put(list, items);
}

void TDM1::readClaimDefaults()
{
    const PgResult lim = m_main.exec(
        QStringLiteral("SELECT MIN(ALT_LIMIT) FROM CLAIMLIMIT WHERE ORG_TIP = 2 AND GRN_TIP = 'W'"));
    // MIN yields one row, whose value is null when no limit matches. The null becomes -1, which
    // the next test rejects, so ClaimLimitDefault keeps its value; a limit of 0 is accepted.
    const double v = lim.isNull(0, 0) ? -1 : lim.value(0, 0).toDouble();
    if (v >= 0) ClaimLimitDefault = v;
    const PgResult r = m_main.exec(QStringLiteral(
        "SELECT NUM1, NUM2, NUM3 FROM PARAMLIST WHERE BAYI = 'ZZ' AND KEY1 = -1 AND KEY2 = 2 "
        "AND KEY3 = '_CL_UZGRNKORAN' ORDER BY PRM_ID LIMIT 1"));
    // The defaults apply to each ratio by itself: a row of 85, null, 75 gives 85, 80, 75, and no
    // row gives 90, 80, 80. The row count is tested first, so no cell of an empty result is read.
    const double defaults[3] = {90, 80, 80};
    for (int i = 0; i < 3; ++i)
        ExtWarrantyRatios[size_t(i)] = (r.rowCount() == 0 || r.isNull(0, i)) ? defaults[i] : r.value(0, i).toDouble();
}

void TDM1::defineRepository()
{
    // key is the stored column, shown the visible columns with the caption first, hidden the
    // columns carried along, and fieldLists maps a column to the value list that translates it.
    // The empty put makes the list known before its dataset is open; setLookupValueList fills it
    // later.
    auto lookup = [this](const char *name, const char *ds, const char *key, QStringList shown,
                         QStringList hidden = {}, QHash<QString, QString> fieldLists = {}) {
        RepositoryItem it;
        it.name = QString::fromLatin1(name);
        it.kind = RepositoryKind::Lookup;
        it.dataset = QString::fromLatin1(ds);
        it.keyField = QString::fromLatin1(key);
        it.listFields = std::move(shown);
        it.hiddenFields = std::move(hidden);
        it.fieldLists = std::move(fieldLists);
        addItem(it);
        ValueLists::instance().put(it.name, {});
    };
    // For lists filled under the same name by other code, such as ccAnaModel through kDerived and
    // cxBolge through fillListFromSql.
    auto filled = [this](const char *name, RepositoryKind kind) {
        RepositoryItem it;
        it.name = QString::fromLatin1(name);
        it.kind = kind;
        addItem(it);
        ValueLists::instance().put(it.name, {});
    };
    const QHash<QString, QString> orgList{{QStringLiteral("ORG_TIP"), QStringLiteral("cxRepOrg")}};

    RegisterOrganisationLists();
    // Added without a put: RegisterOrganisationLists has just supplied the values, and the empty
    // list that the lambda filled writes would wipe them out.
    for (const char *name : {"cxRepOrg", "cxOrg"}) {
        RepositoryItem it;
        it.name = QString::fromLatin1(name);
        it.kind = RepositoryKind::ImageCombo;
        addItem(it);
    }
    fixed(QStringLiteral("cxClDurum"), RepositoryKind::ImageCombo, {{QStringLiteral("O"), QStringLiteral("Onaylandı")}, {QStringLiteral("R"), QStringLiteral("Red")}, {QStringLiteral("D"), QStringLiteral("Düzeltme Yap")}, {QStringLiteral("U"), QStringLiteral("Düzeltildi")}, {QStringLiteral("B"), QStringLiteral("Kontrol Edildi")}, {QStringLiteral("E"), QStringLiteral("Ekstre")}, {QStringLiteral(""), QStringLiteral("Yeni")}});
    // Codes share captions here, 90 to 92 being Hata and 98 and 99 İade, so a caption does not
    // lead back to its code. cxStatu below has the same ten codes with captions that tell them
    // apart.
    fixed(QStringLiteral("cxClStatu"), RepositoryKind::ImageCombo, {{0, QStringLiteral("Yeni")}, {11, QStringLiteral("Gönderildi")}, {12, QStringLiteral("Bekliyor")}, {4, QStringLiteral("Sonuçlandı")}, {90, QStringLiteral("Hata")}, {91, QStringLiteral("Hata")}, {92, QStringLiteral("Hata")}, {98, QStringLiteral("İade")}, {99, QStringLiteral("İade")}, {80, QStringLiteral("Manuel Fat.")}});
    fixed(QStringLiteral("cxClUreticiStatu"), RepositoryKind::ImageCombo, {{0, QStringLiteral("Yeni")}, {1, QStringLiteral("Hazır")}, {2, QStringLiteral("Gönderildi")}, {4, QStringLiteral("Düzelt")}, {5, QStringLiteral("Düzeltildi")}, {8, QStringLiteral("Sonuçlandı")}, {9, QStringLiteral("Red")}, {10, QStringLiteral("Dublike")}});
    fixed(QStringLiteral("cxClOnayRapor"), RepositoryKind::ImageCombo, {{QStringLiteral("O"), QStringLiteral("Onay")}, {QStringLiteral("T"), QStringLiteral("Rapor")}});
    fixed(QStringLiteral("cxRepTekKampStatu"), RepositoryKind::ImageCombo, {{10, QStringLiteral("Yeni")}, {20, QStringLiteral("Bayide")}, {30, QStringLiteral("Faturalandı")}, {40, QStringLiteral("Sap ye Aktarıldı")}});
    fixed(QStringLiteral("ccAracCinsi"), RepositoryKind::CheckCombo, {{QStringLiteral("OM"), QStringLiteral("Binek")}, {QStringLiteral("HT"), QStringLiteral("Hafif Ticari")}, {QStringLiteral("OB"), QStringLiteral("Otobüs")}});
    fixed(QStringLiteral("cxAtolye"), RepositoryKind::ImageCombo, {{0, QStringLiteral("Tümü")}, {1, QStringLiteral("Mekanik")}, {2, QStringLiteral("Kaporta/Boya")}});
    fixed(QStringLiteral("cxKampMusStatu"), RepositoryKind::ImageCombo, {{10, QStringLiteral("Davet Edildi")}, {20, QStringLiteral("Daveti Kabul Etmedi")}, {30, QStringLiteral("Davet Edildi, Gelmedi")}, {40, QStringLiteral("Müşteriye Ulaşılamıyor")}, {50, QStringLiteral("Araç Pert")}, {60, QStringLiteral("Araç Kayıp")}});
    fixed(QStringLiteral("cxRepMerkezTalepStatu"), RepositoryKind::ImageCombo, {{QVariant(), QString()}, {0, QStringLiteral("Yeni")}, {1, QStringLiteral("Onaya Gönder")}, {2, QStringLiteral("Gönderildi")}, {3, QStringLiteral("Düzeltme Yap")}, {4, QStringLiteral("Onaylandı")}, {5, QStringLiteral("Kapandı")}, {6, QStringLiteral("Kapandı (Merkezde)")}});
    fixed(QStringLiteral("cxExtreStatu"), RepositoryKind::ImageCombo, {{10, QStringLiteral("Yeni")}, {20, QStringLiteral("Bayide")}, {30, QStringLiteral("Faturalandı")}, {40, QStringLiteral("SAP ye Aktarıldı")}});
    fixed(QStringLiteral("cxMKampExtreStatu"), RepositoryKind::ImageCombo, {{10, QStringLiteral("Bayiye Gönder")}, {20, QStringLiteral("Bayide")}, {30, QStringLiteral("Faturalandı")}, {40, QStringLiteral("Sap a Aktarıldı")}, {50, QStringLiteral("Taslak")}, {60, QStringLiteral("Onaya Gönder")}, {61, QStringLiteral("Onaya Gönderildi")}});
    fixed(QStringLiteral("cxTDTFrekans"), RepositoryKind::ImageCombo, {{1, QStringLiteral("İlk Defa")}, {2, QStringLiteral("Birkaç Kez")}, {3, QStringLiteral("Sık")}, {4, QStringLiteral("Çok Sık")}});
    fixed(QStringLiteral("cxTDTTip"), RepositoryKind::ImageCombo, {{1, QStringLiteral("Bilgi")}, {2, QStringLiteral("Araç İnceleme")}, {3, QStringLiteral("İşçilik Talebi")}, {9, QStringLiteral("Diğer")}});
    fixed(QStringLiteral("cxTDTAciliyet"), RepositoryKind::ImageCombo, {{1, QStringLiteral("Normal")}, {2, QStringLiteral("Acil")}, {3, QStringLiteral("Çok Acil")}});
    fixed(QStringLiteral("cxTDTVites"), RepositoryKind::ImageCombo, {{QStringLiteral("1"), QStringLiteral("Düz")}, {QStringLiteral("2"), QStringLiteral("Otomatik")}, {QStringLiteral("3"), QStringLiteral("AMT")}});
    fixed(QStringLiteral("cxTDTSonucSekli"), RepositoryKind::ImageCombo, {{1, QStringLiteral("Telefonla Bilgi")}, {2, QStringLiteral("Araç İnceleme")}, {3, QStringLiteral("Diğer")}});
    fixed(QStringLiteral("cxTDTStatu"), RepositoryKind::ImageCombo, {{10, QStringLiteral("Yeni/Kontrol Edilmedi")}, {20, QStringLiteral("Kontrol Edildi")}, {30, QStringLiteral("Araç İncelenecek")}, {40, QStringLiteral("Ek Bilgi İsteniyor")}, {50, QStringLiteral("Ek Bilgi Gönderildi")}, {55, QStringLiteral("Onaya Gönderildi")}, {60, QStringLiteral("Sonuçlandı/Kapalı")}});
    fixed(QStringLiteral("cxTDTGaranti"), RepositoryKind::ImageCombo, {{QStringLiteral("1"), QStringLiteral("NORVA GARANTİSİ")}, {QStringLiteral("9"), QStringLiteral("GARANTİ DIŞI")}});
    fixed(QStringLiteral("cxTDTKaynak"), RepositoryKind::ImageCombo, {{1, QStringLiteral("Bayi Giriş")}, {2, QStringLiteral("Telefon İle")}, {3, QStringLiteral("İç Talep")}});
    fixed(QStringLiteral("cxKFStatu"), RepositoryKind::ImageCombo, {{10, QStringLiteral("Yeni")}, {60, QStringLiteral("Onay")}, {80, QStringLiteral("Garantide")}, {90, QStringLiteral("Red")}, {30, QStringLiteral("Düzeltme Yap")}, {20, QStringLiteral("Düzeltildi")}});
    fixed(QStringLiteral("cxFrtGrup"), RepositoryKind::ImageCombo, {{QStringLiteral("M"), QStringLiteral("Mekanik")}, {QStringLiteral("K"), QStringLiteral("Kaporta")}, {QStringLiteral("B"), QStringLiteral("Boya")}, {QStringLiteral("D"), QStringLiteral("Dış İşçilik")}, {QStringLiteral("Y"), QStringLiteral("Yol Yardım")}, {QStringLiteral("I"), QStringLiteral("Diğer")}, {QStringLiteral("H"), QStringLiteral("Hizmet/Masraf")}});
    fixed(QStringLiteral("cxRepKrediBasvuruStatu"), RepositoryKind::ImageCombo, {{0, QStringLiteral("Yeni")}, {10, QStringLiteral("Başvuruldu")}, {20, QStringLiteral("Evrak Eksik")}, {30, QStringLiteral("Onay Bekliyor")}, {40, QStringLiteral("İptal")}, {50, QStringLiteral("Onay")}, {70, QStringLiteral("Kredi Kullanıldı")}, {80, QStringLiteral("Red")}});
    fixed(QStringLiteral("cxRepKrediDosyaStatu"), RepositoryKind::ImageCombo, {{0, QStringLiteral("Açık")}, {10, QStringLiteral("Kapalı")}, {11, QStringLiteral("İptal")}});
    fixed(QStringLiteral("cxFiloKapamaNeden"), RepositoryKind::ImageCombo, {{1, QStringLiteral("Sipariş")}, {3, QStringLiteral("Satiş")}, {5, QStringLiteral("Kayıp Satış")}, {6, QStringLiteral("Beklemede")}});
    fixed(QStringLiteral("cxFiloStatu"), RepositoryKind::ImageCombo, {{0, QStringLiteral("Yeni")}, {1, QStringLiteral("Açık")}, {2, QStringLiteral("Kapalı")}, {3, QStringLiteral("Onay")}, {4, QStringLiteral("Bayi Onay")}, {5, QStringLiteral("Revize")}, {9, QStringLiteral("Red")}});
    fixed(QStringLiteral("cxPerOrg"), RepositoryKind::ImageCombo, {{QStringLiteral("G"), QStringLiteral("Genel")}, {QStringLiteral("A"), QStringLiteral("Satış")}, {QStringLiteral("S"), QStringLiteral("Servis")}});
    fixed(QStringLiteral("cxOrgBolum"), RepositoryKind::ImageCombo, {{QStringLiteral("G"), QStringLiteral("Yönetim")}, {QStringLiteral("F"), QStringLiteral("Finans")}, {QStringLiteral("I"), QStringLiteral("İdari İşler")}, {QStringLiteral("O"), QStringLiteral("Sigorta")}, {QStringLiteral("Z"), QStringLiteral("İkram")}, {QStringLiteral("S"), QStringLiteral("Araç Satış")}, {QStringLiteral("T"), QStringLiteral("Aktif Satış")}, {QStringLiteral("2"), QStringLiteral("İkinci El")}, {QStringLiteral("C"), QStringLiteral("Müşteri İliş.")}, {QStringLiteral("1"), QStringLiteral("Satış Destek")}, {QStringLiteral("U"), QStringLiteral("Muhasebe")}, {QStringLiteral("A"), QStringLiteral("Araç Kabul")}, {QStringLiteral("X"), QStringLiteral("Hasar")}, {QStringLiteral("Y"), QStringLiteral("Yedek Parça")}, {QStringLiteral("W"), QStringLiteral("Garanti")}, {QStringLiteral("M"), QStringLiteral("Mekanik")}, {QStringLiteral("K"), QStringLiteral("Kaporta/Boya")}, {QStringLiteral("D"), QStringLiteral("Diğer")}});
    fixed(QStringLiteral("cxPozisyon"), RepositoryKind::ImageCombo, {{QStringLiteral("M"), QStringLiteral("Müdür")}, {QStringLiteral("Y"), QStringLiteral("Müdür Yardımcısı")}, {QStringLiteral("Z"), QStringLiteral("Uzman")}, {QStringLiteral("N"), QStringLiteral("Danışman")}, {QStringLiteral("S"), QStringLiteral("Sorumlu")}, {QStringLiteral("F"), QStringLiteral("Formen")}, {QStringLiteral("U"), QStringLiteral("Teknisyen")}, {QStringLiteral("C"), QStringLiteral("Stajyer")}, {QStringLiteral("D"), QStringLiteral("Diğer")}});
    fixed(QStringLiteral("cxOnayRapor"), RepositoryKind::ImageCombo, {{QStringLiteral("O"), QStringLiteral("Onay")}, {QStringLiteral("T"), QStringLiteral("Rapor")}});
    fixed(QStringLiteral("cxStatu"), RepositoryKind::ImageCombo, {{0, QStringLiteral("Yeni")}, {11, QStringLiteral("Gönderildi")}, {12, QStringLiteral("Bekliyor")}, {4, QStringLiteral("Sonuçlandı")}, {90, QStringLiteral("Hata(Ekipman)")}, {91, QStringLiteral("Hata(İşemri)")}, {92, QStringLiteral("Hata(Claim)")}, {98, QStringLiteral("İade")}, {99, QStringLiteral("İade (Silindi)")}, {80, QStringLiteral("Manuel Fatura.")}});
    fixed(QStringLiteral("cxKalem"), RepositoryKind::ImageCombo, {{QStringLiteral("1"), QStringLiteral("İşçilik")}, {QStringLiteral("2"), QStringLiteral("Parça")}, {QStringLiteral("3"), QStringLiteral("Dış İşç.")}, {QStringLiteral("4"), QStringLiteral("Dış Stn.")}, {QStringLiteral("5"), QStringLiteral("Yol Yrd.")}});
    fixed(QStringLiteral("cxDurum"), RepositoryKind::ImageCombo, {{QStringLiteral("O"), QStringLiteral("Onay")}, {QStringLiteral("R"), QStringLiteral("Red")}, {QStringLiteral("D"), QStringLiteral("Düzelt")}, {QStringLiteral("U"), QStringLiteral("Düzeltildi")}, {QStringLiteral("B"), QStringLiteral("Kontrol")}, {QStringLiteral("E"), QStringLiteral("Ekstre")}});
    fixed(QStringLiteral("cxX"), RepositoryKind::ImageCombo, {{1, QStringLiteral("X")}, {2, QStringLiteral(" ")}});
    fixed(QStringLiteral("ccIEFatTur"), RepositoryKind::CheckCombo, {{QStringLiteral("I"), QStringLiteral("İş Emri")}, {QStringLiteral("E"), QStringLiteral("Sigorta")}, {QStringLiteral("G"), QStringLiteral("Garanti")}, {QStringLiteral("K"), QStringLiteral("Teknik Kampanya")}, {QStringLiteral("R"), QStringLiteral("Servis Kampanya")}, {QStringLiteral("D"), QStringLiteral("Diğer")}, {QStringLiteral("T"), QStringLiteral("Toplu Fatura")}});
    fixed(QStringLiteral("cxIEFatTur"), RepositoryKind::ImageCombo, {{QStringLiteral("I"), QStringLiteral("İş Emri")}, {QStringLiteral("E"), QStringLiteral("Sigorta")}, {QStringLiteral("G"), QStringLiteral("Garanti")}, {QStringLiteral("K"), QStringLiteral("Teknik Kamp.")}, {QStringLiteral("R"), QStringLiteral("Servis Kamp.")}, {QStringLiteral("D"), QStringLiteral("Diğer")}, {QStringLiteral("T"), QStringLiteral("Toplu Fat.")}});
    fixed(QStringLiteral("cxEditRepAylar"), RepositoryKind::ImageCombo, {{1, QStringLiteral("Ocak")}, {2, QStringLiteral("Şubat")}, {3, QStringLiteral("Mart")}, {4, QStringLiteral("Nisan")}, {5, QStringLiteral("Mayıs")}, {6, QStringLiteral("Haziran")}, {7, QStringLiteral("Temmuz")}, {8, QStringLiteral("Ağustos")}, {9, QStringLiteral("Eylül")}, {10, QStringLiteral("Ekim")}, {11, QStringLiteral("Kasım")}, {12, QStringLiteral("Aralık")}});
    fixed(QStringLiteral("cxIEDurum1"), RepositoryKind::ImageCombo, {{0, QStringLiteral("Araç Girişi Yapıldı")}, {30, QStringLiteral("Müşteri Onayı Bekliyor")}, {40, QStringLiteral("Garanti Bekliyor (Bayi)")}, {41, QStringLiteral("Garanti Bekliyor (Merkez)")}, {45, QStringLiteral("Hasar Ekspertiz Bekliyor")}, {50, QStringLiteral("Arıza Tespit Bekliyor")}, {55, QStringLiteral("Teknik Destek Bekliyor")}, {60, QStringLiteral("Norvadan Parça Bekliyor")}, {61, QStringLiteral("Norvadan B/O Sip.Bekliyor")}, {65, QStringLiteral("Dış Alım Bekliyor")}, {70, QStringLiteral("İşlem Devam Ediyor")}, {110, QStringLiteral("İşlem Tamamlandı")}, {120, QStringLiteral("Fatura Edildi")}});
    fixed(QStringLiteral("cxIEDurum2"), RepositoryKind::ImageCombo, {{0, QStringLiteral("Garanti İşlemi Yok")}, {20, QStringLiteral("Garanti İşlemi Var")}, {30, QStringLiteral("Garanti Talep Hazırlanıyor")}, {40, QStringLiteral("Garanti Onay Bekliyor")}, {50, QStringLiteral("Onaylandı")}, {60, QStringLiteral("Reddedildi")}});
    fixed(QStringLiteral("cxIEDurum3"), RepositoryKind::ImageCombo, {{QStringLiteral("0"), QStringLiteral("Sigorta İşlemi Yok")}, {QStringLiteral("10"), QStringLiteral("Sigorta İşlemi Var")}, {QStringLiteral("20"), QStringLiteral("Ön Ekspertiz Hazırlanıyor")}, {QStringLiteral("30"), QStringLiteral("Eksper Bekleniyor")}, {QStringLiteral("40"), QStringLiteral("Ekspertiz Hazırlanıyor")}, {QStringLiteral("50"), QStringLiteral("Sigorta Onay")}, {QStringLiteral("60"), QStringLiteral("Sigorta Ret")}});
    fixed(QStringLiteral("cxIEDurum2_2"), RepositoryKind::ImageCombo, {{0, QStringLiteral("-")}, {1, QStringLiteral("Yatan Araç")}, {2, QStringLiteral("İşlem Tamam")}});
    fixed(QStringLiteral("cxRepSatinAlmaIhtimal"), RepositoryKind::ImageCombo, {{QStringLiteral("0"), QStringLiteral("%0")}, {QStringLiteral("1"), QStringLiteral("%25")}, {QStringLiteral("2"), QStringLiteral("%50")}, {QStringLiteral("3"), QStringLiteral("%75")}, {QStringLiteral("4"), QStringLiteral("%100")}});
    fixed(QStringLiteral("cxRepIrtibatSekli"), RepositoryKind::ImageCombo, {{QStringLiteral("T"), QStringLiteral("Telefon")}, {QStringLiteral("F"), QStringLiteral("Faks")}, {QStringLiteral("M"), QStringLiteral("Mektup")}, {QStringLiteral("E"), QStringLiteral("E-Mail")}, {QStringLiteral("Z"), QStringLiteral("Yerinde Ziyaret")}, {QStringLiteral("S"), QStringLiteral("Showroom")}, {QStringLiteral("D"), QStringLiteral("Diğer")}});
    fixed(QStringLiteral("cxRepAlimSekli"), RepositoryKind::ImageCombo, {{QStringLiteral("P"), QStringLiteral("Peşin")}, {QStringLiteral("K"), QStringLiteral("Kredi")}, {QStringLiteral("T"), QStringLiteral("Takas")}, {QStringLiteral("A"), QStringLiteral("Takas+Kredi")}});
    fixed(QStringLiteral("cxRepTakipTip"), RepositoryKind::ImageCombo, {{1, QStringLiteral("Satış")}, {2, QStringLiteral("Servis")}, {3, QStringLiteral("İkinci El")}, {4, QStringLiteral("Sigorta")}, {5, QStringLiteral("Yedek Parça")}, {9, QStringLiteral("Diğer")}});
    fixed(QStringLiteral("cxRepPMOrg"), RepositoryKind::ImageCombo, {{1, QStringLiteral("Otomotiv")}, {2, QStringLiteral("Otobüs")}, {9, QStringLiteral("Diğer")}});
    fixed(QStringLiteral("cxRepPMSonDurum"), RepositoryKind::ImageCombo, {{1, QStringLiteral("İrtibat")}, {2, QStringLiteral("Teklif")}, {3, QStringLiteral("Sipariş")}, {7, QStringLiteral("Satış")}, {8, QStringLiteral("Kayıp Satış")}, {9, QStringLiteral("Kapalı")}});
    fixed(QStringLiteral("cxRepMezuniyet"), RepositoryKind::ImageCombo, {{QStringLiteral("YOK"), QStringLiteral("(boş)")}, {QStringLiteral("ILK"), QStringLiteral("İlkokul")}, {QStringLiteral("ORTA"), QStringLiteral("Ortaokul")}, {QStringLiteral("LISE"), QStringLiteral("Lise")}, {QStringLiteral("MESLEK"), QStringLiteral("Endüstri Meslek Lisesi")}, {QStringLiteral("MYO"), QStringLiteral("Meslek Yüksek Okulu (2) yıl")}, {QStringLiteral("UNIV"), QStringLiteral("Üniversite (4) yıl")}, {QStringLiteral("LUSTU"), QStringLiteral("Yüksek Lisans")}});
    fixed(QStringLiteral("cxRepEgitimTip"), RepositoryKind::ImageCombo, {{1, QStringLiteral("Eğitim/Kurs")}, {2, QStringLiteral("Sertifika")}, {3, QStringLiteral("Seminer")}});
    fixed(QStringLiteral("cxRepEgitimStatu"), RepositoryKind::ImageCombo, {{1, QStringLiteral("Taslak")}, {2, QStringLiteral("Plan")}, {3, QStringLiteral("Davet")}, {4, QStringLiteral("Eğitim Veriliyor")}, {7, QStringLiteral("Ertelendi")}, {8, QStringLiteral("İptal Edildi")}, {9, QStringLiteral("Eğitim Verildi")}});
    fixed(QStringLiteral("cxRepEgitimPersonelDurum"), RepositoryKind::ImageCombo, {{0, QString()}, {1, QStringLiteral("Davet Edildi")}, {2, QStringLiteral("Katılacak")}, {3, QStringLiteral("Katılmadı")}, {8, QStringLiteral("Katıldı")}, {4, QStringLiteral("Kaldı")}, {9, QStringLiteral("Geçti")}});
    fixed(QStringLiteral("cxRepSerKampGrup"), RepositoryKind::ImageCombo, {{QStringLiteral("S"), QStringLiteral("Servis")}, {QStringLiteral("Y"), QStringLiteral("Yedek Parça")}, {QStringLiteral("A"), QStringLiteral("Satış")}, {QStringLiteral("I"), QStringLiteral("İhale")}, {QStringLiteral("H"), QStringLiteral("Hediye")}, {QStringLiteral("B"), QStringLiteral("Kamu Banko Satış")}, {QStringLiteral("K"), QStringLiteral("Bakım Anlaşması")}, {QStringLiteral("P"), QStringLiteral("PAK")}, {QStringLiteral("D"), QStringLiteral("Diğer")}, {QStringLiteral("O"), QStringLiteral("Potansiyel Filo")}});
    fixed(QStringLiteral("cxRepTekKampGrup"), RepositoryKind::ImageCombo, {{QStringLiteral("K"), QStringLiteral("Modifikasyon")}, {QStringLiteral("I"), QStringLiteral("İhale")}, {QStringLiteral("H"), QStringLiteral("Hediye")}, {QStringLiteral("B"), QStringLiteral("İlk Bakım")}});
    fixed(QStringLiteral("cxRepSerKampTip"), RepositoryKind::ImageCombo, {{0, QStringLiteral("Genel")}, {1, QStringLiteral("Bakım Paketi")}, {2, QStringLiteral("Parça Listesi")}, {3, QStringLiteral("Prç.List.Harici")}, {4, QStringLiteral("Bakım Anlaşma")}});
    // The codes are texts, as they carry leading zeros and letters; 025 read as a number would
    // become 25.
    fixed(QStringLiteral("RepTalepNeden"), RepositoryKind::ImageCombo, {{QStringLiteral("025"), QStringLiteral("İADE=Katalog hatası")}, {QStringLiteral("026"), QStringLiteral("İADE=Hatalı sipariş karşılama")}, {QStringLiteral("027"), QStringLiteral("İADE=Hatalı sipariş")}, {QStringLiteral("028"), QStringLiteral("İADE=Hatalı parça (miktar/parça no)")}, {QStringLiteral("02A"), QStringLiteral("İADE=Yanlış bildirilen parça")}, {QStringLiteral("02C"), QStringLiteral("İADE=Stok gençleştirme")}, {QStringLiteral("02H"), QStringLiteral("İADE=Transit parça")}, {QStringLiteral("02K"), QStringLiteral("İADE=Mücbir sebep ile iade alım")}, {QStringLiteral("101"), QStringLiteral("İADE=Parça uyumsuzluğu ve fonksiyonel hatalar")}, {QStringLiteral("102"), QStringLiteral("İADE=Parçanın hasarlı teslimatı")}});
    fixed(QStringLiteral("repStokAnaGrup"), RepositoryKind::ImageCombo, {{QStringLiteral("P"), QStringLiteral("Parça")}, {QStringLiteral("A"), QStringLiteral("Aksesuar")}, {QStringLiteral("Y"), QStringLiteral("Yağ")}, {QStringLiteral("S"), QStringLiteral("Sarf")}, {QStringLiteral("E"), QStringLiteral("Tavrel")}, {QStringLiteral("D"), QStringLiteral("Diğer")}, {QStringLiteral("H"), QStringLiteral("Hizmet Alım")}});

    // Lists over cached datasets and lists that the full pass fills.
    lookup("cxClKalemTip", "dxTip", "ID", {QStringLiteral("NAME")});
    lookup("cxClUreticiList", "QClYer", "CC_KOD", {QStringLiteral("CC_AD")});
    lookup("cxClYetkiKod", "QClYetkiKod", "CC_KOD", {QStringLiteral("CC_AD")});
    lookup("cxClJudgement", "QClJudgement", "CC_KOD", {QStringLiteral("CC_AD")});
    lookup("cxPerson", "QPerson", "PERS_ID", {QStringLiteral("PERS_NAME"), QStringLiteral("PERS_ID")});
    lookup("cxAnaModel", "QModelKod", "MODEL_KOD", {QStringLiteral("MODEL_KOD"), QStringLiteral("ORG_TIP")}, {}, orgList);
    lookup("cxRepBayiler", "TBayi", "SER_KOD",
           {QStringLiteral("SER_ADI2"), QStringLiteral("SEHIR"), QStringLiteral("SER_KOD"), QStringLiteral("ORG_TIP")},
           {QStringLiteral("ORG_OM"), QStringLiteral("ORG_OB")}, orgList);
    filled("cxClAracModel", RepositoryKind::CheckCombo);
    filled("CbJudgement", RepositoryKind::CheckCombo);
    filled("cxClYpDurum", RepositoryKind::ImageCombo);
    filled("cxCariGrp", RepositoryKind::ImageCombo);
    filled("ccIETip", RepositoryKind::CheckCombo);
    filled("cxBolge", RepositoryKind::ImageCombo);
    filled("ccAnaModel", RepositoryKind::CheckCombo);
    filled("cxRepCheckBox", RepositoryKind::CheckBox);
    filled("cxRepBolgeler", RepositoryKind::ImageCombo);
    filled("cxRepGorev", RepositoryKind::ImageCombo);
    // Lists whose design values stand until the full pass replaces them.
    fixed(QStringLiteral("cxGarTip"), RepositoryKind::ImageCombo,
          {{QStringLiteral("W"), QStringLiteral("Normal")}, {QStringLiteral("E"), QStringLiteral("İyi Niyet")},
           {QStringLiteral("P"), QStringLiteral("Parça")}, {QStringLiteral("S"), QStringLiteral("Modif")}});
    // A light pass opens no lookup dataset and leaves these values in use; in a full pass the rows
    // of QIETips replace them.
    fixed(QStringLiteral("cxIeTip"), RepositoryKind::ImageCombo,
          {{QStringLiteral("B"), QStringLiteral("P.Bakım")}, {QStringLiteral("A"), QStringLiteral("Arıza")},
           {QStringLiteral("E"), QStringLiteral("Bakım+Arıza")}, {QStringLiteral("H"), QStringLiteral("Hasar")},
           {QStringLiteral("P"), QStringLiteral("PDI")}, {QStringLiteral("G"), QStringLiteral("Garanti")},
           {QStringLiteral("K"), QStringLiteral("Kontrol")}, {QStringLiteral("M"), QStringLiteral("Aksesuar")},
           {QStringLiteral("Y"), QStringLiteral("Yol Yardım")}, {QStringLiteral("Z"), QStringLiteral("Kampanya")},
           {QStringLiteral("U"), QStringLiteral("Uz.Grn.Bkm")}, {QStringLiteral("D"), QStringLiteral("Dahili")}});
}

// --- refresh of cached lookups ---

void TDM1::RefreshLookup(const QString &tableName, int codeType)
{
    // Type 20 is not in this map because it has no dataset; refillYpDurum serves it.
    static const QHash<int, QString> byCodeType{
        {1, QStringLiteral("QAKod")},         {2, QStringLiteral("QBKod")},        {3, QStringLiteral("QCKod")},
        {4, QStringLiteral("QOper")},         {9, QStringLiteral("QGartip")},      {12, QStringLiteral("QClYer")},
        {13, QStringLiteral("QClAracModel")}, {14, QStringLiteral("QClYetkiKod")}, {16, QStringLiteral("QClJudgement")},
        {17, QStringLiteral("QClReason")},    {18, QStringLiteral("QClDepoStatu")}, {19, QStringLiteral("QClImhaEden")}};
    static const QHash<QString, QString> byTable{{QStringLiteral("CCLAIMEXM"), QStringLiteral("QUrtExtre")},
                                                 {QStringLiteral("CLAIMEXM"), QStringLiteral("QBayiExtre")},
                                                 {QStringLiteral("EGITMEN"), QStringLiteral("QEgitmen")},
                                                 {QStringLiteral("EGITIM"), QStringLiteral("QEgitimler")},
                                                 {QStringLiteral("EGITIMYER"), QStringLiteral("QEgitimYer")},
                                                 {QStringLiteral("GOREV"), QStringLiteral("QGorev")},
                                                 {QStringLiteral("DEPARTMAN"), QStringLiteral("QDept")},
                                                 {QStringLiteral("PERSONEL"), QStringLiteral("QPerson")}};
    // The part-warranty states are a value list read straight from the code table.
    const auto refillYpDurum = [this] {
        fillListFromSql(QStringLiteral("cxClYpDurum"),
                        QStringLiteral("SELECT CC_KOD, CC_AD FROM CLKODTIP WHERE CC_TIP = 20"), RepositoryKind::ImageCombo);
    };
    const QString table = tableName.trimmed().toUpper();
    // An empty table name asks for a refresh of both maps and the part-warranty states.
    if (table.isEmpty()) {
        // Listed by hand to fix the order, as QHash has none. A type added to byCodeType has to be
        // added here too, or the full refresh passes it by.
        for (int t : {1, 2, 3, 4, 9, 12, 13, 14, 16, 17, 18, 19}) reopen(byCodeType.value(t));
        for (const QString &d : byTable) reopen(d);
        refillYpDurum();
        return;
    }
    if (table == QStringLiteral("CLKODTIP")) {
        if (byCodeType.contains(codeType)) reopen(byCodeType.value(codeType));
        else if (codeType == 20) refillYpDurum();
        return;
    }
    // A table that byTable does not list is ignored, so a caller can report a saved table without
    // knowing whether it is cached.
    if (byTable.contains(table)) reopen(byTable.value(table));
}

// The result stays in QBayiLogTrh for the caller to read, with no row when the dealer has no such
// entry. The dataset is closed first so that open() runs the query with the new parameters.
void TDM1::GetBayiLogTarih(const QString &dealerCode, const QString &operation)
{
    DmDataset *q = dataset(QStringLiteral("QBayiLogTrh"));
    q->close();
    q->setParam(QStringLiteral("BAYI"), dealerCode);
    q->setParam(QStringLiteral("ISLEM"), operation);
    q->open();
}

// --- unit routines ---

DmResult DM1Create(const ConnectionSettings &server) { return DM1().create(server, StartupMode == 1); }

void DM1Destroy() { DM1().destroy(); }

void OpenClaimCodeLists() { DM1().OpenClaimCodeLists(); }

void RefreshLookup(const QString &tableName, int codeType) { DM1().RefreshLookup(tableName, codeType); }

QDateTime ServerNow()
{
    // The one reader of the server's clock: the main connection, or the data module's own
    // before the main connection is set.
    PgConnection &c = HasMainConnection() ? MainConnection() : DM1().Database1();
    // clock_timestamp() moves on inside a transaction, where now() stays at its start. The cast
    // gives the local time of the session's zone without a zone, and timestamp(3) rounds to
    // milliseconds, the precision of QDateTime.
    const PgResult r = c.exec(QStringLiteral("SELECT clock_timestamp()::timestamp(3) AS ZAMAN"));
    return r.value(0, 0).toDateTime();
}

// Each call is a query of its own; take one ServerNow() where date and time must belong together.
QDate ServerToday() { return ServerNow().date(); }

// A list is put only when absent, so repeated calls change nothing and a list replaced since then
// is kept. In cxRepOrg the codes are the bits of ORG_TIP: 3 is 1 and 2 together.
void RegisterOrganisationLists()
{
    ValueLists &lists = ValueLists::instance();
    if (!lists.find(QStringLiteral("cxRepOrg")))
        lists.put(QStringLiteral("cxRepOrg"), ValueLists::pairs({{0, QStringLiteral("-")}, {1, QStringLiteral("OM")},
                                                                  {2, QStringLiteral("OB")}, {3, QStringLiteral("OM+OB")}}));
    if (!lists.find(QStringLiteral("cxOrg")))
        lists.put(QStringLiteral("cxOrg"), ValueLists::pairs({{0, QStringLiteral("-")}, {1, QStringLiteral("Otomotiv")},
                                                               {2, QStringLiteral("Otobüs")}}));
}
QDateTime ServerNowAsDate() { return ServerNow(); }
QDateTime ServerNowAsDateTime() { return ServerNow(); }

// NextCounterOn accepts these names and raises a DbError for others before anything is sent to the
// server, so a new counter table has to be added here.
QStringList CounterTables()
{
    return {QStringLiteral("NEWALIS"),  QStringLiteral("NEWARACA"), QStringLiteral("NEWCARI"),
            QStringLiteral("NEWFIR"),   QStringLiteral("NEWGR"),    QStringLiteral("NEWIPAK"),
            QStringLiteral("NEWMKAMP"), QStringLiteral("NEWSATIS"), QStringLiteral("NEWSPVER"),
            QStringLiteral("NEWSTOK"),  QStringLiteral("NEWTEKLF"), QStringLiteral("NEWUSER")};
}

namespace {
// Errors that mean another session holds the counter row.
bool counterBusy(const DbError &e)
{
    // In PostgreSQL 55P03 is a lock not obtained in time, 40P01 a deadlock and 40001 a
    // serialization failure. Such errors can pass when the statement is repeated, so NextCounterOn
    // offers a retry for these and not for others.
    const QString s = e.sqlState();
    return s == QStringLiteral("55P03") || s == QStringLiteral("40P01") || s == QStringLiteral("40001");
}
}

// Takes the number on the caller's connection. Inside a transaction the increment belongs to it
// and is undone by a rollback; outside one the call is committed by itself. A busy counter leads
// to a dialog, and OK there starts another attempt, without a limit on their number.
double NextCounterOn(PgConnection &c, const QString &tableName, const QString &columnName)
{
    const QString table = checkedIdentifier(tableName.trimmed(), CounterTables());
    (void)checkedIdentifier(columnName.trimmed(), {QStringLiteral("YENINO")});
    // The numbering's own procedure takes the row lock, reads and increments in one statement
    // (the users may read the counters but not write them): two users can never get the same
    // number, and a table that lost its row starts again at 1. A counter at 0 (or empty)
    // counts as 1: it hands out 1 and is left at 2.
    const QString sql = QStringLiteral("SELECT FN_NEXT_COUNTER(:T)");
    for (;;) {
        const bool nested = c.inTransaction();
        try {
            // PostgreSQL refuses further statements in a transaction once one has failed. The
            // savepoint confines the failure to the counter call, so the caller's earlier work
            // survives and a retry can run. Outside a transaction SAVEPOINT is itself an error,
            // hence the test.
            if (nested) c.execScript(QStringLiteral("SAVEPOINT velmora_counter"));
            const PgResult r = c.exec(sql, {{QStringLiteral("T"), table}});
            if (nested) c.execScript(QStringLiteral("RELEASE SAVEPOINT velmora_counter"));
            return r.value(0, 0).toDouble();
        } catch (const DbError &e) {
            // Comes before the tests below, since the retry and the caller who gets the exception
            // both need a usable transaction. That transaction stays open, with its earlier locks,
            // while the dialog waits.
            if (nested) c.execScript(QStringLiteral("ROLLBACK TO SAVEPOINT velmora_counter"));
            if (!counterBusy(e)) throw;
            if (Ui().ask(MsgKind::Error, kCounterBusy, BtnOk) != Answer::Ok) throw;
        }
    }
}

// Uses the module's own connection. A save that runs on another connection has to call
// NextCounterOn with it, so that the number joins its transaction.
double NextCounter(const QString &tableName, const QString &columnName)
{
    return NextCounterOn(DM1().Database1(), tableName, columnName);
}

// An unknown name gives a default QColor, for which isValid() is false, so a caller can tell it
// from a real colour.
QColor GridStyleBackground(const QString &styleName)
{
    if (styleName.compare(QStringLiteral("cxStyleCream"), Qt::CaseInsensitive) == 0) return QColor(240, 202, 166);
    if (styleName.compare(QStringLiteral("cxStyleRed"), Qt::CaseInsensitive) == 0) return QColor(255, 128, 128);
    return {};
}
