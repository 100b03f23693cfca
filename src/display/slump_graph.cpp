// How the machine has gone so far: net coins every SlumpSampleEvery games on a scale that
// grows in steps of 500, and the bonuses and investments newest first.
#include <algorithm>

#include "core/hall_state.h"
#include "display/display.h"
#include "kit/kit.h"

namespace {

constexpr int PlotLeft = 150;
constexpr int PlotRight = 470;
constexpr int PlotTop = 190;
constexpr int PlotHeight = 140;
constexpr int ScaleStep = 500;

struct Scale {
    int top = ScaleStep;
    int bottom = -ScaleStep;
    int coinsPerPixel = 1;
};

// From every stored sample, whether its games have come yet or not (those
// are 0); the current difference plays no part.
Scale ScaleOfSamples() {
    int maxV = ScaleStep;
    int minV = -ScaleStep;
    for (int sample : hall.session.slumpSamples) {
        maxV = std::max(maxV, sample);
        minV = std::min(minV, sample);
    }
    Scale scale;
    scale.top = (maxV + ScaleStep - 1) / ScaleStep * ScaleStep;
    scale.bottom = (minV - ScaleStep + 1) / ScaleStep * ScaleStep;
    scale.coinsPerPixel = (scale.top - scale.bottom) / PlotHeight + 1;
    return scale;
}

int Y(const Scale& scale, int coins) { return PlotTop + (scale.top - coins) / scale.coinsPerPixel; }

struct HistoryRow {
    const char* format;
    int red, green, blue;
};

// By kind 1 BIG, 2 REG, 3 investment.
constexpr HistoryRow historyRows[] = {
    {"B%4d", 255, 255, 255},
    {"R%4d", 255, 255, 255},
    {"T%4d", 255, 0, 0},
};

}  // namespace

// The graph, once the first sample has been taken.
void DrawSlumpGraph() {
    const MachineSession& session = hall.session;
    const int sampleIndex = session.gamesPlayed / SlumpSampleEvery;
    if (session.gamesPlayed < SlumpSampleEvery) return;

    const int n = std::min(sampleIndex, SlumpSampleCount - 1);
    const Scale scale = ScaleOfSamples();
    const unsigned green = Green();
    const int* s = session.slumpSamples;
    // Each stretch twice, one pixel apart, for a curve two pixels wide.
    for (int i = 1; i <= n; ++i) {
        const int y0 = Y(scale, s[i - 1]);
        const int y1 = Y(scale, s[i]);
        DrawLine(148 + 2 * i, y0, 150 + 2 * i, y1, green);
        DrawLine(149 + 2 * i, y0, 151 + 2 * i, y1, green);
    }
    // The games since the last sample, wherever y puts them.
    const int yLast = Y(scale, s[n]);
    const int yNow = Y(scale, session.difference);
    DrawLine(150 + 2 * n, yLast, 151 + 2 * n, yNow, green);
    DrawLine(151 + 2 * n, yLast, 152 + 2 * n, yNow, green);

    // Zero line, labels and frame lie over the curve.
    const unsigned white = White();
    const int yZero = Y(scale, 0);
    DrawLine(PlotLeft, yZero, PlotRight, yZero, Red());
    DrawFormatStringToHandle(117, 184, white, hall.smallFont, "%4d", scale.top);
    DrawFormatStringToHandle(114, 324, white, hall.smallFont, "%4d", scale.bottom);
    DrawBox(PlotLeft - 1, PlotTop - 1, PlotRight + 1, PlotTop + PlotHeight + 1, white, 0);
}

// Newest record at the top; as many rows as fit above y = 463.
void DrawHistoryColumn() {
    const MachineSession& session = hall.session;
    // The play loop ends a machine at HistorySize records; never read past them.
    const int count = std::min(session.historyCount, HistorySize);
    for (int i = count - 1, y = 50; i >= 0 && y <= 463; --i, y += 20) {
        const HistoryEntry& entry = session.history[i];
        if (entry.kind <= 0) return;
        if (entry.kind > 3) continue;  // keeps its row, shows nothing
        const HistoryRow& row = historyRows[entry.kind - 1];
        DrawFormatString(5, y, GetColor(row.red, row.green, row.blue), row.format, entry.games);
    }
}
