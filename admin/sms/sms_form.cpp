/*
 * Lets the user write a short text message, gather phone numbers and send both to an SMS gateway
 * over HTTP, with a credit query and a web report page beside it. Each of these actions reads the
 * account from FIRKIM afresh, so a saved change counts from the next click. Sending and the credit
 * query build a request string and share one posting path, where m_reply marks the request in
 * flight; whichever of the reply and the timeout comes first clears it. Recipients sit in a table
 * filled from a contact, from Excel or by hand. For a contact, the contact row must be set before
 * its numbers are added.
 */
#include "admin/sms/sms_form.h"

#include "admin/admin_services.h"
#include "admin/sms/sms_gateway.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/excel/excel_reader.h"
#include "core/forms/form_building.h"
#include "core/forms/web_window.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/text/scrambler.h"
#include "core/ui/clock.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

// The account as FIRKIM keeps it (the password unscrambled).
struct SmsAccountRow {
    Sms::Account account;
    QString originators[3];
    // Counts from 1, and 0 stands for no default; both users of the value act on it only when it
    // is above 0.
    int defaultOriginator = 0;
};

namespace {

// The escaped values land inside double-quoted HTML attributes of the report page, so the page
// stays well formed only as far as XmlEscape covers markup and quotes.
QString htmlEscape(const QString &s) { return Sms::XmlEscape(s); }

// The third argument is two blanks, and givenDate looks at exactly the first two characters of the
// box's text to tell a missing date.
QDateEdit *optionalDate(QWidget *parent, const char *name) { return OptionalDateBox(parent, name, QStringLiteral("  ")); }

// A date field counts as given when the first two characters of its text are not blank.
QDate givenDate(const QDateEdit *d)
{
    // Either sign is enough: the no-date value, or a blank start of the text, as in "  .05.2024".
    // The result is then an invalid QDate, which is how SendRequest receives a date that was not
    // given.
    if (d->date() == kNoDate || d->text().left(2).trimmed().isEmpty()) return {};
    return d->date();
}

// readAccount fetches these columns by position, 0 to 6, so a column added or moved here has to be
// matched there.
const char *const kFirkimAccount =
    "SELECT SMSKULADI, SMSSIFRE, SMS_BAYI, SMS_ORIG1, SMS_ORIG2, SMS_ORIG3, SMS_DEF_ORIG FROM FIRKIM LIMIT 1";

} // namespace

