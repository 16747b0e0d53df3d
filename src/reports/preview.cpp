/*
 * Shows a laid-out document in a modal preview window where the user can page, zoom, search, print
 * and export it. PreviewDialog owns the document and the list of export formats; the page view and
 * the outline work from the address of that one document. Toolbar actions call the dialog's
 * methods, which change the view and then refresh the page label, the buttons and the zoom box
 * from the view's own state. Searching keeps its text, hit list and current hit between calls, and
 * printing and page setup share one lazily made printer. Printing and exporting run inside
 * runCommand with a progress window, and an empty reason text means success.
 */
#include "reports/preview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

#include "reports/preview_icons.h"
#include "reports/preview_outline.h"
#include "reports/preview_page_view.h"
#include "reports/print_document.h"
#include "reports/writers.h"
#include "ui/busy.h"
#include "ui/command.h"
#include "ui/prompts.h"

namespace report {

namespace {

// Percentages in rising order: zoomIn takes the first step above the current zoom and zoomOut
// searches from the back, so an entry out of order would make them skip steps. The zoom box lists
// the same values.
constexpr std::array kZoomSteps{10, 25, 50, 75, 100, 125, 150, 200, 300, 400, 600, 800};

// A progress window for work that the user waits for. It comes up only when the work lasts, and has
// no cancel button: a half-written file or half-printed job helps nobody.
class WorkProgress {
public:
    // The empty second text leaves out the cancel button. The range 0 to 1 is only a start, until
    // the first callback brings the real total.
    WorkProgress(QWidget* parent, const QString& label) : dialog_(label, QString(), 0, 1, parent) {
        dialog_.setObjectName(QStringLiteral("dlgProgress"));
        dialog_.setWindowTitle(QApplication::applicationName());
        dialog_.setWindowModality(Qt::WindowModal);
        // In milliseconds, so a short job finishes without a window flashing up.
        dialog_.setMinimumDuration(400);
        // Without these two the dialog would hide and reset itself on reaching its maximum, which
        // can come before the work has returned. The window goes when this object is destroyed.
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        // QProgressDialog measures its minimum duration from the moment the value is set to its
        // minimum.
        dialog_.setValue(0);
    }
    // The returned function holds a pointer to this object, so it must not be called after the
    // WorkProgress is gone. Both users create the two inside the same lambda as the work.
    ExportFormat::Progress callback() {
        return [this](int done, int total) {
            // The maximum is raised before the value is clamped: a first report of 3 out of 12
            // sets the range to 12 and shows 3, where the other order would cut it to 1. A total
            // of 0 leaves the range alone.
            if (total > 0 && dialog_.maximum() != total) dialog_.setMaximum(total);
            dialog_.setValue(std::clamp(done, 0, dialog_.maximum()));
            // The work holds the GUI thread, so events are handled here to keep the window
            // painted. With this flag, clicks and keys stay queued rather than being acted on in
            // the middle of the job.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }

private:
    QProgressDialog dialog_;
};

bool runPrintDialog(QPrinter& printer, int pageCount, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    // Keeps the range valid, from 1 to at least 1, even for a page count of 0.
    dialog.setMinMax(1, std::max(1, pageCount));
    // This replaces the whole option set, so anything not listed, such as printing a selection, is
    // off. The current-page choice is why print() hands the page on screen to pagesToPrint.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCurrentPage | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

bool runPageSetupDialog(QPrinter& printer, QWidget* parent) {
    QPageSetupDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    return dialog.exec() == QDialog::Accepted;
}

// The chosen name as the file to write: a name that ends in none of the filter's patterns gets the
// format's suffix, so "五月" becomes "五月.pdf" but "五月.PDF" stays.
QString withSuffix(const QString& path, const ExportFormat& format) {
    // Picks the bare suffixes out of a filter: "JPEG 图片 (*.jpg *.jpeg)" gives "jpg" and "jpeg".
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    QStringList suffixes;
    for (const QRegularExpressionMatch& m : pattern.globalMatch(format.filter)) suffixes << m.captured(1);
    // Covers a filter that does not name the format's own suffix.
    if (!format.suffix.isEmpty()) suffixes << format.suffix;
    const QString name = QFileInfo(path).fileName();
    // With the JPEG filter "a.jpeg" stays and "a.v2" becomes "a.v2.jpg". The length test wants at
    // least one character before the dot, so a bare ".pdf" does not count as having a suffix and
    // becomes ".pdf.pdf".
    for (const QString& s : suffixes)
        if (name.endsWith(QLatin1Char('.') + s, Qt::CaseInsensitive) && name.size() > s.size() + 1)
            return path;
    return format.suffix.isEmpty() ? path : path + QLatin1Char('.') + format.suffix;
}

// The sheet's title as a file name: a worker's name may hold characters no file name can, or a path.
QString suggestedFileName(const QString& title, const ExportFormat& format) {
    // Characters are replaced before leading dots are removed, so "../五月" first turns into ".._五月"
    // and then into "_五月".
    QString name = title.isEmpty() ? QStringLiteral("报表") : title;
    for (QChar& ch : name)
        if (ch.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(ch)) ch = QLatin1Char('_');
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    // A title made only of dots is empty by now and would leave nothing but a suffix.
    if (name.isEmpty()) name = QStringLiteral("报表");
    return format.suffix.isEmpty() ? name : name + QLatin1Char('.') + format.suffix;
}

}  // namespace

// One set of hooks for the whole program, made on first use. A hook that is set replaces the
// matching dialog, or the modal loop in run(), for every later preview until it is cleared.
PreviewHooks& PreviewDialog::hooks() {
    static PreviewHooks h;
    return h;
}

// Normally returns only when the user has closed the window. With the shown hook there is no modal
// loop: the hook gets the open dialog, which is destroyed as soon as the hook returns, so it must
// not keep the reference.
void PreviewDialog::run(QWidget* parent, Document doc, std::vector<ExportFormat> exports) {
    PreviewDialog dialog(std::move(doc), std::move(exports), parent);
    if (hooks().shown) {
        dialog.show();
        hooks().shown(dialog);
        return;
    }
    dialog.exec();
}

PreviewDialog::PreviewDialog(Document doc, std::vector<ExportFormat> exports, QWidget* parent)
    : QDialog(parent), doc_(std::move(doc)), exports_(std::move(exports)) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(doc_.title.isEmpty() ? QStringLiteral("预览") : doc_.title);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setSizeGripEnabled(false);

    // The view, the outline and the status bar are made before the toolbar, whose slots use them.
    // The outline and the view get the address of doc_, a member, rather than a copy.
    view_ = new PageView(this);
    outline_ = new OutlinePanel(&doc_, this);
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("sbPreview"));
    status_->setSizeGripEnabled(false);
    status_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Also creates the dialog's layout, fetched again below, and the label, page actions and zoom
    // box that showPageState and showZoom fill in. It has to run before all of these.
    buildToolBar();

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splPreview"));
    split->addWidget(outline_);
    split->addWidget(view_);
    // The stretch factors give extra width to the pages when the window grows, while the outline
    // keeps its own. The sizes below are shares that the splitter fits to its real width, so 4000
    // simply means the bulk of it.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({outline_->minimumWidth(), 4000});
    split->setChildrenCollapsible(false);
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    box->addWidget(split, 1);
    box->addWidget(status_);

