/*
 * Lets the user record telephone follow-up calls about workshop jobs in the table TELRAP: one form
 * edits a single report, the other filters, sorts and searches the list of them. The list opens
 * the record form through ShowPhoneReport, gets back the saved number or -1, and then runs its own
 * query again. Both entry routines check the user's right before they build a form. In the record
 * form the controls are bound to QTelRap, so lookups and topic locking work on field values rather
 * than on the widgets. The list keeps its last applied condition and parameters in m_where and
 * m_params, which each reload uses again.
 */
#include "workshop/phone_reports.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/sql_search.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "workshop/callback_lists.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A date box counts as filled only with a day after this one; the day itself and anything earlier
// mean "no date". Both the filter ranges and the date search depend on this limit.
const QDate kTelFirstReal(1900, 4, 9);

bool telDateSet(const QDateEdit *d) { return d->date() > kTelFirstReal; }

// The reports are headquarters' own; the whole "Rapor" menu follows `diger07`.
bool phoneReportsAllowed()
{
    // An empty right and "H" are both refused with a message; any other value lets the user in.
    const QString &r = CurrentUser.diger07;
    if (r.isEmpty() || r == QLatin1String("H")) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return false;
    }
    return true;
}

// One line of the topic grid. Each column name serves as the TELRAP field to bind, as the key in
// `boxes` and as the tail of the check box's object name, so it must be a real column of the
// table.
struct Topic {
    const char *column;
    const char *caption;
    QList<QPair<const char *, const char *>> subs;
};

const QList<Topic> &topics()
{
    // The order here is the order on screen. A topic may have no sub-topics, as the last one does;
    // updateTopics then has nothing to lock for it.
    static const QList<Topic> t{
        {"RANDEVU", "Randevu Süreci",
         {{"DETAY11", "Servise Telefonla Ulaşabilirlik"}, {"DETAY12", "İstenilen Zamanda Randevu Verilmemesi"},
          {"DETAY13", "Randevu Sadakati"}}},
        {"PERSON", "Servis Danışmanı", {{"DETAY21", "Güler Yüzlü Yaklaşımı"}, {"DETAY22", "Bilgi Seviyesi"}}},
        {"ISTTAMKALITE", "Bakım Onarım", {{"DETAY31", "Arızanın ilk seferde tamiri"}, {"DETAY32", "Hizmet Kalitesi"}}},
        {"PARCA", "Parça", {{"DETAY41", "Bulunabilirlik"}, {"DETAY42", "Parça Bekleme Süresi"}, {"DETAY43", "Fiyat"}}},
        {"FIYAT", "Ödeme Süreci", {{"DETAY51", "Alternatif Ödeme Seçenekleri"}, {"DETAY52", "Servis Fiyatları"}}},
        {"ZAMANTES", "Araç Teslimi", {{"DETAY61", "Aracın Temizliği"}, {"DETAY62", "Zamanında Teslim"}}},
        {"MUSDAVRAN", "Şikayet Süreci",
         {{"DETAY71", "Şikayetlerin Ele alınış Yöntemi"}, {"DETAY72", "İhtiyaçlara uygun çözüm sunulmaması"}}},
        {"URUN", "Ürün", {{"MOTOR", "Mekanik"}, {"ELKTRIK", "Elektrik"}, {"KAPORTA", "Kaporta/Boya"}, {"AKSESUAR", "Aksesuar"}}},
        {"GRNIYET", "Garanti Süreci", {}},
    };
    return t;
}

// Both form constructors call this first, because their fields and combos refer to the value lists
// by name. The status list is put in only when it is not there yet, so repeated calls do not
// replace it.
void registerPhoneLists()
{
    ValueLists &v = ValueLists::instance();
    if (!v.find(QStringLiteral("cxTelrapStatu")))
        v.put(QStringLiteral("cxTelrapStatu"), ValueLists::pairs({{0, QStringLiteral("Açık")}, {1, QStringLiteral("Kapalı")}}));
    RegisterCallBackLists();
}

// Ends before the WHERE clause on purpose: the list's constructor adds a condition that is never
// true, reopen adds the current filter and the sort order.
const char *const kListColumns =
    "SELECT SNO, BAYI_KOD, AD_SOYAD, TELNO, IEKAPATRH, ARATRH, MTAKAPA, ULASILAMADI, ARCG_ADSOY, GOR_ADSAY, PLAKA_NO, "
    "MYIL, MODEL_KOD, ISEMRINO, MTAKFACIL FROM TELRAP";

// Turns the position in cbSiralama into a column name, so this array and the combo's entries must
// keep the same order: position 2, "İ.E.K.Trh", gives IEKAPATRH. Positions outside 0 to 5 are
// clamped, so -1 (nothing chosen) sorts by SNO. The result goes straight into the SQL text and can
// only be one of these six names.
QString orderOf(int choice)
{
    static const char *const orders[] = {"SNO", "ISEMRINO", "IEKAPATRH", "ARATRH", "AD_SOYAD", "PLAKA_NO"};
    return QLatin1String(orders[qBound(0, choice, 5)]);
}

} // namespace

QString TurkishFold(const QString &text)
{
    QString s = text;
    s.replace(QChar(0x0130), QLatin1Char('i'));   // İ
    s.replace(QLatin1Char('I'), QChar(0x0131));   // I -> ı
    return s.toLower();
}

