#!/usr/bin/python3
# Prints the first sheet of an .xls or .xlsx file as JSON, read by independent
# readers: {"cells": [[row, col, value], ...], "breaks": [first row of each later page]}.
import json, sys

path = sys.argv[1]
cells = []
breaks = []
if path.endswith('.xlsx'):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    breaks = [b.id for b in ws.row_breaks.brk]
    for row in ws.iter_rows():
        for c in row:
            v = c.value
            if v is None:
                continue
            if hasattr(v, 'isoformat'):
                v = v.isoformat()
            cells.append([c.row - 1, c.column - 1, v])
else:
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    ws = book.sheet_by_index(0)
    breaks = [b[0] for b in ws.horizontal_page_breaks]
    for r in range(ws.nrows):
        for c in range(ws.ncols):
            cell = ws.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            v = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                v = xlrd.xldate.xldate_as_datetime(v, book.datemode).isoformat()
            cells.append([r, c, v])
json.dump({"cells": cells, "breaks": breaks}, sys.stdout, ensure_ascii=False)
