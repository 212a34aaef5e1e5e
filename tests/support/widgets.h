#pragma once
// Fetches a widget of a form by its objectName, so that tests drive forms as a user would and
// never reach into their members. A missing widget fails the running test with its name.
#include <QObject>
#include <QTest>
#include <QWidget>

template <class W = QWidget> W *Widget(const QObject *form, const QString &name)
{
    W *w = form ? form->findChild<W *>(name) : nullptr;
    if (!w)
        QTest::qFail(qPrintable(QStringLiteral("no widget \"%1\" in %2").arg(name, form ? form->objectName() : QStringLiteral("(none)"))),
                     __FILE__, __LINE__);
    return w;
}
