/*
 * Opens a list over a table, view or table function and returns the key the user chose, with
 * editing in the grid when mode is 1. ShowDefinitionListByKind finds a kind in kKinds, adds an
 * optional filter and the user's right, and calls ShowDefinitionList. That routine checks the
 * table name, writes the statement into the form, describes its fields, applies the column layout
 * by position and only then opens the data. On insert, TFormKartListeBr uses xQryFrom to decide
 * which tables get default values and generated keys.
 */
#include "core/pickers/kart_liste_br.h"

#include "core/dm/data_module.h"
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/pickers/column_layout.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/ui_service.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Tables that the definition list may write to (views and table functions are read-only).
const QStringList &writableTables()
{
    // DefinitionListTables starts from this list, so a name added here can be both shown and
    // edited; a read-only source belongs in that function instead.
    static const QStringList t{QStringLiteral("DEMIRKART"), QStringLiteral("STOK"),     QStringLiteral("CARI"),
                               QStringLiteral("KAMPDOC"),   QStringLiteral("BAYIMHTP"), QStringLiteral("CLAIMIX"),
                               QStringLiteral("CLAIMYETKI"), QStringLiteral("BOLGE"),   QStringLiteral("TEDARIKCI")};
    return t;
}

struct Source {
    QString text;         // what goes after FROM
    bool writable = false;
};

// Checks the opener's table: a known table or view, or a known table function whose
// arguments are whole numbers or :NAME parameters.
Source checkedSource(const QString &table)
{
    QString t = table.trimmed();
    if (t.startsWith(QStringLiteral("dbo."), Qt::CaseInsensitive)) t = t.mid(4);
    const int open = t.indexOf(QLatin1Char('('));
    // Without a parenthesis the text is a plain name, such as "STOK" left from "dbo.STOK" once the
    // four prefix characters are cut. A view passes the name check too but is not in
    // writableTables.
    if (open < 0) {
        const QString name = checkedIdentifier(t, DefinitionListTables());
        return {name, writableTables().contains(name, Qt::CaseInsensitive)};
    }
    if (!t.endsWith(QLatin1Char(')'))) throw DbError(QStringLiteral("İzin verilmeyen ad: ") + table);
    const QString name = checkedIdentifier(t.left(open).trimmed(), DefinitionListTables());
    static const QRegularExpression arg(QStringLiteral("^(-?[0-9]+|:[A-Za-z_][A-Za-z0-9_]*)$"));
    // Takes the text between the parentheses: "FN_GET_CLYPNOT(:A, 5)" has 21 characters with the
    // opening one at 14, so 21 - 14 - 2 = 5 characters from position 15 give ":A, 5". Nothing
    // between them means a call without arguments, but an empty argument as in "1,,2" fails the
    // pattern and throws.
    const QString inner = t.mid(open + 1, t.size() - open - 2).trimmed();
    QStringList args;
    if (!inner.isEmpty())
        for (const QString &a : inner.split(QLatin1Char(','))) {
            if (!arg.match(a.trimmed()).hasMatch()) throw DbError(QStringLiteral("İzin verilmeyen ad: ") + table);
            args << a.trimmed();
        }
    return {name + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')'), false};
}

// One row of kKinds. fields and colText are matched by position, so both must list their entries
// in the same order; a null right means that no module right is looked up.
struct DefinitionKind {
    const char *kind;
    const char *caption;
    const char *fields;
    const char *table;
    const char *order;
    const char *colText;
    const char *key;
    QString t_user::*right;   // the module right that governs edits
};

