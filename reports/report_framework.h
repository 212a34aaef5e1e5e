#pragma once
// The machinery every report of the launcher is configured with, never copied:
//
//   ReportCriteriaDialog  one criteria dialog class, set up per report by a table of items
//                         (control, caption, TSorgu field, values or lookup, picker, enabling
//                         rule); it keeps the report's criteria record for the program's life
//   ReportQuery           a statement with named slots ({where}, {order}, ...) that conditions
//                         are added to; every value is bound, a list one parameter per element
//   RunReportQuery        opens a report's dataset off the user-interface thread on a
//                         connection of its own, with a progress display and a cancel that
//                         stops the server statement
//   RunCriteriaReport     the launcher's flow: dialog, confirmation, log row, list opener

#include "core/runtime/records.h"

#include <QDateTime>
#include "core/forms/editor_form.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class Dataset;
class PgConnection;
class QGridLayout;
class QWidget;
struct ConnectionSettings;

// --- criteria dialog ---------------------------------------------------------------------

enum class CriteriaControl {
    Text,      // one-line text box
    List,      // several lines; commas typed into it become line breaks
    Choice,    // drop-down of fixed values (value, caption); its number or text goes to the field
    Lookup,    // drop-down over a statement (first column the value, second the caption)
    Date,      // optional date box: null when left blank
    Integer,   // whole number, checked before the dialog closes
    Year,      // drop-down of years ending at the current year (model years: one later)
    Check,     // check box: 1 or 0
    Picker,    // text box with a "..." button that asks a picker for the value
    Radio,     // a group of radio buttons (value, caption); the chosen value goes to the field
    CheckList, // check combo: the ticked values, one per line
};

class ReportCriteriaDialog;
class CheckCombo;

struct CriteriaItem {
    CriteriaControl control = CriteriaControl::Text;
    QString name;                        // objectName of the control
    QString caption;                     // its label
    QString hint;                        // a note shown under the control
    // The TSorgu field it fills: one of these three is set.
    QString TSorgu::*text = nullptr;
    qint32 TSorgu::*number = nullptr;
    QDateTime TSorgu::*date = nullptr;
    // Choice: the items; `emptyNumber` is what an empty choice stores in a number field.
    QVector<QPair<QVariant, QString>> values;
    int emptyNumber = -1;
    // Choice: no empty item; the first item stands for a value not given.
    bool noEmptyEntry = false;
    // Lookup: the statement (value, caption[, further columns]); with `dealerLookup` the
    // list is the dealers' and follows the organisation item named in `organisationItem`; a
    // lookup with an ORG_TIP column follows that item by equality (models).
    QString lookupSql;
    bool dealerLookup = false;
    QString organisationItem;
    // Organisation choice: preset and locked for a user bound to one organisation.
    bool userOrganisation = false;
    // Year: the first year of the list, and whether it is a list of model years.
    int firstYear = 2000;
    bool modelYears = false;
    // Picker: returns the picked text (empty: nothing picked). On a List the button "Seç"
    // adds the picked text as a new line. The button's caption when not "..." or "Seç".
    std::function<QString()> picker;
    QString pickerCaption;
    // CheckList: fills the combo's items, at creation and whenever the item named in
    // `follows` changes (given that item's current value; an invalid value when none).
    std::function<void(CheckCombo *, const QVariant &)> fillItems;
    QString follows;
    // A check of the value before the dialog closes: the message to show, empty when fine.
    std::function<QString(const QVariant &)> check;
    // A check that needs other items too (given the dialog); the same rule.
    std::function<QString(const ReportCriteriaDialog &)> checkWith;
    // Enabled while the rule holds (evaluated after every change); no rule: always.
    std::function<bool(const ReportCriteriaDialog &)> enabledWhen;
    int maxLength = 0;
};

// An item of the control, objectName and label; the caller names the field it fills.
CriteriaItem NewCriteriaItem(CriteriaControl control, const QString &name, const QString &caption);
// "-" 0, "Otomotiv" 1, "Otobüs" 2; empty -1; preset and locked for a user of one organisation.
CriteriaItem OrganisationItem(const QString &name, const QString &caption, qint32 TSorgu::*field);
// The dealers, following the organisation item `organisationItem`.
CriteriaItem DealerItem(const QString &name, const QString &caption, QString TSorgu::*field,
                        const QString &organisationItem);
