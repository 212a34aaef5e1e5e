/*
 * Builds the maintenance window and runs what is chosen in it. The object name given to each menu
 * action and button ties the parts together: it finds the component for the click log, looks up
 * commands set by other subsystems, and matches the rules that enable or disable items. The
 * command table is shared by the whole program and read at click time, while the rights are
 * applied again on each show. The remote-support request goes from the settings through a start
 * attempt to a download, which must match the configured checksum before the file gets its final
 * name and is started.
 */
#include "core/admin_forms/bakim_form.h"

#include "core/admin_forms/admin_entries.h"
#include "core/masterdata/admin_common.h"
#include "core/runtime/runtime_state.h"
#include "core/services/action_log.h"
#include "core/services/neighbours.h"
#include "core/settings/settings_store.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

namespace RemoteSupportSettings {
namespace {
// Each call reads the setting again. Trimming makes a value of blanks count as empty in the checks
// of the callers.
QString get(const char *key) { return GetRegistryValue(SettingsFileName, QStringLiteral("DESTEK"), QString::fromLatin1(key), StoreIni).trimmed(); }
}
QString programFile() { return get("UzakYardimProgram"); }
QString downloadFolder() { return get("UzakYardimAdres"); }
// Lower case is needed because the hash is compared as text with the lower-case output of toHex,
// and the pattern in downloadTool accepts only a to f.
QString checksum() { return get("UzakYardimSHA256").toLower(); }
QString titlePrefix()
{
    const QString t = get("UzakYardimPencere");
    return t.isEmpty() ? QStringLiteral("TeamViewer QuickSupport") : t;
}
// A missing, non-numeric, zero or negative setting gives 120 seconds: "90" gives 90, while "0" and
// "2m" both give 120.
int downloadTimeoutSeconds()
{
    bool ok = false;
    const int s = get("UzakYardimZamanAsimi").toInt(&ok);
    return ok && s > 0 ? s : 120;
}
} // namespace RemoteSupportSettings

