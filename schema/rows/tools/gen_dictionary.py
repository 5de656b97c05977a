#!/usr/bin/env python3
"""Writes the rows of the data dictionary (Kelvo.Ddb) and the standard chart
definitions (Kelvo.Gdb) from dictionary_data.py:

    Kelvo.Ddb/10_Data_Dictionary.sql     one row per table and field
    Kelvo.Ddb/20_Data_Field_Choices.sql  valid values of coded fields
    Kelvo.Gdb/70_Charts.sql              standard charts of the results browser

The charts are written here because a chart stores each field as the text the
results tree shows for it (short name, " (LAYER)" for a layer field, units in
brackets), which must match the dictionary exactly. The valid values of the
parameter codes (IFType, IrrCod, ResCode, TImpl, crop codes) are read from the
parameter-table SQL of Kelvo.Gdb, so both stay in step. Run after changing any
of them:

    python3 schema/rows/tools/gen_dictionary.py

The build reads only the generated SQL.
"""

import re
import sys
from pathlib import Path

sys.dont_write_bytecode = True
import dictionary_data as dd  # noqa: E402

ROWS = Path(__file__).resolve().parent.parent
DDB = ROWS / "Kelvo.Ddb"
GDB = ROWS / "Kelvo.Gdb"


def sql(v):
    if v is None:
        return "NULL"
    if isinstance(v, (int, float)):
        text = f"{v:.6f}".rstrip("0").rstrip(".")
        return text if text not in ("", "-0") else "0"
    return "'" + str(v).replace("'", "''") + "'"


def parse_block(block, ncols):
    rows = []
    for line in block.strip().splitlines():
        if not line.strip():
            continue
        parts = [p.strip() for p in line.split("|")]
        if len(parts) != ncols:
            raise SystemExit(f"expected {ncols} columns: {line}")
        rows.append(parts)
    return rows


def num(text):
    return None if text == "" else float(text)


# Sizes of the text columns of Kelvo.Ddb and of the chart tables.
LIMITS = {"Module": 50, "Table": 50, "Field": 50, "Short": 50, "Units": 50, "Comments": 255,
          "GraphType": 10, "ValueStr": 50, "Desc": 255, "Title": 255, "XAxis": 50}


def check_sizes(cols, rows):
    for row in rows:
        for col, value in zip(cols, row):
            if isinstance(value, str) and col in LIMITS and len(value) > LIMITS[col]:
                raise SystemExit(f"{col} longer than {LIMITS[col]}: {value}")


def dictionary_rows():
    """(Module, Table, Field, Short, Units, Comments, Min, Max, GraphType) rows."""
    out = []
    for table, block in dd.TABLES.items():
        for field, short, units, lo, hi, comment in parse_block(block, 6):
            out.append((None, table, field, short, units, comment, num(lo), num(hi), None))
    results = {r[0]: r for r in parse_block(dd.RESULTS, 5)}
    for field, module, short, units, comment in results.values():
        out.append((module or None, "Results", field, short, units, comment, None, None, None))
    for field, module, short, units, comment in parse_block(dd.RESULTS_LAYER, 5):
        out.append((module or None, "Results_Layer", field, short, units, comment, None, None, "LAYER"))
    seasonal = parse_block(dd.SEASONAL_HEAD, 5)
    seasonal += [results[f] for f in dd.SEASONAL_CROP]
    seasonal += [[p.strip() for p in dd.SEASONAL_HIAM.split("|")]]
    seasonal += [results[f] for f in dd.SEASONAL_STRESS + dd.SOIL_FIELDS]
    for field, module, short, units, comment in seasonal:
        if field == "PhaseDes":
            comment = "Phase of the complex crop at harvest."
        out.append((module or None, "Results_Seasonal", field, short, units, comment, None, None, None))
    seen = set()
    for row in out:
        key = (row[1].lower(), row[2].lower())
        if key in seen:
            raise SystemExit(f"duplicate dictionary row {row[1]}.{row[2]}")
        seen.add(key)
    return out


def parameter_codes(file_name):
    """(Code, Name) pairs of a parameter table's INSERT, in file order."""
    text = (GDB / file_name).read_text()
    return re.findall(r"^\s*\('([A-Z0-9]+)',\s*'([^']*)'", text, re.MULTILINE)


def choice_rows():
    choices = dict(dd.CHOICES)
    crops = parameter_codes("20_Crop_Par.sql")
    choices["SpeciesID"] = crops
    choices["PrCrop"] = crops
    choices["IFType"] = parameter_codes("30_Fert_Par.sql")
    irrigation = parameter_codes("40_Irr_Par.sql")
    choices["IrrCod"] = irrigation
    choices["IAMe"] = irrigation
    choices["ResCode"] = parameter_codes("50_Residue_Par.sql")
    choices["TImpl"] = parameter_codes("60_Till_Par.sql")
    lowered = [f.lower() for f in choices]
    if len(set(lowered)) != len(lowered):
        raise SystemExit("choice lists whose field names differ only in case")
    rows = []
    for field in sorted(choices, key=str.lower):
        for value, desc in sorted(choices[field]):
            rows.append((field, value, desc))
    return rows


def insert(table, cols, rows, per_statement=200):
    """INSERT statements with explicit columns, at most per_statement rows each."""
    check_sizes(cols, rows)
    col_text = ", ".join(f"[{c}]" for c in cols)
    parts = []
    for start in range(0, len(rows), per_statement):
        chunk = rows[start:start + per_statement]
        lines = [f"INSERT INTO [{table}] ({col_text})", "VALUES"]
        lines += ["  (" + ", ".join(sql(v) for v in r) + ")" + ("," if i + 1 < len(chunk) else ";")
                  for i, r in enumerate(chunk)]
        parts.append("\n".join(lines))
    return "\n\n".join(parts) + "\n"


