/*
 * Builds three report forms on training and staff turnover and opens each in a window of its own.
 * A constructor lays out the criteria boxes, gives Query1 a statement with marker lines through
 * MarkerStatement, then sets captions and value lists. The list button closes the query, resets
 * the markers, adds one condition for each criterion that is filled in and opens the query again.
 * MarkerStatement remembers markers by line number, so set() has to run before reset() and add(),
 * and the line layout of a statement must stay as it was when set() read it.
 */
#include "admin/staff_reports/training_reports.h"

#include "admin/admin_services.h"
#include "admin/admin_widgets.h"
#include "admin/dealer_staff.h"
#include "admin/staff_reports/report_criteria.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_view.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

void addLabelled(QHBoxLayout *l, QWidget *parent, const QString &caption, QWidget *w)
{
    l->addWidget(new QLabel(caption, parent));
    l->addWidget(w);
}

// A box whose date is not later than kNoDate counts as empty and gives a null QDate, so callers
// test isNull() instead of comparing with kNoDate themselves.
QDate dateOf(const QDateEdit *e) { return e->date() > kNoDate ? e->date() : QDate(); }

// Captions of the report's columns, then the grid takes them over.
void captions(TFormRaporStandart *f, std::initializer_list<std::pair<const char *, const char *>> cols)
{
    // Callers have set the statement, and bound any parameters it needs from the start, before
    // they come here, because FormCreate works on a form whose query is already filled. The names
    // in cols have to be columns of that statement. Callers attach value lists only afterwards,
    // which is why they run ApplyFieldCaptions a second time.
    f->FormCreate();
    for (const auto &c : cols) SetFieldCaption(f->Query1, c.first, c.second);
    ApplyFieldCaptions(f->cxGrid1DBTableView1, f->Query1);
}

void showNew(QDialog *f)
{
    // The forms are created with new and without a parent, so closing the window is what deletes
    // them. show() returns at once, which leaves the caller usable, and each call opens a further
    // window.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    f->raise();
}

} // namespace

// ---------------------------------------------------------------- marker lines

void MarkerStatement::set(Dataset *query, const QString &sql, const QStringList &markers)
{
    // The pointer is kept for reset() and add() and is not owned here.
    m_query = query;
    query->setSql(sql);
    // The lines are counted in the final text, after the callers' arg() calls, so a fragment that
    // brings line breaks of its own still leaves the numbers right.
    const QStringList lines = sql.split(QLatin1Char('\n'));
    m_lines.clear();
    // indexOf compares whole lines: a marker must stand alone on its line, without indentation or
    // trailing blanks, or -1 is stored for it. The position in this list is the number that add()
    // takes, so the order of the markers matters to the callers.
    for (const QString &m : markers) m_lines << int(lines.indexOf(m));
}

void MarkerStatement::reset()
{
    // Parameters go together with the conditions that used them. This also drops values the
    // statement itself needs, such as S and E of the turnover report, so those must be bound after
    // reset().
    ClearQueryParams(*m_query);
    for (int line : std::as_const(m_lines)) AddSqlLine(*m_query, line, QString(), true);
}

// marker is the index into the list given to set(), not a line number, and must lie within that
// list. The condition brings its own leading AND, because it continues a WHERE clause that is
// already there.
void MarkerStatement::add(int marker, const QString &condition, const QVariant &value)
{
    // The one value goes to each parameter of the condition.
    QVariantMap params;
    // For " AND E.EGIT_ID=:EGITIM" with the value 7 the names are just EGITIM, and params becomes
    // EGITIM = 7. An invalid value binds nothing, which suits a condition without parameters.
    if (value.isValid())
        for (const QString &name : parseStatement(condition).names) params.insert(name, value);
    AddSqlCondition(*m_query, m_lines.at(marker), condition, false, params);
}

// ---------------------------------------------------------------- training status

