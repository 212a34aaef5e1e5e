#pragma once
// TFormAtilSorgula "Atıl Stoklar ": the dealers' idle stock of the last 15 days, found by
// part code or part name, dealer and organisations; and TFormRisk, the dealer risk and
// collateral report's choices.

#include "core/forms/editor_form.h"
#include <QStringList>
#include <QVariantList>
#include <QWidget>

class Dataset;
class DatasetModel;
class GridView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormAtilSorgula : public EditorWindow {
public:
    explicit TFormAtilSorgula(QWidget *parent = nullptr);
    ~TFormAtilSorgula() override;

    enum class Box { Code, Name };
    // Enter in a box: the query over that box's text; a second Enter in a row moves to the grid.
    void enterInBox(Box box);
    // The query itself; the statement and its values are kept for the "D" switch and tests.
    void runQuery(Box box);
    void btnSecClick();
    const QString &lastStatement() const { return m_sql; }
    const QVariantList &lastValues() const { return m_values; }

    Dataset *QAtil = nullptr, *QBayi = nullptr;
    DatasetModel *DSAtil = nullptr;
    GridView *grid = nullptr;
    QLineEdit *edParcaKod = nullptr, *edParcaAdi = nullptr;
    QComboBox *cbBayiOrg = nullptr, *cbYPOrg = nullptr, *cbBayi = nullptr;
    QRadioButton *rbBayiKod = nullptr, *rbStokKod = nullptr;
    QPushButton *btnSec = nullptr, *btnExcel = nullptr, *btnKapat = nullptr;
    QLabel *lblDurum = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillDealers();
    QString m_sql;
    QVariantList m_values;
    QLineEdit *m_lastEnter = nullptr;   // the box of the last Enter, until something is typed
    Box m_lastBox = Box::Code;
    bool m_hasResult = false;
    bool m_shownOnce = false;
};

class TFormRisk : public EditorWindow {
public:
    explicit TFormRisk(QWidget *parent = nullptr);
    QComboBox *cbBayi = nullptr, *cbKKT = nullptr, *cbOrg = nullptr;
    QPushButton *btnRapor = nullptr, *btnKapat = nullptr;
    Dataset *QBayi = nullptr;
    // "&Rapor Al": the report of the chosen dealer, organisation and kind; false when a choice
    // is missing (the message shown).
    bool btnRaporClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillDealers();
    bool m_shownOnce = false;
};

// Single window "FormAtilSorgula".
void ShowIdleStockQuery();