    // The document is set before the signals are connected, so the first page state and zoom are
    // shown by the explicit calls at the end of the constructor.
    view_->setDocument(&doc_);
    connect(view_, &PageView::currentPageChanged, this, [this] { showPageState(); });
    connect(view_, &PageView::zoomChanged, this, [this] { showZoom(); });
    // The sign gives the direction and the size the number of steps along kZoomSteps: +3 at 100%
    // goes through 125 and 150 to 200.
    connect(view_, &PageView::zoomStepRequested, this, [this](int steps) {
        for (int i = 0; i < std::abs(steps); ++i) steps > 0 ? zoomIn() : zoomOut();
    });
    connect(outline_, &OutlinePanel::pageChosen, this, &PreviewDialog::goToPage);

    // The window opens maximized; this is the size meant for when the user restores it.
    resize(1024, 720);
    setWindowState(Qt::WindowMaximized);
    showPageState();
    showZoom();
    view_->setFocus();
}

PreviewDialog::~PreviewDialog() = default;

// The action belongs to the dialog, and its object name is how toggleFullScreen finds the
// full-screen action again.
QAction* PreviewDialog::makeAction(const QString& name, const QString& text, const QString& iconName,
                                   const QKeySequence& shortcut) {
    auto* action = new QAction(previewIcon(iconName), text, this);
    action->setObjectName(name);
    // The tool tip also names the key in the platform's own notation, such as "打印 (Ctrl+P)" on
    // Windows.
    action->setToolTip(shortcut.isEmpty() ? text
                                          : QStringLiteral("%1 (%2)").arg(
                                                text, shortcut.toString(QKeySequence::NativeText)));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    addAction(action);  // shortcuts work wherever the focus is in the window
    return action;
}

// The bar creates the button while adding the action, so widgetForAction can find it only
// afterwards. The button has its own object name, apart from the action's; tip becomes its
// accessible name, while the visible tool tip comes from the action.
QToolButton* PreviewDialog::addButton(QToolBar* bar, QAction* action, const QString& name,
                                      const QString& tip) {
    bar->addAction(action);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    button->setObjectName(name);
    button->setAccessibleName(tip);
    return button;
}

void PreviewDialog::buildToolBar() {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbPreview"));
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    box->addWidget(bar);

    // Makes an action, connects it and puts its button at the bar's current end, so the order of
    // these calls is the order on screen. The slot may take the checked state, as the outline's
    // does, or nothing.
    auto add = [&](const QString& button, const QString& action, const QString& text, const QString& icon,
                   const QKeySequence& key, auto slot) {
        QAction* a = makeAction(action, text, icon, key);
        connect(a, &QAction::triggered, this, slot);
        addButton(bar, a, button, text);
        return a;
    };
    add(QStringLiteral("btnPrint"), QStringLiteral("actPrint"), QStringLiteral("打印"),
        QStringLiteral("print"), QKeySequence::Print, [this] { print(); });
    quickPdf_ =
        add(QStringLiteral("btnQuickPdf"), QStringLiteral("actQuickPdf"), QStringLiteral("快速导出 PDF"),
            QStringLiteral("pdf"), QKeySequence(), [this] { quickPdf(); });
    // Without a PDF among the caller's formats pdfFormat() gives -1 and the button stays grey.
    quickPdf_->setEnabled(pdfFormat() >= 0);

    // Export: one menu entry per format the caller gave.
    auto* exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("pmExport"));
    // Each entry captures its index by value, so exports_ must keep its order and length once the
    // menu is built.
    for (int i = 0; i < static_cast<int>(exports_.size()); ++i) {
        QAction* a = exportMenu->addAction(exports_[static_cast<size_t>(i)].caption);
        a->setObjectName(QStringLiteral("actExport_%1").arg(exports_[static_cast<size_t>(i)].suffix));
        connect(a, &QAction::triggered, this, [this, i] { exportAs(i); });
    }
    QAction* exportAction =
        makeAction(QStringLiteral("actExport"), QStringLiteral("导出"), QStringLiteral("export"));
    exportAction->setMenu(exportMenu);
    exportAction->setEnabled(!exports_.empty());
    QToolButton* exportButton =
        addButton(bar, exportAction, QStringLiteral("btnExport"), QStringLiteral("导出"));
    // The action has no slot of its own, so a click has to open the menu straight away.
    exportButton->setPopupMode(QToolButton::InstantPopup);
    bar->addSeparator();

