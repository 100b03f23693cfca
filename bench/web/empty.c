// The reference for the page's benchmarks: an empty Emscripten program that
// draws one 640 x 480 picture on the canvas and then idles as the game does.
#include <emscripten.h>

EM_JS(void, ShowPicture, (), {
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', {alpha: false});
  context.putImageData(context.createImageData(640, 480), 0, 0);
  document.documentElement.dataset.firstFrame = String(performance.now());
});

int main(void) {
    ShowPicture();
    for (;;) emscripten_sleep(250);
}
