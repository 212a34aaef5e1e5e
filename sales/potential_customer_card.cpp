/*
 * Shows one prospect of a dealer in a tabbed card, and a chosen follow-up file of that prospect in
 * a second window on top of it. ShowPotentialCustomerCard builds the card, openProspect opens the
 * staff sets, then the prospect, then its details, and applyDisplayRules hides or shows tabs and
 * boxes by the record's codes. The editors are bound by field name through FieldPanel, which also
 * names their labels so that the rules can find both. The follow-up window has no copy of the
 * data: it binds to the card's QTakip and QArama, filters the calls to one file while it lives,
 * and leaves its staff group in the card. It therefore needs QTakip to stand on the wanted file
 * before it is constructed, and the card to outlive it.
 */
#include "sales/potential_customer_card.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/forms/editor_form.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_service.h"
#include "sales/sales_services.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

// Puts the code lists that the card's combo boxes and grid columns refer to by name. The first
// part of each pair is the code stored in the field, the second the text shown. The constructor
// calls this before it builds any editor, so that the names can be resolved from then on.
void RegisterProspectLists()
{
    // The flag is set before the work starts, so a second card, or a call that comes back here
    // through DM1(), does not put the lists again.
    static bool done = false;
    if (done) return;
    done = true;
    // The shared code lists of the follow-up files come with the data module.
    DM1();
    // The texts hold Turkish letters in plain char literals, so they go through fromUtf8; the list
    // names are plain ASCII and can use QLatin1String.
    auto put = [](const char *name, std::initializer_list<std::pair<const char *, const char *>> items) {
        QVector<ValueListItem> v;
        for (const auto &i : items) v.append({QString::fromUtf8(i.first), QString::fromUtf8(i.second), {}, -1, 0});
        ValueLists::instance().put(QLatin1String(name), v);
    };
    put("cxPMCinsiyet", {{"E", "Bay"}, {"K", "Bayan"}, {"F", "Firma"}});
    put("cxPMNereden", {{"Z", "Aktif Ziyaret"}, {"A", "Davetiye"}, {"E", "Eski Müşteri"}, {"F", "Fuar/Etkinlik"},
                        {"G", "Gazete İlanı"}, {"I", "İnternet"}, {"R", "Radyo İlanı"}, {"V", "Tavsiye"},
                        {"K", "İkinci El"}, {"D", "Diğer"}});
    put("cxPMSonDurumEski", {{"H", "Hatırlat (Havuz)"}, {"S", "Satış Föyü Kesildi"}, {"A", "Araç Satıldı"},
                             {"R", "Rakip Firmadan Aldı"}, {"D", "Başka Bayiden Aldı"}, {"V", "Vazgeçti"}});
    put("cxPMIrtibatEski", {{"T", "Telefon"}, {"S", "Showroom/Servis"}, {"Y", "Yerinde Ziyaret"},
                            {"E", "Fuar/Etkinlik/İnternet"}, {"R", "Road Show"}});
    put("cxPMAlimSekliEski", {{"P", "Peşin"}, {"K", "Kredi"}, {"T", "Takas"}, {"R", "Peşin+Kredi"}, {"A", "Peşin+Takas"},
                              {"E", "Takas+Kredi"}, {"M", "Leasing"}, {"H", "Diğer"}});
    put("cxPMMedeni", {{"E", "EVLİ"}, {"B", "BEKÂR"}, {"D", "DUL"}});
    put("cxPMKullanan", {{"K", "KENDİSİ"}, {"C", "ÇOCUKLARI"}, {"E", "EŞİ"}, {"O", "ORTAKLARI"}, {"S", "ŞOFÖRÜ"}, {"D", "DİĞER"}});
    put("cxPMOgrenim", {{"I", "İLKOKUL"}, {"O", "ORTAOKUL"}, {"L", "LİSE"}, {"U", "ÜNİVERSİTE"}, {"M", "MASTER/DOKTORA"},
                        {"P", "PROF./DOÇENT"}, {"D", "DİĞER"}, {"-", "-"}});
    put("cxPMIsDurum", {{"U", "ÜCRETLİ"}, {"S", "SERBEST"}, {"E", "EMEKLİ"}, {"O", "ÖĞRENCİ"}, {"V", "EV HANIMI"}, {"D", "DİĞER"}});
    put("cxPMFaaliyet", {{"D", "DAĞITIM"}, {"S", "SERVİS"}, {"-", "-"}});
    // These lists have whole numbers as codes, unlike the letter codes above, because
    // applyDisplayRules reads PM_ORG_TIP and PM_MUS_TIP as integers.
    ValueLists::instance().put(QStringLiteral("cxPMOrgTip"),
                               ValueLists::pairs({{1, QStringLiteral("Otomotiv")}, {2, QStringLiteral("Otobüs")}}));
    // Code 0 is a real choice here (both consultants), so an empty field has to be told apart from
    // it; applyDisplayRules does that with -1.
    ValueLists::instance().put(QStringLiteral("cxPMMusTip"), ValueLists::pairs({{1, QStringLiteral("Satış")},
                                                                                {2, QStringLiteral("Servis")},
                                                                                {0, QStringLiteral("Ortak")}}));
    ValueLists::instance().put(QStringLiteral("cxAraNeden"),
                               ValueLists::pairs({{1, QStringLiteral("Sat")}, {2, QStringLiteral("Ser")}}));
    ValueLists::instance().put(QStringLiteral("cxEvetHayir"),
                               ValueLists::pairs({{QStringLiteral("E"), QStringLiteral("Evet")}, {QStringLiteral("H"), QStringLiteral("Hayır")}}));
}

