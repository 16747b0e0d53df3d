/*
 * Fills a database that has no workers yet with made-up payroll data. One function settles the
 * period and the head count, then inside a transaction writes the price list, job types and
 * workers, keeps each worker's way of being paid in a roster, and walks the days to write salary
 * rows, log rows and a few rewards and penalties. The draws come from seeded generators in a fixed
 * order, so the same settings and end date repeat the data, and an added or moved draw changes
 * what follows it.
 */
#include "maint/demo_data.h"

#include <QRandomGenerator>

#include <cmath>
#include <vector>

#include "store/change_log.h"
#include "core/texts.h"
#include "daily/day_sheet.h"
#include "store/database.h"

namespace {

// A way of being paid: unt goes into the salary row as it is, and price and workload are drawn
// from the two ranges. Equal workload bounds mark payment by the day, where the workload becomes 1
// or, one time in ten, 0.5.
struct Method {
    const char* unt;
    double priceLow, priceHigh;  // unit price range
    double workLow, workHigh;    // workload range
};

// The place of the first entry matters: writeDemoData gives work lines to workers whose unt is
// kPiece[0].unt, so another entry put before it would take over the lines.
const Method kPiece[] = {
    {"计件", 0.3, 1.8, 80, 420}, {"按打", 4.5, 9.0, 10, 40}, {"按米", 0.8, 2.2, 60, 260}};
const Method kDay = {"计天", 140, 230, 1, 1};
const char* const kMonthly = "月固定工资";

// Between 5 and 8 of these are used, counted from the front, so the list must keep at least 8
// entries.
const char* const kJobTypes[] = {"车工", "裁剪", "熨烫", "包装", "质检", "钉扣", "后整", "杂工"};
const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗",
                                 "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯"};
const char* const kGiven[] = {"伟",   "芳",   "娜",   "秀英", "敏",   "静",   "丽",   "强",   "磊",
                              "军",   "洋",   "勇",   "艳",   "杰",   "娟",   "涛",   "明",   "超",
                              "秀兰", "霞",   "平",   "刚",   "桂英", "建华", "玉兰", "海燕", "小红",
                              "春梅", "志强", "晓东", "丹",   "萍",   "红梅", "建国", "国庆", "兰英"};
const char* const kRewards[] = {"全勤奖", "质量奖", "加班补贴", "超产奖励", "高温补贴"};
const char* const kPenalties[] = {"迟到", "返工", "损坏工具", "早退", "质量问题"};

// The price list: number, name and price; the first item's price goes up half-way through the period.
struct DemoItem {
    const char* code;
    const char* name;
    double price;
};
const DemoItem kItems[] = {{"01", "领子", 0.35}, {"02", "袖子", 0.5},  {"03", "前片", 0.8}, {"04", "后片", 0.75},
                           {"05", "口袋", 0.3},  {"06", "钉扣", 0.05}, {"07", "锁眼", 0.06}};
constexpr double kRaisedPrice = 0.4;

double roundTo(double v, double step) {
    return std::round(v / step) * step;
}

}  // namespace

