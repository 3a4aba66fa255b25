#!/usr/bin/env python3
"""Reference values of the chi-square upper tail for the probability tests.

Computed once with mpmath 1.3.0 (https://mpmath.org) at 40 to 60 significant digits, with none
of the code under test, and committed, so that the tests need no Python:

  values.txt  "df x q": q = Q(df/2, x/2) to 20 digits (0 below 1e-400), for every kind of df
              (1 to 2^63-1) and statistic (1e-300 to far beyond the underflow of the tail).
  sweep.txt   "df: x text x text ...": 100,000 statistics over df 1 to 99999, each with the
              probability text the results must show: the tail held between .0001 and .9999 and
              correctly rounded to four decimals, as the mask ".####" writes it.
  edges.txt   statistics whose tail lies 1e-9 above or below a rounding edge of the fourth
              decimal, each with its text.
  quantiles.txt  chi-square quantiles to six decimals with their texts.

Every x is the exact double the test reads (17 significant digits, or a short decimal), and
the reference is computed for that double. The tail comes from mpmath.gammainc (shapes up to
1e4, and up to 1e9 within four standard deviations above the mean), from Legendre's continued
fraction further up, and from Gauss-Legendre quadrature of the density for larger shapes. From
shape 1e4 on each value of values.txt is checked against a second method (gammainc or
quadrature) to 1e-13.
Rows whose tail lies within 1e-10 of a rounding edge are left out of the sweep: there the text
would hinge on digits no double computation can promise.

Usage: make_reference.py [values|sweep|edges|all]   (writes next to this script; edges also
       writes quantiles.txt)
"""

import os
import random
import sys

import mpmath
from mpmath import mp, mpf

HERE = os.path.dirname(os.path.abspath(__file__))
CAP = mpf("0.9999")
FLOOR = mpf("0.0001")


def shown(q):
    """The text of the probability q as the results show it."""
    p = min(max(q, FLOOR), CAP)
    digits = int(mp.nint(p * 10000))
    return ("." + "%04d" % digits).rstrip("0")


def gammainc_q(a, h):
    return mp.gammainc(a, h, mp.inf, regularized=True)


def continued_fraction_q(a, h, limit=5000):
    """Legendre's continued fraction (modified Lentz); None when it does not settle."""
    tiny = mpf(10) ** -400
    b = h + 1 - a
    c = 1 / tiny
    d = 1 / b
    f = d
    for i in range(1, limit):
        an = -i * (i - a)
        b += 2
        d = an * d + b
        d = d if d != 0 else tiny
        c = b + an / c
        c = c if c != 0 else tiny
        d = 1 / d
        delta = d * c
        f *= delta
        if abs(delta - 1) < mpf(10) ** -(mp.dps - 8):
            return mp.exp(-h + a * mp.log(h) - mp.loggamma(a)) * f
    return None


def quadrature_q(a, h, refine=1):
    """Integral of the gamma density from h on, in pieces no wider than its decay scale."""
    log_gamma = mp.loggamma(a)

    def density(t):
        return mp.exp((a - 1) * mp.log(t) - t - log_gamma)

    sd = mp.sqrt(a)
    slope = 1 - (a - 1) / h
    scale = sd if slope <= 1 / sd else 1 / slope
    peak = density(max(h, a - 1))
    points = [h]
    step = scale / (4 * refine)
    while True:
        points.append(points[-1] + step)
        if points[-1] > a + sd and density(points[-1]) < peak * mpf(10) ** -80:
            break
        if points[-1] > a + 2 * sd:
            step *= 1 + mpf(0.25) / refine
    return mp.quad(density, points, method="gauss-legendre")


def upper_tail(df, x, checked=True):
    """Q(df/2, x/2) for the exact integer df and the exact double x; checked: from shape 1e4
    on, confirmed by a second method."""
    with mp.workdps(60):  # df beyond 2^53 needs more than the default 53 bits
        a = mpf(df) / 2
        h = mpf(x) / 2
    if h == 0:
        return mpf(1)
    if a <= 10**4 or (not checked and a <= 10**9):
        with mp.workdps(40):
            return +gammainc_q(a, h)
    with mp.workdps(60):
        sd = mp.sqrt(a)
        if h < a - 40 * sd:
            return mpf(1)  # the lower tail is below 1e-340
        if h > a + 4 * sd:
            first = continued_fraction_q(a, h)
        elif a <= 10**9:
            first = gammainc_q(a, h)
        else:
            first = quadrature_q(a, h)
        try:
            second = gammainc_q(a, h) if a <= 10**9 and h > a + 4 * sd else None
        except mpmath.libmp.libhyper.NoConvergence:
            second = None
        if second is None:
            second = quadrature_q(a, h, 2)
        if first is None or (first != 0 and abs(second / first - 1) > mpf(10) ** -13):
            raise RuntimeError("reference unsettled at df=%d x=%r" % (df, x))
        return +first


def near_edge(q, margin=mpf(10) ** -10):
    """True when q lies within margin of a point where the fourth decimal changes."""
    if q < FLOOR or q > CAP:
        return False
    scaled = q * 10000
    return abs(scaled - mp.floor(scaled) - mpf(0.5)) < margin * 10000


# ---------------------------------------------------------------------------------------------


def wilson_hilferty(df, p):
    """Roughly the statistic with upper tail p; only used to spread statistics over a
    distribution, the reference itself is computed exactly afterwards."""
    z = float(mp.sqrt(2) * mp.erfinv(1 - 2 * mpf(p)))
    c = 2.0 / (9.0 * df)
    return max(df * (1 - c + z * c**0.5) ** 3, 1e-3)


