/*
 * Keeps bank credit applications: a list of the files in KREDIBASVURU and an editor for one file
 * with its bank rows in KREDIBASVURUD. The list opens the editor with a BV_ID, or with 0 for a new
 * file. In the editor both datasets hold their changes back until btnSaklaClick saves them
 * together or btnIptalClick drops them. Work on a bank row first puts the file row into edit
 * through editFile, because saving looks at the file row to see whether there is anything to save.
 * The ticked documents are kept as numbers in one text column.
 */
#include "sales/credit_applications.h"

#include "admin/admin_services.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/numbering.h"
#include "core/ui/data_editors.h"
#include "core/ui/save_datasets.h"
#include "core/ui/ui_service.h"
#include "sales/credit_banks.h"
#include "sales/sales_forms.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>

namespace {

// The one right behind both forms: it makes the editor's datasets read-only and decides the rights
// text the list is given.
bool creditWrite() { return Rights::CanWrite(CurrentUser.arac_sat); }

// The lists of the editor, read anew when it opens.
void registerApplicationLists()
{
    // Runs a query of two columns and stores the result under the list's name. The first column is
    // kept unchanged as the key; only the second, the text shown, is trimmed.
    auto read = [](const QString &name, const QString &sql) {
        QVector<ValueListItem> items;
        const PgResult r = MainConnection().exec(sql);
        for (int i = 0; i < r.rowCount(); ++i) items.append({r.value(i, 0), r.value(i, 1).toString().trimmed(), {}, -1, 0});
        ValueLists::instance().put(name, items);
    };
    read(QStringLiteral("cxKrediBanka"), QStringLiteral("SELECT BANKA_ID, BANKA_ADI FROM KREDIBANKA ORDER BY BANKA_ADI"));
    // Here, as for sectors and currencies, the same column is selected twice because the stored
    // value is also the text shown.
    read(QStringLiteral("cxKrediAnaModel"), QStringLiteral("SELECT MODEL_KOD, MODEL_KOD FROM MODELKOD ORDER BY MODEL_KOD"));
    read(QStringLiteral("cxKrediSektor"), QStringLiteral("SELECT T_ACIKLAMA, T_ACIKLAMA FROM TERCIHLR WHERE T_TUR = 6 ORDER BY T_ACIKLAMA"));
    read(QStringLiteral("cxKrediDoviz"), QStringLiteral("SELECT DOVIZ_KODU, DOVIZ_KODU FROM DOVIZ ORDER BY DOVIZ_KODU"));
    ValueLists &v = ValueLists::instance();
    // The two status lists are supplied only when they are absent or empty, so entries registered
    // elsewhere are kept.
    if (const ValueList *l = v.find(QStringLiteral("cxRepKrediDosyaStatu")); !l || l->isEmpty())
        v.put(QStringLiteral("cxRepKrediDosyaStatu"), ValueLists::pairs({{0, QStringLiteral("Açık")},
                                                                        {10, QStringLiteral("Kapalı")},
                                                                        {11, QStringLiteral("İptal")}}));
    if (const ValueList *l = v.find(QStringLiteral("cxRepKrediBasvuruStatu")); !l || l->isEmpty())
        v.put(QStringLiteral("cxRepKrediBasvuruStatu"),
              ValueLists::pairs({{0, QStringLiteral("Yeni")},           {10, QStringLiteral("Başvuruldu")},
                                 {20, QStringLiteral("Evrak Eksik")},   {30, QStringLiteral("Onay Bekliyor")},
                                 {40, QStringLiteral("İptal")},         {50, QStringLiteral("Onay")},
                                 {70, QStringLiteral("Kredi Kullanıldı")}, {80, QStringLiteral("Red")}}));
    RegisterHqLists();
}

// The columns each table's statements write.
const QStringList &fileColumns()
{
    // The key BV_ID must stay out of this list, because setApplicationStatements adds the keys
    // itself and the statement would name the column twice. The editor reads with SELECT *, so a
    // column left out here would be read and shown but never written.
    static const QStringList c{
        QStringLiteral("BV_TRH"),        QStringLiteral("BV_BAYI"),       QStringLiteral("BV_PER"),       QStringLiteral("SAT_PER"),
        QStringLiteral("ARAC_MODEL"),    QStringLiteral("ARAC_ADET"),     QStringLiteral("MUS_KOD"),      QStringLiteral("MUS_ADI"),
        QStringLiteral("MUS_SEKTOR"),    QStringLiteral("MUS_OZMALSAYI"), QStringLiteral("REHIN"),        QStringLiteral("MUS_BANKA"),
        QStringLiteral("BV_BANKA"),      QStringLiteral("KAMPANYA"),      QStringLiteral("KAMP_ORAN"),    QStringLiteral("FIN_ORAN"),
        QStringLiteral("PROFORMA_BEDEL"), QStringLiteral("FATURA_BEDEL"), QStringLiteral("BANKA_SONUC"),  QStringLiteral("SATIS_SONUC"),
        QStringLiteral("SATIS_TARIH"),   QStringLiteral("TAKAS_MODEL"),   QStringLiteral("TAKAS_BEDEL"),  QStringLiteral("TALEP_TUTAR"),
        QStringLiteral("DOVIZ"),         QStringLiteral("TALEP_VADE"),    QStringLiteral("ISTENEN_EVRAK"), QStringLiteral("BV_SIRANO"),
        QStringLiteral("BV_NOTLAR"),     QStringLiteral("INS_DATE"),      QStringLiteral("INS_USER"),     QStringLiteral("UPD_DATE"),
        QStringLiteral("UPD_USER")};
    return c;
}
// The same rule as for fileColumns, with two keys to leave out: BV_ID and BV_BANKA.
const QStringList &bankRowColumns()
{
    static const QStringList c{
        QStringLiteral("BASVURU_TRH"), QStringLiteral("ORAN_ID"),     QStringLiteral("KAMPANYA"),     QStringLiteral("KAMP_ORAN"),
        QStringLiteral("FIN_ORAN"),    QStringLiteral("TALEP_TUTAR"), QStringLiteral("TALEP_VADE"),   QStringLiteral("DOVIZ"),
        QStringLiteral("CEVAP_TRH"),   QStringLiteral("KABUL_TUTAR"), QStringLiteral("KABUL_VADE"),   QStringLiteral("KABUL_ORAN"),
        QStringLiteral("PESINAT_TUTAR"), QStringLiteral("PESINAT_ORAN"), QStringLiteral("MASRAF_TUTAR"), QStringLiteral("BV_SONUC"),
        QStringLiteral("BV_NOTLAR"),   QStringLiteral("INS_DATE"),    QStringLiteral("INS_USER"),     QStringLiteral("UPD_DATE"),
        QStringLiteral("UPD_USER")};
    return c;
}

// INSERT and UPDATE statements of a table over the columns, keyed by `keys`.
void setApplicationStatements(Dataset *d, const QString &table, QStringList cols, const QStringList &keys)
{
    // The parameters are named after the columns: :X stands for the new value and :OLD_X for the
    // stored one. For bank rows the condition becomes "BV_ID = :OLD_BV_ID AND BV_BANKA =
    // :OLD_BV_BANKA", shared by the update and the delete.
    QStringList values, sets, where;
    for (const QString &c : cols) sets << c + QStringLiteral(" = :") + c;
    for (const QString &k : keys) where << k + QStringLiteral(" = :OLD_") + k;
    // The keys join cols only after sets has been built. In the other order the UPDATE would
    // assign each key twice, once from keySets and once from sets.
    cols = keys + cols;
    for (const QString &c : cols) values << QLatin1Char(':') + c;
    d->setInsertSql(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
                    + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QStringLiteral(")"));
    // A bank row's bank may be changed: the key columns are written too.
    QStringList keySets;
    // When a row's bank goes from 3 to 5, the statement sets BV_BANKA to 5 where BV_BANKA is 3.
    // Searching by the new value would not find the stored row.
    for (const QString &k : keys) keySets << k + QStringLiteral(" = :") + k;
    d->setModifySql(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + (keySets + sets).join(QStringLiteral(", "))
                    + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    d->setDeleteSql(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
}

// The insert and change stamps of a row: the server's date for a new row, its time for a
// changed one, each with the user's name.
void stampApplicationRow(Dataset &d)
{
    // The name is cut to 30 characters before it goes into INS_USER or UPD_USER.
    const QString user = CurrentUser.name.left(30);
    if (d.state() == Dataset::Insert) {
        d.setValue(QStringLiteral("INS_DATE"), ServerNowAsDate());
        d.setValue(QStringLiteral("INS_USER"), user);
    } else {
        d.setValue(QStringLiteral("UPD_DATE"), ServerNow());
        d.setValue(QStringLiteral("UPD_USER"), user);
    }
}

// A staff code is looked up together with its dealer, so the code alone is not enough. If either
// one is blank, the name is empty and no query runs.
QString dealerStaffName(const QString &dealer, const QString &code)
{
    if (dealer.trimmed().isEmpty() || code.trimmed().isEmpty()) return {};
    return SalesValue(QStringLiteral("SELECT ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :S AND ISCI_KOD = :K"),
                      {{QStringLiteral("S"), dealer.trimmed()}, {QStringLiteral("K"), code.trimmed()}})
        .toString();
}

} // namespace

// The position of a name in this list is what gets stored, so the order must stay as it is and a
// new document belongs at the end. Inserting one at the front would turn a stored 0 from "Nüfus
// Cüzdan Fot." into the new entry.
const QStringList &CreditDocumentNames()
{
    static const QStringList names{QStringLiteral("Nüfus Cüzdan Fot."), QStringLiteral("İkametgah"),
                                   QStringLiteral("Gelir Beyanı"),     QStringLiteral("İmza Beyanı"),
                                   QStringLiteral("Vergi Levhası"),    QStringLiteral("İmza Sirküleri"),
                                   QStringLiteral("Tic.Sicil Gazetesi"), QStringLiteral("Faaliyet Belgesi"),
                                   QStringLiteral("Onaylı Bilanço")};
    return names;
}

// Ticks {2, 0} give ";0;2;": the loop runs over the names, so the order of the ticks does not
// matter and a number without a name is dropped. No tick gives a null string, which the editor
// stores as a null column.
QString RequestedDocumentsText(const QList<int> &ticked)
{
    QString s;
    for (int i = 0; i < CreditDocumentNames().size(); ++i)
        if (ticked.contains(i)) s += QLatin1Char(';') + QString::number(i);
    return s.isEmpty() ? QString() : s + QLatin1Char(';');
}

// The reverse of RequestedDocumentsText, tolerant of other content: empty parts, words, numbers
// without a name and repeats are skipped. With nine names, ";0;2;2;x;12;" gives 0 and 2.
QList<int> RequestedDocuments(const QString &text)
{
    QList<int> out;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok && n >= 0 && n < CreditDocumentNames().size() && !out.contains(n)) out << n;
    }
    return out;
}

