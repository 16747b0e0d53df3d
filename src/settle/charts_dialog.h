#pragma once

#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>
#include <vector>

#include "settle/chart_data.h"

class Database;
class QChart;
class QChartView;
class QPrinter;
class QTabWidget;

// 图表: the settlement period's charts for the workers the page shows, one tab each: the worker's own
// wage curve (opened from his detail), the wages of each day, the workload per job type, the pay by
// job type and the workers ranked by pay. Each can be saved as a picture and printed.
class ChartsDialog : public QDialog {
    Q_OBJECT
public:
    // worker: a worker id whose curve comes first (0: none); workerName names him.
    ChartsDialog(Database& db, const settle::ChartScope& scope, const QString& caption, int worker,
                 const QString& workerName, QWidget* parent = nullptr);

    // Shows the charts and returns when the user closes them; a failed statement ends in the error box.
    static void run(QWidget* parent, Database& db, const settle::ChartScope& scope, const QString& caption,
                    int worker, const QString& workerName);

    // Tests answer here instead of the real dialogs: shown gets the dialog instead of it running
    // modally; printDialog stands for the print dialog and says whether to print.
    struct Hooks {
        std::function<void(ChartsDialog&)> shown;
        std::function<bool(QPrinter&)> printDialog;
    };
    static Hooks& hooks();

    QTabWidget* tabs() const { return tabs_; }
    // The chart on the shown tab drawn at twice the screen's size, on white.
    QImage picture() const;
    // 保存图片: a PNG of the shown chart, named in the file dialog.
    void savePicture();
    // 打印: the shown chart across a landscape A4 sheet.
    void printChart();

    // How many rows the ranking shows at most.
    static constexpr int kRanked = 20;
    // How many workload lines one chart shows at most.
    static constexpr int kCurves = 10;

private:
    QChartView* currentView() const;
    // A tab whose chart build makes when the tab is first shown (showChart).
    void addChartTab(const char* name, const QString& title, std::function<QChart*()> build);
    void showChart(int tab);

    QTabWidget* tabs_ = nullptr;
    std::vector<std::function<QChart*()>> builders_;  // per tab, emptied once its chart is made
    // Read when the first tab that shows it is shown.
    std::optional<QVector<settle::WorkerPay>> pay_;
    QString period_;
};