TFormSmsCek::TFormSmsCek(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSmsCek"));
    setWindowTitle(QStringLiteral("Kısa Mesaj Yollama"));
    // close() also deletes the dialog, so a pointer kept across its run may be stale afterwards;
    // ShowSmsForContact holds a QPointer for that reason.
    setAttribute(Qt::WA_DeleteOnClose);

    // The fields are declared in code and no query is set, so rows arrive through addRecipient or
    // by typing in the grid, and nothing here saves them.
    TableTel = new Dataset(this);
    TableTel->setObjectName(QStringLiteral("TableTel"));
    TableTel->addField(QStringLiteral("ADI"), QMetaType::QString).setDisplayLabel(QStringLiteral("Adı")).setMaxLength(50).setDisplayWidth(28);
    TableTel->addField(QStringLiteral("TELEFONU"), QMetaType::QString).setDisplayLabel(QStringLiteral("Telefonu")).setDisplayWidth(16);
    TableTel->open();
    // A number stands in the list once.
    TableTel->beforePost = [](Dataset &d) {
        // This check also covers numbers typed straight into the grid, which never pass through
        // addRecipient. A row without a number is let through.
        const QString n = d.field(QStringLiteral("TELEFONU")).asString().trimmed();
        if (n.isEmpty()) return;
        // The row being posted is skipped by its position, otherwise correcting just the name of
        // an existing row would collide with its own number. Both sides are trimmed, so "555 " and
        // "555" count as the same number.
        for (int r = 0; r < d.recordCount(); ++r)
            if (r != d.recNo() && d.rowValue(r, QStringLiteral("TELEFONU")).toString().trimmed() == n)
                throw DbError(QStringLiteral("Bu numara listede zaten var: ") + n);
    };
    TableTel->afterPost = [this](Dataset &) { showCount(); };
    TableKisi = new Dataset(this);
    TableKisi->setObjectName(QStringLiteral("TableKisi"));
    TableKisi->addField(QStringLiteral("ADI"), QMetaType::QString);
    // Makes TEL1 to TEL4; setContact and addContactNumbers build the same names from their loop
    // counters.
    for (int i = 1; i <= 4; ++i) TableKisi->addField(QStringLiteral("TEL%1").arg(i), QMetaType::QString);
    TableKisi->open();
    DSTel = new DatasetModel(TableTel, this);
    DSTel->setEditable(true);

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Mesaj"), this));
    head->addStretch();
    lblKarakter = new QLabel(QStringLiteral("0"), this);
    lblKarakter->setObjectName(QStringLiteral("lblKarakter"));
    head->addWidget(lblKarakter);
    head->addWidget(new QLabel(QStringLiteral("/ 160"), this));
    left->addLayout(head);
    mmMesaj = new QPlainTextEdit(this);
    mmMesaj->setObjectName(QStringLiteral("mmMesaj"));
    mmMesaj->setFixedHeight(110);
    left->addWidget(mmMesaj);
    auto *when = new QFormLayout;
    dtBas = optionalDate(this, "dtBas");
    dtBit = optionalDate(this, "dtBit");
    when->addRow(QStringLiteral("Başlangıç Tarihi"), dtBas);
    when->addRow(QStringLiteral("Bitiş Tarihi"), dtBit);
    cbOriginator = new QComboBox(this);
    cbOriginator->setObjectName(QStringLiteral("cbOriginator"));
    when->addRow(QStringLiteral("Originator"), cbOriginator);
    left->addLayout(when);
    left->addStretch();
    top->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    cxGridTel = new GridView(this, QStringLiteral("cxGridTel"));
    cxGridTel->setModel(DSTel);
    DSTel->bindView(cxGridTel->treeView());
    cxGridTel->setEditable(true);
    right->addWidget(cxGridTel, 1);
    lblAdet = new QLabel(this);
    lblAdet->setObjectName(QStringLiteral("lblAdet"));
    right->addWidget(lblAdet);
    auto *listBar = new QHBoxLayout;
    btnTelefonEkle = NamedButton(this, "btnTelefonEkle", QStringLiteral("Telefon Ekle"));
    btnSil = ActionButton(this, "btnSil", QStringLiteral("Seçileni Sil"), [this] { btnSilClick(); });
    btnTumunuSil =
        ActionButton(this, "btnTumunuSil", QStringLiteral("Tümünü sil"), [this] { btnTumunuSilClick(); });
    btnExcel = ActionButton(this, "btnExcel", QStringLiteral("Excelden Aktar"), [this] { btnExcelClick(); });
    for (QPushButton *b : {btnTelefonEkle, btnSil, btnTumunuSil, btnExcel}) listBar->addWidget(b);
    right->addLayout(listBar);
    top->addLayout(right, 1);
    root->addLayout(top, 1);

    // The account panel, hidden whenever the form is shown.
    PanelKullanici = new QGroupBox(QStringLiteral("Kullanıcı Bilgileri"), this);
    PanelKullanici->setObjectName(QStringLiteral("PanelKullanici"));
    auto *pf = new QFormLayout(PanelKullanici);
    const auto line = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(PanelKullanici);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    edKulAdi = line("edKulAdi", 65);
    edSifre = line("edSifre", 65);
    edSifre2 = line("edSifre2", 65);
    edSifre->setEchoMode(QLineEdit::Password);
    edSifre2->setEchoMode(QLineEdit::Password);
    edBayiKodu = line("edBayiKodu", 15);
    pf->addRow(QStringLiteral("Kul.Adı"), edKulAdi);
    pf->addRow(QStringLiteral("Şifre"), edSifre);
    pf->addRow(QStringLiteral("Şifre Tekrar"), edSifre2);
    pf->addRow(QStringLiteral("Bayi Kodu"), edBayiKodu);
    const QString origCaptions[3] = {QStringLiteral("Origntor 1"), QStringLiteral("Origntor 2"), QStringLiteral("Origntor 3")};
    for (int i = 0; i < 3; ++i) {
        // The temporary byte array lives until the end of this full statement, so the pointer from
        // constData stays valid while the helper copies the name. Storing the pointer first and
        // calling later would leave it dangling.
        edOrig[i] = line(QStringLiteral("edOrig%1").arg(i + 1).toLatin1().constData(), 15);
        pf->addRow(origCaptions[i], edOrig[i]);
    }
    auto *rg = new QGroupBox(QStringLiteral("Varsayılan Orginator"), PanelKullanici);
    rg->setObjectName(QStringLiteral("rgDefOrig"));
    auto *rgl = new QHBoxLayout(rg);
    rgDefOrig = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(QString::number(i + 1), rg);
        r->setObjectName(QStringLiteral("rbOrig%1").arg(i + 1));
        // Button ids run from 0 to 2 while SMS_DEF_ORIG counts from 1, so loading subtracts one
        // and saving adds one.
        rgDefOrig->addButton(r, i);
        rgl->addWidget(r);
    }
    pf->addRow(rg);
    auto *pb = new QHBoxLayout;
    pb->addStretch();
    btnSakla = AddFormButton(PanelKullanici, pb, "btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnIptal = AddFormButton(PanelKullanici, pb, "btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    pf->addRow(pb);
    PanelKullanici->hide();
    root->addWidget(PanelKullanici);

    auto *bar = new QHBoxLayout;
    btnGonder = ActionButton(this, "btnGonder", QStringLiteral("&SMS GÖNDER"), [this] { btnGonderClick(); });
    btnKontor = ActionButton(this, "btnKontor", QStringLiteral("Kontör Sorgula"), [this] { btnKontorClick(); });
    btnWeb = ActionButton(this, "btnWeb", QStringLiteral("Web Sms/Rapor"), [this] { btnWebClick(); });
    btnKullanici = ActionButton(this, "btnKullanici", QStringLiteral("Kulanıcı Bilgileri"),
                                [this] { btnKullaniciClick(); });
    for (QPushButton *b : {btnGonder, btnKontor, btnWeb, btnKullanici}) bar->addWidget(b);
    bar->addStretch();
    btnKapat = AddFormButton(this, bar, "btnKapat", QStringLiteral("&Kapat"), [this] { close(); });
    root->addLayout(bar);
    // The report page is reached only through an address the installation sets.
    btnWeb->setEnabled(!Sms::reportUrl().isEmpty());

    m_net = new QNetworkAccessManager(this);

    // Connected after the counter label exists, since the handler writes to it on every change.
    connect(mmMesaj, &QPlainTextEdit::textChanged, this, [this] { textChanged(); });

    // This reads the database and may throw, so it runs guarded, and it comes after the combo box
    // it fills has been created.
    RunGuarded([this] { fillOriginators(); });
    showCount();
    resize(860, 520);
}

