#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>

#include "app/app_state.h"
#include "ui/shell.h"

class QButtonGroup;
class QLabel;
class QProgressBar;
class QToolButton;
class StaffPage;
class DailyPage;
class SettlePage;
class TFmSetClass;
class TFmWorker;

// The main window: top bar, the three page buttons, the three pages, the status bar and the progress
// bar over it. It owns the database connection and the state the pages share.
class TFormMain : public QMainWindow, public Shell {
    Q_OBJECT
public:
    enum class Page { Staff, Daily, Settle };

    // dbPath: the absolute path of db.mdb. Opening it runs the staff list load; a failure shows the
    // error box and the window opens with an empty staff page.
    explicit TFormMain(const QString& dbPath, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Shell
    Database& db() override { return *db_; }
    AppState& state() override { return state_; }
    void setStatusText(const QString& text) override;
    QString statusText() const override;
    QProgressBar* progressBar() override { return pb1; }
    QWidget* mainWidget() override { return this; }

    Page currentPage() const { return page_; }
    StaffPage* staffPage() const { return staffPage_; }
    DailyPage* dailyPage() const { return dailyPage_; }
    SettlePage* settlePage() const { return settlePage_; }
    TFmSetClass* fmSetClass() const { return fmSetClass_; }
    TFmWorker* fmWorker() const { return fmWorker_; }

    // The worker dialog, hidden whenever the main window is activated.
    void setWorkerDialog(QWidget* dialog) { workerDialog_ = dialog; }

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void btnCloseClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Creates the job-type, worker and reward/penalty dialogs and connects them (main_dialogs.cpp).
    void createDialogs();
    QWidget* buildTopBar();
    QWidget* buildLeftBar();
    void showPage(Page page);
    void placeProgressBar();
    // Leaving the daily entry page: false when the user chose to stay (its button goes down again).
    bool leaveDailyPage();

    std::unique_ptr<Database> db_;
    AppState state_;
    Page page_ = Page::Staff;

    StaffPage* staffPage_ = nullptr;
    DailyPage* dailyPage_ = nullptr;
    SettlePage* settlePage_ = nullptr;
    QPointer<QWidget> workerDialog_;
    TFmSetClass* fmSetClass_ = nullptr;
    TFmWorker* fmWorker_ = nullptr;

    QToolButton* btn3 = nullptr;
    QToolButton* btnClose = nullptr;
    QToolButton* btnZip = nullptr;
    QToolButton* btnBack = nullptr;
    QToolButton* btnRe = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QButtonGroup* pageButtons_ = nullptr;
    QLabel* statusText_ = nullptr;
    QProgressBar* pb1 = nullptr;
};
