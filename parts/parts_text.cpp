/*
 * Turns typed text into search patterns and part codes and builds captioned search boxes for the
 * parts forms; each function stands alone and keeps no state.
 */
#include "parts/parts_text.h"

#include "core/db/pg_connection.h"
#include "core/ui/ui_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QString LikePrefix(const QString &text)
{
    QString out;
    out.reserve(text.size() + 1);
    for (const QChar c : text) {
        // The escape goes in before the special character: "5%_a" becomes "5\%\_a%", where only
        // the last percent sign is a wildcard. Empty text gives "%".
        if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
        out += c;
    }
    return out + u'%';
}

QString CentralStockCodeText(const QString &typed)
{
    QString out = typed;
    for (QChar &c : out) {
        // Only these six letters change; other lower case passes through, so "çi" becomes "Çi".
        switch (c.unicode()) {
        case 0x00E7: c = QChar(0x00C7); break;   // ç -> Ç
        case 0x00F6: c = u'O'; break;            // ö -> O
        case 0x00FC: c = u'U'; break;            // ü -> U
        case 0x011F: c = u'G'; break;            // ğ -> G
        case 0x0131: c = u'I'; break;            // ı -> I
        case 0x015F: c = QChar(0x015E); break;   // ş -> Ş
        default: break;
        }
    }
    return out;
}

QLineEdit *AddSearchBox(QWidget *parent, QBoxLayout *row, const char *name, const QString &caption, QObject *keys)
{
    auto *lbl = new QLabel(caption, parent);
    auto *ed = new QLineEdit(parent);
    ed->setObjectName(QLatin1String(name));
    ed->setMaxLength(18);
    lbl->setBuddy(ed);
    auto *col = new QVBoxLayout;
    col->addWidget(lbl);
    col->addWidget(ed);
    row->addLayout(col);
    ed->installEventFilter(keys);
    return ed;
}
