/*
 * Builds the filter and column dialogs from a grid model. The filter dialog turns each condition
 * into a row of widgets and, when asked, reads the rows back into a GridFilter. valueText and
 * parseValue convert between stored values and typed text, so their formats must stay matched. The
 * column dialog keeps field names and ticks in a list and changes the model when apply is called.
 * Both find columns again by field name.
 */
#include "core/grid/grid_dialogs.h"

#include "core/grid/grid_format.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {
// "Tamam" accepts and "İptal" rejects the dialog; added at the end of its layout.
void addOkCancel(QDialog *d, QBoxLayout *l)
{
    auto *bb = new QDialogButtonBox(d);
    auto *ok = bb->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = bb->addButton(QStringLiteral("İptal"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(bb, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(bb, &QDialogButtonBox::rejected, d, &QDialog::reject);
    l->addWidget(bb);
}
// The list order is the order in the operator box, and the enum value travels as item data.
// Entries can be reordered, but an operator missing here cannot be chosen.
const QList<QPair<FilterOp, QString>> &opNames()
{
    static const QList<QPair<FilterOp, QString>> ops = {
        {FilterOp::Equal, QStringLiteral("eşittir")},
        {FilterOp::NotEqual, QStringLiteral("eşit değil")},
        {FilterOp::Less, QStringLiteral("küçüktür")},
        {FilterOp::LessOrEqual, QStringLiteral("küçük veya eşit")},
        {FilterOp::Greater, QStringLiteral("büyüktür")},
        {FilterOp::GreaterOrEqual, QStringLiteral("büyük veya eşit")},
        {FilterOp::Like, QStringLiteral("benzer")},
        {FilterOp::NotLike, QStringLiteral("benzer değil")},
        {FilterOp::Contains, QStringLiteral("içerir")},
        {FilterOp::BeginsWith, QStringLiteral("ile başlar")},
        {FilterOp::IsNull, QStringLiteral("boş")},
        {FilterOp::IsNotNull, QStringLiteral("boş değil")},
        {FilterOp::Between, QStringLiteral("arasında")},
    };
    return ops;
}

QString valueText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    if (GridFormat::isNumber(v) && (v.typeId() == QMetaType::Double)) {
        QLocale l = GridFormat::locale();
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        // Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 shows as 0.3,
        // written with the locale's decimal sign and no group separators.
        return l.toString(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

// A typed value back from the edit, by the column's field type.
QVariant parseValue(const QString &text, int fieldType)
{
    const QString t = text.trimmed();
    if (GridFormat::isDateType(fieldType)) {
        // The whole text must fit the format, so 05.03.2024 14:30 gives a date with time, while
        // 05.03.2024 fails here and becomes a plain date below.
        QDateTime dt = QDateTime::fromString(t, QStringLiteral("dd.MM.yyyy hh:mm"));
        if (dt.isValid()) return dt;
        const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
        if (d.isValid()) return d;
    }
    if (GridFormat::isNumericType(fieldType)) {
        bool ok = false;
        // The grid's locale comes first, so when a text can be read both ways its reading wins;
        // the second try takes the C form with a decimal point.
        const double d = GridFormat::locale().toDouble(t, &ok);
        if (ok) return d;
        const double e = t.toDouble(&ok);
        if (ok) return e;
    }
    // Text that fits no date or number comes back as it was typed, blanks included.
    return text;
}
}  // namespace

GridFilterDialog::GridFilterDialog(const GridModel *model, const GridFilter &initial, QWidget *parent)
    : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("GridFilterDialog"));
    setWindowTitle(QStringLiteral("Filtre"));
    auto *l = new QVBoxLayout(this);
    auto *join = new QHBoxLayout;
    m_and = new QRadioButton(QStringLiteral("Tüm koşullar (VE)"), this);
    m_and->setObjectName(QStringLiteral("rbAnd"));
    m_or = new QRadioButton(QStringLiteral("Koşullardan biri (VEYA)"), this);
    m_or->setObjectName(QStringLiteral("rbOr"));
    (initial.orJoin ? m_or : m_and)->setChecked(true);
    join->addWidget(m_and);
    join->addWidget(m_or);
    join->addStretch();
    l->addLayout(join);
    // A layout of its own holds the place above the button, so conditions added later line up
    // there. It must exist before the first addCondition call.
    m_rows = new QVBoxLayout;
    l->addLayout(m_rows);
    auto *add = new QPushButton(QStringLiteral("Koşul Ekle"), this);
    add->setObjectName(QStringLiteral("btnAddCondition"));
    connect(add, &QPushButton::clicked, this, [this] { addCondition(); });
    l->addWidget(add, 0, Qt::AlignLeft);
    l->addStretch();
    addOkCancel(this, l);
    for (const auto &c : initial.conditions) addCondition(c);
    // An empty filter still starts with one row to fill in.
    if (initial.conditions.isEmpty()) addCondition();
    resize(560, 240);
}

// Builds one row of widgets. filter() finds the children by their object names, so renaming one
// here breaks the reading there.
void GridFilterDialog::addCondition(const FilterCondition &c)
{
    auto *w = new QWidget(this);
    w->setObjectName(QStringLiteral("condition%1").arg(m_rowWidgets.size()));
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto *field = new QComboBox(w);
    field->setObjectName(QStringLiteral("cbField"));
    for (int col : m_model->orderedColumns(true))
        field->addItem(m_model->column(col).caption, m_model->column(col).fieldName);
    // Field names match without regard to case; with no match the box stays on its first column.
    const int fi = field->findData(c.field, Qt::UserRole, Qt::MatchFixedString);
    if (fi >= 0) field->setCurrentIndex(fi);
    auto *op = new QComboBox(w);
    op->setObjectName(QStringLiteral("cbOp"));
    for (const auto &p : opNames()) op->addItem(p.second, int(p.first));
    op->setCurrentIndex(op->findData(int(c.op)));
    auto *v1 = new QLineEdit(valueText(c.value), w);
    v1->setObjectName(QStringLiteral("edValue"));
    auto *v2 = new QLineEdit(valueText(c.value2), w);
    v2->setObjectName(QStringLiteral("edValue2"));
    auto *del = new QToolButton(w);
    del->setObjectName(QStringLiteral("btnDelete"));
    del->setText(QStringLiteral("Sil"));
    h->addWidget(field, 2);
    h->addWidget(op, 1);
    h->addWidget(v1, 2);
    h->addWidget(v2, 2);
    h->addWidget(del);
    auto sync = [op, v1, v2] {
        const auto o = FilterOp(op->currentData().toInt());
        v1->setVisible(o != FilterOp::IsNull && o != FilterOp::IsNotNull);
        v2->setVisible(o == FilterOp::Between);
    };
    connect(op, &QComboBox::currentIndexChanged, w, sync);
    // The index was set before the connection was made, so the first visibility has to be worked
    // out by a direct call.
    sync();
    // Leaving the list at once keeps filter() from reading the row; deletion waits because the
    // click is still being delivered by the row's own button.
    connect(del, &QToolButton::clicked, this, [this, w] { m_rowWidgets.removeOne(w); w->deleteLater(); });
    m_rows->addWidget(w);
    m_rowWidgets << w;
}

int GridFilterDialog::conditionCount() const { return int(m_rowWidgets.size()); }

GridFilter GridFilterDialog::filter() const
{
    GridFilter f;
    f.orJoin = m_or->isChecked();
    for (QWidget *w : m_rowWidgets) {
        auto *field = w->findChild<QComboBox *>(QStringLiteral("cbField"));
        auto *op = w->findChild<QComboBox *>(QStringLiteral("cbOp"));
        auto *v1 = w->findChild<QLineEdit *>(QStringLiteral("edValue"));
        auto *v2 = w->findChild<QLineEdit *>(QStringLiteral("edValue2"));
        FilterCondition c;
        c.field = field->currentData().toString();
        c.op = FilterOp(op->currentData().toInt());
        const int col = m_model->columnOf(c.field);
        const int type = col >= 0 ? m_model->column(col).fieldType : 0;
        // These operators work on text, so their value is kept as typed: on a numeric column
        // Contains keeps the text "12", while Equal turns it into the number 12. An empty text is
        // kept for them too.
        const bool textOp = c.op == FilterOp::Like || c.op == FilterOp::NotLike || c.op == FilterOp::Contains || c.op == FilterOp::BeginsWith;
        if (c.op != FilterOp::IsNull && c.op != FilterOp::IsNotNull) {
            if (v1->text().isEmpty() && !textOp) continue;   // an empty value is no condition
            c.value = textOp ? QVariant(v1->text()) : parseValue(v1->text(), type);
            if (c.op == FilterOp::Between) c.value2 = parseValue(v2->text(), type);
        }
        if (c.field.isEmpty()) continue;
        f.conditions << c;
    }
    return f;
}

GridColumnChooser::GridColumnChooser(GridModel *model, QWidget *parent) : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("GridColumnChooser"));
    setWindowTitle(QStringLiteral("Kolonlar"));
    auto *l = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstColumns"));
    for (int c : model->orderedColumns(true)) {
        const GridColumn &col = model->column(c);
        // Columns left out here are absent from the list, so apply does not touch their
        // visibility.
        if (col.hiddenFromChooser) continue;
        auto *it = new QListWidgetItem(col.caption, m_list);
        // The field name identifies the item later, as captions may repeat and column numbers may
        // change.
        it->setData(Qt::UserRole, col.fieldName);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(col.visible ? Qt::Checked : Qt::Unchecked);
    }
    l->addWidget(m_list);
    addOkCancel(this, l);
    resize(260, 360);
}

QStringList GridColumnChooser::offeredFields() const
{
    QStringList l;
    for (int i = 0; i < m_list->count(); ++i) l << m_list->item(i)->data(Qt::UserRole).toString();
    return l;
}

void GridColumnChooser::setChecked(const QString &field, bool on)
{
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) == 0)
            m_list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Ticks stay in the list until this runs, so closing the dialog does not change the columns by
// itself. A field whose column is gone is skipped.
void GridColumnChooser::apply()
{
    for (int i = 0; i < m_list->count(); ++i) {
        const int c = m_model->columnOf(m_list->item(i)->data(Qt::UserRole).toString());
        if (c >= 0) m_model->columnRef(c).visible = m_list->item(i)->checkState() == Qt::Checked;
    }
}
