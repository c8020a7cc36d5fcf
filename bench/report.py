#!/usr/bin/env python3
"""Prints the figures of the benchmark JSON files in one or more folders as one table, then the
ratios and absolute figures that the library is held to, each with its target and whether it is met,
then, when the lock probe ran, its candidate locks side by side.

Every ratio divides two benchmarks of one program, so both sides come from one run on one machine.
A ratio is taken once per repetition (repetition i of one side against repetition i of the other);
what is printed is the median of those ratios and their range, min to max. With several folders
(several runs of scripts/bench) the median and the range are over the repetitions of all of them;
the verdict is the median's.
A benchmark's cost is per item (an alarm, a point, a lookup): 1e9 / items_per_second, or its time
when it counts no items. Throughput is items_per_second as it stands."""
import json
import os
import pathlib
import statistics
import sys

SKIPPED_KEYS = ("name", "family_index", "per_family_instance_index", "run_name", "run_type",
                "repetitions", "repetition_index", "threads", "iterations", "real_time",
                "cpu_time", "time_unit", "label", "aggregate_name", "aggregate_unit")
NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(folders):
    """(program, benchmark, repetitions) in run order, one per benchmark and program over all
    folders. The benchmark is its median of the first folder that ran it (the single run when there
    was no repetition), with its coefficient of variation added as the counter 'cv'; the
    repetitions are every single run of it, of every folder, in folder order."""
    rows, index = [], {}
    for folder in folders:
        for path in sorted(pathlib.Path(folder).glob("*.json")):
            data = json.loads(path.read_text())
            medians, spreads, singles, order = {}, {}, {}, []
            for bench in data.get("benchmarks", []):
                name = bench.get("run_name", bench["name"])
                if name not in order:
                    order.append(name)
                if bench.get("run_type") != "aggregate":
                    singles.setdefault(name, []).append(dict(bench, name=name))
                elif bench.get("aggregate_name") == "median":
                    medians[name] = dict(bench, name=name)
                elif bench.get("aggregate_name") == "cv":
                    spreads[name] = bench.get("real_time", 0.0)
            for name in order:
                reps = singles.get(name, [])
                key = (path.stem, name)
                if key in index:
                    index[key][2].extend(reps)
                    continue
                bench = medians.get(name) or (reps[0] if reps else None)
                if bench is None:
                    continue
                if name in spreads:
                    bench = dict(bench, cv=spreads[name])
                index[key] = (path.stem, bench, list(reps))
                rows.append(index[key])
    return rows


def cost_ns(bench):
    """Nanoseconds per item."""
    if bench.get("items_per_second"):
        return 1e9 / bench["items_per_second"]
    return bench["real_time"] * NS_PER_UNIT[bench["time_unit"]]


def throughput(bench):
    return bench.get("items_per_second", 0.0)


def counter(name):
    return lambda bench: bench.get(name, 0.0)


def load_bench(readers, writer):
    return f"BM_LookupLoad/readers:{readers}/writer_per_s:{writer}/iterations:1/manual_time"


# (what is compared, program, numerator, denominator, measure, comparison, target). The ratio is
# measure(numerator) / measure(denominator).
def add_alarm_ratios():
    ratios = []
    for records in (1, 100):
        for table in (1000, 100000, 1000000):
            args = f"records:{records}/table:{table}/manual_time"
            ratios.append((f"addAlarm {records}-record msgs, {table} alarms: library / floor",
                           "alarm_table_bench", f"BM_AddAlarm/{args}",
                           f"BM_AddAlarmFloor/table:{table}/manual_time", cost_ns, "<=", 2.0))
            ratios.append((f"addAlarm {records}-record msgs, {table} alarms: SQLite / library",
                           "alarm_table_bench", f"BM_AddAlarmSqlite/{args}", f"BM_AddAlarm/{args}",
                           cost_ns, ">=", 3.0))
        ratios.append((f"addAlarm {records}-record msgs: 1M table / 1k table", "alarm_table_bench",
                       f"BM_AddAlarm/records:{records}/table:1000000/manual_time",
                       f"BM_AddAlarm/records:{records}/table:1000/manual_time", cost_ns, "<=",
                       1.5))
    return ratios


