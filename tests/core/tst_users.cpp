// The users list and the rights entry on a real database, driven through their widgets: a
// user created (his password set by the server under the policy), copied with his letters
// and report rights, his password reset, deleted with his report rights in one transaction;
// a refused password saving nothing; every right letter of the logged-in user's record
// round-tripping through RIGHTS; read-only users changing nothing; users without the right
// kept out.
#include "core/admin_forms/admin_entries.h"
#include "core/admin_forms/rights_table.h"
#include "core/admin_forms/users_list.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

using Letters = QList<QPair<QString, QString>>;   // value, caption

// The right fields of the logged-in user's record, with the caption of each in the rights
// entry and the letters it offers, as the system defines them.
struct RightSpec {
    // Name of the t_user member in lower case. userField looks the member up by this text, and the
    // round-trip data puts it in front of the letter as the row's tag, as in "al_sip=N".
    const char *field;
    QString caption;
    Letters letters;
};

// The three-letter set shared by the plain rights. rightSpecs copies it into its entries, so a
// change here changes the expectation for each field that names it.
const Letters kReadWrite{{"O", "Oku"}, {"Y", "Yaz"}, {"H", "Hiçbiri"}};

// A letter has meaning only together with its field: "H" is shown as "Hiçbiri" for beyan, as
// "Hayır" for diger11 and as plain "H" for kamp_grp. DIGER21 has no entry because the rights entry
// does not edit it; the round trip checks it as a value that must stay.
const QList<RightSpec> &rightSpecs()
{
    // Built on the first call and kept, so callers may hold the returned reference for the whole
    // run.
    static const QList<RightSpec> specs{
        {"beyan", "Araç Ruhsat", kReadWrite},
        {"alis", "Alış (YP)", kReadWrite},
        {"satis", "Satış (YP)", kReadWrite},
        {"al_sip", "Alınan Sip.(YP)", {{"O", "Oku"}, {"Y", "Yaz/İptal"}, {"N", "Onay(Tek.Kam.Sip)"}, {"H", "Hiçbiri"}}},
        {"ver_sip", "Verilen Sip.(YP)", kReadWrite},
        {"stok", "Yedek Parça", kReadWrite},
        {"cari", "Cari Hesap", kReadWrite},
        {"maliyet", "İade Talep", kReadWrite},
        {"arac_al", "Alış Ft.(ARAÇ)", kReadWrite},
        {"arac_sat", "Satış Ft.(ARAÇ)", kReadWrite},
        {"isemri", "İş Emri", kReadWrite},
        {"dispoz", "Teknik Kamp.", kReadWrite},
        {"claim", "Garanti Claim", kReadWrite},
        {"pdi", "PDI", kReadWrite},
        {"ser_stok", "Servis Stok", kReadWrite},
        {"depo_stok", "Cihaz-Aparat", kReadWrite},
        {"personel", "Personel", kReadWrite},
        {"exper", "Ekspertiz", kReadWrite},
        {"frtfct", "İşçilik", kReadWrite},
        {"dial_up", "Bağlantı", kReadWrite},
        {"parametre", "Anket", kReadWrite},
        {"fat_tanim", "Parametre", kReadWrite},
        {"frt_fiyat", "İşçilik Fiyat", kReadWrite},
        {"stok_fiyat", "Stok Fiyat", kReadWrite},
        {"dov_kur", "Döviz Kuru", kReadWrite},
        {"ie_aktar", "Senkronizasyon", kReadWrite},
        {"diger01", "Alınan Sip.(ARAÇ)", kReadWrite},
        {"diger02", "Verilen Sip.(ARAÇ)", kReadWrite},
        {"diger03", "Araç Opsiyonlama", kReadWrite},
        {"diger04", "Araç Kartı", {{"O", "Oku"}, {"Y", "Yaz"}, {"H", "Hiçbiri"}, {"N", "Tescil Onay"}}},
        {"diger05", "Model Kartı", kReadWrite},
        {"diger06", "ÜKR", kReadWrite},
        {"diger07", "Servis Rap.", {{"O", "Oku"}, {"H", "Hiçbiri"}}},
        {"diger08", "Satış Rap.", {{"O", "Oku"}, {"H", "Hiçbiri"}}},
        {"diger09", "Müşteri Havuzu", kReadWrite},
        {"diger10", "Muhasebe", kReadWrite},
        {"diger11", "Bayi Araç Ft.", {{"E", "Evet"}, {"H", "Hayır"}}},
        {"diger12", "Risk Teminat", {{"E", "Evet"}, {"H", "Hayır"}}},
        {"diger13", "Cari Ekstre", {{"E", "Evet"}, {"H", "Hayır"}}},
        {"diger14", "Satış Teklif", kReadWrite},
        {"diger15", "TDT Tipleri", {{"H", "Hiçbiri"}, {"A", "Araç+Bilgi+Diğer"}, {"I", "İşçilik"}, {"T", "Tümü"}}},
        {"diger16", "Bayi Mesajları", kReadWrite},
        {"diger17", "TDT", {{"H", "Hiçbiri"}, {"O", "Oku"}, {"N", "Yeni Kayıt"}, {"Y", "Cevapla"}, {"T", "Kapat"}}},
        {"diger18", "Servis/Filo Kamp",
         {{"O", "Oku"}, {"Y", "Yaz (Tümü)"}, {"B", "Yaz (Bülten)"}, {"E", "Yaz (Ekstre)"}, {"A", "Onayla"},
          {"H", "Hiçbiri"}}},
        {"diger19", "Servis Kamp. Tipi",
         {{"H", "Hiçbiri"}, {"S", "Servis"}, {"F", "Filo"}, {"B", "Kamu"}, {"K", "B.Anlaşma"},
          {"T", "Servis+Filo+Kamu+B.Anlaşma"}}},
        {"diger20", "Eğitim Modülü", kReadWrite},
        {"claim_grp", "Claim Tipi", {{"WPESUDMT", "Standart Garanti"}, {"XY", "Yedek Parça Garanti"}, {"*", "Tümü"}}},
        {"kamp_grp", "Servis Kamp.Grubu",
         {{"", "Hiçbiri"}, {"S", "S"},     {"Y", "Y"},     {"I", "I"},   {"H", "H"},   {"D", "D"},
          {"SY", "SY"},    {"IHD", "IHD"}, {"A", "A"},     {"AH", "AH"}, {"AI", "AI"}, {"AIH", "AIH"},
          {"B", "B"},      {"BY", "BY"},   {"K", "K"},     {"KBY", "KBY"}, {"KBYH", "KBYH"}, {"*", "Tümü"}}},
        {"diger22", "Servis Paket", kReadWrite},
    };
    return specs;
}

