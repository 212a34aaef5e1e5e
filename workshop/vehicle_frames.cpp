/*
 * Builds three embeddable read-only panels for one vehicle: work orders, claims, and campaign
 * notes. Each constructor picks its SQL, stores the main dataset in m_main for the shared base
 * methods, and lays out its grids. Opening runs only the main query; in the two panels that have
 * line grids, that dataset's afterOpen handler then opens the line datasets, which take their keys
 * from it as master. Closing runs the other way, lines before main, and also happens when the
 * host's master dataset becomes inactive. Captions and column order come from FrameColumn lists,
 * applied in the constructor or, for claims, after the first open.
 */
#include "workshop/vehicle_frames.h"

#include "core/db/dataset.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/ui/data_editors.h"
#include "workshop/work_order.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// One grid column. The three strings must be non-null, because frameColumns reads their first
// character to see whether they are empty; an empty format or a width of 0 leaves that setting of
// the field untouched.
struct FrameColumn {
    const char *name;
    const char *caption;   // empty: the column name
    const char *format;
    int width;
};

// Shows exactly the listed columns, in order, with their captions.
void frameColumns(Dataset *d, GridView *grid, const QList<FrameColumn> &cols)
{
    // Collects the names that are really present, so the grid is never asked to show a field the
    // query does not return.
    QStringList order;
    // Hides all fields first, so a column that a SELECT * brings in without being listed stays out
    // of sight.
    for (int i = 0; i < d->fieldCount(); ++i) d->fieldAt(i).setVisible(false);
    for (const FrameColumn &c : cols) {
        Field *f = d->findField(QLatin1String(c.name));
        // A listed name that the dataset lacks is skipped without a message; a misspelt name in a
        // list shows up only as a missing column.
        if (!f) continue;
        f->setVisible(true);
        // Captions hold Turkish letters and so are read as UTF-8, while field names and formats
        // are plain ASCII and go through QLatin1String.
        f->setDisplayLabel(*c.caption ? QString::fromUtf8(c.caption) : f->name());
        if (*c.format) f->setDisplayFormat(QLatin1String(c.format));
        if (c.width > 0) f->setDisplayWidth(c.width);
        order << f->name();
    }
    if (grid) {
        grid->setModel(grid->sourceModel());   // the grid takes the new captions
        grid->showOnly(order);
    }
}

// The model and the grid both get the panel as parent, so Qt deletes them with it. The dataset
// must exist already, and its columns are chosen later by frameColumns.
GridView *frameGrid(QWidget *parent, const char *name, Dataset *d)
{
    auto *model = new DatasetModel(d, parent);
    auto *g = new GridView(parent, QLatin1String(name));
    g->setModel(model);
    g->setEditable(false);
    LinkGridCursor(g, d);
    return g;
}

// Returns a dataset that is not yet open, owned by parent. Callers still have to set its master
// and fields.
Dataset *frameDataset(QObject *parent, const char *name, const QString &sql)
{
    auto *d = new Dataset(parent);
    d->setObjectName(QLatin1String(name));
    d->setSql(sql);
    d->setReadOnly(true);
    return d;
}

