#include "core/admin_forms/users_list.h"

#include "core/admin_forms/admin_entries.h"
#include "core/admin_forms/rights_table.h"
#include "core/data/value_lists.h"
#include "core/db/dataset_model.h"
#include "core/db/main_connection.h"
#include "core/login/password_change.h"
#include "core/masterdata/admin_common.h"
#include "core/masterdata/db_binding.h"
#include "core/runtime/runtime_state.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_service.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Every column of RIGHTS but the password hash, which never leaves the server.
QStringList userColumns()
{
    QStringList c{QStringLiteral("LOGIN_NAME"), QStringLiteral("USER_NAME"), QStringLiteral("SUPERVIZOR"),
                  QStringLiteral("PERSONEL_KOD"), QStringLiteral("ORG_TIP"), QStringLiteral("AKTIF"),
                  QStringLiteral("PW_MUST_CHANGE"), QStringLiteral("PW_CH_DATE")};
    for (const char *m : {"BEYAN", "ALIS", "SATIS", "AL_SIP", "IS_EMRI", "VER_SIP", "DISPOZ", "ARAC_AL", "ARAC_SAT",
                          "STOK", "CARI", "MALIYET", "CLAIM", "PDI", "SER_STOK", "SEPO_STOK", "EXPER", "PERSONEL",
                          "FRTFCT", "DIAL_UP", "PARAM", "FAT_TANIM", "FRT_FIYAT", "STOK_FIYAT", "DOVIZ_KUR", "IE_AKTAR"})
        c << QString::fromLatin1(m);
    for (int i = 1; i <= 22; ++i)
        c << QStringLiteral("DIGER%1").arg(i, 2, 10, QLatin1Char('0'));
    c << QStringLiteral("CLAIM_GRP") << QStringLiteral("CL_LIMIT_OO") << QStringLiteral("CL_LIMIT_SO")
      << QStringLiteral("KAMP_GRP");
    return c;
}

// The module letters that a copy takes over: BEYAN ... IE_AKTAR and DIGER01 ... DIGER20.
QStringList copiedLetters()
{
    QStringList c = userColumns().mid(8, 26);
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("DIGER%1").arg(i, 2, 10, QLatin1Char('0'));
    return c;
}

QString cut32(const QString &s) { return s.left(32); }

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// The login derived from a full name: first word and tail, each converted, joined with ".".
QString LoginFromUserName(const QString &name)
{
    const int first = name.indexOf(QLatin1Char(' '));
    if (first < 0)
        return QStringLiteral(".") + LoginNameFromText(name);
    const int second = name.indexOf(QLatin1Char(' '), first + 1);
    const QString head = name.left(first);
    const QString tail = (second >= 0 ? name.mid(second + 1) : name.mid(first + 1)).left(30);
    return LoginNameFromText(head) + QLatin1Char('.') + LoginNameFromText(tail);
}

// ---------------------------------------------------------------- users list

