/*
 * Maintains the user accounts in RIGHTS and the report rights stored beside them in RAPPER and
 * rb_rights. The list dialog owns the user dataset, whose changes are cached, and the entry dialog
 * edits that same dataset's current row, so the caller must append or position the row before the
 * entry opens. Saving goes back through the list, which applies the cached row and, for a new
 * user, sets the password in one transaction. Report rights are written directly to their tables
 * while the entry is open, keyed by login, so they have to be moved whenever a new user's login
 * changes. Closing the entry drops an unsaved user row and clears the ungranted report rows.
 */
#include "core/admin_forms/users_list.h"

#include "core/app/application.h"
#include "core/admin_forms/admin_entries.h"
#include "core/admin_forms/rights_table.h"
#include "core/data/field_roles.h"
#include "core/data/value_lists.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/login/password_change.h"
#include "core/masterdata/admin_common.h"
#include "core/masterdata/db_binding.h"
#include "core/ui/data_editors.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Hook for the personnel window, empty until something assigns it; the buttons that need it are
// disabled while it is empty. It is called as (1, 0) to choose a person and as (0, id) to show
// one.
std::function<TSorgu(int mode, int personId)> g_pickHqPersonnel;

namespace {

// Every column of RIGHTS but the password hash, which never leaves the server.
QStringList userColumns()
{
    // The order of this list matters, because copiedLetters() cuts it by position. These eight
    // names take the indexes 0 to 7, so a column added here moves the start of the module letters.
    QStringList c{QStringLiteral("LOGIN_NAME"), QStringLiteral("USER_NAME"), QStringLiteral("SUPERVIZOR"),
                  QStringLiteral("PERSONEL_KOD"), QStringLiteral("ORG_TIP"), QStringLiteral("AKTIF"),
                  QStringLiteral("PW_MUST_CHANGE"), QStringLiteral("PW_CH_DATE")};
    // These 26 names take the indexes 8 to 33. Adding or removing one means changing the count in
    // copiedLetters() and the 36 in defaultNoneLetters() as well.
    for (const char *m : {"BEYAN", "ALIS", "SATIS", "AL_SIP", "IS_EMRI", "VER_SIP", "DISPOZ", "ARAC_AL", "ARAC_SAT",
                          "STOK", "CARI", "MALIYET", "CLAIM", "PDI", "SER_STOK", "SEPO_STOK", "EXPER", "PERSONEL",
                          "FRTFCT", "DIAL_UP", "PARAM", "FAT_TANIM", "FRT_FIYAT", "STOK_FIYAT", "DOVIZ_KUR", "IE_AKTAR"})
        c << QString::fromLatin1(m);
    // The number is padded to two digits: 1 gives DIGER01 and 22 gives DIGER22.
    for (int i = 1; i <= 22; ++i)
        c << QStringLiteral("DIGER%1").arg(i, 2, 10, QLatin1Char('0'));
    // These four columns, like DIGER21 and DIGER22, are saved with the user but are outside
    // copiedLetters(), so a copied user does not take them over.
    c << QStringLiteral("CLAIM_GRP") << QStringLiteral("CL_LIMIT_OO") << QStringLiteral("CL_LIMIT_SO")
      << QStringLiteral("KAMP_GRP");
    // The constructor of the list builds SELECT, INSERT and UPDATE from this one list, so a column
    // named here is read and written without further changes to the SQL.
    return c;
}

// The module letters that a copy takes over: BEYAN ... IE_AKTAR and DIGER01 ... DIGER20.
QStringList copiedLetters()
{
    // Skips the eight account columns and takes the 26 names from BEYAN to IE_AKTAR. With the 20
    // added below the result has 46 names, and its first 36 end at DIGER10, which is what
    // defaultNoneLetters() relies on.
    QStringList c = userColumns().mid(8, 26);
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("DIGER%1").arg(i, 2, 10, QLatin1Char('0'));
    return c;
}

// The letters a new row starts with "H": BEYAN ... IE_AKTAR and DIGER01 ... DIGER10.
QStringList defaultNoneLetters() { return copiedLetters().mid(0, 36); }

// 32 is also the maximum length of the login and name boxes in the entry dialog, so a value made
// by code is never longer than one that can be typed.
QString cut32(const QString &s) { return s.left(32); }

QLabel *label(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// Shows one column of a dataset model as a check box ("on" value checked, anything else
// unchecked); editable, a click writes the "on" or "off" value through the model.
class CheckColumnModel : public QIdentityProxyModel {
public:
    // The field is matched by name and not by position, so it keeps working when columns are
    // hidden or reordered. The on and off values must suit the column: 1 and 0 for AKTIF, true and
    // false for the report rights.
    CheckColumnModel(DatasetModel *source, QString field, QVariant on, QVariant off, QObject *parent)
        : QIdentityProxyModel(parent), m_field(std::move(field)), m_on(std::move(on)), m_off(std::move(off))
    {
        setSourceModel(source);
    }
    void setEditable(bool on) { m_editable = on; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The check column gets its state from the stored value and an empty text, so that the raw
        // value is not drawn beside the box. Other roles and columns pass through unchanged.
        if (isCheckColumn(index)) {
            if (role == Qt::CheckStateRole) {
                const QVariant v = QIdentityProxyModel::data(index, FieldRole::Value);
                // The values are compared as text, so an integer 1 and a string "1" both count as
                // on. A null is unchecked, as is any value other than the "on" one.
                return !v.isNull() && v.toString() == m_on.toString() ? Qt::Checked : Qt::Unchecked;
            }
            if (role == Qt::DisplayRole)
                return QString();
        }
        return QIdentityProxyModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        if (isCheckColumn(index)) {
            // Without the editable flag no text editor opens over the box; a click is then the one
            // way to change the cell.
            f &= ~Qt::ItemIsEditable;
            if (m_editable)
                f |= Qt::ItemIsUserCheckable;
        }
        return f;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // Anything that is not a click on an editable check column is handled by the base class,
        // so the other columns keep their normal editing.
        if (role != Qt::CheckStateRole || !isCheckColumn(index) || !m_editable)
            return QIdentityProxyModel::setData(index, value, role);
        // Qt passes the state as a number in which Checked is 2, so both Unchecked (0) and
        // PartiallyChecked (1) write the "off" value.
        const bool on = value.toInt() == Qt::Checked;
        // The write goes to the source model under EditRole, so the dataset sees an ordinary field
        // change. The index must be mapped first, because it belongs to this proxy.
        return sourceModel()->setData(mapToSource(index), on ? m_on : m_off, Qt::EditRole);
    }

private:
    bool isCheckColumn(const QModelIndex &index) const
    {
        // The column is recognised by its field name, ignoring case, so "RB_YETKI" also finds a
        // field that the SQL spells rb_yetki.
        return index.isValid() &&
               headerData(index.column(), Qt::Horizontal, FieldRole::Name).toString().compare(
                   m_field, Qt::CaseInsensitive) == 0;
    }
    QString m_field;
    QVariant m_on, m_off;
    bool m_editable = true;
};

} // namespace

// Builds a login from the first word and what follows the second space, or what follows the first
// space when there is no second. "Ali Veli" gives the parts "Ali" and "Veli"; "Ali Can Veli" also
// gives "Ali" and "Veli", while a fourth word would stay in the second part. Each part goes
// through LoginNameFromText() and a dot joins them.
QString LoginFromUserName(const QString &name)
{
    const int first = name.indexOf(QLatin1Char(' '));
    // A name without a space has no first part, so the login starts with the dot.
    if (first < 0)
        return QStringLiteral(".") + LoginNameFromText(name);
    const int second = name.indexOf(QLatin1Char(' '), first + 1);
    const QString head = name.left(first);
    // The second part is cut to 30 characters before it is converted. The whole login can still
    // exceed 32, so nameLeft() cuts it once more.
    const QString tail = (second >= 0 ? name.mid(second + 1) : name.mid(first + 1)).left(30);
    return LoginNameFromText(head) + QLatin1Char('.') + LoginNameFromText(tail);
}

// ---------------------------------------------------------------- users list

TFormKullaniciHak::TFormKullaniciHak(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormKullaniciHak"));
    setWindowTitle(QStringLiteral("Kullanıcı Hakları"));
    EnsureAdminValueLists();
    // Decided once when the list opens and handed on to the entry dialog through canWrite(); the
    // slots that write test it again and do not rely on disabled buttons alone.
    m_canWrite = HasWriteRight(CurrentUser.parametre);
    const QStringList cols = userColumns();
    QStringList params, sets;
    for (const QString &c : cols) {
        params << QLatin1Char(':') + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    m_users.setSql(QStringLiteral("SELECT %1 FROM RIGHTS ORDER BY LOGIN_NAME").arg(cols.join(QStringLiteral(", "))));
    m_users.setInsertSql(QStringLiteral("INSERT INTO RIGHTS (%1) VALUES (%2)")
                             .arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    // The WHERE clause uses the old login, because LOGIN_NAME is itself among the columns being
    // set. With the new value the row would not be found after a change of login.
    m_users.setModifySql(QStringLiteral("UPDATE RIGHTS SET %1 WHERE LOGIN_NAME = :OLD_LOGIN_NAME")
                             .arg(sets.join(QStringLiteral(", "))));
    m_users.setDeleteSql(QStringLiteral("DELETE FROM RIGHTS WHERE LOGIN_NAME = :OLD_LOGIN_NAME"));
    // post() and deleteRecord() only change the cache. The database is touched by applyUpdates(),
    // which lets saveCurrent() and deleteUser() put the user row and their other statements into
    // one transaction.
    m_users.setCachedUpdates(true);
    m_users.setReadOnly(!m_canWrite);
    m_pers.setSql(QStringLiteral("SELECT PERS_ID::varchar AS PKOD, PERS_NAME FROM PERSONEL ORDER BY PERS_NAME"));
    // Runs for an append from newUser() as well as from copyUser(), so both get a fresh password.
    // The copy then overwrites the type, the organisation and the letters set here.
    m_users.onNewRecord = [this](Dataset &ds) {
        // The password is kept in the list and not in the row. The entry dialog shows it in its
        // password box, and saveCurrent() receives whatever that box holds when saving.
        m_newPassword = GeneratePassword(8);
        ds.setValue(QStringLiteral("ORG_TIP"), CurrentUser.org_tip);
        ds.setValue(QStringLiteral("SUPERVIZOR"), QStringLiteral("K"));
        for (const QString &c : defaultNoneLetters())
            ds.setValue(c, QStringLiteral("H"));
    };

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("edtAra"));
    top->addWidget(label(QStringLiteral("Kullanıcı Adı"), search, this));
    // Each key released finds the first login that begins with the typed text.
    search->installEventFilter(this);
    top->addWidget(search, 1);
    root->addLayout(top);

    m_grid = new GridView(this, QStringLiteral("GridKullanici"));
    m_model = new DatasetModel(&m_users, this);
    root->addWidget(m_grid, 1);

    auto *bar = new QHBoxLayout;
    auto *yeni = NamedButton(this, "btnYeni", QStringLiteral("Yeni"));
    auto *kopya = NamedButton(this, "btnKopyala", QStringLiteral("Kopyala"));
    auto *degis = NamedButton(this, "btnDegistir", QStringLiteral("&Değiştir"));
    auto *sil = NamedButton(this, "btnSil", QStringLiteral("Sil"));
    auto *sifirla = NamedButton(this, "btnSifirla", QStringLiteral("Şifreyi Sıfırla"));
    auto *policy = NamedButton(this, "btnPolicy", QStringLiteral("Policy"));
    auto *kapat = NamedButton(this, "btnKapat", QStringLiteral("Kapat"));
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
    // "Değiştir" is left out on purpose of this loop's effect: a user without write right can
    // still open the entry and look, since that dialog disables its own editing.
    for (auto *b : {yeni, kopya, sil, sifirla})
        b->setEnabled(m_canWrite);
    policy->setEnabled(m_canWrite && Rights::IsAdministrator());

    // The personnel dataset is opened before the users, because PERS_AD is a lookup that finds
    // PERS_NAME by comparing PERSONEL_KOD with PKOD. PKOD is cast to varchar in the SELECT so that
    // it is text.
    m_pers.open();
    m_users.addLookupField(QStringLiteral("PERS_AD"), QStringLiteral("PERSONEL_KOD"), &m_pers, QStringLiteral("PKOD"),
                           QStringLiteral("PERS_NAME"));
    m_users.open();
    // All fields are hidden first and the wanted ones shown after that, so a column added to
    // userColumns() does not appear in the list by itself.
    for (int i = 0; i < m_users.fieldCount(); ++i)
        m_users.fieldAt(i).setVisible(false);
    const QList<QPair<const char *, QString>> shown = {
        {"USER_NAME", QStringLiteral("Kullanıcı Adı")}, {"LOGIN_NAME", QStringLiteral("Login")},
        {"ORG_TIP", QStringLiteral("Org.")},            {"SUPERVIZOR", QStringLiteral("Yetki")},
        {"AKTIF", QStringLiteral("Aktif")},             {"PERS_AD", QStringLiteral("Personel Adı")},
        {"PW_CH_DATE", QStringLiteral("Zidar Değiş Trh")}};
    // Collects the names in the order of the table above, and showOnly() below takes the columns
    // from it.
    QStringList order;
    for (const auto &s : shown) {
        m_users.field(QString::fromLatin1(s.first)).setVisible(true).setDisplayLabel(s.second);
        order << QString::fromLatin1(s.first);
    }
    m_users.field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxRepOrg"));
    m_users.field(QStringLiteral("PW_CH_DATE")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    m_users.field(QStringLiteral("LOGIN_NAME")).setRequired(true);
    m_users.field(QStringLiteral("USER_NAME")).setRequired(true);
    // "Aktif" is a check box: its cell carries no text of its own.
    if (!ValueLists::instance().find(QStringLiteral("cxAktifIsaret")))
        ValueLists::instance().put(QStringLiteral("cxAktifIsaret"),
                                   ValueLists::pairs({{1, QString()}, {0, QString()}}));
    m_users.field(QStringLiteral("AKTIF")).setValueList(QStringLiteral("cxAktifIsaret"));
    auto *check = new CheckColumnModel(m_model, QStringLiteral("AKTIF"), 1, 0, this);
    // The box in the list only displays the state. AKTIF is changed in the entry dialog, where it
    // is saved with the rest of the row.
    check->setEditable(false);
    m_grid->setModel(check);
    m_grid->setEditable(false);
    m_grid->showOnly(order);
    m_grid->setColumnWidth(QStringLiteral("USER_NAME"), 200);
    m_grid->setColumnWidth(QStringLiteral("LOGIN_NAME"), 150);
    m_grid->setColumnWidth(QStringLiteral("ORG_TIP"), 60);
    m_grid->setColumnWidth(QStringLiteral("SUPERVIZOR"), 45);
    m_grid->setColumnWidth(QStringLiteral("AKTIF"), 45);
    m_grid->setColumnWidth(QStringLiteral("PERS_AD"), 170);
    m_grid->setColumnWidth(QStringLiteral("PW_CH_DATE"), 120);
    // The grid's current row and the dataset's cursor follow each other.
    connect(m_grid, &GridView::currentRowChanged, this, [this](int row) {
        try {
            // The cursor is not moved while a row is being edited, so a click in the grid cannot
            // pull the entry's row away. The comparison with recNo() stops the two handlers from
            // calling each other endlessly.
            if (row >= 0 && m_users.isActive() && !m_users.isEditing() && m_users.recNo() != row)
                m_users.setRecNo(row);
        } catch (const DbError &e) {
            ShowError(e.message());
        }
    });
    // The other direction, needed when code moves the cursor, as the search box does with locate()
    // and saveCurrent() does after a refresh. Row -1 means no row and leaves the grid as it is.
    connect(&m_users, &Dataset::currentRowChanged, this, [this](int row) {
        if (row >= 0 && m_grid->currentSourceRow() != row)
            m_grid->setCurrentSourceRow(row);
    });
    // A reset of the dataset can leave the grid without its current row, so it is set again from
    // the cursor.
    connect(&m_users, &Dataset::resetDone, this, [this] {
        if (m_users.recNo() >= 0)
            m_grid->setCurrentSourceRow(m_users.recNo());
    });
    // The dataset was opened before the connections above were made, so the first row has to be
    // selected by hand.
    if (m_users.recNo() >= 0)
        m_grid->setCurrentSourceRow(m_users.recNo());
    resize(900, 520);
}

TFormKullaniciHak::~TFormKullaniciHak() = default;

bool TFormKullaniciHak::eventFilter(QObject *o, QEvent *e)
{
    // The search box is recognised by its object name, so renaming "edtAra" would silently end the
    // search.
    if (e->type() == QEvent::KeyRelease && o->objectName() == QLatin1String("edtAra")) {
        const QString t = static_cast<QLineEdit *>(o)->text();
        // An empty text leaves the cursor where it is, and nothing is searched while a row is
        // being edited. If the search finds a login, the cursor moves and the handler in the
        // constructor brings the grid along.
        if (!t.isEmpty() && m_users.isActive() && !m_users.isEditing())
            m_users.locate(QStringLiteral("LOGIN_NAME"), t, Dataset::CaseInsensitive | Dataset::PartialKey);
    }
    // The event is only observed and always passed on, so the box still handles the key itself.
    return QDialog::eventFilter(o, e);
}

// The entry works on this list's dataset and not on a copy. The cursor must therefore already
// stand on the row to edit, or the dataset must be in insert state for a new user.
int TFormKullaniciHak::openEntry()
{
    TFormHakGiris entry(*this, this);
    return Ui().execDialog(&entry);
}

void TFormKullaniciHak::newUser()
{
    if (!m_canWrite || !m_users.isActive())
        return;
    // The append triggers onNewRecord, which has set the default letters by the time the loop
    // below runs.
    m_users.append();
    // A new user's other right boxes start on their "none" choice ("Hiçbiri", "Hayır"), not
    // blank; a copy leaves them as the table does.
    for (const RightDefinition &d : RightDefinitions()) {
        // Skips right definitions without a column in this dataset and columns that already have a
        // value, so the letters from onNewRecord are kept.
        if (!m_users.findField(d.column) || !m_users.field(d.column).asString().isEmpty()) continue;
        for (const auto &l : d.letters)
            if (l.first == QLatin1String("H") || l.second == QStringLiteral("Hiçbiri")) {
                // The first matching choice wins. It matches by the letter "H" or by the caption
                // "Hiçbiri", since a column may use another letter for "none".
                m_users.setValue(d.column, l.first);
                break;
            }
    }
    openEntry();
}

// Copies the report rights in the database and the module letters in memory, then opens the entry
// on the new row. The rights go in first under the provisional login, so the entry finds them when
// it reads by login; loginLeft() moves them when the final login is typed.
void TFormKullaniciHak::copyUser()
{
    if (!m_canWrite || !m_users.hasCurrentRow())
        return;
    // Only an administrator may create another administrator.
    const QVariant type = m_users.value(QStringLiteral("SUPERVIZOR"));
    if (type.toString() == QLatin1String("A") && !Rights::IsAdministrator())
        return;
    // Everything needed from the source row is read before append(), because from then on the
    // current row is the new one.
    QVariantMap src;
    for (const QString &c : copiedLetters())
        src[c] = m_users.value(c);
    const QString srcLogin = m_users.value(QStringLiteral("LOGIN_NAME")).toString();
    // "KOPYA_" takes six of the 32 characters, so up to 26 characters of the source login remain.
    const QString newLogin = cut32(QStringLiteral("KOPYA_") + srcLogin);
    const QString newName = cut32(QStringLiteral("KOPYA_") + m_users.value(QStringLiteral("USER_NAME")).toString());
    const QVariant org = m_users.value(QStringLiteral("ORG_TIP"));
    try {
        PgConnection &c = MainConnection();
        const QVariantMap p{{QStringLiteral("SRC"), srcLogin}, {QStringLiteral("NEW"), newLogin}};
        // The NOT EXISTS test looks at the new login as a whole: if it already has any report
        // rows, nothing is added, so a repeated copy creates no duplicates.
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
        // The failure may come before or after append(), so the new row is cancelled only if there
        // is one.
        if (m_users.state() == Dataset::Insert)
            m_users.cancel();
        ShowError(e.message());
        return;
    }
    openEntry();
}

// The row is opened without a test for write right, so it can be viewed by those who may not
// change it. An administrator's row opens only for another administrator. The dataset is not put
// into edit state here; the entry does that at the first change.
void TFormKullaniciHak::editUser()
{
    if (!m_users.hasCurrentRow())
        return;
    if (m_users.value(QStringLiteral("SUPERVIZOR")).toString() == QLatin1String("A") &&
        !Rights::IsAdministrator())
        return;
    openEntry();
}

void TFormKullaniciHak::deleteUser()
{
    if (!m_canWrite || !m_users.hasCurrentRow())
        return;
    // An administrator's row is refused whoever asks, even another administrator.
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
        // This removes the row from the cache only; the DELETE on RIGHTS is sent by applyUpdates()
        // inside the transaction.
        m_users.deleteRecord();
        Transaction t(c);
        c.exec(QStringLiteral("DELETE FROM RAPPER WHERE LOGIN_NAME = :LOGIN"), p);
        c.exec(QStringLiteral("DELETE FROM rb_rights WHERE rb_login = :LOGIN"), p);
        m_users.applyUpdates();
        t.commit();
        // The cache is told that its changes are final only after the database commit. If the
        // commit throws, cancelUpdates() can still bring the deleted row back into the list.
        m_users.commitUpdates();
    } catch (const DbError &e) {
        m_users.cancelUpdates();
        ShowError(e.message());
    }
}

void TFormKullaniciHak::resetPassword()
{
    // Refused while a row is being edited, because the refresh afterwards re-reads the dataset
    // under that edit.
    if (!m_canWrite || !m_users.hasCurrentRow() || m_users.isEditing())
        return;
    // The stored password is a hash and is never read back: the reset needs no old one.
    if (ShowPasswordChange(m_users.value(QStringLiteral("LOGIN_NAME")).toString(), 1, QString())) {
        try {
            m_users.refresh();
        } catch (const DbError &e) {
            ShowError(e.message());
        }
    }
}

// Posts the current row to the cache, applies it and, for a new user, sets the password, all
// before the commit. Returns false after showing the error, and the entry then stays open. A
// second attempt finds the row already posted, so it skips post() and applies the same cached
// change again.
bool TFormKullaniciHak::saveCurrent(bool isNew, const QString &password)
{
    if (!m_canWrite)
        return false;
    PgConnection &c = MainConnection();
    try {
        if (m_users.isEditing())
            m_users.post();
        // Taken after the post, so it is the login as saved; it is needed later to find the row
        // again after the refresh.
        const QString login = m_users.value(QStringLiteral("LOGIN_NAME")).toString();
        Transaction t(c);
        // The user row must be sent before the password call, which works on that login within the
        // same transaction.
        m_users.applyUpdates();
        if (isNew) {
            // The new user's password is set by the server under the policy; a refused
            // password leaves the user unsaved.
            const PgResult r = c.exec(QStringLiteral("SELECT * FROM SP_PW_CONTROL(:LOGIN, :OLD, :NEW, 0, :NEWUSER)"),
                                      {{QStringLiteral("LOGIN"), login},
                                       {QStringLiteral("OLD"), QString()},
                                       {QStringLiteral("NEW"), password},
                                       {QStringLiteral("NEWUSER"), 1}});
            // Only RESULT_ID 1 counts as success, and an empty result is treated as a refusal. The
            // throw leaves the block before commit(), so the inserted user is not kept either.
            if (r.rowCount() == 0 || r.value(0, QStringLiteral("RESULT_ID")).toInt() != 1) {
                const QString msg = r.rowCount() ? r.value(0, QStringLiteral("RESULT_MSG")).toString() : QString();
                throw DbError(QStringLiteral("Hata:") + msg);
            }
        }
        t.commit();
        // Comes after the database commit, so that a failed commit leaves the change pending in
        // the cache.
        m_users.commitUpdates();
        if (isNew) {
            // The server set the password date of the new row: show the row as stored.
            m_newPassword.clear();
            m_users.refresh();
            // The list is sorted by login, so after the refresh the new user may stand anywhere
            // and has to be located.
            m_users.locate(QStringLiteral("LOGIN_NAME"), login);
        }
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
    // The state of the dataset at this moment decides between new and existing user for the life
    // of the dialog. It cannot be asked later, because a failed save leaves a new row posted and
    // no longer in insert state.
    m_isNew = m_users.state() == Dataset::Insert;
    m_canWrite = list.canWrite();
    m_enteredLogin = login();
    // The binder has to exist before the build methods below, which attach their boxes to it.
    m_binder = new DbBinder(&m_users, this);

    // The user's report rights with the names from the catalogues; a user-defined SQL report
    // is the item RAP_ID + 10000.
    m_rapper.setSql(QStringLiteral("SELECT p.LOGIN_NAME, p.RAPOR_NO, r.RAPOR_AD, (p.YETKI = 1) AS YETKI FROM RAPPER p "
                                   "LEFT JOIN RAPORLAR r ON r.RAPOR_NO = p.RAPOR_NO "
                                   "WHERE p.LOGIN_NAME = :LOGIN ORDER BY r.RAPOR_AD, p.RAPOR_NO"));
    // The SELECT turns YETKI into a boolean for the check box, and this statement turns it back
    // into 1 or 0. The report is found by the old key values. The LEFT JOIN keeps a right whose
    // report is no longer in the catalogue; it appears without a name.
    m_rapper.setModifySql(QStringLiteral("UPDATE RAPPER SET YETKI = CASE WHEN :YETKI THEN 1 ELSE 0 END "
                                         "WHERE LOGIN_NAME = :OLD_LOGIN_NAME AND RAPOR_NO = :OLD_RAPOR_NO"));
    m_rb.setSql(QStringLiteral("SELECT b.rb_login, b.rb_item, i.ITEM_NAME, (b.rb_yetki = 1) AS rb_yetki "
                               "FROM rb_rights b LEFT JOIN (SELECT item_id AS ITEM_ID, item_name AS ITEM_NAME "
                               "FROM rb_item UNION ALL SELECT RAP_ID + 10000, RAP_BASLIK FROM SQLRAPOR) i "
                               "ON i.ITEM_ID = b.rb_item WHERE b.rb_login = :LOGIN ORDER BY i.ITEM_NAME, b.rb_item"));
    m_rb.setModifySql(QStringLiteral("UPDATE rb_rights SET rb_yetki = CASE WHEN :RB_YETKI THEN 1 ELSE 0 END "
                                     "WHERE rb_login = :OLD_RB_LOGIN AND rb_item = :OLD_RB_ITEM"));
    for (Dataset *d : {&m_rapper, &m_rb})
        d->setReadOnly(!m_canWrite);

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
    auto *iptal = NamedButton(this, "btnIptal", QStringLiteral("İptal"));
    auto *sakla = NamedButton(this, "btnSakla", QStringLiteral("Sakla"));
    m_writeOnly << sakla;
    bar->addWidget(iptal);
    bar->addWidget(sakla);
    root->addLayout(bar);
    connect(iptal, &QPushButton::clicked, this, &TFormHakGiris::onIptal);
    connect(sakla, &QPushButton::clicked, this, &TFormHakGiris::onSakla);

    // The fields used below are set up after the datasets have been opened with the login. The
    // grids were built before this, so they fill through the reset of their models.
    reopenReports();
    for (Dataset *d : {&m_rapper, &m_rb})
        for (int i = 0; i < d->fieldCount(); ++i)
            d->fieldAt(i).setVisible(false);
    m_rapper.field(QStringLiteral("RAPOR_AD")).setVisible(true).setReadOnly(true).setDisplayLabel(
        QStringLiteral("RAPOR ADI"));
    m_rapper.field(QStringLiteral("YETKI")).setVisible(true).setDisplayLabel(QStringLiteral("YETKI"));
    m_rb.field(QStringLiteral("ITEM_NAME")).setVisible(true).setReadOnly(true).setDisplayLabel(
        QStringLiteral("Rapor Adı"));
    m_rb.field(QStringLiteral("RB_YETKI")).setVisible(true).setDisplayLabel(QStringLiteral("Yetki"));
    // An edit error in a report grid cancels that grid's change; the error is still shown.
    for (Dataset *d : {&m_rapper, &m_rb})
        d->onPostError = [](Dataset &ds, const DbError &e) {
            ds.cancel();
            ShowError(e.message());
            return Dataset::PostErrorAction::Abort;
        };

    m_binder->setEditable(m_canWrite);
    // The build methods collect their write-only controls in m_writeOnly. The current state is
    // combined with the right, so a button that is already disabled for another reason, such as a
    // missing personnel hook, is not switched on here.
    for (QWidget *w : std::as_const(m_writeOnly))
        w->setEnabled(w->isEnabled() && m_canWrite);
    resize(1060, 600);
}

TFormHakGiris::~TFormHakGiris() = default;

QString TFormHakGiris::login() const { return m_users.value(QStringLiteral("LOGIN_NAME")).toString(); }

// The slots go through this wrapper because an exception must not leave a Qt event handler. Only
// DbError is caught.
void TFormHakGiris::RunGuarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DbError &e) {
        ShowError(e.message());
    }
}

// Reads both report lists again for the current login. It is needed after any direct SQL on the
// rights tables, which the open datasets do not notice, and after a change of login.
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
    m_login = new DBEdit(w);
    m_login->setObjectName(QStringLiteral("edtLogin"));
    m_login->setMaxLength(32);
    m_binder->bindText(m_login, QStringLiteral("LOGIN_NAME"));
    // The login of an existing user is fixed, since the report rights refer to it and loginLeft()
    // moves them only for a new user.
    m_login->setEnabled(m_isNew);
    m_login->installEventFilter(this);
    m_name = new DBEdit(w);
    m_name->setObjectName(QStringLiteral("edtUserName"));
    m_name->setMaxLength(32);
    m_binder->bindText(m_name, QStringLiteral("USER_NAME"));
    m_name->installEventFilter(this);
    m_pass = new QLineEdit(w);
    m_pass->setObjectName(QStringLiteral("edtSifre"));
    m_pass->setMaxLength(32);
    if (m_isNew) {
        // Shows the password generated when the row was appended. It may be replaced here, and
        // onSakla() passes on the text of this box.
        m_pass->setText(m_list.newPassword());
        m_pass->setReadOnly(!m_canWrite);
    } else {
        // The stored password is a hash and never read back; the box only shows "*".
        m_pass->setText(QStringLiteral("********"));
        m_pass->setEnabled(false);
    }
    g->addWidget(label(QStringLiteral("Login Adı"), m_login, w), 0, 0);
    g->addWidget(m_login, 0, 1);
    g->addWidget(label(QStringLiteral("Kullanıcı Adı"), m_name, w), 1, 0);
    g->addWidget(m_name, 1, 1);
    g->addWidget(label(QStringLiteral("Şifre"), m_pass, w), 2, 0);
    g->addWidget(m_pass, 2, 1);