def lookup_ratios():
    ratios = []
    queries = ("getAlarmByUuid", "isAlarmDeleted", "isAlarmReturned")
    # At 1M alarms each lookup waits for memory: held to a std::unordered_map from uuid to message,
    # each lookup waiting for the one before as the table's lock makes it wait.
    for name in queries:
        bench = f"BM_{name[0].upper()}{name[1:]}"
        ratios.append((f"{name} at 1M alarms: library / unordered_map floor", "alarm_table_bench",
                       f"{bench}/table:1000000", "BM_GetAlarmByUuidMapFloor/table:1000000",
                       cost_ns, "<=", 1.1))
    # With the table in the caches (1k) or mostly in the last level (100k), against SQLite's point
    # query; the 1M rows show the same beside the floor's.
    for table, label, comparison, target in ((1000, "1k", ">=", 10.0), (100000, "100k", ">=", 10.0),
                                             (1000000, "1M", None, None)):
        for name in queries:
            bench = f"BM_{name[0].upper()}{name[1:]}"
            ratios.append((f"{name} at {label} alarms: SQLite / library", "alarm_table_bench",
                           f"{bench}Sqlite/table:{table}", f"{bench}/table:{table}", cost_ns,
                           comparison, target))
    return ratios


def reader_ratios():
    ratios = [("getAlarmByUuid at 1M, throughput: 8 readers / 1 reader", "alarm_table_bench",
               load_bench(8, 0), load_bench(1, 0), throughput, ">=", 6.0)]
    for writer, label in ((2000, "2k"), (20000, "20k")):
        ratios.append((f"the same, 8 readers next to a {label}/s writer / 1 reader",
                       "alarm_table_bench", load_bench(8, writer), load_bench(1, 0), throughput,
                       ">=", 4.0))
    return ratios


RATIOS = add_alarm_ratios() + lookup_ratios() + [
    ("addAlarm, flapping contact: 40k history / 10k history", "alarm_table_bench",
     "BM_ChatteringKey/history:40000/manual_time", "BM_ChatteringKey/history:10000/manual_time",
     cost_ns, "<=", 1.5),
    ("addAlarm, a repeat of a flapping contact's oldest return: 40k history / 10k history",
     "alarm_table_bench", "BM_ChatteringRepeat/history:40000/manual_time",
     "BM_ChatteringRepeat/history:10000/manual_time", cost_ns, "<=", 1.5),
    ("addAlarm, 200k single alarms: a domain each / one domain", "alarm_table_bench",
     "BM_AddAlarmDomains/domains:200000/manual_time", "BM_AddAlarmDomains/domains:1/manual_time",
     cost_ns, "<=", 3.0),
    ("getAlarmsAfter, 10 new alarms: 1M table / 1k table", "alarm_table_bench",
     "BM_GetAlarmsAfter/table:1000000", "BM_GetAlarmsAfter/table:1000", cost_ns, "<=", 1.5),
] + reader_ratios() + [
    ("getDebugResponse, 100 outputs: 1M outputs / 1k outputs", "diag_store_bench",
     "BM_DebugResponse/outputs:1000000", "BM_DebugResponse/outputs:1000", cost_ns, "<=", 1.5),
    ("point batch store / map-lookup floor", "point_cache_bench", "BM_PointBatchSet/100000",
     "BM_PointMapLookupFloor/100000", cost_ns, None, None),
    ("point sweep / map-lookup floor", "point_cache_bench", "BM_PointSweep/100000",
     "BM_PointMapLookupFloor/100000", cost_ns, None, None),
]


