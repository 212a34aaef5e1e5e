/*
 * Serves the reports with three things: a criteria dialog built from a list of item descriptions,
 * a builder for SQL with named slots and bound values, and a runner that fetches on a worker
 * thread. RunCriteriaReport hands a fresh TSorgu to a criteria function and, unless it comes back
 * cancelled, logs it and passes it to the opener. The dialog reads and writes the record through
 * the member pointers in its items and reports the outcome in GeriDon, "T" or "0". A ReportQuery
 * is put into a dataset with applyTo and then run by RunReportQuery. One run at a time is allowed,
 * tracked by g_run.
 */
#include "reports/report_framework.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/dataset_store.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/db/report_connection.h"
#include "core/db/sql_search.h"
#include "core/dm/data_module.h"
#include "core/forms/report_standart.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/ui/busy_cursor.h"
#include "core/runtime/runtime_state.h"
#include "core/services/action_log.h"
#include "core/text/text_helpers.h"
#include "core/ui/check_combo.h"
#include "core/ui/clock.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

CriteriaItem NewCriteriaItem(CriteriaControl control, const QString &name, const QString &caption)
{
    CriteriaItem i;
    i.control = control;
    i.name = name;
    i.caption = caption;
    return i;
}

// A blank choice is stored as -1 because 0 is a real value here, the entry "-". The
// userOrganisation flag makes the dialog call ApplyUserOrgType on the box after loading.
CriteriaItem OrganisationItem(const QString &name, const QString &caption, qint32 TSorgu::*field)
{
    CriteriaItem i = NewCriteriaItem(CriteriaControl::Choice, name, caption);
    i.number = field;
    i.values = {{0, u"-"_s}, {1, u"Otomotiv"_s}, {2, u"Otobüs"_s}};
    i.emptyNumber = -1;
    i.userOrganisation = true;
    return i;
}

// With no lookupSql set, the dialog uses its standard dealer statement. organisationItem names the
// control whose value narrows the dealers.
CriteriaItem DealerItem(const QString &name, const QString &caption, QString TSorgu::*field, const QString &organisationItem)
{
    CriteriaItem i = NewCriteriaItem(CriteriaControl::Lookup, name, caption);
    i.text = field;
    i.dealerLookup = true;
    i.organisationItem = organisationItem;
    return i;
}

CriteriaItem DateItem(const QString &name, const QString &caption, QDateTime TSorgu::*field)
{
    CriteriaItem i = NewCriteriaItem(CriteriaControl::Date, name, caption);
    i.date = field;
    return i;
}

// --- criteria dialog ---------------------------------------------------------------------

namespace {

// The dealers with their organisation bits as the organisation filter reads them.
const QString kDealerLookupSql =
    u"SELECT SER_KOD, SER_ADI2, SER_ADI, SEHIR, ORG_TIP, (COALESCE(ORG_TIP, 0) & 1) AS ORG_OM, "
    "(COALESCE(ORG_TIP, 0) & 2) AS ORG_OB, BOLGE FROM SERVISLR ORDER BY SER_ADI2"_s;

// Backspace and Delete empty a lookup (its blank first item).
class LookupClearer : public QObject {
public:
    using QObject::QObject;
    // Installed on lookup boxes alone, which is what makes the cast valid. Returning true keeps
    // the key from the box itself.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(e)->key();
            if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
                static_cast<QComboBox *>(o)->setCurrentIndex(0);
                return true;
            }
        }
        return false;
    }
};

// Refills the box from the dataset's visible rows, with column 0 as key and column 1 as caption,
// so a lookup statement must select in that order. The chosen key is kept if it is still among the
// rows; otherwise the blank entry is selected.
void fillFromDataset(QComboBox *combo, Dataset &d)
{
    const QVariant keep = combo->currentData();
    combo->clear();
    combo->addItem(QString());
    for (int r = 0; r < d.recordCount(); ++r) {
        const QVariant key = d.rowValue(r, 0);
        const QString caption = d.fieldCount() > 1 ? d.rowValue(r, 1).toString() : key.toString();
        combo->addItem(caption, key);
    }
    const int idx = keep.isValid() ? combo->findData(keep) : -1;
    combo->setCurrentIndex(idx < 0 ? 0 : idx);
}

}   // namespace

namespace {
constexpr int kCriteriaPerColumn = 16;   // more criteria than this take two columns
}

