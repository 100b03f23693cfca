# An installed copy, as a player gets it: `cmake --install` into a staging
# folder, started from an empty folder. The player's files appear in
# $XDG_DATA_HOME/zelvane/data with the default bytes and nowhere else, and the
# player's own images there are the ones shown. Then the command line's exit
# statuses, a data folder that cannot be made, and the package's contents.
#   installed.sh PROGRAM BUILD_DIR
source "$(dirname "$0")/lib.sh"

BUILD_DIR=$(realpath "$2")
STAGE="$RUN_DIR/stage"
APP_ID=io.github.zelvane.Zelvane
MEDIA=(lamp1.png lamp2.png lamp3.png lamp4.png nasi1.png nasi2.png nasi3.png nasi4.png oto.wav)

DESTDIR="$STAGE" cmake --install "$BUILD_DIR" --prefix /usr >"$RUN_DIR/install.log" 2>&1 ||
  fail "cmake --install failed"
PROGRAM="$STAGE/usr/bin/zelvane"
[ -x "$PROGRAM" ] || fail "no program in bin/"
export XDG_DATA_HOME="$RUN_DIR/xdg"
DATA_DIR="$XDG_DATA_HOME/zelvane/data"

# -- the first start, from an empty folder
start_display
start_game
tap Escape
expect_exit 0
[ -z "$(ls -A "$WORK")" ] || fail "the working folder is not empty: $(ls -A "$WORK")"
held=$(ls "$DATA_DIR" | grep -vx zelvane.log | tr '\n' ' ')  # the log: only where something was said
[ "$held" = "lamp1.png lamp2.png lamp3.png lamp4.png money.txt nasi1.png nasi2.png nasi3.png nasi4.png oto.wav zelvane.lock " ] ||
  fail "the data folder holds: $held"
for name in "${MEDIA[@]}"; do
  cmp -s "$SOURCE_DIR/data/$name" "$DATA_DIR/$name" || fail "$name differs from the default"
done
expect_wallet 30 0 47 60 0 0 30 0 0

# -- the player's own lamp: a green dark lamp is what the play screen shows.
# Every game misses, so the machine stops at the investment prompt.
convert -size 100x100 xc:'#00ff00' "$DATA_DIR/nasi1.png"
cp "$DATA_DIR/nasi1.png" "$RUN_DIR/green.png"
write_table 1 0 0 0 0 0 0 0 0
start_game
key 1
import -silent -window "$WINDOW" "$RUN_DIR/play.png"
lamp=$(convert "$RUN_DIR/play.png" -format '%[hex:p{320,410}]' info:)
[ "$lamp" = "00FF00" ] || fail "the lamp shows $lamp, not the player's green image"
key Escape       # the reveal panel
key Return       # the settlement screen
tap Return
expect_exit 0
[ -z "$(ls -A "$WORK")" ] || fail "the working folder is not empty: $(ls -A "$WORK")"
cmp -s "$RUN_DIR/green.png" "$DATA_DIR/nasi1.png" || fail "the player's image was replaced"
[ -f "$DATA_DIR/settei1.txt" ] || fail "the setting odds file was not made in the data folder"

# -- a data folder that cannot be made: one line, a non-zero status, nothing written
printf x >"$RUN_DIR/a-file"
before=$(find "$RUN_DIR" | sort)
status=0
err=$(cd "$WORK" && XDG_RUNTIME_DIR="$RUN_DIR/runtime" "$PROGRAM" --data-dir "$RUN_DIR/a-file/data" 2>&1 >/dev/null) ||
  status=$?
[ "$status" -ne 0 ] || fail "an impossible data folder ended with status 0"
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] && [ -n "$err" ] || fail "not one line: $err"
after=$(find "$RUN_DIR" | sort)
[ "$after" = "$before" ] || fail "something was written: $(diff <(printf '%s\n' "$before") <(printf '%s\n' "$after"))"

# -- the command line's exit statuses
out=$("$PROGRAM" --help) || fail "--help ended with status $?"
case "$out" in
  *"--data-dir DIR"*'$XDG_DATA_HOME/zelvane/data'*) ;;
  *) fail "--help does not give the rule: $out" ;;
esac
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
[ "$("$PROGRAM" --version)" = "zelvane $version" ] || fail "--version: $("$PROGRAM" --version)"
for wrong in --no-such-option "--scale 0" "--seed many" stray; do
  status=0
  # shellcheck disable=SC2086  # the words of $wrong are separate arguments
  err=$("$PROGRAM" $wrong 2>&1 >/dev/null) || status=$?
  [ "$status" = 2 ] || fail "$wrong ended with status $status, expected 2"
  [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "$wrong: not one line: $err"
done

# -- the desktop entry and the metainfo, and the icon they name
desktop="$STAGE/usr/share/applications/$APP_ID.desktop"
metainfo="$STAGE/usr/share/metainfo/$APP_ID.metainfo.xml"
grep -qx "Icon=$APP_ID" "$desktop" || fail "the desktop entry names another icon"
grep -qx "Exec=zelvane" "$desktop" || fail "the desktop entry starts another program"
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" ||
  fail "the metainfo launches another desktop entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  echo "desktop-file-validate not installed: skipped"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$RUN_DIR/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$RUN_DIR/appstream.log")"
else
  echo "appstreamcli not installed: skipped"
fi

# -- the packages
cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$RUN_DIR/package" >"$RUN_DIR/cpack.log" 2>&1 || fail "cpack failed"
deb=$(ls "$RUN_DIR"/package/zelvane_*.deb)
dpkg-deb --contents "$deb" | awk '{print $6}' >"$RUN_DIR/deb.txt"
expected=(./usr/bin/zelvane ./usr/bin/zelvane-stats "./usr/share/applications/$APP_ID.desktop" "./usr/share/metainfo/$APP_ID.metainfo.xml"
          "./usr/share/icons/hicolor/scalable/apps/$APP_ID.svg" ./usr/share/doc/zelvane/copyright
          ./usr/share/man/man6/zelvane.6.gz ./usr/share/man/man1/zelvane-stats.1.gz
          ./usr/share/bash-completion/completions/zelvane ./usr/share/bash-completion/completions/zelvane-stats)
for size in 16 32 48 64 128 256; do expected+=("./usr/share/icons/hicolor/${size}x$size/apps/$APP_ID.png"); done
for name in "${MEDIA[@]}"; do expected+=("./usr/share/zelvane/$name"); done
for path in "${expected[@]}"; do grep -qx -- "$path" "$RUN_DIR/deb.txt" || fail "the package lacks $path"; done
depends=$(dpkg-deb --field "$deb" Depends)
case "$depends" in *libsdl2-2.0-0*fonts-ipafont-gothic* | *fonts-ipafont-gothic*libsdl2-2.0-0*) ;;
  *) fail "the package depends on: $depends" ;; esac
case "$depends" in *-dev*) fail "the package depends on a development package: $depends" ;; esac
# The whole listing first: grep -q stops reading early, which pipefail counts against tar.
listing=$(tar -tzf "$RUN_DIR"/package/zelvane-*.tar.gz)
grep -q '/bin/zelvane$' <<<"$listing" || fail "the .tar.gz lacks the program"
grep -q '/bin/zelvane-stats$' <<<"$listing" || fail "the .tar.gz lacks the companion"
echo "PASS"
