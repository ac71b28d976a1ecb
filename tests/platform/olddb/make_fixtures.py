#!/usr/bin/env python3
"""Writes the older-database fixtures of the tests with jetwriter.py.

    python3 make_fixtures.py      (in this folder)

older4.mdb    Jet 4, password "old'Pass4", the newer layout: det (10 columns),
              Details (41 columns), settings (12 columns), company.
older3.mdb    Jet 3, code page windows-1256, password "old3", the older layout:
              DET, details (36 columns), Settings (7 columns), Company.
nodetails.mdb Jet 4 without a password, a det table and no details table.
repeats4.mdb, repeats3.mdb
              Jet 4 / Jet 3 without a password, bank "Cash Bank": cheques that
              share date and amount (see repeated_cheques).
"""
import datetime
import os

from jetwriter import JetWriter, Column

HERE = os.path.dirname(os.path.abspath(__file__))
ARABIC_BANK = 'مصرف النخيل'
ARABIC_PAYEE = 'شركة الواحة للتجارة'


def det_columns(amount_kind):
    return [Column('chqid', 'long'), Column('payee', 'text'), Column('edate', 'date'), Column('cdate', 'date'),
            Column('amount', amount_kind), Column('bank', 'text'), Column('ref', 'text'), Column('spare', 'text', 10),
            Column('chqno', 'long')]


def cheques(banks, count_per_bank, start_no):
    """Rows of det: a few dozen cheques with dates, amounts and numbers that vary."""
    rows = []
    key = 1
    for b, bank in enumerate(banks):
        for i in range(count_per_bank[b]):
            entry = datetime.datetime(2004, 1, 5, 9, 15) + datetime.timedelta(days=7 * i + b)
            cheque = datetime.datetime(2004, 1, 10) + datetime.timedelta(days=7 * i + b)
            amount = round(100 + 37.25 * i + b, 2)
            payee = 'Payee %02d' % i if bank != ARABIC_BANK else ARABIC_PAYEE
            rows.append([key, payee, entry, cheque, amount, bank, 'REF-%d' % key, None, start_no + key])
            key += 1
    return rows


def design_values(seed, long_row):
    values = [8000.0 + seed, 3600.0]                        # cheque width, height
    for field in range(5):                                 # ref, date, payee, words, amount
        values += [1500.0 + field * 10 + seed, 300.0, 400.0 + field * 100, 200.0 + field * 350]
    values += ['Yes' if seed % 2 else 'No']                # picture flag
    values += [5200.0, 300.0, 450.0, 2100.0 + seed]        # words line 2
    values += [10 + seed % 3, 11, 12, 13, 9]               # font sizes
    values += [100000 + seed]                              # first cheque number
    values += [6100.0, 150.0 + seed]                       # stamp left, top
    if long_row:
        values += [300.0 + seed, 250.0, 1200.0, 600.0]     # logo rectangle
    return values


def design_columns(long_row):
    cols = [Column('name', 'text')]
    names = ['cw', 'ch'] + ['%s%s' % (f, p) for f in ('ref', 'date', 'pay', 'words', 'amt')
                            for p in ('W', 'H', 'L', 'T')]
    cols += [Column(n, 'single') for n in names]
    cols += [Column('picture', 'text', 10)]
    cols += [Column(n, 'single') for n in ('w2W', 'w2H', 'w2L', 'w2T')]
    cols += [Column(n, 'int') for n in ('fDate', 'fPay', 'fWords', 'fAmt', 'fRef')]
    cols += [Column('cno', 'long'), Column('apl', 'single'), Column('apt', 'single')]
    if long_row:
        cols += [Column(n, 'single') for n in ('lgl', 'lgt', 'lgw', 'lgh')] + [Column('bname', 'text')]
    return cols


def settings_columns(long_row):
    names = ['settings', 'fontName', 'fontStyle', 'printer', 'orient', 'unnamed', 'decName']
    if long_row:
        names += ['logo', 'align', 'lng', 'ar', 'arr']
    return [Column(n, 'text') for n in names]