// Creates and measures the controls first, then places them, then loads the kept record. `kept` is
// held by reference and marked as cancelled right away, so it must outlive the dialog.
ReportCriteriaDialog::ReportCriteriaDialog(const QString &formName, const QString &caption, QVector<CriteriaItem> items,
                                           TSorgu &kept, QWidget *parent)
    : EditorDialog(parent), m_items(std::move(items)), m_kept(kept)
{
    setObjectName(formName);
    setWindowTitle(caption);
    // Until "Tamam" confirms, the record counts as cancelled: the close box is "Vazgeç".
    m_kept.GeriDon = u"0"_s;
    auto *outer = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    auto *columns = new QHBoxLayout;
    columns->addLayout(m_grid);
    outer->addLayout(columns);
    // A long list of criteria goes into two columns side by side, so that the dialog fits a
    // screen of 768 pixels: the first column reads down first and takes about half the height.
    struct Placed {
        QLabel *label, *hint;
        QWidget *control;
        int height;
    };
    QVector<Placed> placed;
    int total = 0;
    for (const CriteriaItem &item : m_items) {
        auto *label = new QLabel(item.caption, this);
        label->setObjectName(u"lbl"_s + item.name);
        QWidget *c = makeControl(item);
        m_controls.insert(item.name, c);
        QLabel *hint = nullptr;
        if (!item.hint.isEmpty()) {
            hint = new QLabel(item.hint, this);
            hint->setObjectName(u"lblHint"_s + item.name);
        }
        // The expected row height is the taller of label and control plus the hint. A control
        // counts with no more than its maximum height, as a list box would otherwise ask for more
        // than it gets.
        const int h = qMax(label->sizeHint().height(), c->sizeHint().boundedTo(c->maximumSize()).height()) +
                      (hint ? hint->sizeHint().height() : 0);
        placed.push_back({label, hint, c, h});
        total += h;
    }
    const bool twoColumns = m_items.size() > kCriteriaPerColumn;
    // Each column is a grid of its own, so that a tall control in one leaves the rows of the
    // other as they are.
    QGridLayout *grid = m_grid;
    int row = 0, height = 0;
    for (const Placed &p : placed) {
        // The second column starts when the middle of the next control would pass half of the
        // total. With a total of 400 and 180 used, a control of 50 moves over (205 > 200) and one
        // of 30 stays (195). Comparing with m_grid makes this happen once.
        if (twoColumns && grid == m_grid && height > 0 && height + p.height / 2 > total / 2) {
            // The empty row below the last one takes the spare height, so the rows above stay
            // together.
            m_grid->setRowStretch(row, 1);
            grid = new QGridLayout;
            columns->addSpacing(12);
            columns->addLayout(grid);
            row = 0;
        }
        height += p.height;
        grid->addWidget(p.label, row, 0, Qt::AlignTop);
        grid->addWidget(p.control, row, 1);
        ++row;
        if (p.hint) grid->addWidget(p.hint, row++, 1);
    }
    if (grid != m_grid) grid->setRowStretch(row, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(u"Tamam"_s, this);
    ok->setObjectName(u"btnTamam"_s);
    ok->setDefault(true);
    auto *cancel = new QPushButton(u"Vazgeç"_s, this);
    cancel->setObjectName(u"btnVazgec"_s);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, Guarded([this] { accept(); }));
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // The user's organisation is applied after the kept values so that it has the last word. The
    // two calls that follow bring dealers and enabled states in line even if loading changed no
    // control and so sent no signal.
    load();
    for (const CriteriaItem &item : m_items)
        if (item.userOrganisation)
            if (auto *cb = qobject_cast<QComboBox *>(m_controls.value(item.name))) ApplyUserOrgType(cb);
    refilterDealers();
    updateEnabled();
}

// Creates the control and connects its change signal. The widget returned either carries the
// item's name or, where a picker button sits beside the field, is a box "pnl" + name holding it;
// control() depends on this naming.
QWidget *ReportCriteriaDialog::makeControl(const CriteriaItem &item)
{
    // Followers and dealers are refreshed before the enabled states, because an enabledWhen test
    // may read their values.
    auto changed = [this, name = item.name] {
        refillFollowers(name);
        refilterDealers();
        updateEnabled();
    };
    switch (item.control) {
    case CriteriaControl::Text:
    case CriteriaControl::Integer: {
        auto *e = new QLineEdit(this);
        e->setObjectName(item.name);
        if (item.maxLength > 0) e->setMaxLength(item.maxLength);
        connect(e, &QLineEdit::textChanged, this, changed);
        return e;
    }
    case CriteriaControl::List: {
        auto *e = new QPlainTextEdit(this);
        e->setObjectName(item.name);
        e->setMaximumHeight(80);
        connect(e, &QPlainTextEdit::textChanged, this, changed);
        if (!item.picker) return e;
        // A picked value becomes a new line of the list.
        auto *box = new QWidget(this);
        auto *lay = new QHBoxLayout(box);
        lay->setContentsMargins(0, 0, 0, 0);
        e->setParent(box);
        auto *b = new QPushButton(item.pickerCaption.isEmpty() ? u"Seç"_s : item.pickerCaption, box);
        b->setObjectName(u"btn"_s + item.name);
        // Otherwise Enter could press this button instead of "Tamam".
        b->setAutoDefault(false);
        lay->addWidget(e, 1);
        lay->addWidget(b, 0, Qt::AlignTop);
        const auto picker = item.picker;
        // An empty result from the picker changes nothing. A line break is added only if the text
        // lacks one at its end, so picking creates no blank lines.
        connect(b, &QPushButton::clicked, this, Guarded([e, picker] {
                    const QString v = picker();
                    if (v.isEmpty()) return;
                    QString t = e->toPlainText();
                    if (!t.isEmpty() && !t.endsWith(u'\n')) t += u'\n';
                    e->setPlainText(t + v);
                }));
        box->setObjectName(u"pnl"_s + item.name);
        return box;
    }
    case CriteriaControl::Radio: {
        auto *g = new QGroupBox(this);
        g->setObjectName(item.name);
        auto *lay = new QGridLayout(g);
        lay->setContentsMargins(4, 2, 4, 2);
        // Two columns, the first one longer when the count is odd. With 10 values there are 5 per
        // column, and index 7 lands in row 2 of the second column.
        const int perColumn = (int(item.values.size()) + 1) / 2;
        for (int i = 0; i < item.values.size(); ++i) {
            auto *r = new QRadioButton(item.values[i].second, g);
            r->setObjectName(item.name + QString::number(i));
            // load() and currentValue() find the button by this property, so the order of the
            // values carries no meaning.
            r->setProperty("criteriaValue", item.values[i].first);
            lay->addWidget(r, i % perColumn, i / perColumn);
            connect(r, &QRadioButton::toggled, this, changed);
        }
        return g;
    }
    case CriteriaControl::CheckList: {
        auto *cc = new CheckCombo(this);
        cc->setObjectName(item.name);
        // Filled without a leading value at first; an item that follows another is filled again
        // once that one has its value.
        if (item.fillItems) item.fillItems(cc, QVariant());
        connect(cc, &CheckCombo::checkedChanged, this, changed);
        return cc;
    }
    case CriteriaControl::Choice:
    case CriteriaControl::Year:
    case CriteriaControl::Lookup: {
        auto *cb = new QComboBox(this);
        cb->setObjectName(item.name);
        // load() and currentValue() take index 0 as "nothing chosen" unless noEmptyEntry is set.
        if (!(item.noEmptyEntry && item.control == CriteriaControl::Choice)) cb->addItem(QString());
        if (item.control == CriteriaControl::Choice) {
            for (const auto &v : item.values) cb->addItem(v.second, v.first);
        } else if (item.control == CriteriaControl::Year) {
            for (const QString &y : ReportYears(item.firstYear, item.modelYears)) cb->addItem(y, y);
        } else {
            // The dataset stays open in m_lookups, so that refilterDealers can narrow it again and
            // again without another query.
            auto d = std::make_shared<Dataset>();
            d->setSql(item.dealerLookup && item.lookupSql.isEmpty() ? kDealerLookupSql : item.lookupSql);
            d->open();
            m_lookups.insert(item.name, d);
            fillFromDataset(cb, *d);
            cb->installEventFilter(new LookupClearer(cb));
        }
        // Connected after filling: the first addItem already changes the current index, at a time
        // when later controls do not exist yet.
        connect(cb, &QComboBox::currentIndexChanged, this, changed);
        return cb;
    }
    case CriteriaControl::Date: {
        QDateEdit *d = OptionalDateBox(this, item.name.toUtf8().constData());
        connect(d, &QDateEdit::dateChanged, this, changed);
        return d;
    }
    case CriteriaControl::Check: {
        auto *c = new QCheckBox(this);
        c->setObjectName(item.name);
        connect(c, &QCheckBox::toggled, this, changed);
        return c;
    }
    case CriteriaControl::Picker: {
        auto *box = new QWidget(this);
        auto *lay = new QHBoxLayout(box);
        lay->setContentsMargins(0, 0, 0, 0);
        auto *e = new QLineEdit(box);
        e->setObjectName(item.name);
        auto *b = new QToolButton(box);
        b->setObjectName(u"btn"_s + item.name);
        b->setText(item.pickerCaption.isEmpty() ? u"..."_s : item.pickerCaption);
        lay->addWidget(e);
        lay->addWidget(b);
        const auto picker = item.picker;
        // Here a picked value replaces the text, whereas a list gets it appended.
        connect(b, &QToolButton::clicked, this, Guarded([e, picker] {
                    if (!picker) return;
                    const QString v = picker();
                    if (!v.isEmpty()) e->setText(v);
                }));
        connect(e, &QLineEdit::textChanged, this, changed);
        box->setObjectName(u"pnl"_s + item.name);
        return box;
    }
    }
    // The constructor measures and places whatever comes back, so a control kind without a branch
    // still yields a widget.
    return new QWidget(this);
}