namespace {

// A module right as this menu reads it: any letter but "H"; an empty letter is no right.
bool granted(const QString &letter) { return !letter.isEmpty() && letter != QLatin1String("H"); }

// Items whose command another subsystem provides through setCommand.
const char *const externalItems[] = {"btnCoreStok", "FRTFiyatlandrma1", "SipariParametreMatrisi1", "AraDurumImport1"};

// Callers append a file name directly, so the result has to end with a separator. The fallback
// adds one itself; ProgramFolder is used as it stands.
QString programFolder()
{
    return ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : ProgramFolder;
}

// The tool is a plain file of the program folder: a name with a folder part would let the
// setting start or overwrite a file elsewhere.
bool isPlainFileName(const QString &name)
{
    // "." and ".." hold no separator and so need their own tests. "tool.exe" passes,
    // "sub/tool.exe" and an empty setting do not.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

// Returns the digest as 64 lower-case hex digits, or an empty string when the file cannot be
// opened or read. An empty result never equals a valid expected checksum, so a read failure counts
// as a failed verification.
QString sha256Of(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return {};
    return QString::fromLatin1(h.result().toHex());
}

} // namespace

// A static inside the function is created on first use, so commands can be set before any form
// exists.
QHash<QString, std::function<void()>> &TBakimForm::commands()
{
    static QHash<QString, std::function<void()>> c;
    return c;
}

void TBakimForm::setCommand(const QString &component, std::function<void()> command)
{
    // A second call for the same component replaces the first. Clicks see the change at once, but
    // the item is enabled or disabled only at the next applyRights.
    commands()[component] = std::move(command);
}

TBakimForm::TBakimForm(QWidget *parent) : EditorWindow(parent)
{
    setObjectName(QStringLiteral("BakimForm"));
    setWindowTitle(QStringLiteral("VelMora Bakım ve Destek"));
    setMinimumWidth(440);   // the whole menu bar stays in view
    auto *root = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    root->setMenuBar(menu);
    // The actions belong to the form, so the click log finds the form as their module.
    auto item = [this](QMenu *m, const char *name, const QString &text, bool logged, std::function<void()> cmd) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        m->addAction(a);
        // The lambda keeps the bare name pointer, not a copy of the text, so callers must pass a
        // string literal or something else that outlives the form.
        connect(a, &QAction::triggered, this, [this, name, logged, cmd] { run(QString::fromLatin1(name), logged, cmd); });
        return a;
    };
    // The command is looked up when the item is clicked, not when the menu is built, so it may be
    // set after the form was created. Without a command the click does nothing.
    auto external = [](const char *name) {
        return [name] {
            if (auto c = commands().value(QString::fromLatin1(name)))
                c();
        };
    };
    QMenu *first = menu->addMenu(QStringLiteral("İlk Ö&nce"));
    item(first, "FirmaBilgileri1", QStringLiteral("Firma Bilgileri"), true, [] { ShowCompanyInfo(); });
    item(first, "Servisler1", QStringLiteral("Servisler"), true, [] { ShowDealerMasterData(); });
    item(first, "Parametreler1", QStringLiteral("Genel Parametreler"), true, [] { ShowGeneralParameters(); });
    QMenu *price = menu->addMenu(QStringLiteral("Fiyatlandırma"));
    item(price, "FRTFiyatlandrma1", QStringLiteral("RTT Fiyatlandırma"), true, external("FRTFiyatlandrma1"));
    QMenu *data = menu->addMenu(QStringLiteral("Veri &Düzenleme"));
    item(data, "SipariParametreMatrisi1", QStringLiteral("Sipariş Parametre Matrisi"), false,
         external("SipariParametreMatrisi1"));
    item(data, "StokYeniKodGncelle1", QStringLiteral("Stok Yeni Kod Güncelle"), false,
         [] { ShowInfo(QStringLiteral("Lütfen sistem yöneticisine başvurunuz!")); });
    item(data, "AraDurumImport1", QStringLiteral("Araç Durum Import"), true, external("AraDurumImport1"));
    item(data, "BayilemLogu1", QStringLiteral("Bayi Senkronizasyon Logu"), false, [] { ShowDealerSyncLog(); });
    QMenu *help = menu->addMenu(QStringLiteral("&Yardım"));
    item(help, "erik1", QStringLiteral("İçerik"), false, [this] { showHelp(); });
    item(help, "Yenisunucubalantsnayarla1", QStringLiteral("Yeni sunucu bağlantısını ayarla"), false,
         [this] { newServerConnection(); });
    // This action sits directly in the menu bar and closes the window without going through run,
    // so it is neither logged nor subject to a rights rule.
    auto *quit = new QAction(QStringLiteral("Çı&kış!"), this);
    quit->setObjectName(QStringLiteral("k1"));
    menu->addAction(quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("Panel1"));
    header->setFrameShape(QFrame::StyledPanel);
    auto *headerLayout = new QVBoxLayout(header);
    auto *product = new QLabel(QStringLiteral("Bakım Destek"), header);
    product->setObjectName(QStringLiteral("lblBaslik"));
    QFont big = product->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 6);
    product->setFont(big);
    auto *module = new QLabel(QStringLiteral("Bakım Destek Modülü"), header);
    module->setObjectName(QStringLiteral("lblModul"));
    headerLayout->addWidget(product);
    headerLayout->addWidget(module);
    root->addWidget(header);

    // Counterpart of item for the large buttons: the same name, logging flag and command go
    // through run. The name must again be a literal, because the lambda keeps only the pointer.
    auto button = [this, root](const char *name, const QString &text, bool logged, std::function<void()> cmd) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(280, 64);
        connect(b, &QPushButton::clicked, this, [this, name, logged, cmd] { run(QString::fromLatin1(name), logged, cmd); });
        root->addWidget(b, 0, Qt::AlignHCenter);
    };
    button("btnBayiler", QStringLiteral("Bayiler"), true, [] { ShowDealerMasterData(); });
    button("btnYetkiler", QStringLiteral("Kullanıcı Hakları"), true, [] { ShowUsersAndRights(); });
    button("btnCoreStok", QStringLiteral("Core Stok Girişi"), true, external("btnCoreStok"));
    button("cbDialUp", QStringLiteral("Uzak Yardım İste"), false, [this] { requestRemoteSupport(); });
    button("CBtnCikis", QStringLiteral("Çıkış"), false, [this] { close(); });
    auto *bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    m_status = new QLabel(bar);
    m_status->setObjectName(QStringLiteral("StatusPanel"));
    m_status->setMinimumWidth(150);
    bar->addWidget(m_status, 1);
    root->addWidget(bar);
}