// ---------------------------------------------------------------- record form

TFormTelRap::TFormTelRap(QWidget *parent) : EditorDialog(parent)
{
    registerPhoneLists();
    setObjectName(QStringLiteral("FormTelRap"));
    setWindowTitle(QStringLiteral("TELEFON ŞİKAYET RAPORU KAYIT"));
    resize(980, 640);

    QTelRap = new Dataset(this);
    QTelRap->setObjectName(QStringLiteral("QTelRap"));
    QTelRap->setSql(QStringLiteral("SELECT * FROM TELRAP WHERE SNO = :SNO"));
    // The field list must be known before the loop below, which builds the INSERT and UPDATE
    // statements from it. A column added to TELRAP is therefore written without a change here.
    QTelRap->describeFields();
    QStringList cols, values, sets;
    for (int i = 0; i < QTelRap->fieldCount(); ++i) {
        const QString n = QTelRap->fieldAt(i).name();
        // SNO stays out of both statements: an insert gets it back through RETURNING, and an
        // update uses it only to find the row.
        if (n == QLatin1String("SNO")) continue;
        cols << n;
        values << QLatin1Char(':') + n;
        sets << n + QStringLiteral(" = :") + n;
    }
    // The number comes from the server's locked counter (see the table's insert trigger).
    QTelRap->setInsertSql(QStringLiteral("INSERT INTO TELRAP (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                          + values.join(QStringLiteral(", ")) + QStringLiteral(") RETURNING SNO"));
    QTelRap->setModifySql(QStringLiteral("UPDATE TELRAP SET ") + sets.join(QStringLiteral(", "))
                          + QStringLiteral(" WHERE SNO = :OLD_SNO"));
    QTelRap->field(QStringLiteral("MODEL_KOD")).setRequired(true).setDisplayLabel(QStringLiteral("Modeli"));
    QTelRap->field(QStringLiteral("MYIL")).setRequired(true).setDisplayLabel(QStringLiteral("Model Yılı"));
    QTelRap->onNewRecord = [this](Dataset &d) { newRecord(d); };
    // Runs before each post; the exception stops the post. The limits themselves are allowed, so
    // 1950 passes and 1949 is refused. A null year is let through here, as the field is already
    // marked as required.
    QTelRap->beforePost = [](Dataset &d) {
        const Field &y = d.field(QStringLiteral("MYIL"));
        if (!y.isNull() && (y.asInteger() < 1950 || y.asInteger() > 2150))
            throw DbError(QStringLiteral("'Model Yılı' alanının değeri 1950 ile 2150 arasında olmalıdır."));
    };

    QPerson = new Dataset(this);
    QPerson->setObjectName(QStringLiteral("QPerson"));
    QPerson->setReadOnly(true);
    // Lists the staff of one dealer only, so it has to be reopened whenever the report's dealer
    // changes; dealerChanged does that.
    QPerson->setSql(QStringLiteral("SELECT ISCI_KOD, ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :BAYI_KOD ORDER BY ISCI_ADI"));
    QModel = new Dataset(this);
    QModel->setObjectName(QStringLiteral("QModel"));
    QModel->setReadOnly(true);
    QModel->setSql(QStringLiteral("SELECT MODEL_KOD, MODEL_AD, MARKA FROM MODELKOD ORDER BY MODEL_KOD"));

    QVBoxLayout *lay = contentLayout();
    auto *head = new QGroupBox(this);
    auto *g = new QGridLayout(head);
    int row = 0, col = 0;
    // Fills the grid from left to right with pairs of label and editor, three pairs to a line: col
    // runs 0, 2, 4 and at 6 goes back to 0 on the next line. The order of the calls below is thus
    // the layout, and a new field moves all those after it.
    auto place = [&](const QString &caption, QWidget *w, int span = 1) {
        g->addWidget(new QLabel(caption, head), row, col);
        g->addWidget(w, row, col + 1, 1, span);
        col += 2;
        if (col >= 6) {
            col = 0;
            ++row;
        }
    };
    auto edit = [&](const char *field, const QString &caption) {
        auto *e = new DBEdit(head);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        e->setDataBinding(QTelRap, QLatin1String(field));
        place(caption, e);
        return e;
    };
    auto dateEdit = [&](const char *field, const QString &caption) {
        auto *e = new DBDateEdit(head);
        e->setObjectName(QStringLiteral("de") + QLatin1String(field));
        e->setDataBinding(QTelRap, QLatin1String(field));
        place(caption, e);
        return e;
    };
    auto *edSno = edit("SNO", QStringLiteral("Kayıt No"));
    // The number comes from the server, so the user may see it but not type it.
    edSno->setReadOnly(true);
    cbBayi = new DBLookupCombo(head);
    cbBayi->setObjectName(QStringLiteral("cbBayi"));
    if (Dataset *dealers = DM1().dataset(QStringLiteral("TBayi")))
        cbBayi->setListSource(dealers, QStringLiteral("SER_KOD"), QStringLiteral("SER_ADI2;SER_KOD"));
    cbBayi->setDataBinding(QTelRap, QStringLiteral("BAYI_KOD"));
    place(QStringLiteral("Bayi"), cbBayi);
    cbPerson = new DBLookupCombo(head);
    cbPerson->setObjectName(QStringLiteral("cbPerson"));
    cbPerson->setListSource(QPerson, QStringLiteral("ISCI_KOD"), QStringLiteral("ISCI_ADI"));
    cbPerson->setDataBinding(QTelRap, QStringLiteral("PERSON_KOD"));
    place(QStringLiteral("Danışman Personel"), cbPerson);
    edit("AD_SOYAD", QStringLiteral("Müşteri Adı Soyadı"));
    edit("TELNO", QStringLiteral("Telefon No"));
    edit("GSM", QStringLiteral("Cep Telefonu"));
    edit("EMAIL", QStringLiteral("E-mail"));
    edit("ADRES", QStringLiteral("Adres"));
    edit("SEMT", QStringLiteral("Semt/İlçe"));
    edit("ILI", QStringLiteral("İli"));
    edit("ISEMRINO", QStringLiteral("İş Emri No"));
    dateEdit("IEKAPATRH", QStringLiteral("İş Emri Kapanma Tarihi"));
    dateEdit("ARATRH", QStringLiteral("Aranan Tarih/Saat"));
    edit("ARCG_ADSOY", QStringLiteral("Aracı Getiren"));
    edit("GOR_ADSAY", QStringLiteral("Görüşülen Kişi"));
    edPlaka = edit("PLAKA_NO", QStringLiteral("Plaka"));
    // Enter in the plate box is caught by eventFilter, which fills in the model and the year from
    // the vehicle record.
    edPlaka->installEventFilter(this);
    cbModel = new DBLookupCombo(head);
    cbModel->setObjectName(QStringLiteral("cbModel"));
    cbModel->setListSource(QModel, QStringLiteral("MODEL_KOD"), QStringLiteral("MODEL_KOD;MODEL_AD;MARKA"));
    cbModel->setDataBinding(QTelRap, QStringLiteral("MODEL_KOD"));
    place(QStringLiteral("Modeli"), cbModel);
    edMyil = edit("MYIL", QStringLiteral("Model Yılı"));
    edit("ANKET_RAPNO", QStringLiteral("Anket Rapor No"));
    cbStatu = new DBComboBox(head);
    cbStatu->setObjectName(QStringLiteral("cbStatu"));
    cbStatu->setValueList(QStringLiteral("cxTelrapStatu"));
    cbStatu->setDataBinding(QTelRap, QStringLiteral("MTAKAPA"));
    place(QStringLiteral("  STATÜ "), cbStatu);
    // Shares row and col with `place`, so the boxes continue where the editors stopped. A box
    // takes both cells of a pair, as it carries its own caption.
    auto flag = [&](const char *field, const QString &caption) {
        auto *b = new DBCheckBox(head);
        b->setObjectName(QStringLiteral("cb") + QLatin1String(field));
        b->setText(caption);
        b->setValues(1, 0);
        b->setDataBinding(QTelRap, QLatin1String(field));
        // updateTopics finds the check boxes by field name through this map.
        boxes.insert(QLatin1String(field), b);
        g->addWidget(b, row, col, 1, 2);
        col += 2;
        if (col >= 6) {
            col = 0;
            ++row;
        }
    };
    flag("ULASILAMADI", QStringLiteral("Ulaşılamadı"));
    flag("SIKAYETCI", QStringLiteral("Şikayetçi"));
    auto *memo = new DBEdit(head);
    memo->setObjectName(QStringLiteral("edACIKLAMA"));
    memo->setDataBinding(QTelRap, QStringLiteral("ACIKLAMA"));
    // The 22 items placed so far fill seven lines and the first pair of the eighth, which leaves
    // row at 7. Stepping on to 8 keeps the description, which spans the remaining five columns,
    // from lying over that last box.
    ++row;
    g->addWidget(new QLabel(QStringLiteral("Açıklama"), head), row, 0);
    g->addWidget(memo, row, 1, 1, 5);
    lay->addWidget(head);

    // Topics: main topic boxes on the left of each line, their sub-topics beside them.
    auto *topicBox = new QGroupBox(QStringLiteral("ANA KONU / ALT KONU"), this);
    auto *tg = new QGridLayout(topicBox);
    int tr = 0;
    for (const Topic &t : topics()) {
        auto *main = new DBCheckBox(topicBox);
        main->setObjectName(QStringLiteral("cb") + QLatin1String(t.column));
        main->setText(QString::fromUtf8(t.caption));
        main->setValues(1, 0);
        main->setDataBinding(QTelRap, QLatin1String(t.column));
        QFont bold = main->font();
        bold.setBold(true);
        main->setFont(bold);
        boxes.insert(QLatin1String(t.column), main);
        tg->addWidget(main, tr, 0);
        QStringList subs;
        int c = 1;
        for (const auto &s : t.subs) {
            auto *b = new DBCheckBox(topicBox);
            b->setObjectName(QStringLiteral("cb") + QLatin1String(s.first));
            b->setText(QString::fromUtf8(s.second));
            b->setValues(1, 0);
            b->setDataBinding(QTelRap, QLatin1String(s.first));
            boxes.insert(QLatin1String(s.first), b);
            tg->addWidget(b, tr, c++);
            subs << QLatin1String(s.first);
        }
        // Entered for every main topic, even with an empty list, as updateTopics walks this map to
        // decide what to lock.
        subTopics.insert(QLatin1String(t.column), subs);
        const QString column = QLatin1String(t.column);
        // `clicked` fires on the user's action only, not when the box is set from a newly opened
        // record; openReport therefore calls updateTopics itself. The column name is captured by
        // value because the slot runs long after this loop.
        connect(main, &QCheckBox::clicked, this, [this, column] { updateTopics(column); });
        ++tr;
    }
    lay->addWidget(topicBox, 1);

    btnSakla = addButton("btnSakla", QStringLiteral("Sakla F2"), [this] { btnSaklaClick(); });
    btnVazgec = addButton("btnVazgec", QStringLiteral("Vazgeç F9"), [this] { btnVazgecClick(); });
    // Reacts to the field and not to the combo, so a dealer set from code reloads the staff list
    // as well.
    connect(QTelRap, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f && f->name() == QLatin1String("BAYI_KOD")) RunGuarded([this] { dealerChanged(); });
    });
}

