// The key help: over any screen, the keys it reads and what each does.
#include <iterator>
#include <string>
#include <vector>

#include "core/hall_state.h"
#include "display/display.h"
#include "kit/kit.h"
#include "text/text.h"

namespace {

constexpr int PanelLeft = 40;
constexpr int PanelTop = 30;
constexpr int PanelRight = 600;
constexpr int PanelBottom = 450;
constexpr int KeysX = 60;
constexpr int WhatX = 190;
constexpr int FirstLineY = 70;
constexpr int LineStep = 20;

// The texts are stored untranslated and looked up at each drawing, so a change of language needs
// no rebuilding here.
struct KeyHelpTexts {
    const char* heading = TrLater("この画面で使えるキー");
    const char* anyKey = TrLater("何かキーを押すと戻ります");
    const char* tap = TrLaterIn("touch", "タップすると戻ります");  // in its place where the player plays by touch
};
constexpr KeyHelpTexts texts;

}  // namespace

// Draws over the present picture without flipping; the caller flips and waits for the key.
void DrawKeyHelp(std::span<const KeyHelpLine> lines) {
    const unsigned white = White();
    DrawBox(PanelLeft, PanelTop, PanelRight, PanelBottom, Black(), 1);
    DrawBox(PanelLeft, PanelTop, PanelRight, PanelBottom, white, 0);
    DrawString(KeysX, PanelTop + 10, Tr(texts.heading), white, 0);
    int y = FirstLineY;
    for (const KeyHelpLine& line : lines) {
        // On touch the help's key is labelled ?, and named so here.
        const char* keys = GetTouchInput() == 1 && line.keys == "F1" ? "?" : line.keys.c_str();
        DrawString(KeysX, y, keys, white, 0);
        // With a name, the text is a format that takes it; without one it is drawn as plain text.
        if (line.name) DrawFormatString(WhatX, y, white, Tr(line.what), Tr(line.name));
        else DrawString(WhatX, y, Tr(line.what), white, 0);
        y += LineStep;
    }
    DrawString(KeysX, PanelBottom - 30, (GetTouchInput() == 1 ? TrIn("touch", texts.tap) : Tr(texts.anyKey)), white, 0);
}

// draw runs again after each visit to the help, so it must paint the whole screen itself. Any
// result of WaitKey other than F1 ends the loop.
void ShowUntilKey(const std::function<void()>& draw) {
    static const KeyHelpLine lines[] = {{"F1", TrLater("この説明")}, {TrLater("ほかのキー"), TrLater("前の画面に戻る")}};
    for (;;) {
        draw();
        ScreenFlip();
        if (WaitKey() != KEY_INPUT_F1) return;
        std::vector<KeyHelpLine> shown(std::begin(lines), std::end(lines));
        // DrawKeyHelp translates what a key does but not the key's own label, so this label is
        // translated here, in a copy because the table is const.
        shown[1].keys = Tr(lines[1].keys.c_str());
        DrawKeyHelp(shown);
        ScreenFlip();
        // The key that closes the help is discarded, so it does not also leave the screen beneath.
        WaitKey();
    }
}
