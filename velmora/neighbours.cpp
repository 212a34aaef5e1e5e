#include "velmora/neighbours.h"

#include "admin/admin_services.h"
#include "core/services/neighbours.h"
#include "parts/parts_services.h"

// One line per routine that its subsystem provides; a slot left out keeps its callers'
// buttons disabled.
void ConnectNeighbours()
{
    [[maybe_unused]] NeighbourServices &n = Neighbours();
    n.pickStockItem = PickStockItem;
    n.showCentralStockQuery = ShowCentralStockQuery;
    n.showDocuments = ShowDocuments;
}
