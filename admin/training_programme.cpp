// Training programmes: the list with its criteria and year calendar, the programme editor
// with participants, clash check and invitation.
#include "admin/training.h"

#include "admin/admin_services.h"
#include "admin/admin_widgets.h"
#include "admin/dealer_staff.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/lists/liste_br.h"
#include "core/print/report_print.h"
#include "core/print/stored_template.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/text/document_template.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using namespace adminui;

namespace {

const QString kProgDeleteAsk = QStringLiteral("Kayıt silinecektir!. Devam etmek istiyor musunuz?");
// This mark opens the built-in template and is passed along whenever a template is read, stored or
// rendered. Those places have to agree on it, so they share this constant. A changed value would
// no longer fit templates already stored with the old one.
const QString kTemplateMark = QStringLiteral("#DAVETIYE");
const QString kTemplateCode = QStringLiteral("EGITIMMAIL");
const QString kTemplateType = QStringLiteral("T");

// Reduces the user's organisation to a restriction: 1 or 2 ties the user to that organisation, and
// any other value gives 0, which callers treat as "not tied". A user with org_tip 3, for example,
// gets 0 and may choose freely in the list's criteria and in the editor.
int progUserOrg() { return CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2 ? CurrentUser.org_tip : 0; }

// Null and unreadable dates give an empty text, so tool tips and clash cells stay blank instead of
// showing an invalid date.
QString progDtText(const QVariant &v, bool withTime = true)
{
    const QDateTime d = v.toDateTime();
    if (v.isNull() || !d.isValid())
        return QString();
    return d.toString(withTime ? QStringLiteral("dd.MM.yyyy HH:mm") : QStringLiteral("dd.MM.yyyy"));
}

// Turns one result row into a map keyed by upper-case column name. PostgreSQL folds unquoted names
// to lower case, while the template fields and the keys of m_f are written in upper case, so
// without toUpper() no lookup would match. A row past the end gives an empty map, whose values all
// read as null.
QVariantMap rowMap(const PgResult &r, int row)
{
    QVariantMap m;
    if (row < r.rowCount())
        for (int c = 0; c < r.columnCount(); ++c)
            m[r.columns().at(c).name.toUpper()] = r.value(row, c);
    return m;
}

QTableWidgetItem *roItem(const QString &text)
{
    auto *it = new QTableWidgetItem(text);
    // Setting the flags outright leaves out ItemIsEditable, so the cell can be selected and copied
    // but not typed into, even while the rest of the table is editable.
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return it;
}

} // namespace

// ---------------------------------------------------------------- invitation template

QString DefaultInvitationTemplate()
{
    // The text between "[EgitimKatilim]" and "[/EgitimKatilim]" is repeated per participant. The
    // set names before the dot must match the keys that printInvitation() puts into its map, and
    // the field names are database columns in upper case, as rowMap() delivers them.
    return QStringLiteral(
        "#DAVETIYE\n"
        "EĞİTİM DAVETİYESİ\n"
        "\n"
        "Eğitim: {Egitim.EGIT_AD} ({Egitim.EGIT_KOD})\n"
        "Tarih: {EgitimProgrami.BAS_TRH} - {EgitimProgrami.BIT_TRH}\n"
        "Süre: {EgitimProgrami.TOPLAM_GUN} gün, {EgitimProgrami.TOPLAM_SAAT} saat\n"
        "Yer: {EgitimYeri.EYER_AD}\n"
        "Adres: {EgitimYeri.EYER_ADRES}\n"
        "Eğitmen: {Egitmen.EGITMEN_AD} {EgitimProgrami.EGITMEN_DIGER}\n"
        "\n"
        "Katılımcılar:\n"
        "[EgitimKatilim]\n"
        "{EgitimKatilim.SIRA_NO}. {EgitimKatilim.PER_ADI} - {EgitimKatilim.SER_ADI2}\n"
        "[/EgitimKatilim]\n"
        "\n"
        "Eğitimimize katılımınızı rica ederiz.\n");
}

QString RenderInvitation(const QString &templ, const QMap<QString, QVariantMap> &sets, const QList<QVariantMap> &participants)
{
    // "EgitimKatilim" serves twice: as the name of the repeated block and as the prefix of the
    // fields inside it. The mark is handed to TemplateBody so that it is dealt with before any
    // field is filled in.
    return RenderDocumentTemplate(TemplateBody(templ, kTemplateMark), sets, QStringLiteral("EgitimKatilim"), participants);
}

// ---------------------------------------------------------------- year calendar

TYearCalendar::TYearCalendar(QWidget *parent) : QWidget(parent), m_year(QDate::currentDate().year())
{
    setObjectName(QStringLiteral("Takvim"));
    setMouseTracking(true);
}

void TYearCalendar::setYear(int year)
{
    // Changing the year needs no new events: m_events keeps full dates, and painting asks
    // eventsOn() for each day of the year shown.
    m_year = year;
    update();
}

void TYearCalendar::setEvents(const QList<Event> &events)
{
    m_events = events;
    update();
}

// Compares dates without their time of day and counts both ends. A programme from 10 March 16:00
// to 12 March 09:00 is therefore found on the 10th, 11th and 12th. Without a valid end it lasts
// for its start day alone, without a valid start it is never found, and an end before the start
// matches no day.
QList<TYearCalendar::Event> TYearCalendar::eventsOn(const QDate &day) const
{
    QList<Event> out;
    for (const Event &e : m_events) {
        const QDate a = e.start.date(), b = (e.end.isValid() ? e.end : e.start).date();
        if (a.isValid() && day >= a && day <= b)
            out << e;
    }
    return out;
}

// Four rows of three months; each month a title line and six weeks of seven days.
QRect TYearCalendar::dayRect(const QDate &d) const
{
    // The integer divisions drop the remainder, so a few pixels at the right and bottom edge may
    // stay empty. At 900 x 560 a month is 300 x 140 pixels. paintEvent() computes the same numbers
    // for titles and frames, so a change of layout has to be made in both places.
    const int mw = width() / 3, mh = height() / 4;
    const int m = d.month() - 1;
    const int x0 = (m % 3) * mw, y0 = (m / 3) * mh;
    // A month keeps a margin of 4 pixels on each side and is cut into 7 columns and 8 lines: the
    // title, the weekday names and six weeks. At 900 x 560 that gives cells of (300 - 8) / 7 = 41
    // by (140 - 8) / 8 = 16 pixels.
    const int cw = (mw - 8) / 7, ch = (mh - 8) / 8;
    const QDate first(d.year(), d.month(), 1);
    const int offset = first.dayOfWeek() - 1;   // Monday first
    // Position of the day in the month's grid, counted from the Monday of the first week. 1 March
    // 2024 was a Friday, so offset and index are 4 and the day falls in column 4 of week 0. The
    // highest index is 6 + 31 - 1 = 36, which is week 5, so six weeks are enough for every month.
    const int idx = offset + d.day() - 1;
    return QRect(x0 + 4 + (idx % 7) * cw, y0 + 4 + ch * 2 + (idx / 7) * ch, cw, ch);
}

// Finds the day by testing the rectangle of each day of the year, so the geometry is defined in
// dayRect() alone and need not be inverted here. A point on a title, a weekday name or an empty
// cell gives a null date, which event() takes as "no tool tip".
QDate TYearCalendar::dayAt(const QPoint &p) const
{
    for (int m = 1; m <= 12; ++m) {
        const QDate first(m_year, m, 1);
        for (int d = 1; d <= first.daysInMonth(); ++d)
            if (dayRect(QDate(m_year, m, d)).contains(p))
                return QDate(m_year, m, d);
    }
    return {};
}

void TYearCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const int mw = width() / 3, mh = height() / 4;
    const QLocale tr(QLocale::Turkish);
    QFont f = font();
    for (int m = 1; m <= 12; ++m) {
        // Same month origin as in dayRect(), here with months counted from 1. July (m = 7) gives
        // column 0 of row 2.
        const int x0 = ((m - 1) % 3) * mw, y0 = ((m - 1) / 3) * mh;
        const int cw = (mw - 8) / 7, ch = (mh - 8) / 8;
        f.setBold(true);
        p.setFont(f);
        p.setPen(palette().text().color());
        p.drawText(QRect(x0 + 4, y0 + 4, mw - 8, ch), Qt::AlignCenter, tr.standaloneMonthName(m) + QLatin1Char(' ') + QString::number(m_year));
        f.setBold(false);
        p.setFont(f);
        // Qt numbers the weekdays from 1 for Monday, which fits the Monday-first offset in
        // dayRect(). Starting with another day here would put the names over the wrong columns.
        for (int wd = 1; wd <= 7; ++wd)
            p.drawText(QRect(x0 + 4 + (wd - 1) * cw, y0 + 4 + ch, cw, ch), Qt::AlignCenter, tr.dayName(wd, QLocale::NarrowFormat));
        const QDate first(m_year, m, 1);
        for (int d = 1; d <= first.daysInMonth(); ++d) {
            const QDate day(m_year, m, d);
            // The cell is shrunk by one pixel on each side so that neighbouring marked days stay
            // apart. dayAt() uses the full cell, so the gaps still answer with a tool tip.
            const QRect r = dayRect(day).adjusted(1, 1, -1, -1);
            // Each day goes through the whole event list, so the cost of a repaint grows with the
            // days of the year times the number of events. One programme colours the day blue, two
            // or more colour it orange, and the number then turns white to stay legible.
            const int n = int(eventsOn(day).size());
            if (n > 0)
                p.fillRect(r, n > 1 ? QColor(230, 120, 60) : QColor(90, 150, 220));
            p.setPen(n > 0 ? Qt::white : palette().text().color());
            p.drawText(r, Qt::AlignCenter, QString::number(d));
        }
        p.setPen(palette().mid().color());
        p.drawRect(x0 + 2, y0 + 2, mw - 4, mh - 4);
    }
}

