#!/usr/bin/env python3
"""Checks fraction texts against exact rational arithmetic.

Reads lines "x N text" (text may be empty) from the file named first; for each,
the whole part w = x truncated toward zero and the rest's numerator
n = (x - w) * N rounded, an exact half rounding down. The text must read
"w n/N", "n/N", "w" or nothing, except that n/N is written 1/k when N is k
times n. Prints "ok COUNT" or one line per disagreement.
"""
import math
import sys
from fractions import Fraction


def expected_parts(x, n_den):
    w = math.trunc(x)
    q = (Fraction(x) - w) * n_den
    n = math.floor(q)
    if q - n > Fraction(1, 2):
        n += 1
    return w, n


def check(x, n_den, text):
    w, n = expected_parts(x, n_den)
    words = text.split()
    whole = int(words[0]) if words and '/' not in words[0] else 0
    fraction = next((word for word in words if '/' in word), None)
    if (w >= 1) != (whole >= 1) or (w >= 1 and whole != w):
        return 'whole part %d, expected %d' % (whole, w)
    if n <= 0:
        return None if fraction is None else 'fraction %s for numerator %d' % (fraction, n)
    if fraction is None:
        return 'no fraction for %d/%d' % (n, n_den)
    a, b = (int(v) for v in fraction.split('/'))
    if Fraction(a, b) != Fraction(n, n_den):
        return '%s is not %d/%d' % (fraction, n, n_den)
    if b != n_den and a != 1:
        return '%s is reduced but not to 1/k' % fraction
    return None


def main():
    bad = 0
    count = 0
    for line in open(sys.argv[1], encoding='utf-8'):
        line = line.rstrip('\n')
        if not line:
            continue
        parts = line.split(' ', 2)
        x, n_den = float(parts[0]), int(parts[1])
        text = parts[2] if len(parts) > 2 else ''
        problem = check(x, n_den, text)
        count += 1
        if problem:
            bad += 1
            print('%r N=%d %r: %s' % (x, n_den, text, problem))
    if not bad:
        print('ok %d' % count)
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
