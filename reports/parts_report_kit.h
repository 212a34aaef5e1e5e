#pragma once
// Pieces the spare-parts report windows share: the organisation boxes, a date pair, a part-code
// list with its "Seç" button, the lines of such a list, the report settings of the
// installation and the dealer-grouped print header with the dealer's last upload time.

#include "reports/report_framework.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class OptionalDateEdit;

// An organisation box ("", "Otomotiv" 1, "Otobüs" 2; or with "Tümü" 3 when `withBoth`), preset
// and locked for a user bound to one organisation. Its value: -1 when empty.
QComboBox *PartsOrgBox(QWidget *owner, const char *name, bool withBoth = false);
int PartsOrgValue(const QComboBox *box);
void SetPartsOrgValue(QComboBox *box, int organisation);

// The vehicle models of the organisation chosen in `org` (every model while it is empty) in
// `box`, after an empty item, filled anew each time before the list drops down and keeping
// the model chosen: "code - name" in code order, or the codes in make and name order.
enum class PartsModelList { CodesAndNamesByCode, CodesByMakeAndName };
void PartsModelBox(QComboBox *box, const QComboBox *org, PartsModelList kind);

// A date box that may stay empty; a null QDateTime when it is.
OptionalDateEdit *PartsDateBox(QWidget *owner, const char *name);
QDateTime PartsDateValue(const OptionalDateEdit *box);

// The trimmed lines of a list box; with `keepEmpty` a blank line gives an empty value.
QStringList PartsLines(const QPlainTextEdit *box, bool keepEmpty = false);
// Picks a part (the parts list in selection mode); empty when nothing was picked.
QString PickPartCode();
// Appends the picked part code as a new line of the list box.
void AppendPickedPart(QPlainTextEdit *box);

// A setting of the installation's [PartsReports] section.
QString PartsReportSetting(const QString &key, const QString &defaultValue);

// The dealer's latest upload of the kind (BAYILOG), as the group headers print it; empty
// when it never uploaded.
QString DealerUploadTime(const QString &dealerCode, const QString &kind);

// The criteria items most parts dialogs begin with.
CriteriaItem PartsOrgCriteria(const char *name, const QString &caption, qint32 TSorgu::*field);
CriteriaItem PartsDealerCriteria(const char *name, QString TSorgu::*field, const QString &orgItem = QStringLiteral("cbBayiOrg"));

// A drop-down of every dealer (short name shown, code as value) with an empty first item.
QComboBox *PartsDealerBox(QWidget *owner, const char *name);
QString PartsDealerCode(const QComboBox *box);
void SetPartsDealer(QComboBox *box, const QString &code);

// A grid layout inside the criteria panel of a standard report window.
class QGridLayout;
class TFormRaporStandart;
QGridLayout *PartsCriteriaGrid(TFormRaporStandart *form);

// Sets a document's transfer state back to 0 where it is not 0 yet, in one statement and one
// transaction on the main connection; the number of rows changed. `table` and `column` come
// from the report windows' fixed list, the key values are bound.
int RequeueDocument(const QString &table, const QString &column, const QStringList &keyColumns,
                    const QVariantList &keyValues);