bool TYearCalendar::event(QEvent *e)
{
    // Tool tip requests are answered here because the text depends on the day under the mouse,
    // while the default handling knows one fixed text per widget. Other events go on to QWidget.
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const QDate d = dayAt(he->pos());
        QStringList lines;
        if (d.isValid())
            for (const Event &ev : eventsOn(d))
                lines << ev.caption + QStringLiteral(" (") + progDtText(ev.start) + QStringLiteral(" - ") + progDtText(ev.end) +
                             (ev.location.isEmpty() ? QString() : QStringLiteral(", ") + ev.location) + QLatin1Char(')');
        // Moving from a marked day to an empty one has to take the old tip away, otherwise it
        // would stay visible over a day it does not belong to.
        if (lines.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), lines.join(QLatin1Char('\n')), this);
        return true;
    }
    return QWidget::event(e);
}

// ---------------------------------------------------------------- programme list

TFormEgitimProgramBr::TFormEgitimProgramBr(bool selectMode, int id, QWidget *parent)
    : EditorDialog(parent), m_selectMode(selectMode), m_id(id)
{
    setObjectName(QStringLiteral("FormEgitimProgramBr"));
    setWindowTitle(QStringLiteral("EĞİTİM PROGRAMI"));
    ensureValueLists();
    // The right is read once and kept. The buttons are set from it below, and onNew(), onEdit()
    // and onDelete() test it again because they are public and can be reached without their
    // button.
    m_right = trainingRight();
    QVBoxLayout *root = contentLayout();
    auto *crit = new QHBoxLayout;
    m_from = dateEdit(this, QStringLiteral("edtTarih1"), false);
    m_to = dateEdit(this, QStringLiteral("edtTarih2"), false);
    m_training = new QComboBox(this);
    m_training->setObjectName(QStringLiteral("cmbEgitim"));
    m_status = valueListCombo(this, QStringLiteral("cmbStatu"), QStringLiteral("cxRepEgitimStatu"), true);
    m_org = valueListCombo(this, QStringLiteral("cmbOrg"), QStringLiteral("cxOrg"), true);
    // A tied user gets the organisation preset and locked. listele() reads its criteria from the
    // boxes, so the filter on the organisation follows from this without a separate test there.
    if (progUserOrg() != 0) {
        setComboValue(m_org, progUserOrg());
        m_org->setEnabled(false);
    }
    auto *btnList = ActionButton(this, "btnListele", QStringLiteral("Listele"), [this] { listele(); });
    crit->addWidget(new QLabel(QStringLiteral("Tarih"), this));
    crit->addWidget(m_from);
    crit->addWidget(m_to);
    crit->addWidget(new QLabel(QStringLiteral("Eğitim"), this));
    crit->addWidget(m_training, 1);
    crit->addWidget(new QLabel(QStringLiteral("Statü"), this));
    crit->addWidget(m_status);
    crit->addWidget(new QLabel(QStringLiteral("Organizasyon"), this));
    crit->addWidget(m_org);
    crit->addWidget(btnList);
    root->addLayout(crit);
    // The training box offers the trainings of the chosen organisation.
    auto fillTrainings = [this] {
        // "No organisation" is passed as 0, which the query takes as "all trainings". With
        // organisation 2 chosen, the rows with ORG_TIP = 2 remain.
        const QVariant org = comboValue(m_org);
        fillCombo(m_training,
                  QStringLiteral("SELECT EGIT_ID, EGIT_AD FROM EGITIM WHERE (:ORG IS NULL OR :ORG = 0 OR ORG_TIP = :ORG) "
                                 "ORDER BY EGIT_AD"),
                  {{QStringLiteral("ORG"), org.isNull() ? QVariant(0) : org}});
    };
    // Filled after the organisation has been preset, so that a tied user sees the narrowed list
    // from the beginning. The preset itself would not trigger it: QComboBox emits activated for
    // choices of the user, not for values set by code.
    fillTrainings();
    connect(m_org, &QComboBox::activated, this, [fillTrainings] { RunGuarded(fillTrainings); });

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl"));
    m_ds.setReadOnly(true);
    m_grid = new GridView(this, QStringLiteral("TableBr"));
    m_model = new DatasetModel(&m_ds, this);
    m_grid->setModel(m_model);
    m_grid->setEditable(false);
    tabs->addTab(m_grid, QStringLiteral("Program Listesi"));
    auto *calPage = new QWidget(tabs);
    auto *cv = new QVBoxLayout(calPage);
    auto *yearBar = new QHBoxLayout;
    auto *year = new QSpinBox(calPage);
    year->setObjectName(QStringLiteral("spnYil"));
    year->setRange(1990, 2100);
    year->setValue(QDate::currentDate().year());
    // The year bar changes the view alone. It runs no query and does not alter the criteria.
    yearBar->addWidget(new QLabel(QStringLiteral("Yıl"), calPage));
    yearBar->addWidget(year);
    yearBar->addStretch();
    cv->addLayout(yearBar);
    m_calendar = new TYearCalendar(calPage);
    cv->addWidget(m_calendar, 1);
    // The calendar marks the programmes that the last listele() returned. Turning to another year
    // therefore shows the programmes of that year which met the criteria, not every one in the
    // database.
    connect(year, &QSpinBox::valueChanged, m_calendar, &TYearCalendar::setYear);
    tabs->addTab(calPage, QStringLiteral("Program Takvimi"));
    root->addWidget(tabs, 1);

    m_btnSelect = addLeftButton("btnSelect", QStringLiteral("Seç"), [this] { onSelect(); });
    m_btnNew = addLeftButton("btnNew", QStringLiteral("Yeni Kayıt"), [this] { onNew(); });
    m_btnEdit = addLeftButton("btnEdit", QStringLiteral("Değiştir"), [this] { onEdit(); });
    m_btnDelete = addLeftButton("btnDelete", QStringLiteral("Kayıt Sil"), [this] { onDelete(); });
    addCloseButton(QStringLiteral("Kapat"), "btnClose");
    // The button for choosing appears when the form serves as a picker. New, edit and delete
    // remain available in both modes, as far as the right allows.
    m_btnSelect->setVisible(selectMode);
    m_btnNew->setEnabled(Rights::CanWrite(m_right));
    // Reading is enough for this button, because the editor checks the right itself and opens with
    // its fields locked when the user may not write.
    m_btnEdit->setEnabled(Rights::CanRead(m_right));
    m_btnDelete->setEnabled(Rights::CanWrite(m_right));
    OnRowChosen(m_grid, this, [this] { m_selectMode ? onSelect() : onEdit(); });
    // onSelect(), onEdit() and onDelete() read the current row of the dataset and not that of the
    // grid. The two cursors have to be tied together, or the buttons would act on a row other than
    // the highlighted one.
    LinkGridCursor(m_grid, &m_ds);
    resize(1100, 640);
}

TFormEgitimProgramBr::~TFormEgitimProgramBr() = default;

// The first query runs when the form is shown, not in the constructor. Until then the dataset has
// not been opened, so code that creates the form without showing it has to call listele() itself.
void TFormEgitimProgramBr::showEvent(QShowEvent *e)
{
    EditorDialog::showEvent(e);
    RunGuarded([this] { listele(); });
}

