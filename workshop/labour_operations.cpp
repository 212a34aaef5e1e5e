/*
 * Keeps the labour operations of table FRT with their parts lists in TARIZPAR, and lists them for
 * upkeep or for picking. The list TFormFRTBr assembles its query from fixed SQL lines and opens
 * the card TFormFRTSakla through ShowLabourOperationCard: mode 0 edits, 1 adds, 2 copies. The card
 * holds changes in two cached datasets until "&Sakla" writes both, then hands back the saved code
 * and model; an empty code means nothing was saved. A pick travels through two file-wide variables
 * which the Pick functions read once the list has returned a key. openFor must run before the card
 * is shown.
 */
#include "workshop/labour_operations.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/db/sql_search.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "core/ui/save_datasets.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "workshop/work_order.h"
#include "workshop/workshop_services.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Both hold the last pick in two shapes, TDonPara and TSorgu, and btnSelectClick fills them
// together. They outlive the list form and are not cleared when a list is left without a pick, so
// the Pick functions test the returned key before they copy from here.
TDonPara g_frtPick;
TSorgu g_frtPickQuery;

// UTF-8 text, hence QString::fromUtf8 wherever it is shown or thrown.
const char *const kFrtNoRight = "Yetkiniz yok";

// Reads CurrentUser at each call. The card's constructor uses it to make the datasets read-only,
// and mayEdit, the event filter and the list's buttons ask it again.
bool frtFullRight() { return Rights::CanWrite(CurrentUser.frtfct); }

// Labour models: the distinct labour codes of the vehicle models with their main model.
const char *const kLabourModels =
    "SELECT DISTINCT OZEL1, MODEL FROM MODEL WHERE COALESCE(OZEL1, '') <> '' ORDER BY MODEL, OZEL1";

// The columns that search() matches typed text against, handed to SearchCondition together with
// the one column being searched.
const QStringList &frtSearchColumns()
{
    static const QStringList c{QStringLiteral("FRT_KODU"), QStringLiteral("FRT_ADI")};
    return c;
}

// The columns a copy takes over from its original.
const QStringList &frtCopiedColumns()
{
    // FRT_KODU is left out because a copy gets a code of its own from LabourCopyCode. EK_ISC and
    // FAT_DETAY are left out too, so a copy starts with the EK_ISC of a new record, 0, and without
    // a FAT_DETAY text.
    static const QStringList c{
        QStringLiteral("FRT_ADI"),       QStringLiteral("FRT_ING_ADI"),    QStringLiteral("MODEL_KODU"),
        QStringLiteral("FRT_GRP_KODU"),  QStringLiteral("FRT_GRP_ADI"),    QStringLiteral("FRT_ZAMAN"),
        QStringLiteral("BIRIM_FIYAT_TL"), QStringLiteral("BIRIM_FIYAT_DVZ"), QStringLiteral("DOVIZ_KODU"),
        QStringLiteral("KDV"),           QStringLiteral("KLEIM_TURU"),     QStringLiteral("KBMY"),
        QStringLiteral("ALT_GRUP"),      QStringLiteral("ALTER_KOD"),      QStringLiteral("LOKAS_KOD"),
        QStringLiteral("PREW_KOD1"),     QStringLiteral("PREW_KOD2"),      QStringLiteral("ACIKLAMA1"),
        QStringLiteral("ACIKLAMA2"),     QStringLiteral("ACIKLAMA3")};
    return c;
}

// Every column the card reads and writes: the key, the copied columns, then the two that a copy
// does not take over. SELECT, INSERT and UPDATE are all built from this list, so a column added to
// frtCopiedColumns() enters all three and the copy at once.
const QStringList &frtColumns()
{
    static const QStringList c = [] {
        QStringList l{QStringLiteral("FRT_KODU")};
        l << frtCopiedColumns() << QStringLiteral("EK_ISC") << QStringLiteral("FAT_DETAY");
        return l;
    }();
    return c;
}

} // namespace

// Returns a reference to the shared variable, so a caller that needs the values beyond the next
// pick must copy them.
const TDonPara &LastLabourPick() { return g_frtPick; }
const TSorgu &LastLabourPickQuery() { return g_frtPickQuery; }

// Cuts the result to 15 characters, the length the list's code box accepts too. "AB12" becomes
// "AB12_KOPYA"; a code of 10 characters keeps only "_KOPY" of the suffix.
QString LabourCopyCode(const QString &code) { return QString(code + QStringLiteral("_KOPYA")).left(15); }

// ------------------------------------------------------------------------------------ card