TFormRaporPersonelEgitimDurum::TFormRaporPersonelEgitimDurum(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(QStringLiteral("FormRaporPersonelEgitimDurum"));
    setWindowTitle(QStringLiteral("Personel Eğitim Durum Raporu"));
    // The combos below and the value lists of the fields are taken by name, so the lists have to
    // be there first.
    adminui::ensureValueLists();
    QHBoxLayout *l = criteriaLayout();
    cbEgitim = new QComboBox(this);
    cbEgitim->setObjectName(QStringLiteral("cbEgitim"));
    adminui::fillCombo(cbEgitim, QStringLiteral("SELECT EGIT_ID, EGIT_AD FROM EGITIM ORDER BY EGIT_AD"));
    bayi = new OrgDealerBoxes(this, "cbBayiOrg", "cbBayi");
    cbPersonelOrg = adminui::valueListCombo(this, QStringLiteral("cbPersonelOrg"), QStringLiteral("cxOrg"), false);
    cbGorev = adminui::valueListCombo(this, QStringLiteral("cbGorev"), QStringLiteral("cxRepGorev"), true);
    addLabelled(l, this, QStringLiteral("Eğitim"), cbEgitim);
    addLabelled(l, this, QStringLiteral("Bayi Org."), bayi->org);
    addLabelled(l, this, QStringLiteral("Bayi"), bayi->dealer);
    addLabelled(l, this, QStringLiteral("Personel Org."), cbPersonelOrg);
    addLabelled(l, this, QStringLiteral("Asli Görev"), cbGorev);

    // One row per person and finished training (both states 9); the LEFT JOIN keeps people without
    // any, with empty training columns. --EGITIM sits inside the lateral query for that reason:
    // choosing a training still lists everyone and shows who lacks it, while the same condition
    // under --KRITER would drop them. Participation matches by dealer and staff code or by
    // passport number, which also finds trainings taken under another dealer. Empty passport
    // numbers are excluded, or everybody without one would match each other. A leaving date before
    // kStaffLeftDate counts as not having left.
    m_stmt.set(Query1,
               QStringLiteral(
                   "SELECT ISCIUSTA.SERVIS_KOD, SERVISLR.SER_ADI2, ISCIUSTA.ISCI_KOD, ISCIUSTA.ISCI_ADI, ISCIUSTA.GRUBU,\n"
                   "  %1 AS BOLUM_AD, ISCIUSTA.GOREV1, ISCIUSTA.GOREV2, ISCIUSTA.IS_BAS_TRH, ISCIUSTA.AYRILIS_TRH,\n"
                   "  ISCIUSTA.ORG_TIP, ISCIUSTA.MESLEK_BAS_TRH, ISCIUSTA.DTAR, ISCIUSTA.EMAIL, ISCIUSTA.TEL1, ISCIUSTA.TEL2,\n"
                   "  ISCIUSTA.MEZUNIYET, %2 AS TECRUBE_YIL, ISCIUSTA.PASAPORT_NO,\n"
                   "  G.PER_STATU, G.PUAN, G.EPR_ID, G.EGIT_ID, G.EGIT_AD, G.PR_BAS_TRH, G.PR_STATU\n"
                   "FROM ISCIUSTA JOIN SERVISLR ON SERVISLR.SER_KOD = ISCIUSTA.SERVIS_KOD\n"
                   "LEFT JOIN LATERAL (\n"
                   "  SELECT K.STATU AS PER_STATU, K.PUAN, P.EPR_ID, P.EGIT_ID, E.EGIT_AD, P.BAS_TRH AS PR_BAS_TRH,\n"
                   "    P.STATU AS PR_STATU\n"
                   "  FROM EGITIMPER K JOIN EGITIMPR P ON P.EPR_ID = K.EPR_ID JOIN EGITIM E ON E.EGIT_ID = P.EGIT_ID\n"
                   "  WHERE P.STATU = 9 AND K.STATU = 9\n"
                   "    AND ((K.BAYI_KOD = ISCIUSTA.SERVIS_KOD AND K.PER_KOD = ISCIUSTA.ISCI_KOD)\n"
                   "      OR (COALESCE(K.PASAPORT_NO, '') <> '' AND K.PASAPORT_NO = ISCIUSTA.PASAPORT_NO))\n"
                   "--EGITIM\n"
                   ") G ON true\n"
                   "WHERE (ISCIUSTA.AYRILIS_TRH IS NULL OR ISCIUSTA.AYRILIS_TRH < %3)\n"
                   "--KRITER\n"
                   "ORDER BY ISCIUSTA.SERVIS_KOD, ISCIUSTA.ISCI_KOD, G.PR_BAS_TRH")
                   .arg(StaffDepartmentSql(QStringLiteral("ISCIUSTA")), StaffExperienceSql(QStringLiteral("ISCIUSTA")),
                        kStaffLeftDate),
               {QStringLiteral("--EGITIM"), QStringLiteral("--KRITER")});
    captions(this, {{"SERVIS_KOD", "Bayi Kodu"},        {"SER_ADI2", "Bayi Adı"},
                    {"ISCI_KOD", "Personel Kodu"},      {"ISCI_ADI", "Adı Soyadı"},
                    {"GRUBU", "Grubu"},                 {"BOLUM_AD", "Bölümü"},
                    {"GOREV1", "Ana Görev"},            {"GOREV2", "Tali Görev"},
                    {"IS_BAS_TRH", "İşe Başlama"},      {"AYRILIS_TRH", "Ayrılış"},
                    {"ORG_TIP", "Personel Org."},       {"MESLEK_BAS_TRH", "Meslek Başlama"},
                    {"DTAR", "Doğum Tarihi"},           {"EMAIL", "E-Mail"},
                    {"TEL1", "Telefon"},                {"TEL2", "Cep Tel"},
                    {"MEZUNIYET", "Mezuniyet"},         {"TECRUBE_YIL", "Tecrübe (Yıl)"},
                    {"PASAPORT_NO", "Pasaport No"},     {"PER_STATU", "Katılım Durumu"},
                    {"PUAN", "Puan"},                   {"EPR_ID", "Program No"},
                    {"EGIT_ID", "Eğitim No"},           {"EGIT_AD", "Eğitim"},
                    {"PR_BAS_TRH", "Program Başlangıç"}, {"PR_STATU", "Program Durumu"}});
    Query1->field(QStringLiteral("GOREV1")).setValueList(QStringLiteral("cxRepGorev"));
    Query1->field(QStringLiteral("GOREV2")).setValueList(QStringLiteral("cxRepGorev"));
    Query1->field(QStringLiteral("PER_STATU")).setValueList(QStringLiteral("cxRepEgitimPersonelDurum"));
    Query1->field(QStringLiteral("PR_STATU")).setValueList(QStringLiteral("cxRepEgitimStatu"));
    Query1->field(QStringLiteral("MEZUNIYET")).setValueList(QStringLiteral("cxRepMezuniyet"));
    // captions() applied the captions before the value lists were attached, so the grid view is
    // brought up to date once more.
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
}