// The field of the user record by its name.
QString userField(const t_user &u, const QString &name)
{
    // Maps each name to a pointer to member, so one data-driven test can read whichever field its
    // row names. A right added to rightSpecs needs its line here too.
    static const QHash<QString, QString t_user::*> fields{
        {"beyan", &t_user::beyan},       {"alis", &t_user::alis},           {"satis", &t_user::satis},
        {"al_sip", &t_user::al_sip},     {"ver_sip", &t_user::ver_sip},     {"stok", &t_user::stok},
        {"cari", &t_user::cari},         {"maliyet", &t_user::maliyet},     {"arac_al", &t_user::arac_al},
        {"arac_sat", &t_user::arac_sat}, {"isemri", &t_user::isemri},       {"dispoz", &t_user::dispoz},
        {"claim", &t_user::claim},       {"pdi", &t_user::pdi},             {"ser_stok", &t_user::ser_stok},
        {"depo_stok", &t_user::depo_stok}, {"personel", &t_user::personel}, {"exper", &t_user::exper},
        {"frtfct", &t_user::frtfct},     {"dial_up", &t_user::dial_up},     {"parametre", &t_user::parametre},
        {"fat_tanim", &t_user::fat_tanim}, {"frt_fiyat", &t_user::frt_fiyat}, {"stok_fiyat", &t_user::stok_fiyat},
        {"dov_kur", &t_user::dov_kur},   {"ie_aktar", &t_user::ie_aktar},   {"diger01", &t_user::diger01},
        {"diger02", &t_user::diger02},   {"diger03", &t_user::diger03},     {"diger04", &t_user::diger04},
        {"diger05", &t_user::diger05},   {"diger06", &t_user::diger06},     {"diger07", &t_user::diger07},
        {"diger08", &t_user::diger08},   {"diger09", &t_user::diger09},     {"diger10", &t_user::diger10},
        {"diger11", &t_user::diger11},   {"diger12", &t_user::diger12},     {"diger13", &t_user::diger13},
        {"diger14", &t_user::diger14},   {"diger15", &t_user::diger15},     {"diger16", &t_user::diger16},
        {"diger17", &t_user::diger17},   {"diger18", &t_user::diger18},     {"diger19", &t_user::diger19},
        {"diger20", &t_user::diger20},   {"diger21", &t_user::diger21},     {"claim_grp", &t_user::claim_grp},
        {"kamp_grp", &t_user::kamp_grp}, {"diger22", &t_user::diger22},
    };
    // The name must be one of the keys above: for an unknown one value() gives a null member
    // pointer, which must not be applied to a record.
    return u.*fields.value(name);
}

// Replaces the content through key events instead of setText, so the editor handles the text as
// input by the user and reports it as edited. The old text is selected first and the first
// character overwrites it; an empty text sends no key and leaves the old content selected.
void typeInto(QLineEdit *e, const QString &text)
{
    e->selectAll();
    for (const QChar ch : text) {
        // The character travels in the event's text, not in the key code, so letters such as "İ"
        // or "ş" arrive unchanged.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &press);
    }
}
// Focus moves in and out of an editor (the offscreen window is never active).
void enter(QWidget *w)
{
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(w, &in);
}
// The forms react when an editor is left: the login is derived from the name and a changed login
// is checked at that moment. A test must therefore call this after typing and before it reads the
// result or saves.
void leave(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w, &out);
}
// Returns null for an unknown name, and the callers use the result unchecked, so the warning is
// what tells which widget was missing.
template <class W = QWidget> W *child(QWidget *d, const char *name)
{
    auto *w = d->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no widget %s", name);
    return w;
}
// Sends a real mouse click, so a disabled button does nothing. When the button opens a dialog, the
// scripted handler runs inside this call, and what it recorded can be read on the next line.
void click(QWidget *d, const char *name) { QTest::mouseClick(child<QAbstractButton>(d, name), Qt::LeftButton); }
QLineEdit *edit(QWidget *d, const char *name) { return child<QLineEdit>(d, name); }

// The editor that the label with this caption stands for.
QWidget *editorOf(QWidget *d, const QString &caption)
{
    // Finds the editor by what the user reads beside it, not by its object name, so a caption
    // attached to the wrong box makes the tests fail. The text must match exactly.
    for (QLabel *l : d->findChildren<QLabel *>())
        if (l->text() == caption && l->buddy())
            return l->buddy();
    return nullptr;
}
// Gives null both for an unknown caption and for an editor that is not a combo box; chooseText
// accepts that null and answers false.
QComboBox *comboOf(QWidget *d, const QString &caption) { return qobject_cast<QComboBox *>(editorOf(d, caption)); }
// Chooses an item by its text, as the user does.
bool chooseText(QComboBox *c, const QString &text)
{
    // The whole text must match, so "Yaz" does not pick "Yaz (Bülten)". A missing box and a
    // missing item both end as -1 and leave the choice unchanged.
    const int i = c ? c->findText(text, Qt::MatchExactly) : -1;
    if (i < 0)
        return false;
    c->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // signal is sent by hand for handlers that listen to it.
    Q_EMIT c->activated(i);
    return true;
}


// The check cell of row `row` in a report grid.
QModelIndex checkCell(QTableView *grid, int row)
{
    // The check box sits in the last column of both report grids, so the column is counted from
    // the model and not fixed.
    return grid->model()->index(row, grid->model()->columnCount() - 1);
}

} // namespace

// The slots run in the order of their declaration on one database, and what they write stays
// there: the first slot leaves ali.yilmaz with his report rights behind. A slot that needs a
// certain row state sets it up itself and removes the rows that would disturb a later one.
// CurrentUser is the other shared state; init sets it afresh, and the forms judge their rights by
// it.
class TstUsers : public QObject {
    Q_OBJECT
    PgConnection db;      // the program's connection, logged in as the administrator
    // Being a second session, it sees only what the program's connection has committed. A count
    // read through it while a dialog is open therefore also proves that the form wrote at once.
    PgConnection admin;   // the test's own connection for fixtures

    // First cell of the first row, for queries that give a single value.
    QVariant value(const QString &sql, const QVariantMap &p = {}) { return admin.exec(sql, p).value(0, 0); }
    // The statement must use :L for the login, which is the only value bound here; anything else
    // has to be in the text already.
    int count(const QString &sql, const QString &login) { return value(sql, {{"L", login}}).toInt(); }
    // Counts rows whether granted or not: a row with YETKI 0 counts like one with 1. Deletion and
    // clean-up are thus seen as rows gone, not as flags changed.
    int rapper(const QString &login) { return count("SELECT count(*) FROM RAPPER WHERE LOGIN_NAME = :L", login); }
    int rbRights(const QString &login) { return count("SELECT count(*) FROM rb_rights WHERE rb_login = :L", login); }
    int users(const QString &login) { return count("SELECT count(*) FROM RIGHTS WHERE LOGIN_NAME = :L", login); }
    // Everything the forms could change, as one text.
    QString snapshot()
    {
        // Casting each row to text takes in all its columns. ORDER BY is needed because the order
        // of rows is otherwise not fixed and the hash could change without any change of data.
        // COALESCE is needed because string_agg over an empty table is NULL, which would turn the
        // whole concatenation into NULL and make two different states compare equal.
        return value("SELECT md5(COALESCE((SELECT string_agg(r::text, '|' ORDER BY LOGIN_NAME) FROM RIGHTS r), '') || "
                     "COALESCE((SELECT string_agg(p::text, '|' ORDER BY LOGIN_NAME, RAPOR_NO) FROM RAPPER p), '') || "
                     "COALESCE((SELECT string_agg(b::text, '|' ORDER BY rb_login, rb_item) FROM rb_rights b), ''))")
            .toString();
    }
    // Reads the row through the program's own conversion instead of picking columns here, so the
    // comparisons also cover how a RIGHTS row becomes a user record.
    t_user storedUser(const QString &login)
    {
        return UserFromRightsRow(admin.exec("SELECT * FROM RIGHTS WHERE LOGIN_NAME = :L", {{"L", login}}), 0);
    }
    void setAdministrator()
    {
        // Starting from an empty record drops what an earlier slot has set. The type "A" and the
        // write right "Y" are the two values that later slots lower to take editing away.
        CurrentUser = t_user();
        CurrentUser.login = "admin";
        CurrentUser.u_type = "A";
        CurrentUser.org_tip = 3;
        CurrentUser.parametre = "Y";
    }

private Q_SLOTS:
    void initTestCase()
    {
        const TestDatabase &t = TestDatabase::instance();
        // The administrator signed in as himself: the server checks his own role's RIGHTS row
        // when a password is set by somebody else and when report rights are written.
        db.open(UserSettings("admin", "YONetim26"));
        admin.open(t.adminSettings(t.firmSchema()));
        // The forms are constructed without a connection argument, so this has to be set before
        // the first of them is made.
        SetMainConnection(&db);
    }
    // The connection is a member of this object, so the global pointer is taken back before the
    // object goes.
    void cleanupTestCase() { SetMainConnection(nullptr); }
    // Runs before each slot and before each of its data rows, so a test may change CurrentUser and
    // return early without restoring it.
    void init() { setAdministrator(); }

