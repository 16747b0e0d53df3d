#pragma once

#include <QDialog>
#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "reports/page_model.h"
#include "reports/preview_find.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace report {

class OutlinePanel;
class PageView;

// One file format the preview's export menu offers. The preview asks for the file name and shows the
// progress and the outcome; the writer does the work.
struct ExportFormat {
    using Progress = std::function<void(int done, int total)>;
    QString caption;  // the menu text, e.g. "电子表格"
    QString filter;   // the file dialog's filter, e.g. "Excel 工作簿 (*.xlsx)"
    QString suffix;   // added when the chosen name ends in none of the filter's patterns; "pdf" also
                      // serves the quick PDF button
    // Writes the document to path, replacing any file there, and reports progress now and then.
    // Returns an empty text on success, or the reason it failed in words the user understands.
    std::function<QString(const Document&, const QString& path, const Progress& progress)> write;
    // The files a write to path makes, when they are not path itself (one picture per page); empty: path.
    std::function<QStringList(const QString& path, int pageCount)> files;
};

// The four formats a sheet exports to: spreadsheet, HTML, JPEG pictures and PDF.
std::vector<ExportFormat> sheetExports();

class PreviewDialog;

// The dialogs of the preview other than the file dialogs (those go through Prompts). An empty member
// shows the real dialog; tests put answers here so nothing blocks.
struct PreviewHooks {
    // The print dialog on the prepared printer; returns whether to print.
    std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)> printDialog;
    // The default paper of the printer's queue; empty: asked of the print system.
    std::function<QPageSize(const QPrinter& printer)> queuePaper;
    // Page setup on the same printer; returns whether the user accepted.
    std::function<bool(QPrinter& printer, QWidget* parent)> pageSetupDialog;
    // Called with the shown preview instead of running it modally (PreviewDialog::run returns at once).
    std::function<void(PreviewDialog& preview)> shown;
};

// The modal, maximized preview of a laid-out document, opened at 100 %: print, export, zoom, find,
// page thumbnails, page setup and page navigation. The pages are shown as they are; nothing in here
// lays them out again or edits them.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(Document doc, std::vector<ExportFormat> exports, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    // Shows the document in the preview and returns when the user closes it.
    static void run(QWidget* parent, Document doc, std::vector<ExportFormat> exports);
    static PreviewHooks& hooks();

    int currentPage() const;  // 0-based
    int pageCount() const;
    double zoom() const;  // 1.0 = 100 %
    // The printer that print and page setup share; made on first use with the document's paper.
    QPrinter& printer();

    void goToPage(int index);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void setZoomPercent(int percent);
    void fitWidth();
    void fitPage();
    // Moves to the next (+1) or previous (-1) hit of the find box's text; past the last hit it goes
    // round to the first, and the status line says so.
    void find(int direction);
    void print();
    void pageSetup();
    void exportAs(int format);  // index into the formats given
    void quickPdf();
    void toggleFullScreen();

private:
    QToolButton* addButton(QToolBar* bar, QAction* action, const QString& name, const QString& tip);
    QAction* makeAction(const QString& name, const QString& text, const QString& iconName,
                        const QKeySequence& shortcut = {});
    void buildToolBar();
    void showPageState();
    void showZoom();
    void applyZoomText();
    void resetFind();
    void writeFile(const ExportFormat& format);
    int pdfFormat() const;

    Document doc_;
    std::vector<ExportFormat> exports_;
    std::unique_ptr<QPrinter> printer_;
    PageView* view_ = nullptr;
    OutlinePanel* outline_ = nullptr;
    QStatusBar* status_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QLineEdit* findBox_ = nullptr;
    QLabel* findCount_ = nullptr;
    QAction* first_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
    QAction* quickPdf_ = nullptr;
    QString findText_;
    std::vector<FindHit> hits_;
    int hit_ = -1;
};

}  // namespace report