// Returns the field itself even where m_controls holds the box around it.
QWidget *ReportCriteriaDialog::control(const QString &name) const
{
    QWidget *w = m_controls.value(name);
    if (w && w->objectName() != name) return w->findChild<QWidget *>(name);
    return w;
}

// Gives the control's content in one common form: trimmed text, item data, a date at midnight, 0
// or 1 for a check box, and a null value where no date, list entry or radio button is chosen. An
// unknown name gives null as well.
QVariant ReportCriteriaDialog::currentValue(const QString &name) const
{
    const CriteriaItem *item = nullptr;
    for (const CriteriaItem &i : m_items)
        if (i.name == name) item = &i;
    if (!item) return {};
    QWidget *w = control(name);
    switch (item->control) {
    case CriteriaControl::Text:
    case CriteriaControl::Picker: return static_cast<QLineEdit *>(w)->text().trimmed();
    // Passed on as text, so that store() can tell an empty field from one that holds no number.
    case CriteriaControl::Integer: return static_cast<QLineEdit *>(w)->text().trimmed();
    case CriteriaControl::List: {
        // Commas typed into a list stand for line breaks.
        QString t = static_cast<QPlainTextEdit *>(w)->toPlainText();
        // "A1, B2", an empty line and " C3" become the three lines A1, B2 and C3.
        t.replace(u',', u'\n');
        QStringList lines;
        for (const QString &l : t.split(u'\n'))
            if (!l.trimmed().isEmpty()) lines << l.trimmed();
        return lines.join(u'\n');
    }
    case CriteriaControl::Choice:
    case CriteriaControl::Year:
    case CriteriaControl::Lookup: {
        auto *cb = static_cast<QComboBox *>(w);
        // Without a blank entry index 0 is a real choice, so only -1 counts as none.
        if (item->noEmptyEntry) return cb->currentIndex() < 0 ? QVariant() : cb->currentData();
        return cb->currentIndex() <= 0 ? QVariant() : cb->currentData();
    }
    case CriteriaControl::Date: {
        const QDate d = static_cast<QDateEdit *>(w)->date();
        return d > kNoDate ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
    }
    case CriteriaControl::Check: return static_cast<QCheckBox *>(w)->isChecked() ? 1 : 0;
    case CriteriaControl::Radio:
        for (QRadioButton *r : w->findChildren<QRadioButton *>())
            if (r->isChecked()) return r->property("criteriaValue");
        return {};
    case CriteriaControl::CheckList: {
        QStringList lines;
        for (const QVariant &v : static_cast<CheckCombo *>(w)->checkedValues()) lines << v.toString();
        return lines.join(u'\n');
    }
    }
    return {};
}

