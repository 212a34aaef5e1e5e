/*
 * Builds a workbook by passing the rows as compact JSON text on the command line of a small Python
 * script, which saves the file.
 */
#pragma once
// Workbooks for import tests, written by openpyxl (an independent writer): rows of JSON
// values, {"d": "yyyy-mm-dd"} a date cell.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTest>

inline void writeXlsx(const QString &path, const QJsonArray &rows, const QString &sheetName = QStringLiteral("Sayfa1"))
{
    // An object cell counts as a date and needs its d member.
    const QString py = QStringLiteral(
        "import sys, json, datetime\nfrom openpyxl import Workbook\nwb = Workbook(); ws = wb.active; ws.title = sys.argv[3]\n"
        "for r in json.loads(sys.argv[2]):\n"
        "    ws.append([datetime.datetime.strptime(c['d'], '%Y-%m-%d') if isinstance(c, dict) else c for c in r])\n"
        "wb.save(sys.argv[1])\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), py, path, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)), sheetName});
    // A failed check returns from this function only; the calling test goes on, already marked as
    // failed.
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

inline QJsonObject xlsxDate(const char *iso) { return QJsonObject{{QStringLiteral("d"), QString::fromLatin1(iso)}}; }
