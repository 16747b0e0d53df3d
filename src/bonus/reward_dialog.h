#pragma once

#include "ui/over_main_dialog.h"
#include <QVector>

#include "bonus/reward_records.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Shell;

// The reward/penalty dialog: adds a reward, a penalty or an advance for the workers chosen on the day
// list, or changes the amount, reason and explanation of one record. It is created once and only shown and hidden; while
// it shows, the main window takes no input. Storing writes through the records model; the payroll file
// signals the committed change, which is what makes the lists reload.
class RewardDialog : public OverMainDialog {
    Q_OBJECT
public:
    enum class Mode { AddReward, AddPenalty, AddAdvance, Edit };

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
    // Opens the dialog that keeps the list of reasons; the reason box follows what it stored.
    void keepReasons();
    // The reason box was set to a reason: its usual amount goes into an empty amount box.
    void reasonChosen(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCentred();
    // Fills the reason box from the file and selects reasonId (0: none); hidden for advances.
    void loadReasons(int reasonId, bool shown);

    Shell& shell_;
    QLabel* namesLabel_ = nullptr;
    QLabel* kindLabel_ = nullptr;
    QLineEdit* amountEdit_ = nullptr;
    QLineEdit* explanationEdit_ = nullptr;
    QComboBox* reasonBox_ = nullptr;
    QPushButton* reasonsButton_ = nullptr;
    QLabel* reasonLabel_ = nullptr;
    QVector<rewards::Reason> reasons_;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    Mode mode_ = Mode::AddReward;
    QVector<int> workerIds_;
    QString date_;
    rewards::Record shown_;  // the record being edited, as the list showed it
};
