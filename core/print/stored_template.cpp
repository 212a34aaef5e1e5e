/*
 * Keeps text templates as UTF-8 bytes in the RESIMLER table and sorts what it finds under a KOD
 * and TIP into missing, readable or foreign by comparing the first line with the caller's mark.
 * The built-in fallback and the overwrite check both go through that one read, so they agree on
 * what counts as foreign. Writing puts the mark in front when it is absent, which lets a later
 * read with the same mark recognise the row.
 */
#include "core/print/stored_template.h"

#include "core/db/pg_connection.h"
#include "core/ui/ui_service.h"

namespace {

QVariantMap rowKey(const QString &code, const QString &type)
{
    return {{QStringLiteral("KOD"), code}, {QStringLiteral("TIP"), type}};
}

// The first line is trimmed before comparing, so "#TEKLIF\r\nabc" still matches "#TEKLIF". A text
// without a line break is compared whole.
bool hasMark(const QString &text, const QString &mark)
{
    return text.section(QLatin1Char('\n'), 0, 0).trimmed() == mark;
}

} // namespace

StoredTemplate ReadStoredTemplate(PgConnection &connection, const QString &code, const QString &type, const QString &mark)
{
    StoredTemplate t;
    const PgResult r = connection.exec(QStringLiteral("SELECT RESIM FROM RESIMLER WHERE KOD = :KOD AND TIP = :TIP"), rowKey(code, type));
    // A row whose RESIM is null counts as Missing, just like no row, so a later write fills it
    // without asking.
    if (!r.rowCount() || r.isNull(0, 0)) return t;
    t.raw = r.value(0, 0).toByteArray();
    const QString text = QString::fromUtf8(t.raw);
    if (hasMark(text, mark)) {
        t.state = StoredTemplate::State::Readable;
        t.text = text;
    } else {
        t.state = StoredTemplate::State::Foreign;
    }
    return t;
}

QString StoredTemplateOrDefault(PgConnection &connection, const QString &code, const QString &type, const QString &mark,
                                const QString &builtIn, const QString &unreadableWarning)
{
    const StoredTemplate t = ReadStoredTemplate(connection, code, type, mark);
    if (t.state == StoredTemplate::State::Readable) return t.text;
    if (t.state == StoredTemplate::State::Foreign && !unreadableWarning.isEmpty()) ShowWarning(unreadableWarning);
    return builtIn;
}

QString ReplaceForeignTemplateQuestion()
{
    return QStringLiteral("Kayıtlı şablon başka bir biçimde. Yerine yenisi yazılsın mı?");
}

bool WriteStoredTemplate(PgConnection &connection, const QString &code, const QString &type, const QString &mark,
                         const QString &text)
{
    // The question is put only when the row is foreign, because && stops before it otherwise; a
    // missing or readable row is written straight away.
    if (ReadStoredTemplate(connection, code, type, mark).state == StoredTemplate::State::Foreign
        && Ui().ask(MsgKind::Confirmation, ReplaceForeignTemplateQuestion(), BtnYesNo) != Answer::Yes)
        return false;
    const QString stored = hasMark(text, mark) ? text : mark + QLatin1Char('\n') + text;
    QVariantMap p = rowKey(code, type);
    p.insert(QStringLiteral("R"), stored.toUtf8());
    // One statement covers both insert and replace; ON CONFLICT needs a unique key over exactly
    // KOD and TIP.
    connection.exec(QStringLiteral("INSERT INTO RESIMLER (KOD, TIP, RESIM) VALUES (:KOD, :TIP, :R) "
                                   "ON CONFLICT (KOD, TIP) DO UPDATE SET RESIM = EXCLUDED.RESIM"),
                    p);
    return true;
}

QString TemplateBody(const QString &text, const QString &mark)
{
    if (!hasMark(text, mark)) return text;
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    // A text that is the mark alone has no line break and gives an empty body.
    return nl < 0 ? QString() : text.mid(nl + 1);
}
