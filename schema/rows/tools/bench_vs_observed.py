#!/usr/bin/env python3
"""Compares a kelvo-bench run with the observed season figures of the DSSAT
experiments it ran: yield (HWAM, else HWAH, UWAH or PWAM, kg/ha) and maturity (MDAT, day of year) of
each treatment from the experiments' *.??A files.

    D=../shared/data/dssat
    build/bench/kelvo-bench/kelvo-bench import --out /tmp/kb \\
        $D/soil/*.SOL $D/weather/*.WTH $D/experiments/*
    build/bench/kelvo-bench/kelvo-bench run --xdb /tmp/kb/Bench.Xdb --frop 1 --log > /tmp/kb/run.txt
    python3 schema/rows/tools/bench_vs_observed.py $D /tmp/kb/run.txt

A run line is matched to its file and treatment by its title (the text of
the file's *EXP.DETAILS line, " - " and the treatment number, as the import
writes it). Prints one line per treatment with an observed yield or maturity,
then per set: yield RMSE and bias (simulated - observed) over the treatments
with an observed yield, maturity RMSE over those that matured in both (a
difference across the turn of the year is taken the short way round), the
treatments harvested with 0 grain though a yield was observed, those that
never matured, runs with balance warnings and fatal runs.
"""
import glob
import math
import os
import re
import sys

from dssat_observed import read_observed


# The observed yield: the harvested product at maturity (HWAM), else at
# harvest (HWAH), else the tuber (UWAH) or fruit (PWAM) mass.
YIELD_COLUMNS = ('HWAM', 'HWAH', 'UWAH', 'PWAM')


def experiment_titles(folder):
    """Title of the *EXP.DETAILS line -> experiment file name."""
    titles = {}
    for path in sorted(glob.glob(os.path.join(folder, 'experiments', '*'))):
        if not re.match(r'.*\.[A-Z]{2}X$', path):
            continue
        for line in open(path, errors='replace'):
            if line.startswith('*EXP.DETAILS'):
                titles[line.rstrip('\r\n')[13:].strip()[:240]] = os.path.basename(path)
                break
    return titles


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, runfile = sys.argv[1], sys.argv[2]
    titles = experiment_titles(folder)
    line_re = re.compile(r'^exp=(\S+) title="(.*) - (\d+)" .*?balance_warnings=(\d+) fatal=(\d+) '
                         r'yield_kg_ha=(-?\d+) maturity_doy=(-?\d+)')
    yields, days, zero, unripe, balance, fatal, rows = [], [], [], [], [], [], []
    per_file = {}
    for line in open(runfile, errors='replace'):
        m = line_re.match(line)
        if not m:
            continue
        title, trt = m.group(2).strip(), int(m.group(3))
        xfile = titles.get(title[:240].replace("'", '"')) or titles.get(title[:240])
        if xfile is None:
            continue
        stem = xfile[:-1]
        if int(m.group(4)) > 0:
            balance.append('%s %d' % (xfile, trt))
        if int(m.group(5)):
            fatal.append('%s %d' % (xfile, trt))
        obs = {}
        for path in glob.glob(os.path.join(folder, 'observed', stem + 'A')):
            obs = read_observed(path).get(trt, {})
        sim_y, sim_m = float(m.group(6)), int(m.group(7))
        hwam = -99
        for name in YIELD_COLUMNS:
            if obs.get(name, -99) > 0:
                hwam = obs[name]
                break
        mdat = obs.get('MDAT', -99)
        if hwam <= 0 and mdat <= 0:
            continue
        text = '%-14s %2d  yield %6.0f obs %6s   maturity %4d obs %4s' % (
            xfile, trt, sim_y, '%.0f' % hwam if hwam > 0 else '-', sim_m,
            '%d' % (int(mdat) % 1000) if mdat > 0 else '-')
        rows.append(text)
        if hwam > 0:
            yields.append(sim_y - hwam)
            if sim_y <= 0:
                zero.append('%s %d' % (xfile, trt))
        if mdat > 0:
            if sim_m < 0:
                unripe.append('%s %d' % (xfile, trt))
            else:
                d = sim_m - int(mdat) % 1000
                d = (d + 182) % 365 - 182
                days.append(d)
                per_file.setdefault(xfile, []).append(d)
    for r in rows:
        print(r)

    def rmse(v):
        return math.sqrt(sum(x * x for x in v) / len(v)) if v else float('nan')

    print('yield: n=%d RMSE %.0f kg/ha, bias %.0f kg/ha' %
          (len(yields), rmse(yields), sum(yields) / len(yields) if yields else float('nan')))
    print('maturity: n=%d RMSE %.1f d, bias %.1f d; never mature with an observed date: %d' %
          (len(days), rmse(days), sum(days) / len(days) if days else float('nan'), len(unripe)))
    print('maturity RMSE per file: ' + ', '.join(
        '%s %.1f d (n=%d)' % (f, rmse(v), len(v)) for f, v in sorted(per_file.items())))
    print('0 grain with an observed yield: %d %s' % (len(zero), ', '.join(zero)))
    print('never mature: %s' % ', '.join(unripe))
    print('balance warnings: %d %s' % (len(balance), ', '.join(balance)))
    print('fatal: %d %s' % (len(fatal), ', '.join(fatal)))


if __name__ == '__main__':
    main()