TFormFRTSakla::TFormFRTSakla(int mode, QWidget *parent) : EditorDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("FormFRTSakla"));
    setWindowTitle(QStringLiteral("RTT TANIM KARTI"));
    setProperty("tag", mode);
    resize(860, 640);

    QFrt = new Dataset(this);
    QFrt->setObjectName(QStringLiteral("QFrt"));
    const QString cols = frtColumns().join(QStringLiteral(", "));
    // The key is the pair of code and model: the same FRT_KODU may stand under several models, so
    // every statement on a single operation needs both.
    QFrt->setSql(QStringLiteral("SELECT %1 FROM FRT WHERE FRT_KODU = :FRT_KODU AND MODEL_KODU = :MODEL_KODU").arg(cols));
    QStringList params, sets;
    for (const QString &c : frtColumns()) {
        params << QLatin1Char(':') + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    QFrt->setInsertSql(QStringLiteral("INSERT INTO FRT (%1) VALUES (%2)").arg(cols, params.join(QStringLiteral(", "))));
    // The OLD_ parameters carry the key as it was read, so the row is still found when FRT_KODU or
    // MODEL_KODU is itself among the changed values.
    QFrt->setModifySql(QStringLiteral("UPDATE FRT SET %1 WHERE FRT_KODU = :OLD_FRT_KODU AND MODEL_KODU = :OLD_MODEL_KODU")
                           .arg(sets.join(QStringLiteral(", "))));
    // Posted changes stay in the cache until SaveCachedDatasets writes them with those of QParca;
    // leaving the card therefore needs no undo in the database.
    QFrt->setCachedUpdates(true);
    QFrt->describeFields();
    QFrt->field(QStringLiteral("FRT_KODU")).setRequired(true).setDisplayLabel(QStringLiteral("RTT Kodu"));
    QFrt->field(QStringLiteral("MODEL_KODU")).setRequired(true).setDisplayLabel(QStringLiteral("Araç Model Kodu"));
    QFrt->field(QStringLiteral("FRT_ADI")).setRequired(true).setDisplayLabel(QStringLiteral("RTT Adı TR"));
    QFrt->field(QStringLiteral("KBMY")).setRequired(true).setDisplayLabel(QStringLiteral("Tür"));
    // Runs on append, before openFor copies an original in mode 2, so a copied KLEIM_TURU replaces
    // the "P" while EK_ISC stays 0. "P" is the unchecked value of cbNorvaAktif.
    QFrt->onNewRecord = [](Dataset &d) {
        d.setValue(QStringLiteral("KLEIM_TURU"), QStringLiteral("P"));
        d.setValue(QStringLiteral("EK_ISC"), 0);
    };
    // The radio buttons have no data binding. This connection keeps them in step with KBMY whoever
    // sets it: a click, the copy in openFor or a change undone.
    connect(QFrt, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f->name() == QLatin1String("KBMY")) showKind();
    });

    QParca = new Dataset(this);
    QParca->setObjectName(QStringLiteral("QParca"));
    QParca->setSql(QStringLiteral("SELECT IZP_KODU, IZP_ARAC_TIPI, IZP_GRUP, IZP_MALZEME FROM TARIZPAR "
                                  "WHERE IZP_KODU = :FRT_KODU AND IZP_ARAC_TIPI = :MODEL_KODU ORDER BY IZP_MALZEME"));
    QParca->setInsertSql(QStringLiteral("INSERT INTO TARIZPAR (IZP_KODU, IZP_ARAC_TIPI, IZP_GRUP, IZP_MALZEME) "
                                        "VALUES (:IZP_KODU, :IZP_ARAC_TIPI, :IZP_GRUP, :IZP_MALZEME)"));
    // IZP_KODU and IZP_ARAC_TIPI can be set anew by btnSaklaClick and IZP_MALZEME can be typed
    // over in the grid, so the row is found by its three old values.
    QParca->setModifySql(QStringLiteral("UPDATE TARIZPAR SET IZP_KODU = :IZP_KODU, IZP_ARAC_TIPI = :IZP_ARAC_TIPI, "
                                        "IZP_GRUP = :IZP_GRUP, IZP_MALZEME = :IZP_MALZEME WHERE IZP_KODU = :OLD_IZP_KODU "
                                        "AND IZP_ARAC_TIPI = :OLD_IZP_ARAC_TIPI AND IZP_MALZEME = :OLD_IZP_MALZEME"));
    QParca->setDeleteSql(QStringLiteral("DELETE FROM TARIZPAR WHERE IZP_KODU = :OLD_IZP_KODU "
                                        "AND IZP_ARAC_TIPI = :OLD_IZP_ARAC_TIPI AND IZP_MALZEME = :OLD_IZP_MALZEME"));
    QParca->setCachedUpdates(true);
    QParca->describeFields();
    // The link to the operation is filled in by code, in btnParcaEkleClick and btnSaklaClick, and
    // is not for the user to type.
    QParca->field(QStringLiteral("IZP_KODU")).setVisible(false);
    QParca->field(QStringLiteral("IZP_ARAC_TIPI")).setVisible(false);
    QParca->field(QStringLiteral("IZP_GRUP")).setDisplayLabel(QStringLiteral("Grup"));
    QParca->field(QStringLiteral("IZP_MALZEME")).setDisplayLabel(QStringLiteral("Parça Kodu")).setRequired(true);
    // A change in the parts list is a change of the operation: the same guard applies.
    QParca->beforePost = [this](Dataset &) {
        // Throwing stops the post, so a refused row does not reach the cache.
        if (!mayEdit()) throw DbError(QString::fromUtf8(kFrtNoRight));
        // Puts the operation's own row in edit as well, so a card on which only a part was changed
        // counts as changed.
        putRowInEdit();
    };

    QModeller = new Dataset(this);
    QModeller->setObjectName(QStringLiteral("QModeller"));
    // The card also offers "ZZ", the code of operations that hold for every model.
    QModeller->setSql(QStringLiteral("SELECT OZEL1, MODEL FROM MODEL WHERE COALESCE(OZEL1, '') <> '' "
                                     "UNION SELECT 'ZZ', 'ZZ' ORDER BY 2, 1"));
    QModeller->setReadOnly(true);
    QDoviz = new Dataset(this);
    QDoviz->setObjectName(QStringLiteral("QDoviz"));
    QDoviz->setSql(QStringLiteral("SELECT DOVIZ_KODU, DOVIZ_ADI FROM DOVIZ ORDER BY DOVIZ_KODU"));
    QDoviz->setReadOnly(true);

    // Layout: the operation's fields, the kind, the parts list, the buttons.
    auto *form = new QGridLayout;
    int row = 0;
    // Places a caption and its box in the current row: col 0 uses grid columns 0 and 1, col 1 uses
    // 2 and 3. Only a box at col 1 moves on to the next row, so boxes must be added left before
    // right. A left box with no partner needs its own ++row, as after edAciklama3.
    auto edit = [&](const char *name, const char *field, const QString &caption, int col = 0) {
        auto *e = new DBEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDataBinding(QFrt, QLatin1String(field));
        auto *l = new QLabel(caption, this);
        l->setBuddy(e);
        form->addWidget(l, row, col * 2);
        form->addWidget(e, row, col * 2 + 1);
        m_editors << e;
        if (col == 1) ++row;
        return e;
    };
    edKod = edit("edKod", "FRT_KODU", QStringLiteral("RTT Kodu"));
    cbModel = new DBLookupCombo(this);
    cbModel->setObjectName(QStringLiteral("cbModel"));
    cbModel->setDataBinding(QFrt, QStringLiteral("MODEL_KODU"));
    cbModel->setListSource(QModeller, QStringLiteral("OZEL1"), QStringLiteral("OZEL1;MODEL"));
    form->addWidget(new QLabel(QStringLiteral("Araç Model Kodu"), this), row, 2);
    form->addWidget(cbModel, row++, 3);
    // Every bound editor must be put in m_editors, since the loop at the end of the constructor
    // installs the event filter on just these. A box left out would take keys from a read-only
    // user without the message.
    m_editors << cbModel;
    edAd = edit("edAd", "FRT_ADI", QStringLiteral("RTT Adı TR"));
    edIngAd = edit("edIngAd", "FRT_ING_ADI", QStringLiteral("RTT Adı ING"), 1);
    edGrup = edit("edGrup", "FRT_GRP_KODU", QStringLiteral("RTT Grup Kodu"));
    edSure = edit("edSure", "FRT_ZAMAN", QStringLiteral("RTT Süresi"), 1);
    edFiyatTL = edit("edFiyatTL", "BIRIM_FIYAT_TL", QStringLiteral("TL Birim Fiyatı"));
    edFiyatDvz = edit("edFiyatDvz", "BIRIM_FIYAT_DVZ", QStringLiteral("Döviz Birim Fiyatı"), 1);
    cbDoviz = new DBLookupCombo(this);
    cbDoviz->setObjectName(QStringLiteral("cbDoviz"));
    cbDoviz->setDataBinding(QFrt, QStringLiteral("DOVIZ_KODU"));
    cbDoviz->setListSource(QDoviz, QStringLiteral("DOVIZ_KODU"), QStringLiteral("DOVIZ_KODU;DOVIZ_ADI"));
    form->addWidget(new QLabel(QStringLiteral("Döviz Kodu"), this), row, 0);
    form->addWidget(cbDoviz, row, 1);
    m_editors << cbDoviz;
    edKdv = edit("edKdv", "KDV", QStringLiteral("KDV %"), 1);
    edAltGrup = edit("edAltGrup", "ALT_GRUP", QStringLiteral("Alt Grup"));
    edAlterKod = edit("edAlterKod", "ALTER_KOD", QStringLiteral("Alternatif Kod"), 1);
    edPrew1 = edit("edPrew1", "PREW_KOD1", QStringLiteral("Önceki İşçilik 1"));
    auto *cbAktif = new DBCheckBox(this);
    cbAktif->setObjectName(QStringLiteral("cbNorvaAktif"));
    cbAktif->setText(QStringLiteral("Norva Aktif İşçilik"));
    // Checked stores "A" in KLEIM_TURU, unchecked "P".
    cbAktif->setValues(QStringLiteral("A"), QStringLiteral("P"));
    cbAktif->setDataBinding(QFrt, QStringLiteral("KLEIM_TURU"));
    auto *cbEk = new DBCheckBox(this);
    cbEk->setObjectName(QStringLiteral("cbEkIsc"));
    cbEk->setText(QStringLiteral("Ek İşçilik "));
    cbEk->setValues(1, 0);
    cbEk->setDataBinding(QFrt, QStringLiteral("EK_ISC"));
    auto *checks = new QHBoxLayout;
    checks->addWidget(cbAktif);
    checks->addWidget(cbEk);
    // Fills the right half of the row that edPrew1 opened, and advances the row as a box at col 1
    // would.
    form->addLayout(checks, row++, 3);
    m_editors << cbAktif << cbEk;
    edAciklama1 = edit("edAciklama1", "ACIKLAMA1", QStringLiteral("Açıklama 1"));
    edAciklama2 = edit("edAciklama2", "ACIKLAMA2", QStringLiteral("Açıklama 2"), 1);
    edAciklama3 = edit("edAciklama3", "ACIKLAMA3", QStringLiteral("Açıklama 3"));
    ++row;
    auto *memo = new DBMemo(this);
    memo->setObjectName(QStringLiteral("memoFatDetay"));
    memo->setDataBinding(QFrt, QStringLiteral("FAT_DETAY"));
    memo->setMaximumHeight(70);
    form->addWidget(new QLabel(QStringLiteral("Faturada Çıkacak Açıklama"), this), row, 0);
    form->addWidget(memo, row++, 1, 1, 3);
    m_editors << memo;

    auto *tur = new QGroupBox(QStringLiteral(" Tür "), this);
    tur->setObjectName(QStringLiteral("rgTur"));
    auto *turLay = new QHBoxLayout(tur);
    rgTur = new QButtonGroup(this);
    const QList<QPair<QString, QString>> kinds{{QStringLiteral("K"), QStringLiteral("Kaporta")},
                                               {QStringLiteral("B"), QStringLiteral("Boya")},
                                               {QStringLiteral("M"), QStringLiteral("Mekanik")},
                                               {QStringLiteral("D"), QStringLiteral("Dış İşçilik")},
                                               {QStringLiteral("Y"), QStringLiteral("Yol Yardım")},
                                               {QStringLiteral("I"), QStringLiteral("Diğer")},
                                               {QStringLiteral("H"), QStringLiteral("Hizmet-Masraf")}};
    // The button id, the position in kinds and the position in m_kinds are the same number; the
    // click handler below relies on it when it reads m_kinds[id]. The letter stored in KBMY
    // travels in the "kind" property.
    for (int i = 0; i < kinds.size(); ++i) {
        auto *r = new QRadioButton(kinds[i].second, tur);
        r->setObjectName(QStringLiteral("rbTur") + kinds[i].first);
        r->setProperty("kind", kinds[i].first);
        rgTur->addButton(r, i);
        turLay->addWidget(r);
        r->installEventFilter(this);
        m_kinds << r;
    }
    // The button is already marked when this runs. Without the right, showKind() puts the mark
    // back to the stored kind; otherwise the row goes into edit first, then takes the letter.
    connect(rgTur, &QButtonGroup::idClicked, this, [this](int id) {
        RunGuarded([this, id] {
            const QString kind = m_kinds[id]->property("kind").toString();
            if (!mayEdit()) {
                showKind();
                return;
            }
            putRowInEdit();
            QFrt->setValue(QStringLiteral("KBMY"), kind);
            // Outside work and road assistance hold for every model.
            if (kind == QLatin1String("D") || kind == QLatin1String("Y")) QFrt->setValue(QStringLiteral("MODEL_KODU"), QStringLiteral("ZZ"));
        });
    });

    auto *parts = new QGroupBox(QStringLiteral("İşçilikte Kullanılabilecek Parçalar"), this);
    parts->setObjectName(QStringLiteral("PanelParca"));
    auto *pl = new QVBoxLayout(parts);
    gridParca = new GridView(parts, QStringLiteral("gridParca"));
    gridParca->setModel(new DatasetModel(QParca, this));
    gridParca->setEditable(true);
    LinkGridCursor(gridParca, QParca);
    gridParca->treeView()->installEventFilter(this);
    btnParcaEkle = ActionButton(parts, "btnParcaEkle", QStringLiteral("Listeye Parça Ekle"), [this] { btnParcaEkleClick(); });
    // The stock picker is a hook that may not be set; without it the button stays disabled, and
    // btnParcaEkleClick tests the hook again before calling it.
    btnParcaEkle->setEnabled(bool(Neighbours().pickStockItem));
    pl->addWidget(gridParca, 1);
    pl->addWidget(btnParcaEkle, 0, Qt::AlignLeft);

    btnSakla = addButton("btnSakla", QStringLiteral("&Sakla"), [this] { btnSaklaClick(); });
    btnVazgec = addButton("btnVazgec", QStringLiteral("&Vazgeç"), [this] { btnVazgecClick(); });
    // Escape and the close box ask before what was typed is dropped; "&Vazgeç" drops it.
    setCloseRule(AskToDropUnsaved({QFrt, QParca}));
    contentLayout()->addLayout(form);
    contentLayout()->addWidget(tur);
    contentLayout()->addWidget(parts, 1);

    // A user without the full right reads only; a try to type says so.
    if (!frtFullRight()) {
        QFrt->setReadOnly(true);
        QParca->setReadOnly(true);
        gridParca->setEditable(false);
    }
    // The filter is installed for users with the full right too; it then lets the editors' events
    // through and handles just Delete on the parts grid.
    for (QWidget *w : m_editors) w->installEventFilter(this);
}