// Removes the bank rows before the file they belong to, and both with one commit. It asks nothing
// and checks no right; btnDeleteClick passes deleteok first.
void DeleteCreditApplication(int applicationId)
{
    PgConnection &c = MainConnection();
    const QVariantMap p{{QStringLiteral("ID"), applicationId}};
    Transaction tx(c);
    c.exec(QStringLiteral("DELETE FROM KREDIBASVURUD WHERE BV_ID = :ID"), p);
    c.exec(QStringLiteral("DELETE FROM KREDIBASVURU WHERE BV_ID = :ID"), p);
    tx.commit();
}

// --- the list ------------------------------------------------------------------------------

TFormKrediBasvuruBr::TFormKrediBasvuruBr(QWidget *parent) : TFormListeBr(parent)
{
    registerApplicationLists();
    setObjectName(QStringLiteral("FormKrediBasvuruBr"));
    setWindowTitle(QStringLiteral("Banka Kredi Başvuruları"));
    resize(1200, 560);
    TableBr->setConnection(&MainConnection());
    setSqlLines({QStringLiteral("SELECT K.BV_ID, K.BV_TRH, K.BV_BAYI, S.SER_ADI2, K.BV_PER, P1.ISCI_ADI AS TALEP_EDEN, K.SAT_PER,"
                                " P2.ISCI_ADI AS SATAN, K.ARAC_MODEL, K.ARAC_ADET, K.MUS_ADI, K.BV_BANKA, K.TALEP_TUTAR, K.DOVIZ,"
                                " K.TALEP_VADE, K.BANKA_SONUC, K.BV_SIRANO, K.BV_NOTLAR"),
                 QStringLiteral("FROM KREDIBASVURU K LEFT JOIN SERVISLR S ON S.SER_KOD = K.BV_BAYI"
                                " LEFT JOIN ISCIUSTA P1 ON P1.SERVIS_KOD = K.BV_BAYI AND P1.ISCI_KOD = K.BV_PER"
                                " LEFT JOIN ISCIUSTA P2 ON P2.SERVIS_KOD = K.BV_BAYI AND P2.ISCI_KOD = K.SAT_PER"),
                 QStringLiteral("WHERE 1=1"), QString(), QStringLiteral("AND K.BANKA_SONUC < 10"),
                 QStringLiteral("ORDER BY K.BV_ID DESC")});
    // The table is not opened in this constructor, so its fields are described before DefineFields
    // gives them captions and formats.
    TableBr->describeFields();
    DefineFields(TableBr, {{.name = "BV_ID", .caption = "Başv.No", .width = 7},
                           {.name = "BV_TRH", .caption = "Talep Tarihi", .width = 11, .format = "dd.MM.yyyy"},
                           {.name = "BV_BAYI", .caption = "Bayi", .width = 11},
                           {.name = "SER_ADI2", .caption = "Bayi Adı", .width = 16},
                           {.name = "BV_PER", .caption = "Talep Eden", .width = 6},
                           {.name = "TALEP_EDEN", .caption = "Talep Eden Adı", .width = 16},
                           {.name = "SAT_PER", .caption = "Satışı Yapan", .width = 6},
                           {.name = "SATAN", .caption = "Satışı Yapan Adı", .width = 16},
                           {.name = "ARAC_MODEL", .caption = "Model", .width = 10},
                           {.name = "ARAC_ADET", .caption = "Adet", .width = 5},
                           {.name = "MUS_ADI", .caption = "Müşteri", .width = 22},
                           {.name = "BV_BANKA", .caption = "Banka", .width = 18, .valueList = "cxKrediBanka"},
                           {.name = "TALEP_TUTAR", .caption = "Kredi Talep Tutar", .width = 12, .format = "#,##0.00"},
                           {.name = "DOVIZ", .caption = "Döviz Cinsi", .width = 6},
                           {.name = "TALEP_VADE", .caption = "Vade", .width = 5},
                           {.name = "BANKA_SONUC", .caption = "Dosya Statü", .width = 9, .valueList = "cxRepKrediDosyaStatu"},
                           {.name = "BV_SIRANO", .caption = "Dosya Takip No", .width = 9},
                           {.name = "BV_NOTLAR", .caption = "Notlar", .width = 24}});
    cbAcik = new QCheckBox(QStringLiteral("Açık Başvurular"), m_topPanel);
    cbAcik->setObjectName(QStringLiteral("cbAcik"));
    cbAcik->setChecked(true);
    if (auto *g = qobject_cast<QGridLayout *>(m_topPanel->layout())) g->addWidget(cbAcik, 1, 3);
    connect(cbAcik, &QCheckBox::toggled, this, [this](bool on) { RunGuarded([this, on] { setOpenOnly(on); }); });
    btnSave->hide();
    btnPrint->hide();
}

