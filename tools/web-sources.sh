#!/usr/bin/env bash
# Fetches the Debian source packages that the web build compiles with
# Emscripten (FreeType, SDL2, SDL2_ttf, SDL2_image) into FOLDER/src, through a
# private apt configuration inside FOLDER: a deb-src entry for the system's own
# Debian suite. The system's apt sources stay untouched. Quick when the
# sources are there already.
set -euo pipefail
folder=$(realpath -m "${1:?usage: web-sources.sh FOLDER}")
packages=(freetype libsdl2 libsdl2-ttf libsdl2-image)

mkdir -p "$folder/src"
done_all=1
for p in "${packages[@]}"; do [ -e "$folder/src/$p.done" ] || done_all=0; done
[ $done_all -eq 1 ] && exit 0

. /etc/os-release
suite=${VERSION_CODENAME:?no Debian suite in /etc/os-release}
apt_dir="$folder/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" "$apt_dir/preferences.d"
cat >"$apt_dir/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security $suite-security main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite-updates main
LIST
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::Etc::Preferences=$apt_dir/preferences" -o "Dir::Etc::PreferencesParts=$apt_dir/preferences.d"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
             -o "Dir::State::Status=/var/lib/dpkg/status" -o "APT::Sandbox::User=root" -o "Debug::NoLocking=1")
apt-get "${apt_options[@]}" -q update >/dev/null
cd "$folder/src"
for p in "${packages[@]}"; do
  [ -e "$p.done" ] && continue
  apt-get "${apt_options[@]}" -q source "$p" >/dev/null
  touch "$p.done"
done
