#pragma once
// Type-ahead search over a list ordered by its code: each typed character moves the list to
// the nearest code at or after the text; a character that leads to no code beginning with
// the text is dropped again. Escape and the arrow keys clear the text; Backspace shortens it.

#include <QString>
#include <functional>

class Dataset;
class QKeyEvent;

class TypeAheadSearch {
public:
    TypeAheadSearch(Dataset *list, QString codeField, int maxLength = 36);
    // Handles a key of the grid; true when the key was a search key (the grid ignores it).
    bool key(QKeyEvent *event);
    // The same for a key given by code and text (tests and callers without an event).
    bool key(int key, const QString &text);
    void clear();
    const QString &text() const { return m_text; }
    // Called after each key with the current text (the "Aranan:" label).
    std::function<void(const QString &)> textChanged;

    // The row of the nearest code at or after `text` in an ascending list (case ignored);
    // the last row when every code is smaller, -1 for an empty list.
    static int nearestRow(const QStringList &codes, const QString &text);

private:
    void position();

    Dataset *m_list;
    QString m_field, m_text;
    int m_max;
};