void TFormKrediBasvuruBr::setOpenOnly(bool open)
{
    // Noted before the statement changes, so that a list not opened yet is not opened by a mere
    // change of filter.
    const bool wasOpen = TableBr->isActive();
    setSqlLine(4, open ? QStringLiteral("AND K.BANKA_SONUC < 10") : QString());
    // Needed when code calls this method and not the box. Changing the box fires toggled and
    // enters the method once more, but by then box and argument agree, so it goes no deeper.
    if (cbAcik->isChecked() != open) cbAcik->setChecked(open);
    if (wasOpen) tablerefresh();
}

void TFormKrediBasvuruBr::btnNewClick()
{
    if (!newok()) return;
    // Number 0 makes the editor append a new file.
    EditCreditApplication(0);
}

void TFormKrediBasvuruBr::btnEditClick()
{
    if (!editok()) return;
    EditCreditApplication(TableBr->value(QStringLiteral("BV_ID")).toInt());
}

void TFormKrediBasvuruBr::btnDeleteClick()
{
    // The gate comes before the number is read, since the delete below relies on there being a row
    // to act on.
    if (!deleteok(false)) return;
    DeleteCreditApplication(TableBr->value(QStringLiteral("BV_ID")).toInt());
    tablerefresh();
}

// --- the editor ----------------------------------------------------------------------------