def writer_figures():
    """The writer paced next to 8 readers at 1M alarms: one operation is a 1-record addAlarm and
    the releaseAlarm of that alarm; its wait runs from the first call's start to the second's end."""
    figures = []
    for writer, label in ((2000, "2k"), (20000, "20k")):
        bench = load_bench(8, writer)
        figures += [
            (f"{label}/s writer next to 8 readers: share of its rate achieved", "alarm_table_bench",
             bench, lambda b: 100.0 * b.get("writer_share", 0.0), "%", ">=", 95.0),
            (f"{label}/s writer next to 8 readers: worst wait", "alarm_table_bench", bench,
             lambda b: b.get("wait_max_us", 0.0) / 1000.0, "ms", "<=", 10.0),
            (f"{label}/s writer next to 8 readers: median wait", "alarm_table_bench", bench,
             counter("wait_median_us"), "us", None, None),
            (f"{label}/s writer next to 8 readers: 99th percentile wait", "alarm_table_bench",
             bench, counter("wait_p99_us"), "us", None, None),
        ]
    return figures


# (what, program, benchmark, measure, unit, comparison, target)
FIGURES = [
    ("bytes per stored alarm beyond the message, 100k alarms", "alarm_memory_bench",
     "BM_AlarmTableMemory/table:100000/iterations:1", counter("bytes_per_alarm"), "B", "<=",
     145.0),
    ("bytes per stored alarm beyond the message, 1M alarms", "alarm_memory_bench",
     "BM_AlarmTableMemory/table:1000000/iterations:1", counter("bytes_per_alarm"), "B", "<=",
     145.0),
] + writer_figures() + [
    ("log statement, logger unusable", "log_statement_bench", "BM_LogStatementLoggerUnusable",
     cost_ns, "ns", "<", 20.0),
    ("log statement, level disabled", "log_statement_bench", "BM_LogStatementLevelDisabled",
     cost_ns, "ns", "<", 20.0),
]

CHECKS = {"<=": lambda v, t: v <= t, ">=": lambda v, t: v >= t, "<": lambda v, t: v < t}


# A smoke run (APP_FBD_BENCH_SMOKE=1) runs each benchmark once on small tables: its figures only
# show that the programs still run, so no target is judged on them.
SMOKE_RUN = os.environ.get("APP_FBD_BENCH_SMOKE") == "1"


def verdict(value, comparison, target):
    if comparison is None:
        return "-", "-"
    if SMOKE_RUN:
        return f"{comparison} {target:g}", "smoke run"
    return f"{comparison} {target:g}", "yes" if CHECKS[comparison](value, target) else "NO"


def repetitions(row):
    """The single runs of a row; the row itself when it holds none."""
    _, bench, reps = row
    return reps or [bench]


def spread(values):
    """(median, min, max) of a list of numbers."""
    return statistics.median(values), min(values), max(values)


def print_figures(rows):
    print(f"{'program':<22} {'benchmark':<64} {'time':>12} {'unit':<4} counters")
    for program, bench, _ in rows:
        counters = {k: v for k, v in bench.items() if k not in SKIPPED_KEYS}
        text = " ".join(f"{k}={v:.4g}" if isinstance(v, float) else f"{k}={v}"
                        for k, v in counters.items())
        print(f"{program:<22} {bench['name']:<64} {bench['real_time']:>12.1f} "
              f"{bench['time_unit']:<4} {text}")


def number(value):
    return f"{value:.2f}" if abs(value) < 100 else f"{value:.0f}"


def print_targets(rows):
    by_name = {(program, bench["name"]): row for row in rows for program, bench in [row[:2]]}
    print()
    print(f"{'ratio or figure':<66} {'median':>9} {'range (min-max)':>17} {'target':>8}  met")
    for what, program, numerator, denominator, measure, comparison, target in RATIOS:
        top, bottom = by_name.get((program, numerator)), by_name.get((program, denominator))
        if top is None or bottom is None:
            print(f"{what:<66} {'not run':>9}")
            continue
        values = [measure(t) / measure(b)
                  for t, b in zip(repetitions(top), repetitions(bottom)) if measure(b) != 0]
        if not values:
            print(f"{what:<66} {'not run':>9}")
            continue
        median, low, high = spread(values)
        goal, met = verdict(median, comparison, target)
        span = f"{number(low)}-{number(high)}x"
        print(f"{what:<66} {number(median) + 'x':>9} {span:>17} {goal:>8}  {met}")
    for what, program, name, measure, unit, comparison, target in FIGURES:
        row = by_name.get((program, name))
        if row is None:
            print(f"{what:<66} {'not run':>9}")
            continue
        values = [measure(bench) for bench in repetitions(row)]
        median, low, high = spread(values)
        goal, met = verdict(median, comparison, target)
        span = f"{number(low)}-{number(high)}{unit}"
        print(f"{what:<66} {number(median) + unit:>9} {span:>17} {goal:>8}  {met}")


