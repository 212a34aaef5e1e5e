#pragma once
// The tile control of the main window: coloured tiles with a caption and a glyph, arranged
// in groups that fill columns of at most six rows; hidden tiles leave no gap.

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class TTile : public QAbstractButton {
    Q_OBJECT
public:
    enum Size { Regular, Large };
    TTile(const QString &component, const QString &caption, Size size, QWidget *parent = nullptr);

    Size tileSize() const { return m_size; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    void setColor(const QColor &c) { m_color = c; update(); }
    QColor color() const { return m_color; }
    void setTextColor(const QColor &c) { m_textColor = c; update(); }
    QColor textColor() const { return m_textColor; }
    void setGlyph(const QPixmap &p) { m_glyph = p; update(); }
    QPixmap glyph() const { return m_glyph; }
    // Text frames drawn below the caption (the service-entry counts, the information lines).
    void setFrames(const QStringList &frames) { m_frames = frames; update(); }
    QStringList frames() const { return m_frames; }
    void setCaptionFont(const QFont &f) { m_captionFont = f; update(); }

    QSize sizeHint() const override;
    static QSize cellSize();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Size m_size;
    int m_tag = 0;
    QColor m_color = QColor(0, 128, 128);
    QColor m_textColor = Qt::yellow;
    QPixmap m_glyph;
    QStringList m_frames;
    QFont m_captionFont;
    bool m_hover = false;
};

// One group of tiles: column by column, at most `maxRows` rows, visible tiles only.
class TTileGroup : public QWidget {
    Q_OBJECT
public:
    explicit TTileGroup(const QString &name, QWidget *parent = nullptr);
    void addTile(TTile *tile);
    QList<TTile *> tiles() const { return m_tiles; }
    void relayout();
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<TTile *> m_tiles;
    QSize m_hint;
};

// The glyph of an image-list index (75 images of 128 x 128 pixels); a null pixmap for
// indexes outside the list.
QPixmap TileGlyph(int index);
constexpr int kTileGlyphCount = 75;
// The title glyph of the tile control.
QPixmap TileTitleGlyph();
