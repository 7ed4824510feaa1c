#!/usr/bin/env bash
# Builds the benchmarks in build and runs those that compare two ways of
# doing one thing, then prints each ratio on one line with what it compares.
# Ratios rather than times, so figures from different machines can be set
# side by side.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/build-setup.sh
configure_plain -DQUILLCART_BENCH=ON >/dev/null
cmake --build build --target quillcart_bench quillcart_dialog_bench quillcart-sandbox quillcart

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
reps=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
build/bin/quillcart_bench "${reps[@]}" --benchmark_filter='ConvertGrowth|Post_|SandboxKeepAlive|Store(Read|Write)One_(KeptOpen|Now)' \
  --benchmark_format=json --benchmark_out="$out/core.json" --benchmark_out_format=json >/dev/null 2>"$out/core.log" ||
  { cat "$out/core.log" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen build/bin/quillcart_dialog_bench "${reps[@]}" --benchmark_format=json \
  --benchmark_out="$out/dialog.json" --benchmark_out_format=json >/dev/null 2>"$out/dialog.log" ||
  { cat "$out/dialog.log" >&2; exit 1; }

python3 - "$out/core.json" "$out/dialog.json" <<'EOF'
import json, sys

# The median of the repetitions, by the benchmark's name without the
# "/iterations:N" or "/manual_time" the library appends.
runs = {}
for path in sys.argv[1:]:
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("error_occurred"):
                sys.exit(f"{b['name']}: {b.get('error_message')}")
            if b.get("aggregate_name") == "median":
                name = b["run_name"].replace("/manual_time", "")
                runs[name.split("/iterations:")[0]] = b

def seconds(name):
    b = runs[name]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
    return b["real_time"] * scale

def line(ratio, what, detail):
    print(f"{ratio:8.2f}  {what}  ({detail})")

def shown(t):
    return f"{t * 1e3:.3f} ms" if t >= 1e-4 else f"{t * 1e6:.2f} us"

def pair(slow, fast, what):
    a, b = seconds(slow), seconds(fast)
    line(a / b, what, f"{shown(a)} / {shown(b)}")

pair("BM_DialogShown_ShowPurchase", "BM_DialogShown_EmptyDialog",
     "ShowPurchase export until its dialog is shown / an empty QDialog shown the same way")
pair("BM_ConvertGrowth/kb:450", "BM_ConvertGrowth/kb:90",
     "converting a 450 KB page / a 90 KB page (5 when linear)")
pair("BM_Post_HttpPost", "BM_Post_BareCurl",
     "HttpPost / bare libcurl, same body to the same loopback sandbox")
keep = runs["BM_SandboxKeepAliveRatio"]
line(keep["ratio"], "sandbox: a connection per request / requests on one kept-alive connection",
     f"{keep['per_connection_per_s']:.0f} / {keep['kept_alive_per_s']:.0f} requests per second")
pair("BM_StoreWriteOne_Now", "BM_StoreWriteOne_KeptOpen",
     "a store write (WriteProductValue) / the same write on a kept-open SQLite connection")
pair("BM_StoreReadOne_Now", "BM_StoreReadOne_KeptOpen",
     "a store read (ReadProductValue) / the same read on a kept-open SQLite connection")
EOF

# Whole runs of the command-line program, timed.
python3 scripts/time-commands.py build/bin
