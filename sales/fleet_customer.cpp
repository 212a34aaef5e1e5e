/*
 * Runs the record window of one fleet customer: the MUSTERI row, its contacts, further tax numbers
 * and vehicle park, plus the duplicate search and the openings of four reports. The customer
 * dataset QMusteri leads. Child rows may be changed while it is being edited and it already has a
 * number, and they wait in caches until the save writes them with the customer in one transaction.
 * Its signals drive the button states, the person or company layout and the district list. Control
 * enters through ShowFleetCustomer, which checks the user's right before building the form.
 */
#include "sales/fleet_customer.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/record_use.h"
#include "core/excel/excel_reader.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/forms/message_board.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/masterdata/admin_common.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/text/text_helpers.h"
#include "core/ui/data_editors.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/save_datasets.h"
#include "core/ui/ui_service.h"
#include "sales/sales_services.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>

namespace {

// A lookup narrowed only while its list is dropped down: the stored value is named whatever
// the narrowing, and the user picks among the narrowed items. The list widens again after
// the pick is written (the combo reports the pick after it closes its list).
class NarrowedWhenDropped : public DBLookupCombo {
public:
    // Takes the two callbacks by value and moves them in. What they capture must live as long as
    // the combo; here they capture the form, which is the combo's parent.
    NarrowedWhenDropped(QWidget *parent, std::function<void()> narrow, std::function<void()> widen)
        : DBLookupCombo(parent), m_narrow(std::move(narrow)), m_widen(std::move(widen))
    {
    }
    void showPopup() override
    {
        // The filter has to be in place before the base class shows the list, otherwise the first
        // drop-down would still offer the full set.
        m_narrow();
        DBLookupCombo::showPopup();
    }
    void hidePopup() override
    {
        DBLookupCombo::hidePopup();
        // A zero timer runs once control is back in the event loop, so the widening follows the
        // pick instead of interrupting it. Giving this as the context object drops the call if the
        // combo is destroyed first.
        QTimer::singleShot(0, this, [this] { RunGuarded(m_widen); });
    }

private:
    std::function<void()> m_narrow, m_widen;
};

// Dealer code written to MUS_BAYI for customers created here, and the code
// FleetCustomerMatchWarning compares with to tell own customers from those of other dealers. Both
// uses must keep the same spelling.
const QString kHq = QStringLiteral("NORVA");

// Tells a real number from mask punctuation: "(   )" has no digit and gives false, "(212)" gives
// true. An empty string gives false.
bool hasDigit(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.isDigit(); });
}

QString trimmed(const QVariant &v)
{
    return v.toString().trimmed();
}


// Columns of MUSTERI that the record writes.
const QStringList &customerColumns()
{
    // Each name serves both as a column and as the parameter of the same name, so the statements
    // below stay in step with this one list. A column missing here is still read by SELECT * and
    // can be shown, but a change to it is not written.
    static const QStringList c{
        QStringLiteral("MUS_BAYI"),   QStringLiteral("MUS_INS_USR"),  QStringLiteral("MUS_UPD_USR"),  QStringLiteral("MUS_TIP"),
        QStringLiteral("MUS_ADI1"),   QStringLiteral("MUS_ADI2"),     QStringLiteral("MUS_TEL1"),     QStringLiteral("MUS_TEL2"),
        QStringLiteral("MUS_TEL3"),   QStringLiteral("MUS_TEL4"),     QStringLiteral("MUS_FAKS"),     QStringLiteral("MUS_ADRES1"),
        QStringLiteral("MUS_PK1"),    QStringLiteral("MUS_SEMT1"),    QStringLiteral("MUS_IL1"),      QStringLiteral("MUS_ADRES2"),
        QStringLiteral("MUS_PK2"),    QStringLiteral("MUS_SEMT2"),    QStringLiteral("MUS_IL2"),      QStringLiteral("MUS_VD"),
        QStringLiteral("MUS_VNO"),    QStringLiteral("MUS_EMAIL"),    QStringLiteral("MUS_WEB"),      QStringLiteral("MUS_SEKTOR"),
        QStringLiteral("MUS_CINSIYET"), QStringLiteral("MUS_KIMTIP"), QStringLiteral("MUS_MEDENIHAL"), QStringLiteral("MUS_PER_SSH"),
        QStringLiteral("MUS_BOLGE_SSH"), QStringLiteral("MUS_REFS"),  QStringLiteral("MUS_BILGI"),    QStringLiteral("ORG_TIP")};
    return c;
}

// Builds the column list and the parameter list from the same sequence, so position n of one
// always belongs to position n of the other. The customer number and both timestamps are made by
// the server and come back through RETURNING, which is how the form learns the number of a new
// customer.
QString insertCustomerSql()
{
    QStringList params;
    for (const QString &c : customerColumns()) params << QLatin1Char(':') + c;
    return QStringLiteral("INSERT INTO MUSTERI (MUS_ID, MUS_INS_DATE, MUS_UPD_DATE, %1) VALUES ((SELECT YENINO FROM SP_NEW_MUSTERI()),"
                          " clock_timestamp(), clock_timestamp(), %2) RETURNING MUS_ID, MUS_INS_DATE, MUS_UPD_DATE")
        .arg(customerColumns().join(u", "), params.join(u", "));
}

// Builds the SET list from the same columns, with the row located by the key value it had when
// read. The new change time comes back through RETURNING.
QString modifyCustomerSql()
{
    QStringList sets;
    // The inserting user is left out, so a later change by someone else keeps the name of whoever
    // created the customer.
    for (const QString &c : customerColumns())
        if (c != QLatin1String("MUS_INS_USR")) sets << c + QStringLiteral(" = :") + c;
    return QStringLiteral("UPDATE MUSTERI SET MUS_UPD_DATE = clock_timestamp(), %1 WHERE MUS_ID = :OLD_MUS_ID RETURNING MUS_UPD_DATE")
        .arg(sets.join(u", "));
}

} // namespace

// Puts the fixed choice lists into the shared registry under the names by which combo boxes ask
// for them. The form's constructor calls this before it builds its combos; further calls return at
// once because of the static flag.
void RegisterFleetCustomerLists()
{
    static bool done = false;
    if (done) return;
    done = true;
    auto &v = ValueLists::instance();
    // The stored letter is the first of each pair, the shown text the second. "B" is also what
    // updateLayout tests to switch to the layout for a person, so the letter cannot be changed
    // here alone.
    v.put(QStringLiteral("cxMusTip"), ValueLists::pairs({{QStringLiteral("B"), QStringLiteral("Bireysel")},
                                                         {QStringLiteral("K"), QStringLiteral("Kurumsal")}}));
    v.put(QStringLiteral("cxCinsiyet"), ValueLists::pairs({{QStringLiteral("E"), QStringLiteral("Erkek")},
                                                           {QStringLiteral("K"), QStringLiteral("Kadın")}}));
    v.put(QStringLiteral("cxIrtibat"), ValueLists::pairs({{0, QStringLiteral("Hayır")}, {1, QStringLiteral("Evet")}}));
}

// Looks for other customers sharing at least one of the four values. The conditions are joined
// with OR, so with a tax number and a mobile number given the filter reads "MUS_VNO = :VNO OR
// MUS_TEL3 = :TEL3". Matches come back in ascending customer number; callers rely on the first one
// for the warning text.
QList<FleetCustomerMatch> FindFleetCustomerMatches(int ownId, const QString &taxNo, const QString &name, const QString &tel1,
                                                   const QString &gsm1)
{
    QList<FleetCustomerMatch> out;
    QStringList any;
    // The customer being edited is excluded by its own number. A new customer passes 0, because
    // its number is drawn by the insert.
    QVariantMap p{{QStringLiteral("ID"), ownId}};
    // Adds a condition and its parameter together, so a blank value leaves neither behind.
    // Trimming serves the blank test alone; the value is bound as it was given and compared for
    // equality.
    const auto add = [&](const char *column, const char *param, const QString &value) {
        if (value.trimmed().isEmpty()) return;
        any << QStringLiteral("%1 = :%2").arg(QLatin1String(column), QLatin1String(param));
        p.insert(QLatin1String(param), value);
    };
    add("MUS_VNO", "VNO", taxNo);
    add("MUS_ADI1", "ADI", name);
    add("MUS_TEL1", "TEL1", tel1);
    add("MUS_TEL3", "TEL3", gsm1);
    // With nothing to search for, the statement would contain an empty pair of brackets and fail,
    // so the empty list is returned before the database is asked.
    if (any.isEmpty()) return out;
    const PgResult r = MainConnection().exec(
        QStringLiteral("SELECT MUS_ID, MUS_BAYI, MUS_ADI1, MUS_TEL1, MUS_TEL3, MUS_SEMT1, MUS_IL1 FROM MUSTERI"
                       " WHERE MUS_ID <> :ID AND (%1) ORDER BY MUS_ID")
            .arg(any.join(QStringLiteral(" OR "))),
        p);
    // Values are taken by position, so the order of the SELECT list and the order of the
    // FleetCustomerMatch members must be changed together.
    for (int i = 0; i < r.rowCount(); ++i)
        out << FleetCustomerMatch{r.value(i, 0).toInt(),          trimmed(r.value(i, 1)), trimmed(r.value(i, 2)),
                                  r.value(i, 3).toString(),       r.value(i, 4).toString(), trimmed(r.value(i, 5)),
                                  trimmed(r.value(i, 6))};
    return out;
}

