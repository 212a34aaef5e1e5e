/*
 * Lists the done campaign rows through a set of filters and turns the rows on view into new claim
 * work lists. ShowCampaignClaimList builds the form, fills its pickers and runs it; in selection
 * mode it returns the chosen number as text. The form starts on a query that yields no rows, and
 * Filtrele rebuilds the WHERE part from the pickers. Preparing takes the row numbers in grid order
 * and leaves the numbering to one database call in its own transaction. Once that is committed the
 * pickers are read again, because the set of work lists has changed.
 */
#include "claims/campaign_claims.h"

#include "claims/claims_services.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/ui_service.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used by the opening query and by every filtered one, so filtering never changes the row order.
const QString kOrder = QStringLiteral("ORDER BY K.DOC_NO, K.SASE_NO, K.KAMP_ID");

QComboBox *pickerCombo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(170);
    return c;
}

// An empty first item (no filter), then the items; the previous choice is kept when it is
// still offered.
void fillPicker(QComboBox *c, const QList<QPair<QString, QVariant>> &items)
{
    // Must be read before clear(), which drops the current item and its data.
    const QVariant was = c->currentData();
    c->clear();
    c->addItem(QString(), QVariant());
    for (const auto &it : items) c->addItem(it.first, it.second);
    // Index 0 is the blank item, so only a hit above 0 counts. With the blank item, 3 and 7 in the
    // box, a previous 7 gives index 2; if 7 is gone, findData gives -1 and the blank item is
    // chosen.
    const int at = was.isValid() ? c->findData(was) : -1;
    c->setCurrentIndex(at > 0 ? at : 0);
}

// A list name that is not found gives no items, which leaves the picker with just its blank entry.
QList<QPair<QString, QVariant>> valueListItems(const QString &name)
{
    QList<QPair<QString, QVariant>> items;
    if (const ValueList *l = ValueLists::instance().find(name))
        for (const ValueListItem &it : l->items()) items.append({it.caption, it.value});
    return items;
}

// Fixed notation without decimals. The default format of QString::number keeps six significant
// digits and would turn 1234567 into 1.23457e+06.
QString number(double n) { return QString::number(n, 'f', 0); }

}   // namespace

// --- preparation ---

CampaignWorkLists PrepareCampaignWorkLists(PgConnection &db, const QVector<int> &kampIds)
{
    CampaignWorkLists r;
    // Nothing to number, so no transaction is opened and the result holds no lists and a count of
    // 0.
    if (kampIds.isEmpty()) return r;
    QStringList ids;
    ids.reserve(kampIds.size());
    for (int id : kampIds) ids << QString::number(id);
    Transaction tx(db);
    // The ids travel as one array literal in a single parameter, for example {12,15,9}, and keep
    // the order of kampIds. If this call throws, commit() below is not reached.
    const PgResult res = db.exec(QStringLiteral("SELECT YENI_EXNO, ALICI, ADET FROM SP_CCLAIMEXM_KAMPANYA(CAST(:IDS AS integer[]))"),
                                 {{QStringLiteral("IDS"), QString(u'{' + ids.join(u',') + u'}')}});
    tx.commit();
    for (int i = 0; i < res.rowCount(); ++i) {
        // A null number marks the rows that got no list. With result rows (101, 3, 5) and (null,
        // null, 2), lists gets one entry of 5 rows for recipient 3, and withoutRecipient becomes
        // 2.
        if (res.isNull(i, 0)) {
            r.withoutRecipient += res.value(i, 2).toInt();
            continue;
        }
        r.lists.append({res.value(i, 0).toDouble(), res.value(i, 1).toInt(), res.value(i, 2).toInt()});
    }
    return r;
}

QString CampaignWorkListMessage(const CampaignWorkLists &r)
{
    QStringList numbers;
    for (const CampaignWorkLists::List &l : r.lists) numbers << number(l.exNo);
    QString text = QStringLiteral("Ekstre Numarası Verildi : ") + (numbers.isEmpty() ? QStringLiteral("-1") : numbers.join(QStringLiteral(", ")));
    if (r.withoutRecipient > 0)
        text += QStringLiteral("\r\nClaim yeri boş olan %1 kayda ekstre numarası verilmedi.").arg(r.withoutRecipient);
    return text;
}

// --- list ---

