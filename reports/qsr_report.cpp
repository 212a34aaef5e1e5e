/*
 * Shows one month's sheet of dealer figures, lets the user type values into it, has the server
 * compute the rest, and prints or exports the grid. Listing binds dealer, year and month, opens
 * the dataset and attaches the value delegate, which picks display text and editor from each row's
 * INPUT_TYPE. An edited value goes from the editor through the grid's model into the dataset,
 * whose modify statement writes the row when it is posted. A row still in edit is therefore posted
 * before the sheet reloads and before the window closes. Computing ends with a fresh listing, so
 * the grid shows the new figures.
 */
#include "reports/qsr_report.h"

#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_model.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/services/report_rights.h"
#include "core/text/text_helpers.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/clock.h"
#include "core/ui/org_dealer_boxes.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/report_framework.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Day 0 of the serial dates in DEGER: 1 is 31.12.1899 and 45292 is 01.01.2024. Display, editor and
// write-back all count from it, so changing it would shift the stored dates.
const QDate kQsrDayZero(1899, 12, 30);

// A number typed in either notation: "1.234,5" or "1234.5".
bool qsrNumber(QString t, double &out)
{
    // The Turkish reading comes first, so "1.234" is 1234 and "1,5" is one and a half. "1234.5"
    // fails there because its dot is no valid thousands separator, and the C locale then reads it
    // as 1234.5.
    t = t.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    out = QLocale(QLocale::Turkish, QLocale::Turkey).toDouble(t, &ok);
    if (!ok) out = QLocale::c().toDouble(t, &ok);
    return ok;
}

}   // namespace

QsrValueDelegate::QsrValueDelegate(Dataset *sheet, GridView *grid) : QStyledItemDelegate(grid), m_sheet(sheet), m_grid(grid) {}

// The view's indexes belong to the grid's model, whose row order can differ from the dataset's.
// Values are read by dataset row, hence the translation; callers that may meet an index without a
// record test for a negative result.
int QsrValueDelegate::sourceRow(const QModelIndex &index) const
{
    const auto *gm = qobject_cast<const GridModel *>(index.model());
    return gm ? gm->sourceRow(index) : index.row();
}

QString QsrValueDelegate::displayText(const QVariant &value, const QVariant &inputType)
{
    if (value.isNull() || !value.isValid()) return {};
    const double v = value.toDouble();
    // A null type becomes -1 and so falls to the plain number format, like a type outside 1 to 5.
    switch (inputType.isNull() ? -1 : inputType.toInt()) {
    case 1: return QString::number(qint64(std::llround(v)));
    case 2: return FormatDisplayValue(v, u",0.00;-,0.00"_s);
    // The floor drops a time of day: 45292.75 still shows 01.01.2024.
    case 3: return kQsrDayZero.addDays(qint64(std::floor(v))).toString(u"dd.MM.yyyy"_s);
    // Rounding to whole seconds matters: 08:30 is stored as 0.354166..., and cutting off instead
    // could give 08:29:59 and show 08:29. addSecs wraps at midnight, so 1.0 shows 00:00.
    case 4: return QTime(0, 0).addSecs(int(std::lround(v * 86400))).toString(u"HH:mm"_s);
    case 5: return v == 1 ? u"Evet"_s : v == 0 ? u"Hayır"_s : QString::number(v);
    default: return FormatDisplayValue(v, QString());
    }
}

// The text comes from the dataset instead of the index, because it depends on INPUT_TYPE in the
// same record. The checks leave the default look when the sheet is closed or the row has no
// record.
void QsrValueDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int r = sourceRow(index);
    if (r < 0 || !m_sheet->isActive() || r >= m_sheet->recordCount()) return;
    option->text = displayText(m_sheet->rowValue(r, u"DEGER"_s), m_sheet->rowValue(r, u"INPUT_TYPE"_s));
    option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