// The log entry comes first, so it is made even while the command stays inside a modal dialog such
// as the users list.
void TBakimForm::run(const QString &component, bool logged, const std::function<void()> &command)
{
    if (logged)
        LogAction(findChild<QObject *>(component));
    command();
}

// Pairs component names with the condition that enables them. A name must equal the object name
// given in the constructor, since an unmatched name is passed over silently.
void TBakimForm::applyRights()
{
    const t_user &u = CurrentUser;
    // The forms behind the items keep changes to users with the write right themselves.
    const QList<QPair<const char *, bool>> rules = {
        {"btnBayiler", granted(u.parametre)},        {"Servisler1", granted(u.parametre)},
        {"FirmaBilgileri1", granted(u.parametre)},   {"Parametreler1", granted(u.parametre)},
        {"BayilemLogu1", granted(u.parametre)},      {"btnYetkiler", u.u_type == QLatin1String("A")},
        {"btnCoreStok", granted(u.ser_stok)},        {"FRTFiyatlandrma1", granted(u.frt_fiyat)},
        {"SipariParametreMatrisi1", granted(u.al_sip)}, {"StokYeniKodGncelle1", granted(u.stok)},
        {"AraDurumImport1", true},
        // The connection set-up program is a companion that this build may not hold yet.
        {"Yenisunucubalantsnayarla1", bool(Neighbours().startConnectionSetup)},
    };
    for (const auto &r : rules) {
        const QString name = QString::fromLatin1(r.first);
        bool on = r.second;
        // An external item needs both its right and a command. With frt_fiyat "O" but no command
        // set, "FRTFiyatlandrma1" stays disabled; "AraDurumImport1" has no right of its own and
        // depends on the command alone.
        for (const char *e : externalItems)
            if (name == QLatin1String(e))
                on = on && bool(commands().value(name));
        if (auto *w = findChild<QWidget *>(name))
            w->setEnabled(on);
        else if (auto *a = findChild<QAction *>(name))
            a->setEnabled(on);
    }
    // The remote-support button needs no right. It follows the download flag, so showing the
    // window again during a download does not enable it.
    if (auto *b = findChild<QPushButton *>(QStringLiteral("cbDialUp")))
        b->setEnabled(!m_downloading);
}

void TBakimForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    CapsLockOn();
    m_status->setText(FirmName + QStringLiteral("@") + FirmYearText);
    // Applied on every show and not once in the constructor, because the window is hidden and
    // reused while the user's rights or the set commands may change.
    applyRights();
}

void TBakimForm::showHelp()
{
    // The application's help file (set at start-up) opens at its first page.
    const QString file = qApp->property("helpFile").toString();
    if (file.isEmpty())
        return;
    // A setting with a slash is taken as a path; a bare name such as "help.pdf" is looked for in
    // the program folder.
    const QString path = file.contains(QLatin1Char('/')) ? file : programFolder() + file;
    if (!QFile::exists(path)) {
        ShowWarning(QStringLiteral("Yardım dosyası bulunamadı: ") + QDir::toNativeSeparators(path));
        return;
    }
    OpenLocalFile(path);
}

