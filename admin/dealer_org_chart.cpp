/*
 * Draws the position tree in BAYIPOZ as an organisation chart, either filled with one dealer's
 * staff or as the bare template, and lets users with the right edit it. Rows become OrgNode lists
 * whose keys join position id and rank. TOrgChart flattens such a list with outline(), lays it out
 * from that order and reports edits only as signals carrying keys. The dialog turns these keys
 * back into ids, writes to the table and then reloads both charts and the list. The list page
 * instead collects edits in its cells until saveTemplate() stores all rows in one transaction.
 */
#include "admin/dealer_org_chart.h"

#include "admin/admin_services.h"
#include "admin/admin_widgets.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/db/db_errors.h"
#include "core/forms/form_building.h"
#include "core/lists/liste_br.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

using namespace adminui;

namespace {

// Makes the node key: position 12 with rank 0 gives "P12#0". The rank keeps keys unique when
// several people hold one position; positionId() undoes the format, so the two must change
// together.
QString posKey(const QVariant &id, int rank) { return QStringLiteral("P%1#%2").arg(id.toInt()).arg(rank); }

// Box size and gaps in scene units. kGapX separates neighbours on one level and kGapY separates
// levels, also in the horizontal layout, where the levels run along x.
const int kBoxW = 170, kBoxH = 48, kGapX = 24, kGapY = 40;

} // namespace

// Gives one node per person in a position, or one node for a position nobody holds. If two people
// hold position 7 under position 3, the nodes are P7#0 and P7#1, both with parent P3#0.
QList<OrgNode> DealerChartNodes(const QString &dealer)
{
    // The LEFT JOIN keeps unfilled positions, so the branches below them stay attached. SIRA
    // numbers the people of a position from 0 in ISCI_KOD order. POZ_GOREV is cast because it is
    // compared with GOREV1 as text.
    const PgResult r = MainConnection().exec(
        QStringLiteral("SELECT b.POZ_ID, b.POZ_PARENT, b.POZ_TANIM, i.ISCI_ADI, "
                       "(ROW_NUMBER() OVER (PARTITION BY b.POZ_ID ORDER BY i.ISCI_KOD) - 1)::integer AS SIRA "
                       "FROM BAYIPOZ b LEFT JOIN ISCIUSTA i ON i.SERVIS_KOD = :D AND i.GOREV1 = b.POZ_GOREV::text "
                       "ORDER BY b.POZ_PARENT NULLS FIRST, b.POZ_ID, SIRA"),
        {{QStringLiteral("D"), dealer}});
    QList<OrgNode> nodes;
    for (int i = 0; i < r.rowCount(); ++i) {
        OrgNode n;
        const int rank = r.value(i, 4).toInt();
        n.key = posKey(r.value(i, 0), rank);
        // Children hang from rank 0, the one rank each position has even without staff. With
        // several people in the parent position, the whole branch is therefore drawn under the
        // first of them.
        n.parent = r.isNull(i, 1) ? QString() : posKey(r.value(i, 1), 0);
        // A position without a person at the dealer has no text.
        n.text = r.isNull(i, 3) ? QString() : r.value(i, 3).toString() + QStringLiteral("\r\n") + r.value(i, 2).toString();
        nodes << n;
    }
    return nodes;
}

// Gives one node per position, with rank 0 and only the title as text. That text is what a double
// click offers for editing, so it must hold nothing but POZ_TANIM.
QList<OrgNode> TemplateChartNodes()
{
    const PgResult r = MainConnection().exec(
        QStringLiteral("SELECT POZ_ID, POZ_PARENT, POZ_TANIM FROM BAYIPOZ ORDER BY POZ_PARENT NULLS FIRST, POZ_ID"));
    QList<OrgNode> nodes;
    for (int i = 0; i < r.rowCount(); ++i)
        nodes << OrgNode{posKey(r.value(i, 0), 0), r.isNull(i, 1) ? QString() : posKey(r.value(i, 1), 0), r.value(i, 2).toString()};
    return nodes;
}

// ---------------------------------------------------------------- chart widget

TOrgChart::TOrgChart(QWidget *parent) : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("OrgChart"));
    setScene(new QGraphicsScene(this));
    setRenderHint(QPainter::Antialiasing);
    setDragMode(QGraphicsView::ScrollHandDrag);
}