// Puts the kept record into the controls, the reverse of the writing part of store(). The controls
// are already connected, so each change made here also updates the dependent ones.
void ReportCriteriaDialog::load()
{
    for (const CriteriaItem &item : m_items) {
        QWidget *w = control(item.name);
        QVariant v;
        if (item.text) v = m_kept.*item.text;
        else if (item.number) v = m_kept.*item.number;
        else if (item.date) v = m_kept.*item.date;
        switch (item.control) {
        case CriteriaControl::Text:
        case CriteriaControl::Picker:
        case CriteriaControl::Integer:
            // A stored 0 shows as an empty field, matching store(), which writes 0 for an empty
            // one.
            static_cast<QLineEdit *>(w)->setText(item.number && v.toInt() == 0 ? QString() : v.toString());
            break;
        case CriteriaControl::List: static_cast<QPlainTextEdit *>(w)->setPlainText(v.toString()); break;
        case CriteriaControl::Choice:
        case CriteriaControl::Year:
        case CriteriaControl::Lookup: {
            auto *cb = static_cast<QComboBox *>(w);
            int idx = 0;
            // The item's emptyNumber selects the blank entry: with -1 for an organisation, a
            // stored 0 still finds "-". Values compare as texts because item data may be a number
            // or a string. A value no longer offered also ends on index 0.
            if (!(item.number && v.toInt() == item.emptyNumber) && !v.toString().isEmpty()) {
                for (int i = item.noEmptyEntry ? 0 : 1; i < cb->count(); ++i)
                    if (cb->itemData(i).toString() == v.toString()) idx = i;
            }
            cb->setCurrentIndex(idx);
            break;
        }
        case CriteriaControl::Date: {
            const QDateTime dt = v.toDateTime();
            static_cast<QDateEdit *>(w)->setDate(IsRealDate(dt) ? dt.date() : kNoDate);
            break;
        }
        case CriteriaControl::Check: static_cast<QCheckBox *>(w)->setChecked(v.toInt() == 1); break;
        case CriteriaControl::Radio: {
            const QList<QRadioButton *> radios = w->findChildren<QRadioButton *>();
            for (QRadioButton *r : radios) r->setChecked(r->property("criteriaValue").toString() == v.toString());
            break;
        }
        case CriteriaControl::CheckList: {
            // The entries must exist before they can be ticked. They are filled from the leading
            // control's current value, so that item has to come earlier in the list for its kept
            // value to count.
            if (!item.follows.isEmpty() && item.fillItems) {
                auto *cc = static_cast<CheckCombo *>(w);
                const QSignalBlocker block(cc);
                item.fillItems(cc, currentValue(item.follows));
            }
            QVariantList ticked;
            for (const QString &l : v.toString().split(u'\n', Qt::SkipEmptyParts)) ticked << l;
            static_cast<CheckCombo *>(w)->setCheckedValues(ticked);
            break;
        }
        }
    }
}

// Refills the check lists that follow the changed control. Signals are blocked, so the refill does
// not come back here; it also means that a follower of a follower is not refilled.
void ReportCriteriaDialog::refillFollowers(const QString &changed)
{
    for (const CriteriaItem &item : m_items) {
        if (item.follows != changed || !item.fillItems) continue;
        auto *cc = qobject_cast<CheckCombo *>(m_controls.value(item.name));
        if (!cc) continue;
        const QSignalBlocker block(cc);
        item.fillItems(cc, currentValue(changed));
    }
}

// Acts on the whole control including a picker button. A disabled control keeps its content, and
// store() still writes it to the record.
void ReportCriteriaDialog::updateEnabled()
{
    for (const CriteriaItem &item : m_items) {
        if (!item.enabledWhen) continue;
        if (QWidget *w = m_controls.value(item.name)) w->setEnabled(item.enabledWhen(*this));
    }
}

// Narrows each lookup tied to an organisation item and fills its box again. A dealer outside the
// new organisation drops back to the blank entry.
void ReportCriteriaDialog::refilterDealers()
{
    for (const CriteriaItem &item : m_items) {
        if (item.organisationItem.isEmpty()) continue;
        const auto d = m_lookups.value(item.name);
        if (!d) continue;
        const QVariant org = currentValue(item.organisationItem);
        // Starts from all rows, so that a filter left by an earlier choice cannot narrow the new
        // one.
        d->clearFilter();
        // Dealers by their organisation bits; other lookups (models) by their ORG_TIP.
        if (item.dealerLookup) FilterLookupByOrg(*d, org.isValid() ? org.toString() : QString());
        else FilterLookupByOrgType(*d, org.isValid() ? org.toString() : QString());
        auto *cb = static_cast<QComboBox *>(m_controls.value(item.name));
        // Refilling changes the current index; unblocked, that signal would call this method
        // again.
        const QSignalBlocker block(cb);
        fillFromDataset(cb, *d);
    }
}

// Works in passes: tidy the lists, run the items' own checks, check the whole numbers, and only
// then write. The first problem is shown, its control gets the focus and false is returned, which
// keeps the dialog open.
bool ReportCriteriaDialog::store()
{
    // Commas typed or pasted into a list become line breaks in the list itself.
    for (const CriteriaItem &item : m_items)
        if (item.control == CriteriaControl::List)
            if (auto *e = qobject_cast<QPlainTextEdit *>(control(item.name)))
                if (e->toPlainText().contains(u',')) e->setPlainText(currentValue(item.name).toString());
    // Check everything first, so that a refused value changes nothing of the record.
    for (const CriteriaItem &item : m_items) {
        if (!item.check && !item.checkWith) continue;
        // check sees just its own value, checkWith the whole dialog; an item with both uses check.
        const QString problem = item.check ? item.check(currentValue(item.name)) : item.checkWith(*this);
        if (problem.isEmpty()) continue;
        ShowWarning(problem);
        if (QWidget *w = control(item.name)) w->setFocus();
        return false;
    }
    for (const CriteriaItem &item : m_items) {
        if (item.control != CriteriaControl::Integer) continue;
        const QString t = currentValue(item.name).toString();
        bool ok = true;
        // An empty field passes. "12a" fails, and so does 3000000000, which does not fit an int.
        if (!t.isEmpty()) t.toInt(&ok);
        if (!ok) {
            ShowWarning(item.caption + u": geçerli bir tam sayı yazınız."_s);
            if (QWidget *w = control(item.name)) w->setFocus();
            return false;
        }
    }
    for (const CriteriaItem &item : m_items) {
        const QVariant v = currentValue(item.name);
        // A blank control writes an empty text, an invalid date or a number. That number is
        // emptyNumber for a choice or lookup and 0 for the other kinds, so a report must test a
        // blank organisation with "< 0" and a blank year with 0.
        if (item.text) m_kept.*item.text = v.toString();
        else if (item.number) m_kept.*item.number = v.isValid() && !v.toString().isEmpty() ? v.toInt() : (item.control == CriteriaControl::Choice || item.control == CriteriaControl::Lookup ? item.emptyNumber : 0);
        else if (item.date) m_kept.*item.date = v.toDateTime();
    }
    m_kept.limitTexts();
    return true;
}

