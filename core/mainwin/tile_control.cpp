/*
 * Paints coloured tiles, stacks them in columns and draws their pictograms in code. A tile fixes
 * its own size at construction, so a group only moves its tiles and reads their width and height.
 * The group listens to its tiles through an event filter: when one is shown or hidden, relayout
 * places the shown ones again and derives the size hint from them. The setters for colours, glyph,
 * frames and font store a value and request a repaint; paintEvent then combines them with the
 * enabled, pressed, hover and focus states.
 */
#include "core/mainwin/tile_control.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
constexpr int kCellW = 128;
constexpr int kCellH = 92;
constexpr int kSpacing = 8;
constexpr int kMaxRows = 6;
constexpr int kGlyphShown = 64;
} // namespace

TTile::TTile(const QString &component, const QString &caption, Size size, QWidget *parent)
    : QAbstractButton(parent), m_size(size)
{
    setObjectName(component);
    setText(caption);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_captionFont = QFont(QStringLiteral("Verdana"));
    m_captionFont.setPixelSize(13);
    // The group positions tiles by width() and height(), which must be right before the tile is
    // first shown.
    setFixedSize(sizeHint());
}

QSize TTile::cellSize() { return {kCellW, kCellH}; }

QSize TTile::sizeHint() const
{
    // A large tile spans two regular ones and the gap between them, 2 * 128 + 8 = 264 pixels, so
    // its right edge lines up with theirs.
    return m_size == Large ? QSize(2 * kCellW + kSpacing, kCellH) : QSize(kCellW, kCellH);
}

