// The page around the game: the picture as large as the screen allows, the
// touch keys, and the lines shown when the game cannot start here or the
// player has left the hall, in the game's language. The program itself is
// zelvane.js; its side of the page is ZelvaneKit (kit.js inside it).
(function () {
  'use strict';
  var Width = 640, Height = 480;

  // [SECTION] texts: Japanese, the game's own, translated by the game's
  // catalogs in the context "page" (page-texts.js holds what the page needs
  // of each, made from them when the page is built); the language is the game's.
  function TrLaterIn(context, japanese) { return japanese; }
  var Texts = {
    anotherTab: TrLaterIn('page', 'Zelvane は別のタブで開いています。このタブでは遊べません。'),
    noFont: TrLaterIn('page', '文字を表示するフォントがありません。'),
    failed: TrLaterIn('page', 'Zelvane を始められませんでした。'),
    closed: TrLaterIn('page', 'ホールを出ました。'),
    enter: TrLaterIn('page', 'もう一度入店する'),
    tapPicture: TrLaterIn('page', '画面をタップで次へ'),
    turnSideways: TrLaterIn('page', '横向きにすると画面が大きくなります'),
    exportFiles: TrLaterIn('page', '財布・収支表・台のファイルを書き出す'),
    importFiles: TrLaterIn('page', 'ファイルを読み込む'),
    exported: TrLaterIn('page', '%s に書き出しました。'),
    imported: TrLaterIn('page', '読み込みました。もう一度入店すると使われます。'),
    badFile: TrLaterIn('page', '%s は正しいファイルではありません。何も変更していません。'),
    unknownFile: TrLaterIn('page', '%s は Zelvane のファイルではありません。何も変更していません。'),
    nothingToImport: TrLaterIn('page', '読み込むファイルがありません。'),
    tooLarge: TrLaterIn('page', '%s は大きすぎます。何も変更していません。'),
    twice: TrLaterIn('page', '%s が二つあります。何も変更していません。'),
    replaces: TrLaterIn('page', '次のファイルを置き換えます：%s'),
    notImported: TrLaterIn('page', '読み込みをやめました。何も変更していません。'),
    otherTabClosed: TrLaterIn('page', '別のタブが閉じました。このタブで遊べます。'),
    playHere: TrLaterIn('page', 'このタブで遊ぶ'),
    retry: TrLaterIn('page', 'もう一度試す'),
    loading: TrLaterIn('page', '読み込み中'),
    screenName: TrLaterIn('page', 'Zelvane のゲーム画面'),
    readFigures: TrLaterIn('page', '画面の数字を読み上げる'),
    noFigures: TrLaterIn('page', 'いまの画面に数字はありません。'),
    escapeAgain: TrLaterIn('page', 'もう一度 ESC で実行'),
    deleteBack: TrLaterIn('page', 'カーソルの左の字を消す'),
    deleteForward: TrLaterIn('page', 'カーソルの右の字を消す'),
    caretLeft: TrLaterIn('page', 'カーソルを左へ'),
    caretRight: TrLaterIn('page', 'カーソルを右へ'),
    enterNumber: TrLaterIn('page', '数を決める'),
    keysHelp: TrLaterIn('page', 'この画面のキーの説明'),

    keptBooked: TrLaterIn('page', '%s の台は収支表で精算済みです。何も変更していません。'),
    unreadable: TrLaterIn('page', '選んだファイルを読めません。何も変更していません。')
  };
  var catalogs = window.ZelvanePageTexts || {};
  var languageListeners = [];
  // The texts in the language on show, by name (files.js takes its own from here).
  var text = {};

  // Until the game says, the language it will choose from the browser's: as
  // it does from a locale, Japanese for Japanese, a language with a catalog
  // for itself, English for any other.
  function browserLanguage() {
    var name = (navigator.language || 'ja').replace('-', '_');
    var tried = [name, name.split('_')[0]];
    for (var i = 0; i < tried.length; ++i) {
      if (tried[i] === 'ja' || catalogs[tried[i]]) return tried[i];
    }
    return catalogs.en ? 'en' : 'ja';
  }

  function setLanguage(code) {
    var language = code === 'ja' || catalogs[code] ? code : 'ja';
    var catalog = catalogs[language] || {};
    for (var name in Texts) text[name] = catalog[Texts[name]] || Texts[name];
    document.documentElement.lang = language.replace('_', '-').replace(/@.*$/, '');
    document.documentElement.dataset.language = language;
    languageListeners.forEach(function (listener) { listener(); });
  }

  var stage = document.getElementById('stage');
  var canvas = document.getElementById('screen');
  var pad = document.getElementById('pad');
  var turn = document.getElementById('turn');
  var notice = document.getElementById('notice');
  var noticeLine = document.getElementById('notice-line');
  var noticeButton = document.getElementById('notice-button');
  var ended = false;
  var noticeShown = null;  // the names of the notice's line and button texts
  var speech = document.getElementById('speech');
  var loading = document.getElementById('loading');
  var figuresButton = document.getElementById('figures');

  // A line for a screen reader, said politely (the live region); the same
  // line twice is said twice.
  function say(line) {
    var said = document.createElement('span');
    said.textContent = line;
    speech.textContent = '';
    speech.appendChild(said);
  }
  figuresButton.onclick = function () {
    say(window.ZelvaneKit && ZelvaneKit.figuresLine || text.noFigures);
  };

  // The notice in place of the game, with a button that loads the page
  // again; the files' buttons only in the closed hall.
  function showNotice(line, button, withFiles) {
    ended = true;
    if (window.ZelvaneKit) ZelvaneKit.stop();
    noticeShown = [line, button];
    noticeLine.textContent = text[line];
    noticeButton.hidden = !button;
    if (button) {
      noticeButton.textContent = text[button];
      noticeButton.onclick = function () { location.reload(); };
    }
    notice.hidden = false;
    stage.hidden = true;
    files.hidden = !withFiles;
    if (button) noticeButton.focus();
  }

  // In the closed hall the files are at rest: they can be carried out and in.
  var files = document.getElementById('files');
  var filesLine = document.getElementById('files-line');
  var importInput = document.getElementById('import-input');
  var exportButton = document.getElementById('export');
  var importButton = document.getElementById('import');
  exportButton.onclick = function () {
    ZelvaneFiles.exportFiles().then(function (name) { filesLine.textContent = text.exported.replace('%s', name); },
                                    function () { filesLine.textContent = text.anotherTab; });
  };
  importButton.onclick = function () { importInput.click(); };
  importInput.onchange = function () {
    var confirmReplace = function (names) { return window.confirm(text.replaces.replace('%s', names.join(', '))); };
    ZelvaneFiles.importFiles(importInput.files, text, confirmReplace).then(function (problem) {
      filesLine.textContent = problem || text.imported;
      importInput.value = '';
    });
  };
  languageListeners.push(function () {
    canvas.setAttribute('aria-label', text.screenName);
    figuresButton.textContent = text.readFigures;
    exportButton.textContent = text.exportFiles;
    importButton.textContent = text.importFiles;
    turn.textContent = text.turnSideways;
    if (noticeShown) {
      noticeLine.textContent = text[noticeShown[0]];
      if (noticeShown[1]) noticeButton.textContent = text[noticeShown[1]];
    }
  });

  // [SECTION] layout: the picture as large as the room beside or below the
  // touch keys allows, in the screen's own pixels. A whole multiple of the
  // picture (every pixel then drawn alike) where the largest one that fits
  // covers at least four fifths of the largest picture that fits; else
  // exactly the size that fills the room. The keys grow with the screen, and keep room for the most
  // keys a screen shows, so the picture stays put as they change.
  var Gap = 8;           // between the picture, the keys and the screen's edges
  var MostKeys = 16;
  var KeyGap = 6;
  var SmallestKey = 44;  // the least a finger hits surely
  var LargestKey = 76;   // comfortable on a tablet
  var WholeShare = 0.8;
  var SidewaysGain = 1.25;  // how much larger a picture held sideways makes the hint worth showing

  function keySize(width, height) {
    return Math.max(SmallestKey, Math.min(LargestKey, Math.round(Math.min(width, height) * 0.15)));
  }

  // The room of a line of text in the pad or under it.
  function lineRoom(key) { return Math.round(key * 0.7); }

  // The layout of a screen width x height (CSS pixels) at `ratio` screen
  // pixels to one: the picture's size in screen pixels, its place, the pad's.
  function arrange(width, height, ratio, keys, turnLine) {
    var best = null;
    var placements = keys ? ['beside', 'below'] : ['alone'];
    placements.forEach(function (placement) {
      var key = keySize(width, height), padWidth = 0, padHeight = 0, margin = keys ? Gap : 0;
      var roomWidth = width - 2 * margin, roomHeight = height - 2 * margin;
      if (turnLine) roomHeight -= lineRoom(key) + Gap;
      if (placement === 'beside') {
        var perColumn = Math.floor((roomHeight - lineRoom(key) + KeyGap) / (key + KeyGap));
        if (perColumn < 1) return;
        var columns = Math.ceil(MostKeys / perColumn);
        padWidth = columns * (key + KeyGap) - KeyGap;
        padHeight = roomHeight;
        roomWidth -= padWidth + Gap;
      } else if (placement === 'below') {
        var perRow = Math.floor((roomWidth + KeyGap) / (key + KeyGap));
        var rows = Math.ceil(MostKeys / perRow);
        padWidth = perRow * (key + KeyGap) - KeyGap;
        padHeight = rows * (key + KeyGap) - KeyGap + lineRoom(key);
        roomHeight -= padHeight + Gap;
      }
      if (roomWidth <= 0 || roomHeight <= 0) return;
      var fits = Math.min(roomWidth / Width, roomHeight / Height) * ratio;
      var whole = Math.floor(fits);
      var scale = whole >= 1 && whole * whole >= WholeShare * fits * fits ? whole : fits;
      var layout = {placement: placement, key: key, scale: scale, ratio: ratio,
                    pictureWidth: Math.floor(Width * scale + 1e-6), pictureHeight: Math.floor(Height * scale + 1e-6),
                    padWidth: padWidth, padHeight: padHeight};
      if (!best || layout.scale > best.scale) best = layout;
    });
    return best;
  }

  // Lengths in screen pixels put on them, as CSS pixels.
  function onPixels(length, ratio) { return Math.round(length) / ratio + 'px'; }

  var layoutListeners = [];
  // The layout viewport's size: a pinch zoom enlarges the page without changing it.
  function layout() {
    var width = document.documentElement.clientWidth || window.innerWidth;
    var height = document.documentElement.clientHeight || window.innerHeight;
    var ratio = window.devicePixelRatio || 1;
    var keys = !pad.hidden;
    var upright = height > width;
    // Held upright, a phone gets a larger picture held sideways: the page says so.
    var sideways = keys && upright && arrange(height, width, ratio, true, false);
    var turnShown = !!sideways && sideways.scale >= SidewaysGain * arrange(width, height, ratio, true, false).scale;
    var at = arrange(width, height, ratio, keys, turnShown);
    if (!at) return;
    stage.dataset.placement = at.placement;
    stage.dataset.scale = String(at.scale);
    if (canvas.width !== at.pictureWidth || canvas.height !== at.pictureHeight) {
      canvas.width = at.pictureWidth;
      canvas.height = at.pictureHeight;
      if (window.ZelvaneKit) ZelvaneKit.redraw();
    }
    var pictureWidth = at.pictureWidth / ratio, pictureHeight = at.pictureHeight / ratio;
    // The picture and the keys side by side or one above the other, in the
    // middle of the screen; the picture's corner on a screen pixel, so that
    // nothing stretches it again.
    var turnHeight = turnShown ? lineRoom(at.key) : 0;
    var left, top, padLeft, padTop;
    if (at.placement === 'below') {
      var usedHeight = pictureHeight + Gap + at.padHeight + (turnShown ? Gap + turnHeight : 0);
      left = (width - pictureWidth) / 2;
      top = (height - usedHeight) / 2;
      padLeft = (width - at.padWidth) / 2;
      padTop = top + pictureHeight + Gap;
    } else {
      left = (width - pictureWidth - (keys ? Gap + at.padWidth : 0)) / 2;
      top = (height - pictureHeight) / 2;
      padLeft = left + pictureWidth + Gap;
      padTop = (height - at.padHeight) / 2;
    }
    canvas.style.left = onPixels(left * ratio, ratio);
    canvas.style.top = onPixels(top * ratio, ratio);
    canvas.style.width = pictureWidth + 'px';
    canvas.style.height = pictureHeight + 'px';
    if (keys) {
      pad.style.left = padLeft + 'px';
      pad.style.top = padTop + 'px';
      pad.style.width = at.padWidth + 'px';
      pad.style.height = at.padHeight + 'px';
      pad.style.setProperty('--key', at.key + 'px');
      pad.style.setProperty('--key-gap', KeyGap + 'px');
      pad.style.setProperty('--key-font', Math.max(13, Math.round(at.key * 0.3)) + 'px');
      var columns = String(Math.max(1, Math.floor((at.padWidth + KeyGap) / (at.key + KeyGap))));
      if (pad.dataset.columns !== columns) {
        pad.dataset.columns = columns;
        pad.style.setProperty('--columns', columns);
        layoutListeners.forEach(function (listener) { listener(); });
      }
    }
    loading.style.top = top + pictureHeight / 2 + 'px';
    turn.hidden = !turnShown;
    if (turnShown) {
      turn.style.top = padTop + at.padHeight + Gap + 'px';
      turn.style.height = turnHeight + 'px';
      turn.style.fontSize = Math.max(14, Math.round(at.key * 0.3)) + 'px';
    }
  }
  window.addEventListener('resize', layout);
  if (window.matchMedia) {
    // A page zoomed in or out, or moved to a screen of other pixels.
    var watchRatio = function () {
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      var again = function () { query.removeEventListener('change', again); layout(); watchRatio(); };
      if (query.addEventListener) query.addEventListener('change', again);
    };
    watchRatio();
  }

  window.Module = {
    canvas: canvas,
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
    onRefused: function (why) {
      if (why === 'another copy') {
        // Once the other tab has closed, this one may play.
        showNotice('anotherTab', null, false);
        ZelvaneKit.whenFree(function () { showNotice('otherTabClosed', 'playHere', false); });
        return;
      }
      showNotice(why === 'no font' ? 'noFont' : 'failed', 'retry', false);
    },
    onClosed: function () { showNotice('closed', 'enter', true); },
    onExit: function (status) { if (!ended) showNotice(status === 0 ? 'closed' : 'failed', status === 0 ? 'enter' : 'retry', status === 0); },
    onAbort: function () { if (!ended) showNotice('failed', 'retry', false); },
    onFirstFrame: function () {
      document.documentElement.dataset.firstFrame = String(performance.now());
      loading.hidden = true;
    },
    onSay: say,
    // The data file's progress, as the program's loader tells it.
    setStatus: function (line) {
      var got = /\((\d+)\/(\d+)\)/.exec(line || '');
      if (got) progress('data', Number(got[1]), Number(got[2]));
    },
    // The code fetched here rather than by the loader, to tell its progress.
    instantiateWasm: function (imports, receive) {
      fetchCounted('zelvane.wasm', 'wasm').then(function (bytes) {
        return WebAssembly.instantiate(bytes, imports);
      }).then(function (result) { receive(result.instance, result.module); }, function (error) {
        console.warn('zelvane: the code could not be loaded: ' + error);
        showNotice('failed', 'retry', false);
      });
      return {};
    },
    // The game's language, told at the start and each time it changes.
    onLanguage: setLanguage,
    preRun: [function () { ZelvaneKit.attach(canvas); layout(); }]
  };
  // [SECTION] loading: one line with the share of the code and files come so far.
  var sizes = window.ZelvanePageSizes || {};
  var got = {wasm: [0, sizes.wasm || 0], data: [0, sizes.data || 0]};
  function progress(part, loaded, total) {
    got[part] = [loaded, total || got[part][1]];
    var all = got.wasm[1] + got.data[1];
    var share = all > 0 ? Math.min(100, Math.floor(100 * (got.wasm[0] + got.data[0]) / all)) : 0;
    loading.dataset.share = String(share);
    loading.textContent = text.loading + ' ' + share + '%';
  }
  function fetchCounted(url, part) {
    return fetch(url, {credentials: 'same-origin'}).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status);
      var total = Number(response.headers.get('Content-Length')) || 0;
      if (response.headers.get('Content-Encoding') || !total) total = got[part][1];
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader(), chunks = [], loaded = 0;
      var next = function () {
        return reader.read().then(function (step) {
          if (step.done) return;
          chunks.push(step.value);
          loaded += step.value.length;
          progress(part, loaded, total);
          return next();
        });
      };
      return next().then(function () {
        var bytes = new Uint8Array(loaded), at = 0;
        chunks.forEach(function (chunk) { bytes.set(chunk, at); at += chunk.length; });
        return bytes;
      });
    });
  }
  languageListeners.push(function () { progress('wasm', got.wasm[0], got.wasm[1]); });

  window.ZelvanePage = {layout: layout, pad: pad, text: text, onLanguage: languageListeners,
                        onLayout: layoutListeners, say: say};
  setLanguage(browserLanguage());
  layout();
  // The page's files are kept for play with no network (sw.js).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('zelvane: no offline copy: ' + error);
    });
  }
})();

