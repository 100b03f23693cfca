#!/usr/bin/env bash
# Writes the catalog template: every text of the game's screens marked with
# Tr or TrLater in the sources (the companion's charts are not the game's).
#   tools/extract_texts.sh OUTPUT.pot      (run from the project's folder)
set -euo pipefail
out=$1
find src -name '*.cpp' -o -name '*.h' | grep -v '^src/stats/' | LC_ALL=C sort |
  xgettext --from-code=UTF-8 --language=C++ --keyword=Tr --keyword=TrLater --keyword=TrIn:1c,2 --sort-output --no-wrap \
           --add-location=file --package-name=zelvane --msgid-bugs-address=noreply@zelvane.invalid --files-from=- -o "$out"