// Gives a new report its starting values. The smallint columns get 0, so flags and topics begin as
// "no" rather than null. MYIL is left out because 0 would fail the 1950 to 2150 check in
// beforePost; it stays null until the user or the plate lookup fills it.
void TFormTelRap::newRecord(Dataset &d)
{
    for (int i = 0; i < d.fieldCount(); ++i) {
        Field &f = d.fieldAt(i);
        if (f.typeOid() == 21 && f.name() != QLatin1String("MYIL")) f.setValue(0);   // smallint columns
    }
    d.setValue(QStringLiteral("ARATRH"), QDateTime(AppClock().today(), QTime(0, 0)));
    d.setValue(QStringLiteral("BAYI_KOD"), OwnDealerCode);
}

// Loads the report with this number, or begins a new one when no row has it; callers pass -1 for a
// new report. The staff list and the topic locks depend on the record's values, so they are
// brought up to date last.
void TFormTelRap::openReport(double number)
{
    QModel->open();
    QTelRap->close();
    QTelRap->setParam(QStringLiteral("SNO"), number);
    QTelRap->open();
    if (QTelRap->isEmpty()) QTelRap->append();
    dealerChanged();
    updateTopics();
}

void TFormTelRap::dealerChanged()
{
    QPerson->close();
    QPerson->setParam(QStringLiteral("BAYI_KOD"), QTelRap->value(QStringLiteral("BAYI_KOD")).toString());
    QPerson->open();
    // The staff code in the report may be unchanged while the list behind it is new, so the combo
    // is told to read its display text again.
    cbPerson->link().refresh();
}