TFormKullaniciHak::TFormKullaniciHak(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormKullaniciHak"));
    setWindowTitle(QStringLiteral("Kullanıcı Hakları"));
    EnsureAdminValueLists();
    const QStringList cols = userColumns();
    QStringList params, sets;
    for (const QString &c : cols) {
        params << QLatin1Char(':') + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    m_users.setSql(QStringLiteral("SELECT %1 FROM RIGHTS ORDER BY LOGIN_NAME").arg(cols.join(QStringLiteral(", "))));
    m_users.setInsertSql(QStringLiteral("INSERT INTO RIGHTS (%1) VALUES (%2)")
                             .arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    m_users.setModifySql(QStringLiteral("UPDATE RIGHTS SET %1 WHERE LOGIN_NAME = :OLD_LOGIN_NAME")
                             .arg(sets.join(QStringLiteral(", "))));
    m_users.setDeleteSql(QStringLiteral("DELETE FROM RIGHTS WHERE LOGIN_NAME = :OLD_LOGIN_NAME"));
    m_users.setCachedUpdates(true);
    m_pers.setSql(QStringLiteral("SELECT PERS_ID::varchar AS PKOD, PERS_NAME FROM PERSONEL ORDER BY PERS_NAME"));
    m_users.onNewRecord = [this](Dataset &ds) {
        m_newPassword = GeneratePassword(8);
        ds.setValue(QStringLiteral("ORG_TIP"), CurrentUser.org_tip);
        ds.setValue(QStringLiteral("SUPERVIZOR"), QStringLiteral("K"));
        for (const QString &c : copiedLetters().mid(0, 36))
            ds.setValue(c, QStringLiteral("H"));
    };

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Kullanıcı Adı"), this));
    auto *search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("edtAra"));
    connect(search, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!t.isEmpty() && m_users.isActive() && !m_users.isEditing())
            m_users.locate(QStringLiteral("LOGIN_NAME"), t, Dataset::CaseInsensitive | Dataset::PartialKey);
    });
    top->addWidget(search, 1);
    root->addLayout(top);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridKullanici"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_model = new DatasetModel(&m_users, this);
    root->addWidget(m_grid, 1);

    auto *bar = new QHBoxLayout;
    auto *yeni = button(this, "btnYeni", QStringLiteral("Yeni"));
    auto *kopya = button(this, "btnKopyala", QStringLiteral("Kopyala"));
    auto *degis = button(this, "btnDegistir", QStringLiteral("&Değiştir"));
    auto *sil = button(this, "btnSil", QStringLiteral("Sil"));
    auto *sifirla = button(this, "btnSifirla", QStringLiteral("Şifreyi Sıfırla"));
    auto *policy = button(this, "btnPolicy", QStringLiteral("Policy"));
    auto *kapat = button(this, "btnKapat", QStringLiteral("Kapat"));
    for (auto *b : {yeni, kopya, degis, sil, sifirla, policy})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(kapat);
    root->addLayout(bar);
    connect(yeni, &QPushButton::clicked, this, &TFormKullaniciHak::newUser);
    connect(kopya, &QPushButton::clicked, this, &TFormKullaniciHak::copyUser);
    connect(degis, &QPushButton::clicked, this, &TFormKullaniciHak::editUser);
    connect(sil, &QPushButton::clicked, this, &TFormKullaniciHak::deleteUser);
    connect(sifirla, &QPushButton::clicked, this, &TFormKullaniciHak::resetPassword);
    connect(policy, &QPushButton::clicked, this, [] { ShowPasswordPolicy(); });
    connect(kapat, &QPushButton::clicked, this, &QDialog::reject);
    policy->setEnabled(CurrentUser.u_type == QLatin1String("A"));

    m_pers.open();
    m_users.addLookupField(QStringLiteral("PERS_AD"), QStringLiteral("PERSONEL_KOD"), &m_pers, QStringLiteral("PKOD"),
                           QStringLiteral("PERS_NAME"));
    m_users.open();
    for (int i = 0; i < m_users.fieldCount(); ++i)
        m_users.fieldAt(i).setVisible(false);
    const QList<QPair<const char *, QString>> shown = {
        {"USER_NAME", QStringLiteral("Kullanıcı Adı")}, {"LOGIN_NAME", QStringLiteral("Login")},
        {"ORG_TIP", QStringLiteral("Org.")},            {"SUPERVIZOR", QStringLiteral("Yetki")},
        {"AKTIF", QStringLiteral("Aktif")},             {"PERS_AD", QStringLiteral("Personel Adı")},
        {"PW_CH_DATE", QStringLiteral("Zidar Değiş Trh")}};
    for (const auto &s : shown)
        m_users.field(QString::fromLatin1(s.first)).setVisible(true).setDisplayLabel(s.second);
    m_users.field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxRepOrg"));
    m_users.field(QStringLiteral("AKTIF")).setValueList(QStringLiteral("cxAktifIsaret"));
    m_users.field(QStringLiteral("PW_CH_DATE")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    m_users.field(QStringLiteral("LOGIN_NAME")).setRequired(true);
    m_users.field(QStringLiteral("USER_NAME")).setRequired(true);
    m_model->bindView(m_grid);
    // Grid columns in the order of the list.
    for (int i = 0; i < int(shown.size()); ++i) {
        const int logical = m_model->columnOfField(QString::fromLatin1(shown[i].first));
        m_grid->horizontalHeader()->moveSection(m_grid->horizontalHeader()->visualIndex(logical), i);
    }
    m_grid->resizeColumnsToContents();
    resize(820, 520);
}

