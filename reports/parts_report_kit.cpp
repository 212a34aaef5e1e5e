/*
 * Makes and reads the criteria controls that parts reports share, and resets the transfer state of
 * a sales document. Each box is filled by one function and read by a partner that relies on how it
 * was filled: the organisation box stores -1 in its empty item, the dealer box keeps its empty
 * item at index 0. The dealer box is loaded once, while the model box loads its list again at each
 * drop-down because it depends on the organisation chosen beside it. RequeueDocument is the one
 * function here that writes to the database.
 */
#include "reports/parts_report_kit.h"

#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/forms/report_standart.h"
#include "core/startup/installation_settings.h"
#include "core/ui/data_editors.h"
#include "core/ui/lookup_helpers.h"
#include "parts/parts_services.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

QComboBox *PartsOrgBox(QWidget *owner, const char *name, bool withBoth)
{
    auto *cb = new QComboBox(owner);
    cb->setObjectName(QString::fromLatin1(name));
    cb->addItem(QString(), -1);
    cb->addItem(u"Otomotiv"_s, 1);
    cb->addItem(u"Otobüs"_s, 2);
    if (withBoth) cb->addItem(u"Tümü"_s, 3);
    // This comes after the items are added, because a bound user's organisation has to be found
    // among them.
    ApplyUserOrgType(cb);
    return cb;
}

// The empty item holds -1 itself; the test also covers a box with no current item, whose data is
// invalid.
int PartsOrgValue(const QComboBox *box)
{
    const QVariant v = box->currentData();
    return v.isValid() ? v.toInt() : -1;
}

void SetPartsOrgValue(QComboBox *box, int organisation)
{
    if (!box->isEnabled()) return;   // a bound user's organisation stays
    // A value the box does not have leaves the choice as it was, such as 3 in a box made without
    // "Tümü".
    const int i = box->findData(organisation);
    if (i >= 0) box->setCurrentIndex(i);
}

void PartsModelBox(QComboBox *box, const QComboBox *org, PartsModelList kind)
{
    const bool byCode = kind == PartsModelList::CodesAndNamesByCode;
    // The refill keeps both pointers and runs at each later drop-down, so `org` has to live as
    // long as `box`.
    auto refill = [box, org, byCode] {
        const QVariant keep = box->currentData();
        // Clearing and filling would otherwise report index changes to listeners, with the box
        // empty for a moment. The block lasts to the end of the refill, so no signal tells of the
        // final choice either.
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(QString());
        Dataset d;
        d.setSql(byCode ? QStringLiteral("SELECT MODEL_KOD, MODEL_AD, ORG_TIP FROM MODELKOD ORDER BY MODEL_KOD")
                        : QStringLiteral("SELECT MODEL_KOD, MODEL_AD, ORG_TIP FROM MODELKOD ORDER BY MARKA, MODEL_AD"));
        d.open();
        const int o = PartsOrgValue(org);
        FilterLookupByOrgType(d, o > 0 ? QString::number(o) : QString());
        for (int r = 0; r < d.recordCount(); ++r) {
            const QString code = d.rowValue(r, QStringLiteral("MODEL_KOD")).toString();
            box->addItem(byCode ? code + QStringLiteral(" - ") + d.rowValue(r, QStringLiteral("MODEL_AD")).toString() : code,
                         d.rowValue(r, QStringLiteral("MODEL_KOD")));
        }
        // A model that is not in the newly filtered list, for instance after a change of
        // organisation, gives way to the empty item at index 0.
        const int i = keep.isValid() ? box->findData(keep) : -1;
        box->setCurrentIndex(i < 0 ? 0 : i);
    };
    // The first fill happens at once, so the box has its items before a user opens it.
    refill();
    OnBeforeDropDown(box, refill);
}

OptionalDateEdit *PartsDateBox(QWidget *owner, const char *name)
{
    auto *d = new OptionalDateEdit(owner);
    d->setObjectName(QString::fromLatin1(name));
    d->clearDate();
    return d;
}

QDateTime PartsDateValue(const OptionalDateEdit *box)
{
    if (box->isNull()) return {};
    return QDateTime(box->date(), QTime(0, 0));
}

// The text "A", blank, "B" with a closing newline splits into four pieces: it gives A, "", B with
// `keepEmpty` and A, B without. An empty box splits into one empty piece, which is also the last,
// so it gives an empty list in both cases.
QStringList PartsLines(const QPlainTextEdit *box, bool keepEmpty)
{
    QString t = box->toPlainText();
    QStringList out;
    const QStringList lines = t.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString l = lines[i].trimmed();
        // The newline after the last code is no blank line.
        if (l.isEmpty() && (!keepEmpty || i == lines.size() - 1)) continue;
        out << l;
    }
    return out;
}

QString PickPartCode() { return PickStockItem(1).StokKod.trimmed(); }

void AppendPickedPart(QPlainTextEdit *box)
{
    const QString code = PickPartCode();
    if (code.isEmpty()) return;
    QString t = box->toPlainText();
    // Codes typed with commas are put on lines of their own first: "A,B" with C picked becomes the
    // three lines A, B and C.
    t.replace(u',', u'\n');
    if (!t.isEmpty() && !t.endsWith(u'\n')) t += u'\n';
    box->setPlainText(t + code);
}

QString PartsReportSetting(const QString &key, const QString &defaultValue)
{
    const QString v = Installation::iniValue(u"PartsReports/"_s + key, defaultValue).trimmed();
    // A key that is present but blank counts as missing and gives the default too.
    return v.isEmpty() ? defaultValue : v;
}

