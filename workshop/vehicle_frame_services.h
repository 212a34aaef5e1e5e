#pragma once
// The vehicle history panels that forms of other subsystems embed (work orders, warranty
// claims, technical campaigns and notes of one vehicle), seen through their common base:
// the host makes one with CreateVehicleFrame, feeds its key and opens and closes it.

#include <QString>
#include <QVariant>
#include <QWidget>

class Dataset;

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

// The panels a host can embed.
enum class VehicleFrameKind {
    WorkOrders,   // TFrameAracIsemri
    Claims,       // TFrameAracClaimler
    Notes,        // TFrameAracNotlari
};
VehicleFrame *CreateVehicleFrame(VehicleFrameKind kind, VehicleFrameHost host, QWidget *parent = nullptr);