    first_ = add(QStringLiteral("btnFirst"), QStringLiteral("actFirst"), QStringLiteral("第一页"),
                 QStringLiteral("first"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { firstPage(); });
    previous_ =
        add(QStringLiteral("btnPrev"), QStringLiteral("actPrev"), QStringLiteral("上一页"),
            QStringLiteral("prev"), QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { previousPage(); });
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("lblPage"));
    pageLabel_->setAccessibleName(QStringLiteral("当前页"));
    pageLabel_->setToolTip(QStringLiteral("当前页和总页数"));
    pageLabel_->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(pageLabel_);
    next_ = add(QStringLiteral("btnNext"), QStringLiteral("actNext"), QStringLiteral("下一页"),
                QStringLiteral("next"), QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { nextPage(); });
    last_ = add(QStringLiteral("btnLast"), QStringLiteral("actLast"), QStringLiteral("最后一页"),
                QStringLiteral("last"), QKeySequence(Qt::CTRL | Qt::Key_End), [this] { lastPage(); });
    bar->addSeparator();

    add(QStringLiteral("btnZoomOut"), QStringLiteral("actZoomOut"), QStringLiteral("缩小"),
        QStringLiteral("zoomOut"), QKeySequence::ZoomOut, [this] { zoomOut(); });
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("cbbZoom"));
    zoomBox_->setAccessibleName(QStringLiteral("显示比例"));
    zoomBox_->setToolTip(QStringLiteral("显示比例（输入百分数后按回车）"));
    zoomBox_->setEditable(true);
    // Otherwise pressing Enter on a typed value such as 110% would add it to the list of steps.
    zoomBox_->setInsertPolicy(QComboBox::NoInsert);
    // The number is stored as item data, so choosing an entry needs no parsing of its text.
    for (int step : kZoomSteps) zoomBox_->addItem(QStringLiteral("%1%").arg(step), step);
    // Up to three digits with an optional percent sign and spaces. An empty text passes on purpose
    // of the pattern's {0,3}: the line edit reports editingFinished only for acceptable text, and
    // applyZoomText then puts the current zoom back.
    zoomBox_->lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*\\d{0,3}\\s*%?\\s*")), zoomBox_));
    zoomBox_->setMinimumContentsLength(5);
    // activated comes only from a choice by the user, so showZoom can rewrite the text without
    // setting the zoom again.
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int index) { setZoomPercent(zoomBox_->itemData(index).toInt()); });
    connect(zoomBox_->lineEdit(), &QLineEdit::editingFinished, this, [this] { applyZoomText(); });
    bar->addWidget(zoomBox_);
    add(QStringLiteral("btnZoomIn"), QStringLiteral("actZoomIn"), QStringLiteral("放大"),
        QStringLiteral("zoomIn"), QKeySequence::ZoomIn, [this] { zoomIn(); });
    QAction* fitWidthAction =
        add(QStringLiteral("btnFitWidth"), QStringLiteral("actFitWidth"), QStringLiteral("适合页宽"),
            QStringLiteral("fitWidth"), QKeySequence(), [this] { fitWidth(); });
    QAction* fitPageAction =
        add(QStringLiteral("btnFitPage"), QStringLiteral("actFitPage"), QStringLiteral("整页显示"),
            QStringLiteral("fitPage"), QKeySequence(), [this] { fitPage(); });
    bar->addSeparator();

    findBox_ = new QLineEdit(this);
    findBox_->setObjectName(QStringLiteral("edtFind"));
    findBox_->setAccessibleName(QStringLiteral("查找文字"));
    findBox_->setToolTip(QStringLiteral("查找文字（回车查找下一个）"));
    findBox_->setPlaceholderText(QStringLiteral("查找"));
    findBox_->setClearButtonEnabled(true);
    findBox_->setFixedWidth(150);
    findBox_->addAction(previewIcon(QStringLiteral("find")), QLineEdit::LeadingPosition);
    connect(findBox_, &QLineEdit::returnPressed, this, [this] { find(+1); });
    // Any edit of the text makes the old hits stale, so they and their marks go at once instead of
    // at the next search.
    connect(findBox_, &QLineEdit::textChanged, this, [this] { resetFind(); });
    bar->addWidget(findBox_);
    // Has no button; it is added to the dialog only so that the find shortcut puts the cursor in
    // the box with the old text selected for overtyping.
    QAction* focusFind = new QAction(this);
    focusFind->setShortcut(QKeySequence::Find);
    connect(focusFind, &QAction::triggered, this, [this] {
        findBox_->setFocus();
        findBox_->selectAll();
    });
    addAction(focusFind);
    add(QStringLiteral("btnFindPrev"), QStringLiteral("actFindPrev"), QStringLiteral("查找上一个"),
        QStringLiteral("findPrev"), QKeySequence::FindPrevious, [this] { find(-1); });
    add(QStringLiteral("btnFindNext"), QStringLiteral("actFindNext"), QStringLiteral("查找下一个"),
        QStringLiteral("findNext"), QKeySequence::FindNext, [this] { find(+1); });
    findCount_ = new QLabel(this);
    findCount_->setObjectName(QStringLiteral("lblFindCount"));
    findCount_->setAccessibleName(QStringLiteral("查找结果"));
    findCount_->setContentsMargins(6, 0, 6, 0);
    findCount_->setMinimumWidth(110);
    bar->addWidget(findCount_);
    bar->addSeparator();

    QAction* outlineAction =
        add(QStringLiteral("btnOutline"), QStringLiteral("actOutline"), QStringLiteral("页面缩略图"),
            QStringLiteral("outline"), QKeySequence(), [this](bool on) { outline_->setVisible(on); });
    // Made checkable after being connected. setChecked does not emit triggered, so this only sets
    // the mark to match the outline, which starts visible.
    outlineAction->setCheckable(true);
    outlineAction->setChecked(true);
    add(QStringLiteral("btnPageSetup"), QStringLiteral("actPageSetup"), QStringLiteral("页面设置"),
        QStringLiteral("pageSetup"), QKeySequence(), [this] { pageSetup(); });

    auto* toolsMenu = new QMenu(this);
    toolsMenu->setObjectName(QStringLiteral("pmTools"));
    QAction* fullScreen = makeAction(QStringLiteral("actFullScreen"), QStringLiteral("全屏显示"),
                                     QStringLiteral("fullScreen"), QKeySequence(Qt::Key_F11));
    fullScreen->setCheckable(true);
    connect(fullScreen, &QAction::triggered, this, [this] { toggleFullScreen(); });
    toolsMenu->addAction(fullScreen);
    toolsMenu->addSeparator();
    // The menu reuses the toolbar's own actions, so the outline's check mark and the enabled
    // states are the same in both places.
    toolsMenu->addAction(fitWidthAction);
    toolsMenu->addAction(fitPageAction);
    toolsMenu->addSeparator();
    toolsMenu->addAction(outlineAction);
    QAction* toolsAction =
        makeAction(QStringLiteral("actTools"), QStringLiteral("工具"), QStringLiteral("tools"));
    toolsAction->setMenu(toolsMenu);
    addButton(bar, toolsAction, QStringLiteral("btnTools"), QStringLiteral("工具"))
        ->setPopupMode(QToolButton::InstantPopup);

    // Takes up the free width, which pushes the close button to the far end of the bar.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    add(QStringLiteral("btnClose"), QStringLiteral("actClose"), QStringLiteral("关闭预览"),
        QStringLiteral("close"), QKeySequence(), [this] { reject(); });
}