QString DealerUploadTime(const QString &dealerCode, const QString &kind)
{
    DmDataset *q = DM1().dataset(u"QBayiLogTrh"_s);
    if (!q) return {};
    // The call has to come before the row is read: the result is taken from the data module's
    // dataset, not from a return value.
    DM1().GetBayiLogTarih(dealerCode, kind);
    const QDateTime t = q->hasCurrentRow() ? q->value(u"TARIH"_s).toDateTime() : QDateTime();
    return t.isValid() ? t.toString(u"dd.MM.yyyy HH:mm"_s) : QString();
}

CriteriaItem PartsOrgCriteria(const char *name, const QString &caption, qint32 TSorgu::*field)
{
    CriteriaItem i;
    i.control = CriteriaControl::Choice;
    i.name = QString::fromLatin1(name);
    i.caption = caption;
    i.number = field;
    i.values = {{1, u"Otomotiv"_s}, {2, u"Otobüs"_s}};
    // The same value PartsOrgBox uses for no organisation, so one test serves both kinds of
    // criteria.
    i.emptyNumber = -1;
    i.userOrganisation = true;
    return i;
}

CriteriaItem PartsDealerCriteria(const char *name, QString TSorgu::*field, const QString &orgItem)
{
    CriteriaItem i;
    i.control = CriteriaControl::Lookup;
    i.name = QString::fromLatin1(name);
    i.caption = u"Bayi"_s;
    i.text = field;
    i.dealerLookup = true;
    // Names the organisation item of the same dialog that this dealer list goes with, so it must
    // match that item's name.
    i.organisationItem = orgItem;
    return i;
}

QComboBox *PartsDealerBox(QWidget *owner, const char *name)
{
    auto *cb = new QComboBox(owner);
    cb->setObjectName(QString::fromLatin1(name));
    cb->setMinimumWidth(180);
    cb->addItem(QString());
    Dataset d;
    d.setSql(u"SELECT SER_KOD, SER_ADI2 FROM SERVISLR ORDER BY SER_ADI2, SER_KOD"_s);
    d.open();
    for (int r = 0; r < d.recordCount(); ++r) {
        const QString code = d.rowValue(r, 0).toString();
        cb->addItem(d.rowValue(r, 1).toString() + u" ("_s + code + u')', code);
    }
    return cb;
}

// Index 0 is the empty item and -1 means no current item; both read as no dealer.
QString PartsDealerCode(const QComboBox *box) { return box->currentIndex() <= 0 ? QString() : box->currentData().toString(); }

void SetPartsDealer(QComboBox *box, const QString &code)
{
    const int i = code.isEmpty() ? 0 : box->findData(code);
    // A code that is not in the list selects the empty item, which means no restriction to a
    // dealer.
    box->setCurrentIndex(i < 0 ? 0 : i);
}

QGridLayout *PartsCriteriaGrid(TFormRaporStandart *form)
{
    auto *g = new QGridLayout;
    g->setContentsMargins(0, 0, 0, 0);
    form->criteriaLayout()->addLayout(g, 1);
    return g;
}

// At least one key column is needed, since the state test is joined to the keys with AND. Zero
// comes back both when no row needed the change and when a key value is missing.
int RequeueDocument(const QString &table, const QString &column, const QStringList &keyColumns,
                    const QVariantList &keyValues)
{
    // Table and column names cannot be bound as parameters and go into the SQL text, so only names
    // from these two lists are let through. The second list serves the state columns and the key
    // columns alike.
    static const QStringList tables{u"BAYIYPSPB"_s, u"BSATIS"_s};
    static const QStringList columns{u"STATU"_s, u"STATU_2"_s, u"MUS_TES"_s, u"TES_NO"_s, u"MUS_ODE"_s,
                                     u"FAT_NO"_s, u"BAYI"_s, u"YIL"_s, u"SATIS_NO"_s};
    if (!tables.contains(table) || !columns.contains(column)) throw DbError(u"Geçersiz aktarım alanı."_s);
    QStringList where;
    QVariantMap params;
    for (int i = 0; i < keyColumns.size(); ++i) {
        if (!columns.contains(keyColumns[i])) throw DbError(u"Geçersiz aktarım alanı."_s);
        // A document without its key is no document to send again.
        if (keyValues.value(i).isNull() || keyValues.value(i).toString().trimmed().isEmpty()) return 0;
        where << keyColumns[i] + u" = :K"_s + QString::number(i);
        params.insert(u"K"_s + QString::number(i), keyValues.value(i));
    }
    PgConnection &c = MainConnection();
    Transaction t(c);
    // For a counter sale the condition reads BAYI = :K0 AND YIL = :K1 AND SATIS_NO = :K2 AND
    // COALESCE(STATU, -1) <> 0. A null state counts as not 0 and is reset as well. The outer
    // SELECT counts the rows the UPDATE returns: of three lines with one already at 0, it gives 2.
    const PgResult r = c.exec(u"WITH u AS (UPDATE "_s + table + u" SET "_s + column + u" = 0 WHERE "_s +
                                  where.join(u" AND "_s) + u" AND COALESCE("_s + column +
                                  u", -1) <> 0 RETURNING 1) SELECT COUNT(*) FROM u"_s,
                              params);
    const int n = r.value(0, 0).toInt();
    t.commit();
    return n;
}
