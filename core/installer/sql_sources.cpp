/*
 * Loads the SQL scripts of the subsystems, cuts them into statements and recognises by pattern
 * what each one creates, alters or drops. ReadSqlFiles yields the file list that CheckSqlOwnership
 * and DeclaredTables take: the first reports statements that touch another subsystem's objects,
 * the second collects the columns and primary keys of the CREATE TABLE statements. Both split a
 * file with SplitSqlScript and rest on ClassifySqlStatement, which ParseCreateTable calls itself.
 * No SQL is run here; the work is on text alone.
 */
#include "core/installer/sql_sources.h"
#include "core/db/pg_connection.h"
#include "core/db/sql_lexer.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

// The ":/" prefix makes QDir and QFile read from the resources compiled into the program. There is
// no slash at the end because ReadSqlFiles adds one between the root and the folder.
const QString kSqlResourceRoot = QStringLiteral(":/velmora-sql");

// The order counts: ReadSqlFiles returns the files in it, and when two files define the same
// object CheckSqlOwnership takes the earlier one as the owner.
QStringList sqlFolders()
{
    return {QStringLiteral("core"), QStringLiteral("workshop"), QStringLiteral("claims"), QStringLiteral("parts"),
            QStringLiteral("sales"), QStringLiteral("reports"), QStringLiteral("admin"), QStringLiteral("updater"),
            QStringLiteral("companions")};
}

// Walks the script once and cuts after each semicolon that stands outside quotes, comments and
// dollar-quoted bodies, so a function body stays in one piece. The text of a statement keeps its
// semicolon and the comments in front of it.
QList<SqlStatement> SplitSqlScript(const QString &script)
{
    QList<SqlStatement> out;
    const int n = script.size();
    int start = 0, line = 1, startLine = 1;
    auto push = [&](int end) {
        const QString text = script.mid(start, end - start);
        // A piece of blanks, comments or a lone semicolon is not stored, but start and startLine
        // still move past it.
        if (!SqlStatementBody(text).isEmpty()) out.push_back({text, startLine});
        start = end;
        startLine = line;
    };
    for (int i = 0; i < n;) {
        const int j = SkipSqlQuoted(script, i);
        const int next = j > i ? j : i + 1;
        // A skipped quote or comment can span many lines, so its newlines are counted here in one
        // go.
        for (int k = i; k < next; ++k)
            if (script[k] == u'\n') ++line;
        if (j == i && script[i] == u';') push(i + 1);
        i = next;
    }
    // The last statement may lack its semicolon; what is left of the script is pushed all the
    // same.
    push(n);
    // A statement's line is that of its first character after the comments in front of it.
    for (SqlStatement &s : out) {
        const QString body = SqlStatementBody(s.text);
        const int lead = s.text.indexOf(body.left(1));
        s.line += s.text.left(std::max(0, lead)).count(u'\n');
    }
    return out;
}

// Strips the blanks and comments in front, the blanks behind and one closing semicolon. The result
// is empty when nothing else is there, which SplitSqlScript uses as its test. The patterns of
// ClassifySqlStatement are anchored at the start and match only after this.
QString SqlStatementBody(const QString &statement)
{
    int i = 0;
    const int n = statement.size();
    while (i < n) {
        if (statement[i].isSpace()) { ++i; continue; }
        const bool comment = statement.mid(i, 2) == QStringLiteral("--") || statement.mid(i, 2) == QStringLiteral("/*");
        if (!comment) break;
        i = SkipSqlQuoted(statement, i);
    }
    QString body = statement.mid(i).trimmed();
    if (body.endsWith(u';')) body.chop(1);
    return body.trimmed();
}

namespace {

// Names are compared without schema and in upper case: "norvam.liste" and "LISTE" both become
// "LISTE".
QString unqualified(const QString &name)
{
    const int dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.mid(dot + 1)).toUpper();
}

