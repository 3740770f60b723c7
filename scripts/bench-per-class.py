#!/usr/bin/env python3
"""The per-class enumerations of a cimserver_bench run as a Markdown table.

    bench-per-class.py RESULTS.json [SERVER [OTHER]]

RESULTS.json: what `cimserver_bench --benchmark_filter=PerClass
--benchmark_out=RESULTS.json --benchmark_out_format=json` wrote (any
--rounds). SERVER and OTHER are the server labels compared (default
`cimserver` and `openpegasus_in`). One row per class: the instances one
enumeration answers, instances per second of server CPU of each server
(min / median / max over the rounds), and the ratio of the medians of the
server CPU per request (OTHER / SERVER; for a class without instances the
only ratio there is), and the median server CPU per request of each. A
measure that failed shows its error.

When the run holds `Floor/max` (a fixed empty answer, what a request costs
any server on the machine), its median is printed and each class gets the
ratio a server paying only that would reach (OTHER / floor): no server
measured on that machine can do better than it.
"""
import json
import statistics
import sys


def rounds_of(results, server):
    """{class: [benchmark entries of that server, one per round]}"""
    out = {}
    for entry in results['benchmarks']:
        name = entry['name'].split('/')
        if name[0].startswith('r') and name[0][1:].isdigit():
            name = name[1:]
        if name[-1] == 'real_time':
            name = name[:-1]
        if len(name) != 4 or name[0] != 'PerClass' or name[2] != 'max' or name[3] != server:
            continue
        out.setdefault(name[1], []).append(entry)
    return out


def floor_of(results):
    """The Floor/max entries, one per round."""
    out = []
    for entry in results['benchmarks']:
        name = entry['name'].split('/')
        if name[0].startswith('r') and name[0][1:].isdigit():
            name = name[1:]
        if name[:2] == ['Floor', 'max']:
            out.append(entry)
    return out


def spread(entries, counter):
    values = sorted(e[counter] for e in entries if not e.get('error_occurred'))
    if not values:
        return None
    return values[0], statistics.median(values), values[-1]


def figure(value):
    return f'{value:,.0f}' if value >= 100 else f'{value:,.1f}'


def column(entries):
    failed = [e for e in entries if e.get('error_occurred')]
    if failed:
        return 'failed: ' + failed[0].get('error_message', '')
    per_cpu = spread(entries, 'per_server_cpu_s')
    if per_cpu is None or per_cpu[1] == 0:
        return '—'
    return ' / '.join(figure(v) for v in per_cpu)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with open(sys.argv[1]) as f:
        results = json.load(f)
    server = sys.argv[2] if len(sys.argv) > 2 else 'cimserver'
    other = sys.argv[3] if len(sys.argv) > 3 else 'openpegasus_in'
    ours, theirs = rounds_of(results, server), rounds_of(results, other)
    rounds = max((len(entries) for entries in ours.values()), default=0)
    floor = spread(floor_of(results), 'server_cpu_ms')
    print(f'Rounds: {rounds}\n')
    if floor:
        print('The floor, a fixed empty answer: ' + ' / '.join(f'{v:.3f}' for v in floor) +
              ' ms of server CPU a request (min / median / max)\n')
    bound_head, bound_rule = (' at most (floor) |', '---|') if floor else ('', '')
    print(f'| Class | instances | {server}: instances/s of server CPU, min / median / max '
          f'| {other}: the same | ratio |{bound_head} server CPU ms per request, median: {server} / {other} |')
    print(f'|---|---|---|---|---|{bound_rule}---|')
    for cls, entries in ours.items():
        peers = theirs.get(cls, [])
        counts = {int(e['instances']) for e in entries + peers if not e.get('error_occurred')}
        instances = ' ≠ '.join(f'{c:,}' for c in sorted(counts)) if counts else '—'
        ms, peer_ms = spread(entries, 'server_cpu_ms'), spread(peers, 'server_cpu_ms')
        ratio = f'{peer_ms[1] / ms[1]:.1f}×' if ms and peer_ms and ms[1] > 0 else '—'
        median_ms = ' / '.join(f'{m[1]:.3f}' if m else '—' for m in (ms, peer_ms))
        bound = ''
        if floor:
            bound = f' {peer_ms[1] / floor[1]:.1f}× |' if peer_ms and floor[1] > 0 else ' — |'
        print(f'| `{cls}` | {instances} | {column(entries)} | {column(peers) if peers else "not run"} '
              f'| {ratio} |{bound} {median_ms} |')


if __name__ == '__main__':
    main()
