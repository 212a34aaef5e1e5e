/*
 * Runs the prospect list: builds one SELECT from a fixed head and two independent condition lines,
 * shows the rows in a read-only grid and hands back the row the user picks. The name boxes write
 * line A and the filter group writes line B, both with their own parameters, and either change
 * ends in reopen(), which joins the two and runs the statement again. The grid gets its columns
 * after the first open, not in the constructor. PickPotentialCustomer sets the no-pick value and
 * the mode, opens the list and then shows the dialog.
 */
#include "sales/potential_customer_list.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/sql_search.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "sales/potential_customer_card.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The columns nameSearch looks in, written with the alias P that the statement gives POTANMUS; the
// full list goes along with each condition it builds. The list is static because a reference to it
// is handed out.
const QStringList &nameColumns()
{
    static const QStringList c{QStringLiteral("P.PM_AD"), QStringLiteral("P.PM_YETAD"), QStringLiteral("P.PM_YETSOY")};
    return c;
}

// A date counts as entered when it is later than day 100 of the date scale.
bool dateGiven(const QDateEdit *e)
{
    // The comparison is strict: kNoDate plus exactly 100 days still means no date, and day 101 is
    // the first that filters.
    return e->date() > kNoDate.addDays(100);
}

} // namespace

TFormPotMusBr::TFormPotMusBr(QWidget *parent) : EditorDialog(parent)
{
    // Comes first because reopen() later names the value list "cxPMCinsiyet" for the PM_CINSIYET
    // column.
    RegisterProspectLists();
    setObjectName(QStringLiteral("FormPotMusBr"));
    setWindowTitle(QStringLiteral("Potansiyel Müşteri Bilgileri Listesi"));
    resize(1280, 720);

    QPotMus = new Dataset(this);
    QPotMus->setObjectName(QStringLiteral("QPotMus"));
    QPotMus->setFetchWhole(true);   // the statement ends in LIMIT 1000
    QPotMus->setReadOnly(true);

    // Name searches.
    auto *top = new QHBoxLayout;
    auto nameBox = [&](const char *name, const QString &caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(18);
        // Lets eventFilter catch Enter in the box, so it starts a search there and goes no
        // further.
        e->installEventFilter(this);
        auto *l = new QLabel(caption, this);
        l->setBuddy(e);
        top->addWidget(l);
        top->addWidget(e);
        return e;
    };
    edMusteriAdi = nameBox("edMusteriAdi", QStringLiteral("&Müşteri Adı"));
    edYetkiliAdi = nameBox("edYetkiliAdi", QStringLiteral("&Yetkili Adı"));
    top->addStretch(1);
    btnSec = NamedButton(this, "btnSec", QStringLiteral("&Seç"));
    btnSec->hide();
    top->addWidget(btnSec);
    contentLayout()->addLayout(top);

    // The filter group.
    auto *panel = new QGroupBox(QStringLiteral("Filtre"), this);
    panel->setObjectName(QStringLiteral("GroupFiltre"));
    auto *gl = new QGridLayout(panel);
    auto label = [&](const QString &caption, int row, int col) { gl->addWidget(new QLabel(caption, panel), row, col); };
    edBayiKod = new QLineEdit(panel);
    edBayiKod->setObjectName(QStringLiteral("edBayiKod"));
    edBayiKod->setMaxLength(15);
    btnBayiSec = NamedButton(panel, "btnBayiSec", QStringLiteral("S&eç"));
    // The account picker is an optional hook: when none is set as the form is built, the button
    // stays disabled and the dealer code can still be typed.
    btnBayiSec->setEnabled(bool(Neighbours().pickAccountRecord));
    auto *bayi = new QHBoxLayout;
    bayi->addWidget(edBayiKod);
    bayi->addWidget(btnBayiSec);
    label(QStringLiteral("Bayi Kodu"), 0, 0);
    gl->addLayout(bayi, 1, 0);
    cxIl = new QComboBox(panel);
    cxIl->setObjectName(QStringLiteral("cxIl"));
    cxIl->setEditable(true);
    // The blank first item stands for "any city". As the box is editable, the filter reads its
    // text and not its index, so a typed city works too.
    cxIl->addItem(QString());
    const PgResult cities = MainConnection().exec(QStringLiteral("SELECT SEHIR FROM SEHIR ORDER BY SEHIR"));
    for (int r = 0; r < cities.rowCount(); ++r) cxIl->addItem(cities.value(r, 0).toString());
    label(QStringLiteral("İli"), 0, 1);
    gl->addWidget(cxIl, 1, 1);
    edIlce = new QLineEdit(panel);
    edIlce->setObjectName(QStringLiteral("edIlce"));
    edIlce->setMaxLength(15);
    label(QStringLiteral("İlçe"), 0, 2);
    gl->addWidget(edIlce, 1, 2);
    // The follow-up model is a main model: the files store main models in PD_ANAMODEL1.
    cxTakipModel = new QComboBox(panel);
    cxTakipModel->setObjectName(QStringLiteral("cxTakipModel"));
    // The item data holds the bare model code and the text holds "code - name"; the blank entry
    // has empty data, which the filter takes as no model condition.
    cxTakipModel->addItem(QString(), QString());
    const PgResult models = MainConnection().exec(QStringLiteral("SELECT MODEL_KOD, MODEL_AD FROM MODELKOD ORDER BY MODEL_KOD"));
    for (int r = 0; r < models.rowCount(); ++r)
        cxTakipModel->addItem(models.value(r, 0).toString() + QStringLiteral(" - ") + models.value(r, 1).toString(),
                              models.value(r, 0).toString());
    label(QStringLiteral("Takip Model"), 0, 3);
    gl->addWidget(cxTakipModel, 1, 3);
    // A range of two optional dates under one caption.
    auto range = [&](const char *from, const char *to, const QString &caption, int col, QDateEdit *&a, QDateEdit *&b) {
        // The two pointers come in by reference, so this call fills the form's own date members as
        // well as placing the boxes.
        a = OptionalDateBox(panel, from);
        b = OptionalDateBox(panel, to);
        label(caption, 2, col);
        auto *h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(b);
        gl->addLayout(h, 3, col);
    };
    range("dtTakipBas", "dtTakipBit", QStringLiteral("Takip Dosyası Kayıt Trh"), 0, dtTakipBas, dtTakipBit);
    range("dtGorusmeBas", "dtGorusmeBit", QStringLiteral("Görüşme Tarihi"), 1, dtGorusmeBas, dtGorusmeBit);
    btnFiltrele = NamedButton(panel, "btnFiltrele", QStringLiteral("Filtrele"));
    btnFiltreKaldir = NamedButton(panel, "btnFiltreKaldir", QStringLiteral("Filtreyi Kaldır"));
    gl->addWidget(btnFiltrele, 3, 2);
    gl->addWidget(btnFiltreKaldir, 3, 3);
    contentLayout()->addWidget(panel);

    grid = DatasetGrid(this, "gridPotMus", QPotMus, false);
    grid->setFooterVisible(true);
    contentLayout()->addWidget(grid, 1);

    btnDegistir = addButton("btnDegistir", QStringLiteral("&Değiştir"), [this] { btnDegistirClick(); });
    addCloseButton(QStringLiteral("&Kapat"));

    connect(btnSec, &QPushButton::clicked, this, Guarded([this] { btnSecClick(); }));
    connect(btnBayiSec, &QPushButton::clicked, this, Guarded([this] { btnBayiSecClick(); }));
    connect(btnFiltrele, &QPushButton::clicked, this, Guarded([this] { btnFiltreleClick(); }));
    connect(btnFiltreKaldir, &QPushButton::clicked, this, Guarded([this] { btnFiltreKaldirClick(); }));
    connect(grid, &GridView::rowDoubleClicked, this, [this](int) {
        // Asks the button's own hidden flag, which does not depend on whether the dialog is on
        // screen. In browse mode a double click therefore does nothing.
        if (!btnSec->isHidden()) RunGuarded([this] { btnSecClick(); });
    });
    // Enter in the grid picks, in browse mode too (the list closes).
    connect(grid, &GridView::enterPressed, this, Guarded([this] { btnSecClick(); }));
}

