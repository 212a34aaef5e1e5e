// TFormFiyatGecmis "Fiyat Geçmişi": the price rows the ERP's price interface wrote for the
// parts, read only, newest first, limited to the user's organisation.
#include "core/db/dataset.h"
#include "core/lists/liste_br.h"
#include "core/runtime/runtime_state.h"
#include "parts/parts_services.h"

#include <QLineEdit>

namespace {

// One grid column: `name` serves both as the column in the SELECT and as the key for finding the
// field afterwards, so it must match STOKFYTLIST exactly.
struct FiyatColumn {
    const char *name;
    const char *label;
    int width;
};

// The order here is the column order of the SELECT. A new column needs only a row here, since both
// the statement and the field settings are made from this table.
const FiyatColumn kFiyatColumns[] = {
    {"ROW_ID", "KayıtId", 8},        {"STOK_KOD_NO", "Parça Kodu", 18}, {"ORG_TIP", "Org.Tip", 6},
    {"MODEL_NO", "ModelNo", 12},     {"FYT_ORG", "Şirket", 10},         {"FIYAT", "Fiyat", 12},
    {"DOVIZ", "Döviz", 5},           {"TARIH", "Tarih", 10},            {"UPD_DATE", "Güncelleme Tarih", 16},
    {"OKU_TARIH", "Okuma Tarihi", 16}, {"RABAT", "Rabat", 5},           {"QTY", "Paket Miktar", 8},
    {"ESKI_KOD", "Eski Kod", 18},    {"YENI_KOD", "Yeni Kod", 18},      {"MUADIL_KOD", "Muadil Kod", 18},
    {"YERLI_KOD", "Yerli Kod", 18},
};

class TFormFiyatGecmis : public TFormListeBr {
public:
    TFormFiyatGecmis()
    {
        setObjectName(QStringLiteral("FormFiyatGecmis"));
        setWindowTitle(QStringLiteral("Fiyat Geçmişi"));
        resize(1100, 560);
        QStringList cols;
        for (const FiyatColumn &c : kFiyatColumns) cols << QLatin1String(c.name);
        // An ORGF of 0 switches the organisation test off. The limit applies after the descending
        // sort, so the rows kept are those with the highest ROW_ID.
        setSqlLines({QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")), QStringLiteral("FROM STOKFYTLIST"),
                     QStringLiteral("WHERE 1=1 AND (:ORGF = 0 OR ORG_TIP = :ORGF)"), QString(), QString(),
                     QStringLiteral("ORDER BY ROW_ID DESC LIMIT 100000")});
        TableBr->setParam(QStringLiteral("ORGF"), orgFilter());
        TableBr->describeFields();
        // Labels hold Turkish letters in UTF-8 and would be garbled if read as Latin-1; the column
        // names are plain ASCII.
        for (const FiyatColumn &c : kFiyatColumns)
            TableBr->field(QLatin1String(c.name)).setDisplayLabel(QString::fromUtf8(c.label)).setDisplayWidth(c.width);
        TableBr->field(QStringLiteral("FIYAT")).setDisplayFormat(QStringLiteral("#,##0.00"));
        TableBr->field(QStringLiteral("UPD_DATE")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
        TableBr->field(QStringLiteral("OKU_TARIH")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
        TableBr->field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxRepOrg"));
        TableBr->setReadOnly(true);
    }

    // 1 or 2: that organisation; 3: all (0); anything else 99, which lists nothing.
    static int orgFilter()
    {
        switch (CurrentUser.org_tip) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 0;
        default: return 99;
        }
    }

    // Makes the part code the search field first, because that choice decides which editor
    // `cxTanim` holds. The text is set only when that editor is a line edit; the search then runs
    // at once.
    void searchCode(const QString &code)
    {
        SetTanimForField(QStringLiteral("STOK_KOD_NO"));
        if (auto *ed = qobject_cast<QLineEdit *>(cxTanim.data())) ed->setText(code);
        runSearch();
    }
};

}   // namespace

// Gives back the key of the chosen row as text, with ROW_ID as the key field, so the result is not
// a part code. A mode of 0 or a closing without a choice gives an empty string.
QString ShowPriceHistory(const QString &partCode, int mode)
{
    auto *f = new TFormFiyatGecmis;
    f->setrights(0, QStringLiteral("O"));
    f->setkeyfield(QStringLiteral("ROW_ID"));
    f->setTag(mode);
    f->SetTanimForField(QStringLiteral("STOK_KOD_NO"));
    f->setsomethings();
    if (!partCode.isEmpty()) f->searchCode(partCode);
    // Always modal: the stock list that opens it is modal itself.
    const QVariant key = f->createform(true, mode > 0, false, false, false, false);
    return mode > 0 && key.isValid() && !key.isNull() ? key.toString() : QString();
}