namespace {

// The contact way of a call as the calls grid shows it; another code shows as itself and a blank.
QString contactWayText(const QString &code)
{
    // Built on the first call and kept, since the calculation runs for the rows of the calls set
    // and would otherwise build the table each time.
    static const QHash<QString, QString> texts{{QStringLiteral("T"), QStringLiteral("Telefon")},
                                               {QStringLiteral("F"), QStringLiteral("Faks")},
                                               {QStringLiteral("M"), QStringLiteral("Mektup")},
                                               {QStringLiteral("E"), QStringLiteral("Email")},
                                               {QStringLiteral("Z"), QStringLiteral("Ziyaret")},
                                               {QStringLiteral("S"), QStringLiteral("Showroom")},
                                               {QStringLiteral("D"), QStringLiteral("Diğer")}};
    // Without this an empty code would fall through to the default below and show a lone blank.
    // With it, "T" gives "Telefon", "X" gives "X " and an empty code gives an empty text.
    if (code.isEmpty()) return {};
    return texts.value(code, code + QLatin1Char(' '));
}

// A read-only dataset over a statement: nothing it shows can be written back.
Dataset *readOnlySet(QObject *owner, const char *name, const QString &sql, Dataset *master = nullptr)
{
    // The owner becomes the parent of the dataset and frees it, so callers keep plain pointers and
    // delete nothing.
    auto *d = new Dataset(owner);
    d->setObjectName(QLatin1String(name));
    d->setSql(sql);
    d->setReadOnly(true);
    // Sets with a master take their parameters from its current row; the staff sets have none and
    // get PM_BAYI through setParam before they are opened.
    if (master) d->setMaster(master);
    return d;
}

// The staff of the dealer with the two computed columns: AYRILDI 1 when the leaving date is
// later than day 1000 of the date scale; GRUP 1 for sales, 2 for service staff (while not left).
QString staffSql()
{
    // A missing leaving date makes the first comparison unknown, so AYRILDI falls to 0. For GRUP
    // the first matching branch wins: BOLUMU 'S' with GRUBU 'S' and ISCI_TIP 'M' gives 1, not 2. A
    // row with any leaving date gets GRUP 0, even one too early to set AYRILDI, so the two columns
    // are not simply opposites.
    return QStringLiteral("SELECT ISCI_KOD, ISCI_ADI, CASE WHEN AYRILIS_TRH > DATE '1902-09-26' THEN 1 ELSE 0 END AS AYRILDI,"
                          " CASE WHEN AYRILIS_TRH IS NULL AND (BOLUMU IN ('S', 'H') OR (GRUBU = 'A' AND ISCI_TIP = 'M')) THEN 1"
                          " WHEN AYRILIS_TRH IS NULL AND GRUBU = 'S' AND ISCI_TIP IN ('M', 'Y', 'Z', 'D', 'S') THEN 2"
                          " ELSE 0 END AS GRUP FROM ISCIUSTA WHERE SERVIS_KOD = :PM_BAYI ORDER BY ISCI_ADI");
}

// Builds the labelled editors of one panel: each call adds a caption and an editor bound to
// the field, in a grid of label/editor column pairs.
class FieldPanel {
public:
    // `pairs` is the number of label and editor pairs in a row, so the grid has twice that many
    // columns. The constructor installs the layout on the panel, which must not have one yet.
    FieldPanel(QWidget *panel, Dataset *d, int pairs = 2) : m_panel(panel), m_ds(d), m_pairs(pairs)
    {
        m_grid = new QGridLayout(panel);
        m_grid->setHorizontalSpacing(8);
        m_grid->setVerticalSpacing(4);
    }
    QLabel *label(const QString &caption, const char *name = nullptr)
    {
        auto *l = new QLabel(caption, m_panel);
        if (name) l->setObjectName(QLatin1String(name));
        return l;
    }
    // Places a captioned editor in the next free pair and hands it back, so a caller can keep or
    // change it. `span` counts pairs, not grid columns, and must not exceed m_pairs, as a wider
    // editor would not fit even on a fresh row.
    template <class E> E *add(const QString &caption, E *editor, int span = 1)
    {
        // Wraps before placing, so an editor is not split over two rows. With 4 pairs and m_col at
        // 3, a span of 2 gives 5 > 4 and starts a new row; at m_col 2 it still fits.
        if (m_col + span > m_pairs) newRow();
        QLabel *l = label(caption, nullptr);
        // The label name is derived from the editor's object name, not from the field. setShown
        // and applyDisplayRules build the same "lbl_" name, so a change here has to be made there
        // too.
        l->setObjectName(QStringLiteral("lbl_") + editor->objectName());
        m_grid->addWidget(l, m_row, m_col * 2);
        // The label takes one column of the span and the editor the rest: with a span of 2 at
        // m_col 2 the label is in column 4 and the editor covers columns 5 to 7.
        m_grid->addWidget(editor, m_row, m_col * 2 + 1, 1, span * 2 - 1);
        m_col += span;
        return editor;
    }
    // The object name defaults to the field name. A field that appears twice on the card needs its
    // own `name` for the second editor, because the display rules search by object name over the
    // whole card.
    DBEdit *text(const char *field, const QString &caption, int span = 1, const char *name = nullptr)
    {
        return add(caption, BoundEditor<DBEdit>(m_panel, name ? name : field, m_ds, field), span);
    }
    DBDateEdit *date(const char *field, const QString &caption, const char *name = nullptr)
    {
        return add(caption, BoundEditor<DBDateEdit>(m_panel, name ? name : field, m_ds, field));
    }
    DBComboBox *list(const char *field, const QString &caption, const char *valueList, const char *name = nullptr)
    {
        return add(caption, BoundCombo(m_panel, name ? name : field, m_ds, field, QLatin1String(valueList)));
    }
    // The caption belongs to the box itself, so no "lbl_" label exists for it. `on` and `off` are
    // the field values that stand for ticked and unticked, and they differ from field to field.
    DBCheckBox *check(const char *field, const QString &caption, const QVariant &on, const QVariant &off,
                      const char *name = nullptr, int span = 1)
    {
        auto *c = BoundEditor<DBCheckBox>(m_panel, name ? name : field, m_ds, field);
        c->setValues(on, off);
        c->setText(caption);
        if (m_col + span > m_pairs) newRow();
        // With no separate label the box takes both columns of each pair it spans.
        m_grid->addWidget(c, m_row, m_col * 2, 1, span * 2);
        m_col += span;
        return c;
    }
    // `key` is the list column stored in the field and `shown` the one displayed; `shown` may name
    // several columns, as "MARKA;MODEL" does. The list is read again by reloadItems whenever its
    // dataset has been filtered.
    DBLookupCombo *lookup(const char *field, const QString &caption, Dataset *list, const char *key, const char *shown,
                          const char *name = nullptr)
    {
        auto *c = BoundEditor<DBLookupCombo>(m_panel, name ? name : field, m_ds, field);
        c->setListSource(list, QLatin1String(key), QLatin1String(shown));
        return add(caption, c);
    }
    // Places a widget that has neither caption nor field, such as a notice, by the same wrapping
    // rule as the editors.
    void widget(QWidget *w, int span)
    {
        if (m_col + span > m_pairs) newRow();
        m_grid->addWidget(w, m_row, m_col * 2, 1, span * 2);
        m_col += span;
    }
    void newRow()
    {
        // On a row that is still empty this does nothing, so a call right after another leaves no
        // gap. A row that is exactly full has m_col equal to m_pairs and is ended here or by the
        // next add.
        if (m_col == 0) return;
        ++m_row;
        m_col = 0;
    }
    // Gives the spare height to the row below the last one used, which keeps the editors together
    // at the top. It depends on m_row, so it belongs after the last editor.
    void stretch() { m_grid->setRowStretch(m_row + 1, 1); }
    QGridLayout *grid() const { return m_grid; }

private:
    QWidget *m_panel;
    Dataset *m_ds;
    QGridLayout *m_grid;
    // m_row and m_col point to the next free place; m_col counts pairs and is doubled where a grid
    // column is needed.
    int m_pairs, m_row = 0, m_col = 0;
};

// The calls grid's columns, in order.
const char *const kCallColumns[] = {"ARA_NEDEN", "TARIH", "ACIKLAMA", "ARANDI", "PER_AD", "ARA_TIP_AD", "ARA_TRH"};

// Used for both grids over the calls set, the card's and the follow-up window's, so that they show
// the same order. The captions come from the dataset's fields, so DefineFields has to run on it
// first; the positions follow the array from 0.
void ApplyCallColumns(GridView *g, Dataset *calls)
{
    ApplyFieldCaptions(g, calls);
    int position = 0;
    for (const char *f : kCallColumns) g->setColumnPosition(QLatin1String(f), position++);
}

// A warning text that wraps instead of forcing its tab to the width of a long sentence.
QLabel *notice(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    return l;
}

// Searches the whole tree below the root, not just direct children, and gives null when nothing
// carries the name.
QWidget *findIn(QWidget *root, const char *name)
{
    return root->findChild<QWidget *>(QLatin1String(name));
}

// Shows or hides an editor together with its label. Either may be missing: group boxes such as
// "PanelEs" have no "lbl_" partner, and then just the box itself changes. An unknown name is
// passed over without notice, so renaming an editor silently switches off its rule.
void setShown(QWidget *root, const char *name, bool shown)
{
    if (QWidget *w = findIn(root, name)) w->setVisible(shown);
    const QString labelName = QStringLiteral("lbl_") + QLatin1String(name);
    if (QWidget *l = root->findChild<QWidget *>(labelName)) l->setVisible(shown);
}

} // namespace

// --- the card -----------------------------------------------------------------------------

QHash<QString, QString> ProspectCardCaptions()
{
    // The card is built once, never shown and never opened, to read the labels of its boxes.
    static const QHash<QString, QString> captions = [] {
        // The constructor builds every tab and binds every box, which is all the captions need. It
        // also opens the brand and model list, so even this use reads the database, though no
        // prospect is loaded.
        TFormPotansiyelMusteri card;
        return BoundFieldCaptions(&card);
    }();
    return captions;
}

