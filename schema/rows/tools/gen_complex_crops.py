#!/usr/bin/env python3
"""Writes the complex crop rows of the crop library (crops.cdb/30_Complex_Crops.sql):
species base rows, phase tables, grain-growth temperature factors and cultivars
of maize (MZ), wheat (WH) and barley (BA).

The phase table of a species has one row per leaf (L01..L30), one per leaf
still to appear before the final leaf (FL-05..FL-00), then the ear-growth (EG)
and grain-fill (GG) rows whose label ends in the relative progress of the phase
(EG0.00 .. EG1.00). The per-leaf rows are interpolated here from a few anchor
leaves so that the parameters change smoothly; edit the anchors, not the
generated SQL, and run this script again:

    python3 schema/rows/tools/gen_complex_crops.py

The build reads only the generated SQL.
"""

from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "crops.cdb" / "30_Complex_Crops.sql"

# Columns of Complex_Species_Phases after SpeciesID and Label, in table order.
PHASE_COLS = ["PhylF", "Tswch", "TopSk", "Slwf", "LeafF", "StemF", "GRF", "RTF",
              "ResF", "MxTiS", "RlNVg", "RlNKr", "RlPVg", "RlPKr"]

BASE_COLS = ["SpeciesID", "LEtg", "TbaseD", "ToptD", "ToptP", "RUE", "LEsec", "lncsf",
             "SLWmax", "Phase3", "LEear", "Kf", "glfmat", "EmgInt", "EmgSlp", "PhotoC",
             "ISWSYM", "PARtK", "PARtE"]

CULTIVAR_COLS = ["SpeciesID", "CultivarID", "Vcoef", "LT50c", "PhLow", "PhHig", "DelpH",
                 "LEJuv", "KrNPt", "KrSEf", "BrnCo", "Prolf", "EaNPt", "EaSEf", "LEgg",
                 "krPGR", "phyll", "Phy14", "MnNMlt", "MxNVg", "MxNKr", "MnPMlt", "MxPVg",
                 "MxPKr"]


def interp(anchors, x):
    """Linear interpolation through (x, y) anchors, constant beyond the ends."""
    pts = sorted(anchors.items())
    if x <= pts[0][0]:
        return pts[0][1]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        if x <= x1:
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    return pts[-1][1]


def fmt(v):
    if isinstance(v, str):
        return "'" + v.replace("'", "''") + "'"
    text = f"{v:.5f}".rstrip("0").rstrip(".")
    return text if text not in ("", "-0") else "0"


def phase_rows(leaf, final_leaf, ear, grain):
    """Rows (label, values by column) in phase-table order.

    leaf: anchors by leaf number for the L rows; final_leaf: anchors by the
    number of leaves still to appear (5..0) for the FL rows; ear and grain:
    lists of (progress, values) for the EG and GG rows. StemF is always the
    rest of the shoot growth, 1 - LeafF - GRF, so the three shares add to 1.
    """
    rows = []

    def complete(values):
        values = dict(values)
        values["StemF"] = round(1.0 - values["LeafF"] - values["GRF"], 4)
        values.setdefault("Tswch", "A")
        return values

    for n in range(1, 31):
        rows.append((f"L{n:02d}", complete({c: round(interp(a, n), 4) for c, a in leaf.items()})))
    for k in range(5, -1, -1):
        rows.append((f"FL-{k:02d}", complete({c: round(interp(a, k), 4) for c, a in final_leaf.items()})))
    for code, points in (("EG", ear), ("GG", grain)):
        for x, values in points:
            rows.append((f"{code}{x:.2f}", complete(values)))
    return rows