// Replaces the data and redraws. As with the other setters that call relayout(), the old scene
// items are gone afterwards, so callers should hold keys and not item pointers.
void TOrgChart::setNodes(const QList<OrgNode> &nodes)
{
    m_nodes = nodes;
    relayout();
}

void TOrgChart::setFit(bool on)
{
    m_fit = on;
    relayout();
}

void TOrgChart::setHorizontal(bool on)
{
    m_horizontal = on;
    relayout();
}

// Lists the nodes as key and depth, with a parent directly before its branch and depth 0 for the
// top. relayout() and the printout both depend on this order. Bad parent links are resolved here,
// so a node is kept even when its parent is missing or part of a loop.
QList<QPair<QString, int>> TOrgChart::outline() const
{
    QHash<QString, int> index;
    for (int i = 0; i < m_nodes.size(); ++i)
        index.insert(m_nodes[i].key, i);
    QHash<QString, QStringList> children;
    QStringList roots;
    for (const OrgNode &n : m_nodes) {
        // A node goes to the top if it has no parent, names itself as parent or names one that is
        // not in the list.
        if (n.parent.isEmpty() || n.parent == n.key || !index.contains(n.parent))
            roots << n.key;
        else
            children[n.parent] << n.key;
    }
    QList<QPair<QString, int>> out;
    QSet<QString> placed;
    std::function<void(const QString &, int)> walk = [&](const QString &k, int depth) {
        placed.insert(k);
        out << qMakePair(k, depth);
        // Checking placed before going down is what ends the recursion when the links form a loop.
        for (const QString &c : children.value(k))
            if (!placed.contains(c))
                walk(c, depth + 1);
    };
    for (const QString &r : roots)
        walk(r, 0);
    // Nodes left over hang from a stored cycle: its members go to the top.
    for (const OrgNode &n : m_nodes) {
        if (placed.contains(n.key))
            continue;
        // Climbs from the node through its parents until a key repeats. With A under B, B under A
        // and C under B, starting at C gives the path C, B, A and stops at B again.
        QStringList path;
        QString cur = n.key;
        while (!path.contains(cur) && !placed.contains(cur) && index.contains(cur)) {
            path << cur;
            cur = m_nodes[index.value(cur)].parent;
        }
        // Only a climb that came back to its own path has found a loop; other endings add nothing
        // here.
        if (placed.contains(cur) || !path.contains(cur))
            continue;
        // Cuts off the nodes that merely lead into the loop: from C, B, A with the repeat at B,
        // this leaves B and A. C is placed below as a child of B.
        const QStringList cycle = path.mid(path.indexOf(cur));
        // All members are marked before any is written, otherwise the walk from the first one
        // would take the next member as its child instead of leaving it at the top.
        for (const QString &m : cycle)
            placed.insert(m);
        for (const QString &m : cycle) {
            out << qMakePair(m, 0);
            for (const QString &c : children.value(m))
                if (!placed.contains(c))
                    walk(c, 1);
        }
    }
    return out;
}

