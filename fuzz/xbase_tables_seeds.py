#!/usr/bin/python3
# Writes the seed inputs of xbase_tables_fuzz: a small table with a memo file, written by
# python3-dbf, packed as the fuzz target reads its input (table length, table, memo).
import datetime, os, struct, sys, tempfile
import dbf

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'seeds', 'xbase_tables_fuzz')
os.makedirs(out, exist_ok=True)
with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, 'seed.dbf')
    t = dbf.Table(path, 'name C(10); amount N(8,2); qty I; day D; ok L; notes M; stamp T; price Y',
                  dbf_type='vfp', codepage='cp1252')
    t.open(dbf.READ_WRITE)
    t.append(('ab', 1.5, 3, datetime.date(2020, 1, 2), True, 'memo text', datetime.datetime(2020, 1, 2, 3, 4, 5), 1))
    t.append(('cd', -2, 0, None, False, '', None, 0))
    dbf.delete(t[1])
    t.close()
    table = open(path, 'rb').read()
    memo = open(os.path.join(folder, 'seed.fpt'), 'rb').read()
with open(os.path.join(out, 'vfp_with_memo'), 'wb') as f:
    f.write(struct.pack('<H', len(table)) + table + memo)