# Maize. Per-plant values (g, cm2) for a plant of a crop at 7 to 8 plants/m2:
# about 9 g of shoot growth per leaf near tasselling, 120 to 150 g per plant at
# silking, a leaf area of about 6000 cm2 per plant (LAI 4.5). Leaf shares fall
# from two thirds to one fifth as the stem elongates (CERES-Maize allocation,
# Jones & Kiniry 1986); roots take 50 % of the plant's growth at emergence and
# 15 % near silking. Relative N concentrations take the plant from 4.5 % N at
# emergence to about 0.9 % in the stover at maturity (Plenet & Lemaire 2000,
# Plant Soil 216:65-82, critical N dilution of maize).
MZ_LEAF = {
    "PhylF": {1: 1.0},
    "TopSk": {1: 0.05, 3: 0.2, 5: 0.7, 8: 2.2, 10: 4.0, 12: 6.0, 14: 8.0, 16: 9.0},
    "Slwf": {1: 0.6, 6: 0.75, 12: 0.9},
    "LeafF": {1: 0.65, 6: 0.55, 10: 0.45, 14: 0.30, 18: 0.20},
    "GRF": {1: 0.0},
    "RTF": {1: 1.0, 5: 0.6, 10: 0.3, 15: 0.2},
    "ResF": {1: 0.05, 10: 0.15, 16: 0.25},
    "MxTiS": {1: 0.0},
    "RlNVg": {1: 1.0, 10: 0.85, 20: 0.70, 30: 0.65},
    "RlNKr": {1: 1.0},
    "RlPVg": {1: 1.0, 10: 0.85, 20: 0.70, 30: 0.65},
    "RlPKr": {1: 1.0},
}
MZ_FINAL = {
    "PhylF": {0: 1.0},
    "TopSk": {5: 9.5, 0: 11.0},
    "Slwf": {0: 0.9},
    "LeafF": {5: 0.18, 0: 0.10},
    "GRF": {5: 0.0, 0: 0.05},
    "RTF": {5: 0.15, 0: 0.12},
    "ResF": {5: 0.28, 0: 0.30},
    "MxTiS": {0: 0.0},
    "RlNVg": {5: 0.65, 0: 0.60},
    "RlNKr": {0: 1.0},
    "RlPVg": {5: 0.65, 0: 0.60},
    "RlPKr": {0: 1.0},
}


def mz_stage(topsk, leaf, grf, rtf, resf, nvg, nkr, pvg, pkr):
    return {"PhylF": 1.0, "TopSk": topsk, "Slwf": 0.9, "LeafF": leaf, "GRF": grf,
            "RTF": rtf, "ResF": resf, "MxTiS": 0.0, "RlNVg": nvg, "RlNKr": nkr,
            "RlPVg": pvg, "RlPKr": pkr}


# Ear growth: ear, cob and husks take a rising share; grain fill: the kernels
# take all shoot growth while N and P are drawn out of the stover.
MZ_EAR = [(0.0, mz_stage(12.0, 0.05, 0.25, 0.10, 0.35, 0.55, 1.0, 0.55, 1.0)),
          (0.5, mz_stage(12.0, 0.02, 0.50, 0.08, 0.35, 0.50, 1.0, 0.50, 1.0)),
          (1.0, mz_stage(10.0, 0.00, 0.70, 0.05, 0.35, 0.45, 1.0, 0.45, 1.0))]
MZ_GRAIN = [(0.0, mz_stage(10.0, 0.0, 0.95, 0.05, 0.35, 0.45, 1.00, 0.45, 1.00)),
            (0.5, mz_stage(10.0, 0.0, 0.97, 0.02, 0.30, 0.30, 0.95, 0.30, 0.95)),
            (1.0, mz_stage(10.0, 0.0, 1.00, 0.00, 0.20, 0.20, 0.90, 0.20, 0.90))]