    // One chain in which each step uses the result of the one before: ali is created, ayse is
    // copied from him, her password is reset, and she is deleted while he must stay as he was. The
    // steps cannot be reordered or run alone.
    void userCreatedCopiedResetAndDeleted()
    {
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        QString password;
        // The handler has to be registered before the click that opens the dialog, because the
        // click returns only when the dialog has closed.
        ui->onDialog("FormHakGiris", [&](QDialog *d) {
            auto *name = edit(d, "edtUserName");
            enter(name);
            // The login is derived from the first and the last word, so this name gives
            // "ali.yilmaz" and the middle word is dropped.
            typeInto(name, "ALİ VELİ YILMAZ");
            leave(name);
            // Read while the dialog is open, since the stored row holds only a hash from which the
            // text cannot be had back.
            password = edit(d, "edtSifre")->text();
            chooseText(comboOf(d, "Araç Ruhsat"), "Yaz");
            chooseText(comboOf(d, "Servis/Filo Kamp"), "Yaz (Bülten)");
            SaveScreenshot(d, "rights_entry_new.png");
            click(d, "btnSakla");
            return d->result();
        });
        click(&list, "btnYeni");
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        // Confirms that the scripted dialog was really opened and its handler used up.
        QVERIFY(ui->drained());
        const t_user ali = storedUser("ali.yilmaz");
        QCOMPARE(ali.name, QString("ALİ VELİ YILMAZ"));
        // One letter per field in the order of the sum: Y and B were chosen in the dialog, K is
        // the type of a new user, and the two H are rights that nobody touched.
        QCOMPARE(ali.beyan + ali.diger18 + ali.u_type + ali.alis + ali.diger10, QString("YBKHH"));
        // QCOMPARE needs the same type on both sides, hence the cast.
        QCOMPARE(ali.org_tip, qint16(3));
        // The proposed password is the one the server stored, as a hash only.
        QCOMPARE(password.size(), 8);
        QVERIFY(value("SELECT FN_PW_MATCH(:P, PW_HASH) FROM RIGHTS WHERE LOGIN_NAME = 'ali.yilmaz'", {{"P", password}})
                    .toBool());
        // Searches the text form of all rows in RIGHTS, so the password would be found in
        // whichever column it had been written to.
        QCOMPARE(value("SELECT count(*) FROM RIGHTS r WHERE position(:P IN r::text) > 0", {{"P", password}}).toInt(), 0);
        // the list shows the new row as stored, on it
        QCOMPARE(list.users().value("LOGIN_NAME").toString(), QString("ali.yilmaz"));
        // The handler never entered this date. That the list has it shows that the row was read
        // again after the server had filled it.
        QVERIFY(!list.users().value("PW_CH_DATE").isNull());
        QVERIFY(!list.users().updatesPending());

        // The source's report rights and the fields a copy does not take.
        admin.exec("INSERT INTO RAPPER VALUES ('ali.yilmaz', 1, 1), ('ali.yilmaz', 2, 1)");
        admin.exec("INSERT INTO rb_rights VALUES ('ali.yilmaz', 10001, 1)");
        // Each of these columns gets a value first; on a source without values, a copy that
        // wrongly took them along would look the same as a correct one.
        admin.exec("UPDATE RIGHTS SET PERSONEL_KOD = '2', DIGER21 = 'M', CLAIM_GRP = '*', CL_LIMIT_OO = 5, "
                   "KAMP_GRP = 'S', DIGER22 = 'Y', AKTIF = 1 WHERE LOGIN_NAME = 'ali.yilmaz'");
        // The fixtures went in through the other connection, so without a refresh the copy would
        // start from the row as the list had read it before.
        list.users().refresh();
        QVERIFY(list.users().locate("LOGIN_NAME", "ali.yilmaz"));
        QString copyLogin, firstReport;
        // Start values that no correct run gives, so a handler that never ran cannot pass the
        // comparisons below.
        int copyReports = -1, copyGridRows = -1;
        ui->onDialog("FormHakGiris", [&](QDialog *d) {
            auto *login = edit(d, "edtLogin");
            // The login of a copy has to be editable. The word "disabled" takes the place of the
            // text if it is not, and then appears in the failed comparison.
            copyLogin = login->isEnabled() ? login->text() : QString("disabled");
            // The dialog name given to onDialog decides the type, which is why a static cast is
            // enough here.
            copyReports = static_cast<TFormHakGiris *>(d)->reportRights().recordCount();
            auto *grid = child<QTableView>(d, "GridRapor");
            copyGridRows = grid->model()->rowCount();
            firstReport = grid->model()->index(0, 0).data().toString();
            // The page has to be in front for the picture; the grid model was already read without
            // that.
            child<QTabWidget>(d, "PageControl1")->setCurrentIndex(1);
            SaveScreenshot(d, "rights_entry_reports.png");
            enter(login);
            // The copy opens under the provisional login "KOPYA_ali.yilmaz" with the report rights
            // already listed. Renaming it must take those rights along, and the zero checked below
            // shows that none stay under the provisional name.
            typeInto(login, "ayse.yilmaz");
            leave(login);
            click(d, "btnSakla");
            return d->result();
        });
        click(&list, "btnKopyala");
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        QCOMPARE(copyLogin, QString("KOPYA_ali.yilmaz"));
        QCOMPARE(copyReports, 2);
        QCOMPARE(copyGridRows, 2);
        QCOMPARE(firstReport, QString("Garanti Talep Raporu"));   // by name
        const t_user ayse = storedUser("ayse.yilmaz");
        QCOMPARE(ayse.name, QString("KOPYA_ALİ VELİ YILMAZ"));
        // The right letters and the type are copied, unlike the columns checked next.
        QCOMPARE(ayse.beyan + ayse.diger18 + ayse.u_type, QString("YBK"));
        QCOMPARE(ayse.org_tip, qint16(3));
        // concat_ws leaves out NULLs, so a value taken over from the source would appear in the
        // text, even a zero.
        QCOMPARE(value("SELECT concat_ws(',', PERSONEL_KOD, DIGER21, CLAIM_GRP, CL_LIMIT_OO, KAMP_GRP, DIGER22, AKTIF) "
                       "FROM RIGHTS WHERE LOGIN_NAME = 'ayse.yilmaz'")
                     .toString(),
                 QString());
        QCOMPARE(rapper("ayse.yilmaz"), 2);
        QCOMPARE(rbRights("ayse.yilmaz"), 1);
        QCOMPARE(rapper("KOPYA_ali.yilmaz") + rbRights("KOPYA_ali.yilmaz"), 0);
        // The copy must add rows and not move them, so the source still has its two and one.
        QCOMPARE(rapper("ali.yilmaz"), 2);
        QCOMPARE(rbRights("ali.yilmaz"), 1);

        // Password reset through the change dialog: a new hash, the old one in the history.
        QVERIFY(list.users().locate("LOGIN_NAME", "ayse.yilmaz"));
        // Taken before the reset, because it is needed twice: the new hash must differ from it,
        // and the history must contain it.
        const QString hashBefore = value("SELECT PW_HASH FROM RIGHTS WHERE LOGIN_NAME = 'ayse.yilmaz'").toString();
        ui->onDialog("FormZidarDegis", [](QDialog *d) {
            // If the dialog was opened for another user it is rejected here, and the missing
            // success message then fails the test. The cast gives both return statements of the
            // lambda the same type.
            if (edit(d, "edtKullanici")->text() != QLatin1String("ayse.yilmaz"))
                return int(QDialog::Rejected);
            // Nothing is typed, so accepting the dialog as it opens has to be enough to set a new
            // password.
            click(d, "btnTamam");
            return d->result();
        });
        click(&list, "btnSifirla");
        QVERIFY(ui->shown("Şifreniz değiştirildi."));
        QVERIFY(value("SELECT PW_HASH FROM RIGHTS WHERE LOGIN_NAME = 'ayse.yilmaz'").toString() != hashBefore);
        // The old hash is put into the text because count binds only the login. Exactly one row
        // means the reset recorded it once.
        QCOMPARE(count("SELECT count(*) FROM PWHISTORY WHERE LOGIN_NAME = :L AND PW_HASH = '" + hashBefore + "'",
                       "ayse.yilmaz"),
                 1);

        // Delete: "No" keeps everything; "Yes" removes the user with his report rights.
        ui->clear();
        // The question is asked inside the click, so its answer has to be queued beforehand.
        ui->answer(Answer::No);
        QVERIFY(list.users().locate("LOGIN_NAME", "ayse.yilmaz"));
        click(&list, "btnSil");
        QVERIFY(ui->shown("Silmek İstediğinizden Emin misiniz?"));
        // One user row and two report rows make 3, so nothing was deleted after "No".
        QCOMPARE(users("ayse.yilmaz") + rapper("ayse.yilmaz"), 3);
        ui->answer(Answer::Yes);
        // There is no new locate: after "No" the list must still stand on the same user.
        click(&list, "btnSil");
        QCOMPARE(users("ayse.yilmaz"), 0);
        QCOMPARE(rapper("ayse.yilmaz"), 0);
        QCOMPARE(rbRights("ayse.yilmaz"), 0);
        QVERIFY(!list.users().locate("LOGIN_NAME", "ayse.yilmaz"));
        // The delete has to stay limited to the one login; the user she was copied from keeps his
        // rights.
        QCOMPARE(rapper("ali.yilmaz"), 2);
        QCOMPARE(users("ali.yilmaz"), 1);
        SaveScreenshot(&list, "users_list.png");
    }

