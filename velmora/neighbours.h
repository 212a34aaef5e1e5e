#pragma once
// Fills the neighbour-service slots of the core with the entry routines that are built.

void ConnectNeighbours();
