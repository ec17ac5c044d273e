"""Self and inclusive instruction counts from a callgrind file, by object file and function:
the profile tables of scripts/bench.sh --profile, in Markdown.

    python3 scripts/lib/callgrind_report.py CALLGRIND_OUT FRAMES BINARY

FRAMES is the number of frames the collection covered (the counts are shown per frame);
BINARY is the file name of the profiled program, whose functions are the project's."""

import collections
import re
import sys

# Object files by a part of their path, and what runs in them.
LABELS = [
    ('{binary}', 'project code (the varonel_* libraries + benchmark loop)'),
    ('swrast_dri', 'Mesa driver: GL front end, vbo, gallium, llvmpipe'),
    ('???', 'no object file: llvmpipe JIT code (shaders, rasteriser), GL entry stubs'),
    ('libc.so', 'libc (memcpy/memset/malloc, mostly from the driver)'),
    ('libm.so', 'libm (sin/cos of the sphere and torus)'),
    ('libglapi', 'GL dispatch'),
]
# Project functions left out of the inclusive table: they hold everything else.
ENVELOPES = ('main', '(below main)', 'VaronelBenchFrames')


def read_costs(path):
    """(self cost, cost of calls) of each (object file, function), in instructions."""
    names = {}

    def resolve(kind, text):
        # Compressed names: "(id) name" the first time, "(id)" after.
        m = re.match(r'\((\d+)\)(?: (.*))?', text)
        if not m:
            return text
        key = (kind, m.group(1))
        if m.group(2) is not None:
            names[key] = m.group(2)
        return names.get(key, text)

    self_cost = collections.Counter()
    call_cost = collections.Counter()
    ob = fn = '?'
    call_pending = False
    for line in open(path, errors='replace'):
        line = line.rstrip('\n')
        if not line:
            continue
        if line[0].isdigit() or line[0] in '+-*':
            parts = line.split()
            if len(parts) < 2:
                continue
            if call_pending:
                call_cost[(ob, fn)] += int(parts[1])
                call_pending = False
            else:
                self_cost[(ob, fn)] += int(parts[1])
        elif line.startswith('ob='):
            ob = resolve('ob', line[3:])
        elif line.startswith('fn='):
            fn = resolve('fn', line[3:])
        elif line.startswith('cob='):
            resolve('ob', line[4:])
        elif line.startswith('cfn='):
            resolve('fn', line[4:])
        elif line.startswith('calls='):
            call_pending = True
    return self_cost, call_cost


def report(self_cost, call_cost, frames, binary):
    total = sum(self_cost.values())
    if total == 0:
        sys.exit('no instructions collected')
    labels = [(key.format(binary=binary), text) for key, text in LABELS]

    def label(obj):
        for key, text in labels:
            if key in obj:
                return text
        return obj.split('/')[-1]

    by_object = collections.Counter()
    for (o, _), v in self_cost.items():
        by_object[label(o)] += v

    print(f'Instructions per frame: {total // frames:,} ({frames} frames)\n')
    print('| where | instructions per frame | share |\n|---|---:|---:|')
    for name, v in by_object.most_common():
        if v * 1000 >= total:
            print(f'| {name} | {v // frames:,} | {100 * v / total:.2f}% |')

    def short(o, f):
        return f"{f if len(f) < 70 else f[:67] + '...'} ({o.split('/')[-1]})"

    print('\nTop functions by own instructions (the driver has no symbols: addresses only):\n')
    print('| function | per frame | share |\n|---|---:|---:|')
    for (o, f), v in self_cost.most_common(12):
        print(f'| {short(o, f)} | {v // frames:,} | {100 * v / total:.2f}% |')

    print('\nProject functions, own and inclusive (callees included) instructions per frame:\n')
    print('| function | own | inclusive | inclusive share |\n|---|---:|---:|---:|')
    mine = [(o, f) for (o, f) in set(self_cost) | set(call_cost) if binary in o]
    mine.sort(key=lambda k: -(self_cost[k] + call_cost[k]))
    shown = 0
    for key in mine:
        if key[1] in ENVELOPES or 'Function_handler' in key[1]:
            continue
        own, inclusive = self_cost[key], self_cost[key] + call_cost[key]
        print(f'| {key[1][:70]} | {own // frames:,} | {inclusive // frames:,} | '
              f'{100 * inclusive / total:.1f}% |')
        shown += 1
        if shown == 14:
            break


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    path, frames, binary = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    self_cost, call_cost = read_costs(path)
    report(self_cost, call_cost, frames, binary)


if __name__ == '__main__':
    main()
