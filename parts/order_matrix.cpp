/*
 * Edits the table SIPMTRX through two tab pages that share one dataset: a grid of price rows, and
 * seven edit fields bound to the row with price 0. The first show loads the data; a change of page
 * posts a pending row and then sets up filter, cursor and captions for the page shown. Both pages
 * work on the dataset's current row, so any new code that moves the cursor or sets a filter
 * affects the other page too. The navigator buttons go through navigate(), and closing goes
 * through canLeave(), which saves before it lets the window go.
 */
#include "parts/order_matrix.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/grid_editing.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Index i belongs to column A(i+1), and the last letter of a caption names the bound typed beside
// it: index 2, "B+1 - C", labels the edit of A3.
const char *const kBandCaptions[] = {"0 - A", "A+1 - B", "B+1 - C", "C+1 - D", "D+1 - E", "E+1 - F", "F+1 - G"};
// Turns a zero-based index into the column name: 0 gives A1, 6 gives A7. The result serves as
// field name and as SQL parameter, so it has to match the columns of the SELECT below.
QString bandField(int i) { return QStringLiteral("A%1").arg(i + 1); }
}   // namespace

TFormStokAyPrm::TFormStokAyPrm(QWidget *parent) : EditorWindow(parent, Qt::Window)
{
    setCloseRule([this] { return canLeave(); });
    // CreateTFormStokAyPrm finds an open window by this name; change it in both places.
    setObjectName(QStringLiteral("FormStokAyPrm"));
    setWindowTitle(QStringLiteral("Sipariş Stok/Hafta Parametre Matrisi"));
    // Closing destroys the window, so the next request builds a new one and loads the table
    // afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 520);
    // Maintaining the matrix takes the parts order write right; any other letter reads it.
    m_canWrite = CurrentUser.al_sip.left(1) == QLatin1String("Y");

    QMatrix = new Dataset(this);
    QMatrix->setObjectName(QStringLiteral("QMatrix"));
    QMatrix->setSql(QStringLiteral("SELECT FIYAT, A1, A2, A3, A4, A5, A6, A7 FROM SIPMTRX ORDER BY FIYAT"));
    QMatrix->addField(QStringLiteral("FIYAT"), QMetaType::Double).setDisplayLabel(QStringLiteral("Fiyat"))
        .setDisplayFormat(QStringLiteral("#,##0.00 TL")).setRequired(true).setDisplayWidth(14);
    for (int i = 0; i < 7; ++i)
        QMatrix->addField(bandField(i), QMetaType::Double).setDisplayLabel(bandField(i)).setDisplayWidth(9);
    // Builds the SET list "A1 = :A1, A2 = :A2" and so on up to A7 for the update statement.
    QStringList sets;
    for (int i = 0; i < 7; ++i) sets << bandField(i) + QStringLiteral(" = :") + bandField(i);
    QMatrix->setInsertSql(QStringLiteral("INSERT INTO SIPMTRX (FIYAT, A1, A2, A3, A4, A5, A6, A7)"
                                         " VALUES (:FIYAT, :A1, :A2, :A3, :A4, :A5, :A6, :A7)"));
    // The price is both the key and an editable column, so the row is found by its old value:
    // changing 100 to 150 sets FIYAT to 150 where FIYAT is 100.
    QMatrix->setModifySql(QStringLiteral("UPDATE SIPMTRX SET FIYAT = :FIYAT, %1 WHERE FIYAT = :OLD_FIYAT")
                              .arg(sets.join(QStringLiteral(", "))));
    QMatrix->setDeleteSql(QStringLiteral("DELETE FROM SIPMTRX WHERE FIYAT = :OLD_FIYAT"));
    // The write right is applied at several levels: here, in the row model, in the grid, and on
    // the buttons that change data. A new way of editing has to follow m_canWrite as well.
    QMatrix->setReadOnly(!m_canWrite);
    QMatrix->beforePost = [this](Dataset &d) {
        // A price level is entered without decimals; a negative one is refused without a word
        // and the row stays in edit.
        const QVariant v = d.value(QStringLiteral("FIYAT"));
        // 12.6 is stored as 13. A null stays null, because converting it would give 0, the key of
        // the bounds row.
        if (!v.isNull()) d.setValue(QStringLiteral("FIYAT"), double(qRound64(v.toDouble())));
        // The sign is tested after rounding, so -0.6 has become -1 and is refused.
        if (PageControl1->currentIndex() == 0 && d.value(QStringLiteral("FIYAT")).toDouble() < 0) throw SilentAbort();
    };
    DSMatrix = new RowEditModel(QMatrix, this);
    DSMatrix->setEditable(m_canWrite);

    auto *lay = new QVBoxLayout(this);
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto *nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    // The first text of a pair is the action word: it forms the object name, such as nav_first,
    // and is what navigate() compares, so both places must use the same words.
    const std::pair<const char *, const char *> navButtons[] = {{"first", "|<"}, {"prior", "<"},  {"next", ">"},
                                                                {"last", ">|"},  {"insert", "+"}, {"delete", "-"},
                                                                {"post", "✓"},  {"cancel", "✗"}, {"refresh", "↻"}};
    for (const auto &[n, caption] : navButtons) {
        auto *b = NamedButton(DBNavigator1, QByteArray("nav_").append(n).constData(), QString::fromUtf8(caption));
        b->setAutoDefault(false);
        b->setFixedWidth(34);
        const QString action = QString::fromLatin1(n);
        // Moving and refreshing stay available without the write right; the four actions that
        // change or end an edit do not.
        if (!m_canWrite && (action == QLatin1String("insert") || action == QLatin1String("delete")
                            || action == QLatin1String("post") || action == QLatin1String("cancel")))
            b->setEnabled(false);
        nav->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, action] { RunGuarded([this, action] { navigate(action); }); });
    }
    nav->addStretch(1);
    lay->addWidget(DBNavigator1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    gridKatsayi = new GridView(PageControl1, QStringLiteral("gridKatsayi"));
    gridKatsayi->setModel(DSMatrix);
    gridKatsayi->setEditable(m_canWrite);
    LinkGridCursor(gridKatsayi, QMatrix);
    PageControl1->addTab(gridKatsayi, QStringLiteral("Sipariş Katsayıları"));

    auto *bounds = new QWidget(PageControl1);
    bounds->setObjectName(QStringLiteral("tsTalepAdetleri"));
    auto *bl = new QGridLayout(bounds);
    for (int i = 0; i < 7; ++i) {
        bl->addWidget(new QLabel(QString::fromLatin1(kBandCaptions[i]), bounds), i, 0);
        edBand[i] = new DBEdit(bounds);
        edBand[i]->setObjectName(QStringLiteral("ed") + bandField(i));
        // The edit shows the dataset's current row, whichever that is; showBounds() has to put the
        // cursor on the row with price 0 first.
        edBand[i]->setDataBinding(QMatrix, bandField(i));
        bl->addWidget(edBand[i], i, 1);
    }
    btnTalepSakla =
        ActionButton(bounds, "btnTalepSakla", QStringLiteral("Talep Adetleri Sakla"), [this] { btnTalepSaklaClick(); });
    btnTalepSakla->setAutoDefault(false);
    btnTalepSakla->setEnabled(m_canWrite);
    bl->addWidget(btnTalepSakla, 7, 1);
    bl->setRowStretch(8, 1);
    bl->setColumnStretch(2, 1);
    PageControl1->addTab(bounds, QStringLiteral("Talep Adetleri"));
    lay->addWidget(PageControl1, 1);

    // Connected after both pages are in place, because QTabWidget also reports a change when its
    // first page is added, and the dataset is not open by then.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        RunGuarded([this, page] {
            // A pending row is posted before the page is set up, since showCoefficients() closes
            // the dataset and showBounds() moves its cursor.
            if (QMatrix->isEditing()) QMatrix->post();
            if (page == 0) showCoefficients();
            else showBounds();
        });
    });
}

