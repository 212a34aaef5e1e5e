/*
 * Lists the accounts of table CARI, lets one be picked, and edits one on a card. The entry
 * routines at the end create a dialog, run it through Ui().execDialog() and read its public result
 * fields before it is destroyed. In the list, the search boxes and the group filter meet in
 * runList(), which rebuilds the statement and remembers the last condition so that a change of
 * group can repeat it. The card opens its row straight into edit or insert, and hands its code
 * back only after a successful post; the list then puts that code into its search box.
 */
#include "parts/accounts.h"
#include "core/forms/form_building.h"
#include "core/ui/ui_helpers.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/db/record_use.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/text/text_helpers.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A group letter as stored in CARI_GRP_KOD, with the caption of its radio button. An empty letter
// stands for no group condition.
struct CariGroupChoice {
    const char *letter;
    const char *caption;
};

// The list filter's choices in their order, "Tümü" (no condition) last.
const CariGroupChoice kCariListGroups[] = {
    {"K", "Son Kullanıcı"}, {"A", "Ana Bayi"}, {"B", "Bayi"},   {"R", "Show Room"},
    {"P", "Plaza"},         {"S", "Servis"},   {"M", "Bölge Müdürlüğü"}, {"T", "Tedarikçi"},
    {"D", "Depo"},          {"F", "Filo"},     {"G", "Sigorta"}, {"", "Tümü"},
};

// A list column: the database name goes into the SELECT, while label and width go to the field
// that the grid shows.
struct CariColumn {
    const char *name;
    const char *label;
    int width;
};

// Both the constructor and runList() build their SELECT from this table, so a column added here
// appears in the description and in the later statements alike.
const CariColumn kCariColumns[] = {
    {"CARI_KOD", "Cari Kod", 11},       {"FIRMA_ADI", "Müşteri-Firma Adı ", 30}, {"YETKILI_ADI", "Yetkili Adı", 15},
    {"YETKILI_SOYAD", "Yetkili Soyadı", 15}, {"SEMT", "Semt", 12},          {"ILI", "İl", 12},
    {"TEL1", "Tel1", 15},               {"TEL3", "Gsm1", 15},                  {"TEL4", "Gsm2", 15},
    {"FAKS", "Faks", 15},               {"CARI_GRP_KOD", "Grup", 4},           {"ORG_TIP", "Org", 5},
    {"BOLGE_KOD", "Bölge", 8},          {"RANDEVU_VAR", "Randevu Var", 6},     {"KAMERA_VAR", "Kamera Var", 6},
    {"EMAIL", "e-mail 1", 20},          {"EMAIL2", "e-mail 2", 20},
};

// Every column the card reads and writes.
const char *const kCariKartColumns[] = {
    "CARI_KOD", "FIRMA_ADI", "FIRMA_ADI2", "YETKILI_ADI", "YETKILI_SOYAD", "KIMLIKNO", "ADRES_1", "ADRES_2", "SEMT",
    "PK", "ILI", "ULKE", "TEL1", "TEL2", "TEL3", "TEL4", "FAKS", "EMAIL", "EMAIL2", "URL", "VD", "VN", "CINSIYET",
    "CARI_GRP_KOD", "ORG_TIP", "BOLGE_KOD", "ACIKLAMA", "RANDEVU_VAR", "KAMERA_VAR", "KAMERA_IP1", "KAMERA_IP2",
    "KAMERA_IP3", "KAMERA_IP4",
};

void registerAccountLists()
{
    ValueLists &v = ValueLists::instance();
    // The lists are shared by the whole program, and each card that opens calls this; the first
    // list stands for all three, so they are registered together or not at all.
    if (v.find(QStringLiteral("cxCariGrupKart"))) return;
    // The card's captions of the group letters, "Son Kullanıcı" first.
    v.put(QStringLiteral("cxCariGrupKart"),
          ValueLists::pairs({{QStringLiteral("K"), QStringLiteral("Son Kullanıcı")}, {QStringLiteral("B"), QStringLiteral("Bayi")},
                             {QStringLiteral("R"), QStringLiteral("Şirket")}, {QStringLiteral("S"), QStringLiteral("Sigorta Şirketi")},
                             {QStringLiteral("T"), QStringLiteral("Tedarikçi")}, {QStringLiteral("D"), QStringLiteral("Distribütör")},
                             {QStringLiteral("F"), QStringLiteral("Filo")}, {QStringLiteral("Z"), QStringLiteral("Diğer")}}));
    v.put(QStringLiteral("cxCariCinsiyet"),
          ValueLists::pairs({{QStringLiteral("E"), QStringLiteral("Erkek")}, {QStringLiteral("K"), QStringLiteral("Kadın")},
                             {QStringLiteral("F"), QStringLiteral("Firma")}}));
    v.put(QStringLiteral("cxCariOrg"),
          ValueLists::pairs({{QStringLiteral("0"), QStringLiteral("-")}, {QStringLiteral("1"), QStringLiteral("OM")},
                             {QStringLiteral("2"), QStringLiteral("OB")}, {QStringLiteral("3"), QStringLiteral("OM+OB")}}));
}