TFormKrediBasvuruEdit::TFormKrediBasvuruEdit(int applicationId, QWidget *parent) : EditorDialog(parent), currentId(applicationId)
{
    // The lists are filled here too, because EditCreditApplication can open the editor without the
    // list form.
    registerApplicationLists();
    setObjectName(QStringLiteral("FormKrediBasvuruEdit"));
    setWindowTitle(QStringLiteral("Kredi Başvuru Detay"));
    resize(1220, 820);
    const bool write = creditWrite();

    QBasvuru = new Dataset(&MainConnection(), this);
    QBasvuru->setObjectName(QStringLiteral("QBasvuru"));
    QBasvuru->setSql(QStringLiteral("SELECT * FROM KREDIBASVURU WHERE BV_ID = :ID"));
    // A number of zero or less becomes -1, so that no stored file is read; the new row comes from
    // append at the end of the constructor.
    QBasvuru->setParam(QStringLiteral("ID"), applicationId > 0 ? applicationId : -1);
    setApplicationStatements(QBasvuru, QStringLiteral("KREDIBASVURU"), fileColumns(), {QStringLiteral("BV_ID")});
    // Posting a row only keeps it in memory. The database sees it when btnSaklaClick saves, which
    // lets the file and its banks be stored or dropped as a whole.
    QBasvuru->setCachedUpdates(true);
    QBasvuru->open();
    DefineFields(QBasvuru, {{.name = "BV_ID", .format = "0", .readOnly = true},
                            {.name = "BV_TRH", .format = "dd.MM.yyyy", .readOnly = true},
                            {.name = "MUS_KOD", .readOnly = true},
                            {.name = "SATIS_TARIH", .format = "dd.MM.yyyy"},
                            {.name = "PROFORMA_BEDEL", .format = "#,##0.00"},
                            {.name = "FATURA_BEDEL", .format = "#,##0.00"},
                            {.name = "TAKAS_BEDEL", .format = "#,##0.00"},
                            {.name = "TALEP_TUTAR", .format = "#,##0.00"}});
    // The number is drawn when the row is appended and not when it is saved, because bank rows
    // need it as their BV_ID before the file is stored. currentId carries it to them and to the
    // caller.
    QBasvuru->onNewRecord = [this](Dataset &d) {
        currentId = NewNumber(QStringLiteral("KREDIBASVURU"));
        d.setValue(QStringLiteral("BV_ID"), currentId);
        d.setValue(QStringLiteral("BV_TRH"), ServerNowAsDate());
        d.setValue(QStringLiteral("BANKA_SONUC"), 0);
    };
    QBasvuru->beforePost = [](Dataset &d) { stampApplicationRow(d); };
    QBasvuru->setReadOnly(!write);

    QBanka = new Dataset(&MainConnection(), this);
    QBanka->setObjectName(QStringLiteral("QBanka"));
    QBanka->setSql(QStringLiteral("SELECT * FROM KREDIBASVURUD WHERE BV_ID = :ID ORDER BY BASVURU_TRH, BV_BANKA"));
    // For a new file currentId still holds the constructor's argument at this point, since the
    // file row is appended only at the end.
    QBanka->setParam(QStringLiteral("ID"), currentId);
    // A bank row has no number of its own; the file and the bank together identify it.
    setApplicationStatements(QBanka, QStringLiteral("KREDIBASVURUD"), bankRowColumns(), {QStringLiteral("BV_ID"), QStringLiteral("BV_BANKA")});
    QBanka->setCachedUpdates(true);
    QBanka->open();
    DefineFields(QBanka, {{.name = "BV_ID", .hidden = true},
                          {.name = "BV_BANKA", .caption = "Banka", .width = 20, .valueList = "cxKrediBanka", .required = true},
                          {.name = "BASVURU_TRH", .caption = "Başvuru Trh", .width = 10, .format = "dd.MM.yyyy", .readOnly = true},
                          {.name = "ORAN_ID", .hidden = true},
                          {.name = "KAMPANYA", .caption = "Kampanya", .width = 7, .readOnly = true},
                          {.name = "KAMP_ORAN", .caption = "Kamp.Oran", .width = 9, .format = "#,##0.00", .readOnly = true},
                          {.name = "FIN_ORAN", .caption = "Finansman Oran", .width = 9, .format = "#,##0.00"},
                          {.name = "TALEP_TUTAR", .caption = "Talep Tutar", .width = 12, .format = "#,##0.00"},
                          {.name = "TALEP_VADE", .caption = "Talep Vade", .width = 6},
                          {.name = "DOVIZ", .caption = "Döviz", .width = 6, .valueList = "cxKrediDoviz"},
                          {.name = "CEVAP_TRH", .caption = "Cevap Trh", .width = 10, .format = "dd.MM.yyyy"},
                          {.name = "KABUL_TUTAR", .caption = "Kabul Tutar", .width = 12, .format = "#,##0.00"},
                          {.name = "KABUL_VADE", .caption = "Kabul Vade", .width = 6},
                          {.name = "KABUL_ORAN", .caption = "Kabul Oran", .width = 7, .format = "#,##0.00"},
                          {.name = "PESINAT_TUTAR", .caption = "Peşinat Tutar", .width = 11, .format = "#,##0.00"},
                          {.name = "PESINAT_ORAN", .caption = "Peşinat Oran", .width = 7, .format = "#,##0.00"},
                          {.name = "MASRAF_TUTAR", .caption = "Masraf Tutar", .width = 10, .format = "#,##0.00"},
                          {.name = "BV_SONUC", .caption = "Durum", .width = 13, .valueList = "cxRepKrediBasvuruStatu"},
                          {.name = "BV_NOTLAR", .caption = "Notlar", .width = 24, .maxLength = 255},
                          {.name = "INS_DATE", .hidden = true},
                          {.name = "INS_USER", .hidden = true},
                          {.name = "UPD_DATE", .hidden = true},
                          {.name = "UPD_USER", .hidden = true}});
    // currentId is read when a row is added, so a new file's number is already in place. The
    // requested amount is copied from the file as a starting value only: if the file's amount
    // changes later, existing bank rows keep theirs.
    QBanka->onNewRecord = [this](Dataset &d) {
        d.setValue(QStringLiteral("BV_ID"), currentId);
        d.setValue(QStringLiteral("BASVURU_TRH"), ServerNowAsDate());
        d.setValue(QStringLiteral("BV_SONUC"), 0);
        d.setValue(QStringLiteral("KAMPANYA"), 0);
        d.setValue(QStringLiteral("TALEP_TUTAR"), QBasvuru->value(QStringLiteral("TALEP_TUTAR")));
    };
    QBanka->beforePost = [](Dataset &d) { stampApplicationRow(d); };
    // A bank row's change is a change of the file.
    QBanka->beforeEdit = [this](Dataset &) { editFile(); };
    // Deleting needs a hook of its own besides beforeEdit. Without it the file row could stay
    // unchanged, and btnSaklaClick would return without saving the deletion.
    QBanka->beforeDelete = [this](Dataset &) { editFile(); };
    QBanka->setReadOnly(!write);

    // The file.
    auto *head = new QGroupBox(this);
    auto *g = new QGridLayout(head);
    int row = 0;
    // Each field takes two grid columns, the caption and then the editor: col 2 uses columns 4 and
    // 5. row is captured by reference, so each ++row below moves the fields that follow to the
    // next line.
    auto put = [&](int col, const QString &caption, QWidget *editor) {
        g->addWidget(new QLabel(caption, head), row, col * 2);
        g->addWidget(editor, row, col * 2 + 1);
    };
    // Places a label for a person's name beside the code's editor and hands it back through the
    // reference, so that showPersonNames can fill it later.
    auto withLabel = [&](QWidget *editor, QLabel *&label, const char *name) {
        auto *w = new QWidget(head);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(w);
        label->setObjectName(QLatin1String(name));
        label->setMinimumWidth(140);
        l->addWidget(editor);
        l->addWidget(label, 2);
        return w;
    };
    put(0, QStringLiteral("Başvuru Id"), BoundEditor<DBEdit>(head, "BV_ID", QBasvuru, "BV_ID"));
    put(1, QStringLiteral("Talep Tarihi"), BoundEditor<DBEdit>(head, "BV_TRH", QBasvuru, "BV_TRH"));
    put(2, QStringLiteral("Dosya Takip No"), BoundEditor<DBEdit>(head, "BV_SIRANO", QBasvuru, "BV_SIRANO"));
    ++row;
    put(0, QStringLiteral("Bayi"), BoundCombo(head, "BV_BAYI", QBasvuru, "BV_BAYI", QStringLiteral("cxHqDealer")));
    put(1, QStringLiteral("Talep Eden"), withLabel(BoundEditor<DBEdit>(head, "BV_PER", QBasvuru, "BV_PER"), lblTalepEden, "lblTalepEden"));
    put(2, QStringLiteral("Satışı Yapan"), withLabel(BoundEditor<DBEdit>(head, "SAT_PER", QBasvuru, "SAT_PER"), lblSatan, "lblSatan"));
    ++row;
    put(0, QStringLiteral("Model"), BoundCombo(head, "ARAC_MODEL", QBasvuru, "ARAC_MODEL", QStringLiteral("cxKrediAnaModel")));
    put(1, QStringLiteral("Adet"), BoundEditor<DBEdit>(head, "ARAC_ADET", QBasvuru, "ARAC_ADET"));
    put(2, QStringLiteral("Dosya Statü"), BoundCombo(head, "BANKA_SONUC", QBasvuru, "BANKA_SONUC", QStringLiteral("cxRepKrediDosyaStatu")));
    ++row;
    put(0, QStringLiteral("Müşteri"), BoundEditor<DBEdit>(head, "MUS_ADI", QBasvuru, "MUS_ADI"));
    put(1, QStringLiteral("Müşteri Sektör"), BoundCombo(head, "MUS_SEKTOR", QBasvuru, "MUS_SEKTOR", QStringLiteral("cxKrediSektor")));
    put(2, QStringLiteral("Müş.Öz Mal Araç Parkı"), BoundEditor<DBEdit>(head, "MUS_OZMALSAYI", QBasvuru, "MUS_OZMALSAYI"));
    ++row;
    put(0, QStringLiteral("Müşteri Banka"), BoundCombo(head, "MUS_BANKA", QBasvuru, "MUS_BANKA", QStringLiteral("cxKrediBanka")));
    auto *rehin = BoundEditor<DBCheckBox>(head, "REHIN", QBasvuru, "REHIN");
    rehin->setText(QStringLiteral("Rehin"));
    put(1, QString(), rehin);
    put(2, QStringLiteral("Proforma Bedel"), BoundEditor<DBEdit>(head, "PROFORMA_BEDEL", QBasvuru, "PROFORMA_BEDEL"));
    ++row;
    put(0, QStringLiteral("Kredi Talep Tutar"), BoundEditor<DBEdit>(head, "TALEP_TUTAR", QBasvuru, "TALEP_TUTAR"));
    put(1, QStringLiteral("Döviz Cinsi"), BoundCombo(head, "DOVIZ", QBasvuru, "DOVIZ", QStringLiteral("cxKrediDoviz")));
    put(2, QStringLiteral("Vade"), BoundEditor<DBEdit>(head, "TALEP_VADE", QBasvuru, "TALEP_VADE"));
    ++row;
    put(0, QStringLiteral("Takas Model"), BoundEditor<DBEdit>(head, "TAKAS_MODEL", QBasvuru, "TAKAS_MODEL"));
    put(1, QStringLiteral("Takas Bedel"), BoundEditor<DBEdit>(head, "TAKAS_BEDEL", QBasvuru, "TAKAS_BEDEL"));
    put(2, QStringLiteral("Fatura Bedel"), BoundEditor<DBEdit>(head, "FATURA_BEDEL", QBasvuru, "FATURA_BEDEL"));
    ++row;
    auto *sale = new QWidget(head);
    auto *sl = new QHBoxLayout(sale);
    sl->setContentsMargins(0, 0, 0, 0);
    auto *saleDone = BoundEditor<DBCheckBox>(sale, "SATIS_SONUC", QBasvuru, "SATIS_SONUC");
    sl->addWidget(BoundEditor<DBDateEdit>(sale, "SATIS_TARIH", QBasvuru, "SATIS_TARIH"));
    sl->addWidget(saleDone);
    put(0, QStringLiteral("Şatış Tarih/Sonucu"), sale);
    put(1, QStringLiteral("Notlar"), BoundEditor<DBEdit>(head, "BV_NOTLAR", QBasvuru, "BV_NOTLAR"));

    auto *docs = new QGroupBox(QStringLiteral("İstenen Evraklar"), this);
    auto *dl = new QVBoxLayout(docs);
    lbEvrak = new QListWidget(docs);
    lbEvrak->setObjectName(QStringLiteral("lbEvrak"));
    // The entries are added in the order of CreditDocumentNames, so an entry's row in the box
    // equals its stored number.
    for (const QString &n : CreditDocumentNames()) {
        auto *it = new QListWidgetItem(n, lbEvrak);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    dl->addWidget(lbEvrak);
    auto *top = new QHBoxLayout;
    top->addWidget(head, 4);
    top->addWidget(docs, 1);
    contentLayout()->addLayout(top);

    // The bank rows.
    auto *banks = new QGroupBox(QStringLiteral("Başvurulan Bankalar"), this);
    auto *bl = new QVBoxLayout(banks);
    auto *bb = new QHBoxLayout;
    btnBankaEkle = AddFormButton(banks, bb, "btnBankaEkle", QStringLiteral("Banka Ekle"), [this] { btnBankaEkleClick(); });
    btnBankaSil = AddFormButton(banks, bb, "btnBankaSil", QStringLiteral("Banka Sil"), [this] { btnBankaSilClick(); });
    bb->addStretch(1);
    bl->addLayout(bb);
    gridBanka = DatasetGrid(banks, "gridBanka", QBanka, write);
    ApplyFieldCaptions(gridBanka, QBanka);
    GridCells &cells = GridCells::of(gridBanka);
    cells.setValueListDropDown(QStringLiteral("BV_BANKA"), QStringLiteral("cxKrediBanka"));
    cells.setValueListDropDown(QStringLiteral("DOVIZ"), QStringLiteral("cxKrediDoviz"));
    cells.setValueListDropDown(QStringLiteral("BV_SONUC"), QStringLiteral("cxRepKrediBasvuruStatu"));
    cells.setCheckBox(QStringLiteral("KAMPANYA"), 1, 0);
    // KAMP_ORAN and KAMPANYA are read-only in the grid; pickCampaignRate behind this button fills
    // both.
    cells.setButton(
        QStringLiteral("KAMP_ORAN"), QStringLiteral("..."), [this](int row) { RunGuarded([this, row] { pickCampaignRate(row); }); },
        [this](int) { return !QBanka->isReadOnly(); });
    bl->addWidget(gridBanka, 1);
    contentLayout()->addWidget(banks, 1);

    btnEvraklar = addLeftButton("btnEvraklar", QStringLiteral("Evraklar"), [this] { btnEvraklarClick(); });
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnIptal = addButton("btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    btnKapat = addCloseButton(QStringLiteral("&Kapat"));
    setCloseRule(AskToDropUnsaved({QBasvuru, QBanka}));

    // itemChanged also fires when showDocuments sets the ticks. Without the m_showing test, merely
    // displaying a file would put it into edit. A tick by the user rebuilds the whole text from
    // all entries, and an empty selection is stored as null.
    connect(lbEvrak, &QListWidget::itemChanged, this, [this] {
        if (m_showing) return;
        RunGuarded([this] {
            QList<int> ticked;
            for (int i = 0; i < lbEvrak->count(); ++i)
                if (lbEvrak->item(i)->checkState() == Qt::Checked) ticked << i;
            const QString text = RequestedDocumentsText(ticked);
            editFile();
            QBasvuru->setValue(QStringLiteral("ISTENEN_EVRAK"), text.isNull() ? QVariant() : QVariant(text));
        });
    });
    // Both datasets report here, because a change in either one decides whether saving and
    // cancelling are possible.
    connect(QBasvuru, &Dataset::stateChanged, this, [this] { followState(); });
    connect(QBanka, &Dataset::stateChanged, this, [this] { followState(); });
    // A new dealer refreshes both names, since the codes count only within a dealer. The field
    // pointer is tested first because the signal may come without one.
    connect(QBasvuru, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f && (f->name() == QLatin1String("BV_PER") || f->name() == QLatin1String("SAT_PER") || f->name() == QLatin1String("BV_BAYI")))
            RunGuarded([this] { showPersonNames(); });
    });

    // Appended last, when the handlers and connections above are in place. Without the write right
    // no row is appended and the form stays empty.
    if (applicationId <= 0 && write) QBasvuru->append();
    // The signals cover later changes only; a file that was already loaded needs these three calls
    // to show its ticks, names and button states.
    showDocuments();
    showPersonNames();
    followState();
}