// Chooses the editor widget by INPUT_TYPE. A null return opens no editor. setEditorData and
// setModelData recognise the editor by its class, or by the name "rbEvet" for the yes/no box, so a
// new kind of editor needs a branch in both.
QWidget *QsrValueDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int r = sourceRow(index);
    if (r < 0 || r >= m_sheet->recordCount()) return nullptr;
    // Computed figures are the server's: no editor.
    if (m_sheet->rowValue(r, u"CALC_TYPE"_s).toInt() == 1) return nullptr;
    const QVariant type = m_sheet->rowValue(r, u"INPUT_TYPE"_s);
    switch (type.isNull() ? -1 : type.toInt()) {
    case 1: {
        auto *e = new QLineEdit(parent);
        e->setObjectName(u"edDegerTamSayi"_s);
        e->setValidator(new QIntValidator(e));
        e->setAlignment(Qt::AlignRight);
        return e;
    }
    case 2: {
        auto *e = new QLineEdit(parent);
        e->setObjectName(u"edDegerOndalik"_s);
        auto *v = new QDoubleValidator(e);
        // The validator has to use the locale in which setEditorData writes the text; otherwise
        // the comma in "12,50" would be refused.
        v->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
        v->setDecimals(2);
        e->setValidator(v);
        e->setAlignment(Qt::AlignRight);
        return e;
    }
    case 3: {
        auto *d = new QDateEdit(parent);
        d->setObjectName(u"edDegerTarih"_s);
        d->setDisplayFormat(u"dd.MM.yyyy"_s);
        d->setCalendarPopup(true);
        return d;
    }
    case 4: {
        auto *t = new QTimeEdit(parent);
        t->setObjectName(u"edDegerSaat"_s);
        t->setDisplayFormat(u"HH:mm"_s);
        return t;
    }
    case 5: {
        auto *box = new QWidget(parent);
        box->setObjectName(u"rgDegerEvetHayir"_s);
        // Without a filled background the cell's painted text would show through between the two
        // radio buttons.
        box->setAutoFillBackground(true);
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(2, 0, 2, 0);
        auto *yes = new QRadioButton(u"Evet"_s, box);
        yes->setObjectName(u"rbEvet"_s);
        auto *no = new QRadioButton(u"Hayır"_s, box);
        no->setObjectName(u"rbHayir"_s);
        l->addWidget(yes);
        l->addWidget(no);
        return box;
    }
    default: {
        auto *e = new QLineEdit(parent);
        e->setObjectName(u"edDeger"_s);
        return e;
    }
    }
}

void QsrValueDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const int r = sourceRow(index);
    const QVariant v = m_sheet->rowValue(r, u"DEGER"_s);
    const QVariant type = m_sheet->rowValue(r, u"INPUT_TYPE"_s);
    if (auto *d = qobject_cast<QDateEdit *>(editor)) {
        // The date editor has no blank state, so an empty value opens on today; an empty time
        // likewise opens at 00:00.
        d->setDate(v.isNull() ? AppClock().today() : kQsrDayZero.addDays(qint64(std::floor(v.toDouble()))));
    } else if (auto *t = qobject_cast<QTimeEdit *>(editor)) {
        t->setTime(QTime(0, 0).addSecs(v.isNull() ? 0 : int(std::lround(v.toDouble() * 86400))));
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        if (v.isNull()) e->clear();
        else if (type.toInt() == 1) e->setText(QString::number(qint64(std::llround(v.toDouble()))));
        else if (type.toInt() == 2) e->setText(QLocale(QLocale::Turkish, QLocale::Turkey).toString(v.toDouble(), 'f', 2));
        else e->setText(QLocale(QLocale::Turkish, QLocale::Turkey).toString(v.toDouble(), 'g', 15));
    } else if (QRadioButton *yes = editor->findChild<QRadioButton *>(u"rbEvet"_s)) {
        // A null value leaves both buttons off, which setModelData reads as "nothing chosen".
        yes->setChecked(!v.isNull() && v.toDouble() == 1);
        editor->findChild<QRadioButton *>(u"rbHayir"_s)->setChecked(!v.isNull() && v.toDouble() == 0);
    }
}