    auto *typeBox = new QGroupBox(QStringLiteral("Yetki Türü"), w);
    typeBox->setObjectName(QStringLiteral("rgYetkiTuru"));
    auto *tl = new QHBoxLayout(typeBox);
    m_type = new QButtonGroup(typeBox);
    auto *rs = new QRadioButton(QStringLiteral("Süpervizör"), typeBox);
    rs->setObjectName(QStringLiteral("rbSupervizor"));
    auto *rk = new QRadioButton(QStringLiteral("Kullanıcı"), typeBox);
    rk->setObjectName(QStringLiteral("rbKullanici"));
    m_type->addButton(rs, 0);
    m_type->addButton(rk, 1);
    tl->addWidget(rs);
    tl->addWidget(rk);
    // Shows the type stored in the row. "S" and "K" select a button, while an administrator's "A"
    // matches neither, so no button is marked for him.
    const auto showType = [this, rs, rk] {
        const QString t = m_users.value(QStringLiteral("SUPERVIZOR")).toString();
        rs->setChecked(t == QLatin1String("S"));
        rk->setChecked(t == QLatin1String("K"));
    };
    showType();
    // Any field change refreshes the buttons, so the choice also follows changes made by code. The
    // connection belongs to typeBox because the dataset outlives this dialog: it ends when the box
    // is destroyed.
    connect(&m_users, &Dataset::fieldValueChanged, typeBox, showType);
    // An administrator's type is not changed here.
    typeBox->setEnabled(m_canWrite && m_users.value(QStringLiteral("SUPERVIZOR")).toString() != QLatin1String("A"));
    // idClicked comes only from a click by the user, so the setChecked() calls in showType() do
    // not write back into the row.
    connect(m_type, &QButtonGroup::idClicked, this, [this](int id) {
        RunGuarded([this, id] {
            if (!m_users.isEditing())
                m_users.edit();
            m_users.setValue(QStringLiteral("SUPERVIZOR"), id == 0 ? QStringLiteral("S") : QStringLiteral("K"));
        });
    });
    g->addWidget(typeBox, 0, 2, 1, 3);