void TOrgChart::relayout()
{
    QGraphicsScene *s = scene();
    // Deletes all items of the previous drawing, including the boxes that carry the keys.
    s->clear();
    const QList<QPair<QString, int>> order = outline();
    QHash<QString, int> index;
    for (int i = 0; i < m_nodes.size(); ++i)
        index.insert(m_nodes[i].key, i);
    // Leaves take one slot each along the breadth; a parent is centred over its children.
    QHash<QString, QStringList> kids;
    QList<QString> tops;
    for (int i = 0; i < order.size(); ++i) {
        const auto &[key, depth] = order[i];
        if (depth == 0) {
            tops << key;
            continue;
        }
        // The parent is the nearest earlier entry one level up. For depths A0, B1, C2, D1, the
        // search from D passes C and B and stops at A. The links come from the outline and not
        // from OrgNode::parent, because loops are already broken there.
        for (int j = i - 1; j >= 0; --j)
            if (order[j].second == depth - 1) {
                kids[order[j].first] << key;
                break;
            }
    }
    QHash<QString, QPointF> pos;
    double next = 0;
    // Returns the node's slot along the breadth after placing its children. If A has children B
    // and D, and B has the single child C, then C takes slot 0, B also 0, D takes 1 and A gets (0
    // + 1) / 2 = 0.5.
    std::function<double(const QString &, int)> place = [&](const QString &k, int depth) -> double {
        const QStringList &c = kids.value(k);
        double breadth;
        if (c.isEmpty()) {
            breadth = next;
            next += 1;
        } else {
            double first = 0, last = 0;
            for (int i = 0; i < c.size(); ++i) {
                const double b = place(c[i], depth + 1);
                if (i == 0)
                    first = b;
                last = b;
            }
            breadth = (first + last) / 2;
        }
        // Slots become scene coordinates here. Vertically, slot 0.5 on level 0 gives x = 0.5 * 194
        // = 97 and y = 0, and level 1 starts at y = 88. Horizontally the two axes swap, with 210
        // per level and 72 per slot.
        pos[k] = m_horizontal ? QPointF(depth * (kBoxW + kGapY), breadth * (kBoxH + kGapX))
                              : QPointF(breadth * (kBoxW + kGapX), depth * (kBoxH + kGapY));
        return breadth;
    };
    for (const QString &t : tops)
        place(t, 0);
    const QPen line(QColor(90, 90, 90));
    // Lines are added before the boxes so that the boxes lie on top. They run from the bottom
    // centre of the parent to the top centre of the child, or from right edge to left edge in the
    // horizontal layout.
    for (auto it = kids.cbegin(); it != kids.cend(); ++it)
        for (const QString &c : it.value()) {
            const QPointF a = pos.value(it.key()), b = pos.value(c);
            if (m_horizontal)
                s->addLine(a.x() + kBoxW, a.y() + kBoxH / 2.0, b.x(), b.y() + kBoxH / 2.0, line);
            else
                s->addLine(a.x() + kBoxW / 2.0, a.y() + kBoxH, b.x() + kBoxW / 2.0, b.y(), line);
        }
    for (auto it = pos.cbegin(); it != pos.cend(); ++it) {
        auto *box = s->addRect(QRectF(it.value(), QSizeF(kBoxW, kBoxH)), QPen(QColor(40, 80, 140)), QBrush(QColor(225, 235, 250)));
        // The key is stored on the box alone. nodeAt() and nodeCentre() recognise a node by this
        // data and pass over labels and lines, which have none.
        box->setData(0, it.key());
        const QString text = m_nodes[index.value(it.key())].text;
        auto *label = s->addSimpleText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QFont f = font();
        f.setPointSizeF(8);
        label->setFont(f);
        const QRectF br = label->boundingRect();
        label->setPos(it.value().x() + (kBoxW - br.width()) / 2, it.value().y() + (kBoxH - br.height()) / 2);
    }
    // The rectangle is set explicitly because a scene's automatic one grows but never shrinks,
    // which would leave a smaller chart with the space of the larger one before it.
    s->setSceneRect(s->itemsBoundingRect().adjusted(-10, -10, 10, 10));
    // Drops the earlier scaling first, so that with fitting switched off the chart returns to its
    // natural size.
    resetTransform();
    if (m_fit && !s->items().isEmpty())
        fitInView(s->sceneRect(), Qt::KeepAspectRatio);
}

void TOrgChart::setEditable(bool on)
{
    m_editable = on;
    // Hand dragging uses the left button to pan, which would compete with dragging a node, so an
    // editable chart gives it up.
    setDragMode(on ? QGraphicsView::NoDrag : QGraphicsView::ScrollHandDrag);
}

// Returns the key of the box at a viewport position, or an empty string. A point on the label
// still finds the box, since items() also returns what lies beneath.
QString TOrgChart::nodeAt(const QPoint &viewportPos) const
{
    for (QGraphicsItem *it : items(viewportPos))
        if (!it->data(0).toString().isEmpty())
            return it->data(0).toString();
    return {};
}

// Gives the centre of the node's box in viewport coordinates, the same system nodeAt() takes. An
// unknown key gives a null point.
QPoint TOrgChart::nodeCentre(const QString &key) const
{
    for (QGraphicsItem *it : scene()->items())
        if (it->data(0).toString() == key)
            return mapFromScene(it->sceneBoundingRect().center());
    return {};
}