// Shows the refusal itself, so callers simply stop on false and add no message of their own.
bool TFormFRTSakla::mayEdit()
{
    if (frtFullRight()) return true;
    ShowInfo(QString::fromUtf8(kFrtNoRight));
    return false;
}

// edit() is called only from browse state, so a row already being inserted or edited keeps what
// has been typed.
void TFormFRTSakla::putRowInEdit()
{
    if (!QFrt->isEditing()) QFrt->edit();
}

// Marks the button whose letter equals KBMY. With the dataset closed, or a letter that no button
// carries, as on a new operation, none is marked.
void TFormFRTSakla::showKind()
{
    const QString kind = QFrt->isActive() ? QFrt->value(QStringLiteral("KBMY")).toString() : QString();
    const QSignalBlocker b(rgTur);
    // Qt does not let the checked button of an exclusive group be unchecked, so without this the
    // old mark would survive when KBMY is empty.
    rgTur->setExclusive(false);
    for (QRadioButton *r : m_kinds) r->setChecked(r->property("kind").toString() == kind);
    rgTur->setExclusive(true);
}

// Two separate tasks, split by right: without the full right it turns attempts to change something
// into the message, and with it Delete on the parts grid runs deletePartRow(). Returning true
// keeps the event from the widget, so a refused key or click has no effect.
bool TFormFRTSakla::eventFilter(QObject *watched, QEvent *event)
{
    // Without the full right, typing into the card or its parts list is refused at once.
    if (!frtFullRight()) {
        bool attempt = false;
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Tab, the arrows and Ctrl+C carry no printable text, so a read-only user can still
            // move about and copy. Space is printable and is refused, which also stops it from
            // switching a check box or radio button.
            attempt = !k->text().isEmpty() && k->text().at(0).isPrint();
            attempt = attempt || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete || k->key() == Qt::Key_Insert;
            // On the parts grid letters pass, as the grid is not editable in this case; only
            // Delete and Insert are answered with the message.
            if (watched == gridParca->treeView() && k->key() != Qt::Key_Delete && k->key() != Qt::Key_Insert) attempt = false;
        } else if (event->type() == QEvent::MouseButtonPress) {
            // Check boxes and radio buttons are both QAbstractButton. A click into a text box is
            // no attempt, so its text can still be marked.
            attempt = qobject_cast<QAbstractButton *>(watched) || qobject_cast<QComboBox *>(watched);
        }
        if (attempt) {
            ShowInfo(QString::fromUtf8(kFrtNoRight));
            return true;
        }
    } else if (watched == gridParca->treeView() && event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        RunGuarded([this] { deletePartRow(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Loads the card according to m_mode. The two lookup lists are opened and their combos filled
// first, so that the values of the operation find their entries when QFrt opens.
void TFormFRTSakla::openFor(const QString &code, const QString &model)
{
    QModeller->open();
    QDoviz->open();
    cbModel->reloadItems();
    cbDoviz->reloadItems();
    if (m_mode == 0) {
        QFrt->setParam(QStringLiteral("FRT_KODU"), code);
        QFrt->setParam(QStringLiteral("MODEL_KODU"), model);
        QFrt->open();
        // The key of a stored operation stays; its parts are stored under it.
        QFrt->field(QStringLiteral("FRT_KODU")).setReadOnly(true);
        QFrt->field(QStringLiteral("MODEL_KODU")).setReadOnly(true);
    } else {
        // Null parameters match no row, as "= NULL" is not true in SQL. The dataset opens empty
        // but with its columns, ready for append().
        QFrt->setParam(QStringLiteral("FRT_KODU"), QVariant());
        QFrt->setParam(QStringLiteral("MODEL_KODU"), QVariant());
        QFrt->open();
        // The constructor makes QFrt read-only for a user without the full right. That is lifted
        // just for the append and the copied values, then put back, so the blank or copied record
        // can be shown but not typed into.
        const bool ro = QFrt->isReadOnly();
        QFrt->setReadOnly(false);
        QFrt->append();
        if (m_mode == 2) {
            const auto src = OpenQuery(QStringLiteral("SELECT %1 FROM FRT WHERE FRT_KODU = :K AND MODEL_KODU = :M")
                                           .arg(frtColumns().join(QStringLiteral(", "))),
                                       {{"K", code}, {"M", model}});
            src->open();
            // If the original no longer exists the card simply stays a blank new operation.
            if (!src->isEmpty()) {
                QFrt->setValue(QStringLiteral("FRT_KODU"), LabourCopyCode(src->value(QStringLiteral("FRT_KODU")).toString()));
                // MODEL_KODU is among the copied columns, so the copy stays under its original's
                // model and differs in the code alone until the user changes it.
                for (const QString &c : frtCopiedColumns()) QFrt->setValue(c, src->value(c));
            }
        }
        QFrt->setReadOnly(ro);
    }
    // The parts list is read only for a stored operation. A copy gets null parameters like a new
    // one and starts with no parts.
    QParca->setParam(QStringLiteral("FRT_KODU"), m_mode == 0 ? QVariant(code) : QVariant());
    QParca->setParam(QStringLiteral("MODEL_KODU"), m_mode == 0 ? QVariant(model) : QVariant());
    QParca->open();
    gridParca->applyColumns();
    showKind();
}

// Adds one picked part to the list. Code and model must be there first, because the new row takes
// both as its link to the operation; should they change afterwards, btnSaklaClick rewrites the
// link.
void TFormFRTSakla::btnParcaEkleClick()
{
    if (!mayEdit()) return;
    if (QFrt->value(QStringLiteral("MODEL_KODU")).isNull() || QFrt->value(QStringLiteral("FRT_KODU")).isNull()
        || QFrt->value(QStringLiteral("FRT_KODU")).toString().trimmed().isEmpty()) {
        ShowError(QStringLiteral("Arıza Kod ve Model Kod Doldurulmadan Parça Seçemezsiniz!"));
        return;
    }
    if (!Neighbours().pickStockItem) return;
    const TypeStok s = Neighbours().pickStockItem(1);
    // No usable item came back, so nothing is added and the operation is not put in edit.
    if (s.StokNo <= 0 || s.StokKod.isEmpty()) return;
    putRowInEdit();
    QParca->append();
    QParca->setValue(QStringLiteral("IZP_KODU"), QFrt->value(QStringLiteral("FRT_KODU")));
    QParca->setValue(QStringLiteral("IZP_ARAC_TIPI"), QFrt->value(QStringLiteral("MODEL_KODU")));
    QParca->setValue(QStringLiteral("IZP_MALZEME"), s.StokKod);
    QParca->post();
}

// The beforePost guard covers rows that are posted; a deletion asks for the right and puts the
// operation in edit here instead. The row leaves the cache now, the table only with "&Sakla".
void TFormFRTSakla::deletePartRow()
{
    if (!QParca->hasCurrentRow()) return;
    if (!mayEdit()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt silinsin mi?"), BtnOkCancel) != Answer::Ok) return;
    putRowInEdit();
    QParca->deleteRecord();
}

// Takes over what is still being typed, checks code and KDV, aligns the parts with the operation's
// key and writes both datasets. The dialog closes only after a successful save; after a refusal or
// a failure it stays open with the changes kept.
void TFormFRTSakla::btnSaklaClick()
{
    gridParca->commitEdits();
    // Editors write what is typed before the checks read the row.
    if (QFrt->isEditing()) Q_EMIT QFrt->aboutToPost();
    const QString code = QFrt->value(QStringLiteral("FRT_KODU")).toString().trimmed();
    if (code.isEmpty() || QFrt->value(QStringLiteral("KDV")).isNull()) {
        ShowInfo(QStringLiteral("Frt Kodu ve Kdv Yazılmadan Kayıt Saklanamaz."));
        return;
    }
    // In browse state nothing was changed; a save that failed keeps its changes cached.
    if (!QFrt->isEditing() && !QFrt->updatesPending() && !QParca->updatesPending()) return;
    const QString model = QFrt->value(QStringLiteral("MODEL_KODU")).toString();
    // The parts of a new operation are stored under its code and model as saved.
    if (QParca->isEditing()) QParca->post();
    // A part added while the code was "A1" still carries "A1" when the code is changed to "A2"
    // before saving; this pass gives it "A2". Rows that already agree are not touched, so they
    // cause no needless UPDATE. Each post here runs the beforePost guard as well.
    for (int r = 0; r < QParca->recordCount(); ++r) {
        QParca->setRecNo(r);
        if (QParca->value(QStringLiteral("IZP_KODU")).toString() != code
            || QParca->value(QStringLiteral("IZP_ARAC_TIPI")).toString() != model) {
            QParca->edit();
            QParca->setValue(QStringLiteral("IZP_KODU"), code);
            QParca->setValue(QStringLiteral("IZP_ARAC_TIPI"), model);
            QParca->post();
        }
    }
    // QFrt is listed before QParca, the operation before the parts that refer to it.
    if (!SaveCachedDatasets(MainConnection(), {QFrt, QParca})) return;
    // The key as saved, for ShowLabourOperationCard to return, since the user may have typed or
    // changed it in the card.
    saved.KodStr = code;
    saved.IlkStr = model;
    accept();
}

// Drops the pending changes of both datasets before closing, so no cached row is left behind when
// the dialog goes.
void TFormFRTSakla::btnVazgecClick()
{
    DropUnsavedChanges({QFrt, QParca});
    reject();
}

// Runs the card as a modal dialog. After a save, result holds the saved code and model; otherwise
// only KodStr is cleared and the other members keep what the caller had in them, so KodStr is the
// one to test.
void ShowLabourOperationCard(const QString &code, const QString &labourModel, int mode, TDonPara &result)
{
    TFormFRTSakla f(mode);
    f.openFor(code, labourModel);
    const int rc = Ui().execDialog(&f);
    // Whatever was not saved is dropped: the row and the parts list's changes.
    DropUnsavedChanges({f.QFrt, f.QParca});
    if (rc == QDialog::Accepted) {
        result.KodStr = f.saved.KodStr;
        result.IlkStr = f.saved.IlkStr;
    } else {
        result.KodStr.clear();
    }
}

// ------------------------------------------------------------------------------------ list

namespace {
// Positions in the list given to setSqlLines in the constructor, and they must stay in the same
// order. search() replaces only FrtSearchLine and FrtKindLine. The fixed "WHERE 1=1" lets both
// start with AND, or be empty, without further care.
enum FrtLine { FrtSelectLine, FrtFromLine, FrtWhereLine, FrtSearchLine, FrtKindLine, FrtOrderLine };
}

TFormFRTBr::TFormFRTBr(QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormFRTBr"));
    setWindowTitle(QStringLiteral("RTT"));
    resize(1100, 640);
    m_topPanel->hide();

    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("PanelAra"));
    auto *gl = new QGridLayout(panel);
    // Makes a caption above a text box and installs the form's event filter, which is how Enter in
    // the box reaches search() or btnParcaIscClick().
    auto text = [&](const char *name, const QString &caption, int col) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QLatin1String(name));
        auto *l = new QLabel(caption, panel);
        l->setBuddy(e);
        gl->addWidget(l, 0, col);
        gl->addWidget(e, 1, col);
        e->installEventFilter(this);
        return e;
    };
    edKod = text("edKod", QStringLiteral("RTT &Kodu"), 0);
    edKod->setMaxLength(15);
    edAd = text("edAd", QStringLiteral("RTT &Adı"), 1);
    edAd->setMaxLength(45);
    cbAnaModel = new QComboBox(panel);
    cbAnaModel->setObjectName(QStringLiteral("cbAnaModel"));
    cbAnaModel->setMinimumWidth(180);
    auto *lm = new QLabel(QStringLiteral("&Ana Model"), panel);
    lm->setBuddy(cbAnaModel);
    gl->addWidget(lm, 0, 2);
    gl->addWidget(cbAnaModel, 1, 2);
    auto *atolye = new QGroupBox(QStringLiteral("Atölye"), panel);
    atolye->setObjectName(QStringLiteral("rgAtolye"));
    auto *al = new QHBoxLayout(atolye);
    rgAtolye = new QButtonGroup(this);
    const QStringList kinds{QStringLiteral("Tümü"), QStringLiteral("Mekanik"), QStringLiteral("Kaporta/Boya"),
                            QStringLiteral("Hizmet/Masraf")};
    for (int i = 0; i < kinds.size(); ++i) {
        auto *r = new QRadioButton(kinds[i], atolye);
        r->setObjectName(QStringLiteral("rbAtolye%1").arg(i));
        rgAtolye->addButton(r, i);
        al->addWidget(r);
    }
    rgAtolye->button(0)->setChecked(true);
    gl->addWidget(atolye, 0, 3, 2, 1);
    edParca = text("edParca", QStringLiteral("Parça Kodu"), 4);
    edParca->setMaxLength(18);
    btnParcaIsc =
        ActionButton(panel, "btnParcaIsc", QStringLiteral("Parçayla İlgili İşçilikler"), [this] { btnParcaIscClick(); });
    gl->addWidget(btnParcaIsc, 1, 5);
    // "&Seç" stands with the search fields (the base's top panel is not shown).
    gl->addWidget(btnSelect, 1, 6);
    // Relies on the base form's outer layout being a QVBoxLayout; the cast does not check it. The
    // search panel goes in at the top.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, panel);

    btnSelect->setText(QStringLiteral("&Seç"));
    btnNew->setText(QStringLiteral("Yeni Kayıt"));
    btnEdit->setText(QStringLiteral("&Değiştir"));
    btnDelete->setText(QStringLiteral("Kayıt Sil"));
    btnExport->setText(QStringLiteral("&Excele Aktar"));
    btnClose->setText(QStringLiteral("Kapat"));
    btnCopy = addListButton(
        "btnCopy", QStringLiteral("K&opyala"), [this] { btnCopyClick(); }, btnEdit);
    if (btnSave) btnSave->hide();
    if (btnPrint) btnPrint->hide();
    btnNew->installEventFilter(this);
    // A null field means that neither text box takes part: the list shows all operations of the
    // chosen workshop and model, whatever is typed in the boxes.
    connect(rgAtolye, &QButtonGroup::idClicked, this, [this] { RunGuarded([this] { search(nullptr); }); });
    connect(cbAnaModel, &QComboBox::currentIndexChanged, this, [this] {
        // Going back to the blank entry runs no query by itself; the next search then goes out
        // without a model.
        if (!cbAnaModel->currentData().toString().isEmpty()) RunGuarded([this] { search(nullptr); });
    });

    setSqlLines({QStringLiteral("SELECT FRT_KODU, MODEL_KODU, FRT_ADI, KBMY, FRT_ZAMAN, BIRIM_FIYAT_TL, KDV, FRT_ING_ADI, "
                                "FRT_GRP_KODU"),
                 QStringLiteral("FROM FRT"), QStringLiteral("WHERE 1=1"), QString(), QString(),
                 QStringLiteral("ORDER BY FRT_KODU")});
    TableBr->describeFields();
    struct Col {
        const char *name;
        const char *caption;
    };
    const QList<Col> cols{{"FRT_KODU", "İşçilik Kodu"},       {"MODEL_KODU", "Model Kod"},
                          {"FRT_ADI", "İşçilik Adı (Tr)"},    {"KBMY", "KBM"},
                          {"FRT_ZAMAN", "Süre"},              {"BIRIM_FIYAT_TL", "Birim Fiyat"},
                          {"KDV", "KDV"},                     {"FRT_ING_ADI", "İşçilik Adı (İng)"},
                          {"FRT_GRP_KODU", "Grup"}};
    for (const Col &c : cols) TableBr->field(QLatin1String(c.name)).setDisplayLabel(QString::fromUtf8(c.caption));
    TableBr->field(QStringLiteral("KBMY")).setValueList(QStringLiteral("cxFrtGrup"));
    TableBr->field(QStringLiteral("BIRIM_FIYAT_TL")).setDisplayFormat(QStringLiteral("#,##0.00"));
    key_field = QStringLiteral("FRT_KODU");
}

// Signals are blocked because clear() and the first addItem() change the current index, which
// would otherwise run the combo's handler while it is being filled. The blank first entry stands
// for no model. A labour code shared by two models gets two entries with the same data, and
// findData() returns the first.
void TFormFRTBr::fillModels()
{
    const QSignalBlocker b(cbAnaModel);
    cbAnaModel->clear();
    cbAnaModel->addItem(QString(), QString());
    const auto d = OpenQuery(QString::fromLatin1(kLabourModels));
    d->open();
    for (d->first(); !d->eof(); d->next()) {
        const QString code = d->value(QStringLiteral("OZEL1")).toString();
        cbAnaModel->addItem(code + QStringLiteral(" - ") + d->value(QStringLiteral("MODEL")).toString(), code);
    }
}

// Chooses the model and has the list searched for it. Normally the index change does the searching
// through the combo's signal; when the index is already right no signal comes, so search() is
// called directly. An empty model selects the blank entry and searches nothing.
void TFormFRTBr::setLabourModel(const QString &model)
{
    int i = cbAnaModel->findData(model);
    // This can happen with "ZZ", for instance, which the card adds to its own model list while
    // fillModels() reads only the codes found in MODEL.
    if (i < 0 && !model.isEmpty()) {
        // A model typed by a caller that no vehicle model carries is still searched for.
        cbAnaModel->addItem(model, model);
        i = cbAnaModel->count() - 1;
    }
    if (i == cbAnaModel->currentIndex()) {
        if (!model.isEmpty()) search(nullptr);
        return;
    }
    // An index of -1 can only remain here for an empty model, and then falls back to entry 0.
    cbAnaModel->setCurrentIndex(qMax(0, i));
}

// A reader, right "O", keeps "&Değiştir" and the export: the card opens read-only for such a user.
// New, copy and delete need the full right.
void TFormFRTBr::setButtonRights()
{
    const bool full = frtFullRight();
    const bool read = full || Rights::Is(CurrentUser.frtfct, "O");
    btnNew->setEnabled(full);
    btnCopy->setEnabled(full);
    btnDelete->setEnabled(full);
    btnEdit->setEnabled(read);
    btnExport->setEnabled(read);
    btnParcaIsc->setEnabled(bool(Neighbours().pickFaultCodeByPart));
}

// Rebuilds the two variable SQL lines and reopens the list. The field argument tells which text
// box asked; only that box filters, and the other is ignored even when filled. Model and workshop
// always apply. An Enter in an empty box would bring every operation, so the user must confirm
// that first.
void TFormFRTBr::search(QWidget *field)
{
    if (field == edKod || field == edAd) {
        auto *e = static_cast<QLineEdit *>(field);
        if (e->text().trimmed().isEmpty()
            && Ui().ask(MsgKind::Confirmation, QStringLiteral("Tüm İşçilik Kayıtlarını Görmek İstiyor musunuz?"),
                        BtnYesNoCancel)
                   != Answer::Yes)
            return;
    }
    TableBr->close();
    QStringList conds;
    QVariantMap params;
    const QString model = cbAnaModel->currentData().toString();
    if (!model.isEmpty()) {
        conds << QStringLiteral("AND MODEL_KODU = :ANA_MODEL");
        params.insert(QStringLiteral("ANA_MODEL"), model);
    }
    // At most one of the two calls below adds a condition, since field can equal only one box.
    // That is why both can use the same parameter name, ARANAN.
    auto beginsWith = [&](QLineEdit *e, const char *column) {
        const QString t = e->text().trimmed();
        if (field != e || t.isEmpty()) return;
        conds << QStringLiteral("AND ")
                     + SearchCondition(QLatin1String(column), SearchKind::StartsWith, QStringLiteral("ARANAN"), frtSearchColumns());
        params.insert(QStringLiteral("ARANAN"), SearchPattern(t, SearchKind::StartsWith));
    };
    beginsWith(edKod, "FRT_KODU");
    beginsWith(edAd, "FRT_ADI");
    QString kind;
    // Kind "Y" belongs to none of the three groups, so road assistance shows only under "Tümü",
    // where no kind condition is added.
    switch (rgAtolye->checkedId()) {
    case 1: kind = QStringLiteral("AND KBMY IN ('M', 'I', 'D')"); break;
    case 2: kind = QStringLiteral("AND KBMY IN ('K', 'B')"); break;
    case 3: kind = QStringLiteral("AND KBMY IN ('H')"); break;
    default: break;
    }
    setSqlLine(FrtSearchLine, conds.join(u' '));
    setSqlLine(FrtKindLine, kind);
    // The parameters differ from search to search. Clearing them keeps an ANA_MODEL or ARANAN of
    // the last search from staying behind when the new SQL no longer names it.
    TableBr->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it) TableBr->setParam(it.key(), it.value());
    TableBr->open();
    TableBr->first();
}

// Tag 1 means the list was opened for picking. The visibility set here also decides what
// btnSelectClick() does.
void TFormFRTBr::FormShow()
{
    btnSelect->setVisible(tag() == 1);
    edKod->setFocus();
}

// Handles Enter in the text boxes and Insert on the new button. Returning true ends the key there,
// so Enter does not go on to press a default button of the dialog.
bool TFormFRTBr::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == edKod || watched == edAd) {
            if (enter) {
                // A second Enter in a row moves to the grid.
                if (doubleenter) {
                    doubleenter = false;
                    dbgridbr->setFocus();
                } else {
                    doubleenter = true;
                    QWidget *f = static_cast<QWidget *>(watched);
                    RunGuarded([&] { search(f); });
                }
                return true;
            }
            // Any other key in the boxes breaks the pair: Enter, a letter, Enter searches twice
            // instead of moving to the grid.
            doubleenter = false;
        } else if (watched == btnNew && k->key() == Qt::Key_Insert) {
            RunGuarded([this] { btnNewClick(); });
            return true;
        } else if (watched == edParca && enter) {
            RunGuarded([this] { btnParcaIscClick(); });
            return true;
        }
    }
    return TFormListeBr::eventFilter(watched, event);
}