// One test serves the buttons of the list and EditAccountCard(), so a card opened from elsewhere
// meets the same right.
bool hasCardRight()
{
    return Rights::CanWrite(CurrentUser.cari);
}

}   // namespace

QString RewriteAreaCode(const QString &number, const QString &areaCode)
{
    if (areaCode.trimmed().isEmpty()) return number;
    // The first five characters, as in "(532)", make way for the new code and up to 13 characters
    // after them are kept. With area 212, "(532) 1234567" keeps " 1234567" behind the new code. A
    // number of five characters or fewer keeps nothing, so an empty number becomes the bare code.
    return CodeInParens(areaCode.trimmed()) + number.mid(5, 13);
}

// ---------------------------------------------------------------------------------------
// TFormCariBr

TFormCariBr::TFormCariBr(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormCariBr"));
    setWindowTitle(QStringLiteral("CARİ KAYITLARI"));
    resize(1150, 640);

    QCari = new Dataset(this);
    QCari->setObjectName(QStringLiteral("QCari"));
    QStringList cols;
    for (const CariColumn &c : kCariColumns) cols << QLatin1String(c.name);
    // The condition 1=0 matches no row: the statement serves to describe the columns, and the real
    // one is set by runList().
    QCari->setSql(QStringLiteral("SELECT %1 FROM CARI WHERE 1=0").arg(cols.join(QStringLiteral(", "))));
    QCari->setReadOnly(true);
    QCari->describeFields();
    // Labels and widths are set after describeFields(), which is what makes the fields known here.
    for (const CariColumn &c : kCariColumns)
        QCari->field(QLatin1String(c.name)).setDisplayLabel(QString::fromUtf8(c.label)).setDisplayWidth(c.width);
    DSCari = new DatasetModel(QCari, this);

    auto *top = new QHBoxLayout;
    const auto box = [&](const char *name, const QString &caption) {
        return AddSearchBox(this, top, name, caption, this);
    };
    edKod = box("edKod", QStringLiteral("Aranan C.&Kod"));
    edMusteri = box("edMusteri", QStringLiteral("Aranan &Müşteri"));
    edYetkiliAdi = box("edYetkiliAdi", QStringLiteral("Aranan &Yetkili Adı"));
    edYetkiliSoyad = box("edYetkiliSoyad", QStringLiteral("Aranan Y&etkili Soyadı"));
    edPlaka = box("edPlaka", QStringLiteral("&Plaka"));
    btnSec = ActionButton(this, "btnSec", QStringLiteral("&Seç"), [this] {
        if (btnSec->hasFocus()) RunGuarded([this] { btnSecClick(); });
    });
    // Hidden until setMode(1): a list opened for browsing has nothing to hand back.
    btnSec->setVisible(false);
    top->addStretch(1);
    top->addWidget(btnSec);

    rgGrup = new QGroupBox(QStringLiteral("Cari Gruba Göre Filtre"), this);
    rgGrup->setObjectName(QStringLiteral("rgGrup"));
    auto *grupLay = new QGridLayout(rgGrup);
    grupButtons = new QButtonGroup(this);
    int i = 0;
    for (const CariGroupChoice &g : kCariListGroups) {
        auto *r = new QRadioButton(QString::fromUtf8(g.caption), rgGrup);
        // The empty letter would leave the button without a distinct ending, so it is named
        // rbGrupTumu; the letter K gives rbGrupK.
        r->setObjectName(QStringLiteral("rbGrup") + (*g.letter ? QLatin1String(g.letter) : QStringLiteral("Tumu")));
        r->setProperty("letter", QLatin1String(g.letter));
        // Fills downwards, three to a column: index 4, "Plaza", lands in row 1 of column 1.
        grupLay->addWidget(r, i % 3, i / 3);   // four columns
        grupButtons->addButton(r, i);
        ++i;
    }
    // Initially on "Bayi" without applying it.
    grupButtons->button(2)->setChecked(true);
    // idClicked comes with the user's click, also on the button already chosen, so clicking the
    // preset "Bayi" does apply it.
    connect(grupButtons, &QButtonGroup::idClicked, this, [this](int id) {
        const QString letter = grupButtons->button(id)->property("letter").toString();
        RunGuarded([this, letter] { chooseGroup(letter); });
    });

    auto *nav = new QHBoxLayout;
    for (const auto &[name, text] : {std::pair{"navFirst", "|<"}, {"navPrior", "<"}, {"navNext", ">"}, {"navLast", ">|"}}) {
        auto *b = NamedButton(this, name, QLatin1String(text));
        const QString n = QLatin1String(name);
        connect(b, &QPushButton::clicked, this, [this, n] {
            RunGuarded([this, n] {
                // A list opened through PickAccount() has no rows read until the first search or
                // group choice, so the buttons do nothing before that.
                if (!QCari->isActive()) return;
                if (n == QLatin1String("navFirst")) QCari->first();
                else if (n == QLatin1String("navPrior")) QCari->prior();
                else if (n == QLatin1String("navNext")) QCari->next();
                else QCari->last();
            });
        });
        nav->addWidget(b);
    }
    nav->addStretch(1);

    dbgCari = new GridView(this, QStringLiteral("dbgCari"));
    dbgCari->setModel(DSCari);
    LinkGridCursor(dbgCari, QCari);
    // A double click picks the account in mode 1 and opens its card otherwise. The card depends on
    // the button being enabled, so a user without the write right cannot reach it this way.
    connect(dbgCari, &GridView::rowDoubleClicked, this, [this](int) {
        RunGuarded([this] {
            if (m_mode == 1) btnSecClick();
            else if (btnDegistir->isEnabled()) btnDegistirClick();
        });
    });

    auto *bottom = new QHBoxLayout;
    btnYeni = ActionButton(this, "btnYeni", QStringLiteral("Yeni Kayıt"), [this] { btnYeniClick(); });
    btnDegistir = NamedButton(this, "btnDegistir", QStringLiteral("&Değiştir"));
    btnSil = ActionButton(this, "btnSil", QStringLiteral("Kayıt Sil"), [this] { btnSilClick(); });
    btnKapat = NamedButton(this, "btnKapat", QStringLiteral("Kapat"));
    for (QPushButton *b : {btnYeni, btnDegistir, btnSil}) bottom->addWidget(b);
    bottom->addStretch(1);
    bottom->addWidget(btnKapat);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(rgGrup);
    lay->addLayout(nav);
    lay->addWidget(dbgCari, 1);
    lay->addLayout(bottom);

    // "&Seç" and "&Değiştir" act on a click only when the button has the focus.
    connect(btnDegistir, &QPushButton::clicked, this, [this] {
        if (btnDegistir->hasFocus()) RunGuarded([this] { btnDegistirClick(); });
    });
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::reject);
}