// In the MUHATAP row the first layout entry "Alt Bayi Kod;;11" belongs to MUH_KOD and gives it a
// label and width 11, with no origin. Commas separate entries, so a label cannot contain one.
const DefinitionKind kKinds[] = {
    {"DEMIRBAS", "Demirbaş Listesi", "DEM_SKSN, DEM_KOD, DEM_AD, DEM_CINS, DEM_BOLUM", "DEMIRKART", "",
     "Seri No,Kodu,Adı,Cinsi,Bölümü", "DEM_SKSN", nullptr},
    {"STOK", "Stok Listesi", "STOK_NO, STOK_KOD_NO, STOK_ADI_TR", "STOK", "STOK_KOD_NO", "Stok No,Stok Kodu,Adı",
     "STOK_NO", &t_user::stok},
    {"CARI", "Cari Listesi", "CARI_KOD, FIRMA_ADI", "CARI", "FIRMA_ADI", "Cari Kod,Cari Adı", "CARI_KOD", &t_user::cari},
    {"TEKNIK_KAMPANYA", "Teknik Kampanya Listesi", "DOC_NO, KAMPKOD, YAZI", "KAMPDOC", "DOC_NO",
     "Kamp.No,Kamp.Kod,Açıklama", "DOC_NO", &t_user::dispoz},
    {"MUHATAP", "Alt Bayi Listesi", "MUH_KOD,MUH_AD,ADRES1,ADRES2", "BAYIMHTP", "MUH_AD",
     "Alt Bayi Kod;;11,Alt Bayi Adı;;50,Adres;;50,İlçe-İl;;30", "MUH_KOD", &t_user::parametre},
    {"CLAIMIX", "Claim Kalem Dönüşüm Tablosu", "ROW_ID, CL_YER, SRC_TIP, SRC_KOD, DEST_TIP, DEST_KOD", "CLAIMIX",
     "ROW_ID",
     "Kayıt No;;10,Claim Yeri;;15;cxClUreticiList,Kaynak Tip;;20;cxClKalemTip,Kaynak Kod;;25,Hedef Tip;;10;cxClKalemTip,"
     "Hedef Kod;;25",
     "ROW_ID", &t_user::claim},
    {"CLAIMYETKI", "Claim Yetki Tablosu",
     "YETKI_ID,YETKI_KOD,ONAY_RAPOR,ARAC_GRUP,ONAY_LIMIT,OGRUP1,OGRUP2,OGRUP3,OGRUP4,OGRUP5,OGRUP6,OGRUP7", "CLAIMYETKI",
     "YETKI_ID",
     "ID;;4,Yetki Kod;;10;cxClYetkiKod,Onay/Rapor;;8;cxClOnayRapor,Araç Model;;30;cxClAracModel,Onay Limit;;7,"
     "Mekanik;;7,Motor;;7,Şanziman;;7,Aktarma;;7,K.Boya;;7,Elektrik;;7,Trim;;7",
     "YETKI_ID", &t_user::claim},
    {"BOLGE", "Bölgeler", "BOLGE_ID,BOLGE_AD", "BOLGE", "BOLGE_ID", "Bölge Kodu;;5,Bölge Adı;;10", "BOLGE_ID",
     &t_user::parametre},
    {"TEDARIKCI", "Tedarikçiler", "TEDARIK,TED_ADI,ORJ", "TEDARIKCI", "TEDARIK",
     "Tedarikçi Kodu;;13,Tedarikçi Adı;;60,Orjinal;;6;cxRepCheckBox", "TEDARIK", &t_user::satis},
    {"VW_CLAIMONAY_LIST", "Claim Onay Listesi", "CL_CLAIMNO, SER_ADI2, CL_GARTIP, CL_SASE, CO_MALIYET, CO_ACIKLAMA, CO_ONAY_NOT",
     "VW_CLAIMONAY_LIST", "",
     "Claim No;;13,Servis Adı;;20,Garanti Tipi;;6,Şase No;;20,Maliyet;;10,Açıklama;;50,Onay Notu;;30", "CO_ACIKLAMA",
     &t_user::claim},
};

// A repository item the grid can show values through: image combos and lookups map a value
// to its caption. Check combos hold several codes in one text and check boxes a 0/1 flag;
// those columns keep showing the stored value.
bool hasRepositoryItem(const QString &name)
{
    const RepositoryItem *item = DM1().repositoryItem(name);
    return item && (item->kind == RepositoryKind::ImageCombo || item->kind == RepositoryKind::Lookup);
}

}   // namespace