// Climbs from the intended parent towards the top and reports true if it meets key. With A over B
// over C, moving A under C visits C, B, A and is refused; dropping a node on itself is caught at
// the first step.
bool TOrgChart::wouldCycle(const QString &key, const QString &newParent) const
{
    QHash<QString, QString> parent;
    for (const OrgNode &n : m_nodes)
        parent.insert(n.key, n.parent);
    QSet<QString> seen;
    // The seen set ends the climb when the stored links already contain a loop that does not
    // include key. A parent that is not in the list yields an empty string and ends it too.
    for (QString cur = newParent; !cur.isEmpty() && !seen.contains(cur); cur = parent.value(cur)) {
        if (cur == key)
            return true;
        seen.insert(cur);
    }
    return false;
}

void TOrgChart::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QString key = m_editable ? nodeAt(e->position().toPoint()) : QString();
    if (key.isEmpty()) {
        QGraphicsView::mouseDoubleClickEvent(e);
        return;
    }
    m_dragKey.clear();   // the release after a double click moves nothing
    QString text;
    for (const OrgNode &n : m_nodes)
        if (n.key == key)
            text = n.text;
    // Only the request is sent; the chart keeps its old text until the form has stored the title
    // and set new nodes. Empty text is turned down in renamePosition().
    if (Ui().input(QStringLiteral("Şema"), QStringLiteral("Tanım"), text))
        emit nodeRenamed(key, text.trimmed());
}

void TOrgChart::mousePressEvent(QMouseEvent *e)
{
    // Remembers the grabbed node for the release. It stays empty in a read-only chart, for other
    // buttons and on empty ground, and the release then does nothing.
    m_dragKey = m_editable && e->button() == Qt::LeftButton ? nodeAt(e->position().toPoint()) : QString();
    QGraphicsView::mousePressEvent(e);
}

void TOrgChart::mouseReleaseEvent(QMouseEvent *e)
{
    // The key is copied and cleared before the signal goes out, because the receiver may show a
    // message or rebuild the chart, and no drag should be pending by then.
    const QString from = m_dragKey;
    m_dragKey.clear();
    QGraphicsView::mouseReleaseEvent(e);
    if (from.isEmpty())
        return;
    const QString to = nodeAt(e->position().toPoint());
    if (!to.isEmpty() && to != from)
        emit nodeMoved(from, to);
}

void TOrgChart::resizeEvent(QResizeEvent *e)
{
    QGraphicsView::resizeEvent(e);
    // Only the scale is adapted; the layout does not depend on the window size and needs no
    // rebuild.
    if (m_fit && scene() && !scene()->items().isEmpty()) {
        resetTransform();
        fitInView(scene()->sceneRect(), Qt::KeepAspectRatio);
    }
}

// ---------------------------------------------------------------- form

namespace {
// The order must match the SELECT in loadTemplate() and the header labels, since cells are filled
// by column number.
enum PosCol { PosId, PosKod, PosTanim, PosImg, PosParent, PosGorev, PosColCount };
}

