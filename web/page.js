// The page around the game: the picture scaled to fit (whole multiples while
// they fit, sharp pixels), the touch keys, and the lines shown when the game
// cannot start here or the player has left the hall. The program itself is
// zelvane.js; its side of the page is ZelvaneKit (kit.js inside it).
(function () {
  'use strict';
  var Width = 640, Height = 480;
  var texts = {
    ja: {
      anotherTab: 'Zelvane は別のタブで開いています。このタブでは遊べません。',
      noFont: '文字を表示するフォントがありません。',
      failed: 'Zelvane を始められませんでした。',
      closed: 'ホールを出ました。',
      enter: 'もう一度入店する',
      tapPicture: '画面をタップで次へ',
      exportFiles: '財布・収支表・台のファイルを書き出す',
      importFiles: 'ファイルを読み込む',
      exported: '%s に書き出しました。',
      imported: '読み込みました。もう一度入店すると使われます。',
      badFile: '%s は正しいファイルではありません。何も変更していません。',
      unknownFile: '%s は Zelvane のファイルではありません。何も変更していません。',
      nothingToImport: '読み込むファイルがありません。',
      tooLarge: '%s は大きすぎます。何も変更していません。',
      twice: '%s が二つあります。何も変更していません。',
      replaces: '次のファイルを置き換えます：%s',
      notImported: '読み込みをやめました。何も変更していません。'
    },
    en: {
      anotherTab: 'Zelvane is open in another tab. This tab plays nothing.',
      noFont: 'There is no font for the texts.',
      failed: 'Zelvane could not start.',
      closed: 'You have left the hall.',
      enter: 'Enter again',
      tapPicture: 'Tap the picture to go on',
      exportFiles: 'Export the wallet, book and machine files',
      importFiles: 'Import files',
      exported: 'Exported as %s.',
      imported: 'Imported. They are used when you enter again.',
      badFile: '%s is not a proper file. Nothing was changed.',
      unknownFile: '%s is not a Zelvane file. Nothing was changed.',
      nothingToImport: 'There is no file to import.',
      tooLarge: '%s is too large. Nothing was changed.',
      twice: '%s is there twice. Nothing was changed.',
      replaces: 'This replaces: %s',
      notImported: 'Nothing was imported. Nothing was changed.'
    }
  };
  var language = (navigator.language || 'ja').toLowerCase().indexOf('ja') === 0 ? 'ja' : 'en';
  var text = texts[language];

  var stage = document.getElementById('stage');
  var canvas = document.getElementById('screen');
  var pad = document.getElementById('pad');
  var notice = document.getElementById('notice');
  var noticeLine = document.getElementById('notice-line');
  var noticeButton = document.getElementById('notice-button');
  var ended = false;

  function showNotice(line, button) {
    ended = true;
    noticeLine.textContent = line;
    noticeButton.hidden = !button;
    if (button) {
      noticeButton.textContent = button;
      noticeButton.onclick = function () { location.reload(); };
    }
    notice.hidden = false;
    stage.hidden = true;
    files.hidden = !button;
    if (button) noticeButton.focus();
  }

  // In the closed hall the files are at rest: they can be carried out and in.
  var files = document.getElementById('files');
  var filesLine = document.getElementById('files-line');
  var importInput = document.getElementById('import-input');
  document.getElementById('export').textContent = text.exportFiles;
  document.getElementById('import').textContent = text.importFiles;
  document.getElementById('export').onclick = function () {
    ZelvaneFiles.exportFiles().then(function (name) { filesLine.textContent = text.exported.replace('%s', name); },
                                    function () { filesLine.textContent = text.anotherTab; });
  };
  document.getElementById('import').onclick = function () { importInput.click(); };
  importInput.onchange = function () {
    var confirmReplace = function (names) { return window.confirm(text.replaces.replace('%s', names.join(', '))); };
    ZelvaneFiles.importFiles(importInput.files, text, confirmReplace).then(function (problem) {
      filesLine.textContent = problem || text.imported;
      importInput.value = '';
    });
  };

  // Whole multiples of the picture while they fit; a smaller screen gets the
  // largest size that fits.
  function layout() {
    var width = window.innerWidth, height = window.innerHeight;
    var upright = height > width;
    stage.classList.toggle('upright', upright);
    // The keys get a fixed room, so the picture stays put as they change.
    var padWidth = 0, padHeight = 0;
    if (!pad.hidden) {
      if (upright) padHeight = 180;
      else padWidth = 160;
    }
    var room = Math.min((width - padWidth) / Width, (height - padHeight) / Height);
    var scale = room >= 1 ? Math.floor(room) : room;
    canvas.style.width = Math.floor(Width * scale) + 'px';
    canvas.style.height = Math.floor(Height * scale) + 'px';
    if (!pad.hidden) {
      pad.style.width = (upright ? width - 16 : padWidth - 8) + 'px';
      pad.style.height = upright ? padHeight - 8 + 'px' : '';
    }
  }
  window.addEventListener('resize', layout);

  window.Module = {
    canvas: canvas,
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
    onRefused: function (why) {
      showNotice(why === 'another copy' ? text.anotherTab : why === 'no font' ? text.noFont : text.failed, null);
    },
    onClosed: function () { showNotice(text.closed, text.enter); },
    onExit: function (status) { if (!ended) showNotice(status === 0 ? text.closed : text.failed, text.enter); },
    onFirstFrame: function () { document.documentElement.dataset.firstFrame = String(performance.now()); },
    preRun: [function () { ZelvaneKit.attach(canvas); }]
  };
  window.ZelvanePage = {layout: layout, pad: pad, text: text};
  layout();
  // The page's files are kept for play with no network (sw.js).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('zelvane: no offline copy: ' + error);
    });
  }
})();