# Wheat. Per-plant values for a crop of about 250 plants/m2: about 4.5 g per
# plant (main shoot and tillers) at anthesis, 250 cm2 of leaf per plant (LAI
# 6). Tillers start at the fourth leaf of the main shoot and
# keep a sink of about 1.5 times the main shoot's; roots take 55 % of growth at
# emergence and 15 % at flag leaf. Stem reserves reach 35 % of the structural
# stem (water-soluble carbohydrates; Schnyder 1993, New Phytol. 123:233).
# Relative N concentrations take the plant from 5.5 % N to about 0.6 % in the
# straw (Justes et al. 1994, Ann. Bot. 74:397-407, critical N dilution).
WH_LEAF = {
    "PhylF": {1: 1.0},
    "TopSk": {1: 0.005, 2: 0.01, 3: 0.02, 4: 0.04, 5: 0.07, 6: 0.11, 7: 0.16, 8: 0.22,
              9: 0.30, 10: 0.38, 11: 0.45, 12: 0.50},
    "Slwf": {1: 0.7, 6: 0.85, 12: 1.0},
    "LeafF": {1: 0.70, 4: 0.60, 8: 0.45, 12: 0.35, 16: 0.30},
    "GRF": {1: 0.0},
    "RTF": {1: 1.2, 4: 0.8, 8: 0.4, 12: 0.25, 16: 0.2},
    "ResF": {1: 0.05, 6: 0.20, 12: 0.35},
    "MxTiS": {1: 0.0, 3: 0.0, 4: 0.5, 6: 1.5, 8: 2.0, 14: 1.5},
    "RlNVg": {1: 1.0, 8: 0.85, 16: 0.70, 30: 0.60},
    "RlNKr": {1: 1.0},
    "RlPVg": {1: 1.0, 8: 0.85, 16: 0.70, 30: 0.60},
    "RlPKr": {1: 1.0},
}
WH_FINAL = {
    "PhylF": {0: 1.0},
    "TopSk": {5: 0.55, 0: 0.70},
    "Slwf": {0: 1.0},
    "LeafF": {5: 0.30, 0: 0.15},
    "GRF": {5: 0.0, 0: 0.05},
    "RTF": {5: 0.20, 0: 0.15},
    "ResF": {0: 0.35},
    "MxTiS": {5: 1.5, 0: 1.2},
    "RlNVg": {5: 0.60, 0: 0.55},
    "RlNKr": {0: 1.0},
    "RlPVg": {5: 0.60, 0: 0.55},
    "RlPKr": {0: 1.0},
}


def wh_stage(topsk, leaf, grf, rtf, resf, tis, nvg, nkr, pvg, pkr):
    return {"PhylF": 1.0, "TopSk": topsk, "Slwf": 1.0, "LeafF": leaf, "GRF": grf,
            "RTF": rtf, "ResF": resf, "MxTiS": tis, "RlNVg": nvg, "RlNKr": nkr,
            "RlPVg": pvg, "RlPKr": pkr}


WH_EAR = [(0.0, wh_stage(0.80, 0.05, 0.20, 0.10, 0.40, 1.2, 0.50, 1.0, 0.50, 1.0)),
          (0.5, wh_stage(0.90, 0.00, 0.35, 0.08, 0.40, 1.0, 0.45, 1.0, 0.45, 1.0)),
          (1.0, wh_stage(0.90, 0.00, 0.50, 0.05, 0.40, 1.0, 0.40, 1.0, 0.40, 1.0))]
WH_GRAIN = [(0.0, wh_stage(0.90, 0.0, 1.0, 0.03, 0.40, 1.0, 0.35, 1.00, 0.35, 1.00)),
            (0.5, wh_stage(0.90, 0.0, 1.0, 0.01, 0.30, 1.0, 0.20, 0.95, 0.20, 0.95)),
            (1.0, wh_stage(0.90, 0.0, 1.0, 0.00, 0.20, 1.0, 0.10, 0.90, 0.15, 0.90))]