void TFormPotMusBr::setSelectMode(bool on)
{
    // This also switches the double click on or off, since its handler looks at whether the button
    // is hidden.
    btnSec->setVisible(on);
}

QString TFormPotMusBr::statement() const
{
    // In the order of the grid's columns.
    return QStringLiteral("SELECT P.PM_BAYI, S.SER_ADI2, P.PM_NO, P.PM_PER, P.PM_AD, P.PM_AD2, P.PM_YETAD, P.PM_YETSOY,"
                          " P.PM_CINSIYET, P.PM_MESLEK, P.PM_SEMT, P.PM_TEL1, P.PM_TEL2, P.PM_TEL3, P.PM_TEL4, P.PM_IL,"
                          " P.PM_MERID, P.MEVCUTPARK, P.PM_MODEL1\n"
                          "FROM POTANMUS P JOIN SERVISLR S ON P.PM_BAYI = S.SER_KOD\n"
                          "WHERE 1=1\n")
           + m_lineA + QLatin1Char('\n') + m_lineB + QStringLiteral("\nORDER BY P.PM_BAYI, P.PM_AD\nLIMIT 1000");
}

void TFormPotMusBr::openList()
{
    reopen();
}

void TFormPotMusBr::reopen()
{
    // The order matters: the old result is closed before the SQL changes, and the old parameters
    // are cleared so that values of a dropped condition do not stay behind.
    QPotMus->close();
    QPotMus->setSql(statement());
    QPotMus->clearParams();
    m_params = m_paramsA;
    // The two sets cannot overwrite each other: the name search uses AD, while the names from the
    // filter group start with F_.
    for (auto it = m_paramsB.begin(); it != m_paramsB.end(); ++it) m_params.insert(it.key(), it.value());
    for (auto it = m_params.begin(); it != m_params.end(); ++it) QPotMus->setParam(it.key(), it.value());
    QPotMus->open();
    QPotMus->first();
    // The fields keep their definitions across reopens: the grid takes them once.
    if (m_columnsTaken) return;
    // Set at the first open, so later searches and filters skip the column setup below and change
    // the rows alone.
    m_columnsTaken = true;
    DefineFields(QPotMus, {{.name = "PM_BAYI", .caption = "Bayi"},
                           {.name = "SER_ADI2", .caption = "Bayi Adı"},
                           {.name = "PM_NO", .caption = "Sıra No", .format = "0"},
                           {.name = "PM_PER", .caption = "Personel"},
                           {.name = "PM_AD", .caption = "Müşteri Adı", .width = 28},
                           {.name = "PM_AD2", .caption = "Unvan"},
                           {.name = "PM_YETAD", .caption = "Yetkili Ad"},
                           {.name = "PM_YETSOY", .caption = "Yetkili Soyad"},
                           {.name = "PM_CINSIYET", .caption = "Cinsiyet", .valueList = "cxPMCinsiyet"},
                           {.name = "PM_MESLEK", .caption = "Meslek"},
                           {.name = "PM_SEMT", .caption = "Semt"},
                           {.name = "PM_TEL1", .caption = "Tel1"},
                           {.name = "PM_TEL2", .caption = "Tel2"},
                           {.name = "PM_TEL3", .caption = "Gsm 1"},
                           {.name = "PM_TEL4", .caption = "Gsm 2"},
                           {.name = "PM_IL", .caption = "İli"},
                           {.name = "PM_MERID", .caption = "Merkez Id."},
                           {.name = "MEVCUTPARK", .caption = "Park"},
                           {.name = "PM_MODEL1", .hidden = true}});
    ApplyFieldCaptions(grid, QPotMus);
    // The count covers the rows that were read, so it cannot pass 1000 even when more prospects
    // match.
    grid->setFooterSummary(QStringLiteral("PM_AD"), SummaryKind::Count);
}

