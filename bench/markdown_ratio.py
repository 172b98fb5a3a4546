#!/usr/bin/env python3
"""Runs markdown_bench and prints, per corpus and size class, our Markdown
layer's time over cmark-gfm's own renderer (medians of the CPU times of
interleaved runs; CPU time is less disturbed by other work on the machine).

Usage: markdown_ratio.py PATH/TO/markdown_bench [REPETITIONS]
"""
import json
import subprocess
import sys

PAIRS = [
    ("generated pages", "BM_CmarkGfmHtml", "BM_VornMarkdown"),
    ("real, under 10 kB", "BM_RealCmarkGfmHtml/0", "BM_RealVornMarkdown/0"),
    ("real, 10-100 kB", "BM_RealCmarkGfmHtml/1", "BM_RealVornMarkdown/1"),
    ("real, over 100 kB", "BM_RealCmarkGfmHtml/2", "BM_RealVornMarkdown/2"),
]


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: markdown_ratio.py PATH/TO/markdown_bench [REPETITIONS]")
    reps = sys.argv[2] if len(sys.argv) > 2 else "10"
    out = subprocess.run(
        [sys.argv[1], "--benchmark_filter=CmarkGfmHtml|VornMarkdown",
         "--benchmark_repetitions=" + reps, "--benchmark_enable_random_interleaving=true",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = b["cpu_time"]
    print("%-20s %12s %12s %7s" % ("corpus", "cmark-gfm ms", "ours ms", "ratio"))
    for label, theirs, ours in PAIRS:
        if theirs in medians and ours in medians:
            print("%-20s %12.2f %12.2f %7.2f" % (label, medians[theirs], medians[ours],
                                                  medians[ours] / medians[theirs]))


if __name__ == "__main__":
    main()
