#pragma once
// The spare-part sales lists: headquarters' invoice and dispatch lines to the dealers
// ("Norva YP Satışları", TFormMerkezSatisLis, over the interface table BAYIYPSPB) and the
// dealers' counter sales ("Bayi YP Banko Satışları", TFormBayiSatisLis, over BSATIS). Both can
// send a document to the transfer once more by setting its transfer state back to 0.

#include "core/forms/report_standart.h"
#include "reports/report_framework.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class OptionalDateEdit;
class DealerChoice;

class TFormMerkezSatisLis : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormMerkezSatisLis(QWidget *parent = nullptr);
    QComboBox *lcBayi, *lcSevkBayi;
    OptionalDateEdit *dtFat1, *dtFat2, *dtSevk1, *dtSevk2;
    QLineEdit *edFatNo, *edTeklifNo, *edIrsNo, *edParca;
    QButtonGroup *rgOrg;
    QPushButton *btnParcaSec, *btnIrsAktar, *btnFatAktar;

    void preset(const QString &dealerCode, const QString &partCode, int organisation);
    ReportQuery buildQuery() const;
    void list();
    // "İrsaliyeyi Aktarılır Yap" and "Faturayı Aktarılır Yap" for the current line.
    void requeueDispatch();
    void requeueInvoice();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void requeue(bool invoice);
    bool m_runOnShow = false;
};

class TFormBayiSatisLis : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormBayiSatisLis(QWidget *parent = nullptr);
    DealerChoice *dealer;
    OptionalDateEdit *dtTarih1, *dtTarih2;
    QLineEdit *edBelgeNo;
    QPlainTextEdit *mmParca;
    QComboBox *lcKampanya;
    QPushButton *btnParcaSec, *btnFatAktar;

    ReportQuery buildQuery() const;
    void list();
    void requeueInvoice();
};

// The right to send a document again: the parts-sales write right and the list's report right.
bool CanRequeuePartsDocument(int reportNo);