void TFormPotMusBr::nameSearch(QLineEdit *box)
{
    // One name search holds at a time: line A is replaced as a whole, so Enter in one box drops
    // the other box's condition although its text stays visible. Line B is left as it was.
    const QString text = box->text().trimmed();
    const QString pattern = SearchPattern(text, SearchKind::Contains);
    if (text.isEmpty()) {
        // An emptied box searches nothing: every prospect again, also those without a name in it.
        m_lineA.clear();
        m_paramsA.clear();
    } else if (box == edMusteriAdi) {
        m_lineA = QStringLiteral(" AND ") + SearchCondition(QStringLiteral("P.PM_AD"), SearchKind::Contains, QStringLiteral("AD"),
                                                              nameColumns(), true);
    } else {
        // The brackets keep the OR together. AND binds tighter in SQL, so without them a match on
        // PM_YETAD would ignore the conditions of line B. Both halves share the single parameter
        // AD.
        m_lineA = QStringLiteral(" AND (")
                  + SearchCondition(QStringLiteral("P.PM_YETAD"), SearchKind::Contains, QStringLiteral("AD"), nameColumns(), true)
                  + QStringLiteral(" OR ")
                  + SearchCondition(QStringLiteral("P.PM_YETSOY"), SearchKind::Contains, QStringLiteral("AD"), nameColumns(), true)
                  + QLatin1Char(')');
    }
    if (!text.isEmpty()) m_paramsA = {{QStringLiteral("AD"), pattern}};
    reopen();
}

