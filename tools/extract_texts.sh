#!/usr/bin/env bash
# Writes the catalog template: every text of the game's screens and of the
# companion's charts marked with Tr, TrIn, TrLater or TrLaterIn in the sources,
# and the browser page's own texts, marked with TrLaterIn in web/page.js.
#   tools/extract_texts.sh OUTPUT.pot      (run from the project's folder)
set -euo pipefail
out=$1
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
  xgettext --from-code=UTF-8 --language=C++ --keyword=Tr --keyword=TrLater --keyword=TrCount:1,1 --keyword=TrLaterCount:1,1 --keyword=TrIn:1c,2 --keyword=TrLaterIn:1c,2 \
           --add-comments=TRANSLATORS: --sort-output --no-wrap \
           --add-location=file --package-name=zelvane --msgid-bugs-address=noreply@zelvane.invalid --files-from=- -o "$out"
xgettext --from-code=UTF-8 --language=JavaScript --keyword=TrLaterIn:1c,2 --join-existing --sort-output --no-wrap \
         --add-location=file --package-name=zelvane --msgid-bugs-address=noreply@zelvane.invalid web/page.js -o "$out"