// Creates the datasets first, then the header and tabs whose editors bind to them, then the
// buttons. No prospect is read here: the master and its details stay closed until openProspect
// gives them a dealer and a number.
TFormPotansiyelMusteri::TFormPotansiyelMusteri(QWidget *parent) : EditorDialog(parent)
{
    RegisterProspectLists();
    setObjectName(QStringLiteral("FormPotansiyelMusteri"));
    setWindowTitle(QStringLiteral("Potansiyel Müşteri Kayıtları"));
    resize(1180, 820);

    // The prospect and what belongs to it; read-only and without update statements.
    QPotMus = readOnlySet(this, "QPotMus", QStringLiteral("SELECT * FROM POTANMUS WHERE PM_BAYI=:PM_BAYI AND PM_NO=:PM_NO"));
    // Declared before the tabs are built, because the fleet tab binds boxes to PARK1..PARK5,
    // PARKOZ and PARKIRA as if they were columns of the table.
    for (int i = 1; i <= 5; ++i) QPotMus->addCalculatedField(QStringLiteral("PARK%1").arg(i), QMetaType::Int);
    QPotMus->addCalculatedField(QStringLiteral("PARKOZ"), QMetaType::Int);
    QPotMus->addCalculatedField(QStringLiteral("PARKIRA"), QMetaType::Int);
    // Adds the owned and rented vehicles of each of the five classes and sums both kinds over the
    // classes. With PM_PARKOZ1 = 3, PM_PARKIRA1 = 2, PM_PARKOZ2 = 4 and the rest empty, PARK1 is
    // 5, PARK2 is 4, PARKOZ is 7 and PARKIRA is 2; an empty field counts as 0.
    QPotMus->onCalcFields = [](Dataset &d) {
        int own = 0, rented = 0;
        for (int i = 1; i <= 5; ++i) {
            const int o = d.value(QStringLiteral("PM_PARKOZ%1").arg(i)).toInt();
            const int r = d.value(QStringLiteral("PM_PARKIRA%1").arg(i)).toInt();
            d.setValue(QStringLiteral("PARK%1").arg(i), o + r);
            own += o;
            rented += r;
        }
        d.setValue(QStringLiteral("PARKOZ"), own);
        d.setValue(QStringLiteral("PARKIRA"), rented);
    };
    // The parameters carry the master's column names, PM_BAYI and PM_NO, though the dealer column
    // here is PD_BAYI; the names must stay equal to the master's for the link to fill them.
    QTakip = readOnlySet(this, "QTakip",
                         QStringLiteral("SELECT * FROM POTANDOSYA WHERE PD_BAYI=:PM_BAYI AND PM_NO=:PM_NO ORDER BY PD_NO"), QPotMus);
    // The rows come in order of PD_NO, so the file with the highest number is the current one when
    // the card opens.
    QTakip->afterOpen = [](Dataset &d) { d.last(); };
    // Holds the calls of all the prospect's files. The follow-up window narrows this same set to
    // one file with a filter instead of running a query of its own.
    QArama = readOnlySet(this, "QArama",
                         QStringLiteral("SELECT * FROM POTANARA WHERE BAYI=:PM_BAYI AND PM_NO=:PM_NO ORDER BY TARIH, ARA_NO"), QPotMus);
    QArama->addCalculatedField(QStringLiteral("ARA_TIP_AD"), QMetaType::QString);
    QTest = readOnlySet(this, "QTest",
                        QStringLiteral("SELECT TEST_NO, TARIH, TEST_MODEL FROM TESTSRS WHERE BAYI_KOD=:PM_BAYI AND MUS_PMNO=:PM_NO"
                                       " ORDER BY TEST_NO"),
                        QPotMus);
    // The same statement is opened three times because each set is filtered in its own way. This
    // one stays unfiltered, so the lookup fields below can also name people who have left or
    // belong to neither group.
    QPersonel = readOnlySet(this, "QPersonel", staffSql());
    QSatisPer = readOnlySet(this, "QSatisPer", staffSql());
    QServisPer = readOnlySet(this, "QServisPer", staffSql());
    // The districts of the prospect's own city, not of whichever city a list has current.
    QIlce = readOnlySet(this, "QIlce",
                        QStringLiteral("SELECT ILCE_KOD, ILCE_ADI FROM ILCE WHERE ILCE_KOD = (SELECT PLAKA FROM SEHIR WHERE SEHIR = :PM_IL)"
                                       " ORDER BY ILCE_KOD, ILCE_ADI"),
                        QPotMus);
    // A lookup field takes its text from QPersonel, so that set has to exist here and be open
    // before the calls are read; openProspect opens the staff first.
    QArama->addLookupField(QStringLiteral("PER_AD"), QStringLiteral("PER_KOD"), QPersonel, QStringLiteral("ISCI_KOD"),
                           QStringLiteral("ISCI_ADI"));
    QArama->onCalcFields = [](Dataset &d) {
        d.setValue(QStringLiteral("ARA_TIP_AD"), contactWayText(d.value(QStringLiteral("ARA_TIP")).toString()));
    };
    // Same lookup for the person of a follow-up file, shown as PD_PER_AD in the grid.
    QTakip->addLookupField(QStringLiteral("PD_PER_AD"), QStringLiteral("PD_PER"), QPersonel, QStringLiteral("ISCI_KOD"),
                           QStringLiteral("ISCI_ADI"));

    // From here on the editors bind to the datasets above. The header goes in first and the tabs
    // take the remaining height.
    contentLayout()->addWidget(buildHeader());
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    contentLayout()->addWidget(tabs, 1);
    buildTabs();

    // The card is a viewer: "Değiştir" and "Sipariş" do nothing; "İptal" and "Sakla" act only
    // while the prospect is edited, which never happens here.
    addButton("btnDegistir", QStringLiteral("&Değiştir"), [] {});
    addButton("btnIptal", QStringLiteral("İ&ptal"), [] {})->setEnabled(false);
    addButton("btnSakla", QStringLiteral("&Sakla"), [] {})->setEnabled(false);
    addButton("btnSiparis", QStringLiteral("Si&pariş"), [] {});
    addCloseButton(QStringLiteral("&Kapat"));

    // What is visible depends on the record's values, so the rules run again each time the
    // prospect set reports a reset. Connected after buildTabs, since the rules look up tabs and
    // boxes that must exist.
    connect(QPotMus, &Dataset::resetDone, this, [this] { applyDisplayRules(); });
}

TFormPotansiyelMusteri::~TFormPotansiyelMusteri() = default;

// Fills the area above the tabs, four pairs to a row. Editors that applyDisplayRules hides keep
// their cells, so the others do not move when a profession box gives way to the group boxes.
QWidget *TFormPotansiyelMusteri::buildHeader()
{
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("PanelUst"));
    FieldPanel p(box, QPotMus, 4);
    p.text("PM_NO", QStringLiteral("Kayıt No"));
    p.date("PM_TRH", QStringLiteral("Tarih"));
    p.text("PM_BAYI", QStringLiteral("Bayi"));
    p.list("PM_CINSIYET", QStringLiteral("Cinsiyet/Firma"), "cxPMCinsiyet");
    // Two lookups over separately filtered staff sets; which of them is visible depends on the
    // customer type.
    p.lookup("PM_PER", QStringLiteral("Satış Danışmanı"), QSatisPer, "ISCI_KOD", "ISCI_ADI");
    p.lookup("PM_PER_SRV", QStringLiteral("Servis Danışmanı"), QServisPer, "ISCI_KOD", "ISCI_ADI");
    p.text("PM_AD", QStringLiteral("Müşteri Ad "), 2);
    p.text("PM_AD2", QStringLiteral("Müş.Adı Devamı"), 2);
    p.text("PM_YETAD", QStringLiteral("Yetkili Adı/Soyadı"));
    // A blank caption marks a box that continues the one before it; the label is still created, so
    // the columns stay aligned.
    p.text("PM_YETSOY", QStringLiteral(" "));
    p.text("PM_IRTIBATKISI", QStringLiteral("İrtibat Kişi Adı"));
    p.text("PM_MESLEK", QStringLiteral("Meslek"));
    p.text("PM_GRUP", QStringLiteral("Müşteri Grubu"));
    p.text("PM_GRUPAD", QStringLiteral("Grup Adı"));
    p.text("PM_SEKTOR", QStringLiteral("Sektör"));
    p.text("PM_KIMLIKNO", QStringLiteral("Vergi No/V.Kimlik No"));
    p.text("PM_ADRES1", QStringLiteral("Adres"), 2);
    p.text("PM_ADRES2", QStringLiteral(" "), 2);
    p.text("PM_PK", QStringLiteral("Posta Kodu"));
    // Keyed by name, not by code: QIlce selects one ILCE_KOD for the whole city, so its districts
    // share that code and just the name tells them apart.
    p.lookup("PM_SEMT", QStringLiteral("İlçe"), QIlce, "ILCE_ADI", "ILCE_ADI");
    p.text("PM_IL", QStringLiteral("İl"));
    p.text("PM_EMAIL", QStringLiteral("E-Mail"));
    p.text("PM_TEL1", QStringLiteral("Telefon 1"));
    p.text("PM_TEL1_DHL", QStringLiteral("Dahili"));
    p.text("PM_TEL2", QStringLiteral("Telefon 2"));
    p.text("PM_TEL2_DHL", QStringLiteral("Dahili"));
    p.text("PM_TEL3", QStringLiteral("GSM 1"));
    p.text("PM_TEL4", QStringLiteral("GSM 2"));
    p.text("PM_FAKS", QStringLiteral("Faks"));
    p.text("PM_URL", QStringLiteral("Web Sayfası"));
    p.list("FILOMUS", QStringLiteral("Filo Müşterisi"), "cxEvetHayir");
    p.list("NEREDEN", QStringLiteral(" Müşteri Geliş Şekli "), "cxPMNereden");
    p.list("PM_ORG_TIP", QStringLiteral(" Müşteri Grubu "), "cxPMOrgTip");
    p.list("PM_MUS_TIP", QStringLiteral(" Müşteri Tipi "), "cxPMMusTip");
    // Ticked stands for 'H' and unticked for '-' in this field, unlike the 'X' and '-' pair of the
    // other boxes on the card.
    p.check("PM_STATU", QStringLiteral("Ortak Havuz"), QStringLiteral("H"), QStringLiteral("-"));
    return box;
}