TFormSmsCek::~TFormSmsCek()
{
    // abort() emits finished at once. Without the disconnect, replyFinished would be called on a
    // form that is already being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void TFormSmsCek::showEvent(QShowEvent *e)
{
    PanelKullanici->hide();
    QDialog::showEvent(e);
}

// --- message text and recipients ---

void TFormSmsCek::setMessageText(const QString &text)
{
    // The text is transliterated before it is cut, so the limit applies to the characters that
    // will really be sent. Setting it fires textChanged, which brings the counter up to date.
    mmMesaj->setPlainText(Sms::Transliterate(text).left(Sms::MaxTextLength));
}

void TFormSmsCek::textChanged()
{
    // Replacing the text below fires this same signal again; the flag makes the nested call return
    // at once, and the outer call then sets the counter.
    if (m_inTextChange) return;
    m_inTextChange = true;
    const QString text = mmMesaj->toPlainText();
    QString plain = Sms::Transliterate(text);
    if (plain.size() > Sms::MaxTextLength) plain.truncate(Sms::MaxTextLength);
    // The text is replaced only when it differs, because setPlainText moves the cursor to the
    // start and drops the undo history, which would disturb ordinary typing.
    if (plain != text) {
        // The letters change in place, so the cursor keeps its position.
        const int pos = std::min(int(mmMesaj->textCursor().position()), int(plain.size()));
        mmMesaj->setPlainText(plain);
        QTextCursor c = mmMesaj->textCursor();
        // The position was capped at the new length. With a limit of 160, a cursor at 165 after a
        // long paste goes to 160, while one at 20 stays at 20.
        c.setPosition(pos);
        mmMesaj->setTextCursor(c);
    }
    lblKarakter->setText(QString::number(plain.size()));
    m_inTextChange = false;
}

void TFormSmsCek::showCount()
{
    lblAdet->setText(QStringLiteral("Tel.No Adet : ") + QString::number(TableTel->recordCount()));
}

// Returns false for a number already listed. Looking it up first lets an import or a contact skip
// repeats quietly, where posting the row would raise the duplicate error from beforePost. The name
// is cut to the 50 characters declared for ADI.
bool TFormSmsCek::addRecipient(const QString &name, const QString &number)
{
    if (TableTel->locate(QStringLiteral("TELEFONU"), number)) return false;
    TableTel->append();
    TableTel->setValue(QStringLiteral("ADI"), name.left(50));
    TableTel->setValue(QStringLiteral("TELEFONU"), number);
    TableTel->post();
    return true;
}

// Each call appends a row and leaves it current, and that is the row addContactNumbers reads. An
// unfinished edit is dropped first. With fewer than four phones, value(i) gives an empty string
// for the rest.
void TFormSmsCek::setContact(const QString &name, const QStringList &phones)
{
    if (TableKisi->isEditing()) TableKisi->cancel();
    TableKisi->append();
    TableKisi->setValue(QStringLiteral("ADI"), name);
    for (int i = 0; i < 4; ++i) TableKisi->setValue(QStringLiteral("TEL%1").arg(i + 1), phones.value(i));
    TableKisi->post();
}

void TFormSmsCek::addContactNumbers()
{
    if (TableKisi->isEmpty()) return;
    QString name = TableKisi->field(QStringLiteral("ADI")).asString();
    // A contact without a name still gets a visible label in the recipient list.
    if (name.isEmpty()) name = QStringLiteral("?????");
    for (int i = 1; i <= 4; ++i) {
        // Phones for which ContactNumber returns nothing are skipped. If TEL1 and TEL3 come out as
        // the same number, the second is refused by addRecipient and the list gains one row.
        const QString n = Sms::ContactNumber(TableKisi->field(QStringLiteral("TEL%1").arg(i)).asString());
        if (!n.isEmpty()) addRecipient(name, n);
    }
    showCount();
}

void TFormSmsCek::btnSilClick()
{
    // An edit in progress is cancelled first, so the deletion works on a stored row. The count is
    // refreshed by hand because the table's hook runs after a post, not after a deletion.
    if (TableTel->isEditing()) TableTel->cancel();
    if (!TableTel->isEmpty()) TableTel->deleteRecord();
    showCount();
}

void TFormSmsCek::btnTumunuSilClick()
{
    if (Ui().ask(MsgKind::Warning, QStringLiteral("Tüm telefonları silmek istiyor musunuz?"), BtnOkCancel) != Answer::Ok)
        return;
    if (TableTel->isEditing()) TableTel->cancel();
    // Closing and reopening is what empties the list: there is no query to fill it again, and the
    // declared fields remain.
    TableTel->close();
    TableTel->open();
    showCount();
}

void TFormSmsCek::btnExcelClick()
{
    const QString file = Ui().openFileName(QStringLiteral("Excel Dosyası"), QString(),
                                           QStringLiteral("Excel (*.xls *.xlsx);;Tüm dosyalar (*)"));
    if (file.isEmpty()) return;
    const QVector<QStringList> rows = ExcelReader::readFirstSheet(file);
    // A row still being typed is kept, unlike in the delete handlers. If its number is a
    // duplicate, the post throws and the import ends before adding anything.
    if (TableTel->isEditing()) TableTel->post();
    for (const QStringList &r : rows) {
        // Column 0 is the name and column 1 the number. A row with one cell gives an empty number
        // through value(1) and is skipped. The number is trimmed but otherwise taken as written,
        // without the ContactNumber step used for contacts.
        const QString number = r.value(1).trimmed();
        if (number.isEmpty()) continue;
        addRecipient(r.value(0).trimmed(), number);
    }
    showCount();
    ShowInfo(QStringLiteral("Aktarım tamamlandı"));
}

// --- account ---

void TFormSmsCek::fillOriginators()
{
    cbOriginator->clear();
    // The blank entry means no originator and stays the sole choice when FIRKIM has no row.
    cbOriginator->addItem(QString());
    SmsAccountRow row;
    if (!readAccount(row)) return;
    int selected = 0;
    for (int i = 0; i < 3; ++i) {
        if (row.originators[i].trimmed().isEmpty()) continue;
        cbOriginator->addItem(row.originators[i].trimmed());
    }
    // SMS_DEF_ORIG counts the entries as added, the empty one being position 0.
    if (row.defaultOriginator > 0 && row.defaultOriginator < cbOriginator->count()) selected = row.defaultOriginator;
    // A default beyond the list falls back to the blank entry. With originators 1 and 2 filled and
    // 3 blank, the box has three entries, so a stored 3 fails the bound and index 0 is chosen.
    cbOriginator->setCurrentIndex(selected);
}

// Returns false and leaves the row untouched when FIRKIM is empty. Callers that ignore the result
// then work with empty strings, which the send and credit actions catch in their check for a
// missing user or password.
bool TFormSmsCek::readAccount(SmsAccountRow &row)
{
    const PgResult r = MainConnection().exec(QString::fromLatin1(kFirkimAccount));
    if (r.rowCount() == 0) return false;
    row.account.user = r.value(0, 0).toString();
    const QString scrambled = r.value(0, 1).toString();
    // An empty column means no password and is not passed to the unscrambler. The start key must
    // be the one btnSaklaClick scrambles with, or stored passwords can no longer be read.
    row.account.password = scrambled.isEmpty() ? QString() : UnscrambleFromHex(scrambled, Sms::passwordStartKey());
    row.account.dealer = r.value(0, 2).toString();
    for (int i = 0; i < 3; ++i) row.originators[i] = r.value(0, 3 + i).toString();
    row.defaultOriginator = r.value(0, 6).toInt();
    return true;
}

void TFormSmsCek::clearPanel()
{
    for (QLineEdit *e : {edKulAdi, edSifre, edSifre2, edBayiKodu, edOrig[0], edOrig[1], edOrig[2]}) e->clear();
    // An exclusive group does not let its checked button be cleared, so exclusivity is lifted for
    // the moment it takes to uncheck them all.
    rgDefOrig->setExclusive(false);
    for (QAbstractButton *b : rgDefOrig->buttons()) b->setChecked(false);
    rgDefOrig->setExclusive(true);
    PanelKullanici->hide();
    btnKullanici->setText(QStringLiteral("Kullanıcı Bilgileri"));
}

void TFormSmsCek::btnKullaniciClick()
{
    // With the panel already open the click ends here, so values being typed are not overwritten
    // by the stored ones.
    if (!PanelKullanici->isHidden()) return;
    btnKullanici->setText(QStringLiteral("Sakla"));
    SmsAccountRow row;
    readAccount(row);
    edKulAdi->setText(row.account.user);
    edBayiKodu->setText(row.account.dealer);
    for (int i = 0; i < 3; ++i) edOrig[i]->setText(row.originators[i]);
    // A stored 2 checks the button with id 1. Anything outside 1 to 3 checks none, and saving then
    // leaves the stored default alone.
    if (row.defaultOriginator >= 1 && row.defaultOriginator <= 3) rgDefOrig->button(row.defaultOriginator - 1)->setChecked(true);
    // The stored password is never shown.
    edSifre->clear();
    edSifre2->clear();
    PanelKullanici->show();
}

void TFormSmsCek::btnSaklaClick()
{
    // The password fields start empty each time the panel opens, so every save needs the password
    // typed again, even to change just an originator.
    if (edKulAdi->text().isEmpty() || edSifre->text().isEmpty()) {
        ShowWarning(QStringLiteral("Kullanıcı Adı yada Şifre boş olamaz!"));
        return;
    }
    if (edSifre->text() != edSifre2->text()) {
        ShowWarning(QStringLiteral("Tekrar girilen şifre farklı!"));
        return;
    }
    const QString scrambled = ScrambleToHex(edSifre->text(), Sms::passwordStartKey());
    // checkedId is -1 when no button is checked. That becomes a null DEF, and COALESCE in the
    // update keeps the stored default; with the third button, id 2, the value 3 is written.
    const int checked = rgDefOrig->checkedId();
    QVariantMap p{{QStringLiteral("KUL"), edKulAdi->text()},
                  {QStringLiteral("SIFRE"), scrambled},
                  {QStringLiteral("BAYI"), edBayiKodu->text()},
                  {QStringLiteral("O1"), edOrig[0]->text()},
                  {QStringLiteral("O2"), edOrig[1]->text()},
                  {QStringLiteral("O3"), edOrig[2]->text()},
                  {QStringLiteral("DEF"), checked >= 0 ? QVariant(checked + 1) : QVariant(QMetaType(QMetaType::Int))}};
    PgConnection &c = MainConnection();
    Transaction tx(c);
    // The firm's one information row; made when the firm has none yet.
    c.exec(QStringLiteral("INSERT INTO FIRKIM (SMSKULADI) SELECT NULL WHERE NOT EXISTS (SELECT 1 FROM FIRKIM)"));
    // There is no WHERE because the table holds a single row, which the insert above guarantees to
    // exist. Both statements share one transaction.
    c.exec(QStringLiteral("UPDATE FIRKIM SET SMSKULADI = :KUL, SMSSIFRE = :SIFRE, SMS_BAYI = :BAYI, SMS_ORIG1 = :O1,\n"
                          "  SMS_ORIG2 = :O2, SMS_ORIG3 = :O3, SMS_DEF_ORIG = COALESCE(CAST(:DEF AS smallint), SMS_DEF_ORIG)"),
           p);
    tx.commit();
    // Reached only after the commit, so a failing statement leaves the typed values in the panel
    // for another try.
    clearPanel();
}

void TFormSmsCek::btnIptalClick() { clearPanel(); }

// --- gateway requests ---

void TFormSmsCek::btnGonderClick()
{
    // Asked before the confirmation, so the user is not questioned about a message that could not
    // go out yet.
    if (requestPending()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Gönderme istediğinizden emin misiniz?"), BtnYesNoCancel)
        != Answer::Yes)
        return;
    SmsAccountRow row;
    readAccount(row);
    if (row.account.user.trimmed().isEmpty() || row.account.password.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Sms Kullanıcı Adı ve Şifresi Belirtilmelidir."));
        return;
    }
    const QString text = mmMesaj->toPlainText();
    if (text.trimmed().isEmpty()) return;
    // A recipient still being typed is stored so that it gets the message too. If the number is a
    // duplicate, the post throws and nothing is sent.
    if (TableTel->isEditing()) TableTel->post();
    QStringList numbers;
    for (int r = 0; r < TableTel->recordCount(); ++r) numbers << TableTel->rowValue(r, QStringLiteral("TELEFONU")).toString();
    // The list can be empty even when the table has rows, since a row may lack a number; the check
    // is therefore on the result and not on the row count.
    const QString list = Sms::NumberList(numbers);
    if (list.isEmpty()) {
        ShowWarning(QStringLiteral("Gönderilecek numara yok"));
        return;
    }
    post(Request::Send,
         Sms::SendRequest(row.account, text, list, cbOriginator->currentText(), givenDate(dtBas), givenDate(dtBit)));
}

void TFormSmsCek::btnKontorClick()
{
    if (requestPending()) return;
    SmsAccountRow row;
    readAccount(row);
    if (row.account.user.trimmed().isEmpty() || row.account.password.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Sms Kullanıcı Adı ve Şifresi Belirtilmelidir."));
        return;
    }
    post(Request::Credit, Sms::CreditRequest(row.account));
}

// Common path of both requests; the kind only decides how the reply is decoded later. Encoding and
// address are checked before anything goes out, so a warning from either means no request was made
// and m_reply is unchanged.
void TFormSmsCek::post(Request kind, const QString &request)
{
    QChar bad;
    const QByteArray body = Sms::EncodeTurkish(request, &bad);
    // An empty result signals a character the encoding lacks, and that character comes back
    // through bad to be named in the warning.
    if (body.isEmpty()) {
        ShowWarning(QStringLiteral("\"%1\" karakteri SMS ile gönderilemez; lütfen metinden çıkarın.").arg(bad));
        return;
    }
    const QString address = Sms::gatewayUrl();
    const QUrl url(address);
    if (address.isEmpty() || !url.isValid()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        ShowWarning(QStringLiteral("SMS sunucusunun adresi kurulum ayarlarında tanımlı değil."));
        return;
    }
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = m_net->post(req, body);
    if (!reply) {
        ShowWarning(QStringLiteral("Lütfen Önce İnternet Bağlantısını Sağlayın"));
        return;
    }
    // Set before the handler and timer are armed, since both compare against it or read it to tell
    // whether this request still counts.
    m_reply = reply;
    // The reply and kind are captured by value because the handler runs long after this function
    // has returned.
    connect(reply, &QNetworkReply::finished, this, [this, reply, kind] { RunGuarded([&] { replyFinished(reply, kind); }); });
    m_timer = AppClock().createTimer([this] { RunGuarded([this] { timedOut(); }); }, true);
    m_timer->start(Sms::replyTimeoutMs());
}

void TFormSmsCek::replyFinished(QNetworkReply *reply, Request kind)
{
    // Queued first so that each early return below still frees the reply. A reply must not be
    // deleted directly inside its own signal.
    reply->deleteLater();
    if (reply != m_reply) return;
    // Cleared before any message box opens, because its event loop may let the timer fire, and
    // timedOut then finds nothing to abort.
    m_reply = nullptr;
    if (m_timer) m_timer->stop();
    // No answer of the server at all: the connection could not be made or broke off.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        ShowWarning(QStringLiteral("Lütfen Önce İnternet Bağlantısını Sağlayın"));
        return;
    }
    const QString text = Sms::DecodeTurkish(reply->readAll());
    // Any HTTP status gets this far, an error such as 500 included, so the decoders may be given
    // an error page as text.
    const Sms::ReplyMessage m = kind == Request::Send ? Sms::DecodeSendReply(text) : Sms::DecodeCreditReply(text);
    if (m.shown) Ui().message(m.kind, m.text);
}

