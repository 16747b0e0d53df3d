#pragma once

#include <QMainWindow>

#include <memory>

#include "store/location.h"
#include "ui/shell.h"

class QButtonGroup;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class Page;
class StaffPage;
class DailyPage;
class MaintenanceCommands;
class ChangeLogWindow;
class PayrollFile;
class SettlePage;
class JobTypeDialog;
class WorkerDialog;
namespace settle {
struct PaySheetRequest;
struct DetailSheetRequest;
}  // namespace settle

// The main window: top bar, the three page buttons, the three pages, the status bar and the progress
// bar over it. It owns the payroll file, which every page and dialog is handed.
class MainWindow : public QMainWindow, public Shell {
    Q_OBJECT
public:
    // dbPath: the absolute path of db.mdb. Opening it loads the pages; a failure shows the error box
    // and the window opens with an empty staff page.
    // openElsewhere: another copy of the program has the file open; it is opened read-only.
    explicit MainWindow(const Location& location, QWidget* parent = nullptr, bool openElsewhere = false);
    ~MainWindow() override;

    // Shell
    PayrollFile& file() override { return *file_; }
    void setStatusText(const QString& text) override;
    QString statusText() const override;
    QProgressBar* progressBar() override { return progressBar_; }
    QWidget* mainWidget() override { return this; }

    void showStaffPage();
    void showDailyPage();
    void showSettlePage();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // 关闭, the window's close box and the end of the desktop session all come here: an unsaved day is
    // asked about first, and Cancel (or a failed save) keeps the window open.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Creates the job-type and worker dialogs and connects them (main_dialogs.cpp).
    void createDialogs();
    // Wires the sheets of the settlement page and the top bar's file maintenance (main_commands.cpp).
    void createCommands();
    void showPaySheet(const settle::PaySheetRequest& request);
    void showItemOutputSheet(const QDate& first, const QDate& last, const QVector<int>& workerIds);
    void showDetailSheet(const settle::DetailSheetRequest& request);
    QWidget* buildTopBar();
    QWidget* buildLeftBar();
    // The one way from page to page: every page forgets its pressed row, the page showing may keep the
    // user (its button goes down again), and the page shown is entered. False when the user stayed.
    bool showPage(Page* page);
    Page* currentPage() const;
    // The page showing lets the user go: to another page, out of the program, or for a restore.
    bool mayLeaveCurrentPage();
    void placeProgressBar();
    // 连接设置: keeps the new choice and offers to start again on it.
    void chooseConnection();
    // The automatic backup of the file at start-up or at a clean exit (main_commands.cpp); a failure only
    // shows in the status bar.
    void keepAutomaticBackup(bool atExit);
    // Makes demo data in a new file of its own, apart from the user's, and opens it in a second window.
    void openDemoCopy();

    std::unique_ptr<PayrollFile> file_;

    QStackedWidget* pages_ = nullptr;
    StaffPage* staffPage_ = nullptr;
    DailyPage* dailyPage_ = nullptr;
    SettlePage* settlePage_ = nullptr;
    JobTypeDialog* jobTypeDialog_ = nullptr;
    MaintenanceCommands* maintenance_ = nullptr;
    WorkerDialog* workerDialog_ = nullptr;

    QToolButton* helpButton_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    QToolButton* compactButton_ = nullptr;
    QToolButton* backupButton_ = nullptr;
    QToolButton* restoreButton_ = nullptr;
    QToolButton* logButton_ = nullptr;
    ChangeLogWindow* changeLogWindow_ = nullptr;
    QToolButton* connectButton_ = nullptr;
    // The page buttons, their ids the pages' places in the stack.
    QButtonGroup* pageButtons_ = nullptr;
    QLabel* statusText_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
};
