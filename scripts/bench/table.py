#!/usr/bin/env python3
"""One table of the benchmarks' figures beside their floors.

  table.py RESULTS_FOLDER

The folder holds <benchmark>.json (Google Benchmark's JSON output) and
idle_memory.txt (bench/bench_idle_memory.sh's output). Where a case ran more
than once a figure is "min / median"; the ratio is median over median, read
so that above 1 is always worse than the floor (a rate's floor over its
figure). Prints "-" where a benchmark has no floor.
"""
import json
import pathlib
import re
import statistics
import sys

# (benchmark, case pattern, what, field, floor); a floor is ("field", name) of
# the same case, ("case", pattern, name) of another case, ("value", number,
# why), or None. A field is "real_time" or a counter's name.
PASS = [
    ("pass wall ms", "real_time", ("value", 200, "answer delay")),
    ("worker CPU ms", "worker_cpu_ms", None),
    ("parse pool CPU ms", "parse_cpu_ms", None),
    ("reader CPU ms", "reader_cpu_ms", None),
    ("GUI-thread CPU ms", "main_cpu_ms", None),
]
RULES = [
    ("bench_update_pass", r"BM_UpdatePass", PASS),
    ("bench_h2_pass", r"BM_PassOver", PASS),
    ("bench_h2_pass", r"BM_PassOverHttp2", [
        ("pass wall ms against h2load", "real_time", ("case", r"BM_PassFloorH2load", "real_time")),
    ]),
    ("bench_h2_pass", r"BM_PassFloorH2load", [("h2load ms (the floor)", "real_time", None)]),
    ("bench_ingest", r"BM_Ingest", [
        ("written bytes", "written_bytes", ("field", "floor_bytes")),
        ("time ms", "real_time", ("field", "floor_ms")),
    ]),
    ("bench_gui_gap", r"BM_(Gui)?Gap(?!IdleWindow)", [
        ("longest gap ms", "gap_ms", ("case", r"BM_GapIdleWindow", "gap_ms")),
    ]),
    ("bench_gui_gap", r"BM_GapIdleWindow", [("longest gap ms (the floor)", "gap_ms", None)]),
    ("bench_gui_probe", r"BM_Probe(?!IdleWindow)", [
        ("longest ping ms", "longest_ms", ("case", r"BM_ProbeIdleWindow", "longest_ms")),
        ("holds over 16 ms", "holds_over_16", ("case", r"BM_ProbeIdleWindow", "holds_over_16")),
        ("program CPU ms", "program_cpu_ms", None),
    ]),
    ("bench_gui_probe", r"BM_ProbeIdleWindow", [
        ("longest ping ms (the floor)", "longest_ms", None),
        ("holds over 16 ms (the floor)", "holds_over_16", None),
    ]),
    ("bench_sync", r"BM_SyncFloorPlainClient", [
        ("hand-over ms (the floor)", "real_time", None),
        ("headlines/s", "headlines_per_s", None),
    ]),
    ("bench_sync", r"BM_SyncServiceWalk", [
        ("ms", "real_time", ("case", r"BM_SyncFloorPlainClient", "real_time")),
        ("headlines/s", "headlines_per_s", ("case", r"BM_SyncFloorPlainClient", "headlines_per_s")),
    ]),
    ("bench_sync", r"BM_FirstSync", [
        ("ms", "real_time", ("case", r"BM_SyncFloorPlainClient", "real_time")),
        ("headlines/s", "headlines_per_s", ("case", r"BM_SyncFloorPlainClient", "headlines_per_s")),
        ("longest gap ms", "gap_ms", ("case", r"BM_GapIdleWindow", "gap_ms")),
        ("popup's longest gap ms", "popup_gap_ms", ("case", r"BM_GapIdleWindow", "gap_ms")),
    ]),
    ("bench_sync", r"BM_OrdinaryPass", [("pass wall ms", "real_time", ("field", "floor_ms"))]),
    ("bench_sync", r"BM_GapIdleWindow", [("longest gap ms (the floor)", "gap_ms", None)]),
    ("bench_unchanged_pass", r"BM_UnchangedPass", [
        ("bytes per pass", "bytes_per_pass", None),
        ("first pass bytes", "first_pass_bytes", None),
    ]),
]
RATES = {"headlines_per_s"}


