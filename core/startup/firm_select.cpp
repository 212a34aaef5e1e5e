/*
 * Lets the user pick firm and year and publishes the choice in the runtime globals that later
 * connections use. SelectFirm first calls connectToHeadquarters, which tries servers until one
 * accepts and then fills the lists, and only then runs the dialog. The open connection stays in
 * m_conn, because each change of firm queries that firm's years. onTamam copies the choice to the
 * globals and the registry store and derives the working period and the firm's connection
 * parameters. ServerName must be set beforehand, and it changes when the user picks another
 * server.
 */
#include "core/startup/firm_select.h"

#include "core/app/application.h"
#include "core/startup/client_aliases.h"
#include "core/startup/close_signal.h"
#include "core/startup/installation_settings.h"
#include "core/startup/server_choice.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/ui/ui_service.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kLogin = QStringLiteral("Login");
constexpr int kRegistryStore = 2;

// Replaces the first line that starts with the prefix, or puts a new line in front when there is
// none, so repeated server choices do not pile up lines.
void setServerLine(QStringList &params, const QString &server)
{
    const QString prefix = QStringLiteral("SERVER NAME=");
    for (QString &line : params)
        if (line.startsWith(prefix)) {
            line = prefix + server;
            return;
        }
    params.prepend(prefix + server);
}

// Lets the splash paint before the connection blocks the user interface: as soon as the
// display shows its window (waited for at most 50 ms), it is painted at once.
void letSplashPaint(QWidget *splash)
{
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
    // The window handle may not exist yet, and a window may never be reported as exposed; the time
    // limit keeps the start from hanging on either.
    while (splash && splash->windowHandle() && !splash->windowHandle()->isExposed() && t.elapsed() < 50) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // repaint() draws at once, whereas update() would only queue the drawing behind the blocking
    // connection.
    if (splash) splash->repaint();
    QCoreApplication::processEvents();
}
} // namespace

// Builds the controls without touching the database; the lists stay empty until
// connectToHeadquarters fills them. Creating the form already has effects outside it: it may start
// a program, and it begins to listen for close requests.
TFormFirmaSec::TFormFirmaSec(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormFirmaSec"));
    setWindowTitle(QStringLiteral("Firma Seçimi"));

    m_firm = new QComboBox(this);
    m_firm->setObjectName(QStringLiteral("cbFirma"));
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cbYil"));
    m_org = new QComboBox(this);
    m_org->setObjectName(QStringLiteral("cbOrganizasyon"));
    // The numbers 1 and 2 are the item data that onTamam stores and preselect looks up, so they
    // must stay the same if the captions change.
    m_org->addItem(QStringLiteral("Otomotiv"), 1);
    m_org->addItem(QStringLiteral("Otobüs"), 2);
    // The list is hidden and starts without a choice. It gets one only when preselect finds a
    // stored value; otherwise onTamam stores an empty text.
    m_org->setCurrentIndex(-1);
    m_org->setVisible(false);
    m_ok = new QPushButton(QStringLiteral("&Tamam"), this);
    m_ok->setObjectName(QStringLiteral("btnTamam"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Vazgeç"), this);
    m_cancel->setObjectName(QStringLiteral("btnVazgec"));

    auto *title = new QLabel(QStringLiteral("VELMORA"), this);
    title->setObjectName(QStringLiteral("Label3"));
    QFont tf = title->font();
    tf.setPointSize(16);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);

    auto *form = new QFormLayout;
    auto *lblFirm = new QLabel(QStringLiteral("Oturuma Açılan Firma"), this);
    lblFirm->setObjectName(QStringLiteral("Label1"));
    lblFirm->setBuddy(m_firm);
    auto *lblYear = new QLabel(QStringLiteral("Çalışılacak Yıl"), this);
    lblYear->setObjectName(QStringLiteral("Label2"));
    lblYear->setBuddy(m_year);
    form->addRow(lblFirm, m_firm);
    form->addRow(lblYear, m_year);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(title);
    lay->addLayout(form);
    lay->addWidget(m_org);
    lay->addLayout(buttons);
    m_firm->setMinimumWidth(220);
    resize(380, 170);

    m_firm->installEventFilter(this);
    m_year->installEventFilter(this);
    // Choosing a firm, by hand or from preselect, reloads the years through this signal.
    connect(m_firm, &QComboBox::currentIndexChanged, this, &TFormFirmaSec::loadYears);
    connect(m_ok, &QPushButton::clicked, this, &TFormFirmaSec::onTamam);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Creation starts the update program's version check (the main program only).
    if (ModuleNumber == 1) {
        QStringList args{QStringLiteral("1")};
        if (ServerName == kExternalAlias) args << QStringLiteral("-OUT");
        Ui().startProgram(Installation::programFolder() + QStringLiteral("Ostrevan"), args);
    }
    // The dialog comes after the splash: it takes the keyboard as it shows, so Enter chooses at
    // once without a click or Tab first.
    m_firm->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, this, [this] {
        activateWindow();
        raise();
        m_firm->setFocus(Qt::ActiveWindowFocusReason);
    });
    // The update program ends a waiting firm selection through this signal.
    m_closeListener = new FormCloseListener(QStringLiteral("TFormFirmaSec"), [this] { reject(); }, this);
}

