#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

#include "bonus/reward_records.h"

class QAction;
class QHBoxLayout;
class QMenu;
class QPushButton;
class RewardDialog;
class RewardList;
class Shell;

// The reward/penalty records of the workers chosen on the day list: the list (lv1) and, under it, the
// button strip. The page that hosts it tells it which workers are chosen and the day; the panel reloads
// whenever the payroll file signals changed records.
class RewardPanel : public QWidget {
    Q_OBJECT
public:
    using Worker = rewards::Worker;

    RewardPanel(Shell& shell, QWidget* parent);

    RewardDialog* dialog() const { return dialog_; }

    // Puts a widget at the right end of the button strip (the page's day total).
    void addToStrip(QWidget* widget);

    // The workers chosen on the day list, in list order, and the day new records get (yyyy-mm-dd):
    // the add buttons follow, and the list shows every record of these workers. Throws DbError.
    void showWorkers(const QVector<Worker>& workers, const QString& date);
    // Reads the list again for the same workers; nothing is selected afterwards. Throws DbError.
    void reload();

    // The commands of the buttons and the menu; an error ends the command in the standard error box.
    void addReward();
    void addPenalty();
    void addAdvance();
    void editSelected();
    void deleteSelected();
    void selectAll();

private:
    void rowsSelected();
    void openToAdd(rewards::Kind kind);

    Shell& shell_;
    RewardList* list_ = nullptr;
    QPushButton* addRewardButton_ = nullptr;
    QPushButton* addPenaltyButton_ = nullptr;
    QPushButton* addAdvanceButton_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    RewardDialog* dialog_ = nullptr;
    QHBoxLayout* strip_ = nullptr;
    QVector<Worker> workers_;
    QString date_;
};
