/*
 * Edits one manufacturer claim, a header row in CCLAIMM with its lines in CCLAIMI, next to
 * read-only lists and the notes kept for the chassis. The launcher checks the claim right, brings
 * an already open window for the same claim to the front or builds a new editor, whose constructor
 * ends by loading everything through openAll(). Header and line changes stay cached in memory, and
 * line changes first put the header into edit, so one save sends both, header first. After a save
 * the form takes over the saved key and reloads itself. The m_loading flag keeps the reactions to
 * field changes quiet while data is being loaded.
 */
#include "claims/manufacturer_claim_editor.h"

#include "claims/claims_services.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cursor.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/services/numbering.h"
#include "core/ui/data_editors.h"
#include "core/ui/save_datasets.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Turns a failed lookup of a shared list into nullptr, so one missing list does not stop the form
// from opening. Callers must test the result: the lookup combos then get no list source, and the
// reason and judgement names stay empty.
Dataset *mceList(const char *name)
{
    try {
        return DM1().dataset(QLatin1String(name));
    } catch (const std::exception &) {
        return nullptr;
    }
}

// The SELECT, INSERT and UPDATE of the header are all built from this array, so a column added
// here is read and written everywhere at once. A column that must only be displayed belongs in
// kMceShownColumns instead.
const char *const kMceHeaderColumns[] = {
    "CL_BAYI", "CL_CLAIMNO", "CL_ISEMRI", "CL_TAMIRTRH", "CL_TESLIMTRH", "CL_SASE", "CL_CARI", "CL_PLAKA", "CL_KM",
    "CL_ARACTIP", "CL_GARTIP", "CL_BASTRH", "CL_BASSAAT", "CL_BITTRH", "CL_BITSAAT", "CL_ACIKLA", "CL_ONAY", "CL_MER_ONAY",
    "CL_DURUM", "CL_MOTOR", "CL_AKOD", "CL_BKOD", "CL_CKOD", "CL_ARIZATRH", "CL_ARIZAKM", "CL_FORMTRH", "CL_MODELYIL",
    "CL_PARTRH", "CL_PARKM", "CL_CLAIMVAR", "CL_EXNO", "CL_BILGI1", "CL_BILGI2", "CL_BILGINOT1", "CL_BILGINOT2",
    "CL_CL_ALICI", "CL_CL_SEQNO", "CL_CL_SUBSEQNO", "CL_CL_STATU", "CL_CL_DATE_SEND", "CL_CL_DATE_RECV", "CL_CL_BILGI",
    "CL_SANZIMAN", "CL_STATU", "CL_CL_EXP1", "CL_CL_EXP2", "CL_CL_EXP3", "CL_OPERKOD", "CL_CL_RFC_SEQ", "CL_CL_EXNO"};

// Shown, never written: the original chassis and the manufacturer's result columns.
const char *const kMceShownColumns[] = {"CL_SASE_ORJ", "CL_L_CBACK_AMT", "CL_L_APP_AMT", "CL_L_DISAPP_AMT", "CL_P_CBACK_AMT",
                                     "CL_P_APP_AMT", "CL_P_DISAPP_AMT", "CL_T_APP_AMT", "CL_T_DISAPP_AMT",
                                     "CL_CL_REASON_CODE", "CL_CL_REASON_CODES", "CL_CL_JUD_CODE", "CL_CL_CORR_DL"};

// Each placeholder carries the name of its column, which is how the dataset's fields are matched
// to the statement. For the first two columns the text is "INSERT INTO CCLAIMM (CL_BAYI,
// CL_CLAIMNO) VALUES (:CL_BAYI, :CL_CLAIMNO)".
QString mceHeaderInsert()
{
    QStringList cols, vals;
    for (const char *c : kMceHeaderColumns) {
        cols << QLatin1String(c);
        vals << u':' + QLatin1String(c);
    }
    return QStringLiteral("INSERT INTO CCLAIMM (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
           + vals.join(QStringLiteral(", ")) + u')';
}

// The key columns are in the SET list too, so the WHERE clause compares with the OLD_ values,
// those the row had when it was loaded. With the current values a changed key would not find its
// row.
QString mceHeaderUpdate()
{
    QStringList sets;
    for (const char *c : kMceHeaderColumns) sets << QLatin1String(c) + QStringLiteral(" = :") + QLatin1String(c);
    return QStringLiteral("UPDATE CCLAIMM SET ") + sets.join(QStringLiteral(", "))
           + QStringLiteral(" WHERE CL_BAYI = :OLD_CL_BAYI AND CL_CLAIMNO = :OLD_CL_CLAIMNO");
}

// Line types 2 and 4 take their code from the stock picker; all other types, including an empty
// one read as 0, take it from the labour operation picker.
bool mcePartType(int type) { return type == 2 || type == 4; }

}   // namespace

// Builds the number as two year digits, a fixed 9999 and a four-digit counter. Year text "2024"
// with counter 7 gives (24 * 10000 + 9999) * 10000 + 7 = 2499990007. The result can exceed 32
// bits, hence qint64. Year text without digits at the third and fourth position counts as year 0.
qint64 HandClaimNumber(const QString &firmYearText, qint64 counter)
{
    // A counter of 10000 would carry into the digits before it: 2499990000 + 10000 is 2500000000,
    // which no longer has the 9999 block and reads as year 25. The exception leaves the
    // constructor and is reported by ShowManufacturerClaimEditor().
    if (counter < 1 || counter > 9999)
        throw DbError(QStringLiteral("Elle girilen claim sayacı (CLAIMM) 9999'u aştı, yeni claim numarası verilemez!"));
    const qint64 year = firmYearText.mid(2, 2).toLongLong();
    return (year * 10000 + 9999) * 10000 + counter;
}