// Statement text with literals, comments and dollar-quoted bodies blanked, so that the
// patterns below see only the statement's own words.
QString blanked(const QString &sql)
{
    // Characters are overwritten, not removed, and newlines stay, so an offset in the result is
    // the same offset in the input. The scan reads the untouched `sql`, so the blanks already
    // written cannot mislead it.
    QString out = sql;
    for (int i = 0; i < sql.size();) {
        const int j = SkipSqlQuoted(sql, i);
        if (j > i) {
            for (int k = i; k < j; ++k)
                if (out[k] != u'\n') out[k] = u' ';
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

// One capturing group around the optional schema and the name; the schema's own group does not
// capture. Each use in a rule therefore adds exactly one group, and ClassifySqlStatement counts on
// that.
const QString kName = QStringLiteral("((?:\\w+\\.)?\\w+)");

// The dot has to match newlines because the trigger rule runs over everything between the
// trigger's name and ON, which is often spread over several lines.
QRegularExpression rx(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

// Tries the rules in order and takes the first that matches. "CREATE UNIQUE INDEX ix_a ON
// norvam.liste (x)" gives kind Index, name IX_A and onTable LISTE. A statement that fits no rule
// gives a default-constructed ref, not an error.
SqlObjectRef ClassifySqlStatement(const QString &statement)
{
    const QString b = SqlStatementBody(statement);
    struct Rule {
        SqlKind kind;
        QRegularExpression re;
    };
    // Group 1 is the object's name and group 2, where there is one, the table it sits on. The DO
    // rule has an empty group 1 because such a block has no name.
    static const QList<Rule> rules = {
        {SqlKind::Table, rx(QStringLiteral("^CREATE\\s+(?:UNLOGGED\\s+)?TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?") + kName)},
        {SqlKind::AlterTable, rx(QStringLiteral("^ALTER\\s+TABLE\\s+(?:IF\\s+EXISTS\\s+)?(?:ONLY\\s+)?") + kName)},
        {SqlKind::Index, rx(QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?") + kName +
                            QStringLiteral("\\s+ON\\s+(?:ONLY\\s+)?") + kName)},
        {SqlKind::View, rx(QStringLiteral("^CREATE\\s+(?:OR\\s+REPLACE\\s+)?(?:MATERIALIZED\\s+)?VIEW\\s+"
                                          "(?:IF\\s+NOT\\s+EXISTS\\s+)?") + kName)},
        {SqlKind::Function, rx(QStringLiteral("^CREATE\\s+(?:OR\\s+REPLACE\\s+)?(?:FUNCTION|PROCEDURE)\\s+") + kName)},
        {SqlKind::Trigger, rx(QStringLiteral("^CREATE\\s+(?:OR\\s+REPLACE\\s+)?(?:CONSTRAINT\\s+)?TRIGGER\\s+") + kName +
                              QStringLiteral("\\b.*?\\bON\\s+") + kName)},
        {SqlKind::DropTrigger, rx(QStringLiteral("^DROP\\s+TRIGGER\\s+(?:IF\\s+EXISTS\\s+)?") + kName +
                                  QStringLiteral("\\s+ON\\s+") + kName)},
        {SqlKind::Sequence, rx(QStringLiteral("^CREATE\\s+SEQUENCE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?") + kName)},
        {SqlKind::Drop, rx(QStringLiteral("^DROP\\s+(?:TABLE|VIEW|FUNCTION|PROCEDURE|SEQUENCE|INDEX)\\s+"
                                          "(?:IF\\s+EXISTS\\s+)?") + kName)},
        {SqlKind::Do, rx(QStringLiteral("^DO\\b()"))},
    };
    for (const Rule &r : rules) {
        const auto m = r.re.match(b);
        if (!m.hasMatch()) continue;
        SqlObjectRef ref{r.kind, unqualified(m.captured(1)), {}};
        if (m.lastCapturedIndex() >= 2) ref.onTable = unqualified(m.captured(2));
        return ref;
    }
    return {};
}

// Reads each subsystem's definitions and then its migrations, sorted by name, with the demo files
// last if asked for. A folder that does not exist adds no files; a file that cannot be opened or a
// migration with a malformed name throws DbError.
QList<SqlFile> ReadSqlFiles(const QString &root, bool demo)
{
    QList<SqlFile> out;
    static const QRegularExpression header(QStringLiteral("^--\\s*schema:\\s*(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression migrationName(QStringLiteral("^(\\d{4})_\\w+\\.sql$"));
    auto readFolder = [&](const QString &folder, const QString &subsystem, bool migrations) {
        const QStringList names = QDir(root + u'/' + folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            SqlFile f;
            f.path = folder + u'/' + name;
            f.subsystem = subsystem;
            f.migration = migrations;
            QFile file(root + u'/' + f.path);
            if (!file.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("Dosya okunamadı: ") + f.path);
            f.text = QString::fromUtf8(file.readAll());
            // Only the first line of the file is looked at, so the schema header has to stand
            // there.
            const auto m = header.match(f.text.section(u'\n', 0, 0));
            // A missing header, or one naming another schema, means the firm schemas.
            f.target = m.hasMatch() && m.captured(1).compare(QStringLiteral("norvam"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("norvam")
                           : QStringLiteral("firm");
            if (migrations) {
                const auto v = migrationName.match(name);
                if (!v.hasMatch())
                    throw DbError(QStringLiteral("Geçiş dosyasının adı NNNN_ad.sql olmalı: ") + f.path);
                // "0012_add_note.sql" gives 12. The four fixed digits also make the order by name
                // the order by number.
                f.version = v.captured(1).toInt();
            }
            out.push_back(f);
        }
    };
    for (const QString &s : sqlFolders()) {
        readFolder(s + QStringLiteral("/sql"), s, false);
        readFolder(s + QStringLiteral("/sql/migrations"), s, true);
    }
    if (demo) readFolder(QStringLiteral("demo"), QStringLiteral("demo"), false);
    return out;
}

// Works in two passes, since a statement may touch a table whose definition comes in a later file:
// first the owner of each object is recorded, then the statements are checked against the finished
// map. Returns one message per breach and an empty list when there are none.
QStringList CheckSqlOwnership(const QList<SqlFile> &files)
{
    QStringList breaches;
    // Definitions first: who creates what (per schema kind, as norvam and the firms are apart).
    struct Owner {
        QString file, subsystem;
    };
    QHash<QString, Owner> owner;   // "firm:TABLE:CLAIMM"
    // The target is part of the key, so the same table name in norvam and in the firm schemas
    // counts as two objects.
    auto key = [](const SqlFile &f, const QString &kind, const QString &name) -> QString {
        return f.target + u':' + kind + u':' + name;
    };
    // Tables and views share one kind because PostgreSQL keeps them in one namespace. An empty
    // kind, as for indexes and triggers, means that no owner is recorded.
    auto kindOf = [](SqlKind k) {
        switch (k) {
        case SqlKind::Table: case SqlKind::View: return QStringLiteral("relation");
        case SqlKind::Function: return QStringLiteral("function");
        case SqlKind::Sequence: return QStringLiteral("sequence");
        default: return QString();
        }
    };
    for (const SqlFile &f : files) {
        // Migrations repeat or change what a definition file declares, so they never become
        // owners.
        if (f.migration || f.subsystem == QStringLiteral("demo")) continue;
        for (const SqlStatement &s : SplitSqlScript(f.text)) {
            const SqlObjectRef r = ClassifySqlStatement(s.text);
            const QString kind = kindOf(r.kind);
            if (kind.isEmpty()) continue;
            const QString k = key(f, kind, r.name);
            const auto it = owner.constFind(k);
            // The first file stays the owner. A repeat in the same file passes, which leaves room
            // for overloads of a function, as the key holds no argument types.
            if (it == owner.cend())
                owner.insert(k, {f.path, f.subsystem});
            else if (it->file != f.path)
                breaches << QStringLiteral("%1:%2: %3 is defined in %4 already").arg(f.path).arg(s.line).arg(r.name, it->file);
        }
    }
    // This also fits "ADD CONSTRAINT pk PRIMARY KEY", with CONSTRAINT read as a column name;
    // addConstraint below sorts such hits out.
    static const QRegularExpression addColumn(QStringLiteral("\\bADD\\s+(?:COLUMN\\s+)?(?:IF\\s+NOT\\s+EXISTS\\s+)?\\w+\\s+\\w"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression addConstraint(QStringLiteral("\\bADD\\s+(?:CONSTRAINT|PRIMARY|UNIQUE|CHECK|FOREIGN|EXCLUDE)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alterInBody(QStringLiteral("\\bALTER\\s+TABLE\\s+(?:IF\\s+EXISTS\\s+)?(?:ONLY\\s+)?((?:\\w+\\.)?\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    for (const SqlFile &f : files) {
        if (f.subsystem == QStringLiteral("demo")) continue;
        for (const SqlStatement &s : SplitSqlScript(f.text)) {
            const SqlObjectRef r = ClassifySqlStatement(s.text);
            // Tables this statement changes: its own target, or those a DO block alters.
            QStringList touched;
            QString what;
            switch (r.kind) {
            case SqlKind::AlterTable: touched << r.name; what = QStringLiteral("alters"); break;
            case SqlKind::Index: touched << r.onTable; what = QStringLiteral("indexes"); break;
            case SqlKind::Trigger: case SqlKind::DropTrigger: touched << r.onTable; what = QStringLiteral("sets a trigger on"); break;
            case SqlKind::Drop: touched << r.name; what = QStringLiteral("drops"); break;
            case SqlKind::Do: {
                // Searches the raw text, because the block's code is dollar-quoted and blanking
                // would erase it.
                auto it = alterInBody.globalMatch(s.text);
                while (it.hasNext()) touched << unqualified(it.next().captured(1));
                what = QStringLiteral("alters");
                break;
            }
            case SqlKind::Table: case SqlKind::View: case SqlKind::Function: case SqlKind::Sequence:
                // Outside a migration these statements are the definitions themselves and were
                // handled in the first pass. In a migration the object must also have a definition
                // file in the same subsystem.
                if (f.migration) { touched << r.name; what = QStringLiteral("defines"); }
                break;
            default: break;
            }
            for (const QString &t : touched) {
                // The file's target decides the schema, not a prefix in the statement, which
                // unqualified() has dropped. The kinds are tried in turn because `touched` holds
                // bare names.
                auto it = owner.constFind(f.target + QStringLiteral(":relation:") + t);
                if (it == owner.cend()) it = owner.constFind(f.target + QStringLiteral(":function:") + t);
                if (it == owner.cend()) it = owner.constFind(f.target + QStringLiteral(":sequence:") + t);
                if (it == owner.cend()) {
                    // Dropping what no definition holds any more is a clean-up, not a change.
                    if (r.kind != SqlKind::Drop)
                        breaches << QStringLiteral("%1:%2: %3 %4, which no definition file creates").arg(f.path).arg(s.line).arg(what, t);
                } else if (it->subsystem != f.subsystem) {
                    breaches << QStringLiteral("%1:%2: %3 %4, owned by %5 (%6)")
                                    .arg(f.path).arg(s.line).arg(what, t, it->subsystem, it->file);
                }
            }
            // Columns are declared once, in the table's CREATE TABLE; installed schemas get
            // a new column through a migration.
            if (!f.migration && (r.kind == SqlKind::AlterTable || r.kind == SqlKind::Do)) {
                const QString words = blanked(SqlStatementBody(s.text));
                // A DO block is scanned unblanked for the same reason as above, so words in its
                // comments and literals count too.
                const QString scan = r.kind == SqlKind::Do ? SqlStatementBody(s.text) : words;
                auto m = addColumn.globalMatch(scan);
                while (m.hasNext()) {
                    const auto hit = m.next();
                    // Both patterns starting at the same offset means a constraint, not a column.
                    // For "ADD note varchar(20)" with no constraint after it the second match
                    // fails and its start is -1, so the hit is reported.
                    if (addConstraint.match(scan, hit.capturedStart()).capturedStart() == hit.capturedStart()) continue;
                    breaches << QStringLiteral("%1:%2: adds a column outside CREATE TABLE (declare it there and add a migration)")
                                    .arg(f.path).arg(s.line);
                    // One message per statement is enough, however many columns it adds.
                    break;
                }
            }
        }
    }
    // Migration numbers: unique per subsystem.
    QHash<QString, QString> seen;
    for (const SqlFile &f : files) {
        if (!f.migration) continue;
        const QString k = f.subsystem + u'/' + QString::number(f.version);
        if (seen.contains(k)) breaches << QStringLiteral("%1: migration number used by %2 already").arg(f.path, seen.value(k));
        // The newer path replaces the older, so a third file with the same number is reported
        // against the second.
        seen.insert(k, f.path);
    }
    return breaches;
}

// Brings the spellings of a type to PostgreSQL's long name, so that equal types compare as equal
// text. "VARCHAR ( 20 )" is first tidied to "varchar(20)" and then becomes "character
// varying(20)". A type that no rule knows comes back tidied only.
QString CanonicalSqlType(const QString &declared)
{
    QString t = declared.simplified().toLower();
    t.replace(QRegularExpression(QStringLiteral("\\s*\\(\\s*")), QStringLiteral("("));
    t.replace(QRegularExpression(QStringLiteral("\\s*,\\s*")), QStringLiteral(","));
    t.replace(QRegularExpression(QStringLiteral("\\s*\\)")), QStringLiteral(")"));
    // The serial types map to their integer types, since serial is only shorthand for an integer
    // column with a sequence default.
    static const QList<QPair<QRegularExpression, QString>> map = {
        {QRegularExpression(QStringLiteral("^(?:varchar|character varying)(\\(\\d+\\))?$")), QStringLiteral("character varying\\1")},
        {QRegularExpression(QStringLiteral("^(?:char|character|bpchar)\\((\\d+)\\)$")), QStringLiteral("character(\\1)")},
        {QRegularExpression(QStringLiteral("^(?:char|character)$")), QStringLiteral("character(1)")},
        {QRegularExpression(QStringLiteral("^(?:int|int4|integer|serial|serial4)$")), QStringLiteral("integer")},
        {QRegularExpression(QStringLiteral("^(?:int2|smallint|smallserial|serial2)$")), QStringLiteral("smallint")},
        {QRegularExpression(QStringLiteral("^(?:int8|bigint|bigserial|serial8)$")), QStringLiteral("bigint")},
        {QRegularExpression(QStringLiteral("^(?:float|float8|double precision)$")), QStringLiteral("double precision")},
        {QRegularExpression(QStringLiteral("^(?:real|float4)$")), QStringLiteral("real")},
        {QRegularExpression(QStringLiteral("^(?:numeric|decimal)(\\(.*\\))?$")), QStringLiteral("numeric\\1")},
        {QRegularExpression(QStringLiteral("^timestamp(\\(\\d\\))?(?: without time zone)?$")), QStringLiteral("timestamp\\1 without time zone")},
        {QRegularExpression(QStringLiteral("^(?:timestamptz|timestamp with time zone)$")), QStringLiteral("timestamp with time zone")},
        {QRegularExpression(QStringLiteral("^time(\\(\\d\\))?(?: without time zone)?$")), QStringLiteral("time\\1 without time zone")},
        {QRegularExpression(QStringLiteral("^(?:bool|boolean)$")), QStringLiteral("boolean")},
    };
    for (const auto &[re, to] : map) {
        const auto m = re.match(t);
        if (!m.hasMatch()) continue;
        QString r = to;
        // If the optional length is absent the capture is empty and the marker vanishes: plain
        // "varchar" gives "character varying".
        r.replace(QStringLiteral("\\1"), m.captured(1));
        return r;
    }
    return t;
}

namespace {

// Top-level items of a parenthesised list: commas inside parentheses do not split.
QStringList topLevelItems(const QString &body)
{
    // For "A INT, B NUMERIC(10,2), PRIMARY KEY (A, B)" this gives three items. Expects blanked
    // text, as a parenthesis inside a literal would upset the depth.
    QStringList items;
    int depth = 0, start = 0;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'(') ++depth;
        else if (c == u')') --depth;
        else if (c == u',' && depth == 0) {
            items << body.mid(start, i - start).simplified();
            start = i + 1;
        }
    }
    items << body.mid(start).simplified();
    items.removeAll(QString());
    return items;
}

// Keeps the order of the list, which is the column order of the key, and upper-cases the names to
// match the column names in DeclaredTable.
QStringList columnList(const QString &inParens)
{
    QStringList cols;
    for (const QString &c : inParens.split(u',')) cols << c.trimmed().toUpper();
    return cols;
}

} // namespace

// Gives nullopt for anything but a CREATE TABLE with a closed parenthesised list. Leaves `target`
// and `file` to the caller, as the statement does not tell them.
std::optional<DeclaredTable> ParseCreateTable(const QString &statement)
{
    const SqlObjectRef ref = ClassifySqlStatement(statement);
    if (ref.kind != SqlKind::Table) return std::nullopt;
    // Literals and comments are blanks here: defaults and notes do not disturb the split.
    const QString words = blanked(SqlStatementBody(statement));
    const int open = words.indexOf(u'(');
    if (open < 0) return std::nullopt;
    int depth = 0, close = -1;
    // Stops at the parenthesis that closes the first one, so options after the column list are not
    // read.
    for (int i = open; i < words.size() && close < 0; ++i) {
        if (words[i] == u'(') ++depth;
        else if (words[i] == u')' && --depth == 0) close = i;
    }
    if (close < 0) return std::nullopt;
    DeclaredTable t;
    t.name = ref.name;
    const QString body = words.mid(open + 1, close - open - 1);
    // The word boundary keeps a column such as UNIQUE_NO from passing for a constraint, since the
    // underscore counts as a letter of the word. The dot need not cross lines here because
    // topLevelItems has folded each item into one.
    static const QRegularExpression constraint(QStringLiteral("^(?:CONSTRAINT\\s+\\w+\\s+)?(PRIMARY\\s+KEY|UNIQUE|CHECK|FOREIGN\\s+KEY|EXCLUDE)\\b(.*)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pkList(QStringLiteral("^\\s*\\(([^)]*)\\)"));
    static const QRegularExpression column(QStringLiteral("^(\\w+)\\s+(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression typeEnd(QStringLiteral("\\s+(?:NOT\\b|NULL\\b|DEFAULT\\b|PRIMARY\\b|REFERENCES\\b|UNIQUE\\b|CHECK\\b|"
                                                           "CONSTRAINT\\b|GENERATED\\b|COLLATE\\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression inlinePk(QStringLiteral("\\bPRIMARY\\s+KEY\\b"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &item : topLevelItems(body)) {
        const auto c = constraint.match(item);
        if (c.hasMatch()) {
            if (c.captured(1).startsWith(QStringLiteral("PRIMARY"), Qt::CaseInsensitive)) {
                const auto l = pkList.match(c.captured(2));
                if (l.hasMatch()) t.primaryKey = columnList(l.captured(1));
            }
            continue;
        }
        const auto m = column.match(item);
        if (!m.hasMatch()) continue;
        QString rest = m.captured(2);
        // The added space lets a keyword match even at the very start of `rest`. It also shifts
        // offsets by one: for "INTEGER NOT NULL" the match starts at 8, and left(8) takes
        // "INTEGER" with one trailing space, which CanonicalSqlType trims.
        const auto e = typeEnd.match(u' ' + rest);
        const QString type = e.hasMatch() ? rest.left(e.capturedStart()) : rest;
        t.columns.push_back({m.captured(1).toUpper(), CanonicalSqlType(type)});
        // A key declared on the column itself has just that column; a key over several columns
        // comes through the constraint branch above.
        if (inlinePk.match(rest).hasMatch()) t.primaryKey = {m.captured(1).toUpper()};
    }
    return t;
}

// Keeps the order of the files and does not merge: a table created twice is listed twice. Demo
// files are included if they were read.
QList<DeclaredTable> DeclaredTables(const QList<SqlFile> &files)
{
    QList<DeclaredTable> out;
    for (const SqlFile &f : files) {
        // A CREATE TABLE in a migration is a step of an upgrade; the declared state is in the
        // definition files.
        if (f.migration) continue;
        for (const SqlStatement &s : SplitSqlScript(f.text)) {
            auto t = ParseCreateTable(s.text);
            if (!t) continue;
            t->target = f.target;
            t->file = f.path;
            out.push_back(*t);
        }
    }
    return out;
}