// May be called repeatedly: a file row already being edited or inserted is left as it is.
void TFormKrediBasvuruEdit::editFile()
{
    if (!QBasvuru->isEditing()) QBasvuru->edit();
}

void TFormKrediBasvuruEdit::showDocuments()
{
    m_showing = true;
    const QList<int> ticked = RequestedDocuments(QBasvuru->value(QStringLiteral("ISTENEN_EVRAK")).toString());
    // Goes over every entry, including those the text does not name, so that ticks of an earlier
    // value are cleared.
    for (int i = 0; i < lbEvrak->count(); ++i) lbEvrak->item(i)->setCheckState(ticked.contains(i) ? Qt::Checked : Qt::Unchecked);
    m_showing = false;
}

// Both codes are looked up at the file's own dealer, so as long as no dealer is chosen both labels
// stay empty.
void TFormKrediBasvuruEdit::showPersonNames()
{
    const QString dealer = QBasvuru->value(QStringLiteral("BV_BAYI")).toString();
    lblTalepEden->setText(dealerStaffName(dealer, QBasvuru->value(QStringLiteral("BV_PER")).toString()));
    lblSatan->setText(dealerStaffName(dealer, QBasvuru->value(QStringLiteral("SAT_PER")).toString()));
}

// Pending updates count as well as open edits: a posted row is no longer in edit, yet it stays
// unsaved until btnSaklaClick. Adding, deleting and ticking depend only on whether the file may be
// written.
void TFormKrediBasvuruEdit::followState()
{
    const bool editing = QBasvuru->isEditing() || QBanka->isEditing() || QBasvuru->updatesPending() || QBanka->updatesPending();
    btnSakla->setEnabled(editing);
    btnIptal->setEnabled(editing);
    const bool write = !QBasvuru->isReadOnly();
    btnBankaEkle->setEnabled(write);
    btnBankaSil->setEnabled(write);
    lbEvrak->setEnabled(write);
}