TFormCariBr::~TFormCariBr() = default;

void TFormCariBr::setMode(int mode)
{
    m_mode = mode;
    // The mode is also kept as a dynamic property, readable from outside without access to m_mode.
    setProperty("tag", mode);
    btnSec->setVisible(mode == 1);
}

void TFormCariBr::hideGroupFilter()
{
    rgGrup->setVisible(false);
}

// Sets the filter and reads the list at once. A letter without a button of its own, such as Z,
// which the card offers but this filter does not, leaves the shown choice unchanged while the rows
// are still limited to it.
void TFormCariBr::limitToGroup(const QString &letter)
{
    m_group = letter;
    // The choice shows the given group; "Tümü" when none.
    for (QAbstractButton *b : grupButtons->buttons())
        if (b->property("letter").toString() == letter) b->setChecked(true);
    readAll();
}

void TFormCariBr::readAll()
{
    // Forgets the last search as well, so a later change of group does not bring its condition
    // back.
    m_lastCondition.clear();
    m_lastValues.clear();
    runList(QString(), {});
}

void TFormCariBr::chooseGroup(const QString &letter)
{
    // The group changes first and the last search is then repeated under it: after a search by
    // name, choosing "Servis" lists the matching names of that group.
    m_group = letter;
    runList(m_lastCondition, m_lastValues);
}

