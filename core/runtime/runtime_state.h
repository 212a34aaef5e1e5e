#pragma once
// The process-wide run-time state: the logged-in user with his rights, the connection and
// firm state, folders and settings files, and a few constants. Written during start-up
// (server, firm selection, data module, login) and only read afterwards; user-interface
// thread only.
//
// DbPassword and SavedPassword (and t_user::password) are secrets: never log, show or dump
// them. Nothing in this unit prints any of these values.

#include "core/runtime/records.h"

#include <QDate>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>

class PgResult;

// The logged-in user, filled once by the login from the row of SP_GET_RIGHTS.
// Rights are one-letter texts ("Y" write, "O" read, "H" none, module letters of their own);
// an empty letter counts as "none" in every check.
struct t_user {
    static constexpr int TextLimit = 32;
    static constexpr int ClaimGroupLimit = 50;

    QString name;       // ≤ 32, USER_NAME
    QString login;      // ≤ 32, LOGIN_NAME; the user written into logs, locks and insert-user columns
    QString password;   // ≤ 32, secret: the password the user typed at login
    QString per_kod;    // ≤ 32, PERSONEL_KOD
    QString u_type;     // first letter of SUPERVIZOR: "A" administrator, "S" supervisor, "K" user

    QString beyan, alis, satis, al_sip, ver_sip, stok, cari, maliyet, arac_al, arac_sat, isemri, dispoz, claim,
        pdi, ser_stok, depo_stok, personel, exper, frtfct, dial_up, parametre, fat_tanim, frt_fiyat, stok_fiyat,
        dov_kur, ie_aktar;
    QString diger01, diger02, diger03, diger04, diger05, diger06, diger07, diger08, diger09, diger10, diger11,
        diger12, diger13, diger14, diger15, diger16, diger17, diger18, diger19, diger20;

    qint16 org_tip = 0;     // 1 automotive, 2 bus, 3 both, 0 none
    QString claim_grp;      // ≤ 50, warranty type letters ("*" all)
    QString diger21;        // claim approval level; "H" when the column is empty
    double cl_limit_oo = 0; // first-approval claim amount limit
    double cl_limit_so = 0; // final-approval claim amount limit
    QString kamp_grp;       // service campaign groups, whole text
    QString diger22;        // service package right, whole text
};

extern t_user CurrentUser;

// Fills a user from one row of SP_GET_RIGHTS (column names compared ignoring case): texts cut
// to their limits, rights as their first letter (an empty column gives an empty letter, except
// DIGER21 which gives "H"), DIGER22 and KAMP_GRP whole. The server returns no password, so
// `password` takes the typed one (cut to 32).
t_user UserFromRightsRow(const QVariantMap &row, const QString &typedPassword = {});
t_user UserFromRightsRow(const PgResult &result, int row, const QString &typedPassword = {});
// Replaces CurrentUser with the user of that row.
void FillCurrentUser(const QVariantMap &row, const QString &typedPassword = {});
void FillCurrentUser(const PgResult &result, int row, const QString &typedPassword = {});

// --- Connection and firm state ---
extern QString ServerName;          // "NORVAVELMORA": server name or client alias of all connections
extern QString DbUserName;          // database login user (installation setting)
extern QString DbPassword;          // database password (installation setting); secret
extern QString FirmName;            // ≤ 255, FIRMALAR.FIRMA_ADI
extern QString FirmYearText;        // ≤ 255, FIRMALAR.YILI
extern int FirmYear;                // the same year as a number
extern QString FirmAlias;           // ≤ 255, FIRMALAR.ALIASADI
extern QString FirmDatabaseName;    // ≤ 255, FIRMALAR.DATABASE_NAME (the firm schema)
extern QDate PeriodStart, PeriodEnd;   // 1 January and 31 December of the chosen year
extern QStringList HqConnectionParams;     // name=value lines of the headquarters connection
extern QStringList FirmConnectionParams;   // name=value lines of the firm connection
extern QString SavedLoginName;      // ≤ 255, last login name that matched
extern QString SavedPassword;       // ≤ 255, last password that matched; secret
extern int ModuleNumber;            // 1 main program, 4 administration program

inline const QString AppRegistryKey = QStringLiteral("Velmora Norva DMS");
inline const QString OwnDealerCode = QStringLiteral("0000600181");
extern int ProgramVersion;          // version sent to the version check: 6002 main program, 60 administration program
constexpr int MaxShortText = 255;

extern QString SettingsFileName;    // "ayarlar.ini"; the settings folder + "ayarlar.ini" after InitProgramFolders
extern double ClaimLimitDefault;    // 10000.0: lowest first-level claim limit
extern std::array<double, 3> ExtWarrantyRatios;   // 90, 80, 80

// The name=value lines of the two connections as the firm selection builds them.
QStringList MakeHqConnectionParams(const QString &server, const QString &user);
QStringList MakeFirmConnectionParams(const QString &server, const QString &database, const QString &user);

// --- Folders and files ---
extern QString ProgramFolder;       // folder of the program file, with a trailing separator
extern QString BackupFolder;        // the user's data folder + "velmora/YEDEK/"
extern QString TempFolder;          // the user's cache folder + "velmora/TEMP/"
extern QString GridCustomFile;      // PrivateTempFolder() + "~cxcustom.ini"
extern QString PivotCustomFile;     // PrivateTempFolder() + "~cxpivot.ini"
extern int DefaultSettingsStore;    // 1: the store that settings calls with store -1 use
constexpr int EnterKeyCode = 13;

// The process's private temporary folder and its sub-folders.
#include "core/runtime/private_temp.h"

// Sets the folders and files above (the data module calls it as it is created).
// `programFolder` empty: the folder of the running program file. The environment variable
// VELMORA_PROGRAM_FOLDER, when set, takes its place, so that an installation whose program
// folder is read-only keeps its INI files elsewhere. The user's folders (backups, temporary
// files, the settings file and AYARLAR.INI) are the user's XDG folders, whatever the program
// folder. Creates YEDEK and TEMP.
void InitProgramFolders(const QString &programFolder = {});
// The suite's folder in one of the user's standard places (with a trailing separator).
QString UserFolder(QStandardPaths::StandardLocation kind);

// Puts every global of this unit back to its initial value (tests, a new login).
void ResetRuntimeState();