// Sub-topics can be edited only while their main topic is 1; 0 and null both lock them. An empty
// name goes through all main topics, otherwise just the named one is handled. Only the read-only
// state changes here, the values stay as they are.
void TFormTelRap::updateTopics(const QString &mainTopic)
{
    for (auto it = subTopics.cbegin(); it != subTopics.cend(); ++it) {
        if (!mainTopic.isEmpty() && it.key() != mainTopic) continue;
        const bool on = QTelRap->isActive() && QTelRap->value(it.key()).toInt() == 1;
        for (const QString &s : it.value())
            if (DBCheckBox *b = boxes.value(s)) b->link().setReadOnly(!on);
    }
}

// Takes the model and the model year from the vehicle with the report's plate. An empty plate or
// one without a vehicle changes nothing.
void TFormTelRap::plateLookup()
{
    const QString plate = QTelRap->value(QStringLiteral("PLAKA_NO")).toString().trimmed();
    if (plate.isEmpty()) return;
    // The vehicle's model code names a sales model; the report keeps its main model.
    const QVariantList r = MainConnection()
                               .exec(QStringLiteral("SELECT COALESCE(K.MODEL_KOD, M.MODEL, A.ARC_MODEL_KODU), A.ARC_MODEL_TRH "
                                                    "FROM ARAC A LEFT JOIN MODELKOD K ON K.MODEL_KOD = A.ARC_MODEL_KODU "
                                                    "LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = A.ARC_MODEL_KODU "
                                                    "WHERE A.PLAKA = :PLAKA LIMIT 1"),
                                     {{QStringLiteral("PLAKA"), plate}})
                               .rowValues(0);
    if (r.isEmpty()) return;
    // Values can be set only in edit state, and a stored report that was just opened is not in it
    // yet.
    if (!QTelRap->isEditing()) QTelRap->edit();
    if (!r.value(0).toString().isEmpty()) QTelRap->setValue(QStringLiteral("MODEL_KOD"), r.value(0));
    // Empty vehicle data must not wipe out what the user typed, so the year is copied only when it
    // is above 1950; a 0 or a null leaves MYIL alone.
    if (!r.value(1).isNull() && r.value(1).toInt() > 1950) QTelRap->setValue(QStringLiteral("MYIL"), r.value(1));
}

// Closes the form with OK after writing the open changes. If post throws, accept is not reached
// and the form stays open with the entries.
bool TFormTelRap::btnSaklaClick()
{
    if (QTelRap->isEditing()) QTelRap->post();
    // Read after the post, since a new report has no number before the insert returns it.
    m_saved = QTelRap->value(QStringLiteral("SNO")).toDouble();
    accept();
    return true;
}

