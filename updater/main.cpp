// Ostrevan: the update program of the suite.
#include "updater/updater_forms.h"

int main(int argc, char **argv) { return RunOstrevan(argc, argv); }
