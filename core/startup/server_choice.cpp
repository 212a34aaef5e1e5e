/*
 * Covers the wait for a connection and the choice of another server when it fails. ChooseServer
 * runs the dialog, whose constructor fills the list and presets it from the global ServerName.
 * Confirming opens a trial connection, and only a server that accepts it reaches m_chosen,
 * ServerName and the settings store. Choosing one of the two client aliases additionally offers to
 * start the set-up program.
 */
#include "core/startup/server_choice.h"

#include "core/db/pg_connection.h"
#include "core/startup/client_aliases.h"
#include "core/startup/installation_settings.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/ui/ui_service.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFormSplash::TFormSplash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormSplash"));
    setWindowTitle(QStringLiteral("Sunucuya Bağlanılıyor"));
    setFixedSize(415, 61);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 128, 64));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    auto *text = new QLabel(QStringLiteral("Sunucuya bağlanılıyor. Lütfen bekleyiniz ..."), this);
    text->setObjectName(QStringLiteral("Label1"));
    QFont f = text->font();
    f.setBold(true);
    f.setPointSize(11);
    text->setFont(f);
    text->setAlignment(Qt::AlignCenter);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(text);
    // Centre minus half the panel gives its top left corner: on a 1920x1080 screen at the origin,
    // (959,539) minus (207,30) is (752,509). Without a primary screen the position is left to the
    // window system.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TFormSplash *ShowSplash()
{
    // There is no parent to delete the panel. No events are processed here either, so the caller
    // must let them run for the text to be painted.
    auto *s = new TFormSplash;
    s->show();
    s->raise();
    return s;
}

namespace {
struct ListEntry {
    QString value;
    QString caption;
};

QList<ListEntry> serverList()
{
    // Addresses that are not configured all equal the local server, so several entries can carry
    // the same value. A search by value then selects the first: index 3 when none of the four is
    // set.
    const QStringList addr = Installation::serverListAddresses();
    return {{kDefaultServerName, QStringLiteral("VELMORA SUNUCU ESKİ")},
            {kInternalAlias, QStringLiteral("VELMORA SUNUCU ESKİ - LOCAL")},
            {kExternalAlias, QStringLiteral("VELMORA SUNUCU - DIŞ")},
            {addr.value(0), QStringLiteral("VELMORA SUNUCU ESKİ - LOCAL IP")},
            {addr.value(1), QStringLiteral("VELMORA SUNUCU YENİ - LOCAL IP")},
            {addr.value(2), QStringLiteral("VELMORA SUNUCU YENİ - DIŞ IP")},
            {addr.value(3), QStringLiteral("VELMORA SUNUCU YENİ - DIŞ IP2")}};
}
} // namespace

TFormSunucuSecDialog::TFormSunucuSecDialog(const QString &errorText, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSunucuSecDialog"));
    setWindowTitle(QStringLiteral("Sunucu Ayarla"));

    auto *title = new QLabel(QStringLiteral("Sunucuya Bağlanılamadı!. Sunucu Bağlantısını Seçiniz"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_error = new QPlainTextEdit(this);
    m_error->setObjectName(QStringLiteral("memoHata"));
    m_error->setReadOnly(true);
    m_error->setPlainText(errorText);
    m_error->setFixedHeight(70);
    auto *listLabel = new QLabel(QStringLiteral("Bağlantı Seç"), this);
    listLabel->setObjectName(QStringLiteral("Label2"));
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("cbSunucu"));
    // The caption is for the user only; the value stored as item data is what gets tested,
    // compared and saved.
    for (const ListEntry &e : serverList()) m_list->addItem(e.caption, e.value);
    auto *ok = new QPushButton(QStringLiteral("Tamam"), this);
    ok->setObjectName(QStringLiteral("btnTamam"));
    ok->setDefault(true);
    auto *giveUp = new QPushButton(QStringLiteral("Emin Değilim"), this);
    giveUp->setObjectName(QStringLiteral("btnEminDegilim"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(giveUp);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(title);
    lay->addWidget(m_error);
    lay->addWidget(listLabel);
    lay->addWidget(m_list);
    lay->addLayout(buttons);
    resize(420, 220);

    connect(ok, &QPushButton::clicked, this, &TFormSunucuSecDialog::onTamam);
    connect(giveUp, &QPushButton::clicked, this, &TFormSunucuSecDialog::onEminDegilim);

    // The old default name is not offered as preset: the internal alias takes its place,
    // and its set-up question comes before the dialog is visible.
    const bool presetInternal = ServerName.isEmpty() || ServerName == kDefaultServerName;
    // Done before the signal is connected, so the preset raises no question by itself. For the
    // internal alias the direct call below asks it once; a remembered external alias is preset
    // silently.
    setCurrentValue(presetInternal ? kInternalAlias : ServerName);
    connect(m_list, &QComboBox::currentIndexChanged, this, &TFormSunucuSecDialog::validateValue);
    if (presetInternal) validateValue();
}

void TFormSunucuSecDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

QString TFormSunucuSecDialog::currentValue() const
{
    // An index of -1 means no selection, which onTamam treats as nothing to do.
    return m_list->currentIndex() < 0 ? QString() : m_list->currentData().toString();
}

void TFormSunucuSecDialog::setCurrentValue(const QString &value)
{
    int i = m_list->findData(value);
    if (i < 0 && !value.isEmpty()) {
        m_list->addItem(value, value);
        i = m_list->count() - 1;
    }
    m_list->setCurrentIndex(i);
}

void TFormSunucuSecDialog::validateValue()
{
    const QString v = currentValue();
    // Plain addresses and the default name need no question; only the two aliases do.
    if (v != kExternalAlias && v != kInternalAlias) return;
    // The answer affects only the start of the set-up program: after No or Cancel the alias stays
    // selected and can still be tested.
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Yeni sunucu bağlantı ayarlaması yapılsın mı?"), BtnYesNoCancel) ==
        Answer::Yes)
        Ui().startProgram(Installation::programFolder() + QStringLiteral("srvsetup"), {});
}

void TFormSunucuSecDialog::onTamam()
{
    const QString server = currentValue();
    if (server.isEmpty()) return;
    PgConnection test;
    try {
        // A real login with the application's own credentials, so a server that answers but
        // refuses the login or the connection also counts as failed.
        test.open(ServerConnectionSettings(server, QStringLiteral("norvam"), Installation::dbUserName(),
                                           Installation::dbPassword()));
    } catch (const DbError &e) {
        test.close();
        ShowError(QStringLiteral("Sunucuya bağlanılamadı!. Hata:") + e.message());
        m_error->setPlainText(e.message());
        // The dialog stays open for another try, with m_chosen and ServerName unchanged.
        return;
    }
    // The connection was only a probe; the caller has to open its own to the returned server.
    test.close();
    m_chosen = server;
    // Set before the store is written, so this run uses the new server even if saving fails.
    ServerName = m_chosen;
    // A failed save is swallowed: the choice then holds for this run but is not remembered for the
    // next start.
    try {
        SetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), 2, m_chosen);
    } catch (...) {
    }
    accept();
}

void TFormSunucuSecDialog::onEminDegilim()
{
    m_chosen.clear();
    reject();
}

QString ChooseServer(const QString &errorText)
{
    TFormSunucuSecDialog dlg(errorText);
    const int r = Ui().execDialog(&dlg);
    // Escape or the window's close button rejects without passing through onEminDegilim; the
    // result code covers these ways out as well, and each returns an empty string.
    return r == QDialog::Accepted ? dlg.chosenServer() : QString();
}