// Marker 0 is --EGITIM and marker 1 is --KRITER, in the order given to set(). A criterion left
// empty adds nothing, so with no choice at all the whole staff is listed.
void TFormRaporPersonelEgitimDurum::btnListClick()
{
    Query1->close();
    m_stmt.reset();
    if (!adminui::comboValue(cbEgitim).isNull()) m_stmt.add(0, QStringLiteral(" AND E.EGIT_ID=:EGITIM"), adminui::comboValue(cbEgitim).toInt());
    // The first entry of this box means no restriction. The organisation is tested as a bit mask:
    // choosing 1 finds dealers with ORG_TIP 1 as well as 3, since 3 & 1 is 1.
    if (bayi->org->currentIndex() > 0)
        m_stmt.add(1, QStringLiteral(" AND ( SERVISLR.ORG_TIP & :ORG_TIP ) > 0 "), adminui::comboValue(bayi->org).toInt());
    if (!bayi->dealerCode().isEmpty()) m_stmt.add(1, QStringLiteral(" AND SERVIS_KOD=:srv_kod"), bayi->dealerCode());
    // The parameter is named PER_ORG_TIP because the dealer's :ORG_TIP can be in the same
    // statement with a different value.
    if (cbPersonelOrg->currentIndex() > 0)
        m_stmt.add(1, QStringLiteral(" AND ( ISCIUSTA.ORG_TIP & :PER_ORG_TIP ) > 0 "), adminui::comboValue(cbPersonelOrg).toInt());
    if (!adminui::comboValue(cbGorev).isNull()) m_stmt.add(1, QStringLiteral(" AND GOREV1=:GOREV"), adminui::comboValue(cbGorev).toString());
    Query1->open();
}

