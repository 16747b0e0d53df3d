#pragma once

#include <QStringList>

#include "store/database.h"

// Job types 车工, 裁剪 and one named 未分类; five workers, one unclassified (0) and one whose job type
// no longer exists (99); saved days 2024-03-01, 2024-03-05 (also a row of a deleted worker 9) and
// 2024-03-10, which lies after the days the tests load.
inline void fillDayFixture(Database& db) {
    const char* const statements[] = {
        "INSERT INTO worker_class VALUES (1, '车工'), (2, '裁剪'), (3, '未分类')",
        "INSERT INTO worker VALUES (1, '李萍', 1), (2, '王芳', 0), (3, '张伟', 2), (4, '赵敏', 99), (5, "
        "'周强', 3)",
        "INSERT INTO salary VALUES (20240301, 1, '计件', 1.5, 10, 15, '2024-03-01')",
        "INSERT INTO salary VALUES (20240305, 1, '按打', 2, 0, 0, '2024-03-05')",
        "INSERT INTO salary VALUES (20240305, 2, '月固定工资', 0, 0, 4500, '2024-03-05')",
        "INSERT INTO salary VALUES (20240305, 9, '', 0, 0, 10, '2024-03-05')",
        "INSERT INTO salary VALUES (20240310, 4, '计天', 120, 1, 120, '2024-03-10')",
    };
    for (const char* sql : statements) db.exec(QString::fromUtf8(sql));
}

// The saved rows of a day, one text per row, in worker order.
inline QStringList savedDay(Database& db, const QString& day) {
    QStringList rows;
    Query q = db.query(
        QStringLiteral("SELECT ord, id, unt, salary_unt, worknum, salary_day, typeof(unt) FROM salary"
                       " WHERE day = ? ORDER BY id"),
        {day});
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < 7; ++c) cells << q.text(c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}