// Serves both uses of the list: with "&Seç" shown it stores the current row and closes, otherwise
// it opens the card.
void TFormFRTBr::btnSelectClick()
{
    if (!isShown(btnSelect)) {
        // Enter on the grid without "&Seç" opens the card.
        btnEditClick();
        return;
    }
    if (!TableBr->hasCurrentRow()) return;
    // Starting from a fresh object keeps members not set here from carrying over values of an
    // earlier pick.
    g_frtPick = TDonPara();
    g_frtPick.KodStr = TableBr->value(QStringLiteral("FRT_KODU")).toString();
    g_frtPick.IlkStr = TableBr->value(QStringLiteral("MODEL_KODU")).toString();
    g_frtPick.SonStr = TableBr->value(QStringLiteral("FRT_ADI")).toString();
    g_frtPick.Sure = TableBr->value(QStringLiteral("FRT_ZAMAN")).toDouble();
    g_frtPickQuery = TSorgu();
    g_frtPickQuery.SorguStrA = g_frtPick.KodStr;
    g_frtPickQuery.SorguStrB = g_frtPick.IlkStr;
    g_frtPickQuery.SorguStrP = g_frtPick.SonStr;
    // The code also becomes the list's own choice; the Pick functions take an empty key from
    // createform as no pick.
    secim = g_frtPick.KodStr;
    done(QDialog::Accepted);
}

