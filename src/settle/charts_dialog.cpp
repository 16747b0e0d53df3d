/*
 * Draws the settlement charts in a tabbed window and lets the shown one be saved as a PNG or
 * printed. ChartsDialog::run() opens the window, whose constructor registers one build function
 * per tab. showChart() calls that function when its tab is first shown: it loads the sums from
 * settle, hands them to curveChart(), pieChart() or rankingChart(), and the tab's view takes over
 * the finished chart. The database is read as late as the last tab visited, so it must outlive the
 * window. Saving and printing read only the view on screen and never go back to the database.
 */
#include "settle/charts_dialog.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/texts.h"
#include "ui/busy.h"
#include "ui/command.h"
#include "ui/prompts.h"
#include "ui/widgets.h"

namespace {

// Sizes are in pixels, the units of the chart's scene, so the text grows with the lines when
// picture() or printChart() renders the view at a larger scale.
QFont chartFont(int pixels, bool bold = false) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The chart has no parent here: it belongs to the caller until showChart() gives it to a view.
// Animation is off so that a picture or print made straight after the chart appears shows its
// final state.
QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(chartFont(16, true));
    chart->legend()->setFont(chartFont(13));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(6, 6, 6, 6));
    return chart;
}

void styleAxis(QAbstractAxis* axis) {
    axis->setLabelsFont(chartFont(12));
    axis->setTitleFont(chartFont(13));
}

// Local midnight, the same moment curveChart() uses for the ends of its date axis, so the first
// and last points fall exactly on them.
qint64 msecs(const QDate& d) {
    return QDateTime(d, QTime(0, 0)).toMSecsSinceEpoch();
}

// Every day (or month) of the period, 0 where the sums have none, so a day without wages shows as a dip
// and not as a straight line to the next day that has some.
QVector<settle::ChartPoint> withGaps(const QVector<settle::ChartPoint>& points, const QDate& first,
                                     const QDate& last, bool byMonth) {
    // The points must be in ascending order, as the loaders give them: at only moves forward, so
    // both lists are walked once.
    QVector<settle::ChartPoint> all;
    int at = 0;
    // By month each point carries the first of its month, so the walk must start on a first too or
    // no date would match. A period from 15 March to 10 May gives 1 March, 1 April and 1 May.
    QDate d = byMonth ? QDate(first.year(), first.month(), 1) : first;
    for (; d <= last; d = byMonth ? d.addMonths(1) : d.addDays(1)) {
        double v = 0;
        while (at < points.size() && points[at].day < d) ++at;
        if (at < points.size() && points[at].day == d) v = points[at].value;
        all.push_back({d, v});
    }
    return all;
}

// A line of the values over the period with a date axis under it.
QChart* curveChart(const QString& title, const QVector<settle::NamedCurve>& curves, const QDate& first,
                   const QDate& last, const QString& valueTitle) {
    const bool byMonth = settle::chartsByMonth(first, last);
    QChart* chart = newChart(title);
    auto* x = new QDateTimeAxis;
    x->setFormat(byMonth ? QStringLiteral("yyyy/M") : QStringLiteral("M/d"));
    const QDate from = byMonth ? QDate(first.year(), first.month(), 1) : first;
    const QDate to = byMonth ? QDate(last.year(), last.month(), 1) : last;
    x->setRange(QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0)));
    // Aims at a tick per day or month, with months taken as 30 days. The axis needs at least 2
    // ticks, and beyond 11 they are spread out: a single day has span 0 and gets 2 ticks, 1 to 10
    // May has span 9 and gets 10, and a month of 31 days would want 31 and gets 11, one every
    // three days.
    const int span = byMonth ? int(from.daysTo(to) / 30) : int(from.daysTo(to));
    x->setTickCount(std::clamp(span + 1, 2, 11));
    styleAxis(x);
    auto* y = new QValueAxis;
    y->setTitleText(valueTitle);
    y->setLabelFormat(QStringLiteral("%.0f"));
    styleAxis(y);
    // Axes and series must both belong to the chart before attachAxis() can join them, hence the
    // axes go in here and each series just before it is attached.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    double top = 0;
    for (const settle::NamedCurve& c : curves) {
        auto* series = new QLineSeries;
        series->setName(c.name);
        const QVector<settle::ChartPoint> points = withGaps(c.points, first, last, byMonth);
        // Counted after the gaps are filled, so it depends on the length of the period and not on
        // how many days have wages: July and August together, 62 days, still get their markers.
        series->setPointsVisible(points.size() <= 62);
        for (const settle::ChartPoint& p : points) {
            // A QDateTimeAxis places values by milliseconds since the epoch.
            series->append(double(msecs(p.day)), p.value);
            top = std::max(top, p.value);
        }
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // Some headroom above the highest of all curves: 1000 gives 1080, which applyNiceNumbers()
    // then rounds to even steps. With nothing above 0 the range is 0 to 1, as a range of no height
    // could not be drawn.
    y->setRange(0, top > 0 ? top * 1.08 : 1);
    y->applyNiceNumbers();
    chart->legend()->setVisible(curves.size() > 1);
    chart->legend()->setAlignment(Qt::AlignRight);
    // Only the workload chart can come without curves. The wage charts pass one even when it has
    // no points, and withGaps() turns that into a line at 0.
    if (curves.isEmpty()) chart->setTitle(title + QStringLiteral("（本期无数据）"));
    return chart;
}

