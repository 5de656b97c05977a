#!/usr/bin/env python3
"""Writes schema/rows/crops.cdb/12_Simple_Crop_development.sql: the thermal
time to maturity (TTtoMatr) of every simple crop whose public DSSAT sample
experiments observed a maturity date, derived from those dates and the
weather alone. It runs after 10_Simple_Crop.sql and 11_Simple_Crop_more.sql
and changes nothing else of their rows. The thermal time of each day comes
from kelvo-bench (its thermal-time command counts it with the model's own
ThermalTime), so build it first and run from the repository root:

    cmake --build build --target kelvo-bench
    python3 schema/rows/tools/gen_development.py [KELVO_BENCH] [--out FILE] [--data DIR]

KELVO_BENCH defaults to build/bench/kelvo-bench/kelvo-bench, FILE to the row
file above and DIR to ../shared/data; the same data always gives the same
file.

How each value is derived:
- Dates: a two-digit year is read as the program's importers read it (yy
  at or below the current two-digit year is 20yy, above it 19yy), which
  kelvo-bench dssat-year gives, so a sowing date and the weather days it is
  matched with are of the same year.
- The experiments: every *.??X file of ../shared/data/dssat/experiments and
  ../shared/data/dssat-coverage/experiments; a treatment's crop code comes
  from its cultivar level (*CULTIVARS, CR), its sowing date from its
  planting level (*PLANTING DETAILS, PDATE), its weather from its field
  level (*FIELDS, WSTA: the weather files of the same data set whose name
  starts with the station's first four letters).
- The maturity: the treatment's observed maturity date in the experiment's
  *.??A file (MDAT, else MDAP days after planting). A crop whose harvest
  index is that of a product picked green (PICKED_GREEN) is mature when it
  is picked: its maturity is the treatment's harvest date (HDATE of its
  harvest level, harvested on the date given).
- The thermal time: the simple crop's ThermalTime of each day from the
  weather alone: the crop's TbaseDev and ToptDev, the factors it takes from
  the weather (cold, heat, day length) as a planted crop has them, and the
  drought, nitrogen and phosphorus factors at 1. Its relative thermal time
  grows from the sowing day on (germination and emergence included), so the
  sum runs from the sowing day to the maturity day, both counted. A
  treatment whose weather lacks a day of that span is left out (noted).
- TTtoMatr: the mean of those sums over the crop's treatments, rounded down
  to the whole C d, so that a treatment whose sum is the mean ripens on its
  maturity day (the first day the crop's sum reaches TTtoMatr); the sums per
  experiment are written beside each value.
A crop without an observed maturity keeps the value of its row. No value is
set from harvest dates (but those of PICKED_GREEN), the end of the weather
or yields: development slowed by stress is the model's, not the row's.
"""
import glob
import math
import os
import re
import subprocess
import sys

from dssat_observed import read_observed

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
DATA = os.path.join(REPO, '..', 'shared', 'data')
SETS = ('dssat', 'dssat-coverage')
ROWS = [os.path.join(REPO, 'schema', 'rows', 'crops.cdb', f)
        for f in ('10_Simple_Crop.sql', '11_Simple_Crop_more.sql')]
OUT = os.path.join(REPO, 'schema', 'rows', 'crops.cdb', '12_Simple_Crop_development.sql')
BENCH = os.path.join(REPO, 'build', 'bench', 'kelvo-bench', 'kelvo-bench')

# Crops whose harvest index is that of a product picked green, as their rows
# say: code -> what is picked (written into the output). Their picking date
# stands for maturity.
PICKED_GREEN = {
    'GB': 'green bean is picked as fresh pods (its harvest index is the fresh-pod share)',
    'SW': 'sweet corn is picked as fresh ears (its harvest index is the fresh-ear share)',
}


def crop_rows():
    """SpeciesID -> (TbaseDev, ToptDev, TTtoMatr) of the simple crop rows."""
    out = {}
    for path in ROWS:
        text = open(path).read()
        for m in re.finditer(r"\('([A-Z]{2})',([^()]*?)'[YyNn]'\)", text):
            v = [x.strip() for x in m.group(2).split(',') if x.strip()]
            out[m.group(1)] = (float(v[9]), float(v[10]), float(v[12]))
    return out


