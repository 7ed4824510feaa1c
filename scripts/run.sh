#!/usr/bin/env bash
# The demo: installs what the build needs, builds the programs the demo uses
# (no tests, no benchmarks) in build-demo/, starts a local stand-in for the
# hosted service with a demo merchant account, and opens the page editor on a
# sample shop page with the Quillcart toolbar over it. The programs it starts
# stop when the editor closes; the demo folder (the page, the demo store, the
# orders) stays for the next run. It never touches the user's own store.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export QUILLCART_DEMO_STARTED=${QUILLCART_DEMO_STARTED:-$(date +%s)}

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

# Its own tree, apart from build/ (the tests' tree), so the two never
# reconfigure each other; Ninja reruns CMake itself when a list file changed.
tree=$root/build-demo
bin=$tree/bin
programs=(quillcart-sandbox quillcart zov quillcart-editor)
first_build=
for program in "${programs[@]}" libzovfp.so; do
  [ -e "$bin/$program" ] || first_build=1
done
cores=$(nproc 2>/dev/null || echo 1)
if [ -n "$first_build" ]; then
  # 274 s on 2 cores from a fresh clone with an empty compiler cache, while
  # other builds shared the machine: about 550 s of processor time.
  minutes=$(( (550 / cores + 59) / 60 ))
  echo "run.sh: first build of the demo's programs with $cores cores: about $minutes minutes" \
       "(less with a warm compiler cache). Later runs start in a few seconds."
fi
source scripts/lib/build-setup.sh
if [ ! -f "$tree/build.ninja" ]; then
  configure_demo "$tree" >/dev/null
fi
build_started=$(date +%s)
cmake --build "$tree" --parallel "$cores" --target "${programs[@]}" zovfp
[ -n "$first_build" ] && echo "run.sh: the build took $(( $(date +%s) - build_started )) s."
for program in "${programs[@]}"; do
  if [ ! -x "$bin/$program" ]; then
    echo "run.sh: $program was not built" >&2
    exit 1
  fi
done

source scripts/lib/demo-folder.sh
demo=$(demo_folder)
# What lives only as long as this run: the toolbar launcher, the sandbox's
# output, a runtime folder when the login has none.
session=$(mktemp -d "${TMPDIR:-/tmp}/quillcart-demo.XXXXXX")
pids=()
cleanup() {
  if [ -f "$session/toolbars" ]; then
    # Only a toolbar still running: its number may since have gone to another program.
    while read -r pid; do
      [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$bin/zov")" ] && pids+=("$pid")
    done <"$session/toolbars"
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$session"
}
trap cleanup EXIT INT TERM

# The demo merchant: account 1234, administrator password "demo". A fixed
# port, so the buttons saved in the demo page still reach the sandbox on the
# next run.
merchant=1234
password=demo
start_sandbox() {
  "$bin/quillcart-sandbox" --port "$1" --merchant "$merchant" --password "$password" \
    --state "$demo/sandbox.db" >"$session/sandbox.out" 2>"$session/sandbox.err" &
  sandbox=$!
  port=
  for _ in $(seq 100); do
    port=$(head -n1 "$session/sandbox.out" 2>/dev/null || true)
    [ -n "$port" ] && return 0
    kill -0 "$sandbox" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
wanted_port=${QUILLCART_DEMO_PORT:-47862}
if ! start_sandbox "$wanted_port"; then
  if grep -q -i 'state\|database\|locked' "$session/sandbox.err"; then
    echo "run.sh: the sandbox did not start (is another demo running on $demo?):" >&2
    cat "$session/sandbox.err" >&2
    exit 1
  fi
  echo "run.sh: port $wanted_port is taken; buttons saved on an earlier run post to it and not to this sandbox."
  start_sandbox 0 || {
    echo "run.sh: the sandbox did not start:" >&2
    cat "$session/sandbox.err" >&2
    exit 1
  }
fi
pids+=("$sandbox")

# The demo store pointed at the sandbox: the buttons in the page post
# straight to its loopback address; the library's own posts keep the
# service's name and are routed to it.
export QUILLCART_STORE=$demo/store.db
export XDG_DATA_HOME=$demo/data
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 0700 "$session/run"
  export XDG_RUNTIME_DIR=$session/run
fi
service=cart.quillcart.example
sandbox_url=http://127.0.0.1:$port
product='Software\Oxmoor, Inc.\Quillcart'
"$bin/quillcart" account set "$merchant" "Harbour Lane Tea Company"
"$bin/quillcart" store set "$product" nCGIPATH "$sandbox_url/o/order.dll"
"$bin/quillcart" store set "$product" nCGIRetrieve "$sandbox_url/g/getorders.dll"
"$bin/quillcart" store set "$product" nAdminURL "http://$service/a/admin.dll"
"$bin/quillcart" store set "$product" Zov50Tutorial done
export QUILLCART_CONNECT_TO="$service:80:127.0.0.1:$port"

# The editor's Quillcart menu, as the installer registers it: its command
# starts the toolbar again after it was closed. It goes through a small
# launcher of the demo's own that notes each toolbar, so that they all stop
# with the editor.
{
  echo '#!/bin/sh'
  printf 'echo $$ >>%q\n' "$session/toolbars"
  printf 'exec %q\n' "$bin/zov"
} >"$session/launch-toolbar"
chmod 0700 "$session/launch-toolbar"
"$bin/quillcart" store set --user 'Software\Microsoft\FrontPage\Editor\Init Menus' menuZovMain \
  'menuZovMain=2,,1,&Quillcart,Table'
"$bin/quillcart" store set --user 'Software\Microsoft\FrontPage\Editor\Init Commands' commandZov \
  "2,,1,\"Quillcart\", \"&Launch Quillcart\", \"$session/launch-toolbar\",,0,\"Displays the Quillcart Toolbar\", "

page_state=$(prepare_demo_page "$demo" "$root/data/demo/shop.html")
echo "Quillcart demo: sandbox on $sandbox_url, merchant $merchant, administrator password \"$password\"."
if [ "$page_state" = kept ]; then
  echo "Demo folder: $demo (your page from the last run; delete the folder to start afresh)."
else
  echo "Demo folder: $demo (a fresh copy of the tea shop; it stays when the editor closes)."
fi

"$bin/quillcart-editor" "$demo/shop.html" &
editor=$!
pids+=("$editor")
# The toolbar drives the editor once it is on the bus.
for _ in $(seq 100); do
  editor_on_bus && break
  sleep 0.1
done
echo "run.sh: the demo is up, $(( $(date +%s) - QUILLCART_DEMO_STARTED )) s after the start."
"$session/launch-toolbar" &
wait "$editor" || true
