/*
 * Runs the update program: it compares the installed module versions with those in the local
 * database's module tables and fetches newer archives into a temp folder for installing.
 * RunOstrevan builds TfAna and takes the lock, then a silent run goes straight into
 * BayiSQLToTerminal while a normal run waits for Ileri. BayiSQLToTerminal fills UpdateFlags and
 * opens TfModuller, which calls back TempeYukle for each flagged module. TempeYukle leaves a
 * checked version in VerifiedVersions, and the install step reads it from there. Sonlandir only
 * marks the end, so code that continues after a dialog has to look at m_ended.
 */
#include "updater/updater_forms.h"

#include "core/app/application.h"

#include "core/runtime/runtime_state.h"
#include "core/startup/client_aliases.h"
#include "core/startup/close_signal.h"
#include "core/ui/ui_service.h"
#include "updater/module_signature.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCryptographicHash>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTranslator>
#include <QLibraryInfo>
#include <QVBoxLayout>

// --- log window ---

static TFormLog *findLog()
{
    // The window is found by its object name instead of through a kept pointer, so LogEkle and
    // LogLines share one window without owning it. Before the first LogEkle the result is null.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("FormLog")) return qobject_cast<TFormLog *>(w);
    return nullptr;
}

TFormLog::TFormLog(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // findLog searches for exactly this name; with another name each LogEkle would open a new
    // window.
    setObjectName(QStringLiteral("FormLog"));
    setWindowTitle(QStringLiteral("FormLog"));
    // Closing only hides the window, so its lines survive and the next LogEkle shows them again
    // with the new one added.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *v = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->addWidget(Memo1);
    btnKapat = new QPushButton(QStringLiteral("Kapat"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    v->addWidget(btnKapat, 0, Qt::AlignRight);
    connect(btnKapat, &QPushButton::clicked, this, &QWidget::close);
    resize(520, 300);
}

void LogEkle(const QString &text)
{
    TFormLog *log = findLog();
    if (!log) log = new TFormLog;
    // This text is a command, not a log line: it empties the memo, hides the window and appends
    // nothing.
    if (text == QStringLiteral("__clear_all")) {
        log->Memo1->clear();
        log->close();
        return;
    }
    log->show();
    log->Memo1->appendPlainText(text);
}

QStringList LogLines()
{
    TFormLog *log = findLog();
    // Splitting an empty text would give a list with one empty string, so an empty memo is
    // answered with an empty list, the same as no window at all.
    if (!log || log->Memo1->toPlainText().isEmpty()) return {};
    return log->Memo1->toPlainText().split(u'\n');
}

// --- help window ---

TfYardim::TfYardim(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fYardim"));
    setWindowTitle(QStringLiteral("Yardım"));
    auto *v = new QVBoxLayout(this);
    auto *ver = new QLabel(QStringLiteral("Versiyon : 2.0"), this);
    ver->setObjectName(QStringLiteral("lblVersiyon"));
    v->addWidget(ver);
    auto *text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("Memo1"));
    text->setReadOnly(true);
    text->setPlainText(QStringLiteral(
        "Ana Bilgisayardan Güncelle:\n"
        "Ana bilgisayardaki güncel versiyonlar terminale yüklenir.\n\n"
        "Merkez'den Güncelle:\n"
        "Merkeze bağlı iken merkezdeki versiyonlar ana bilgisayara, oradan da terminale yüklenir. "
        "Bu işlem uzun sürebilir.\n\n"
        "İnternet'ten Güncelle:\n"
        "İnternete bağlı iken internetteki versiyonlar ana bilgisayara, oradan da terminale yüklenir."));
    v->addWidget(text);
    auto *close = new QPushButton(QStringLiteral("Kapat"), this);
    close->setObjectName(QStringLiteral("btnKapat"));
    v->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(420, 300);
}

// --- main window ---

TfAna::TfAna(const QStringList &arguments, QWidget *parent) : QWidget(parent), args(arguments)
{
    // The profile has to be filled first, because its ModuleCount sizes the lists below. Index i
    // in each of them belongs to profile.Modules[i].
    ProfilAyarla(profile, QStringLiteral("NORVAM"), args);
    const int n = profile.ModuleCount;
    InstalledVersions = LocalVersions = WebVersions = QStringList(n, QString());
    WebDates = QVector<QDateTime>(n);
    WebDigests = QVector<QByteArray>(n);
    WebBadDigests = QVector<bool>(n, false);
    // An empty entry in VerifiedVersions means that no archive of that module has passed the
    // signature check, and installModule refuses such a module.
    WebSignatures = VerifiedVersions = QStringList(n, QString());
    ModuleSizes = QVector<qint64>(n, 0);
    UpdateFlags = QVector<bool>(n, false);

    setObjectName(QStringLiteral("fAna"));
    setWindowTitle(QStringLiteral("  Güncelleme Modülü"));
    auto *v = new QVBoxLayout(this);
    auto *local = new QGroupBox(QStringLiteral(" Yerel Güncelleme  "), this);
    auto *lv = new QVBoxLayout(local);
    rbLocal = new QRadioButton(QStringLiteral("Ana  Bilgisayardan  Güncelle"), local);
    rbLocal->setObjectName(QStringLiteral("rbLocal"));
    lv->addWidget(rbLocal);
    auto *remote = new QGroupBox(QStringLiteral(" Uzak Güncelleme  "), this);
    auto *rv = new QVBoxLayout(remote);
    rbMerkez = new QRadioButton(QStringLiteral("Merkez'den Güncelle"), remote);
    rbMerkez->setObjectName(QStringLiteral("rbMerkez"));
    // This choice stays off: setBusy does not touch it and Ileri has no branch for it.
    rbMerkez->setEnabled(false);
    rbWeb = new QRadioButton(QStringLiteral("İnternet'ten  Güncelle"), remote);
    rbWeb->setObjectName(QStringLiteral("rbWeb"));
    rv->addWidget(rbMerkez);
    rv->addWidget(rbWeb);
    // The radio buttons sit in two group boxes, and Qt makes them exclusive by themselves only
    // within one parent. The button group makes the choice exclusive across both boxes.
    auto *group = new QButtonGroup(this);
    group->addButton(rbLocal);
    group->addButton(rbMerkez);
    group->addButton(rbWeb);
    rbWeb->setChecked(true);
    v->addWidget(local);
    v->addWidget(remote);
    pnlWait = new QLabel(QStringLiteral("Güncellemeler Kontrol Ediliyor. Lütfen Bekleyiniz..."), this);
    pnlWait->setObjectName(QStringLiteral("pnlWait"));
    pnlWait->setAlignment(Qt::AlignCenter);
    pnlWait->hide();
    v->addWidget(pnlWait);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    // The label shows when the running program file was last modified, so it changes when the
    // updater itself is replaced.
    const QDateTime stamp = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    const QLocale loc;
    lblVersion->setText(loc.toString(stamp.date(), QLocale::ShortFormat) + u' ' +
                        loc.toString(stamp.time(), QLocale::LongFormat));
    v->addWidget(lblVersion);
    auto *buttons = new QHBoxLayout;
    btnYardim = new QPushButton(QStringLiteral("Yardım"), this);
    btnYardim->setObjectName(QStringLiteral("btnYardim"));
    btnAyarlar = new QPushButton(QStringLiteral("Ayarlar"), this);
    btnAyarlar->setObjectName(QStringLiteral("btnAyarlar"));
    btnIleri = new QPushButton(QStringLiteral("İleri"), this);
    btnIleri->setObjectName(QStringLiteral("btnIleri"));
    buttons->addWidget(btnYardim);
    buttons->addWidget(btnAyarlar);
    buttons->addStretch();
    buttons->addWidget(btnIleri);
    v->addLayout(buttons);
    connect(btnYardim, &QPushButton::clicked, this, [this] {
        TfYardim help(this);
        Ui().execDialog(&help);
    });
    connect(btnAyarlar, &QPushButton::clicked, this, [this] {
        TfAyarlar settings(this, this);
        Ui().execDialog(&settings);
    });
    connect(btnIleri, &QPushButton::clicked, this, &TfAna::Ileri);
    // This edition's profile is a headquarters profile: the local source is preselected.
    rbLocal->setChecked(true);
    // expandedTo takes the larger value in each direction: the width is at least 380, and the 0
    // leaves the height to the layout.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

TfAna::~TfAna() = default;

// The arguments come without the program name, so args[0] is the first real one. " 1 " counts as
// silent; "01" or no argument does not.
bool TfAna::silent() const { return !args.isEmpty() && args[0].trimmed() == QStringLiteral("1"); }

QString TfAna::programFolder() const
{
    // Both sources end in a slash, and callers append file names directly to the result.
    QString f = ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() + u'/' : ProgramFolder;
    return f;
}

QString TfAna::tempFolder() const
{
    const QString t = programFolder() + QStringLiteral("TEMP/");
    if (!QDir(t).exists()) QDir().mkpath(t);
    // The permissions are set on every call, so they also apply to a folder left from an earlier
    // run.
    QFile::setPermissions(t, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return t;
}

void TfAna::Sonlandir(int code)
{
    // The state is stored before the hook runs because exit() returns to its caller. Code further
    // up the call chain goes on and recognises the end by m_ended.
    m_ended = true;
    m_exitCode = code;
    if (endHook)
        endHook(code);
    else
        QCoreApplication::exit(code);
}

bool TfAna::YerelSQLParametreBaglan(PgConnection &c)
{
    // A profile of any other kind gets false without a message and without ending the program;
    // BayiSQLToTerminal then simply returns.
    if (profile.DatabaseKind != QStringLiteral("MSSQL")) return false;
    if (c.isOpen()) return true;
    try {
        // PostgreSQL folds unquoted names to lower case when a database is created, but takes the
        // name in a connection request literally, hence toLower.
        ConnectionSettings s = ServerConnectionSettings(profile.LocalServer, profile.LocalDatabase.toLower(),
                                                        profile.LocalUser, profile.LocalPassword);
        s.applicationName = QStringLiteral("Ostrevan");
        s.connectTimeoutSeconds = 10;
        c.open(s);
        return true;
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("        Yerel Veritabanına Bağlanılamıyor.\n\n"
                                   "Lütfen Ana Bilgisayar Bağlantınızı Kontrol Ediniz...") +
                    e.message());
        // Nothing can run without the local database: the program ends here.
        Sonlandir(0);
        return false;
    }
}

static QString tableOf(const EditionProfile &p, const QString &key)
{
    // A table name cannot be bound as a query parameter and has to go into the SQL text, so it is
    // first checked against the profile's own module keys.
    return checkedIdentifier(key, p.ModuleKeys());
}

int TfAna::ModulGuncelmi(int ModulNo, const QString &vModul)
{
    try {
        // The installed version goes in first and the table's version second; BayiSQLToTerminal
        // takes a result of 1 as "update this module". A table without rows gives 0, so its module
        // is not flagged.
        const PgResult r = m_db.exec(QStringLiteral("SELECT VERSION FROM ") + tableOf(profile, profile.Modules[ModulNo].key));
        if (r.rowCount() == 0) return 0;
        return VersiyonKarsilastir(vModul, r.value(0, 0).toString().trimmed());
    } catch (const std::exception &) {
        return 0;   // a missing or unreadable table: not newer
    }
}

void TfAna::BayiSQLToTerminal()
{
    const int n = profile.ModuleCount;
    InstalledVersions = QStringList(n, QString());
    UpdateFlags = QVector<bool>(n, false);
    profile.LocalServer = YerelServerAdiBul(args);
    // The installed versions are read before connecting, since the comparison below needs them and
    // they do not depend on the database.
    for (int i = 0; i < n; ++i) InstalledVersions[i] = IniVersiyonOku(profile, profile.Modules[i].key);
    if (!YerelSQLParametreBaglan(m_db)) return;

    // In a silent run the main window has not been shown, so the list opens without a parent.
    TfModuller list(this, this->isVisible() ? this : nullptr);
    list.CheckListBox1->clear();
    bool any = false;
    for (int i = 0; i < n; ++i) {
        // The loop does not stop at the first newer module: the list, the download and the install
        // each read the flag of every module.
        UpdateFlags[i] = ModulGuncelmi(i, InstalledVersions[i]) == 1;
        any = any || UpdateFlags[i];
    }
    // fill() turns UpdateFlags into check marks, so it has to come after the loop above.
    list.fill();
    // Only a silent run ends here when nothing is newer, with code 0 and no window. A normal run
    // shows the list even with no module checked.
    if (silent()) {
        if (!any) {
            Sonlandir(0);
            return;
        }
        // The calling program's firm selection and login end, so it does not run on while its
        // files are replaced.
        for (const QString &cls : profile.LoginFormClasses) RequestCloseForm(cls);
    }
    hide();
    Ui().execDialog(&list);
    // Giving up in the list has already called Sonlandir, so the main window needs no closing.
    // After a finished update SourceMark is -1 and close() asks no question.
    if (m_ended) return;
    close();
}

QString TfAna::VersiyonBulSQL(const QString &key)
{
    // A missing row, a blank version and a failed query all come back as "0", so the caller always
    // gets a non-empty version.
    try {
        const PgResult r = m_db.exec(QStringLiteral("SELECT VERSION, TARIH FROM ") + tableOf(profile, key));
        const QString v = r.rowCount() ? r.value(0, 0).toString().trimmed() : QString();
        return v.isEmpty() ? QStringLiteral("0") : v;
    } catch (const std::exception &) {
        return QStringLiteral("0");
    }
}

bool TfAna::ImzaDogrula(int module, const QString &version, const QByteArray &sha256, const QString &signature)
{
    // The check receives the edition, module key and version together with the hash, so it
    // concerns this one archive and not just some signed file. On refusal the reason is logged,
    // and TempeYukle removes the file.
    QString reason;
    if (VerifyModuleSignature(UpdaterSettings::publicKeyFile(), profile.Edition, profile.Modules[module].key, version, sha256, signature,
                              &reason))
        return true;
    LogEkle(profile.Modules[module].key + QStringLiteral(" modülü reddedildi: ") + reason);
    return false;
}

bool TfAna::TempeYukle(int module)
{
    const QString key = profile.Modules[module].key;
    const QString target = tempFolder() + key + QStringLiteral(".tmp");
    // Cleared before anything can fail, so each early way out leaves the module unverified, even
    // if an earlier attempt had succeeded.
    VerifiedVersions[module].clear();
    try {
        const QString table = tableOf(profile, key);
        // The -1 tells a NULL archive from one of length 0. A missing row or a NULL archive
        // returns true with nothing written, but the verified version stays empty and
        // installModule will not install the module.
        const PgResult len = m_db.exec(QStringLiteral("SELECT COALESCE(length(DATA), -1), VERSION, IMZA FROM ") + table +
                                       QStringLiteral(" LIMIT 1"));
        if (len.rowCount() == 0) return true;
        const qint64 size = len.value(0, 0).toLongLong();
        if (size < 0) return true;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("open");
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Read in slices, so a large archive never sits in memory twice.
        const qint64 slice = 8 * 1024 * 1024;
        // substring counts from 1, hence at + 1. An archive of 20 MiB is read from positions 1,
        // 8388609 and 16777217, and the last slice brings the remaining 4 MiB.
        for (qint64 at = 0; at < size; at += slice) {
            const PgResult r = m_db.exec(QStringLiteral("SELECT substring(DATA FROM :O FOR :N) FROM ") + table +
                                             QStringLiteral(" LIMIT 1"),
                                         {{QStringLiteral("O"), at + 1}, {QStringLiteral("N"), slice}});
            const QByteArray part = r.value(0, 0).toByteArray();
            // An empty slice before the announced size means the row changed between queries;
            // going on would leave an archive with a gap or a missing end.
            if (part.isEmpty() || out.write(part) != part.size()) throw std::runtime_error("write");
            // The hash is built from the same bytes that are written, so the file need not be read
            // again for the signature check.
            hash.addData(part);
        }
        // QFile buffers its writes, so a full disk may show only here; left to the destructor, the
        // error would go unnoticed.
        if (!out.flush()) throw std::runtime_error("flush");
        // Whoever can write the module tables is not trusted: only the publisher's signature of
        // exactly this archive, module and version lets it be installed.
        const QString version = len.value(0, 1).toString().trimmed();
        if (!ImzaDogrula(module, version, hash.result(), len.value(0, 2).toString())) {
            out.remove();
            return false;
        }
        // Set as the last step, so a filled version means the whole archive was written and its
        // signature accepted.
        VerifiedVersions[module] = version;
        return true;
    } catch (const std::exception &) {
        // Leaving the try block has already destroyed and closed the QFile, so the removal also
        // works on systems that refuse to delete an open file.
        QFile::remove(target);
        LogEkle(key + QStringLiteral(" modülü local sqlden tempe yüklenemedi"));
        return false;
    }
}

void TfAna::setBusy(bool busy)
{
    btnIleri->setEnabled(!busy);
    btnYardim->setEnabled(!busy);
    btnAyarlar->setEnabled(!busy);
    rbLocal->setEnabled(!busy);
    rbWeb->setEnabled(!busy);
    pnlWait->setVisible(busy);
    // Lets the wait label be painted before the database work blocks the window. User input is
    // held back so that a click cannot start Ileri a second time.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfAna::Ileri()
{
    setBusy(true);
    tempFolder();
    profile.LocalServer = YerelServerAdiBul(args);
    if (rbLocal->isChecked()) {
        // SourceMark is 0 for the local source and 2 for the web; TfSonuc sets it to -1 when it
        // has finished. WebUpdate is reset so that a local update does not start the
        // database-update module afterwards.
        SourceMark = 0;
        WebUpdate = false;
        BayiSQLToTerminal();
    } else if (rbWeb->isChecked()) {
        SourceMark = 2;
        WebToBayiSQL();
    }
    // The controls are released only if the window is still in use. If the user declines to quit,
    // closeEvent has released them already.
    if (!m_ended && isVisible()) setBusy(false);
}

void TfAna::closeEvent(QCloseEvent *e)
{
    // The question is asked only if the first two tests fail: a finished update or an ended
    // program closes without it.
    if (SourceMark == -1 || m_ended ||
        Ui().ask(MsgKind::Confirmation, QStringLiteral("Programdan Çıkmak İstediğinizden Emin misiniz?"), BtnYesNo) ==
            Answer::Yes) {
        e->accept();
        m_closed = true;
        if (closedHook) closedHook();
        return;
    }
    e->ignore();
    // The user stays: the main window comes back instead of leaving nothing on the screen.
    setBusy(false);
    show();
}

// --- the program ---

int RunOstrevan(int argc, char **argv)
{
    VelmoraApplication app(argc, argv);   // the error barrier of every program
    QCoreApplication::setApplicationName(QStringLiteral("Ostrevan"));
    // The main window hides itself while the module list is open, so the number of visible windows
    // says nothing about whether the work is done.
    app.setQuitOnLastWindowClosed(false);   // the program ends with its main window, see closedHook
    QTranslator qtTr;
    if (qtTr.load(QLocale(QLocale::Turkish), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTr);
    setUiService(std::make_unique<WidgetUiService>());
    const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath());
    // Set before TfAna is built, with the trailing slash that programFolder's callers rely on.
    ProgramFolder = folder + u'/';
    QStringList args = app.arguments();
    args.removeFirst();

    TfAna ana(args);
    const bool quiet = ana.silent();
    // One run per program folder: the main program starts a silent run at every firm selection.
    const QByteArray tag = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    // The lock lives in the user's private signal folder, where no other user can hold it.
    QLockFile lock(CloseSignalDir() + QStringLiteral("/ostrevan-") + QString::fromLatin1(tag) + QStringLiteral(".lock"));
    // A wait of 0 makes a second run give up at once, with a message only if it is not silent. The
    // lock is a local object and is held until this function returns.
    if (!lock.tryLock(0)) {
        if (!quiet) ShowInfo(QStringLiteral("Güncelleme programı zaten çalışıyor."));
        return 0;
    }
    ana.endHook = [](int code) { QCoreApplication::exit(code); };
    ana.closedHook = [] { QCoreApplication::exit(0); };
    if (quiet) {
        ana.BayiSQLToTerminal();
        // No event loop runs yet, so the hooks' exit() cannot end anything and the state is read
        // directly. The window is visible here only if the user declined to quit; then the program
        // goes on into the event loop.
        if (ana.ended() || ana.closed() || !ana.isVisible()) return ana.exitCode();
    } else {
        // With a free screen area of 1920 x 1040 and a window of 380 x 300, the centres are (959,
        // 519) and (189, 149), which puts the top left corner at (770, 370).
        ana.move(ana.screen()->availableGeometry().center() - ana.rect().center());
        ana.show();
    }
    const int rc = app.exec();
    // A code given to Sonlandir takes precedence over the one the event loop returns.
    return ana.ended() ? ana.exitCode() : rc;
}
