/*
 * Writes the benchmark employee lists as .xlsx, .csv and .xls with the same four columns and no
 * header row. Row i holds company i mod 7, department i mod 13, person i and the number 100000 +
 * i, so every format carries the same rows and a benchmark can set one beside another. The .xlsx
 * and .csv writers take the three texts from company, department and person and report success as
 * a bool. The .xls script spells the same texts out in Python and reports a reason on failure.
 */
#pragma once

// Employee lists of any length in the formats people bring, made for the
// benchmarks: .xlsx through libxlsxwriter (shared strings, as Excel writes),
// GBK .csv as Chinese Excel saves it, .xls through xlwt when Debian's python
// has it.
#include "platform/TextCodec.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <string>
#include <xlsxwriter.h>

namespace tombolix::bench {

// Seven companies in turn: row 15 gets 15 mod 7 = 1, 华东第1工厂.
inline QString company(int i) {
    return QStringLiteral("华东第%1工厂").arg(i % 7);
}
inline QString department(int i) {
    // Thirteen departments in turn: row 15 gets 15 mod 13 = 2, 生产2部.
    return QStringLiteral("生产%1部").arg(i % 13);
}
inline QString person(int i) {
    return QStringLiteral("员工%1").arg(i);
}

inline bool writeXlsx(const QString& path, int rows) {
    // encodeName gives the path in the local file-name encoding that libxlsxwriter opens.
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    for (int i = 0; i < rows; ++i) {
        worksheet_write_string(sheet, lxw_row_t(i), 0, company(i).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(i), 1, department(i).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(i), 2, person(i).toUtf8().constData(), nullptr);
        // Written as a number cell, not a text cell.
        worksheet_write_number(sheet, lxw_row_t(i), 3, 100000 + i, nullptr);
    }
    // Closing both writes the file and frees the workbook, so its result is the only success
    // check.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

inline bool writeCsv(const QString& path, int rows) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The whole list is built in memory and written in one call; success means more than zero
    // bytes were written.
    QString text;
    for (int i = 0; i < rows; ++i)
        text += company(i) + u',' + department(i) + u',' + person(i) + u',' +
                QString::number(100000 + i) + QStringLiteral("\r\n");
    return file.write(TextCodec::encode(text)) > 0;
}

// Empty when written, else why not.
inline QString writeXls(const QString& path, int rows) {
    // Run with -c, the script sees the path as sys.argv[1] and the row count as sys.argv[2].
    const QString script = QStringLiteral("import sys, xlwt\n"
                                          "wb = xlwt.Workbook(encoding='utf-8')\n"
                                          "ws = wb.add_sheet('s')\n"
                                          "for i in range(int(sys.argv[2])):\n"
                                          "    ws.write(i, 0, '华东第%d工厂' % (i % 7))\n"
                                          "    ws.write(i, 1, '生产%d部' % (i % 13))\n"
                                          "    ws.write(i, 2, '员工%d' % i)\n"
                                          "    ws.write(i, 3, 100000 + i)\n"
                                          "wb.save(sys.argv[1])\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), script, path, QString::number(rows)});
    // Waits up to 300000 ms; a timeout, a failed start or a nonzero exit all return the reason
    // with python's stderr appended.
    if (!python.waitForFinished(300000) || python.exitCode() != 0)
        return QStringLiteral("/usr/bin/python3 with xlwt did not write it: ") +
               QString::fromLocal8Bit(python.readAllStandardError()).trimmed();
    return QString();
}

} // namespace tombolix::bench