# Cultivar values shared by the cultivars of a species; each cultivar row
# overrides what sets it apart.
MZ_CULTIVAR = dict(Vcoef=0, LT50c=0, PhLow=12.5, PhHig=0, DelpH=0.5, LEJuv=6.2, KrNPt=700,
                   KrSEf=0.02, BrnCo=0.05, Prolf=0, EaNPt=1, EaSEf=0.01, LEgg=16.5,
                   krPGR=0.0085, phyll=38.9, Phy14=38.9, MnNMlt=0.5, MxNVg=0.045, MxNKr=0.018,
                   MnPMlt=0.5, MxPVg=0.005, MxPKr=0.0035)
WH_CULTIVAR = dict(Vcoef=5, LT50c=-8, PhLow=0, PhHig=20, DelpH=-1.0, LEJuv=0, KrNPt=40,
                   KrSEf=0.015, BrnCo=0.05, Prolf=0, EaNPt=3, EaSEf=0.01, LEgg=6, krPGR=0.0015,
                   phyll=95, Phy14=95, MnNMlt=0.5, MxNVg=0.055, MxNKr=0.025, MnPMlt=0.5,
                   MxPVg=0.005, MxPKr=0.004)
BA_CULTIVAR = dict(WH_CULTIVAR, KrNPt=25, KrSEf=0.02, EaNPt=4, LEgg=5.5, krPGR=0.0014, phyll=85,
                   Phy14=85, MxNVg=0.05, MxNKr=0.022)

