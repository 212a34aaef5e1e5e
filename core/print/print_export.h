#pragma once
// A printed document written to the other outputs of a report's print: Word as RTF (the
// suite's RTF writer), Excel as an .xlsx workbook and plain UTF-8 text. The title and criteria
// lines come first, then the column captions, group headers, detail and total lines in print
// order. Each writer returns the error, empty on success; files are written through a
// temporary one.

#include "core/print/report_print.h"

QString WritePrintRtf(const PrintDocument &doc, const QString &fileName);
QString WritePrintXlsx(const PrintDocument &doc, const QString &fileName);
QString WritePrintText(const PrintDocument &doc, const QString &fileName);

// The "Word", "Excel" and "Text" outputs of a report's print choice.
enum class PrintFileKind { Rtf = 1, Xlsx = 2, Text = 3 };
// Asks for the file under the kind's title ("Worde Aktar", "Excele Aktar", "Metin Belgesi Olarak
// Sakla") with the kind's filter first; a name without suffix gets the kind's, and a workbook
// named .xls becomes .xlsx (the workbook is always written as .xlsx). Empty when cancelled.
QString AskPrintFileName(PrintFileKind kind);
// Asks for the file and writes the document to it; the error, empty when written or cancelled.
QString SavePrintAs(PrintFileKind kind, const PrintDocument &doc);
