// main() of an executable that holds the test programs of one folder.
#include "tests/support/test_registry.h"

int main(int argc, char **argv) { return RunRegisteredTestProgram(argc, argv); }