SPECIES = [
    # Maize: development in leaf equivalents of the CERES-Maize phyllochron
    # (38.9 C d above 8 C, Jones & Kiniry 1986): germination 0.75 LE (30 C d),
    # emergence 15 + 6 C d per cm of depth (0.39 + 0.15 LE/cm). Development up
    # to 34 C; photosynthesis optimal around 27 C of the day's weighted mean
    # temperature. RUE 4.0 g per MJ of intercepted PAR for the whole plant
    # (3.3 to 3.8 for the shoot; Sinclair & Muchow 1999, Adv. Agron. 65:215).
    # Leaves senesce from leaf 8 on at half a leaf per new leaf; 20 % of the
    # final leaf number is still green at maturity. Maximum specific leaf weight
    # 60 g/m2. Kf 1.35 gives an extinction coefficient of about 0.65 at 75 cm
    # rows and 7.5 plants/m2. Phase 3 lasts 7 LE: three phyllochrons from the
    # last leaf to silking and the 170 C d lag before linear grain fill (CERES);
    # the kernel-setting window spans it (LEear 7). Kernel set needs 30 MJ/m2
    # of intercepted PAR in the window (PARtK); tiller ears do not form.
    {"base": dict(SpeciesID="MZ", LEtg=0.75, TbaseD=8, ToptD=34, ToptP=27, RUE=4.0,
                  LEsec=8, lncsf=0.5, SLWmax=0.006, Phase3=7, LEear=7, Kf=1.35,
                  glfmat=0.2, EmgInt=0.39, EmgSlp=0.15, PhotoC=0, ISWSYM="N",
                  PARtK=30, PARtE=60),
     "phases": phase_rows(MZ_LEAF, MZ_FINAL, MZ_EAR, MZ_GRAIN),
     # Grain growth against the day's mean temperature: none below 6 C, full
     # between 22 and 28 C, none from 40 C (after CERES-Maize, Jones & Kiniry
     # 1986).
     "grain_temp": [(6, 0.0), (16, 0.7), (22, 1.0), (28, 1.0), (34, 0.7), (40, 0.0)],
     # Cultivars: juvenile phase LEJuv = CERES P1 / 38.9 (P1 180 to 300 C d);
     # photoperiod: induction 4 days plus DelpH (CERES P2, 0.3 to 0.8 d/h)
     # per hour above PhLow 12.5 h; grain fill LEgg = (P5 - 170 C d of lag) /
     # 38.9 (P5 700 to 900 C d); potential kernels per ear KrNPt (CERES G2) and
     # kernel growth krPGR in g per kernel per day (CERES G3, 7 to 9 mg/d).
     # Vcoef, LT50c, PhHig and Phy14 are not used for maize. IB0035 is the hybrid of the
     # Florida maize experiment shipped with Kelvo, given the values of a
     # mid-late hybrid.
     "cultivars": [
         dict(MZ_CULTIVAR, CultivarID="KV0001", DelpH=0.3, LEJuv=4.6, KrNPt=600, LEgg=13.5,
              krPGR=0.0080),
         dict(MZ_CULTIVAR, CultivarID="KV0002", DelpH=0.5, LEJuv=6.2, KrNPt=700, LEgg=16.5),
         dict(MZ_CULTIVAR, CultivarID="KV0003", DelpH=0.7, LEJuv=7.7, KrNPt=800, LEgg=18.5),
         dict(MZ_CULTIVAR, CultivarID="IB0035", DelpH=0.5, LEJuv=5.7, KrNPt=750, LEgg=17.0),
     ]},
    # Wheat: phyllochron 95 C d above 0 C at a 14-hour day (CERES-Wheat PHINT,
    # Ritchie 1991), shortened by longer days through PhotoC 0.01 (about 84 C d
    # at 16 h, 127 C d at 10 h; Baker, Gallagher & Monteith 1980, Plant Cell
    # Environ. 3:285). Germination 0.3 LE, emergence 40 + 10.2 C d per cm
    # (0.42 + 0.11 LE/cm). Development up to 26 C (Porter & Gawith 1999),
    # photosynthesis optimal around 18 C. RUE 3.0 g/MJ intercepted PAR (whole
    # plant; Sinclair & Muchow 1999). Kf 1.25 gives about 0.5 at 18 cm rows and
    # 250 plants/m2. Phase 3 (flag leaf to the start of grain fill) 3 LE, the
    # kernel-setting window spans it.
    {"base": dict(SpeciesID="WH", LEtg=0.3, TbaseD=0, ToptD=26, ToptP=18, RUE=3.0,
                  LEsec=4, lncsf=0.4, SLWmax=0.006, Phase3=3, LEear=3, Kf=1.25,
                  glfmat=0.05, EmgInt=0.42, EmgSlp=0.11, PhotoC=0.01, ISWSYM="N",
                  PARtK=20, PARtE=40),
     "phases": phase_rows(WH_LEAF, WH_FINAL, WH_EAR, WH_GRAIN),
     # Grain growth: none at or below 0 C, full between 16 and 22 C, falling
     # above (after CERES-Wheat, Ritchie & Otter 1985; heat shortens grain
     # fill above 30 C, Porter & Gawith 1999).
     "grain_temp": [(0, 0.0), (10, 0.65), (16, 1.0), (22, 1.0), (30, 0.6), (36, 0.0)],
     # Cultivars: Vcoef = days of optimal vernalization (CERES-Wheat P1V, 0 to
     # 60 d); LT50c = the fully hardened crown kill temperature (-8 C spring,
     # -18 to -20 C hard red winter wheat; Fowler, Limin & Ritchie 1999, Agron.
     # J. 91:128-136). Induction runs 4 days plus -DelpH days per hour that
     # the day is shorter than PhHig (a long-day plant: the shorter the day,
     # the slower). Kernels: up to KrNPt per ear, EaNPt ears per plant (main
     # shoot and tillers), kernel growth krPGR in g per kernel per day (1.5
     # mg/d over a 30-day fill gives 45 mg kernels). IB0488 is NEWTON, the
     # hard red winter wheat of the Kansas experiment shipped with Kelvo.
     "cultivars": [
         dict(WH_CULTIVAR, CultivarID="KV0011", Vcoef=5, LT50c=-8, DelpH=-1.0),
         dict(WH_CULTIVAR, CultivarID="KV0012", Vcoef=50, LT50c=-20, DelpH=-2.0),
         dict(WH_CULTIVAR, CultivarID="IB0488", Vcoef=50, LT50c=-18, DelpH=-2.0, KrNPt=38,
              krPGR=0.0016),
     ]},
    # Barley: the wheat phase table (both are tillering winter or spring
    # cereals with the same phasic development in the model, "BA" sharing the
    # wheat phenology of vernalization, photoperiod and cold hardening), with a
    # shorter phyllochron (about 85 C d at a 14-hour day), thinner leaves, a
    # smaller shoot sink per leaf (x 0.9), more vigorous tillers (tiller sink
    # x 1.25), fewer kernels per ear and more ears per plant than wheat. Barley's cold
    # hardiness is lower than wheat's (Fowler et al. 1999): -14 C for winter
    # barley.
    {"base": dict(SpeciesID="BA", LEtg=0.35, TbaseD=0, ToptD=26, ToptP=18, RUE=3.0,
                  LEsec=4, lncsf=0.4, SLWmax=0.005, Phase3=3, LEear=3, Kf=1.25,
                  glfmat=0.05, EmgInt=0.47, EmgSlp=0.12, PhotoC=0.01, ISWSYM="N",
                  PARtK=20, PARtE=40),
     "phases": [(label, dict(v, TopSk=round(v["TopSk"] * 0.9, 4), MxTiS=round(v["MxTiS"] * 1.25, 4)))
                for label, v in phase_rows(WH_LEAF, WH_FINAL, WH_EAR, WH_GRAIN)],
     "grain_temp": [(0, 0.0), (10, 0.65), (16, 1.0), (22, 1.0), (30, 0.6), (36, 0.0)],
     "cultivars": [
         dict(BA_CULTIVAR, CultivarID="KV0021", Vcoef=5, LT50c=-8, DelpH=-1.0),
         dict(BA_CULTIVAR, CultivarID="KV0022", Vcoef=40, LT50c=-14, DelpH=-2.0),
     ]},
]