const QList<FrameColumn> &frameWorkOrderColumns()
{
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid. The order of the entries is the order of the columns on screen.
    static const QList<FrameColumn> c = [] {
        QList<FrameColumn> l{{"SERVIS_KOD", "Servis Kod", "", 0}, {"SER_ADI", "Servis Adı", "", 0},
                             {"IS_EMRI_NO", "İşemri", "", 0}, {"IE_TIP", "Tip", "", 0}, {"CARI_KOD", "Müş.Kod", "", 0},
                             {"FIRMA_ADI", "Müşteri Adı", "", 0}, {"KM", "Km", ",0", 0}, {"BAKIM_KM", "Bakım Km", ",0", 0},
                             {"ARAC_GIRIS_TRH", "Giriş Trh", "", 0}, {"TAHMINI_TES_TRH", "Çıkış", "", 0},
                             {"PLAKA_NO", "Plaka", "", 0}, {"ARAC_TIP", "Araç Model", "", 0}, {"ARAC_MODEL", "Md.Yıl", "", 0},
                             {"SASI_NO", "Şase", "", 0}, {"MOTOR_NO", "Motor", "", 0}, {"TESLIM_TRH", "Tes.Trh", "", 0},
                             {"GARANTI_BITIS", "Garanti Bitiş", "", 0}, {"PAR_TOP_TUTAR", "Parça Tutarı", "#,##0.00", 0},
                             {"IS_TOP_TUTAR", "İşçilik Tutarı", "#,##0.00", 0}, {"TOP_TUTAR", "Toplam Tutar", "#,##0.00", 0},
                             {"KAPANDI", "Kapandı", "", 0}, {"AY", "Ay", "", 0}, {"YIL", "Yıl", "", 0}};
        // Captions where the list names none, so that no column is headed by its name.
        static const char *const talimat[][2] = {{"MUSTALIM_1", "Talimat1"}, {"MUSTALIM_2", "Talimat2"}, {"MUSTALIM_3", "Talimat3"},
                                                 {"MUSTALIM_4", "Talimat4"}, {"MUSTALIM_5", "Talimat5"}, {"MUSTALIM_6", "Talimat6"},
                                                 {"MUSTALIM_7", "Talimat7"}, {"MUSTALIM_8", "Talimat8"}, {"MUSTALIM_9", "Talimat9"},
                                                 {"MUSTALIM_10", "Talimat10"}};
        // Puts the ten instruction columns between YIL and GENEL_DUR; they are appended here
        // because their position in the list decides their position in the grid.
        for (const auto &t : talimat) l.append({t[0], t[1], "", 0});
        l += QList<FrameColumn>{{"GENEL_DUR", "Açıklama", "", 0}, {"TEKRAR", "Tekrar", "", 0}, {"IPTAL", "İptal", "", 0},
                  {"FYILI", "Fatura Yılı", "", 0}, {"TESLIM_EDEN", "Teslim Eden", "", 0}, {"TESLIM_ED_TEL", "Teslim Eden Tel", "", 0},
                  {"RENK_KOD", "RenkKod", "", 0},
                  {"BAYI_INS_DATE", "Kayıt Tarihi", "", 0}, {"BAYI_INS_USER", "Kayıt Eden", "", 0}};
        return l;
    }();
    return c;
}

} // namespace

// ---------------------------------------------------------------- VehicleFrame

VehicleFrame::VehicleFrame(VehicleFrameHost host, QWidget *parent) : QWidget(parent), m_host(host) {}

QStringList VehicleFrame::keyParams() const
{
    // This is the one method here that allows for a missing main dataset; the others use m_main
    // directly and need the derived constructor to have set it.
    return m_main ? m_main->paramNames() : QStringList();
}

void VehicleFrame::setMasterSource(Dataset *master)
{
    // Drops the link to the previous master first; otherwise closing a dataset that this frame no
    // longer follows would still close the frame.
    if (m_masterConn) disconnect(m_masterConn);
    // A null master is passed on as well, which ends the following; no new connection is made in
    // that case.
    m_main->setMaster(master);
    if (master)
        m_masterConn = connect(master, &Dataset::stateChanged, this, [this](Dataset::State s) {
            // Only closing is mirrored. When the master opens, nothing happens here, and the host
            // has to call open() itself.
            if (s == Dataset::Inactive) close();
        });
}

void VehicleFrame::setParam(const QString &name, const QVariant &value) { m_main->setParam(name, value); }

void VehicleFrame::open()
{
    // An open frame is left as it is and its query is not rerun; to force a fresh read, close
    // first. The detail datasets are not mentioned here because the main dataset's afterOpen
    // handler opens them.
    if (m_main->isActive()) return;
    m_main->open();
}

void VehicleFrame::close()
{
    // Details go first because their parameters come from the main dataset's current row.
    closeDetails();
    m_main->close();
}

bool VehicleFrame::isOpen() const { return m_main->isActive(); }

// ---------------------------------------------------------------- work orders

