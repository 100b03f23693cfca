#include "hall/hall.h"

int main() { return WinMain() == 0 ? 0 : 1; }