CriteriaItem DateItem(const QString &name, const QString &caption, QDateTime TSorgu::*field);

// A report's criteria dialog. "Tamam" checks the numbers, stores the controls into the kept
// record and sets GeriDon 'T'; "Vazgeç", Escape and the close box set GeriDon '0' and keep
// the record's criteria as they were.
class ReportCriteriaDialog : public EditorDialog {
    Q_OBJECT
public:
    ReportCriteriaDialog(const QString &formName, const QString &caption, QVector<CriteriaItem> items,
                         TSorgu &kept, QWidget *parent = nullptr);

    QWidget *control(const QString &name) const;
    // The current value of an item as it would be stored (text, number or date).
    QVariant currentValue(const QString &name) const;
    // Checks and stores; false (with the message shown) when a value is not acceptable.
    bool store();
    void accept() override;
    void reject() override;
    // Escape and the close box end up here too; every way out goes through done().
    void done(int r) override;

    // Shows the dialog modally (Ui().execDialog) and copies the kept record into `out`,
    // whatever the outcome; true when it was confirmed.
    static bool Run(const QString &formName, const QString &caption, const QVector<CriteriaItem> &items,
                    TSorgu &kept, TSorgu &out, QWidget *parent = nullptr);

private:
    void load();
    void updateEnabled();
    void refilterDealers();
    void refillFollowers(const QString &changed);
    QWidget *makeControl(const CriteriaItem &item);

    QVector<CriteriaItem> m_items;
    QHash<QString, QWidget *> m_controls;
    QHash<QString, std::shared_ptr<Dataset>> m_lookups;
    TSorgu &m_kept;
    QGridLayout *m_grid = nullptr;
};

// Years from `first` to the current year (model years: one later), newest last.
QStringList ReportYears(int first, bool modelYears = false);

// Report windows with several kinds: the kind's caption and what opens it.
struct ReportKind {
    int kind = 0;
    QString caption;
    std::function<void(const TSorgu &)> open;
};
const ReportKind *FindReportKind(const QVector<ReportKind> &kinds, int kind);

// --- query builder -------------------------------------------------------------------------

// A statement whose variable parts stand in named slots written "{name}" (a slot stands where
// its conditions go, after a WHERE 1 = 1 or an AND). Conditions are written with %1, %2 for
// their values; the builder replaces them by parameters of its own and binds the values, so
// no typed text ever becomes statement text.
class ReportQuery {
public:
    explicit ReportQuery(QString statement = {});

    // " AND (condition)" in the slot, its %n bound to values[n-1].
    ReportQuery &add(const QString &slot, const QString &condition, const QVariantList &values = {});
    // Fixed text chosen by the program (never a typed value), appended to the slot.
    ReportQuery &addText(const QString &slot, const QString &text);
    // The slot stands for one value: it becomes a parameter bound to it.
    ReportQuery &setValue(const QString &slot, const QVariant &value);
    // The same, replacing what the slot held (an ordering chosen again).
    ReportQuery &setText(const QString &slot, const QString &text);
    // column = value; nothing for an empty or blank text (blank is the wildcard).
    ReportQuery &addEquals(const QString &slot, const QString &column, const QString &value);
    ReportQuery &addEquals(const QString &slot, const QString &column, const QVariant &value);
    // column IN (one parameter per element); nothing for an empty list. Texts are trimmed and
    // blanks dropped.
    ReportQuery &addIn(const QString &slot, const QString &column, const QVariantList &values);
    ReportQuery &addIn(const QString &slot, const QString &column, const QStringList &values);
    // Organisation bit masks: -1 nothing, 0 "column = 0", above 0 "(column & org) > 0".
    ReportQuery &addOrgMask(const QString &slot, const QString &column, int organisation);
    // One organisation per row: nothing for -1 (or 0 when zeroIsAll), else column = org.
    ReportQuery &addOrgEquals(const QString &slot, const QString &column, int organisation, bool zeroIsAll = false);
    // A date counts when it is a real date (after 9 April 1900). The upper bound of a date box
    // includes its whole day (column < the next day).
    ReportQuery &addDateFrom(const QString &slot, const QString &column, const QDateTime &from);
    ReportQuery &addDateTo(const QString &slot, const QString &column, const QDateTime &to, bool wholeDay = true);
    // Text ranges: column >= from, column <= to, each only when given.
    ReportQuery &addRange(const QString &slot, const QString &column, const QString &from, const QString &to);
    // Contains, without regard to case (and accents when asked), through the core's search
    // helper; nothing for a blank text.
    ReportQuery &addContains(const QString &slot, const QString &column, const QString &text, bool ignoreAccents = false);
    // The same over several columns (expressions fixed by the program) with one bound pattern:
    // any of them containing the text; with blanksAsWildcards the blanks of the text match
    // anything.
    ReportQuery &addContainsAny(const QString &slot, const QStringList &columns, const QString &text,
                                bool ignoreAccents = false, bool blanksAsWildcards = false);

