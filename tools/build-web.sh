#!/usr/bin/env bash
# Builds the browser version of the game into build/web/ with Debian's
# Emscripten: first the libraries under the kit (FreeType, SDL2 with only the
# parts the kit's shared code uses, SDL2_ttf, SDL2_image with its stb_image
# backend) from Debian's own source packages, kept in build/web-deps so that a
# rebuild only compiles the game; then the game itself with the web half of
# the kit, the font cut down to the characters the game can draw, and the page.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/web-deps
prefix=$deps/prefix
jobs=${WEB_JOBS:-2}

# emcc runs the first python3 on PATH; Debian's has what it needs.
export PATH=/usr/bin:$PATH
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# [SECTION] the libraries, each built once
tools/web-sources.sh "$deps"
src_of() { find "$deps/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1; }
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
        -DCMAKE_C_FLAGS="-Os")
build_dep() {
  local name=$1 source=$2
  shift 2
  [ -e "$prefix/.$name.done" ] && return 0
  echo "web: building $name"
  local start=$SECONDS
  rm -rf "$deps/build-$name"
  emcmake cmake -S "$source" -B "$deps/build-$name" "${common[@]}" "$@" >"$deps/$name.log" 2>&1 ||
    { tail -30 "$deps/$name.log"; exit 1; }
  cmake --build "$deps/build-$name" -j "$jobs" >>"$deps/$name.log" 2>&1 || { tail -30 "$deps/$name.log"; exit 1; }
  cmake --install "$deps/build-$name" >>"$deps/$name.log" 2>&1 || { tail -30 "$deps/$name.log"; exit 1; }
  mkdir -p "$prefix" && touch "$prefix/.$name.done"
  echo "web: $name built in $((SECONDS - start)) s"
}

# FreeType with only the modules a TrueType face needs (web/ftmodule.h), and
# without the options that only other kinds of face use: compressed and Mac
# fonts, variations, colour and SVG glyphs, embedded bitmaps, PostScript glyph
# names and BDF tables. The page's face is a plain hinted TrueType face
# (tools/build-web.sh cuts it below); what draws its glyphs, the bytecode
# interpreter and the monochrome rasteriser, stays as the desktop has it.
ft_config=$(src_of freetype)/include/freetype/config
if ! cmp -s web/ftmodule.h "$ft_config/ftmodule.h"; then
  cp web/ftmodule.h "$ft_config/ftmodule.h"
  rm -f "$prefix/.freetype.done"
fi
ft_unused='FT_CONFIG_OPTION_(USE_LZW|USE_ZLIB|POSTSCRIPT_NAMES|ADOBE_GLYPH_LIST|MAC_FONTS|GUESSING_EMBEDDED_RFORK|INCREMENTAL|SVG)'
ft_unused+='|TT_CONFIG_OPTION_(EMBEDDED_BITMAPS|COLOR_LAYERS|POSTSCRIPT_NAMES|GX_VAR_SUPPORT|BDF)'
sed -E "s@^#define ($ft_unused)\$@/* #undef \\1 (not used by the page) */@" "$ft_config/ftoption.h" >"$ft_config/ftoption.h.web"
if cmp -s "$ft_config/ftoption.h.web" "$ft_config/ftoption.h"; then
  rm "$ft_config/ftoption.h.web"
else
  mv "$ft_config/ftoption.h.web" "$ft_config/ftoption.h"
  rm -f "$prefix/.freetype.done"
fi
build_dep freetype "$(src_of freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
sdl_off=()
for sub in AUDIO VIDEO RENDER EVENTS JOYSTICK HAPTIC HIDAPI POWER THREADS TIMERS LOADSO CPUINFO FILESYSTEM SENSOR \
           LOCALE MISC; do sdl_off+=(-DSDL_$sub=OFF); done
build_dep sdl2 "$(src_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
  -DSDL_ASSEMBLY=OFF -DSDL_PTHREADS=OFF "${sdl_off[@]}"
build_dep sdl2_ttf "$(src_of libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
image_off=()
for format in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do image_off+=(-DSDL2IMAGE_$format=OFF); done
build_dep sdl2_image "$(src_of libsdl2-image)" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=OFF -DSDL2IMAGE_JPG_SAVE=OFF "${image_off[@]}"