// Builds and opens the list from an optional search condition and the current group. A condition
// must use the parameter :ARANAN and come with its one value; an empty condition comes with none.
// For a name search in group B the statement ends in "WHERE FIRMA_ADI LIKE :ARANAN AND
// CARI_GRP_KOD = :GRUP".
void TFormCariBr::runList(const QString &condition, const QVariantList &values)
{
    QStringList cols;
    for (const CariColumn &c : kCariColumns) cols << QLatin1String(c.name);
    QStringList where;
    QVariantList params = values;
    if (!condition.isEmpty()) where << condition;
    if (!m_group.isEmpty()) {
        where << QStringLiteral("CARI_GRP_KOD = :GRUP");
        params << m_group;
    }
    QString sql = QStringLiteral("SELECT %1 FROM CARI").arg(cols.join(QStringLiteral(", ")));
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Shown before the dataset is touched, with the values in the order of their parameters.
    ShowStatementIfDebugging(sql, params);
    QCari->close();
    // Old parameters are dropped along with the old statement, since the next one may lack ARANAN
    // or GRUP.
    QCari->clearParams();
    QCari->setSql(sql);
    // Parameters are named in the order they appear.
    int p = 0;
    // p moves on only when a parameter is present: with both, ARANAN takes value 0 and GRUP value
    // 1; with the group alone, GRUP takes value 0.
    if (!condition.isEmpty()) QCari->setParam(QStringLiteral("ARANAN"), params.value(p++));
    if (!m_group.isEmpty()) QCari->setParam(QStringLiteral("GRUP"), params.value(p++));
    QCari->open();
    // Remembered after open(), so a statement that throws does not become the one that a group
    // change repeats.
    m_lastCondition = condition;
    m_lastValues = values;
}

void TFormCariBr::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The right is asked at each showing and not in the constructor, so the buttons follow the
    // user who is current at that time.
    const bool write = hasCardRight();
    for (QPushButton *b : {btnYeni, btnDegistir, btnSil}) b->setEnabled(write);
    edKod->setFocus();
}

// Gives Enter its meaning in the search boxes: the first press searches, a second one in the same
// box moves to the grid. Typing another key or entering a box again clears m_enteredBox, so the
// next Enter searches once more.
bool TFormCariBr::eventFilter(QObject *watched, QEvent *event)
{
    const std::pair<QLineEdit *, SearchBox> boxes[] = {{edKod, SearchBox::Code},
                                                       {edMusteri, SearchBox::Customer},
                                                       {edYetkiliAdi, SearchBox::ContactName},
                                                       {edYetkiliSoyad, SearchBox::ContactSurname},
                                                       {edPlaka, SearchBox::Plate}};
    for (const auto &[ed, kind] : boxes) {
        if (watched != ed) continue;
        if (event->type() == QEvent::FocusIn) m_enteredBox = nullptr;
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                const SearchBox b = kind;
                RunGuarded([this, b] { enterInBox(b); });
                // The key is consumed here; passed on, Enter could also press a default button of
                // the dialog.
                return true;
            }
            m_enteredBox = nullptr;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormCariBr::enterInBox(SearchBox box)
{
    QLineEdit *ed = box == SearchBox::Code ? edKod
                    : box == SearchBox::Customer ? edMusteri
                    : box == SearchBox::ContactName ? edYetkiliAdi
                    : box == SearchBox::ContactSurname ? edYetkiliSoyad : edPlaka;
    if (m_enteredBox == ed) {
        dbgCari->setFocus();
        return;
    }
    // Noted before the search runs, so the box counts as entered even when the user declines to
    // list all accounts.
    m_enteredBox = ed;
    search(box, ed->text());
}

void TFormCariBr::search(SearchBox box, const QString &text)
{
    // An empty box would read the whole table, so the user confirms first. Any answer but Yes
    // leaves the present rows in place; with Yes the chosen group still applies.
    if (text.isEmpty()) {
        if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Tüm Kayıtları Görmek İstediğinizden Emin misiniz?"),
                     BtnYesNoCancel) != Answer::Yes)
            return;
        runList(QString(), {});
        return;
    }
    switch (box) {
    case SearchBox::Code:
        runList(QStringLiteral("CARI_KOD LIKE :ARANAN"), {LikePrefix(text)});
        break;
    case SearchBox::Customer:
        // The leading % lets the text begin anywhere in the company name, while the code and
        // contact searches use LikePrefix's pattern as it is.
        runList(QStringLiteral("FIRMA_ADI LIKE :ARANAN"), QVariantList{QString(QStringLiteral("%") + LikePrefix(text))});
        break;
    case SearchBox::ContactName:
        runList(QStringLiteral("YETKILI_ADI LIKE :ARANAN"), {LikePrefix(text)});
        break;
    case SearchBox::ContactSurname:
        runList(QStringLiteral("YETKILI_SOYAD LIKE :ARANAN"), {LikePrefix(text)});
        break;
    case SearchBox::Plate: {
        // The plate lives in table ARAC, so it is first translated to its owner's code. It has to
        // match exactly, and a vehicle without an owner is passed over; LIMIT 1 settles on one row
        // if several match.
        const QString owner =
            SelectValue(QStringLiteral("SELECT CARI_KOD FROM ARAC WHERE PLAKA = :PLAKA AND COALESCE(CARI_KOD, '') <> ''"
                                       " LIMIT 1"),
                        {{"PLAKA", text}}, QVariant())
                .toString();
        // No owner found means no condition: the list shows the accounts of the current group.
        if (owner.isEmpty()) runList(QString(), {});
        else runList(QStringLiteral("CARI_KOD = :ARANAN"), QVariantList{owner});
        break;
    }
    }
}