    auto *pers = new DBEdit(w);
    pers->setObjectName(QStringLiteral("edtPersonelKod"));
    m_binder->bindText(pers, QStringLiteral("PERSONEL_KOD"));
    // The code is not typed in; pickPerson() supplies it together with the name and the
    // organisation.
    m_users.field(QStringLiteral("PERSONEL_KOD")).setReadOnly(true);
    auto *pick = new QToolButton(w);
    pick->setObjectName(QStringLiteral("btnPersonelSec"));
    pick->setText(QStringLiteral("..."));
    pick->setEnabled(bool(g_pickHqPersonnel));
    m_writeOnly << pick;
    connect(pick, &QToolButton::clicked, this, &TFormHakGiris::pickPerson);
    auto *card = new QToolButton(w);
    card->setObjectName(QStringLiteral("btnPersonel"));
    card->setText(QStringLiteral("P"));
    // This button only shows the person, so it is not among the write-only controls and stays
    // usable without write right.
    card->setEnabled(bool(g_pickHqPersonnel));
    connect(card, &QToolButton::clicked, this, &TFormHakGiris::showPerson);
    g->addWidget(label(QStringLiteral("Personel Kodu"), pers, w), 1, 2);
    g->addWidget(pers, 1, 3);
    auto *persButtons = new QHBoxLayout;
    persButtons->addWidget(pick);
    persButtons->addWidget(card);
    g->addLayout(persButtons, 1, 4);
    auto *org = new QComboBox(w);
    org->setObjectName(QStringLiteral("cmbOrgTip"));
    org->addItem(QStringLiteral("-"), 0);
    org->addItem(QStringLiteral("Otomotiv"), 1);
    org->addItem(QStringLiteral("Otobüs"), 2);
    m_binder->bindCombo(org, QStringLiteral("ORG_TIP"));
    g->addWidget(label(QStringLiteral("Org Tipi"), org, w), 2, 2);
    g->addWidget(org, 2, 3);