// Shares are of the positive sums only, so the slices make up 100%: sums of 600, 300 and -100 give
// a total of 900 and slices of 66.7% and 33.3%. A total of 0 is never divided by, since then each
// sum is skipped.
QChart* pieChart(const QString& title, const QVector<settle::NamedSum>& sums) {
    QChart* chart = newChart(title);
    auto* series = new QPieSeries;
    double total = 0;
    for (const settle::NamedSum& s : sums) total += std::max(0.0, s.value);
    QStringList legend;
    for (const settle::NamedSum& s : sums) {
        if (s.value <= 0) continue;  // a share below nothing has no slice
        const QString share = QString::number(100 * s.value / total, 'f', 1) + QLatin1Char('%');
        // Short beside the pie, where a long label would run off the chart; the amounts in the legend.
        QPieSlice* slice = series->append(QStringLiteral("%1 %2").arg(s.name, share), s.value);
        slice->setLabelFont(chartFont(13));
        slice->setLabelVisible(true);
        // Grows only together with the series, skipped sums adding to neither, so entry i belongs
        // to slice i when the markers are relabelled below.
        legend << QStringLiteral("%1  %2 元").arg(s.name, texts::groupedMoney(s.value));
    }
    series->setPieSize(0.62);
    chart->addSeries(series);
    chart->legend()->setAlignment(Qt::AlignRight);
    // The legend has markers for a series only once it is in the chart, so this must follow
    // addSeries().
    const QList<QLegendMarker*> markers = chart->legend()->markers(series);
    for (int i = 0; i < markers.size() && i < legend.size(); ++i) markers[i]->setLabel(legend[i]);
    if (series->count() == 0) chart->setTitle(title + QStringLiteral("（本期无数据）"));
    return chart;
}

// Expects the sums largest first, as topPay() returns them. Values and names are added in the same
// turn of the loop, because the axis matches bar and category by position alone.
QChart* rankingChart(const QString& title, const QVector<settle::NamedSum>& sums) {
    QChart* chart = newChart(title);
    auto* set = new QBarSet(QStringLiteral("实发"));
    QStringList names;
    // Bars are drawn from the bottom up: the best paid goes last to stand on top.
    double top = 0;
    for (auto it = sums.crbegin(); it != sums.crend(); ++it) {
        *set << it->value;
        // The amount with the name, grouped as on the sheets; two workers of one name are still two bars,
        // as a category must be unique.
        QString name = it->name + QStringLiteral("  ") + texts::groupedMoney(it->value);
        while (names.contains(name)) name += QLatin1Char(' ');
        // The name is compared with its amount included, so a space is added only for the same
        // name with the same pay; a third such worker gets two.
        names << name;
        top = std::max(top, it->value);
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    chart->addSeries(series);
    auto* y = new QBarCategoryAxis;
    y->append(names);
    styleAxis(y);
    auto* x = new QValueAxis;
    x->setRange(0, top > 0 ? top : 1);
    x->applyNiceNumbers();
    x->setLabelFormat(QStringLiteral("%.0f"));
    styleAxis(x);
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    series->attachAxis(y);
    chart->legend()->setVisible(false);
    if (sums.isEmpty()) chart->setTitle(title + QStringLiteral("（本期无数据）"));
    return chart;
}

}  // namespace

// One set shared by all windows of the program. An empty hook means the usual way: run() then
// waits in exec(), and printChart() asks with the print dialog.
ChartsDialog::Hooks& ChartsDialog::hooks() {
    static Hooks h;
    return h;
}