TFormClServisKampanya::TFormClServisKampanya(QWidget *parent) : TFormListeBr(parent)
{
    setObjectName(QStringLiteral("FormClServisKampanya"));
    setWindowTitle(QStringLiteral("Servis Kampanya Claimleri"));
    resize(1280, 700);

    auto *box = new QGroupBox(QStringLiteral("Filtre"), this);
    box->setObjectName(QStringLiteral("gbFiltre"));
    auto *fl = new QGridLayout(box);
    cbStatu = pickerCombo(box, "cbStatu");
    cbClaimYeri = pickerCombo(box, "cbClaimYeri");
    cbKampanya = pickerCombo(box, "cbKampanya");
    cbEkstre = pickerCombo(box, "cbEkstre");
    // Runs on after the loop: the four pickers take columns 0 to 3, Filtrele column 4, the
    // stretching gap column 5 and the preparation button column 6 at the right edge.
    int col = 0;
    for (const auto &[caption, combo] : {std::pair<const char *, QComboBox *>{"Statü", cbStatu}, {"Claim Yeri", cbClaimYeri},
                                         {"Kampanya", cbKampanya}, {"Ekstre No", cbEkstre}}) {
        fl->addWidget(new QLabel(QString::fromUtf8(caption), box), 0, col);
        fl->addWidget(combo, 1, col);
        ++col;
    }
    btnFiltrele = new QPushButton(QStringLiteral("Filtrele"), box);
    btnFiltrele->setObjectName(QStringLiteral("btnFiltrele"));
    // In a dialog an auto-default button can be pressed by Enter; this keeps Enter from starting a
    // filter run.
    btnFiltrele->setAutoDefault(false);
    btnHazirla = new QPushButton(QStringLiteral("Çalışma Listesi Hazırla"), box);
    btnHazirla->setObjectName(QStringLiteral("btnHazirla"));
    btnHazirla->setAutoDefault(false);
    // The button follows the write right when the form is built; btnHazirlaClick tests the right
    // again.
    btnHazirla->setEnabled(Rights::CanWrite(CurrentUser.dispoz));
    fl->addWidget(btnFiltrele, 1, col++);
    fl->setColumnStretch(col++, 1);
    fl->addWidget(btnHazirla, 1, col);
    // The cast relies on the base form having a QVBoxLayout as its top layout. Index 1 puts the
    // filter box right after the first item in it.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, box);

    connect(btnFiltrele, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnFiltreleClick(); }); });
    connect(btnHazirla, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnHazirlaClick(); }); });

    // The list starts empty: "Filtrele" puts the done rows and the chosen filters in.
    setSqlLines({QStringLiteral("SELECT K.DOC_NO, D.TARIH, D.AKTIF, D.KAMPKOD, D.PAKETKOD, D.ORG_TIP, K.SASE_NO, K.YAP_BAYI, "
                                "K.YAP_TRH, K.YAP_KM, K.KAMP_ID, K.EX_NO, K.CL_CL_STATU, K.CL_CL_ALICI, K.CL_CL_EXNO, "
                                "K.CL_CL_SEQ_NO, K.CL_CL_PAGE_ID, K.CL_CL_LINE_ID, K.CL_CL_DATE_SEND, K.CL_CL_DATE_RECV, "
                                "K.CL_CL_APP_AMT, K.CL_CL_DISAPP_AMT, K.CL_CL_CBACK_AMT, K.CL_CL_EXP1, K.CL_CL_ORDERNO"),
                 QStringLiteral("FROM KAMPANYA K JOIN KAMPDOC D ON D.DOC_NO = K.DOC_NO"), QStringLiteral("WHERE 1=0"), QString(),
                 QString(), kOrder});
    TableBr->describeFields();
    // origin is the column with its table alias, which must agree with the K and D of the FROM
    // part. A null list means the field shows its own value.
    struct Col {
        const char *name, *origin, *caption, *list;
    };
    // Each name must be a column of the SELECT above, since the loop below looks the field up by
    // it. A new column needs a row here to get its caption and origin.
    static const Col cols[] = {
        {"DOC_NO", "K.DOC_NO", "Bülten No", nullptr}, {"TARIH", "D.TARIH", "Bülten Tarihi", nullptr},
        {"AKTIF", "D.AKTIF", "Aktif", nullptr}, {"KAMPKOD", "D.KAMPKOD", "Bülten Kodu", nullptr},
        {"PAKETKOD", "D.PAKETKOD", "Paket No", nullptr}, {"ORG_TIP", "D.ORG_TIP", "Org", "cxRepOrg"},
        {"SASE_NO", "K.SASE_NO", "Şase No", nullptr}, {"YAP_BAYI", "K.YAP_BAYI", "Bayi", nullptr},
        {"YAP_TRH", "K.YAP_TRH", "Yapılış Tarihi", nullptr}, {"YAP_KM", "K.YAP_KM", "Km", nullptr},
        {"KAMP_ID", "K.KAMP_ID", "Kayıt No", nullptr}, {"EX_NO", "K.EX_NO", "BayiExtNo", nullptr},
        {"CL_CL_STATU", "K.CL_CL_STATU", "Cl.Durum", "cxClUreticiStatu"}, {"CL_CL_ALICI", "K.CL_CL_ALICI", "Claim Yeri", "cxClUreticiList"},
        {"CL_CL_EXNO", "K.CL_CL_EXNO", "Ekstre No", nullptr}, {"CL_CL_SEQ_NO", "K.CL_CL_SEQ_NO", "Seq.No", nullptr},
        {"CL_CL_PAGE_ID", "K.CL_CL_PAGE_ID", "Page", nullptr}, {"CL_CL_LINE_ID", "K.CL_CL_LINE_ID", "Line", nullptr},
        {"CL_CL_DATE_SEND", "K.CL_CL_DATE_SEND", "Gönderim Trh", nullptr}, {"CL_CL_DATE_RECV", "K.CL_CL_DATE_RECV", "Sonuç Trh", nullptr},
        {"CL_CL_APP_AMT", "K.CL_CL_APP_AMT", "Onaylanan", nullptr}, {"CL_CL_DISAPP_AMT", "K.CL_CL_DISAPP_AMT", "Reddedilen", nullptr},
        {"CL_CL_CBACK_AMT", "K.CL_CL_CBACK_AMT", "Charge Back", nullptr}, {"CL_CL_EXP1", "K.CL_CL_EXP1", "Açıklama", nullptr},
        {"CL_CL_ORDERNO", "K.CL_CL_ORDERNO", "Order No", nullptr},
    };
    for (const Col &c : cols) {
        Field &f = TableBr->field(QLatin1String(c.name));
        f.setDisplayLabel(QString::fromUtf8(c.caption)).setOrigin(QLatin1String(c.origin));
        // The status and recipient columns use the same value lists as their pickers, so a filter
        // choice and the grid cell read alike.
        if (c.list) f.setValueList(QLatin1String(c.list));
    }
    for (const char *f : {"EX_NO", "CL_CL_EXNO", "PAKETKOD"}) TableBr->field(QLatin1String(f)).setDisplayFormat(QStringLiteral("0"));
    for (const char *f : {"CL_CL_APP_AMT", "CL_CL_DISAPP_AMT", "CL_CL_CBACK_AMT"})
        TableBr->field(QLatin1String(f)).setDisplayFormat(QStringLiteral(",0.00"));
    for (const auto &[f, w] : {std::pair<const char *, int>{"DOC_NO", 9}, {"TARIH", 10}, {"AKTIF", 4}, {"KAMPKOD", 12},
                               {"PAKETKOD", 7}, {"ORG_TIP", 4}, {"SASE_NO", 20}, {"YAP_BAYI", 11}, {"YAP_TRH", 10},
                               {"YAP_KM", 7}, {"KAMP_ID", 8}, {"EX_NO", 9}, {"CL_CL_STATU", 10}, {"CL_CL_ALICI", 14},
                               {"CL_CL_EXNO", 8}})
        TableBr->field(QLatin1String(f)).setDisplayWidth(w);
    // KAMP_ID is also the key field that ShowCampaignClaimList sets, and the id handed over for
    // preparation.
    setCountField(QStringLiteral("KAMP_ID"));
}