    // The criteria description of the printed header: "label: value", or a range.
    ReportQuery &describe(const QString &label, const QString &value);
    ReportQuery &describeRange(const QString &label, const QString &from, const QString &to);
    QString description() const { return m_description; }

    QString sql() const;                 // slots replaced by their conditions
    QVariantMap params() const { return m_params; }
    QVariantList boundValues() const;    // in order of the parameters (the "D" display)
    // Sets the dataset's statement and binds the parameters.
    void applyTo(Dataset &query) const;

private:
    QString bind(const QVariant &value);
    QString m_statement;
    QHash<QString, QString> m_slots;
    QVariantMap m_params;
    QStringList m_order;
    QString m_description;
    int m_next = 0;
};

// --- runner ----------------------------------------------------------------------------------

enum class RunOutcome { Rows, Empty, Cancelled };

struct ReportRunOptions {
    QString noDataMessage;           // shown (information) when the result is empty
    QWidget *parent = nullptr;       // owner of the progress display
    QVariantList shownValues;        // the values the "D" display shows under the statement
    // The connection to run on; empty: the reports server (the dataset's connection's login
    // and schema, OpenReportConnection). It puts a fallback's note for the run log into `note`.
    std::function<void(PgConnection &, QString *note)> openConnection;
    // Runs on the run's connection before and after the statement (a transaction of its own,
    // session settings); both on the worker.
    std::function<void(PgConnection &)> before;
    std::function<void(PgConnection &)> after;
    int progressDelayMs = 300;       // the progress display appears after this long
    // Bounds of the result (0: none): the rows fetched, and its bytes (those received, checked
    // after every row, and those the rows are held in, once all came). Passing either stops
    // the statement and fails the run with a message saying which.
    qint64 maxRows = 0;
    qint64 maxBytes = 0;
};

// Shows the statement first with "D" as the program's first argument; runs the dataset's
// statement with its parameters off the user-interface thread and shows the rows in the
// dataset only when all arrived. A cancel (the progress display's "İptal") stops the server
// statement and leaves the dataset closed; an error is thrown (DbError) with the dataset
// closed. The dataset's own connection is not used for the rows.
RunOutcome RunReportQuery(Dataset &query, const ReportRunOptions &options = {});
// The row count the progress display shows, and whether a run is under way (for tests).
bool ReportRunActive();
// Asks the run under way to stop (what "İptal" does).
void CancelReportRun();

// --- the launcher's report flow -----------------------------------------------------------

// A criteria-driven launcher button: an empty record, the report's dialog entry, nothing more
// when it was cancelled, otherwise one log row for the button (with logValues) and the
// report's list opener.
void RunCriteriaReport(QObject *button, const std::function<void(TSorgu &)> &criteria,
                       const std::function<void(const TSorgu &)> &opener, const QVariantList &logValues = {});
// The same, the log row's values taken from the confirmed record.
void RunCriteriaReport(QObject *button, const std::function<void(TSorgu &)> &criteria,
                       const std::function<void(const TSorgu &)> &opener,
                       const std::function<QVariantList(const TSorgu &)> &logValuesOf);
// --- report windows with their own criteria ----------------------------------------------

class TFormRaporStandart;
// The buttons of a list report that carries its own criteria: "Yazdır" previews the grid
// under the title, "Excele Aktar" exports it, "Kapat"; the layout buttons are hidden. The
// list reads on the reports connection.
void StandardReportButtons(TFormRaporStandart *form, const QString &printTitle);
// Closes the form's query, gives it the statement and runs it (with the progress display).
RunOutcome RunReportList(TFormRaporStandart *form, const ReportQuery &query);

// A fresh criteria record as the flow starts it: texts empty, numbers 0, GeriDon a zero
// character.
TSorgu EmptySorgu();
