#!/usr/bin/env bash
# The demo: installs what the build needs, builds Quillcart, starts a local
# stand-in for the hosted service with a demo merchant account, and opens the
# page editor on a sample shop page with the Quillcart toolbar over it.
# Everything it starts is stopped when the editor closes. It never touches
# the user's own store: the demo store lives in a throwaway folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

editor_on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:FrontPage.Editor 2>/dev/null | grep -q 'boolean true'
}

# The toolbar and the editor talk over the session bus: bring one up when
# there is none (a console login, a container), or when a page editor of the
# user's own already serves it (the demo must not drive that one).
if [ -z "${QUILLCART_DEMO_BUS:-}" ]; then
  bash scripts/install-deps.sh
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || editor_on_bus; then
    exec env QUILLCART_DEMO_BUS=1 dbus-run-session -- bash "$root/scripts/run.sh" "$@"
  fi
fi

source scripts/lib/build-setup.sh
configure_plain
cmake --build build
bin=$root/build/bin
for program in quillcart-sandbox quillcart zov quillcart-editor; do
  if [ ! -x "$bin/$program" ]; then
    echo "run.sh: $program was not built" >&2
    exit 1
  fi
done

demo=$(mktemp -d "${TMPDIR:-/tmp}/quillcart-demo.XXXXXX")
pids=()
cleanup() {
  if [ -f "$demo/toolbars" ]; then
    # Only a toolbar still running: its number may since have gone to another program.
    while read -r pid; do
      [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$bin/zov")" ] && pids+=("$pid")
    done <"$demo/toolbars"
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$demo"
}
trap cleanup EXIT INT TERM

# The demo merchant: account 1234, administrator password "demo".
merchant=1234
password=demo
"$bin/quillcart-sandbox" --port 0 --merchant "$merchant" --password "$password" \
  --state "$demo/sandbox.db" >"$demo/sandbox.out" 2>"$demo/sandbox.err" &
pids+=($!)
port=
for _ in $(seq 100); do
  port=$(head -n1 "$demo/sandbox.out" 2>/dev/null || true)
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "run.sh: the sandbox did not start:" >&2
  cat "$demo/sandbox.err" >&2
  exit 1
fi

# A private store pointed at the sandbox, a private data folder for the
# downloaded checkout page and the editor's record, and, when the login has
# none, a private runtime folder for the toolbar's temporary files.
export QUILLCART_STORE=$demo/store.db
export XDG_DATA_HOME=$demo/data
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 0700 "$demo/run"
  export XDG_RUNTIME_DIR=$demo/run
fi
service=cart.quillcart.example
product='Software\Oxmoor, Inc.\Quillcart'
"$bin/quillcart" account set "$merchant" "Harbour Lane Tea Company"
"$bin/quillcart" store set "$product" nCGIPATH "http://$service/o/order.dll"
"$bin/quillcart" store set "$product" nCGIRetrieve "http://$service/g/getorders.dll"
"$bin/quillcart" store set "$product" nAdminURL "http://$service/a/admin.dll"
"$bin/quillcart" store set "$product" Zov50Tutorial done
export QUILLCART_CONNECT_TO="$service:80:127.0.0.1:$port"

# The editor's Quillcart menu, as the installer registers it: its command
# starts the toolbar again after it was closed. It goes through a small
# launcher of the demo's own that notes each toolbar, so that they all stop
# with the editor.
{
  echo '#!/bin/sh'
  printf 'echo $$ >>%q\n' "$demo/toolbars"
  printf 'exec %q\n' "$bin/zov"
} >"$demo/launch-toolbar"
chmod 0700 "$demo/launch-toolbar"
"$bin/quillcart" store set --user 'Software\Microsoft\FrontPage\Editor\Init Menus' menuZovMain \
  'menuZovMain=2,,1,&Quillcart,Table'
"$bin/quillcart" store set --user 'Software\Microsoft\FrontPage\Editor\Init Commands' commandZov \
  "2,,1,\"Quillcart\", \"&Launch Quillcart\", \"$demo/launch-toolbar\",,0,\"Displays the Quillcart Toolbar\", "

cp "$root/data/demo/shop.html" "$demo/shop.html"
echo "Quillcart demo: sandbox on 127.0.0.1:$port, merchant $merchant, administrator password \"$password\"."
echo "Demo page: $demo/shop.html (a copy; the demo folder is removed when the editor closes)."

"$bin/quillcart-editor" "$demo/shop.html" &
editor=$!
pids+=("$editor")
# The toolbar drives the editor once it is on the bus.
for _ in $(seq 100); do
  editor_on_bus && break
  sleep 0.1
done
"$demo/launch-toolbar" &
wait "$editor" || true
