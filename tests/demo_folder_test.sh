#!/usr/bin/env bash
# The demo folder: where it lies, and that what the merchant saved there
# outlives one run of the demo.
set -u
root=${1:-.}
source "$root/scripts/lib/demo-folder.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED $1: expected [$2], got [$3]"
  fi
}

sample=$work/sample.html
printf '<html>tea</html>\r\n' >"$sample"

# Where: the override, else the user's data folder, else ~/.local/share.
check "override" "$work/mine" "$(QUILLCART_DEMO_DIR=$work/mine demo_folder)"
check "data folder" "$work/data/quillcart/demo" "$(unset QUILLCART_DEMO_DIR; XDG_DATA_HOME=$work/data demo_folder)"
check "home" "$work/home/.local/share/quillcart/demo" \
  "$(unset QUILLCART_DEMO_DIR XDG_DATA_HOME; HOME=$work/home demo_folder)"
check "created" yes "$([ -d "$work/data/quillcart/demo" ] && echo yes)"

# A first run copies the sample; a later one keeps the merchant's page.
folder=$work/demo
mkdir -p "$folder"
check "first run" new "$(prepare_demo_page "$folder" "$sample")"
check "first page" "$(cat "$sample")" "$(cat "$folder/shop.html")"
printf '<html>tea <form>MF-100</form></html>\r\n' >"$folder/shop.html"
check "second run" kept "$(prepare_demo_page "$folder" "$sample")"
check "saved page kept" '<html>tea <form>MF-100</form></html>' "$(tr -d '\r' <"$folder/shop.html")"
rm "$folder/shop.html"
check "deleted page" new "$(prepare_demo_page "$folder" "$sample")"
check "no leftovers" "shop.html" "$(ls -A "$folder")"

# A sample that cannot be read leaves no page behind.
rm "$folder/shop.html"
prepare_demo_page "$folder" "$work/missing.html" >/dev/null 2>&1
check "unreadable sample fails" 1 $?
check "no page from a failed copy" "" "$(ls -A "$folder")"

echo "demo folder: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