// Shows the saved operation's model and puts its code in the search box, ready for Enter. An empty
// code means the card was left without saving, and the list stays as it was.
void TFormFRTBr::takeCardResult(const TDonPara &r)
{
    if (r.KodStr.isEmpty()) return;
    setLabourModel(r.IlkStr);
    edKod->setText(r.KodStr);
    edKod->setFocus();
}

void TFormFRTBr::btnEditClick()
{
    // The button state is tested here because the call also comes from btnSelectClick(), which
    // does not look at it.
    if (!btnEdit->isEnabled() || !TableBr->hasCurrentRow()) return;
    const QString code = TableBr->value(QStringLiteral("FRT_KODU")).toString();
    if (code.isEmpty()) return;
    TDonPara r;
    ShowLabourOperationCard(code, TableBr->value(QStringLiteral("MODEL_KODU")).toString(), 0, r);
    takeCardResult(r);
}

void TFormFRTBr::btnNewClick()
{
    if (!btnNew->isEnabled()) return;
    TDonPara r;
    ShowLabourOperationCard(QString(), QString(), 1, r);
    takeCardResult(r);
}

// Unlike edit and new, the card's result is not taken over: search box and model stay, and the
// refresh shows the copy if it fits the current filter.
void TFormFRTBr::btnCopyClick()
{
    if (!btnCopy->isEnabled() || !TableBr->hasCurrentRow()) return;
    TDonPara r;
    ShowLabourOperationCard(TableBr->value(QStringLiteral("FRT_KODU")).toString(),
                            TableBr->value(QStringLiteral("MODEL_KODU")).toString(), 2, r);
    TableBr->refresh();
}