// The order of the blocks is the order of the tabs, and the first has to stay first because
// openProspect returns to index 0. The page names are what applyDisplayRules uses to hide a tab,
// so they are part of its rules.
void TFormPotansiyelMusteri::buildTabs()
{
    auto page = [this](const char *name, const QString &caption) {
        auto *w = new QWidget(tabs);
        w->setObjectName(QLatin1String(name));
        tabs->addTab(w, caption);
        return w;
    };

    // A tab of one grid with one button under it.
    auto gridPage = [&](const char *name, const QString &caption, Dataset *d, const char *gridName, GridView *&grid,
                        const char *buttonName, const QString &buttonCaption) {
        QWidget *w = page(name, caption);
        auto *lay = new QVBoxLayout(w);
        // `grid` is a reference to the card's member, so this line also sets gridTakip or gridTest
        // for openProspect to use later.
        grid = DatasetGrid(w, gridName, d, false);
        lay->addWidget(grid, 1);
        auto *bar = new QHBoxLayout;
        QPushButton *b = AddFormButton(w, bar, buttonName, buttonCaption);
        bar->addStretch(1);
        lay->addLayout(bar);
        return b;
    };

    // 1. Follow-up files.
    btnDosyaDetay = gridPage("tsTakip", QStringLiteral("Takip Dosyaları"), QTakip, "gridTakip", gridTakip, "btnDosyaDetay",
                             QStringLiteral("Dosya Detay"));
    connect(btnDosyaDetay, &QPushButton::clicked, this, Guarded([this] { btnDosyaDetayClick(); }));
    // The row number of the double click is ignored: the handler reads the current row of QTakip,
    // the same one the button uses.
    connect(gridTakip, &GridView::rowDoubleClicked, this, [this](int) { RunGuarded([this] { btnDosyaDetayClick(); }); });
    // 2. Notes and the referral.
    {
        QWidget *w = page("tsNotlar", QStringLiteral(" Notlar  "));
        FieldPanel p(w, QPotMus, 3);
        p.text("PM_OZEL3", QStringLiteral("Özel"));
        p.newRow();
        // FieldPanel has no helper for memos, so the memo is bound by hand and passed to add. Its
        // span of 3 fills the row: one column for the label and five for the memo.
        auto *memo = BoundEditor<DBMemo>(w, "PM_NOT", QPotMus, "PM_NOT");
        p.add(QStringLiteral("&Notlar"), memo, 3);
        p.newRow();
        p.check("PM_TAVMUS", QStringLiteral("Tavsiye Edebileceğiniz Biri Varmı ?"), QStringLiteral("X"), QStringLiteral("-"));
        p.newRow();
        // These three boxes are shown while PM_TAVMUS holds 'X'.
        p.text("PM_TAVMUS_AD", QStringLiteral("Adı"));
        p.text("PM_TAVMUS_SOYAD", QStringLiteral("Soyadı"));
        p.text("PM_TAVMUS_TEL", QStringLiteral("Telefon"));
        p.newRow();
        p.text("PM_YEDEK", QStringLiteral("Eski Bilgiler"), 3);
        p.stretch();
    }
    // 3. Calls.
    {
        QWidget *w = page("tsGorusme", QStringLiteral("  Görüşme Tarihleri "));
        auto *lay = new QVBoxLayout(w);
        lay->addWidget(notice(w, "lblGorusmeDikkat",
                              QStringLiteral("Dikkat: Lütfen görüşme bilgilerini düzenlemek için takip dosyasını kullanınız!")));
        gridArama = DatasetGrid(w, "gridArama", QArama, false);
        lay->addWidget(gridArama, 1);
    }
    // 4. Fleet.
    {
        QWidget *w = page("tsFilo", QStringLiteral("  Filo Bilgileri  "));
        auto *lay = new QVBoxLayout(w);
        auto *parkBox = new QGroupBox(QStringLiteral("Araç Parkı"), w);
        auto *g = new QGridLayout(parkBox);
        // The order must match the numbers 1 to 5 in the field names: classes.at(0) heads the
        // column of PM_PARKOZ1, PM_PARKIRA1 and PARK1.
        const QStringList classes{QStringLiteral("Binek"), QStringLiteral("Ticari"), QStringLiteral("Midibüs"),
                                  QStringLiteral("Otobüs"), QStringLiteral("Diğer")};
        // Row 0 holds the class names, row 1 the owned, row 2 the rented vehicles and row 3 their
        // sum; column 0 is for these captions.
        g->addWidget(new QLabel(QStringLiteral("Öz Mal"), parkBox), 1, 0);
        g->addWidget(new QLabel(QStringLiteral("Kiralık"), parkBox), 2, 0);
        g->addWidget(new QLabel(QStringLiteral("Toplam"), parkBox), 3, 0);
        for (int i = 1; i <= 5; ++i) {
            g->addWidget(new QLabel(classes.at(i - 1), parkBox), 0, i);
            // The names are kept in local byte arrays because the calls below take raw pointers
            // into them; a temporary would be gone too early if it were stored as a pointer first.
            const QByteArray oz = "PM_PARKOZ" + QByteArray::number(i), ki = "PM_PARKIRA" + QByteArray::number(i),
                             top = "PARK" + QByteArray::number(i);
            g->addWidget(BoundEditor<DBEdit>(parkBox, oz.constData(), QPotMus, oz.constData()), 1, i);
            g->addWidget(BoundEditor<DBEdit>(parkBox, ki.constData(), QPotMus, ki.constData()), 2, i);
            g->addWidget(BoundEditor<DBEdit>(parkBox, top.constData(), QPotMus, top.constData()), 3, i);
        }
        g->addWidget(new QLabel(QStringLiteral("Toplam"), parkBox), 0, 6);
        // Column 6 adds up rows 1 and 2 over the classes. Row 3 has no field for a grand total, so
        // that cell stays empty.
        g->addWidget(BoundEditor<DBEdit>(parkBox, "PARKOZ", QPotMus, "PARKOZ"), 1, 6);
        g->addWidget(BoundEditor<DBEdit>(parkBox, "PARKIRA", QPotMus, "PARKIRA"), 2, 6);
        lay->addWidget(parkBox);
        auto *rest = new QWidget(w);
        FieldPanel p(rest, QPotMus, 1);
        p.text("ARCDEGPERYOT", QStringLiteral("Kaç Ayda Bir Araç Değiştiriyor ?"));
        p.text("ACIKLAMA1", QStringLiteral("Araç Satınalma Kriterleri 1"));
        p.text("ACIKLAMA2", QStringLiteral("Araç Satınalma Kriterleri 2"));
        p.text("ACIKLAMA3", QStringLiteral("Araç Satınalma Kriterleri 3"));
        p.text("MEVCUTPARK", QStringLiteral("Mevcut Park"));
        lay->addWidget(rest);
        lay->addStretch(1);
    }
    // 5. The employer.
    {
        QWidget *w = page("tsIsYeri", QStringLiteral("M. İş Yeri Bilgileri"));
        FieldPanel p(w, QPotMus, 2);
        p.text("PM_SIRKET", QStringLiteral("Çalışılan Firma/Koop./Birlik :"), 2);
        p.text("PM_SIRADR", QStringLiteral("Adres"), 2);
        p.text("PM_SIRPK", QStringLiteral("Posta Kodu"));
        p.text("PM_SIRILCE", QStringLiteral("İlçe"));
        p.text("PM_SIRIL", QStringLiteral("İl"));
        p.text("PM_SIRTEL", QStringLiteral("Telefon"));
        p.text("PM_SIRFAX", QStringLiteral("Faks"));
        p.list("PM_FAALCINS", QStringLiteral("Faaliyet"), "cxPMFaaliyet");
        p.text("PM_SIRPARK", QStringLiteral("Araç Parkı"));
        p.text("PM_SIRARAC", QStringLiteral("Araç Markası"));
        p.stretch();
    }
    // 6. Personal details.
    {
        QWidget *w = page("tsDetay", QStringLiteral("Müşteri Detay Bilgileri"));
        auto *lay = new QVBoxLayout(w);
        auto *top = new QWidget(w);
        FieldPanel p(top, QPotMus, 2);
        p.date("PM_DTARIH", QStringLiteral("Doğum Tarihi"));
        p.text("PM_DYERI", QStringLiteral("Doğum Yeri"));
        p.list("PM_MEDDUR", QStringLiteral("Medeni Durumu"), "cxPMMedeni");
        lay->addWidget(top);
        auto *es = new QGroupBox(QStringLiteral("Eş ve Çocuklar"), w);
        // The group is named so that applyDisplayRules can hide spouse and children as one unit
        // when the prospect is not married.
        es->setObjectName(QStringLiteral("PanelEs"));
        FieldPanel e(es, QPotMus, 2);
        e.text("PM_ESAD", QStringLiteral("Eşinin Adı"));
        e.date("PM_EVLITAR", QStringLiteral("Evlilik Tarihi"));
        for (int i = 1; i <= 3; ++i) {
            const QByteArray ad = "PM_CCKAD" + QByteArray::number(i), dt = "PM_CCKDT" + QByteArray::number(i);
            e.text(ad.constData(), QStringLiteral("%1. Çocuk Adı").arg(i));
            e.date(dt.constData(), QStringLiteral("Doğum Tarihi"));
        }
        lay->addWidget(es);
        auto *rest = new QWidget(w);
        FieldPanel r(rest, QPotMus, 2);
        r.text("PM_KACNMARKA", QStringLiteral("Kaçıncı Marka"));
        // This caption and the next are those of the automotive organisation. applyDisplayRules
        // rewrites both through their "lbl_" names, so a change of wording has to be made there as
        // well.
        r.text("PM_KACNBUMAR", QStringLiteral("Kaçıncı Halvermont"));
        r.text("PM_ONCBAYI", QStringLiteral("Önceki Halvermont Bayisi"));
        r.list("PM_KULLKISI", QStringLiteral("Aracı Kullanacak Kişi"), "cxPMKullanan");
        r.text("PM_UNVAN", QStringLiteral("Ünvanı"));
        r.list("PM_OGRENIM", QStringLiteral("Öğrenim Durumu"), "cxPMOgrenim");
        r.list("PM_ISDURUM", QStringLiteral("Çalışma Durumu"), "cxPMIsDurum");
        r.text("PM_HOBILER", QStringLiteral("Hobileri"));
        lay->addWidget(rest);
        lay->addStretch(1);
    }
    // 7. Survey answers.
    {
        QWidget *w = page("tsAnket", QStringLiteral("Anket Bilgileri"));
        FieldPanel p(w, QPotMus, 2);
        p.widget(notice(w, "lblAnketDikkat", QStringLiteral("Lütfen Bu Alanların Tamamını Doldurunuz")), 2);
        // The fields with an "_A" name already have an editor on another tab. The suffix keeps
        // object names distinct, while both editors stay bound to the same field and show the same
        // value.
        p.list("PM_MEDDUR", QStringLiteral("Medeni Durumu"), "cxPMMedeni", "PM_MEDDUR_A");
        p.date("PM_DTARIH", QStringLiteral("Doğum Tarihi"), "PM_DTARIH_A");
        p.text("PM_SEKTOR", QStringLiteral("Sektör"), 1, "PM_SEKTOR_A");
        p.text("PM_HOBILER", QStringLiteral("Hobileri"), 1, "PM_HOBILER_A");
        p.check("PM_TAVMUS", QStringLiteral("Tavsiye Edebileceğiniz Biri Varmı ?"), QStringLiteral("X"), QStringLiteral("-"),
                "PM_TAVMUS_A", 2);
        p.check("PM_TESTSURUS", QStringLiteral("Test Sürüşüne Çıkmak İstiyormusunuz ?"), QStringLiteral("X"),
                QStringLiteral("-"));
        // Shown while PM_TESTSURUS is 'X'.
        p.date("PM_TESTSURUS_TRH", QStringLiteral("Test Sürüşü Tarihi"));
        p.check("PM_YENIMOD", QStringLiteral("Yeni Gelecek Modeller ile İlgileniyor ( Q730 )"), QStringLiteral("X"),
                QStringLiteral("-"), nullptr, 2);
        p.check("PM_ARACDEG", QStringLiteral("Yakın Zamanda Araçınızı Değiştirmek İstiyormusunuz ?"), QStringLiteral("X"),
                QStringLiteral("-"), nullptr, 2);
        p.stretch();
    }
    // 8. Test drives.
    btnYeniTest = gridPage("tsTestSurus", QStringLiteral("Test Sürüş"), QTest, "gridTest", gridTest, "btnYeniTest",
                           QStringLiteral("Yeni Test Sürüşü"));
    connect(btnYeniTest, &QPushButton::clicked, this, Guarded([this] { btnYeniTestClick(); }));
    // 9. Old preferences and the trade-in.
    {
        QWidget *w = page("tsTercih", QStringLiteral("Tercihler (Eski)"));
        auto *lay = new QVBoxLayout(w);
        lay->addWidget(notice(w, "lblTercihDikkat",
                              QStringLiteral("Dikkat: Lütfen Araç Tercihlerini Takip Dosyasına Giriniz. Raporlamalarda Takip Dosyası Dikkate Alınacaktır.")));
        auto *old = new QGroupBox(QStringLiteral("Araç Tercihleri"), w);
        FieldPanel p(old, QPotMus, 2);
        // Six editors in two pairs a row, giving three rows. Each editor is disabled by itself, so
        // the labels keep their normal look, unlike the lost-sale group of the next tab, which is
        // disabled as a whole.
        for (const auto &f : {std::pair{"PM_MODEL1", "Model 1"}, std::pair{"PM_TIP1", "Renk 1"}, std::pair{"PM_MODEL2", "Model 2"},
                              std::pair{"PM_TIP2", "Renk 2"}, std::pair{"PM_MODEL3", "Model Kodu 1"},
                              std::pair{"PM_MODEL4", "Model Kodu 2"}})
            p.text(f.first, QString::fromUtf8(f.second))->setEnabled(false);
        lay->addWidget(old);
        auto *takas = new QGroupBox(QStringLiteral("Takas Bilgileri"), w);
        FieldPanel t(takas, QPotMus, 2);
        t.text("PM_ONMARKA", QStringLiteral("Önceki Marka"));
        t.text("PM_ONMODEL", QStringLiteral("Tipi"));
        t.text("PM_ONMODYIL", QStringLiteral("Model Yılı"));
        t.text("PM_ONKM", QStringLiteral("Kilometre"));
        t.text("PM_TAKASFYT", QStringLiteral("Takas Değeri"));
        t.text("PM_TAKASDVZ", QStringLiteral("Döviz"));
        t.check("PM_TKSMTR", QStringLiteral("Motor Yeni"), QStringLiteral("X"), QStringLiteral("-"));
        lay->addWidget(takas);
        auto *park = new QWidget(w);
        FieldPanel m(park, QPotMus, 2);
        // MEVCUTPARK is also on the fleet tab, so this editor gets a name of its own.
        m.text("MEVCUTPARK", QStringLiteral("Mevcut Park"), 1, "MEVCUTPARK_T");
        lay->addWidget(park);
        lay->addStretch(1);
    }
    // 10. Old lost-sale reasons and the competitor vehicle.
    {
        QWidget *w = page("tsKayip", QStringLiteral(" Kayıp Satış  (Eski)"));
        auto *lay = new QVBoxLayout(w);
        lay->addWidget(notice(w, "lblKayipDikkat",
                              QStringLiteral("Dikkat: Lütfen Kayıp Satış Bilgisini Takip Dosyasına Giriniz. Raporlamalarda Takip Dosyası Dikkate Alınacaktır.")));
        auto *old = new QGroupBox(QStringLiteral("Kayıp Satış Nedenleri"), w);
        // Disabling the group disables everything placed in it, including editors added later.
        old->setEnabled(false);
        FieldPanel p(old, QPotMus, 2);
        const char *reasons[] = {"Fiyat", "Araç", "Satış Sonrası Hiz.", "Filo Alışkanlığı", "Yakıt"};
        for (int i = 1; i <= 5; ++i) {
            const QByteArray k = "PM_KAYIP" + QByteArray::number(i), n = "PM_KAYIPNOT" + QByteArray::number(i);
            // The box stores the numbers 1 and 0, and applyDisplayRules compares with 1 to decide
            // whether the note beside it is shown. Box and note fill the two pairs, so each reason
            // has its own row.
            p.check(k.constData(), QString::fromUtf8(reasons[i - 1]), 1, 0);
            p.text(n.constData(), QString());
        }
        p.list("PM_SONDURUM", QStringLiteral("Son Durum"), "cxPMSonDurumEski");
        p.list("PM_IRTIBAT", QStringLiteral("İrtibat Şekli"), "cxPMIrtibatEski");
        p.list("PM_ALIMSEKLI", QStringLiteral("Alım Şekli"), "cxPMAlimSekliEski");
        p.list("PM_DURUM", QStringLiteral("Satınalma İhtimali"), "cxRepSatinAlmaIhtimal");
        lay->addWidget(old);
        auto *rakip = new QGroupBox(QStringLiteral("Satın Alınan Rakip Araç"), w);
        rakip->setObjectName(QStringLiteral("PanelRakip"));
        // The list does not depend on dealer or prospect, so it is opened once while the card is
        // built and openProspect leaves it alone.
        auto *brandModels = readOnlySet(this, "QMarkaModel", QStringLiteral("SELECT MM_ID, MARKA, MODEL FROM MARKAMODEL ORDER BY MARKA, MODEL"));
        brandModels->open();
        FieldPanel r(rakip, QPotMus, 1);
        r.lookup("PM_RAKIP", QStringLiteral("Marka / Model"), brandModels, "MM_ID", "MARKA;MODEL");
        lay->addWidget(rakip);
        lay->addStretch(1);
    }
}