// Chooses the text by the dealer of the single match passed in. checkDuplicates passes the match
// with the lowest number, so if customer 17 belongs to another dealer and customer 30 to kHq, the
// warning speaks of another dealer.
QString FleetCustomerMatchWarning(const FleetCustomerMatch &first)
{
    return first.dealer == kHq ? QStringLiteral("Bu Müşteri Kayıtlarınızda Mevcut!")
                               : QStringLiteral("Bu Müşteri Başka Bayi Kayıtlarında Mevcut!");
}

// Replaces the first five characters of a number with the area code in brackets. If CodeInParens
// yields "(216)", then "(212) 555 12 34" becomes "(216) 555 12 34". An empty number becomes just
// "(216)", which is why FleetCustomerProblems looks for digits beyond the code.
QString WithAreaCode(const QString &number, const QString &areaCode)
{
    const QString code = CodeInParens(areaCode);
    // A city without a usable area code must not wipe out the code already typed, so the number is
    // returned unchanged.
    if (!hasDigit(code)) return number;
    return code + number.mid(5);
}

// Collects the complaints instead of stopping at the first, one line each, so the user can correct
// them in one go. An empty result means the customer may be saved.
QString FleetCustomerProblems(const QString &name, const QString &tel1, const QString &gsm1, const QString &taxNo,
                              bool taxChanged, const QString &email)
{
    QString m;
    if (name.trimmed().isEmpty()) m += QStringLiteral("-Müşteri adını giriniz!\n");
    // The digits after the area code (characters 6 to 8) make a number.
    if (!hasDigit(tel1.mid(5, 3)) && !hasDigit(gsm1.mid(5, 3))) m += QStringLiteral("-En az bir telefon giriniz!\n");
    // A missing number is refused on each save, but its length is checked just when it was
    // changed. A customer stored earlier with, say, nine digits can therefore still have an
    // address corrected, while typing a new nine-digit number is refused.
    const QString tax = taxNo.trimmed();
    if (tax.isEmpty()) {
        m += QStringLiteral("-Vergi No/Kimlik No sunu giriniz!\n");
    } else if (taxChanged) {
        static const QRegularExpression digits(QStringLiteral("^\\d{10,11}$"));
        if (!digits.match(tax).hasMatch()) m += QStringLiteral("-Vergi No/Kimlik No 10 veya 11 haneli olmalıdır!\n");
    }
    // The address is optional; its form is checked only when something other than blanks was
    // entered.
    if (!email.trimmed().isEmpty() && !IsValidEmail(email.trimmed())) m += QStringLiteral("-Geçerli bir e-mail adresi giriniz!\n");
    return m;
}

// --- the record ----------------------------------------------------------------------------

