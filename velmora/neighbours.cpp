#include "velmora/neighbours.h"

#include "admin/admin_services.h"
#include "core/admin_forms/users_list.h"
#include "core/services/neighbours.h"
#include "parts/parts_services.h"
#include "workshop/workshop_services.h"

// One line per routine that its subsystem provides; a slot left out keeps its callers'
// buttons disabled.
void ConnectNeighbours()
{
    [[maybe_unused]] NeighbourServices &n = Neighbours();
    n.pickStockItem = PickStockItem;
    n.pickAccountRecord = PickAccountRecord;
    n.showCentralStockQuery = ShowCentralStockQuery;
    n.showDocuments = ShowDocuments;
    n.pickVehicle = [](int mode, int returnChassis, double campaignNo) { return PickVehicle(mode, returnChassis, campaignNo); };
    n.pickLabourOperation = PickLabourOperation;
    g_pickHqPersonnel = [](int mode, int personId) { return PickHqPersonnel(mode, personId); };
}