void TFormEgitimProgramBr::listele()
{
    // Reloading loses the cursor, so the key of the current programme is kept and looked up again
    // at the end. Before the first load there is no current row and the value stays null.
    const QVariant keep = m_ds.hasCurrentRow() ? m_ds.value(QStringLiteral("EPR_ID")) : QVariant();
    QString where;
    QVariantMap p;
    // A fixed programme id replaces all other criteria. Each condition is added together with its
    // parameter, so the map holds exactly the names that occur in the SQL text.
    if (m_id > 0) {
        where = QStringLiteral(" AND EGITIMPR.EPR_ID = :EPR_ID");
        p[QStringLiteral("EPR_ID")] = m_id;
    } else {
        if (!comboValue(m_org).isNull() && comboValue(m_org).toInt() > 0) {
            where += QStringLiteral(" AND EGITIMPR.ORG_TIP = :ORG_TIP");
            p[QStringLiteral("ORG_TIP")] = comboValue(m_org);
        }
        if (!comboValue(m_training).isNull()) {
            where += QStringLiteral(" AND EGITIMPR.EGIT_ID = :EGIT_ID");
            p[QStringLiteral("EGIT_ID")] = comboValue(m_training);
        }
        if (!dateValue(m_from).isNull()) {
            where += QStringLiteral(" AND EGITIMPR.BAS_TRH >= :BAS_TRH");
            // The time of day is replaced by midnight, so that a programme starting early on the
            // chosen day is included. With 5 March to 7 March the start has to lie between 5 March
            // 00:00:00.000 and 7 March 23:59:59.999. One that began on 4 March and is still
            // running on the 5th is not listed.
            p[QStringLiteral("BAS_TRH")] = QDateTime(dateValue(m_from).toDateTime().date(), QTime(0, 0));
        }
        if (!dateValue(m_to).isNull()) {
            // Both bounds compare the start; the upper one takes in the whole day.
            where += QStringLiteral(" AND EGITIMPR.BAS_TRH <= :BIT_TRH");
            p[QStringLiteral("BIT_TRH")] = QDateTime(dateValue(m_to).toDateTime().date(), QTime(23, 59, 59, 999));
        }
        if (!comboValue(m_status).isNull()) {
            where += QStringLiteral(" AND EGITIMPR.STATU = :STATU");
            p[QStringLiteral("STATU")] = comboValue(m_status);
        }
    }
    m_ds.close();
    // "WHERE 1=1" lets each condition begin with AND, whether or not another one precedes it. The
    // outer joins keep programmes that have no training or trainer yet; their names are then null.
    m_ds.setSql(QStringLiteral("SELECT EGITIMPR.*, EGITIM.EGIT_AD, EGITMEN.EGITMEN_AD FROM EGITIMPR "
                               "LEFT JOIN EGITIM ON EGITIM.EGIT_ID = EGITIMPR.EGIT_ID "
                               "LEFT JOIN EGITMEN ON EGITMEN.EGITMEN_ID = EGITIMPR.EGITMEN_ID WHERE 1=1") +
                where + QStringLiteral(" ORDER BY EGITIMPR.EPR_ID"));
    // Parameters of the previous search have to go, because the new text may contain fewer of
    // them, for example after the date has been cleared.
    m_ds.clearParams();
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        m_ds.setParam(it.key(), it.value());
    m_ds.open();
    struct Col {
        const char *field;
        QString caption;
        int width;
        const char *list;
    };
    // This table drives captions, column order, widths and the value lists that turn codes into
    // words. A field named here has to be returned by the query above; a column the query returns
    // but this table lacks stays hidden by showOnly().
    const QList<Col> cols = {{"EPR_ID", QStringLiteral("Program Id"), 60, nullptr},
                             {"ORG_TIP", QStringLiteral("Org."), 70, "cxRepOrg"},
                             {"BAS_TRH", QStringLiteral("Başlama Tarihi"), 110, nullptr},
                             {"BIT_TRH", QStringLiteral("Bitiş Tarihi"), 110, nullptr},
                             {"STATU", QStringLiteral("Statü"), 100, "cxRepEgitimStatu"},
                             {"TOPLAM_GUN", QStringLiteral("Gün"), 40, nullptr},
                             {"TOPLAM_SAAT", QStringLiteral("Saat"), 40, nullptr},
                             {"EGIT_AD", QStringLiteral("Eğitim"), 220, nullptr},
                             {"EGITIM_YERI", QStringLiteral("Eğitim Yeri"), 140, nullptr},
                             {"EGITIM_ADRES", QStringLiteral("Eğitim Adresi"), 180, nullptr},
                             {"EGITMEN_AD", QStringLiteral("Eğitmen"), 140, nullptr},
                             {"DAVET_TRH", QStringLiteral("Davet Tarihi"), 100, nullptr}};
    QStringList order;
    for (const Col &c : cols) {
        Field &f = m_ds.field(QString::fromLatin1(c.field));
        f.setDisplayLabel(c.caption);
        if (c.list)
            f.setValueList(QString::fromLatin1(c.list));
        order << QString::fromLatin1(c.field);
    }
    m_ds.field(QStringLiteral("BAS_TRH")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    m_ds.field(QStringLiteral("BIT_TRH")).setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    m_grid->showOnly(order);
    for (const Col &c : cols) {
        m_grid->setColumnCaption(QString::fromLatin1(c.field), c.caption);
        m_grid->setColumnWidth(QString::fromLatin1(c.field), c.width);
        if (c.list)
            m_grid->setColumnValueList(QString::fromLatin1(c.field), QString::fromLatin1(c.list));
    }
    // The calendar is fed from the same filtered rows as the grid, so both tabs show the same
    // programmes.
    QList<TYearCalendar::Event> events;
    for (int r = 0; r < m_ds.recordCount(); ++r)
        events << TYearCalendar::Event{m_ds.rowValue(r, QStringLiteral("EGIT_AD")).toString(),
                                       m_ds.rowValue(r, QStringLiteral("EGITIM_YERI")).toString(),
                                       m_ds.rowValue(r, QStringLiteral("BAS_TRH")).toDateTime(),
                                       m_ds.rowValue(r, QStringLiteral("BIT_TRH")).toDateTime()};
    m_calendar->setEvents(events);
    // The lookup goes by key, since the row number may have changed after a deletion or with other
    // criteria. The grid is then moved to the row on which the dataset stands.
    if (!keep.isNull())
        m_ds.locate(QStringLiteral("EPR_ID"), keep);
    if (m_ds.recNo() >= 0)
        m_grid->setCurrentSourceRow(m_ds.recNo());
}

// The result tells three cases apart: a positive id for a chosen row, 0 when the form was accepted
// without a row, and the initial -1 when this method never ran because the form was closed in
// another way.
void TFormEgitimProgramBr::onSelect()
{
    m_selected = m_ds.hasCurrentRow() ? m_ds.value(QStringLiteral("EPR_ID")).toInt() : 0;
    accept();
}

void TFormEgitimProgramBr::onNew()
{
    if (m_right != QLatin1String("Y"))
        return;
    TFormEditEgitimProgram editor(0, true, this);
    Ui().execDialog(&editor);
    // The list is reloaded whatever the dialog returned, because "Sakla" and adding a participant
    // write while the editor stays open. The editor has a positive id once the programme has been
    // saved, and then the new row is looked up.
    listele();
    if (editor.programmeId() > 0)
        m_ds.locate(QStringLiteral("EPR_ID"), editor.programmeId());
}

void TFormEgitimProgramBr::onEdit()
{
    // 'O' is admitted as well, since the editor shows the programme read-only to users without the
    // write right.
    if ((m_right != QLatin1String("Y") && m_right != QLatin1String("O")) || !m_ds.hasCurrentRow())
        return;
    TFormEditEgitimProgram editor(m_ds.value(QStringLiteral("EPR_ID")).toInt(), false, this);
    Ui().execDialog(&editor);
    listele();
}

void TFormEgitimProgramBr::onDelete()
{
    if (m_right != QLatin1String("Y") || !m_ds.hasCurrentRow())
        return;
    if (Ui().ask(MsgKind::Confirmation, kProgDeleteAsk, BtnYesNoCancel) != Answer::Yes)
        return;
    // Participants and programme go together or not at all.
    PgConnection &c = MainConnection();
    const QVariantMap p{{QStringLiteral("EPR_ID"), m_ds.value(QStringLiteral("EPR_ID"))}};
    {
        // The inner block ends the transaction before the list is read again. The participants are
        // deleted before the programme to which their EPR_ID refers, and the commit follows both
        // deletions.
        Transaction tr(c);
        c.exec(QStringLiteral("DELETE FROM EGITIMPER WHERE EPR_ID = :EPR_ID"), p);
        c.exec(QStringLiteral("DELETE FROM EGITIMPR WHERE EPR_ID = :EPR_ID"), p);
        tr.commit();
    }
    listele();
}

// Serves two uses. With a programme id it opens the editor for that programme and returns no
// choice; otherwise it opens the list, as a picker when mode is 1, and returns the chosen id.
TSorgu PickTrainingProgramme(int mode, int programmeId)
{
    TSorgu s;
    ClearSorgu(s);
    // -1 means "nothing chosen". It remains when the editor was opened, when the list was closed
    // without a choice and when an error ended the guarded part.
    s.SorguInt = -1;
    if (programmeId > 0) {
        RunGuarded([&] {
            const QString r = trainingRight();
            // The editor is opened for an existing programme alone. For an unknown id it would
            // show empty fields, since rowMap() gives an empty map then. An unknown id or a
            // missing right ends here without a message.
            const bool exists = MainConnection()
                                    .exec(QStringLiteral("SELECT 1 FROM EGITIMPR WHERE EPR_ID = :ID"),
                                          {{QStringLiteral("ID"), programmeId}})
                                    .rowCount() > 0;
            if (exists && (r == QLatin1String("Y") || r == QLatin1String("O"))) {
                TFormEditEgitimProgram editor(programmeId, false);
                Ui().execDialog(&editor);
            }
        });
        return s;
    }
    TFormEgitimProgramBr list(mode == 1);
    if (Ui().execDialog(&list) == QDialog::Accepted && list.selected() >= 0) {
        s.SorguInt = list.selected();
        // Along with the id the caller gets the organisation of the chosen programme. It is read
        // from the list's dataset, which still stands on that row because the form lives until
        // this function returns.
        if (list.table().isActive() && !list.table().isEmpty())
            s.sec1 = list.table().value(QStringLiteral("ORG_TIP")).toInt();
    }
    return s;
}

// ---------------------------------------------------------------- programme editor

TFormEditEgitimProgram::TFormEditEgitimProgram(int programmeId, bool isNew, QWidget *parent)
    : EditorDialog(parent), m_id(isNew ? 0 : programmeId), m_new(isNew)
{
    setObjectName(QStringLiteral("FormEditEgitimProgram"));
    // What was typed and not saved is dropped only when the user agrees.
    setCloseRule((new ShownBoxes(this))->askToDrop());
    setWindowTitle(QStringLiteral("Eğitim Programı Kayıt"));
    ensureValueLists();
    // Read once on opening. Each method that changes something tests it again, because those
    // methods are public and do not depend on a disabled button.
    m_write = trainingRight() == QLatin1String("Y");

    auto *root = new QVBoxLayout(this);
    auto *form = new QGridLayout;
    root->addLayout(form);
    int row = 0, col = 0;
    // Places caption and box in two pairs per line: the first call fills columns 0 and 1, the
    // second 2 and 3, the third starts the next line. A box with a field name is entered in m_f,
    // from where load() and values() serve it, so the name has to be a column of EGITIMPR. Boxes
    // without a name are for display.
    auto add = [&](const QString &caption, QWidget *w, const QString &field) {
        form->addWidget(new QLabel(caption, this), row, col * 2);
        form->addWidget(w, row, col * 2 + 1);
        if (!field.isEmpty())
            m_f[field] = w;
        if (++col == 2) {
            col = 0;
            ++row;
        }
    };
    add(QStringLiteral("Program Id"), lineEdit(this, QStringLiteral("edt_EPR_ID"), 0, true), QStringLiteral("EPR_ID"));
    auto *training = new QComboBox(this);
    training->setObjectName(QStringLiteral("cmb_EGIT_ID"));
    fillCombo(training, QStringLiteral("SELECT EGIT_ID, EGIT_AD FROM EGITIM ORDER BY EGIT_AD"));
    add(QStringLiteral("Eğitim"), training, QStringLiteral("EGIT_ID"));
    auto *org = valueListCombo(this, QStringLiteral("cmb_ORG_TIP"), QStringLiteral("cxOrg"), true);
    add(QStringLiteral("Organizasyon"), org, QStringLiteral("ORG_TIP"));
    auto *status = valueListCombo(this, QStringLiteral("cmb_STATU"), QStringLiteral("cxRepEgitimStatu"), true);
    add(QStringLiteral("Statü"), status, QStringLiteral("STATU"));
    auto *bas = dateEdit(this, QStringLiteral("edt_BAS_TRH"), true);
    add(QStringLiteral("Başlama Tarihi"), bas, QStringLiteral("BAS_TRH"));
    auto *bit = dateEdit(this, QStringLiteral("edt_BIT_TRH"), true);
    add(QStringLiteral("Bitiş Tarihi"), bit, QStringLiteral("BIT_TRH"));
    for (const auto &[field, cap] : {std::pair{"TOPLAM_GUN", "Toplam Gün"}, std::pair{"TOPLAM_SAAT", "Toplam Saat"},
                                     std::pair{"KONTENJAN", "Kontenjan"}}) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QStringLiteral("spn_") + QString::fromLatin1(field));
        s->setRange(0, 99999);
        add(QString::fromUtf8(cap), s, QString::fromLatin1(field));
    }
    auto *davet = dateEdit(this, QStringLiteral("edt_DAVET_TRH"), true);
    add(QStringLiteral("Davet Tarihi"), davet, QStringLiteral("DAVET_TRH"));
    auto *place = new QComboBox(this);
    place->setObjectName(QStringLiteral("cmb_EYER_ID"));
    fillCombo(place, QStringLiteral("SELECT EYER_ID, EYER_AD FROM EGITIMYER ORDER BY EYER_AD"));
    add(QStringLiteral("Eğitim Yeri"), place, QStringLiteral("EYER_ID"));
    m_address = new QLabel(this);
    m_address->setObjectName(QStringLiteral("lblEgitimAdresi"));
    m_address->setWordWrap(true);
    add(QStringLiteral("Eğitim Adresi"), m_address, QString());
    auto *trainer = new QComboBox(this);
    trainer->setObjectName(QStringLiteral("cmb_EGITMEN_ID"));
    fillCombo(trainer, QStringLiteral("SELECT EGITMEN_ID, EGITMEN_AD FROM EGITMEN ORDER BY EGITMEN_AD"));
    add(QStringLiteral("Eğitmen"), trainer, QStringLiteral("EGITMEN_ID"));
    add(QStringLiteral("Harici Eğitmen"), lineEdit(this, QStringLiteral("edt_EGITMEN_DIGER"), 50), QStringLiteral("EGITMEN_DIGER"));
    auto *fee = new QDoubleSpinBox(this);
    fee->setObjectName(QStringLiteral("spn_EGIT_UCRET"));
    // The box keeps Qt's default of two decimals, so a fee with more digits is rounded when it is
    // loaded or typed.
    fee->setRange(0, 1e9);
    add(QStringLiteral("Ücret"), fee, QStringLiteral("EGIT_UCRET"));
    auto *cur = new QComboBox(this);
    cur->setObjectName(QStringLiteral("cmb_EGIT_UCRET_DVZ"));
    fillCombo(cur, QStringLiteral("SELECT DOVIZ_KODU, DOVIZ_KODU FROM DOVIZ ORDER BY DOVIZ_KODU"));
    add(QStringLiteral("Döviz"), cur, QStringLiteral("EGIT_UCRET_DVZ"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    auto *partPage = new QWidget(m_tabs);
    auto *pv = new QVBoxLayout(partPage);
    m_parts = new QTableWidget(0, PcCount, partPage);
    m_parts->setObjectName(QStringLiteral("GridKatilanlar"));
    // The captions stand in the order of ParticipantColumn. A new column has to be added to the
    // enum and here at the same place, and filled in both loadParticipants() and addParticipant().
    m_parts->setHorizontalHeaderLabels({QStringLiteral("Sıra No"), QStringLiteral("Bayi"), QStringLiteral("Personel Kodu"),
                                        QStringLiteral("Pasaport Id"), QStringLiteral("Pasaport No"), QStringLiteral("Adı Soyadı"),
                                        QStringLiteral("Statü"), QStringLiteral("Aldığı Not")});
    m_parts->horizontalHeader()->setSectionResizeMode(PcAdi, QHeaderView::Stretch);
    pv->addWidget(m_parts);
    auto *pbar = new QHBoxLayout;
    auto *addPart = ActionButton(partPage, "btnKatilimciEkle", QStringLiteral("Ekle"), [this] { addParticipant(); });
    // The current row is -1 when no cell is selected; deleteParticipant() returns for such a row
    // without asking.
    auto *delPart = ActionButton(partPage, "btnKatilimciSil", QStringLiteral("Sil"), [this] { deleteParticipant(m_parts->currentRow()); });
    pbar->addWidget(addPart);
    pbar->addWidget(delPart);
    pbar->addStretch();
    pv->addLayout(pbar);
    m_tabs->addTab(partPage, QStringLiteral("Katılanlar"));
    auto *extra = new QWidget(m_tabs);
    auto *ef = new QFormLayout(extra);
    // These two texts belong to the programme and are entered in m_f, so they are loaded and saved
    // with it. The texts of the next tab belong to the training; they are read-only and stay out
    // of m_f.
    for (const auto &[field, cap] : {std::pair{"BILGI", "Açıklama"}, std::pair{"SONUC", "Sonuç"}}) {
        auto *m = new QPlainTextEdit(extra);
        m->setObjectName(QStringLiteral("mem_") + QString::fromLatin1(field));
        ef->addRow(QString::fromUtf8(cap), m);
        m_f[QString::fromLatin1(field)] = m;
    }
    m_tabs->addTab(extra, QStringLiteral("Ek Bilgiler"));
    auto *detail = new QWidget(m_tabs);
    auto *df = new QFormLayout(detail);
    m_kapsam = new QPlainTextEdit(detail);
    m_kapsam->setObjectName(QStringLiteral("mem_EGIT_KAPSAM"));
    m_kapsam->setReadOnly(true);
    m_aciklama = new QPlainTextEdit(detail);
    m_aciklama->setObjectName(QStringLiteral("mem_EGIT_ACIKLAMA"));
    m_aciklama->setReadOnly(true);
    m_detailDuration = new QLabel(detail);
    df->addRow(QStringLiteral("Kapsam"), m_kapsam);
    df->addRow(QStringLiteral("Ek Bilgi"), m_aciklama);
    df->addRow(QStringLiteral("Süre"), m_detailDuration);
    m_tabs->addTab(detail, QStringLiteral("Eğitim Detayı"));
    // The eleven columns stand in the order of the SELECT in runClashCheck(), which fills them by
    // position.
    m_clash = new QTableWidget(0, 11, m_tabs);
    m_clash->setObjectName(QStringLiteral("GridCakisma"));
    m_clash->setHorizontalHeaderLabels({QStringLiteral("Program Id"), QStringLiteral("Eğitim Id"), QStringLiteral("Başlama"),
                                        QStringLiteral("Bitiş"), QStringLiteral("Yer"), QStringLiteral("Eğitmen"),
                                        QStringLiteral("Bayi"), QStringLiteral("Personel Kodu"), QStringLiteral("Yer Çakış."),
                                        QStringLiteral("Eğt.Çakış"), QStringLiteral("Pers.Çakış.")});
    m_clash->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabs->addTab(m_clash, QStringLiteral("Çakışma"));
    // This grid stays empty until loadInvitationData() opens its dataset, which happens with the
    // export.
    m_invDs.setReadOnly(true);
    m_invGrid = new GridView(m_tabs, QStringLiteral("GridDavetiyeVeri"));
    m_invModel = new DatasetModel(&m_invDs, this);
    m_invGrid->setModel(m_invModel);
    m_invGrid->setEditable(false);
    m_tabs->addTab(m_invGrid, QStringLiteral("Davetiye Veri"));
    root->addWidget(m_tabs, 1);

    auto *bar = new QHBoxLayout;
    auto *docs = NamedButton(this, "btnDokuman", QStringLiteral("Dokümanlar"));
    auto *inv = new QToolButton(this);
    inv->setObjectName(QStringLiteral("btnDavetiye"));
    inv->setText(QStringLiteral("Davetiye"));
    inv->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(inv);
    auto *letter = menu->addAction(QStringLiteral("Davet Mektubu"));
    letter->setObjectName(QStringLiteral("DavetMektubu1"));
    auto *mail = menu->addAction(QStringLiteral("E-Posta ile Gönder"));
    mail->setObjectName(QStringLiteral("DavetEposta1"));
    auto *excel = menu->addAction(QStringLiteral("Excel Data Çıkart"));
    excel->setObjectName(QStringLiteral("ExcelDataCikart1"));
    inv->setMenu(menu);
    auto *design = ActionButton(this, "btnDavetiyeDizayn", QStringLiteral("Davetiye Dizayn"), [this] { designInvitation(); });
    auto *sakla = ActionButton(this, "btnSakla", QStringLiteral("Sakla"), [this] { save(); });
    auto *vazgec = NamedButton(this, "btnVazgec", QStringLiteral("Vazgeç"));
    bar->addWidget(docs);
    bar->addWidget(inv);
    bar->addWidget(design);
    bar->addStretch();
    bar->addWidget(sakla);
    bar->addWidget(vazgec);
    root->addLayout(bar);

    // Choosing a training, start, status, trainer or location acts at once.
    connect(training, &QComboBox::activated, this, [this, training] { RunGuarded([&] { chooseTraining(comboValue(training)); }); });
    // A new start moves the end by the length of the programme: 4 March 09:00 with 3 days gives 6
    // March 09:00. While load() fills the boxes this must not run, or the stored end would be
    // replaced by a calculated one. If no end can be worked out, the box is left as it is.
    connect(bas, &QDateTimeEdit::dateTimeChanged, this, [this, bas, bit] {
        if (m_loading)
            return;
        auto *days = static_cast<QSpinBox *>(m_f.value(QStringLiteral("TOPLAM_GUN")));
        const QVariant start = dateValue(bas);
        const QDateTime end = ProgrammeEnd(start.toDateTime(), days->value(), dateValue(bit).toDateTime());
        if (end.isValid())
            setDateValue(bit, end);
    });
    connect(status, &QComboBox::activated, this, [this, status] { RunGuarded([&] { setStatus(comboValue(status)); }); });
    connect(place, &QComboBox::activated, this, [this] { RunGuarded([this] { showLocation(); }); });
    // Reacts to the grade column alone. The table also emits this signal when code sets a cell, so
    // loading, adding a row and the correction in setGrade() raise m_loading first.
    connect(m_parts, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (m_loading || it->column() != PcPuan)
            return;
        bool ok = false;
        // The Turkish reading comes first and the plain one second, so both "72,5" and "72.5" give
        // 72.5. A text that neither can read leaves the status alone and is reported by save()
        // with its row.
        const double g = QLocale(QLocale::Turkish).toDouble(it->text(), &ok);
        const double g2 = ok ? g : it->text().toDouble(&ok);
        if (ok)
            setGrade(it->row(), g2);
    });
    connect(docs, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            // Documents are attached under the programme's key, so an unsaved programme, whose id
            // is still 0, has none to show.
            if (m_id > 0)
                ShowDocuments(106, m_id, 0, 0);
        });
    });
    connect(inv, &QToolButton::clicked, this, [this] { RunGuarded([this] { printInvitation(); }); });
    connect(letter, &QAction::triggered, this, [this] { RunGuarded([this] { printInvitation(); }); });
    connect(mail, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (m_id <= 0)
                return;
            // In a private folder: the system temporary folder is shared with every user.
            const QString folder = NewPrivateTempFolder();
            if (folder.isEmpty())
                throw DbError(QStringLiteral("Geçici klasör oluşturulamadı."));
            // The file name is appended without a separator, so the folder has to come with its
            // closing slash.
            const QString pdf = folder + QStringLiteral("Davetiye_%1.pdf").arg(m_id);
            // With a file name the invitation is written as a PDF instead of being previewed. This
            // happens before the mail program starts, because that program is given the path of
            // the file as an attachment.
            printInvitation(pdf);
            Ui().startProgram(QStringLiteral("xdg-email"),
                              {QStringLiteral("--subject"), QStringLiteral("Eğitim Davetiyesi"), QStringLiteral("--attach"), pdf});
        });
    });
    connect(excel, &QAction::triggered, this, [this] { RunGuarded([this] { exportInvitationData(); }); });
    connect(vazgec, &QPushButton::clicked, this, &QDialog::reject);

    // These buttons write. Documents, invitation and export stay enabled, since users who may only
    // read can use them too.
    for (auto *w : {addPart, delPart, sakla, design})
        w->setEnabled(m_write);
    // Text boxes become read-only rather than disabled, so long texts can still be scrolled and
    // copied. Boxes without a comparable state in this loop, such as combos and dates, are
    // disabled.
    if (!m_write) {
        for (QWidget *w : std::as_const(m_f)) {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setReadOnly(true);
            else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
                m->setReadOnly(true);
            else
                w->setEnabled(false);
        }
        m_parts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // Users of one organisation keep their own.
    if (progUserOrg() != 0)
        org->setEnabled(false);
    // Loading comes last, when all boxes exist: load() walks through m_f and its helpers write to
    // the participants' table, the detail tab and the address label.
    load();
    m_tabs->setCurrentIndex(0);
    resize(1000, 720);
}