    auto *aktif = new QCheckBox(QStringLiteral("Aktif"), w);
    aktif->setObjectName(QStringLiteral("chkAktif"));
    m_binder->bindCheck(aktif, QStringLiteral("AKTIF"), 1, 0);
    auto *must = new QCheckBox(QStringLiteral("İlk Girişte Şifre Değiştir"), w);
    must->setObjectName(QStringLiteral("chkPwMustChange"));
    m_binder->bindCheck(must, QStringLiteral("PW_MUST_CHANGE"), 1, 0);
    g->addWidget(aktif, 0, 5, 1, 2);
    g->addWidget(must, 1, 5, 1, 2);
    auto *chDate = new DBEdit(w);
    chDate->setObjectName(QStringLiteral("edtPwChDate"));
    m_binder->bindText(chDate, QStringLiteral("PW_CH_DATE"));
    m_users.field(QStringLiteral("PW_CH_DATE")).setReadOnly(true);
    chDate->setMinimumWidth(chDate->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 16);
    g->addWidget(label(QStringLiteral("Son Şifre Değiştirme Tarihi"), chDate, w), 2, 5);
    g->addWidget(chDate, 2, 6);

    auto *unblockButton = NamedButton(w, "btnBlokaj", QStringLiteral("Blokajı Kaldır"));
    connect(unblockButton, &QPushButton::clicked, this, &TFormHakGiris::unblock);
    auto *mail = NamedButton(w, "btnMail", QStringLiteral("Şifreyi E-Mail ile Gönder"));
    connect(mail, &QPushButton::clicked, this, &TFormHakGiris::sendPassword);
    m_writeOnly << unblockButton << mail;
    g->addWidget(unblockButton, 0, 7);
    g->addWidget(mail, 1, 7);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return w;
}

