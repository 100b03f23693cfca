// zelvane-stats, the command-line companion of the game.
#include "stats/stats.h"

int main(int argc, char** argv) { return RunStats(argc, argv); }
