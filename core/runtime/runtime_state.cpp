/*
 * Defines the process-wide state and the functions that fill it: the user from a rights row, the
 * connection parameter lists, and the folders and file names. It also holds the length cutting and
 * clearing of the small pick and criteria records. The state is plain globals without locking, so
 * the functions that set them belong on one thread. ResetRuntimeState empties the folder paths, so
 * InitProgramFolders has to run again before they are used.
 */
#include "core/runtime/runtime_state.h"
#include "core/runtime/private_temp.h"

#include "core/db/pg_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdlib.h>
#include <sys/stat.h>

// The starting values of these globals are repeated in ResetRuntimeState; a new global or a
// changed default has to be entered in both places.
t_user CurrentUser;

QString ServerName = QStringLiteral("NORVAVELMORA");
QString DbUserName;
QString DbPassword;
QString FirmName;
QString FirmYearText;
int FirmYear = 0;
QString FirmAlias;
QString FirmDatabaseName;
QDate PeriodStart, PeriodEnd;
QStringList HqConnectionParams;
QStringList FirmConnectionParams;
QString SavedLoginName;
QString SavedPassword;
int ModuleNumber = 1;
int ProgramVersion = 6002;
QString SettingsFileName = QStringLiteral("ayarlar.ini");
double ClaimLimitDefault = 10000.0;
std::array<double, 3> ExtWarrantyRatios = {90.0, 80.0, 80.0};

QString ProgramFolder;
QString BackupFolder;
QString TempFolder;
QString GridCustomFile;
QString PivotCustomFile;
int DefaultSettingsStore = 1;

// ---------------------------------------------------------------- records

bool IsRealDate(const QDate &d) { return d.isValid() && d > QDate(1900, 4, 9); }
// Just the date part is compared, so 9 April 1900 at 23:59 is still "not set" and 10 April at
// 00:00 is the first real value.
bool IsRealDate(const QDateTime &dt) { return dt.isValid() && IsRealDate(dt.date()); }

void TSorgu::limitTexts()
{
    // The list holds pointers so that the loop changes the members themselves. A new limited text
    // must be added here to be cut; SorguStrY is left out because it has no limit, and GeriDon has
    // its own limit of one character below.
    for (QString *s : {&Bayi, &Personel, &CariKod, &Ad, &Soyad, &Grup, &Model1, &Model2, &Tip1, &Tip2, &Renk1,
                       &Renk2, &Sasi, &Motor, &Plaka, &Yil, &SorguStrA, &SorguStrB, &SorguStrP, &SorguStrQ,
                       &SorguStrX, &SorguStrZ, &SorguSecStr, &SorguSecItem})
        *s = CutText(*s, ShortLimit);
    GeriDon = CutText(GeriDon, 1);
}

// Assigning a fresh record takes the defaults from the member initialisers, so a field added to
// TSorgu with an initialiser is reset without a change here.
void ClearSorgu(TSorgu &s) { s = TSorgu(); }

// The limits count UTF-16 units, as QString::size does, not the bytes of an encoded text.
void TypeCari::limitTexts()
{
    CariKod = CutText(CariKod, 15);
    CariAd = CutText(CariAd, 40);
    CariTel = CutText(CariTel, 20);
    CariFax = CutText(CariFax, 20);
}

void TypeIsEmri::limitTexts()
{
    IsEmriNo = CutText(IsEmriNo, 15);
    IsEmriTip = CutText(IsEmriTip, 1);
    ServisKod = CutText(ServisKod, 15);
    CariKod = CutText(CariKod, 15);
    PlakaNo = CutText(PlakaNo, 15);
    SasiNo = CutText(SasiNo, 30);
    MotorNo = CutText(MotorNo, 15);
    Kapandi = CutText(Kapandi, 1);
}

// ---------------------------------------------------------------- user

namespace {

// Row access ignoring the case of column names.
class RowReader {
public:
    // Keys are turned to upper case once here, so the lookups below must ask with upper-case
    // names: "user_name" in the row is found as "USER_NAME". If two columns differ only in case,
    // the later one in the map's order wins.
    explicit RowReader(const QVariantMap &row)
    {
        for (auto it = row.cbegin(); it != row.cend(); ++it) m_values.insert(it.key().toUpper(), it.value());
    }
    QVariant value(const QString &column) const { return m_values.value(column); }
    bool has(const QString &column) const { return m_values.contains(column); }
    QString text(const QString &column) const
    {
        // A column that is absent gives an invalid QVariant, which is null too, so absent and null
        // columns both read as an empty text.
        const QVariant v = value(column);
        return v.isNull() ? QString() : v.toString();
    }
    QString cut(const QString &column, int limit) const { return CutText(text(column), limit); }
    // Takes the first character without trimming: "Yes" gives "Y", but a leading blank would give
    // the blank.
    QString letter(const QString &column) const { return text(column).left(1); }

private:
    QVariantMap m_values;
};

} // namespace