QWidget *TFormHakGiris::buildModules()
{
    auto *w = new QWidget(this);
    w->setObjectName(QStringLiteral("tsModuller"));
    auto *g = new QGridLayout(w);
    // Holds the next free grid row for each form column. Form columns count from 1 to 4, so index
    // 0 stays unused, and a definition outside that range would not fit the array.
    int rows[5] = {0, 0, 0, 0, 0};
    for (const RightDefinition &d : RightDefinitions()) {
        auto *combo = new QComboBox(w);
        combo->setObjectName(QStringLiteral("cmb") + d.column);
        for (const auto &l : d.letters)
            combo->addItem(l.second, l.first);
        m_binder->bindCombo(combo, d.column);
        // A form column takes two grid columns, label and combo: form column 3 gives 4 for the
        // label and 5 for the combo.
        const int col = (d.formColumn - 1) * 2;
        g->addWidget(label(d.caption, combo, w), rows[d.formColumn], col);
        g->addWidget(combo, rows[d.formColumn], col + 1);
        g->setColumnStretch(col + 1, 1);
        ++rows[d.formColumn];
    }
    // Gives the spare height to the first row below the longest column, which keeps the boxes
    // together at the top. With 12, 9, 10 and 7 entries that is row 12.
    g->setRowStretch(*std::max_element(rows + 1, rows + 5), 1);
    return w;
}