void TBakimForm::newServerConnection()
{
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Yeni sunucu bağlantı ayarlaması yapılsın mı?"), BtnYesNoCancel) !=
        Answer::Yes)
        return;
    // The menu item is disabled without this hook, but the method is public and can be called
    // directly, and calling an empty function would throw.
    if (Neighbours().startConnectionSetup) Neighbours().startConnectionSetup();
}

// Tries to start or activate the tool first and offers the download only when its file is missing.
// After a successful download the same start call is made once more.
void TBakimForm::requestRemoteSupport()
{
    // The interface stays responsive during a download, so this method can be entered again before
    // the first call has returned.
    if (m_downloading)
        return;
    const QString file = RemoteSupportSettings::programFile();
    if (!isPlainFileName(file)) {
        ShowWarning(QStringLiteral("Uzaktan Yardım programı bulunamadı."));
        return;
    }
    const QString prefix = RemoteSupportSettings::titlePrefix();
    if (RunOrActivateProgram(file, prefix))
        return;
    const QString target = programFolder() + file;
    if (QFile::exists(target))
        return;   // the tool is there but did not start: nothing more to offer
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Uzaktan Yardım programı bulunamadı. Yüklensin mi?"),
                 BtnYesNoCancel) != Answer::Yes)
        return;
    if (downloadTool(file, target))
        RunOrActivateProgram(file, prefix);
}

// Fetches the download folder address followed by the file name into a temporary folder
// beside the target; the file becomes the tool only when its SHA-256 equals the configured
// checksum. Whatever fails, nothing of the download stays behind.
bool TBakimForm::downloadTool(const QString &file, const QString &target)
{
    const QString notLoaded = file + QStringLiteral(" modülü indirilemedi");
    const QString notVerified = file + QStringLiteral(" modülü doğrulanamadı");
    const QString expected = RemoteSupportSettings::checksum();
    // Checked before any folder is made or anything is fetched. Upper-case digits in the setting
    // pass too, since checksum() has already lowered them.
    if (!QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(expected).hasMatch()) {
        ShowError(notVerified);   // without a checksum no download can be accepted
        return false;
    }
    QString folder = RemoteSupportSettings::downloadFolder();
    if (folder.isEmpty()) {
        ShowError(notLoaded);
        return false;
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Lying in the program folder, the temporary folder is normally on the same file system as the
    // target, so the later rename need not copy. Its destructor removes it with its content on
    // every return path.
    QTemporaryDir part(programFolder() + QStringLiteral(".uzakyardim-XXXXXX"));
    if (!part.isValid()) {
        ShowError(notLoaded);
        return false;
    }
    const QString downloaded = part.filePath(file);

    // The download keeps the interface responsive; the request cannot start twice meanwhile.
    m_downloading = true;
    auto *button = findChild<QPushButton *>(QStringLiteral("cbDialUp"));
    if (button)
        button->setEnabled(false);
    const bool loaded = DownloadModule(folder + file, downloaded, RemoteSupportSettings::downloadTimeoutSeconds() * 1000);
    // Reset before the result is looked at, so that a failed download leaves the button usable for
    // another try.
    m_downloading = false;
    if (button)
        button->setEnabled(true);
    if (!loaded)
        return false;   // DownloadModule has shown "<file> modülü indirilemedi"

    // Must stay ahead of the rename: a file under the final name is started without a further
    // check by the next request.
    if (sha256Of(downloaded) != expected) {
        ShowError(notVerified);
        return false;
    }
    // QFile::rename does not overwrite. If a file with the target name has appeared during the
    // download, it is kept and the error is shown.
    if (!QFile::rename(downloaded, target)) {
        ShowError(notLoaded);
        return false;
    }
    // A downloaded file normally lacks the execute bit on Unix systems. The bits are added to the
    // existing permissions, so the other ones remain.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

void ShowMaintenanceMenu()
{
    ShowSingleInstance<TBakimForm>(QStringLiteral("BakimForm"));
}
