#!/usr/bin/env python3
"""Times folio-lint on a generated chapter table of quoted multi-line cells against Python's
csv module reading the same file, in the same run, and prints the ratio.

    bench/tools/lint_speed.py --lint build/release/tools/folio-lint [--megabytes 20] [--runs 5]

Each side is timed as a whole process (start-up, reading, work, exit); the best of the runs
counts. The generated file stays only for the run.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

HEADER = ("id,label,type,conditions,then,else,price,bg_img,bg_anim,bg_sound,bg_effect,view,"
          "image,emotion,title,text,prompt\n")

PYTHON_READER = """
import csv, sys
rows = 0
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for row in csv.reader(f):
        rows += 1
print(rows)
"""


def write_table(path, megabytes):
    target = megabytes * 1024 * 1024
    size = 0
    page = 0
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write(HEADER)
        size += len(HEADER)
        while size < target:
            if page:
                out.write("\n")  # rows are separated; a table has no final line break
                size += 1
            page += 1
            text = ('"Line one of page {0}, with a comma, and {{name}} in it.\n'
                    'Line two says ""hello"" in quotes;\n'
                    'line three: the harbor, the light, the long night ahead of us all.\n'
                    'Line four, the end."').format(page)
            row = ("{0},,{1},n > {2},n = n + 1,,,harbor,fade_in,wind,,main,keeper,worried,"
                   "\"Keeper, {0}\",{3},\"Tap,\nto go on\"").format(
                       page, "DL" if page % 2 else "T", page % 7, text)
            out.write(row)
            size += len(row.encode("utf-8"))
    return page


def best_time(command, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        if result.returncode not in (0, 1):
            sys.exit("{} failed: {}".format(command[0], result.stderr.decode(errors="replace")))
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lint", required=True, help="the folio-lint program (a release build)")
    parser.add_argument("--megabytes", type=int, default=20)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        table = os.path.join(folder, "big.csv")
        pages = write_table(table, args.megabytes)
        size = os.path.getsize(table)
        lint = best_time([args.lint, table], args.runs)
        python = best_time([sys.executable, "-c", PYTHON_READER, table], args.runs)
    mb = size / 1e6
    print("table: {:.1f} MB, {} pages of quoted multi-line cells".format(mb, pages))
    print("folio-lint:        {:7.3f} s  {:7.1f} MB/s".format(lint, mb / lint))
    print("python csv module: {:7.3f} s  {:7.1f} MB/s".format(python, mb / python))
    print("ratio (python / folio-lint): {:.1f}x".format(python / lint))


if __name__ == "__main__":
    main()