TFrameAracIsemri::TFrameAracIsemri(VehicleFrameHost host, QWidget *parent) : VehicleFrame(host, parent)
{
    setObjectName(QStringLiteral("FrameAracIsemri"));
    QString where, order;
    // Each host has its own parameter name, so that a master dataset with a field of that name can
    // supply the chassis. The control form's query also needs KF_KONBASTRH, the earliest entry
    // date, and keeps just the types U, B and E. The claim editor and the control form list the
    // latest entry first, the other two the earliest.
    switch (host) {
    case VehicleFrameHost::VehicleCard:
        where = QStringLiteral("E.SASI_NO = :SASE_NO");
        order = QStringLiteral("E.ARAC_GIRIS_TRH");
        break;
    case VehicleFrameHost::ClaimEditor:
        where = QStringLiteral("E.SASI_NO = :CL_SASE");
        order = QStringLiteral("E.ARAC_GIRIS_TRH DESC");
        break;
    case VehicleFrameHost::ControlForm:
        where = QStringLiteral("E.SASI_NO = :KF_SASE AND E.IE_TIP IN ('U', 'B', 'E') AND E.ARAC_GIRIS_TRH >= :KF_KONBASTRH");
        order = QStringLiteral("E.ARAC_GIRIS_TRH DESC");
        break;
    case VehicleFrameHost::SupportRequest:
        where = QStringLiteral("E.SASI_NO = :TDT_SASE");
        order = QStringLiteral("E.ARAC_GIRIS_TRH");
        break;
    }
    // Left joins keep a work order in the list when its dealer or customer record is missing. The
    // customer is matched on dealer and customer code together, so an equal customer code under
    // another dealer does not add a second row.
    QIsemri = frameDataset(this, "QIsemri",
                           QStringLiteral("SELECT E.*, S.SER_ADI, C.FIRMA_ADI FROM ISEMRI E "
                                          "LEFT JOIN SERVISLR S ON S.SER_KOD = E.SERVIS_KOD "
                                          "LEFT JOIN BAYICARI C ON C.BAYI_KOD = E.SERVIS_KOD AND C.CARI_KOD = E.CARI_KOD "
                                          "WHERE ")
                               + where + QStringLiteral(" ORDER BY ") + order);
    // From here on the base methods work on this dataset; setParam, open and close all go through
    // m_main.
    m_main = QIsemri;
    // The line tables call the column ISEMRI_NO, but the parameter is spelt IS_EMRI_NO after the
    // field of QIsemri that feeds it. The dealer code is needed too, so that an equal order number
    // at another dealer does not bring in its lines.
    QParca = frameDataset(this, "QParca",
                          QStringLiteral("SELECT * FROM ISEAYRIN WHERE ISEMRI_NO = :IS_EMRI_NO AND SERVIS_KOD = :SERVIS_KOD "
                                         "ORDER BY SIRANO"));
    QIscilik = frameDataset(this, "QIscilik",
                            QStringLiteral("SELECT * FROM ISCILIK WHERE ISEMRI_NO = :IS_EMRI_NO AND SERVIS_KOD = :SERVIS_KOD "
                                           "ORDER BY SIRANO"));
    QParca->setMaster(QIsemri);
    QIscilik->setMaster(QIsemri);
    // The fields have to be known before frameColumns runs below, since it walks them and looks
    // the names up. Describing them here lets the grids have their columns before any query is
    // opened.
    for (Dataset *d : {QIsemri, QParca, QIscilik}) d->describeFields();
    // Runs after each opening of the work orders, whoever opens them, so the parts and labour are
    // opened along with them.
    QIsemri->afterOpen = [this](Dataset &) { openDetails(); };

    gridIsemri = frameGrid(this, "gridIsemri", QIsemri);
    frameColumns(QIsemri, gridIsemri, frameWorkOrderColumns());
    gridParca = frameGrid(this, "gridParca", QParca);
    frameColumns(QParca, gridParca,
                 {{"SIRANO", "SıraNo", "", 0}, {"STOK_KOD_NO", "Parça No", "", 0}, {"YEDEK_P_ADI", "Parça Adı", "", 0},
                  {"STOK_MIKTAR", "İst.Mik.", ",0.##", 0}, {"VERILEN_MIKTAR", "Ver.Mik.", ",0.##", 0},
                  {"STOK_FIYATI", "Parça Fiyatı", ",0.00", 0}, {"GARANTI_TIPI", "Grn.Tip", "", 0},
                  {"ISLEM_ACIKLAMASI", "Açıklama", "", 0}, {"BAYI_INS_DATE", "Kayıt Tarihi", "", 0},
                  {"BAYI_INS_USER", "Kayıt Eden", "", 0}, {"BAYI_UPD_DATE", "Değiştirme Tarihi", "", 0},
                  {"BAYI_UPD_USER", "Değiştiren", "", 0}});
    gridIscilik = frameGrid(this, "gridIscilik", QIscilik);
    frameColumns(QIscilik, gridIscilik,
                 {{"SIRANO", "SıraNo", "", 0}, {"ARIZA_KODU", "İşçilik Kod", "", 0}, {"ARIZA_ADI", "İşçilik Açıklama", "", 0},
                  {"A_T", "A/T", "", 0}, {"QTY", "Adet", "", 0}, {"SURE", "Süre", "", 0},
                  {"ISCILIK_B_FIYATI", "Birim Fiyat", ",0.00", 0}, {"GARANTI_TIPI", "GrnTipi", "", 0},
                  {"TOPLAM", "Tutar", ",0.00", 0}, {"BAYI_INS_DATE", "Kayıt Tarihi", "", 0},
                  {"BAYI_INS_USER", "Kayıt Eden", "", 0}, {"BAYI_UPD_DATE", "Değiştirme Tarihi", "", 0},
                  {"BAYI_UPD_USER", "Değiştiren", "", 0}});

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(gridIsemri);
    auto *lines = new QSplitter(Qt::Horizontal, split);
    lines->addWidget(gridParca);
    lines->addWidget(gridIscilik);
    split->addWidget(lines);
    // Spare height is shared 3 to 2 between the work orders and the two line grids below them.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    lay->addWidget(split);
}

