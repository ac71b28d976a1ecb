#!/usr/bin/env python3
"""A small writer of Jet 3 and Jet 4 database files, enough for test fixtures.

It writes what a reader needs to list tables and walk their rows: the header
page (version, code page, the masked database password), one page of usage
maps, the system catalogue on page 2, and per table a definition page and data
pages. No indexes, no long values (memo or OLE data), rows of at most 256
bytes in Jet 3. Text columns of Jet 4 are plain UCS-2; Jet 3 text is stored in
the file's code page.
"""
import struct
import datetime

RC4_HEADER_KEY = bytes([0xC7, 0xDA, 0x39, 0x6B])

# type name -> (type code, fixed size or None for variable length)
TYPES = {
    'bool': (0x01, 0),
    'byte': (0x02, 1),
    'int': (0x03, 2),
    'long': (0x04, 4),
    'money': (0x05, 8),
    'single': (0x06, 4),
    'double': (0x07, 8),
    'date': (0x08, 8),
    'text': (0x0A, None),
    'ole': (0x0B, None),
}


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for b in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


def ole_date(value):
    """Days since 30 December 1899, the fraction being the time of day."""
    if isinstance(value, datetime.datetime):
        base = datetime.datetime(1899, 12, 30)
        delta = value - base
        return delta.days + delta.seconds / 86400.0
    base = datetime.date(1899, 12, 30)
    return float((value - base).days)


class Column:
    def __init__(self, name, kind, size=50):
        self.name = name
        self.kind = kind
        self.code, self.fixed_size = TYPES[kind]
        self.size = size   # characters, for text

    @property
    def fixed(self):
        return self.fixed_size is not None and self.kind != 'ole'


class Table:
    def __init__(self, name, columns, rows, system=False):
        self.name = name
        self.columns = columns
        self.rows = rows
        self.system = system