TFormEditEgitimProgram::~TFormEditEgitimProgram() = default;

// Fills the boxes from the stored row, or from defaults for a new programme. m_loading is up
// meanwhile, so that setting the start does not recalculate the end.
void TFormEditEgitimProgram::load()
{
    m_loading = true;
    QVariantMap v;
    if (!m_new) {
        const PgResult r = MainConnection().exec(QStringLiteral("SELECT * FROM EGITIMPR WHERE EPR_ID = :ID"),
                                                 {{QStringLiteral("ID"), m_id}});
        v = rowMap(r, 0);
    } else {
        // A new programme starts with the user's organisation and status 1. The remaining keys are
        // missing from the map and are read as null, which empties their boxes.
        v[QStringLiteral("ORG_TIP")] = progUserOrg() != 0 ? progUserOrg() : int(CurrentUser.org_tip);
        v[QStringLiteral("STATU")] = 1;
    }
    // Who set the status and when has no box on the form. Both are kept in members so that save()
    // writes them back unchanged unless setStatus() has replaced them.
    m_statuKisi = v.value(QStringLiteral("STATU_KISI"));
    m_statuTrh = v.value(QStringLiteral("STATU_TRH"));
    // The type of the box decides how a value is shown. A new kind of box needs a branch here and
    // the matching one in values(), otherwise its field is shown empty and saved as null.
    for (auto it = m_f.cbegin(); it != m_f.cend(); ++it) {
        const QVariant val = v.value(it.key());
        QWidget *w = it.value();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(val.toString());
        else if (auto *c = qobject_cast<QComboBox *>(w)) {
            setComboValue(c, val);
            // A stored value may be missing from the offered entries, for instance an organisation
            // that "cxOrg" does not contain. It is added and selected, because values() would
            // otherwise return null and the next save would erase it. An organisation gets its
            // caption from "cxRepOrg"; other fields show the raw value.
            if (!val.isNull() && comboValue(c).toString() != val.toString()) {
                c->addItem(it.key() == QLatin1String("ORG_TIP") ? ValueLists::instance().find(QStringLiteral("cxRepOrg"))->captionOf(val)
                                                                : val.toString(),
                           val);
                c->setCurrentIndex(c->count() - 1);
            }
        } else if (auto *d = qobject_cast<QDateTimeEdit *>(w))
            setDateValue(d, val);
        else if (auto *s = qobject_cast<QSpinBox *>(w))
            s->setValue(val.toInt());
        else if (auto *ds = qobject_cast<QDoubleSpinBox *>(w))
            ds->setValue(val.toDouble());
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setPlainText(val.toString());
    }
    // Lowered before the next call because m_loading is a plain flag, not a counter:
    // loadParticipants() raises and lowers it by itself.
    m_loading = false;
    loadParticipants();
    // Selecting an entry by code does not emit activated, so the training's details and the
    // address have to be fetched explicitly.
    showTrainingDetail();
    showLocation();
}

