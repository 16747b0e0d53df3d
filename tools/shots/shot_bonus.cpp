// payroll-shot-bonus DB OUT.png [--rows N] [--date YYYY-MM-DD] [--width W --height H]
// Renders the daily entry page over a copy of DB with the first N day rows selected (default 3) and
// the second record of the reward/penalty list selected; then OUT-dialog.png, the page with the
// dialog open on that record, the dialog drawn where it stands, centred on the window.
#include <QApplication>
#include <QPainter>

#include "app/main_window.h"
#include "bonus/reward_dialog.h"
#include "bonus/reward_list.h"
#include "bonus/reward_panel.h"
#include "daily/daily_page.h"
#include "daily/day_list.h"
#include "shot_support.h"
#include "core/texts.h"

int main(int argc, char* argv[]) {
    ShotSession session(argc, argv);
    if (!session.ready()) return 2;
    const QStringList& args = session.args();
    MainWindow w(session.dbCopy());
    int width = 916, height = 604, rows = 3;
    QString date = QStringLiteral("2026-12-10");
    for (int i = 2; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows"))
            rows = args[++i].toInt();
        else if (args[i] == QLatin1String("--date"))
            date = args[++i];
        else if (args[i] == QLatin1String("--width"))
            width = args[++i].toInt();
        else if (args[i] == QLatin1String("--height"))
            height = args[++i].toInt();
    }
    DailyPage* page = w.findChild<DailyPage*>();
    page->setInitialDate(QDateTime(texts::fromEdDate(date), QTime(9, 0)));
    w.resize(width, height);
    w.show();
    QApplication::processEvents();
    w.showDailyPage();
    QApplication::processEvents();
    DayList* days = control<DayList>(&w, "lv2");
    for (int r = 0; r < rows && r < days->rowCount(); ++r)
        days->selectionModel()->select(days->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    auto* panel = control<RewardPanel>(&w, "pnlJK");
    RewardList* list = control<RewardList>(panel, "lv1");
    if (list->rowCount() > 1) list->selectRow(1);
    QApplication::processEvents();
    if (!grabShot(&w).save(args[1])) return 1;

    panel->editSelected();
    QApplication::processEvents();
    RewardDialog* dialog = panel->dialog();
    QPixmap both = grabShot(&w);
    {
        QPainter p(&both);
        const QPixmap box = dialog->grab();
        const QPoint at((both.width() - box.width()) / 2, (both.height() - box.height()) / 2);
        p.fillRect(QRect(at, box.size()).adjusted(-1, -1, 1, 1), Qt::darkGray);
        p.drawPixmap(at, box);
    }
    QString dialogPath = args[1];
    dialogPath.replace(QLatin1String(".png"), QLatin1String("-dialog.png"));
    return both.save(dialogPath) ? 0 : 1;
}