def settings_row(bank, seed, long_row):
    row = [bank, 'Arial', 'Bold' if seed % 2 else 'Normal', 'Cheque Printer %d' % seed, 'dd-MM-yyyy',
           'r%d' % seed, 'Fils' if seed % 2 else 'Cents']
    if long_row:
        row += ['Yes', 'Right', 'A' if seed % 2 else 'E', '1000', 'Dinar']
    return row


def older4():
    w = JetWriter(4, password="old'Pass4", created=datetime.datetime(2004, 3, 15, 10, 30))
    banks = ['Northgate Bank', "O'Hara Savings", ARABIC_BANK, 'Orphan Bank']
    rows = cheques(banks, [20, 5, 4, 2], 500)
    cols = det_columns('money') + [Column('note', 'text')]
    rows = [r + ['ignored'] for r in rows]
    rows[3][4] = 12.3456          # an amount with four decimals
    rows[4][4] = 1234.5           # a thousand and more
    rows[5][8] = None             # a cheque without a number
    rows[6][6] = None             # no reference
    w.add_table('det', cols, rows)
    details = []
    for seed, bank in enumerate(['Northgate Bank', "O'Hara Savings", ARABIC_BANK, 'Northgate Bank', 'Empty Bank']):
        details.append([bank] + design_values(seed + 1, True) + ['Printed name %d' % (seed + 1)])
    w.add_table('Details', design_columns(True), details)
    w.add_table('settings', settings_columns(True),
                [settings_row(b, s + 1, True) for s, b in enumerate(['Northgate Bank', "O'Hara Savings", ARABIC_BANK])])
    payees = ['Acme Traders', 'Blue River Ltd', ARABIC_PAYEE, 'Cedar & Sons', 'Delta Supplies',
              'Existing Payee', 'Fjord Marine', 'Granite Works']
    w.add_table('company', [Column('cname', 'text'), Column('phone', 'text')],
                [[p, '555-01%02d' % i] for i, p in enumerate(payees)])
    w.write(os.path.join(HERE, 'older4.mdb'))


def older3():
    w = JetWriter(3, password='old3', code_page=1256)
    banks = ['Harbour Bank', ARABIC_BANK]
    rows = cheques(banks, [8, 4], 900)
    w.add_table('DET', det_columns('double'), rows)
    details = [[b] + design_values(s + 1, False) for s, b in enumerate(banks)]
    w.add_table('details', design_columns(False), details)
    w.add_table('Settings', settings_columns(False), [settings_row(b, s + 1, False) for s, b in enumerate(banks)])
    w.add_table('Company', [Column('cname', 'text')], [['Acme Traders'], [ARABIC_PAYEE], ['Harbour Pilots']])
    w.write(os.path.join(HERE, 'older3.mdb'))


def nodetails():
    w = JetWriter(4)
    w.add_table('det', det_columns('money'), cheques(['Northgate Bank'], [2], 1))
    w.write(os.path.join(HERE, 'nodetails.mdb'))


def repeated_cheques():
    """Rows of det that share a cheque date and an amount: two cash cheques
    without a number to two payees, two alike cheques to one payee, two
    numbered cheques of one number to two payees, and one that a test copies
    into the register beforehand."""
    entry = datetime.datetime(2005, 6, 1, 11, 0)
    day = datetime.datetime(2005, 6, 3)
    bank = 'Cash Bank'
    return [
        [1, 'Amir Traders', entry, day, 250.0, bank, None, None, None],
        [2, 'Basma Stores', entry, day, 250.0, bank, None, None, None],
        [3, 'Cedar & Sons', entry, day, 250.0, bank, 'CASH', None, None],
        [4, 'Cedar & Sons', entry, day, 250.0, bank, 'CASH', None, None],
        [5, 'Delta Supplies', entry, day, 250.0, bank, 'INV-7', None, 301],
        [6, 'Fjord Marine', entry, day, 250.0, bank, 'INV-8', None, 301],
    ]


def repeats(version):
    w = JetWriter(version)
    w.add_table('det', det_columns('money' if version == 4 else 'double'), repeated_cheques())
    w.add_table('details', design_columns(False), [['Cash Bank'] + design_values(1, False)])
    w.write(os.path.join(HERE, 'repeats%d.mdb' % version))


if __name__ == '__main__':
    older4()
    older3()
    nodetails()
    repeats(4)
    repeats(3)
