#!/usr/bin/env python3
"""Writes schema/rows/crops.cdb/12_Simple_Crop_development.sql: the thermal
time to maturity (TTtoMatr) of every simple crop whose public DSSAT sample
experiments observed a maturity date, derived from those dates in the model's
own terms. It runs after 10_Simple_Crop.sql and 11_Simple_Crop_more.sql and
changes nothing else of their rows. It reads the thermal time of each crop
day from kelvo-bench runs of both public data sets made with the rows of
those two files alone (this file emptied), so run from the repository root:

    : > schema/rows/crops.cdb/12_Simple_Crop_development.sql
    cmake --build build --target kelvo_databases kelvo-bench
    B=build/bench/kelvo-bench/kelvo-bench S=../shared/data
    $B import --out /tmp/kb $S/dssat/soil/*.SOL $S/dssat/weather/*.WTH $S/dssat/experiments/*
    $B import --out /tmp/kbc $S/dssat-coverage/soil/*.SOL $S/dssat/soil/SOIL.SOL \
        $S/dssat-coverage/weather/*.WTH $S/dssat-coverage/experiments/*
    $B run --xdb /tmp/kb/Bench.Xdb --frop 1 > /tmp/kb/run.txt
    $B run --xdb /tmp/kbc/Bench.Xdb --frop 1 > /tmp/kbc/run.txt
    python3 schema/rows/tools/gen_development.py /tmp/kb /tmp/kbc

How each value is derived:
- The experiments: every *.??X file of ../shared/data/dssat/experiments and
  ../shared/data/dssat-coverage/experiments whose *.??A file (observed/)
  gives a maturity date (MDAT) for a treatment; the treatment's crop code
  comes from its cultivar level (*CULTIVARS, CR), its sowing date from its
  planting level (*PLANTING DETAILS, PDATE), its weather station from its
  field level (*FIELDS, WSTA; the weather files of the same folder whose name
  starts with the station's first four letters).
- The thermal time: the simple crop's own, as its run counted it day by day
  (dThrTime of the results, with the row's TbaseDev and ToptDev, unchanged,
  and the slowing of development by stress below 0.2 included). Its relative
  thermal time grows from the sowing day on (germination and emergence
  included), so the sum runs from the sowing day to the observed maturity
  day, both counted. Days on which the run had no growing crop (it had
  matured or stopped) count the unstressed day sum of the experiment's
  weather: 0 when Tmax is below TbaseDev, else T - TbaseDev, with T = (Tmin
  + Tmax) / 2 when Tmin >= TbaseDev and Tmax <= ToptDev, (ToptDev + min(Tmin,
  ToptDev)) / 2 when Tmax is above ToptDev, and (TbaseDev + min(ToptDev,
  Tmax)) / 2 when Tmin is below TbaseDev. The output gives, per treatment,
  the sum and how much of the unstressed sum stress took away ("slowed").
- TTtoMatr: the mean of those sums over the crop's treatments, rounded to
  10 C d; the sums per experiment are written beside each value.
- Held: a crop harvested on a given date (or whose weather ends) before it
  ripens has no grain, so the value is at most the thermal time, counted the
  same way, from sowing to the day before the harvest date (or to the day
  before the last weather day, as a crop harvested at maturity is harvested
  the day after) of every treatment with an observed yield (HWAM, HWAH, UWAH
  or PWAM), sequences excepted; this also lowers the row of a crop without an
  observed maturity that would otherwise not ripen there.
Other crops keep the value of their row; yields and harvest indices are never
derived here.
"""
import glob
import os
import re
import sqlite3
import sys

from dssat_observed import read_observed

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
DATA = os.path.join(REPO, '..', 'shared', 'data')
SETS = ('dssat', 'dssat-coverage')
ROWS = [os.path.join(REPO, 'schema', 'rows', 'crops.cdb', f)
        for f in ('10_Simple_Crop.sql', '11_Simple_Crop_more.sql')]
OUT = os.path.join(REPO, 'schema', 'rows', 'crops.cdb', '12_Simple_Crop_development.sql')

# Crops whose observed maturity date is not one the simple crop can take:
# code -> reason (written into the output).
SKIP = {}