// GeriDon becomes "T" after the record is completely written, so callers that see "T" can rely on
// checked values.
void ReportCriteriaDialog::accept()
{
    if (!store()) return;
    m_kept.GeriDon = u"T"_s;
    done(Accepted);
}

void ReportCriteriaDialog::reject() { done(Rejected); }

// Each way out other than "Tamam" passes here with another result and marks the record as
// cancelled.
void ReportCriteriaDialog::done(int r)
{
    if (r != Accepted) m_kept.GeriDon = u"0"_s;
    EditorDialog::done(r);
}

// Runs the dialog modally on `kept` and copies that record to `out` afterwards, also on cancel. A
// cancelled dialog has changed only GeriDon, so the previous criteria remain for the next opening.
bool ReportCriteriaDialog::Run(const QString &formName, const QString &caption, const QVector<CriteriaItem> &items,
                               TSorgu &kept, TSorgu &out, QWidget *parent)
{
    {
        ReportCriteriaDialog dlg(formName, caption, items, kept, parent);
        Ui().execDialog(&dlg);
    }
    out = kept;
    return out.GeriDon != u"0"_s;
}

// Ascending, up to the current year: in 2024 a start of 2022 gives 2022, 2023 and 2024, and with
// model years 2025 too. A start after the last year gives an empty list.
QStringList ReportYears(int first, bool modelYears)
{
    const int last = AppClock().today().year() + (modelYears ? 1 : 0);
    QStringList out;
    for (int y = first; y <= last; ++y) out << QString::number(y);
    return out;
}