TFormFirmaSec::~TFormFirmaSec() = default;

// Makes one attempt with the current ServerName. On success m_conn holds the open connection; on
// failure it is null again and the reason is in the failure text.
bool TFormFirmaSec::tryServer(QString &failure)
{
    DbUserName = Installation::dbUserName();
    DbPassword = Installation::dbPassword();
    try {
        m_conn = std::make_unique<PgConnection>();
        m_conn->open(ServerConnectionSettings(ServerName, QStringLiteral("norvam"), DbUserName, DbPassword));
        // PostgreSQL takes a bare number as milliseconds, so a statement waits at most 30 seconds
        // for a lock.
        m_conn->exec(QStringLiteral("SET lock_timeout = 30000"));
        const PgResult r = m_conn->exec(QStringLiteral("SELECT * FROM SP_CHK_SERVER()"));
        // The server check answers with text: no row or an empty value means accepted, and other
        // text is the reason for refusal, handled like a failed connection.
        failure = r.rowCount() > 0 ? r.value(0, 0).toString() : QString();
        if (failure.isEmpty()) return true;
    } catch (const DbError &e) {
        failure = e.message();
    }
    // Drops a connection that opened but was refused, as loadYears takes a non-null m_conn as
    // ready for queries.
    m_conn.reset();
    return false;
}

// Returns false when the user gives up choosing a server or the firms cannot be read. True does
// not promise a firm: with an empty list the dialog still opens, but with its OK button disabled.
bool TFormFirmaSec::connectToHeadquarters()
{
    HqConnectionParams = MakeHqConnectionParams(ServerName, Installation::dbUserName());
    std::unique_ptr<TFormSplash> splash(ShowSplash());
    letSplashPaint(splash.get());

    // Every server chosen in the server-choice dialog (which tested it) gets its try; the
    // user ends the tries with "Emin Değilim".
    bool connected = false;
    for (;;) {
        QString failure;
        if (tryServer(failure)) {
            connected = true;
            break;
        }
        // The splash goes before the server dialog opens, so that it cannot cover it; further
        // tries run without one.
        splash.reset();
        const QString chosen = ChooseServer(failure);
        if (chosen.isEmpty()) break;
        ServerName = chosen;
        // The parameter list was built with the first server name, so it has to follow each new
        // choice.
        setServerLine(HqConnectionParams, ServerName);
    }
    splash.reset();
    if (!connected) return false;

    try {
        loadFirms();
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return false;
    }
    m_ok->setEnabled(m_firm->count() > 0);
    if (m_firm->count() > 0) preselect();
    return true;
}

void TFormFirmaSec::loadFirms()
{
    const PgResult r = m_conn->exec(QStringLiteral("SELECT DISTINCT FIRMA_ADI FROM FIRMALAR ORDER BY FIRMA_ADI"));
    // The first added item would change the current index and start a query for its years. With
    // signals blocked, loadYears runs just once, after the list is complete.
    QSignalBlocker block(m_firm);
    m_firm->clear();
    for (int i = 0; i < r.rowCount(); ++i) m_firm->addItem(r.value(i, 0).toString());
    m_firm->setCurrentIndex(m_firm->count() > 0 ? 0 : -1);
    block.unblock();
    loadYears();
}

void TFormFirmaSec::loadYears()
{
    m_year->clear();
    // Without a connection or a chosen firm the year list simply stays empty.
    if (!m_conn || m_firm->currentIndex() < 0) return;
    const PgResult r = m_conn->exec(
        QStringLiteral("SELECT YILI, ALIASADI, DATABASE_NAME FROM FIRMALAR WHERE FIRMA_ADI = :FIRMA ORDER BY YILI"),
        {{QStringLiteral("FIRMA"), m_firm->currentText()}});
    // Each year carries its alias name and database name as item data, in that order; onTamam
    // reads them by position 0 and 1.
    for (int i = 0; i < r.rowCount(); ++i)
        m_year->addItem(r.value(i, 0).toString(),
                        QVariantList{r.value(i, 1).toString(), r.value(i, 2).toString()});
    // Rows come sorted by year, so the last is preselected. With no rows this sets -1, which means
    // no choice.
    m_year->setCurrentIndex(m_year->count() - 1);
}

