/*
 * Edits one slice of the PARAMLIST table in a dialog whose look and rules come from a table of
 * list kinds. ShowParameterList checks the user's right and builds the form; the constructor then
 * sets up the dataset, grid and buttons from the kind's record and opens the data last. Button
 * clicks pass through run, which guards the step and refreshes the buttons, while hooks on
 * TablePrm fill the fixed keys of a new row and check a row before it is stored. Kind 8 adds a
 * detail list that follows the current row, and kind 7 adds an import from a workbook.
 */
#include "admin/params/params_br.h"

#include "admin/admin_services.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/excel/excel_reader.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/masterdata/admin_common.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/ui_service.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Cols = QList<QPair<QString, QString>>;
// Decodes a literal as UTF-8, which the captions below need for their Turkish letters.
const QString S(const char *s) { return QString::fromUtf8(s); }

// The table is built on the first call and not changed afterwards, so a pointer to one of its
// records, such as the form's m_kind, stays good as long as the program runs.
const QList<ParameterListKind> &kinds()
{
    // The initialisers are positional and follow the member order of ParameterListKind. Kind 7
    // reads: filter KEY2 = 2 and KEY3 = '_SERVIS_FILO', KEY1 not fixed, KEY2 fixed to 2, that same
    // tag for KEY3, KEY1 numbered by the server, NUM1 = 1. Fixed keys have to satisfy the filter,
    // or a stored row would be gone from its own list after the next opening. In kind 3 the tag is
    // empty because KEY3 takes the part code.
    static const QList<ParameterListKind> table = {
        {1, S("Satış Sonrası Yıllık Ciro Hedefleri"), S("KEY3 = '_SSH_HEDEF'"), {}, {}, S("_SSH_HEDEF"), false, {},
         Cols{{S("BAYI"), S("Bayi Kod")}, {S("KEY1"), S("Yıl")}, {S("KEY2"), S("Ay")}, {S("NUM1"), S("Hedef")}}, {},
         true, false, {}},
        {2, S("FOF Params"), S("KEY2 = 0 AND KEY3 = '_FOF_PARAMS'"), {}, {}, S("_FOF_PARAMS"), false, {},
         Cols{{S("KEY1"), S("Org")}},
         Cols{{S("KEY2"), S("1-Yetk/2-Mas.Mer")}, {S("TEXT1"), S("Hazr./Mas.Mer.Kod")}, {S("TEXT2"), S("Onay")},
              {S("TEXT3"), S("Yetkili")}},
         false, false, {}},
        {3, S("Claim Yapılmayacak Yedek Parçalar"), S("KEY2 = 1000001"), -1, 1000001, {}, false, {},
         Cols{{S("BAYI"), S("Bayi Kod")}, {S("KEY3"), S("Parça Kodu")}}, {}, true, true, S("KEY3")},
        {4, S("Parametreler"), S("KEY3 = '_BIRIM_DONUSUM'"), {}, -1, S("_BIRIM_DONUSUM"), true, {},
         Cols{{S("KEY1"), S("Sıra No")}, {S("TEXT1"), S("Kaynak Kod")}, {S("TEXT2"), S("Hedef Kod")},
              {S("NUM1"), S("Katsayı")}},
         {}, false, false, {}},
        {5, S("Parametreler"), S("KEY3 = '_FILO_MUSTERI'"), {}, -1, S("_FILO_MUSTERI"), true, 1,
         Cols{{S("KEY1"), S("Sıra No")}, {S("TEXT1"), S("Müşteri Kod")}, {S("TEXT2"), S("Müşteri Adı")}},
         Cols{{S("NUM1"), S("Aktif")}}, false, false, {}},
        {6, S("Alım Hedefe Dahil Olmayan Yedek Parçalar"), S("KEY3 = '_ALIM_HEDEF_HARIC'"), {}, {},
         S("_ALIM_HEDEF_HARIC"), true, {}, Cols{{S("KEY2"), S("Organizasyon")}, {S("TEXT1"), S("Parça Kodu")}}, {},
         false, true, S("TEXT1")},
        {7, S("Parametreler"), S("KEY2 = 2 AND KEY3 = '_SERVIS_FILO'"), {}, 2, S("_SERVIS_FILO"), true, 1,
         Cols{{S("BAYI"), S("Bayi Kod")}, {S("KEY1"), S("Sıra No")}, {S("TEXT1"), S("Müşteri Vergi No")},
              {S("TEXT2"), S("Müşteri Adı")}},
         Cols{{S("NUM1"), S("Aktif")}}, true, false, {}},
        {8, S("Parametreler"), S("KEY3 = '_GOREV'"), {}, -1, S("_GOREV"), true, {},
         Cols{{S("KEY1"), S("Sıra No")}, {S("TEXT1"), S("Görev")}, {S("NUM1"), S("Servis Eğitimine Tabi")}}, {},
         false, false, {}},
        {99, S("Tüm Parametreler"), S("1 = 1"), {}, {}, {}, false, {}, {}, {}, true, false, {}},
    };
    return table;
}