TFormMusteriDetay::TFormMusteriDetay(int id, int mode, QWidget *parent) : EditorWindow(parent)
{
    // The lists come first because the combos built further down refer to them by name.
    RegisterFleetCustomerLists();
    DeclareFleetCustomerUses();
    setObjectName(QStringLiteral("FormMusteriDetay"));
    setWindowTitle(QStringLiteral("Filo Müşteri Kayıtları"));
    // The window frees itself when closed, and the datasets go with it because they are created as
    // its children. Nothing outside should keep a pointer to the form past its closing.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 760);
    PgConnection *c = &MainConnection();

    // Lookups: cities with area codes, districts of the chosen city, sectors, personnel, main models.
    QSehir = new Dataset(c, this);
    QSehir->setObjectName(QStringLiteral("QSehir"));
    QSehir->setSql(QStringLiteral("SELECT SEHIR, ALANKODU, PLAKA FROM SEHIR ORDER BY SEHIR"));
    QSehir->open();
    QIlce = new Dataset(c, this);
    QIlce->setObjectName(QStringLiteral("QIlce"));
    // Districts hang on the city's PLAKA code, while the customer row stores the city's name, so
    // the subquery turns the name into the code.
    QIlce->setSql(QStringLiteral("SELECT ILCE_ADI FROM ILCE WHERE ILCE_KOD = (SELECT PLAKA FROM SEHIR WHERE SEHIR = :IL)"
                                 " ORDER BY ILCE_ADI"));
    // Opened without a city, so the list has a defined parameter from the start. loadDistricts
    // compares that parameter with the customer's city to decide whether to read again.
    QIlce->setParam(QStringLiteral("IL"), QString());
    QIlce->open();
    QSektor = new Dataset(c, this);
    QSektor->setSql(QStringLiteral("SELECT T_ACIKLAMA FROM TERCIHLR WHERE T_TUR = 6 ORDER BY T_ACIKLAMA"));
    QSektor->open();
    QPerson = new Dataset(c, this);
    QPerson->setSql(QStringLiteral("SELECT PERS_ID, PERS_NAME, PERS_ORG FROM PERSONEL ORDER BY PERS_NAME"));
    QPerson->open();
    QModelKod = new Dataset(c, this);
    QModelKod->setSql(QStringLiteral("SELECT MODEL_KOD, MODEL_AD, ORG_TIP FROM MODELKOD ORDER BY MODEL_KOD"));
    QModelKod->open();

    // The customer row, written in the save's transaction; a new row draws its number there.
    QMusteri = new Dataset(c, this);
    QMusteri->setObjectName(QStringLiteral("QMusteri"));
    QMusteri->setSql(QStringLiteral("SELECT * FROM MUSTERI WHERE MUS_ID = :MUS_ID"));
    QMusteri->setInsertSql(insertCustomerSql());
    QMusteri->setModifySql(modifyCustomerSql());
    QMusteri->setParam(QStringLiteral("MUS_ID"), id);
    // Starting values of a new customer: a company, owned by kHq, in organisation 1. The
    // organisation matters beyond the row itself, since it narrows the staff and main model lists
    // offered in the form.
    QMusteri->onNewRecord = [](Dataset &d) {
        d.setValue(QStringLiteral("MUS_BAYI"), kHq);
        d.setValue(QStringLiteral("MUS_INS_USR"), CurrentUser.per_kod.left(11));
        d.setValue(QStringLiteral("ORG_TIP"), 1);
        d.setValue(QStringLiteral("MUS_TIP"), QStringLiteral("K"));
    };
    // Guards the edit itself rather than a button, so each path into it is covered: the change
    // button, the Excel import and startCustomerEdit. The message is shown here, and SilentAbort
    // ends the attempt without a second one.
    QMusteri->beforeEdit = [](Dataset &) {
        if (CurrentUser.diger09 != QLatin1String("Y")) {
            ShowError(QStringLiteral("Değiştirme yetkiniz yok!"));
            throw SilentAbort();
        }
    };
    QMusteri->beforePost = [](Dataset &d) { d.setValue(QStringLiteral("MUS_UPD_USR"), CurrentUser.per_kod.left(11)); };
    connect(QMusteri, &Dataset::stateChanged, this, [this](Dataset::State) { updateState(); });
    // Reacts to the field rather than to the combo, so the layout and the districts also follow
    // values set by code. The phone numbers are deliberately not touched here; see the connection
    // of cbIl to cityChosen.
    connect(QMusteri, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f->name() == QLatin1String("MUS_TIP")) updateLayout();
        if (f->name() == QLatin1String("MUS_IL1")) RunGuarded([this] { loadDistricts(); });
    });
    // An opened customer's districts are those of its city.
    connect(QMusteri, &Dataset::resetDone, this, [this] { RunGuarded([this] { loadDistricts(); }); });
    connect(QMusteri, &Dataset::stateChanged, this, [this](Dataset::State) { m_checked.clear(); });

    // The three child tables keep their changes until "Sakla".
    const auto child = [&](const char *name, const DatasetStatements &sql) {
        // Builds a child dataset with the rules shared by the three tables: new rows take the
        // customer's number, and changes are refused while mayChangeChildren says no.
        Dataset *d = CachedDataset(this, c, name, sql, QMusteri);
        d->onNewRecord = [this](Dataset &r) { r.setValue(QStringLiteral("MUS_ID"), customerId()); };
        // Refuses without a message. The same handler is reused for deletions, so a child row
        // cannot be altered or deleted unless the customer is being edited.
        d->beforeEdit = [this](Dataset &) {
            if (!mayChangeChildren()) throw SilentAbort();
        };
        d->beforeDelete = d->beforeEdit;
        return d;
    };
    QKisi = child(
        "QKisi",
        {QStringLiteral("SELECT * FROM MUSTERIKISI WHERE MUS_ID = :MUS_ID ORDER BY KISI_NO"),
         QStringLiteral("INSERT INTO MUSTERIKISI (MUS_ID, KISI_NO, KISI_ADI, KISI_BOLUM, KISI_GOREV, KISI_DAHILI, KISI_GSM1,"
                        " KISI_GSM2, KISI_EMAIL, KISI_BILGI, KISI_IRTIBAT) VALUES (:MUS_ID, :KISI_NO, :KISI_ADI, :KISI_BOLUM,"
                        " :KISI_GOREV, :KISI_DAHILI, :KISI_GSM1, :KISI_GSM2, :KISI_EMAIL, :KISI_BILGI, :KISI_IRTIBAT)"),
         QStringLiteral("UPDATE MUSTERIKISI SET KISI_ADI = :KISI_ADI, KISI_BOLUM = :KISI_BOLUM, KISI_GOREV = :KISI_GOREV,"
                        " KISI_DAHILI = :KISI_DAHILI, KISI_GSM1 = :KISI_GSM1, KISI_GSM2 = :KISI_GSM2, KISI_EMAIL = :KISI_EMAIL,"
                        " KISI_BILGI = :KISI_BILGI, KISI_IRTIBAT = :KISI_IRTIBAT"
                        " WHERE MUS_ID = :OLD_MUS_ID AND KISI_NO = :OLD_KISI_NO"),
         QStringLiteral("DELETE FROM MUSTERIKISI WHERE MUS_ID = :OLD_MUS_ID AND KISI_NO = :OLD_KISI_NO")});
    // The tax number is the key and can be edited, so the update and the delete find the row by
    // OLD_VNO, the value it had when read. Using :VNO there would miss a row whose number was just
    // corrected. The park does the same with its chassis number.
    QVno =
        child("QVno",
              {QStringLiteral("SELECT * FROM MUSTERIVNO WHERE MUS_ID = :MUS_ID ORDER BY VNO"),
               QStringLiteral("INSERT INTO MUSTERIVNO (MUS_ID, VNO, UNVAN, ACIKLAMA) VALUES (:MUS_ID, :VNO, :UNVAN, :ACIKLAMA)"),
               QStringLiteral("UPDATE MUSTERIVNO SET VNO = :VNO, UNVAN = :UNVAN, ACIKLAMA = :ACIKLAMA"
                              " WHERE MUS_ID = :OLD_MUS_ID AND VNO = :OLD_VNO"),
               QStringLiteral("DELETE FROM MUSTERIVNO WHERE MUS_ID = :OLD_MUS_ID AND VNO = :OLD_VNO")});
    QPark =
        child("QPark",
              {QStringLiteral("SELECT * FROM MUSTERIPARK WHERE MUS_ID = :MUS_ID ORDER BY SASE_NO"),
               QStringLiteral("INSERT INTO MUSTERIPARK (MUS_ID, SASE_NO, PLAKA_NO, VNO, MARKA, ANA_MODEL, MODEL_KOD, MODEL_YIL,"
                              " BAS_TRH, BIT_TRH) VALUES (:MUS_ID, :SASE_NO, :PLAKA_NO, :VNO, :MARKA, :ANA_MODEL, :MODEL_KOD,"
                              " :MODEL_YIL, :BAS_TRH, :BIT_TRH)"),
               QStringLiteral("UPDATE MUSTERIPARK SET SASE_NO = :SASE_NO, PLAKA_NO = :PLAKA_NO, VNO = :VNO, MARKA = :MARKA,"
                              " ANA_MODEL = :ANA_MODEL, MODEL_KOD = :MODEL_KOD, MODEL_YIL = :MODEL_YIL, BAS_TRH = :BAS_TRH,"
                              " BIT_TRH = :BIT_TRH WHERE MUS_ID = :OLD_MUS_ID AND SASE_NO = :OLD_SASE_NO"),
               QStringLiteral("DELETE FROM MUSTERIPARK WHERE MUS_ID = :OLD_MUS_ID AND SASE_NO = :OLD_SASE_NO")});
    // A new contact is numbered after the highest number shown.
    QKisi->onNewRecord = [this](Dataset &r) {
        // With contacts 1, 2 and 5 the next one gets 6, and an empty list starts at 1. Gaps are
        // not refilled. This handler replaces the one the child helper had set, so it has to fill
        // in MUS_ID itself.
        int next = 1;
        for (int i = 0; i < r.recordCount(); ++i) next = std::max(next, r.rowValue(i, QStringLiteral("KISI_NO")).toInt() + 1);
        r.setValue(QStringLiteral("MUS_ID"), customerId());
        r.setValue(QStringLiteral("KISI_NO"), next);
    };
    // The customer is opened before its children, whose queries need its number. The handlers
    // above are already connected by now, so this first opening also loads the districts of the
    // customer's city.
    QMusteri->open();
    for (Dataset *d : {QKisi, QVno, QPark}) d->open();
    DefineFields(QKisi, {{.name = "MUS_ID", .hidden = true},
                         {.name = "KISI_NO", .caption = "No", .width = 4, .readOnly = true},
                         {.name = "KISI_ADI", .caption = "Adı Soyadı", .width = 22, .maxLength = 30},
                         {.name = "KISI_BOLUM", .caption = "Bölüm", .width = 14, .maxLength = 30},
                         {.name = "KISI_GOREV", .caption = "Görev", .width = 14, .maxLength = 30},
                         {.name = "KISI_DAHILI", .caption = "Dahili", .width = 6, .maxLength = 10},
                         {.name = "KISI_GSM1", .caption = "GSM 1", .width = 14, .maxLength = 20},
                         {.name = "KISI_GSM2", .caption = "GSM 2", .width = 14, .maxLength = 20},
                         {.name = "KISI_EMAIL", .caption = "e-mail", .width = 18, .maxLength = 20},
                         {.name = "KISI_BILGI", .caption = "Bilgi", .width = 24, .maxLength = 255},
                         {.name = "KISI_IRTIBAT", .caption = "İrtibat Kişi", .width = 8}});
    DefineFields(QVno, {{.name = "MUS_ID", .hidden = true},
                        {.name = "VNO", .caption = "Vergi No", .width = 14, .maxLength = 20, .required = true},
                        {.name = "UNVAN", .caption = "Ünvan", .width = 40, .maxLength = 100},
                        {.name = "ACIKLAMA", .caption = "Açıklama", .width = 40, .maxLength = 255}});
    DefineFields(QPark, {{.name = "MUS_ID", .hidden = true},
                         {.name = "SASE_NO", .caption = "Şase No", .width = 20, .maxLength = 30, .required = true},
                         {.name = "PLAKA_NO", .caption = "Plaka", .width = 12, .maxLength = 15},
                         {.name = "VNO", .caption = "Vergi/Kimlik No", .width = 12, .maxLength = 20},
                         {.name = "MARKA", .hidden = true},
                         {.name = "ANA_MODEL", .caption = "Ana Model", .width = 12, .maxLength = 30},
                         {.name = "MODEL_KOD", .caption = "Model", .width = 14, .maxLength = 30},
                         {.name = "MODEL_YIL", .caption = "Model Yılı", .width = 6},
                         {.name = "BAS_TRH", .caption = "Tescil Tarihi (Başlangıç)", .width = 12, .format = "dd.MM.yyyy"},
                         {.name = "BIT_TRH", .caption = "Tescil Bitiş Tarihi", .width = 12, .format = "dd.MM.yyyy"}});

    // --- layout -------------------------------------------------------------------------
    QVBoxLayout *lay = contentLayout();
    auto *head = new QGridLayout;
    lay->addLayout(head);
    int row = 0;
    // Makes an edit box bound to a customer column and named after it. A length of 0 sets no
    // limit, as used for the number, the dates and the masked phone boxes.
    const auto edit = [this](const char *field, int maxLength) {
        auto *e = new DBEdit(this);
        e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        if (maxLength > 0) e->setMaxLength(maxLength);
        e->setDataBinding(QMusteri, QLatin1String(field));
        return e;
    };
    // One logical column takes two grid columns, the caption and then the editor: column 2 lands
    // in grid columns 4 and 5. This is why the stretch is later given to columns 1, 3 and 5. The
    // optional last argument hands back the label for captions that change with the customer type.
    const auto put = [&head](int r, int col, const QString &caption, QWidget *w, QLabel **label = nullptr) {
        auto *l = new QLabel(caption);
        if (label) *label = l;
        head->addWidget(l, r, col * 2);
        head->addWidget(w, r, col * 2 + 1);
    };
    DBEdit *edId = edit("MUS_ID", 0);
    edId->link().setReadOnly(true);
    put(row, 0, QStringLiteral("Kayıt No"), edId);
    auto *cbTip = new DBComboBox(this);
    cbTip->setObjectName(QStringLiteral("cbMUS_TIP"));
    cbTip->setValueList(QStringLiteral("cxMusTip"));
    cbTip->setDataBinding(QMusteri, QStringLiteral("MUS_TIP"));
    put(row, 1, QStringLiteral("Müşteri Tipi"), cbTip);
    DBEdit *edIns = edit("MUS_INS_DATE", 0);
    edIns->link().setReadOnly(true);
    put(row, 2, QStringLiteral("Kayıt Tarihi"), edIns);
    ++row;
    DBEdit *edAdi1 = edit("MUS_ADI1", 45);
    put(row, 0, QStringLiteral("Ticari Ünvan"), edAdi1, &lblAdi1);
    DBEdit *edAdi2 = edit("MUS_ADI2", 45);
    put(row, 1, QStringLiteral("Ünvan Devamı"), edAdi2, &lblAdi2);
    DBEdit *edUpd = edit("MUS_UPD_DATE", 0);
    edUpd->link().setReadOnly(true);
    put(row, 2, QStringLiteral("Değiş Tarihi"), edUpd);
    ++row;

    // Tax panel (corporate) and identity panel (individual) share MUS_VNO.
    static const QRegularExpression taxDigits(QStringLiteral("\\d{0,11}"));
    pnlVergi = new QWidget(this);
    // Allows up to eleven digits while typing, including none, because a stricter pattern would
    // block the first keystrokes or clearing the box. The lower limit of ten is left to
    // FleetCustomerProblems at the save.
    pnlVergi->setObjectName(QStringLiteral("pnlVergi"));
    auto *vl = new QHBoxLayout(pnlVergi);
    vl->setContentsMargins(0, 0, 0, 0);
    vl->addWidget(new QLabel(QStringLiteral("Vergi Dairesi"), pnlVergi));
    DBEdit *edVd = edit("MUS_VD", 30);
    vl->addWidget(edVd, 1);
    vl->addWidget(new QLabel(QStringLiteral("Vergi No"), pnlVergi));
    DBEdit *edVno = edit("MUS_VNO", 11);
    edVno->setValidator(new QRegularExpressionValidator(taxDigits, edVno));
    vl->addWidget(edVno);
    pnlKimlik = new QWidget(this);
    pnlKimlik->setObjectName(QStringLiteral("pnlKimlik"));
    auto *kl = new QHBoxLayout(pnlKimlik);
    kl->setContentsMargins(0, 0, 0, 0);
    kl->addWidget(new QLabel(QStringLiteral("Kimlik No"), pnlKimlik));
    auto *edKimlik = new DBEdit(this);
    edKimlik->setObjectName(QStringLiteral("edKimlikNo"));
    edKimlik->setMaxLength(11);
    edKimlik->setValidator(new QRegularExpressionValidator(taxDigits, edKimlik));
    edKimlik->setDataBinding(QMusteri, QStringLiteral("MUS_VNO"));
    kl->addWidget(edKimlik);
    kl->addWidget(new QLabel(QStringLiteral("Cinsiyet"), pnlKimlik));
    cbCinsiyet = new DBComboBox(this);
    cbCinsiyet->setObjectName(QStringLiteral("cbMUS_CINSIYET"));
    cbCinsiyet->setValueList(QStringLiteral("cxCinsiyet"));
    cbCinsiyet->setDataBinding(QMusteri, QStringLiteral("MUS_CINSIYET"));
    kl->addWidget(cbCinsiyet);
    kl->addStretch(1);
    // Both panels occupy the same cells, and updateLayout shows one of them at a time. Since both
    // number boxes are bound to MUS_VNO, switching the customer type keeps the number.
    head->addWidget(pnlVergi, row, 0, 1, 4);
    head->addWidget(pnlKimlik, row, 0, 1, 4);
    ++row;

    // No length is given because the input mask fixes it.
    const auto phone = [&](const char *field, const QString &mask) {
        DBEdit *e = edit(field, 0);
        e->setInputMask(mask);
        return e;
    };
    DBEdit *edTel1 = phone("MUS_TEL1", kPhoneMask);
    put(row, 0, QStringLiteral("Tel 1"), edTel1);
    put(row, 1, QStringLiteral("Tel 2"), phone("MUS_TEL2", kPhoneMask));
    put(row, 2, QStringLiteral("Faks"), phone("MUS_FAKS", kMobileMask));
    ++row;
    DBEdit *edGsm1 = phone("MUS_TEL3", kMobileMask);
    put(row, 0, QStringLiteral("GSM 1"), edGsm1);
    put(row, 1, QStringLiteral("GSM 2"), phone("MUS_TEL4", kMobileMask));
    ++row;
    put(row, 0, QStringLiteral("Adres"), edit("MUS_ADRES1", 100));
    put(row, 1, QStringLiteral("Posta Kodu"), edit("MUS_PK1", 6));
    ++row;
    cbIl = new DBLookupCombo(this);
    cbIl->setObjectName(QStringLiteral("cbMUS_IL1"));
    // Key and display column are the same, so the customer row stores the city's name and not a
    // code. The district and sector combos work the same way.
    cbIl->setListSource(QSehir, QStringLiteral("SEHIR"), QStringLiteral("SEHIR"));
    cbIl->setDataBinding(QMusteri, QStringLiteral("MUS_IL1"));
    put(row, 0, QStringLiteral("İl"), cbIl);
    auto *cbSemt = new DBLookupCombo(this);
    cbSemt->setObjectName(QStringLiteral("cbMUS_SEMT1"));
    cbSemt->setListSource(QIlce, QStringLiteral("ILCE_ADI"), QStringLiteral("ILCE_ADI"));
    cbSemt->setDataBinding(QMusteri, QStringLiteral("MUS_SEMT1"));
    put(row, 1, QStringLiteral("Semt"), cbSemt);
    ++row;
    edEmail = edit("MUS_EMAIL", 50);
    put(row, 0, QStringLiteral("e-mail"), edEmail);
    put(row, 1, QStringLiteral("Web"), edit("MUS_WEB", 50));
    ++row;
    auto *cbSektor = new DBLookupCombo(this);
    cbSektor->setObjectName(QStringLiteral("cbMUS_SEKTOR"));
    cbSektor->setListSource(QSektor, QStringLiteral("T_ACIKLAMA"), QStringLiteral("T_ACIKLAMA"));
    cbSektor->setDataBinding(QMusteri, QStringLiteral("MUS_SEKTOR"));
    put(row, 0, QStringLiteral("Sektör"), cbSektor);
    // The staff of the customer's organisation are offered; the stored person is named
    // whatever organisation they belong to.
    auto *cbPer = new NarrowedWhenDropped(
        this,
        [this] {
            // Read at each drop-down, so a different customer or organisation takes effect at
            // once. A missing organisation counts as 1, the value new customers start with.
            const QVariant org = QMusteri->isActive() ? QMusteri->value(QStringLiteral("ORG_TIP")) : QVariant();
            FilterLookupByField(*QPerson, QStringLiteral("PERS_ORG"), org.isNull() ? QVariant(1) : org);
        },
        [this] { QPerson->clearFilter(); });
    cbPer->setObjectName(QStringLiteral("cbMUS_PER_SSH"));
    cbPer->setListSource(QPerson, QStringLiteral("PERS_ID"), QStringLiteral("PERS_NAME"));
    cbPer->setDataBinding(QMusteri, QStringLiteral("MUS_PER_SSH"));
    put(row, 1, QStringLiteral("SSH Sorumlusu"), cbPer);
    auto *cbBolge = new DBComboBox(this);
    cbBolge->setObjectName(QStringLiteral("cbMUS_BOLGE_SSH"));
    cbBolge->setValueList(QStringLiteral("cxBolge"));
    cbBolge->setDataBinding(QMusteri, QStringLiteral("MUS_BOLGE_SSH"));
    put(row, 2, QStringLiteral("SSH Bölge"), cbBolge);
    for (int col : {1, 3, 5}) head->setColumnStretch(col, 1);

    // Tabs; the form opens on the park.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    lay->addWidget(PageControl, 1);
    gridKisi = DatasetGrid(this, "gridKisi", QKisi, true);
    ApplyFieldCaptions(gridKisi, QKisi);
    // A ticked box stores 1 and an unticked one 0, matching the yes and no values registered under
    // cxIrtibat.
    GridCells::of(gridKisi).setCheckBox(QStringLiteral("KISI_IRTIBAT"), 1, 0);
    PageControl->addTab(gridKisi, QStringLiteral("İrtibat Kişiler"));
    auto *memoPage = new QWidget(this);
    auto *ml = new QHBoxLayout(memoPage);
    auto memo = [&](const char *field, const QString &caption) {
        auto *box = new QGroupBox(caption, memoPage);
        auto *bl = new QVBoxLayout(box);
        auto *m = new DBMemo(box);
        m->setObjectName(QStringLiteral("mm") + QLatin1String(field));
        m->setDataBinding(QMusteri, QLatin1String(field));
        bl->addWidget(m);
        ml->addWidget(box);
    };
    memo("MUS_REFS", QStringLiteral("Referanslar"));
    memo("MUS_BILGI", QStringLiteral("Diğer Bilgiler"));
    PageControl->addTab(memoPage, QStringLiteral("Diğer Bilgi /Referanslar "));
    gridVno = DatasetGrid(this, "gridVno", QVno, true);
    ApplyFieldCaptions(gridVno, QVno);
    PageControl->addTab(gridVno, QStringLiteral("Vergi Noları"));
    auto *parkPage = new QWidget(this);
    auto *pl = new QVBoxLayout(parkPage);
    auto *pbar = new QHBoxLayout;
    btnExcelAl = AddFormButton(this, pbar, "btnExcelAl", QStringLiteral("Araçları Excelden Al"));
    btnExcelVer = AddFormButton(this, pbar, "btnExcelVer", QStringLiteral("Araçları Excele Aktar"));
    pbar->addStretch(1);
    lblAracAdet = new QLabel(this);
    lblAracAdet->setObjectName(QStringLiteral("lblAracAdet"));
    pbar->addWidget(lblAracAdet);
    pl->addLayout(pbar);
    gridPark = DatasetGrid(this, "gridPark", QPark, true);
    ApplyFieldCaptions(gridPark, QPark);
    {
        // The main models of the customer's organisation.
        GridCells::of(gridPark).setRowDropDown(QStringLiteral("ANA_MODEL"), [this](int) {
            // Built anew each time the list is needed, from the organisation of the customer
            // rather than of the row, so the row number is ignored. Unlike the staff list, a
            // missing organisation here offers the main models of every organisation.
            QVector<ValueListItem> mains;
            const QVariant org = QMusteri->isActive() ? QMusteri->value(QStringLiteral("ORG_TIP")) : QVariant();
            for (int r = 0; r < QModelKod->recordCount(); ++r)
                if (org.isNull() || QModelKod->rowValue(r, QStringLiteral("ORG_TIP")).toInt() == org.toInt())
                    mains.append({QModelKod->rowValue(r, 0), trimmed(QModelKod->rowValue(r, 0)), {}, -1, 0});
            return mains;
        });
        // Read once while the form is built; a model added later appears when the form is opened
        // again.
        const PgResult models = c->exec(QStringLiteral("SELECT ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL FROM MODEL ORDER BY ARC_MODEL_KODU"));
        QVector<ValueListItem> items;
        QVector<QVariant> owners;
        for (int r = 0; r < models.rowCount(); ++r) {
            // The two vectors run in parallel: owners[i] is the main model that items[i] belongs
            // to. Each pass must append to both, or the filtered list would show models under the
            // wrong main model.
            items.append({models.value(r, 0), trimmed(models.value(r, 0)) + QStringLiteral(" - ") + trimmed(models.value(r, 1)), {}, -1, 0});
            owners << models.value(r, 2);
        }
        // A park row offers the vehicle models of its main model.
        GridCells::of(gridPark).setRowDropDown(QStringLiteral("MODEL_KOD"),
                                               FilteredLookupList(gridPark, QStringLiteral("ANA_MODEL"), items, owners));
    }
    pl->addWidget(gridPark, 1);
    PageControl->addTab(parkPage, QStringLiteral("Araç Parkı"));
    PageControl->setCurrentWidget(parkPage);
    // The key presses go to the tree view inside each grid, so the filter is installed there and
    // eventFilter compares against the same object.
    for (GridView *g : {gridKisi, gridVno, gridPark}) g->treeView()->installEventFilter(this);

    // The duplicates panel over the form.
    pnlMukerrer = new QGroupBox(this);
    pnlMukerrer->setObjectName(QStringLiteral("pnlMukerrer"));
    pnlMukerrer->setGeometry(180, 180, 600, 280);
    auto *dl = new QVBoxLayout(pnlMukerrer);
    // Created without a connection or a statement: its fields are declared by hand and
    // checkDuplicates fills it row by row.
    QMukerrer = new Dataset(this);
    QMukerrer->setObjectName(QStringLiteral("QMukerrer"));
    QMukerrer->addField(QStringLiteral("ID"), QMetaType::Int).setDisplayLabel(QStringLiteral("Id"));
    QMukerrer->addField(QStringLiteral("BAYI"), QMetaType::QString).setDisplayLabel(QStringLiteral("Bayi"));
    QMukerrer->addField(QStringLiteral("ADI"), QMetaType::QString).setDisplayLabel(QStringLiteral("Müşteri Adı"));
    QMukerrer->addField(QStringLiteral("TEL1"), QMetaType::QString).setDisplayLabel(QStringLiteral("Tel1"));
    QMukerrer->addField(QStringLiteral("GSM1"), QMetaType::QString).setDisplayLabel(QStringLiteral("Gsm1"));
    QMukerrer->addField(QStringLiteral("SEMT"), QMetaType::QString).setDisplayLabel(QStringLiteral("Semt"));
    QMukerrer->addField(QStringLiteral("ILI"), QMetaType::QString).setDisplayLabel(QStringLiteral("İli"));
    QMukerrer->open();
    gridMukerrer = DatasetGrid(pnlMukerrer, "gridMukerrer", QMukerrer, false);
    ApplyFieldCaptions(gridMukerrer, QMukerrer);
    dl->addWidget(gridMukerrer, 1);
    auto *dbar = new QHBoxLayout;
    dbar->addStretch(1);
    QPushButton *btnMukKapat = AddFormButton(pnlMukerrer, dbar, "btnMukerrerKapat", QStringLiteral("Kapat"));
    dl->addLayout(dbar);
    connect(btnMukKapat, &QPushButton::clicked, pnlMukerrer, &QWidget::hide);
    pnlMukerrer->hide();

    // Bottom bar: the four reports, then the record's buttons.
    btnAracSatis = addButton("btnAracSatis", QStringLiteral("Araç Satış Sorgula"), [this] { btnAracSatisClick(); });
    btnServisGiris = addButton("btnServisGiris", QStringLiteral("Servis Giriş Frekansı"), [this] { btnServisGirisClick(); });
    btnServiseGelmeyen = addButton("btnServiseGelmeyen", QStringLiteral("Servise Gelmeyen Araçlar"),
                                   [this] { btnServiseGelmeyenClick(); });
    btnServisFatura = addButton("btnServisFatura", QStringLiteral("Servis Fatura Kalem Raporu"), [this] { btnServisFaturaClick(); });
    buttonBar()->addStretch(1);
    btnDegistir = addButton("btnDegistir", QStringLiteral("Değiştir"), [this] { btnDegistirClick(); });
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnIptal = addButton("btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    btnKapat = addCloseButton();
    // The reports belong to other modules and are reached through callable entries that may be
    // empty. A button without its entry stays disabled. The sales query needs two, one to ask for
    // the criteria and one to show the result.
    const NeighbourServices &n = Neighbours();
    btnAracSatis->setEnabled(bool(n.getDealerVehicleSalesCriteria) && bool(n.showDealerVehicleSalesInvoices));
    btnServisGiris->setEnabled(bool(n.showServiceCustomers));
    btnServiseGelmeyen->setEnabled(bool(n.showVehiclesNotInService));
    btnServisFatura->setEnabled(bool(n.showServiceInvoiceStatistics));
    setCloseRule([this] { return closeRule(); });

    connect(btnExcelAl, &QPushButton::clicked, this, Guarded([this] { btnExcelAlClick(); }));
    connect(btnExcelVer, &QPushButton::clicked, this, Guarded([this] { ExportGrid(QStringLiteral("E"), gridPark, true); }));
    // Listens to activated, which Qt sends for a choice by the user and not for a change made by
    // code. Opening a customer therefore sets the combo without rewriting the stored phone
    // numbers.
    connect(cbIl, qOverload<int>(&QComboBox::activated), this, [this](int) { RunGuarded([this] { cityChosen(); }); });
    // The vehicle count shown above the park is refreshed by updateState, so loading, adding and
    // removing park rows each have to trigger it.
    connect(QPark, &Dataset::resetDone, this, [this] { updateState(); });
    connect(QPark, &Dataset::rowInserted, this, [this](int) { updateState(); });
    connect(QPark, &Dataset::rowRemoved, this, [this](int) { updateState(); });
    // Leaving the name, "Tel 1", "GSM 1" or a tax or identity number looks for duplicates.
    for (QWidget *w : std::initializer_list<QWidget *>{edAdi1, edTel1, edGsm1, edVno, edKimlik}) w->installEventFilter(this);
    edEmail->installEventFilter(this);
    // Turns Turkish letters into ASCII while the user types. Replacing the text by code does not
    // send textEdited again, so this does not loop, and the cursor is put back because setText
    // moves it to the end.
    connect(edEmail, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString ascii = TurkishToAscii(t);
        if (ascii == t) return;
        const int pos = edEmail->cursorPosition();
        edEmail->setText(ascii);
        edEmail->setCursorPosition(pos);
    });

    // A new customer is started here, so the right is checked here as well. When it is missing the
    // form stays out of edit mode, and ShowFleetCustomer takes that as the sign to discard it.
    if (mode == 1) {
        if (CurrentUser.diger09 != QLatin1String("Y")) {
            ShowError(QStringLiteral("Yeni Kayıt yetkiniz yok!"));
        } else {
            QMusteri->append();
            m_closeAfterCancel = true;
        }
    }
    updateLayout();
    updateState();
}

