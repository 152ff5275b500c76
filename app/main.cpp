/*
 * Hands the process arguments on; the wrapper's result becomes the exit status.
 */
#include "Main.h"

int main(int argc, char** argv) { return quorbel::mainTopLevelWrapper(argc, argv); }
