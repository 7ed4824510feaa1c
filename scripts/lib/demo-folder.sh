# shellcheck shell=bash
# Sourced by scripts/run.sh: where the demo keeps what the merchant makes.
#
# The demo folder outlives the editor: the shop page, the demo store and the
# sandbox's orders stay there from one run to the next. Only the session's
# own files (the toolbar launcher, the sandbox's output) go with the editor.
#
#   demo_folder                   the folder, created when missing
#   prepare_demo_page FOLDER PAGE copies PAGE in as shop.html unless one is
#                                 there; prints "new" or "kept"

demo_folder() {
  local folder=${QUILLCART_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/quillcart/demo}
  mkdir -p "$folder" || return 1
  (cd "$folder" && pwd)
}

prepare_demo_page() {
  local folder=$1 sample=$2
  if [ -e "$folder/shop.html" ]; then
    echo kept
    return 0
  fi
  # Written whole, then renamed: a page is never left half copied.
  cp "$sample" "$folder/.shop.html.new" && mv "$folder/.shop.html.new" "$folder/shop.html" || return 1
  echo new
}