void TFormPotMusBr::btnFiltreleClick()
{
    // Line and parameters are built from nothing at each click, and an empty box adds neither.
    // Typed values travel as parameters and never become part of the SQL text.
    QStringList line;
    QVariantMap params;
    const QString dealer = edBayiKod->text().trimmed();
    if (!dealer.isEmpty()) {
        line << QStringLiteral("P.PM_BAYI = :F_BAYI");
        params.insert(QStringLiteral("F_BAYI"), dealer);
    }
    const QString city = cxIl->currentText().trimmed();
    if (!city.isEmpty()) {
        // City, dealer and district are compared for equality, unlike the name boxes, which find a
        // text anywhere in the name.
        line << QStringLiteral("P.PM_IL = :F_IL");
        params.insert(QStringLiteral("F_IL"), city);
    }
    const QString district = edIlce->text().trimmed();
    if (!district.isEmpty()) {
        line << QStringLiteral("P.PM_SEMT = :F_SEMT");
        params.insert(QStringLiteral("F_SEMT"), district);
    }
    // The follow-up file conditions hold together for one file of the prospect.
    QStringList file;
    const QString model = cxTakipModel->currentData().toString();
    if (!model.isEmpty()) {
        file << QStringLiteral("D.PD_ANAMODEL1 = :F_MODEL");
        params.insert(QStringLiteral("F_MODEL"), model);
    }
    if (dateGiven(dtTakipBas)) {
        file << QStringLiteral("D.PD_TARIH >= :F_TD1");
        params.insert(QStringLiteral("F_TD1"), QDateTime(dtTakipBas->date(), QTime(0, 0)));
    }
    if (dateGiven(dtTakipBit)) {
        // On or before the day: the whole day counts.
        file << QStringLiteral("D.PD_TARIH < :F_TD2");
        // With an end date of 31 March the bound is 1 April 00:00, exclusive: a file stamped 31
        // March 17:30 is in, one stamped 1 April 00:00 is out.
        params.insert(QStringLiteral("F_TD2"), QDateTime(dtTakipBit->date().addDays(1), QTime(0, 0)));
    }
    // Call conditions are gathered apart because they go inside a subquery of the file subquery.
    // If both dates are blank, calls are not looked at, and neither is ARANDI.
    QStringList call;
    if (dateGiven(dtGorusmeBas)) {
        call << QStringLiteral("A.ARA_TRH >= :F_GD1");
        params.insert(QStringLiteral("F_GD1"), QDateTime(dtGorusmeBas->date(), QTime(0, 0)));
    }
    if (dateGiven(dtGorusmeBit)) {
        call << QStringLiteral("A.ARA_TRH < :F_GD2");
        params.insert(QStringLiteral("F_GD2"), QDateTime(dtGorusmeBit->date().addDays(1), QTime(0, 0)));
    }
    if (!call.isEmpty())
        file << QStringLiteral("EXISTS (SELECT 1 FROM POTANARA A WHERE A.BAYI = D.PD_BAYI AND A.PD_NO = D.PD_NO"
                               " AND A.ARANDI = 'E' AND ")
                    + call.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    // One EXISTS holds all file conditions, so the same file must meet them. A prospect with file
    // 1 on the chosen model and file 2 with a call in the range is not listed. EXISTS also keeps a
    // prospect with several matching files to one row, where a join would repeat it.
    if (!file.isEmpty())
        line << QStringLiteral("EXISTS (SELECT 1 FROM POTANDOSYA D WHERE D.PD_BAYI = P.PM_BAYI AND D.PM_NO = P.PM_NO AND ")
                    + file.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    // Dealer and city alone give " AND P.PM_BAYI = :F_BAYI AND P.PM_IL = :F_IL"; with nothing
    // entered the line is empty and the filter is off.
    m_lineB = line.isEmpty() ? QString() : QStringLiteral(" AND ") + line.join(QStringLiteral(" AND "));
    m_paramsB = params;
    reopen();
}

