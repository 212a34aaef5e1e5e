#pragma once
// Small records that entry routines, pickers, criteria dialogs and report forms pass by
// value. Texts marked "≤ n" are length-limited: the code that fills them from outside data
// calls limitTexts() (or CutText) so that a longer value is cut to its limit.

#include <QDateTime>
#include <QString>
#include <QVariant>

// Cuts a text to at most `limit` characters.
inline QString CutText(const QString &text, int limit) { return text.size() > limit ? text.left(limit) : text; }

// True for a date-time that holds a real date: valid and later than 9 April 1900 (the
// criteria forms treat anything up to that day, and the cleared value, as "not set").
bool IsRealDate(const QDateTime &dt);
bool IsRealDate(const QDate &d);

// The report-criteria record that criteria dialogs fill and report forms read.
// A default-constructed record is in the cleared state (see ClearSorgu).
struct TSorgu {
    static constexpr int ShortLimit = 255;

    // text ≤ 255 each
    QString Bayi, Personel, CariKod, Ad, Soyad, Grup, Model1, Model2, Tip1, Tip2, Renk1, Renk2, Sasi, Motor,
        Plaka, Yil, SorguStrA, SorguStrB, SorguStrP, SorguStrQ, SorguStrX;
    QString SorguStrY;                 // unlimited
    QString SorguStrZ, SorguSecStr;    // ≤ 255
    qint32 SorguSecLInt = 0, SorguSecLIntC = 0, SorguSecLInt1 = 0, SorguSecLInt2 = 0;
    qint32 sec1 = 0, sec2 = 0, sec3 = 0, sec4 = 0, sec5 = 0, sec6 = 0, sec7 = 0, sec8 = 0, sec9 = 0, sec10 = 0;
    QString SorguSecItem;              // ≤ 255
    qint32 SorguInt = 0;
    QString GeriDon = QStringLiteral("T");   // one character; "T" after a reset
    double NumMadde = 0, f1 = 0, f2 = 0;
    QDateTime trh1, trh2, trh3, trh4, trh5, trh6;   // null = 0 (not set)
    QString str1, str2, str3, str4, str5, str6, str7, str8, str9, str10, str11, str12;
    qint32 rapTip = 0;
    qint32 BayiOrg = -1, AracOrg = -1, YPOrg = -1;   // -1 = no organisation filter

    // Cuts every length-limited text to its limit.
    void limitTexts();
};

// Resets a criteria record: texts empty, numbers and dates 0, GeriDon "T", rapTip 0 and the
// three organisation filters -1.
void ClearSorgu(TSorgu &s);

// The pick result of browse pickers.
struct TDonPara {
    QString BayiKod, KodStr, IlkStr, SonStr, Kod2Str;
    double Sure = 0;
};

// The result of a modal list.
struct TypeModal {
    qint32 modalresult = 0;
    QVariant secimresult;
};

// A flag with an explanation (the screen-lock answer).
struct typeTrueFalse {
    bool value = false;
    QString description;
};

// A picked stock item; StokNo -1 when nothing was picked.
struct TypeStok {
    double StokNo = 0;
    QString StokKod, StokAd;
    double SatFytTL = 0, Kdv = 0;
};

// A dealer plus a numeric and a text record key and an organisation type.
struct TBayiRec {
    QString BayiKod;
    double KayitNo = 0;
    QString KayitKod;
    qint32 OrgTip = 0;
};

// A pick with purchase and sale prices in three currencies.
struct TypeSec {
    qint32 Durum = 0;
    double Kod = 0;
    QString KodNo, Ad, Tip;
    double FiyatAT = 0, FiyatST = 0, FiyatAU = 0, FiyatSU = 0, FiyatAD = 0, FiyatSD = 0;
    QString Doviz;
    double KDV = 0;
    QString s1, s2;
    QDateTime d1, d2;
    double f1 = 0, f2 = 0;
};

struct TBankParam {
    QString BanKodu, BankAd, BankHspNo;
    double Komisyonu = 0;
    QString HTur, DvzKod;
};

struct TOdeParam {
    QString Kodu;
    double VFark = 0, Iskon = 0;
    qint32 VadeGun = 0;
};

// A picked account.
struct TypeCari {
    QString CariKod;   // ≤ 15
    QString CariAd;    // ≤ 40
    QString CariTel;   // ≤ 20
    QString CariFax;   // ≤ 20
    void limitTexts();
};

// A picked work order.
struct TypeIsEmri {
    QString IsEmriNo;    // ≤ 15
    QString IsEmriTip;   // ≤ 1
    QString ServisKod;   // ≤ 15
    QString CariKod;     // ≤ 15
    QString PlakaNo;     // ≤ 15
    QString SasiNo;      // ≤ 30
    QString MotorNo;     // ≤ 15
    QString Kapandi;     // ≤ 1
    qint32 RapNo = 0;
    void limitTexts();
};