void TFormTelRap::btnVazgecClick()
{
    // Unsaved changes are dropped without a question. The -1 below tells the caller that nothing
    // was saved.
    if (QTelRap->isEditing()) QTelRap->cancel();
    m_saved = -1;
    reject();
}

void TFormTelRap::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F2) {
        RunGuarded([this] { btnSaklaClick(); });
        return;
    }
    // Escape takes the same way as F9; QDialog's own handling would close the form without
    // cancelling the open edit in the dataset.
    if (e->key() == Qt::Key_F9 || e->key() == Qt::Key_Escape) {
        btnVazgecClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TFormTelRap::eventFilter(QObject *o, QEvent *e)
{
    if (o == edPlaka && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            RunGuarded([this] {
                // The typed plate reaches the field first.
                if (QTelRap->value(QStringLiteral("PLAKA_NO")).toString() != edPlaka->text()) {
                    // plateLookup reads the field and not the edit box, so the typed text has to
                    // be stored before the call.
                    if (!QTelRap->isEditing()) QTelRap->edit();
                    QTelRap->setValue(QStringLiteral("PLAKA_NO"), edPlaka->text());
                }
                plateLookup();
            });
            // The key ends here. Passed on, Enter could press the dialog's default button and
            // close the form in the middle of the entry.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Edits one report modally and returns its number after OK. Without the right, on cancel, or when
// the report could not be opened, the result is -1.
double ShowPhoneReport(double number)
{
    if (!phoneReportsAllowed()) return -1;
    auto *f = new TFormTelRap(WorkshopWindowOwner());
    double result = -1;
    bool opened = false;
    RunGuarded([&] {
        f->openReport(number);
        // Reached only if openReport did not throw; otherwise the flag stays false and the
        // half-loaded form is never shown.
        opened = true;
    });
    if (opened && Ui().execDialog(f) == QDialog::Accepted) result = f->savedNumber();
    delete f;
    return result;
}

// ---------------------------------------------------------------- list

TFormTelrpBr::TFormTelrpBr(QWidget *parent) : EditorDialog(parent)
{
    registerPhoneLists();
    setObjectName(QStringLiteral("FormTelrpBr"));
    setWindowTitle(QStringLiteral("TELEFON RAPORLARI"));
    resize(1200, 660);
    QTelrp = new Dataset(this);
    QTelrp->setObjectName(QStringLiteral("QTelrp"));
    QTelrp->setReadOnly(true);
    // The condition is never true, so the fields can be described without reading a row.
    QTelrp->setSql(QLatin1String(kListColumns) + QStringLiteral(" WHERE 1 = 0"));
    QTelrp->describeFields();
    // `format` has three forms: a leading '@' names a value list, so "@cxTelrapStatu" shows the
    // text of that list; an empty string means no formatting; anything else is a display format
    // such as "dd.MM.yyyy".
    struct Col {
        const char *name, *caption, *format;
    };
    const ::QList<Col> cols{{"SNO", "S.No", "0"},
                            {"BAYI_KOD", "Bayi", "@cxRepBayiler"},
                            {"AD_SOYAD", "Ad Soyad", ""},
                            {"TELNO", "Tel No", ""},
                            {"IEKAPATRH", "İ.E.K.Trh", "dd.MM.yyyy"},
                            {"ARATRH", "Aranan Trh", "dd.MM.yyyy"},
                            {"MTAKAPA", "Statü", "@cxTelrapStatu"},
                            {"ULASILAMADI", "Ulaşılamadı", "@cxTakipIsaret"},
                            {"ARCG_ADSOY", "Aracı Getiren Kişi Adı Soyadı", ""},
                            {"GOR_ADSAY", "Görüşülen Kişi Adı Soyadı", ""},
                            {"PLAKA_NO", "Plaka", ""},
                            {"MYIL", "M.Yılı", ""},
                            {"MODEL_KOD", "Modeli", ""},
                            {"ISEMRINO", "İş Emri No", ""}};
    QStringList order;
    // Everything is hidden first, so just the columns named in `cols` are shown, in that order.
    for (int i = 0; i < QTelrp->fieldCount(); ++i) QTelrp->fieldAt(i).setVisible(false);
    for (const Col &c : cols) {
        Field &f = QTelrp->field(QLatin1String(c.name));
        f.setVisible(true).setDisplayLabel(QString::fromUtf8(c.caption));
        if (*c.format == '@') f.setValueList(QLatin1String(c.format + 1));
        else if (*c.format) f.setDisplayFormat(QLatin1String(c.format));
        order << f.name();
    }

    QVBoxLayout *lay = contentLayout();
    auto *top = new QHBoxLayout;
    auto *filter = new QGroupBox(this);
    auto *fl = new QGridLayout(filter);
    edAdSoyad = new QLineEdit(filter);
    edAdSoyad->setObjectName(QStringLiteral("edAdSoyad"));
    deAra1 = OptionalDateBox(filter, "deAra1");
    deAra2 = OptionalDateBox(filter, "deAra2");
    deIek1 = OptionalDateBox(filter, "deIek1");
    deIek2 = OptionalDateBox(filter, "deIek2");
    cbStatu = new QComboBox(filter);
    cbStatu->setObjectName(QStringLiteral("cbStatu"));
    // btnFiltreleClick chooses its condition by the position of these entries. The first one is
    // current from the start, so the form opens with the open reports.
    cbStatu->addItems({QStringLiteral("Açık"), QStringLiteral("Kapalı"), QStringLiteral("Ulaşılamadı")});
    cbSiralama = new QComboBox(filter);
    cbSiralama->setObjectName(QStringLiteral("cbSiralama"));
    // orderOf maps these entries by position to the sort columns, so both lists must be changed
    // together.
    cbSiralama->addItems({QStringLiteral("S.No"), QStringLiteral("İ.E.No"), QStringLiteral("İ.E.K.Trh"), QStringLiteral("Ara.trh"),
                          QStringLiteral("Ad Soyad"), QStringLiteral("Plaka")});
    btnFiltrele = ActionButton(filter, "btnFiltrele", QStringLiteral("Filtrele"), [this] { btnFiltreleClick(); });
    fl->addWidget(new QLabel(QStringLiteral("Ad Soyad"), filter), 0, 0);
    fl->addWidget(edAdSoyad, 0, 1, 1, 2);
    fl->addWidget(new QLabel(QStringLiteral("Aranan Tarih Aralığı"), filter), 1, 0);
    fl->addWidget(deAra1, 1, 1);
    fl->addWidget(deAra2, 1, 2);
    fl->addWidget(new QLabel(QStringLiteral("İ.E.K.Tarih Aralığı"), filter), 2, 0);
    fl->addWidget(deIek1, 2, 1);
    fl->addWidget(deIek2, 2, 2);
    fl->addWidget(new QLabel(QStringLiteral("Statü"), filter), 0, 3);
    fl->addWidget(cbStatu, 0, 4);
    fl->addWidget(new QLabel(QStringLiteral("Sıralama Değiş"), filter), 1, 3);
    fl->addWidget(cbSiralama, 1, 4);
    fl->addWidget(btnFiltrele, 2, 4);
    top->addWidget(filter, 1);

    auto *search = new QGroupBox(this);
    auto *sl = new QGridLayout(search);
    auto searchEdit = [&](const char *name, const QString &caption, int row) {
        auto *e = new QLineEdit(search);
        e->setObjectName(QLatin1String(name));
        auto *l = new QLabel(caption, search);
        // As the buddy of the label, the box gets the focus through the letter marked with & in
        // the caption.
        l->setBuddy(e);
        sl->addWidget(l, row, 0);
        sl->addWidget(e, row, 1);
        e->installEventFilter(this);
        return e;
    };
    edAraIeNo = searchEdit("edAraIeNo", QStringLiteral("Aranan I.E. &No"), 0);
    edAraAdSoyad = searchEdit("edAraAdSoyad", QStringLiteral("Aranan &Ad Soyad"), 1);
    edAraPlaka = searchEdit("edAraPlaka", QStringLiteral("Aranan &Plaka"), 2);
    deAraTarih = OptionalDateBox(search, "deAraTarih");
    auto *lt = new QLabel(QStringLiteral("Aranan &Tarih"), search);
    lt->setBuddy(deAraTarih);
    sl->addWidget(lt, 3, 0);
    sl->addWidget(deAraTarih, 3, 1);
    deAraTarih->installEventFilter(this);
    top->addWidget(search);
    lay->addLayout(top);

    DsTelrp = new DatasetModel(QTelrp, this);
    gridTelrp = new GridView(this, QStringLiteral("gridTelrp"));
    gridTelrp->setEditable(false);
    gridTelrp->setModel(DsTelrp);
    gridTelrp->showOnly(order);
    GridCells::of(gridTelrp).setCheckBox(QStringLiteral("ULASILAMADI"), 1, 0);
    gridTelrp->setFooterVisible(true);
    gridTelrp->setFooterSummary(QStringLiteral("SNO"), SummaryKind::Count);
    LinkGridCursor(gridTelrp, QTelrp);
    lay->addWidget(gridTelrp, 1);

    btnSec = addLeftButton("btnSec", QStringLiteral("&Seç"), [this] { btnSecClick(); });
    btnYeni = addLeftButton("btnYeni", QStringLiteral("&Yeni Kayıt"), [this] { btnYeniClick(); });
    btnDegistir = addLeftButton("btnDegistir", QStringLiteral("&Değiştir"), [this] { btnDegistirClick(); });
    btnSil = addLeftButton("btnSil", QStringLiteral("Kayıt Si&l"), [this] { btnSilClick(); });
    btnKapat = addCloseButton(QStringLiteral("&Kapat"), "btnKapat");
    // Hidden by default; ShowPhoneReportList shows it when the list is opened to pick a row.
    btnSec->hide();
    btnYeni->installEventFilter(this);

    // `activated` comes only from the user's choice, so setting the combo from code starts no
    // query.
    connect(cbSiralama, &QComboBox::activated, this, Guarded([this] { orderChanged(); }));
    OnRowChosen(gridTelrp, this, [this] { activateRow(); });
    connect(QTelrp, &Dataset::resetDone, this, [this] { updateButtons(); });
    updateButtons();
}

void TFormTelrpBr::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The filter runs when the form first appears. Later show events, such as after a restore,
    // must not reload the list and move the user's row.
    if (m_shown) return;
    m_shown = true;
    RunGuarded([this] { btnFiltreleClick(); });
    edAraIeNo->setFocus();
}

// Editing needs a current row and must not be barred by the "allowed" property. A missing property
// counts as allowed. The bar lives in a property because this method runs after every reload and
// would otherwise enable the button again.
void TFormTelrpBr::updateButtons()
{
    const QVariant allowed = btnDegistir->property("allowed");
    btnDegistir->setEnabled(QTelrp->hasCurrentRow() && (!allowed.isValid() || allowed.toBool()));
}

// Builds the condition and its parameters together from the filter boxes, then reloads. They are
// kept as a pair, so a later reload repeats the filter last applied and not texts typed since
// then.
void TFormTelrpBr::btnFiltreleClick()
{
    // A condition that always holds, so the joined text is never empty and reopen does not fall
    // back to its default.
    QStringList where{QStringLiteral("1 = 1")};
    m_params.clear();
    const QString name = edAdSoyad->text().trimmed();
    if (!name.isEmpty()) {
        where << SearchCondition(QStringLiteral("AD_SOYAD"), SearchKind::Contains, QStringLiteral("AD_SOYAD"),
                                 {QStringLiteral("AD_SOYAD")});
        m_params.insert(QStringLiteral("AD_SOYAD"), SearchPattern(name, SearchKind::Contains));
    }
    // A day range covers the whole last day: before the next day's midnight.
    auto range = [&](const char *column, QDateEdit *from, QDateEdit *to, const char *p1, const char *p2) {
        if (telDateSet(from)) {
            where << QLatin1String(column) + QStringLiteral(" >= CAST(:") + QLatin1String(p1) + QStringLiteral(" AS timestamp)");
            m_params.insert(QLatin1String(p1), QDateTime(from->date(), QTime(0, 0)));
        }
        if (telDateSet(to)) {
            where << QLatin1String(column) + QStringLiteral(" < CAST(:") + QLatin1String(p2) + QStringLiteral(" AS timestamp)");
            m_params.insert(QLatin1String(p2), QDateTime(to->date().addDays(1), QTime(0, 0)));
        }
    };
    range("ARATRH", deAra1, deAra2, "ARA1", "ARA2");
    range("IEKAPATRH", deIek1, deIek2, "IEK1", "IEK2");
    // A null status counts as open. "Ulaşılamadı" lists open reports marked as not reached, which
    // "Açık" includes too. With nothing chosen there is no limit on the status.
    switch (cbStatu->currentIndex()) {
    case 0:
        where << QStringLiteral("COALESCE(MTAKAPA, 0) = 0");
        break;
    case 1:
        where << QStringLiteral("MTAKAPA = 1");
        break;
    case 2:
        where << QStringLiteral("COALESCE(MTAKAPA, 0) = 0") << QStringLiteral("ULASILAMADI = 1");
        break;
    default:
        break;
    }
    m_where = where.join(QStringLiteral(" AND "));
    reopen();
}

// Keeps the cursor on the same report in the new order; without a current row the invalid value
// makes reopen skip the search.
void TFormTelrpBr::orderChanged() { reopen(QTelrp->hasCurrentRow() ? QTelrp->value(QStringLiteral("SNO")) : QVariant()); }

void TFormTelrpBr::reopen(const QVariant &goTo)
{
    // Applies when no filter has been run yet: open reports only, for which no parameter is
    // needed.
    if (m_where.isEmpty()) m_where = QStringLiteral("COALESCE(MTAKAPA, 0) = 0");
    QTelrp->close();
    QTelrp->setSql(QLatin1String(kListColumns) + QStringLiteral(" WHERE ") + m_where + QStringLiteral(" ORDER BY ")
                   + orderOf(cbSiralama->currentIndex()));
    // Values from the previous filter must not remain, because the new text may lack their
    // placeholders.
    QTelrp->clearParams();
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) QTelrp->setParam(it.key(), it.value());
    QTelrp->open();
    // The report may have dropped out of the filter, for example when it was closed in the record
    // form; then there is no row to go back to.
    if (goTo.isValid() && !goTo.isNull()) QTelrp->locate(QStringLiteral("SNO"), goTo);
    updateButtons();
}

// Goes to the first row whose field begins with the text, ignoring case: "34 ab" finds "34 AB
// 123". The search starts at the top each time, so a repeated Enter stays on the same row. Without
// a match the cursor does not move and the result is false.
bool TFormTelrpBr::locateText(const QString &field, const QString &text)
{
    if (!QTelrp->isActive()) return false;
    const QString wanted = TurkishFold(text.trimmed());
    const int col = QTelrp->field(field).index();
    for (int r = 0; r < QTelrp->recordCount(); ++r)
        if (TurkishFold(QTelrp->rowValue(r, col).toString()).startsWith(wanted)) {
            QTelrp->setRecNo(r);
            return true;
        }
    return false;
}

// Compares the day alone, so a call stored with a time of day is found as well. The first match in
// the present order wins.
bool TFormTelrpBr::locateDate(const QDate &day)
{
    if (!QTelrp->isActive()) return false;
    const int col = QTelrp->field(QStringLiteral("ARATRH")).index();
    for (int r = 0; r < QTelrp->recordCount(); ++r)
        if (QTelrp->rowValue(r, col).toDateTime().date() == day) {
            QTelrp->setRecNo(r);
            return true;
        }
    return false;
}

bool TFormTelrpBr::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // The filter sits on the button, so Insert starts a new report only while this button has
        // the focus.
        if (o == btnYeni && k->key() == Qt::Key_Insert) {
            RunGuarded([this] { btnYeniClick(); });
            return true;
        }
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        QWidget *w = qobject_cast<QWidget *>(o);
        if (w == edAraIeNo || w == edAraAdSoyad || w == edAraPlaka || w == deAraTarih) {
            if (enter) {
                RunGuarded([&] {
                    if (w == edAraIeNo) locateText(QStringLiteral("ISEMRINO"), edAraIeNo->text());
                    else if (w == edAraAdSoyad) locateText(QStringLiteral("AD_SOYAD"), edAraAdSoyad->text());
                    else if (w == edAraPlaka) locateText(QStringLiteral("PLAKA_NO"), edAraPlaka->text());
                    else if (telDateSet(deAraTarih)) locateDate(deAraTarih->date());
                });
                // Consumed even when nothing was found, so that Enter in a search box cannot press
                // a button of the dialog.
                return true;
            }
            // The arrow keys move the row in the list while the focus stays in the search box. The
            // date box is left out because it needs them to change its own value.
            if ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) && w != deAraTarih && QTelrp->isActive()) {
                RunGuarded([&] { k->key() == Qt::Key_Down ? QTelrp->next() : QTelrp->prior(); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

// A chosen row is picked when the list serves for picking, else opened for editing if that is
// allowed. isVisible is false as long as the form itself is not on screen, which is why selectMode
// is tested as well.
void TFormTelrpBr::activateRow()
{
    if (btnSec->isVisible() || (selectMode && btnSec->isEnabled())) btnSecClick();
    else if (btnDegistir->isEnabled()) btnDegistirClick();
}

void TFormTelrpBr::btnDegistirClick()
{
    if (!btnDegistir->isEnabled() || !QTelrp->hasCurrentRow()) return;
    // Taken before the record form opens and used afterwards to find the row again. The reload
    // follows a cancel too and keeps the filter last applied.
    const QVariant number = QTelrp->value(QStringLiteral("SNO"));
    ShowPhoneReport(number.toDouble());
    reopen(number);
}

void TFormTelrpBr::btnYeniClick()
{
    if (!btnYeni->isEnabled()) return;
    const double number = ShowPhoneReport(-1);
    // Only a saved report has a positive number; after a cancel the list stays untouched. The
    // filter boxes are read afresh here, so a new report that does not meet them is not in the
    // list.
    if (number > 0) {
        btnFiltreleClick();
        QTelrp->locate(QStringLiteral("SNO"), number);
    }
}

void TFormTelrpBr::btnSilClick()
{
    if (!QTelrp->hasCurrentRow()) return;
    // "No", "Cancel" and a closed question all keep the report.
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    // QTelrp is read-only, so the row is deleted by its number directly and the list is read
    // again.
    MainConnection().exec(QStringLiteral("DELETE FROM TELRAP WHERE SNO = :SNO"),
                          {{QStringLiteral("SNO"), QTelrp->value(QStringLiteral("SNO"))}});
    reopen();
}

void TFormTelrpBr::btnSecClick()
{
    if (!btnSec->isEnabled() || !QTelrp->hasCurrentRow()) return;
    // Starts from a blank value, so nothing of an earlier choice remains; only the job number and
    // the plate are filled, each cut to 15 characters.
    picked = TypeIsEmri();
    picked.IsEmriNo = QTelrp->value(QStringLiteral("ISEMRINO")).toString().left(15);
    picked.PlakaNo = QTelrp->value(QStringLiteral("PLAKA_NO")).toString().left(15);
    accept();
}

// Opens the list in the way `mode` asks for. Modes 1 and 2 are modal and return the chosen job;
// every other mode opens a free window and returns an empty result at once. The result is also
// empty when the right is missing or the user closes the list without a choice.
TypeIsEmri ShowPhoneReportList(int mode, int dealerSide)
{
    Q_UNUSED(dealerSide);
    TypeIsEmri result;
    if (!phoneReportsAllowed()) return result;
    auto *f = new TFormTelrpBr(WorkshopWindowOwner());
    if (mode == 5) {
        f->btnSec->setEnabled(false);
        f->edAraIeNo->setFocus();
    }
    // Picking without new or edit. After taking these away it continues as mode 1, so this block
    // has to stand before the next one.
    if (mode == 2) {
        f->btnYeni->setEnabled(false);
        // Disabling the button alone would not last: updateButtons sets it again at each reload
        // and asks for this property.
        f->btnDegistir->setProperty("allowed", false);
        f->btnDegistir->setEnabled(false);
        mode = 1;
    }
    if (mode == 1) {
        f->selectMode = true;
        f->btnSec->show();
        if (Ui().execDialog(f) == QDialog::Accepted) result = f->picked;
        // Deleted only after `picked` has been copied out.
        delete f;
        return result;
    }
    // Nobody keeps a pointer to the free window, so it deletes itself when closed. The modal
    // branch must not use this attribute, as it still reads the form after the dialog has ended.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->setModal(false);
    f->show();
    f->raise();
    return result;
}