    // The report rights go with the user in one transaction: when the user row cannot be
    // deleted, his report rights stay too.
    void failedDeleteKeepsReportRights()
    {
        // Inserted directly, without a password, because only the deletion of this user matters
        // here.
        admin.exec("INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME) VALUES ('kalici.kul', 'KALICI KUL')");
        admin.exec("INSERT INTO RAPPER VALUES ('kalici.kul', 1, 1)");
        admin.exec("INSERT INTO rb_rights VALUES ('kalici.kul', 1, 1)");
        // The function raises an error whenever it is called, which makes the server refuse the
        // DELETE and abort the transaction it belongs to.
        admin.exec("CREATE FUNCTION TST_NO_DELETE() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$BEGIN RAISE EXCEPTION 'silinemez'; END$$");
        // The WHEN condition limits the refusal to this one login, so other users can still be
        // deleted while the trigger exists.
        admin.exec("CREATE TRIGGER TST_NO_DELETE BEFORE DELETE ON RIGHTS FOR EACH ROW "
                   "WHEN (OLD.LOGIN_NAME = 'kalici.kul') EXECUTE FUNCTION TST_NO_DELETE()");
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        TFormKullaniciHak list;
        QVERIFY(list.users().locate("LOGIN_NAME", "kalici.kul"));
        click(&list, "btnSil");
        // The text raised in the trigger has to reach the user and not be swallowed by the form.
        QVERIFY(ui->shownContaining("silinemez"));
        // Had the report rights been deleted in a transaction of their own, the two counts after
        // this one would be 0 while the user remained.
        QCOMPARE(users("kalici.kul"), 1);
        QCOMPARE(rapper("kalici.kul"), 1);
        QCOMPARE(rbRights("kalici.kul"), 1);
        // The list has to show the user again and hold no pending deletion, or a later save would
        // try to delete him once more.
        QVERIFY(list.users().locate("LOGIN_NAME", "kalici.kul"));
        QVERIFY(!list.users().updatesPending());
        admin.exec("DROP TRIGGER TST_NO_DELETE ON RIGHTS");
    }

