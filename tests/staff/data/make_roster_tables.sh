#!/bin/sh
# Writes the roster tables the import tests read: two CSV files, and the xlsx files LibreOffice Calc
# makes of them (the form a user's spreadsheet program saves). Run from anywhere; writes beside itself.
#   roster_200.xlsx  200 workers; prices and dates stored as numbers, some notes left empty
#   roster_bad.xlsx  the same with one price that is no number, in row 138
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" <<'PY'
import sys
surnames = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗"
given = ["伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇"]
jobs = ["车工", "裁剪", "包装", "质检", ""]
methods = [("计件", "0.35"), ("计天", "180"), ("按打", "6.5"), ("", "")]
def rows(bad_line=None):
    out = ["序号,姓名,工种,计费方式,单价,入职日期,备注"]
    for i in range(200):
        name = surnames[i % 20] + given[i // 20]  # 20 x 12 different names
        job = jobs[i % 5]
        method, price = methods[i % 4]
        line = i + 2
        if line == bad_line:
            price = "一块二"
        day = "2024-%02d-%02d" % (i % 12 + 1, i % 28 + 1)
        note = "" if i % 3 else "夜班"
        out.append(",".join([str(i + 1), name, job, method, price, day, note]))
    return "\n".join(out) + "\n"
open(sys.argv[1] + "/roster_200.csv", "w", encoding="utf-8").write(rows())
open(sys.argv[1] + "/roster_bad.csv", "w", encoding="utf-8").write(rows(bad_line=138))
PY

# Comma, double quote, UTF-8, from line 1; Chinese (PRC) locale; detect special numbers, so the dates
# are stored as dates.
for name in roster_200 roster_bad; do
  soffice --headless -env:UserInstallation=file://"$work"/profile --convert-to xlsx:"Calc MS Excel 2007 XML" \
    --infilter="CSV:44,34,76,1,,2052,false,true" --outdir "$work" "$work/$name.csv" >/dev/null
  cp "$work/$name.xlsx" "$here/$name.xlsx"
done
