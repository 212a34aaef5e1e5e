#pragma once
// After-service telephone reports (TELRAP): the list "TELEFON RAPORLARI" (TFormTelrpBr) with
// its filter, order and quick searches, and the record form "TELEFON ŞİKAYET RAPORU KAYIT"
// (TFormTelRap) that edits one report with its complaint topics.

#include "core/forms/editor_form.h"
#include "core/runtime/records.h"

#include <QHash>

class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBMemo;
class Dataset;
class DatasetModel;
class GridView;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TFormTelRap : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormTelRap(QWidget *parent = nullptr);
    // Opens the report of that number, or appends a new one when there is none.
    void openReport(double number);
    // "Sakla F2": posts; true (and closed with OK) when saved.
    bool btnSaklaClick();
    void btnVazgecClick();
    // Enter in "Plaka": model and model year from the vehicle of that plate.
    void plateLookup();
    // Each sub-topic box enabled exactly while its main topic is ticked (one topic or all).
    void updateTopics(const QString &mainTopic = {});
    double savedNumber() const { return m_saved; }

    Dataset *QTelRap = nullptr, *QPerson = nullptr, *QModel = nullptr;
    DBLookupCombo *cbBayi = nullptr, *cbPerson = nullptr, *cbModel = nullptr;
    DBEdit *edPlaka = nullptr, *edMyil = nullptr;
    DBComboBox *cbStatu = nullptr;
    QHash<QString, DBCheckBox *> boxes;            // by column name
    QHash<QString, QStringList> subTopics;         // main topic column -> sub-topic columns
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void newRecord(Dataset &d);
    void dealerChanged();
    double m_saved = -1;
};

class TFormTelrpBr : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormTelrpBr(QWidget *parent = nullptr);
    // Rebuilds the statement from the filter fields and opens it.
    void btnFiltreleClick();
    // Replaces only the order of the current statement and reopens.
    void orderChanged();
    // Quick searches: first row whose column begins with the text (Turkish case folded), or
    // whose call date is that day; false when none.
    bool locateText(const QString &field, const QString &text);
    bool locateDate(const QDate &day);
    void btnDegistirClick();
    void btnYeniClick();
    void btnSilClick();
    void btnSecClick();
    void activateRow();   // Enter or double-click

    Dataset *QTelrp = nullptr;
    DatasetModel *DsTelrp = nullptr;
    GridView *gridTelrp = nullptr;
    QLineEdit *edAdSoyad = nullptr, *edAraIeNo = nullptr, *edAraAdSoyad = nullptr, *edAraPlaka = nullptr;
    QDateEdit *deAra1 = nullptr, *deAra2 = nullptr, *deIek1 = nullptr, *deIek2 = nullptr, *deAraTarih = nullptr;
    QComboBox *cbStatu = nullptr, *cbSiralama = nullptr;
    QPushButton *btnFiltrele = nullptr, *btnSec = nullptr, *btnYeni = nullptr, *btnDegistir = nullptr, *btnSil = nullptr,
                *btnKapat = nullptr;
    TypeIsEmri picked;
    bool selectMode = false;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void reopen(const QVariant &goTo = {});
    void updateButtons();
    QString m_where;
    QVariantMap m_params;
    bool m_shown = false;
};

// Report number SNO as the list's searches compare texts: Turkish case folded.
QString TurkishFold(const QString &text);