// Deletes one operation under its model, but refuses if the code alone is in use anywhere:
// document lines count only with SAT_TIP 'I', work order lines by ARIZA_KODU. Right, current row
// and confirmation are checked before any query runs.
void TFormFRTBr::btnDeleteClick()
{
    if (!frtFullRight()) {
        ShowInfo(QString::fromUtf8(kFrtNoRight));
        return;
    }
    if (!TableBr->hasCurrentRow()) return;
    const QString code = TableBr->value(QStringLiteral("FRT_KODU")).toString();
    const QString model = TableBr->value(QStringLiteral("MODEL_KODU")).toString();
    if (code.isEmpty()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    // In use under any model: labour lines of documents and of work orders.
    const bool used =
        SelectValue(QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM ALISAYR WHERE STOK_KODU = :K AND SAT_TIP = 'I') "
                                   "OR EXISTS (SELECT 1 FROM SATISAYR WHERE STOK_KODU = :K AND SAT_TIP = 'I') "
                                   "OR EXISTS (SELECT 1 FROM ISCILIK WHERE ARIZA_KODU = :K)"),
                    {{"K", code}}, 0)
            .toInt()
        == 1;
    if (used) {
        ShowError(QStringLiteral("İşçilik kodu İşemri yada Faturaya İşlenmiş!. Silinemez."));
        return;
    }
    // The operation goes with its parts list, in one transaction.
    Transaction t(MainConnection());
    // The parts go first, then the operation they refer to. Code and model both narrow the two
    // statements, so the same code under another model keeps its row and its parts.
    ExecSql(QStringLiteral("DELETE FROM TARIZPAR WHERE IZP_KODU = :K AND IZP_ARAC_TIPI = :M"), {{"K", code}, {"M", model}});
    ExecSql(QStringLiteral("DELETE FROM FRT WHERE FRT_KODU = :K AND MODEL_KODU = :M"), {{"K", code}, {"M", model}});
    t.commit();
    TableBr->refresh();
}