// The base runs first, so the visibility set here is the last word. The tag carries the mode of
// ShowCampaignClaimList: above 0 the list is for choosing a row.
void TFormClServisKampanya::FormShow()
{
    TFormListeBr::FormShow();
    btnSelect->setVisible(tag() > 0);
}

void TFormClServisKampanya::loadPickers()
{
    fillPicker(cbStatu, valueListItems(QStringLiteral("cxClUreticiStatu")));
    fillPicker(cbClaimYeri, valueListItems(QStringLiteral("cxClUreticiList")));
    PgConnection &db = MainConnection();
    QList<QPair<QString, QVariant>> bulletins;
    const PgResult b = db.exec(QStringLiteral("SELECT DOC_NO, KAMPKOD FROM KAMPDOC ORDER BY DOC_NO DESC"));
    // The caption joins number and code, while the item data is DOC_NO alone as an int, the type
    // the filter reads back.
    for (int i = 0; i < b.rowCount(); ++i)
        bulletins.append({b.value(i, 0).toString() + QStringLiteral(" - ") + b.value(i, 1).toString(), b.value(i, 0).toInt()});
    fillPicker(cbKampanya, bulletins);
    QList<QPair<QString, QVariant>> lists;
    const PgResult l = db.exec(QStringLiteral("SELECT EX_NO, EX_DONEM FROM CCLAIMEXM WHERE EX_TIP = 2 ORDER BY EX_NO DESC"));
    for (int i = 0; i < l.rowCount(); ++i) {
        // A code of blanks counts as none, so the caption is then the bare number without a
        // trailing dash.
        const QString code = l.value(i, 1).toString().trimmed();
        const QString no = number(l.value(i, 0).toDouble());
        // The data stays a double, as in the filter parameter, so fillPicker can find the earlier
        // choice again by value.
        lists.append({code.isEmpty() ? no : no + QStringLiteral(" - ") + code, l.value(i, 0).toDouble()});
    }
    fillPicker(cbEkstre, lists);
}

