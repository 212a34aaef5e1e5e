#pragma once
// Pieces the vehicle-sales and prospect reports share: their criteria items for the main model
// and the colour (organisation, dealer and date are every report's), a criteria dialog run
// with a set-up step of the report's own, and the grouped print's dealer header and footer lines.

#include "core/print/report_print.h"
#include "reports/parts_report_kit.h"   // DealerUploadTime, the dealer's latest upload of a kind
#include "reports/report_framework.h"

#include <functional>

// The main models (MODELKOD), following the vehicle organisation item by ORG_TIP.
CriteriaItem MainModelItem(const QString &name, const QString &caption, QString TSorgu::*field,
                           const QString &organisationItem);
// The colours (RENK), one line per colour code.
CriteriaItem ColourItem(const QString &name, const QString &caption, QString TSorgu::*field);

// Shows a criteria dialog made of the items modally after `setup` has worked on it (presets,
// controls that follow one another) and copies the kept record into `out` whatever the
// outcome; true when it was confirmed.
bool RunSalesCriteriaDialog(const QString &formName, const QString &caption, const QVector<CriteriaItem> &items,
                            TSorgu &kept, TSorgu &out, const std::function<void(ReportCriteriaDialog &)> &setup = {});

// Replaces the text of every dealer group header of a document built with the dealer code as
// the group's value: header(code) gives the line.
void RewriteGroupHeaders(PrintDocument &doc, const std::function<QString(const QString &)> &header);
// Gives every dealer group footer of such a document the one text (the sums stay).
void RewriteGroupFooters(PrintDocument &doc, const QString &text);
