// The program's entry.
#include "med/Program.h"

int main(int argc, char** argv) { return med::runApplication(argc, argv); }