// The file is put into edit by hand, since the hooks on QBanka cover editing and deleting but not
// adding. A bank row still in edit is posted before the next one is appended. The cursor then
// opens in the bank cell, which is required.
void TFormKrediBasvuruEdit::btnBankaEkleClick()
{
    if (QBanka->isReadOnly()) return;
    gridBanka->commitEdits();
    editFile();
    if (QBanka->isEditing()) QBanka->post();
    QBanka->append();
    gridBanka->editCell(QBanka->recNo(), QStringLiteral("BV_BANKA"));
}

void TFormKrediBasvuruEdit::btnBankaSilClick()
{
    if (QBanka->isReadOnly() || !QBanka->hasCurrentRow()) return;
    gridBanka->commitEdits();
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Silmek istiyor musunuz?"), BtnYesNo) != Answer::Yes) return;
    editFile();
    // A row that was never posted has nothing to delete, so cancelling the insert removes it.
    if (QBanka->state() == Dataset::Insert) {
        QBanka->cancel();
        return;
    }
    // Unfinished changes to the row are dropped before it is deleted. The deletion itself also
    // waits in memory for btnSaklaClick.
    if (QBanka->isEditing()) QBanka->cancel();
    QBanka->deleteRecord();
}

// Fills the campaign columns of a bank row from a rate of KREDIORAN. Each early return comes
// before editFile, so an abandoned choice or a rate that is not found leaves file and row without
// campaign values from here.
void TFormKrediBasvuruEdit::pickCampaignRate(int row)
{
    if (QBanka->isReadOnly()) return;
    gridBanka->commitEdits();
    // The button may belong to a row that is not current; a position outside the dataset is
    // ignored.
    if (row >= 0 && row < QBanka->recordCount() && QBanka->recNo() != row) QBanka->setRecNo(row);
    if (!QBanka->hasCurrentRow()) return;
    const int bank = QBanka->field(QStringLiteral("BV_BANKA")).asInteger();
    const int term = PickBankCreditRate(1, bank);
    if (term <= 0) return;
    // The picker returns only the rate's number, so its bank and percentage are read here.
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT BANKA_ID, FAIZ_ORAN FROM KREDIORAN WHERE ORAN_ID = :ID"),
                                             {{QStringLiteral("ID"), term}});
    if (r.rowCount() == 0) return;
    editFile();
    if (!QBanka->isEditing()) QBanka->edit();
    QBanka->setValue(QStringLiteral("ORAN_ID"), term);
    QBanka->setValue(QStringLiteral("KAMP_ORAN"), r.value(0, 1));
    // A bank already chosen is kept; only an empty one is taken from the rate.
    if (QBanka->field(QStringLiteral("BV_BANKA")).isNull()) QBanka->setValue(QStringLiteral("BV_BANKA"), r.value(0, 0));
    // The finance rate starts equal to the campaign rate: a rate of 1.5 puts 1.5 in both. FIN_ORAN
    // can still be changed in the grid afterwards, while KAMP_ORAN cannot.
    QBanka->setValue(QStringLiteral("FIN_ORAN"), QBanka->value(QStringLiteral("KAMP_ORAN")));
    // The row is left in edit; btnSaklaClick posts it if the user has not left it before.
    QBanka->setValue(QStringLiteral("KAMPANYA"), 1);
}