// Sets what is visible from the current prospect's codes. Each rule sets its state both ways, so
// the method can run any number of times and a second prospect does not inherit the first one's
// view. It changes widgets but no data.
void TFormPotansiyelMusteri::applyDisplayRules()
{
    // Without a row `text` gives an empty string and the numeric tests fail, so the card falls
    // back to its plain form: person, automotive, no optional boxes.
    const bool has = QPotMus->hasCurrentRow();
    auto text = [&](const char *f) { return has ? QPotMus->value(QLatin1String(f)).toString().trimmed() : QString(); };
    auto tab = [&](const char *name) { return tabs->indexOf(findIn(this, name)); };

    // A firm has no personal details and no workplace.
    const bool firm = text("PM_CINSIYET") == QLatin1String("F");
    // The index is found through the page's name, so tabs can be added or moved without touching
    // these rules.
    tabs->setTabVisible(tab("tsDetay"), !firm);
    tabs->setTabVisible(tab("tsIsYeri"), !firm);
    setShown(this, "PanelEs", text("PM_MEDDUR") == QLatin1String("E"));

    // Organisation: the bus organisation labels by its brand and shows the customer group;
    // the automotive one (the first item) the profession.
    const bool bus = has && QPotMus->value(QStringLiteral("PM_ORG_TIP")).toInt() == 2;
    // Both captions are written in either case, since the label may still carry the other
    // organisation's text from a previous run.
    if (auto *l = findChild<QLabel *>(QStringLiteral("lbl_PM_KACNBUMAR")))
        l->setText(bus ? QStringLiteral("Kaçıncı Norva") : QStringLiteral("Kaçıncı Halvermont"));
    if (auto *l = findChild<QLabel *>(QStringLiteral("lbl_PM_ONCBAYI")))
        l->setText(bus ? QStringLiteral("Önceki Norva Bayisi") : QStringLiteral("Önceki Halvermont Bayisi"));
    // Profession and customer group exclude each other: the group boxes are for organisation 2,
    // the profession for any other value, an empty one included.
    setShown(this, "PM_MESLEK", !bus);
    setShown(this, "PM_GRUP", bus);
    setShown(this, "PM_GRUPAD", bus);

    // Customer type: 1 sales, 2 service, 0 common (both consultants).
    const QVariant typeValue = has ? QPotMus->value(QStringLiteral("PM_MUS_TIP")) : QVariant();
    // An empty type becomes -1 so that it is not taken for 0. Type 0 shows both consultants, 1 the
    // sales one, 2 the service one, and -1 behaves like 1.
    const int type = typeValue.isNull() ? -1 : typeValue.toInt();
    setShown(this, "PM_PER", type != 2);
    setShown(this, "PM_PER_SRV", type == 2 || type == 0);
    // The two tabs of old sales data are hidden for pure service customers and stay for the common
    // type 0.
    tabs->setTabVisible(tab("tsTercih"), type != 2);
    tabs->setTabVisible(tab("tsKayip"), type != 2);

    // A note is shown when its own reason is ticked, so PM_KAYIP3 = 1 alone reveals just
    // PM_KAYIPNOT3 and its label.
    for (int i = 1; i <= 5; ++i) {
        const QByteArray n = "PM_KAYIPNOT" + QByteArray::number(i);
        setShown(this, n.constData(), has && QPotMus->value(QStringLiteral("PM_KAYIP%1").arg(i)).toInt() == 1);
    }
    // The competitor's vehicle matters when the last state is 'R', bought from a rival, in the
    // cxPMSonDurumEski list.
    setShown(this, "PanelRakip", text("PM_SONDURUM") == QLatin1String("R"));
    const bool referral = text("PM_TAVMUS") == QLatin1String("X");
    for (const char *f : {"PM_TAVMUS_AD", "PM_TAVMUS_SOYAD", "PM_TAVMUS_TEL"}) setShown(this, f, referral);
    setShown(this, "PM_TESTSURUS_TRH", text("PM_TESTSURUS") == QLatin1String("X"));
}