int PreviewDialog::currentPage() const {
    return view_->currentPage();
}
int PreviewDialog::pageCount() const {
    return view_->pageCount();
}
double PreviewDialog::zoom() const {
    return view_->zoom();
}

// Pages count from 0 inside and from 1 on the label: page 2 of 5 reads "第 3 页，共 5 页". An empty
// document reads 0 of 0.
void PreviewDialog::showPageState() {
    const int n = pageCount(), page = currentPage();
    pageLabel_->setText(QStringLiteral("第 %1 页，共 %2 页").arg(n == 0 ? 0 : page + 1).arg(n));
    first_->setEnabled(page > 0);
    previous_->setEnabled(page > 0);
    next_->setEnabled(page + 1 < n);
    last_->setEnabled(page + 1 < n);
    outline_->showCurrent(page);
}

// Shows the zoom the view really has, rounded to a whole percent, so a fitted 0.874 reads 87%.
void PreviewDialog::showZoom() {
    zoomBox_->setEditText(QStringLiteral("%1%").arg(qRound(view_->zoom() * 100)));
}

// "150 %" gives 150. Text without a number, or a 0, changes nothing and is replaced by the current
// zoom.
void PreviewDialog::applyZoomText() {
    QString digits = zoomBox_->currentText();
    digits.remove(QLatin1Char('%'));
    bool ok = false;
    const int percent = digits.trimmed().toInt(&ok);
    if (ok && percent > 0)
        setZoomPercent(percent);
    else
        showZoom();
}