# CLI11 is headers only: staged beside the libraries for the game's command line.
if [ ! -e "$prefix/include/CLI/CLI.hpp" ]; then
  mkdir -p "$prefix/include" && cp -r /usr/include/CLI "$prefix/include/"
fi

# [SECTION] the font: the IPA Gothic with only the characters the game can draw
# (every text in the game's sources and its screens' texts in the translation
# catalogs, and all of ASCII; not the companion's charts, nor the page's own
# lines and the lines said to a screen reader, which the browser draws)
font_source=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
font=$root/build/web-font/ipag.ttf
mkdir -p "$root/build/web-font"
/usr/bin/python3 - "$root" "$root/build/web-font/chars.txt" <<'PY'
import pathlib, re, sys
root = pathlib.Path(sys.argv[1])
chars = {chr(c) for c in range(0x20, 0x7f)} | {"\ufffd"}
files = [p for p in (root / "src").rglob("*") if p.suffix in (".cpp", ".h") and (root / "src" / "stats") not in p.parents]
for path in files:
    chars |= {c for c in path.read_text(encoding="utf-8", errors="replace") if ord(c) >= 0x20}
for po in sorted((root / "po").glob("*.po")) if (root / "po").is_dir() else []:
    for block in po.read_text(encoding="utf-8").split("\n\n"):
        context = re.search(r'^msgctxt "(.*)"$', block, re.M)
        if context and context.group(1) in ("chart", "page", "speech"):
            continue
        entry = "\n".join(line for line in block.splitlines() if not line.startswith("#"))
        for text in re.findall(r'"((?:[^"\\]|\\.)*)"', entry):
            chars |= {c for c in text if ord(c) >= 0x20}
text = "".join(sorted(chars))
out = pathlib.Path(sys.argv[2])
if not out.exists() or out.read_text(encoding="utf-8") != text:
    out.write_text(text, encoding="utf-8")
PY
if [ ! -e "$font" ] || [ "$root/build/web-font/chars.txt" -nt "$font" ]; then
  /usr/bin/python3 -m fontTools.subset "$font_source" --text-file="$root/build/web-font/chars.txt" \
    --output-file="$font.tmp" --layout-features='*' --name-IDs='*' --notdef-outline --no-prune-unicode-ranges
  mv "$font.tmp" "$font"
fi

# The CP932 table of the browser build's iconv (src/kit/web/iconv.cpp).
if [ ! -e "$root/build/web-font/cp932.inc" ]; then
  /usr/bin/python3 - "$root/build/web-font/cp932.inc" <<'PY'
import sys
pairs = []
for cp in range(0x10000):
    if 0xd800 <= cp < 0xe000:
        continue
    try:
        code = chr(cp).encode("cp932")
    except UnicodeEncodeError:
        continue
    pairs.append("{0x%04x, 0x%x}," % (cp, int.from_bytes(code, "big")))
open(sys.argv[1], "w").write("\n".join(pairs) + "\n")
PY
fi

# The sound, written again in IMA ADPCM (tools/web_sound.py).
sound=$root/build/web-font/oto.wav
if [ ! -e "$sound" ] || [ data/oto.wav -nt "$sound" ] || [ tools/web_sound.py -nt "$sound" ]; then
  /usr/bin/python3 tools/web_sound.py data/oto.wav "$sound.tmp" && mv "$sound.tmp" "$sound"
fi

# The lamp images, each cut to a palette of 256 colours, dithered, as the
# icons are: a third of the bytes, the same to the eye.
images=$root/build/web-images
mkdir -p "$images"
for name in lamp1 lamp2 lamp3 lamp4 nasi1 nasi2 nasi3 nasi4; do
  if [ ! -e "$images/$name.png" ] || [ "data/$name.png" -nt "$images/$name.png" ]; then
    /usr/bin/python3 - "data/$name.png" "$images/$name.png.tmp" <<'PY'
import sys
from PIL import Image, features
picture = Image.open(sys.argv[1]).convert("RGBA")
method = Image.Quantize.LIBIMAGEQUANT if features.check("libimagequant") else Image.Quantize.FASTOCTREE
picture.quantize(colors=256, method=method, dither=Image.Dither.FLOYDSTEINBERG).save(sys.argv[2], format="PNG", optimize=True)
PY
    mv "$images/$name.png.tmp" "$images/$name.png"
  fi