def case_of(entry):
    name = entry.get("run_name", entry["name"])
    return re.sub(r"/(iterations:\d+|real_time|manual_time)", "", name)


def load(path):
    """Per case: {field: [value of each repetition]}, and the cases that failed."""
    cases, failed = {}, []
    try:
        data = json.loads(path.read_text())
    except (OSError, ValueError) as e:
        return cases, [f"{path.stem}: no results ({e})"]
    for entry in data.get("benchmarks", []):
        if entry.get("run_type", "iteration") != "iteration":
            continue
        name = case_of(entry)
        if entry.get("error_occurred"):
            failed.append(f"{path.stem} {name}: {entry.get('error_message', '')}")
            continue
        fields = cases.setdefault(name, {})
        for key, value in entry.items():
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                fields.setdefault(key, []).append(float(value))
        fields.setdefault("time_unit", entry.get("time_unit", "ns"))
    return cases, failed


def shown(values):
    if not values:
        return "-"
    def fmt(v):
        if abs(v) >= 1e6:
            return f"{v / 1e6:.2f}M"
        if abs(v) >= 1e4:
            return f"{v / 1e3:.1f}k"
        return f"{v:.3g}" if abs(v) < 100 else f"{v:.0f}"
    if len(values) == 1:
        return fmt(values[0])
    return f"{fmt(min(values))} / {fmt(statistics.median(values))}"


def ratio(field, figure, floor):
    if not figure or not floor:
        return "-"
    a, b = statistics.median(figure), statistics.median(floor)
    if field in RATES:
        a, b = b, a
    return f"{a / b:.2f}" if b else "-"


def rows_of(bench, cases):
    rows, covered = [], set()
    for rule_bench, pattern, measures in RULES:
        if rule_bench != bench:
            continue
        for name, fields in cases.items():
            if not re.match(pattern, name):
                continue
            covered.add(name)
            for what, field, floor in measures:
                figure = fields.get(field, [])
                floor_values, floor_text = [], "-"
                if floor and floor[0] == "field":
                    floor_values = fields.get(floor[1], [])
                elif floor and floor[0] == "case":
                    other = next((f for n, f in cases.items() if re.match(floor[1], n)), {})
                    floor_values = other.get(floor[2], [])
                elif floor and floor[0] == "value":
                    floor_values = [float(floor[1])]
                    floor_text = f"{floor[1]} ({floor[2]})"
                if floor_values and floor_text == "-":
                    floor_text = shown(floor_values)
                rows.append((f"{bench} {name}", what, shown(figure), floor_text, ratio(field, figure, floor_values)))
    # Every other case: its time.
    for name, fields in cases.items():
        if name not in covered:
            unit = fields.get("time_unit", "ns")
            rows.append((f"{bench} {name}", f"time {unit}", shown(fields.get("real_time", [])), "-", "-"))
    return rows


def memory_rows(path):
    rows = []
    pattern = re.compile(r"^(\w+) \(min/median of (\d+)\): main RSS ([\d.]+)/([\d.]+) MB, tree PSS ([\d.]+)/([\d.]+) MB")
    for line in path.read_text().splitlines():
        m = pattern.match(line)
        if m:
            mode = m.group(1)
            rows.append((f"bench_idle_memory {mode}", "main RSS MB", f"{m.group(3)} / {m.group(4)}", "-", "-"))
            rows.append((f"bench_idle_memory {mode}", "tree PSS MB", f"{m.group(5)} / {m.group(6)}", "-", "-"))
    return rows


def main():
    folder = pathlib.Path(sys.argv[1])
    rows, failed = [], []
    # In the order they ran.
    for path in sorted(folder.glob("*.json"), key=lambda p: p.stat().st_mtime):
        cases, bad = load(path)
        failed += bad
        rows += rows_of(path.stem, cases)
    memory = folder / "idle_memory.txt"
    if memory.exists():
        rows += memory_rows(memory)
    header = ("benchmark", "figure", "value", "floor", "ratio")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
    for line in failed:
        print(f"FAILED {line}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
