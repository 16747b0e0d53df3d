#pragma once

#include <QDialog>

#include "store/change_log.h"

class DateBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class Shell;

// 操作日志: the change log, newest first, narrowed by the days the changes were made on, a worker and a
// kind, and exported to a spreadsheet as the filter lets it through.
class ChangeLogWindow : public QDialog {
    Q_OBJECT
public:
    ChangeLogWindow(Shell& shell, QWidget* parent);

    // Fills the worker list and shows the log under the filter; an error ends in the error box.
    void openWindow();
    // Shows the log as the filter now lets it through.
    void showLog();
    // 导出: every change the filter lets through into an xlsx file the user names.
    void exportLog();

    // How many changes the list shows at most; the export takes all.
    static constexpr int kShown = 5000;

private:
    changelog::Filter filter() const;

    Shell& shell_;
    DateBox* fromBox_ = nullptr;
    DateBox* toBox_ = nullptr;
    QComboBox* workerBox_ = nullptr;
    QComboBox* kindBox_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLabel* countLabel_ = nullptr;
};
