/*
 * Reads single values and lists over the main connection and builds the boxes that order forms
 * filter with. Each box takes its object name from the caller and belongs to the given parent.
 * DealerCombo stores the dealer code as item data, and SelectDealer searches that data, not the
 * caption. RegisterHqLists puts its lists into the shared ValueLists, where fields refer to them
 * by name.
 */
#include "sales/sales_forms.h"

#include "core/db/main_connection.h"
#include "core/data/value_lists.h"
#include "core/db/pg_connection.h"

#include <QComboBox>
#include <QRegularExpressionValidator>

QVariant SalesValue(const QString &sql, const QVariantMap &params, const QVariant &otherwise)
{
    const PgResult r = MainConnection().exec(sql, params);
    if (r.rowCount() < 1 || r.isNull(0, 0)) return otherwise;
    return r.value(0, 0);
}

QComboBox *DealerCombo(QWidget *parent, const char *name, bool withEmpty)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(260);
    if (withEmpty) c->addItem(QString(), QString());
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT SER_KOD, SER_ADI2, SEHIR FROM SERVISLR ORDER BY SER_ADI2, SER_KOD"));
    for (int i = 0; i < r.rowCount(); ++i)
        c->addItem(QStringLiteral("%1  %2  %3").arg(r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString()),
                   r.value(i, 0).toString());
    return c;
}

void SelectDealer(QComboBox *combo, const QString &code)
{
    int i = combo->findData(code);
    if (i < 0) {
        // The code doubles as the caption, since the name and city of such a dealer are not at
        // hand.
        combo->addItem(code, code);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

QComboBox *NumberCombo(QWidget *parent, const char *name, int from, int to)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    for (int i = from; i <= to; ++i) c->addItem(QString::number(i));
    // The pattern limits length, not range: a box of 1 to 12 still accepts a typed 99, and it
    // accepts empty text.
    c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), c));
    return c;
}

QVariant NumberOf(const QComboBox *combo)
{
    bool ok = false;
    // Empty text fails the conversion and gives null, so an unfilled filter stays distinct from a
    // typed 0.
    const int n = combo->currentText().trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant();
}

void RegisterHqLists()
{
    auto read = [](const QString &name, const QString &sql) {
        QVector<ValueListItem> items;
        const PgResult r = MainConnection().exec(sql);
        for (int i = 0; i < r.rowCount(); ++i) items.append({r.value(i, 0), r.value(i, 1).toString().trimmed(), {}, -1, 0});
        ValueLists::instance().put(name, items);
    };
    read(QStringLiteral("cxHqPerson"), QStringLiteral("SELECT PERS_ID, PERS_NAME FROM PERSONEL ORDER BY PERS_NAME"));
    read(QStringLiteral("cxHqDept"), QStringLiteral("SELECT DEPT_ID, DEPT_NAME FROM DEPARTMAN ORDER BY DEPT_NAME"));
    read(QStringLiteral("cxHqDealer"), QStringLiteral("SELECT SER_KOD, SER_ADI2 FROM SERVISLR ORDER BY SER_ADI2, SER_KOD"));
}