// These four columns can be typed only while a row is new: the UPDATE statement of the form does
// not write them, so a later change would not reach the table.
const QStringList kKeyFields = {QStringLiteral("BAYI"), QStringLiteral("KEY1"), QStringLiteral("KEY2"),
                                QStringLiteral("KEY3")};

// org_tip is a bit mask, so a user can belong to both organisations: 3 passes for bit 1 and for
// bit 2, while 1 passes for bit 1 only.
bool orgHas(const t_user &u, int bit) { return (u.org_tip & bit) != 0; }

} // namespace

// A linear search over the table. The form's constructor turns the nullptr of an unknown kind into
// a DbError.
const ParameterListKind *FindParameterListKind(int kind)
{
    for (const ParameterListKind &k : kinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

// Kinds 5 and 7 each need an organisation bit and a right letter that is neither empty nor "H".
// Other numbers pass, unknown ones included; those are stopped later by the constructor.
bool ParameterListAllowed(int kind, const t_user &u)
{
    if (kind == 5) return orgHas(u, 1) && !u.arac_sat.isEmpty() && u.arac_sat != QLatin1String("H");
    if (kind == 7) return orgHas(u, 2) && !u.diger18.isEmpty() && u.diger18 != QLatin1String("H");
    return true;
}

// Being allowed to open a list does not imply writing to it. With the letter "E" kind 5 opens
// read-only, since it asks for "Y", while kind 7 takes both "Y" and "E" as the right to change.
bool ParameterListReadOnly(int kind, const t_user &u)
{
    if (kind == 5) return u.arac_sat != QLatin1String("Y");
    if (kind == 7) return u.diger18 != QLatin1String("Y") && u.diger18 != QLatin1String("E");
    return false;
}

TFormParamsBr::TFormParamsBr(int kind, int mode, QWidget *parent)
    : QDialog(parent), m_kind(FindParameterListKind(kind)), m_mode(mode)
{
    // Checked before anything else in the body, because every following step reads m_kind.
    // ShowParameterList catches the error and shows its text.
    if (!m_kind) throw DbError(QStringLiteral("Bilinmeyen parametre listesi: %1").arg(kind));
    setObjectName(QStringLiteral("FormParamsBr"));
    setWindowTitle(m_kind->caption);
    resize(820, m_kind->kind == 8 ? 620 : 480);
    // The right is read once here; the buttons, the grid and the dataset hooks all go by this flag
    // while the form lives.
    m_readOnly = ParameterListReadOnly(kind, CurrentUser);
    EnsureAdminValueLists();   // cxOrg among them

    TablePrm = new Dataset(this);
    TablePrm->setObjectName(QStringLiteral("TablePrm"));
    // The kind's filter is pasted into the statement as it stands, so it must remain a constant
    // text and must not be built from input.
    TablePrm->setSql(QStringLiteral(
        "SELECT PRM_ID, BAYI, KEY1, KEY2, KEY3, NUM1, NUM2, NUM3, TEXT1, TEXT2, TEXT3, DATE1, DATE2, INS_DATE, UPD_DATE\n"
        "FROM PARAMLIST\nWHERE ") + m_kind->filter + QStringLiteral("\nORDER BY PRM_ID"));
    // PRM_ID and KEY1 come back from the server. A list with a running number inserts a null KEY1,
    // and the returned value is what the grid and the trainings of kind 8 then work with.
    TablePrm->setInsertSql(QStringLiteral(
        "INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, NUM1, NUM2, NUM3, TEXT1, TEXT2, TEXT3, DATE1, DATE2)\n"
        "VALUES (:BAYI, :KEY1, :KEY2, :KEY3, :NUM1, :NUM2, :NUM3, :TEXT1, :TEXT2, :TEXT3, :DATE1, :DATE2)\n"
        "RETURNING PRM_ID, KEY1, INS_DATE"));
    // BAYI and the three keys are left out on purpose of the form's rules: they are locked once a
    // row is stored. The row is found by the PRM_ID it was read with.
    TablePrm->setModifySql(QStringLiteral(
        "UPDATE PARAMLIST SET NUM1 = :NUM1, NUM2 = :NUM2, NUM3 = :NUM3, TEXT1 = :TEXT1, TEXT2 = :TEXT2,\n"
        "  TEXT3 = :TEXT3, DATE1 = :DATE1, DATE2 = :DATE2, UPD_DATE = clock_timestamp()\n"
        "WHERE PRM_ID = :OLD_PRM_ID\nRETURNING UPD_DATE"));
    TablePrm->setDeleteSql(QStringLiteral("DELETE FROM PARAMLIST WHERE PRM_ID = :OLD_PRM_ID"));
    // The fields are set up below while the dataset is still closed, so they have to be described
    // first.
    TablePrm->describeFields();

    Dataset &t = *TablePrm;
    const bool all = m_kind->kind == 99;
    // Everything starts hidden except in kind 99; the kind's own columns are switched on further
    // down. PRM_ID is hidden again right after, so it stays out of sight in kind 99 too.
    for (int i = 0; i < t.fieldCount(); ++i) t.fieldAt(i).setVisible(all);
    t.field(QStringLiteral("PRM_ID")).setVisible(false).setReadOnly(true);
    t.field(QStringLiteral("BAYI")).setDisplayLabel(QStringLiteral("Bayi Kod")).setDisplayWidth(11);
    // The dealer's name is a lookup on BAYI and not a column of PARAMLIST. It is added after the
    // loop above and therefore sets its own visibility.
    t.addLookupField(QStringLiteral("BAYI_ADI"), QStringLiteral("BAYI"), QStringLiteral("cxRepBayiler"))
        .setDisplayLabel(QStringLiteral("Bayi Adı"))
        .setVisible(m_kind->dealerShown)
        .setDisplayWidth(24);
    for (const char *n : {"NUM1", "NUM2", "NUM3"}) t.field(QLatin1String(n)).setDisplayFormat(QStringLiteral(",0.#####"));
    t.field(QStringLiteral("DATE1")).setDisplayLabel(QStringLiteral("Tarih 1"));
    t.field(QStringLiteral("DATE2")).setDisplayLabel(QStringLiteral("Tarih 2"));
    t.field(QStringLiteral("INS_DATE")).setDisplayLabel(QStringLiteral("Kayıt Tarihi")).setReadOnly(true);
    t.field(QStringLiteral("UPD_DATE")).setDisplayLabel(QStringLiteral("Değiş.Tarihi")).setReadOnly(true);
    // A caption matters for a hidden field as well, because beforePost quotes the display label
    // when a key is empty.
    for (const auto &[f, cap] : m_kind->captionsOnly) t.field(f).setDisplayLabel(cap);
    for (const auto &[f, cap] : m_kind->columns) t.field(f).setDisplayLabel(cap).setVisible(true);
    if (m_kind->dealerShown) t.field(QStringLiteral("BAYI")).setVisible(true);
    // Kind 6 stores the organisation in KEY2, which has no fixed value there; the user must choose
    // it from the list before the row can be stored.
    if (m_kind->kind == 6) t.field(QStringLiteral("KEY2")).setValueList(QStringLiteral("cxOrg")).setRequired(true);
    // The value list is shared by the whole program, so it is registered only if an earlier
    // opening has not done it already.
    if (m_kind->kind == 8) {
        // A check box in the grid; exports and prints say "Evet" / "Hayır".
        if (!ValueLists::instance().find(QStringLiteral("cxGorevEgitim")))
            ValueLists::instance().put(QStringLiteral("cxGorevEgitim"),
                                       ValueLists::pairs({{0, QStringLiteral("Hayır")}, {1, QStringLiteral("Evet")}}));
        t.field(QStringLiteral("NUM1")).setValueList(QStringLiteral("cxGorevEgitim")).setDisplayWidth(20);
        t.field(QStringLiteral("TEXT1")).setDisplayWidth(40);
    }
    // Width 0 means that none was set. Kind 8 has given TEXT1 a width of 40 above and keeps it;
    // text fields still at 0 get 30.
    for (const char *n : {"TEXT1", "TEXT2", "TEXT3"})
        if (t.field(QLatin1String(n)).displayWidth() == 0) t.field(QLatin1String(n)).setDisplayWidth(30);
    // The part code comes from the picker and not from typing. In kind 6 it sits in TEXT1, which
    // setKeysEditable does not touch, so this line is what locks it; in kind 3 it is KEY3, which
    // setKeysEditable keeps locked.
    if (m_kind->picksPart) t.field(m_kind->partField).setReadOnly(true);
    setKeysEditable(false);

    // Runs when a row is appended: it unlocks the keys and then fills in what the kind fixes. A
    // new row of kind 7 starts with KEY2 = 2, KEY3 = '_SERVIS_FILO' and NUM1 = 1, and its KEY1
    // stays null and locked.
    t.onNewRecord = [this](Dataset &d) {
        setKeysEditable(true);
        if (m_kind->kind == 99) return;
        // A default QVariant is invalid and stands for "not fixed", so a key can be fixed to any
        // number, -1 included.
        if (m_kind->key1.isValid()) d.setValue(QStringLiteral("KEY1"), m_kind->key1);
        if (m_kind->key2.isValid()) d.setValue(QStringLiteral("KEY2"), m_kind->key2);
        if (!m_kind->key3.isEmpty()) d.setValue(QStringLiteral("KEY3"), m_kind->key3);
        if (m_kind->num1.isValid()) d.setValue(QStringLiteral("NUM1"), m_kind->num1);
        // The running number is handed out by the server as the row is stored.
        if (m_kind->runningKey1) d.field(QStringLiteral("KEY1")).setReadOnly(true);
    };
    // The last check before a row is stored, whichever way the post was started. A throw here
    // stops the post and leaves the row in editing.
    t.beforePost = [this](Dataset &d) {
        if (m_readOnly) throw DbError(QStringLiteral("Yetkiniz Yok!"));
        // A row without a dealer is stored under "ZZ", the code for all dealers, so BAYI does not
        // reach the table blank.
        if (d.field(QStringLiteral("BAYI")).asString().trimmed().isEmpty()) d.setValue(QStringLiteral("BAYI"), QStringLiteral("ZZ"));
        // A null KEY1 is an error only on a new row the user has to number himself; in a running
        // list it is the expected state before the insert.
        if (d.state() == Dataset::Insert && !m_kind->runningKey1 && d.field(QStringLiteral("KEY1")).isNull())
            throw DbError(QStringLiteral("'%1' alanı boş bırakılamaz.").arg(d.field(QStringLiteral("KEY1")).displayLabel()));
        for (const char *k : {"KEY2", "KEY3"})
            if (d.field(QLatin1String(k)).isNull())
                throw DbError(QStringLiteral("'%1' alanı boş bırakılamaz.").arg(d.field(QLatin1String(k)).displayLabel()));
    };
    t.beforeDelete = [this](Dataset &) {
        if (m_readOnly) throw DbError(QStringLiteral("Yetkiniz Yok!"));
    };
    t.afterPost = [this](Dataset &) { setKeysEditable(false); };
    // afterPost covers a stored row; the return to Browse also covers a cancelled one, whose keys
    // would otherwise stay open for typing.
    connect(TablePrm, &Dataset::stateChanged, this, [this](Dataset::State s) {
        if (s == Dataset::Browse) setKeysEditable(false);
        updateButtons();
    });

    DS_Prm = new DatasetModel(TablePrm, this);
    auto *root = new QVBoxLayout(this);
    cxGrid1 = new GridView(this, QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DS_Prm);
    // The checked and unchecked values match the entries 1 and 0 of the value list cxGorevEgitim.
    if (m_kind->kind == 8) GridCells::of(cxGrid1).setCheckBox(QStringLiteral("NUM1"), 1, 0);
    // The grid keeps its own model (its columns, their editors and cell kinds) and moves the
    // table's cursor with it.
    LinkGridCursor(cxGrid1, TablePrm);
    root->addWidget(cxGrid1, 3);
    if (m_kind->kind != 99) {
        // The kind's columns in its own order, the dealer and its name first.
        QStringList order;
        if (m_kind->dealerShown) order << QStringLiteral("BAYI") << QStringLiteral("BAYI_ADI");
        // Kinds 1, 3 and 7 list BAYI among their columns although it was already put first. The
        // test keeps it from appearing twice: kind 7 ends up as BAYI, BAYI_ADI, KEY1, TEXT1,
        // TEXT2.
        for (const auto &c : m_kind->columns)
            if (!order.contains(c.first)) order << c.first;
        cxGrid1->showOnly(order);
    }

    if (m_kind->kind == 8) {
        root->addWidget(new QLabel(QStringLiteral("Alınması Gereken Eğitimler"), this));
        // QEgitim serves twice, as the lookup behind the training names in the detail grid and as
        // the source of the combo box.
        QEgitim = new Dataset(this);
        QEgitim->setObjectName(QStringLiteral("QEgitim"));
        QEgitim->setSql(QStringLiteral("SELECT EGIT_ID, EGIT_AD FROM EGITIM ORDER BY EGIT_AD"));
        TableEgitimGor = new Dataset(this);
        TableEgitimGor->setObjectName(QStringLiteral("TableEgitimGor"));
        // The detail holds the trainings of one duty; :KEY1 is the KEY1 of the current TablePrm
        // row, supplied through the master link set below.
        TableEgitimGor->setSql(QStringLiteral("SELECT GOREV_ID, EGIT_ID FROM EGITIMGOR WHERE GOREV_ID = :KEY1 ORDER BY EGIT_ID"));
        TableEgitimGor->setInsertSql(QStringLiteral("INSERT INTO EGITIMGOR (GOREV_ID, EGIT_ID) VALUES (:GOREV_ID, :EGIT_ID)"));
        // The pair of duty and training identifies a row here, so both old values are needed to
        // delete just one link.
        TableEgitimGor->setDeleteSql(QStringLiteral("DELETE FROM EGITIMGOR WHERE GOREV_ID = :OLD_GOREV_ID AND EGIT_ID = :OLD_EGIT_ID"));
        TableEgitimGor->describeFields();
        TableEgitimGor->field(QStringLiteral("GOREV_ID")).setVisible(false);
        TableEgitimGor->field(QStringLiteral("EGIT_ID")).setDisplayLabel(QStringLiteral("Eğitim No"));
        TableEgitimGor->addLookupField(QStringLiteral("EGIT_AD"), QStringLiteral("EGIT_ID"), QEgitim,
                                       QStringLiteral("EGIT_ID"), QStringLiteral("EGIT_AD"))
            .setDisplayLabel(QStringLiteral("Eğitim"))
            .setDisplayWidth(40);
        TableEgitimGor->setMaster(TablePrm);
        DS_EgitimGor = new DatasetModel(TableEgitimGor, this);
        auto *row = new QHBoxLayout;
        cbEgitim = new QComboBox(this);
        cbEgitim->setObjectName(QStringLiteral("cbEgitim"));
        cbEgitim->setMinimumWidth(300);
        row->addWidget(cbEgitim);
        btnEgitimEkle = AddFormButton(this, row, "btnEgitimEkle", QStringLiteral("Eğitim Ekle"),
                                      [this] { run([this] { addTraining(); }); });
        btnEgitimSil = AddFormButton(this, row, "btnEgitimSil", QStringLiteral("Eğitim Sil"),
                                     [this] { run([this] { deleteTraining(); }); });
        row->addStretch();
        root->addLayout(row);
        cxGridEgitim = new GridView(this, QStringLiteral("cxGridEgitim"));
        cxGridEgitim->setModel(DS_EgitimGor);
        DS_EgitimGor->bindView(cxGridEgitim->treeView());
        root->addWidget(cxGridEgitim, 2);
    }

    mmHatalar = new QPlainTextEdit(this);
    mmHatalar->setObjectName(QStringLiteral("mmHatalar"));
    mmHatalar->setReadOnly(true);
    mmHatalar->setMaximumHeight(120);
    mmHatalar->hide();
    root->addWidget(mmHatalar);

    auto *bar = new QHBoxLayout;
    // The inner lambda outlives the constructor and therefore copies click; the outer one may hold
    // bar by reference because it is used only while the constructor runs.
    const auto button = [&](const char *name, const QString &text, void (TFormParamsBr::*click)()) {
        return AddFormButton(this, bar, name, text, [this, click] { run([this, click] { (this->*click)(); }); });
    };
    btnYeni = button("btnYeni", QStringLiteral("&Yeni"), &TFormParamsBr::btnYeniClick);
    btnDuzenle = button("btnDuzenle", QStringLiteral("&Düzenle"), &TFormParamsBr::btnDuzenleClick);
    btnSil = button("btnSil", QStringLiteral("&Sil"), &TFormParamsBr::btnSilClick);
    btnExcel = button("btnExcel", QStringLiteral("&Excele Aktar"), &TFormParamsBr::btnExcelClick);
    btnExcelden = button("btnExcelden", QStringLiteral("&Excelden Aktar"), &TFormParamsBr::btnExceldenClick);
    bar->addStretch();
    // If post throws, reject is not reached and the form stays open. After a successful post,
    // reject finds nothing left in editing and closes at once.
    btnCikis = AddFormButton(this, bar, "btnCikis", QStringLiteral("&Çıkış"), [this] {
        run([this] {
            if (TablePrm->isEditing()) TablePrm->post();
            reject();
        });
    });
    root->addLayout(bar);
    btnExcelden->setVisible(m_kind->kind == 7);

    // The datasets open after the widgets exist, because the state handler above reaches the
    // buttons through updateButtons. In kind 8 the trainings are opened before the detail, whose
    // names are looked up in them.
    TablePrm->open();
    if (QEgitim) {
        QEgitim->open();
        // Each entry shows the training's name and carries its EGIT_ID as item data, which
        // addTraining reads back.
        for (int r = 0; r < QEgitim->recordCount(); ++r)
            cbEgitim->addItem(QEgitim->rowValue(r, QStringLiteral("EGIT_AD")).toString(),
                              QEgitim->rowValue(r, QStringLiteral("EGIT_ID")));
        TableEgitimGor->open();
    }
    updateButtons();
}

void TFormParamsBr::reject()
{
    if (TablePrm->isEditing()) {
        cxGrid1->treeView()->setFocus();   // an open cell editor writes what it holds
        // run reports an error and returns normally, so the caller cannot see a failed post. The
        // flag is set after the post and stays false if it threw.
        bool stored = false;
        run([this, &stored] {
            if (TablePrm->isEditing()) TablePrm->post();
            stored = true;
        });
        if (!stored) return;
    }
    QDialog::reject();
}

// Button handlers may throw DbError freely because they are called through here. The buttons are
// refreshed after a failed step too, since the dataset may have changed state before the error.
void TFormParamsBr::run(const std::function<void()> &step)
{
    RunGuarded(step);
    updateButtons();
}

// Opens or locks BAYI and the three keys together. A picked part that is stored in a key (KEY3 in
// kind 3) stays locked even on a new row.
void TFormParamsBr::setKeysEditable(bool editable)
{
    for (const QString &k : kKeyFields) {
        Field &f = TablePrm->field(k);
        const bool fixedPart = m_kind->picksPart && k == m_kind->partField;
        f.setReadOnly(!editable || fixedPart);
    }
}

void TFormParamsBr::updateButtons()
{
    const bool editing = TablePrm->isEditing();
    // Kinds 3 and 6 cannot start a row without the part picker, which another module has to
    // supply; until then "Yeni" is disabled for them.
    const bool pickerMissing = m_kind->picksPart && !Neighbours().pickStockItem;
    btnYeni->setEnabled(!m_readOnly && !editing && !pickerMissing);
    btnDuzenle->setEnabled(!m_readOnly && !editing && !TablePrm->isEmpty());
    btnSil->setEnabled(!m_readOnly && !TablePrm->isEmpty());
    btnExcelden->setEnabled(!m_readOnly);
    cxGrid1->setEditable(!m_readOnly);
    DS_Prm->setEditable(!m_readOnly);
    // The training buttons, and with them TableEgitimGor, exist only in kind 8. Adding needs a
    // stored duty, as its KEY1 goes into the new link.
    if (btnEgitimEkle) {
        btnEgitimEkle->setEnabled(!m_readOnly && !TablePrm->isEmpty() && !editing);
        btnEgitimSil->setEnabled(!m_readOnly && TableEgitimGor->hasCurrentRow());
    }
}

void TFormParamsBr::btnYeniClick()
{
    if (m_readOnly) throw DbError(QStringLiteral("Yetkiniz Yok!"));
    // The row being typed is stored first. If that fails, the throw ends the click and no second
    // row is started.
    if (TablePrm->isEditing()) TablePrm->post();
    if (m_kind->picksPart) {
        if (!Neighbours().pickStockItem) return;
        // The picker runs before append, so leaving it without a choice does not leave a
        // half-filled row behind.
        const TypeStok part = Neighbours().pickStockItem(1);
        if (part.StokKod.trimmed().isEmpty()) return;   // nothing picked: nothing added
        TablePrm->append();
        TablePrm->setValue(m_kind->partField, part.StokKod.trimmed());
        // A kind 3 row is complete at this point: KEY1 = -1, KEY2 = 1000001, KEY3 = the part, and
        // beforePost sets the blank dealer to "ZZ".
        if (m_kind->kind == 3) TablePrm->post();          // kind 6 waits for the organisation
        return;
    }
    TablePrm->append();
}

// Starts editing without unlocking the keys; that happens only for a new row.
void TFormParamsBr::btnDuzenleClick()
{
    if (m_readOnly || TablePrm->isEmpty()) return;
    TablePrm->edit();
    cxGrid1->treeView()->setFocus();
}

// Both questions must be answered with Yes. Any other answer returns before the dataset is
// touched, so an edit in progress goes on.
void TFormParamsBr::btnSilClick()
{
    if (m_readOnly || TablePrm->isEmpty()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Silmek istiyor musunuz?"), BtnYesNoCancel) != Answer::Yes) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes) return;
    if (TablePrm->isEditing()) TablePrm->cancel();
    TablePrm->deleteRecord();
}

void TFormParamsBr::btnExcelClick() { ExportGrid(QStringLiteral("E"), cxGrid1, true); }

void TFormParamsBr::addTraining()
{
    if (TablePrm->isEmpty() || cbEgitim->currentIndex() < 0) return;
    // A new duty gets its KEY1 from the server when it is stored, and the link below needs that
    // number.
    if (TablePrm->isEditing()) TablePrm->post();
    const QVariant id = cbEgitim->currentData();
    // The detail holds just the current duty's trainings, so a hit means this duty already has it;
    // nothing is added and the cursor rests on the existing row.
    if (TableEgitimGor->locate(QStringLiteral("EGIT_ID"), id)) return;   // already required
    TableEgitimGor->append();
    TableEgitimGor->setValue(QStringLiteral("GOREV_ID"), TablePrm->value(QStringLiteral("KEY1")));
    TableEgitimGor->setValue(QStringLiteral("EGIT_ID"), id);
    TableEgitimGor->post();
}

// Removes the link between duty and training; the training itself stays in EGITIM.
void TFormParamsBr::deleteTraining()
{
    if (!TableEgitimGor->hasCurrentRow()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNo) != Answer::Yes) return;
    TableEgitimGor->deleteRecord();
}

// The old error list is cleared once the user agrees, before a file is chosen. The returned lines
// are not needed here because the import shows them itself.
void TFormParamsBr::btnExceldenClick()
{
    if (m_kind->kind != 7 || m_readOnly) return;
    if (Ui().ask(MsgKind::Confirmation,
                 QStringLiteral("Excelden aktaramak istiyor musunuz (Excel sütunları: Bayi kodu, Vergi no, Müşteri Adı "
                                "şeklinde olmalı, Müşteri tüm bayiler için geçerli ise Bayi kodu alanını boş bırakınız)"),
                 BtnYesNo) != Answer::Yes)
        return;
    mmHatalar->clear();
    mmHatalar->hide();
    const QString file = Ui().openFileName(QStringLiteral("Excel Dosyası"), QString(),
                                           QStringLiteral("Excel (*.xls *.xlsx)"));
    if (file.isEmpty()) return;
    importFleetCustomers(file);
}

QStringList TFormParamsBr::importFleetCustomers(const QString &fileName)
{
    // The table is reloaded at the end, so a row being typed is stored first; if it cannot be, the
    // throw ends the import before the file is read.
    if (TablePrm->isEditing()) TablePrm->post();
    const QVector<QStringList> sheet = ExcelReader::readFirstSheet(fileName);
    PgConnection &c = MainConnection();
    struct Line {
        int row;
        QString dealer, number, name;
    };
    QStringList errors;
    // Row by row: an accepted row is stored on its own, a refused one or one the database
    // refuses is listed and the import goes on with the next row.
    for (int r = 1; r < sheet.size(); ++r) {
        const QStringList &cells = sheet[r];
        // The reported number is the one seen in the sheet: index 1 is row 2. QStringList::value
        // gives an empty text for a cell missing at the end of a short row.
        Line l{r + 1, cells.value(0).trimmed(), cells.value(1).trimmed(), cells.value(2).trimmed()};
        if (l.dealer.isEmpty() && l.number.isEmpty() && l.name.isEmpty()) continue;   // an empty row
        // Dealer codes are compared with ten characters, so "1234" becomes "0000001234"; of a
        // longer code the last ten characters are kept. A blank cell stays blank and becomes "ZZ"
        // below.
        if (!l.dealer.isEmpty()) l.dealer = QString(QStringLiteral("0000000000") + l.dealer).right(10);
        try {
            bool dealerOk = l.dealer.isEmpty() || l.dealer == QLatin1String("ZZ")
                || c.exec(QStringLiteral("SELECT 1 FROM SERVISLR WHERE SER_KOD = :K"), {{QStringLiteral("K"), l.dealer}}).rowCount() > 0;
            if (l.dealer == QLatin1String("00000000ZZ")) {   // "ZZ" padded: the all-dealers code
                l.dealer = QStringLiteral("ZZ");
                dealerOk = true;
            }
            // Only the length is tested: 10 characters for a tax number, 11 for an identity
            // number.
            const bool numberOk = l.number.size() == 10 || l.number.size() == 11;
            // Both tests are reported before the row is refused, so one row can add two lines to
            // the list.
            if (!dealerOk) errors << QStringLiteral("Satır %1: %2 bayi kodu bulunamadı").arg(l.row).arg(l.dealer);
            if (!numberOk)
                errors << QStringLiteral("Satır %1: %2 vergi/kimlik no istenilen uzunlukta değil").arg(l.row).arg(l.number);
            if (!dealerOk || !numberOk) continue;
            if (l.dealer.isEmpty()) l.dealer = QStringLiteral("ZZ");
            const QVariantMap p{{QStringLiteral("B"), l.dealer}, {QStringLiteral("N"), l.number}, {QStringLiteral("A"), l.name}};
            // The update and the insert that may follow form one transaction per row, so a failure
            // leaves the rows stored earlier in place.
            Transaction tx(c);
            // A known pair of dealer and number is switched back to active. A blank name becomes
            // NULL through NULLIF, and COALESCE then keeps the stored TEXT2.
            const PgResult u = c.exec(QStringLiteral(
                "UPDATE PARAMLIST SET TEXT2 = COALESCE(NULLIF(:A, ''), TEXT2), NUM1 = 1, UPD_DATE = clock_timestamp()\n"
                "WHERE KEY2 = 2 AND KEY3 = '_SERVIS_FILO' AND BAYI = :B AND TEXT1 = :N"), p);
            // No row matched, so the customer is new; KEY1 is sent as NULL for the server to
            // number. If the same pair comes again further down the sheet, it finds this row and
            // updates it.
            if (u.affectedRows() == 0)
                c.exec(QStringLiteral("INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1, TEXT2, NUM1)\n"
                                      "VALUES (:B, NULL, 2, '_SERVIS_FILO', :N, NULLIF(:A, ''), 1)"), p);
            tx.commit();
        } catch (const DbError &e) {
            // The four texts go into a single arg call, so a "%3" inside a cell is not mistaken
            // for a place marker.
            errors << QStringLiteral("Satır %1: %2 %3 %4 %5").arg(l.row).arg(l.dealer, l.number, l.name, e.message());
        }
    }
    // The import wrote past the dataset, straight through the connection; reopening brings the new
    // and changed rows into the grid.
    TablePrm->close();
    TablePrm->open();
    ShowInfo(QStringLiteral("Aktarım tamamlandı"));
    if (errors.isEmpty()) {
        mmHatalar->hide();
    } else {
        mmHatalar->setPlainText(errors.join(QLatin1Char('\n')));
        mmHatalar->show();
    }
    return errors;
}

// --- entry routine ---

int ShowParameterList(int listKind, int mode)
{
    // The right is checked here because the form itself does not refuse to open. The result is -1
    // on every path, so it tells the caller nothing about what was done.
    if (!ParameterListAllowed(listKind, CurrentUser)) {
        ShowWarning(QStringLiteral("Yetkiniz Yok!"));
        return -1;
    }
    // Covers errors from building the form as well, such as an unknown kind or a failing first
    // query.
    try {
        TFormParamsBr form(listKind, mode);
        Ui().execDialog(&form);
    } catch (const DbError &e) {
        ShowFailure(e.message());
    }
    return -1;
}
