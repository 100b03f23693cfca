#!/usr/bin/env bash
# Every text marked for translation in the sources has a translation in every
# PO file, each PO file compiles with its formats checked, and the template in
# po/ is the one the sources give.
#   tests/text/catalogs_complete.sh SCRATCH_FOLDER     (run from the project's folder)
set -euo pipefail
scratch=$1
mkdir -p "$scratch"
tools/extract_texts.sh "$scratch/zelvane.pot" 2>/dev/null
status=0
# The template without its creation date.
strip_date() { grep -v '^"POT-Creation-Date:' "$1"; }
if ! diff <(strip_date po/zelvane.pot) <(strip_date "$scratch/zelvane.pot") >"$scratch/pot.diff"; then
  echo "po/zelvane.pot is not what the sources give (make it again: tools/extract_texts.sh po/zelvane.pot):"
  cat "$scratch/pot.diff"
  status=1
fi
for po in po/*.po; do
  # Every msgid of the sources is in the PO file ...
  if ! msgcmp "$po" "$scratch/zelvane.pot"; then
    echo "$po lacks texts of the sources"
    status=1
  fi
  # ... translated, and not marked fuzzy.
  untranslated=$(msgattrib --untranslated --no-obsolete "$po" | grep -c '^msgid "..*"' || true)
  fuzzy=$(msgattrib --only-fuzzy --no-obsolete "$po" | grep -c '^msgid "..*"' || true)
  if [ "$untranslated" != 0 ] || [ "$fuzzy" != 0 ]; then
    echo "$po: $untranslated untranslated, $fuzzy fuzzy"
    status=1
  fi
  msgfmt --check -o /dev/null "$po" || status=1
done
exit $status