def insert(table, cols, rows):
    col_text = ", ".join(f"[{c}]" for c in cols)
    lines = [f"INSERT INTO [{table}] ({col_text})", "VALUES"]
    lines += ["  (" + ", ".join(fmt(r[c]) for c in cols) + ")" + ("," if i + 1 < len(rows) else ";")
              for i, r in enumerate(rows)]
    return "\n".join(lines) + "\n"


def main():
    out = [
        "-- Complex crop species, phase tables, grain-growth temperature factors and",
        "-- cultivars of maize (MZ), wheat (WH) and barley (BA). Generated by",
        "-- schema/rows/tools/gen_complex_crops.py, which holds the sources and the",
        "-- reasoning behind every value: edit the script and run it again.",
        "-- Phase rows are inserted in phase order; the model reads them in stored order.",
        "",
    ]
    for sp in SPECIES:
        sid = sp["base"]["SpeciesID"]
        out.append(f"-- {sid}: species base row")
        out.append(insert("Complex_Species_Base", BASE_COLS, [sp["base"]]))
        out.append(f"-- {sid}: phase table (L01..L30, FL-05..FL-00, EG, GG)")
        rows = [dict(SpeciesID=sid, Label=label, **values) for label, values in sp["phases"]]
        out.append(insert("Complex_Species_Phases", ["SpeciesID", "Label"] + PHASE_COLS, rows))
        out.append(f"-- {sid}: grain-growth temperature factor (X mean temperature C, Y 0..1)")
        rows = [dict(SpeciesID=sid, TRF="Grain Growth", X=x, Y=y) for x, y in sp["grain_temp"]]
        out.append(insert("Complex_Species_TempFactors", ["SpeciesID", "TRF", "X", "Y"], rows))
        out.append(f"-- {sid}: cultivars")
        rows = [dict(SpeciesID=sid, **c) for c in sp["cultivars"]]
        out.append(insert("Complex_Cultivar", CULTIVAR_COLS, rows))
    OUT.write_text("\n".join(out))


if __name__ == "__main__":
    main()