QString writeDemoData(Database& db, const DemoSize& size) {
    QRandomGenerator rng(size.seed);
    auto pick = [&](auto& array) { return array[rng.bounded(int(std::size(array)))]; };
    auto between = [&](double lo, double hi) { return lo + (hi - lo) * rng.generateDouble(); };
    const QDate end = size.end.isValid() ? size.end : QDate::currentDate();
    // bounded(31) gives 0 to 30, hence 30 to 60 workers. A given head count skips this draw, so
    // asking for 40 yields other data than a seed that happens to draw 40.
    const int workers = size.workers > 0 ? size.workers : 30 + int(rng.bounded(31));
    const int years = size.years;
    // Both ends of the period count: one year up to 31 March starts on 1 April of the year before.
    const QDate start = years > 0 ? end.addYears(-years).addDays(1) : end.addMonths(-3).addDays(1);
    if (db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt() > 0)
        throw DbError(
            QStringLiteral("the database already holds workers; the demo writes only into an empty one"));
    QString summary;
    const int jobTypes = 5 + int(rng.bounded(4));
    struct Worker {
        int id, classId;
        Method method;
        bool monthly;
        double monthlyWage;
    };
    std::vector<Worker> roster;
    // The lines come from a generator of their own, so every other row is the one the seed always gave.
    QRandomGenerator linesRng(size.seed + 1);
    const QDate priceChange = start.addDays(start.daysTo(end) / 2);
    long lineRows = 0;
    db.transaction([&] {
        Statement item = db.prepare(QStringLiteral("INSERT INTO price_item VALUES (?, ?, ?, 0, 0)"));
        Statement rate = db.prepare(QStringLiteral("INSERT INTO price_rate VALUES (?, ?, ?)"));
        for (int i = 0; i < int(std::size(kItems)); ++i) {
            item.run({i + 1, QString::fromUtf8(kItems[i].code), QString::fromUtf8(kItems[i].name)});
            rate.run({i + 1, texts::edDate(start), kItems[i].price});
        }
        rate.run({1, texts::edDate(priceChange), kRaisedPrice});
        Statement workLine = db.prepare(QStringLiteral("INSERT INTO work_line VALUES (?, ?, ?, ?, ?, ?, ?)"));
        Statement jobType = db.prepare(QStringLiteral("INSERT INTO worker_class VALUES (?, ?)"));
        for (int i = 0; i < jobTypes; ++i) jobType.run({i + 1, QString::fromUtf8(kJobTypes[i])});
        Statement worker = db.prepare(QStringLiteral("INSERT INTO worker VALUES (?, ?, ?)"));
        for (int i = 0; i < workers; ++i) {
            Worker w;
            w.id = i + 1;
            // About one in eight is unclassified.
            w.classId = rng.bounded(8) == 0 ? 0 : 1 + int(rng.bounded(jobTypes));
            // Of ten equal chances, 0 makes a monthly wage, 1 and 2 pay by the day, and 3 to 9
            // pick an entry of kPiece. A monthly worker is given kDay too, but the day loop does
            // not read it for him.
            const int kind = int(rng.bounded(10));
            w.monthly = kind == 0;
            w.method = kind <= 2 ? kDay : pick(kPiece);
            w.monthlyWage = roundTo(between(3800, 6500), 100);
            roster.push_back(w);
            worker.run(
                {w.id, QString::fromUtf8(pick(kSurnames)) + QString::fromUtf8(pick(kGiven)), w.classId});
        }

        Statement salary = db.prepare(QStringLiteral("INSERT INTO salary VALUES (?, ?, ?, ?, ?, ?, ?)"));
        Statement record = db.prepare(QStringLiteral("INSERT INTO JK VALUES (?, ?, ?, ?, ?)"));
        // Each day row and record as its save would have logged it, so a demo file's log grows as a
        // real one does when every day is typed once.
        Statement logged = db.prepare(QStringLiteral("INSERT INTO change_log VALUES (?, ?, ?, ?, ?, ?, '', ?)"));
        const QString clerk = QStringLiteral("演示");
        const QString dayFields = QStringLiteral("计件方式、单价、工作量、今日工资");
        int jkid = 1;
        long rows = 0;
        for (QDate d = start; d <= end; d = d.addDays(1)) {
            const QString day = texts::edDate(d);
            const int ord = texts::ord(d);
            // The last day of the period counts as a month's end, so a period that stops on the
            // 15th still pays the monthly wage for that month.
            const bool lastOfMonth = d.day() == d.daysInMonth() || d == end;
            for (Worker& w : roster) {
                QString unt;
                double price = 0, work = 0, wage = 0;
                if (w.monthly) {
                    // A fixed monthly wage is entered once, on the last day of the month.
                    if (!lastOfMonth) continue;
                    unt = QString::fromUtf8(kMonthly);
                    wage = w.monthlyWage;
                } else {
                    if (d.dayOfWeek() == 7 || rng.bounded(20) == 0) continue;  // Sundays off, some absences
                    unt = QString::fromUtf8(w.method.unt);
                    price = roundTo(between(w.method.priceLow, w.method.priceHigh), 0.05);
                    work = w.method.workLow == w.method.workHigh
                               ? (rng.bounded(10) == 0 ? 0.5 : 1)
                               : std::round(between(w.method.workLow, w.method.workHigh));
                    wage = std::round(price * work * 100) / 100;
                    // Every other worker by the piece types his day as two or three lines of the list.
                    if (size.workLines && w.method.unt == kPiece[0].unt && w.id % 2 == 0) {
                        WorkLines lines;
                        const int count = 2 + int(linesRng.bounded(2));
                        const int first = int(linesRng.bounded(int(std::size(kItems))));
                        for (int n = 0; n < count; ++n) {
                            // Steps of two around the 7 items keep up to three lines distinct:
                            // from first = 5 they are 5, 0 and 2.
                            const int i = (first + n * 2) % int(std::size(kItems));
                            const double quantity = std::round(60 + 240 * linesRng.generateDouble());
                            const double itemPrice = i == 0 && d >= priceChange ? kRaisedPrice : kItems[i].price;
                            lines.push_back({i + 1, quantity, itemPrice, lineAmount(quantity, itemPrice)});
                            workLine.run({day, w.id, n + 1, i + 1, quantity, itemPrice, *lines.last().amount});
                            ++lineRows;
                        }
                        // The salary row must agree with its lines, so the drawn values give way
                        // to their sums. The price becomes 0, as each line holds its own.
                        const DayValues sums = DaySheet::sumsOf(lines);
                        unt = sums.unt;
                        price = 0;
                        work = *sums.workload;
                        wage = *sums.wage;
                    }
                }
                salary.run({ord, w.id, unt, price, work, wage, day});
                const QString at = day + QStringLiteral(" 17:30:00");
                logged.run({at, clerk, changelog::kind::day, w.id, day, dayFields,
                            QStringList{unt, texts::generalNumber(price), texts::generalNumber(work),
                                        texts::generalNumber(wage)}
                                .join(QStringLiteral(" / "))});
                ++rows;
                // Now and then a reward or a penalty.
                if (rng.bounded(150) == 0) {
                    // Reached only after a salary row was written, so an absent worker gets no
                    // reward or penalty that day. Penalties are stored as negative amounts, -10 to
                    // -100 in steps of 5.
                    const bool reward = rng.bounded(2) == 0;
                    const double money = reward ? roundTo(between(50, 300), 10) : -roundTo(between(10, 100), 5);
                    const QString why = QString::fromUtf8(reward ? pick(kRewards) : pick(kPenalties));
                    record.run({jkid++, w.id, money, day, why});
                    logged.run({at, clerk, changelog::kind::record, w.id, day,
                                reward ? QStringLiteral("奖励") : QStringLiteral("扣罚"),
                                QStringLiteral("金额 %1；说明 %2").arg(texts::generalNumber(money), why)});
                }
            }
        }
        // arg fills the lowest-numbered marker still open, so lineRows, given last, lands in %7
        // although that stands before %4 in the text. jkid starts at 1 and holds the next free
        // number, hence the minus one.
        summary = QStringLiteral("%1 job types, %2 workers, %3 salary rows, %7 work lines, %4 records, %5 to %6")
                      .arg(jobTypes)
                      .arg(workers)
                      .arg(rows)
                      .arg(jkid - 1)
                      .arg(texts::shortDate(start), texts::shortDate(end))
                      .arg(lineRows);
    });
    // ANALYZE gathers table statistics for the query planner, so it has to come after the rows are
    // in.
    db.exec(QStringLiteral("ANALYZE"));
    return summary;
}