// Loads a prospect into the card, and may be called again for another one. The order matters:
// staff before the prospect, because lookup fields read names from it; field settings after the
// opens, because they work on the fields of the open sets; the display rules last.
void TFormPotansiyelMusteri::openProspect(const QString &dealerCode, double prospectNo)
{
    m_dealer = dealerCode;
    m_no = prospectNo;
    // Closed first so that the new dealer's code takes effect at the open; the staff of one dealer
    // must not be offered for another.
    for (Dataset *staff : {QPersonel, QSatisPer, QServisPer}) {
        staff->close();
        staff->setParam(QStringLiteral("PM_BAYI"), dealerCode);
        staff->open();
    }
    // The consultant lookups list only the staff of their group.
    QSatisPer->setFilter(Dataset::fieldEquals(QStringLiteral("GRUP"), 1));
    // QPersonel is deliberately not filtered with these two, as it serves the name lookups.
    QServisPer->setFilter(Dataset::fieldEquals(QStringLiteral("GRUP"), 2));
    // Has to follow the filters, or the consultant boxes would still list staff of both groups.
    for (auto *c : findChildren<DBLookupCombo *>()) c->reloadItems();

    tabs->setCurrentIndex(0);
    // As with the staff, the set is closed, given its parameters and opened again; the details
    // follow it through their master link.
    QPotMus->close();
    QPotMus->setParam(QStringLiteral("PM_BAYI"), dealerCode);
    QPotMus->setParam(QStringLiteral("PM_NO"), prospectNo);
    QPotMus->open();
    // An unknown prospect: the details follow no master row and stay empty.
    for (Dataset *child : {QTakip, QArama, QTest, QIlce}) {
        // A detail that the master has already opened is left alone, so its parameters are not
        // overwritten. The others are opened here so that the code below finds their fields.
        if (!child->isActive()) {
            child->setParam(QStringLiteral("PM_BAYI"), dealerCode);
            child->setParam(QStringLiteral("PM_NO"), prospectNo);
            // The same three values go to all four sets, though QIlce needs PM_IL alone and the
            // other three use the dealer and the number.
            child->setParam(QStringLiteral("PM_IL"), QString());
            child->open();
        }
    }

    // PM_NO is carried as a double, and the "0" format shows it as a whole number. Mileage is
    // shown without decimals and the trade-in value with two.
    DefineFields(QPotMus, {{.name = "PM_NO", .format = "0"}, {.name = "PM_ONKM", .format = "#,##0"},
                           {.name = "PM_TAKASFYT", .format = "#,##0.00"}, {.name = "PM_TRH", .format = "dd.MM.yyyy"}});
    DefineFields(QTakip, {{.name = "PD_NO", .caption = "Takip Id"},
                          {.name = "SIRA_NO", .caption = "Sıra No "},
                          {.name = "PD_TIP", .caption = "Takip Tipi", .valueList = "cxRepTakipTip"},
                          {.name = "PD_ORG_TIP", .caption = "Organizasyon", .valueList = "cxRepPMOrg"},
                          {.name = "PD_TARIH", .caption = "Kayıt Tarihi", .format = "dd.MM.yyyy"},
                          {.name = "PD_PER_AD", .caption = "Personel"},
                          {.name = "PD_IRTIBAT", .caption = "İrtibat", .valueList = "cxRepIrtibatSekli"},
                          {.name = "PD_ANAMODEL1", .caption = "Ana Model"},
                          {.name = "PD_MODEL1", .caption = "Model"},
                          {.name = "PD_SONDURUM", .caption = "Son Durumu", .valueList = "cxRepPMSonDurum"}});
    const QStringList takipShown{QStringLiteral("PD_NO"),      QStringLiteral("SIRA_NO"),    QStringLiteral("PD_TIP"),
                                 QStringLiteral("PD_ORG_TIP"), QStringLiteral("PD_TARIH"),   QStringLiteral("PD_PER_AD"),
                                 QStringLiteral("PD_IRTIBAT"), QStringLiteral("PD_ANAMODEL1"), QStringLiteral("PD_MODEL1"),
                                 QStringLiteral("PD_SONDURUM")};
    // QTakip selects every column of its table, so the ones not listed are hidden by name; a
    // column added to the table later stays out of the grid by itself.
    for (int i = 0; i < QTakip->fieldCount(); ++i) QTakip->fieldAt(i).setVisible(takipShown.contains(QTakip->fieldAt(i).name()));
    ApplyFieldCaptions(gridTakip, QTakip);

    // Hides everything first and then shows the columns of kCallColumns again. PD_NO stays hidden
    // but is still in the rows, and the follow-up window filters by it.
    for (int i = 0; i < QArama->fieldCount(); ++i) QArama->fieldAt(i).setVisible(false);
    DefineFields(QArama, {{.name = "ARA_NEDEN", .caption = "Gör.Neden", .valueList = "cxAraNeden"},
                          {.name = "TARIH", .caption = "Görüşülecek Tarih", .format = "dd.MM.yyyy HH:mm", .readOnly = true},
                          {.name = "ACIKLAMA", .caption = "Açıklama", .width = 40},
                          {.name = "ARANDI", .caption = "Görüşüldü", .valueList = "cxEvetHayir"},
                          {.name = "PER_AD", .caption = "Görüşen"},
                          {.name = "ARA_TIP_AD", .caption = "Görüş.Şekli"},
                          {.name = "ARA_TRH", .caption = "Görüşme Tarihi", .format = "dd.MM.yyyy HH:mm"}});
    for (const char *f : kCallColumns) QArama->field(QLatin1String(f)).setVisible(true);
    // Runs after the captions and the visibility are set on the fields, since it passes them on to
    // the grid.
    ApplyCallColumns(gridArama, QArama);

    // TEST_NO is selected for the order of the rows and is not shown.
    DefineFields(QTest, {{.name = "TEST_NO", .hidden = true},
                         {.name = "TARIH", .caption = "Tarih", .format = "dd.MM.yyyy"},
                         {.name = "TEST_MODEL", .caption = "Model"}});
    ApplyFieldCaptions(gridTest, QTest);
    // A final pass once all sets are open, so the view is right whichever signals the opens above
    // have sent.
    applyDisplayRules();
}

