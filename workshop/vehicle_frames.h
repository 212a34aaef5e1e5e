#pragma once
// Read-only panels of one vehicle's history that forms dealing with a vehicle embed: its work
// orders with their part and labour lines, its warranty claims with their lines, and the
// technical campaigns and warning notes that concern it.
//
// The host chooses its variant when it creates a frame; the variant fixes the main query and
// the parameter that carries the vehicle key. The host either names a dataset of its own as
// the frame's master (the parameter then takes the value of the master's field of the same
// name, and follows it) or sets the parameter itself, and opens and closes the frame. The
// frame's details open after its main query opens and follow its current row.

#include <QString>
#include <QVariant>
#include <QWidget>

class Dataset;
class DatasetModel;
class GridView;
class DBMemo;

// Who embeds the frame.
enum class VehicleFrameHost {
    VehicleCard,      // parameter SASE_NO; work orders oldest first; claims of headquarters; cream approved claims
    ClaimEditor,      // parameter CL_SASE; work orders newest first; claims of headquarters
    ControlForm,      // parameters KF_SASE, KF_KONBASTRH; maintenance orders (U, B, E) since the contract start
    SupportRequest,   // parameter TDT_SASE; work orders oldest first; every claim of the vehicle
};

// Shared behaviour of the three frames.
class VehicleFrame : public QWidget {
    Q_OBJECT
public:
    VehicleFrame(VehicleFrameHost host, QWidget *parent);
    VehicleFrameHost host() const { return m_host; }
    Dataset *mainQuery() const { return m_main; }
    // The parameter name(s) of the vehicle key for this host.
    QStringList keyParams() const;
    // Feeds the key parameters from this dataset's fields of the same names; nullptr = none.
    // When the master closes, the frame closes too.
    void setMasterSource(Dataset *master);
    void setParam(const QString &name, const QVariant &value);
    // Opens the main query (and with it the details); closes details, then the main query.
    void open();
    void close();
    bool isOpen() const;

protected:
    virtual void openDetails() = 0;
    virtual void closeDetails() = 0;
    Dataset *m_main = nullptr;
    VehicleFrameHost m_host;
    QMetaObject::Connection m_masterConn;
};

// The vehicle's work orders (TFrameAracIsemri).
class TFrameAracIsemri : public VehicleFrame {
    Q_OBJECT
public:
    explicit TFrameAracIsemri(VehicleFrameHost host, QWidget *parent = nullptr);
    Dataset *QIsemri = nullptr, *QParca = nullptr, *QIscilik = nullptr;
    GridView *gridIsemri = nullptr, *gridParca = nullptr, *gridIscilik = nullptr;

protected:
    void openDetails() override;
    void closeDetails() override;
};

// The vehicle's warranty claims (TFrameAracClaimler).
class TFrameAracClaimler : public VehicleFrame {
    Q_OBJECT
public:
    explicit TFrameAracClaimler(VehicleFrameHost host, QWidget *parent = nullptr);
    Dataset *QClaim = nullptr, *QClaimDetay = nullptr;
    GridView *gridClaim = nullptr, *gridClaimDetay = nullptr;

protected:
    void openDetails() override;
    void closeDetails() override;

private:
    void labelClaims();
    void labelLines();
    bool m_claimsLabelled = false, m_linesLabelled = false;
};

// Technical campaigns and warning notes of the vehicle (TFrameAracNotlari).
class TFrameAracNotlari : public VehicleFrame {
    Q_OBJECT
public:
    explicit TFrameAracNotlari(VehicleFrameHost host, QWidget *parent = nullptr);
    Dataset *QNotlar = nullptr;
    GridView *gridNotlar = nullptr;
    DBMemo *memoYazi = nullptr;

protected:
    void openDetails() override {}
    void closeDetails() override {}
};