// Gives 0 when there is no customer row, and also for a new customer, whose number is null until
// the insert returns it. Callers treat 0 as "not stored yet".
int TFormMusteriDetay::customerId() const
{
    return QMusteri->hasCurrentRow() || QMusteri->isEditing() ? QMusteri->value(QStringLiteral("MUS_ID")).toInt() : 0;
}

bool TFormMusteriDetay::isEditing() const
{
    return QMusteri->isEditing();
}

// The number is part of the key of each child row, so children cannot be added before a new
// customer has been saved once. After that save the user reopens the record with the change button
// and can then fill the tabs.
bool TFormMusteriDetay::mayChangeChildren() const
{
    return QMusteri->isEditing() && customerId() > 0;
}

void TFormMusteriDetay::updateLayout()
{
    // The customer dataset sends signals from its opening in the constructor, before these widgets
    // exist. The constructor calls this again at its end, so nothing is lost by leaving early.
    if (!pnlKimlik || !lblAdi1) return;
    // Anything other than "B", including no open customer at all, is laid out as a company.
    const bool person = trimmed(QMusteri->isActive() ? QMusteri->value(QStringLiteral("MUS_TIP")) : QVariant()) == QLatin1String("B");
    pnlKimlik->setVisible(person);
    pnlVergi->setVisible(!person);
    lblAdi1->setText(person ? QStringLiteral("Müşteri Adı") : QStringLiteral("Ticari Ünvan"));
    lblAdi2->setText(person ? QStringLiteral("Müşteri Soyadı") : QStringLiteral("Ünvan Devamı"));
}

