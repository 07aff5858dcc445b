#!/usr/bin/env python3
"""The layers of the source tree, bottom to top, and the includes between them.

  layers.py check   prints every include that runs up the layers (file:line) and exits 1 if any
  layers.py matrix  prints how often each folder includes each other folder

A folder under src/ that is not in the table is an error, so a new folder gets its place first.
"""
import os
import re
import sys

# Rank per folder: a file may include its own rank and lower ones. world, countries and units
# are one layer (the model); so are game and turn, events and ai, dialogs and menus.
RANK = {
    'platform': 0, 'base': 1, 'gui': 2,
    'world': 3, 'countries': 3, 'units': 3,
    'game': 4, 'turn': 4,
    'events': 5, 'ai': 5,
    'dialogs': 6, 'menus': 6,
    'shell': 7,
}
ORDER = sorted(RANK, key=lambda f: (RANK[f], f))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))


def folder_of(rel):
    parts = rel.split(os.sep)
    if parts[0] == 'platform':
        return 'platform'
    if parts[0] == 'src' and len(parts) > 2:
        return parts[1]
    return None


def scan():
    """Yields (file, line, from_folder, to_folder) for every include of a layer folder."""
    unknown = set()
    for top in ('platform', 'src'):
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if not name.endswith(('.h', '.cpp', '.inc')):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, name), ROOT)
                me = folder_of(rel)
                if me not in RANK:
                    unknown.add(rel.split(os.sep)[1] if rel.startswith('src') else rel)
                    continue
                with open(os.path.join(ROOT, rel), errors='replace') as f:
                    for n, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) in RANK:
                            yield rel, n, me, m.group(1)
    if unknown:
        sys.exit('folders without a layer: ' + ', '.join(sorted(unknown)))


def check():
    bad = [(rel, n, a, b) for rel, n, a, b in scan() if RANK[b] > RANK[a]]
    for rel, n, a, b in bad:
        print(f'{rel}:{n}: {a} includes {b}, a higher layer')
    if bad:
        print(f'{len(bad)} upward includes')
        return 1
    print('no upward include')
    return 0


def matrix():
    counts = {}
    for _, _, a, b in scan():
        counts[(a, b)] = counts.get((a, b), 0) + 1
    width = max(len(f) for f in ORDER)
    print(' ' * (width + 2) + ' '.join(f[:4].rjust(4) for f in ORDER))
    for a in ORDER:
        cells = [str(counts.get((a, b), '')).rjust(4) if (a, b) in counts else '   .' for b in ORDER]
        print(a.ljust(width + 2) + ' '.join(cells))
    print('rows include columns; the layers run bottom to top from the left, so an upward include '
          'stands right of its row\'s own layer.')
    return 0


if __name__ == '__main__':
    mode = sys.argv[1] if len(sys.argv) > 1 else 'check'
    sys.exit({'check': check, 'matrix': matrix}.get(mode, lambda: sys.exit(__doc__))())
