#!/usr/bin/env python3
"""Turns the code pages a run executed (page_trace_audit.so's output) into a symbol order file
for the linker: the functions on those pages, in the order their pages were first executed.

    make_order.py LIBRARY TRACE [TRACE...] > cmake/app_symbol_order.txt

LIBRARY is the traced build of the library (its symbol table names the functions); later traces
add the pages that earlier ones did not reach, after them."""
import bisect
import subprocess
import sys


def code_segment_start(library):
    out = subprocess.run(['readelf', '-lW', library], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        fields = line.split()
        # LOAD offset address physical file-size memory-size flags... alignment
        if fields and fields[0] == 'LOAD' and 'E' in fields[6:-1]:
            return int(fields[2], 16) & ~4095
    raise SystemExit('no executable segment in ' + library)


def functions(library):
    out = subprocess.run(['nm', '--defined-only', '-S', library], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        fields = line.split(' ', 3)
        if len(fields) == 4 and fields[2] in 'tTwW':
            found.append((int(fields[0], 16), int(fields[1], 16), fields[3]))
    found.sort()
    return found


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    library = sys.argv[1]
    start = code_segment_start(library)
    table = functions(library)
    addresses = [entry[0] for entry in table]
    seen_pages = set()
    seen_addresses = set()
    for trace in sys.argv[2:]:
        for line in open(trace):
            line = line.strip()
            if not line:
                continue
            page = start + int(line, 16)
            if page in seen_pages:
                continue
            seen_pages.add(page)
            first = max(bisect.bisect_right(addresses, page) - 1, 0)
            last = bisect.bisect_right(addresses, page + 4095)
            for address, size, name in table[first:last]:
                # One name a function: its other names (a constructor's two) share the section.
                if address + max(size, 1) > page and address < page + 4096 and address not in seen_addresses:
                    seen_addresses.add(address)
                    print(name)


if __name__ == '__main__':
    main()
