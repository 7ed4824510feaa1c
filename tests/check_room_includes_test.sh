#!/usr/bin/env bash
# The room include check on small trees: each case is an include that must be
# refused with its line, and a tree of includes that point down passes.
set -u
check=$(dirname "$0")/check_room_includes.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failed=0

# file | include | the line the check must print
cases=(
  "services/store.cpp|storefront/tags.h|services/store.cpp:1: services includes storefront/tags.h of storefront, which is not below it"
  "services/ui/prompter.cpp|settings/ui/password.h|services/ui/prompter.cpp:1: services includes settings/ui/password.h of settings, which is not below it"
  "menu/toolbar.cpp|editor/session.h|menu/toolbar.cpp:1: menu includes editor/session.h of editor, which is not below it"
  "storefront/writer.cpp|services/ui/text.h|storefront/writer.cpp:1: the logic of storefront includes the widgets of services/ui/text.h"
  "settings/upload.cpp|tests/support/fake.h|settings/upload.cpp:1: includes tests/support/fake.h, which is in no room"
  "toolbar/main.cpp|services/store.h|toolbar/main.cpp: in no room (name its folder in the floors of this check)"
)
# A tree whose includes point down or stay in their room; "ui_form.h" names
# no file of the tree (generated or the system's) and is passed over.
put() {
  local file=$1
  shift
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$@" >"$tree/$file"
}
for header in services/store.h storefront/tags.h settings/ui/password.h editor/session.h services/ui/text.h \
              tests/support/fake.h include/zovcust.h; do
  put "$header" '#pragma once'
done
put checkout/page.cpp '#include "services/store.h"' '#include "storefront/tags.h"'
put storefront/ui/form.h '#include "storefront/tags.h"' '#include "services/ui/text.h"' '#include "ui_form.h"'
put component/extension.cpp '#include "zovcust.h"' '#include "services/ui/text.h"'

if ! out=$("$check" "$tree"); then
  echo "FAIL a tree whose includes point down is refused:"
  echo "$out"
  failed=1
fi

for entry in "${cases[@]}"; do
  IFS='|' read -r file header expected <<<"$entry"
  put "$file" "#include \"$header\""
  out=$("$check" "$tree")
  status=$?
  if [ "$status" -ne 1 ] || ! grep -qxF "$expected" <<<"$out"; then
    echo "FAIL $file including $header (exit $status):"
    echo "$out"
    failed=1
  fi
  rm -f "$tree/$file"
done

[ "$failed" -eq 0 ] && echo "room include check test: ${#cases[@]} refusals and a clean tree as expected"
exit "$failed"
