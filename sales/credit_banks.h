#pragma once
// The banks that finance vehicle purchases ("Banka Tanımları", KREDIBANKA) and their credit
// terms ("Banka Kredi Tanımları", KREDIORAN), both edited in their grids; editing needs
// `arac_sat` "Y".

#include "core/data/value_lists.h"
#include "core/lists/liste_br.h"

class QCheckBox;

// The vehicle groups a credit term applies to, followed by the main model codes of MODELKOD:
// the value list "cxKrediModel" (it also shows the old "HT;OM" rows by their caption) and the
// items a term may be given (without "HT;OM").
QVector<ValueListItem> CreditModelChoices();

class TFormKrediBankaBr : public TFormListeBr {
    Q_OBJECT
public:
    explicit TFormKrediBankaBr(QWidget *parent = nullptr);
    // Deletes the bank with its terms, refused with "Bu Kayıt Kullanılmış. Silinemez!" when an
    // application or one of its bank rows names it or one of its terms. True when deleted.
    static bool deleteBank(int bank);

public Q_SLOTS:
    void btnDeleteClick() override;

protected:
    void TableBrAfterPost() override;
};

class TFormKrediOranBr : public TFormListeBr {
    Q_OBJECT
public:
    // Lists the terms of `bank` only when it is above 0.
    explicit TFormKrediOranBr(int bank, QWidget *parent = nullptr);
    // "Aktif Oranlar": ticked the active terms, unticked the inactive ones.
    void setActiveOnly(bool active);
    QCheckBox *cbAktif = nullptr;

public Q_SLOTS:
    void btnDeleteClick() override;

protected:
    void TableBrAfterPost() override;
    void TableBrAfterInsert() override;

private:
    int m_bank;
};
