"""Reads the observed season figures of a DSSAT *.??A file, for the row
scripts that compare with them or derive from them."""


def read_observed(path, texts=False):
    """TRNO -> {column: value} of a DSSAT *.??A file (all of its @ blocks).

    Values are numbers (a column whose text is no number is left out of the
    row), or with texts=True the texts as written, which keeps a date such
    as 05123 as it stands. A line with fewer values than its header is
    skipped."""
    out = {}
    header = None
    for line in open(path, errors='replace'):
        if line.startswith('@'):
            header = line[1:].split()
            continue
        if header is None or not line.strip() or line.lstrip()[0] in '!*':
            continue
        values = line.split()
        if len(values) < len(header):
            continue
        try:
            trno = int(values[0])
        except ValueError:
            continue
        row = out.setdefault(trno, {})
        for name, text in zip(header[1:], values[1:]):
            if texts:
                row[name] = text
                continue
            try:
                row[name] = float(text)
            except ValueError:
                pass
    return out