TFormKullaniciHak::~TFormKullaniciHak() = default;

int TFormKullaniciHak::openEntry()
{
    TFormHakGiris entry(*this, this);
    return Ui().execDialog(&entry);
}

void TFormKullaniciHak::newUser()
{
    m_users.append();
    openEntry();
}

void TFormKullaniciHak::copyUser()
{
    if (!m_users.isActive() || m_users.isEmpty())
        return;
    QVariantMap src;
    for (const QString &c : copiedLetters())
        src[c] = m_users.value(c);
    const QString srcLogin = m_users.value(QStringLiteral("LOGIN_NAME")).toString();
    const QString newLogin = cut32(QStringLiteral("KOPYA_") + srcLogin);
    const QString newName = cut32(QStringLiteral("KOPYA_") + m_users.value(QStringLiteral("USER_NAME")).toString());
    const QVariant type = m_users.value(QStringLiteral("SUPERVIZOR"));
    const QVariant org = m_users.value(QStringLiteral("ORG_TIP"));
    try {
        PgConnection &c = MainConnection();
        const QVariantMap p{{QStringLiteral("SRC"), srcLogin}, {QStringLiteral("NEW"), newLogin}};
        c.exec(QStringLiteral("INSERT INTO RAPPER (LOGIN_NAME, RAPOR_NO, YETKI) SELECT :NEW, RAPOR_NO, YETKI FROM RAPPER "
                              "WHERE LOGIN_NAME = :SRC AND NOT EXISTS (SELECT 1 FROM RAPPER WHERE LOGIN_NAME = :NEW)"),
               p);
        c.exec(QStringLiteral("INSERT INTO rb_rights (rb_login, rb_item, rb_yetki) SELECT :NEW, rb_item, rb_yetki "
                              "FROM rb_rights WHERE rb_login = :SRC "
                              "AND NOT EXISTS (SELECT 1 FROM rb_rights WHERE rb_login = :NEW)"),
               p);
        m_users.append();
        m_users.setValue(QStringLiteral("LOGIN_NAME"), newLogin);
        m_users.setValue(QStringLiteral("USER_NAME"), newName);
        m_users.setValue(QStringLiteral("SUPERVIZOR"), type);
        m_users.setValue(QStringLiteral("ORG_TIP"), org);
        for (auto it = src.cbegin(); it != src.cend(); ++it)
            m_users.setValue(it.key(), it.value());
    } catch (const DbError &e) {
        ShowError(e.message());
        return;
    }
    openEntry();
}

void TFormKullaniciHak::editUser()
{
    if (!m_users.isActive() || m_users.isEmpty())
        return;
    if (m_users.value(QStringLiteral("SUPERVIZOR")).toString() == QLatin1String("A") &&
        CurrentUser.u_type != QLatin1String("A"))
        return;
    openEntry();
}

void TFormKullaniciHak::deleteUser()
{
    if (!m_users.isActive() || m_users.isEmpty())
        return;
    if (m_users.value(QStringLiteral("SUPERVIZOR")).toString() == QLatin1String("A")) {
        ShowWarning(QStringLiteral("Admin Silinemez!"));
        return;
    }
    if (!AskYesNo(QStringLiteral("Silmek İstediğinizden Emin misiniz?")))
        return;
    // The user and his report rights go in one transaction.
    const QVariantMap p{{QStringLiteral("LOGIN"), m_users.value(QStringLiteral("LOGIN_NAME"))}};
    try {
        PgConnection &c = MainConnection();
        m_users.deleteRecord();
        Transaction t(c);
        c.exec(QStringLiteral("DELETE FROM RAPPER WHERE LOGIN_NAME = :LOGIN"), p);
        c.exec(QStringLiteral("DELETE FROM rb_rights WHERE rb_login = :LOGIN"), p);
        m_users.applyUpdates();
        t.commit();
        m_users.commitUpdates();
    } catch (const DbError &e) {
        m_users.cancelUpdates();
        ShowError(e.message());
    }
}

void TFormKullaniciHak::resetPassword()
{
    if (!m_users.isActive() || m_users.isEmpty() || m_users.isEditing())
        return;
    // The stored password is a hash and is never read back: the reset needs no old one.
    ShowPasswordChange(m_users.value(QStringLiteral("LOGIN_NAME")).toString(), 1, QString());
    m_users.refresh();
}