// Builds one report page: tab 0 works on RAPPER, the other on rb_rights. The same number is passed
// to the three actions, so both pages share their code.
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
    m_writeOnly << get << rem << all;
    bar->addWidget(get);
    bar->addWidget(rem);
    bar->addWidget(all);
    bar->addStretch();
    l->addLayout(bar);
    connect(get, &QPushButton::clicked, this, [this, tab] { RunGuarded([this, tab] { addMissingReports(tab); }); });
    connect(rem, &QPushButton::clicked, this, [this, tab] { RunGuarded([this, tab] { removeUngranted(tab); }); });
    // Connected to clicked and not to toggled, so only the user's own click changes the rights.
    connect(all, &QCheckBox::clicked, this, [this, tab](bool on) { RunGuarded([this, tab, on] { setAll(tab, on); }); });
    auto *grid = new QTableView(w);
    grid->setObjectName(tab == 0 ? QStringLiteral("GridRapor") : QStringLiteral("GridRb"));
    Dataset *ds = tab == 0 ? &m_rapper : &m_rb;
    auto *model = new DatasetModel(ds, this);
    model->setEditable(m_canWrite);
    // The SELECT statements deliver the right as a boolean, so on and off are true and false here,
    // unlike the 1 and 0 of AKTIF.
    auto *check = new CheckColumnModel(model, tab == 0 ? QStringLiteral("YETKI") : QStringLiteral("RB_YETKI"), true,
                                       false, this);
    check->setEditable(m_canWrite);
    grid->setModel(check);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No text editors are wanted in this grid; the right is changed through its check box, which
    // the edit triggers do not affect.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(GridRowHeight(grid->font()));
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setMinimumSectionSize(60);
    // Each reopening of the list resets the model, and the width of the first column is then set
    // again.
    connect(check, &QAbstractItemModel::modelReset, grid, [grid] { grid->setColumnWidth(0, 420); });
    grid->setColumnWidth(0, 420);
    l->addWidget(grid);
    return w;
}

