/*
 * Turns a click or a program event into one log row on the server. LogAction finds the module by
 * walking up the sender's parents and joins the values into one text. It then goes through the
 * WriteLog that takes the main connection to the one that runs the procedure. Exceptions thrown
 * while writing end here, so a caller gets no sign that a row was lost.
 */
#include "core/services/action_log.h"

#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/services/service_call.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QWidget>

namespace {

// Dates are written day first instead of in QVariant's ISO form: 5 March 2024 becomes
// "05.03.2024".
QString valueText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    default: return v.toString();
    }
}

} // namespace

QString LogModuleName(const QObject *sender)
{
    // A widget's form is its window; an action or other object belongs to the window of the
    // first widget among its parents.
    for (const QObject *o = sender; o; o = o->parent()) {
        if (o->isWidgetType()) return static_cast<const QWidget *>(o)->window()->objectName();
    }
    // With no widget in the chain the module stays empty, and LogAction still writes the row.
    return {};
}

void LogAction(const QObject *sender, const QVariantList &values)
{
    if (!sender) return;
    QStringList parts;
    // An empty value keeps its place: 5, "" and "A" become "5;;A".
    for (const QVariant &v : values) parts << valueText(v);
    WriteLog(LogModuleName(sender), sender->objectName(), parts.join(QLatin1Char(';')), 0);
}

void WriteLog(PgConnection &connection, const QString &module, const QString &detail, const QString &detailText,
              int logType)
{
    try {
        RunSwallowingErrors(connection, [&] {
            connection.exec(QStringLiteral("SELECT * FROM SP_SET_LOG_ISLEM(:USER, :MODUL, :DETAIL, :LOG_TYPE, :LOG_DETAIL)"),
                            {{QStringLiteral("USER"), CurrentUser.login},
                             {QStringLiteral("MODUL"), module.left(32)},
                             {QStringLiteral("DETAIL"), detail.left(32)},
                             {QStringLiteral("LOG_TYPE"), logType},
                             {QStringLiteral("LOG_DETAIL"), detailText}});
        });
    } catch (...) {
    }
}

void WriteLog(const QString &module, const QString &detail, const QString &detailText, int logType)
{
    // MainConnection() is evaluated before the other overload's try begins, so its exceptions need
    // this one.
    try {
        WriteLog(MainConnection(), module, detail, detailText, logType);
    } catch (...) {
    }
}
