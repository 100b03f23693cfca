// The page's side of the kit's browser half (src/kit/platform_web.cpp):
// the picture on the page's canvas at the screen's own pixels, the held keys and buttons, the waits, Web Audio, the Web Lock
// and the player's files in the browser's storage (IndexedDB through IDBFS).
// Built into zelvane.js ahead of the program; the page (page.js) sets up
// Module before it and listens to the events this side sends it.

var ZelvaneKit = (function () {
  'use strict';
  var Width = 640, Height = 480;
  // A press and release that come within this time would never be seen down
  // by a polling screen: the release waits until the key has been down this
  // long, and until the program has taken the held keys twice with it down
  // (a busy frame can outlast a quick tap, and a screen polls after a pump
  // or two).
  var MinHoldMs = 40;
  var SeenByPumps = 2;
  var PadSlot = 256, MouseSlot = 257;
  var pressedAt = -1;
  // The player's files: the home folder of the program, kept in IndexedDB.
  var Home = '/home/web_user';
  // The program sees itself installed here: its images and sound beside it.
  var Program = '/zelvane/bin/zelvane';

  // The kit numbers keys by the PC keyboard's scan codes; KeyboardEvent.code names them.
  var KeyCodes = {
    Escape: 1, Digit1: 2, Digit2: 3, Digit3: 4, Digit4: 5, Digit5: 6, Digit6: 7, Digit7: 8, Digit8: 9,
    Digit9: 10, Digit0: 11, Minus: 12, Equal: 13, Backspace: 14, Tab: 15, KeyQ: 16, KeyW: 17, KeyE: 18,
    KeyR: 19, KeyT: 20, KeyY: 21, KeyU: 22, KeyI: 23, KeyO: 24, KeyP: 25, BracketLeft: 26, BracketRight: 27,
    Enter: 28, ControlLeft: 29, KeyA: 30, KeyS: 31, KeyD: 32, KeyF: 33, KeyG: 34, KeyH: 35, KeyJ: 36,
    KeyK: 37, KeyL: 38, Semicolon: 39, Quote: 40, Backquote: 41, ShiftLeft: 42, Backslash: 43, KeyZ: 44,
    KeyX: 45, KeyC: 46, KeyV: 47, KeyB: 48, KeyN: 49, KeyM: 50, Comma: 51, Period: 52, Slash: 53,
    ShiftRight: 54, NumpadMultiply: 55, AltLeft: 56, Space: 57, CapsLock: 58, F1: 59, F2: 60, F3: 61,
    F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68, NumLock: 69, ScrollLock: 70, Numpad7: 71,
    Numpad8: 72, Numpad9: 73, NumpadSubtract: 74, Numpad4: 75, Numpad5: 76, Numpad6: 77, NumpadAdd: 78,
    Numpad1: 79, Numpad2: 80, Numpad3: 81, Numpad0: 82, NumpadDecimal: 83, IntlBackslash: 86, F11: 87,
    F12: 88, KanaMode: 112, IntlRo: 115, Convert: 121, NonConvert: 123, IntlYen: 125, Lang1: 112,
    Lang2: 148, NumpadEnter: 156, ControlRight: 157, NumpadDivide: 181, PrintScreen: 183, AltRight: 184,
    Pause: 197, Home: 199, ArrowUp: 200, PageUp: 201, ArrowLeft: 203, ArrowRight: 205, End: 207,
    ArrowDown: 208, PageDown: 209, Insert: 210, Delete: 211, MetaLeft: 219, MetaRight: 220, ContextMenu: 221
  };

  // The program's 640 x 480 frame is kept as it came (`picture`) and drawn
  // onto the page's canvas, whose pixels are the screen's own (the page sets
  // its size): a whole multiple pixel for pixel; a size between two whole
  // multiples through the next larger one (`sharp`, pixel for pixel) brought
  // down smoothly, so that each edge of a letter is soft over at most one
  // pixel of the screen, where a plain smooth stretch blurs it over a whole
  // pixel of the frame and a plain pixel stretch draws strokes of uneven width.
  var canvas = null, view = null;
  var picture = null, context = null, image = null;
  var sharp = null, sharpContext = null;
  var counts = new Uint8Array(258);  // held sources per kit code, then the pad and the mouse
  var holds = {};                    // by source: {slot, at, timer}
  var presses = [];                  // kit codes of key presses not yet taken, oldest first
  var KeptPresses = 64;
  var inputChanged = false;
  var waker = null;
  var filesChanged = false;
  // The page went out of sight: the program keeps its machine at its next
  // pump, woken now rather than at the end of its wait.
  var pageHidden = false;
  // The game's wait for the next frame (kit.frame), ended at once when the
  // page goes out of sight: a hidden tab draws no frames, and the game must
  // keep its machine now, not when the tab is seen again.
  var frameWaker = null;
  function hide() {
    pageHidden = true;
    if (waker) waker();
    if (frameWaker) frameWaker();
  }
  var audio = null;
  var releaseLock = null;
  // The files are written to storage only while this tab holds the Web Lock
  // of the game: a tab that let it go (its hall closed) or never had it (the
  // second tab) writes nothing, so its old view cannot undo another's play.
  var holding = false;
  var lockName = 'Zelvane';
  var started = false;

  // Rows top..bottom-1 of the frame to the canvas (a row more on each side
  // where the smoothing reaches over).
  function redraw(top, bottom) {
    if (!view) return;
    var scale = canvas.width / Width;
    var whole = Math.abs(scale - Math.round(scale)) < 1e-9;
    if (!whole) {
      top = Math.max(0, top - 1);
      bottom = Math.min(Height, bottom + 1);
    }
    var rows = bottom - top;
    if (rows <= 0) return;
    if (whole) {
      view.imageSmoothingEnabled = false;
      view.drawImage(picture, 0, top, Width, rows, 0, top * scale, Width * scale, rows * scale);
      return;
    }
    var multiple = Math.max(1, Math.ceil(scale));
    if (!sharp || sharp.width !== Width * multiple) {
      sharp = document.createElement('canvas');
      sharp.width = Width * multiple;
      sharp.height = Height * multiple;
      sharpContext = sharp.getContext('2d', {alpha: false});
      top = 0;
      bottom = Height;
      rows = Height;
    }
    sharpContext.imageSmoothingEnabled = false;
    sharpContext.drawImage(picture, 0, top, Width, rows, 0, top * multiple, Width * multiple, rows * multiple);
    view.imageSmoothingEnabled = true;
    view.imageSmoothingQuality = 'high';
    var y = top * canvas.height / Height, end = bottom * canvas.height / Height;
    view.drawImage(sharp, 0, top * multiple, sharp.width, rows * multiple, 0, y, canvas.width, end - y);
  }

  function changed() {
    inputChanged = true;
    if (waker) waker();
  }

  function press(source, slot) {
    var hold = holds[source];
    // A second tap that comes while the first is still held for the program
    // is a press of its own: it begins as soon as the first has been seen.
    if (hold && hold.releasing && source.indexOf('key:') !== 0) {
      hold.again = {up: false};
      return;
    }
    if (hold) {
      if (hold.timer) { clearTimeout(hold.timer); hold.timer = null; }
      hold.at = performance.now();
      hold.releasing = false;
      return;
    }
    holds[source] = {slot: slot, at: performance.now(), timer: null, pumps: 0, releasing: false};
    counts[slot]++;
    if (slot < 256) {
      if (presses.length >= KeptPresses) presses.shift();
      presses.push(slot);
    }
    changed();
  }

  function finish(source, hold) {
    if (holds[source] !== hold) return;
    delete holds[source];
    counts[hold.slot]--;
    changed();
    if (hold.again) {
      press(source, hold.slot);
      if (hold.again.up) release(source, false);
    }
  }

  function releasable(hold) {
    return hold.pumps >= SeenByPumps && performance.now() - hold.at >= MinHoldMs;
  }

  // A release that comes too soon is kept, and done by the timer or the pump
  // that makes the hold long enough.
  function release(source, force) {
    var hold = holds[source];
    if (!hold) return;
    if (hold.again && !force) {
      hold.again.up = true;
      return;
    }
    if (force) hold.again = null;
    if (force || releasable(hold)) {
      if (hold.timer) clearTimeout(hold.timer);
      finish(source, hold);
      return;
    }
    hold.releasing = true;
    var left = MinHoldMs - (performance.now() - hold.at);
    if (left > 0 && !hold.timer) {
      hold.timer = setTimeout(function () {
        hold.timer = null;
        if (releasable(hold)) finish(source, hold);
      }, left);
    }
  }

  function releaseAll() {
    for (var source in holds) {
      var hold = holds[source];
      if (hold.timer) clearTimeout(hold.timer);
      hold.again = null;
      finish(source, hold);
    }
  }

  function wakeAudio() {
    if (!audio) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (Context) audio = new Context();
    }
    if (audio && audio.state === 'suspended') audio.resume();
  }

  // Keys are the game's while it plays; once it has ended (the closed hall,
  // a refusal) and while a control of the page has the focus, they are the
  // page's own: Tab, Space and Enter move between and press its buttons.
  var inPlay = true;
  function forPage(target) {
    // The touch keys are the game's own, focused or not.
    return !!target && target !== document.body && target !== canvas && !!target.closest &&
           !!target.closest('button, input, a, select, textarea') && !target.closest('#pad');
  }

  function onKey(event) {
    if (!inPlay || forPage(event.target)) return;
    var code = KeyCodes[event.code];
    if (!code || event.ctrlKey || event.metaKey || (event.altKey && code !== 56 && code !== 184)) return;
    event.preventDefault();
    if (event.type === 'keydown') {
      wakeAudio();
      if (!event.repeat) press('key:' + event.code, code);
    } else {
      release('key:' + event.code, false);
    }
  }

  function mountFiles() {
    FS.mkdirTree(Home);
    FS.mount(IDBFS, {}, Home);
    // The program finds its images and sound from its own path, as an installed copy does.
    FS.mkdirTree(Program.replace(/\/[^\/]*$/, ''));
    FS.symlink(Program, '/proc/self/exe');
    // Every change under the home folder marks the files to be written to storage.
    var watch = function (path) { if (path && String(path).indexOf(Home + '/') === 0) filesChanged = true; };
    var watched = function (name, pathOf) {
      var original = FS[name];
      FS[name] = function () {
        watch(pathOf.apply(null, arguments));
        return original.apply(FS, arguments);
      };
    };
    watched('write', function (stream) { return stream && stream.path; });
    watched('rename', function (from, to) { watch(to); return from; });
    watched('unlink', function (path) { return path; });
    watched('rmdir', function (path) { return path; });
    watched('mkdir', function (path) { return path; });
    watched('truncate', function (path) { return typeof path === 'string' ? path : ''; });
    watched('ftruncate', function (fd) { var stream = FS.getStream(fd); return stream && stream.path; });
    // A rename over a file leaves the file it replaced in the file system's
    // table of names: once the new one is removed, a lookup by name would
    // find the old one again (a settled machine's kept file offered anew).
    // The replaced file leaves that table with the rename.
    var rename = FS.rename;
    FS.rename = function (from, to) {
      var moved = null, replaced = null;
      try {
        moved = FS.lookupPath(from).node;
        replaced = FS.lookupPath(to).node;
      } catch (e) {}
      var result = rename.apply(FS, arguments);
      if (replaced && replaced !== moved) FS.hashRemoveNode(replaced);
      return result;
    };
    addRunDependency('zelvane-files');
    FS.syncfs(true, function (error) {
      if (error) console.warn('zelvane: the saved files could not be read: ' + error);
      removeRunDependency('zelvane-files');
    });
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
  }

  function syncFiles() {
    return new Promise(function (resolve) {
      if (!holding) { resolve(); return; }
      filesChanged = false;
      FS.syncfs(false, function (error) {
        if (error) console.warn('zelvane: the files could not be kept: ' + error);
        resolve();
      });
    });
  }

  var kit = {
    // Called by the page once the canvas is there.
    attach: function (element) {
      canvas = element;
      view = canvas.getContext('2d', {alpha: false});
      picture = document.createElement('canvas');
      picture.width = Width;
      picture.height = Height;
      context = picture.getContext('2d', {alpha: false});
      image = context.createImageData(Width, Height);
      kit.picture = picture;
      window.addEventListener('keydown', onKey);
      window.addEventListener('keyup', onKey);
      window.addEventListener('blur', releaseAll);
      document.addEventListener('visibilitychange', function () { if (document.hidden) { releaseAll(); hide(); } });
      window.addEventListener('pagehide', hide);
      canvas.addEventListener('pointerdown', function (event) {
        event.preventDefault();
        wakeAudio();
        if (canvas.setPointerCapture) try { canvas.setPointerCapture(event.pointerId); } catch (e) {}
        // Where on the picture: the canvas is the picture scaled to the page.
        var box = canvas.getBoundingClientRect();
        if (box.width > 0 && box.height > 0) {
          var x = Math.floor((event.clientX - box.left) * Width / box.width);
          var y = Math.floor((event.clientY - box.top) * Height / box.height);
          pressedAt = Math.min(Math.max(x, 0), Width - 1) * 65536 + Math.min(Math.max(y, 0), Height - 1);
        }
        press('pointer:' + event.pointerId, MouseSlot);
      });
      var up = function (event) { release('pointer:' + event.pointerId, false); };
      canvas.addEventListener('pointerup', up);
      canvas.addEventListener('pointercancel', up);
      canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    },
    // The page has given the canvas a new size (in the screen's pixels): the
    // picture is drawn again at it.
    redraw: function () {
      sharp = null;
      if (picture) redraw(0, Height);
    },
    // A touch key of the page: `source` names the key, `code` is the kit code.
    press: function (source, code) { wakeAudio(); press(source, code); },
    release: function (source) { release(source, false); },
    codeOf: function (name) { return KeyCodes[name] || 0; },

    show: function (rows, top, bottom) {
      if (!context) return;
      image.data.set(HEAPU8.subarray(rows, rows + (bottom - top) * Width * 4), top * Width * 4);
      context.putImageData(image, 0, 0, 0, top, Width, bottom - top);
      redraw(top, bottom);
      if (!started) {
        started = true;
        if (Module.onFirstFrame) Module.onFirstFrame();
      }
    },
    nextPress: function () { return presses.length ? presses.shift() : 0; },
    pump: function (held) {
      HEAPU8.set(counts, held);
      var result = (inputChanged ? 1 : 0) | (filesChanged ? 2 : 0) | (pageHidden ? 4 : 0);
      pageHidden = false;
      inputChanged = false;
      // The program has these keys down now; a release kept for this ends
      // here, and the program sees it at its next pump.
      for (var source in holds) {
        var hold = holds[source];
        hold.pumps++;
        if (hold.releasing && !hold.timer && releasable(hold)) finish(source, hold);
      }
      return result;
    },
    wait: function (ms, untilInput) {
      return new Promise(function (resolve) {
        if (untilInput && inputChanged) { resolve(); return; }
        var done = function () {
          clearTimeout(timer);
          if (waker === done) waker = null;
          resolve();
        };
        var timer = setTimeout(done, Math.max(0, ms));
        if (untilInput) waker = done;
      });
    },
    frame: function () {
      return new Promise(function (resolve) {
        // A hidden tab draws no frames: the game waits there, as a minimised
        // window does, once the frame that hiding it ends has kept the machine.
        var done = function () {
          if (frameWaker === done) frameWaker = null;
          resolve();
        };
        frameWaker = done;
        requestAnimationFrame(done);
      });
    },
    flush: syncFiles,
    takeLock: function (name) {
      lockName = name;
      if (!navigator.locks) { holding = true; return Promise.resolve(1); }
      return new Promise(function (resolve) {
        navigator.locks.request('zelvane:' + name, {ifAvailable: true}, function (lock) {
          if (!lock) { resolve(0); return undefined; }
          holding = true;
          resolve(1);
          return new Promise(function (done) { releaseLock = done; });
        }).catch(function () { holding = true; resolve(1); });
      });
    },
    // Runs `work` on the files (the page's export and import, in the closed
    // hall) under the game's Web Lock, with the files first read again from
    // storage, so that it sees what another tab saved meanwhile; what `work`
    // changes is then written. Rejects with 'held' while another tab plays.
    withFiles: function (work) {
      var run = function () {
        holding = true;
        return new Promise(function (resolve) {
          FS.syncfs(true, function (error) {
            if (error) console.warn('zelvane: the saved files could not be read: ' + error);
            resolve();
          });
        }).then(work).then(function (result) {
          return syncFiles().then(function () { return result; });
        }).finally(function () { holding = false; });
      };
      if (!navigator.locks) return run();
      return navigator.locks.request('zelvane:' + lockName, {ifAvailable: true}, function (lock) {
        if (!lock) return Promise.reject('held');
        return run();
      });
    },
    keysRead: function (codes, count, wait) {
      var keys = Array.prototype.slice.call(HEAP32.subarray(codes >> 2, (codes >> 2) + count));
      document.documentElement.dataset.keys = keys.join(' ');
      document.documentElement.dataset.keyWait = String(wait);
      if (Module.onKeysRead) Module.onKeysRead(keys);
    },
    refused: function (why) {
      inPlay = false;
      releaseAll();
      if (Module.onRefused) Module.onRefused(why);
    },
    // Calls `free` once no tab holds the game's Web Lock (the one that plays
    // has closed), letting it go at once for the tab that wants it.
    whenFree: function (free) {
      if (!navigator.locks) return;
      navigator.locks.request('zelvane:' + lockName, function () { free(); }).catch(function () {});
    },
    // The page's text alternative, told by the program: what each key does
    // (kit code -> name), a line to say, the figures of the screen on show.
    keyNames: function (lines) {
      var names = {};
      lines.split('\n').forEach(function (line) {
        var tab = line.indexOf('\t');
        if (tab > 0) names[Number(line.slice(0, tab))] = line.slice(tab + 1);
      });
      kit.names = names;
      if (Module.onKeyNames) Module.onKeyNames(names);
    },
    say: function (line) { if (Module.onSay) Module.onSay(line); },
    figures: function (line) { kit.figuresLine = line; },
    names: {},
    figuresLine: '',
    // The page has put its own lines in place of the game: keys are the page's.
    stop: function () { inPlay = false; releaseAll(); },
    // Whether the page plays by its touch keys (the screens then say "tap").
    touch: function () { return !!Module.touch; },
    // The picture's point of the last press on the canvas (x * 65536 + y), or -1.
    pressPoint: function () { return pressedAt; },
    close: function () {
      inPlay = false;
      return syncFiles().then(function () {
        holding = false;
        if (releaseLock) releaseLock();
        releaseLock = null;
        releaseAll();
        if (Module.onClosed) Module.onClosed();
      });
    },
    seed: function () {
      var value = new Uint32Array(1);
      crypto.getRandomValues(value);
      return value[0];
    },
    setCursor: function (visible) { if (canvas) canvas.style.cursor = visible ? '' : 'none'; },
    play: function (samples, frames, rate) {
      wakeAudio();
      if (!audio) return;
      var buffer = audio.createBuffer(2, frames, rate);
      var left = buffer.getChannelData(0), right = buffer.getChannelData(1), from = HEAP16, at = samples >> 1;
      for (var i = 0; i < frames; ++i) {
        left[i] = from[at + 2 * i] / 32768;
        right[i] = from[at + 2 * i + 1] / 32768;
      }
      if (kit.playing) try { kit.playing.stop(); } catch (e) {}
      var source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start();
      kit.playing = source;
    },
    playing: null,
    picture: null,  // the frame as the program drew it, 640 x 480
    home: Home
  };

  Module.preRun = [].concat(Module.preRun || [], [mountFiles]);
  return kit;
})();