// Derives the buttons and the vehicle count from the datasets' present state instead of keeping
// flags of its own, so it can be called at any time and repeatedly.
void TFormMusteriDetay::updateState()
{
    if (!btnSakla) return;   // while the form is being built
    const bool editing = QMusteri->isEditing();
    btnSakla->setEnabled(editing);
    btnIptal->setEnabled(editing);
    btnKapat->setEnabled(!editing);
    btnDegistir->setEnabled(!editing && QMusteri->hasCurrentRow());
    lblAracAdet->setText(QStringLiteral("Araç Adet: %1 ").arg(QPark->isActive() ? QPark->recordCount() : 0));
    updateLayout();
}

// Refuses to close the window during an edit, which also covers paths other than the disabled
// close button. Asking about the customer is enough for changed child rows too, since changing
// them requires the customer to be in edit.
bool TFormMusteriDetay::closeRule()
{
    if (QMusteri->isEditing()) {
        ShowError(QStringLiteral("Değişikliği Saklamalı yada İptal Etmelisiniz!"));
        return false;
    }
    return true;
}

void TFormMusteriDetay::btnDegistirClick()
{
    if (!QMusteri->hasCurrentRow() || QMusteri->isEditing()) return;
    QMusteri->edit();
}

// Saves in a fixed order: write open editors to the customer row, check it, commit the grid
// editors, then store. Returns true after a completed save; a refusal or an error leaves the
// customer in edit with the entries kept.
bool TFormMusteriDetay::btnSaklaClick()
{
    if (!QMusteri->isEditing()) return false;
    // The box holding the focus may not have passed on its text yet. Without this step the checks
    // below would judge the previous value.
    QMusteri->writePendingEdits();
    const Field &tax = QMusteri->field(QStringLiteral("MUS_VNO"));
    // A new customer always counts as changed, so its number is checked for length even though
    // there is no earlier value to compare with.
    const bool taxChanged = QMusteri->state() == Dataset::Insert || tax.value() != tax.oldValue();
    const QString problems = FleetCustomerProblems(QMusteri->value(QStringLiteral("MUS_ADI1")).toString(),
                                                   QMusteri->value(QStringLiteral("MUS_TEL1")).toString(),
                                                   QMusteri->value(QStringLiteral("MUS_TEL3")).toString(), tax.asString(), taxChanged,
                                                   QMusteri->value(QStringLiteral("MUS_EMAIL")).toString());
    if (!problems.isEmpty()) {
        ShowError(problems);
        return false;
    }
    // A cell still open in a grid would otherwise be missing from the cache that is about to be
    // saved. The checks above do not look at the child rows, so this can wait until they pass.
    for (GridView *g : {gridKisi, gridVno, gridPark}) g->commitEdits();
    // Children first, then the customer row, all in one transaction; on an error the caches
    // and the customer's edit stay for a corrected save.
    const bool saved = SaveCachedDatasets(MainConnection(), {QKisi, QVno, QPark}, [this] { QMusteri->post(); });
    if (!saved) {
        // The post may already have ended the edit before the failure came. Edit mode is taken up
        // again because the cached child rows can be corrected only while it lasts.
        if (!QMusteri->isEditing()) QMusteri->edit();
        return false;
    }
    // The customer now exists in the database, so cancelling a later edit returns to the stored
    // record instead of closing the window.
    m_closeAfterCancel = false;
    // For a new customer this number came back from the insert. Reading the row again brings in
    // what the server stored.
    openCustomer(QMusteri->value(QStringLiteral("MUS_ID")).toInt());
    return true;
}

