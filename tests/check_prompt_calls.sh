#!/usr/bin/env bash
# Fails when a file other than the prompt layer's Qt side calls one of Qt's
# modal dialogs or the desktop opener directly. Every folder of the source
# tree is read but the tests (which script the prompts) and build trees.
set -u
root=${1:-.}
cd "$root" || exit 2
allowed='services/ui/qt_prompter.cpp'
# A build tree inside the checkout is known by its CMakeCache.txt.
skip=(-name .git -o -path ./tests)
for dir in */; do
  [ -e "$dir/CMakeCache.txt" ] && skip+=(-o -path "./${dir%/}")
done
files=$(find . \( "${skip[@]}" \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print \
  | sed 's|^\./||' | sort)
hits=$(printf '%s\n' "$files" | grep -v -x -F "$allowed" | tr '\n' '\0' \
  | xargs -0 -r grep -n -H -E '\b(QMessageBox|QInputDialog|QColorDialog|QFileDialog|QDesktopServices)\b' \
  || true)
if [ -n "$hits" ]; then
  echo "Modal dialogs must go through the prompt layer:"
  echo "$hits"
  exit 1
fi
echo "prompt layer check: $(printf '%s\n' "$files" | wc -l) files, 0 direct calls"