void TFrameAracIsemri::openDetails()
{
    QParca->open();
    QIscilik->open();
}

void TFrameAracIsemri::closeDetails()
{
    QParca->close();
    QIscilik->close();
}

// ---------------------------------------------------------------- claims

TFrameAracClaimler::TFrameAracClaimler(VehicleFrameHost host, QWidget *parent) : VehicleFrame(host, parent)
{
    setObjectName(QStringLiteral("FrameAracClaimler"));
    QString call;
    // The card and the claim editor call the function with two further arguments; the other two
    // hosts pass just the chassis and leave the rest to the function's defaults or to a shorter
    // overload. As with work orders, the parameter name differs by host.
    switch (host) {
    case VehicleFrameHost::VehicleCard:
        call = QStringLiteral("SP_GET_CLAIMHIST(:SASE_NO, 'O', '__MERKEZ__')");
        break;
    case VehicleFrameHost::ClaimEditor:
        call = QStringLiteral("SP_GET_CLAIMHIST(:CL_SASE, 'O', '__MERKEZ__')");
        break;
    case VehicleFrameHost::ControlForm:
        call = QStringLiteral("SP_GET_CLAIMHIST(:KF_SASE)");
        break;
    case VehicleFrameHost::SupportRequest:
        call = QStringLiteral("SP_GET_CLAIMHIST(:TDT_SASE)");
        break;
    }
    QClaim = frameDataset(this, "QClaim", QStringLiteral("SELECT * FROM ") + call);
    m_main = QClaim;
    // Both parameters are named after fields of QClaim, which becomes the master below. The cast
    // gives the first argument the type varchar whatever type the bound value has.
    QClaimDetay = frameDataset(this, "QClaimDetay",
                               QStringLiteral("SELECT * FROM SP_GET_CLAIMHIST_DETAIL(CAST(:CL_BAYI AS varchar), :CL_CLAIMNO)"));
    QClaimDetay->setMaster(QClaim);
    // No describeFields call is made for the claims, so their columns are set up here, when the
    // query has run and its fields exist. The labelling comes before the lines are opened.
    QClaim->afterOpen = [this](Dataset &) {
        labelClaims();
        openDetails();
    };
    // The lines are labelled in the same way, on their own first opening.
    QClaimDetay->afterOpen = [this](Dataset &) { labelLines(); };

    gridClaim = frameGrid(this, "gridClaim", QClaim);
    gridClaimDetay = frameGrid(this, "gridClaimDetay", QClaimDetay);
    // Highlighting applies on the vehicle card alone. The field is looked up by name for each row,
    // and a result without CL_MER_ONAY falls back to an empty style name, as does a row whose
    // value is not O.
    if (host == VehicleFrameHost::VehicleCard)
        gridClaim->setRowStyleFunction([this](int row) {
            const Field *f = QClaim->findField(QStringLiteral("CL_MER_ONAY"));
            return f && QClaim->rowValue(row, f->index()).toString() == QLatin1String("O") ? QStringLiteral("cxStyleCream")
                                                                                          : QString();
        });
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(gridClaim);
    split->addWidget(gridClaimDetay);
    lay->addWidget(split);
}

void TFrameAracClaimler::labelClaims()
{
    // Done once per frame. Later openings, for example for another vehicle, keep the columns as
    // they stand instead of resetting them.
    if (m_claimsLabelled) return;
    m_claimsLabelled = true;
    // A width above 0 is applied to the field; the columns with 0 keep the width the field already
    // has.
    frameColumns(QClaim, gridClaim,
                 {{"CL_BAYI", "Bayi Kod", "", 0}, {"SER_ADI", "Bayi Adı", "", 0}, {"CL_CLAIMNO", "Talep No", "0000000000", 0},
                  {"CL_ISEMRI", "İşemri", "", 0}, {"CL_TAMIRTRH", "Tamir Trh", "", 0}, {"CL_GARTIP", "GrnTip", "", 5},
                  {"CL_MER_ONAY", "TlpTip", "", 1}, {"CL_DURUM", "Statü", "", 1}, {"CL_TESLIMTRH", "Teslim Trh", "", 0},
                  {"CL_PLAKA", "Plaka", "", 12}, {"CL_MUSAD", "Müşteri", "", 45}, {"CL_KM", "Km", ",0", 0},
                  {"CL_ARACTIP", "Model", "", 0}, {"CL_ARIZATRH", "Arıza Trh", "", 0}, {"CL_ARIZAKM", "ArızaKm", ",0", 0},
                  {"CL_SIKAYET1", "Şikayet", "", 40}, {"CL_TTT", "Talep Tutar", ",0.00", 0},
                  {"CL_KTT", "Kabul Tutar", ",0.00", 0}});
}