void TFormMusteriDetay::openCustomer(int id)
{
    // A new parameter value takes effect with the next opening, hence close, set, open. The reset
    // that follows also brings the district list in line with the customer's city.
    QMusteri->close();
    QMusteri->setParam(QStringLiteral("MUS_ID"), id);
    QMusteri->open();
    updateState();
}

void TFormMusteriDetay::btnIptalClick()
{
    if (!QMusteri->isEditing()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("İptal etmek istediğinizden emin misiniz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    // The child changes sit in caches of their own and are dropped separately from the customer
    // row. Both come before the closing below, because closeRule would refuse a window whose
    // customer is still in edit.
    DropUnsavedChanges({QKisi, QVno, QPark});
    QMusteri->cancel();
    updateState();
    // Set when the form was opened for a new customer that was never saved: after the cancel there
    // is no record left to show.
    if (m_closeAfterCancel) close();
}

bool TFormMusteriDetay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // The e-mail box is a DBEdit as well, so it has to be recognised before the general test
        // below; otherwise leaving it would start a duplicate search instead of the address check.
        if (watched == edEmail) {
            RunGuarded([this] { emailLeft(); });
        } else if (qobject_cast<DBEdit *>(watched) && QMusteri->isEditing()) {
            // The editor writes its text first, then the register is searched.
            QTimer::singleShot(0, this, [this] { RunGuarded([this] { checkDuplicates(); }); });
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Pairs each grid with its dataset, so one piece of key handling serves the three tabs.
        // Handled keys return true and do not reach the grid.
        for (auto [g, d] : {std::pair{gridKisi, QKisi}, std::pair{gridVno, QVno}, std::pair{gridPark, QPark}}) {
            if (watched != g->treeView()) continue;
            if (k->key() == Qt::Key_Insert) {
                RunGuarded([this, d] { addChildRow(d); });
                return true;
            }
            // Plain Delete is passed on to the grid; the row is removed with Ctrl+Delete after a
            // question. The deletion stays in the cache and reaches the database with the next
            // save, so cancelling the customer's edit brings the row back.
            if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
                RunGuarded([d] {
                    if (!d->hasCurrentRow()) return;
                    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
                    d->deleteRecord();
                });
                return true;
            }
        }
    }
    return EditorWindow::eventFilter(watched, event);
}

