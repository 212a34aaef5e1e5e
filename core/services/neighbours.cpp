/*
 * Holds the process-wide slot set, created on the first call.
 */
#include "core/services/neighbours.h"

NeighbourServices &Neighbours()
{
    static NeighbourServices services;
    return services;
}