def print_lock_probe(rows):
    """The probe's candidates side by side, medians over the repetitions with the range of the two
    figures that decide: readers' scaling and the writer's worst wait."""
    probe, long_holds = {}, {}
    for row in rows:
        program, bench, _ = row
        if program != "table_lock_probe":
            continue
        if bench["name"].startswith("BM_LockProbeLongHold/"):
            long_holds[bench["name"].split("/")[1]] = row
            continue
        parts = dict(part.split(":", 1) for part in bench["name"].split("/")[2:] if ":" in part)
        lock = bench["name"].split("/")[1]
        probe.setdefault(lock, {})[(int(parts["table"]), int(parts["readers"]),
                                    int(parts["writer_per_s"]))] = row
    if not probe:
        return
    print()
    print("lock probe: getAlarmByUuid readers (M lookups/s) alone and next to a paced writer; "
          "8/1 scaling; writer's share of its rate and its median / worst wait; the share of their "
          "wait that readers spend on a core while a full synchronisation holds the lock")
    print(f"{'lock':<30} {'1k: 8/1':>8} {'1M: 1 rd':>8} {'8 rd':>6} {'8/1 (range)':>17} "
          f"{'2k: rd':>7} {'share':>6} {'wait med/worst':>18} {'20k: rd':>8} {'share':>6} "
          f"{'wait med/worst':>18} {'blocked cpu':>11}")

    def median_of(row, measure):
        return statistics.median(measure(bench) for bench in repetitions(row))

    def scaling(cases, table):
        eight, one = cases.get((table, 8, 0)), cases.get((table, 1, 0))
        if eight is None or one is None:
            return None
        return [throughput(t) / throughput(b)
                for t, b in zip(repetitions(eight), repetitions(one)) if throughput(b)]

    for lock, cases in probe.items():
        small = scaling(cases, 1000)
        large = scaling(cases, 1000000)
        cells = [f"{lock:<30}", f"{number(statistics.median(small)) + 'x' if small else '-':>8}"]
        for readers in (1, 8):
            row = cases.get((1000000, readers, 0))
            cells.append(f"{number(median_of(row, throughput) / 1e6) if row else '-':>{8 if readers == 1 else 6}}")
        if large:
            median, low, high = spread(large)
            cells.append(f"{number(median) + 'x (' + number(low) + '-' + number(high) + ')':>17}")
        else:
            cells.append(f"{'-':>17}")
        for writer in (2000, 20000):
            row = cases.get((1000000, 8, writer))
            if row is None:
                cells.append(f"{'-':>7} {'-':>6} {'-':>18}")
                continue
            readers = number(median_of(row, throughput) / 1e6)
            share = f"{100.0 * median_of(row, counter('writer_share')):.0f}%"
            wait = (f"{number(median_of(row, counter('wait_median_us')))}us/"
                    f"{median_of(row, counter('wait_max_us')) / 1000.0:.2f}ms")
            cells.append(f"{readers:>{7 if writer == 2000 else 8}} {share:>6} {wait:>18}")
        row = long_holds.get(lock)
        cpu = f"{100.0 * median_of(row, counter('reader_cpu_share')):.1f}%" if row else "-"
        cells.append(f"{cpu:>11}")
        print(" ".join(cells))


def main():
    runs = sorted(str(path) for path in pathlib.Path("bench/results").glob("run*"))
    folders = sys.argv[1:] or runs or ["bench/results"]
    rows = load(folders)
    print_figures(rows)
    print_targets(rows)
    print_lock_probe(rows)


if __name__ == "__main__":
    main()
