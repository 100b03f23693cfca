// The browser build's end of a save: the player's files live in memory and
// reach the browser's storage only when flushed, so every completed replace
// or append is flushed before the game goes on, as a desktop save is on the
// disk once synced. Linked into the page's program only.
#include <emscripten.h>

#include "files/file_io.h"

namespace {

EM_ASYNC_JS(void, FlushSavedFiles, (), { await ZelvaneKit.flush(); });

void FlushAfterSave(const char*) { FlushSavedFiles(); }

struct FlushOnSave {
    FlushOnSave() { fileSteps.saved = FlushAfterSave; }
} flushOnSave;

}  // namespace