bool TFormKullaniciHak::saveCurrent(bool isNew, const QString &password)
{
    PgConnection &c = MainConnection();
    try {
        if (m_users.isEditing())
            m_users.post();
        const QString login = m_users.value(QStringLiteral("LOGIN_NAME")).toString();
        Transaction t(c);
        m_users.applyUpdates();
        if (isNew) {
            // The new user's password is set by the server under the policy; a refused
            // password leaves the user unsaved.
            const PgResult r = c.exec(QStringLiteral("SELECT * FROM SP_PW_CONTROL(:LOGIN, :OLD, :NEW, 0, :NEWUSER)"),
                                      {{QStringLiteral("LOGIN"), login},
                                       {QStringLiteral("OLD"), QString()},
                                       {QStringLiteral("NEW"), password},
                                       {QStringLiteral("NEWUSER"), 1}});
            if (r.rowCount() == 0 || r.value(0, QStringLiteral("RESULT_ID")).toInt() != 1) {
                const QString msg = r.rowCount() ? r.value(0, QStringLiteral("RESULT_MSG")).toString() : QString();
                throw DbError(QStringLiteral("Hata:") + msg);
            }
        }
        t.commit();
        m_users.commitUpdates();
        if (isNew)
            m_newPassword.clear();
        return true;
    } catch (const DbError &e) {
        // The row stays in the cache (as new or changed) so that it can be corrected.
        ShowError(e.message());
        return false;
    }
}

// ---------------------------------------------------------------- rights entry