// The order matters here: the code lists are opened before the combos take them, fields are
// described before their properties are set, and openAll() comes after the widgets because it
// refills cbYer and cbExNo. A negative rec.KayitNo asks for a new claim. Database errors and
// SilentAbort are not caught here but passed to the caller.
TFormClaimUreticiEdit::TFormClaimUreticiEdit(const TBayiRec &rec, QWidget *parent) : EditorDialog(parent), m_rec(rec), m_org(rec.OrgTip)
{
    // The lambda reads the two members only when the window is about to close, so it can be
    // installed before the datasets exist. Only the header and the lines are named because they
    // are the datasets with cached updates.
    setCloseRule([this] { return RefuseUnsaved({QClaimM, QClaimI}, QStringLiteral("Değişiklikleri saklayın yada iptal edin!"))(); });
    setObjectName(QStringLiteral("FormClaimUreticiEdit"));
    setWindowTitle(QStringLiteral("Üretici Claim"));
    resize(1200, 760);
    OpenClaimCodeLists();

    QClaimM = new Dataset(this);
    QClaimM->setObjectName(QStringLiteral("QClaimM"));
    QStringList cols;
    for (const char *c : kMceHeaderColumns) cols << QLatin1String(c);
    for (const char *c : kMceShownColumns) cols << QLatin1String(c);
    QClaimM->setSql(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", "))
                    + QStringLiteral(" FROM CCLAIMM WHERE CL_BAYI = :BAYI AND CL_CLAIMNO = :CLAIMNO"));
    QClaimM->setInsertSql(mceHeaderInsert());
    QClaimM->setModifySql(mceHeaderUpdate());
    // Posted header changes wait in memory until btnSaklaClick() sends them or btnIptalClick()
    // drops them.
    QClaimM->setCachedUpdates(true);
    QClaimM->setParam(QStringLiteral("BAYI"), rec.BayiKod);
    QClaimM->setParam(QStringLiteral("CLAIMNO"), rec.KayitNo);
    QClaimM->describeFields();
    // Users cannot type into these fields, but code fills most of them through setValue(): the
    // constructor sets the claim number, applyVehicle() the chassis and vehicle type, and
    // btnOperSecClick() the operation code.
    for (const char *c : {"CL_CLAIMNO", "CL_SASE", "CL_ARACTIP", "CL_SASE_ORJ", "CL_OPERKOD"})
        QClaimM->field(QLatin1String(c)).setReadOnly(true);
    for (const char *c : kMceShownColumns) QClaimM->field(QLatin1String(c)).setReadOnly(true);
    // Ten digits, so that years ending in 00 to 09 keep their leading zeros: year text "2005" with
    // counter 7 gives 599990007, shown as 0599990007.
    QClaimM->field(QStringLiteral("CL_CLAIMNO")).setDisplayFormat(QStringLiteral("0000000000"));
    // Stops the edit by throwing once the message has been shown; ShowManufacturerClaimEditor()
    // likewise treats SilentAbort as already reported. Edits and deletions of lines reach this
    // check as well, because they go through headerEdit().
    QClaimM->beforeEdit = [](Dataset &) {
        if (!Rights::CanWrite(CurrentUser.claim)) {
            ShowError(QStringLiteral("Yetkiniz yok!"));
            throw SilentAbort();
        }
    };
    connect(QClaimM, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f) fieldChanged(f->name());
    });

    QClaimI = new Dataset(this);
    QClaimI->setObjectName(QStringLiteral("QClaimI"));
    // Sorted by type before line number, so the last row need not hold the highest CI_SIRANO. That
    // is why onNewRecord scans all rows instead of looking at the last one.
    QClaimI->setSql(QStringLiteral("SELECT CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_TARIH, CI_KOD, CI_AD, CI_FIYAT, CI_SURE, "
                                   "CI_MIKTAR, CI_ISLEMTIP, CI_ANA, CI_GUNTUTAR, CI_DRMKOD, CI_CL_COST, CI_CL_CBACK_AMT, CI_CL_APP_AMT, "
                                   "CI_CL_DISAPP_AMT, CI_CL_SUBSEQNO, CI_KOD_ORJ, CI_CL_PAGE_ID, CI_CL_LINE_ID FROM CCLAIMI "
                                   "WHERE CI_BAYI = :BAYI AND CI_CLAIMNO = :CLAIMNO ORDER BY CI_TIP, CI_SIRANO"));
    QClaimI->setInsertSql(QStringLiteral(
        "INSERT INTO CCLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_TARIH, CI_KOD, CI_AD, CI_FIYAT, CI_SURE, "
        "CI_MIKTAR, CI_ISLEMTIP, CI_ANA, CI_DRMKOD, CI_GUNTUTAR, CI_CL_SUBSEQNO, CI_CL_COST, CI_CL_APP_AMT, CI_CL_DISAPP_AMT) "
        "VALUES (:CI_BAYI, :CI_CLAIMNO, :CI_HATANO, :CI_TIP, :CI_SIRANO, :CI_TARIH, :CI_KOD, :CI_AD, :CI_FIYAT, :CI_SURE, "
        ":CI_MIKTAR, :CI_ISLEMTIP, :CI_ANA, :CI_DRMKOD, :CI_GUNTUTAR, :CI_CL_SUBSEQNO, :CI_CL_COST, :CI_CL_APP_AMT, "
        ":CI_CL_DISAPP_AMT)"));
    // CI_TIP belongs to the five-column key and can be edited in the grid, so the row is found by
    // its OLD_ values. Saving a new dealer into CI_BAYI relies on the same thing. The hidden
    // columns CI_TARIH, CI_FIYAT and CI_ISLEMTIP are left as they are by an update.
    QClaimI->setModifySql(QStringLiteral(
        "UPDATE CCLAIMI SET CI_BAYI = :CI_BAYI, CI_CLAIMNO = :CI_CLAIMNO, CI_HATANO = :CI_HATANO, CI_TIP = :CI_TIP, "
        "CI_SIRANO = :CI_SIRANO, CI_KOD = :CI_KOD, CI_AD = :CI_AD, CI_SURE = :CI_SURE, CI_MIKTAR = :CI_MIKTAR, CI_ANA = :CI_ANA, "
        "CI_DRMKOD = :CI_DRMKOD, CI_CL_SUBSEQNO = :CI_CL_SUBSEQNO, CI_CL_COST = :CI_CL_COST, CI_CL_APP_AMT = :CI_CL_APP_AMT, "
        "CI_CL_DISAPP_AMT = :CI_CL_DISAPP_AMT WHERE CI_BAYI = :OLD_CI_BAYI AND CI_CLAIMNO = :OLD_CI_CLAIMNO "
        "AND CI_HATANO = :OLD_CI_HATANO AND CI_TIP = :OLD_CI_TIP AND CI_SIRANO = :OLD_CI_SIRANO"));
    QClaimI->setDeleteSql(QStringLiteral("DELETE FROM CCLAIMI WHERE CI_BAYI = :OLD_CI_BAYI AND CI_CLAIMNO = :OLD_CI_CLAIMNO "
                                         "AND CI_HATANO = :OLD_CI_HATANO AND CI_TIP = :OLD_CI_TIP AND CI_SIRANO = :OLD_CI_SIRANO"));
    QClaimI->setCachedUpdates(true);
    QClaimI->setParam(QStringLiteral("BAYI"), rec.BayiKod);
    QClaimI->setParam(QStringLiteral("CLAIMNO"), rec.KayitNo);
    QClaimI->describeFields();
    struct Lab {
        const char *field, *caption;
    };
    // The captions contain Turkish letters such as "ı" and "ü", so they are converted with
    // fromUtf8(); QLatin1String would garble them. The field names are plain ASCII.
    for (const Lab &l : {Lab{"CI_TIP", "Tip"}, Lab{"CI_SIRANO", "SıraNo"}, Lab{"CI_KOD", "Kod"}, Lab{"CI_AD", "Ad"},
                         Lab{"CI_SURE", "Süre"}, Lab{"CI_MIKTAR", "Miktar"}, Lab{"CI_ANA", "Ana"}, Lab{"CI_GUNTUTAR", "Net Değer"},
                         Lab{"CI_DRMKOD", "Claim Drm"}, Lab{"CI_CL_COST", "Cost"}, Lab{"CI_CL_CBACK_AMT", "Chrg.Back.Amt"},
                         Lab{"CI_CL_APP_AMT", "Appr.Amt"}, Lab{"CI_CL_DISAPP_AMT", "DisAppr.Amt"}, Lab{"CI_KOD_ORJ", "Orj.Kod"},
                         Lab{"CI_CL_PAGE_ID", "PageId"}, Lab{"CI_CL_LINE_ID", "LineId"}})
        QClaimI->field(QLatin1String(l.field)).setDisplayLabel(QString::fromUtf8(l.caption));
    QClaimI->field(QStringLiteral("CI_TIP")).setValueList(QStringLiteral("cxClKalemTip"));
    for (const char *c : {"CI_SIRANO", "CI_KOD_ORJ", "CI_CL_PAGE_ID", "CI_CL_LINE_ID", "CI_CL_CBACK_AMT"})
        QClaimI->field(QLatin1String(c)).setReadOnly(true);
    for (const char *c : {"CI_BAYI", "CI_CLAIMNO", "CI_HATANO", "CI_TARIH", "CI_FIYAT", "CI_ISLEMTIP", "CI_CL_SUBSEQNO"})
        QClaimI->field(QLatin1String(c)).setVisible(false);
    QClaimI->onNewRecord = [this](Dataset &d) {
        int last = 0;
        for (int r = 0; r < d.recordCount(); ++r) last = std::max(last, d.rowValue(r, QStringLiteral("CI_SIRANO")).toInt());
        d.setValue(QStringLiteral("CI_BAYI"), QClaimM->value(QStringLiteral("CL_BAYI")));
        d.setValue(QStringLiteral("CI_CLAIMNO"), QClaimM->value(QStringLiteral("CL_CLAIMNO")));
        d.setValue(QStringLiteral("CI_SIRANO"), last + 1);
        d.setValue(QStringLiteral("CI_HATANO"), 1);
        d.setValue(QStringLiteral("CI_DRMKOD"), 1);
        d.setValue(QStringLiteral("CI_TIP"), 1);
    };
    // Changing or deleting a line also puts the header into edit, which applies the write check
    // installed on QClaimM before the line is touched.
    QClaimI->beforeEdit = [this](Dataset &) { headerEdit(); };
    QClaimI->beforeDelete = [this](Dataset &) { headerEdit(); };

    QHist = new Dataset(this);
    QHist->setObjectName(QStringLiteral("QHist"));
    QHist->setSql(QStringLiteral("SELECT * FROM SP_GET_CCLAIMHIST_2(:CL_SASE)"));
    QHist->setReadOnly(true);
    QMsg = new Dataset(this);
    QMsg->setObjectName(QStringLiteral("QMsg"));
    // A message belongs to the claim by its number, or, when it was stored without one, by
    // recipient and sequence number together. The dealer and sequence number are trimmed on both
    // sides: btrim() in the query, trimmed() where openAll() sets the parameters.
    QMsg->setSql(QStringLiteral("SELECT ROW_ID, INS_DATE, PID, LID, ERRCOD1, ERRMES1, ERRCOD2, ERRMES2, ERRCOD3, ERRMES3, ERRCOD4, "
                                "ERRMES4, ERRCOD5, ERRMES5, ERRCOD6, ERRMES6 FROM CCLAIMMSG WHERE btrim(BAYI_KOD) = :BAYI "
                                "AND (CLAIMNO = :CLAIMNO OR (CLAIMNO IS NULL AND CL_YERI = :YER AND btrim(CL_SEQNO) = :SEQ)) "
                                "ORDER BY ROW_ID"));
    QMsg->setReadOnly(true);
    QNotes = new Dataset(this);
    QNotes->setObjectName(QStringLiteral("QNotes"));
    // Notes are selected by chassis alone, so claims for the same vehicle show the same notes.
    // This dataset is not switched to cached updates, and neither the save nor the cancel of the
    // claim includes it.
    QNotes->setSql(QStringLiteral("SELECT SASE_NO, NOTLAR, INS_DATE, INS_USER, UPD_DATE, UPD_USER FROM ARACNOT WHERE SASE_NO = :SASE "
                                  "ORDER BY INS_DATE"));
    QNotes->setInsertSql(QStringLiteral("INSERT INTO ARACNOT (SASE_NO, INS_DATE, INS_USER, NOTLAR) VALUES (:SASE_NO, :INS_DATE, "
                                        ":INS_USER, :NOTLAR)"));
    QNotes->setModifySql(QStringLiteral("UPDATE ARACNOT SET NOTLAR = :NOTLAR, UPD_DATE = :UPD_DATE, UPD_USER = :UPD_USER "
                                        "WHERE SASE_NO = :OLD_SASE_NO AND INS_DATE = :OLD_INS_DATE"));
    QNotes->describeFields();
    QNotes->field(QStringLiteral("SASE_NO")).setVisible(false);
    QNotes->field(QStringLiteral("NOTLAR")).setDisplayLabel(QStringLiteral("Notlar"));
    QNotes->field(QStringLiteral("INS_DATE")).setDisplayLabel(QStringLiteral("Kayıt Tarihi")).setReadOnly(true);
    QNotes->field(QStringLiteral("INS_USER")).setDisplayLabel(QStringLiteral("Kayıt Kul.")).setReadOnly(true);
    QNotes->field(QStringLiteral("UPD_DATE")).setDisplayLabel(QStringLiteral("DeğişTarih")).setReadOnly(true);
    QNotes->field(QStringLiteral("UPD_USER")).setDisplayLabel(QStringLiteral("Değiş.Kul")).setReadOnly(true);
    // A new note gets its chassis, author and server time here; a changed one gets only the UPD_
    // columns. INS_DATE must stay fixed after the insert because the update statement finds the
    // note by chassis and INS_DATE.
    QNotes->beforePost = [this](Dataset &d) {
        if (d.state() == Dataset::Insert) {
            d.setValue(QStringLiteral("SASE_NO"), QClaimM->value(QStringLiteral("CL_SASE")));
            d.setValue(QStringLiteral("INS_DATE"), ServerNow());
            d.setValue(QStringLiteral("INS_USER"), CutText(CurrentUser.login, 15));
        } else {
            d.setValue(QStringLiteral("UPD_DATE"), ServerNow());
            d.setValue(QStringLiteral("UPD_USER"), CutText(CurrentUser.login, 15));
        }
    };

    QYer = new Dataset(this);
    QYer->setObjectName(QStringLiteral("QYer"));
    // The pattern admits only codes of one to four digits, so the cast to integer cannot fail:
    // "12" passes, "A1" is left out. Codes without an ORG_TIP count as organisation 0, the same
    // default openAll() and applyVehicle() use for vehicle models.
    QYer->setSql(QStringLiteral("SELECT CAST(CC_KOD AS integer) AS YER, CC_AD, ORG_TIP FROM CLKODTIP WHERE CC_TIP = 12 "
                                "AND CC_KOD ~ '^[0-9]{1,4}$' AND COALESCE(ORG_TIP, 0) = :ORG ORDER BY 1"));
    QYer->setReadOnly(true);
    QExtre = new Dataset(this);
    QExtre->setObjectName(QStringLiteral("QExtre"));
    QExtre->setSql(QStringLiteral("SELECT EX_NO, EX_DONEM FROM CCLAIMEXM WHERE EX_YER = :YER ORDER BY EX_NO"));
    QExtre->setReadOnly(true);

    // --- widgets ---
    const auto edit = [this](const char *name, const char *field) { return BoundEditor<DBEdit>(this, name, QClaimM, field); };
    const auto date = [this](const char *name, const char *field) { return BoundEditor<DBDateEdit>(this, name, QClaimM, field); };
    const auto spin = [this](const char *name, const char *field) {
        auto *e = new DBSpinEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDecimals(0);
        e->setMaximum(1e9);
        e->setDataBinding(QClaimM, QLatin1String(field));
        return e;
    };
    // Without a list the combo is still bound to its field, so the form keeps working when
    // mceList() returned nullptr. For the lists taken from the data module, the null test here is
    // what makes that fallback work.
    const auto lookup = [this](const char *name, const char *field, Dataset *list, const char *key, const char *shown) {
        auto *c = new DBLookupCombo(this);
        c->setObjectName(QLatin1String(name));
        if (list) c->setListSource(list, QLatin1String(key), QLatin1String(shown));
        c->setDataBinding(QClaimM, QLatin1String(field));
        return c;
    };
    cbBayi = lookup("cbBayi", "CL_BAYI", mceList("TBayi"), "SER_KOD", "SER_KOD;SER_ADI2");
    edClaimNo = edit("edClaimNo", "CL_CLAIMNO");
    edSase = edit("edSase", "CL_SASE");
    edMotor = edit("edMotor", "CL_MOTOR");
    edAracTip = edit("edAracTip", "CL_ARACTIP");
    edSaseOrj = edit("edSaseOrj", "CL_SASE_ORJ");
    cbGarTip = lookup("cbGarTip", "CL_GARTIP", mceList("QGartip"), "CC_KOD", "CC_KOD;CC_AD");
    edTeslim = date("edTeslim", "CL_TESLIMTRH");
    edAriza = date("edAriza", "CL_ARIZATRH");
    edArizaKm = spin("edArizaKm", "CL_ARIZAKM");
    edTamir = date("edTamir", "CL_TAMIRTRH");
    edKm = spin("edKm", "CL_KM");
    edParTrh = date("edParTrh", "CL_PARTRH");
    edParKm = spin("edParKm", "CL_PARKM");
    cbAkod = lookup("cbAkod", "CL_AKOD", mceList("QAKod"), "CC_KOD", "CC_KOD;CC_AD");
    cbBkod = lookup("cbBkod", "CL_BKOD", mceList("QBKod"), "CC_KOD", "CC_KOD;CC_AD");
    cbCkod = lookup("cbCkod", "CL_CKOD", mceList("QCKod"), "CC_KOD", "CC_KOD;CC_AD");
    // Labelled "Akü Arıza Kodu" on the form, but the value is stored in the note column
    // CL_BILGINOT1.
    edAkuKod = edit("edAkuKod", "CL_BILGINOT1");
    edOper = edit("edOper", "CL_OPERKOD");
    cbYer = lookup("cbYer", "CL_CL_ALICI", QYer, "YER", "CC_AD;ORG_TIP");
    cbStatu = new DBComboBox(this);
    cbStatu->setObjectName(QStringLiteral("cbStatu"));
    cbStatu->setValueList(QStringLiteral("cxClUreticiStatu"));
    cbStatu->setDataBinding(QClaimM, QStringLiteral("CL_CL_STATU"));
    edSeq = edit("edSeq", "CL_CL_SEQNO");
    edSubSeq = edit("edSubSeq", "CL_CL_SUBSEQNO");
    edRfc = edit("edRfc", "CL_CL_RFC_SEQ");
    cbExNo = lookup("cbExNo", "CL_CL_EXNO", QExtre, "EX_NO", "EX_DONEM");
    edExp1 = edit("edExp1", "CL_CL_EXP1");
    edExp2 = edit("edExp2", "CL_CL_EXP2");

    btnAracSec = ActionButton(this, "btnAracSec", QStringLiteral("Seç"), [this] { btnAracSecClick(); });
    btnAracKarti = NamedButton(this, "btnAracKarti", QStringLiteral("..."));
    btnAracKarti->setToolTip(QStringLiteral("Araç Kartı"));
    btnOperSec = ActionButton(this, "btnOperSec", QStringLiteral("Seç"), [this] { btnOperSecClick(); });
    btnSablon = ActionButton(this, "btnSablon", QStringLiteral("Şablondan Kalem Ekle"), [this] { btnSablonClick(); });
    btnKodSec = ActionButton(this, "btnKodSec", QStringLiteral("Kod Seç"), [this] { btnKodSecClick(); });
    btnKalemEkle = ActionButton(this, "btnKalemEkle", QStringLiteral("Kalem Ekle"), [this] { btnKalemEkleClick(); });
    btnKalemSil = ActionButton(this, "btnKalemSil", QStringLiteral("Kalem Sil"), [this] { btnKalemSilClick(); });
    btnSakla = ActionButton(this, "btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnIptal = ActionButton(this, "btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    btnKapat = ActionButton(this, "btnKapat", QStringLiteral("Kapat"), [this] { btnKapatClick(); });
    // Only the history grid's layout is kept. It is stored under objectName(), and the constructor
    // loads it under the same name, so both calls depend on that name staying the same.
    btnGorunum =
        ActionButton(this, "btnGorunum", QStringLiteral("Görünümü Sakla"), [this] { SaveGridLayout(objectName(), gridHist); });
    // The pickers are optional hooks into other modules. A button without its hook is disabled,
    // and the handlers test the hook again before calling it.
    btnAracSec->setEnabled(bool(Neighbours().pickVehicle));
    btnAracKarti->setEnabled(bool(Neighbours().showVehicleCard));
    btnOperSec->setEnabled(bool(Neighbours().pickLabourOperation));
    // One hook is enough to enable the button, because which picker is needed depends on the type
    // of the current line. btnKodSecClick() therefore returns quietly if the hook for that type is
    // absent.
    btnKodSec->setEnabled(bool(Neighbours().pickStockItem) || bool(Neighbours().pickLabourOperation));

    auto *head = new QGridLayout;
    // Each logical column takes three grid columns. For c = 2 the label goes to column 6, the
    // editor to 7 and the extra widget to 8; without an extra widget the editor spans 7 and 8.
    const auto row = [&](int r, int c, const QString &label, QWidget *w, QWidget *extra = nullptr) {
        auto *l = new QLabel(label, this);
        l->setBuddy(w);
        head->addWidget(l, r, c * 3);
        if (extra) {
            head->addWidget(w, r, c * 3 + 1);
            head->addWidget(extra, r, c * 3 + 2);
        } else {
            head->addWidget(w, r, c * 3 + 1, 1, 2);
        }
    };
    row(0, 0, QStringLiteral("Bayi Kod"), cbBayi);
    row(0, 1, QStringLiteral("Talep No"), edClaimNo);
    row(0, 2, QStringLiteral("Garanti Tipi"), cbGarTip);
    // row() accepts a single extra widget, so the two vehicle buttons are packed into one
    // container without margins.
    auto *saseButtons = new QWidget(this);
    auto *sb = new QHBoxLayout(saseButtons);
    sb->setContentsMargins(0, 0, 0, 0);
    sb->addWidget(btnAracSec);
    sb->addWidget(btnAracKarti);
    row(1, 0, QStringLiteral("Şase No"), edSase, saseButtons);
    row(1, 1, QStringLiteral("Motor"), edMotor);
    row(1, 2, QStringLiteral("Araç Tipi"), edAracTip);
    row(2, 0, QStringLiteral("Orj.Şase"), edSaseOrj);
    row(2, 1, QStringLiteral("Traf.Çıkış Tarihi"), edTeslim);
    row(2, 2, QStringLiteral("Arıza Tarih-Km"), edAriza, edArizaKm);
    row(3, 0, QStringLiteral("Tamir Tarih-Km"), edTamir, edKm);
    row(3, 1, QStringLiteral("Parça Fat.Trh-Km"), edParTrh, edParKm);
    row(3, 2, QStringLiteral("Arıza Nedeni"), cbAkod);
    row(4, 0, QStringLiteral("Arıza Etkisi"), cbBkod);
    row(4, 1, QStringLiteral("Arıza Koşulu"), cbCkod);
    row(4, 2, QStringLiteral("Akü Arıza Kodu"), edAkuKod);
    row(5, 0, QStringLiteral("Operasyon"), edOper, btnOperSec);
    row(5, 1, QStringLiteral("Claim Edilecek Yer"), cbYer);
    row(5, 2, QStringLiteral("Statü"), cbStatu);
    row(6, 0, QStringLiteral("Seq./Sub Seq."), edSeq, edSubSeq);
    row(6, 1, QStringLiteral("Rfc Seq."), edRfc);
    row(6, 2, QStringLiteral("Ex.No"), cbExNo);
    row(7, 0, QStringLiteral("Açıklama 1"), edExp1);
    row(7, 1, QStringLiteral("Açıklama 2"), edExp2);

    gridLines = new GridView(this, QStringLiteral("gridLines"));
    auto *lineModel = new DatasetModel(QClaimI, this);
    lineModel->setEditable(true);
    gridLines->setModel(lineModel);
    gridLines->setEditable(true);
    // btnKodSecClick() and btnKalemSilClick() work on the current row of QClaimI, so the dataset
    // has to follow the row selected in the grid.
    LinkGridCursor(gridLines, QClaimI);
    const auto readGrid = [this](const char *name, Dataset *ds) {
        auto *g = new GridView(this, QLatin1String(name));
        g->setModel(new DatasetModel(ds, this));
        g->setEditable(false);
        return g;
    };
    gridHist = readGrid("gridHist", QHist);
    gridMsg = readGrid("gridMsg", QMsg);
    gridNotes = new GridView(this, QStringLiteral("gridNotes"));
    auto *noteModel = new DatasetModel(QNotes, this);
    noteModel->setEditable(true);
    gridNotes->setModel(noteModel);
    gridNotes->setEditable(true);
    MoveDatasetWithGrid(gridNotes, [this] { return QNotes; });

    auto *linesPage = new QWidget(this);
    auto *lp = new QVBoxLayout(linesPage);
    auto *lineButtons = new QHBoxLayout;
    for (QPushButton *b : {btnKalemEkle, btnKalemSil, btnKodSec, btnSablon}) lineButtons->addWidget(b);
    lineButtons->addStretch();
    lp->addLayout(lineButtons);
    lp->addWidget(gridLines, 1);
    auto *histPage = new QWidget(this);
    auto *hp = new QVBoxLayout(histPage);
    hp->addWidget(gridHist, 1);
    auto *hb = new QHBoxLayout;
    hb->addStretch();
    hb->addWidget(btnGorunum);
    hp->addLayout(hb);
    auto *totalsPage = new QWidget(this);
    auto *tp = new QGridLayout(totalsPage);
    const auto shown = [this](const char *field) {
        auto *e = new DBEdit(this);
        e->setObjectName(QStringLiteral("ed_") + QLatin1String(field));
        e->setDataBinding(QClaimM, QLatin1String(field));
        e->setReadOnly(true);
        return e;
    };
    tp->addWidget(new QLabel(QStringLiteral("Charge Back Amount"), this), 0, 1);
    tp->addWidget(new QLabel(QStringLiteral("Approved Amount"), this), 0, 2);
    tp->addWidget(new QLabel(QStringLiteral("Disapproved Amount"), this), 0, 3);
    tp->addWidget(new QLabel(QStringLiteral("İşçilik"), this), 1, 0);
    tp->addWidget(shown("CL_L_CBACK_AMT"), 1, 1);
    tp->addWidget(shown("CL_L_APP_AMT"), 1, 2);
    tp->addWidget(shown("CL_L_DISAPP_AMT"), 1, 3);
    tp->addWidget(new QLabel(QStringLiteral("Parça"), this), 2, 0);
    tp->addWidget(shown("CL_P_CBACK_AMT"), 2, 1);
    tp->addWidget(shown("CL_P_APP_AMT"), 2, 2);
    tp->addWidget(shown("CL_P_DISAPP_AMT"), 2, 3);
    tp->addWidget(new QLabel(QStringLiteral("Toplam"), this), 3, 0);
    // The header has no total for the charge-back amount, so the first amount cell of this row
    // stays empty.
    tp->addWidget(shown("CL_T_APP_AMT"), 3, 2);
    tp->addWidget(shown("CL_T_DISAPP_AMT"), 3, 3);
    auto *reasonName = new QLabel(this), *judgementName = new QLabel(this);
    reasonName->setObjectName(QStringLiteral("lblReason"));
    judgementName->setObjectName(QStringLiteral("lblJudgement"));
    tp->addWidget(new QLabel(QStringLiteral("Reason Code"), this), 4, 0);
    tp->addWidget(shown("CL_CL_REASON_CODE"), 4, 1);
    tp->addWidget(reasonName, 4, 2, 1, 2);
    tp->addWidget(new QLabel(QStringLiteral("Reason Codes"), this), 5, 0);
    tp->addWidget(shown("CL_CL_REASON_CODES"), 5, 1, 1, 3);
    tp->addWidget(new QLabel(QStringLiteral("Judgement Code"), this), 6, 0);
    tp->addWidget(shown("CL_CL_JUD_CODE"), 6, 1);
    tp->addWidget(judgementName, 6, 2, 1, 2);
    tp->addWidget(new QLabel(QStringLiteral("Correction Deadline"), this), 7, 0);
    tp->addWidget(shown("CL_CL_CORR_DL"), 7, 1);
    tp->setRowStretch(8, 1);
    // Shows the names behind the reason and judgement codes. The codes are trimmed before the
    // lookup; a null code or a missing list gives an empty label. openAll() also calls this hook
    // directly after a reload.
    QClaimM->afterScroll = [this, reasonName, judgementName](Dataset &d) {
        const auto name = [](const char *list, const QVariant &code) {
            Dataset *l = mceList(list);
            return l && !code.isNull() ? l->lookup(QStringLiteral("CC_KOD"), code.toString().trimmed(), QStringLiteral("CC_AD")).toString()
                                       : QString();
        };
        reasonName->setText(name("QClReason", d.value(QStringLiteral("CL_CL_REASON_CODE"))));
        judgementName->setText(name("QClJudgement", d.value(QStringLiteral("CL_CL_JUD_CODE"))));
    };

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(linesPage, QStringLiteral("Kalemler"));
    tabs->addTab(histPage, QStringLiteral("History"));
    tabs->addTab(totalsPage, QStringLiteral("Toplamlar"));
    tabs->addTab(gridMsg, QStringLiteral("Hata Logu"));
    tabs->addTab(gridNotes, QStringLiteral("Özel Notlar"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSakla);
    buttons->addWidget(btnIptal);
    buttons->addWidget(btnKapat);
    auto *all = new QVBoxLayout(this);
    all->addLayout(head);
    all->addWidget(tabs, 1);
    all->addLayout(buttons);

    connect(btnAracKarti, &QPushButton::clicked, this, Guarded([this] {
                if (Neighbours().showVehicleCard)
                    Neighbours().showVehicleCard(QClaimM->value(QStringLiteral("CL_SASE")).toString(), false);
            }));

    openAll();
    LoadGridLayout(objectName(), gridHist);
    // The number is drawn as soon as the form opens, and nothing here returns it, so a new claim
    // that is cancelled leaves a gap in the sequence and uses up one of the year's 9999 numbers.
    if (rec.KayitNo < 0) {
        // A new claim: the hand-entered number, the dealer still to choose.
        const qint64 no = HandClaimNumber(FirmYearText, NewNumber(QStringLiteral("CLAIMM")));
        // Keeps fieldChanged() from treating the starting values as user input.
        m_loading = true;
        QClaimM->append();
        // The claim number is handled as a double, which holds whole numbers of this size exactly,
        // so the later comparison of claim numbers by equality is reliable.
        QClaimM->setValue(QStringLiteral("CL_CLAIMNO"), double(no));
        QClaimM->setValue(QStringLiteral("CL_CL_STATU"), 0);
        m_loading = false;
        m_rec.KayitNo = double(no);
    }
    // The dealer is part of the key of header and lines, so it can be chosen only for a new claim
    // that has no lines yet. Adding a line, applying a template or saving locks the combo.
    cbBayi->setEnabled(QClaimM->state() == Dataset::Insert && QClaimI->isEmpty());
    setWindowTitle(QStringLiteral("Üretici Claim ") + QString::number(qint64(m_rec.KayitNo)));
}

// Loads the form again for the key in QClaimM's parameters. The header is opened first because the
// other queries take the chassis, recipient and sequence number from it. The lines use the
// header's parameters rather than its row, so both look for the same claim even when no header was
// found.
void TFormClaimUreticiEdit::openAll()
{
    // While the flag is set, fieldChanged() ignores changes; otherwise loading could clear the
    // work list or the sequence number of a stored claim.
    m_loading = true;
    QClaimM->close();
    QClaimM->open();
    QClaimI->close();
    QClaimI->setParam(QStringLiteral("BAYI"), QClaimM->param(QStringLiteral("BAYI")));
    QClaimI->setParam(QStringLiteral("CLAIMNO"), QClaimM->param(QStringLiteral("CLAIMNO")));
    QClaimI->open();
    const QString sase = QClaimM->value(QStringLiteral("CL_SASE")).toString();
    QHist->close();
    QHist->setParam(QStringLiteral("CL_SASE"), sase);
    QHist->open();
    QNotes->close();
    QNotes->setParam(QStringLiteral("SASE"), sase);
    QNotes->open();
    QMsg->close();
    QMsg->setParam(QStringLiteral("BAYI"), QClaimM->param(QStringLiteral("BAYI")).toString().trimmed());
    QMsg->setParam(QStringLiteral("CLAIMNO"), QClaimM->param(QStringLiteral("CLAIMNO")));
    // With no recipient, -1 is passed, which matches none of the digit-only codes QYer offers.
    QMsg->setParam(QStringLiteral("YER"), QClaimM->value(QStringLiteral("CL_CL_ALICI")).isNull()
                                              ? QVariant(-1) : QVariant(QClaimM->value(QStringLiteral("CL_CL_ALICI")).toInt()));
    QMsg->setParam(QStringLiteral("SEQ"), QClaimM->value(QStringLiteral("CL_CL_SEQNO")).toString().trimmed());
    QMsg->open();
    // An organisation given by the caller wins. Only when it is 0 is it read from the vehicle's
    // model, and a model that is not found gives 0 again.
    if (!QClaimM->isEmpty() && m_rec.OrgTip == 0) {
        m_org = SelectValue(QStringLiteral("SELECT COALESCE(ORG_TIP, 0) FROM MODEL WHERE ARC_MODEL_KODU = :M"),
                            {{"M", QClaimM->value(QStringLiteral("CL_ARACTIP"))}}, 0)
                    .toInt();
    }
    reloadRecipients();
    reloadWorkLists();
    // Called directly so that the reason and judgement names match the reloaded header whether or
    // not open() raised the hook.
    if (QClaimM->afterScroll) QClaimM->afterScroll(*QClaimM);
    m_loading = false;
}

// Must run after every change of m_org, as openAll() and applyVehicle() do, because the recipients
// on offer depend on it. The combo has to rebuild its items after the query is reopened.
void TFormClaimUreticiEdit::reloadRecipients()
{
    QYer->close();
    QYer->setParam(QStringLiteral("ORG"), m_org);
    QYer->open();
    cbYer->reloadItems();
}

// The work lists on offer are those of the header's current recipient. Without a recipient the
// query runs with -1.
void TFormClaimUreticiEdit::reloadWorkLists()
{
    const QVariant yer = QClaimM->value(QStringLiteral("CL_CL_ALICI"));
    QExtre->close();
    QExtre->setParam(QStringLiteral("YER"), yer.isNull() ? -1 : yer.toInt());
    QExtre->open();
    cbExNo->reloadItems();
}

// Can leave through SilentAbort when the user may not write. Callers therefore run it before they
// change anything, so that a refusal leaves the header and lines as they were. A header already in
// edit is left alone.
void TFormClaimUreticiEdit::headerEdit()
{
    if (!QClaimM->isEditing()) QClaimM->edit();
}

// Applies the rules between header fields after a user's change. The setValue() calls in here can
// bring the signal back, but for CL_CL_EXNO and CL_CL_SEQNO, which no branch handles, so it does
// not loop.
void TFormClaimUreticiEdit::fieldChanged(const QString &name)
{
    if (m_loading) return;
    if (name == QLatin1String("CL_CL_ALICI")) {
        // Another recipient: the work list belongs to the old one.
        if (!QClaimM->value(QStringLiteral("CL_CL_EXNO")).isNull()) QClaimM->setValue(QStringLiteral("CL_CL_EXNO"), QVariant());
        reloadWorkLists();
    } else if (name == QLatin1String("CL_CL_STATU")) {
        // Setting status 1 removes an existing sequence number. The user is told but not asked,
        // and a number of blanks only counts as none.
        if (QClaimM->value(QStringLiteral("CL_CL_STATU")).toInt() == 1
            && !QClaimM->value(QStringLiteral("CL_CL_SEQNO")).toString().trimmed().isEmpty()) {
            ShowWarning(QStringLiteral("Seq.No silinecektir!"));
            QClaimM->setValue(QStringLiteral("CL_CL_SEQNO"), QVariant());
        }
    }
}

// A dealer is required first because onNewRecord copies it into the key of the line. Once there is
// a line the dealer is locked.
void TFormClaimUreticiEdit::btnKalemEkleClick()
{
    if (QClaimM->value(QStringLiteral("CL_BAYI")).toString().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Önce bayi kodu seçiniz!"));
        return;
    }
    headerEdit();
    QClaimI->append();
    cbBayi->setEnabled(false);
    gridLines->setFocus();
}

// headerEdit() comes first so that a user without the write right is stopped while the line is
// still there. The deletion itself is cached: İptal brings the line back until the claim is saved.
void TFormClaimUreticiEdit::btnKalemSilClick()
{
    if (!QClaimI->hasCurrentRow()) return;
    headerEdit();
    QClaimI->deleteRecord();
}

// Fills the current line from the picker that fits its type. Either pick resets the quantity to 1;
// only a labour pick also sets the duration CI_SURE. An empty code means nothing was chosen and
// leaves the line unchanged. The line is left in edit, not posted.
void TFormClaimUreticiEdit::btnKodSecClick()
{
    if (!QClaimI->hasCurrentRow()) return;
    const int type = QClaimI->value(QStringLiteral("CI_TIP")).toInt();
    if (mcePartType(type)) {
        if (!Neighbours().pickStockItem) return;
        const TypeStok s = Neighbours().pickStockItem(1);
        if (s.StokKod.isEmpty()) return;
        QClaimI->edit();
        QClaimI->setValue(QStringLiteral("CI_KOD"), s.StokKod);
        QClaimI->setValue(QStringLiteral("CI_AD"), s.StokAd);
        QClaimI->setValue(QStringLiteral("CI_MIKTAR"), 1);
    } else {
        if (!Neighbours().pickLabourOperation) return;
        TDonPara p;
        Neighbours().pickLabourOperation(1, p);
        if (p.KodStr.isEmpty()) return;
        QClaimI->edit();
        QClaimI->setValue(QStringLiteral("CI_KOD"), p.KodStr);
        QClaimI->setValue(QStringLiteral("CI_AD"), p.SonStr);
        QClaimI->setValue(QStringLiteral("CI_SURE"), p.Sure);
        QClaimI->setValue(QStringLiteral("CI_MIKTAR"), 1);
    }
}

void TFormClaimUreticiEdit::btnAracSecClick()
{
    if (!Neighbours().pickVehicle) return;
    const QString chassis = Neighbours().pickVehicle(1, 1, 0);
    if (!chassis.trimmed().isEmpty()) applyVehicle(chassis.trimmed());
}

// Copies a vehicle into the header and switches the recipients to the organisation of its model.
// The LEFT JOIN keeps vehicles whose model is not in MODEL, with organisation 0. The columns are
// read by position, so the order in the SELECT must match the indexes below.
void TFormClaimUreticiEdit::applyVehicle(const QString &chassis)
{
    const QVariantList v = SelectRow(QStringLiteral("SELECT A.SASE_NO, A.ARC_MODEL_KODU, A.MOTOR_NO, A.CL_SOLDDATE, "
                                                    "COALESCE(M.ORG_TIP, 0) FROM ARAC A LEFT JOIN MODEL M "
                                                    "ON M.ARC_MODEL_KODU = A.ARC_MODEL_KODU WHERE A.SASE_NO = :S"),
                                     {{"S", chassis}});
    // value(0) of an empty list is an invalid QVariant, which also counts as null, so a chassis
    // that is not found ends here with the header untouched.
    if (v.value(0).isNull()) return;
    headerEdit();
    QClaimM->setValue(QStringLiteral("CL_SASE"), v.value(0));
    QClaimM->setValue(QStringLiteral("CL_MOTOR"), v.value(2));
    QClaimM->setValue(QStringLiteral("CL_ARACTIP"), v.value(1));
    // For warranty type "P" the delivery date already on the claim is kept; for other types it is
    // replaced by the vehicle's sale date, even when that is null.
    if (QClaimM->value(QStringLiteral("CL_GARTIP")).toString() != QLatin1String("P"))
        QClaimM->setValue(QStringLiteral("CL_TESLIMTRH"), v.value(3));
    m_org = v.value(4).toInt();
    reloadRecipients();
}

void TFormClaimUreticiEdit::btnOperSecClick()
{
    if (!Neighbours().pickLabourOperation) return;
    TDonPara p;
    Neighbours().pickLabourOperation(1, p);
    if (p.KodStr.isEmpty()) return;
    headerEdit();
    // CL_OPERKOD is read-only for the user, so the picker is the way to fill it. Saving an "X"
    // claim without it brings a warning.
    QClaimM->setValue(QStringLiteral("CL_OPERKOD"), p.KodStr);
}

void TFormClaimUreticiEdit::btnSablonClick()
{
    const int id = PickClaimTemplate(1);
    if (id > 0) applyTemplate(id);
}

// Adds a template's lines to the claim and, if its flags say so, replaces the fault codes or
// clears the old lines first. The template and dealer are checked before headerEdit(), so a
// refusal changes nothing. The result stays cached until the claim is saved.
void TFormClaimUreticiEdit::applyTemplate(int templateId)
{
    const QVariantList t =
        SelectRow(QStringLiteral("SELECT CT_ID, CT_UPD_HEADER, CT_CLR_DETAIL, CT_AKOD, CT_BKOD, CT_CKOD FROM CLAIMT "
                                 "WHERE CT_ID = :ID"),
                  {{"ID", templateId}});
    if (t.value(0).isNull()) return;
    if (QClaimM->value(QStringLiteral("CL_BAYI")).toString().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Önce bayi kodu seçiniz!"));
        return;
    }
    headerEdit();
    // With this flag all three codes are taken from the template, so a code that is null there
    // empties the one on the claim.
    if (t.value(1).toInt() == 1) {
        QClaimM->setValue(QStringLiteral("CL_AKOD"), t.value(3));
        QClaimM->setValue(QStringLiteral("CL_BKOD"), t.value(4));
        QClaimM->setValue(QStringLiteral("CL_CKOD"), t.value(5));
    }
    if (t.value(2).toInt() == 1 && Ui().ask(MsgKind::Confirmation, QStringLiteral("Mevcut Kalemler Silinsin mi?"), BtnYesNo) == Answer::Yes) {
        while (!QClaimI->isEmpty()) {
            QClaimI->first();
            QClaimI->deleteRecord();
        }
    }
    std::unique_ptr<Dataset> lines =
        OpenQuery(QStringLiteral("SELECT CTI_TIP, CTI_KOD, CTI_AD, CTI_SURE, CTI_MIKTAR, CTI_ANA, CTI_COST "
                                 "FROM CLAIMTI WHERE CTI_CT_ID = :ID ORDER BY CTI_SIRA"),
                  {{"ID", templateId}});
    lines->open();
    for (int r = 0; r < lines->recordCount(); ++r) {
        // append() runs onNewRecord, which supplies the key and the line number; the template's
        // values then overwrite the default type. CTI_SIRA decides only the order in which lines
        // are added.
        QClaimI->append();
        QClaimI->setValue(QStringLiteral("CI_TIP"), lines->rowValue(r, 0));
        QClaimI->setValue(QStringLiteral("CI_KOD"), lines->rowValue(r, 1));
        QClaimI->setValue(QStringLiteral("CI_AD"), lines->rowValue(r, 2));
        if (!lines->rowValue(r, 3).isNull()) QClaimI->setValue(QStringLiteral("CI_SURE"), lines->rowValue(r, 3));
        QClaimI->setValue(QStringLiteral("CI_MIKTAR"), lines->rowValue(r, 4));
        QClaimI->setValue(QStringLiteral("CI_ANA"), lines->rowValue(r, 5));
        if (!lines->rowValue(r, 6).isNull()) QClaimI->setValue(QStringLiteral("CI_CL_COST"), lines->rowValue(r, 6));
        // Posted before the next append(), so that the search for the highest number in
        // onNewRecord sees this line.
        QClaimI->post();
    }
    cbBayi->setEnabled(false);
}

// Saves the claim and reloads it. Returns false when the right or the dealer is missing or the
// save fails; the form then stays as it is, with the changes still pending. True means the reload
// is done as well.
bool TFormClaimUreticiEdit::btnSaklaClick()
{
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return false;
    }
    // Only a warning: an "X" claim without an operation code is still saved.
    if (QClaimM->value(QStringLiteral("CL_GARTIP")).toString() == QLatin1String("X")
        && QClaimM->value(QStringLiteral("CL_OPERKOD")).toString().trimmed().isEmpty())
        ShowWarning(QStringLiteral("X Claim için operasyon kodu seçmediniz!"));
    if (QClaimM->value(QStringLiteral("CL_BAYI")).toString().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Önce bayi kodu seçiniz!"));
        return false;
    }
    // The key is remembered before saving because the parameters, m_rec and the reload all need it
    // afterwards.
    const QString dealer = QClaimM->value(QStringLiteral("CL_BAYI")).toString();
    const double no = QClaimM->value(QStringLiteral("CL_CLAIMNO")).toDouble();
    // The lines follow the header's dealer (a new claim's dealer may change until it has lines).
    for (int r = 0; r < QClaimI->recordCount(); ++r) {
        // Lines that already have the dealer are skipped, so they are not marked as changed and
        // sent without need.
        if (QClaimI->rowValue(r, QStringLiteral("CI_BAYI")).toString() == dealer) continue;
        QClaimI->setRecNo(r);
        QClaimI->edit();
        QClaimI->setValue(QStringLiteral("CI_BAYI"), dealer);
        QClaimI->post();
    }
    // The header goes first: the lines belong to it.
    if (!SaveCachedDatasets(MainConnection(), {QClaimM, QClaimI}, {}, QStringLiteral("Hata :"))) return false;
    // A new claim was opened with a negative claim number. Without the new parameters openAll()
    // would search for that key instead of the row just saved.
    QClaimM->setParam(QStringLiteral("BAYI"), dealer);
    QClaimM->setParam(QStringLiteral("CLAIMNO"), no);
    // m_rec keeps the key of the claim now on screen, including the dealer chosen for a new claim.
    m_rec.BayiKod = dealer;
    m_rec.KayitNo = no;
    openAll();
    cbBayi->setEnabled(false);
    return true;
}

