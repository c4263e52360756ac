"""Reads a worksheet file with readers independent of the program (xlrd for
the Excel 4.0 format, openpyxl for .xlsx) and prints what they found as JSON:
the cell texts of the first sheet, and the look of the header and first body
row."""
import json
import os
import sys


def read_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    rows = [[str(sheet.cell_value(r, c)) for c in range(sheet.ncols)]
            for r in range(sheet.nrows)]

    def look(r, c):
        xf = book.xf_list[sheet.cell_xf_index(r, c)]
        font = book.font_list[xf.font_index]
        rgb = book.colour_map.get(font.colour_index)
        fill = book.colour_map.get(xf.background.pattern_colour_index)
        return {
            "font": font.name,
            "bold": bool(font.bold),
            "points": font.height / 20.0,
            "color": "%02X%02X%02X" % rgb if rgb else None,
            "fill": "%02X%02X%02X" % fill if fill else None,
            "align": {1: "left", 2: "centre", 3: "right"}.get(xf.alignment.hor_align),
        }

    return {
        "format": "biff%d" % book.biff_version,
        "encoding": book.encoding,
        "rows": rows,
        "header": [look(0, c) for c in range(sheet.ncols)] if sheet.nrows else [],
        "body": [look(1, c) for c in range(sheet.ncols)] if sheet.nrows > 1 else [],
    }


def read_xlsx(path):
    import openpyxl
    import shutil
    import tempfile
    # openpyxl goes by the name: a workbook saved under another one is read
    # from a copy named as it expects.
    with tempfile.TemporaryDirectory() as scratch:
        if not path.lower().endswith(".xlsx"):
            copy = os.path.join(scratch, "sheet.xlsx")
            shutil.copyfile(path, copy)
            path = copy
        book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows = [["" if v is None else str(v) for v in row]
            for row in sheet.iter_rows(values_only=True)]

    def look(cell):
        def rgb(color):
            return color.rgb[-6:].upper() if color is not None and color.type == "rgb" else None
        return {
            "font": cell.font.name,
            "bold": bool(cell.font.b),
            "points": float(cell.font.sz),
            "color": rgb(cell.font.color),
            "fill": rgb(cell.fill.fgColor),
            "align": {"left": "left", "center": "centre", "right": "right"}.get(
                cell.alignment.horizontal),
        }

    cells = list(sheet.iter_rows())
    return {
        "format": "xlsx",
        "rows": rows,
        "header": [look(c) for c in cells[0]] if cells else [],
        "body": [look(c) for c in cells[1]] if len(cells) > 1 else [],
    }


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        magic = f.read(4)
    result = read_xlsx(path) if magic.startswith(b"PK") else read_xls(path)
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