TFormStokAyPrm::~TFormStokAyPrm()
{
    // The grid goes before the query; the page control must not hear of its page leaving.
    PageControl1->disconnect(this);
    delete gridKatsayi;
}

// An empty result means there is no bound, and the caller then falls back to the column name. A
// bound of 0 still gives "0".
QString TFormStokAyPrm::boundCaption(const QVariant &bound)
{
    if (bound.isNull() || !bound.isValid()) return QString();
    return QString::number(qRound64(bound.toDouble()));
}

void TFormStokAyPrm::showCoefficients()
{
    // The filter from an earlier call hides the row with price 0, so it has to go before that row
    // can be located.
    QMatrix->clearFilter();
    QMatrix->close();
    QMatrix->open();
    const bool found = QMatrix->locate(QStringLiteral("FIYAT"), 0.0);
    // With A1 = 5, A2 = 12 and A3 null, the headings read "5", "12" and "A3". Without a bounds row
    // the columns keep their own names.
    for (int i = 0; i < 7; ++i) {
        const QString caption = found ? boundCaption(QMatrix->value(bandField(i))) : QString();
        QMatrix->field(bandField(i)).setDisplayLabel(caption.isEmpty() ? bandField(i) : caption);
        gridKatsayi->setColumnCaption(bandField(i), caption.isEmpty() ? bandField(i) : caption);
    }
    QMatrix->setFilter([](const Dataset &d) { return d.value(QStringLiteral("FIYAT")).toDouble() != 0; });
    // The search left the cursor on the bounds row, which the filter now hides.
    QMatrix->first();
    DBNavigator1->setEnabled(true);
}

