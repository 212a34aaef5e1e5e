#pragma once
// Read-only windows of a vehicle's or a work order's history: the past work orders of a
// chassis (one window, reused), the past work orders of a chassis or plate with their lines
// (a new window per call) and the status periods of one work order (a new window per call).

#include "core/forms/editor_form.h"
#include <QString>
#include <QWidget>

class Dataset;
class GridView;
class QLineEdit;

// TFormIEGecmis: creates the single window "FormIEGecmis" when absent, shows the chassis's
// orders in it and brings it to the front.
void ShowPastWorkOrders(const QString &chassis);

class TFormIEGecmis : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormIEGecmis(QWidget *parent = nullptr);
    // Takes the chassis and reruns the query.
    void setChassis(const QString &chassis);
    Dataset *QGecmis = nullptr;
    GridView *gridGecmis = nullptr;
    QLineEdit *edSase = nullptr;

private:
    // The close rule, asked by every way out.
    bool canLeave();
};

class TFormIEbGecmis : public EditorWindow {
    Q_OBJECT
public:
    TFormIEbGecmis(const QString &chassis, const QString &plate, QWidget *parent = nullptr);
    Dataset *QIsemri = nullptr, *QParca = nullptr, *QIscilik = nullptr;
    GridView *gridIsemri = nullptr, *gridParca = nullptr, *gridIscilik = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The close rule, asked by every way out.
    bool canLeave();
    QString m_chassis, m_plate;
    bool m_opened = false;
};

class TFormIsemriDrmLog : public EditorWindow {
    Q_OBJECT
public:
    TFormIsemriDrmLog(const QString &dealerCode, const QString &workOrderNo, QWidget *parent = nullptr);
    Dataset *QLog = nullptr;
    GridView *gridLog = nullptr;

private:
    // The close rule, asked by every way out.
    bool canLeave();
};