// Adds a row without a right for each catalogue report the user does not have yet, so that it can
// be ticked. The rows go straight to the database; those still unticked when the dialog closes are
// deleted again by done().
void TFormHakGiris::addMissingReports(int tab)
{
    if (!m_canWrite)
        return;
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
    if (!m_canWrite)
        return;
    // There is no condition on the login: as in done(), the rows go for all users. IS DISTINCT
    // FROM also catches a null, which "<> 1" would leave, so only rows with exactly 1 remain.
    MainConnection().exec(tab == 0 ? QStringLiteral("DELETE FROM RAPPER WHERE YETKI IS DISTINCT FROM 1")
                                   : QStringLiteral("DELETE FROM rb_rights WHERE rb_yetki IS DISTINCT FROM 1"));
    reopenReports();
}

// Changes the rows already in the user's list, in the database and at once. Reports not yet listed
// are unaffected; addMissingReports() has to bring them in first.
void TFormHakGiris::setAll(int tab, bool granted)
{
    if (!m_canWrite)
        return;
    const QVariantMap p{{QStringLiteral("LOGIN"), login()}, {QStringLiteral("V"), granted ? 1 : 0}};
    MainConnection().exec(tab == 0 ? QStringLiteral("UPDATE RAPPER SET YETKI = :V WHERE LOGIN_NAME = :LOGIN")
                                   : QStringLiteral("UPDATE rb_rights SET rb_yetki = :V WHERE rb_login = :LOGIN"),
                          p);
    reopenReports();
}

// Proposes a login from the name as the name box is left. It acts only on a new row whose login is
// still empty, so a login that was typed or copied is not replaced.
void TFormHakGiris::nameLeft()
{
    if (!m_isNew || !m_canWrite || m_users.state() != Dataset::Insert || !login().isEmpty())
        return;
    const QString name = m_name->text();
    if (name.isEmpty())
        return;
    m_users.setValue(QStringLiteral("LOGIN_NAME"), cut32(LoginFromUserName(name)));
}

// Normalises the typed login, checks that it is free and moves the report rights to it. Returns
// false only when the login is taken, which keeps onSakla() from saving. A database error is
// thrown to the caller, and both callers catch it.
bool TFormHakGiris::loginLeft()
{
    if (!m_isNew || !m_canWrite || m_users.state() != Dataset::Insert)
        return true;
    const QString now = cut32(LoginNameFromText(m_login->text()));
    if (now != login())
        m_users.setValue(QStringLiteral("LOGIN_NAME"), now);
    // This is the login under which the report rights are stored so far. With none, or with the
    // same one, there is nothing to move and the new value is just remembered.
    const QString from = m_enteredLogin;
    if (from.isEmpty() || from == now) {
        m_enteredLogin = now;
        return true;
    }
    // The comparison ignores case, so "Ali.Veli" is refused when "ali.veli" exists. The new user's
    // own row is still only in the cache at this point and is not counted.
    const int taken = MainConnection()
                          .exec(QStringLiteral("SELECT count(*) FROM RIGHTS WHERE lower(LOGIN_NAME) = lower(:L)"),
                                {{QStringLiteral("L"), now}})
                          .value(0, 0)
                          .toInt();
    if (taken) {
        ShowWarning(QStringLiteral("Aynı kullanıcı mevcut!"));
        // The row goes back to the earlier login, under which the report rights are still stored,
        // so the two keep matching.
        m_users.setValue(QStringLiteral("LOGIN_NAME"), from);
        m_login->setText(from);   // what the box writes as it is left
        m_login->setFocus();
        return false;
    }
    // The report rights follow the login (a copy takes its rights to its final login).
    const QVariantMap p{{QStringLiteral("OLD"), from}, {QStringLiteral("NEW"), now}};
    {
        // Both tables are moved in one transaction, so the rights cannot end up divided between
        // the old and the new login.
        Transaction t(MainConnection());
        MainConnection().exec(QStringLiteral("UPDATE RAPPER SET LOGIN_NAME = :NEW WHERE LOGIN_NAME = :OLD"), p);
        MainConnection().exec(QStringLiteral("UPDATE rb_rights SET rb_login = :NEW WHERE rb_login = :OLD"), p);
        t.commit();
    }
    // Set only after the commit. If the move fails, the old login stays remembered and the next
    // attempt starts from it again.
    m_enteredLogin = now;
    reopenReports();
    return true;
}

