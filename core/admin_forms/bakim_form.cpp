#include "core/admin_forms/bakim_form.h"

#include "core/admin_forms/admin_entries.h"
#include "core/masterdata/admin_common.h"
#include "core/runtime/runtime_state.h"
#include "core/services/action_log.h"
#include "core/settings/settings_store.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace RemoteSupportSettings {
namespace {
QString get(const char *key) { return GetRegistryValue(SettingsFileName, QStringLiteral("DESTEK"), QString::fromLatin1(key), StoreIni).trimmed(); }
}
QString programFile() { return get("UzakYardimProgram"); }
QString downloadFolder() { return get("UzakYardimAdres"); }
QString checksum() { return get("UzakYardimSHA256").toLower(); }
QString titlePrefix()
{
    const QString t = get("UzakYardimPencere");
    return t.isEmpty() ? QStringLiteral("TeamViewer QuickSupport") : t;
}
} // namespace RemoteSupportSettings

QHash<QString, std::function<void()>> &TBakimForm::commands()
{
    static QHash<QString, std::function<void()>> c;
    return c;
}

void TBakimForm::setCommand(const QString &component, std::function<void()> command)
{
    commands()[component] = std::move(command);
}

TBakimForm::TBakimForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BakimForm"));
    setWindowTitle(QStringLiteral("VelMora Bakım ve Destek"));
    auto *root = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    root->setMenuBar(menu);
    auto item = [this](QMenu *m, const char *name, const QString &text, bool logged, std::function<void()> cmd) {
        auto *a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, name, logged, cmd] { run(QString::fromLatin1(name), logged, cmd); });
        return a;
    };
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
    item(help, "erik1", QStringLiteral("İçerik"), false, external("erik1"));
    item(help, "Yenisunucubalantsnayarla1", QStringLiteral("Yeni sunucu bağlantısını ayarla"), false,
         [this] { newServerConnection(); });
    auto *quit = menu->addAction(QStringLiteral("Çı&kış!"));
    quit->setObjectName(QStringLiteral("k1"));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    auto *header = new QLabel(QStringLiteral("<b>Bakım Destek</b><br>Bakım Destek Modülü"), this);
    header->setObjectName(QStringLiteral("lblBaslik"));
    root->addWidget(header);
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
    m_status = new QLabel(bar);
    m_status->setObjectName(QStringLiteral("StatusPanel"));
    m_status->setMinimumWidth(150);
    bar->addWidget(m_status);
    root->addWidget(bar);
}

void TBakimForm::run(const QString &component, bool logged, const std::function<void()> &command)
{
    if (logged)
        LogAction(findChild<QObject *>(component));
    command();
}

void TBakimForm::applyRights()
{
    const t_user &u = CurrentUser;
    // Items that change data need the module's write right.
    const QList<QPair<const char *, bool>> rules = {
        {"btnBayiler", HasWriteRight(u.parametre)},       {"Servisler1", HasWriteRight(u.parametre)},
        {"FirmaBilgileri1", HasWriteRight(u.parametre)},  {"Parametreler1", HasWriteRight(u.parametre)},
        {"BayilemLogu1", HasWriteRight(u.parametre)},     {"btnYetkiler", u.u_type == QLatin1String("A")},
        {"btnCoreStok", HasWriteRight(u.ser_stok)},       {"FRTFiyatlandrma1", HasWriteRight(u.frt_fiyat)},
        {"SipariParametreMatrisi1", HasWriteRight(u.al_sip)}, {"StokYeniKodGncelle1", HasWriteRight(u.stok)},
    };
    for (const auto &r : rules) {
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(r.first)))
            w->setEnabled(r.second);
        else if (auto *a = findChild<QAction *>(QString::fromLatin1(r.first)))
            a->setEnabled(r.second);
    }
}

void TBakimForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    CapsLockOn();
    m_status->setText(FirmName + QStringLiteral("@") + FirmYearText);
    applyRights();
}

void TBakimForm::newServerConnection()
{
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Yeni sunucu bağlantı ayarlaması yapılsın mı?"), BtnYesNoCancel) !=
        Answer::Yes)
        return;
    Ui().startProgram(ProgramFolder + QStringLiteral("srvsetup"), {});
}

void TBakimForm::requestRemoteSupport()
{
    const QString file = RemoteSupportSettings::programFile();
    if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || file.contains(QStringLiteral("..")))
        return;   // only a plain file name in the program folder is started
    const QString prefix = RemoteSupportSettings::titlePrefix();
    if (RunOrActivateProgram(file, prefix))
        return;
    const QString target = ProgramFolder + file;
    if (QFile::exists(target))
        return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Uzaktan Yardım programı bulunamadı. Yüklensin mi?"),
                 BtnYesNoCancel) != Answer::Yes)
        return;
    QString folder = RemoteSupportSettings::downloadFolder();
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The download lands beside the target and becomes the program only when its SHA-256
    // equals the configured checksum.
    const QString part = target + QStringLiteral(".download");
    QFile::remove(part);
    if (!DownloadModule(folder + file, part))
        return;
    QFile f(part);
    QByteArray digest;
    if (f.open(QIODevice::ReadOnly)) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(&f);
        digest = h.result().toHex();
        f.close();
    }
    const QString expected = RemoteSupportSettings::checksum();
    if (expected.isEmpty() || QString::fromLatin1(digest) != expected) {
        QFile::remove(part);
        ShowError(file + QStringLiteral(" modülü doğrulanamadı"));
        return;
    }
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        ShowError(file + QStringLiteral(" modülü indirilemedi"));
        return;
    }
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    RunOrActivateProgram(file, prefix);
}

void ShowMaintenanceMenu()
{
    ShowSingleInstance<TBakimForm>(QStringLiteral("BakimForm"));
}
