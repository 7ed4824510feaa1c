#!/usr/bin/python3
"""Parses each HTML file with an HTML5 parser and lists every parse error.

A file that starts with "<!DOCTYPE" is taken as a whole document; anything
else is a fragment and is put into the body of a minimal document first.
Files are Windows-1252, as the product writes them. Exit status 0 when no
file has an error, 1 when some do, 2 when the parser is missing.
"""
import sys

try:
    import html5lib
except ImportError:
    print("html5lib is missing: apt-get install python3-html5lib", file=sys.stderr)
    sys.exit(2)


def check(path):
    with open(path, "rb") as f:
        text = f.read().decode("cp1252", errors="replace")
    if not text.lstrip().lower().startswith("<!doctype"):
        text = ("<!DOCTYPE html><html><head><meta charset=\"windows-1252\"><title>t</title></head><body>"
                + text + "</body></html>")
    parser = html5lib.HTMLParser(strict=False)
    parser.parse(text)
    return [(pos, code, data) for pos, code, data in parser.errors]


def main(paths):
    failed = False
    for path in paths:
        for (line, column), code, data in check(path):
            failed = True
            print(f"{path}:{line}:{column}: {code} {data}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
