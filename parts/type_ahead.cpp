/*
 * Builds a search text from typed keys and moves a dataset to the nearest code. Printable keys and
 * Backspace change the text and reposition; Escape and the arrows clear it. The list has to be
 * sorted by the code field, since the scan stops at the first code not below the text.
 */
#include "parts/type_ahead.h"

#include "core/db/dataset.h"

#include <QKeyEvent>
#include <QLocale>

namespace {
QString typeAheadFold(const QString &s)
{
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    return tr.toLower(s);
}
}   // namespace

TypeAheadSearch::TypeAheadSearch(Dataset *list, QString codeField, int maxLength)
    : m_list(list), m_field(std::move(codeField)), m_max(maxLength)
{
}

// For A1, B2, C3 the text "b" gives row 1, and "d", beyond all codes, the last row.
int TypeAheadSearch::nearestRow(const QStringList &codes, const QString &text)
{
    if (codes.isEmpty()) return -1;
    const QString t = typeAheadFold(text);
    for (int i = 0; i < codes.size(); ++i)
        if (typeAheadFold(codes[i]).compare(t) >= 0) return i;
    return int(codes.size()) - 1;
}

bool TypeAheadSearch::key(QKeyEvent *event)
{
    return key(event->key(), event->modifiers() & (Qt::ControlModifier | Qt::AltModifier) ? QString() : event->text());
}

bool TypeAheadSearch::key(int key, const QString &text)
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool had = !m_text.isEmpty();
        clear();
        // Escape is consumed only if it cleared something; arrows pass on to move the row.
        return key == Qt::Key_Escape && had;
    }
    case Qt::Key_Backspace:
        if (!m_text.isEmpty()) m_text.chop(1);
        position();
        if (textChanged) textChanged(m_text);
        return true;
    default:
        break;
    }
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    m_text += text;
    if (m_text.size() > m_max) m_text.clear();
    position();
    if (!m_text.isEmpty() && m_list && m_list->hasCurrentRow()) {
        const QString found = m_list->value(m_field).toString();
        // No code starts with the text, so the last character is dropped and the previous position
        // restored.
        if (typeAheadFold(found.left(int(m_text.size()))) != typeAheadFold(m_text)) {
            m_text.chop(1);
            position();
        }
    }
    if (textChanged) textChanged(m_text);
    return true;
}

void TypeAheadSearch::clear()
{
    m_text.clear();
    if (textChanged) textChanged(m_text);
}

void TypeAheadSearch::position()
{
    if (!m_list || !m_list->hasCurrentRow()) return;
    QStringList codes;
    const int idx = m_list->field(m_field).index();
    for (int r = 0; r < m_list->recordCount(); ++r) codes << m_list->rowValue(r, idx).toString();
    const int row = nearestRow(codes, m_text);
    if (row >= 0) m_list->setRecNo(row);
}
