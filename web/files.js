// The player's files carried in and out of the browser: an export downloads
// the wallet, the book and the machine files as one ZIP archive, an import
// loads them back from such an archive or from the files themselves. Both
// are offered in the closed hall, when the game has every file at rest.
// A file that is not what its name claims stops the whole import with one
// line; nothing of the player's is overwritten then.
var ZelvaneFiles = (function () {
  'use strict';
  var WalletLabels = ['現資金(千円単位)', 'ゲームオーバー回数', '貸出枚数/千円', '交換率(50→等価、60→6枚交換)', '日数',
                      '過去最高日数', '過去最高資金残高', '過去最高瞬間獲得枚数', '過去最高瞬間差枚'];
  var BookHeader = 'time,day,type,type_name,setting,games,big,reg,grapes,money_in,coins_end,money_out,' +
                   'funds_after,lend_rate,exchange_rate,end,quick_mode,setting_display';
  var Names = /^(money\.txt|book\.csv|settei_dai[1-4]\.txt|settei[1-4]\.txt|kept_machine\.txt)$/;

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
  function check(name, bytes) {
    // The machine in play: the game checks its length and checksum itself.
    if (name === 'kept_machine.txt') return (decode(bytes, 'ascii') || '').indexOf('Zelvane kept machine ') === 0;
    if (name === 'money.txt') return labelledValues(decode(bytes, 'shift_jis'), WalletLabels);
    if (name === 'book.csv') {
      var text = decode(bytes, 'utf-8');
      return text !== null && lines(text)[0] === BookHeader;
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
      var nameLength = view.getUint16(at + 28, true), extra = view.getUint16(at + 30, true);
      var comment = view.getUint16(at + 32, true), local = view.getUint32(at + 42, true);
      var name = decoder.decode(bytes.subarray(at + 46, at + 46 + nameLength)).replace(/^.*\//, '');
      if (local + 30 > bytes.length) return null;
      var start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      var data = bytes.subarray(start, start + size);
      if (name) entries.push({name: name, method: method, data: data});
      at += 46 + nameLength + extra + comment;
    }
    return Promise.all(entries.map(function (entry) {
      if (entry.method === 0) return {name: entry.name, bytes: entry.data};
      if (entry.method !== 8) return {name: entry.name, bytes: null};
      return inflate(entry.data).then(function (b) { return {name: entry.name, bytes: b}; },
                                      function () { return {name: entry.name, bytes: null}; });
    }));
  }

  // [SECTION] export and import
  function exportFiles() {
    var files = [];
    try {
      FS.readdir(folder()).forEach(function (name) {
        if (Names.test(name)) files.push({name: name, bytes: FS.readFile(folder() + '/' + name)});
      });
    } catch (e) { /* no folder yet: an empty archive */ }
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
  }

  // Resolves to null when every file was loaded, or to the one line that
  // says why nothing was.
  function importFiles(fileList, text) {
    return Promise.all(Array.prototype.map.call(fileList, function (file) {
      return file.arrayBuffer().then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        if (/\.zip$/i.test(file.name)) {
          var entries = unzip(bytes);
          return entries ? entries : Promise.reject(text.badFile.replace('%s', file.name));
        }
        return [{name: file.name, bytes: bytes}];
      });
    })).then(function (groups) {
      var files = [].concat.apply([], groups);
      if (files.length === 0) return text.nothingToImport;
      for (var i = 0; i < files.length; ++i) {
        var file = files[i];
        if (!Names.test(file.name)) return text.unknownFile.replace('%s', file.name);
        if (!file.bytes || !check(file.name, file.bytes)) return text.badFile.replace('%s', file.name);
      }
      FS.mkdirTree(folder());
      files.forEach(function (file) {
        var path = folder() + '/' + file.name;
        FS.writeFile(path + '.import', file.bytes);
        FS.rename(path + '.import', path);
      });
      return ZelvaneKit.flush().then(function () { return null; });
    }, function (line) { return String(line); });
  }

  return {exportFiles: exportFiles, importFiles: importFiles, check: check};
})();
