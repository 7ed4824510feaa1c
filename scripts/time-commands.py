#!/usr/bin/env python3
"""Times whole runs of the command-line program on small and large inputs
and prints each comparison as one ratio (slower / faster; the medians of
paired runs), as scripts/bench-ratios.sh prints its own.

    scripts/time-commands.py build/bin [RUNS]

A whole run is what a merchant waits for: the program's start, the store
and the file reads and the output, so a fixed cost of the start makes
small inputs cheap and the ratios show how the rest grows. The inputs are
made in a temporary folder with a throwaway store (QUILLCART_STORE).
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

BIN = sys.argv[1]
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7
QUILLCART = os.path.join(BIN, "quillcart")


def run(args, env, out=None):
    return subprocess.run(args, env=env, stdout=subprocess.PIPE if out is None else out,
                          stderr=subprocess.DEVNULL, check=True).stdout


def paired_medians(commands, env):
    """The median seconds of each command, run in turn RUNS times after
    one warm-up round, so that a change of the machine's load meets all."""
    times = [[] for _ in commands]
    for round_ in range(RUNS + 1):
        for i, command in enumerate(commands):
            start = time.perf_counter()
            run(command, env, out=subprocess.DEVNULL)
            if round_:
                times[i].append(time.perf_counter() - start)
    return [statistics.median(t) for t in times]


def line(ratio, what, detail):
    print(f"{ratio:8.2f}  {what}  ({detail})")


def page_of(megabytes, buttons, snippets):
    """A page of about `megabytes` MB with `buttons` store buttons spread
    through designer text, of the three kinds in turn."""
    filler = '<p>Designer text with <b>markup</b> and a <a href="x.htm">link</a>.</p>\r\n'
    size = megabytes * 1000 * 1000
    gap = size // (buttons + 1)
    parts = []
    for i in range(buttons):
        parts.append(filler * (gap // len(filler)))
        parts.append(snippets[i % len(snippets)])
    parts.append(filler * (gap // len(filler)))
    return "<html><body>\r\n" + "".join(parts) + "</body></html>\r\n"


def catalogue_csv(rows):
    lines = ["sku,description,price,weight,option,option2,break"]
    for i in range(rows):
        lines.append(f'SKU-{i},"Product {i}, boxed",{1 + i % 50}.25,1.5,Size:Small,Size:Large:2,10:{i % 50}.00')
    return "\n".join(lines) + "\n"


def main():
    with tempfile.TemporaryDirectory(prefix="quillcart-timed-") as folder:
        env = dict(os.environ, QUILLCART_STORE=os.path.join(folder, "store.db"), LC_ALL="C.UTF-8")
        run([QUILLCART, "account", "set", "1234", "Acme Widgets"], env)

        snippets = [
            run([QUILLCART, "button", "purchase", "--sku", "MF-100", "--description", "Morning Fog",
                 "--price", "8.50", "--weight", "0.25", "--option", "Size:Small", "--option", "Size:Large:2"],
                env).decode(),
            run([QUILLCART, "button", "view-cart", "--caption", "View Cart"], env).decode(),
            run([QUILLCART, "button", "get-orders", "--caption", "My Orders"], env).decode(),
        ]
        pages = {}
        for megabytes, buttons in ((1, 242), (10, 2415)):
            pages[megabytes] = os.path.join(folder, f"page{megabytes}.html")
            with open(pages[megabytes], "w", newline="") as f:
                f.write(page_of(megabytes, buttons, snippets))
        small, large, bare = paired_medians([[QUILLCART, "inspect", pages[1]], [QUILLCART, "inspect", pages[10]],
                                             ["cat", pages[10]]], env)
        line(large / small, "quillcart inspect: a 10 MB page / a 1 MB page, a button every 4 KB (10 when linear)",
             f"{large * 1e3:.1f} ms / {small * 1e3:.1f} ms")
        line(large / bare, "quillcart inspect of the 10 MB page / a bare read of it (cat)",
             f"{large * 1e3:.1f} ms / {bare * 1e3:.1f} ms")

        commands = []
        for rows in (10, 2000):
            csv = os.path.join(folder, f"catalogue{rows}.csv")
            with open(csv, "w") as f:
                f.write(catalogue_csv(rows))
            page = os.path.join(folder, f"shop{rows}.html")
            with open(page, "w") as f:
                f.write("<html><body>\n<!-- quillcart:catalogue -->\n</body></html>\n")
            commands.append([QUILLCART, "catalogue", csv, "--page", page])
        few, many = paired_medians(commands, env)
        line(many / few, "quillcart catalogue --page: 2,000 products / 10 products",
             f"{many * 1e3:.1f} ms / {few * 1e3:.1f} ms")


main()
