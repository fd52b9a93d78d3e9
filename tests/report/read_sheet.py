#!/usr/bin/python3
# Prints the cells of the first sheet of an .xls or .xlsx file as JSON
# [[row, col, value], ...], read by independent readers.
import json, sys

path = sys.argv[1]
cells = []
if path.endswith('.xlsx'):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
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
    book = xlrd.open_workbook(path)
    ws = book.sheet_by_index(0)
    for r in range(ws.nrows):
        for c in range(ws.ncols):
            cell = ws.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            v = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                v = xlrd.xldate.xldate_as_datetime(v, book.datemode).isoformat()
            cells.append([r, c, v])
json.dump(cells, sys.stdout, ensure_ascii=False)
