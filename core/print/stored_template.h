#pragma once
// The templates of printed documents kept in the database, one RESIMLER row (KOD, TIP) each,
// as text of this system's own formats. A format is told by its first line, its mark
// ("#DAVETIYE", "#TEKLIF"). A row without the mark (a file of an older report designer) is
// not readable here: readers take the document's built-in template instead, and the row is
// written over only when the user agrees, so that it stays as it was otherwise.

#include <QByteArray>
#include <QString>

class PgConnection;

struct StoredTemplate {
    enum class State { Missing, Readable, Foreign };
    State state = State::Missing;
    QString text;      // Readable: the template with its mark line
    QByteArray raw;    // the row's bytes as stored (also a foreign row's)
};

// The RESIMLER row of the template.
StoredTemplate ReadStoredTemplate(PgConnection &connection, const QString &code, const QString &type, const QString &mark);

// The stored template, or `builtIn` when there is none or it is in another format; for the
// latter `unreadableWarning`, when given, is shown first.
QString StoredTemplateOrDefault(PgConnection &connection, const QString &code, const QString &type, const QString &mark,
                                const QString &builtIn, const QString &unreadableWarning = {});

// The question asked before a row in another format is replaced.
QString ReplaceForeignTemplateQuestion();   // "Kayıtlı şablon başka bir biçimde. Yerine yenisi yazılsın mı?"

// Writes the template (its mark line added when missing) into the row. A row in another format
// is replaced only after Yes to ReplaceForeignTemplateQuestion(); false when nothing was written.
bool WriteStoredTemplate(PgConnection &connection, const QString &code, const QString &type, const QString &mark,
                         const QString &text);

// The template without its mark line.
QString TemplateBody(const QString &text, const QString &mark);