TFormBayiOrgSema::TFormBayiOrgSema(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormBayiOrgSema"));
    setWindowTitle(QStringLiteral("Bayi Organizasyon Şeması"));
    ensureValueLists();
    auto *root = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl"));

    auto *dealerPage = new QWidget(m_tabs);
    auto *dv = new QVBoxLayout(dealerPage);
    auto *dbar = new QHBoxLayout;
    m_dealer = new QComboBox(dealerPage);
    m_dealer->setObjectName(QStringLiteral("cmbBayi"));
    fillCombo(m_dealer, QStringLiteral("SELECT SER_KOD, COALESCE(SER_ADI2, SER_ADI, SER_KOD) || ' (' || SER_KOD || ')' "
                                       "FROM SERVISLR ORDER BY COALESCE(SER_ADI2, SER_ADI, SER_KOD)"));
    dbar->addWidget(new QLabel(QStringLiteral("Bayi"), dealerPage));
    dbar->addWidget(m_dealer, 1);
    dv->addLayout(dbar);
    m_dealerChart = new TOrgChart(dealerPage);
    dv->addWidget(m_dealerChart, 1);
    m_tabs->addTab(dealerPage, QStringLiteral("Bayi Şeması"));

    m_templateChart = new TOrgChart(m_tabs);
    m_templateChart->setObjectName(QStringLiteral("OrgChartSablon"));
    m_tabs->addTab(m_templateChart, QStringLiteral("Şema (Şablon)"));

    auto *listPage = new QWidget(m_tabs);
    auto *lv = new QVBoxLayout(listPage);
    m_list = new QTableWidget(0, PosColCount, listPage);
    m_list->setObjectName(QStringLiteral("GridPozisyon"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Pozisyon Kod"), QStringLiteral("Tanım"),
                                       QStringLiteral("İmaj Id"), QStringLiteral("Üst Poz."), QStringLiteral("Görev")});
    m_list->horizontalHeader()->setSectionResizeMode(PosTanim, QHeaderView::Stretch);
    lv->addWidget(m_list, 1);
    auto *nav = new QHBoxLayout;
    auto *ins = AddFormButton(listPage, nav, "btnInsert", QStringLiteral("Ekle"), [this] { addPosition(); });
    auto *del = AddFormButton(listPage, nav, "btnDeletePoz", QStringLiteral("Sil"), [this] { deletePosition(); });
    auto *post = AddFormButton(listPage, nav, "btnPost", QStringLiteral("Kaydet"), [this] { saveTemplate(); });
    nav->addStretch();
    lv->addLayout(nav);
    m_tabs->addTab(listPage, QStringLiteral("Liste"));
    root->addWidget(m_tabs, 1);

    auto *bar = new QHBoxLayout;
    m_fit = new QCheckBox(QStringLiteral("Ekrana Sığdır"), this);
    m_fit->setObjectName(QStringLiteral("chkSigdir"));
    m_fit->setChecked(true);
    m_horizontal = new QCheckBox(QStringLiteral("Yatay"), this);
    m_horizontal->setObjectName(QStringLiteral("chkYatay"));
    bar->addWidget(m_fit);
    bar->addWidget(m_horizontal);
    bar->addStretch();
    auto *printBtn = AddFormButton(this, bar, "btnYazdir", QStringLiteral("Yazdır"), [this] { print(); });
    AddFormButton(this, bar, "btnKapat", QStringLiteral("Kapat"), [this] { accept(); });
    root->addLayout(bar);

    // Decides once which controls are usable. The methods that write to the table ask for the
    // right again themselves.
    const bool write = trainingRight() == QLatin1String("Y");
    for (auto *b : {ins, del, post})
        b->setEnabled(write);
    if (!write)
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // activated fires only when the user chooses an entry, so the first dealer is shown by the
    // explicit call at the end of the constructor.
    connect(m_dealer, &QComboBox::activated, this, [this] { RunGuarded([this] { showDealer(comboValue(m_dealer).toString()); }); });
    connect(m_fit, &QCheckBox::toggled, this, [this](bool on) {
        m_dealerChart->setFit(on);
        m_templateChart->setFit(on);
    });
    connect(m_horizontal, &QCheckBox::toggled, this, [this](bool on) {
        m_dealerChart->setHorizontal(on);
        m_templateChart->setHorizontal(on);
    });
    // print() always prints the dealer chart, so its button is visible only on that page, index 0.
    connect(m_tabs, &QTabWidget::currentChanged, this, [printBtn](int i) { printBtn->setVisible(i == 0); });
    // The template chart is edited in place: a new title, or a position dropped on another.
    m_templateChart->setEditable(write);
    connect(m_templateChart, &TOrgChart::nodeRenamed, this,
            [this](const QString &key, const QString &text) { RunGuarded([&] { renamePosition(key, text); }); });
    connect(m_templateChart, &TOrgChart::nodeMoved, this,
            [this](const QString &key, const QString &parent) { RunGuarded([&] { movePosition(key, parent); }); });
    loadTemplate();
    showDealer(comboValue(m_dealer).toString());
    resize(1100, 700);
}

namespace {
// Takes the digits between "P" and "#": in "P12#0" the "#" is at index 3, so two characters from
// index 1 give 12. The rank is ignored.
int positionId(const QString &key) { return key.mid(1, key.indexOf(QLatin1Char('#')) - 1).toInt(); }
}

// Stores a new title, trimmed and cut to 50 characters as in saveTemplate(). Both charts are
// reloaded because the dealer chart shows the title as well.
bool TFormBayiOrgSema::renamePosition(const QString &key, const QString &text)
{
    if (trainingRight() != QLatin1String("Y"))
        return false;
    if (text.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Tanım bilgisi verilmeden kayıt saklanamaz."));
        return false;
    }
    MainConnection().exec(QStringLiteral("UPDATE BAYIPOZ SET POZ_TANIM = :T WHERE POZ_ID = :ID"),
                          {{QStringLiteral("T"), text.trimmed().left(50)}, {QStringLiteral("ID"), positionId(key)}});
    loadTemplate();
    showDealer(comboValue(m_dealer).toString());
    return true;
}

