// payroll-shot-daily DB OUT.png [--row N] [--cell C] [--date YYYY-MM-DD] [--width W --height H] [--scroll X]
// Renders the daily entry page over a copy of DB with the row editor open on row N (default 3), the
// caret in cell C (3 method, 4 price, 5 workload, 6 wage; default 5).
#include <QApplication>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include "app/main_window.h"
#include "daily/daily_page.h"
#include "daily/day_list.h"
#include "shot_support.h"
#include "core/texts.h"

namespace {

void click(QWidget* target, const QPoint& pos) {
    const QPointF local(pos), global(target->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char* argv[]) {
    ShotSession session(argc, argv);
    if (!session.ready()) return 2;
    const QStringList& args = session.args();
    const QString copy = session.dbCopy();
    MainWindow w(copy);
    int width = 916, height = 604, row = 3, cell = 5, scroll = 0;
    QString date;
    for (int i = 2; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--row"))
            row = args[++i].toInt();
        else if (args[i] == QLatin1String("--cell"))
            cell = args[++i].toInt();
        else if (args[i] == QLatin1String("--date"))
            date = args[++i];
        else if (args[i] == QLatin1String("--width"))
            width = args[++i].toInt();
        else if (args[i] == QLatin1String("--height"))
            height = args[++i].toInt();
        else if (args[i] == QLatin1String("--scroll"))
            scroll = args[++i].toInt();
    }
    w.resize(width, height);
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    DailyPage* page = w.findChild<DailyPage*>();
    if (!date.isEmpty()) page->setInitialDate(QDateTime(texts::fromEdDate(date), QTime(9, 0)));
    w.showDailyPage();
    QApplication::processEvents();
    DayList* list = control<DayList>(&w, "lv2");
    list->horizontalScrollBar()->setValue(scroll);
    QApplication::processEvents();
    const QRect r = list->visualRect(list->model()->index(row, 0));
    const int column = cell - 1;  // cell codes 3..6 name columns 2..5
    const int x = list->horizontalHeader()->sectionViewportPosition(column) + list->columnWidth(column) / 2;
    click(list->viewport(), QPoint(x, r.center().y()));
    QApplication::processEvents();
    const QPixmap shot = grabShot(&w);
    if (!shot.save(args[1])) return 1;
    // Beside it, the edited row and its neighbours three times enlarged, to check the boxes pixel by pixel.
    const QPoint at = list->viewport()->mapTo(&w, QPoint(0, r.top()));
    const QRect around(at.x(), at.y() - DayList::kRowHeight, list->viewport()->width(),
                       3 * DayList::kRowHeight);
    const QPixmap zoom =
        shot.copy(around).scaled(around.size() * 3, Qt::KeepAspectRatio, Qt::FastTransformation);
    QString zoomPath = args[1];
    zoomPath.replace(QLatin1String(".png"), QLatin1String("-zoom.png"));
    return zoom.save(zoomPath) ? 0 : 1;
}