void TFormSmsCek::timedOut()
{
    QNetworkReply *reply = m_reply;
    if (!reply) return;
    m_reply = nullptr;
    // abort() emits finished at once; with the connection cut, replyFinished is not entered and
    // the reply is freed here alone.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    ShowWarning(QStringLiteral("SMS sunucusundan yanıt gelmedi; istek zaman aşımına uğradı. Tekrar deneyebilirsiniz."));
}

// --- the provider's web report page ---

void TFormSmsCek::btnWebClick()
{
    const QString address = Sms::reportUrl();
    if (address.isEmpty()) return;
    SmsAccountRow row;
    readAccount(row);
    // The page posts the account to the report page as a form, so the browser encodes the
    // values; it holds the password, so it lives in a private folder until the form closes.
    if (!m_webDir) {
        // The folder is made on the first click and reused afterwards, each click overwriting the
        // page. QTemporaryDir removes it with its contents when the form is destroyed.
        m_webDir = std::make_unique<QTemporaryDir>();
        if (!m_webDir->isValid()) throw DbError(QStringLiteral("Geçici klasör oluşturulamadı."));
    }
    const QString path = m_webDir->filePath(QStringLiteral("smsrapor.html"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("Geçici dosya yazılamadı: ") + path);
    // The file is limited to its owner while still empty, so the password is never written under
    // wider permissions.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto input = [](const char *name, const QString &value) {
        // Both values go through one arg call; chained calls would replace a "%2" occurring inside
        // the first value.
        return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">\n")
            .arg(QLatin1String(name), htmlEscape(value.trimmed()));
    };
    QString page = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Web Sms/Rapor</title></head>\n"
                                  "<body onload=\"document.forms[0].submit()\">\n"
                                  "<form method=\"post\" action=\"%1\">\n")
                       .arg(htmlEscape(address));
    page += input("UserName", row.account.user);
    page += input("Password", row.account.password);
    page += input("Company", row.account.dealer);
    page += QStringLiteral("</form>\n</body></html>\n");
    f.write(page.toUtf8());
    // Closing flushes the page to disk before the browser is told to load it.
    f.close();
    m_webPage = path;
    ShowWebBrowser(QUrl::fromLocalFile(path).toString());
}

// --- entry ---

void ShowSmsForContact(const QString &name, const QString &phone1, const QString &phone2, const QString &phone3,
                       const QString &phone4, const QString &message)
{
    // The right is checked before the form is built, so a user without it causes no account read.
    if (!Rights::Is(CurrentUser.diger12, "E")) {
        ShowInfo(QStringLiteral("SMS Modülünü Kullanmaya Yetkiniz Yok!, Kullanıcı Haklarından Bu Yetkinin Atanması Gereklidir"));
        return;
    }
    RunGuarded([&] {
        QPointer<TFormSmsCek> f = new TFormSmsCek;
        // Must precede addContactNumbers, which reads the row stored here. The contact's numbers
        // are added straight away, so the button for adding them is hidden.
        f->setContact(name, {phone1, phone2, phone3, phone4});
        f->setMessageText(message);
        f->btnTelefonEkle->hide();
        f->addContactNumbers();
        Ui().execDialog(f);
        // Closing frees the form; one that ended otherwise is freed here.
        if (f) f->deleteLater();
    });
}
