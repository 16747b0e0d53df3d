#pragma once

#include <QDialog>
#include <QVector>

#include "bonus/reward_records.h"

class QLabel;
class QLineEdit;
class QPushButton;
class Shell;

// The reward/penalty dialog: adds a reward or a penalty for the workers chosen on the day list, or
// changes the amount and explanation of one record. It is created once and only shown and hidden; while
// it shows, the main window takes no input. Storing writes through the records model; the payroll file
// signals the committed change, which is what makes the lists reload.
class RewardDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { AddReward, AddPenalty, Edit };

    RewardDialog(Shell& shell, QWidget* parent);

    // Adding for these workers on this day (yyyy-mm-dd); the name label shows the first name, followed
    // by "...等" when there are several.
    void openToAdd(rewards::Kind kind, const QVector<int>& workerIds, const QString& firstName,
                   const QString& date);
    // Changing one record: its amount and explanation in the boxes, the focus on the amount.
    void openToEdit(const rewards::Record& record);

    Mode mode() const { return mode_; }
    // 确定: stores and closes; a refused amount or a failed statement shows its message and the dialog
    // stays open with nothing stored.
    void store();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showCentred();

    Shell& shell_;
    QLabel* namesLabel_ = nullptr;
    QLabel* kindLabel_ = nullptr;
    QLineEdit* amountEdit_ = nullptr;
    QLineEdit* explanationEdit_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    Mode mode_ = Mode::AddReward;
    QVector<int> workerIds_;
    QString date_;
    int jkid_ = 0;
};