// Turns the editor's content back into the number kept in DEGER, the reverse of setEditorData.
// Emptied text gives null and so clears the figure; text that is no number is reported and leaves
// the old value in place.
void QsrValueDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QVariant value;
    if (auto *d = qobject_cast<QDateEdit *>(editor)) {
        // 01.01.2024 gives 45292; in the time branch 08:30 gives 30600 / 86400 = 0.354166...
        value = double(kQsrDayZero.daysTo(d->date()));
    } else if (auto *t = qobject_cast<QTimeEdit *>(editor)) {
        value = QTime(0, 0).secsTo(t->time()) / 86400.0;
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        double n = 0;
        if (e->text().trimmed().isEmpty()) value = QVariant();
        else if (qsrNumber(e->text(), n)) value = n;
        else {
            ShowError(u"'%1' geçerli bir sayı değil (Değer)."_s.arg(e->text().trimmed()));
            return;
        }
    } else if (QRadioButton *yes = editor->findChild<QRadioButton *>(u"rbEvet"_s)) {
        auto *no = editor->findChild<QRadioButton *>(u"rbHayir"_s);
        // Leaving the box without a choice must not turn an empty value into "Hayır".
        if (!yes->isChecked() && !no->isChecked()) return;
        value = yes->isChecked() ? 1.0 : 0.0;
    }
    model->setData(index, value, Qt::EditRole);
}

// The dealer box is filled before its signal is connected, so building the window starts no
// listing.
TFormQSRapor::TFormQSRapor(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FormQSRapor"_s);
    setWindowTitle(u"QSR Raporu"_s);
    resize(1000, 650);
    auto *l = new QVBoxLayout(this);
    auto *heading = new QLabel(u"QSR Raporu (Tarven)"_s, this);
    heading->setObjectName(u"lblBaslik"_s);
    heading->setStyleSheet(u"font-weight: bold; font-size: 14px;"_s);
    l->addWidget(heading);
    auto *top = new QHBoxLayout;
    lcBayi = new QComboBox(this);
    lcBayi->setObjectName(u"lcBayi"_s);
    lcBayi->setMinimumWidth(240);
    // The blank entry carries no code; dealer() returns an empty text for it, and the listing then
    // treats the sheet as covering every dealer.
    lcBayi->addItem(QString(), QVariant());
    // The automotive dealers, named.
    const PgResult d = MainConnection().exec(
        u"SELECT SER_KOD, SER_ADI2 FROM SERVISLR WHERE (COALESCE(ORG_TIP, 0) & 1) > 0 ORDER BY SER_ADI2"_s);
    for (int i = 0; i < d.rowCount(); ++i)
        lcBayi->addItem(d.value(i, 1).toString() + u" ("_s + d.value(i, 0).toString() + u')', d.value(i, 0));
    cbYil = new QComboBox(this);
    cbYil->setObjectName(u"cbYil"_s);
    cbYil->setEditable(true);
    for (const QString &y : ReportYears(2005)) cbYil->addItem(y);
    cbAy = ValueListBox(this, "cbAy", u"cxEditRepAylar"_s, false);
    top->addWidget(new QLabel(u"Bayi"_s, this));
    top->addWidget(lcBayi);
    top->addWidget(new QLabel(u"Yıl"_s, this));
    top->addWidget(cbYil);
    top->addWidget(new QLabel(u"Ay"_s, this));
    top->addWidget(cbAy);
    btnListele = AddFormButton(this, top, "btnListele", u"Listele"_s);
    btnHesapla = AddFormButton(this, top, "btnHesapla", u"Hesapla"_s);
    btnYazdir = AddFormButton(this, top, "btnYazdir", u"Yazdır"_s);
    btnExcel = AddFormButton(this, top, "btnExcel", u"Excel"_s);
    top->addStretch();
    btnKapat = AddFormButton(this, top, "btnKapat", u"Kapat"_s);
    l->addLayout(top);
    lblBand = new QLabel(this);
    lblBand->setObjectName(u"lblBand"_s);
    lblBand->setAlignment(Qt::AlignCenter);
    lblBand->setStyleSheet(u"background: #dde6f4; font-weight: bold; padding: 3px;"_s);
    l->addWidget(lblBand);

    QRapor = new Dataset(&MainConnection(), this);
    QRapor->setSql(u"SELECT * FROM SP_GET_BAYIOPERASYONRAPOR(:BAYI, :YIL, :AY)"_s);
    // Each posted row is written at once; only the value goes back.
    QRapor->setModifySql(u"SELECT SP_UPD_BAYIOPERASYONRAPOR(:BAYI, :YIL, :AY, :GRP_ID, :VALUE_ID, :DEGER) AS UPD_SONUC"_s);
    DsRapor = new DatasetModel(QRapor, this);
    DsRapor->setEditable(true);
    grid = new GridView(this, u"cxGrid1BandedTableView1"_s);
    grid->setModel(DsRapor);
    grid->setEditable(true);
    l->addWidget(grid, 1);

    connect(btnListele, &QPushButton::clicked, this, Guarded([this] { btnListeleClick(); }));
    connect(btnHesapla, &QPushButton::clicked, this, Guarded([this] { btnHesaplaClick(); }));
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] { PreviewDocument(printDocument(), this); }));
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] { ExportGrid(u"E"_s, grid, true); }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
    // A new dealer lists at once; so does a year once its text is a whole year.
    connect(lcBayi, &QComboBox::currentIndexChanged, this, Guarded([this] { btnListeleClick(); }));
    // Typing "2024" starts one listing, at the fourth digit, and none for "2", "20" or "202".
    // Before the first show the text is ignored.
    connect(cbYil, &QComboBox::editTextChanged, this, [this](const QString &t) {
        if (!m_shown) return;
        bool ok = false;
        const int y = t.trimmed().toInt(&ok);
        if (ok && t.trimmed().size() == 4 && y >= 1900) RunGuarded([this] { btnListeleClick(); });
    });
}

