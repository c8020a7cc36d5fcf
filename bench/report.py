#!/usr/bin/env python3
"""Prints the figures of the benchmark JSON files in a folder as one table, with the ratios the
programs ask for through their counters."""
import json
import pathlib
import sys


def load(folder):
    rows = []
    for path in sorted(pathlib.Path(folder).glob("*.json")):
        data = json.loads(path.read_text())
        for bench in data.get("benchmarks", []):
            if bench.get("run_type") == "aggregate":
                continue
            rows.append((path.stem, bench))
    return rows


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "bench/results"
    rows = load(folder)
    print(f"{'program':<24} {'benchmark':<56} {'time':>12} {'unit':<4} counters")
    for program, bench in rows:
        counters = {k: v for k, v in bench.items()
                    if k not in ("name", "family_index", "per_family_instance_index", "run_name",
                                 "run_type", "repetitions", "repetition_index", "threads",
                                 "iterations", "real_time", "cpu_time", "time_unit")}
        text = " ".join(f"{k}={v:.4g}" if isinstance(v, float) else f"{k}={v}"
                        for k, v in counters.items())
        print(f"{program:<24} {bench['name']:<56} {bench['real_time']:>12.1f} "
              f"{bench['time_unit']:<4} {text}")


if __name__ == "__main__":
    main()