done

# [SECTION] the game and the page
out=$root/build/web
mkdir -p "$out"
emcmake cmake -S "$root" -B "$root/build/web-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZELVANE_WEB_PREFIX="$prefix" -DZELVANE_WEB_OUT="$out" -DZELVANE_WEB_FONT="$font" -DZELVANE_WEB_TABLES="$root/build/web-font" \
  -DZELVANE_WEB_SOUND="$sound" -DZELVANE_WEB_IMAGES="$images" >/dev/null
cmake --build "$root/build/web-build" -j "$jobs"
cp web/index.html web/page.js web/files.js web/page.css web/manifest.webmanifest "$out/"
# The page's own texts in every language of the build, from the same catalogs as the game's.
/usr/bin/python3 - "$root/web/page.js" "$root/build/web-build/locale" "$out/page-texts.js" <<'PY'
import gettext, json, pathlib, re, sys
page, locale, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
texts = [json.loads('"%s"' % t)
         for t in re.findall(r"TrLaterIn\('page', '((?:[^'\\]|\\.)*)'\)", page.read_text(encoding="utf-8"))]
catalogs = {}
for mo in sorted(locale.glob("*/LC_MESSAGES/zelvane.mo")):
    with open(mo, "rb") as f:
        catalog = gettext.GNUTranslations(f)
    catalogs[mo.parent.parent.name] = {t: catalog.pgettext("page", t) for t in texts if catalog.pgettext("page", t) != t}
out.write_text("// Made by tools/build-web.sh from the catalogs: the page's texts by their Japanese.\n"
               "var ZelvanePageTexts = " + json.dumps(catalogs, ensure_ascii=False, sort_keys=True) + ";\n"
               # The program's code and files, for the loading line's share.
               "var ZelvanePageSizes = " + json.dumps({part: (out.parent / ("zelvane." + part)).stat().st_size
                                                        for part in ("wasm", "data")}) + ";\n",
               encoding="utf-8")
PY
# The icon: the SVG itself (the tab's icon and the installed app's where SVG
# is taken), and PNGs of it for the home screens that take none, each cut to a
# palette of 256 colours, dithered: a third of the bytes, the same to the eye.
cp packaging/icon/lamp.svg "$out/icon.svg"
for size in 192 512; do
  if command -v rsvg-convert >/dev/null; then
    rsvg-convert --width $size --height $size --format png packaging/icon/lamp.svg --output "$out/icon-$size.png"
  else
    /usr/bin/python3 -c "import sys; from PIL import Image; Image.open(sys.argv[1]).resize((int(sys.argv[3]),) * 2, Image.LANCZOS).save(sys.argv[2])" \
      packaging/icon/lamp-256.png "$out/icon-$size.png" $size
  fi
  /usr/bin/python3 - "$out/icon-$size.png" <<'PY'
import sys
from PIL import Image, features
picture = Image.open(sys.argv[1]).convert("RGBA")
method = Image.Quantize.LIBIMAGEQUANT if features.check("libimagequant") else Image.Quantize.FASTOCTREE
picture.quantize(colors=256, method=method, dither=Image.Dither.FLOYDSTEINBERG).save(sys.argv[1], optimize=True)
PY
done
rm -f "$out/icon-64.png"
# The service worker keeps every file the page plays with; its version follows
# their contents. The PNG icons are fetched only by a device that installs
# the page (on its home screen), and kept there by it.
files=(index.html page-texts.js page.js files.js page.css manifest.webmanifest zelvane.js zelvane.wasm zelvane.data icon.svg)
version=$(cd "$out" && cat "${files[@]}" icon-192.png icon-512.png | sha256sum | cut -c1-16)
# The page itself is kept once, as ./ (sw.js answers index.html with it).
list="'./'"
for f in "${files[@]}"; do [ "$f" = index.html ] || list+=", '$f'"; done
sed -e "s/@VERSION@/$version/" -e "s|@FILES@|$list|" web/sw.js >"$out/sw.js"
echo "web: the page is in $out"