// QObject deletes its children in the order they were added, which would destroy the dataset and
// its model before the grid that reads them. The grid therefore goes first.
TFormQSRapor::~TFormQSRapor() { delete grid; }

// Presets the period at the first show; later shows keep what the user chose. With the signals
// blocked, setting the year here starts no listing.
void TFormQSRapor::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown) return;
    {
        const QSignalBlocker by(cbYil), bm(cbAy);
        cbYil->setEditText(QString::number(FirmYear));
        const int m = AppClock().today().month();
        for (int i = 0; i < cbAy->count(); ++i)
            if (cbAy->itemData(i).toInt() == m) cbAy->setCurrentIndex(i);
    }
    m_shown = true;
}

int TFormQSRapor::year() const
{
    bool ok = false;
    const QString t = cbYil->currentText().trimmed();
    const int y = t.toInt(&ok);
    if (!ok) throw DbError(u"'%1' geçerli bir tam sayı değil (Yıl)."_s.arg(t));
    return y;
}

int TFormQSRapor::month() const { return cbAy->currentData().toInt(); }

QString TFormQSRapor::dealer() const { return lcBayi->currentData().toString(); }

// Reloads the sheet for the boxes' current values. The row in edit is posted first, so the new
// listing already contains it. Captions, read-only marks and column choices are set again after
// each open.
void TFormQSRapor::btnListeleClick()
{
    if (QRapor->isEditing()) QRapor->post();
    QRapor->close();
    const int y = year();   // a year that is no number leaves the sheet closed
    BusyCursor busy;
    QRapor->setParam(u"BAYI"_s, dealer());
    QRapor->setParam(u"YIL"_s, y);
    QRapor->setParam(u"AY"_s, month());
    QRapor->open();
    // The band names the dealer and period that were listed. It also serves as the print title, so
    // a month changed afterwards without "Listele" does not alter the heading of the printed
    // figures.
    lblBand->setText(lcBayi->currentText() + u' ' + QString::number(y) + u'/' + cbAy->currentText());
    DefineFields(QRapor, {
        {.name = "BAYI", .caption = "Bayi Kod", .readOnly = true},
        {.name = "SER_ADI2", .caption = "Bayi Adı", .readOnly = true},
        {.name = "KEY_ID", .caption = "No", .readOnly = true},
        {.name = "CAPTION", .caption = "Tanım", .readOnly = true},
        {.name = "DESCRIPTION", .caption = "Açıklama", .readOnly = true},
        {.name = "DEGER", .caption = "Değer"},
    });
    // These columns identify the row, steer the delegate or come from the server, so they must not
    // be edited. A field missing from the result is skipped; findField hands out const pointers,
    // hence the cast.
    for (const Field *f : {QRapor->findField(u"GRP_ID"_s), QRapor->findField(u"VALUE_ID"_s), QRapor->findField(u"CAPTION_EN"_s),
                           QRapor->findField(u"ORDER_NR"_s), QRapor->findField(u"AKTIF"_s), QRapor->findField(u"GROUP_CAPTION"_s),
                           QRapor->findField(u"CALC_TYPE"_s), QRapor->findField(u"INPUT_TYPE"_s), QRapor->findField(u"YIL"_s),
                           QRapor->findField(u"AY"_s)})
        if (f) const_cast<Field *>(f)->setReadOnly(true);
    ApplyFieldCaptions(grid, QRapor);
    grid->showOnly({u"BAYI"_s, u"SER_ADI2"_s, u"KEY_ID"_s, u"CAPTION"_s, u"DESCRIPTION"_s, u"DEGER"_s});
    for (const char *h : {"CALC_TYPE", "INPUT_TYPE"}) grid->setColumnHiddenFromChooser(QString::fromLatin1(h), true);
    // The dealer columns only while every dealer is listed.
    const bool all = dealer().isEmpty();
    grid->setColumnVisible(u"BAYI"_s, all);
    grid->setColumnVisible(u"SER_ADI2"_s, all);
    const int col = grid->columnIndex(u"DEGER"_s);
    if (col >= 0) {
        // The delegate is a child of the grid, so the recursive search finds the one from an
        // earlier listing. Without it each listing would add another. Its dataset pointer stays
        // valid because QRapor is reopened, not replaced.
        auto *dlg = findChild<QsrValueDelegate *>();
        if (!dlg) dlg = new QsrValueDelegate(QRapor, grid);
        grid->treeView()->setItemDelegateForColumn(col, dlg);
    }
}

