#!/usr/bin/env python3
"""Benchmarks of the page in build/web, each beside the same measurement of an
empty Emscripten program built here (bench/web/empty.c):

  - the bytes a first visit transfers, every file gzipped (at most 0.6 MiB: above it the run fails);
  - the time from navigation to the first frame, headless chromium, local server (goal: 1 s);
  - the tab's CPU at the idle entrance, as the renderer's busy time per second (goal: 1 % of a core).

Run by the bench_web target (cmake --build BUILD --target bench_web) after tools/build-web.sh."""

import gzip
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from browser import ENTRANCE, Browser, Server  # noqa: E402

PAGE = os.path.join(ROOT, "build", "web")
RUNS = int(os.environ.get("WEB_BENCH_RUNS", "5"))
FIRST_VISIT_GOAL = int(0.6 * 1024 * 1024)  # as web_first_visit holds it


def build_reference(folder):
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, "empty.js")
    source = os.path.join(HERE, "web", "empty.c")
    if not os.path.exists(target) or os.path.getmtime(target) < os.path.getmtime(source):
        env = dict(os.environ, PATH="/usr/bin:" + os.environ.get("PATH", ""),
                   NODE_PATH=os.environ.get("NODE_PATH", "/usr/share/nodejs"))
        subprocess.run(["emcc", "-Os", "-sASYNCIFY", "-sENVIRONMENT=web", source, "-o", target], check=True, env=env)
    with open(os.path.join(HERE, "web", "empty.html"), "rb") as f, open(os.path.join(folder, "index.html"), "wb") as o:
        o.write(f.read())
    return folder


def page_files(folder):
    """The files a first visit fetches: the service worker's list, or everything."""
    sw = os.path.join(folder, "sw.js")
    if os.path.exists(sw):
        names = re.findall(r"'([^']+)'", re.search(r"var Files = \[(.*?)\];", open(sw).read()).group(1))
        return ["index.html"] + [n for n in names if n not in ("./", "index.html")] + ["sw.js"]
    return sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))


def gzip_bytes(folder):
    sizes = {}
    for name in page_files(folder):
        with open(os.path.join(folder, name), "rb") as f:
            sizes[name] = len(gzip.compress(f.read(), 6))
    return sizes


def first_frame_ms(folder, wait_entrance):
    server = Server(folder).start()
    times = []
    try:
        for _ in range(RUNS):
            browser = Browser()
            try:
                browser.open(server.url)
                value = browser.wait(lambda: browser.js("return document.documentElement.dataset.firstFrame"), 30,
                                     "a first frame")
                times.append(float(value))
                if wait_entrance:
                    browser.wait_keys(ENTRANCE)
            finally:
                browser.quit()
    finally:
        server.stop()
    return statistics.median(times), times


def idle_cpu(folder, wait_entrance, seconds=10.0):
    server = Server(folder).start()
    browser = Browser()
    try:
        browser.open(server.url)
        browser.wait(lambda: browser.js("return document.documentElement.dataset.firstFrame"), 30, "a first frame")
        if wait_entrance:
            browser.wait_keys(ENTRANCE)
        time.sleep(2.0)  # past the first second, when the waits stretch
        browser.driver.execute_cdp_cmd("Performance.enable", {})

        def busy():
            metrics = browser.driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
            return {m["name"]: m["value"] for m in metrics}["TaskDuration"]

        start_busy, start = busy(), time.monotonic()
        time.sleep(seconds)
        used = busy() - start_busy
        return 100.0 * used / (time.monotonic() - start)
    finally:
        browser.quit()
        server.stop()


def main():
    if not os.path.exists(os.path.join(PAGE, "index.html")):
        sys.exit("no page in %s: run tools/build-web.sh first" % PAGE)
    reference = build_reference(os.path.join(ROOT, "build", "web-bench"))

    page_sizes, empty_sizes = gzip_bytes(PAGE), gzip_bytes(reference)
    print("first visit, gzip: page %d bytes (goal %d), empty program %d bytes" % (
        sum(page_sizes.values()), FIRST_VISIT_GOAL, sum(empty_sizes.values())))
    for name, size in sorted(page_sizes.items(), key=lambda item: -item[1]):
        print("  %-22s %8d" % (name, size))

    page_ms, page_runs = first_frame_ms(PAGE, True)
    empty_ms, empty_runs = first_frame_ms(reference, False)
    print("navigation to first frame, median of %d: page %.0f ms (goal 1000), empty program %.0f ms" % (
        RUNS, page_ms, empty_ms))
    print("  page runs: %s" % ", ".join("%.0f" % t for t in page_runs))
    print("  empty runs: %s" % ", ".join("%.0f" % t for t in empty_runs))

    print("idle CPU, renderer busy time: page at the entrance %.2f %% of a core (goal 1), empty program %.2f %%" % (
        idle_cpu(PAGE, True), idle_cpu(reference, False)))
    if sum(page_sizes.values()) > FIRST_VISIT_GOAL:
        sys.exit("the first visit is %d bytes gzipped, over %d" % (sum(page_sizes.values()), FIRST_VISIT_GOAL))


if __name__ == "__main__":
    main()
