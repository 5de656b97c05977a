#!/usr/bin/env python3
"""Writes schema/rows/crops.cdb/11_Simple_Crop_more.sql: the simple crop
parameters of every further crop code of the public DSSAT sample experiments,
each row with its sources in SQL comments.

Run from the repository root with the DSSAT genotype files beside the
repository (../shared/data/dssat-genotype, BSD-3):

    python3 schema/rows/tools/gen_simple_crops.py

What comes from where:
- TbaseDev and ToptDev: the base temperature and the start of the optimum
  plateau of vegetative development (TB, TO1) in the crop's DSSAT species file
  (CROPGRO crops), or the values named in the table below.
- The critical N concentrations of the CROPGRO crops: from the species file's
  protein contents (N = 0.16 x protein): at emergence a young plant of two
  thirds leaf and one third stem at their initial contents (PROLFI, PROSTI);
  half-way the growth contents (PROLFG, PROSTG); at maturity the grain share
  (HrvIndex) at the seed protein (SDPROS) and the rest at the final leaf and
  stem contents (PROLFF, PROSTF); GrnN@Mt = 0.16 x SDPROS. The other crops take
  the N concentrations of the existing row of their group (SWAT plant database,
  see 10_Simple_Crop.sql). P concentrations: the crop's N times the P/N ratio
  of SWAT's soybean (0.14, broadleaf crops) or maize (0.10, grasses).
- Leaf-area curve, LAImax, RUEmax, senescence start, germination and emergence
  thermal times: those of the existing row of the crop's group (SWAT plant
  database values for soybean, sorghum, maize and potato; 10_Simple_Crop.sql),
  with the changes named per crop.
- TTtoMatr: the thermal time (TbaseDev, ToptDev, as the model counts it) from
  sowing to the observed maturity date of the crop's public DSSAT sample
  experiment (mean over its treatments), rounded to 50 C d; where no maturity
  is observed, to the harvest date of the experiment, rounded down to 50 C d
  so that the crop is ripe by that date, as noted per crop. The maturity
  date is the source's range narrowed by the observed season length.
- HrvIndex: the observed harvest index (HIAM, or HWAM / CWAM) of that
  experiment where it lies within the crop's usual range, else the published
  value named per crop. No parameter is fitted to an experiment's yield.
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
GENOTYPE = os.path.join(REPO, '..', 'shared', 'data', 'dssat-genotype')
OUT = os.path.join(REPO, 'schema', 'rows', 'crops.cdb', '11_Simple_Crop_more.sql')
OUT_NFIX = os.path.join(REPO, 'schema', 'rows', 'crops.cdb', '21_N_Fix_more.sql')
OUT_RESIDUE = os.path.join(REPO, 'schema', 'rows', 'Kelvo.Gdb', '21_Crop_Par_more.sql')
GROUP_NAMES = {'SB': 'soybean', 'BN': 'dry bean', 'SG': 'sorghum', 'MZ': 'maize', 'PT': 'potato'}

# Group rows of 10_Simple_Crop.sql (SWAT plant database values):
# P1, LAI1, P2, LAI2, LAImax, RUEmax, Sn, TTtoGerm, EmgInter, EmgSlope, N (Em, Hf, Mt, Grn)
GROUPS = {
    'legume': dict(curve=(0.15, 0.05, 0.50, 0.95), lai=3.0, rue=2.50, sn=0.60, germ=20, emg=(50, 6.0),
                   n=(0.0524, 0.0265, 0.0258, 0.0650), p=(0.0074, 0.0037, 0.0035, 0.0091), pn=0.14,
                   src='soybean (SB)', residue='SB'),
    'broadleaf': dict(curve=(0.15, 0.05, 0.50, 0.95), lai=3.0, rue=2.50, sn=0.60, germ=20, emg=(50, 6.0),
                      n=(0.0524, 0.0265, 0.0258, 0.0650), p=(0.0074, 0.0037, 0.0035, 0.0091), pn=0.14,
                      src='soybean (SB)', residue='BN'),
    'c4grain': dict(curve=(0.15, 0.05, 0.50, 0.95), lai=3.0, rue=3.35, sn=0.64, germ=25, emg=(20, 6.0),
                    n=(0.0440, 0.0164, 0.0128, 0.0199), p=(0.0060, 0.0022, 0.0018, 0.0032), pn=0.10,
                    src='sorghum (SG)', residue='SG'),
    'maize': dict(curve=(0.15, 0.05, 0.50, 0.95), lai=5.0, rue=3.90, sn=0.70, germ=30, emg=(15, 6.0),
                  n=(0.0470, 0.0177, 0.0138, 0.0140), p=(0.0048, 0.0018, 0.0014, 0.0016), pn=0.10,
                  src='maize (MZ)', residue='MZ'),
    'grass': dict(curve=(0.15, 0.05, 0.50, 0.95), lai=4.0, rue=3.35, sn=0.90, germ=25, emg=(20, 6.0),
                  n=(0.0440, 0.0164, 0.0128, 0.0128), p=(0.0060, 0.0022, 0.0018, 0.0018), pn=0.10,
                  src='sorghum (SG)', residue='SG'),
    'tuber': dict(curve=(0.15, 0.01, 0.50, 0.95), lai=4.0, rue=2.50, sn=0.60, germ=50, emg=(100, 6.0),
                  n=(0.0550, 0.0200, 0.0120, 0.0150), p=(0.0060, 0.0025, 0.0019, 0.0020), pn=0.14,
                  src='potato (PT)', residue='PT'),
}

# code: name, group, DSSAT species file (or None), (Tb, Topt) when not from it,
# TTtoMatr, how it was chosen, HrvIndex, how it was chosen, changes to the group
CROPS = [
    ('AL', 'alfalfa', 'legume', 'ALFRM048', None, 5400,
     'sowing (2015-263) to the last harvest (2017-120) of AGZG1501; the cuttings of its MOW file are not imported',
     0.90, 'forage: the mown shoot (SWAT hay crops, HVSTI 0.90)', dict(sn=0.90, rue=2.0, lai=4.0),
     'RUEmax 2.0 (SWAT ALFA, BIO_E 20), LAImax 4, senescence from 0.90 (perennial)'),
    ('AM', 'amaranth', 'broadleaf', 'AMGRO048', None, 950,
     'observed maturity of UHIH1701.AMX (942 C d, day 220 of 2017)', 0.18,
     'observed HWAM / CWAM of UHIH1701 (0.16-0.23)', {}, ''),
    ('BC', 'carinata', 'broadleaf', 'BCGRO048', None, 1300,
     'observed maturity of UFQU1801.BCX (1308 C d)', 0.28, 'observed HIAM of UFQU1801 (0.28, 0.29)', {}, ''),
    ('BG', 'bambara groundnut', 'legume', 'BGGRO048', None, 2250,
     'observed maturity of UNSB0301.BGX (day 254 of 2003, 2230 C d)', 0.45,
     'observed HIAM of UNSB0301 (0.28-0.56)', {}, ''),
    ('BH', 'bahiagrass', 'grass', 'BHGRO048', None, 6000,
     'sowing (2014-91) to the last harvest (2016-336) of UFMA1401 is 10300 C d; held to 6000, the upper limit of the field (the crop then stands ripe until the harvest); the cuttings of its MOW file are not imported',
     0.90, 'forage: the mown shoot (SWAT hay crops, HVSTI 0.90)', {}, 'senescence from 0.90 (perennial)'),
    ('BM', 'bermudagrass', 'grass', 'BMFRM048', None, 6000,
     'sowing (2011-1) to the last harvest (2013-106) of SPPI1101 is 11500 C d; held to 6000, the upper limit of the field (the crop then stands ripe until the harvest); the cuttings of its MOW file are not imported',
     0.90, 'forage: the mown shoot (SWAT hay crops, HVSTI 0.90)', {}, 'senescence from 0.90 (perennial)'),
    ('BR', 'brachiaria', 'grass', 'BRFRM048', None, 5500,
     'sowing (1982-40) to the last harvest (1983-182) of CNCH8201', 0.90,
     'forage: the mown shoot (SWAT hay crops, HVSTI 0.90)', {}, 'senescence from 0.90 (perennial)'),
    ('BS', 'sugar beet', 'tuber', None, (1, 25), 2700,
     'sowing (1997-119) to an October harvest (day 280) at BUCH; the experiment harvests at maturity and '
     'observes none', 0.70,
     'storage root share of the total mass of a sugar beet crop at harvest, about 0.7',
     {}, 'Tb 1 C: leaf appearance of field sugar beet (Milford et al. 1985, J. Agric. Sci. 104:337-347); '
     'Topt 25 C'),
    ('CB', 'cabbage', 'broadleaf', 'CBGRO048', None, 1050,
     'sowing (1997-15) to the harvest (1997-77) of IBMC9601', 0.60,
     'head share of the shoot of a marketable cabbage crop, about 0.6', {}, ''),
    ('CH', 'chickpea', 'legume', 'CHGRO048', None, 1500,
     'observed maturity of ITBW9306.CHX (1482 C d)', 0.57, 'observed HWAM / CWAM of ITBW9306 (0.56-0.59)',
     {}, ''),
    ('CI', 'chia', 'broadleaf', 'CIGRO048', None, 800,
     'observed maturity of UHIH1701.CIX (771 C d)', 0.12, 'observed HIAM of UHIH1701 (0.115-0.124)', {}, ''),
    ('CN', 'canola', 'broadleaf', 'CNGRO048', None, 1350,
     'observed maturity of USON0801.CNX (1363 C d)', 0.38, 'observed HIAM of USON0801 (0.38)', {}, ''),
    ('CP', 'cowpea', 'legume', 'CPGRO048', None, 1400,
     'observed maturity of UFGA8401.CPX (1406 C d)', 0.45, 'observed HIAM of UFGA8401 (0.43, 0.46)', {}, ''),
    ('CS', 'cassava', 'tuber', None, (13, 30), 3200,
     'sowing (1979-115) to the harvest (1980-56) of CCQU7901 (no maturity observed)', 0.65,
     'storage roots over storage roots and tops observed in CCQU7901 (about 0.68)', {},
     'Tb 13 C, Topt 30 C: cassava development (Alves 2002, in "Cassava: Biology, Production and '
     'Utilization", CABI, 67-89)'),
    ('FB', 'faba bean', 'legume', 'FBGRO048', None, 2250,
     'observed maturity of CORD8601.FBX (2233 C d)', 0.60, 'observed HIAM of CORD8601 (0.59, 0.62)', {}, ''),
    ('GB', 'green bean', 'legume', 'GBGRO048', None, 1000,
     'observed maturity of UFGA0701.GBX (1013 C d)', 0.43,
     'fresh-pod harvest: observed PWAM / CWAM of UFGA0701 (0.42-0.44)', {}, ''),
    ('GG', 'guineagrass', 'grass', 'GGFRM048', None, 6000,
     'sowing (2017-271) to the last harvest (2019-30) of EMSC1701 is 6150 C d; held to 6000, the upper limit of the field; the cuttings of its MOW file are not imported',
     0.90, 'forage: the mown shoot (SWAT hay crops, HVSTI 0.90)', {}, 'senescence from 0.90 (perennial)'),
    ('GY', 'guar', 'legume', 'GYGRO048', None, 1450,
     'observed maturity of CHIL2101.GYX (1212-1629 C d, mean 1463)', 0.19,
     'observed HIAM of CHIL2101 (0.13-0.24)', {}, ''),
    ('LT', 'lentil', 'legume', 'LTGRO048', None, 1450,
     'observed maturity of LUSK2101.LTX (1400, 1504 C d)', 0.40,
     'lentil harvest index 0.3-0.5 (no observed biomass); 0.40', {}, ''),
    ('ML', 'pearl millet', 'c4grain', None, (10, 33), 1500,
     'observed maturity of ITSC8601.MLX (1474 C d)', 0.25,
     'pearl millet harvest index 0.2-0.35 (SWAT PMIL HVSTI 0.25); the experiment\'s 0.1 reflects its '
     'drought and low P', {},
     'Tb 10 C, Topt 33 C: pearl millet development (Ong 1983, J. Exp. Bot. 34:322-336)'),
    ('PI', 'pineapple', 'broadleaf', None, (16, 35), 5900,
     'observed maturity of UHKN8901.PIX (5771-5987 C d)', 0.30,
     'fruit share of the shoot at harvest, about 0.3', dict(sn=0.90, rue=1.5, lai=6.0),
     'TbaseDev 16 C, ToptDev 35 C: TBASV and TOPTV of the DSSAT pineapple species file (PIALO048); '
     'RUEmax 1.5 (CAM leaves), LAImax 6, senescence from 0.90'),
    ('PP', 'pigeonpea', 'legume', 'PPGRO048', None, 2400,
     'observed maturity of ITIN0301.PPX (2399 C d)', 0.15, 'observed HIAM of ITIN0301 (0.14)', {}, ''),
    ('PR', 'bell pepper', 'broadleaf', 'PRGRO048', None, 1400,
     'sowing (1996-249) to the harvest (1996-364) of UFBR9601 (no maturity observed)', 0.50,
     'fruit share of the shoot of a pepper crop, about 0.5', {}, ''),
    ('QU', 'quinoa', 'broadleaf', 'QUGRO048', None, 1450,
     'observed maturity of UHIH1602.QUX (1406-1482 C d)', 0.47, 'observed HIAM of UHIH1602 (0.45-0.50)', {}, ''),
    ('SC', 'sugarcane', 'grass', None, (10, 30), 3000,
     'planting (2002-51) to the harvest (2002-263) of UFBG0001; cane is cut before it matures', 0.80,
     'millable stalk share of the shoot, about 0.8', dict(lai=5.0, sn=0.90),
     'Tb 10 C (Inman-Bamber 1994, Field Crops Res. 36:41-51), Topt 30 C; LAImax 5, senescence from 0.90'),
    ('SF', 'safflower', 'broadleaf', 'SFGRO048', None, 1500,
     'sowing (2017-115) to the harvest (2017-241) of UHIH1705 (no maturity in its file)', 0.22,
     'observed HIAM of UHIH1705 (0.216)', {}, ''),
    ('SR', 'strawberry', 'broadleaf', 'SRGRO048', None, 2150,
     'planting (2014-282) to the harvest (2015-77) of UFBA1401', 0.30,
     'fruit share of the shoot of a strawberry crop, about 0.3', {}, ''),
    ('SU', 'sunflower', 'broadleaf', 'SUGRO048', None, 1900,
     'observed maturity of TRKO1501.SUX (1909 C d)', 0.30, 'sunflower harvest index (SWAT SUNF, HVSTI 0.30)', {}, ''),
    ('SW', 'sweet corn', 'maize', None, (8, 34), 950,
     'sowing (2004-78) to the fresh-ear harvest (2004-154) of UFCI0401', 0.40,
     'fresh-ear harvest before maturity: ear share of the shoot, about 0.4', {},
     'Tb 8 C, Topt 34 C as maize (CERES-Maize; Jones & Kiniry 1986)'),
    ('TF', 'teff', 'c4grain', None, (10, 30), 1050,
     'observed anthesis of ETUD9701.TFX (565 C d) at 0.55 of the season, as the cereals of 10_Simple_Crop.sql',
     0.26, 'observed HIAM of ETUD9701 (0.24-0.29)', {},
     'Tb 10 C, Topt 30 C: a C4 grass of the tropical highlands (as sorghum and millet)'),
    ('TM', 'tomato', 'broadleaf', 'TMGRO048', None, 1200,
     'observed maturity of UFBR9201.TMX (1204 C d)', 0.60, 'observed PWAM / CWAM of UFBR9201 (0.66)', {}, ''),
    ('TN', 'tanier', 'tuber', None, (10, 30), 4150,
     'planting (1989-187) to the harvest (1990-117) of MTIS8901 (no maturity observed)', 0.80,
     'cormel share of the total mass of an aroid crop at harvest (0.91-0.95 observed for taro in MTIS9201; '
     'tanier keeps more foliage)', {},
     'TBASE 10 C of the DSSAT aroid species file (TNARO048); Topt 30 C'),
    ('TR', 'taro', 'tuber', None, (10, 30), 4700,
     'observed maturity of MTIS9201.TRX (4676 C d)', 0.90, 'observed UWAH / TWAH of MTIS9201 (0.91, 0.95)', {},
     'TBASE 10 C of the DSSAT aroid species file (TRARO048); Topt 30 C'),
    ('VB', 'velvet bean', 'legume', 'VBGRO048', None, 1750,
     'sowing (1998-163) to the harvest (1998-365) of CIEB9801 (no maturity observed)', 0.30,
     'velvet bean harvest index 0.2-0.4; 0.30', {}, ''),
]


def species_values(name):
    """TB, TO1 of vegetative development and the protein contents of a CROPGRO
    species file, from its active (not commented) lines."""
    text = open(os.path.join(GENOTYPE, name + '.SPE'), errors='replace').read().splitlines()
    out = {}
    for line in text:
        if line.lstrip().startswith('!'):
            continue
        if 'VEGETATIVE DEVELOPMENT' in line and 'tb' not in out:
            v = line.split()
            out['tb'], out['to1'] = float(v[0]), float(v[1])
        for key in ('PROLFI', 'PRORTI', 'SDPROS'):
            if key in line and ',' in line:
                names = line.split()[-1].split(',')
                vals = line.split()[:len(names)]
                for k, v in zip(names, vals):
                    try:
                        out[k] = float(v)
                    except ValueError:
                        pass
    return out


def fmt(x, digits=4):
    return ('%.' + str(digits) + 'f') % x


def main():
    rows, notes, residues, fixing = [], [], [], []
    for (code, name, group, spe, temps, ttm, ttm_src, hi, hi_src, changes, change_src) in CROPS:
        g = dict(GROUPS[group])
        g.update(changes)
        source = []
        if spe:
            s = species_values(spe)
            tb, topt = s['tb'], s['to1']
            source.append('TbaseDev %g C, ToptDev %g C: TB and TO1 of vegetative development, %s.SPE'
                          % (tb, topt, spe))
            if all(k in s for k in ('PROLFI', 'PROSTI', 'PROLFG', 'PROSTG', 'PROLFF', 'PROSTF', 'SDPROS')):
                em = 0.16 * (2 * s['PROLFI'] + s['PROSTI']) / 3
                hf = 0.16 * (s['PROLFG'] + s['PROSTG']) / 2
                # The critical content falls as the crop grows: never above half-way.
                mt = min(hf, 0.16 * (hi * s['SDPROS'] + (1 - hi) * (s['PROLFF'] + s['PROSTF']) / 2))
                grn = 0.16 * s['SDPROS']
                source.append('N from the protein contents of %s.SPE (PROLFI %g, PROSTI %g, PROLFG %g, '
                              'PROSTG %g, PROLFF %g, PROSTF %g, SDPROS %g)'
                              % (spe, s['PROLFI'], s['PROSTI'], s['PROLFG'], s['PROSTG'], s['PROLFF'],
                                 s['PROSTF'], s['SDPROS']))
            else:
                em, hf, mt, grn = g['n']
                source.append('N as %s' % g['src'])
        else:
            tb, topt = temps
            em, hf, mt, grn = g['n']
            source.append('N as %s' % g['src'])
        if change_src:
            source.append(change_src)
        source.append('TTtoMatr: ' + ttm_src)
        source.append('HrvIndex: ' + hi_src)
        source.append('leaf-area curve, RUE and emergence as %s' % g['src'])
        pn = g['pn']
        if (em, hf, mt, grn) == g['n']:
            pem, phf, pmt, pgrn = g['p']
        else:
            pem, phf, pmt, pgrn = em * pn, hf * pn, mt * pn, grn * pn
            source.append('P: the N times %.2f, the P/N ratio of %s' % (pn, 'SWAT soybean' if pn > 0.12
                                                                        else 'SWAT maize'))
        p1, l1, p2, l2 = g['curve']
        fix = 'Y' if group == 'legume' else 'N'
        notes.append((code, name, source))
        rows.append("  ('%s', %.2f, %.2f, %.2f, %.2f, %.1f, %.2f, %.2f, 1.0, 0.5, %g, %g, %d, %d, %d, %.1f, %.2f,\n"
                    "   %s, %s, %s, %s, %s, %s, %s, %s, '%s')"
                    % (code, p1, l1, p2, l2, g['lai'], g['rue'], g['sn'], tb, topt, g['germ'], ttm,
                       g['emg'][0], g['emg'][1], hi, fmt(em), fmt(hf), fmt(mt), fmt(grn),
                       fmt(pem), fmt(phf), fmt(pmt), fmt(pgrn), fix))
        residues.append((code, name, g['residue'], GROUP_NAMES[g['residue']]))
        if fix == 'Y':
            fixing.append((code, 300 if tb < 5 else 250))
    with open(OUT, 'w') as f:
        f.write('-- Simple crop parameters of the further crop codes of the public DSSAT\n'
                '-- sample experiments, one row per code, in the units of 10_Simple_Crop.sql.\n'
                '-- Written by schema/rows/tools/gen_simple_crops.py, which states the rules;\n'
                '-- edit the script and run it again. Sources per crop:\n--\n')
        for code, name, source in notes:
            f.write('-- %s (%s):\n' % (code, name))
            for s in source:
                words, line = s.split(), '--   '
                for w in words:
                    if len(line) + len(w) + 1 > 88:
                        f.write(line.rstrip() + '\n')
                        line = '--     '
                    line += w + ' '
                f.write(line.rstrip() + '\n')
        f.write('\nINSERT INTO [Simple_Crop]\n'
                '  ([SpeciesID], [relTT@P1], [relLAI@P1], [relTT@P2], [relLAI@P2], [LAImax], [RUEmax],\n'
                '   [relTT@Sn], [SnParLAI], [SnParRUE], [TbaseDev], [ToptDev], [TTtoGerm], [TTtoMatr],\n'
                '   [EmgInter], [EmgSlope], [HrvIndex],\n'
                '   [PlntN@Em], [PlntN@Hf], [PlntN@Mt], [GrnN@Mt],\n'
                '   [PlntP@Em], [PlntP@Hf], [PlntP@Mt], [GrnP@Mt], [ISWSYM])\nVALUES\n')
        f.write(',\n'.join(rows) + ';\n')
    with open(OUT_NFIX, 'w') as f:
        f.write('-- Nitrogen fixation of the further legumes of 11_Simple_Crop_more.sql, in the\n'
                '-- units of 20_N_Fix.sql. Written by schema/rows/tools/gen_simple_crops.py.\n'
                '-- TTFIX: nodules fix from two to three weeks after emergence, 250 C d above\n'
                '-- the base temperature of a warm-season legume (as soybean, 20_N_Fix.sql)\n'
                '-- and 300 C d above the 0-2 C base of the cool-season ones, whose days add\n'
                '-- more degree-days; RFIXN 0 and CtoNod 0.05 as the legumes there.\n\n'
                'INSERT INTO [N_Fix] ([SpeciesID], [TTFIX], [RFIXN], [CtoNod])\nVALUES\n')
        f.write(',\n'.join("  ('%s', %d, 0, 0.05)" % c for c in fixing) + ';\n')
    with open(OUT_RESIDUE, 'w') as f:
        f.write('-- Residue composition of the further crop codes of the crop library, taken\n'
                '-- from the crop of 20_Crop_Par.sql that the crop grows like (grain legumes as\n'
                '-- soybean, other broadleaf crops as dry bean, C4 grains and grasses as sorghum,\n'
                '-- sweet corn as maize, root and tuber crops as potato). Written by\n'
                '-- schema/rows/tools/gen_simple_crops.py.\n\n'
                'INSERT INTO [Crop_Par]\n'
                '  ([Code], [Name],\n'
                '   [RootC], [RootN], [RootP], [RootSloC], [RootIntC], [RootSloN],\n'
                '   [VegC], [VegN], [VegP], [VegSloC], [VegIntC], [VegSloN])\n'
                'SELECT [Code], [Name], [RootC], [RootN], [RootP], [RootSloC], [RootIntC], [RootSloN],\n'
                '       [VegC], [VegN], [VegP], [VegSloC], [VegIntC], [VegSloN]\nFROM (\n')
        parts = []
        for code, name, like, likeName in residues:
            parts.append("  SELECT '%s' AS [Code], '%s' AS [Name], '%s' AS [Like]  -- as %s"
                         % (code, name[0].upper() + name[1:], like, likeName))
        f.write('\n  UNION ALL\n'.join(parts))
        f.write('\n) AS [n]\nJOIN (SELECT [Code] AS [Like2], [RootC], [RootN], [RootP], [RootSloC], [RootIntC],\n'
                '             [RootSloN], [VegC], [VegN], [VegP], [VegSloC], [VegIntC], [VegSloN]\n'
                '      FROM [Crop_Par]) AS [p] ON [p].[Like2] = [n].[Like];\n')


if __name__ == '__main__':
    main()