void TFormPotansiyelMusteri::btnDosyaDetayClick()
{
    // Reached by the button and by a double click, and the prospect may have no files; there is no
    // number to pass on then.
    if (!QTakip->hasCurrentRow()) return;
    ShowFollowUpFile(QTakip->value(QStringLiteral("PD_NO")).toInt(), 0, this);
}

void TFormPotansiyelMusteri::btnYeniTestClick()
{
    // An unknown prospect has no row, so no test drive can be started for it even though m_no and
    // m_dealer are set.
    if (!QPotMus->hasCurrentRow()) return;
    ShowTestDriveReport(1, 0, m_no, m_dealer);
    // Reads the list again after the report call returns, so that a drive stored in the meantime
    // appears in the grid.
    QTest->refresh();
}

void TFormPotansiyelMusteri::startFrontTimer()
{
    // Brings the card to the front from a timer instead of at once. In mode 99 this is called
    // before execDialog shows the card, so raising it directly would act on a window that is not
    // there yet. The timer is kept in m_frontTimer.
    m_frontTimer = AppClock().createTimer(
        [this] {
            raise();
            activateWindow();
        },
        true);
    m_frontTimer->start(50);
}

// --- the follow-up file window ------------------------------------------------------------

TFormPMTakip::TFormPMTakip(TFormPotansiyelMusteri *card, QWidget *parent) : EditorDialog(parent), m_card(card)
{
    setObjectName(QStringLiteral("FormPMTakip"));
    setWindowTitle(QStringLiteral("Müşteri Takip Dosyası"));
    resize(1000, 700);
    // The file is the current row of the card's own set. ShowFollowUpFile has moved there before
    // constructing the window, and the editors below follow whatever row is current.
    Dataset *d = card->QTakip;

    // Staff, main models, models and colours for the lookups; the file's type and organisation
    // narrow them.
    m_staff = readOnlySet(this, "QTakipPer", staffSql());
    // The window has a staff set of its own because it filters by the type of the file, which must
    // not disturb the card's consultant lists.
    m_staff->setParam(QStringLiteral("PM_BAYI"), card->dealerCode());
    m_staff->open();
    // ORG_TIP is selected for the filter set at the end of the constructor, not for display.
    auto *mainModels = readOnlySet(this, "QAnaModel", QStringLiteral("SELECT MODEL_KOD, MODEL_AD, ORG_TIP FROM MODELKOD ORDER BY MODEL_AD"));
    mainModels->open();
    auto *models = readOnlySet(this, "QModel", QStringLiteral("SELECT ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL FROM MODEL ORDER BY ARC_MODEL_KODU"));
    models->open();
    auto *colours = readOnlySet(this, "QRenk", QStringLiteral("SELECT DISTINCT ARC_RENK_KODU, ARC_RENK_ADI, MODEL_KOD FROM RENK ORDER BY ARC_RENK_KODU"));
    colours->open();

    auto *box = new QGroupBox(this);
    FieldPanel p(box, d, 3);
    p.text("PD_NO", QStringLiteral("Takip Id"));
    p.text("SIRA_NO", QStringLiteral("Sıra No "));
    p.date("PD_TARIH", QStringLiteral("Kayıt Tarihi"));
    p.list("PD_TIP", QStringLiteral("Takip Tipi"), "cxRepTakipTip");
    p.list("PD_ORG_TIP", QStringLiteral("Organizasyon"), "cxRepPMOrg");
    // Kept in a member because applyStaffGroup has to reload its items after changing the staff
    // filter.
    cxPer = p.lookup("PD_PER", QStringLiteral("Personel"), m_staff, "ISCI_KOD", "ISCI_ADI");
    p.text("PD_IRTIBATKISI", QStringLiteral("İrtibat Kişisi"));
    p.list("PD_IRTIBAT", QStringLiteral("İrtibat Şekli"), "cxRepIrtibatSekli");
    p.list("PD_ALIMSEKLI", QStringLiteral("Alım Şekli"), "cxRepAlimSekli");
    p.list("PD_SONDURUM", QStringLiteral("Son Durumu"), "cxRepPMSonDurum");
    contentLayout()->addWidget(box);
    // The three vehicles of interest, one a row.
    auto *vehicles = new QGroupBox(QStringLiteral("İlgilendiği Araçlar"), this);
    // Five pairs match the five editors of one vehicle, so each pass of the loop fills exactly one
    // row and the wrap in FieldPanel starts the next without a call to newRow.
    FieldPanel v(vehicles, d, 5);
    for (int i = 1; i <= 3; ++i) {
        // The number goes into all five field names, so pass 2 binds PD_ANAMODEL2, PD_MODEL2,
        // PD_RENK2, PD_ADET2 and PD_DURUM2.
        const QByteArray n = QByteArray::number(i), anaModel = "PD_ANAMODEL" + n, model = "PD_MODEL" + n,
                         renk = "PD_RENK" + n, adet = "PD_ADET" + n, durum = "PD_DURUM" + n;
        v.lookup(anaModel.constData(), QStringLiteral("Ana Model %1").arg(i), mainModels, "MODEL_KOD", "MODEL_AD");
        v.lookup(model.constData(), QStringLiteral("Model"), models, "ARC_MODEL_KODU", "ARC_MODEL_ADI");
        v.lookup(renk.constData(), QStringLiteral("Renk"), colours, "ARC_RENK_KODU", "ARC_RENK_ADI");
        v.text(adet.constData(), QStringLiteral("Adet"));
        v.list(durum.constData(), QStringLiteral("İhtimal"), "cxRepSatinAlmaIhtimal");
    }
    contentLayout()->addWidget(vehicles);
    auto *notes = new QGroupBox(this);
    FieldPanel t(notes, d, 1);
    t.text("PD_TAKAS", QStringLiteral("Takas"));
    for (const char *m : {"PD_TAKASBILGI", "PD_NOT"}) {
        auto *memo = BoundEditor<DBMemo>(notes, m, d, m);
        // Keeps the two memos low, so that the calls grid below gets the spare height.
        memo->setMaximumHeight(60);
        t.add(QLatin1String(m) == QLatin1String("PD_NOT") ? QStringLiteral("Notlar") : QStringLiteral("Takas Bilgisi"), memo);
    }
    contentLayout()->addWidget(notes);

    // A second grid on the card's calls set: a filter or a move of the current row made here also
    // shows in the card's grid.
    gridArama = DatasetGrid(this, "gridTakipArama", card->QArama, false);
    ApplyCallColumns(gridArama, card->QArama);
    contentLayout()->addWidget(gridArama, 1);

    // "Sakla" posts the file and its calls while either is edited, "İptal" cancels both; at
    // headquarters neither is ever edited.
    addButton("btnSakla", QStringLiteral("Sakla"), [card] {
        // Each set is checked by itself, since one may be edited while the other is not. The file
        // goes before its calls.
        for (Dataset *x : {card->QTakip, card->QArama})
            if (x->isEditing()) x->post();
    })->setEnabled(false);
    // Stays enabled, unlike "Sakla": with nothing in edit the loop has no effect and the button
    // simply closes the window.
    addButton("btnIptal", QStringLiteral("İptal"), [this, card] {
        for (Dataset *x : {card->QTakip, card->QArama})
            if (x->isEditing()) x->cancel();
        closeForm();
    });
    addCloseButton(QStringLiteral("&Kapat"));

    // Needs cxPer and the open m_staff, so it follows the building of the editors.
    applyStaffGroup();
    // The calls of this file only.
    const QVariant fileNo = d->value(QStringLiteral("PD_NO"));
    // The set holds the calls of all the prospect's files; the filter leaves those of this one
    // until the destructor removes it.
    card->QArama->setFilter(Dataset::fieldEquals(QStringLiteral("PD_NO"), fileNo));
    rebuildCallModels();
    // Main models of the file's organisation; models of each main model; colours of each model.
    const QVariant org = d->value(QStringLiteral("PD_ORG_TIP"));
    mainModels->setFilter(Dataset::fieldEquals(QStringLiteral("ORG_TIP"), org));
    // Runs after the main model filter, so that the three main model boxes offer the models of the
    // file's organisation.
    for (auto *c : findChildren<DBLookupCombo *>()) c->reloadItems();
}

