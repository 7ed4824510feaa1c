#!/usr/bin/env bash
# Fails when a file other than the prompt layer's Qt side calls one of Qt's
# modal dialogs or the desktop opener directly.
set -u
root=${1:-.}
cd "$root" || exit 2
allowed='services/ui/qt_prompter.cpp'
hits=$(grep -rn -E '\b(QMessageBox|QInputDialog|QColorDialog|QFileDialog|QDesktopServices)\b' \
  --include='*.cpp' --include='*.h' storefront settings checkout services menu component installer cli tools sandbox 2>/dev/null \
  | grep -v "^$allowed:" || true)
if [ -n "$hits" ]; then
  echo "Modal dialogs must go through the prompt layer:"
  echo "$hits"
  exit 1
fi
echo "prompt layer check: 1 passed, 0 failed"