void TFormClServisKampanya::btnFiltreleClick()
{
    QStringList conditions;
    QVariantMap params;
    // Adds a condition and its parameter together, so the parameters bound later are exactly those
    // named in the SQL.
    const auto add = [&](const char *condition, const char *param, const QVariant &value) {
        conditions << QStringLiteral("AND ") + QLatin1String(condition);
        params.insert(QLatin1String(param), value);
    };
    // The test is on validity, not on the value: the blank item holds an invalid QVariant and adds
    // no condition, while a real item with value 0 still filters.
    if (cbStatu->currentData().isValid()) add("K.CL_CL_STATU = :STATU", "STATU", cbStatu->currentData().toInt());
    if (cbClaimYeri->currentData().isValid()) add("K.CL_CL_ALICI = :ALICI", "ALICI", cbClaimYeri->currentData().toInt());
    if (cbKampanya->currentData().isValid()) add("K.DOC_NO = :DOCNO", "DOCNO", cbKampanya->currentData().toInt());
    if (cbEkstre->currentData().isValid()) add("K.CL_CL_EXNO = :EXNO", "EXNO", cbEkstre->currentData().toDouble());
    // The dataset is closed before its SQL and parameters change, and opened again once both are
    // complete.
    TableBr->close();
    QStringList lines = sqlLines().mid(0, 2);
    // With a status and a work list chosen, the conditions part reads "AND K.CL_CL_STATU = :STATU
    // AND K.CL_CL_EXNO = :EXNO". The WHERE part always has a condition of its own, so each added
    // one can start with AND.
    lines << QStringLiteral("WHERE K.YAPILDI = 1") << QString() << conditions.join(u' ') << kOrder;
    setSqlLines(lines);
    // Parameters of the previous run must go, as a filter that is now blank no longer has its
    // placeholder in the SQL.
    TableBr->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it) TableBr->setParam(it.key(), it.value());
    TableBr->open();
    TableBr->first();
}

QVector<int> TFormClServisKampanya::shownKampIds() const
{
    QVector<int> ids;
    if (!TableBr->isActive()) return ids;
    const int col = TableBr->field(QStringLiteral("KAMP_ID")).index();
    // shownOrder gives dataset row numbers in display order. Reading by row number leaves the
    // current record where it is.
    for (int row : dbgridbr->gridModel()->shownOrder()) ids << TableBr->rowValue(row, col).toInt();
    return ids;
}

void TFormClServisKampanya::btnHazirlaClick()
{
    // The slot is public and can be called without the button, so the disabled button alone would
    // not enforce the right.
    if (!Rights::CanWrite(CurrentUser.dispoz)) return;
    // The scope is what the grid shows, not a selection: narrowing the list narrows what gets
    // numbered. Before the first Filtrele there are no rows, and the warning below appears.
    const QVector<int> ids = shownKampIds();
    if (ids.isEmpty()) {
        ShowWarning(QStringLiteral("Kayıt bulunamadı!"));
        return;
    }
    CampaignWorkLists made;
    try {
        made = PrepareCampaignWorkLists(MainConnection(), ids);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        return;
    }
    // The work lists are already committed here, so a failed reload of the lookup is kept apart
    // from a failed preparation and the result message still comes.
    try {
        RefreshLookup(QStringLiteral("CCLAIMEXM"));
    } catch (const std::exception &) {
        // Without the data module there is no cached list of work lists to reload.
    }
    loadPickers();
    setkeyvalue({});
    locatekeyvalue({});
    ShowInfo(CampaignWorkListMessage(made));
}

void TFormClServisKampanya::btnSelectClick()
{
    // With the select button hidden there is nothing to choose for, and without a current row
    // there is no key to return; in both cases the form stays open.
    if (!isShown(btnSelect) || !TableBr->hasCurrentRow()) return;
    TFormListeBr::btnSelectClick();
}

QString ShowCampaignClaimList(int mode)
{
    auto *f = new TFormClServisKampanya;
    try {
        f->setrights(0);
        f->setkeyfield(QStringLiteral("KAMP_ID"));
        // The tag has to be set before createform, because FormShow reads it to decide on the
        // select button.
        f->setTag(mode);
        f->setsomethings();
        f->loadPickers();
    } catch (const DbError &e) {
        // The set-up failed before the form was run, so it is deleted here and the caller gets an
        // empty string.
        delete f;
        ShowFailure(e.message());
        return {};
    }
    const QVariant chosen = f->createform(mode > 0, mode > 0, false, false, false, false);
    // Plain viewing (mode 0 or less) and leaving without a choice both give an empty string, so a
    // caller need not tell them apart.
    if (mode <= 0 || !chosen.isValid() || chosen.isNull()) return {};
    return QString::number(chosen.toInt());
}
