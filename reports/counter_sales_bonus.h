#pragma once
// TFormBankoPrim, the counter-sales campaign support report "Banko Prim Raporu": for every
// dealer with counter-sales invoices in the period, the public counter-sale campaign lines the
// server lists (one call per dealer, with a cancel between dealers), then the statements'
// acceptance pass, which limits each part line to what the dealer bought from headquarters.

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <QVector>

class Dataset;
class DatasetModel;
class GridView;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
struct CampaignListingRow;

class TFormBankoPrim : public QDialog {
    Q_OBJECT
public:
    explicit TFormBankoPrim(QWidget *parent = nullptr);
    ~TFormBankoPrim() override;

    // The dealers with qualifying counter-sales invoices in the period, ordered by code.
    static QStringList Dealers(const QDate &from, const QDate &to);
    void btnListeleClick();
    void btnExcelClick();
    // Asks the run under way to stop after the current dealer.
    void cancelRun() { m_cancel = true; }
    bool running() const { return m_running; }

    QDateEdit *deTarih1, *deTarih2;
    QLineEdit *edOran;
    QPushButton *btnListele, *btnExcel, *btnIptal, *btnKapat;
    QProgressBar *pbBayi;
    Dataset *TblSonuc;      // the result table in memory
    DatasetModel *DsSonuc;
    GridView *grid;

private:
    void appendRows(const QVector<CampaignListingRow> &rows, const QVector<QVariantList> &extras, double statementNo);
    void reject() override;

    bool m_cancel = false;
    bool m_closeAsked = false;
    bool m_running = false;
    QHash<QString, QString> m_names;   // dealer names by code
};

// The entry of the "Kampanya" menu: refused with "Yetkiniz yok!" (returns -1) unless the user's
// diger18 is "Y" or "E"; 0 after the report was shown.
int ShowCounterSalesBonusReport();
