#pragma once
// Fills the neighbour-service slots of the core with the entry routines that are built.

void ConnectNeighbours();

#include <QString>

// Starts a companion program (srvsetup, Zidar) of the program folder, or raises its window
// when one whose title begins with `windowTitle` is open.
void StartCompanionProgram(const QString &program, const QString &windowTitle);