void TFormCariBr::btnSecClick()
{
    // Without a current row nothing can be returned, so the dialog stays open.
    if (!QCari->hasCurrentRow()) return;
    SEC = QCari->value(QStringLiteral("CARI_KOD")).toString();
    // The same account is returned in two forms: SEC for callers that need the code, SEC2 for
    // PickAccountRecord(), which also wants name, phone and fax.
    SEC2.CariKod = SEC;
    SEC2.CariAd = QCari->value(QStringLiteral("FIRMA_ADI")).toString();
    SEC2.CariTel = QCari->value(QStringLiteral("TEL1")).toString();
    SEC2.CariFax = QCari->value(QStringLiteral("FAKS")).toString();
    SEC2.limitTexts();
    accept();
}

void TFormCariBr::takeReturnedCode(const QString &code)
{
    // The card returns an empty code when it was cancelled or not permitted; the search box then
    // keeps its text. Otherwise the code waits there for Enter, and the list is not reread by
    // itself.
    if (code.isEmpty()) return;
    edKod->setText(code);
    edKod->setFocus();
}

void TFormCariBr::btnDegistirClick()
{
    const QString code = QCari->hasCurrentRow() ? QCari->value(QStringLiteral("CARI_KOD")).toString() : QString();
    takeReturnedCode(EditAccountCard(code, false));
}

void TFormCariBr::btnYeniClick()
{
    takeReturnedCode(EditAccountCard(QString(), true));
}

void TFormCariBr::btnSilClick()
{
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    if (!QCari->hasCurrentRow()) return;
    const QString code = QCari->value(QStringLiteral("CARI_KOD")).toString();
    // Movements and work orders (as the service code) keep an account.
    DeclareRecordReferences(QStringLiteral("CARI"), QStringLiteral("CARI_KOD"),
                            {{QStringLiteral("CARIHRK"), QStringLiteral("CARI_KOD")}, {QStringLiteral("ISEMRI"), QStringLiteral("SERVIS_KOD")}});
    const bool used = IsRecordInUse(MainConnection(), QStringLiteral("CARI"), QStringLiteral("CARI_KOD"), code);
    if (used) {
        // The answer is ignored: the question form is used here for its single "İptal" button.
        Ui().ask(MsgKind::Information, QStringLiteral("Bu Cari ile ilgili işlem var.Silinemez!"), BtnCancel);
        return;
    }
    ExecSql(QStringLiteral("DELETE FROM CARI WHERE CARI_KOD = :KOD"), {{"KOD", code}});
    QCari->refresh();
}

// ---------------------------------------------------------------------------------------
// TFormCariSakla

