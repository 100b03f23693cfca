#include "core/hall_state.h"

HallState hall;

void ResetHallState() { hall = HallState{}; }
