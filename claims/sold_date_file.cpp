/*
 * Finds vehicles with a warranty start but no sold date, stores that start as their sold date and
 * writes them to a fixed-width text file. TFormCustomer loads the vehicles into QList1 with
 * listele; soldDateGuncelle and dosyaOlustur then both work on those loaded rows, not on the
 * filter boxes. SoldDateFileRecords builds the records without touching the form or the disk, and
 * dosyaOlustur writes them. The ticked models are kept in the settings store between sessions.
 */
#include "claims/sold_date_file.h"

#include "claims/claims_services.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/settings/settings_store.h"
#include "core/ui/check_combo.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A text array literal for a bound ::text[] parameter, every element quoted.
QString soldTextArray(const QStringList &items)
{
    // Backslashes are doubled before the quotes are escaped; the other way round, the backslash
    // put before a quote would be doubled too. The text a"b\c becomes "a\"b\\c". The quotes also
    // keep a comma or brace inside an element from being read as array syntax.
    QStringList quoted;
    for (QString t : items) quoted << u'"' + t.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")) + u'"';
    return u'{' + quoted.join(u',') + u'}';
}

}   // namespace

// Day, month and year without separators: 5 March 2024 gives 05032024. An invalid date, or one up
// to the end of 1899, gives eight zeros, so the field keeps its width.
QString DateToDDMMYYYY(const QDate &date)
{
    if (!date.isValid() || date.year() <= 1899) return QStringLiteral("00000000");
    return QStringLiteral("%1%2%3").arg(date.day(), 2, 10, QLatin1Char('0')).arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.year());
}

// Builds one header record and one record per vehicle. A successful call returns at least the
// header, so an empty result means refusal, with the reason in error if the caller passed one.
ClaimRecords SoldDateFileRecords(const QString &fileId, const QString &recordId, const QString &dateText,
                                 const QList<SoldDateVehicle> &vehicles, QString *error)
{
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    if (!eightDigits.match(dateText).hasMatch()) {
        if (error) *error = QStringLiteral("Date alanı 8 rakam olmalıdır (günayyıl)! Dosya yazılmadı.");
        return {};
    }
    // The header's count has four digits and includes the header itself: 9998 vehicles plus 1 make
    // 9999, the largest number that fits.
    if (vehicles.size() > 9998) {
        if (error) *error = QStringLiteral("Bir dosyaya en çok 9998 araç yazılabilir! Dosya yazılmadı.");
        return {};
    }
    ClaimRecords records;
    // The last field is the number of records and not of vehicles, so three vehicles give 4.
    records << (FixedText(fileId, 6) + "H1" + dateText.toLatin1() + "CBTR9Sales Report" + RecBlanks(18)
                + FixedNumber(vehicles.size() + 1, 4));
    for (const SoldDateVehicle &v : vehicles) {
        // The warranty start fills both date fields. The widths of a vehicle record, 6 + 2 + 24 +
        // 8 + 8 + 30 + 17 + 5, add up to 100.
        const QByteArray date = DateToDDMMYYYY(v.warrantyStart).toLatin1();
        records << (FixedText(fileId, 6) + FixedText(recordId, 2) + RecBlanks(24) + date + date + RecBlanks(30)
                    + FixedText(v.chassis, 17) + RecBlanks(5));
    }
    return records;
}