void TFormFRTBr::btnExportClick()
{
    if (!btnExport->isEnabled()) return;
    ExportGrid(QStringLiteral("E"), dbgridbr, false);
}

// Asks the hook for an operation code that fits the typed part. An empty part, a missing hook or
// an empty answer leaves the list untouched.
void TFormFRTBr::btnParcaIscClick()
{
    const QString part = edParca->text().trimmed();
    if (part.isEmpty() || !Neighbours().pickFaultCodeByPart) return;
    const QString code = Neighbours().pickFaultCodeByPart(part);
    if (code.isEmpty()) return;
    // The returned operation code is searched for like a typed one; "&Ana Model" stays.
    edKod->setText(code);
    edKod->setFocus();
    // Passing edKod makes the code filter count; with a null field the code just entered would be
    // ignored.
    search(edKod);
}

namespace {
// The tag is set before the form is shown because FormShow() reads it. Callers still have to call
// setButtonRights().
TFormFRTBr *createLabourList(int mode)
{
    auto *f = new TFormFRTBr;
    f->setrights(0);
    f->setkeyfield(QStringLiteral("FRT_KODU"));
    f->setTag(mode);
    f->setsomethings();
    return f;
}
} // namespace

// Mode 1 picks, any other mode just opens the list for upkeep. KodStr is cleared up front, so a
// caller sees an empty code in every case but a completed pick.
void PickLabourOperation(int mode, TDonPara &result)
{
    result.KodStr.clear();
    TFormFRTBr *f = createLabourList(mode);
    f->setButtonRights();
    const QVariant key = f->createform(mode == 1, mode == 1, false, true, false, false);
    if (mode != 1) return;
    // g_frtPick may still hold an earlier pick, so the returned key decides whether it is valid
    // for this call.
    if (!key.isNull() && !key.toString().isEmpty())
        result = g_frtPick;
    else
        result.KodStr.clear();
}

// Picks as above, but starts with the list narrowed to a labour model and answers in the TSorgu
// form: code in SorguStrA, model in SorguStrB, name in SorguStrP. Only SorguStrA is cleared when
// nothing was picked.
void PickLabourOperationForModel(const QString &labourModel, int mode, TSorgu &result)
{
    result.SorguStrA.clear();
    TFormFRTBr *f = createLabourList(mode);
    f->setButtonRights();
    // Set before the form is shown, so the list opens already searched for the model. An empty
    // model leaves the combo as it stands.
    if (!labourModel.isEmpty()) f->setLabourModel(labourModel);
    const QVariant key = f->createform(true, mode == 1, false, true, false, false);
    if (!key.isNull() && !key.toString().isEmpty())
        result = g_frtPickQuery;
    else
        result.SorguStrA.clear();
}
