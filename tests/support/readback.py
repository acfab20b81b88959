#!/usr/bin/python3
"""Reads files our exports wrote with readers nobody on this project wrote.

Usage: /usr/bin/python3 readback.py KIND:PATH ...   (KIND is xlsx, csv or json)

Prints one JSON object keyed by each argument:
  xlsx: {"sheets": [names], "rows": [[cell, ...], ...]} of the first sheet
        (openpyxl), a cell null when empty, else {"v": the value as text,
        "t": its Python type, "dt": openpyxl's data type, "f": number format}
  csv:  {"bom": whether the file starts with EF BB BF, "rows": [[text, ...]]}
  json: the document (Python's json), every number kept as {"number": its
        very text} so that 8.88 and 8.879999999999999 stay apart.
"""

import csv
import datetime
import io
import json
import sys

import openpyxl


def cell_text(v):
    if isinstance(v, bool):
        return "TRUE" if v else "FALSE"
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, datetime.datetime):
        return v.isoformat(sep=" ")
    return str(v)


def read_xlsx(path):
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    rows = []
    for row in ws.iter_rows():
        cells = []
        for c in row:
            if c.value is None:
                cells.append(None)
            else:
                cells.append({"v": cell_text(c.value), "t": type(c.value).__name__,
                              "dt": c.data_type, "f": c.number_format})
        rows.append(cells)
    return {"sheets": wb.sheetnames, "rows": rows}


def read_csv(path):
    with open(path, "rb") as f:
        data = f.read()
    bom = data.startswith(b"\xef\xbb\xbf")
    text = data.decode("utf-8-sig")
    return {"bom": bom, "rows": list(csv.reader(io.StringIO(text, newline="")))}


def read_json(path):
    def number(text):
        return {"number": text}
    with open(path, encoding="utf-8") as f:
        return json.load(f, parse_float=number, parse_int=number)


def main(args):
    readers = {"xlsx": read_xlsx, "csv": read_csv, "json": read_json}
    out = {}
    for arg in args:
        kind, _, path = arg.partition(":")
        out[arg] = readers[kind](path)
    sys.stdout.buffer.write(json.dumps(out, ensure_ascii=False).encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1:])
