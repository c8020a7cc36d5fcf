#!/usr/bin/env python3
"""Prints the figures of the benchmark JSON files in a folder as one table, then the ratios and
absolute figures that the library is held to, each with its target and whether this run meets it.

Every ratio divides two benchmarks of one program, so both sides come from one run on one machine;
with repetitions, each side is its median.
A benchmark's cost is per item (an alarm, a point, a lookup): 1e9 / items_per_second, or its time
when it counts no items. Throughput is items_per_second as it stands."""
import json
import os
import pathlib
import sys

SKIPPED_KEYS = ("name", "family_index", "per_family_instance_index", "run_name", "run_type",
                "repetitions", "repetition_index", "threads", "iterations", "real_time",
                "cpu_time", "time_unit", "label", "aggregate_name", "aggregate_unit")
NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(folder):
    """(program, benchmark) rows in run order. A benchmark that ran with repetitions is represented
    by its median, with its coefficient of variation added as the counter 'cv'."""
    rows = []
    for path in sorted(pathlib.Path(folder).glob("*.json")):
        data = json.loads(path.read_text())
        medians, spreads, singles = {}, {}, {}
        order = []
        for bench in data.get("benchmarks", []):
            name = bench.get("run_name", bench["name"])
            if name not in order:
                order.append(name)
            if bench.get("run_type") != "aggregate":
                singles.setdefault(name, bench)
            elif bench.get("aggregate_name") == "median":
                medians[name] = dict(bench, name=name)
            elif bench.get("aggregate_name") == "cv":
                spreads[name] = bench.get("real_time", 0.0)
        for name in order:
            bench = medians.get(name) or singles.get(name)
            if bench is None:
                continue
            if name in spreads:
                bench = dict(bench, cv=spreads[name])
            rows.append((path.stem, bench))
    return rows


def cost_ns(bench):
    """Nanoseconds per item."""
    if bench.get("items_per_second"):
        return 1e9 / bench["items_per_second"]
    return bench["real_time"] * NS_PER_UNIT[bench["time_unit"]]


def throughput(bench):
    return bench.get("items_per_second", 0.0)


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


RATIOS = add_alarm_ratios() + lookup_ratios() + [
    ("addAlarm, flapping contact: 40k history / 10k history", "alarm_table_bench",
     "BM_ChatteringKey/history:40000/manual_time", "BM_ChatteringKey/history:10000/manual_time",
     cost_ns, "<=", 1.5),
    ("addAlarm, 200k single alarms: a domain each / one domain", "alarm_table_bench",
     "BM_AddAlarmDomains/domains:200000/manual_time", "BM_AddAlarmDomains/domains:1/manual_time",
     cost_ns, "<=", 3.0),
    ("getAlarmsAfter, 10 new alarms: 1M table / 1k table", "alarm_table_bench",
     "BM_GetAlarmsAfter/table:1000000", "BM_GetAlarmsAfter/table:1000", cost_ns, "<=", 1.5),
    ("getAlarmByUuid throughput: 8 readers / 1 reader", "alarm_table_bench",
     "BM_ReadScaling/real_time/threads:8", "BM_ReadScaling/real_time/threads:1", throughput, ">=",
     3.0),
    ("getDebugResponse, 100 outputs: 1M outputs / 1k outputs", "diag_store_bench",
     "BM_DebugResponse/outputs:1000000", "BM_DebugResponse/outputs:1000", cost_ns, "<=", 1.5),
    ("point batch store / map-lookup floor", "point_cache_bench", "BM_PointBatchSet/100000",
     "BM_PointMapLookupFloor/100000", cost_ns, None, None),
    ("point sweep / map-lookup floor", "point_cache_bench", "BM_PointSweep/100000",
     "BM_PointMapLookupFloor/100000", cost_ns, None, None),
]

# (what, program, benchmark, measure, unit, comparison, target)
FIGURES = [
    ("bytes per stored alarm beyond the message, 100k alarms", "alarm_memory_bench",
     "BM_AlarmTableMemory/table:100000/iterations:1", lambda b: b.get("bytes_per_alarm", 0.0), "B",
     "<=", 145.0),
    ("bytes per stored alarm beyond the message, 1M alarms", "alarm_memory_bench",
     "BM_AlarmTableMemory/table:1000000/iterations:1", lambda b: b.get("bytes_per_alarm", 0.0), "B",
     "<=", 145.0),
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


def print_figures(rows):
    print(f"{'program':<22} {'benchmark':<64} {'time':>12} {'unit':<4} counters")
    for program, bench in rows:
        counters = {k: v for k, v in bench.items() if k not in SKIPPED_KEYS}
        text = " ".join(f"{k}={v:.4g}" if isinstance(v, float) else f"{k}={v}"
                        for k, v in counters.items())
        print(f"{program:<22} {bench['name']:<64} {bench['real_time']:>12.1f} "
              f"{bench['time_unit']:<4} {text}")


def print_targets(rows):
    by_name = {(program, bench["name"]): bench for program, bench in rows}
    print()
    print(f"{'ratio or figure':<66} {'measured':>10} {'target':>8}  met")
    for what, program, numerator, denominator, measure, comparison, target in RATIOS:
        top, bottom = by_name.get((program, numerator)), by_name.get((program, denominator))
        if top is None or bottom is None or measure(bottom) == 0:
            print(f"{what:<66} {'not run':>10}")
            continue
        value = measure(top) / measure(bottom)
        goal, met = verdict(value, comparison, target)
        print(f"{what:<66} {value:>9.2f}x {goal:>8}  {met}")
    for what, program, name, measure, unit, comparison, target in FIGURES:
        bench = by_name.get((program, name))
        if bench is None:
            print(f"{what:<66} {'not run':>10}")
            continue
        value = measure(bench)
        goal, met = verdict(value, comparison, target)
        print(f"{what:<66} {value:>8.1f}{unit:<2} {goal:>8}  {met}")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "bench/results"
    rows = load(folder)
    print_figures(rows)
    print_targets(rows)


if __name__ == "__main__":
    main()