    // "aB1" has three characters and one digit and so breaks both rules; that only the length is
    // reported shows that length is judged first. "abcDEFgh" has exactly eight characters and
    // fails on the digits alone.
    void refusedPasswordSavesNothing_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::newRow("too short") << "aB1" << "Şifre en az 8 karakter olmalıdır.";
        QTest::newRow("no digits") << "abcDEFgh" << "Şifrede en az 2 rakam olmalıdır.";
    }
    void refusedPasswordSavesNothing()
    {
        QFETCH(QString, password);
        QFETCH(QString, reason);
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        // Opening the entry starts a new row in the list, so the count is taken before it to show
        // that the cancelled row is gone.
        const int rowsBefore = list.users().recordCount();
        int afterSave = -1;
        ui->onDialog("FormHakGiris", [&](QDialog *d) {
            auto *name = edit(d, "edtUserName");
            typeInto(name, "ZAYIF SIFRE");
            leave(name);
            auto *pass = edit(d, "edtSifre");
            // The field opens with a proposed password, which must not mix with the weak one.
            pass->clear();
            typeInto(pass, password);
            click(d, "btnSakla");
            afterSave = d->isVisible() ? 1 : 0;   // still open for a correction
            // The refused save leaves the dialog open, so it has to be closed here for the click
            // on the list to return.
            click(d, "btnIptal");
            return d->result();
        });
        click(&list, "btnYeni");
        QCOMPARE(afterSave, 1);
        // Compares the whole list of messages: one error, with this reason, and nothing after it.
        QCOMPARE(ui->texts(), QStringList{"Hata:" + reason});
        QCOMPARE(users("zayif.sifre"), 0);
        QVERIFY(!list.users().updatesPending());
        QCOMPARE(list.users().recordCount(), rowsBefore);
    }

    // The first and the last word are joined by a dot. Capitals become plain small letters, so
    // "ÖZTÜRK" gives "ozturk", while small letters stay as typed, so "Gül Aydın" gives
    // "gül.aydın". A single word counts as the last one and leaves the part before the dot empty,
    // as in ".sahin".
    void loginFromName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("login");
        QTest::newRow("three words") << "AHMET CAN ÖZTÜRK" << "ahmet.ozturk";
        QTest::newRow("two words, small letters kept") << "Gül Aydın" << "gül.aydın";
        QTest::newRow("one word") << "ŞAHİN" << ".sahin";
        QTest::newRow("dotted capital, dotless small") << "İLKER ılgaz" << "ilker.ılgaz";
    }
    void loginFromName()
    {
        QFETCH(QString, name);
        QFETCH(QString, login);
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        QString shown;
        ui->onDialog("FormHakGiris", [&](QDialog *d) {
            auto *n = edit(d, "edtUserName");
            typeInto(n, name);
            leave(n);
            shown = edit(d, "edtLogin")->text();
            // Cancelling keeps the database unchanged, so the data rows do not influence each
            // other.
            click(d, "btnIptal");
            return d->result();
        });
        list.newUser();
        QCOMPARE(shown, login);
    }

    // A login that another user has is refused and the report rights stay with the old one.
    void takenLoginRefused()
    {
        admin.exec("INSERT INTO RAPPER VALUES ('KOPYA_mehmet.demir', 3, 1) ON CONFLICT DO NOTHING");
        // Compared without regard to case, because the login typed below differs from the stored
        // one only in its capitals. The count is remembered and not assumed to be zero.
        const int takenRights = count("SELECT count(*) FROM RAPPER WHERE lower(LOGIN_NAME) = lower(:L)", "ayse.kaya");
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        QVERIFY(list.users().locate("LOGIN_NAME", "mehmet.demir"));
        QString kept;
        ui->onDialog("FormHakGiris", [&](QDialog *d) {
            auto *login = edit(d, "edtLogin");
            enter(login);
            typeInto(login, "Ayse.Kaya");
            leave(login);
            // Read after the editor was left: the refusal puts the provisional login back in place
            // of the typed one.
            kept = login->text();
            click(d, "btnIptal");
            return d->result();
        });
        list.copyUser();
        QCOMPARE(ui->texts(), QStringList{"Aynı kullanıcı mevcut!"});
        QCOMPARE(kept, QString("KOPYA_mehmet.demir"));
        // This row belongs to the provisional login. If the refused name had been accepted even
        // for a moment, it would have moved to the other user and changed both counts.
        QCOMPARE(rapper("KOPYA_mehmet.demir"), 1);
        QCOMPARE(count("SELECT count(*) FROM RAPPER WHERE lower(LOGIN_NAME) = lower(:L)", "ayse.kaya"), takenRights);
        QCOMPARE(users("KOPYA_mehmet.demir"), 0);
        // Rights under this provisional login would be counted as part of the next copy of the
        // same user.
        admin.exec("DELETE FROM RAPPER WHERE LOGIN_NAME = 'KOPYA_mehmet.demir'");
    }

    // The modules tab lays the rights out in four columns, in this order.
    void modulesTabLayout()
    {
        // Captions from top to bottom in each column: 13, 13, 11 and 12, which is 49 in all and
        // matches the entries of rightSpecs. A new right has to be added in both places.
        const QList<QStringList> columns{
            {"Araç Ruhsat", "Alış (YP)", "Satış (YP)", "Alınan Sip.(YP)", "Verilen Sip.(YP)", "Alış Ft.(ARAÇ)",
             "Satış Ft.(ARAÇ)", "Yedek Parça", "Cari Hesap", "İade Talep", "Personel", "İşçilik", "Ekspertiz"},
            {"İş Emri", "Teknik Kamp.", "Servis/Filo Kamp", "Servis Kamp. Tipi", "Servis Kamp.Grubu", "Servis Paket",
             "PDI", "Servis Stok", "Cihaz-Aparat", "TDT", "TDT Tipleri", "Garanti Claim", "Claim Tipi"},
            {"Bağlantı", "Anket", "Parametre", "İşçilik Fiyat", "Stok Fiyat", "Döviz Kuru", "Senkronizasyon",
             "Alınan Sip.(ARAÇ)", "Verilen Sip.(ARAÇ)", "Araç Opsiyonlama", "Satış Teklif"},
            {"Araç Kartı", "Model Kartı", "ÜKR", "Servis Rap.", "Satış Rap.", "Muhasebe", "Bayi Araç Ft.",
             "Risk Teminat", "Cari Ekstre", "Müşteri Havuzu", "Bayi Mesajları", "Eğitim Modülü"}};
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        QVERIFY(list.users().locate("LOGIN_NAME", "ayse.kaya"));
        // Four empty lists from the start, so a column that is missing in the form fails the
        // comparison instead of being read out of range.
        QList<QStringList> found(4);
        QStringList unbound;
        ui->onDialog("FormHakGiris", [&](QDialog *d) {
            auto *tab = child(d, "tsModuller");
            auto *grid = qobject_cast<QGridLayout *>(tab->layout());
            // Both maps are sorted by key, so walking them gives the columns from left to right
            // and the rows from top to bottom, in whatever order the labels were created. Only the
            // order of the column numbers counts, since editors take up columns between the
            // labels.
            QMap<int, QMap<int, QString>> at;   // layout column -> row -> caption
            for (QLabel *l : tab->findChildren<QLabel *>()) {
                int row, col, rs, cs;
                grid->getItemPosition(grid->indexOf(l), &row, &col, &rs, &cs);
                // A label counts as bound only if it has a buddy and that buddy lies in the same
                // grid.
                if (!l->buddy() || grid->indexOf(l->buddy()) < 0)
                    unbound << l->text();
                at[col][row] = l->text();
            }
            int i = 0;
            // The limit keeps the write inside the four prepared lists.
            for (const auto &c : at)
                if (i < 4)
                    found[i++] = c.values();
            SaveScreenshot(d, "rights_entry_modules.png");
            click(d, "btnIptal");
            return d->result();
        });
        list.editUser();
        QCOMPARE(unbound, QStringList());
        for (int c = 0; c < 4; ++c)
            QCOMPARE(found[c], columns[c]);
    }

    // Every right of the user record: chosen by its caption in the rights entry, saved,
    // read back as the login reads it, and shown again by a fresh list.
    void rightLettersRoundTrip_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("letterCaption");
        // One data row for each letter of each right, tagged by field and letter, so a failure
        // names the exact pair and can be run alone.
        for (const RightSpec &s : rightSpecs())
            for (const auto &l : s.letters)
                QTest::newRow(qPrintable(QString::fromLatin1(s.field) + '=' + l.first))
                    << QString::fromLatin1(s.field) << s.caption << l.first << l.second;
    }
    void rightLettersRoundTrip()
    {
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(QString, letter);
        QFETCH(QString, letterCaption);
        // The claim approval level and limits are not edited here and must survive a save.
        admin.exec("UPDATE RIGHTS SET DIGER21 = 'M', CL_LIMIT_OO = 1500, CL_LIMIT_SO = 9000 "
                   "WHERE LOGIN_NAME = 'mehmet.demir'");
        ScriptedUiScope ui;
        {
            // This list lives only in the inner block. It is gone before the result is checked, so
            // nothing it kept in memory can stand in for the stored value.
            TFormKullaniciHak list;
            QVERIFY(list.users().locate("LOGIN_NAME", "mehmet.demir"));
            // Stays false if the dialog never opened, if no box has the caption, or if the box
            // lacks the item.
            bool chosen = false;
            ui->onDialog("FormHakGiris", [&](QDialog *d) {
                chosen = chooseText(comboOf(d, caption), letterCaption);
                click(d, "btnSakla");
                return d->result();
            });
            list.editUser();
            QVERIFY2(chosen, "no such item in the rights entry");
            QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        }
        const t_user stored = storedUser("mehmet.demir");
        QCOMPARE(userField(stored, field), letter);
        // These three were set just before the save, so a form that wrote defaults for fields it
        // does not show would be caught here.
        QCOMPARE(stored.diger21, QString("M"));
        QCOMPARE(stored.cl_limit_oo, 1500.0);
        QCOMPARE(stored.cl_limit_so, 9000.0);

        // A new list has to read the record from the database, which makes the text shown below
        // the answer of a full round trip.
        TFormKullaniciHak again;
        QVERIFY(again.users().locate("LOGIN_NAME", "mehmet.demir"));
        QString shown;
        ui->onDialog("FormHakGiris", [&](QDialog *d) {
            // Without a box for this caption the text stays empty and the comparison after the
            // dialog fails, so no check is needed here.
            if (QComboBox *c = comboOf(d, caption))
                shown = c->currentText();
            click(d, "btnIptal");
            return d->result();
        });
        again.editUser();
        QCOMPARE(shown, letterCaption);
    }

    // The report-right buttons of both tabs, the grid's check boxes and the clean-up on close.
    void reportRightButtons_data()
    {
        // The prefix builds the button names, so "Rb" gives btnRbGetir, chkRbTumu and btnRbKaldir.
        // The query packs two counts into one number, granted rows times 100 plus all rows: five
        // rows with one granted give 105. This reads clearly as long as there are fewer than 100
        // rows.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<QString>("table");
        QTest::newRow("built-in reports") << 0 << "Rapor" << "GridRapor"
                                          << "SELECT count(*) FILTER (WHERE YETKI = 1) * 100 + count(*) FROM RAPPER "
                                             "WHERE LOGIN_NAME = :L";
        QTest::newRow("user-defined reports") << 1 << "Rb" << "GridRb"
                                              << "SELECT count(*) FILTER (WHERE rb_yetki = 1) * 100 + count(*) "
                                                 "FROM rb_rights WHERE rb_login = :L";
    }
    void reportRightButtons()
    {
        QFETCH(int, tab);
        QFETCH(QString, prefix);
        QFETCH(QString, gridName);
        QFETCH(QString, table);
        // Taken from the database so that the expected numbers follow the catalogue. The
        // user-defined tab lists two sources together, which is why both counts are added.
        const int catalogue = tab == 0 ? value("SELECT count(*) FROM RAPORLAR").toInt()
                                       : value("SELECT (SELECT count(*) FROM rb_item) + "
                                               "(SELECT count(*) FROM SQLRAPOR)").toInt();
        // With a single report "one granted" and "all granted" would both give 101, and the steps
        // below could not be told apart.
        QVERIFY(catalogue >= 2);
        // another user's ungranted row goes on closing too
        admin.exec("INSERT INTO RAPPER VALUES ('zeynep.arslan', 2, 0) ON CONFLICT DO NOTHING");
        admin.exec("INSERT INTO rb_rights VALUES ('zeynep.arslan', 2, 0) ON CONFLICT DO NOTHING");
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        QVERIFY(list.users().locate("LOGIN_NAME", "burak.celik"));
        QList<int> steps;
        QStringList names;
        ui->onDialog("FormHakGiris", [&](QDialog *d) {
            auto *grid = d->findChild<QTableView *>(gridName);
            // Asks the database and not the form, so each step shows what the button has already
            // written, without a save.
            const auto state = [&] { return count(table, "burak.celik"); };
            // Fetching adds one ungranted row for each report in the catalogue, so both numbers
            // equal its size.
            click(d, qPrintable("btn" + prefix + "Getir"));
            steps << state() << grid->model()->rowCount();
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                names << grid->model()->index(r, 0).data().toString();
            auto *all = child<QCheckBox>(d, qPrintable("chk" + prefix + "Tumu"));
            QTest::mouseClick(all, Qt::LeftButton);
            // Ticking the box for all grants each row and unticking it takes the grants back but
            // keeps the rows: with five reports 505, then 5.
            steps << state();
            QTest::mouseClick(all, Qt::LeftButton);
            steps << state();
            // ticking one row in the grid grants that report at once
            QAbstractItemModel *m = grid->model();
            steps << (m->flags(checkCell(grid, 0)) & Qt::ItemIsUserCheckable ? 1 : 0);
            m->setData(checkCell(grid, 0), Qt::Checked, Qt::CheckStateRole);
            steps << state() << m->data(checkCell(grid, 0), Qt::CheckStateRole).toInt();
            // Removing drops only the ungranted rows, so the one ticked above stays: 101 in the
            // table and one row in the grid.
            click(d, qPrintable("btn" + prefix + "Kaldir"));
            steps << state() << grid->model()->rowCount();
            // another user's ungranted rows go when the form closes
            admin.exec("INSERT INTO RAPPER VALUES ('zeynep.arslan', 3, 0) ON CONFLICT DO NOTHING");
            admin.exec("INSERT INTO rb_rights VALUES ('zeynep.arslan', 3, 0) ON CONFLICT DO NOTHING");
            // The grants were written at once, so closing without a save does not take them back.
            click(d, "btnIptal");
            return d->result();
        });
        list.editUser();
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        // With five reports the steps read 5, 5, 505, 5, 1, 105, Qt::Checked, 101, 1, in the order
        // in which the handler appended them.
        const QList<int> expected{catalogue, catalogue, 101 * catalogue, catalogue, 1, 100 + catalogue, Qt::Checked,
                                  101, 1};
        QCOMPARE(steps, expected);
        // An empty entry would be a report whose name could not be found.
        QVERIFY2(!names.contains(QString()), qPrintable(names.join('|')));
        if (tab == 1)
            QVERIFY(names.contains("Açık İş Emirleri"));
        // IS DISTINCT FROM also counts rows where the flag is NULL, which a plain comparison would
        // skip. The count covers all users, so it includes the rows added while the form was open.
        QCOMPARE(value("SELECT count(*) FROM RAPPER WHERE YETKI IS DISTINCT FROM 1").toInt() +
                     value("SELECT count(*) FROM rb_rights WHERE rb_yetki IS DISTINCT FROM 1").toInt(),
                 0);
        // The granted row outlives the form and would change the counts of another run for this
        // user.
        admin.exec("DELETE FROM RAPPER WHERE LOGIN_NAME = 'burak.celik'");
        admin.exec("DELETE FROM rb_rights WHERE rb_login = 'burak.celik'");
    }

    // The header items: personnel pick and card, the e-mail of a new password, the unblock.
    void headerActions()
    {
        // Records each call as mode and id, to be compared as a whole after the form has closed.
        QList<QPair<int, int>> calls;
        // The hook below is global and refers to local variables, so it has to be removed before
        // they are gone. The guard does that even when a failed check leaves the slot early.
        const auto unhook = qScopeGuard([] { g_pickHqPersonnel = {}; });
        TSorgu picked;
        // This becomes the personnel code, Ad the user name and sec1 the organisation, which the
        // form then shows as "3", "Gül Aydın" and "Otobüs".
        picked.SorguInt = 3;
        picked.Ad = "Gül Aydın";
        picked.sec1 = 2;
        g_pickHqPersonnel = [&](int mode, int id) {
            calls << qMakePair(mode, id);
            TSorgu none;
            none.SorguInt = -1;
            // Mode 1 asks for a person and gets one. The other call opens the card of a known
            // person and returns -1, so that no new choice is taken from it.
            return mode == 1 ? picked : none;
        };
        // Without an address the second click on the mail button has to take the branch that opens
        // the card.
        admin.exec("UPDATE PERSONEL SET PERS_EMAIL = NULL WHERE PERS_ID = 3");
        // No person, no duty to change the password and a date far back: each of these has to
        // differ afterwards, so the checks cannot pass on old values.
        admin.exec("UPDATE RIGHTS SET PERSONEL_KOD = NULL, PW_MUST_CHANGE = 0, "
                   "PW_CH_DATE = clock_timestamp() - interval '60 days' WHERE LOGIN_NAME = 'zeynep.arslan'");
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        QVERIFY(list.users().locate("LOGIN_NAME", "zeynep.arslan"));
        QStringList seen;
        ui->onDialog("FormHakGiris", [&](QDialog *d) {
            // Clicked before a person is chosen, so it can only give the first of the two
            // messages.
            click(d, "btnMail");
            click(d, "btnPersonelSec");
            seen << edit(d, "edtUserName")->text() << edit(d, "edtPersonelKod")->text()
                 << child<QComboBox>(d, "cmbOrgTip")->currentText();
            click(d, "btnMail");   // the person has no address: his card opens
            click(d, "btnBlokaj");
            click(d, "btnSakla");
            return d->result();
        });
        list.editUser();
        QCOMPARE(ui->texts(), (QStringList{"Personel kodu seçilmemiş!", "Personel e-mail bilgisi tanımlanmamış!"}));
        QCOMPARE(seen, (QStringList{"Gül Aydın", "3", "Otobüs"}));
        // The pick comes first and without an id; the card follows with the id that the pick
        // returned.
        QCOMPARE(calls, (QList<QPair<int, int>>{{1, 0}, {0, 3}}));
        // The values in order: name, code and organisation of the chosen person, then 1 for the
        // duty to change the password and 1 for a change date of today.
        QCOMPARE(value("SELECT concat_ws(',', USER_NAME, PERSONEL_KOD, ORG_TIP, PW_MUST_CHANGE, "
                       "(PW_CH_DATE = current_date)::int) FROM RIGHTS WHERE LOGIN_NAME = 'zeynep.arslan'")
                     .toString(),
                 QString("Gül Aydın,3,2,1,1"));

        // With an address the server draws a new password and queues the mail.
        admin.exec("UPDATE PERSONEL SET PERS_EMAIL = 'gul.aydin@norva.example' WHERE PERS_ID = 3");
        // Drops the two earlier messages so that the next comparison sees only those of the second
        // dialog.
        ui->clear();
        QVERIFY(list.users().locate("LOGIN_NAME", "zeynep.arslan"));
        ui->onDialog("FormHakGiris", [&](QDialog *d) {
            click(d, "btnMail");
            // The mail is queued by its own button, so cancelling the form must not undo it.
            click(d, "btnIptal");
            return d->result();
        });
        list.editUser();
        QCOMPARE(ui->texts(), QStringList{"Şifreniz gönderildi."});
        QCOMPARE(count("SELECT count(*) FROM MAILQUEUE WHERE MQ_LOGIN = :L AND MQ_TO = 'gul.aydin@norva.example'",
                       "zeynep.arslan"),
                 1);
    }

    // A few first letters are enough and their case does not matter: "ZEY" finds "zeynep.arslan".
    void searchLocatesLogin_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("login");
        QTest::newRow("lower") << "me" << "mehmet.demir";
        QTest::newRow("upper") << "ZEY" << "zeynep.arslan";
        QTest::newRow("mixed") << "Bu" << "burak.celik";
    }
    void searchLocatesLogin()
    {
        QFETCH(QString, typed);
        QFETCH(QString, login);
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        // Gives each row the same starting point, so it is the search that has to move the list.
        list.users().first();
        QTest::keyClicks(edit(&list, "edtAra"), typed);
        QCOMPARE(list.users().value("LOGIN_NAME").toString(), login);
        // The grid's selection has to follow the record, since the buttons act on the record while
        // the user sees the selection.
        QCOMPARE(list.grid()->currentSourceRow(), list.users().recNo());
    }

    // The list shows its columns with their captions, the organisation as text and the
    // person's name for the personnel code.
    void listColumns()
    {
        // Prepared before the list is made, because the list reads its rows on opening. The code
        // '1' has to come out as a person's name and the flag as a check box.
        admin.exec("UPDATE RIGHTS SET PERSONEL_KOD = '1', AKTIF = 1 WHERE LOGIN_NAME = 'ayse.kaya'");
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        GridView *g = list.grid();
        QStringList captions;
        for (const QString &f : g->visibleFields())
            captions << g->column(f)->caption;
        QCOMPARE(captions, (QStringList{"Kullanıcı Adı", "Login", "Org.", "Yetki", "Aktif", "Personel Adı",
                                        "Zidar Değiş Trh"}));
        QVERIFY(list.users().locate("LOGIN_NAME", "ayse.kaya"));
        // The grid may sort its rows, so a record number is no view row. The loop below finds the
        // view row whose source row is this one.
        const int row = list.users().recNo();
        QAbstractItemModel *m = g->gridModel();
        QModelIndex at;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data(GridModel::SourceRowRole).toInt() == row)
                at = m->index(r, 0);
        // Stops here if the record has no row in the grid; the cells read next need a valid
        // position.
        QVERIFY(at.isValid());
        auto cell = [&](const QString &f, int role = Qt::DisplayRole) {
            return m->index(at.row(), g->columnIndex(f)).data(role);
        };
        QCOMPARE(cell("ORG_TIP").toString(), QString("OM+OB"));
        QCOMPARE(cell("PERS_AD").toString(), QString("Elif Şahin"));
        QCOMPARE(cell("AKTIF", Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The flag is shown by its check box alone, without text beside it.
        QCOMPARE(cell("AKTIF").toString(), QString());
        SaveScreenshot(&list, "users_list_start.png");
    }

    // A user who may only read (write right not "Y") sees the users and rights and changes
    // nothing: every editing item is off, and closing the rights entry clears nothing.
    void readOnlyUserChangesNothing_data()
    {
        // The last row shows that the administrator type does not replace the write right: with
        // "O" he is read-only too.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("right");
        QTest::newRow("supervisor, read") << "S" << "O";
        QTest::newRow("supervisor, none") << "S" << "H";
        QTest::newRow("administrator, read") << "A" << "O";
    }
    void readOnlyUserChangesNothing()
    {
        QFETCH(QString, type);
        QFETCH(QString, right);
        // Set before the list is constructed, because its buttons are checked right after that.
        CurrentUser.u_type = type;
        CurrentUser.parametre = right;
        // Closing the entry normally removes ungranted rows, so report 1 with a 0 is the one that
        // would vanish if a read-only user set off the clean-up.
        admin.exec("INSERT INTO RAPPER VALUES ('mehmet.demir', 1, 0), ('mehmet.demir', 2, 1) ON CONFLICT DO NOTHING");
        // Taken after the fixtures, so that the comparison at the end sees only what the forms
        // did.
        const QString before = snapshot();
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        for (const char *b : {"btnYeni", "btnKopyala", "btnSil", "btnSifirla", "btnPolicy"})
            QVERIFY2(!child(&list, b)->isEnabled(), b);
        // Opening the entry stays possible, since it is the way to look at the rights.
        QVERIFY(child(&list, "btnDegistir")->isEnabled());
        QVERIFY(list.users().locate("LOGIN_NAME", "mehmet.demir"));
        // the routines behind the buttons refuse as well: no dialog, no question
        list.newUser();
        list.copyUser();
        list.deleteUser();
        list.resetPassword();
        // Nothing is scripted so far, so any dialog or question opened by the four calls would be
        // counted here.
        QCOMPARE(ui->unexpected(), 0);
        // Collects the names of all editable widgets, so a failure lists them together instead of
        // stopping at the first.
        QStringList editable;
        ui->onDialog("FormHakGiris", [&](QDialog *d) {
            for (QComboBox *c : d->findChildren<QComboBox *>())
                if (c->isEnabled())
                    editable << c->objectName();
            // An editor may be enabled but read-only, which still allows selecting and copying the
            // text.
            for (QLineEdit *e : d->findChildren<QLineEdit *>())
                if (e->isEnabled() && !e->isReadOnly())
                    editable << e->objectName();
            // Closing and opening the person's card are allowed. Buttons without a name are left
            // out, since Qt makes some inside its own widgets, and hidden ones cannot be reached
            // by the user.
            for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
                if (b->isEnabled() && b->isVisibleTo(d) && b->objectName() != QLatin1String("btnIptal") &&
                    b->objectName() != QLatin1String("btnPersonel") && !b->objectName().isEmpty())
                    editable << b->objectName();
            if (child(d, "rgYetkiTuru")->isEnabled())
                editable << "rgYetkiTuru";
            // An empty grid has no cell whose flags could be asked, so it is passed over.
            for (QTableView *g : d->findChildren<QTableView *>())
                if (g->model()->rowCount() && g->model()->flags(checkCell(g, 0)) & Qt::ItemIsUserCheckable)
                    editable << g->objectName();
            SaveScreenshot(d, "rights_entry_readonly.png");
            // Called directly because the button is disabled; the routine itself has to refuse as
            // well.
            static_cast<TFormHakGiris *>(d)->onSakla();
            click(d, "btnIptal");
            return d->result();
        });
        list.editUser();
        QVERIFY2(editable.isEmpty(), qPrintable(editable.join(',')));
        QCOMPARE(snapshot(), before);
        QCOMPARE(ui->unexpected(), 0);
        admin.exec("DELETE FROM RAPPER WHERE LOGIN_NAME = 'mehmet.demir'");
    }

    void administratorKeptSafe()
    {
        ScriptedUiScope ui;
        {
            TFormKullaniciHak list;
            QVERIFY(list.users().locate("LOGIN_NAME", "admin"));
            // No answer is queued: the refusal has to come before any question is asked.
            list.deleteUser();
            QVERIFY(ui->shown("Admin Silinemez!"));
            QCOMPARE(users("admin"), 1);
            // an administrator's row opens with its type fixed
            bool typeEnabled = true;
            // The variable starts as true, so a dialog that never opened fails the check after it.
            ui->onDialog("FormHakGiris", [&](QDialog *d) {
                typeEnabled = child(d, "rgYetkiTuru")->isEnabled();
                click(d, "btnIptal");
                return d->result();
            });
            list.editUser();
            QVERIFY(!typeEnabled);
        }
        // A supervisor neither opens nor copies an administrator's row, and has no policy.
        CurrentUser.u_type = "S";
        const QString before = snapshot();
        // Created after the type was changed. The write right is still "Y", so what is refused
        // from here on is refused because of the type alone.
        TFormKullaniciHak sup;
        QVERIFY(!child(&sup, "btnPolicy")->isEnabled());
        QVERIFY(sup.users().locate("LOGIN_NAME", "admin"));
        click(&sup, "btnDegistir");   // no dialog scripted: opening one would fail the test
        click(&sup, "btnKopyala");
        QCOMPARE(ui->unexpected(), 0);
        QCOMPARE(snapshot(), before);
        // A refused copy must not leave a half-made row waiting in the list.
        QVERIFY(!sup.users().updatesPending());
    }

    void entryNeedsAdministratorOrSupervisor_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("opens");
        QTest::newRow("plain user") << "K" << false;
        QTest::newRow("no type") << "" << false;
        QTest::newRow("supervisor") << "S" << true;
        QTest::newRow("administrator") << "A" << true;
    }
    void entryNeedsAdministratorOrSupervisor()
    {
        QFETCH(QString, type);
        QFETCH(bool, opens);
        CurrentUser.u_type = type;
        ScriptedUiScope ui;
        // The handler is registered only where the list may open; in the other rows an opened list
        // would count as unexpected.
        if (opens)
            ui->onDialog("FormKullaniciHak", [](QDialog *d) {
                click(d, "btnKapat");
                return d->result();
            });
        // Closing the list and being refused give the same result, so the message checked next is
        // what tells the two apart.
        QCOMPARE(ShowUsersAndRights(), int(QDialog::Rejected));
        QCOMPARE(ui->shown("Yetkiniz yok!"), !opens);
        QVERIFY(ui->drained());
    }
    // Enter in the search box finds the user and opens nothing; a new user's right boxes
    // start on their "none" choice, none of them blank.
    void searchEnterAndNewUserRightBoxes()
    {
        ScriptedUiScope ui;
        TFormKullaniciHak list;
        list.show();
        // Here the window has to be active, because real focus and the handling of Enter are
        // tested, not single events sent to an editor.
        QApplication::setActiveWindow(&list);
        auto *search = list.findChild<QLineEdit *>(QStringLiteral("edtAra"));
        search->setFocus();
        QTest::keyClicks(search, "bur");
        // In a dialog Enter can also press a default button, which would open an entry. The search
        // has to keep the key to itself.
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(list.users().value(QStringLiteral("LOGIN_NAME")).toString(), QStringLiteral("burak.celik"));
        QVERIFY(ui->drained());
        QCOMPARE(ui->unexpected(), 0);

        QStringList blank;
        ui->onDialog("FormHakGiris", [&](QDialog *d) {
            // Walks the program's own table of rights instead of the list in this test, so a right
            // added to the form is checked without a change here.
            for (const RightDefinition &r : RightDefinitions()) {
                auto *c = d->findChild<QComboBox *>(QStringLiteral("cmb") + r.column);
                // Not each definition needs a box of this name; one without it has no choice to
                // check.
                if (!c) continue;
                // Index -1 means that no item is chosen. Otherwise the text has to be one of the
                // two "none" captions, and a wrong one is kept with its column, as in "ALIS=Oku".
                if (c->currentIndex() < 0 || (c->currentText() != QStringLiteral("Hiçbiri") && c->currentText() != QStringLiteral("Hayır")))
                    blank << r.column + QStringLiteral("=") + c->currentText();
            }
            // Leaves without saving, so no nameless user is created.
            return int(QDialog::Rejected);
        });
        click(&list, "btnYeni");
        // Claim type offers no "none" choice: it stays as the table leaves it.
        blank.removeIf([](const QString &s) { return s.startsWith(QStringLiteral("CLAIM_GRP=")); });
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QLatin1Char('|'))));
    }
};

// The class is declared in a source file with Q_OBJECT, so its generated code has to be included
// here for the test to link.
VELMORA_TEST_MAIN(TstUsers)
#include "tst_users.moc"