// Refreshes the label, buttons and outline itself, so they are right even if the view reports no
// change of page.
void PreviewDialog::goToPage(int index) {
    view_->goToPage(index);
    showPageState();
}
void PreviewDialog::firstPage() {
    goToPage(0);
}
void PreviewDialog::previousPage() {
    goToPage(currentPage() - 1);
}
void PreviewDialog::nextPage() {
    goToPage(currentPage() + 1);
}
void PreviewDialog::lastPage() {
    goToPage(pageCount() - 1);
}

// Compares whole percents, so a fitted 99.7% counts as 100 and goes on to 125 instead of making an
// invisible step. From 87 the next step is 100; with no higher step the last one is set.
void PreviewDialog::zoomIn() {
    const int now = qRound(view_->zoom() * 100);
    for (int step : kZoomSteps)
        if (step > now) return setZoomPercent(step);
    setZoomPercent(kZoomSteps.back());
}

// The mirror of zoomIn: from 87 it goes to 75, and with no lower step it sets the first.
void PreviewDialog::zoomOut() {
    const int now = qRound(view_->zoom() * 100);
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
        if (*it < now) return setZoomPercent(*it);
    setZoomPercent(kZoomSteps.front());
}

void PreviewDialog::setZoomPercent(int percent) {
    view_->setZoom(percent / 100.0);
    showZoom();  // also when the zoom did not change, so a text out of range is put right
}

