/*
 * Runs two modal dialogs on the main connection: one changes a password, the other edits the
 * stored row of password rules. In the first, the constructor arranges the fields for the user's
 * own change or for a reset, and onTamam compares the two new entries, calls SP_PW_CONTROL and
 * closes the dialog on its success code. In the second, load has to run before the dialog is
 * shown, because it fills the editors and decides through m_newRow whether onSakla inserts or
 * updates. A failed change or save shows a message and leaves the dialog open for another try.
 */
#include "core/login/password_change.h"

#include "core/app/application.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_service.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

TFormZidarDegis::TFormZidarDegis(PgConnection &connection, const QString &login, int mode, QWidget *parent)
    : QDialog(parent), m_conn(connection), m_mode(mode)
{
    setObjectName(QStringLiteral("FormZidarDegis"));
    setWindowTitle(QStringLiteral("Şifre Değiştir"));

    // The dialog is the parent of each editor and so deletes it. The limit of 72 set here is a
    // default that a caller may change afterwards, as the login field does with 32.
    const auto makeEdit = [this](const char *name, bool secret) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(72);
        if (secret) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    m_login = makeEdit("edtKullanici", false);
    m_login->setMaxLength(32);
    m_old = makeEdit("edtEskiSifre", true);
    m_new = makeEdit("edtYeniSifre", true);
    m_repeat = makeEdit("edtYeniSifreTekrar", true);
    m_generate = new QToolButton(this);
    m_generate->setObjectName(QStringLiteral("btnYenidenUret"));
    m_generate->setText(QStringLiteral("..."));
    m_generate->setToolTip(QStringLiteral("Yeniden Şifre Üret"));
    auto *ok = new QPushButton(QStringLiteral("&Tamam"), this);
    ok->setObjectName(QStringLiteral("btnTamam"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Vazgeç"), this);
    cancel->setObjectName(QStringLiteral("btnVazgec"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Kullanıcı Adı"), m_login);
    form->addRow(QStringLiteral("Eski Şifre"), m_old);
    auto *newRow = new QHBoxLayout;
    newRow->addWidget(m_new);
    newRow->addWidget(m_generate);
    form->addRow(QStringLiteral("Yeni Şifre"), newRow);
    form->addRow(QStringLiteral("Yeni Şifre Tekrar"), m_repeat);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    resize(340, 170);

    connect(ok, &QPushButton::clicked, this, &TFormZidarDegis::onTamam);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_generate, &QToolButton::clicked, this, &TFormZidarDegis::generate);

    // A login handed in by the caller is fixed, so the change applies to that account. With an
    // empty login the field stays open and the user types the name himself.
    if (!login.isEmpty()) {
        m_login->setText(login);
        m_login->setReadOnly(true);
        m_login->setEnabled(false);
    }
    m_generate->setVisible(mode == 1);
    if (mode == 1) {
        // The administrator's reset needs no old password: the server checks his right.
        m_old->setEnabled(false);
        // A generated password has to be read and passed on, so both new fields show their text in
        // mode 1. In mode 0 they keep the hidden echo from makeEdit.
        m_new->setEchoMode(QLineEdit::Normal);
        m_repeat->setEchoMode(QLineEdit::Normal);
        generate();
        m_new->setFocus();
    } else {
        (login.isEmpty() ? m_login : m_old)->setFocus();
    }
}

// Puts one and the same password of length 8 into both fields, so the comparison in onTamam passes
// unless one of them is edited afterwards. It runs once when the dialog opens in mode 1 and again
// on each click of the button.
void TFormZidarDegis::generate()
{
    const QString p = GeneratePassword(8);
    m_new->setText(p);
    m_repeat->setText(p);
}

void TFormZidarDegis::onTamam()
{
    // Compared before the server is asked, so a typing slip costs no call and the dialog stays
    // open with its entries.
    if (m_new->text() != m_repeat->text()) {
        ShowError(QStringLiteral("Şifre tekrarı yanlış. Lütfen yeni şifreyi tekrar giriniz!"));
        return;
    }
    // The change counts as failed until the server answers 1. No row, another RESULT_ID and a
    // DbError all end in the ShowFailure branch, the first of them with an empty message.
    int id = 0;
    QString msg;
    // Mode and kind run opposite ways: mode 1 sends KIND 0 and an empty OLD, any other mode sends
    // KIND 1 with the typed old password.
    try {
        // Kind 1: own change, the old password is checked; kind 0: set by an administrator.
        const PgResult r = m_conn.exec(QStringLiteral("SELECT * FROM SP_PW_CONTROL(:LOGIN, :OLD, :NEW, :KIND)"),
                                       {{QStringLiteral("LOGIN"), m_login->text()},
                                        {QStringLiteral("OLD"), m_mode == 1 ? QString() : m_old->text()},
                                        {QStringLiteral("NEW"), m_new->text()},
                                        {QStringLiteral("KIND"), m_mode == 1 ? 0 : 1}});
        if (r.rowCount() > 0) {
            id = r.value(0, QStringLiteral("RESULT_ID")).toInt();
            msg = r.value(0, QStringLiteral("RESULT_MSG")).toString();
        }
    } catch (const DbError &e) {
        msg = e.message();
    }
    if (id == 1) {
        // The server password changed with it: a connection that the program opens again as
        // this user signs in with the new one.
        if (m_mode != 1 && m_conn.settings().user == DbUserName && !DbUserName.isEmpty()) {
            // The login may have been typed by hand, so the server is asked whether its role is
            // the one this connection signed in with. Without this test, changing the password of
            // another account would put a wrong password into DbPassword and later connections
            // would be refused.
            try {
                if (m_conn.exec(QStringLiteral("SELECT FN_USER_ROLE(:LOGIN) = session_user"),
                                {{QStringLiteral("LOGIN"), m_login->text()}})
                        .value(0, 0)
                        .toBool())
                    DbPassword = m_new->text();
            } catch (const DbError &) {
            }
        }
        // Reached also when the role query above failed: the password is already changed on the
        // server, so the user is told of the success and DbPassword just keeps its value.
        ShowInfo(QStringLiteral("Şifreniz değiştirildi."));
        accept();
    } else {
        ShowFailure(msg);
    }
}

// The dialog is accepted in one place, after RESULT_ID 1, so true means that the server took the
// new password. Cancelling gives false.
bool ShowPasswordChange(const QString &login, int mode, const QString &)
{
    TFormZidarDegis dlg(MainConnection(), login, mode);
    return Ui().execDialog(&dlg) == QDialog::Accepted;
}

// --- policy editor ---

namespace {
// One numeric rule of the policy. The column name serves as the editor's object name, as its key
// in m_numbers and as the query parameter, so it must match the database column exactly.
struct PolicyField {
    const char *column;
    const char *caption;
    // Used when the table has no policy row yet; a NULL in an existing row is shown as 0 instead.
    int defaultValue;
};
// The order here is the order of the rows on the form. A new entry also needs its column in the
// UPDATE and INSERT texts of onSakla, which are written out by hand.
const PolicyField kPolicyNumbers[] = {
    {"PP_MIN_LEN", "Minimum Uzunluk", 8},
    {"PP_MAX_LEN", "Maksimum Uzunluk", 32},
    {"PP_MIN_LCASE", "Min. Küçük Harf Sayısı", 3},
    {"PP_MIN_UCASE", "Min. Büyük Harf Sayısı", 3},
    {"PP_MIN_NUMBER", "Min. Nümerik Sayısı", 2},
    {"PP_MIN_SPECIAL", "Min. Özel Karakter Sayısı", 0},
    {"PP_HIST_KONTROL", "History Kontrol Derinliği", 4},
    {"PP_EXPIRE_DAY", "Max. Şifre Değiştirme Gün", 40},
    {"PP_EXPIRE_REM_DAY", "Şifre Değiştirme Hatırlatma Gün", 10},
};
} // namespace

// Builds the editors without values; the spin boxes stand at 0 until load fills them.
TFormPasswordPolicy::TFormPasswordPolicy(PgConnection &connection, QWidget *parent)
    : QDialog(parent), m_conn(connection)
{
    setObjectName(QStringLiteral("FormPasswordPolicy"));
    setWindowTitle(QStringLiteral("Password Policy"));
    auto *form = new QFormLayout;
    m_aktif = new QCheckBox(QStringLiteral("Aktif"), this);
    m_aktif->setObjectName(QStringLiteral("AKTIF"));
    form->addRow(QString(), m_aktif);
    for (const PolicyField &f : kPolicyNumbers) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(f.column));
        // QSpinBox clamps what it is given, so a stored 1200 would appear as 999. Such a row is
        // written back only after the user changes something.
        s->setRange(0, 999);
        m_numbers.insert(QString::fromLatin1(f.column), s);
        form->addRow(QString::fromUtf8(f.caption), s);
    }
    m_lock = new QCheckBox(QStringLiteral("Değiştirilmezse Kilitle"), this);
    m_lock->setObjectName(QStringLiteral("PP_LOCK_WHEN_EXPIRE"));
    form->addRow(QString(), m_lock);
    auto *save = new QPushButton(QStringLiteral("&Sakla"), this);
    save->setObjectName(QStringLiteral("btnSakla"));
    auto *cancel = new QPushButton(QStringLiteral("&Vazgeç"), this);
    cancel->setObjectName(QStringLiteral("btnVazgec"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &TFormPasswordPolicy::onSakla);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the policy row with PP_ID 1 into the editors and writes nothing. A missing row is only
// noted in m_newRow, and the insert waits for onSakla. A DbError goes on to the caller.
void TFormPasswordPolicy::load()
{
    const PgResult r = m_conn.exec(QStringLiteral("SELECT * FROM PWPOLICY WHERE PP_ID = 1"));
    m_newRow = r.rowCount() == 0;
    // Three cases: no row gives the default, NULL gives 0, anything else its number. For
    // PP_MIN_LEN that is 8 without a row, 0 for NULL and 12 for a stored 12.
    const auto num = [&](const char *col, int def) {
        if (m_newRow) return def;
        const QVariant v = r.value(0, QString::fromLatin1(col));
        return v.isNull() ? 0 : v.toInt();
    };
    // Only the value 1 ticks a box, so a NULL flag appears unticked, while a missing row starts
    // with both boxes ticked.
    m_aktif->setChecked(num("AKTIF", 1) == 1);
    m_lock->setChecked(num("PP_LOCK_WHEN_EXPIRE", 1) == 1);
    for (const PolicyField &f : kPolicyNumbers)
        m_numbers.value(QString::fromLatin1(f.column))->setValue(num(f.column, f.defaultValue));
    // Changes are tracked so that an untouched row is not written again.
    setProperty("loaded", true);
    // Connected after the values are set, since setValue and setChecked would otherwise raise the
    // same signals and mark a freshly loaded row as changed.
    for (QSpinBox *s : std::as_const(m_numbers))
        connect(s, &QSpinBox::valueChanged, this, [this] { setProperty("dirty", true); });
    connect(m_aktif, &QCheckBox::toggled, this, [this] { setProperty("dirty", true); });
    connect(m_lock, &QCheckBox::toggled, this, [this] { setProperty("dirty", true); });
}

void TFormPasswordPolicy::onSakla()
{
    // A policy that no password can meet would make every later change and reset fail.
    const auto n = [this](const char *col) { return m_numbers.value(QString::fromLatin1(col))->value(); };
    // Equal lengths pass: 8 and 8 allow passwords of exactly that length.
    if (n("PP_MIN_LEN") > n("PP_MAX_LEN")) {
        ShowError(QStringLiteral("Minimum Uzunluk, Maksimum Uzunluk değerinden büyük olamaz."));
        m_numbers.value(QStringLiteral("PP_MIN_LEN"))->setFocus();
        return;
    }
    // Each required character takes a place of its own, so the sum must fit into the maximum. The
    // defaults need 3 + 3 + 2 + 0 = 8 of 32 places; 4 + 4 + 3 + 0 = 11 with a maximum of 10 is
    // refused.
    if (n("PP_MIN_LCASE") + n("PP_MIN_UCASE") + n("PP_MIN_NUMBER") + n("PP_MIN_SPECIAL") > n("PP_MAX_LEN")) {
        ShowError(QStringLiteral("Küçük harf, büyük harf, nümerik ve özel karakter sayılarının toplamı "
                                 "Maksimum Uzunluk değerini aşamaz."));
        m_numbers.value(QStringLiteral("PP_MAX_LEN"))->setFocus();
        return;
    }
    // A new row is saved even when the user left the defaults untouched, because it does not exist
    // in the table yet. An existing row without changes skips the database and the dialog simply
    // closes.
    if (m_newRow || property("dirty").toBool()) {
        // One map serves both statements, so its keys must cover the placeholders of the INSERT as
        // well as those of the UPDATE. USER goes to INS_USER in the one and to UPD_USER in the
        // other.
        QVariantMap p;
        p.insert(QStringLiteral("AKTIF"), m_aktif->isChecked() ? 1 : 0);
        p.insert(QStringLiteral("PP_LOCK_WHEN_EXPIRE"), m_lock->isChecked() ? 1 : 0);
        for (const PolicyField &f : kPolicyNumbers)
            p.insert(QString::fromLatin1(f.column), m_numbers.value(QString::fromLatin1(f.column))->value());
        p.insert(QStringLiteral("USER"), CurrentUser.login);
        const QString cols = QStringLiteral(
            "AKTIF = :AKTIF, PP_MIN_LEN = :PP_MIN_LEN, PP_MAX_LEN = :PP_MAX_LEN, PP_MIN_LCASE = :PP_MIN_LCASE, "
            "PP_MIN_UCASE = :PP_MIN_UCASE, PP_MIN_NUMBER = :PP_MIN_NUMBER, PP_MIN_SPECIAL = :PP_MIN_SPECIAL, "
            "PP_HIST_KONTROL = :PP_HIST_KONTROL, PP_EXPIRE_DAY = :PP_EXPIRE_DAY, "
            "PP_EXPIRE_REM_DAY = :PP_EXPIRE_REM_DAY, PP_LOCK_WHEN_EXPIRE = :PP_LOCK_WHEN_EXPIRE");
        try {
            if (m_newRow)
                m_conn.exec(QStringLiteral(
                                "INSERT INTO PWPOLICY (PP_ID, INS_DATE, INS_USER, AKTIF, PP_MIN_LEN, PP_MAX_LEN, "
                                "PP_MIN_LCASE, PP_MIN_UCASE, PP_MIN_NUMBER, PP_MIN_SPECIAL, PP_HIST_KONTROL, "
                                "PP_EXPIRE_DAY, PP_EXPIRE_REM_DAY, PP_LOCK_WHEN_EXPIRE) VALUES (1, "
                                "clock_timestamp(), :USER, :AKTIF, :PP_MIN_LEN, :PP_MAX_LEN, :PP_MIN_LCASE, "
                                ":PP_MIN_UCASE, :PP_MIN_NUMBER, :PP_MIN_SPECIAL, :PP_HIST_KONTROL, :PP_EXPIRE_DAY, "
                                ":PP_EXPIRE_REM_DAY, :PP_LOCK_WHEN_EXPIRE)"),
                            p);
            else
                m_conn.exec(QStringLiteral("UPDATE PWPOLICY SET ") + cols +
                                QStringLiteral(", UPD_DATE = clock_timestamp(), UPD_USER = :USER WHERE PP_ID = 1"),
                            p);
        } catch (const DbError &e) {
            ShowError(e.message());
            // The dialog stays open and both m_newRow and the dirty mark keep their values, so
            // pressing the button again repeats the same statement.
            return;
        }
    }
    accept();
}

void ShowPasswordPolicy()
{
    // Tested before the dialog is built, so for other user types the policy row is not even read.
    if (CurrentUser.u_type != QStringLiteral("A")) return;
    TFormPasswordPolicy dlg(MainConnection());
    // Loading comes before the dialog is shown; if it fails, the user sees the error and no form
    // with meaningless zeros that could be saved.
    try {
        dlg.load();
    } catch (const DbError &e) {
        ShowError(e.message());
        return;
    }
    Ui().execDialog(&dlg);
}