// ---------------------------------------------------------------- staff turnover

TFormRaporPersonelSirkulasyon2::TFormRaporPersonelSirkulasyon2(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(QStringLiteral("FormRaporPersonelSirkulasyon2"));
    setWindowTitle(QStringLiteral("Personel Sirkülasyon Raporu"));
    QHBoxLayout *l = criteriaLayout();
    deBas = OptionalDateBox(this, "deBas");
    deBit = OptionalDateBox(this, "deBit");
    bayi = new OrgDealerBoxes(this, "cbBayiOrg", "cbBayi");
    l->addWidget(new QLabel(QStringLiteral("Sirkülasyon Tarih Aralığı"), this));
    l->addWidget(deBas);
    l->addWidget(deBit);
    addLabelled(l, this, QStringLiteral("Bayi Org."), bayi->org);
    addLabelled(l, this, QStringLiteral("Bayi"), bayi->dealer);

    // Counted: service staff of the automotive organisation (no organisation counts as both)
    // whose main duty is a duty of "_GOREV" marked with NUM1 = 1.
    m_stmt.set(Query1,
               QStringLiteral(
                   "SELECT S.SER_KOD, S.SER_ADI2, S.ORG_TIP, S.DURUM, X.BAS_CNT, X.GIR_CNT, X.CIK_CNT, X.BIT_CNT,\n"
                   "  CAST(trunc((X.GIR_CNT + X.CIK_CNT) / ((X.BAS_CNT + X.BIT_CNT) / 2.00) * 100) AS integer) AS DEVIR_ORANI\n"
                   "FROM SERVISLR S\n"
                   "JOIN LATERAL (\n"
                   "  SELECT count(*) FILTER (WHERE I.IS_BAS_TRH::date <= :S AND (I.AYRILIS_TRH IS NULL OR I.AYRILIS_TRH::date > :S)) AS BAS_CNT,\n"
                   "    count(*) FILTER (WHERE I.IS_BAS_TRH::date > :S AND I.IS_BAS_TRH::date < :E) AS GIR_CNT,\n"
                   "    count(*) FILTER (WHERE I.AYRILIS_TRH::date > :S AND I.AYRILIS_TRH::date < :E) AS CIK_CNT,\n"
                   "    count(*) FILTER (WHERE I.IS_BAS_TRH::date <= :E AND (I.AYRILIS_TRH IS NULL OR I.AYRILIS_TRH::date > :E)) AS BIT_CNT\n"
                   "  FROM (SELECT IS_BAS_TRH, CASE WHEN AYRILIS_TRH < %1 THEN NULL ELSE AYRILIS_TRH END AS AYRILIS_TRH\n"
                   "        FROM ISCIUSTA WHERE SERVIS_KOD = S.SER_KOD AND GRUBU = 'S' AND (COALESCE(ORG_TIP, 3) & 1) > 0\n"
                   "          AND GOREV1 IN (SELECT KEY1::text FROM PARAMLIST WHERE KEY3 = '_GOREV' AND NUM1 = 1)) I\n"
                   ") X ON true\n"
                   "WHERE (S.ORG_TIP & 1) > 0 AND (X.BAS_CNT > 0 OR X.BIT_CNT > 0)\n"
                   "--KRITER\n"
                   "ORDER BY S.SER_KOD")
                   .arg(kStaffLeftDate),
               {QStringLiteral("--KRITER")});
    // The statement uses S and E outside the marker lines, so they need a value even before the
    // user has picked a range. They are bound here because captions() runs FormCreate; the list
    // button replaces them.
    Query1->setParam(QStringLiteral("S"), QDate(2000, 1, 1));
    Query1->setParam(QStringLiteral("E"), QDate(2000, 1, 1));
    // DEVIR_ORANI is arrivals plus departures over the average of opening and closing staff, cut
    // to a whole percentage. With 10 at the start, 2 arrivals, 4 departures and 8 at the end it is
    // 6 / 9 * 100 = 66.67, shown as 66. The 2.00 keeps the division from being an integer one.
    // Dealers with no staff on either date are left out by the WHERE clause, which also keeps the
    // divisor above 0.
    captions(this, {{"SER_KOD", "Bayi Kodu"},
                    {"SER_ADI2", "Bayi Adı"},
                    {"ORG_TIP", "Bayi Orgnz."},
                    {"DURUM", "Bayi Aktif"},
                    {"BAS_CNT", "Başlangıç Personel"},
                    {"GIR_CNT", "Giren Personel"},
                    {"CIK_CNT", "Çıkan Personel"},
                    {"BIT_CNT", "Kalan Personel"},
                    {"DEVIR_ORANI", "Devir Oranı %"}});
    Query1->field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxRepOrg"));
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
}