TFormHakGiris::TFormHakGiris(TFormKullaniciHak &list, QWidget *parent)
    : QDialog(parent), m_list(list), m_users(list.users())
{
    setObjectName(QStringLiteral("FormHakGiris"));
    setWindowTitle(QStringLiteral("Kullanıcı Hakları"));
    m_isNew = m_users.state() == Dataset::Insert;
    m_binder = new DbBinder(&m_users, this);

    m_rapper.setSql(QStringLiteral("SELECT LOGIN_NAME, RAPOR_NO, (YETKI = 1) AS YETKI FROM RAPPER "
                                   "WHERE LOGIN_NAME = :LOGIN ORDER BY RAPOR_NO"));
    m_rapper.setModifySql(QStringLiteral("UPDATE RAPPER SET YETKI = CASE WHEN :YETKI THEN 1 ELSE 0 END "
                                         "WHERE LOGIN_NAME = :OLD_LOGIN_NAME AND RAPOR_NO = :OLD_RAPOR_NO"));
    m_raporlar.setSql(QStringLiteral("SELECT RAPOR_NO, RAPOR_AD FROM RAPORLAR ORDER BY RAPOR_AD"));
    m_rb.setSql(QStringLiteral("SELECT rb_login, rb_item, (rb_yetki = 1) AS rb_yetki FROM rb_rights "
                               "WHERE rb_login = :LOGIN ORDER BY rb_item"));
    m_rb.setModifySql(QStringLiteral("UPDATE rb_rights SET rb_yetki = CASE WHEN :RB_YETKI THEN 1 ELSE 0 END "
                                     "WHERE rb_login = :OLD_RB_LOGIN AND rb_item = :OLD_RB_ITEM"));
    m_rbItems.setSql(QStringLiteral("SELECT item_id, item_name FROM rb_item UNION ALL "
                                    "SELECT RAP_ID + 10000, RAP_BASLIK FROM SQLRAPOR ORDER BY 2"));

    auto *root = new QVBoxLayout(this);
    root->addWidget(buildHeader());
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    tabs->addTab(buildModules(), QStringLiteral("  Modüller  "));
    tabs->addTab(buildReportTab(0), QStringLiteral("Rapor Yetkileri"));
    tabs->addTab(buildReportTab(1), QStringLiteral("Kullanıcı Tanımlı Raporlar"));
    root->addWidget(tabs, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *iptal = button(this, "btnIptal", QStringLiteral("İptal"));
    auto *sakla = button(this, "btnSakla", QStringLiteral("Sakla"));
    bar->addWidget(iptal);
    bar->addWidget(sakla);
    root->addLayout(bar);
    connect(iptal, &QPushButton::clicked, this, &TFormHakGiris::onIptal);
    connect(sakla, &QPushButton::clicked, this, &TFormHakGiris::onSakla);

    m_raporlar.open();
    m_rbItems.open();
    m_rapper.addLookupField(QStringLiteral("RAPOR_AD"), QStringLiteral("RAPOR_NO"), &m_raporlar,
                            QStringLiteral("RAPOR_NO"), QStringLiteral("RAPOR_AD"));
    m_rb.addLookupField(QStringLiteral("ITEM_AD"), QStringLiteral("RB_ITEM"), &m_rbItems, QStringLiteral("ITEM_ID"),
                        QStringLiteral("ITEM_NAME"));
    reopenReports();
    for (Dataset *d : {&m_rapper, &m_rb})
        for (int i = 0; i < d->fieldCount(); ++i)
            d->fieldAt(i).setVisible(false);
    m_rapper.field(QStringLiteral("RAPOR_AD")).setVisible(true).setDisplayLabel(QStringLiteral("RAPOR ADI"));
    m_rapper.field(QStringLiteral("YETKI")).setVisible(true).setDisplayLabel(QStringLiteral("YETKI"));
    m_rb.field(QStringLiteral("ITEM_AD")).setVisible(true).setDisplayLabel(QStringLiteral("Rapor Adı"));
    m_rb.field(QStringLiteral("RB_YETKI")).setVisible(true).setDisplayLabel(QStringLiteral("Yetki"));
    // An edit error in a report grid cancels that grid's change; the error is still shown.
    for (Dataset *d : {&m_rapper, &m_rb})
        d->onPostError = [](Dataset &ds, const DbError &e) {
            ds.cancel();
            ShowError(e.message());
            return Dataset::PostErrorAction::Abort;
        };
    resize(1000, 640);
}

TFormHakGiris::~TFormHakGiris() = default;

QString TFormHakGiris::login() const { return m_users.value(QStringLiteral("LOGIN_NAME")).toString(); }

void TFormHakGiris::reopenReports()
{
    for (Dataset *d : {&m_rapper, &m_rb}) {
        d->close();
        d->setParam(QStringLiteral("LOGIN"), login());
        d->open();
    }
}

QWidget *TFormHakGiris::buildHeader()
{
    auto *w = new QWidget(this);
    auto *g = new QGridLayout(w);
    m_login = new QLineEdit(w);
    m_login->setObjectName(QStringLiteral("edtLogin"));
    m_login->setMaxLength(32);
    m_binder->bindText(m_login, QStringLiteral("LOGIN_NAME"));
    m_login->setEnabled(m_isNew);
    m_login->installEventFilter(this);
    m_name = new QLineEdit(w);
    m_name->setObjectName(QStringLiteral("edtUserName"));
    m_name->setMaxLength(32);
    m_binder->bindText(m_name, QStringLiteral("USER_NAME"));
    m_name->installEventFilter(this);
    m_pass = new QLineEdit(w);
    m_pass->setObjectName(QStringLiteral("edtSifre"));
    m_pass->setMaxLength(32);
    if (m_isNew) {
        m_pass->setText(m_list.newPassword());
    } else {
        // The stored password is a hash; only its presence is shown.
        m_pass->setEchoMode(QLineEdit::Password);
        m_pass->setText(QStringLiteral("********"));
        m_pass->setEnabled(false);
    }
    g->addWidget(new QLabel(QStringLiteral("Login Adı"), w), 0, 0);
    g->addWidget(m_login, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Kullanıcı Adı"), w), 1, 0);
    g->addWidget(m_name, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Şifre"), w), 2, 0);
    g->addWidget(m_pass, 2, 1);

    auto *typeBox = new QWidget(w);
    typeBox->setObjectName(QStringLiteral("rgYetkiTuru"));
    auto *tl = new QHBoxLayout(typeBox);
    tl->addWidget(new QLabel(QStringLiteral("Yetki Türü"), typeBox));
    m_type = new QButtonGroup(typeBox);
    auto *rs = new QRadioButton(QStringLiteral("Süpervizör"), typeBox);
    rs->setObjectName(QStringLiteral("rbSupervizor"));
    auto *rk = new QRadioButton(QStringLiteral("Kullanıcı"), typeBox);
    rk->setObjectName(QStringLiteral("rbKullanici"));
    m_type->addButton(rs, 0);
    m_type->addButton(rk, 1);
    tl->addWidget(rs);
    tl->addWidget(rk);
    const QString t = m_users.value(QStringLiteral("SUPERVIZOR")).toString();
    rs->setChecked(t == QLatin1String("S"));
    rk->setChecked(t == QLatin1String("K"));
    typeBox->setEnabled(t != QLatin1String("A"));
    connect(m_type, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_users.isEditing())
            m_users.edit();
        m_users.setValue(QStringLiteral("SUPERVIZOR"), id == 0 ? QStringLiteral("S") : QStringLiteral("K"));
    });
    g->addWidget(typeBox, 0, 2, 1, 2);

    auto *pers = new QLineEdit(w);
    pers->setObjectName(QStringLiteral("edtPersonelKod"));
    m_binder->bindText(pers, QStringLiteral("PERSONEL_KOD"));
    pers->setReadOnly(true);
    g->addWidget(new QLabel(QStringLiteral("Personel Kodu"), w), 1, 2);
    g->addWidget(pers, 1, 3);
    auto *org = new QComboBox(w);
    org->setObjectName(QStringLiteral("cmbOrgTip"));
    org->addItem(QStringLiteral("-"), 0);
    org->addItem(QStringLiteral("Otomotiv"), 1);
    org->addItem(QStringLiteral("Otobüs"), 2);
    m_binder->bindCombo(org, QStringLiteral("ORG_TIP"));
    g->addWidget(new QLabel(QStringLiteral("Org Tipi"), w), 2, 2);
    g->addWidget(org, 2, 3);
    auto *aktif = new QCheckBox(QStringLiteral("Aktif"), w);
    aktif->setObjectName(QStringLiteral("chkAktif"));
    m_binder->bindCheck(aktif, QStringLiteral("AKTIF"), 1, 0);
    auto *must = new QCheckBox(QStringLiteral("İlk Girişte Şifre Değiştir"), w);
    must->setObjectName(QStringLiteral("chkPwMustChange"));
    m_binder->bindCheck(must, QStringLiteral("PW_MUST_CHANGE"), 1, 0);
    g->addWidget(aktif, 0, 4);
    g->addWidget(must, 1, 4);
    auto *chDate = new QLineEdit(w);
    chDate->setObjectName(QStringLiteral("edtPwChDate"));
    m_binder->bindText(chDate, QStringLiteral("PW_CH_DATE"));
    chDate->setReadOnly(true);
    g->addWidget(new QLabel(QStringLiteral("Son Şifre Değiştirme Tarihi"), w), 2, 4);
    g->addWidget(chDate, 2, 5);
    auto *unblock = button(w, "btnBlokaj", QStringLiteral("Blokajı Kaldır"));
    connect(unblock, &QPushButton::clicked, this, [this] {
        if (!m_users.isEditing())
            m_users.edit();
        m_users.setValue(QStringLiteral("PW_MUST_CHANGE"), 1);
        m_users.setValue(QStringLiteral("PW_CH_DATE"), MainConnection().exec(QStringLiteral("SELECT clock_timestamp()::date::timestamp(3)")).value(0, 0));
    });
    g->addWidget(unblock, 0, 5);
    auto *mail = button(w, "btnMail", QStringLiteral("Şifreyi E-Mail ile Gönder"));
    connect(mail, &QPushButton::clicked, this, [this] {
        const QString per = m_users.value(QStringLiteral("PERSONEL_KOD")).toString();
        if (per.isEmpty()) {
            ShowWarning(QStringLiteral("Personel kodu seçilmemiş!"));
            return;
        }
        const QString addr = MainConnection()
                                 .exec(QStringLiteral("SELECT PERS_EMAIL FROM PERSONEL WHERE PERS_ID::varchar = :PERS_ID"),
                                       {{QStringLiteral("PERS_ID"), per}})
                                 .value(0, 0)
                                 .toString();
        if (addr.trimmed().isEmpty()) {
            ShowWarning(QStringLiteral("Personel e-mail bilgisi tanımlanmamış!"));
            return;
        }
        const PgResult r = MainConnection().exec(QStringLiteral("SELECT * FROM SP_SEND_PASSWORD(:LOGIN)"),
                                                 {{QStringLiteral("LOGIN"), m_login->text()}});
        ShowInfo(r.rowCount() ? r.value(0, QStringLiteral("MSG")).toString() : QString());
    });
    g->addWidget(mail, 1, 5);
    return w;
}

QWidget *TFormHakGiris::buildModules()
{
    auto *w = new QWidget(this);
    auto *g = new QGridLayout(w);
    int rows[5] = {0, 0, 0, 0, 0};
    for (const RightDefinition &d : RightDefinitions()) {
        auto *combo = new QComboBox(w);
        combo->setObjectName(QStringLiteral("cmb") + d.column);
        for (const auto &l : d.letters)
            combo->addItem(l.second, l.first);
        m_binder->bindCombo(combo, d.column);
        const int col = (d.formColumn - 1) * 2;
        g->addWidget(new QLabel(d.caption, w), rows[d.formColumn], col);
        g->addWidget(combo, rows[d.formColumn], col + 1);
        ++rows[d.formColumn];
    }
    g->setRowStretch(14, 1);
    return w;
}

QWidget *TFormHakGiris::buildReportTab(int tab)
{
    auto *w = new QWidget(this);
    auto *l = new QVBoxLayout(w);
    auto *bar = new QHBoxLayout;
    const QString p = tab == 0 ? QStringLiteral("Rapor") : QStringLiteral("Rb");
    auto *get = new QPushButton(QStringLiteral("Listede Olmayan Raporları Getir"), w);
    get->setObjectName(QStringLiteral("btn%1Getir").arg(p));
    auto *rem = new QPushButton(QStringLiteral("Seçili Olmayan Raporları Listeden Kaldır"), w);
    rem->setObjectName(QStringLiteral("btn%1Kaldir").arg(p));
    auto *all = new QCheckBox(QStringLiteral("Tümünü Seç"), w);
    all->setObjectName(QStringLiteral("chk%1Tumu").arg(p));
    bar->addWidget(get);
    bar->addWidget(rem);
    bar->addWidget(all);
    bar->addStretch();
    l->addLayout(bar);
    connect(get, &QPushButton::clicked, this, [this, tab] { addMissingReports(tab); });
    connect(rem, &QPushButton::clicked, this, [this, tab] { removeUngranted(tab); });
    connect(all, &QCheckBox::clicked, this, [this, tab](bool on) { setAll(tab, on); });
    auto *grid = new QTableView(w);
    grid->setObjectName(tab == 0 ? QStringLiteral("GridRapor") : QStringLiteral("GridRb"));
    auto *model = new DatasetModel(tab == 0 ? &m_rapper : &m_rb, this);
    model->setEditable(true);
    model->bindView(grid);
    grid->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(grid);
    return w;
}

void TFormHakGiris::addMissingReports(int tab)
{
    const QVariantMap p{{QStringLiteral("LOGIN"), login()}};
    if (tab == 0)
        MainConnection().exec(QStringLiteral("INSERT INTO RAPPER (LOGIN_NAME, RAPOR_NO, YETKI) SELECT :LOGIN, RAPOR_NO, 0 "
                                             "FROM RAPORLAR r WHERE NOT EXISTS (SELECT 1 FROM RAPPER x "
                                             "WHERE x.LOGIN_NAME = :LOGIN AND x.RAPOR_NO = r.RAPOR_NO)"),
                              p);
    else
        MainConnection().exec(QStringLiteral("INSERT INTO rb_rights (rb_login, rb_item, rb_yetki) SELECT :LOGIN, i.ID, 0 "
                                             "FROM (SELECT item_id AS ID FROM rb_item UNION SELECT RAP_ID + 10000 "
                                             "FROM SQLRAPOR) i WHERE NOT EXISTS (SELECT 1 FROM rb_rights x "
                                             "WHERE x.rb_login = :LOGIN AND x.rb_item = i.ID)"),
                              p);
    reopenReports();
}

void TFormHakGiris::removeUngranted(int tab)
{
    MainConnection().exec(tab == 0 ? QStringLiteral("DELETE FROM RAPPER WHERE YETKI IS DISTINCT FROM 1")
                                   : QStringLiteral("DELETE FROM rb_rights WHERE rb_yetki IS DISTINCT FROM 1"));
    reopenReports();
}

void TFormHakGiris::setAll(int tab, bool granted)
{
    const QVariantMap p{{QStringLiteral("LOGIN"), login()}, {QStringLiteral("V"), granted ? 1 : 0}};
    MainConnection().exec(tab == 0 ? QStringLiteral("UPDATE RAPPER SET YETKI = :V WHERE LOGIN_NAME = :LOGIN")
                                   : QStringLiteral("UPDATE rb_rights SET rb_yetki = :V WHERE rb_login = :LOGIN"),
                          p);
    reopenReports();
}

void TFormHakGiris::nameLeft()
{
    if (!m_isNew || !m_users.value(QStringLiteral("LOGIN_NAME")).toString().isEmpty())
        return;
    const QString name = m_name->text();
    if (name.isEmpty())
        return;
    m_users.setValue(QStringLiteral("LOGIN_NAME"), cut32(LoginFromUserName(name)));
}

bool TFormHakGiris::loginLeft()
{
    QString now = m_login->text();
    if (m_isNew) {
        now = cut32(LoginNameFromText(now));
        if (now != m_login->text())
            m_users.setValue(QStringLiteral("LOGIN_NAME"), now);
    }
    const QString from = m_rapper.param(QStringLiteral("LOGIN")).toString();
    if (from.isEmpty() || from == now)
        return true;
    const int taken = MainConnection()
                          .exec(QStringLiteral("SELECT count(*) FROM RIGHTS WHERE lower(LOGIN_NAME) = lower(:L)"),
                                {{QStringLiteral("L"), now}})
                          .value(0, 0)
                          .toInt();
    if (taken) {
        ShowWarning(QStringLiteral("Aynı kullanıcı mevcut!"));
        m_users.setValue(QStringLiteral("LOGIN_NAME"), from);
        m_login->setFocus();
        return false;
    }
    const QVariantMap p{{QStringLiteral("OLD"), from}, {QStringLiteral("NEW"), now}};
    MainConnection().exec(QStringLiteral("UPDATE RAPPER SET LOGIN_NAME = :NEW WHERE LOGIN_NAME = :OLD"), p);
    MainConnection().exec(QStringLiteral("UPDATE rb_rights SET rb_login = :NEW WHERE rb_login = :OLD"), p);
    reopenReports();
    return true;
}

bool TFormHakGiris::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut) {
        if (o == m_name)
            nameLeft();
        else if (o == m_login)
            loginLeft();
    }
    return QDialog::eventFilter(o, e);
}