def values_rows():
    big = 2**63 - 1
    dfs = list(range(1, 31)) + [
        35, 40, 50, 60, 75, 100, 150, 199, 200, 201, 399, 400, 401, 500, 999, 1000, 1999,
        2000, 5000, 9998, 9999, 10000, 10001, 20000, 50000, 99999, 10**6, 10**7, 10**9,
        2 * 10**12, 2 * 10**15, 2**53 - 1, 2**53, 2**53 + 1, 2**53 + 3, 2**62 + 1,
        2**63 - 1025, 2**63 - 513, big - 1, big,
    ]
    rows = []
    for df in dfs:
        a = df / 2.0
        sd = (2.0 * df) ** 0.5
        xs = set()
        for z in (-6, -4.5, -3, -2, -1.5, -1, -0.5, -0.1, 0, 0.1, 0.5, 1, 1.5, 2, 3, 4.5, 6, 8,
                  10, 15, 20, 25, 30, 35, 37.5, 40, 45):
            x = df + z * sd
            if x > 0:
                xs.add(float("%.17g" % x))
        for x in (1e-300, 1e-10, 1e-3, 0.1, 0.5, 1.0, 2.0, 5.0):
            if x < df + 8 * sd:
                xs.add(x)
        if df <= 10:
            xs.update([30.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 1400.0, 1450.0, 1480.0, 1500.0,
                       2000.0, 1e4, 1e300])
        if df >= 2**53:
            # Statistics on the grid of doubles around the mean, where the part of df that a
            # double cannot hold moves the tail the most.
            for k in (-3, -1, 0, 1, 3, 8):
                xs.add(float(df + k * int(sd)))
        for x in sorted(xs):
            rows.append((df, x))
    return rows


def write_values():
    rows = values_rows()
    with open(os.path.join(HERE, "values.txt"), "w") as out:
        out.write("# df x Q(df/2,x/2): mpmath 1.3.0, see make_reference.py\n")
        for df, x in rows:
            q = upper_tail(df, x)
            # Far below the smallest double only the fact that it is 0 matters.
            text = "0" if q < mpf(10) ** -400 else mpmath.nstr(q, 20, min_fixed=-1, max_fixed=1)
            out.write("%d %r %s\n" % (df, x, text))


def sweep_dfs():
    """All df from 1 to 200, then 2,300 more evenly on a log scale up to 99999."""
    dfs = list(range(1, 201))
    ratio = (99999 / 200) ** (1 / 2300)
    for i in range(1, 2301):
        dfs.append(max(dfs[-1] + 1, int(round(200 * ratio**i))))
    dfs[-1] = 99999
    return dfs


def write_sweep():
    rng = random.Random(20240611)
    count = 0
    with open(os.path.join(HERE, "sweep.txt"), "w") as out:
        out.write("# df: statistic text ...: mpmath 1.3.0, see make_reference.py\n")
        for df in sweep_dfs():
            cells = []
            while len(cells) < 40:
                # Mostly uniform in p, some far into either tail.
                r = rng.random()
                p = 10 ** rng.uniform(-7, -4) if r < 0.05 else 1 - 10 ** rng.uniform(-7, -4) if r < 0.1 else rng.uniform(1e-4, 1 - 1e-4)
                text = "%.3f" % wilson_hilferty(df, p)
                x = float(text)
                if x <= 0:
                    continue
                q = upper_tail(df, x, checked=False)
                if near_edge(q):
                    continue
                cells.append("%s %s" % (text, shown(q)))
            out.write("%d: %s\n" % (df, " ".join(cells)))
            count += len(cells)
    print("sweep: %d statistics" % count)


def find_statistic(df, target):
    """The double x whose tail is nearest target, found by bisection in mpmath."""
    a = mpf(df) / 2
    lo, hi = mpf(0), mpf(df) + 100 * mp.sqrt(2 * mpf(df)) + 100
    for _ in range(200):
        mid = (lo + hi) / 2
        if gammainc_q(a, mid / 2) > target:
            lo = mid
        else:
            hi = mid
    return lo


def write_edges():
    with open(os.path.join(HERE, "edges.txt"), "w") as out:
        out.write("# df x text: mpmath 1.3.0, see make_reference.py\n")
        out.write("# Tails 1e-9 (relative) above and below rounding edges of the fourth decimal\n")
        with mp.workdps(50):
            for df in (1, 10, 100, 1000, 99999):
                for edge in ("0.04995", "0.00995", "0.50005", "0.00015", "0.99985"):
                    for side in (-1, 1):
                        target = mpf(edge) * (1 + side * mpf(10) ** -9)
                        x = float(find_statistic(df, target))
                        q = upper_tail(df, x)
                        assert (q > mpf(edge)) == (side > 0), (df, edge, side)
                        out.write("%d %r %s\n" % (df, x, shown(q)))
    with open(os.path.join(HERE, "quantiles.txt"), "w") as out:
        out.write("# df x text: mpmath 1.3.0, see make_reference.py\n")
        out.write("# Quantiles to six decimals: the statistic with upper tail p\n")
        with mp.workdps(50):
            for df in (1, 2, 3, 5, 10, 20, 50, 100, 1000, 10000, 99999):
                for p in ("0.5", "0.1", "0.05", "0.025", "0.01", "0.005", "0.001"):
                    text = mpmath.nstr(find_statistic(df, mpf(p)), 40, min_fixed=-1, max_fixed=30)
                    x = float("%.6f" % float(text))
                    q = upper_tail(df, x)
                    assert shown(q) == "." + p[2:].rstrip("0"), (df, p, x)
                    out.write("%d %.6f %s\n" % (df, x, shown(q)))


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else "all"
    if what in ("values", "all"):
        write_values()
    if what in ("edges", "all"):
        write_edges()
    if what in ("sweep", "all"):
        write_sweep()


if __name__ == "__main__":
    main()
