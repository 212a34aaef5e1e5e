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