void TFormRaporPersonelSirkulasyon2::btnListClick()
{
    // Both dates are required, and the check comes before the query is closed, so the previous
    // listing stays on screen when one is missing.
    if (dateOf(deBas).isNull() || dateOf(deBit).isNull()) return ShowError(QStringLiteral("Lütfen Tarih aralığı giriniz!"));
    Query1->close();
    m_stmt.reset();
    // Bound after reset(), which clears the parameters. Somebody who starts on S itself belongs to
    // the opening staff and not to the arrivals, and somebody who both starts and leaves between
    // the dates counts once in each of the two movements.
    Query1->setParam(QStringLiteral("S"), dateOf(deBas));
    Query1->setParam(QStringLiteral("E"), dateOf(deBit));
    if (bayi->org->currentIndex() > 0)
        m_stmt.add(0, QStringLiteral(" AND ( S.ORG_TIP & :ORG_TIP ) > 0 "), adminui::comboValue(bayi->org).toInt());
    if (!bayi->dealerCode().isEmpty()) m_stmt.add(0, QStringLiteral(" AND S.SER_KOD=:srv_kod"), bayi->dealerCode());
    Query1->open();
}

// ---------------------------------------------------------------- training programmes

TFormRaporEgitimProgrami::TFormRaporEgitimProgrami(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(QStringLiteral("FormRaporEgitimProgrami"));
    setWindowTitle(QStringLiteral("Form Raporları"));
    adminui::ensureValueLists();
    QHBoxLayout *l = criteriaLayout();
    deBas = OptionalDateBox(this, "deBas");
    deBit = OptionalDateBox(this, "deBit");
    cbDurum = adminui::valueListCombo(this, QStringLiteral("cbDurum"), QStringLiteral("cxRepEgitimStatu"), true);
    cbEgitim = new QComboBox(this);
    cbEgitim->setObjectName(QStringLiteral("cbEgitim"));
    cbOrg = adminui::valueListCombo(this, QStringLiteral("cbOrg"), QStringLiteral("cxOrg"), false);
    // This comes before the first refillTrainings() below, so the training list starts from the
    // organisation the box holds by then.
    ApplyUserOrgType(cbOrg);
    l->addWidget(new QLabel(QStringLiteral("Tarih Aralığı"), this));
    l->addWidget(deBas);
    l->addWidget(deBit);
    addLabelled(l, this, QStringLiteral("Durum"), cbDurum);
    addLabelled(l, this, QStringLiteral("Eğitim"), cbEgitim);
    addLabelled(l, this, QStringLiteral("Organizasyon"), cbOrg);
    // The first fill is made by hand because the signal is connected only on the next line; from
    // then on each change of the organisation rebuilds the list.
    refillTrainings();
    connect(cbOrg, &QComboBox::currentIndexChanged, this, [this] { refillTrainings(); });

    m_stmt.set(Query1,
               QStringLiteral(
                   "SELECT EP.EPR_ID, EP.ORG_TIP, EP.STATU, EP.BAS_TRH, EP.BIT_TRH, EP.EGIT_ID, E.EGIT_AD, E.EGIT_TIP,\n"
                   "  E.EGIT_KOD, EP.TOPLAM_GUN, EP.TOPLAM_SAAT, EP.EGITIM_YERI, EP.EGITIM_ADRES, EP.EGITMEN_ID,\n"
                   "  T.EGITMEN_AD, EP.EGITMEN_DIGER, EP.STATU_TRH, EP.STATU_KISI, EP.DAVET_TRH, EP.EGIT_UCRET,\n"
                   "  EP.EGIT_UCRET_DVZ, EP.CEZA_UCRET, EP.KONTENJAN, EP.DAVET_KISI, EP.KATILIM_KISI,\n"
                   "  K.SIRA_NO, K.BAYI_KOD, S.SER_ADI2, K.PER_KOD, K.PASAPORT_NO, K.PER_ADI, K.STATU AS PER_STATU,\n"
                   "  K.DAVET_TRH AS PER_DAVET_TRH, K.EGITIM_GUN, K.EGITIM_SAAT, K.PUAN, I.GOREV1, I.GOREV2, I.GOREV3\n"
                   "FROM EGITIMPR EP LEFT JOIN EGITIM E ON E.EGIT_ID = EP.EGIT_ID\n"
                   "LEFT JOIN EGITMEN T ON T.EGITMEN_ID = EP.EGITMEN_ID\n"
                   "LEFT JOIN EGITIMPER K ON K.EPR_ID = EP.EPR_ID\n"
                   "LEFT JOIN SERVISLR S ON S.SER_KOD = K.BAYI_KOD\n"
                   "LEFT JOIN ISCIUSTA I ON I.SERVIS_KOD = K.BAYI_KOD AND I.ISCI_KOD = K.PER_KOD\n"
                   "WHERE 1=1\n"
                   "--KRITER\n"
                   "ORDER BY EP.BAS_TRH, EP.EPR_ID, K.SIRA_NO"),
               {QStringLiteral("--KRITER")});
    captions(this, {{"EPR_ID", "Program No"},       {"ORG_TIP", "Organizasyon"},   {"STATU", "Durum"},
                    {"BAS_TRH", "Başlangıç"},        {"BIT_TRH", "Bitiş"},          {"EGIT_ID", "Eğitim No"},
                    {"EGIT_AD", "Eğitim"},           {"EGIT_TIP", "Eğitim Tipi"},   {"EGIT_KOD", "Eğitim Kodu"},
                    {"TOPLAM_GUN", "Gün"},           {"TOPLAM_SAAT", "Saat"},       {"EGITIM_YERI", "Eğitim Yeri"},
                    {"EGITIM_ADRES", "Adres"},       {"EGITMEN_ID", "Eğitmen No"},  {"EGITMEN_AD", "Eğitmen"},
                    {"EGITMEN_DIGER", "Dış Eğitmen"}, {"STATU_TRH", "Durum Tarihi"}, {"STATU_KISI", "Durum Kişi"},
                    {"DAVET_TRH", "Davet Tarihi"},   {"EGIT_UCRET", "Ücret"},       {"EGIT_UCRET_DVZ", "Döviz"},
                    {"CEZA_UCRET", "Ceza Ücreti"},   {"KONTENJAN", "Kontenjan"},    {"DAVET_KISI", "Davet Edilen"},
                    {"KATILIM_KISI", "Katılan"},     {"SIRA_NO", "Sıra"},           {"BAYI_KOD", "Bayi Kodu"},
                    {"SER_ADI2", "Bayi Adı"},        {"PER_KOD", "Personel Kodu"},  {"PASAPORT_NO", "Pasaport No"},
                    {"PER_ADI", "Adı Soyadı"},       {"PER_STATU", "Katılım Durumu"}, {"PER_DAVET_TRH", "Kişi Davet Tarihi"},
                    {"EGITIM_GUN", "Katılım Gün"},   {"EGITIM_SAAT", "Katılım Saat"}, {"PUAN", "Puan"},
                    {"GOREV1", "Asli Görev"},        {"GOREV2", "2. Görev"},        {"GOREV3", "3. Görev"}});
    Query1->field(QStringLiteral("STATU")).setValueList(QStringLiteral("cxRepEgitimStatu"));
    Query1->field(QStringLiteral("PER_STATU")).setValueList(QStringLiteral("cxRepEgitimPersonelDurum"));
    Query1->field(QStringLiteral("ORG_TIP")).setValueList(QStringLiteral("cxRepOrg"));
    Query1->field(QStringLiteral("EGIT_TIP")).setValueList(QStringLiteral("cxRepEgitimTip"));
    for (const char *g : {"GOREV1", "GOREV2", "GOREV3"}) Query1->field(QLatin1String(g)).setValueList(QStringLiteral("cxRepGorev"));
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
}

