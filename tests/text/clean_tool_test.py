#!/usr/bin/env python3
"""Runs `tavrino-feed --clean` on the cleaner cases: all of them at once as NUL-separated records,
then a few single inputs, and compares standard output byte for byte."""
import re
import subprocess
import sys

cases_file, command = sys.argv[1], sys.argv[2:]
ESCAPES = {'n': '\n', 'r': '\r', 't': '\t', 'b': '\b', 's': ' ', '\\': '\\'}


def unescape(text):
    def one(m):
        e = m.group(1)
        if e[0] in 'xu':
            return chr(int(e[1:], 16))
        return ESCAPES[e]
    return re.sub(r'\\(x[0-9A-Fa-f]{2}|u[0-9A-Fa-f]{4}|.)', one, text)


def clean(data):
    result = subprocess.run(command + ['--clean'], input=data, stdout=subprocess.PIPE, timeout=120)
    if result.returncode != 0:
        raise SystemExit(f'tavrino-feed --clean exited with {result.returncode}')
    return result.stdout


cases = []
with open(cases_file, encoding='utf-8') as f:
    for line in f.read().split('\n'):
        if line and not line.startswith('#'):
            source, expected = line.split('\t', 1)
            cases.append((unescape(source), unescape(expected)))

failures = 0
records = clean(b'\0'.join(s.encode('utf-8') for s, _ in cases)).split(b'\0')
if len(records) != len(cases):
    print(f'expected {len(cases)} records, got {len(records)}')
    failures += 1
for (source, expected), got in zip(cases, records):
    if got != expected.encode('utf-8'):
        print(f'{source!r}: expected {expected!r}, got {got!r}')
        failures += 1

# Single inputs: binary streams (CR LF and Ctrl-Z pass through), no mark added, lenient UTF-8,
# and a trailing NUL keeps its empty last record.
for data, expected in [
    (b'A<br/>\r\nB', b'A B'),
    (b'a\x1ab &amp; c', b'a\x1ab & c'),
    (b'\xef\xbb\xbf<b>x</b>', b'x'),
    (b'x\xff<p>y', b'x\xef\xbf\xbd y'),
    (b'', b''),
    (b'<i>a</i>\0', b'a\0'),
    (b'\0\0', b'\0\0'),
]:
    got = clean(data)
    if got != expected:
        print(f'{data!r}: expected {expected!r}, got {got!r}')
        failures += 1

# Output that cannot be written is a failure said on standard error, never a silent one.
with open('/dev/full', 'wb') as full:
    result = subprocess.run(command + ['--clean'], input=b'x' * (1 << 21), stdout=full, stderr=subprocess.PIPE,
                            timeout=120)
if result.returncode != 1 or b'writing standard output failed' not in result.stderr:
    print(f'a full output: exit {result.returncode}, standard error {result.stderr!r}')
    failures += 1

print(f'{len(cases) + 8} inputs, {failures} failures')
sys.exit(1 if failures else 0)
