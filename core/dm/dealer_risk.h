#pragma once
// The dealer risk report ("MÜSTERI RISKI (Detay)"): the dealer's risk figures of one
// organisation and credit-control kind from SP_GET_BAYIRT_ORG, with the report's totals.

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <array>

struct DealerRiskReport {
    static constexpr int Groups = 22;

    QString dealerCode, dealerName, dealerShortName;   // SER_KOD, SER_ADI, SER_ADI2
    QString kindName;                                  // KKT_AD of the credit-control kind
    int orgType = 0, kind = 0;
    bool hasFigures = false;                           // the procedure returned a row
    QDateTime date;                                    // TARIH
    // Per group n (index 1..22; index 0 unused): ratio On, amounts TOn and TZn, caption An.
    // A missing amount counts as 0.
    std::array<double, Groups + 1> O{}, TO{}, TZ{};
    std::array<QString, Groups + 1> A;

    // Totals of the report.
    double TO0 = 0;    // open debts, with ratio:    TO1 + TO2 + TO22
    double TZ0 = 0;    // open debts, without ratio: TZ1 + TZ2 + TO22 (group 22 enters both with TO22)
    double TSTF = 0;   // TO19 + TO20 + TO21
    double TBO = 0;    // total debt, with ratio:    TO0 + TO3 .. TO9
    double TBZ = 0;    // total debt, without ratio: TZ0 + TZ3 .. TZ9
    double TAO = 0;    // total credit, with ratio:  TO10 + TO11 + TO18
    double TAZ = 0;    // total credit, without:     TZ10 + TZ11 + TZ18
    double TRFO = 0;   // risk surplus: TBO - TAO
    double TRFZ = 0;   // risk surplus: TBZ - TAZ

    // Fills the groups from a row of the procedure (columns TARIH, On, TOn, TZn, An) and computes.
    void setFigures(const QVariantMap &row);
    void computeTotals();
    // Whether the report prints the ratio of group n ("ORAN" column).
    static bool showsRatio(int group) { return (group >= 4 && group <= 9) || (group >= 12 && group <= 17); }
    // The amount printed in the "ORANSIZ" column of group n: TO3 and TO4 for groups 3 and 4.
    double withoutRatioCell(int group) const { return (group == 3 || group == 4) ? TO[size_t(group)] : TZ[size_t(group)]; }
};

// Reads the dealer (QBayiAd), the figures (QBayiRT) and the kind captions (QKKT) through the
// data module's datasets and closes QBayiAd and QBayiRT again.
DealerRiskReport ReadDealerRisk(const QString &dealerCode, int orgType, int kind);

// Shows the dealer risk report of a dealer, organisation and credit-control kind in the print
// preview (landscape).
void PrintDealerRT(const QString &dealerCode, int orgType, int kind);

class PrintDocument;
// The printout of the report for the print engine.
PrintDocument BuildDealerRiskDocument(const DealerRiskReport &report);
