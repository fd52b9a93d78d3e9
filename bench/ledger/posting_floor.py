#!/usr/bin/env python3
"""The posting bench's floor: replays a run's statements on a fresh host.

Each statement text is prepared once (the module's statement cache) and run
with the run's values; the run's own BEGIN IMMEDIATE / COMMIT make one
transaction per row. WAL with synchronous FULL, as the workbench opens it.
Prints the replay's time in ms.

Usage: posting_floor.py <database> <statements.json> [synchronous] [timed from]
The statements before the index "timed from" (default 0) run untimed first.
"""
import json
import sqlite3
import sys
import time

database, statements_file = sys.argv[1], sys.argv[2]
synchronous = sys.argv[3] if len(sys.argv) > 3 else "FULL"
timed_from = int(sys.argv[4]) if len(sys.argv) > 4 else 0
with open(statements_file, encoding="utf-8") as f:
    statements = json.load(f)

db = sqlite3.connect(database, isolation_level=None, cached_statements=256)
db.execute("PRAGMA journal_mode=WAL")
db.execute(f"PRAGMA synchronous={synchronous}")
db.execute("PRAGMA busy_timeout=5000")
texts = {sql for sql, _ in statements}
assert len(texts) < 256, "more statement texts than the cache holds"

start = time.perf_counter()
for i, (sql, values) in enumerate(statements):
    if i == timed_from:
        start = time.perf_counter()
    for _ in db.execute(sql, values):
        pass
elapsed = time.perf_counter() - start
db.close()
print(f"{elapsed * 1000:.3f}")