// Adds a row to the tab in use and opens it for typing. It does nothing unless the customer is in
// edit and already numbered.
void TFormMusteriDetay::addChildRow(Dataset *d)
{
    if (!mayChangeChildren()) return;
    GridView *g = d == QKisi ? gridKisi : d == QVno ? gridVno : gridPark;
    // The open cell is written first and the unfinished row posted second, so that what was just
    // typed in the previous row is part of it before the new row is started.
    g->commitEdits();
    if (d->isEditing()) d->post();
    d->append();
    // If no cell can be opened, the grid itself takes the focus so that the keyboard stays in the
    // list.
    if (!g->editCell(d->recNo())) g->setFocus();
}

// Stores the address in ASCII when the box is left. An address of the wrong form is stored all the
// same, but it beeps and draws the user back; the save refuses it if it stays. A blank box is
// accepted.
void TFormMusteriDetay::emailLeft()
{
    if (!QMusteri->isEditing()) return;
    const QString text = edEmail->text();
    if (text.trimmed().isEmpty()) return;
    QMusteri->setValue(QStringLiteral("MUS_EMAIL"), TurkishToAscii(text));
    if (!IsValidEmail(TurkishToAscii(text).trimmed())) {
        QApplication::beep();
        // The focus is still moving while this event is handled, so the return to the box is put
        // off until that is finished.
        QTimer::singleShot(0, edEmail, [e = edEmail] { e->setFocus(); });
    }
}

void TFormMusteriDetay::loadDistricts()
{
    const QString city = QMusteri->isActive() && (QMusteri->hasCurrentRow() || QMusteri->isEditing())
                             ? trimmed(QMusteri->value(QStringLiteral("MUS_IL1")))
                             : QString();
    // Field changes and resets both lead here, often with the same city, so the query is repeated
    // just when the city differs from the one last loaded. Without a customer row the city is
    // empty.
    if (QIlce->isActive() && QIlce->param(QStringLiteral("IL")).toString() == city) return;
    QIlce->close();
    QIlce->setParam(QStringLiteral("IL"), city);
    QIlce->open();
}

void TFormMusteriDetay::checkDuplicates()
{
    if (!QMusteri->isEditing()) return;
    // Searched once for the same values: leaving a box again (also as a warning box takes the
    // focus) does not warn twice.
    const QStringList searched{QMusteri->value(QStringLiteral("MUS_VNO")).toString(), QMusteri->value(QStringLiteral("MUS_ADI1")).toString(),
                               QMusteri->value(QStringLiteral("MUS_TEL1")).toString(),
                               QMusteri->value(QStringLiteral("MUS_TEL3")).toString()};
    if (searched == m_checked) return;
    // Remembered before the search and the warning, not after: the warning box takes the focus,
    // which can queue this same check again, and it must then find the values already noted. The
    // memory is cleared on each state change, so a new edit searches afresh.
    m_checked = searched;
    const QList<FleetCustomerMatch> found =
        FindFleetCustomerMatches(customerId(), QMusteri->value(QStringLiteral("MUS_VNO")).toString(),
                                 QMusteri->value(QStringLiteral("MUS_ADI1")).toString(),
                                 QMusteri->value(QStringLiteral("MUS_TEL1")).toString(),
                                 QMusteri->value(QStringLiteral("MUS_TEL3")).toString());
    if (found.isEmpty()) return;
    ShowWarning(FleetCustomerMatchWarning(found.first()));
    // Closed and reopened before filling, so the panel shows the matches of this search and not
    // those of an earlier one as well.
    QMukerrer->close();
    QMukerrer->open();
    for (const FleetCustomerMatch &m : found) {
        QMukerrer->append();
        QMukerrer->setValue(QStringLiteral("ID"), m.id);
        QMukerrer->setValue(QStringLiteral("BAYI"), m.dealer);
        QMukerrer->setValue(QStringLiteral("ADI"), m.name);
        QMukerrer->setValue(QStringLiteral("TEL1"), m.tel1);
        QMukerrer->setValue(QStringLiteral("GSM1"), m.gsm1);
        QMukerrer->setValue(QStringLiteral("SEMT"), m.district);
        QMukerrer->setValue(QStringLiteral("ILI"), m.city);
        QMukerrer->post();
    }
    QMukerrer->first();
    pnlMukerrer->show();
    pnlMukerrer->raise();
}

// Puts the area code of the chosen city into the two fixed-line numbers and the fax. The mobile
// numbers are left alone, as their prefix does not depend on the city.
void TFormMusteriDetay::cityChosen()
{
    if (!QMusteri->isEditing()) return;
    // The area code is found through the combo's current item, so the result does not depend on
    // whether the pick has already been written to MUS_IL1.
    const QVariant code = QSehir->lookup(QStringLiteral("SEHIR"), cbIl->currentData(), QStringLiteral("ALANKODU"));
    for (const char *f : {"MUS_TEL1", "MUS_TEL2", "MUS_FAKS"}) {
        const QString name = QLatin1String(f);
        const QString now = QMusteri->value(name).toString();
        const QString next = WithAreaCode(now, code.toString());
        // Writing only real differences avoids needless change signals for numbers that already
        // carry the code.
        if (next != now) QMusteri->setValue(name, next);
    }
}

// --- the park ------------------------------------------------------------------------------