// The counterpart of load(): collects the boxes under their column names. A blank line edit gives
// null, while a multi-line text gives an empty text. A number box cannot be empty, so a null
// column that was loaded as 0 comes back as 0.
QVariantMap TFormEditEgitimProgram::values() const
{
    QVariantMap v;
    for (auto it = m_f.cbegin(); it != m_f.cend(); ++it) {
        QWidget *w = it.value();
        QVariant val;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            val = e->text().trimmed().isEmpty() ? QVariant() : QVariant(e->text().trimmed());
        else if (auto *c = qobject_cast<QComboBox *>(w))
            val = comboValue(c);
        else if (auto *d = qobject_cast<QDateTimeEdit *>(w))
            val = dateValue(d);
        else if (auto *s = qobject_cast<QSpinBox *>(w))
            val = s->value();
        else if (auto *ds = qobject_cast<QDoubleSpinBox *>(w))
            val = ds->value();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            val = m->toPlainText();
        v[it.key()] = val;
    }
    // The text of the id box is replaced by the real key, or by null while the programme is
    // unsaved, so the value does not depend on what the box shows.
    v[QStringLiteral("EPR_ID")] = m_id > 0 ? QVariant(m_id) : QVariant();
    v[QStringLiteral("STATU_KISI")] = m_statuKisi;
    v[QStringLiteral("STATU_TRH")] = m_statuTrh;
    return v;
}

// Rebuilds the table from the database, which drops edits in it that have not been saved. An
// unsaved programme has no participants and gets an empty table.
void TFormEditEgitimProgram::loadParticipants()
{
    m_loading = true;
    m_parts->setRowCount(0);
    if (m_id > 0) {
        // The cells below take their values by position, so the order of this SELECT must not
        // change without them. The dealer's name falls back to its code when the dealer is missing
        // or has no name.
        const PgResult r = MainConnection().exec(
            QStringLiteral("SELECT k.SIRA_NO, k.BAYI_KOD, COALESCE(s.SER_ADI2, k.BAYI_KOD) AS SER_ADI2, k.PER_KOD, "
                           "k.PASAPORT_ID, k.PASAPORT_NO, k.PER_ADI, k.STATU, k.PUAN FROM EGITIMPER k "
                           "LEFT JOIN SERVISLR s ON s.SER_KOD = k.BAYI_KOD WHERE k.EPR_ID = :ID ORDER BY k.SIRA_NO"),
            {{QStringLiteral("ID"), m_id}});
        for (int i = 0; i < r.rowCount(); ++i) {
            m_parts->insertRow(i);
            m_parts->setItem(i, PcSira, roItem(r.value(i, 0).toString()));
            auto *dealer = roItem(r.value(i, 2).toString());
            dealer->setData(Qt::UserRole, r.value(i, 1));
            m_parts->setItem(i, PcBayi, dealer);
            m_parts->setItem(i, PcPerKod, roItem(r.value(i, 3).toString()));
            m_parts->setItem(i, PcPasaportId, roItem(r.value(i, 4).toString()));
            m_parts->setItem(i, PcPasaport, new QTableWidgetItem(r.value(i, 5).toString()));
            m_parts->setItem(i, PcAdi, new QTableWidgetItem(r.value(i, 6).toString()));
            // The status sits in a combo laid over the cell, not in an item. setGrade() and save()
            // therefore reach it through cellWidget(), and changing it does not raise itemChanged.
            auto *st = valueListCombo(m_parts, QStringLiteral("cmbKatilimStatu"), QStringLiteral("cxRepEgitimPersonelDurum"), false);
            setComboValue(st, r.value(i, 7).isNull() ? QVariant(0) : r.value(i, 7));
            st->setEnabled(m_write);
            m_parts->setCellWidget(i, PcStatu, st);
            // No grade is shown as an empty cell, which differs from a grade of 0, and save()
            // turns it back into null. Numbers are written with a point, so 72.5 appears as
            // "72.5".
            m_parts->setItem(i, PcPuan, new QTableWidgetItem(r.isNull(i, 8) ? QString() : QString::number(r.value(i, 8).toDouble())));
        }
    }
    m_loading = false;
}