def node_text(row):
    """The text of a field node in the results tree for a dictionary row."""
    module, table, field, short, units = row[:5]
    text = short
    if table in ("Results_Layer", "Results_Seasonal_Layer"):
        text += " (LAYER)"
    if units:
        text += " [" + units + "]"
    return text


# Standard charts: (title, x axis field, type 0 bar / 1 line / 2 XY, table, fields).
CHARTS = [
    ("Weather", "Date", 1, "Results", ["TMXA", "TMNA", "SRAA", "Rain"]),
    ("Water balance (cumulative)", "Date", 1, "Results", ["PREC", "IRRC", "ETAC", "EPAC", "ESAC", "DRNC", "ROFC"]),
    ("Daily evapotranspiration", "Date", 1, "Results", ["EOAD", "ETAD", "EPAD", "ESAD"]),
    ("Soil water by layer", "Date", 1, "Results_Layer", ["SW"]),
    ("Soil temperature by layer", "Date", 1, "Results_Layer", ["ST"]),
    ("Crop growth", "Date", 1, "Results", ["CWAD", "GWAD", "RWAD"]),
    ("Crop organs (complex crop)", "Date", 1, "Results", ["LWAD", "SWAD", "StemResAD", "GWAD", "RWAD"]),
    ("Leaf area and roots", "Date", 1, "Results", ["LAI", "RootDep"]),
    ("Crop stress factors", "Date", 1, "Results", ["DrghtFac", "NitroFac", "PhosFac", "ColdFac", "HeatFac"]),
    ("Soil mineral nitrogen", "Date", 1, "Results", ["NIAD", "N_Plants", "NLCC", "N_Vol"]),
    ("Soil organic nitrogen", "Date", 1, "Results", ["NOAD", "N_ActOrgBl", "N_SloOrgBl", "N_ResOrgBl"]),
    ("Soil organic carbon pools", "Date", 1, "Results", ["C_ActOrgBl", "C_SloOrgBl", "C_ResOrgBl"]),
    ("Fresh organic matter carbon", "Date", 1, "Results",
     ["C_RapFOMBl", "C_IntFOMBl", "C_SloFOMBl", "C_RapFOMAb", "C_IntFOMAb", "C_SloFOMAb", "C_StDead"]),
    ("Carbon balance", "Date", 1, "Results", ["C_In", "C_Out", "C_Net", "C_CO2"]),
    ("Nitrogen balance", "Date", 1, "Results", ["N_In", "N_Out", "N_Net"]),
    ("Soil phosphorus pools", "Date", 1, "Results", ["P_LabileBl", "P_ActInoBl", "P_SloInoBl", "P_ActOrgBl"]),
    ("Soil carbon by layer", "Date", 1, "Results_Layer", ["C_Tot"]),
    ("Labile nitrogen by layer", "Date", 1, "Results_Layer", ["NIADL"]),
    ("Seasonal yield", "HrvYear", 0, "Results_Seasonal", ["GWAD", "CWAD"]),
]


def chart_rows(dictionary):
    by_key = {(r[1], r[2]): r for r in dictionary}
    charts, modules, fields = [], [], []
    for i, (title, xaxis, kind, table, names) in enumerate(CHARTS, start=1):
        chart_id = 20261214000000 + i
        charts.append((chart_id, title, xaxis, kind, 0))
        chart_modules = []
        for name in names:
            row = by_key[(table, name)]
            if row[0] not in chart_modules:
                chart_modules.append(row[0])
            fields.append((chart_id, node_text(row)))
        modules += [(chart_id, m) for m in chart_modules]
    return charts, modules, fields


HEADER_DD = """-- Data dictionary: short name, units, description and limits of every field of
-- every table the windows show or check, and the catalogue of the results
-- fields (Module groups them in the results tree, "Main" marks the X-axis
-- fields, GraphType "LAYER" marks the per-layer fields). Min and Max are tested
-- by the experiment validation and the soil builder. Generated by
-- schema/rows/tools/gen_dictionary.py from dictionary_data.py: edit those and
-- run the script again.
"""

HEADER_CHOICES = """-- Valid values of the coded fields, by field name (a list holds for the field
-- of that name in every table). The parameter codes (crop, fertilizer,
-- irrigation, residue and tillage codes) are those of the parameter tables of
-- Kelvo.Gdb. Generated by schema/rows/tools/gen_dictionary.py.
"""

HEADER_CHARTS = """-- Standard chart definitions of the results browser. A chart names its fields
-- by the text of their node in the results tree (short name, " (LAYER)" for a
-- per-layer field, units in brackets), so these rows are generated from the
-- data dictionary by schema/rows/tools/gen_dictionary.py. Chart type 0 bar,
-- 1 line, 2 XY.
"""


def main():
    dictionary = dictionary_rows()
    (DDB / "10_Data_Dictionary.sql").write_text(HEADER_DD + "\n" + insert(
        "Data_Dictionary",
        ["Module", "Table", "Field", "Short", "Units", "Comments", "Min", "Max", "GraphType"],
        dictionary))
    (DDB / "20_Data_Field_Choices.sql").write_text(HEADER_CHOICES + "\n" + insert(
        "Data_Field_Choices", ["Field", "ValueStr", "Desc"], choice_rows()))
    charts, modules, fields = chart_rows(dictionary)
    (GDB / "70_Charts.sql").write_text(HEADER_CHARTS + "\n" + "\n".join([
        insert("Charts", ["ChartID", "Title", "XAxis", "Type", "3D"], charts),
        insert("Chart-Modules", ["ChartID", "Module"], modules),
        insert("Chart-Fields", ["ChartID", "Field"], fields)]))


if __name__ == "__main__":
    main()