// The pointer leads into `kinds` and is valid as long as that list lives unchanged. Without a
// match the result is null.
const ReportKind *FindReportKind(const QVector<ReportKind> &kinds, int kind)
{
    for (const ReportKind &k : kinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// --- query builder -------------------------------------------------------------------------

ReportQuery::ReportQuery(QString statement) : m_statement(std::move(statement)) {}

// Stores the value under the next name, RP1, RP2 and so on, and returns the placeholder with its
// colon. Because values travel as parameters, quotes in typed text cannot alter the statement.
// m_order remembers the sequence for boundValues().
QString ReportQuery::bind(const QVariant &value)
{
    const QString name = u"RP"_s + QString::number(++m_next);
    m_params.insert(name, BindableValue(value));
    m_order << name;
    return u":"_s + name;
}

// Appends one condition to a slot: "P.ORG_TIP = %1" with {2} becomes " AND (P.ORG_TIP = :RP1)".
// The statement therefore needs something before the slot that AND can follow. A slot name missing
// from the statement throws, as the condition would otherwise vanish unnoticed.
ReportQuery &ReportQuery::add(const QString &slot, const QString &condition, const QVariantList &values)
{
    if (!m_statement.contains(u'{' + slot + u'}'))
        throw DbError(u"Rapor sorgusunda bu yer yok: "_s + slot);
    // Going down from the last value also means that, of two values, the second is bound first and
    // comes first in boundValues().
    QString c = condition;
    // Highest number first, so that %1 never eats the start of %10.
    for (int i = values.size(); i >= 1; --i) c.replace(u'%' + QString::number(i), bind(values.at(i - 1)));
    m_slots[slot] += u" AND ("_s + c + u')';
    return *this;
}

// Puts the text into the SQL as it is, without AND, brackets or binding. User input belongs in
// add() or setValue(), which bind it.
ReportQuery &ReportQuery::addText(const QString &slot, const QString &text)
{
    if (!m_statement.contains(u'{' + slot + u'}'))
        throw DbError(u"Rapor sorgusunda bu yer yok: "_s + slot);
    m_slots[slot] += u' ' + text;
    return *this;
}

// Replaces the slot's content with a single parameter, for places where the statement expects a
// value and not a list of conditions.
ReportQuery &ReportQuery::setValue(const QString &slot, const QVariant &value)
{
    if (!m_statement.contains(u'{' + slot + u'}'))
        throw DbError(u"Rapor sorgusunda bu yer yok: "_s + slot);
    m_slots[slot] = bind(value);
    return *this;
}

ReportQuery &ReportQuery::setText(const QString &slot, const QString &text)
{
    // Dropping the old content first turns the appending addText into a replacement.
    m_slots.remove(slot);
    return addText(slot, text);
}

ReportQuery &ReportQuery::addEquals(const QString &slot, const QString &column, const QString &value)
{
    // A blank criterion means no restriction, so the query stays as it was.
    if (value.trimmed().isEmpty()) return *this;
    return add(slot, column + u" = %1"_s, {value});
}

ReportQuery &ReportQuery::addEquals(const QString &slot, const QString &column, const QVariant &value)
{
    // The number 0 is not blank here and does give a condition.
    if (!value.isValid() || value.isNull() || value.toString().trimmed().isEmpty()) return *this;
    return add(slot, column + u" = %1"_s, {value});
}

// Blank texts are skipped and the others trimmed: {"A", " ", "B "} gives IN (:RP1, :RP2). If
// nothing remains, no condition is added, so an empty list means all rows and not none.
ReportQuery &ReportQuery::addIn(const QString &slot, const QString &column, const QVariantList &values)
{
    QStringList names;
    for (const QVariant &v : values) {
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) continue;
        names << bind(v.typeId() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v);
    }
    if (names.isEmpty()) return *this;
    if (!m_statement.contains(u'{' + slot + u'}'))
        throw DbError(u"Rapor sorgusunda bu yer yok: "_s + slot);
    m_slots[slot] += u" AND ("_s + column + u" IN ("_s + names.join(u", "_s) + u"))"_s;
    return *this;
}

ReportQuery &ReportQuery::addIn(const QString &slot, const QString &column, const QStringList &values)
{
    QVariantList v;
    for (const QString &s : values) v << s;
    return addIn(slot, column, v);
}

// A negative organisation adds nothing, 0 finds rows with no organisation, and other values test
// bits: 2 finds ORG_TIP 2 and 3 but not 1.
ReportQuery &ReportQuery::addOrgMask(const QString &slot, const QString &column, int organisation)
{
    if (organisation < 0) return *this;
    if (organisation == 0) return add(slot, u"COALESCE("_s + column + u", 0) = 0"_s);
    return add(slot, u"(COALESCE("_s + column + u", 0) & %1) > 0"_s, {organisation});
}

// Compares the whole value instead of bits. zeroIsAll decides whether 0 is a filter of its own or
// means no restriction.
ReportQuery &ReportQuery::addOrgEquals(const QString &slot, const QString &column, int organisation, bool zeroIsAll)
{
    if (organisation < 0 || (zeroIsAll && organisation == 0)) return *this;
    return add(slot, column + u" = %1"_s, {organisation});
}

ReportQuery &ReportQuery::addDateFrom(const QString &slot, const QString &column, const QDateTime &from)
{
    if (!IsRealDate(from)) return *this;
    return add(slot, column + u" >= %1"_s, {from});
}

ReportQuery &ReportQuery::addDateTo(const QString &slot, const QString &column, const QDateTime &to, bool wholeDay)
{
    if (!IsRealDate(to)) return *this;
    // An end date of 31.01.2024 becomes "< 01.02.2024 00:00", so a row from 31.01. at 18:30 is
    // still included. Without wholeDay the time in `to` is the limit itself.
    if (wholeDay) return add(slot, column + u" < %1"_s, {QDateTime(to.date().addDays(1), QTime(0, 0))});
    return add(slot, column + u" <= %1"_s, {to});
}

// Both ends are included and each works alone, so one blank field leaves that side open. The
// limits are bound as texts.
ReportQuery &ReportQuery::addRange(const QString &slot, const QString &column, const QString &from, const QString &to)
{
    if (!from.trimmed().isEmpty()) add(slot, column + u" >= %1"_s, {from.trimmed()});
    if (!to.trimmed().isEmpty()) add(slot, column + u" <= %1"_s, {to.trimmed()});
    return *this;
}

ReportQuery &ReportQuery::addContains(const QString &slot, const QString &column, const QString &text, bool ignoreAccents)
{
    if (text.trimmed().isEmpty()) return *this;
    // SearchCondition takes the parameter name without its colon, hence mid(1).
    const QString name = bind(SearchPattern(text.trimmed(), SearchKind::Contains)).mid(1);
    const QString cond = SearchCondition(column, SearchKind::Contains, name, {column}, ignoreAccents);
    if (!m_statement.contains(u'{' + slot + u'}'))
        throw DbError(u"Rapor sorgusunda bu yer yok: "_s + slot);
    m_slots[slot] += u" AND ("_s + cond + u')';
    return *this;
}

// Finds rows where at least one of the columns contains the text. The columns share a single
// parameter and are joined by OR inside one pair of brackets, so the other conditions still apply
// to each of them.
ReportQuery &ReportQuery::addContainsAny(const QString &slot, const QStringList &columns, const QString &text,
                                         bool ignoreAccents, bool blanksAsWildcards)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || columns.isEmpty()) return *this;
    QString pattern = SearchPattern(t, SearchKind::Contains);
    // "ali veli" becomes "%ali%veli%", so the words must occur in this order with anything between
    // them. chopped(1) takes the closing wildcard off each word's pattern before they are joined.
    if (blanksAsWildcards) {
        QStringList parts;
        for (const QString &p : t.split(u' ', Qt::SkipEmptyParts)) parts << SearchPattern(p, SearchKind::StartsWith).chopped(1);
        pattern = u'%' + parts.join(u'%') + u'%';
    }
    const QString name = bind(pattern).mid(1);
    QStringList any;
    for (const QString &c : columns) any << SearchCondition(c, SearchKind::Contains, name, {c}, ignoreAccents);
    if (!m_statement.contains(u'{' + slot + u'}'))
        throw DbError(u"Rapor sorgusunda bu yer yok: "_s + slot);
    m_slots[slot] += u" AND ("_s + any.join(u" OR "_s) + u')';
    return *this;
}

// Collects the readable filter text for the report; the statement and its values are not touched.
ReportQuery &ReportQuery::describe(const QString &label, const QString &value)
{
    m_description = AppendFilterText(m_description, value.trimmed(), {}, u", "_s, {}, label, false);
    return *this;
}

ReportQuery &ReportQuery::describeRange(const QString &label, const QString &from, const QString &to)
{
    m_description = AppendFilterText(m_description, from.trimmed(), to.trimmed(), u", "_s, {}, label, true);
    return *this;
}