// The trainings of the chosen organisation (all for none).
void TFormRaporEgitimProgrami::refillTrainings()
{
    // With no organisation chosen, the null value becomes 0 and the first test lets every training
    // through. Otherwise the comparison is exact and not by bits: choosing 1 does not list a
    // training whose ORG_TIP is 3.
    adminui::fillCombo(cbEgitim,
                       QStringLiteral("SELECT EGIT_ID, EGIT_AD FROM EGITIM WHERE CAST(:ORG AS integer) < 1 "
                                      "OR ORG_TIP = CAST(:ORG AS integer) ORDER BY EGIT_AD"),
                       {{QStringLiteral("ORG"), adminui::comboValue(cbOrg).toInt()}});
}

void TFormRaporEgitimProgrami::btnListClick()
{
    Query1->close();
    m_stmt.reset();
    // Programmes are compared by equality, in line with refillTrainings() and unlike the bit test
    // on dealers in the other two reports.
    if (cbOrg->currentIndex() > 0) m_stmt.add(0, QStringLiteral(" AND EP.ORG_TIP=:ORG_TIP"), adminui::comboValue(cbOrg).toInt());
    if (!adminui::comboValue(cbEgitim).isNull()) m_stmt.add(0, QStringLiteral(" AND EP.EGIT_ID=:EGIT_ID"), adminui::comboValue(cbEgitim).toInt());
    // Either end of the range may stay empty and then leaves that side open. Both conditions look
    // at the programme's start only, so one that began earlier and runs into the range is not
    // listed.
    if (!dateOf(deBas).isNull()) m_stmt.add(0, QStringLiteral(" AND EP.BAS_TRH >=:BASTRH"), QDateTime(dateOf(deBas), QTime(0, 0)));
    // The upper bound is the last second of the day. With 3 March as the end, a programme starting
    // that day at 14:00 is still found, whereas midnight would lose it.
    if (!dateOf(deBit).isNull())
        m_stmt.add(0, QStringLiteral(" AND EP.BAS_TRH <=:BITTRH"), QDateTime(dateOf(deBit), QTime(23, 59, 59)));
    if (!adminui::comboValue(cbDurum).isNull()) m_stmt.add(0, QStringLiteral(" AND EP.STATU=:STATU"), adminui::comboValue(cbDurum).toInt());
    Query1->open();
}

// ---------------------------------------------------------------- entries

void ShowTrainingStatusReport() { showNew(new TFormRaporPersonelEgitimDurum); }
void ShowPersonnelTurnoverReport() { showNew(new TFormRaporPersonelSirkulasyon2); }
void ShowTrainingProgrammeReport() { showNew(new TFormRaporEgitimProgrami); }
