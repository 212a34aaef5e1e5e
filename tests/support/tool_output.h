#pragma once
// What the tests read back through outside programs (pdftotext, python3 with openpyxl and
// friends): the program's output as text.
#include "core/print/report_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The standard output of `program` run with `args`, with its error output after it when it
// failed; empty when it did not finish within a minute.
inline QString ToolOutput(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return {};
    QByteArray out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) out += p.readAllStandardError();
    return QString::fromUtf8(out);
}

// The text of a PDF file as pdftotext lays it out.
inline QString PdfText(const QString &pdf)
{
    return ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The document written to `file` as PDF, then read back; empty when it could not be written.
inline QString PdfText(const PrintDocument &doc, const QString &file)
{
    if (!WritePdf(doc, file).isEmpty()) return {};
    return PdfText(file);
}

// The active sheet of a workbook as openpyxl reads it: a line a row, its cells joined by "|"
// (an empty cell as nothing).
inline QString XlsxCells(const QString &file)
{
    return ToolOutput(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"),
                       QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "for r in ws.iter_rows(values_only=True): print('|'.join('' if v is None else str(v) for v in r))"),
                       file});
}

// soffice when LibreOffice can read word-processing documents (RTF) here: the program on the
// path with its Writer part installed (a machine with Calc alone has soffice but reads no
// RTF). Empty otherwise.
inline QString OfficeWithWriter()
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) return {};
    const QDir program = QFileInfo(QFileInfo(office).canonicalFilePath()).absoluteDir();
    return QFile::exists(program.filePath(QStringLiteral("libswlo.so"))) ? office : QString();
}

// The text of a document as LibreOffice Writer converts it, run with a profile and an output
// folder of its own, so that runs beside each other and beside a user's open copy never share
// one. A null string when no Writer is installed (see OfficeWithWriter), an empty one when the
// conversion gave nothing.
inline QString OfficeDocumentText(const QString &file)
{
    const QString office = OfficeWithWriter();
    if (office.isEmpty()) return {};
    QTemporaryDir work;
    const QString profile = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ToolOutput(office, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"), QStringLiteral("--norestore"),
                        QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), out, file});
    QFile back(QDir(out).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".txt")));
    if (!back.open(QIODevice::ReadOnly)) return QStringLiteral("");
    return QString::fromUtf8(back.readAll());
}