QStringList DefinitionListTables()
{
    QStringList t = writableTables();
    t << QStringLiteral("VW_CLAIMONAY_LIST") << QStringLiteral("FN_GET_CLYPNOT")
      << QStringLiteral("FN_GET_CLAIMOONAYLIST");
    return t;
}

TFormKartListeBr::TFormKartListeBr(QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormKartListeBr"));
    // Hidden by default for use as a picker; ShowDefinitionList shows them again in mode 1.
    for (QPushButton *b : {btnNew, btnEdit, btnDelete, btnSave}) b->setHidden(true);
}

TFormKartListeBr::~TFormKartListeBr() = default;

void TFormKartListeBr::setkeyfield(const QString &xkf)
{
    showKeyField(xkf);
}

void TFormKartListeBr::TableBrAfterInsert()
{
    TFormListeBr::TableBrAfterInsert();
    if (xQryFrom.compare(QStringLiteral("CLAIMIX"), Qt::CaseInsensitive) == 0) TableBr->setValue(QStringLiteral("CL_YER"), 0);
}

void TFormKartListeBr::TableBrBeforePost()
{
    TFormListeBr::TableBrBeforePost();
    // Only new rows get a key here; an edited row keeps the one it has.
    if (TableBr->state() != Dataset::Insert) return;
    PgConnection *c = listConnection();
    if (xQryFrom.compare(QStringLiteral("CLAIMIX"), Qt::CaseInsensitive) == 0) {
        // The next number is the highest ROW_ID plus one: 7 gives 8, and on an empty table
        // COALESCE turns the missing maximum into 0, which gives 1.
        const PgResult r = c->exec(QStringLiteral("SELECT COALESCE(MAX(ROW_ID), 0) + 1 FROM CLAIMIX"));
        TableBr->setValue(QStringLiteral("ROW_ID"), r.value(0, 0));
        if (TableBr->field(QStringLiteral("DEST_TIP")).isNull())
            TableBr->setValue(QStringLiteral("DEST_TIP"), TableBr->value(QStringLiteral("SRC_TIP")));
    } else if (xQryFrom.compare(QStringLiteral("CLAIMYETKI"), Qt::CaseInsensitive) == 0) {
        const PgResult r = c->exec(QStringLiteral("SELECT COALESCE(MAX(YETKI_ID), 0) + 1 FROM CLAIMYETKI"));
        TableBr->setValue(QStringLiteral("YETKI_ID"), r.value(0, 0));
    }
}