TFormCariSakla::TFormCariSakla(const QString &code, bool newAccount, QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormCariSakla"));
    setWindowTitle(QStringLiteral("Cari Kayıt"));
    resize(900, 600);
    registerAccountLists();

    QStringList cols, values, sets;
    // One pass over the column table feeds the three statements: SEMT gives "SEMT", ":SEMT" and
    // "SEMT = :SEMT". The select list, the insert and the update therefore cannot drift apart.
    for (const char *c : kCariKartColumns) {
        cols << QLatin1String(c);
        values << QLatin1Char(':') + QLatin1String(c);
        sets << QLatin1String(c) + QStringLiteral(" = :") + QLatin1String(c);
    }
    QCariKart = new Dataset(this);
    QCariKart->setObjectName(QStringLiteral("QCariKart"));
    QCariKart->setSql(QStringLiteral("SELECT %1 FROM CARI WHERE CARI_KOD = :KART_KOD").arg(cols.join(QStringLiteral(", "))));
    QCariKart->setInsertSql(
        QStringLiteral("INSERT INTO CARI (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    // The row is found by :OLD_CARI_KOD because CARI_KOD is itself among the columns being set.
    QCariKart->setModifySql(QStringLiteral("UPDATE CARI SET %1 WHERE CARI_KOD = :OLD_CARI_KOD").arg(sets.join(QStringLiteral(", "))));
    QCariKart->describeFields();
    // The labels name these required fields in the user's words, since the column names say little
    // to him.
    QCariKart->field(QStringLiteral("TEL1")).setRequired(true).setDisplayLabel(QStringLiteral("Telefon 1"));
    QCariKart->field(QStringLiteral("CINSIYET")).setRequired(true).setDisplayLabel(QStringLiteral("Cinsiyet/Firma"));
    // Captures the flag by value because the handler outlives the constructor. A new account
    // starts in group K, "Son Kullanıcı".
    QCariKart->onNewRecord = [newAccount](Dataset &ds) {
        if (newAccount) ds.setValue(QStringLiteral("CARI_GRP_KOD"), QStringLiteral("K"));
    };

    // Created before build(), which hands it to the city box as its list source, and opened
    // afterwards. cityLeft() also looks up the area code in it.
    QSehir = new Dataset(this);
    QSehir->setSql(QStringLiteral("SELECT SEHIR, ALANKODU FROM SEHIR ORDER BY SEHIR"));

    QCariKart->setParam(QStringLiteral("KART_KOD"), code);
    QCariKart->open();
    const bool exists = !QCariKart->isEmpty();
    // Comes out as newAccount in each case: the code can be typed for a new account and is fixed
    // when a card was asked for by its code, whether or not that row was found.
    build(newAccount || !exists ? newAccount : false);
    QSehir->open();
    // The row is put into edit (or insert) as soon as the card opens.
    if (exists) QCariKart->edit();
    else QCariKart->append();
    // Read after edit() or append(), since the state is settled by them. Fetching a code makes
    // sense while the row is being inserted; on an existing account it would overwrite the key.
    btnSonKod->setEnabled(QCariKart->state() == Dataset::Insert);
}

TFormCariSakla::~TFormCariSakla() = default;

// Creates the editors, binds them to QCariKart and lays them out on two pages. Each editor is
// entered in m_editors under its column name, which is how editor() finds it again, and bears the
// object name "ed" plus the column. The dataset must have its fields described before this runs.
void TFormCariSakla::build(bool codeEditable)
{
    const auto text = [this](const char *col, int maxLength) {
        auto *ed = new DBEdit(this);
        ed->setDataBinding(QCariKart, QLatin1String(col));
        ed->setObjectName(QStringLiteral("ed") + QLatin1String(col));
        if (maxLength > 0) ed->setMaxLength(maxLength);
        m_editors.insert(QLatin1String(col), ed);
        return static_cast<QWidget *>(ed);
    };
    const auto list = [this](const char *col, const char *valueList) {
        auto *ed = new DBComboBox(this);
        ed->setValueList(QLatin1String(valueList));
        ed->setDataBinding(QCariKart, QLatin1String(col));
        ed->setObjectName(QStringLiteral("ed") + QLatin1String(col));
        m_editors.insert(QLatin1String(col), ed);
        return static_cast<QWidget *>(ed);
    };
    const auto check = [this](const char *col, const QString &caption) {
        auto *ed = new DBCheckBox(this);
        ed->setText(caption);
        ed->setValues(1, 0);
        ed->setDataBinding(QCariKart, QLatin1String(col));
        ed->setObjectName(QStringLiteral("ed") + QLatin1String(col));
        m_editors.insert(QLatin1String(col), ed);
        return static_cast<QWidget *>(ed);
    };
    auto *city = new DBLookupCombo(this);
    city->setObjectName(QStringLiteral("edILI"));
    city->setListSource(QSehir, QStringLiteral("SEHIR"), QStringLiteral("SEHIR"));
    city->setDataBinding(QCariKart, QStringLiteral("ILI"));
    m_editors.insert(QStringLiteral("ILI"), city);
    // activated is emitted for the user's choice and not when the row is loaded, so opening a card
    // does not rewrite its phone numbers.
    connect(city, QOverload<int>::of(&QComboBox::activated), this, [this] { RunGuarded([this] { cityLeft(); }); });

    auto *card = new QWidget(this);
    auto *g = new QGridLayout(card);
    int row = 0;
    // Places a caption and its editor, in cells 0 and 1 for the left half or 2 and 3 for the
    // right. The row advances after a right-hand entry, so calls must come in pairs, left first:
    // "Cari Kodu" and "Cinsiyet/Firma" share row 0, and "Cari Adı" starts row 1.
    const auto add = [&](const QString &caption, QWidget *w, int column = 0) {
        g->addWidget(new QLabel(caption, card), row, column * 2);
        g->addWidget(w, row, column * 2 + 1);
        if (column == 1) ++row;
    };
    add(QStringLiteral("Cari Kodu"), text("CARI_KOD", 11));
    add(QStringLiteral("Cinsiyet/Firma"), list("CINSIYET", "cxCariCinsiyet"), 1);
    add(QStringLiteral("Cari Adı"), text("FIRMA_ADI", 45));
    add(QStringLiteral("Cari Grubu"), list("CARI_GRP_KOD", "cxCariGrupKart"), 1);
    add(QStringLiteral("Cari Adı 2"), text("FIRMA_ADI2", 45));
    add(QStringLiteral("Satış Org."), list("ORG_TIP", "cxCariOrg"), 1);
    add(QStringLiteral("Yetkili Adı"), text("YETKILI_ADI", 25));
    add(QStringLiteral("Yetkili Soyadı"), text("YETKILI_SOYAD", 25), 1);
    add(QStringLiteral("Kimlik No"), text("KIMLIKNO", 15));
    add(QStringLiteral("Bölge Kod"), text("BOLGE_KOD", 11), 1);
    add(QStringLiteral("Adres Satır 1"), text("ADRES_1", 45));
    add(QStringLiteral("Adres Satır 2"), text("ADRES_2", 45), 1);
    add(QStringLiteral("Semt"), text("SEMT", 25));
    add(QStringLiteral("PK"), text("PK", 8), 1);
    add(QStringLiteral("İli"), city);
    add(QStringLiteral("Ülke"), text("ULKE", 25), 1);
    add(QStringLiteral("Telefon 1"), text("TEL1", 17));
    add(QStringLiteral("Telefon 2"), text("TEL2", 17), 1);
    add(QStringLiteral("GSM 1"), text("TEL3", 17));
    add(QStringLiteral("GSM 2"), text("TEL4", 17), 1);
    add(QStringLiteral("Faks No"), text("FAKS", 17));
    add(QStringLiteral("URL"), text("URL", 30), 1);
    add(QStringLiteral("E-Mail"), text("EMAIL", 30));
    add(QStringLiteral("E-Mail"), text("EMAIL2", 80), 1);
    add(QStringLiteral("Vergi Dairesi"), text("VD", 20));
    add(QStringLiteral("Vergi Numarası"), text("VN", 17), 1);
    // The last entry has no partner and stands alone in the left half of row 13.
    add(QStringLiteral("AÇIKLAMA"), text("ACIKLAMA", 80));

    auto *online = new QWidget(this);
    auto *o = new QGridLayout(online);
    o->addWidget(check("RANDEVU_VAR", QStringLiteral("Randevu Var")), 0, 0);
    o->addWidget(check("KAMERA_VAR", QStringLiteral("Kamera Var")), 0, 1);
    for (int i = 1; i <= 4; ++i) {
        // Gives KAMERA_IP1 to KAMERA_IP4, which must exist in kCariKartColumns. The array is a
        // local variable so that the pointer passed to text() stays valid during the call.
        const QByteArray col = "KAMERA_IP" + QByteArray::number(i);
        o->addWidget(new QLabel(QStringLiteral("Kamera %1").arg(i), online), i, 0);
        o->addWidget(text(col.constData(), 40), i, 1);
    }
    // Row 5 lies below the four camera rows and takes the spare height, which keeps them together
    // at the top.
    o->setRowStretch(5, 1);

    auto *pages = new QTabWidget(this);
    pages->addTab(card, QStringLiteral("Cari Kayıt"));
    pages->addTab(online, QStringLiteral("Online Servis"));

    auto *title = new QLabel(QStringLiteral("Cari Kayıt Kartı"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 3);
    title->setFont(tf);

    btnSonKod = ActionButton(this, "btnSonKod", QStringLiteral("Son &Cari Kodu Getir"), [this] { btnSonKodClick(); });
    btnSakla = ActionButton(this, "btnSakla", QStringLiteral("&Sakla"), [this] { btnSaklaClick(); });
    btnVazgec = ActionButton(this, "btnVazgec", QStringLiteral("&Vazgeç"), [this] { btnVazgecClick(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSonKod);
    buttons->addStretch(1);
    buttons->addWidget(btnSakla);
    buttons->addWidget(btnVazgec);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(title);
    lay->addWidget(pages, 1);
    lay->addLayout(buttons);

    // The code box: editable (white) for a new account, read only (grey) otherwise.
    auto *codeBox = static_cast<DBEdit *>(editor(QStringLiteral("CARI_KOD")));
    // Set on the link and not on the widget, so that the link's own read-only handling takes it
    // into account.
    codeBox->link().setReadOnly(!codeEditable);
    QPalette pal = codeBox->palette();
    pal.setColor(QPalette::Base, codeEditable ? Qt::white : QColor(0xd4, 0xd0, 0xc8));
    codeBox->setPalette(pal);
}

void TFormCariSakla::cityLeft()
{
    // Emitted before the value is read, to let connected editors hand over what they still hold.
    // The two button handlers below begin the same way.
    Q_EMIT QCariKart->aboutToPost();
    const QString cityName = QCariKart->value(QStringLiteral("ILI")).toString();
    const QString area = QSehir->lookup(QStringLiteral("SEHIR"), cityName, QStringLiteral("ALANKODU")).toString();
    // A city without an area code leaves the numbers alone, and so does a card that is not in
    // edit.
    if (area.trimmed().isEmpty() || !QCariKart->isEditing()) return;
    // TEL3 and TEL4 are left out: they are the mobile numbers, whose prefix does not depend on the
    // city.
    for (const char *col : {"TEL1", "TEL2", "FAKS"}) {
        const QString f = QLatin1String(col);
        QCariKart->setValue(f, RewriteAreaCode(QCariKart->value(f).toString(), area));
    }
}

// Looks for the largest code that begins with what was typed and puts it into the code field. It
// is the found code itself, not the next free one, so it still has to be changed by hand before a
// new account can use it.
void TFormCariSakla::btnSonKodClick()
{
    Q_EMIT QCariKart->aboutToPost();
    const QString typed = QCariKart->value(QStringLiteral("CARI_KOD")).toString();
    // max() compares text, so A9 ranks above A10. Without a match it yields null, which becomes
    // the empty text tested below.
    const QString largest = SelectValue(QStringLiteral("SELECT max(CARI_KOD) FROM CARI WHERE CARI_KOD LIKE :KOD"),
                                        {{"KOD", LikePrefix(typed)}}, QVariant())
                                .toString();
    if (largest.isEmpty()) {
        ShowError(QStringLiteral("Verilen Ana Hesap Ait Alt Hesap Bulunamadı!"));
        return;
    }
    QCariKart->setValue(QStringLiteral("CARI_KOD"), largest);
}

void TFormCariSakla::btnSaklaClick()
{
    Q_EMIT QCariKart->aboutToPost();
    // Trimmed, so a code made of blanks counts as missing.
    const QString code = QCariKart->value(QStringLiteral("CARI_KOD")).toString().trimmed();
    if (code.isEmpty()) {
        ShowInfo(QStringLiteral("Cari Kodu Bilgisini Vermeden Kayıt Saklanamaz."));
        return;
    }
    if (!QCariKart->isEditing()) return;
    // A refused post (required field, database error) leaves the card open in edit.
    QCariKart->post();
    // Set after the post, so a post that throws leaves result empty and the dialog open.
    result = code;
    accept();
}

void TFormCariSakla::btnVazgecClick() { reject(); }

// "Vazgeç", Escape and the close box: the edit is dropped and nothing returned.
void TFormCariSakla::reject()
{
    // The edit is cancelled before the dialog closes, so the dataset is not left in edit. Clearing
    // result matters because EditAccountCard() returns it without looking at the dialog's code.
    if (QCariKart->isEditing()) QCariKart->cancel();
    result.clear();
    EditorDialog::reject();
}

// ---------------------------------------------------------------------------------------
// Entry routines

TypeCari PickAccountRecord(int mode, const QString &accountGroup)
{
    TFormCariBr f;
    f.setMode(mode);
    // Just the first character counts as the group: "B1" limits the list to B. Without a group the
    // rows are read unfiltered, although the filter still shows its initial choice.
    if (!accountGroup.isEmpty()) f.limitToGroup(accountGroup.left(1));
    else f.readAll();
    TypeCari result;
    // Copied while the dialog still exists; a cancelled choice returns the default record.
    if (Ui().execDialog(&f) == QDialog::Accepted) result = f.SEC2;
    return result;
}

QString PickAnyAccount(int mode)
{
    TFormCariBr f;
    f.setMode(mode);
    f.hideGroupFilter();
    // The empty letter selects "Tümü" and reads all accounts at once, which fits the hidden
    // filter.
    f.limitToGroup(QString());
    return Ui().execDialog(&f) == QDialog::Accepted ? f.SEC : QString();
}

// Opens the list without reading it, so the user starts with a search or a group. An empty text
// means that nothing was picked.
QString PickAccount(int mode)
{
    TFormCariBr f;
    f.setMode(mode);
    return Ui().execDialog(&f) == QDialog::Accepted ? f.SEC : QString();
}

QString EditAccountCard(const QString &code, bool newAccount)
{
    // Tested before the card is built, so no row is opened or put into edit for a user without the
    // right.
    if (!hasCardRight()) {
        ShowError(QStringLiteral("Cari Kart Açmaya Yetkiniz Yok!"));
        return QString();
    }
    TFormCariSakla f(code, newAccount);
    Ui().execDialog(&f);
    return f.result;
}