void TFormStokAyPrm::showBounds()
{
    // Moving through the rows would take the seven edits off the bounds row, so the navigator is
    // off until showCoefficients() enables it again.
    DBNavigator1->setEnabled(false);
    QMatrix->clearFilter();
    if (!QMatrix->locate(QStringLiteral("FIYAT"), 0.0) && m_canWrite) {
        // The new row stays pending until the save button, a change of page or closing the window
        // posts it.
        QMatrix->append();
        QMatrix->setValue(QStringLiteral("FIYAT"), 0.0);
    }
}

void TFormStokAyPrm::btnTalepSaklaClick()
{
    if (!m_canWrite || !QMatrix->isEditing()) return;
    QMatrix->post();
}

void TFormStokAyPrm::navigate(const QString &action)
{
    // Refreshing drops a pending edit instead of saving it. The branches down to "last" need no
    // right; whatever follows the m_canWrite test changes data.
    if (action == QLatin1String("refresh")) {
        if (QMatrix->isEditing()) QMatrix->cancel();
        showCoefficients();
    } else if (action == QLatin1String("first")) QMatrix->first();
    else if (action == QLatin1String("prior")) QMatrix->prior();
    else if (action == QLatin1String("next")) QMatrix->next();
    else if (action == QLatin1String("last")) QMatrix->last();
    else if (!m_canWrite) return;
    else if (action == QLatin1String("insert")) QMatrix->append();
    else if (action == QLatin1String("delete")) {
        if (QMatrix->hasCurrentRow() && AskYesNo(QStringLiteral("Kayıt Silinsin mi?")))
            QMatrix->deleteRecord();
    } else if (action == QLatin1String("post")) {
        // Text still in an open cell editor has to reach the row before the test for a pending
        // edit.
        gridKatsayi->commitEdits();
        if (QMatrix->isEditing()) QMatrix->post();
    } else if (action == QLatin1String("cancel")) {
        if (QMatrix->isEditing()) QMatrix->cancel();
    }
}

void TFormStokAyPrm::showEvent(QShowEvent *e)
{
    // A window can receive show events repeatedly, for instance when restored after being
    // minimised; the flag keeps that from reloading the table under a pending edit.
    QWidget::showEvent(e);
    if (m_opened) return;
    m_opened = true;
    RunGuarded([this] { showCoefficients(); });
}

// Saves without asking. The window stays when the before-post hook refuses the price, silently, or
// when the database rejects the row, after a message.
bool TFormStokAyPrm::canLeave()
{
    gridKatsayi->commitEdits();
    if (QMatrix->isEditing()) {
        try {
            QMatrix->post();
        } catch (const SilentAbort &) {
            return false;
        } catch (const DbError &err) {
            ShowFailure(err.message());
            return false;
        }
    }
    return true;
}

QWidget *CreateTFormStokAyPrm(QWidget *owner)
{
    // An open window is handed back as it is, and the owner argument then has no effect.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FormStokAyPrm") && dynamic_cast<TFormStokAyPrm *>(w)) return w;
    return new TFormStokAyPrm(owner);
}