// Hangs a position under another one. A drop needs a target box, so dragging cannot make a
// position top level; that is done in the list by emptying its parent cell and saving.
bool TFormBayiOrgSema::movePosition(const QString &key, const QString &newParent)
{
    if (trainingRight() != QLatin1String("Y"))
        return false;
    // A position under itself or one of its own would make the chart loop.
    if (m_templateChart->wouldCycle(key, newParent)) {
        ShowWarning(QStringLiteral("Pozisyon kendisinin ya da alt pozisyonlarından birinin altına taşınamaz."));
        return false;
    }
    MainConnection().exec(QStringLiteral("UPDATE BAYIPOZ SET POZ_PARENT = :P WHERE POZ_ID = :ID"),
                          {{QStringLiteral("P"), positionId(newParent)}, {QStringLiteral("ID"), positionId(key)}});
    loadTemplate();
    showDealer(comboValue(m_dealer).toString());
    return true;
}

// Without a dealer the chart is emptied and no query runs.
void TFormBayiOrgSema::showDealer(const QString &dealer)
{
    m_dealerChart->setNodes(dealer.isEmpty() ? QList<OrgNode>() : DealerChartNodes(dealer));
}

// Fills the list and the template chart from the database, replacing whatever the list held,
// including rows not yet saved. NULL is shown as an empty cell, which saveTemplate() turns back
// into NULL for the optional columns.
void TFormBayiOrgSema::loadTemplate()
{
    const PgResult r = MainConnection().exec(QStringLiteral("SELECT POZ_ID, POZ_KOD, POZ_TANIM, POZ_IMG, POZ_PARENT, POZ_GOREV "
                                                            "FROM BAYIPOZ ORDER BY POZ_ID"));
    m_list->setRowCount(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i)
        for (int c = 0; c < PosColCount; ++c) {
            auto *it = new QTableWidgetItem(r.isNull(i, c) ? QString() : r.value(i, c).toString());
            if (c == PosId)
                it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            m_list->setItem(i, c, it);
        }
    m_templateChart->setNodes(TemplateChartNodes());
}

// Adds a row in the list only; the database is untouched until saveTemplate(). The empty id marks
// the row as new, and each cell gets an item because deletePosition() reads the id cell without
// testing for one.
void TFormBayiOrgSema::addPosition()
{
    const int r = m_list->rowCount();
    m_list->insertRow(r);
    for (int c = 0; c < PosColCount; ++c) {
        auto *it = new QTableWidgetItem(QString());
        if (c == PosId)
            it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_list->setItem(r, c, it);
    }
    m_list->setCurrentCell(r, PosTanim);
}

void TFormBayiOrgSema::deletePosition()
{
    const int r = m_list->currentRow();
    if (r < 0 || trainingRight() != QLatin1String("Y"))
        return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Kayıt Silinsin mi?"), BtnYesNoCancel) != Answer::Yes)
        return;
    const QString id = m_list->item(r, PosId)->text();
    // A row that was never saved has no id and needs no DELETE; the reload below removes it from
    // the list.
    if (!id.isEmpty())
        MainConnection().exec(QStringLiteral("DELETE FROM BAYIPOZ WHERE POZ_ID = :ID"), {{QStringLiteral("ID"), id.toInt()}});
    loadTemplate();
}