// Shows the training's own scope, notes and length, not the days and hours entered for this
// programme. Without a chosen training the query runs with 0, and when no row comes back the tab
// is cleared.
void TFormEditEgitimProgram::showTrainingDetail()
{
    const QVariant id = comboValue(static_cast<QComboBox *>(m_f.value(QStringLiteral("EGIT_ID"))));
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT EGIT_KAPSAM, EGIT_ACIKLAMA, EGITIM_GUN, EGITIM_SAAT "
                                                            "FROM EGITIM WHERE EGIT_ID = :ID"),
                                             {{QStringLiteral("ID"), id.isNull() ? QVariant(0) : id}});
    m_kapsam->setPlainText(r.rowCount() ? r.value(0, 0).toString() : QString());
    m_aciklama->setPlainText(r.rowCount() ? r.value(0, 1).toString() : QString());
    m_detailDuration->setText(r.rowCount() ? QStringLiteral("%1 gün, %2 saat").arg(r.value(0, 2).toInt()).arg(r.value(0, 3).toInt())
                                           : QString());
}

// Works like showTrainingDetail() for the address of the chosen location. The address is for
// display and is not saved with the programme.
void TFormEditEgitimProgram::showLocation()
{
    const QVariant id = comboValue(static_cast<QComboBox *>(m_f.value(QStringLiteral("EYER_ID"))));
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT EYER_ADRES FROM EGITIMYER WHERE EYER_ID = :ID"),
                                             {{QStringLiteral("ID"), id.isNull() ? QVariant(0) : id}});
    m_address->setText(r.rowCount() ? r.value(0, 0).toString() : QString());
}

// Takes over the training's quota, days, hours, fee and currency as proposals for the programme.
// Values typed before are overwritten, also when the same training is chosen again. Without a
// training the detail tab is cleared and the numbers stay.
void TFormEditEgitimProgram::chooseTraining(const QVariant &trainingId)
{
    if (!m_write)
        return;
    setComboValue(static_cast<QComboBox *>(m_f.value(QStringLiteral("EGIT_ID"))), trainingId);
    showTrainingDetail();
    if (trainingId.isNull())
        return;
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT KONTENJAN, EGITIM_GUN, EGITIM_SAAT, EGIT_UCRET, EGIT_UCRET_DVZ "
                                                            "FROM EGITIM WHERE EGIT_ID = :ID"),
                                             {{QStringLiteral("ID"), trainingId}});
    if (!r.rowCount())
        return;
    // The casts rely on the box types created in the constructor: quota, days and hours are whole
    // numbers, the fee is a decimal box. Replacing one of them there requires a change here as
    // well. Null columns become 0.
    static_cast<QSpinBox *>(m_f.value(QStringLiteral("KONTENJAN")))->setValue(r.value(0, 0).toInt());
    static_cast<QSpinBox *>(m_f.value(QStringLiteral("TOPLAM_GUN")))->setValue(r.value(0, 1).toInt());
    static_cast<QSpinBox *>(m_f.value(QStringLiteral("TOPLAM_SAAT")))->setValue(r.value(0, 2).toInt());
    static_cast<QDoubleSpinBox *>(m_f.value(QStringLiteral("EGIT_UCRET")))->setValue(r.value(0, 3).toDouble());
    setComboValue(static_cast<QComboBox *>(m_f.value(QStringLiteral("EGIT_UCRET_DVZ"))), r.value(0, 4));
}

void TFormEditEgitimProgram::setStatus(const QVariant &status)
{
    if (!m_write)
        return;
    setComboValue(static_cast<QComboBox *>(m_f.value(QStringLiteral("STATU"))), status);
    // Who set it: the user's headquarters person code when it is a number, else nobody (the
    // status is still set).
    bool ok = false;
    const int per = CurrentUser.per_kod.trimmed().toInt(&ok);
    // The code is kept if it is a number from 1 to 32767, the largest signed 16-bit value. "123"
    // gives 123, while "AB12" and "40000" give null. Person and time stay in memory until save()
    // writes them together with the status.
    m_statuKisi = ok && per > 0 && per <= 32767 ? QVariant(per) : QVariant();
    m_statuTrh = ServerNow();
}

// Sets the participant's status from the grade and brings the cell into plain form. A grade of 71
// gives status 9. A grade of 70.5 is rounded to the even 70 and gives 4, and 0 leaves the status
// unchanged. Nothing is written to the database before save().
void TFormEditEgitimProgram::setGrade(int row, double grade)
{
    if (row < 0 || row >= m_parts->rowCount())
        return;
    auto *st = static_cast<QComboBox *>(m_parts->cellWidget(row, PcStatu));
    if (!st)
        return;
    const int now = comboValue(st).toInt();
    const int next = GradeStatus(grade, now);
    if (next != now)
        setComboValue(st, next);
    // The comparison reads the cell with a decimal point. A typed "72,5" cannot be read that way
    // and is replaced by "72.5"; a typed "72.5" stays. m_loading is raised around the change so
    // that itemChanged does not call this method again.
    if (!m_loading && m_parts->item(row, PcPuan) && m_parts->item(row, PcPuan)->text().toDouble() != grade) {
        m_loading = true;
        m_parts->item(row, PcPuan)->setText(QString::number(grade));
        m_loading = false;
    }
}