// The view works out the zoom from its own size, so the box has to read it back afterwards.
void PreviewDialog::fitWidth() {
    view_->setFit(PageView::Fit::Width);
    showZoom();
}

void PreviewDialog::fitPage() {
    view_->setFit(PageView::Fit::Page);
    showZoom();
}

// Brings the search back to its start: a hit_ of -1 means that no hit is chosen, and the next
// find() searches the document again and starts from the page on screen.
void PreviewDialog::resetFind() {
    findText_.clear();
    hits_.clear();
    hit_ = -1;
    findCount_->clear();
    view_->setHits({}, -1);
}

// Goes to the next hit for +1 or the previous one for -1, wrapping at either end. The document is
// searched only for a new text or when there are no hits yet; otherwise the call just moves hit_
// through the stored list.
void PreviewDialog::find(int direction) {
    const QString wanted = findBox_->text().trimmed();
    if (wanted.isEmpty()) return resetFind();
    if (wanted != findText_ || hits_.empty()) {
        findText_ = wanted;
        hits_ = findText(doc_, wanted);
        hit_ = -1;
    }
    const int n = static_cast<int>(hits_.size());
    if (n == 0) {
        view_->setHits({}, -1);
        findCount_->setText(QStringLiteral("未找到"));
        status_->showMessage(QStringLiteral("未找到“%1”").arg(wanted), 5000);
        return;
    }
    const int page = currentPage();
    bool wrapped = false;
    if (hit_ < 0) {
        // The first search starts on the page on screen.
        if (direction > 0) {
            // Takes the first hit on or after this page, which relies on hits_ being in page
            // order. With hits on pages 1, 4 and 7 and page 5 on screen, forward gives index 2;
            // past page 7 it wraps to index 0.
            auto it =
                std::find_if(hits_.begin(), hits_.end(), [&](const FindHit& h) { return h.page >= page; });
            wrapped = it == hits_.end();
            hit_ = wrapped ? 0 : static_cast<int>(it - hits_.begin());
        } else {
            auto it =
                std::find_if(hits_.rbegin(), hits_.rend(), [&](const FindHit& h) { return h.page <= page; });
            wrapped = it == hits_.rend();
            // Turns the distance from the back into an index from the front: with the same three
            // hits and page 5, the hit on page 4 is 1 from the back, so 3 - 1 - 1 = 1.
            hit_ = wrapped ? n - 1 : n - 1 - static_cast<int>(it - hits_.rbegin());
        }
    } else {
        const int next = hit_ + (direction > 0 ? 1 : -1);
        wrapped = next < 0 || next >= n;
        // Adding n keeps the remainder from going negative: with 4 hits, back from 0 is (-1 + 4) %
        // 4 = 3, and on from 3 is (4 + 4) % 4 = 0.
        hit_ = (next + n) % n;
    }
    view_->setHits(hits_, hit_);
    showPageState();
    findCount_->setText(QStringLiteral("第 %1 个，共 %2 个").arg(hit_ + 1).arg(n));
    if (wrapped)
        status_->showMessage(direction > 0 ? QStringLiteral("已查到末尾，从头继续查找")
                                           : QStringLiteral("已查到开头，从末尾继续查找"),
                             5000);
    else
        status_->clearMessage();
}