class JetWriter:
    def __init__(self, version, password='', code_page=1252,
                 created=datetime.datetime(2004, 3, 15, 10, 30)):
        assert version in (3, 4)
        self.version = version
        self.page_size = 2048 if version == 3 else 4096
        self.password = password
        self.code_page = code_page
        self.created = created
        self.tables = []

    # ---- encoding of values
    def text_bytes(self, text):
        if self.version == 4:
            return text.encode('utf-16-le')
        return text.encode('cp%d' % self.code_page)

    def fixed_bytes(self, col, value):
        k = col.kind
        if k == 'byte':
            return struct.pack('<B', value)
        if k == 'int':
            return struct.pack('<h', value)
        if k == 'long':
            return struct.pack('<i', value)
        if k == 'money':
            from decimal import Decimal
            return struct.pack('<q', int((Decimal(str(value)) * 10000).to_integral_value()))
        if k == 'single':
            return struct.pack('<f', value)
        if k == 'double':
            return struct.pack('<d', value)
        if k == 'date':
            return struct.pack('<d', ole_date(value))
        raise ValueError(k)

    def encode_row(self, table, values):
        cols = table.columns
        assert len(values) == len(cols), (table.name, len(values), len(cols))
        wide = self.version == 4
        fixed_cols = [c for c in cols if c.fixed and c.kind != 'bool']
        var_cols = [c for c in cols if not c.fixed]
        count_size = 2 if wide else 1
        fixed_len = sum(c.fixed_size for c in fixed_cols)
        fixed_area = bytearray(fixed_len)
        null_mask = bytearray((len(cols) + 7) // 8)
        offsets = {}
        pos = 0
        for c in fixed_cols:
            offsets[c.name] = pos
            pos += c.fixed_size
        var_data = bytearray()
        var_offsets = []
        start = count_size + fixed_len
        for i, (c, v) in enumerate(zip(cols, values)):
            present = v is not None
            if c.kind == 'bool':
                present = bool(v)
            if present:
                null_mask[i // 8] |= 1 << (i % 8)
        for c, v in zip(cols, values):
            if c.fixed and c.kind != 'bool' and v is not None:
                b = self.fixed_bytes(c, v)
                fixed_area[offsets[c.name]:offsets[c.name] + len(b)] = b
        for c in var_cols:
            v = values[cols.index(c)]
            var_offsets.append(start + len(var_data))
            if v is not None:
                var_data += self.text_bytes(v) if c.kind == 'text' else bytes(v)
        eod = start + len(var_data)
        row = bytearray()
        row += struct.pack('<H' if wide else '<B', len(cols))
        row += fixed_area
        row += var_data
        if var_cols:
            entries = [eod] + list(reversed(var_offsets))
            fmt = '<H' if wide else '<B'
            for e in entries:
                row += struct.pack(fmt, e)
            row += struct.pack(fmt, len(var_cols))
        row += null_mask
        if not wide:
            assert len(row) <= 256, 'Jet 3 rows here stay within 256 bytes'
        return bytes(row)

    # ---- pages
    def data_pages(self, table, tdef_page, first_page):
        """Packs the rows into data pages; returns the list of page images."""
        header = 14 if self.version == 4 else 10
        pages = []
        rows = [self.encode_row(table, r) for r in table.rows]
        current = []
        used = header

        def flush():
            page = bytearray(self.page_size)
            page[0] = 0x01
            page[1] = 0x01
            struct.pack_into('<I', page, 4, tdef_page)
            count_at = 12 if self.version == 4 else 8
            struct.pack_into('<H', page, count_at, len(current))
            end = self.page_size
            for i, r in enumerate(current):
                start = end - len(r)
                page[start:end] = r
                struct.pack_into('<H', page, count_at + 2 + 2 * i, start)
                end = start
            free = end - (count_at + 2 + 2 * len(current))
            struct.pack_into('<H', page, 2, free)
            pages.append(bytes(page))

        for r in rows:
            if used + len(r) + 2 > self.page_size:
                flush()
                current = []
                used = header
            current.append(r)
            used += len(r) + 2
        if current or not pages:
            flush()
        return pages

    def tdef_page(self, table, used_ptr, free_ptr):
        wide = self.version == 4
        cols = table.columns
        fixed_cols = [c for c in cols if c.fixed and c.kind != 'bool']
        var_cols = [c for c in cols if not c.fixed]
        page = bytearray(self.page_size)
        page[0] = 0x02
        page[1] = 0x01
        if not wide:
            page[2:4] = b'VC'
        body = bytearray()
        fixed_off = {}
        pos = 0
        for c in fixed_cols:
            fixed_off[c.name] = pos
            pos += c.fixed_size
        if wide:
            head = bytearray(0x3F - 8)
            struct.pack_into('<I', head, 0x0C - 8, 0)
            struct.pack_into('<I', head, 0x10 - 8, len(table.rows))
            head[0x28 - 8] = 0x53 if table.system else 0x4E
            struct.pack_into('<H', head, 0x29 - 8, len(cols))
            struct.pack_into('<H', head, 0x2B - 8, len(var_cols))
            struct.pack_into('<H', head, 0x2D - 8, len(cols))
            struct.pack_into('<I', head, 0x2F - 8, 0)
            struct.pack_into('<I', head, 0x33 - 8, 0)
            struct.pack_into('<I', head, 0x37 - 8, used_ptr)
            struct.pack_into('<I', head, 0x3B - 8, free_ptr)
        else:
            head = bytearray(0x2B - 8)
            struct.pack_into('<I', head, 0x0C - 8, len(table.rows))
            head[0x14 - 8] = 0x53 if table.system else 0x4E
            struct.pack_into('<H', head, 0x15 - 8, len(cols))
            struct.pack_into('<H', head, 0x17 - 8, len(var_cols))
            struct.pack_into('<H', head, 0x19 - 8, len(cols))
            struct.pack_into('<I', head, 0x1B - 8, 0)
            struct.pack_into('<I', head, 0x1F - 8, 0)
            struct.pack_into('<I', head, 0x23 - 8, used_ptr)
            struct.pack_into('<I', head, 0x27 - 8, free_ptr)
        body += head
        for n, c in enumerate(cols):
            var_index = var_cols.index(c) if c in var_cols else 0
            flags = (0x01 if c.fixed else 0) | 0x02
            if c.kind == 'text':
                length = c.size * (2 if wide else 1)
            elif c.kind == 'ole':
                length = 0
            else:
                length = c.fixed_size
            misc = 0x0409 if c.kind == 'text' else 0
            if wide:
                e = bytearray(25)
                e[0] = c.code
                struct.pack_into('<H', e, 5, n)
                struct.pack_into('<H', e, 7, var_index)
                struct.pack_into('<H', e, 9, n)
                struct.pack_into('<H', e, 11, misc)
                e[15] = flags
                struct.pack_into('<H', e, 21, fixed_off.get(c.name, 0))
                struct.pack_into('<H', e, 23, length)
            else:
                e = bytearray(18)
                e[0] = c.code
                struct.pack_into('<H', e, 1, n)
                struct.pack_into('<H', e, 3, var_index)
                struct.pack_into('<H', e, 5, n)
                struct.pack_into('<H', e, 7, misc)
                struct.pack_into('<H', e, 9, self.code_page if c.kind == 'text' else 0)
                e[13] = flags
                struct.pack_into('<H', e, 14, fixed_off.get(c.name, 0))
                struct.pack_into('<H', e, 16, length)
            body += e
        for c in cols:
            if wide:
                name = c.name.encode('utf-16-le')
                body += struct.pack('<H', len(name)) + name
            else:
                name = c.name.encode('ascii')
                body += struct.pack('<B', len(name)) + name
        body += struct.pack('<H', 0xFFFF)
        struct.pack_into('<I', body, 0, len(body))
        assert 8 + len(body) <= self.page_size, 'one definition page per table'
        page[8:8 + len(body)] = body
        if wide:
            struct.pack_into('<H', page, 2, self.page_size - 8 - len(body) - 8)
        return bytes(page)

    def header_page(self):
        page = bytearray(self.page_size)
        page[0:4] = b'\x00\x01\x00\x00'
        page[4:20] = b'Standard Jet DB\x00'
        struct.pack_into('<I', page, 0x14, 0 if self.version == 3 else 1)
        struct.pack_into('<H', page, 0x3A, 0x0409)
        struct.pack_into('<H', page, 0x3C, self.code_page)
        struct.pack_into('<I', page, 0x3E, 0)           # no page encryption
        if self.version == 3:
            pwd = self.password.encode('cp%d' % self.code_page)[:20]
            page[0x42:0x42 + len(pwd)] = pwd
        else:
            created = ole_date(self.created)
            struct.pack_into('<d', page, 0x72, created)
            pwd = bytearray(self.password.encode('utf-16-le')[:40].ljust(40, b'\x00'))
            # The whole days of the creation date mask the 40 bytes, an empty
            # password included.
            mask = struct.pack('<i', int(created))
            for i in range(40):
                pwd[i] ^= mask[i % 4]
            page[0x42:0x42 + 40] = pwd
            struct.pack_into('<I', page, 0x6E, 0x0409)
        length = 126 if self.version == 3 else 128
        page[0x18:0x18 + length] = rc4(RC4_HEADER_KEY, bytes(page[0x18:0x18 + length]))
        return bytes(page)

    def add_table(self, name, columns, rows):
        self.tables.append(Table(name, columns, rows))

    def write(self, path):
        # Page plan: 0 header, 1 usage maps, 2 catalogue definition, then the
        # catalogue's data, then per table its definition and data pages.
        catalogue_cols = [Column('Id', 'long'), Column('ParentId', 'long'), Column('Name', 'text', 128),
                          Column('Type', 'int'), Column('Flags', 'long'), Column('LvProp', 'ole')]
        plan = []            # (table, tdef page, first data page, data page images)
        next_page = 3
        # The catalogue rows depend on the pages of the other tables, which
        # depend on the number of catalogue data pages: one page holds them here.
        catalogue_pages = 1
        next_page += catalogue_pages
        for t in self.tables:
            tdef = next_page
            pages = self.data_pages(t, tdef, tdef + 1)
            plan.append((t, tdef, tdef + 1, pages))
            next_page = tdef + 1 + len(pages)
        catalogue = Table('MSysObjects', catalogue_cols,
                          [[tdef, 0x0F000001, t.name, 1, 0, None] for (t, tdef, _, _) in plan], system=True)
        cat_pages = self.data_pages(catalogue, 2, 3)
        assert len(cat_pages) == catalogue_pages
        everything = [(catalogue, 2, 3, cat_pages)] + plan

        # Usage maps: two rows per table on page 1 (pages owned, pages with room).
        bitmap_len = 128 if self.version == 3 else 64
        map_rows = []
        for (t, tdef, first, pages) in everything:
            bits = bytearray(bitmap_len)
            for i in range(len(pages)):
                bits[i // 8] |= 1 << (i % 8)
            map_rows.append(b'\x00' + struct.pack('<I', first) + bytes(bits))
            map_rows.append(b'\x00' + struct.pack('<I', first) + bytes(bitmap_len))
        map_page = bytearray(self.page_size)
        map_page[0] = 0x01
        map_page[1] = 0x01
        count_at = 12 if self.version == 4 else 8
        struct.pack_into('<H', map_page, count_at, len(map_rows))
        end = self.page_size
        for i, r in enumerate(map_rows):
            start = end - len(r)
            map_page[start:end] = r
            struct.pack_into('<H', map_page, count_at + 2 + 2 * i, start)
            end = start
        assert end > count_at + 2 + 2 * len(map_rows)

        images = {0: self.header_page(), 1: bytes(map_page)}
        for n, (t, tdef, first, pages) in enumerate(everything):
            used_ptr = (1 << 8) | (2 * n)
            free_ptr = (1 << 8) | (2 * n + 1)
            images[tdef] = self.tdef_page(t, used_ptr, free_ptr)
            for i, p in enumerate(pages):
                images[first + i] = p
        with open(path, 'wb') as f:
            for n in range(max(images) + 1):
                f.write(images[n])
