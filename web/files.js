// The player's files carried in and out of the browser: an export downloads
// the wallet, the book and the machine files as one ZIP archive, an import
// loads them back from such an archive or from the files themselves. Both
// are offered in the closed hall, when the game has every file at rest.
// A file that is not what its name claims stops the whole import with one
// line; nothing of the player's is overwritten then. Both work under the
// game's Web Lock on the files as storage holds them (ZelvaneKit.withFiles),
// never while another tab plays. An import takes only plain names (no folder,
// no "..", no absolute path, each once), each file within FileBound (the book
// bigger, up to BookBound, only when every row of it parses), all checked
// before anything is written, and says which files it will replace first.
var ZelvaneFiles = (function () {
  'use strict';
  var WalletLabels = ['現資金(千円単位)', 'ゲームオーバー回数', '貸出枚数/千円', '交換率(50→等価、60→6枚交換)', '日数',
                      '過去最高日数', '過去最高資金残高', '過去最高瞬間獲得枚数', '過去最高瞬間差枚'];
  var BookHeader = 'time,day,type,type_name,setting,games,big,reg,grapes,money_in,coins_end,money_out,' +
                   'funds_after,lend_rate,exchange_rate,end,quick_mode,setting_display';
  var Names = /^(money\.txt|book\.csv|settei_dai[1-4]\.txt|settei[1-4]\.txt|kept_machine\.txt|floor\.txt|floor_state\.txt)$/;
  var FileBound = 16 << 20;
  var BookBound = 256 << 20;
  // A row holds the required columns, the machine's identity after them
  // unless it was written before rows had one, and a floor machine's three after that.
  var BookColumns = 18;
  var BookColumnsMost = 19;
  var FloorBookColumns = 22;  // a machine of the hall floor adds its number, hall day and kind of day
  var ChoiceBookColumns = 24;  // and how its choice was worth, beside the best then
  var IdentityColumn = 18;
  var NumberColumns = [1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17];

  function folder() { return ZelvaneKit.home + '/.local/share/zelvane/data'; }

  // [SECTION] checks: is a file what its name claims?
  function decode(bytes, encoding) {
    try { return new TextDecoder(encoding, {fatal: true}).decode(bytes); } catch (e) { return null; }
  }
  function lines(text) { return text.replace(/\r\n/g, '\n').replace(/\n$/, '').split('\n'); }
  // Labels each followed by a whole number, as the game writes them.
  function labelledValues(text, labels) {
    if (text === null || text.indexOf('\0') >= 0) return false;
    var all = lines(text);
    var pairs = Math.floor(all.length / 2);
    if (pairs < 1) return false;
    for (var i = 0; i < pairs; ++i) {
      if (!/^-?\d+$/.test(all[2 * i + 1].trim())) return false;
      if (labels && all[2 * i] !== labels[i]) return false;
    }
    return !labels || pairs === labels.length;
  }
  // The fields of a CSV line, or null when a quote is left open.
  function csvFields(line) {
    var fields = [''], quoted = false;
    for (var i = 0; i < line.length; ++i) {
      var c = line[i];
      if (quoted) {
        if (c !== '"') fields[fields.length - 1] += c;
        else if (line[i + 1] === '"') { fields[fields.length - 1] += '"'; ++i; }
        else quoted = false;
      } else if (c === '"') quoted = true;
      else if (c === ',') fields.push('');
      else if (c !== '\r') fields[fields.length - 1] += c;
    }
    return quoted ? null : fields;
  }
  function everyRowParses(all) {
    for (var i = 1; i < all.length; ++i) {
      if (all[i] === '' || all[i] === '\r') continue;
      var fields = csvFields(all[i]);
      if (!fields || fields.length < BookColumns ||
          (fields.length > BookColumnsMost && fields.length !== FloorBookColumns && fields.length !== ChoiceBookColumns))
        return false;
      for (var n = 0; n < NumberColumns.length; ++n) {
        var value = fields[NumberColumns[n]];
        if (!/^[-+]?\d{1,10}$/.test(value) || Math.abs(Number(value)) > 2147483648) return false;
      }
    }
    return true;
  }
  // [SECTION] the kept machine, checked as the game's reader checks it
  // The fields and how many numbers each holds (history: up to 400, in
  // pairs; machine: the identity, absent from files of earlier versions).
  var KeptScalars = ['type', 'setting', 'coins', 'difference', 'investment', 'games', 'games-since-bonus', 'big',
                     'reg', 'single-big', 'cherry-big', 'single-reg', 'cherry-reg', 'grapes', 'most-coins',
                     'most-difference', 'least-difference'];
  var KeptLists = {table: 50, samples: 161, wallet: 9, modes: 2, random: 625};
  var RateMin = 3, LendRateMax = 1000, ExchangeRateMax = 3000, DayGames = 8000;
  // The fields of a whole kept machine of ours (name -> numbers), or null.
  function keptFields(bytes) {
    var text = decode(bytes, 'ascii');
    if (text === null) return null;
    var first = text.indexOf('\r\n'), second = first < 0 ? -1 : text.indexOf('\r\n', first + 2);
    if (second < 0 || text.slice(0, first) !== 'Zelvane kept machine 1') return null;
    var head = /^length (\d+) crc32 ([0-9a-f]{8})$/.exec(text.slice(first + 2, second));
    var body = bytes.subarray(second + 2);
    if (!head || body.length !== Number(head[1]) || crc32(body) !== parseInt(head[2], 16)) return null;
    var fields = {}, rows = text.slice(second + 2).split('\r\n');
    if (rows.pop() !== '') return null;  // every line ends with CR LF
    for (var i = 0; i < rows.length; ++i) {
      var parts = rows[i].split(' '), name = parts.shift();
      if (Object.prototype.hasOwnProperty.call(fields, name)) return null;  // a field given twice
      var numbers = [];
      for (var n = 0; n < parts.length; ++n) {
        if (!/^-?\d{1,19}$/.test(parts[n])) return null;
        numbers.push(Number(parts[n]));
      }
      fields[name] = numbers;
    }
    for (var k = 0; k < KeptScalars.length; ++k) {
      if (!fields[KeptScalars[k]] || fields[KeptScalars[k]].length !== 1) return null;
      fields[KeptScalars[k]] = fields[KeptScalars[k]][0];
    }
    for (var list in KeptLists) if (!fields[list] || fields[list].length !== KeptLists[list]) return null;
    if (!fields.history || fields.history.length > 400 || fields.history.length % 2) return null;
    if (fields.machine && fields.machine.length !== 2) return null;
    return fields;
  }
  // True when the figures are what play can leave: a type of the hall, a
  // generator that is one, no more bonuses than games, money put in within
  // the funds, rates the entrance takes.
  function keptMachineWhole(f) {
    if (!f || f.type < 1 || f.type > 4) return false;
    var words = f.random.slice(1), anyWord = false;
    for (var i = 0; i < words.length; ++i) {
      if (words[i] < 0 || words[i] > 0xffffffff) return false;
      anyWord = anyWord || words[i] !== 0;
    }
    if (!anyWord) return false;
    if (f.machine && (f.machine[0] < 0 || f.machine[1] < 0 || f.machine[1] > 0xffffffff)) return false;
    var games = Math.min(Math.max(f.games, 0), DayGames), clamp = function (v) { return Math.min(Math.max(v, 0), DayGames); };
    var big = clamp(f.big), reg = clamp(f.reg);
    if (big + reg > games || clamp(f.grapes) > games || clamp(f['single-big']) + clamp(f['cherry-big']) > big ||
        clamp(f['single-reg']) + clamp(f['cherry-reg']) > reg || f.coins < 0) return false;
    var investment = Math.max(f.investment, 1), funds = f.wallet[0], lend = f.wallet[2], exchange = f.wallet[3];
    if (investment > funds) return false;
    return lend >= RateMin && lend <= LendRateMax && exchange >= RateMin && exchange <= ExchangeRateMax;
  }
  // The identity as the book's machine column holds it ('' when it has none).
  function keptIdentity(f) {
    if (!f || !f.machine || (f.machine[0] === 0 && f.machine[1] === 0)) return '';
    var hex = f.machine[1].toString(16);
    return f.machine[0] + '-' + '00000000'.slice(hex.length) + hex;
  }
  // True when a row of the book's bytes ends with `identity`.
  function bookHolds(bytes, identity) {
    if (!identity || !bytes) return false;
    var text = decode(bytes, 'utf-8');
    if (text === null) return false;
    var all = lines(text);
    for (var i = 1; i < all.length; ++i) {
      if (all[i].replace(/\r$/, '').split(',')[IdentityColumn] === identity) return true;
    }
    return false;
  }

  function check(name, bytes) {
    // The machine in play: whole, and what play can give.
    if (name === 'kept_machine.txt') return keptMachineWhole(keptFields(bytes));
    // The floor: the game checks its length and checksum itself.
    if (name === 'floor_state.txt') return (decode(bytes, 'ascii') || '').indexOf('Zelvane floor ') === 0;
    if (name === 'money.txt') return labelledValues(decode(bytes, 'shift_jis'), WalletLabels);
    if (name === 'book.csv') {
      var text = decode(bytes, 'utf-8');
      if (text === null) return false;
      var all = lines(text);
      return (all[0] === BookHeader || all[0] === BookHeader + ',machine' ||
              all[0] === BookHeader + ',machine,floor_machine,hall_day,day_kind' ||
              all[0] === BookHeader + ',machine,floor_machine,hall_day,day_kind,choice_worth,best_worth') && (bytes.length <= FileBound || everyRowParses(all));
    }
    var odds = decode(bytes, 'shift_jis');
    return labelledValues(odds, null);
  }

  // [SECTION] ZIP: stored entries written, stored and deflated ones read
  var crcTable = null;
  function crc32(bytes) {
    if (!crcTable) {
      crcTable = new Uint32Array(256);
      for (var n = 0; n < 256; ++n) {
        var c = n;
        for (var k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c >>> 0;
      }
    }
    var crc = 0xffffffff;
    for (var i = 0; i < bytes.length; ++i) crc = crcTable[(crc ^ bytes[i]) & 255] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
  }
  function zip(files) {
    var parts = [], central = [], offset = 0, encoder = new TextEncoder();
    files.forEach(function (file) {
      var name = encoder.encode(file.name), crc = crc32(file.bytes), size = file.bytes.length;
      var local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, 0x04034b50, true); local.setUint16(4, 20, true); local.setUint32(14, crc, true);
      local.setUint32(18, size, true); local.setUint32(22, size, true); local.setUint16(26, name.length, true);
      var entry = new DataView(new ArrayBuffer(46));
      entry.setUint32(0, 0x02014b50, true); entry.setUint16(4, 20, true); entry.setUint16(6, 20, true);
      entry.setUint32(16, crc, true); entry.setUint32(20, size, true); entry.setUint32(24, size, true);
      entry.setUint16(28, name.length, true); entry.setUint32(42, offset, true);
      parts.push(local.buffer, name, file.bytes);
      central.push(entry.buffer, name);
      offset += 30 + name.length + size;
    });
    var centralSize = central.reduce(function (sum, part) { return sum + part.byteLength; }, 0);
    var end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true); end.setUint16(8, files.length, true); end.setUint16(10, files.length, true);
    end.setUint32(12, centralSize, true); end.setUint32(16, offset, true);
    return new Blob(parts.concat(central, [end.buffer]), {type: 'application/zip'});
  }
  function inflate(bytes) {
    if (typeof DecompressionStream === 'undefined') return Promise.reject(new Error('no inflate'));
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new Response(stream).arrayBuffer().then(function (buffer) { return new Uint8Array(buffer); });
  }
  // The entries of an archive, or null when it is not one.
  function unzip(bytes) {
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength), end = -1;
    for (var i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); --i) {
      if (view.getUint32(i, true) === 0x06054b50) { end = i; break; }
    }
    if (end < 0) return null;
    var count = view.getUint16(end + 10, true), at = view.getUint32(end + 16, true), entries = [];
    var decoder = new TextDecoder();
    for (var n = 0; n < count; ++n) {
      if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50) return null;
      var method = view.getUint16(at + 10, true), size = view.getUint32(at + 20, true);
      var plainSize = view.getUint32(at + 24, true);
      var nameLength = view.getUint16(at + 28, true), extra = view.getUint16(at + 30, true);
      var comment = view.getUint16(at + 32, true), local = view.getUint32(at + 42, true);
      var name = decoder.decode(bytes.subarray(at + 46, at + 46 + nameLength));
      if (local + 30 > bytes.length) return null;
      var start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      var data = bytes.subarray(start, start + size);
      // A folder's own entry holds nothing; any other is a file, and its
      // name is judged as it stands.
      if (!/\/$/.test(name) || size !== 0) entries.push({name: name, method: method, data: data, size: plainSize});
      at += 46 + nameLength + extra + comment;
    }
    // Names and sizes first: nothing too big is inflated.
    for (var e = 0; e < entries.length; ++e) {
      if (!plainName(entries[e].name)) return Promise.reject({line: 'unknownFile', name: entries[e].name});
      if (entries[e].size > bound(entries[e].name)) return Promise.reject({line: 'tooLarge', name: entries[e].name});
    }
    return Promise.all(entries.map(function (entry) {
      if (entry.method === 0) return {name: entry.name, bytes: entry.data.length === entry.size ? entry.data : null};
      if (entry.method !== 8) return {name: entry.name, bytes: null};
      return inflate(entry.data).then(function (b) { return {name: entry.name, bytes: b.length === entry.size ? b : null}; },
                                      function () { return {name: entry.name, bytes: null}; });
    }));
  }

  // A name of the files themselves: no folder, no "..", no absolute path.
  function plainName(name) { return Names.test(name); }
  function bound(name) { return name === 'book.csv' ? BookBound : FileBound; }

  // [SECTION] export and import
  // Resolves to the archive's name once it is downloaded; rejects with
  // 'held' while another tab plays.
  function exportFiles() {
    return ZelvaneKit.withFiles(function () {
      var files = [];
      try {
        FS.readdir(folder()).forEach(function (name) {
          if (Names.test(name)) files.push({name: name, bytes: FS.readFile(folder() + '/' + name)});
        });
      } catch (e) { /* no folder yet: an empty archive */ }
      return files;
    }).then(function (files) {
      files.sort(function (a, b) { return a.name < b.name ? -1 : 1; });
      var date = new Date(), pad = function (n) { return (n < 10 ? '0' : '') + n; };
      var name = 'zelvane-' + date.getFullYear() + pad(date.getMonth() + 1) + pad(date.getDate()) + '.zip';
      var link = document.createElement('a');
      link.href = URL.createObjectURL(zip(files));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      setTimeout(function () { URL.revokeObjectURL(link.href); link.remove(); }, 1000);
      return name;
    });
  }

  // The files of the player's choice, read and checked: resolves to the
  // list, or rejects with {line, name}.
  function readChosen(fileList) {
    return Promise.all(Array.prototype.map.call(fileList, function (file) {
      var zipped = /\.zip$/i.test(file.name);
      if (!zipped && !plainName(file.name)) return Promise.reject({line: 'unknownFile', name: file.name});
      if (file.size > (zipped ? BookBound + FileBound * 8 : bound(file.name)))
        return Promise.reject({line: 'tooLarge', name: file.name});
      return file.arrayBuffer().then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        if (!zipped) return [{name: file.name, bytes: bytes}];
        var entries = unzip(bytes);
        return entries ? entries : Promise.reject({line: 'badFile', name: file.name});
      });
    })).then(function (groups) {
      var files = [].concat.apply([], groups), seen = {};
      for (var i = 0; i < files.length; ++i) {
        var file = files[i];
        if (!plainName(file.name)) return Promise.reject({line: 'unknownFile', name: file.name});
        if (seen[file.name]) return Promise.reject({line: 'twice', name: file.name});
        seen[file.name] = true;
        if (file.bytes && file.bytes.length > bound(file.name)) return Promise.reject({line: 'tooLarge', name: file.name});
        if (!file.bytes || !check(file.name, file.bytes)) return Promise.reject({line: 'badFile', name: file.name});
      }
      return files;
    });
  }

  // Resolves to null when every file was loaded, or to the one line that
  // says why nothing was. `confirmReplace(names)` is asked, with the files
  // the import would write over, before anything is written.
  function importFiles(fileList, text, confirmReplace) {
    var lineOf = function (problem) {
      if (problem === 'held') return text.anotherTab;
      if (problem && problem.line) return (text[problem.line] || text.badFile).replace('%s', problem.name);
      return text.unreadable;  // a chosen file gone or unreadable: words, never the browser's error
    };
    return readChosen(fileList).then(function (files) {
      if (files.length === 0) return text.nothingToImport;
      return ZelvaneKit.withFiles(function () {
        // A kept machine that the book (the one imported with it, or the one
        // kept here) holds as settled is never put back to be booked again.
        var kept = files.filter(function (file) { return file.name === 'kept_machine.txt'; })[0];
        if (kept) {
          var book = files.filter(function (file) { return file.name === 'book.csv'; })[0];
          var bookBytes = book ? book.bytes : null;
          if (!book) try { bookBytes = FS.readFile(folder() + '/book.csv'); } catch (e) { bookBytes = null; }
          if (bookHolds(bookBytes, keptIdentity(keptFields(kept.bytes))))
            return (text.keptBooked || text.badFile).replace('%s', kept.name);
        }
        var replaced = files.filter(function (file) {
          try { FS.stat(folder() + '/' + file.name); return true; } catch (e) { return false; }
        }).map(function (file) { return file.name; });
        if (replaced.length && confirmReplace && !confirmReplace(replaced)) return text.notImported;
        FS.mkdirTree(folder());
        files.forEach(function (file) {
          var path = folder() + '/' + file.name;
          FS.writeFile(path + '.import', file.bytes);
          FS.rename(path + '.import', path);
        });
        return null;
      });
    }).then(function (line) { return line; }, lineOf);
  }

  return {exportFiles: exportFiles, importFiles: importFiles, check: check};
})();