void TTile::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TTile::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor back = m_color;
    // Disabled wins over pressed, and pressed over hover. darker(140) divides the brightness by
    // 1.4, so the default teal's 128 drops to about 91.
    if (!isEnabled()) back = back.darker(140);
    else if (isDown()) back = back.darker(115);
    else if (m_hover) back = back.lighter(112);
    p.fillRect(rect(), back);

    // The glyph sits at the bottom right, pushed partly over the edge.
    if (!m_glyph.isNull()) {
        // A 128-pixel glyph shrinks to 64. On a regular tile it is drawn at x = 128 - 64 + 8 = 72
        // and y = 92 - 64 + 10 = 38, so 8 columns and 10 rows of it are cut off.
        const QPixmap g = m_glyph.scaled(kGlyphShown, kGlyphShown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.setOpacity(isEnabled() ? 0.9 : 0.45);
        p.drawPixmap(width() - g.width() + 8, height() - g.height() + 10, g);
        // Back to opaque, or the caption would be drawn translucent too.
        p.setOpacity(1.0);
    }

    const QColor text = isEnabled() ? m_textColor : m_textColor.darker(160);
    p.setPen(text);
    p.setFont(m_captionFont);
    const QRect textRect = rect().adjusted(8, 6, -8, -6);
    int y = textRect.top();
    if (!this->text().isEmpty()) {
        // Measures the wrapped caption so that the frames start below its last line; without a
        // caption they start at the top.
        const QRect r = p.boundingRect(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, this->text());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, this->text());
        y = r.bottom() + 4;
    }
    if (!m_frames.isEmpty()) {
        QFont small(QStringLiteral("Segoe UI"));
        small.setPixelSize(12);
        p.setFont(small);
        for (const QString &f : m_frames) {
            const QRect r(textRect.left(), y, textRect.width(), textRect.bottom() - y);
            const QRect used = p.boundingRect(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, f);
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, f);
            y = used.bottom() + 2;
        }
    }
    if (hasFocus()) {
        p.setPen(QPen(Qt::red, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

TTileGroup::TTileGroup(const QString &name, QWidget *parent) : QWidget(parent) { setObjectName(name); }

void TTileGroup::addTile(TTile *tile)
{
    // Reparenting resets the position to (0, 0), so it has to come before relayout sets the real
    // one.
    tile->setParent(this);
    tile->installEventFilter(this);
    m_tiles << tile;
    relayout();
}

bool TTileGroup::eventFilter(QObject *watched, QEvent *event)
{
    // These two events report a change of the tile's own shown state even while the group is not
    // on screen, so the columns are right before the window appears.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) relayout();
    return QWidget::eventFilter(watched, event);
}

void TTileGroup::relayout()
{
    // Column by column; a large tile takes two cells of width and starts a column of its own.
    int col = 0, row = 0, colWidth = 0, x = 0, maxY = 0, maxX = 0;
    for (TTile *t : std::as_const(m_tiles)) {
        // isHidden, not isVisible: before the window is shown isVisible is false for every tile,
        // and the whole group would collapse.
        if (t->isHidden()) continue;
        // The column breaks only when another visible tile follows, so six tiles open no second
        // one. A seventh regular tile goes to x = 128 + 8 = 136, y = 0.
        if (row == kMaxRows) {
            x += colWidth + kSpacing;
            row = 0;
            colWidth = 0;
            ++col;
        }
        const int y = row * (kCellH + kSpacing);
        t->move(x, y);
        // The widest tile sets the column width: one large tile among regular ones puts the next
        // column 264 + 8 = 272 pixels further right.
        colWidth = std::max(colWidth, t->width());
        maxX = std::max(maxX, x + t->width());
        maxY = std::max(maxY, y + t->height());
        ++row;
    }
    m_hint = QSize(maxX, maxY);
    setMinimumSize(m_hint);
    updateGeometry();
}

QSize TTileGroup::sizeHint() const { return m_hint; }

// --- glyphs ---

namespace {
// A white pictogram of one of a few shapes, varied by the index.
void drawPictogram(QPainter &p, int index, const QRectF &r)
{
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    const double s = r.width() / 2.0;
    // Indexes that differ by 8 share a shape, so 3 and 11 look the same; only the chart also uses
    // the index itself.
    switch (index % 8) {
    case 0:   // document
        p.drawRoundedRect(QRectF(c.x() - s * 0.55, c.y() - s * 0.75, s * 1.1, s * 1.5), 6, 6);
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(c.x() - s * 0.3, c.y() - s * 0.3 + i * s * 0.3),
                       QPointF(c.x() + s * 0.3, c.y() - s * 0.3 + i * s * 0.3));
        break;
    case 1:   // gear
        p.drawEllipse(c, s * 0.45, s * 0.45);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(c + QPointF(qCos(a), qSin(a)) * s * 0.55, c + QPointF(qCos(a), qSin(a)) * s * 0.8);
        }
        break;
    case 2:   // car
        p.drawRoundedRect(QRectF(c.x() - s * 0.8, c.y() - s * 0.1, s * 1.6, s * 0.5), 8, 8);
        p.drawLine(QPointF(c.x() - s * 0.45, c.y() - s * 0.1), QPointF(c.x() - s * 0.25, c.y() - s * 0.45));
        p.drawLine(QPointF(c.x() - s * 0.25, c.y() - s * 0.45), QPointF(c.x() + s * 0.3, c.y() - s * 0.45));
        p.drawLine(QPointF(c.x() + s * 0.3, c.y() - s * 0.45), QPointF(c.x() + s * 0.5, c.y() - s * 0.1));
        p.drawEllipse(QPointF(c.x() - s * 0.45, c.y() + s * 0.45), s * 0.15, s * 0.15);
        p.drawEllipse(QPointF(c.x() + s * 0.45, c.y() + s * 0.45), s * 0.15, s * 0.15);
        break;
    case 3:   // person
        p.drawEllipse(QPointF(c.x(), c.y() - s * 0.35), s * 0.28, s * 0.28);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock; 0
        // to 180 is the upper half, the shoulders.
        p.drawArc(QRectF(c.x() - s * 0.6, c.y() + s * 0.05, s * 1.2, s * 1.1), 0, 180 * 16);
        break;
    case 4:   // chart
        for (int i = 0; i < 4; ++i) {
            // Index 4 gives the factors 0.7, 1.0, 0.4, 0.7 and index 12 gives 0.4, 0.7, 1.0, 0.4.
            const double h = s * (0.4 + 0.3 * ((index + i) % 3));
            p.drawLine(QPointF(c.x() - s * 0.6 + i * s * 0.4, c.y() + s * 0.6),
                       QPointF(c.x() - s * 0.6 + i * s * 0.4, c.y() + s * 0.6 - h));
        }
        break;
    case 5:   // envelope
        p.drawRect(QRectF(c.x() - s * 0.75, c.y() - s * 0.45, s * 1.5, s * 0.9));
        p.drawLine(QPointF(c.x() - s * 0.75, c.y() - s * 0.45), c + QPointF(0, s * 0.1));
        p.drawLine(c + QPointF(0, s * 0.1), QPointF(c.x() + s * 0.75, c.y() - s * 0.45));
        break;
    case 6:   // box
        p.drawRect(QRectF(c.x() - s * 0.6, c.y() - s * 0.3, s * 1.2, s * 0.9));
        p.drawLine(QPointF(c.x() - s * 0.6, c.y() - s * 0.3), QPointF(c.x() - s * 0.3, c.y() - s * 0.65));
        p.drawLine(QPointF(c.x() - s * 0.3, c.y() - s * 0.65), QPointF(c.x() + s * 0.9, c.y() - s * 0.65));
        p.drawLine(QPointF(c.x() + s * 0.9, c.y() - s * 0.65), QPointF(c.x() + s * 0.6, c.y() - s * 0.3));
        break;
    default:   // wrench
        p.drawLine(QPointF(c.x() - s * 0.6, c.y() + s * 0.6), QPointF(c.x() + s * 0.2, c.y() - s * 0.2));
        // Starts at 200 degrees and sweeps 300, which leaves a 60-degree mouth open between 140
        // and 200.
        p.drawArc(QRectF(c.x(), c.y() - s * 0.8, s * 0.8, s * 0.8), 200 * 16, 300 * 16);
        break;
    }
}
} // namespace

QPixmap TileGlyph(int index)
{
    if (index < 0 || index >= kTileGlyphCount) return {};
    QPixmap pm(128, 128);
    // A new pixmap holds undefined pixels until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawPictogram(p, index, QRectF(8, 8, 112, 112));
    return pm;
}

QPixmap TileTitleGlyph()
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 128, 128));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, 44, 44));
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(13, 14), QPointF(24, 36));
    p.drawLine(QPointF(24, 36), QPointF(35, 14));
    return pm;
}