// Replaces each {slot} by its collected text, or by nothing if no criterion used it. A slot that
// occurs twice gets the same text in both places, and an opening brace without its partner ends
// the search.
QString ReportQuery::sql() const
{
    QString s = m_statement;
    int i = 0;
    while ((i = s.indexOf(u'{', i)) >= 0) {
        const int j = s.indexOf(u'}', i);
        if (j < 0) break;
        const QString name = s.mid(i + 1, j - i - 1);
        const QString text = m_slots.value(name);
        s.replace(i, j - i + 1, text);
        // Continues behind the inserted text, so braces inside it are not taken for slots.
        i += text.size();
    }
    return s;
}

QVariantList ReportQuery::boundValues() const
{
    QVariantList out;
    for (const QString &n : m_order) out << m_params.value(n);
    return out;
}

// Prepares the dataset without opening it; the caller runs it next. Clearing the parameters
// removes those of an earlier query with other names.
void ReportQuery::applyTo(Dataset &query) const
{
    query.close();
    query.setSql(sql());
    query.clearParams();
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) query.setParam(it.key(), it.value());
}

// --- runner ----------------------------------------------------------------------------------

namespace {

// Shared by the calling thread and the worker. The atomics may be read at any moment; store, error
// and note belong to the worker until it has been joined.
struct ReportRun {
    std::atomic<int> rows{0};
    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
    std::mutex connectionLock;   // open and close of the connection against a cancel
    PgConnection connection;
    Dataset::Fetched store;
    std::exception_ptr error;
    QString note;
};

// Points to the run in progress, null otherwise. RunReportQuery sets and clears it on its own
// thread, not in the worker.
ReportRun *g_run = nullptr;

// Called from the fetch, where throwing is what stops it. With a limit of 1000 the 1000th row
// passes and the 1001st throws; 0 means no limit.
void CheckResultRows(qint64 rows, qint64 maxRows)
{
    if (maxRows > 0 && rows > maxRows)
        throw DbError(u"Sonuç %1 satırı aştı; sorgu durduruldu. Koşulları daraltınız."_s.arg(QLocale().toString(maxRows)));
}

// The bytes of the result: those received, checked after every row, and those held once all came.
void CheckResultBytes(qint64 bytes, qint64 maxBytes)
{
    if (maxBytes > 0 && bytes > maxBytes)
        throw DbError(u"Sonuç %1 MB bellek sınırını aştı; sorgu durduruldu. Koşulları daraltınız."_s.arg(
                          QLocale().toString(maxBytes / (1024 * 1024))));
}

// Sets the flag first, then asks the server to stop. The worker holds the lock while it connects;
// try_to_lock keeps the window from freezing during that time, and the flag alone then makes the
// worker skip the statement.
void cancelRun(ReportRun &run)
{
    run.cancelled = true;
    std::unique_lock<std::mutex> lock(run.connectionLock, std::try_to_lock);
    if (lock.owns_lock() && run.connection.isOpen()) run.connection.cancel();
}

// The button keeps a reference to `run`, so the dialog must be hidden before the run object is
// destroyed. The row label is handed back for the timer to update.
QDialog *makeProgress(QWidget *parent, ReportRun &run, QLabel **rowsLabel)
{
    auto *dlg = new QDialog(parent ? parent : QApplication::activeWindow());
    dlg->setObjectName(u"ReportProgress"_s);
    dlg->setWindowTitle(u"Rapor"_s);
    dlg->setWindowModality(Qt::ApplicationModal);
    auto *lay = new QVBoxLayout(dlg);
    auto *text = new QLabel(u"Rapor hazırlanıyor, lütfen bekleyiniz..."_s, dlg);
    text->setObjectName(u"lblProgress"_s);
    *rowsLabel = new QLabel(u"0 satır okundu"_s, dlg);
    (*rowsLabel)->setObjectName(u"lblRows"_s);
    auto *cancel = new QPushButton(u"İptal"_s, dlg);
    cancel->setObjectName(u"btnIptal"_s);
    lay->addWidget(text);
    lay->addWidget(*rowsLabel);
    lay->addWidget(cancel, 0, Qt::AlignRight);
    QObject::connect(cancel, &QPushButton::clicked, dlg, [&run, cancel] {
        cancel->setEnabled(false);
        cancelRun(run);
    });
    dlg->resize(360, 120);
    return dlg;
}

}   // namespace

bool ReportRunActive() { return g_run != nullptr; }

void CancelReportRun()
{
    if (g_run) cancelRun(*g_run);
}