def sections(path):
    """Section name -> list of (header tokens, data line) of a DSSAT file."""
    out, name, header = {}, None, None
    for line in open(path, errors='replace'):
        line = line.rstrip('\r\n')
        if line.startswith('*'):
            name, header = re.split(r'[:\s]{2,}|:', line[1:])[0].strip().upper(), None
            continue
        if line.startswith('@'):
            header = line[1:].split()
            continue
        if not line.strip() or line.lstrip().startswith('!') or name is None or header is None:
            continue
        out.setdefault(name, []).append((header, line))
    return out


def is_leap(y):
    return (y % 4 == 0 and y % 100 != 0) or y % 400 == 0


def dssat_years(bench):
    """Two-digit year -> the four-digit year the program's importers read for
    it, as kelvo-bench dssat-year prints them."""
    text = subprocess.run([bench, 'dssat-year'] + [str(yy) for yy in range(100)],
                          check=True, capture_output=True, text=True).stdout
    years = [int(v) for v in text.split()]
    if len(years) != 100:
        sys.exit('kelvo-bench dssat-year printed %d years, not 100' % len(years))
    return years


def to_date(text, years, after=None):
    """(year, day of year) of a DSSAT date YYDDD (the year by 'years', from
    dssat_years) or YYYYDDD; a bare day of year falls on or after the
    (year, doy) 'after'."""
    text = text.strip()
    v = int(float(text))
    if v <= 0:
        return None
    if len(text) <= 3:
        year = after[0] if v >= after[1] else after[0] + 1
        return (year, v)
    if len(text) <= 5:
        return (years[v // 1000], v % 1000)
    return (v // 1000, v % 1000)


def add_days(date, n):
    y, d = date
    d += n
    while d > (366 if is_leap(y) else 365):
        d -= 366 if is_leap(y) else 365
        y += 1
    return (y, d)


def day_list(start, end):
    d = start
    while d <= end:
        yield d
        d = add_days(d, 1)


def level_rows(rows, key):
    """Level -> tokens of the first block of a section whose header holds key."""
    out = {}
    for header, line in rows:
        if key in header:
            v = line.split()
            out.setdefault(int(v[0]), v)
    return out


class WeatherThermalTime:
    """Thermal time of each weather day from kelvo-bench thermal-time, per
    station and cardinal temperatures."""

    def __init__(self, bench):
        self.bench = bench
        self.cache = {}

    def days(self, folder, station, tb, topt):
        """(year, doy) -> thermal time (None for a day without temperatures)."""
        files = sorted(glob.glob(os.path.join(folder, 'weather', station[:4] + '*.WTH')))
        key = (tuple(files), tb, topt)
        if key not in self.cache:
            out = {}
            if files:
                text = subprocess.run(
                    [self.bench, 'thermal-time', '--tbase', repr(tb), '--topt', repr(topt)] + files,
                    check=True, capture_output=True, text=True).stdout
                for line in text.splitlines():
                    v = line.split()
                    out[(int(v[0]), int(v[1]))] = None if v[2] == 'missing' else float(v[4])
            self.cache[key] = out
        return self.cache[key]


def maturity(code, trt, sow, obs, harvest, controls, mh, sm, years):
    """(year, doy) the treatment is taken as mature, or None."""
    if code in PICKED_GREEN:
        hdate = harvest.get(mh, ['', '-99'])[1]
        harvs = controls.get(sm, ['', 'MA', 'R', 'R', 'R', 'N', 'R'])[-1]
        if harvs != 'R' or float(hdate) <= 0:
            return None
        return to_date(hdate, years, sow)
    seen = obs.get(trt, {})
    mdat = seen.get('MDAT', '-99')
    if float(mdat) > 0:
        ripe = to_date(mdat, years, sow)
        if ripe < sow:
            # A maturity with a placeholder year (00224): its day of year in
            # the season of the sowing.
            ripe = to_date(str(ripe[1]).zfill(3), years, sow)
        return ripe
    mdap = seen.get('MDAP', '-99')
    if float(mdap) > 0:
        return add_days(sow, int(float(mdap)))
    return None


def main(argv):
    bench, out, data = BENCH, OUT, DATA
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == '--out' and args:
            out = args.pop(0)
        elif a == '--data' and args:
            data = args.pop(0)
        elif not a.startswith('--'):
            bench = a
        else:
            sys.exit(__doc__)
    rows = crop_rows()
    weather = WeatherThermalTime(bench)
    years = dssat_years(bench)
    sums = {}  # code -> list of (file, treatment, thermal time, sowing, maturity)
    left_out = {}  # code -> list of (file, treatment, first day without weather)
    for s in SETS:
        folder = os.path.join(data, s)
        for xpath in sorted(glob.glob(os.path.join(folder, 'experiments', '*.??X'))):
            apath = os.path.join(folder, 'observed', os.path.basename(xpath)[:-1] + 'A')
            obs = read_observed(apath, texts=True) if os.path.exists(apath) else {}
            sec = sections(xpath)
            cultivars = level_rows(sec.get('CULTIVARS', []), 'CR')
            fields = level_rows(sec.get('FIELDS', []), 'WSTA....')
            planting = level_rows(sec.get('PLANTING DETAILS', []), 'PDATE')
            harvest = level_rows(sec.get('HARVEST DETAILS', []), 'HDATE')
            controls = level_rows(sec.get('SIMULATION CONTROLS', []), 'HARVS')
            for header, line in sec.get('TREATMENTS', []):
                v = line.split()
                try:
                    trt = int(v[0])
                    cu, fl, mp, mh, sm = int(v[-13]), int(v[-12]), int(v[-9]), int(v[-2]), int(v[-1])
                except (ValueError, IndexError):
                    continue
                if cu not in cultivars or fl not in fields or mp not in planting:
                    continue
                code = cultivars[cu][1]
                if code not in rows:
                    continue
                sow = to_date(planting[mp][1], years)
                if sow is None:
                    continue
                ripe = maturity(code, trt, sow, obs, harvest, controls, mh, sm, years)
                if ripe is None or ripe < sow:
                    continue
                tb, topt, _ = rows[code]
                days = weather.days(folder, fields[fl][2], tb, topt)
                tt, gap = 0.0, None
                for d in day_list(sow, ripe):
                    if days.get(d) is None:
                        gap = d
                        break
                    tt += days[d]
                name = os.path.basename(xpath)
                if gap is not None:
                    left_out.setdefault(code, []).append((name, trt, gap))
                    continue
                sums.setdefault(code, []).append((name, trt, tt, sow, ripe))
    lines, notes = [], []
    for code in sorted(set(sums) | set(left_out)):
        tb, topt, old = rows[code]
        if code not in sums:
            notes.append('-- %s: kept at %g C d; no treatment with an observed maturity has '
                         'weather for its whole season.' % (code, old))
            continue
        values = [x[2] for x in sums[code]]
        new = int(math.floor(sum(values) / len(values)))
        per_file = {}
        for f, trt, t, sow, ripe in sums[code]:
            per_file.setdefault(f, []).append((trt, t, sow, ripe))
        notes.append('-- %s (TbaseDev %g C, ToptDev %g C): TTtoMatr %d C d (was %g), the mean of %d '
                     'treatments%s:' % (code, tb, topt, new, old, len(values),
                                        ' (sowing to picking)' if code in PICKED_GREEN else ''))
        if code in PICKED_GREEN:
            notes.append('--   %s, so its maturity is its picking date' % PICKED_GREEN[code])
        for f, items in per_file.items():
            notes.append('--   %s: %s' % (f, ', '.join(
                'trt %d %d-%03d to %d-%03d %.0f' % (trt, sow[0], sow[1], ripe[0], ripe[1], t)
                for trt, t, sow, ripe in items)))
        for f, trt, gap in left_out.get(code, []):
            notes.append('--   left out: %s trt %d, no weather on %d-%03d' % (f, trt, gap[0], gap[1]))
        lines.append("UPDATE [Simple_Crop] SET [TTtoMatr] = %d WHERE [SpeciesID] = '%s';" % (new, code))
    with open(out, 'w') as f:
        f.write('-- Thermal time to maturity of the simple crops from the observed maturity dates\n'
                '-- of the public DSSAT sample experiments: the mean over the treatments with an\n'
                '-- observed maturity of the thermal time (C d above TbaseDev, capped at ToptDev,\n'
                '-- from the weather alone, without stress) from the sowing day to the maturity\n'
                '-- day; a crop picked green is mature on its picking date. Crops without an\n'
                '-- observed maturity keep their rows. Written by\n'
                '-- schema/rows/tools/gen_development.py, which states the rules; edit the\n'
                '-- script and run it again.\n--\n')
        for n in notes:
            words, line = n.split(' '), ''
            for w in words:
                if line and len(line) + len(w) + 1 > 88:
                    f.write(line.rstrip() + '\n')
                    line = '--     '
                line += w + ' '
            f.write(line.rstrip() + '\n')
        f.write('\n' + '\n'.join(lines) + '\n')


if __name__ == '__main__':
    main(sys.argv[1:])