ChartsDialog::ChartsDialog(Database& db, const settle::ChartScope& scope, const QString& caption, int worker,
                           const QString& workerName, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmCharts"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Also used by savePicture() for the file name, where the slashes are replaced.
    period_ = QStringLiteral("%1—%2").arg(scope.first.toString(QStringLiteral("yyyy/M/d")),
                                          scope.last.toString(QStringLiteral("yyyy/M/d")));
    setWindowTitle(QStringLiteral("图表：%1 %2").arg(period_, caption));
    auto* box = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabCharts"));
    box->addWidget(tabs_, 1);

    const bool byMonth = settle::chartsByMonth(scope.first, scope.last);
    const QString unit = byMonth ? QStringLiteral("每月") : QStringLiteral("每日");
    // Each chart is summed when its tab is first shown: the window opens on one statement, and ten years
    // of the others are paid for only by whoever looks at them.
    Database* store = &db;
    if (worker != 0) {
        // The worker's id takes precedence over the node in the loaders' condition, so the node
        // has no effect here. Being added first, this tab is the one the window opens on.
        const settle::ChartScope his{scope.node, {worker}, scope.first, scope.last};
        addChartTab("chartWorker", workerName + QStringLiteral("的工资"), [=] {
            return curveChart(QStringLiteral("%1 %2工资").arg(workerName, unit),
                              {{workerName, settle::loadWageCurve(*store, his)}}, scope.first, scope.last,
                              QStringLiteral("工资（元）"));
        });
    }
    // The job-type split and the ranking share one pass over the workers' pay. The wage curve keeps its
    // own statement: one pass that also gave the workload per job type cost the window's first tab
    // more than twice as much over ten years.
    auto workerPay = [this, store, scope]() -> const QVector<settle::WorkerPay>& {
        // Filled by whichever of the two tabs is opened first. The reference handed out points
        // into the dialog, so it stays good for as long as the build functions do.
        if (!pay_) pay_ = settle::loadWorkerPay(*store, scope);
        return *pay_;
    };
    addChartTab("chartWages", unit + QStringLiteral("工资"), [=] {
        return curveChart(unit + QStringLiteral("工资合计"),
                          {{QStringLiteral("工资"), settle::loadWageCurve(*store, scope)}}, scope.first,
                          scope.last, QStringLiteral("工资（元）"));
    });
    addChartTab("chartWorkload", unit + QStringLiteral("工作量"), [=] {
        QVector<settle::NamedCurve> curves = settle::loadWorkloadCurves(*store, scope);
        QString title = unit + QStringLiteral("工作量（按工种和计费方式）");
        // More lines than a legend can name on the screen are a tangle: the largest ones only.
        if (curves.size() > kCurves) {
            auto total = [](const settle::NamedCurve& c) {
                double sum = 0;
                for (const settle::ChartPoint& p : c.points) sum += p.value;
                return sum;
            };
            // Reached only when there are too many curves; otherwise they keep the loader's order
            // by job type. Curves with equal totals keep that order here as well.
            std::stable_sort(curves.begin(), curves.end(),
                             [&](const auto& a, const auto& b) { return total(a) > total(b); });
            curves.resize(kCurves);
            title += QStringLiteral("，最大的 %1 组").arg(kCurves);
        }
        return curveChart(title, curves, scope.first, scope.last, QStringLiteral("工作量"));
    });
    addChartTab("chartJobTypes", QStringLiteral("工种占比"), [=] {
        return pieChart(QStringLiteral("各工种实发工资占比"), settle::payByJobType(workerPay()));
    });
    addChartTab("chartRanking", QStringLiteral("工资排名"), [=] {
        // topPay() takes its list by value, so it sorts a copy and the kept list stays in the
        // order payByJobType() relies on for ties.
        return rankingChart(QStringLiteral("实发工资排名（前 %1 名）").arg(kRanked),
                            settle::topPay(workerPay(), kRanked));
    });
    // The first tab is already current, so no signal will come for it. This call runs inside the
    // runCommand() of run(); later tab changes come from the event loop and need their own.
    showChart(0);
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int tab) { runCommand(this, [&] { showChart(tab); }); });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = namedButton(this, "btnSaveChart", QStringLiteral("保存图片…"));
    QPushButton* print = namedButton(this, "btnPrintChart", QStringLiteral("打印…"));
    QPushButton* close = namedButton(this, "btnCloseCharts", QStringLiteral("关闭"));
    buttons->addButton(save, QDialogButtonBox::ActionRole);
    buttons->addButton(print, QDialogButtonBox::ActionRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    connect(save, &QPushButton::clicked, this, [this] { savePicture(); });
    connect(print, &QPushButton::clicked, this, [this] { printChart(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);

    // Fits a 1024 x 768 screen with the window's frame and the desktop's panel.
    QSize size(980, 680);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() - QSize(20, 40));
    resize(size);
}

// The build function's place in builders_ must equal the tab's index, which holds as long as tabs
// are added only here and never moved or removed.
void ChartsDialog::addChartTab(const char* name, const QString& title, std::function<QChart*()> build) {
    auto* view = new QChartView(this);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    tabs_->addTab(view, title);
    builders_.push_back(std::move(build));
}

// An empty build function marks a tab whose chart is already in place, so coming back to it costs
// nothing.
void ChartsDialog::showChart(int tab) {
    if (tab < 0 || tab >= int(builders_.size()) || !builders_[size_t(tab)]) return;
    BusyCursor busy;
    QChart* chart = builders_[size_t(tab)]();
    // Cleared only after the chart is built: if loading throws, the function stays and the next
    // visit to the tab tries again.
    builders_[size_t(tab)] = nullptr;
    auto* view = qobject_cast<QChartView*>(tabs_->widget(tab));
    // The view gives up the empty chart it was made with, without deleting it.
    QChart* placeholder = view->chart();
    view->setChart(chart);
    delete placeholder;
}

void ChartsDialog::run(QWidget* parent, Database& db, const settle::ChartScope& scope, const QString& caption,
                       int worker, const QString& workerName) {
    runCommand(parent, [&] {
        std::unique_ptr<ChartsDialog> dialog;
        {
            BusyCursor busy;
            dialog = std::make_unique<ChartsDialog>(db, scope, caption, worker, workerName, parent);
        }
        // With the hook the window is shown without waiting and destroyed on return, so the hook
        // must finish with it before it returns.
        if (hooks().shown) {
            dialog->show();
            hooks().shown(*dialog);
            return;
        }
        dialog->exec();
    });
}

QChartView* ChartsDialog::currentView() const {
    return qobject_cast<QChartView*>(tabs_->currentWidget());
}

QImage ChartsDialog::picture() const {
    QChartView* view = currentView();
    if (!view) return {};
    // Twice the view's size for a sharper picture: a view of 900 x 560 gives 1800 x 1120. A new
    // QImage holds undefined pixels, hence the fill before painting.
    QImage image(view->size() * 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    view->render(&painter, QRectF(image.rect()), view->viewport()->rect());
    return image;
}

void ChartsDialog::savePicture() {
    QString name =
        tabs_->tabText(tabs_->currentIndex()) + QLatin1Char('_') + period_ + QStringLiteral(".png");
    for (QChar& ch : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(ch)) ch = QLatin1Char('-');
    QString path = Prompts::saveFileName(this, QStringLiteral("PNG 图片 (*.png)"), name);
    if (path.isEmpty()) return;
    // The file is written as PNG whatever was typed, so the name has to say so: "a" becomes
    // "a.png" and "a.jpg" becomes "a.jpg.png".
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
    if (!picture().save(path, "PNG")) {
        Prompts::error(this, QStringLiteral("无法写入文件“%1”。").arg(QDir::toNativeSeparators(path)));
        return;
    }
    Prompts::notice(this, QStringLiteral("图表已保存到“%1”。").arg(QDir::toNativeSeparators(path)));
}

void ChartsDialog::printChart() {
    QChartView* view = currentView();
    if (!view) return;
    QPrinter printer(QPrinter::HighResolution);
    // A4 landscape is only the starting choice. The user may change it in the dialog, so the page
    // is measured after that.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    bool go = false;
    if (hooks().printDialog) {
        go = hooks().printDialog(printer);
    } else {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("打印"));
        go = dialog.exec() == QDialog::Accepted;
    }
    if (!go) return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        Prompts::error(this, QStringLiteral("无法开始打印。"));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // The chart as large as the printable area allows, its proportions kept.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // A view of 1000 x 500 on an area of 3000 x 1200 becomes 2400 x 1200 and starts 300 from the
    // left. The painter's origin is already the corner of the printable area, so the margins are
    // not added again.
    QSizeF target = QSizeF(view->size()).scaled(page.size(), Qt::KeepAspectRatio);
    const QRectF place(QPointF((page.width() - target.width()) / 2, 0), target);
    view->render(&painter, place, view->rect());
    painter.end();
}
