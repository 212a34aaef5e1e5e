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

#include "workshop/vehicle_frame_services.h"

class DatasetModel;
class GridView;
class DBMemo;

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