// Writes all rows of the list, inserting those without an id and updating the others. Any problem
// returns false before the commit, and the list is then not reloaded, so the user's input stays
// there for correction.
bool TFormBayiOrgSema::saveTemplate()
{
    if (trainingRight() != QLatin1String("Y"))
        return false;
    // Converts an optional number: empty text gives NULL with ok true, "12" gives 12, and "abc"
    // gives NULL with ok false. The flag is what separates an empty cell from a wrong one.
    auto num = [](const QString &t, bool &ok) -> QVariant {
        ok = true;
        if (t.trimmed().isEmpty())
            return QVariant();
        const int v = t.trimmed().toInt(&ok);
        return ok ? QVariant(v) : QVariant();
    };
    PgConnection &c = MainConnection();
    try {
        Transaction tr(c);
        for (int r = 0; r < m_list->rowCount(); ++r) {
            auto text = [&](int col) { return m_list->item(r, col) ? m_list->item(r, col)->text().trimmed() : QString(); };
            if (text(PosTanim).isEmpty()) {
                ShowWarning(QStringLiteral("%1. satır: Tanım bilgisi verilmeden kayıt saklanamaz.").arg(r + 1));
                return false;
            }
            bool ok1, ok2, ok3;
            QVariantMap p{{QStringLiteral("KOD"), text(PosKod).isEmpty() ? QVariant() : QVariant(text(PosKod).left(20))},
                          {QStringLiteral("TANIM"), text(PosTanim).left(50)},
                          {QStringLiteral("IMG"), num(text(PosImg), ok1)},
                          {QStringLiteral("PARENT"), num(text(PosParent), ok2)},
                          {QStringLiteral("GOREV"), num(text(PosGorev), ok3)}};
            if (!ok1 || !ok2 || !ok3) {
                ShowWarning(QStringLiteral("%1. satır: İmaj Id, Üst Poz. ve Görev sayı olmalıdır.").arg(r + 1));
                return false;
            }
            if (text(PosId).isEmpty()) {
                // The new key is fetched before the INSERT and bound as :ID like the other values.
                p[QStringLiteral("ID")] = c.exec(QStringLiteral("SELECT SP_NEW_TABLE_KEY('BAYIPOZ')")).value(0, 0);
                c.exec(QStringLiteral("INSERT INTO BAYIPOZ (POZ_ID, POZ_KOD, POZ_TANIM, POZ_IMG, POZ_PARENT, POZ_GOREV) "
                                      "VALUES (:ID, :KOD, :TANIM, :IMG, :PARENT, :GOREV)"),
                       p);
            } else {
                p[QStringLiteral("ID")] = text(PosId).toInt();
                c.exec(QStringLiteral("UPDATE BAYIPOZ SET POZ_KOD = :KOD, POZ_TANIM = :TANIM, POZ_IMG = :IMG, "
                                      "POZ_PARENT = :PARENT, POZ_GOREV = :GOREV WHERE POZ_ID = :ID"),
                       p);
            }
        }
        // Parents that lead back to a position would make the chart loop.
        if (c.exec(QStringLiteral("WITH RECURSIVE up(start, id, depth) AS ("
                                  "SELECT POZ_ID, POZ_PARENT, 1 FROM BAYIPOZ WHERE POZ_PARENT IS NOT NULL "
                                  "UNION ALL SELECT u.start, b.POZ_PARENT, u.depth + 1 FROM up u "
                                  "JOIN BAYIPOZ b ON b.POZ_ID = u.id WHERE b.POZ_PARENT IS NOT NULL AND u.depth < 1000) "
                                  "SELECT 1 FROM up WHERE id = start LIMIT 1"))
                .rowCount() > 0) {
            ShowWarning(QStringLiteral("Pozisyon kendisinin ya da alt pozisyonlarından birinin altına bağlanamaz."));
            return false;
        }
        tr.commit();
    } catch (const DbError &e) {
        ShowError(e.message());
        return false;
    }
    loadTemplate();
    showDealer(comboValue(m_dealer).toString());
    return true;
}

// Prints the dealer chart as indented text in outline() order, not as a drawing. Each level adds
// four spaces, so depth 2 starts after eight, and the line break between person and title becomes
// " / ".
void TFormBayiOrgSema::print()
{
    PrintDocument doc;
    doc.title = m_dealer->currentText() + QStringLiteral(" Organizasyon Şeması");
    doc.columns = {PrintColumn{QString(), 1, Qt::AlignLeft}};
    QHash<QString, QString> texts;
    for (const OrgNode &n : m_dealerChart->nodes())
        texts.insert(n.key, n.text);
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    for (const auto &[key, depth] : m_dealerChart->outline())
        doc.bands << PrintBand(PrintBand::Detail, 0, QString(),
                               {QString(depth * 4, QLatin1Char(' ')) + QString(texts.value(key)).replace(QStringLiteral("\r\n"), QStringLiteral(" / "))});
    PreviewDocument(doc, this);
}

// Opens the chart maximised. The form is built inside RunGuarded because its constructor already
// queries the database.
void ShowDealerOrgChart()
{
    RunGuarded([] {
        TFormBayiOrgSema form;
        form.setWindowState(Qt::WindowMaximized);
        Ui().execDialog(&form);
    });
}