// The touch keys: the keys the screen on show reads, labelled as the screens
// name them, beside the picture held sideways and below it held upright. A
// tap on the picture is any key where the screen waits for one.
(function () {
  'use strict';
  var page = window.ZelvanePage, pad = page.pad;
  var touch = (navigator.maxTouchPoints || 0) > 0 || 'ontouchstart' in window ||
              /[?&]touch(=1)?(&|$)/.test(location.search);
  if (!touch) return;
  pad.hidden = false;
  page.layout();
  // Kit code -> the key's name on the keyboard (KeyboardEvent.code) and its label.
  var Keys = [
    [2, 'Digit1', '1'], [3, 'Digit2', '2'], [4, 'Digit3', '3'], [5, 'Digit4', '4'], [6, 'Digit5', '5'],
    [7, 'Digit6', '6'], [8, 'Digit7', '7'], [9, 'Digit8', '8'], [10, 'Digit9', '9'], [11, 'Digit0', '0'],
    [37, 'KeyK', 'K'], [50, 'KeyM', 'M'], [16, 'KeyQ', 'Q'], [31, 'KeyS', 'S'], [18, 'KeyE', 'E'],
    [47, 'KeyV', 'V'], [38, 'KeyL', 'L'],
    [19, 'KeyR', 'R'], [48, 'KeyB', 'B'], [15, 'Tab', 'TAB'], [57, 'Space', 'SPACE'], [28, 'Enter', 'ENTER'],
    [14, 'Backspace', 'BS'], [1, 'Escape', 'ESC']
  ];
  var shown = '';

  window.addEventListener('pointerup', function (event) { ZelvaneKit.release('pad:' + event.pointerId); });
  window.addEventListener('pointercancel', function (event) { ZelvaneKit.release('pad:' + event.pointerId); });

  function render(codes) {
    var key = codes.join(' ');
    if (key === shown) return;
    shown = key;
    pad.textContent = '';
    Keys.forEach(function (entry) {
      if (codes.indexOf(entry[0]) < 0) return;
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = entry[2];
      button.dataset.key = entry[2];
      button.setAttribute('aria-label', entry[1] === 'Backspace' ? 'BACKSPACE' : entry[2]);
      button.addEventListener('pointerdown', function (event) {
        event.preventDefault();
        ZelvaneKit.press('pad:' + event.pointerId, entry[0]);
      });
      pad.appendChild(button);
    });
    if (codes.indexOf(0) >= 0) {
      var hint = document.createElement('span');
      hint.className = 'hint';
      hint.textContent = page.text.tapPicture;
      pad.appendChild(hint);
    }
  }
  Module.onKeysRead = render;
})();
