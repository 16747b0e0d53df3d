// 工资条, 每人一张 and 图表 from the settlement page of the main window.
#include <QtTest>

#include <QAction>
#include <QBarSet>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QImageReader>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/main_window.h"
#include "reports/preview.h"
#include "reports/preview_page_view.h"
#include "reports/report_checks.h"
#include "settle/charts_dialog.h"
#include "settle/report_list.h"
#include "settle/settle_page.h"
#include "store/database.h"
#include "support/test_support.h"
#include "ui/job_type_tree.h"
#include "ui/prompts.h"

namespace {

// Two job types, four workers (one unclassified), wages and records of March 2024.
void fill(Database& db) {
    // The inserts and noteSeeded() share one transaction, so the window finds either the whole
    // seed or none of it.
    db.transaction([&db] {
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工'), (2, '包装')"));
        db.exec(
            QStringLiteral("INSERT INTO worker VALUES (1, '张三', 1), (2, '李四', 2), (3, '张三丰', 0),"
                           " (4, '王五', 1)"));
        db.exec(
            QStringLiteral("INSERT INTO salary VALUES (20240301, 1, '计件', 3, 10, 30, '2024-03-01'),"
                           " (20240331, 1, '月固定工资', 0, 0, 50, '2024-03-31'),"
                           " (20240315, 2, '计件', 2, 4, 8, '2024-03-15')"));
        // 张三 has 30 + 50 = 80 in salary and gets 10 + 2.5 - 3 = 9.5 here, which makes 89.5. 张三丰
        // has only these 6, and 王五 has no row in either table, so he is the worker without pay.
        db.exec(QStringLiteral(
            "INSERT INTO JK VALUES (1, 1, 10, '2024-03-01', '全勤'), (2, 1, 2.5, '2024-03-31', ''),"
            " (3, 1, -3, '2024-03-15', '迟到'), (4, 3, 6, '2024-03-20', '')"));
        noteSeeded(db);
    });
}

// Members are destroyed in reverse order, so the window is gone before the temporary directory
// that holds its database.
struct SlipsWindow {
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> w;
    ReportList* list = nullptr;

    // The rows must be in before the range is set and the window shown. The fixed range keeps the
    // results independent of today's date.
    SlipsWindow() {
        w = std::make_unique<MainWindow>(dir.filePath(QStringLiteral("db.mdb")));
        fill(w->db());
        w->findChild<SettlePage*>()->setInitialRange(QDate(2024, 3, 1), QDate(2024, 3, 31));
        QVERIFY(showActive(w.get()));
        QTest::mouseClick(child<QWidget>(w.get(), "SpeedButton3"), Qt::LeftButton);
        list = child<ReportList>(w.get(), "lv3");
    }
    void clickRow(int r, Qt::KeyboardModifiers keys = {}) {
        // visualRect() gives viewport coordinates, hence the click on the viewport. Rows count
        // from 0.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys,
                          list->visualRect(list->model()->index(r, 1)).center());
    }
    void clickNode(const QString& caption) {
        auto* tree = child<JobTypeTree>(w.get(), "tv2");
        // The whole caption must match, at any depth of the tree; if several nodes carry it, the
        // last one found is clicked.
        const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.last()).center());
    }
    // The strips' value rows of the slips 工资条 shows in the preview: name and net pay.
    QStringList slips() {
        QStringList out;
        // The hook runs while the click below is being handled, so out is filled by the time
        // mouseClick() returns.
        report::PreviewDialog::hooks().shown = [&](report::PreviewDialog& preview) {
            for (const report::Page& page : preview.findChild<report::PageView*>()->document()->pages) {
                // Keyed by the top edge, a name and a pay at the same height form one strip, and
                // the map's order reads the page downwards. Tops can repeat from page to page, so
                // each page gets its own maps.
                QMap<double, QString> names, pays;
                for (const report::TextItem& t : page.texts) {
                    if (!t.framed || t.columnSpan != 1 || t.background == QColor(255, 211, 38)) continue;
                    if (t.column == 0) names[t.box.top()] = checks::textOf(t);
                    if (t.column == 6) pays[t.box.top()] = checks::textOf(t);
                }
                // A name without a pay text still gives an entry that ends in a space, as "王五 "
                // does.
                for (auto it = names.cbegin(); it != names.cend(); ++it)
                    out << it.value() + QLatin1Char(' ') + pays.value(it.key());
            }
        };
        QTest::mouseClick(child<QPushButton>(w.get(), "btnSlips"), Qt::LeftButton);
        // The lambda refers to the local out, so the hook has to be cleared before returning; a
        // later preview would otherwise write to a variable that no longer exists.
        report::PreviewDialog::hooks().shown = nullptr;
        return out;
    }
    // The charts dialog as 图表 (or 工资曲线) opens it: the tabs' titles and the ranking's bars.
    QStringList charts(const char* button, QStringList* ranked = nullptr, QString* saved = nullptr) {
        QStringList tabs;
        // A null ranked or saved skips that step. Bars are appended to ranked, so a caller that
        // reuses the list clears it first.
        ChartsDialog::hooks().shown = [&](ChartsDialog& d) {
            for (int i = 0; i < d.tabs()->count(); ++i) tabs << d.tabs()->tabText(i);
            auto* ranking = child<QChartView>(&d, "chartRanking");
            d.tabs()->setCurrentWidget(ranking);
            if (ranked && ranking) {
                // With no series, or one of another type, the cast yields null and the loop does
                // not run. The numbers come out unpadded, 89.5 rather than the 89.50 of the slips.
                auto* series = qobject_cast<QHorizontalBarSeries*>(ranking->chart()->series().value(0));
                for (int i = 0; series && i < series->barSets().value(0)->count(); ++i)
                    *ranked << QString::number(series->barSets().value(0)->at(i));
            }
            if (saved) {
                Prompts::queueFileName(*saved);
                d.savePicture();
            }
        };
        QTest::mouseClick(child<QPushButton>(w.get(), button), Qt::LeftButton);
        ChartsDialog::hooks().shown = nullptr;
        return tabs;
    }
};

}  // namespace

class TestSlipsPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupTestApplication(); }

    // Every worker the list shows, his net pay as the list shows it; several selected: only those.
    void slipsFollowTheList() {
        ScriptedPrompts sp;
        SlipsWindow page;
        // The slips come in the order of the rows, so the clicks below on rows 1 and 3 mean 李四 and
        // 王五.
        QCOMPARE(page.slips(), (QStringList{"张三 89.50", "李四 8.00", "张三丰 6.00", "王五 "}));
        page.clickRow(1);
        QCOMPARE(page.slips().size(), 4);  // one row is the detail's, not a choice of workers
        page.clickRow(3, Qt::ControlModifier);
        QCOMPARE(page.slips(), (QStringList{"李四 8.00", "王五 "}));
        // The job type narrows the list to its two workers, and the earlier selection no longer
        // counts: 张三, who was not selected, is back.
        page.clickNode(QStringLiteral("车工"));
        QCOMPARE(page.slips(), (QStringList{"张三 89.50", "王五 "}));
    }

    // One picture per worker in the chosen folder; files already there are kept unless the user says so.
    void slipFilesAskBeforeReplacing() {
        ScriptedPrompts sp;
        SlipsWindow page;
        const QString folder = page.dir.filePath(QStringLiteral("slips"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList names{"2024年3月_张三.png", "2024年3月_李四.png", "2024年3月_张三丰.png",
                                "2024年3月_王五.png"};
        // The folder, the answer to the question about existing files if any, OK to the closing notice.
        auto run = [&](const char* action, QList<QMessageBox::StandardButton> answers = {QMessageBox::Ok}) {
            // The reset comes first so that the returned list holds this run's prompts alone, and
            // all answers are queued before trigger() because the prompts appear during it.
            Prompts::reset();
            Prompts::queueFileName(folder);
            for (auto a : answers) Prompts::queue(a);
            page.w->findChild<QAction*>(QString::fromLatin1(action))->trigger();
            return Prompts::shown();
        };
        QStringList shown = run("actSlipPng");
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0], QStringLiteral("folder|选择保存工资条的文件夹"));
        QVERIFY2(shown[1].contains(
                     QStringLiteral("已写入 4 个文件到“%1”。").arg(QDir::toNativeSeparators(folder))),
                 qPrintable(shown[1]));
        // entryList() returns sorted names, so a sorted copy is compared; names itself keeps 张三 at
        // index 0 for the time checks below.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), [&] {
            QStringList sorted = names;
            sorted.sort();
            return sorted;
        }());
        const QDateTime before = QFileInfo(QDir(folder).filePath(names[0])).lastModified();

        // No keeps the four pictures of the first run but still leads to the closing notice, so
        // folder, question and notice make three prompts.
        shown = run("actSlipPng", {QMessageBox::No, QMessageBox::Ok});
        QCOMPARE(shown.size(), 3);
        QVERIFY2(shown[1].contains(QStringLiteral("以下文件已经存在")), qPrintable(shown[1]));
        QVERIFY2(shown[2].contains(QStringLiteral("已写入 0 个文件")) &&
                     shown[2].contains(QStringLiteral("4 个已有的文件未替换")),
                 qPrintable(shown[2]));
        // An unchanged modification time shows that the picture was not rewritten, which its mere
        // presence would not.
        QCOMPARE(QFileInfo(QDir(folder).filePath(names[0])).lastModified(), before);

        // Cancel ends the run after the folder and the question, without a closing notice.
        QCOMPARE(run("actSlipPng", {QMessageBox::Cancel}).size(), 2);
        QCOMPARE(QFileInfo(QDir(folder).filePath(names[0])).lastModified(), before);
        QCOMPARE(run("actSlipJpeg").size(), 2);  // no picture of that kind there yet: no question
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), 4);
        // An answer left in the queue would mean that an expected prompt never came.
        QVERIFY2(Prompts::problems().isEmpty() && Prompts::pending() == 0,
                 qPrintable(Prompts::problems().join('\n')));
    }

    // The charts follow the page's job type; the worker's curve comes first from his detail; a chart is
    // saved as a picture.
    void chartsFollowThePage() {
        ScriptedPrompts sp;
        SlipsWindow page;
        QStringList ranked;
        QCOMPARE(page.charts("btnCharts", &ranked),
                 (QStringList{"每日工资", "每日工作量", "工种占比", "工资排名"}));
        // The lowest pay comes first: 张三丰, 李四, 张三. 王五 has no wages and gets no bar, here or under
        // 车工 below.
        QCOMPARE(ranked, (QStringList{"6", "8", "89.5"}));
        page.clickNode(QStringLiteral("车工"));
        ranked.clear();
        page.charts("btnCharts", &ranked);
        QCOMPARE(ranked, (QStringList{"89.5"}));

        // Row 0 of the narrowed list is 张三, whose curve must then be the first tab.
        page.clickRow(0);
        QString picture = page.dir.filePath(QStringLiteral("curve.png"));
        Prompts::queue(QMessageBox::Ok);
        QCOMPARE(page.charts("btnCurve", nullptr, &picture).value(0), QStringLiteral("张三的工资"));
        QImageReader reader(picture);
        QCOMPARE(reader.format(), QByteArray("png"));
        QVERIFY(reader.size().width() >= 800);
    }
};

QTEST_MAIN(TestSlipsPage)
#include "test_slips_page.moc"
