#pragma once
// Small helpers shared by the parts forms.

#include <QString>
#include <functional>

class QBoxLayout;
class QLineEdit;
class QObject;
class QWidget;

// The LIKE pattern "text%" with the wildcards and the escape character of the typed text
// taken literally (PostgreSQL's default escape is the backslash).
QString LikePrefix(const QString &text);
// The part-code box of the distributor stock query: "ç" "ö" "ü" "ğ" "ı" become "Ç" "O" "U"
// "G" "I", and "ş" becomes "Ş", as the other letters of the box are upper case.
QString CentralStockCodeText(const QString &typed);
// A search box of the parts lists: its caption above it, at most 18 characters, added to
// `row`; `keys` filters its key presses (Enter, arrows).
QLineEdit *AddSearchBox(QWidget *parent, QBoxLayout *row, const char *name, const QString &caption, QObject *keys);