void TFormFirmaSec::preselect()
{
    m_holdFirm = GetRegistryValue(QString(), kLogin, QStringLiteral("Company Name"), kRegistryStore);
    m_holdYear = GetRegistryValue(QString(), kLogin, QStringLiteral("Company Year"), kRegistryStore);
    m_holdOrg = GetRegistryValue(QString(), kLogin, QStringLiteral("Organisation"), kRegistryStore);
    // When no firm is remembered, the name comes from the read-only store of the running program.
    if (m_holdFirm.isEmpty())
        m_holdFirm = GetRegistryValue(QString(), QStringLiteral("TFormFirmaSec"), QStringLiteral("Label3_Caption"), 3);
    const int i = m_firm->findText(m_holdFirm, Qt::MatchExactly);
    // A firm that is no longer in the list leaves the first one selected. A real change reloads
    // the years through the signal, so the year has to be set afterwards.
    if (i >= 0 && i != m_firm->currentIndex()) m_firm->setCurrentIndex(i);
    // The remembered year is not used: the last year row of the firm is the working year.
    m_year->setCurrentIndex(m_year->count() - 1);
    if (!m_holdOrg.isEmpty()) {
        // The stored text is turned into a number to match the item data: "2" selects Otobüs. Text
        // that is no number becomes 0, which no item has.
        const int o = m_org->findData(m_holdOrg.toInt());
        if (o >= 0) m_org->setCurrentIndex(o);
    }
}

// Enter in either list moves the focus on instead of pressing the default button. Returning true
// uses the key up, so the dialog does not see it as well.
bool TFormFirmaSec::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_firm || watched == m_year) && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormFirmaSec::onTamam()
{
    const QString firm = m_firm->currentText();
    const QString year = m_year->currentText();
    // A year that does not read as a number stops here, before anything is stored.
    bool yearOk = true;
    // An empty year passes as valid and leaves the old FirmYear in place further down.
    const int yearNumber = year.isEmpty() ? 0 : year.trimmed().toInt(&yearOk);
    if (!yearOk) {
        ShowError(QStringLiteral("'%1' geçerli bir yıl değil.").arg(year));
        return;
    }
    FirmName = firm.left(255);
    FirmYearText = year.left(255);
    m_holdOrg = m_org->currentIndex() < 0 ? QString() : m_org->currentData().toString();
    // Remembering the choice is a convenience, so a failed write does not stop the selection.
    try {
        SetRegistryValue(QString(), kLogin, QStringLiteral("Company Name"), kRegistryStore, FirmName);
        SetRegistryValue(QString(), kLogin, QStringLiteral("Company Year"), kRegistryStore, FirmYearText);
        SetRegistryValue(QString(), kLogin, QStringLiteral("Organisation"), kRegistryStore, m_holdOrg);
    } catch (...) {
    }
    if (!year.isEmpty()) FirmYear = yearNumber;
    // Without a selected year the list is empty and value() yields empty texts, which leads to the
    // error about the missing database below.
    const QVariantList row = m_year->currentData().toList();
    FirmAlias = row.value(0).toString().left(255);
    FirmDatabaseName = row.value(1).toString().left(255);
    // The working period is the whole calendar year: 2024 gives 1 January to 31 December 2024. It
    // depends on FirmYear being set just before.
    PeriodStart = QDate(FirmYear, 1, 1);
    PeriodEnd = QDate(FirmYear, 12, 31);
    // The globals above are already set at this point, but the dialog ends as cancelled and the
    // caller gets false.
    if (FirmDatabaseName.trimmed().isEmpty()) {
        ShowError(QStringLiteral("Firma V/T tanımlanmamış."));
        reject();
        return;
    }
    // Uses the DbUserName that tryServer set and the ServerName that finally accepted the
    // connection.
    FirmConnectionParams = MakeFirmConnectionParams(ServerName, FirmDatabaseName, DbUserName);
    accept();
}

// The form, and with it the headquarters connection, lives only for this call; what remains is in
// the globals. Callers should use the firm globals only after true.
bool SelectFirm()
{
    TFormFirmaSec form;
    if (!form.connectToHeadquarters()) return false;
    return Ui().execDialog(&form) == QDialog::Accepted;
}
