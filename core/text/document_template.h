#pragma once
// Document templates: text with fields "{Set.FIELD}" taken from named data sets (one row of
// values each), and blocks between "[Name]" and "[/Name]" repeated once per row of the
// repeated data set, whose fields are "{Name.FIELD}" (the others stay available inside the
// block). Field names match in upper case; an unknown field gives an empty text.

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

// The text of one value: dates day.month.year (with hours and minutes when the time is set),
// floats with two decimals in the Turkish way, anything else as it is; null gives "".
QString TemplateFieldText(const QVariant &value);

QString RenderDocumentTemplate(const QString &templ, const QMap<QString, QVariantMap> &sets, const QString &repeatedSet,
                               const QList<QVariantMap> &rows);