// Has the server compute the chosen month. The call passes year and month but no dealer, whatever
// the dealer box shows. An answer other than "Evet" stops it before anything runs.
void TFormQSRapor::btnHesaplaClick()
{
    const int y = year();   // checked before anything runs
    if (Ui().ask(MsgKind::Confirmation, u"Hesaplatmak istiyor musunuz?"_s, BtnYesNoCancel) != Answer::Yes) return;
    {
        BusyCursor busy;
        MainConnection().exec(u"SELECT SP_PRE_BAYIOPERASYONRAPOR(:YIL, :AY)"_s, {{u"YIL"_s, y}, {u"AY"_s, month()}});
    }
    ShowInfo(u"Hesaplama tamamlandı!"_s);
    btnListeleClick();
}

PrintDocument TFormQSRapor::printDocument()
{
    GridPrintOptions o;
    o.title = lblBand->text();
    return BuildGridPrint(grid, o);
}

// "Kapat", Esc and the close box all end here, since QDialog::reject calls done.
void TFormQSRapor::done(int r)
{
    // A row still in edit is written before the window goes; a refused value keeps it open.
    grid->commitEdits();
    if (QRapor->isEditing()) QRapor->post();
    QDialog::done(r);
}

// The right is checked before the form is built, because its constructor already queries the
// dealers.
void ShowQsrReport()
{
    if (!CheckReportRight(7, 1)) return;
    TFormQSRapor form;
    Ui().execDialog(&form);
}