// Fetches the dataset's statement on a worker thread and returns when it has finished, while a
// local event loop keeps the windows painted. The result is Rows, Empty or Cancelled; other
// failures are thrown to the caller. Since that loop lets other code run, a second report started
// meanwhile is refused.
RunOutcome RunReportQuery(Dataset &query, const ReportRunOptions &options)
{
    if (g_run) throw DbError(u"Başka bir rapor çalışıyor."_s);
    ShowStatementIfDebugging(query.sql(), options.shownValues);
    query.close();
    PgConnection *own = query.connection();
    if (!own && !options.openConnection) throw DbError(u"Veri kümesinin bağlantısı yok."_s, u"08003"_s);
    // Copied before the thread starts: the worker opens a connection of its own with these
    // settings, so the dataset's connection is not used from two threads.
    const ConnectionSettings base = own ? own->settings() : ConnectionSettings();

    auto run = std::make_unique<ReportRun>();
    ReportRun &r = *run;
    g_run = &r;
    std::thread worker([&r, &query, &options, base] {
        // An exception leaving a thread function would end the program, so it is carried over and
        // thrown again on the calling thread.
        try {
            {
                // Held for the whole opening, so that a cancel cannot touch a half-opened
                // connection.
                std::lock_guard<std::mutex> lock(r.connectionLock);
                if (options.openConnection) options.openConnection(r.connection, &r.note);
                else OpenReportConnection(r.connection, base, &r.note);
            }
            // A cancel during the connecting leaves only the flag behind; this is where it takes
            // effect.
            if (!r.cancelled) {
                if (options.before) options.before(r.connection);
                r.store = query.fetchDetached(
                    r.connection,
                    [&r, &options](int n) {
                        r.rows = n;
                        CheckResultRows(n, options.maxRows);
                    },
                    options.maxBytes > 0 ? std::function<void(qint64)>([&options](qint64 bytes) { CheckResultBytes(bytes, options.maxBytes); })
                                         : std::function<void(qint64)>());
                if (r.store) r.rows = r.store.rowCount();
            }
        } catch (...) {
            r.error = std::current_exception();
        }
        // `after` runs even when the fetch failed or was cancelled, provided the connection is
        // open. What it throws is dropped, so that it cannot replace the error of the fetch
        // itself.
        try {
            if (options.after && r.connection.isOpen()) options.after(r.connection);
        } catch (...) {
        }
        {
            std::lock_guard<std::mutex> lock(r.connectionLock);
            r.connection.close();
        }
        // Has to be the last step, because the waiting loop ends on it and the result is taken
        // over next.
        r.done = true;
    });

    QLabel *rowsLabel = nullptr;
    QDialog *progress = nullptr;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(15);
    qint64 lastCancel = 0;
    // Runs on the calling thread every 15 ms: it ends the loop when the worker is done, or once
    // when progressDelayMs has passed so that the display can be built. A quick report thus shows
    // no progress window.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (r.done) {
            loop.quit();
            return;
        }
        if (!progress && clock.elapsed() >= options.progressDelayMs) loop.quit();   // time to show it
        if (rowsLabel) rowsLabel->setText(QString::number(r.rows.load()) + u" satır okundu"_s);
        // A cancel that came before the statement reached the server is sent again.
        if (r.cancelled && clock.elapsed() - lastCancel > 200) {
            lastCancel = clock.elapsed();
            cancelRun(r);
        }
    });
    tick.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Until the progress display shows, the user's input waits; then only the display takes it.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // From here on the loop ends only when the worker is done, as `progress` is now set.
    if (!r.done) {
        progress = makeProgress(options.parent, r, &rowsLabel);
        progress->show();
        while (!r.done) loop.exec();
    }
    tick.stop();
    // After the join, store, error and note can be read without a lock.
    worker.join();
    QApplication::restoreOverrideCursor();
    // Cleared before an error is thrown again below; otherwise a failed report would block all
    // later ones.
    g_run = nullptr;
    if (progress) {
        progress->hide();
        progress->deleteLater();
    }
    LogReportServerFallback(r.note);

    if (r.error) {
        // A statement stopped by its time limit is an error the user sees; only his own
        // cancel ends the run quietly.
        if (r.cancelled) return RunOutcome::Cancelled;
        std::rethrow_exception(r.error);
    }
    // A cancel that came after the last row still counts: the complete result is thrown away.
    if (r.cancelled) return RunOutcome::Cancelled;
    // The rows enter the dataset here, on the calling thread, and are moved, so r.store is spent
    // afterwards.
    query.openFetched(std::move(r.store));
    if (query.isEmpty()) {
        if (!options.noDataMessage.isEmpty()) ShowInfo(options.noDataMessage);
        return RunOutcome::Empty;
    }
    return RunOutcome::Rows;
}

// --- the launcher's report flow -----------------------------------------------------------

TSorgu EmptySorgu()
{
    TSorgu s;
    // A single null character is neither "0" nor "T". A criteria function that leaves GeriDon
    // alone is therefore not taken for a cancelled one in RunCriteriaReport.
    s.GeriDon = QString(QChar(0));
    s.BayiOrg = s.AracOrg = s.YPOrg = 0;
    return s;
}

void RunCriteriaReport(QObject *button, const std::function<void(TSorgu &)> &criteria,
                       const std::function<void(const TSorgu &)> &opener, const QVariantList &logValues)
{
    RunCriteriaReport(button, criteria, opener, [logValues](const TSorgu &) { return logValues; });
}

// The log values are computed after the dialog, from the criteria actually chosen. The entry is
// written before the opener runs, so a report that fails or stays empty is logged too, while a
// cancelled one is not.
void RunCriteriaReport(QObject *button, const std::function<void(TSorgu &)> &criteria,
                       const std::function<void(const TSorgu &)> &opener,
                       const std::function<QVariantList(const TSorgu &)> &logValuesOf)
{
    TSorgu s = EmptySorgu();
    criteria(s);
    if (s.GeriDon == u"0"_s) return;
    LogAction(button, logValuesOf(s));
    opener(s);
}

// --- report windows with their own criteria ----------------------------------------------

void StandardReportButtons(TFormRaporStandart *f, const QString &printTitle)
{
    f->btnGridSave->hide();
    f->btnColumns->hide();
    f->btnPreview->setText(u"Yazdır"_s);
    f->btnExport->setText(u"Excele Aktar"_s);
    f->btnClose->setText(u"Kapat"_s);
    // Without this the form's own preview would open as well as the one connected below.
    QObject::disconnect(f->btnPreview, nullptr, f, nullptr);
    QObject::connect(f->btnPreview, &QPushButton::clicked, f, Guarded([f, printTitle] {
                         GridPrintOptions o = f->printOptions();
                         o.title = printTitle;
                         PreviewGrid(f->cxGrid1DBTableView1, o);
                     }));
    // RunReportQuery takes its connection settings from the dataset, so this choice decides where
    // the report runs.
    f->Query1->setConnection(&DM1().ReportConnection());
}

// Runs the query in the form's own dataset and hands the outcome to the caller. Both values set in
// the options are for display: the parent of the progress window and the values shown with the
// statement.
RunOutcome RunReportList(TFormRaporStandart *f, const ReportQuery &q)
{
    BusyCursor busy;
    f->Query1->close();
    q.applyTo(*f->Query1);
    ReportRunOptions o;
    o.parent = f;
    o.shownValues = q.boundValues();
    return RunReportQuery(*f->Query1, o);
}