// An absent column raises no error: it reads as an empty text or the number 0. A column name
// misspelt here therefore shows up as a right the user lacks, not as a failure.
t_user UserFromRightsRow(const QVariantMap &row, const QString &typedPassword)
{
    const RowReader r(row);
    t_user u;
    u.name = r.cut("USER_NAME", t_user::TextLimit);
    u.login = r.cut("LOGIN_NAME", t_user::TextLimit);
    u.password = CutText(typedPassword, t_user::TextLimit);
    u.per_kod = r.cut("PERSONEL_KOD", t_user::TextLimit);
    u.u_type = r.letter("SUPERVIZOR");
    u.beyan = r.letter("BEYAN");
    u.alis = r.letter("ALIS");
    u.satis = r.letter("SATIS");
    u.al_sip = r.letter("AL_SIP");
    u.ver_sip = r.letter("VER_SIP");
    u.stok = r.letter("STOK");
    u.cari = r.letter("CARI");
    u.maliyet = r.letter("MALIYET");
    u.arac_al = r.letter("ARAC_AL");
    u.arac_sat = r.letter("ARAC_SAT");
    u.isemri = r.letter("IS_EMRI");
    u.dispoz = r.letter("DISPOZ");
    u.claim = r.letter("CLAIM");
    u.pdi = r.letter("PDI");
    u.ser_stok = r.letter("SER_STOK");
    // The rights table names this column SEPO_STOK; DEPO_STOK is accepted as well.
    u.depo_stok = r.has("SEPO_STOK") ? r.letter("SEPO_STOK") : r.letter("DEPO_STOK");
    u.personel = r.letter("PERSONEL");
    u.exper = r.letter("EXPER");
    u.frtfct = r.letter("FRTFCT");
    u.dial_up = r.letter("DIAL_UP");
    u.parametre = r.letter("PARAM");
    u.fat_tanim = r.letter("FAT_TANIM");
    u.frt_fiyat = r.letter("FRT_FIYAT");
    u.stok_fiyat = r.letter("STOK_FIYAT");
    u.dov_kur = r.letter("DOVIZ_KUR");
    u.ie_aktar = r.letter("IE_AKTAR");
    // The position in this array ties a field to its column number, so the order must stay: entry
    // 0 is diger01 and is filled from DIGER01.
    QString *diger[] = {&u.diger01, &u.diger02, &u.diger03, &u.diger04, &u.diger05, &u.diger06, &u.diger07,
                        &u.diger08, &u.diger09, &u.diger10, &u.diger11, &u.diger12, &u.diger13, &u.diger14,
                        &u.diger15, &u.diger16, &u.diger17, &u.diger18, &u.diger19, &u.diger20};
    // The number is padded to two digits with zeros, so i = 0 asks for DIGER01 and i = 19 for
    // DIGER20. The loop bound must match the length of the array.
    for (int i = 0; i < 20; ++i) *diger[i] = r.letter(QStringLiteral("DIGER%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    u.org_tip = static_cast<qint16>(r.value("ORG_TIP").toInt());
    u.claim_grp = r.cut("CLAIM_GRP", t_user::ClaimGroupLimit);
    u.diger21 = r.letter("DIGER21");
    // Unlike the other rights, an empty level is stored as "H", so code that reads it does not
    // meet an empty text.
    if (u.diger21.isEmpty()) u.diger21 = QStringLiteral("H");
    u.cl_limit_oo = r.value("CL_LIMIT_OO").toDouble();
    u.cl_limit_so = r.value("CL_LIMIT_SO").toDouble();
    u.kamp_grp = r.text("KAMP_GRP");
    u.diger22 = r.text("DIGER22");
    return u;
}

// Copies the result row into a map by column name so that both overloads share one field mapping.
// If a name occurs twice in the result, the last column's value is kept.
t_user UserFromRightsRow(const PgResult &result, int row, const QString &typedPassword)
{
    QVariantMap m;
    for (int c = 0; c < result.columnCount(); ++c) m.insert(result.columns().at(c).name, result.value(row, c));
    return UserFromRightsRow(m, typedPassword);
}

// The whole user is replaced, so no right of the previous user stays behind when the new row lacks
// a column.
void FillCurrentUser(const QVariantMap &row, const QString &typedPassword)
{
    CurrentUser = UserFromRightsRow(row, typedPassword);
}

void FillCurrentUser(const PgResult &result, int row, const QString &typedPassword)
{
    CurrentUser = UserFromRightsRow(result, row, typedPassword);
}

// ---------------------------------------------------------------- connection parameters

QStringList MakeHqConnectionParams(const QString &server, const QString &user)
{
    // The headquarters list has a fixed database name and a query time entry that the firm list
    // does not carry. Neither list contains the password.
    return {QStringLiteral("SERVER NAME=") + server, QStringLiteral("DATABASE NAME=NORVAM"),
            QStringLiteral("DATE MODE=1"), QStringLiteral("LANGDRIVER="), QStringLiteral("USER NAME=") + user,
            QStringLiteral("MAX QUERY TIME=600")};
}

QStringList MakeFirmConnectionParams(const QString &server, const QString &database, const QString &user)
{
    return {QStringLiteral("SERVER NAME=") + server, QStringLiteral("DATABASE NAME=") + database,
            QStringLiteral("DATE MODE=1"), QStringLiteral("LANGDRIVER="), QStringLiteral("USER NAME=") + user};
}

// ---------------------------------------------------------------- folders

static QString withSlash(const QString &folder)
{
    // cleanPath drops a closing slash except for the root, so "/opt/app/" and "/opt/app" both end
    // as "/opt/app/", and "/" is not doubled.
    QString f = QDir::cleanPath(folder);
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f;
}

QString UserFolder(QStandardPaths::StandardLocation kind)
{
    QString root = QStandardPaths::writableLocation(kind);
    // Without a known location the home folder is used; an empty root would otherwise become "/"
    // in withSlash and put the user's files at the top of the file system.
    if (root.isEmpty()) root = QDir::homePath();
    return withSlash(root) + QStringLiteral("velmora/");
}

void InitProgramFolders(const QString &programFolder)
{
    QString base = programFolder;
    const QString fromEnv = qEnvironmentVariable("VELMORA_PROGRAM_FOLDER");
    // The argument comes first, then the environment variable, then the folder of the running
    // program. That last step needs the QCoreApplication object to exist already.
    if (base.isEmpty() && !fromEnv.isEmpty()) base = fromEnv;
    if (base.isEmpty()) base = QCoreApplication::applicationDirPath();
    ProgramFolder = withSlash(base);
    // What the program writes for its user lives in the user's own folders, never beside the
    // program: backups in the data folder, temporary files in the cache, settings in the
    // configuration folder (XDG_DATA_HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME).
    BackupFolder = UserFolder(QStandardPaths::GenericDataLocation) + QStringLiteral("YEDEK/");
    TempFolder = UserFolder(QStandardPaths::GenericCacheLocation) + QStringLiteral("TEMP/");
    // mkpath also creates missing parent folders and accepts one that already exists, so repeated
    // calls do no harm.
    QDir().mkpath(BackupFolder);
    QDir().mkpath(TempFolder);
    // This creates the private folder on first use and throws DbError when that fails. The
    // program, backup and temporary folders are set by then, but the two custom file names and
    // SettingsFileName still hold their earlier values.
    const QString privateTemp = PrivateTempFolder();
    GridCustomFile = privateTemp.isEmpty() ? QString() : privateTemp + QStringLiteral("~cxcustom.ini");
    PivotCustomFile = privateTemp.isEmpty() ? QString() : privateTemp + QStringLiteral("~cxpivot.ini");
    const QString settings = UserFolder(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(settings);
    SettingsFileName = settings + QStringLiteral("ayarlar.ini");
}

// Resets variables only: folders and files on disk stay. The private temporary folder is
// remembered in its own unit, so a later InitProgramFolders gets the same one back while it still
// exists.
void ResetRuntimeState()
{
    CurrentUser = t_user();
    ServerName = QStringLiteral("NORVAVELMORA");
    DbUserName.clear();
    DbPassword.clear();
    FirmName.clear();
    FirmYearText.clear();
    FirmYear = 0;
    FirmAlias.clear();
    FirmDatabaseName.clear();
    PeriodStart = PeriodEnd = QDate();
    HqConnectionParams.clear();
    FirmConnectionParams.clear();
    SavedLoginName.clear();
    SavedPassword.clear();
    ModuleNumber = 1;
    ProgramVersion = 6002;
    SettingsFileName = QStringLiteral("ayarlar.ini");
    ClaimLimitDefault = 10000.0;
    ExtWarrantyRatios = {90.0, 80.0, 80.0};
    ProgramFolder.clear();
    BackupFolder.clear();
    TempFolder.clear();
    GridCustomFile.clear();
    PivotCustomFile.clear();
    DefaultSettingsStore = 1;
}