// Made at the first print or page setup and then kept as long as the dialog, so a paper chosen in
// the page setup still holds for the next print. preparePrinter runs only that once and does not
// undo the user's choice later.
QPrinter& PreviewDialog::printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        preparePrinter(*printer_, doc_);
    }
    return *printer_;
}

void PreviewDialog::print() {
    if (pageCount() == 0) return;
    QPrinter& device = printer();
    // Every print starts from the whole document and one copy; the dialog lets the user change both.
    device.setPrintRange(QPrinter::AllPages);
    device.setPageRanges(QPageRanges());
    device.setCopyCount(1);
    const bool go = hooks().printDialog ? hooks().printDialog(device, pageCount(), this)
                                        : runPrintDialog(device, pageCount(), this);
    if (!go) return;
    // Worked out after the dialog, when the printer holds the range the user chose.
    const std::vector<int> pages = pagesToPrint(device, pageCount(), currentPage());
    QString reason;
    // The progress window lives inside the lambda, so it is gone before an error is shown. When
    // runCommand returns false the method ends without a message of its own; a failed print job
    // instead comes back as a text in reason.
    const bool ran = runCommand(this, [&] {
        BusyCursor busy;
        WorkProgress progress(this, QStringLiteral("正在打印……"));
        reason = printDocument(device, doc_, pages, progress.callback());
    });
    if (!ran) return;
    if (!reason.isEmpty()) {
        Prompts::error(this, reason);
        return;
    }
    status_->showMessage(QStringLiteral("已打印 %1 页").arg(pages.size()), 8000);
}

void PreviewDialog::pageSetup() {
    QPrinter& device = printer();
    const bool accepted =
        hooks().pageSetupDialog ? hooks().pageSetupDialog(device, this) : runPageSetupDialog(device, this);
    // The sheet carries its own margins; the printer keeps drawing on the whole paper.
    device.setFullPage(true);
    if (accepted)
        status_->showMessage(QStringLiteral("打印纸张：%1").arg(device.pageLayout().pageSize().name()), 8000);
}

