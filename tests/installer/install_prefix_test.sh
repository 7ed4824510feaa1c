#!/usr/bin/env bash
# Installs the build into a temporary prefix (under a DESTDIR, so that a file
# written anywhere else shows), then runs the installed programs from there:
# they must find the library and its data from where they lie, not from the
# build tree.   install_prefix_test.sh BUILD_DIR CMAKE
set -euo pipefail
build=$(cd "$1" && pwd)
cmake=$2
work=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/quillcart-install.XXXXXX")")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

prefix=/opt/quillcart-test
stage=$work/stage
DESTDIR=$stage "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"
root=$stage$prefix

# Nothing outside the prefix, and every file of the manifest inside it.
outside=$(cd "$stage" && find . \( -type f -o -type l \) ! -path ".$prefix/*")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
while read -r file; do
  case "$file" in "$prefix"/*) ;; *) fail "manifest names a file outside the prefix: $file" ;; esac
  [ -e "$stage$file" ] || fail "manifest names a file not installed: $file"
done <"$build/install_manifest.txt"

expect_file() {
  [ -f "$root/$1" ] || fail "not installed: $1"
}
for file in bin/quillcart bin/quillcart-editor bin/zov bin/quillcart-sandbox bin/zovcall bin/quillcart-setup \
  lib/quillcart/libzovcust.so lib/quillcart/help.zov lib/quillcart/about.png lib/quillcart/zovpurchase.gif \
  lib/quillcart/pages/index.html lib/quillcart-editor/components/zovfp/libzovfp.so \
  lib/quillcart-editor/components/zovfp/zovfp.inf share/quillcart/demo/shop.html \
  share/applications/quillcart-editor.desktop share/applications/zov.desktop \
  share/icons/hicolor/scalable/apps/quillcart-editor.svg share/icons/hicolor/scalable/apps/quillcart-toolbar.svg \
  share/bash-completion/completions/quillcart share/dbus-1/services/FrontPage.Editor.service \
  share/dbus-1/services/FrontPage.Explorer.service; do
  expect_file "$file"
done

# No path of the build tree in a search path or a text file; the bus starts
# the editor where it is installed.
while IFS= read -r -d '' file; do
  if head -c 4 "$file" | grep -q 'ELF'; then
    if readelf -d "$file" | grep -E 'RPATH|RUNPATH' | grep -qF "$build"; then fail "build path in the search path of $file"; fi
  elif grep -qF "$build" "$file"; then
    fail "build path in $file"
  fi
done < <(find "$root" -type f -print0)
grep -qx "Exec=$prefix/bin/quillcart-editor" "$root/share/dbus-1/services/FrontPage.Editor.service" ||
  fail "the editor's service file does not start $prefix/bin/quillcart-editor"
grep -q 'complete .*-F _quillcart quillcart' "$root/share/bash-completion/completions/quillcart" ||
  fail "the completion script is not the program's"

# The programs, run where they lie, with nothing pointing at the build tree.
export QUILLCART_STORE=$work/store.db XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data HOME=$work/home
unset LD_LIBRARY_PATH QUILLCART_EDITOR_COMPONENTS
version=$("$root/bin/quillcart" --version)
[ "$version" = "quillcart $("$build/bin/quillcart" --version | sed 's/^quillcart //')" ] || fail "--version said: $version"

"$root/bin/quillcart" account set 1234 "Acme Widgets"
button=$("$root/bin/quillcart" button purchase --sku MF-100 --description "Morning Fog" --price 8.50)
case "$button" in
  *'<form'*'"MF-100"'*'"$8.5"'*) ;;
  *) fail "the installed quillcart wrote no purchase button: $button" ;;
esac

# The library, loaded by a program through its RPATH, knows its own folder.
folder=$("$root/bin/zovcall" GetDllPath | tail -n 1)
[ "$folder" = "$root/lib/quillcart/" ] || fail "the installed library reports its folder as $folder"
# The toolbar and the component extension (loaded into the editor) load the
# installed library, whose folder holds the pictures and help.zov.
for object in bin/zov bin/zovcall lib/quillcart-editor/components/zovfp/libzovfp.so; do
  found=$(ldd "$root/$object" | awk '$1 == "libzovcust.so" { print $3 }')
  [ -n "$found" ] && [ "$(realpath "$found")" = "$root/lib/quillcart/libzovcust.so" ] ||
    fail "$object loads libzovcust.so from '$found'"
done

# A program that does not load the library still finds the maker's pages
# beside it: setup's error message names the installed support page.
mkdir -p "$work/records"
if QUILLCART_EDITOR_RECORDS=$work/records QUILLCART_SHARED_DIR=$work/shared \
  "$root/bin/quillcart-setup" --unattended 2>"$work/setup.err"; then
  fail "setup installed without an editor to install into"
fi
grep -qF "(file://$root/lib/quillcart/pages/index.html)" "$work/setup.err" ||
  fail "setup's message names another support page: $(cat "$work/setup.err")"

# The installed setup takes its medium from the installed tree and installs
# into the installed editor once it has recorded itself; a run that cannot
# install says why and leaves store and editor as they were.
records=$work/setup-records shared=$work/setup-shared
editor_code='{F8119365-D2DA-11D3-8631-00500483860A}'
record_editor() { mkdir -p "$records" && printf '[Components]\n%s=%s\n' "$editor_code" "$1" >"$records/components.ini"; }
run_setup() {
  QUILLCART_EDITOR_RECORDS=$records QUILLCART_SHARED_DIR=$shared "$root/bin/quillcart-setup" --unattended \
    >"$work/setup.out" 2>"$work/setup.err"
}
value() { "$root/bin/quillcart" store get "$@" 2>/dev/null; }
commands_key='Software\Microsoft\FrontPage\Editor\Init Commands'
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillcart Version 5.0'
nothing_written() {  # what the case is; the folder that must not be there (default bin/components)
  [ ! -e "${2:-$root/bin/components}" ] || fail "$1: ${2:-$root/bin/components} is there"
  [ -z "$(value 'Software\Oxmoor, Inc.\Quillcart' ZOVDir)" ] || fail "$1: setup wrote ZOVDir"
  [ -z "$(value --user "$commands_key" commandZov)" ] || fail "$1: setup wrote the menu command"
  [ -z "$(value "$uninstall_key" InstallLocation)" ] || fail "$1: setup wrote the uninstall entry"
}
expect_refusal() {  # what the case is, the words setup must say
  if run_setup; then fail "$1: setup installed"; fi
  grep -qF "$2" "$work/setup.err" || fail "$1: setup said: $(cat "$work/setup.err")"
  nothing_written "$1"
}
rm -rf "$records"
expect_refusal "no editor recorded" "No page editor has recorded itself"
record_editor "$work/removed/bin/quillcart-editor"
expect_refusal "the recorded editor is gone" "$work/removed/bin/quillcart-editor, no longer exists"
record_editor "$root/bin/quillcart-editor"
touch "$shared"  # a file where the shared data folder must go: the copies fail
expect_refusal "the copies fail" "Error copying files"
[ ! -e "$shared" ] || [ -f "$shared" ] || fail "the shared data folder's place was changed"
rm -f "$shared"

if run_setup; then
  for file in zov zovfp.inf libzovfp.so; do
    [ -f "$root/bin/components/zovfp/$file" ] || fail "setup did not install bin/components/zovfp/$file"
  done
  for file in uninstallzov5 libzovcust.so help.zov zovpurchase.gif; do
    [ -f "$shared/$file" ] || fail "setup did not install $file into the shared data folder"
  done
  command=$(value --user "$commands_key" commandZov)
  toolbar=$(printf '%s' "$command" | sed -n 's/.*"&Launch Quillcart", "\([^"]*\)".*/\1/p')
  [ "$toolbar" = "$root/bin/components/zovfp/zov" ] && [ -x "$toolbar" ] ||
    fail "the menu command starts '$toolbar': $command"
  for object in bin/components/zovfp/zov bin/components/zovfp/libzovfp.so; do
    found=$(ldd "$root/$object" | awk '$1 == "libzovcust.so" { print $3 }')
    [ -n "$found" ] && [ "$(realpath "$found")" = "$root/lib/quillcart/libzovcust.so" ] ||
      fail "setup's $object loads libzovcust.so from '$found'"
  done
  [ "$(value "$uninstall_key" URLInfoAbout)" = "https://www.quillcart.example/" ] ||
    fail "the uninstall entry's support address is $(value "$uninstall_key" URLInfoAbout)"
  if QUILLCART_EDITOR_RECORDS=$records QUILLCART_SHARED_DIR=$shared "$shared/uninstallzov5" --unattended \
    >"$work/uninstall.out" 2>&1; then
    nothing_written "after the uninstaller" "$root/bin/components/zovfp"
  else
    fail "the installed uninstaller failed: $(cat "$work/uninstall.out")"
  fi
else
  fail "the installed setup did not install: $(cat "$work/setup.err")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed into $prefix under a DESTDIR: $(find "$stage" -type f | wc -l) files, all in the prefix"