// The touch keys: the keys the screen on show reads, labelled as the screens
// name them and named for a screen reader by what they do, and ? for the
// keys' help, beside the picture or below it. A tap on the picture is any key
// where the screen waits for one. ESC asks once more: a second tap within two
// seconds, or a long press. The number entry's keys stand as a keypad.
(function () {
  'use strict';
  var page = window.ZelvanePage, pad = page.pad;
  var touch = (navigator.maxTouchPoints || 0) > 0 || 'ontouchstart' in window ||
              /[?&]touch(=1)?(&|$)/.test(location.search);
  if (!touch) return;
  Module.touch = true;
  pad.hidden = false;
  page.layout();
  var Escape = 1, Help = 59, EscapeAgainMs = 2000, LongPressMs = 600;
  // Kit code -> the key's name on the keyboard (KeyboardEvent.code) and its label.
  var Keys = [
    [2, 'Digit1', '1'], [3, 'Digit2', '2'], [4, 'Digit3', '3'], [5, 'Digit4', '4'], [6, 'Digit5', '5'],
    [7, 'Digit6', '6'], [8, 'Digit7', '7'], [9, 'Digit8', '8'], [10, 'Digit9', '9'], [11, 'Digit0', '0'],
    [37, 'KeyK', 'K'], [50, 'KeyM', 'M'], [16, 'KeyQ', 'Q'], [31, 'KeyS', 'S'], [18, 'KeyE', 'E'],
    [47, 'KeyV', 'V'], [38, 'KeyL', 'L'], [35, 'KeyH', 'H'], [30, 'KeyA', 'A'], [32, 'KeyD', 'D'],
    [200, 'ArrowUp', '\u2191'], [208, 'ArrowDown', '\u2193'], [201, 'PageUp', 'PGUP'], [209, 'PageDown', 'PGDN'],
    [19, 'KeyR', 'R'], [46, 'KeyC', 'C'], [48, 'KeyB', 'B'], [15, 'Tab', 'TAB'], [57, 'Space', 'SPACE'], [28, 'Enter', 'ENTER'],
    [14, 'Backspace', 'BS'], [211, 'Delete', 'DEL'], [203, 'ArrowLeft', '←'], [205, 'ArrowRight', '→'],
    [1, 'Escape', 'ESC']
  ];
  var HelpKey = [Help, 'F1', '?'];
  // The number entry's keypad: [kit code, row, column], for six columns
  // (three rows), five (four rows), four (five rows) and three (six rows): as
  // many rows as the pad keeps for its most keys.
  var WideKeypad = [[Help, 1, 1], [8, 1, 2], [9, 1, 3], [10, 1, 4], [14, 1, 5], [Escape, 1, 6],
                    [203, 2, 1], [5, 2, 2], [6, 2, 3], [7, 2, 4], [211, 2, 5],
                    [205, 3, 1], [2, 3, 2], [3, 3, 3], [4, 3, 4], [11, 3, 5], [28, 3, 6]];
  var FourKeypad = [[8, 1, 1], [9, 1, 2], [10, 1, 3], [14, 1, 4], [5, 2, 1], [6, 2, 2], [7, 2, 3], [211, 2, 4],
                    [2, 3, 1], [3, 3, 2], [4, 3, 3], [28, 3, 4], [203, 4, 1], [11, 4, 2], [205, 4, 3], [Escape, 4, 4],
                    [Help, 5, 1]];
  var FiveKeypad = FourKeypad.slice(0, -1).concat([[Help, 1, 5]]);
  var NarrowKeypad = [[8, 1, 1], [9, 1, 2], [10, 1, 3], [5, 2, 1], [6, 2, 2], [7, 2, 3],
                      [2, 3, 1], [3, 3, 2], [4, 3, 3], [203, 4, 1], [11, 4, 2], [205, 4, 3],
                      [14, 5, 1], [211, 5, 2], [28, 5, 3], [Help, 6, 1], [Escape, 6, 3]];
  // Names of keys whose deed is the same wherever they are read, where the
  // program names none.
  var PlainNames = {14: 'deleteBack', 211: 'deleteForward', 203: 'caretLeft', 205: 'caretRight', 28: 'enterNumber',
                    59: 'keysHelp'};
  var shown = '', codesShown = [];
  var escapeArmed = null;  // {until, timer} while ESC waits for its second tap
  var longPress = {};      // by pointer: the timer of an ESC held down

  function up(event) {
    var id = event.pointerId;
    if (longPress[id]) { clearTimeout(longPress[id]); delete longPress[id]; }
    ZelvaneKit.release('pad:' + id);
  }
  window.addEventListener('pointerup', up);
  window.addEventListener('pointercancel', up);

  function keyName(entry) {
    var name = (window.ZelvaneKit && ZelvaneKit.names || {})[entry[0]];
    if (!name && PlainNames[entry[0]]) name = page.text[PlainNames[entry[0]]];
    var label = entry[1] === 'Backspace' ? 'BACKSPACE' : entry[1] === 'Delete' ? 'DELETE' : entry[2];
    if (escapeArmed && entry[0] === Escape) return label + ': ' + page.text.escapeAgain;
    return name ? label + ': ' + name : label;
  }

  function disarm() {
    if (!escapeArmed) return;
    clearTimeout(escapeArmed.timer);
    escapeArmed = null;
    var key = pad.querySelector('button[data-code="1"]');
    if (key) {
      key.classList.remove('armed');
      key.textContent = 'ESC';
      key.setAttribute('aria-label', keyName(Keys[Keys.length - 1]));
    }
  }

  function pressEscape(id) {
    disarm();
    ZelvaneKit.press('pad:' + id, Escape);
  }

  function button(entry) {
    var element = document.createElement('button');
    element.type = 'button';
    element.textContent = entry[2];
    element.dataset.key = entry[2];
    element.dataset.code = String(entry[0]);
    element.setAttribute('aria-label', keyName(entry));
    element.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      var id = event.pointerId;
      if (entry[0] !== Escape) {
        ZelvaneKit.press('pad:' + id, entry[0]);
        return;
      }
      if (escapeArmed && performance.now() <= escapeArmed.until) {
        pressEscape(id);
        return;
      }
      // The first tap only asks; held on, it is ESC after all.
      disarm();
      escapeArmed = {until: performance.now() + EscapeAgainMs,
                     timer: setTimeout(disarm, EscapeAgainMs)};
      element.classList.add('armed');
      element.textContent = 'ESC?';
      element.setAttribute('aria-label', keyName(entry));
      page.say(page.text.escapeAgain);
      longPress[id] = setTimeout(function () { delete longPress[id]; pressEscape(id); }, LongPressMs);
    });
    return element;
  }

  function entryOf(code) {
    if (code === Help) return HelpKey;
    for (var i = 0; i < Keys.length; ++i) if (Keys[i][0] === code) return Keys[i];
    return null;
  }

  function render(codes) {
    var key = codes.join(' ') + '|' + page.text.tapPicture + '|' + pad.dataset.columns + '|' +
              JSON.stringify(window.ZelvaneKit && ZelvaneKit.names || {});
    if (key === shown) return;
    shown = key;
    codesShown = codes;
    disarm();
    pad.textContent = '';
    // The number entry: its keys as a keypad.
    var columns = Number(pad.dataset.columns);
    var keypad = codes.indexOf(2) >= 0 && codes.indexOf(14) >= 0 && codes.indexOf(211) >= 0 && columns >= 3;
    pad.classList.toggle('keypad', keypad);
    if (keypad) {
      (columns >= 6 ? WideKeypad : columns === 5 ? FiveKeypad : columns === 4 ? FourKeypad : NarrowKeypad).forEach(function (place) {
        if (place[0] !== Help && codes.indexOf(place[0]) < 0) return;
        var element = button(entryOf(place[0]));
        element.style.gridRow = String(place[1]);
        element.style.gridColumn = String(place[2]);
        pad.appendChild(element);
      });
      return;
    }
    // ? first, so that it stays in its place whatever keys follow it; ESC
    // in the pad's far corner, away from the others.
    pad.appendChild(button(HelpKey));
    Keys.forEach(function (entry) {
      if (codes.indexOf(entry[0]) < 0) return;
      var element = button(entry);
      if (entry[0] === Escape) element.classList.add('far');
      pad.appendChild(element);
    });
    if (codes.indexOf(0) >= 0) {
      var hint = document.createElement('span');
      hint.className = 'hint';
      hint.textContent = page.text.tapPicture;
      pad.appendChild(hint);
    }
  }
  Module.onKeysRead = render;
  Module.onKeyNames = function () { render(codesShown); };
  page.onLanguage.push(function () { render(codesShown); });
  page.onLayout.push(function () { render(codesShown); });
  render([]);
})();
