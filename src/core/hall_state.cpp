/*
 * Defines the shared record; the language lives outside it, so a reset takes two steps.
 */
#include "core/hall_state.h"

#include "text/text.h"

HallState hall;

void ResetHallState() {
    hall = HallState{};
    SetLanguage(Language::Japanese);
}
