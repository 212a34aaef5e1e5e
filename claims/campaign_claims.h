#pragma once
// TFormClServisKampanya "Servis Kampanya Claimleri": the done campaign rows with their
// manufacturer columns, and "Çalışma Listesi Hazırla", which puts the shown rows without a
// work list into new campaign work lists, one per recipient, ready for the campaign file.

#include "core/lists/liste_br.h"

#include <QList>
#include <QVector>

class QComboBox;

// What a preparation gave: the work lists made (number, recipient, rows) in drawing order and
// the rows left without a number because they have no recipient.
struct CampaignWorkLists {
    struct List {
        double exNo = 0;
        int recipient = 0;
        int rows = 0;
    };
    QList<List> lists;
    int withoutRecipient = 0;
};

// Puts the done campaign rows `kampIds` (in the order shown) that have no work list into new
// campaign work lists, one per recipient in the order of its first row; their rows get the
// list and manufacturer status 1. One transaction: a DbError leaves everything as it was.
CampaignWorkLists PrepareCampaignWorkLists(PgConnection &db, const QVector<int> &kampIds);

// "Ekstre Numarası Verildi : " with every number given (-1 when none), and the count of the
// rows without a recipient on a line of its own.
QString CampaignWorkListMessage(const CampaignWorkLists &r);

class TFormClServisKampanya : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormClServisKampanya(QWidget *parent = nullptr);

    // Reloads the bulletin and campaign work-list pickers (the choices stay where they can).
    void loadPickers();
    // The campaign rows in the grid's order, after the grid's own filter.
    QVector<int> shownKampIds() const;

    QComboBox *cbStatu = nullptr, *cbClaimYeri = nullptr, *cbKampanya = nullptr, *cbEkstre = nullptr;
    QPushButton *btnFiltrele = nullptr, *btnHazirla = nullptr;

public Q_SLOTS:
    void btnFiltreleClick();
    void btnHazirlaClick();
    void btnSelectClick() override;

protected:
    void FormShow() override;
};