// Drops all pending changes. For both datasets an open edit is cancelled before the cached updates
// are discarded, and the lines go before the header they belong to.
void TFormClaimUreticiEdit::btnIptalClick()
{
    if (QClaimI->isEditing()) QClaimI->cancel();
    QClaimI->cancelUpdates();
    if (QClaimM->isEditing()) QClaimM->cancel();
    QClaimM->cancelUpdates();
    // A new claim that was never saved has no header row left at this point, so there is nothing
    // to show and the window closes. A stored claim is reloaded instead.
    if (QClaimM->isEmpty()) {
        close();
        return;
    }
    openAll();
}

// close() goes through the close rule set in the constructor, so unsaved changes keep the window
// open.
void TFormClaimUreticiEdit::btnKapatClick() { close(); }

// Returns the open editor, or nullptr when the user has no right or the form could not be built.
// The window deletes itself when closed, so a caller must not use the pointer beyond that.
TFormClaimUreticiEdit *ShowManufacturerClaimEditor(const TBayiRec &rec)
{
    if (!Rights::CanWrite(CurrentUser.claim)) {
        ShowError(QStringLiteral("Yetkiniz yok!"));
        return nullptr;
    }
    // A stored claim gets one window, so that two editors do not hold separate cached copies of
    // the same rows. A new claim has no key to compare and always gets a window of its own.
    if (rec.KayitNo >= 0) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *f = qobject_cast<TFormClaimUreticiEdit *>(w);
            if (f && f->isVisible() && f->record().BayiKod == rec.BayiKod && f->record().KayitNo == rec.KayitNo) {
                if (f->isMinimized()) f->showNormal();
                f->raise();
                f->activateWindow();
                return f;
            }
        }
    }
    TFormClaimUreticiEdit *f = nullptr;
    try {
        // Opened from a modal window (the manufacturer claim list) the editor is its child
        // window, so that the modal window does not block it.
        f = new TFormClaimUreticiEdit(rec, QApplication::activeModalWidget());
        f->setWindowFlag(Qt::Window);
    } catch (const SilentAbort &) {
        // The message was already shown where SilentAbort was thrown, so there is nothing left to
        // report.
        return nullptr;
    } catch (const DbError &e) {
        // Also reached when the counter for hand-entered claim numbers has run out, since
        // HandClaimNumber() is called from the constructor.
        ShowFailure(e.message());
        return nullptr;
    }
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    f->raise();
    f->activateWindow();
    return f;
}