// Builds the form and fills its defaults, but loads no vehicles; QList1 gets its SQL in listele.
// The model query runs here, so construction can fail with a database error.
TFormCustomer::TFormCustomer(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormCustomer"));
    setWindowTitle(QStringLiteral("FormCustomer"));
    resize(1100, 660);

    QList1 = new Dataset(this);
    QList1->setObjectName(QStringLiteral("QList1"));
    QList1->setReadOnly(true);
    // Marks a row with X when its customer sale date is not the warranty start: a sale on 3 May
    // against a start on 1 May is marked. Only the days are compared, and a vehicle without a sale
    // stays unmarked.
    QList1->onCalcFields = [](Dataset &d) {
        const QVariant sale = d.value(QStringLiteral("MUS_SATIS"));
        const bool differs = !sale.isNull() && sale.toDate() != d.value(QStringLiteral("TARIH")).toDate();
        d.setValue(QStringLiteral("FARKLI"), differs ? QStringLiteral("X") : QString());
    };

    const auto box = [this](const char *name, const QString &value) {
        auto *e = new QLineEdit(value, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    // Taken from the server, so a wrong PC clock does not reach the date in the header and the
    // file name.
    const QDateTime now = ServerNow();
    edRecordId = box("edRecordId", QStringLiteral("B1"));
    edFileId = box("edFileId", QStringLiteral("VDM004"));
    edOrigin = box("edOrigin", QStringLiteral("KP"));
    edDest = box("edDest", QStringLiteral("99999"));
    edDate = box("edDate", now.toString(QStringLiteral("ddMMyyyy")));
    edTime = box("edTime", now.toString(QStringLiteral("HHmmss")));
    edLabel = box("edLabel", QStringLiteral("Sales Report"));
    // Has no extension, because dosyaOlustur appends the date and .txt.
    edFileName = box("edFileName", QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                                            + QStringLiteral("/VDM004")));
    deBas = OptionalDateBox(this, "deBas");
    deBit = OptionalDateBox(this, "deBit");
    ccModel = new CheckCombo(this);
    ccModel->setObjectName(QStringLiteral("ccModel"));
    std::unique_ptr<Dataset> models = OpenQuery(QStringLiteral("SELECT DISTINCT MODEL FROM MODEL WHERE ORG_TIP = 1 AND MODEL IS NOT NULL "
                                                               "ORDER BY MODEL"));
    models->open();
    // Value and caption are the same text. The choice is saved by caption and restored by value
    // below, which works only as long as the two agree.
    for (int r = 0; r < models->recordCount(); ++r) ccModel->addCheckItem(models->rowValue(r, 0), models->rowValue(r, 0).toString());
    const QString stored = GetRegistryValue(QString(), QStringLiteral("SECIM"), QStringLiteral("ClaimDosyaModel"), StoreDefault);
    QVariantList ticked;
    // Empty parts are dropped, so a missing setting leaves every model unticked, and that means no
    // restriction in listele.
    for (const QString &m : stored.split(u';', Qt::SkipEmptyParts)) ticked << m.trimmed();
    ccModel->setCheckedValues(ticked);
    memoSase = new QPlainTextEdit(this);
    memoSase->setObjectName(QStringLiteral("memoSase"));
    memoSase->setMaximumHeight(70);
    chSatis = new QCheckBox(QStringLiteral("Satış Bilgisi Mevcut Olan"), this);
    chSatis->setObjectName(QStringLiteral("chSatis"));

    grid = new GridView(this, QStringLiteral("grid"));
    grid->setModel(new DatasetModel(QList1, this));
    grid->setEditable(false);
    grid->setFooterVisible(true);

    auto *settings = new QGroupBox(this);
    auto *sl = new QFormLayout(settings);
    sl->addRow(QStringLiteral("Record ID Code"), edRecordId);
    sl->addRow(QStringLiteral("File ID Code"), edFileId);
    sl->addRow(QStringLiteral("Origin Code"), edOrigin);
    sl->addRow(QStringLiteral("Dest. Code"), edDest);
    sl->addRow(QStringLiteral("Date"), edDate);
    sl->addRow(QStringLiteral("Time"), edTime);
    sl->addRow(QStringLiteral("File Label"), edLabel);
    sl->addRow(QStringLiteral("File Name"), edFileName);
    auto *filters = new QGroupBox(this);
    auto *fl = new QFormLayout(filters);
    fl->addRow(QStringLiteral("Rapor Başlangıç Tarihi"), deBas);
    fl->addRow(QStringLiteral("Rapor Bitiş Tarihi"), deBit);
    fl->addRow(QStringLiteral("Model"), ccModel);
    fl->addRow(QStringLiteral("Şaseler"), memoSase);
    fl->addRow(chSatis);
    auto *top = new QHBoxLayout;
    top->addWidget(settings);
    top->addWidget(filters, 1);
    contentLayout()->addLayout(top);
    contentLayout()->addWidget(grid, 1);
    btnListele = addLeftButton("btnListele", QStringLiteral("Listele"), [this] { listele(); });
    btnGuncelle = addLeftButton("btnGuncelle", QStringLiteral("Sold Date Güncelle"), [this] { soldDateGuncelle(); });
    btnDosya = addLeftButton("btnDosya", QStringLiteral("Müşteri Dosyasını Oluştur"), [this] { dosyaOlustur(); });
    btnExcel = addLeftButton("btnExcel", QStringLiteral("Excele Aktar"), [this] { ExportGrid(QStringLiteral("E"), grid, true); });
    btnKapat = addCloseButton();
}

// Builds the query from the boxes and reopens QList1. Both dates are required; models, chassis
// numbers and the sale box narrow the result only when filled.
void TFormCustomer::listele()
{
    if (deBas->date() <= kNoDate || deBit->date() <= kNoDate) {
        ShowWarning(QStringLiteral("Tarih giriniz!"));
        return;
    }
    // Vehicles that have a sold date are left out, so those saved by soldDateGuncelle are gone
    // from the next listing. A file for them has to be made from the list that is still loaded.
    QStringList where{QStringLiteral("WHERE M.ORG_TIP = 1 AND A.CL_SOLDDATE IS NULL AND A.GARANTI_BAS IS NOT NULL "
                                     "AND A.GARANTI_BAS >= :T1 AND A.GARANTI_BAS < :T2")};
    // The end is exclusive and lies one day later: 1 to 31 March becomes from 1 March 00:00 up to,
    // but not including, 1 April 00:00.
    QVariantMap p{{QStringLiteral("T1"), QDateTime(deBas->date(), QTime(0, 0))},
                  {QStringLiteral("T2"), QDateTime(deBit->date().addDays(1), QTime(0, 0))}};
    const QStringList models = ccModel->checkedShortCaptions();
    if (!models.isEmpty()) {
        where << QStringLiteral("AND M.MODEL = ANY(CAST(:MODELS AS text[]))");
        p.insert(QStringLiteral("MODELS"), soldTextArray(models));
    }
    QStringList chassis;
    // One chassis number per line; blank lines and surrounding spaces are dropped, so a pasted
    // column can be used as it is.
    for (const QString &line : memoSase->toPlainText().split(u'\n'))
        if (!line.trimmed().isEmpty()) chassis << line.trimmed();
    if (!chassis.isEmpty()) {
        where << QStringLiteral("AND A.SASE_NO = ANY(CAST(:SASES AS text[]))");
        p.insert(QStringLiteral("SASES"), soldTextArray(chassis));
    }
    // Shared by the MUS_SATIS column and the EXISTS filter, so the box keeps exactly the vehicles
    // for which this condition finds a sale.
    const QString sales = QStringLiteral("FROM BASATIS B WHERE B.SASE_NO = A.SASE_NO AND B.TIP IN ('F', 'R') "
                                         "AND B.TERSKAYIT IS NULL AND B.BBS IN ('K', 'F')");
    const QString sale = QStringLiteral("SELECT max(B.FATARIH) ") + sales;
    if (chSatis->isChecked()) where << QStringLiteral("AND EXISTS (SELECT 1 ") + sales + u')';
    QList1->close();
    QList1->setSql(QStringLiteral("SELECT A.SASE_NO AS SASE, A.GARANTI_BAS AS TARIH, A.CL_SOLDDATE, A.CL_SOLDDATE_STATU, M.ORG_TIP, "
                                  "M.MODEL, (")
                   + sale + QStringLiteral(") AS MUS_SATIS FROM ARAC A JOIN MODEL M ON M.ARC_MODEL_KODU = A.ARC_MODEL_KODU ")
                   + where.join(u' ') + QStringLiteral(" ORDER BY A.SASE_NO"));
    // Removes MODELS or SASES left from an earlier listing, which the new SQL may no longer
    // contain.
    QList1->clearParams();
    for (auto it = p.cbegin(); it != p.cend(); ++it) QList1->setParam(it.key(), it.value());
    // The fields are set up at the first listing only; a later one finds FARKLI and does not add
    // it twice. The query's own fields are described before the calculated one is added to them.
    if (!QList1->findField(QStringLiteral("FARKLI"))) {
        QList1->describeFields();
        QList1->addCalculatedField(QStringLiteral("FARKLI"), QMetaType::QString);
    }
    QList1->open();
    QList1->field(QStringLiteral("SASE")).setDisplayLabel(QStringLiteral("SASE")).setDisplayWidth(20);
    QList1->field(QStringLiteral("TARIH")).setDisplayLabel(QStringLiteral("Garanti Başlangıç Tarihi"));
    QList1->field(QStringLiteral("MUS_SATIS")).setDisplayLabel(QStringLiteral("Müşteri Satış Tarihi"));
    QList1->field(QStringLiteral("FARKLI")).setDisplayLabel(QStringLiteral("Farklı Tarih"));
    grid->setFooterSummary(QStringLiteral("SASE"), SummaryKind::Count, QStringLiteral("0"));
    // Reached only after the query has opened; soldDateGuncelle refuses to run until then.
    m_taken = true;
}

// Stores the warranty start as sold date for every row of the last listing, in one statement and
// one transaction. Filters changed since that listing have no effect. Returns false when nothing
// was listed yet or the user declines.
bool TFormCustomer::soldDateGuncelle()
{
    if (!m_taken) {
        ShowWarning(QStringLiteral("Önce listeyi alınız!"));
        return false;
    }
    if (Ui().ask(MsgKind::Confirmation,
                 QStringLiteral("Son alınan rapor bilgilerini Claim Satış Bilgisi olarak kaydetmek istiyor musunuz?"), BtnYesNoCancel)
        != Answer::Yes)
        return false;
    QStringList chassis;
    for (int r = 0; r < QList1->recordCount(); ++r) chassis << QList1->rowValue(r, QStringLiteral("SASE")).toString();
    PgConnection &db = MainConnection();
    Transaction tx(db);
    // The date is copied from the table as it is now, not from the grid. The null test leaves out
    // a vehicle whose warranty start was removed since the listing.
    db.exec(QStringLiteral("UPDATE ARAC SET CL_SOLDDATE = GARANTI_BAS, CL_SOLDDATE_STATU = 20, "
                           "CL_SOLDDATE_SEND = CAST(clock_timestamp() AS timestamp(3)) "
                           "WHERE SASE_NO = ANY(CAST(:S AS text[])) AND GARANTI_BAS IS NOT NULL"),
            {{QStringLiteral("S"), soldTextArray(chassis)}});
    tx.commit();
    ShowInfo(QStringLiteral("Güncelleme tamamlandı!"));
    return true;
}

// Writes the loaded vehicles to the file, opens it and returns its path; an empty string means
// that no file was written. The sold dates in the database are not changed.
QString TFormCustomer::dosyaOlustur()
{
    if (!QList1->hasCurrentRow()) {
        ShowError(QStringLiteral("Eksik Müşteri Bilgisi Var"));
        return {};
    }
    QList<SoldDateVehicle> vehicles;
    for (int r = 0; r < QList1->recordCount(); ++r)
        vehicles << SoldDateVehicle{QList1->rowValue(r, QStringLiteral("SASE")).toString(),
                                    QList1->rowValue(r, QStringLiteral("TARIH")).toDate()};
    QString error;
    const ClaimRecords records = SoldDateFileRecords(edFileId->text(), edRecordId->text(), edDate->text(), vehicles, &error);
    // Empty only when the date text or the number of vehicles was refused, and error then holds
    // the message.
    if (records.isEmpty()) {
        ShowWarning(error);
        return {};
    }
    // With the default name and the date 05032024 the file is called VDM004_05032024.txt. The date
    // comes from the box, so an edited date changes both the header and the name.
    const QString path = QDir::fromNativeSeparators(edFileName->text().trimmed()) + u'_' + edDate->text() + QStringLiteral(".txt");
    WriteClaimFile(path, records);
    OpenLocalFile(path);
    ShowInfo(QString::number(vehicles.size()) + QStringLiteral(" adet Müşteri dosyaya kaydedildi!"));
    try {
        // Joined with the semicolon that the constructor splits on.
        SetRegistryValue(QString(), QStringLiteral("SECIM"), QStringLiteral("ClaimDosyaModel"), StoreDefault,
                         ccModel->checkedShortCaptions().join(u';'));
    } catch (const SettingsError &) {
        // The file is written; an unwritable settings store only loses the model choice.
    }
    return path;
}

// The form is built inside the try because its constructor queries the models; on an error the
// message is shown and no dialog opens. Otherwise it runs as a dialog and is freed when this
// function returns.
void ShowSoldDateList()
{
    std::unique_ptr<TFormCustomer> f;
    try {
        f = std::make_unique<TFormCustomer>();
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return;
    }
    Ui().execDialog(f.get());
}
