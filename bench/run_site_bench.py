#!/usr/bin/env python3
"""Times whole builds of generated sites against the floor.

Usage: run_site_bench.py [--build DIR] [--vorn BINARY] [--runs R] [--threads T] [--work DIR] [SIZES...]

For each size (default 1000 10000 100000) it writes the site once with
gen_site.py (kept in the work folder for later runs), then builds it R times
with DIR/vorn and runs DIR/bench/floor R times, alternating the two, each
into an emptied output folder. Both get T worker threads: vorn through
VORN_MAXPROCS, the floor through its argument. It prints, for each size,
the median wall time, CPU time (user + system) and peak resident memory of
each program and vorn's figure divided by the floor's, one line per figure.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(argv, env):
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit("%s failed (%d):\n%s" % (" ".join(argv), proc.returncode, err))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build-rel"))
    ap.add_argument("--vorn", help="the vorn binary to time (default: DIR/vorn)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--threads", type=int, default=8)
    ap.add_argument("--work", default="/tmp/vorn-site-bench")
    ap.add_argument("sizes", nargs="*", type=int, default=[1000, 10000, 100000])
    args = ap.parse_args()
    vorn = args.vorn or os.path.join(args.build, "vorn")
    floor = os.path.join(args.build, "bench", "floor")
    for p in (vorn, floor):
        if not os.access(p, os.X_OK):
            sys.exit("missing %s: build the vorn and floor targets in a release folder" % p)
    env = dict(os.environ, VORN_MAXPROCS=str(args.threads))
    print("load average before: %.1f %.1f %.1f (%d cores)" % (*os.getloadavg(), os.cpu_count()))
    for n in args.sizes:
        site = os.path.join(args.work, "site-%d" % n)
        if not os.path.exists(os.path.join(site, "config.toml")):
            shutil.rmtree(site, ignore_errors=True)
            subprocess.run([sys.executable, os.path.join(HERE, "gen_site.py"), site, str(n)], check=True)
        out = os.path.join(args.work, "out-%d" % n)
        figures = {"vorn": [], "floor": []}
        for _ in range(args.runs):
            for name, argv in (("vorn", [vorn, "--source", site, "--destination", out]),
                               ("floor", [floor, site, out, str(args.threads)])):
                shutil.rmtree(out, ignore_errors=True)
                figures[name].append(run(argv, env))
        med = {k: [statistics.median(f[i] for f in v) for i in range(3)] for k, v in figures.items()}
        for i, (what, unit) in enumerate((("wall", "s"), ("cpu", "s"), ("peak memory", "MiB"))):
            fmt = "%.1f" if unit == "MiB" else "%.3f"
            print(("%6d pages  %-11s  vorn " + fmt + " %s  floor " + fmt + " %s  ratio %.2f") % (
                n, what, med["vorn"][i], unit, med["floor"][i], unit, med["vorn"][i] / med["floor"][i]))
        shutil.rmtree(out, ignore_errors=True)
        sys.stdout.flush()
    print("load average after: %.1f %.1f %.1f" % os.getloadavg())


if __name__ == "__main__":
    main()