// The first format whose suffix is pdf in any case, or -1, which disables the quick button and
// which exportAs ignores.
int PreviewDialog::pdfFormat() const {
    for (int i = 0; i < static_cast<int>(exports_.size()); ++i)
        if (exports_[static_cast<size_t>(i)].suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The range check also makes quickPdf do nothing when there is no PDF format.
void PreviewDialog::exportAs(int format) {
    if (format < 0 || format >= static_cast<int>(exports_.size())) return;
    writeFile(exports_[static_cast<size_t>(format)]);
}

void PreviewDialog::quickPdf() {
    exportAs(pdfFormat());
}

void PreviewDialog::writeFile(const ExportFormat& format) {
    QString path = Prompts::saveFileName(this, format.filter, suggestedFileName(doc_.title, format));
    if (path.isEmpty()) return;
    path = withSuffix(path, format);
    // A format that writes several files lists them from the path and the page count; any other
    // writes just the path. The list serves both the question about replacing and the closing
    // message.
    const QStringList files = format.files ? format.files(path, pageCount()) : QStringList{path};
    // The save dialog asked about the name chosen only; files named after it (sheet_1.jpg …) that are
    // there already are replaced only when the user says so.
    QStringList existing;
    for (const QString& f : files)
        if (f != path && QFileInfo::exists(f)) existing << QDir::toNativeSeparators(f);
    if (!existing.isEmpty()) {
        // Keeps the question short: of 7 existing files it names five and adds the total of 7.
        const int shown = 5;
        QString list = existing.mid(0, shown).join(QLatin1Char('\n'));
        if (existing.size() > shown) list += QStringLiteral("\n……（共 %1 个）").arg(existing.size());
        if (Prompts::question(this, QStringLiteral("以下文件已经存在：\n%1\n要替换它们吗？").arg(list),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    QString reason;
    // The writer replaces an existing file without asking, as the user chose that name.
    const bool ran = runCommand(this, [&] {
        BusyCursor busy;
        WorkProgress progress(this, QStringLiteral("正在导出%1……").arg(format.caption));
        // A format without a writer ends in the error message like a failed export.
        reason =
            format.write ? format.write(doc_, path, progress.callback()) : QStringLiteral("此格式无法导出。");
    });
    if (!ran) return;
    if (!reason.isEmpty()) {
        Prompts::error(this, reason);
        return;
    }
    // Several files are told by their number, the first one's full path and the last one's bare
    // name. The two names go into one arg call, so a "%3" inside a folder's name is not taken for
    // a placeholder.
    if (files.size() == 1)
        status_->showMessage(QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(files.front())),
                             10000);
    else if (!files.isEmpty())
        status_->showMessage(
            QStringLiteral("已导出 %1 个文件：%2 至 %3")
                .arg(files.size())
                .arg(QDir::toNativeSeparators(files.front()), QFileInfo(files.back()).fileName()),
            10000);
}

// The order here is the order of the export menu. JPEG alone fills the last field, as it writes a
// file per page; the PDF entry is the one that quickPdf finds by its suffix.
std::vector<ExportFormat> sheetExports() {
    return {
        {QStringLiteral("电子表格"),
         QStringLiteral("Excel 工作簿 (*.xlsx)"),
         QStringLiteral("xlsx"),
         [](const Document& d, const QString& path, const ExportFormat::Progress& p) {
             return writeXlsx(d, path, p);
         },
         {}},
        {QStringLiteral("HTML"),
         QStringLiteral("网页 (*.html *.htm)"),
         QStringLiteral("html"),
         [](const Document& d, const QString& path, const ExportFormat::Progress& p) {
             return writeHtml(d, path, p);
         },
         {}},
        {QStringLiteral("JPEG"), QStringLiteral("JPEG 图片 (*.jpg *.jpeg)"), QStringLiteral("jpg"),
         [](const Document& d, const QString& path, const ExportFormat::Progress& p) {
             return writeJpeg(d, path, nullptr, p);
         },
         [](const QString& path, int pageCount) {
             QStringList names;
             // Page numbers in the file names start at 1, and the names come from jpegPageName so
             // that the list follows one naming rule.
             for (int i = 1; i <= pageCount; ++i) names << jpegPageName(path, i);
             return names;
         }},
        {QStringLiteral("PDF"),
         QStringLiteral("PDF 文件 (*.pdf)"),
         QStringLiteral("pdf"),
         [](const Document& d, const QString& path, const ExportFormat::Progress& p) {
             return writePdf(d, path, p);
         },
         {}},
    };
}

// Leaving full screen goes to a maximized window, whatever its size was before.
void PreviewDialog::toggleFullScreen() {
    if (isFullScreen())
        setWindowState((windowState() & ~Qt::WindowFullScreen) | Qt::WindowMaximized);
    else
        setWindowState(windowState() | Qt::WindowFullScreen);
    // Sets the check mark from the window's real state, also when the call did not come from the
    // action. setChecked does not emit triggered, so this does not call the method again.
    if (auto* a = findChild<QAction*>(QStringLiteral("actFullScreen"))) a->setChecked(isFullScreen());
}

}  // namespace report