// A positive currentId alone does not prove that the file is stored, because onNewRecord sets it
// at once. The row must also be neither in insert state nor posted to memory as a new row.
void TFormKrediBasvuruEdit::btnEvraklarClick()
{
    // A file that was never saved has nothing to attach to yet.
    if (currentId <= 0 || QBasvuru->state() == Dataset::Insert
        || (QBasvuru->hasCurrentRow() && QBasvuru->rowStatus(QBasvuru->recNo()) == Dataset::RowStatus::Inserted))
        return;
    ShowDocuments(116, currentId, 0, 0);
}

// Collects what is still open from the inside out: the grid's cell, then the bank row, then the
// file's editors. Returns false and leaves the dialog open when there is nothing to save or the
// save does not succeed; true comes only after the form was told to close.
bool TFormKrediBasvuruEdit::btnSaklaClick()
{
    gridBanka->commitEdits();
    QBanka->writePendingEdits();
    if (QBanka->isEditing()) QBanka->post();
    QBasvuru->writePendingEdits();
    // Looking at the file row alone is enough because bank changes go through editFile. Code that
    // changes QBanka in another way must call it too, or its change would not be saved.
    if (!QBasvuru->isEditing() && !QBasvuru->updatesPending()) return false;
    // The file row and its bank rows together, or neither.
    if (!SaveCachedDatasets(MainConnection(), {QBasvuru, QBanka})) return false;
    closeForm(QDialog::Accepted);
    return true;
}