# What a crop's value stands for where that is not the ripe grain (written
# into the output beside the value).
NOTES = {
    'GB': 'green bean is picked as fresh pods (UFGA0701 picks on day 136, before the '
          'physiological maturity it observed on day 150) and its harvest index is the '
          'fresh-pod share, so its maturity is the picking stage, as that of sweet corn is '
          'the fresh-ear stage; its crops fix nitrogen from 250 C d on and are not '
          'nitrogen-stressed before the picking',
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
    """Section name -> list of (header tokens, data tokens) of a DSSAT file."""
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


def to_date(text, after=None):
    """(year, day of year) of a DSSAT date YYDDD or YYYYDDD; a bare day of year
    falls on or after the (year, doy) 'after'."""
    text = text.strip()
    v = int(float(text))
    if v <= 0:
        return None
    if len(text) <= 3:
        year = after[0] if v >= after[1] else after[0] + 1
        return (year, v)
    if len(text) <= 5:
        yy = v // 1000
        return (yy + (2000 if yy < 50 else 1900), v % 1000)
    return (v // 1000, v % 1000)


def day_list(start, end):
    y, d = start
    while (y, d) <= end:
        yield (y, d)
        d += 1
        leap = (y % 4 == 0 and y % 100 != 0) or y % 400 == 0
        if d > (366 if leap else 365):
            y, d = y + 1, 1


def weather(folder, station):
    days = {}
    for path in glob.glob(os.path.join(folder, 'weather', station[:4] + '*.WTH')):
        header = None
        for line in open(path, errors='replace'):
            if re.match(r'@\s*DATE', line):
                header = line[1:].split()
                continue
            if header is None or not line.strip() or line.startswith(('@', '!', '*')):
                continue
            v = line.split()
            try:
                date = to_date(v[0])
                days[date] = (float(v[header.index('TMAX')]), float(v[header.index('TMIN')]))
            except (ValueError, IndexError):
                continue
    return days


def thermal_time(tb, topt, tmax, tmin):
    if tmax < tb:
        return 0.0
    if tmin >= tb:
        t = (tmin + tmax) / 2 if tmax <= topt else (topt + min(tmin, topt)) / 2
    else:
        t = (tb + min(topt, tmax)) / 2
    return t - tb


def level_rows(rows, key):
    """Level -> tokens of the first block of a section whose header holds key."""
    out = {}
    for header, line in rows:
        if key in header:
            v = line.split()
            out.setdefault(int(v[0]), v)
    return out


def run_days(folders):
    """(DSSAT file title, treatment) -> {(year, doy): thermal time of the day}
    of the simple crop in kelvo-bench runs (Bench.Xdb, Bench.Rdb of each
    folder, run with --frop 1); days without a growing crop are absent."""
    out = {}
    for folder in folders:
        xdb = sqlite3.connect(os.path.join(folder, 'Bench.Xdb'))
        titles = dict(xdb.execute('SELECT [ExpID], [Title] FROM [Experiments]'))
        rdb = sqlite3.connect(os.path.join(folder, 'Bench.Rdb'))
        for exp, year, doy, tt in rdb.execute(
                'SELECT [ExpID], [Year], [DOY], [dThrTime] FROM [Results] '
                'WHERE [dThrTime] IS NOT NULL'):
            m = re.match(r'(.*) - (\d+)$', titles.get(exp, ''))
            if m:
                out.setdefault((m.group(1).strip(), int(m.group(2))), {})[(year, doy)] = tt
    return out


def main():
    rows = crop_rows()
    runs = run_days(sys.argv[1:])
    sums = {}  # code -> list of (file, treatment, thermal time, sowing, maturity, slowed)
    caps = {}  # code -> list of (thermal time to the last possible day, file, treatment, why)
    for s in SETS:
        folder = os.path.join(DATA, s)
        for xpath in sorted(glob.glob(os.path.join(folder, 'experiments', '*.??X'))):
            apath = os.path.join(folder, 'observed', os.path.basename(xpath)[:-1] + 'A')
            obs = read_observed(apath, texts=True) if os.path.exists(apath) else {}
            sec = sections(xpath)
            title = ''
            for line in open(xpath, errors='replace'):
                if line.startswith('*EXP.DETAILS'):
                    title = line.rstrip('\r\n')[13:].strip()
                    break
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
                sow = to_date(planting[mp][1])
                days = weather(folder, fields[fl][2])
                tb, topt, _ = rows[code]
                run = runs.get((title, trt), {})

                def run_sum(last):
                    tt, slowed = 0.0, 0.0
                    for d in day_list(sow, last):
                        if d not in days:
                            return None, None
                        free = thermal_time(tb, topt, *days[d])
                        tt += run.get(d, free)
                        slowed += free - run.get(d, free)
                    return tt, slowed

                # The last day the crop can ripen on: the day before a harvest
                # on a given date, else the last day of the weather.
                # (A crop harvested at maturity is harvested the day after it
                # ripens, so it must ripen a day before its weather ends.)
                ahead = sorted(d for d in days if d >= sow)
                last = ahead[-2] if len(ahead) > 1 else None
                why = 'the day before its weather ends'
                hdate = harvest.get(mh, ['', '-99'])[1]
                harvs = controls.get(sm, ['', 'MA', 'R', 'R', 'R', 'N', 'R'])[-1]
                if harvs == 'R' and float(hdate) > 0:
                    h = to_date(hdate, sow)
                    prev = [d for d in day_list(sow, h)][:-1]
                    if prev and (last is None or prev[-1] < last):
                        last, why = prev[-1], 'its harvest on %d-%03d' % h
                seen = obs.get(trt, {})
                if not any(float(seen.get(k, '-99')) > 0 for k in ('HWAM', 'HWAH', 'UWAH', 'PWAM')):
                    last = None  # no observed yield to keep
                if xpath.endswith(('.SQX', '.SNX')):
                    last = None  # a sequence's observed yield is not one crop's
                if last is not None:
                    cap, _ = run_sum(last)
                    if cap is not None:
                        caps.setdefault(code, []).append((cap, os.path.basename(xpath), trt, why))
                mdat = obs.get(trt, {}).get('MDAT', '-99')
                if float(mdat) <= 0:
                    continue
                ripe = to_date(mdat, sow)
                if ripe < sow:
                    # A maturity with a placeholder year (00224): its day of
                    # year in the season of the sowing.
                    ripe = to_date(str(ripe[1]).zfill(3), sow)
                tt, slowed = run_sum(ripe)
                if tt is None:
                    continue
                sums.setdefault(code, []).append((os.path.basename(xpath), trt, tt, sow, ripe,
                                                  slowed))
    lines, notes = [], []
    for code in sorted(set(sums) | set(caps)):
        tb, topt, old = rows[code]
        if code in SKIP:
            notes.append('-- %s: kept at %g C d; %s.' % (code, old, SKIP[code]))
            continue
        cap = min(caps.get(code, [(1e9, '', 0, '')]))
        if code not in sums:
            # No observed maturity: the row's value, unless the crop would
            # then not ripen before the harvest of an observed yield.
            if cap[0] >= old:
                continue
            new = int(cap[0] // 10) * 10
            notes.append('-- %s (TbaseDev %g C, ToptDev %g C): TTtoMatr %d C d (was %g), no maturity '
                         'observed: held to the thermal time of %s trt %d to %s, so that the crop '
                         'ripens there' % (code, tb, topt, new, old, cap[1], cap[2], cap[3]))
            lines.append("UPDATE [Simple_Crop] SET [TTtoMatr] = %d WHERE [SpeciesID] = '%s';"
                         % (new, code))
            continue
        values = [x[2] for x in sums[code]]
        new = int(round(sum(values) / len(values) / 10.0)) * 10
        capped = cap[0] < new
        if capped:
            new = int(cap[0] // 10) * 10
        per_file = {}
        for f, trt, t, sow, ripe, slowed in sums[code]:
            per_file.setdefault(f, []).append((trt, t, sow, ripe, slowed))
        notes.append('-- %s (TbaseDev %g C, ToptDev %g C): TTtoMatr %d C d (was %g), the mean of %d '
                     'treatments:' % (code, tb, topt, new, old, len(values)))
        if capped:
            notes.append('--   held to %d C d: the thermal time of %s trt %d to %s, so that the '
                         'crop ripens there' % (new, cap[1], cap[2], cap[3]))
        if code in NOTES:
            notes.append('--   %s' % NOTES[code])
        for f, items in per_file.items():
            notes.append('--   %s: %s' % (f, ', '.join(
                'trt %d %d-%03d to %d-%03d %.0f%s' % (
                    trt, sow[0], sow[1], ripe[0], ripe[1], t,
                    ' (%.0f slowed)' % slowed if slowed >= 0.5 else '')
                for trt, t, sow, ripe, slowed in items)))
        lines.append("UPDATE [Simple_Crop] SET [TTtoMatr] = %d WHERE [SpeciesID] = '%s';" % (new, code))
    with open(OUT, 'w') as f:
        f.write('-- Thermal time to maturity of the simple crops from the maturity and harvest\n'
                '-- dates of the public DSSAT sample experiments: the mean over the treatments\n'
                '-- with an observed maturity of the thermal time (C d above TbaseDev, capped at\n'
                '-- ToptDev, slowed by stress, as the model counts it) from the sowing day to the\n'
                '-- observed maturity day, held so that each treatment with an observed yield\n'
                '-- ripens before its harvest date or the end of its weather. Written by\n'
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
    main()
