/*
 * Builds a readable text of the SQL statements and parameters behind the active window and shows
 * it on the message board. The key filter calls DumpActiveFormSql, which picks the window,
 * collects its datasets, formats them with secret values masked and appends the recent server
 * errors. InstallDumpHotkey has to run once the application object exists.
 */
#include "core/dm/statement_dump.h"

#include "core/db/db_errors.h"
#include "core/dm/data_module.h"
#include "core/forms/message_board.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {
QString foldTurkish(QString s)
{
    // Upper-casing comes first because the map holds mainly capitals: "şifre" becomes "ŞIFRE" and
    // then "SIFRE", which the secret name test can match.
    s = s.toUpper();
    static const QPair<QChar, QChar> map[] = {{u'Ş', u'S'}, {u'İ', u'I'}, {u'Ç', u'C'}, {u'Ğ', u'G'},
                                              {u'Ö', u'O'}, {u'Ü', u'U'}, {u'ı', u'I'}};
    for (const auto &m : map) s.replace(m.first, m.second);
    return s;
}

QString paramText(const QVariant &v)
{
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    return v.toString();
}

class DumpHotkeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter also sees the key press on its way through the
        // window object; the widget test keeps that from starting a second dump.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Holding the key down gives one dump, and further modifiers next to Ctrl do not
            // prevent it.
            if (k->key() == Qt::Key_F11 && (k->modifiers() & Qt::ControlModifier) && !k->isAutoRepeat()) {
                DumpActiveFormSql();
                return true;
            }
        }
        return false;
    }
};
}

bool IsSecretParamName(const QString &name)
{
    const QString n = foldTurkish(name);
    return n.contains(QStringLiteral("PASS")) || n.contains(QStringLiteral("SIFRE")) || n.contains(QStringLiteral("PAROLA"));
}

QString FormatStatementDump(const QList<StatementInfo> &items)
{
    QStringList lines;
    for (const StatementInfo &s : items) {
        // One item Q with statement S and parameter A = 1 gives the lines "Q.Sql:", S, an empty
        // line, "Q.Params:", "A=1" and an empty line.
        lines << s.name + QStringLiteral(".Sql:") << s.sql << QString();
        if (!s.params.isEmpty()) {
            lines << s.name + QStringLiteral(".Params:");
            for (const auto &p : s.params)
                lines << p.first + QStringLiteral("=") +
                             (IsSecretParamName(p.first) ? QStringLiteral("*****") : paramText(p.second));
        }
        lines << QString();
    }
    return items.isEmpty() ? QString() : lines.join(u'\n');
}

QList<StatementInfo> CollectStatements(const QObject *form)
{
    QList<StatementInfo> out;
    if (!form) return out;
    // The search is recursive, so datasets nested below other children of the form are found too.
    for (const DmDataset *d : form->findChildren<DmDataset *>()) {
        if (d->sql().isEmpty()) continue;
        StatementInfo s;
        s.name = d->objectName();
        s.sql = d->sql();
        for (const QString &p : d->paramNames()) s.params.push_back({p, d->param(p)});
        out.push_back(s);
    }
    return out;
}

QString DumpActiveFormSql()
{
    // A modal dialog takes precedence over the active window. With neither, the statement list is
    // empty but server errors are still shown.
    QWidget *form = QApplication::activeModalWidget();
    if (!form) form = QApplication::activeWindow();
    QString text = FormatStatementDump(CollectStatements(form));
    // The server's own texts of the last data errors, which the user read in Turkish.
    const QStringList errors = RecentServerErrors();
    if (!errors.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("Sunucu hataları:\n") + errors.join(u'\n')
                + QStringLiteral("\n");
    if (!text.isEmpty()) ShowMessageBoard(text);
    return text;
}

void InstallDumpHotkey()
{
    static DumpHotkeyFilter *filter = nullptr;
    // A call before the application exists leaves the pointer null, so a later call can still
    // install the filter. The application owns it as its parent.
    if (filter || !qApp) return;
    filter = new DumpHotkeyFilter(qApp);
    qApp->installEventFilter(filter);
}