// Works in three stages: check and collect everything from the form, write it in one transaction,
// then take over the new state and look for clashes. A failure in the first two returns false and
// leaves the editor as it was.
bool TFormEditEgitimProgram::save()
{
    if (!m_write)
        return false;   // without the write right the programme cannot change; nothing is said
    QVariantMap v = values();
    if (v.value(QStringLiteral("EGIT_ID")).isNull()) {
        ShowInfo(QStringLiteral("Eğitim Bilgisini Vermeden Kayıt Saklanamaz."));
        return false;
    }
    // Grades and texts of the participants, checked before anything is written.
    struct Part {
        int sira;
        QVariant pasaport, adi, statu, puan;
    };
    QList<Part> parts;
    for (int r = 0; r < m_parts->rowCount(); ++r) {
        // Empty texts become null. Passport number and name are cut to 15 and 50 characters, the
        // same limits as in addParticipant().
        Part p;
        p.sira = m_parts->item(r, PcSira)->text().toInt();
        const QString pas = m_parts->item(r, PcPasaport)->text().trimmed();
        const QString adi = m_parts->item(r, PcAdi)->text().trimmed();
        p.pasaport = pas.isEmpty() ? QVariant() : QVariant(pas.left(15));
        p.adi = adi.isEmpty() ? QVariant() : QVariant(adi.left(50));
        p.statu = comboValue(static_cast<QComboBox *>(m_parts->cellWidget(r, PcStatu)));
        const QString g = m_parts->item(r, PcPuan)->text().trimmed();
        if (!g.isEmpty()) {
            bool ok = false;
            // Read in the same order as in the itemChanged handler, so a grade is understood alike
            // while typing and while saving. An empty cell leaves p.puan null.
            double d = QLocale(QLocale::Turkish).toDouble(g, &ok);
            if (!ok)
                d = g.toDouble(&ok);
            if (!ok) {
                // The message counts rows as the user sees them, starting with 1. That is not the
                // participant's SIRA_NO, which can have gaps after a deletion.
                ShowWarning(QStringLiteral("Geçersiz not: %1. satır").arg(r + 1));
                return false;
            }
            p.puan = d;
        }
        parts << p;
    }
    PgConnection &c = MainConnection();
    // One list feeds both INSERT and UPDATE. Each name is at once the column, the parameter and
    // the key in values(), so a name that values() does not deliver would be written as null. The
    // names go into the SQL text; the values are bound as parameters.
    static const QStringList cols = {"EGIT_ID",    "ORG_TIP",     "BAS_TRH",   "BIT_TRH",       "TOPLAM_GUN", "TOPLAM_SAAT",
                                     "KONTENJAN",  "EYER_ID",     "EGITMEN_ID", "EGITMEN_DIGER", "BILGI",      "SONUC",
                                     "DAVET_TRH",  "STATU",       "STATU_TRH", "STATU_KISI",    "EGIT_UCRET", "EGIT_UCRET_DVZ"};
    // The key is kept in a local variable until the commit. If the transaction fails, m_id and
    // m_new are unchanged and the next attempt inserts again instead of updating a row that does
    // not exist.
    int id = m_id;
    try {
        Transaction tr(c);
        QVariantMap p;
        for (const QString &col : cols)
            p[col] = v.value(col);
        p[QStringLiteral("USR")] = CurrentUser.login;
        if (m_new) {
            id = c.exec(QStringLiteral("SELECT YENINO FROM SP_NEW_NEWEGITIMPR()")).value(0, 0).toInt();
            p[QStringLiteral("EPR_ID")] = id;
            QStringList values;
            for (const QString &col : cols)
                values << QLatin1Char(':') + col;
            c.exec(QStringLiteral("INSERT INTO EGITIMPR (EPR_ID, %1, INS_USER, INS_DATE) VALUES (:EPR_ID, %2, :USR, "
                                  "clock_timestamp())")
                       .arg(cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                   p);
        } else {
            p[QStringLiteral("EPR_ID")] = id;
            QStringList sets;
            for (const QString &col : cols)
                sets << col + QStringLiteral(" = :") + col;
            c.exec(QStringLiteral("UPDATE EGITIMPR SET %1, UPD_USER = :USR, UPD_DATE = clock_timestamp() WHERE EPR_ID = :EPR_ID")
                       .arg(sets.join(QStringLiteral(", "))),
                   p);
        }
        // Participants are updated here and neither added nor deleted; addParticipant() and
        // deleteParticipant() do that at once. Rows are matched by programme and SIRA_NO. A
        // programme saved for the first time has none yet, because adding one saves the programme
        // first.
        for (const Part &pt : parts)
            c.exec(QStringLiteral("UPDATE EGITIMPER SET PASAPORT_NO = :PAS, PER_ADI = :ADI, STATU = :ST, PUAN = :PUAN "
                                  "WHERE EPR_ID = :ID AND SIRA_NO = :SIRA"),
                   {{QStringLiteral("PAS"), pt.pasaport},
                    {QStringLiteral("ADI"), pt.adi},
                    {QStringLiteral("ST"), pt.statu},
                    {QStringLiteral("PUAN"), pt.puan},
                    {QStringLiteral("ID"), id},
                    {QStringLiteral("SIRA"), pt.sira}});
        tr.commit();
    } catch (const DbError &e) {
        ShowError(e.message());   // the editor keeps what was typed
        return false;
    }
    // Reached after the commit. From here on the programme exists, and further saves take the
    // UPDATE branch.
    m_id = id;
    m_new = false;
    static_cast<QLineEdit *>(m_f.value(QStringLiteral("EPR_ID")))->setText(QString::number(id));
    TakeShownBoxes(this);   // what is shown now is saved
    // A clash is a warning and not a refusal: the programme is already stored and the method still
    // returns true. The tab with the clashes is brought to the front.
    if (runClashCheck() > 0) {
        ShowWarning(QStringLiteral("Çakışma mevcut!"));
        m_tabs->setCurrentWidget(m_clash);
    }
    return true;
}

// Asks the database function for clashes in the programme's period, location and trainer, shows
// them and returns their number. The values come from the boxes, which equal the stored row when
// save() calls it. An unsaved programme has no key to pass, so the table is emptied and 0
// returned.
int TFormEditEgitimProgram::runClashCheck()
{
    m_clash->setRowCount(0);
    if (m_id <= 0)
        return 0;
    const QVariantMap v = values();
    const PgResult r = MainConnection().exec(
        QStringLiteral("SELECT c.EPR_ID, c.EGIT_ID, c.BAS_TRH, c.BIT_TRH, y.EYER_AD, t.EGITMEN_AD, c.BAYI_KOD, c.PER_KOD, "
                       "c.ERR_YER, c.ERR_EGITMEN, c.ERR_PER FROM SP_EGITIM_CAKISMA(:T1, :T2, :ID, :YER, :EGT) c "
                       "LEFT JOIN EGITIMYER y ON y.EYER_ID = c.EYER_ID LEFT JOIN EGITMEN t ON t.EGITMEN_ID = c.EGITMEN_ID "
                       "ORDER BY c.EPR_ID, c.BAYI_KOD, c.PER_KOD"),
        {{QStringLiteral("T1"), v.value(QStringLiteral("BAS_TRH"))},
         {QStringLiteral("T2"), v.value(QStringLiteral("BIT_TRH")).isNull() ? v.value(QStringLiteral("BAS_TRH"))
                                                                             : v.value(QStringLiteral("BIT_TRH"))},
         {QStringLiteral("ID"), m_id},
         {QStringLiteral("YER"), v.value(QStringLiteral("EYER_ID"))},
         {QStringLiteral("EGT"), v.value(QStringLiteral("EGITMEN_ID"))}});
    m_clash->setRowCount(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i)
        for (int c = 0; c < 11; ++c)
            m_clash->setItem(i, c, roItem(c == 2 || c == 3 ? progDtText(r.value(i, c)) : r.value(i, c).toString()));
    return r.rowCount();
}

bool TFormEditEgitimProgram::addParticipant()
{
    if (!m_write)
        return false;
    // A new programme gets its key first; without it no participant is added.
    if (m_new && !save())
        return false;
    if (m_id <= 0)
        return false;
    const TDonPara d = PickDealerPersonnel(1);
    // An empty person code means that nobody was chosen in the picker.
    if (d.KodStr.isEmpty())
        return false;
    PgConnection &c = MainConnection();
    int sira = 0;
    {
        // The next number is drawn and used within one transaction. The commit makes the
        // participant permanent at once, so closing the editor without "Sakla" does not remove it.
        Transaction tr(c);
        sira = c.exec(QStringLiteral("SELECT SP_NEW_EGITIMPER_SIRA(:ID)"), {{QStringLiteral("ID"), m_id}}).value(0, 0).toInt();
        c.exec(QStringLiteral("INSERT INTO EGITIMPER (EPR_ID, SIRA_NO, BAYI_KOD, PER_KOD, PER_ADI, PASAPORT_NO, STATU) "
                              "VALUES (:ID, :SIRA, :BAYI, :PER, :ADI, :PAS, 1)"),
               {{QStringLiteral("ID"), m_id},
                {QStringLiteral("SIRA"), sira},
                {QStringLiteral("BAYI"), d.BayiKod},
                {QStringLiteral("PER"), d.KodStr},
                {QStringLiteral("ADI"), d.IlkStr.left(50)},
                {QStringLiteral("PAS"), d.Kod2Str.isEmpty() ? QVariant() : QVariant(d.Kod2Str.left(15))}});
        tr.commit();
    }
    // The new row joins the grid; edits of the other rows stay until the next "Sakla".
    m_loading = true;
    const int r = m_parts->rowCount();
    m_parts->insertRow(r);
    m_parts->setItem(r, PcSira, roItem(QString::number(sira)));
    const QString dealerName =
        c.exec(QStringLiteral("SELECT COALESCE(SER_ADI2, SER_KOD) FROM SERVISLR WHERE SER_KOD = :K"), {{QStringLiteral("K"), d.BayiKod}})
            .value(0, 0)
            .toString();
    // If no name was found for the dealer, the code is shown, as loadParticipants() does.
    auto *dealer = roItem(dealerName.isEmpty() ? d.BayiKod : dealerName);
    dealer->setData(Qt::UserRole, d.BayiKod);
    m_parts->setItem(r, PcBayi, dealer);
    m_parts->setItem(r, PcPerKod, roItem(d.KodStr));
    m_parts->setItem(r, PcPasaportId, roItem(QString()));
    // The cell shows the passport number and name in full although the INSERT cut them. save()
    // cuts them again to the same lengths, so the stored values do not change through this.
    m_parts->setItem(r, PcPasaport, new QTableWidgetItem(d.Kod2Str));
    m_parts->setItem(r, PcAdi, new QTableWidgetItem(d.IlkStr));
    auto *st = valueListCombo(m_parts, QStringLiteral("cmbKatilimStatu"), QStringLiteral("cxRepEgitimPersonelDurum"), false);
    // The same status as in the INSERT above; both have to be changed together, or the next save
    // would replace the stored value.
    setComboValue(st, 1);
    m_parts->setCellWidget(r, PcStatu, st);
    m_parts->setItem(r, PcPuan, new QTableWidgetItem(QString()));
    m_loading = false;
    return true;
}

// Deletes at once and does not wait for "Sakla". The numbers of the remaining participants are not
// moved up, because save() finds their rows by SIRA_NO.
void TFormEditEgitimProgram::deleteParticipant(int row)
{
    if (!m_write || row < 0 || row >= m_parts->rowCount())
        return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes)
        return;
    // The row leaves the table after the deletion has succeeded. If the statement throws, the
    // participant stays visible and can be tried again.
    MainConnection().exec(QStringLiteral("DELETE FROM EGITIMPER WHERE EPR_ID = :ID AND SIRA_NO = :SIRA"),
                          {{QStringLiteral("ID"), m_id}, {QStringLiteral("SIRA"), m_parts->item(row, PcSira)->text().toInt()}});
    m_parts->removeRow(row);
}

QString TFormEditEgitimProgram::invitationTemplate()
{
    // A template of the old report designer cannot be read here.
    return StoredTemplateOrDefault(MainConnection(), kTemplateCode, kTemplateType, kTemplateMark, DefaultInvitationTemplate(),
                                   QStringLiteral("Kayıtlı davetiye şablonu okunamadı; standart şablon kullanılıyor."));
}