void TFormPotMusBr::btnFiltreKaldirClick()
{
    // Line and parameters go together, since a value without its placeholder has no place in the
    // statement. The boxes keep their contents, so "Filtrele" would apply the same filter again.
    m_lineB.clear();
    m_paramsB.clear();
    reopen();
}

void TFormPotMusBr::btnBayiSecClick()
{
    if (!Neighbours().pickAccountRecord) return;
    const TypeCari c = Neighbours().pickAccountRecord(1, QStringLiteral("R"));
    // An empty code means nothing was picked, and the dealer typed before stays. The filter itself
    // waits for "Filtrele".
    if (!c.CariKod.isEmpty()) edBayiKod->setText(c.CariKod);
}

void TFormPotMusBr::btnSecClick()
{
    // On an empty list there is nothing to pick: the result keeps its no-pick value and the dialog
    // stays open.
    if (!QPotMus->hasCurrentRow()) return;
    result.BayiKod = QPotMus->value(QStringLiteral("PM_BAYI")).toString();
    result.KayitNo = QPotMus->value(QStringLiteral("PM_NO")).toDouble();
    closeForm(QDialog::Accepted);
}

void TFormPotMusBr::btnDegistirClick()
{
    if (!QPotMus->hasCurrentRow()) return;
    // The dealer goes along with the number because the card is looked up by both. The list is not
    // read again afterwards, so it goes on showing the rows of its last reopen.
    ShowPotentialCustomerCard(QPotMus->value(QStringLiteral("PM_BAYI")).toString(), 0, 0,
                              QPotMus->value(QStringLiteral("PM_NO")).toDouble());
}

bool TFormPotMusBr::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast to QKeyEvent, and the two watched boxes before the
    // cast to QLineEdit; both casts rely on these tests.
    if (event->type() == QEvent::KeyPress && (watched == edMusteriAdi || watched == edYetkiliAdi)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto *box = static_cast<QLineEdit *>(watched);
            RunGuarded([this, box] { nameSearch(box); });
            // Marks the key as handled, so Enter does not also reach the dialog, where it could
            // press a default button.
            return true;
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

TBayiRec PickPotentialCustomer(int mode)
{
    TFormPotMusBr f;
    // Set before the dialog runs, so closing it without a pick returns -1. Callers tell a pick by
    // KayitNo, as the dialog's own return code is dropped here. Enter in the grid can fill the
    // result in browse mode too.
    f.result.KayitNo = -1;
    f.setSelectMode(mode == 1);
    f.openList();
    Ui().execDialog(&f);
    return f.result;
}
