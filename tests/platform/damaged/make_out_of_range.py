#!/usr/bin/env python3
"""Writes jet4-date-out-of-range.mdb (see README.md) with ../olddb/jetwriter.py:

    python3 make_out_of_range.py      (in this folder)

A Jet 4 file without a password with the designs of one bank (details) and
its cheques (det), the second of which has a cheque date stored as 1e300
days: no date a file can hold, and beyond every whole number the reader could
convert it to.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'olddb'))
import jetwriter  # noqa: E402
from jetwriter import JetWriter  # noqa: E402
from make_fixtures import cheques, design_columns, design_values, det_columns  # noqa: E402

# A float goes into a date column as it stands.
_ole_date = jetwriter.ole_date
jetwriter.ole_date = lambda v: v if isinstance(v, float) else _ole_date(v)

w = JetWriter(4)
rows = cheques(['Northgate Bank'], [3], 1)
rows[1][3] = 1e300
w.add_table('det', det_columns('money'), rows)
w.add_table('details', design_columns(False), [['Northgate Bank'] + design_values(1, False)])
w.write(os.path.join(HERE, 'jet4-date-out-of-range.mdb'))