// Builds the invitation from the stored rows and not from the boxes, so changes that have not been
// saved do not appear in it. Without a file name it opens the preview; with one it writes the PDF.
void TFormEditEgitimProgram::printInvitation(const QString &pdfFile)
{
    if (m_id <= 0)
        return;
    PgConnection &c = MainConnection();
    QMap<QString, QVariantMap> sets;
    sets[QStringLiteral("EgitimProgrami")] = rowMap(c.exec(QStringLiteral("SELECT * FROM EGITIMPR WHERE EPR_ID = :ID"),
                                                            {{QStringLiteral("ID"), m_id}}),
                                                     0);
    // The reference points into sets and is still read while further keys are added. QMap does not
    // move existing entries on insertion, so it stays valid as long as sets is not copied in
    // between.
    const QVariantMap &pr = sets[QStringLiteral("EgitimProgrami")];
    sets[QStringLiteral("Egitim")] = rowMap(c.exec(QStringLiteral("SELECT * FROM EGITIM WHERE EGIT_ID = :ID"),
                                                    {{QStringLiteral("ID"), pr.value(QStringLiteral("EGIT_ID"), 0)}}),
                                             0);
    // A programme without a trainer passes null, which equals no key, so no row is found and
    // rowMap() gives an empty map. The default 0 applies when the programme row itself is missing.
    sets[QStringLiteral("Egitmen")] = rowMap(c.exec(QStringLiteral("SELECT * FROM EGITMEN WHERE EGITMEN_ID = :ID"),
                                                     {{QStringLiteral("ID"), pr.value(QStringLiteral("EGITMEN_ID"), 0)}}),
                                              0);
    sets[QStringLiteral("EgitimYeri")] = rowMap(c.exec(QStringLiteral("SELECT * FROM EGITIMYER WHERE EYER_ID = :ID"),
                                                        {{QStringLiteral("ID"), pr.value(QStringLiteral("EYER_ID"), 0)}}),
                                                 0);
    QList<QVariantMap> participants;
    const PgResult k = c.exec(QStringLiteral("SELECT k.*, s.SER_ADI2 FROM EGITIMPER k LEFT JOIN SERVISLR s ON s.SER_KOD = k.BAYI_KOD "
                                             "WHERE k.EPR_ID = :ID ORDER BY k.SIRA_NO"),
                              {{QStringLiteral("ID"), m_id}});
    for (int i = 0; i < k.rowCount(); ++i)
        participants << rowMap(k, i);
    const QString text = RenderInvitation(invitationTemplate(), sets, participants);
    PrintDocument doc;
    doc.title = QStringLiteral("Eğitim Davetiyesi");
    doc.page.fontPt = 11;
    doc.page.fitToWidth = true;
    doc.columns = {PrintColumn{QString(), 1, Qt::AlignLeft}};
    // Long lines are wrapped at word boundaries so that nothing is cut off on the page.
    QStringList lines;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        QString rest = raw;
        // Cuts at the last space up to position 85, so a piece has at most 85 characters. A word
        // without a space is cut hard: 200 characters become 85, 85 and 30. Without the test of
        // cut, a missing space (-1) would leave the rest unchanged and the loop would never end.
        // trimmed() removes the space at the cut.
        while (rest.size() > 85) {
            qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), 85);
            if (cut <= 0)
                cut = 85;
            lines << rest.left(cut);
            rest = rest.mid(cut).trimmed();
        }
        lines << rest;
    }
    bool first = true;
    for (const QString &line : std::as_const(lines)) {
        // The first line that is not blank becomes the title; with the built-in template that is
        // its heading. Blank lines before it and all lines after it are printed as ordinary text,
        // so the spacing of the template is kept.
        if (first && !line.trimmed().isEmpty()) {
            doc.bands << PrintBand(PrintBand::Title, 0, line);
            first = false;
            continue;
        }
        doc.bands << PrintBand(PrintBand::Detail, 0, QString(), {line});
    }
    if (!pdfFile.isEmpty()) {
        const QString err = WritePdf(doc, pdfFile);
        if (!err.isEmpty())
            ShowError(err);
        return;
    }
    PreviewDocument(doc, this);
}

void TFormEditEgitimProgram::designInvitation()
{
    if (!m_write)
        return;
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("FormDavetiyeDizayn"));
    dlg.setWindowTitle(QStringLiteral("Davetiye Dizayn"));
    auto *v = new QVBoxLayout(&dlg);
    v->addWidget(new QLabel(QStringLiteral("Alanlar: {EgitimProgrami.ALAN}, {Egitim.ALAN}, {Egitmen.ALAN}, {EgitimYeri.ALAN}; "
                                           "katılımcı bloğu [EgitimKatilim] ... [/EgitimKatilim] arasında {EgitimKatilim.ALAN}."),
                            &dlg));
    auto *edit = new QPlainTextEdit(&dlg);
    edit->setObjectName(QStringLiteral("memSablon"));
    // Starts from the template in use, which is the built-in one until another has been stored.
    edit->setPlainText(invitationTemplate());
    v->addWidget(edit, 1);
    auto *bar = new QHBoxLayout;
    auto *ok = NamedButton(&dlg, "btnSakla", QStringLiteral("Sakla"));
    auto *cancel = NamedButton(&dlg, "btnVazgec", QStringLiteral("Vazgeç"));
    bar->addStretch();
    bar->addWidget(ok);
    bar->addWidget(cancel);
    v->addLayout(bar);
    connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    dlg.resize(700, 500);
    if (Ui().execDialog(&dlg) != QDialog::Accepted)
        return;
    // Stored under the same code, type and mark with which invitationTemplate() reads, so the next
    // invitation uses it. The text box can still be read after the dialog has closed, because dlg
    // lives until this method returns.
    WriteStoredTemplate(MainConnection(), kTemplateCode, kTemplateType, kTemplateMark, edit->toPlainText());
}

// Joins each participant with programme, training, trainer, location and dealer, one row per
// person. The data comes from the database, so a new programme is saved first, and unsaved changes
// of an existing one are not contained.
bool TFormEditEgitimProgram::loadInvitationData()
{
    if (m_new && !save())
        return false;
    if (m_id <= 0)
        return false;
    // The dealer's authorised person (duty 1) and service manager (duty 2): working, of the
    // automotive organisation (an empty organisation counts as automotive).
    auto contact = [](const char *duty, const char *col) {
        // Builds a subquery for one column of the dealer's contact. It refers to the alias k of
        // the outer query and takes the lowest ISCI_KOD when several persons fit, so a participant
        // never appears twice. A leaving date before 1902-09-26 counts as still working. The bit
        // test admits organisations 1 and 3 but not 2.
        return QStringLiteral("(SELECT u.%2 FROM ISCIUSTA u WHERE u.SERVIS_KOD = k.BAYI_KOD AND u.GOREV1 = '%1' "
                              "AND (u.AYRILIS_TRH IS NULL OR u.AYRILIS_TRH < DATE '1902-09-26') "
                              "AND (COALESCE(u.ORG_TIP, 1) & 1) > 0 ORDER BY u.ISCI_KOD LIMIT 1)")
            .arg(QString::fromLatin1(duty), QString::fromLatin1(col));
    };
    m_invDs.close();
    // EMAIL1 joins the addresses of trainer, participant, authorised person and service manager
    // with commas. Blank ones become null, which concat_ws skips: with addresses for trainer and
    // service manager alone the result is "trainer,manager" without stray commas. %2 and %4 occur
    // twice and are replaced at both places by the single arg() call.
    m_invDs.setSql(QStringLiteral(
                       "SELECT p.EPR_ID, e.EGIT_KOD, e.EGIT_AD, t.EGITMEN_AD, t.EMAIL AS EGITMEN_EMAIL, y.EYER_AD, y.EYER_ADRES, "
                       "p.BAS_TRH, p.BIT_TRH, p.STATU, k.BAYI_KOD, s.SER_ADI2, k.PER_KOD, k.PER_ADI, i.EMAIL, "
                       "%1 AS YETKILI, %2 AS YETKILI_EMAIL, %3 AS SERVIS_MUDUR, %4 AS SERVIS_MUDUR_EMAIL, "
                       "concat_ws(',', NULLIF(trim(t.EMAIL), ''), NULLIF(trim(i.EMAIL), ''), NULLIF(trim(%2), ''), "
                       "NULLIF(trim(%4), '')) AS EMAIL1 "
                       "FROM EGITIMPER k JOIN EGITIMPR p ON p.EPR_ID = k.EPR_ID LEFT JOIN EGITIM e ON e.EGIT_ID = p.EGIT_ID "
                       "LEFT JOIN EGITMEN t ON t.EGITMEN_ID = p.EGITMEN_ID LEFT JOIN EGITIMYER y ON y.EYER_ID = p.EYER_ID "
                       "LEFT JOIN SERVISLR s ON s.SER_KOD = k.BAYI_KOD "
                       "LEFT JOIN ISCIUSTA i ON i.SERVIS_KOD = k.BAYI_KOD AND i.ISCI_KOD = k.PER_KOD "
                       "WHERE k.EPR_ID = :ID ORDER BY k.SIRA_NO")
                       .arg(contact("1", "ISCI_ADI"), contact("1", "EMAIL"), contact("2", "ISCI_ADI"), contact("2", "EMAIL")));
    m_invDs.setParam(QStringLiteral("ID"), m_id);
    m_invDs.open();
    // The names have to match the columns and aliases of the query above. Each caption is set on
    // the field and on the grid column.
    const QList<QPair<const char *, QString>> captions = {
        {"EPR_ID", QStringLiteral("Program Id")},      {"EGIT_KOD", QStringLiteral("Eğitim Kodu")},
        {"EGIT_AD", QStringLiteral("Eğitim Adı")},     {"EGITMEN_AD", QStringLiteral("Eğitmen")},
        {"EGITMEN_EMAIL", QStringLiteral("Eğitmen E-mail")}, {"EYER_AD", QStringLiteral("Eğitim Yeri")},
        {"EYER_ADRES", QStringLiteral("Adres")},       {"BAS_TRH", QStringLiteral("Başlama")},
        {"BIT_TRH", QStringLiteral("Bitiş")},          {"STATU", QStringLiteral("Statü")},
        {"BAYI_KOD", QStringLiteral("Bayi Kodu")},     {"SER_ADI2", QStringLiteral("Bayi Adı")},
        {"PER_KOD", QStringLiteral("Personel Kodu")},  {"PER_ADI", QStringLiteral("Personel Adı")},
        {"EMAIL", QStringLiteral("E-mail")},           {"YETKILI", QStringLiteral("Yetkili")},
        {"YETKILI_EMAIL", QStringLiteral("Yetkili E-mail")}, {"SERVIS_MUDUR", QStringLiteral("Servis Müdür")},
        {"SERVIS_MUDUR_EMAIL", QStringLiteral("Servis Müdür E-mail")}, {"EMAIL1", QStringLiteral("Email1")}};
    for (const auto &c : captions) {
        m_invDs.field(QString::fromLatin1(c.first)).setDisplayLabel(c.second);
        m_invGrid->setColumnCaption(QString::fromLatin1(c.first), c.second);
    }
    m_invDs.field(QStringLiteral("STATU")).setValueList(QStringLiteral("cxRepEgitimStatu"));
    return true;
}

// Loads the data first, since the export takes what the grid holds, and stops when the programme
// could not be saved. The tab is brought forward so that the user sees the rows about to be
// exported.
void TFormEditEgitimProgram::exportInvitationData()
{
    if (!loadInvitationData())
        return;
    m_tabs->setCurrentWidget(m_invGrid);
    ShowGridExportMenu(this, m_invGrid, 0, 0, true);
}
