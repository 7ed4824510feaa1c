#!/usr/bin/env bash
# Fails when a file includes a header of a higher room. The rooms stand on
# floors, lowest first; an include points into its own room or to a lower
# floor, never up and never sideways into another room of the same floor.
# A room's ui/ folder is part of it, but in the library's rooms a file outside
# a ui/ folder includes nothing from one: the logic builds without widgets.
# The tests, benchmarks and fuzzers stand over every room and are not read.
set -u
root=${1:-.}
cd "$root" || exit 2

# One line per floor, lowest first; rooms on one line are peers. A room
# named a+b spans both folders (the exports and the library's public header).
# The library's rooms are each one static library of the build (CMakeLists.txt).
library_floors=(
  "services"
  "storefront"
  "settings"
  "checkout"
  "exports+include"
)
program_floors=(
  "automation"
  "menu component editor installer"
  "cli sandbox tools"
)
unchecked=(tests bench fuzz)

# A build tree inside the checkout is known by its CMakeCache.txt.
outside=(-name .git)
for dir in */; do
  [ -e "$dir/CMakeCache.txt" ] && outside+=(-o -path "./${dir%/}")
done
skip=("${outside[@]}")
for dir in "${unchecked[@]}"; do skip+=(-o -path "./$dir"); done
sources=$(find . \( "${skip[@]}" \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print \
  | sed 's|^\./||' | sort)
[ -n "$sources" ] || { echo "room include check: no sources under $root"; exit 2; }

# Every header a source may name (the unchecked folders' too, so that an
# include of a test helper is seen).
headers=$(find . \( "${outside[@]}" \) -prune -o -type f -name '*.h' -print | sed 's|^\./||')

printf '%s\n' "$sources" | xargs -d '\n' awk -v floors="$(printf '%s\n' "${library_floors[@]}" "${program_floors[@]}")" \
  -v library_floors="${#library_floors[@]}" \
  -v headers="$headers" -v sources="$sources" '
  BEGIN {
    n = split(floors, lines, "\n")
    for (f = 1; f <= n; f++) {
      m = split(lines[f], rooms, " ")
      if (m == 0) continue
      for (r = 1; r <= m; r++) {
        floor_of[rooms[r]] = f
        k = split(rooms[r], folders, "+")
        for (d = 1; d <= k; d++) room_of_folder[folders[d]] = rooms[r]
      }
    }
    k = split(headers, list, "\n")
    for (i = 1; i <= k; i++) exists[list[i]] = 1
    files = split(sources, list, "\n")
    for (i = 1; i <= files; i++) {
      if (room(list[i]) != "") continue
      print list[i] ": in no room (name its folder in the floors of this check)"
      failures++
    }
  }
  # The room of a path: its longest folder that names a room.
  function room(path,   dir) {
    dir = path
    while (sub(/\/[^\/]*$/, "", dir)) if (dir in room_of_folder) return room_of_folder[dir]
    return ""
  }
  function in_ui(path) { return path ~ /(^|\/)ui\// }
  function folder(path,   dir) {
    dir = path
    return sub(/\/[^\/]*$/, "", dir) ? dir "/" : ""
  }
  FNR == 1 { from = room(FILENAME) }
  from != "" && /^[ \t]*#[ \t]*include[ \t]*"/ {
    header = $0
    sub(/^[^"]*"/, "", header)
    sub(/".*$/, "", header)
    # Found beside the file, from the top of the tree, or in include/; a
    # header found nowhere is generated or the system'"'"'s.
    target = ""
    if ((folder(FILENAME) header) in exists) target = folder(FILENAME) header
    else if (header in exists) target = header
    else if (("include/" header) in exists) target = "include/" header
    if (target == "") next
    to = room(target)
    if (to == "") {
      print FILENAME ":" FNR ": includes " target ", which is in no room"
      failures++
    } else if (to != from && floor_of[to] >= floor_of[from]) {
      print FILENAME ":" FNR ": " from " includes " target " of " to ", which is not below it"
      failures++
    } else if (floor_of[from] <= library_floors && !in_ui(FILENAME) && in_ui(target)) {
      print FILENAME ":" FNR ": the logic of " from " includes the widgets of " target
      failures++
    }
  }
  END {
    if (failures) {
      print "room include check: " failures " includes point up or sideways (" files " files)"
      exit 1
    }
    print "room include check: " files " files, every include points down or stays in its room"
  }' || exit 1