void TFormHakGiris::pickPerson()
{
    if (!m_canWrite || !g_pickHqPersonnel)
        return;
    const TSorgu s = g_pickHqPersonnel(1, 0);
    // A number of zero or less means that no person was chosen, and the row is left untouched.
    if (s.SorguInt <= 0)
        return;
    // A new user's row is already open for changes; an existing one has to be put into edit state
    // first.
    if (!m_users.isEditing())
        m_users.edit();
    // Cut to the 32 characters that the name box allows.
    m_users.setValue(QStringLiteral("USER_NAME"), s.Ad.left(32));
    m_users.setValue(QStringLiteral("PERSONEL_KOD"), QString::number(s.SorguInt));
    m_users.setValue(QStringLiteral("ORG_TIP"), s.sec1);
}

void TFormHakGiris::showPerson()
{
    // The result is ignored, since this call only shows the person. A blank personnel code is
    // passed as 0.
    if (g_pickHqPersonnel)
        g_pickHqPersonnel(0, m_users.value(QStringLiteral("PERSONEL_KOD")).toInt());
}

// Sets the password date to today and makes a change at the next login necessary. Both values go
// into the row only, so they take effect when the user is saved.
void TFormHakGiris::unblock()
{
    if (!m_canWrite)
        return;
    // The date comes from the server's clock and not from this computer. The cast to date drops
    // the time, so 14:30 becomes midnight of the same day.
    const QVariant today = SelectValue(QStringLiteral("SELECT clock_timestamp()::date::timestamp(3)"), {}, {});
    if (!m_users.isEditing())
        m_users.edit();
    m_users.setValue(QStringLiteral("PW_MUST_CHANGE"), 1);
    m_users.setValue(QStringLiteral("PW_CH_DATE"), today);
}

void TFormHakGiris::sendPassword()
{
    if (!m_canWrite)
        return;
    const QString per = m_users.value(QStringLiteral("PERSONEL_KOD")).toString();
    // The address is found through the personnel code, so a user without one is turned away before
    // anything is looked up.
    if (per.isEmpty()) {
        ShowWarning(QStringLiteral("Personel kodu seçilmemiş!"));
        return;
    }
    const QString addr = SelectValue(QStringLiteral("SELECT PERS_EMAIL FROM PERSONEL WHERE PERS_ID=:PERS_ID"),
                                     {{"PERS_ID", per.toInt()}}, QString())
                             .toString();
    if (addr.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Personel e-mail bilgisi tanımlanmamış!"));
        showPerson();
        return;
    }
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT * FROM SP_SEND_PASSWORD(:LOGIN)"),
                                             {{QStringLiteral("LOGIN"), m_login->text()}});
    // The text shown is the answer of the server function; an empty result gives an empty message.
    ShowInfo(r.rowCount() ? r.value(0, QStringLiteral("MSG")).toString() : QString());
}

bool TFormHakGiris::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_login && e->type() == QEvent::FocusIn) {
        // Remembers the login as the box is entered, so that loginLeft() can tell whether it was
        // changed and from which login the rights must move.
        m_enteredLogin = m_login->text();
    } else if (e->type() == QEvent::FocusOut && isVisible()) {
        if (o == m_name)
            RunGuarded([this] { nameLeft(); });
        else if (o == m_login)
            RunGuarded([this] { loginLeft(); });
    }
    // The filter runs before the box handles the event itself, and the event is passed on so that
    // the box can still finish its own work.
    return QDialog::eventFilter(o, e);
}

void TFormHakGiris::onSakla()
{
    if (!m_canWrite)
        return;
    try {
        // Checked here too, because the login box may not have been left yet when saving starts. A
        // taken login ends the save with the dialog still open.
        if (m_isNew && !loginLeft())
            return;
        // An open change in a report grid is posted before the user is saved; otherwise done()
        // would close the dataset with that change still unposted.
        for (Dataset *d : {&m_rapper, &m_rb})
            if (d->isEditing())
                d->post();
    } catch (const DbError &e) {
        ShowError(e.message());
        return;
    }
    // On failure the dialog stays open with the row still cached, so the input can be corrected
    // and saved again.
    if (!m_list.saveCurrent(m_isNew, m_pass->text()))
        return;
    accept();
}

void TFormHakGiris::onIptal() { reject(); }

// Both accept() and reject() end here, as does closing with Escape, so the clean-up does not
// depend on how the dialog is left.
void TFormHakGiris::done(int r)
{
    // Covers a row still being edited as well as one that was posted but failed to save, which
    // remains pending in the cache. Without this the list would keep showing a user that is not
    // stored.
    if (r != QDialog::Accepted && (m_users.isEditing() || m_users.updatesPending())) {
        m_users.cancel();
        m_users.cancelUpdates();
    }
    // Report-right rows without a right are not kept, for any user; only a user who may
    // change rights clears them.
    if (m_canWrite) {
        try {
            Transaction t(MainConnection());
            MainConnection().exec(QStringLiteral("DELETE FROM RAPPER WHERE YETKI IS DISTINCT FROM 1"));
            MainConnection().exec(QStringLiteral("DELETE FROM rb_rights WHERE rb_yetki IS DISTINCT FROM 1"));
            t.commit();
        } catch (const DbError &e) {
            ShowError(e.message());
        }
    }
    // Closed after the clean-up, since the lists may still show rows that were just deleted. An
    // error in the clean-up has been shown by then and does not keep the dialog open.
    for (Dataset *d : {&m_rapper, &m_rb})
        d->close();
    QDialog::done(r);
}

int ShowUsersAndRights()
{
    // Either role may open the list. What can be changed there is decided separately, by the write
    // right and by the tests for administrator rows.
    if (!Rights::IsAdministrator() && !Rights::IsSupervisor()) {
        ShowWarning(QStringLiteral("Yetkiniz yok!"));
        return QDialog::Rejected;
    }
    TFormKullaniciHak list;
    return Ui().execDialog(&list);
}