QVariant ShowDefinitionList(const QString &caption, const QString &fields, const QString &table, const QString &where,
                            const QString &order, const QString &columnLayout, const QString &keyField, bool,
                            int autoWidth, int mode, const QVariantMap &params, const QString &right)
{
    // Checked before the form exists, so a refused name throws with nothing to release.
    const Source source = table.trimmed().isEmpty() ? Source{} : checkedSource(table);

    auto *f = new TFormKartListeBr;
    f->xQryFrom = source.text;
    f->setWindowTitle(caption);
    f->setProperty("tag", 1);
    f->setrights(0, right);
    if (mode == 1)
        for (QPushButton *b : {f->btnNew, f->btnEdit, f->btnDelete, f->btnSave}) b->setHidden(false);
    f->setsomethings();

    if (!source.text.isEmpty()) {
        f->setSqlLines({QStringLiteral("SELECT ") + fields, QStringLiteral("FROM ") + source.text,
                        QStringLiteral("WHERE 1=1 ") + (where.trimmed().isEmpty() ? QString() : QStringLiteral(" AND ") + where),
                        QString(), order.trimmed().isEmpty() ? QString() : QStringLiteral("ORDER BY ") + order});
    } else {
        f->TableBr->setSql(fields);
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it) f->TableBr->setParam(it.key(), it.value());

    Dataset *t = f->TableBr;
    // The form is not running yet, so a failure here would leave it allocated; it is deleted and
    // the error goes on to the caller.
    try {
        t->describeFields();
    } catch (...) {
        delete f;
        throw;
    }
    const QVector<ColumnLayoutEntry> colText = parseColumnLayout(columnLayout);
    QList<QPair<QString, QString>> items;
    for (int i = 0; i < t->fieldCount(); ++i) {
        Field &fd = t->fieldAt(i);
        if (colText.isEmpty()) break;   // no column layout: every column as the statement gives it
        // Fields past the end of the layout are fetched but kept out of sight: with five fields
        // and three entries, fields 3 and 4 are hidden and left out of the column chooser.
        if (i >= colText.size()) {
            fd.setVisible(false);
            fd.setHiddenFromChooser(true);
            continue;
        }
        const ColumnLayoutEntry &e = colText[i];
        if (!e.label.isEmpty()) fd.setDisplayLabel(e.label);
        if (!e.origin.isEmpty()) fd.setOrigin(e.origin);
        if (e.width >= 0) fd.setDisplayWidth(e.width);
        if (!e.repositoryItem.isEmpty()) items << qMakePair(fd.name(), e.repositoryItem);
    }
    // The loop above only collected the item names, so for CLAIMIX the code lists are opened
    // before any item is looked up and attached.
    if (f->xQryFrom.compare(QStringLiteral("CLAIMIX"), Qt::CaseInsensitive) == 0) OpenClaimCodeLists();
    for (const auto &p : items)
        if (hasRepositoryItem(p.second)) t->field(p.first).setValueList(p.second);

    f->setkeyfield(keyField);
    // Both conditions count: a view, a table function or a free statement gets no update table
    // even in mode 1.
    if (mode == 1 && source.writable) f->setUpdateTable(source.text, DefinitionListTables());
    t->open();
    if (autoWidth > 0) f->dbgridbr->treeView()->header()->setSectionResizeMode(QHeaderView::Stretch);

    const QVariant r = f->createform(true, true, false, true, mode == 1, false);
    return r.isNull() ? QVariant(QString()) : r;
}

QVariant ShowDefinitionListByKind(int, const QString &kind, bool flag, int autoWidth, int mode,
                                  const QString &filterField, const QString &filterValue)
{
    const DefinitionKind *k = nullptr;
    // The search runs on after a match, so with two rows of the same kind the later one would win;
    // keep kinds unique, ignoring case.
    for (const DefinitionKind &d : kKinds)
        if (kind.compare(QLatin1String(d.kind), Qt::CaseInsensitive) == 0) k = &d;
    if (!k) return QVariant(QString());

    QString where;
    QVariantMap params;
    if (!filterField.isEmpty() && !filterValue.isEmpty()) {
        QStringList names;
        // Field lists are written with and without a space after the comma, so names are trimmed
        // before the filter field is checked against them.
        for (const QString &n : QString::fromUtf8(k->fields).split(QLatin1Char(','))) names << n.trimmed();
        QString field;
        try {
            field = checkedIdentifier(filterField.trimmed(), names);
        } catch (const DbError &e) {
            ShowError(e.message());
            return QVariant(QString());
        }
        where = QStringLiteral("CAST(%1 AS text) = :FILTRE").arg(field);
        // The column is compared as text, so a filter value "12" also finds a numeric 12, and the
        // value travels as a parameter instead of inside the statement.
        params.insert(QStringLiteral("FILTRE"), filterValue);
    }
    // Edits follow the module's write right; an empty letter counts as none.
    QString right;
    // In mode 0, or for a kind without a right such as DEMIRBAS, the letter stays empty and goes
    // to setrights as it is; only a looked-up empty letter becomes "H".
    if (mode == 1 && k->right) {
        right = CurrentUser.*(k->right);
        if (right.isEmpty()) right = QStringLiteral("H");
    }
    return ShowDefinitionList(QString::fromUtf8(k->caption), QString::fromUtf8(k->fields), QString::fromUtf8(k->table),
                              where, QString::fromUtf8(k->order), QString::fromUtf8(k->colText), QString::fromUtf8(k->key),
                              flag, autoWidth, mode, params, right);
}