// Does nothing when there is no change to drop, so the dialog then stays open. Otherwise it undoes
// the bank rows and then the file, in each case the open edit first and the posted but unsaved
// rows after it.
void TFormKrediBasvuruEdit::btnIptalClick()
{
    if (!QBasvuru->isEditing() && !QBasvuru->updatesPending() && !QBanka->updatesPending()) return;
    if (QBanka->isEditing()) QBanka->cancel();
    QBanka->cancelUpdates();
    if (QBasvuru->isEditing()) QBasvuru->cancel();
    QBasvuru->cancelUpdates();
    closeForm(QDialog::Rejected);
}

// --- entry routines ------------------------------------------------------------------------

int EditCreditApplication(int applicationId)
{
    TFormKrediBasvuruEdit f(applicationId);
    const int r = Ui().execDialog(&f);
    // For a new file currentId is the number drawn by onNewRecord, so the caller learns it
    // although it passed 0. An editor closed without saving gives -1, even for an existing file.
    return r == QDialog::Accepted ? f.currentId : -1;
}

// The rights, key field and tag are set before createform runs the list. A mode above zero
// switches on its first two arguments, and the key it returns comes back as text, empty when it is
// null.
QString ShowCreditApplications(int mode)
{
    auto *f = new TFormKrediBasvuruBr;
    f->setrights(0, creditWrite() ? QString() : QStringLiteral("O"));
    f->setkeyfield(QStringLiteral("BV_ID"));
    f->setTag(mode);
    f->setsomethings();
    const QVariant key = f->createform(mode > 0, mode > 0, true, true, false, false);
    return key.isNull() ? QString() : key.toString();
}
