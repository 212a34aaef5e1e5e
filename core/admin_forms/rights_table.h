#pragma once
// The module rights of a user as the rights entry offers them: column of RIGHTS, caption,
// the letters with their captions, and the column of the entry form (1 to 4).

#include <QList>
#include <QPair>
#include <QString>

struct RightDefinition {
    QString column;
    QString caption;
    QList<QPair<QString, QString>> letters;   // value, caption
    int formColumn;
};

const QList<RightDefinition> &RightDefinitions();