void TFrameAracClaimler::labelLines()
{
    // Has its own flag because the lines open separately from the claims and may be labelled at
    // another time.
    if (m_linesLabelled) return;
    m_linesLabelled = true;
    frameColumns(QClaimDetay, gridClaimDetay,
                 {{"CI_TIP", "KlmTip", "", 0}, {"CI_SIRANO", "SıraNo", "", 0}, {"CI_KOD", "Kod", "", 0},
                  {"CI_AD", "Ad", "", 60}, {"CI_FIYAT", "Fiyat", ",0.00", 0}, {"CI_SURE", "Süre", "", 0},
                  {"CI_MIKTAR", "Miktar", ",0.##", 0}, {"CI_TUTAR", "Tutar", ",0.00", 0}, {"CI_KTUTAR", "K.Tutar", ",0.00", 0},
                  {"CI_DRMKOD", "Claim", "", 0}, {"CI_ACIKLA", "Açıklama", "", 80}});
}

void TFrameAracClaimler::openDetails() { QClaimDetay->open(); }

void TFrameAracClaimler::closeDetails() { QClaimDetay->close(); }

// ---------------------------------------------------------------- notes

TFrameAracNotlari::TFrameAracNotlari(VehicleFrameHost host, QWidget *parent) : VehicleFrame(host, parent)
{
    setObjectName(QStringLiteral("FrameAracNotlari"));
    // The host plays no part in this query: the key parameter is SASE_NO for all of them, so a
    // master must have a field of that name or the host must call setParam. The inner join keeps
    // just the documents the vehicle has a KAMPANYA row for, and YAPILDI comes from that row, not
    // from the document.
    QNotlar = frameDataset(this, "QNotlar",
                           QStringLiteral("SELECT D.*, K.YAPILDI FROM KAMPDOC D INNER JOIN KAMPANYA K ON K.DOC_NO = D.DOC_NO "
                                          "WHERE K.SASE_NO = :SASE_NO ORDER BY D.DOC_NO"));
    m_main = QNotlar;
    QNotlar->describeFields();
    gridNotlar = frameGrid(this, "gridNotlar", QNotlar);
    frameColumns(QNotlar, gridNotlar,
                 {{"DOC_NO", "Dosya No", "", 0}, {"TARIH", "Tarih", "", 0}, {"BITTRH", "Bit.Tarih", "", 0},
                  {"AKTIF", "Aktif", "", 0}, {"YAPILDI", "İşlem Yapıldı", "", 0}, {"TIP", "Tip", "", 0},
                  {"KAMPKOD", "Kamp. Kod", "", 0}});
    memoYazi = new DBMemo(this);
    memoYazi->setObjectName(QStringLiteral("memoYazi"));
    // The text is left out of the grid's columns and shown here instead, for the current row of
    // QNotlar.
    memoYazi->setDataBinding(QNotlar, QStringLiteral("YAZI"));
    memoYazi->link().setReadOnly(true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new QLabel(QStringLiteral("Uyarı Notları / Teknik Kampanyalar"), this));
    lay->addWidget(gridNotlar, 2);
    lay->addWidget(new QLabel(QStringLiteral("Kampanya Açıklaması"), this));
    lay->addWidget(memoYazi, 1);
}

// Returns an unopened frame owned by parent; the host still has to supply the key and call open().
VehicleFrame *CreateVehicleFrame(VehicleFrameKind kind, VehicleFrameHost host, QWidget *parent)
{
    switch (kind) {
    case VehicleFrameKind::WorkOrders: return new TFrameAracIsemri(host, parent);
    case VehicleFrameKind::Claims: return new TFrameAracClaimler(host, parent);
    case VehicleFrameKind::Notes: return new TFrameAracNotlari(host, parent);
    }
    // Reached only when kind holds a value outside the enumeration, so a caller that casts a
    // number to the kind has to check for null.
    return nullptr;
}