bool TFormMusteriDetay::hasChassis(const QString &chassis) const
{
    // Compares trimmed and without regard to case, so " abc123 " counts as present when the park
    // holds "ABC123". Rows added but not yet saved are found too, which is what keeps one import
    // from adding the same vehicle twice.
    const QString key = chassis.trimmed();
    for (int r = 0; r < QPark->recordCount(); ++r)
        if (QPark->rowValue(r, QStringLiteral("SASE_NO")).toString().trimmed().compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Makes sure park rows may be added, opening the customer for editing if needed. False means the
// caller must not go on: there is no customer, the user lacks the right, or the customer is new
// and has no number yet.
bool TFormMusteriDetay::startCustomerEdit()
{
    if (!QMusteri->isEditing()) {
        if (!QMusteri->hasCurrentRow()) return false;
        try {
            QMusteri->edit();
        } catch (const SilentAbort &) {
            return false;   // refused with its message
        }
    }
    return mayChangeChildren();
}

// Adds one vehicle to the cached park. It returns silently when changes are not allowed, when the
// chassis number is blank, or when the park already has it, so a caller that needs to know must
// check for itself.
void TFormMusteriDetay::appendRow(const FleetParkRow &row)
{
    if (!mayChangeChildren() || row.chassis.trimmed().isEmpty() || hasChassis(row.chassis)) return;
    // A row still being edited is completed first, so that its entries are kept when the new row
    // is started.
    if (QPark->isEditing()) QPark->post();
    QPark->append();
    QPark->setValue(QStringLiteral("SASE_NO"), row.chassis.trimmed());
    if (!row.mainModel.isEmpty()) QPark->setValue(QStringLiteral("ANA_MODEL"), row.mainModel);
    if (!row.modelCode.isEmpty()) QPark->setValue(QStringLiteral("MODEL_KOD"), row.modelCode);
    // Takes the year when it has more than two digits: 2024 is stored, while 0 for "unknown" or a
    // short 24 leaves the column empty.
    if (row.modelYear > 100) QPark->setValue(QStringLiteral("MODEL_YIL"), row.modelYear);
    if (!row.taxNumber.trimmed().isEmpty()) QPark->setValue(QStringLiteral("VNO"), row.taxNumber.trimmed());
    if (row.startDate.isValid()) QPark->setValue(QStringLiteral("BAS_TRH"), row.startDate);
    QPark->post();
}

void TFormMusteriDetay::removeAppendedRow(const QString &chassis)
{
    // Only a row added since the last save: the stored park is never touched from outside.
    if (QPark->isEditing()) QPark->cancel();
    // Searches from the end, so the most recently placed match goes first, and stops after one
    // row. A stored row with the same chassis number is passed over because its status is not
    // Inserted.
    const QString key = chassis.trimmed();
    for (int r = QPark->recordCount() - 1; r >= 0; --r) {
        if (QPark->rowStatus(r) != Dataset::RowStatus::Inserted) continue;
        if (QPark->rowValue(r, QStringLiteral("SASE_NO")).toString().trimmed().compare(key, Qt::CaseInsensitive) != 0) continue;
        QPark->setRecNo(r);
        QPark->deleteRecord();
        return;
    }
}

void TFormMusteriDetay::btnExcelAlClick()
{
    if (Ui().ask(MsgKind::Confirmation,
                 QStringLiteral("Excel sütunları Model, Şase, Plaka, Vergi/KimlikNo şeklinde olmalıdır. Olmayan sütunları boş sütun "
                                "olarak geçmelisiniz!")
                     + QLatin1Char('\n') + QStringLiteral("Devam etmek istiyor musunuz?"),
                 BtnYesNoCancel)
        != Answer::Yes)
        return;
    // The file first: a cancelled chooser leaves the customer as it was.
    ExcelSheet sheet;
    if (!OpenExcelSheet(sheet)) return;
    // Comes after the file is open and before the first row is read. A refusal ends the import
    // with the park unchanged.
    if (!startCustomerEdit()) return;
    const QStringList missing = importParkSheet(sheet);
    ShowInfo(QStringLiteral("Aktarım tamamlandı"));
    if (!missing.isEmpty()) ShowMessageBoard(QStringLiteral("Tanımlı olmayanlar") + QLatin1Char('\n') + missing.join(QLatin1Char('\n')));
}

// Adds the sheet's vehicles to the cached park and returns the chassis numbers that ARAC does not
// know. Blank chassis cells and vehicles already in the park are skipped without being reported.
// The rows still need the form's save to reach the database.
QStringList TFormMusteriDetay::importParkSheet(const ExcelSheet &sheet)
{
    QStringList missing;
    if (!mayChangeChildren()) return missing;
    // Rows and columns count from 0, and row 0 is skipped. The columns are model, chassis, plate
    // and tax number in positions 0 to 3; the model cell is not read, since the model is taken
    // from the vehicle's own record.
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const QString chassis = sheet.text(r, 1).trimmed();
        if (chassis.isEmpty() || hasChassis(chassis)) continue;
        QString plate = sheet.text(r, 2).trimmed();
        plate.remove(QLatin1Char(' '));
        const QString tax = sheet.text(r, 3).trimmed();
        // The left join keeps a vehicle whose model code has no MODEL row; it is then added with
        // an empty main model instead of being reported as unknown.
        const PgResult v = MainConnection().exec(
            QStringLiteral("SELECT A.PLAKA, A.ARC_MODEL_KODU, A.ARC_MODEL_TRH, M.MODEL FROM ARAC A"
                           " LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = A.ARC_MODEL_KODU WHERE A.SASE_NO = :SASE_NO"),
            {{QStringLiteral("SASE_NO"), chassis}});
        if (v.rowCount() == 0) {
            missing << chassis;
            continue;
        }
        if (QPark->isEditing()) QPark->post();
        QPark->append();
        QPark->setValue(QStringLiteral("SASE_NO"), chassis);
        // The sheet's plate wins over the stored one, with its spaces removed: "34 ABC 12" becomes
        // "34ABC12". An empty cell falls back to the plate in ARAC.
        QPark->setValue(QStringLiteral("PLAKA_NO"), plate.isEmpty() ? v.value(0, 0) : QVariant(plate));
        QPark->setValue(QStringLiteral("MODEL_KOD"), v.value(0, 1));
        QPark->setValue(QStringLiteral("MODEL_YIL"), v.value(0, 2));
        QPark->setValue(QStringLiteral("ANA_MODEL"), v.value(0, 3));
        if (!tax.isEmpty()) QPark->setValue(QStringLiteral("VNO"), tax);
        QPark->post();
    }
    return missing;
}

// --- the reports ---------------------------------------------------------------------------

void TFormMusteriDetay::btnAracSatisClick()
{
    // Asks for the report's criteria with the customer's tax numbers already filled in, one per
    // line: the main number first, then those of the tax number tab. Blank numbers are left out so
    // they cause no empty lines.
    const NeighbourServices &n = Neighbours();
    if (!n.getDealerVehicleSalesCriteria || !n.showDealerVehicleSalesInvoices) return;
    QStringList taxNumbers;
    const QString own = trimmed(QMusteri->value(QStringLiteral("MUS_VNO")));
    if (!own.isEmpty()) taxNumbers << own;
    for (int r = 0; r < QVno->recordCount(); ++r)
        if (const QString v = trimmed(QVno->rowValue(r, QStringLiteral("VNO"))); !v.isEmpty()) taxNumbers << v;
    // The structure is cleared before use, so the dialog starts from known values. If it comes
    // back with "0" in GeriDon, no report is opened.
    TSorgu criteria;
    ClearSorgu(criteria);
    n.getDealerVehicleSalesCriteria(taxNumbers.join(QLatin1Char('\n')), 0, criteria);
    if (criteria.GeriDon == QLatin1String("0")) return;
    n.showDealerVehicleSalesInvoices(criteria, this);
}

void TFormMusteriDetay::btnServisGirisClick()
{
    // Passes the customer's number together with two null dates, so no period is set from here.
    if (Neighbours().showServiceCustomers) Neighbours().showServiceCustomers(customerId(), QDateTime(), QDateTime(), 0);
}

void TFormMusteriDetay::btnServiseGelmeyenClick()
{
    if (Neighbours().showVehiclesNotInService) Neighbours().showVehiclesNotInService(QDateTime(), QDateTime(), 0);
}

void TFormMusteriDetay::btnServisFaturaClick()
{
    // Fills the criteria here without asking the user. Dealer and vehicle organisation both follow
    // the customer's, and sec8 carries the customer number. Clearing first matters because the
    // fields not named below keep what ClearSorgu gave them.
    if (!Neighbours().showServiceInvoiceStatistics) return;
    TSorgu s;
    ClearSorgu(s);
    s.GeriDon = QStringLiteral("T");
    s.BayiOrg = QMusteri->value(QStringLiteral("ORG_TIP")).toInt();
    s.AracOrg = s.BayiOrg;
    s.YPOrg = -1;
    s.SorguStrX.clear();
    s.sec4 = 0;
    s.sec5 = 0;
    s.sec8 = customerId();
    Neighbours().showServiceInvoiceStatistics(s);
}

// Entry point for opening a customer, or for creating one with mode 1, where the form starts in
// edit mode.
void ShowFleetCustomer(int customerId, int mode)
{
    // One right governs three levels: "H" opens nothing, "Y" may create and change, and any other
    // value shows the record without allowing an edit.
    if (CurrentUser.diger09 == QLatin1String("H")) return;
    auto *f = new TFormMusteriDetay(customerId, mode);
    // The constructor has already told the user why a new record was refused. The form was never
    // shown, so deletion on close would not happen and it is deleted here.
    if (mode == 1 && !f->isEditing()) {
        delete f;
        return;
    }
    BringToFront(f);
}