TFormPMTakip::~TFormPMTakip()
{
    // The filter sits on a set that belongs to the card. If it stayed, the card's call tab would
    // go on showing the calls of this one file. The card must still exist at this point.
    m_card->QArama->clearFilter();
}

void TFormPMTakip::applyStaffGroup()
{
    // Types 1, 3 and 4 select sales staff and 2 and 5 service staff. Any other type leaves
    // takipGroup as it was: after a file of type 5, a file of type 9 still lists group 2. The
    // value lives in the card, so it outlasts this window.
    const int type = m_card->QTakip->value(QStringLiteral("PD_TIP")).toInt();
    if (type == 1 || type == 3 || type == 4) m_card->takipGroup = 1;
    else if (type == 2 || type == 5) m_card->takipGroup = 2;
    // A group of 0 or less means none has been chosen yet, and then the whole staff is offered,
    // including those who have left.
    if (m_card->takipGroup > 0) m_staff->setFilter(Dataset::fieldEquals(QStringLiteral("GRUP"), m_card->takipGroup));
    else m_staff->clearFilter();
    cxPer->reloadItems();
}

void TFormPMTakip::rebuildCallModels()
{
    // Collects the main models named in the file, at most three, in field order. Blank ones are
    // skipped and repeated ones kept: "A", blank, "A" gives two entries. Clearing first lets it
    // run again after a change.
    m_callModels.clear();
    for (int i = 1; i <= 3; ++i) {
        const QString m = m_card->QTakip->value(QStringLiteral("PD_ANAMODEL%1").arg(i)).toString().trimmed();
        if (!m.isEmpty()) m_callModels << m;
    }
}

// Opens the file in its window and returns true once execDialog has returned. It returns false
// without opening anything when there is no card, its file set is closed or the number is not
// among the prospect's files; callers use that to bring the card itself forward.
bool ShowFollowUpFile(int fileNo, int mode, TFormPotansiyelMusteri *card, const QString &mainModel, int organisation)
{
    // These three parameters are accepted but have no effect on what is shown.
    Q_UNUSED(mode);
    Q_UNUSED(mainModel);
    Q_UNUSED(organisation);
    // The tests run from left to right, so locate is called just on an open set of an existing
    // card. When it succeeds, the wanted file is the current row, which the window's constructor
    // relies on.
    if (!card || !card->QTakip->isActive() || !card->QTakip->locate(QStringLiteral("PD_NO"), fileNo)) return false;
    // A local object, so its destructor clears the calls filter before this function returns to
    // the card.
    TFormPMTakip f(card, card);
    Ui().execDialog(&f);
    return true;
}

// Opens a card for the prospect and, when fileNo is above 0, that file on top of it. Mode 99 runs
// the card as a dialog and returns after it has closed; any other mode shows it non-modally and
// leaves it open.
void ShowPotentialCustomerCard(const QString &dealerCode, int mode, int fileNo, double prospectNo)
{
    // A card opened from a modal list is that list's window, so it can be worked while the list
    // stays open.
    auto *card = new TFormPotansiyelMusteri(OwnerOfNewWindow());
    // With an owner alone the card would be embedded in it as a child; the flag makes it a window
    // of its own that still belongs to the owner.
    card->setWindowFlag(Qt::Window, true);
    // In mode 99 the card is deleted by hand below, so it must not delete itself on closing as
    // well. In the other modes nobody holds the pointer, and closing is what frees it.
    card->setAttribute(Qt::WA_DeleteOnClose, mode != 99);
    card->openProspect(dealerCode, prospectNo);
    if (mode == 99) {
        // The file window comes first here: the card is loaded but not shown until the file is
        // closed. With no file asked for, or one not found, the card is brought to the front
        // instead.
        if (fileNo <= 0 || !ShowFollowUpFile(fileNo, 0, card)) card->startFrontTimer();
        Ui().execDialog(card);
        delete card;
        return;
    }
    card->setModal(false);
    card->show();
    // Here the card is already visible when the file window opens over it, the reverse of the
    // order in mode 99.
    if (fileNo <= 0 || !ShowFollowUpFile(fileNo, 0, card)) card->startFrontTimer();
}