void TFormHakGiris::onSakla()
{
    if (m_isNew && !loginLeft())
        return;
    try {
        for (Dataset *d : {&m_rapper, &m_rb})
            if (d->isEditing())
                d->post();
    } catch (const DbError &e) {
        ShowError(e.message());
        return;
    }
    if (!m_list.saveCurrent(m_isNew, m_pass->text()))
        return;
    accept();
}

void TFormHakGiris::onIptal()
{
    m_users.cancel();
    m_users.cancelUpdates();
    reject();
}

void TFormHakGiris::done(int r)
{
    if (r != QDialog::Accepted && (m_users.isEditing() || m_users.updatesPending())) {
        m_users.cancel();
        m_users.cancelUpdates();
    }
    // Report-right rows without a right are not kept, for any user.
    try {
        MainConnection().exec(QStringLiteral("DELETE FROM RAPPER WHERE YETKI IS DISTINCT FROM 1"));
        MainConnection().exec(QStringLiteral("DELETE FROM rb_rights WHERE rb_yetki IS DISTINCT FROM 1"));
    } catch (const DbError &e) {
        ShowError(e.message());
    }
    QDialog::done(r);
}

int ShowUsersAndRights()
{
    if (CurrentUser.u_type != QLatin1String("A") && CurrentUser.u_type != QLatin1String("S")) {
        ShowWarning(QStringLiteral("Yetkiniz yok!"));
        return QDialog::Rejected;
    }
    TFormKullaniciHak list;
    return Ui().execDialog(&list);
}
