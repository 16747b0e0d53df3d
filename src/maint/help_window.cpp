/*
 * Shows a compiled help file as a tree of topics beside a browser. Picking a topic calls showPage,
 * which sets the browser's source to a chm URL; the browser then asks loadResource for the page
 * and its pictures, which come out of HelpFile. The changed source in turn reaches followPage,
 * which moves the mark in the tree. The circle ends there, because followPage silences the tree
 * while it moves the mark.
 */
#include "maint/help_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QSplitter>
#include <QTreeWidget>

#include "ui/prompts.h"

namespace {

constexpr int kPageRole = Qt::UserRole;
// Pictures of the whole window are wider than the page; the browser would shrink them without smoothing.
constexpr int kPictureWidth = 640;

void addTopics(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<HelpTopic>& topics) {
    for (const HelpTopic& t : topics) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, t.title);
        item->setData(0, kPageRole, t.page);
        addTopics(item, tree, t.children);
    }
}

QString pageOf(const QUrl& url) {
    return url.path().mid(1);
}

}  // namespace

HelpBrowser::HelpBrowser(const HelpFile& file, QWidget* parent) : QTextBrowser(parent), file_(file) {
    setOpenExternalLinks(false);
}

// The fragment is split off first, since a # left in the path would be escaped and lose its
// meaning: "a.html#top" becomes the path /a.html and the fragment top.
QUrl HelpBrowser::urlOf(const QString& page) {
    QUrl url;
    url.setScheme(QStringLiteral("chm"));
    const qsizetype hash = page.indexOf(QLatin1Char('#'));
    url.setPath(QLatin1Char('/') + (hash < 0 ? page : page.left(hash)));
    if (hash >= 0) url.setFragment(page.mid(hash + 1));
    return url;
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    if (name.scheme() != QLatin1String("chm")) return QTextBrowser::loadResource(type, name);
    // Texts are decoded by the code page the file declares, so the page's own meta tag never matters.
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return file_.text(name.path());
    const QByteArray bytes = file_.read(name.path());
    if (type == QTextDocument::ImageResource) {
        // Data that is no readable picture gives a null image of width 0, so it falls through and
        // goes back as raw bytes, as narrow pictures do.
        const QImage image = QImage::fromData(bytes);
        if (image.width() > kPictureWidth)
            return image.scaledToWidth(kPictureWidth, Qt::SmoothTransformation);
    }
    return bytes;
}

QString HelpWindow::title() {
    return QStringLiteral("工资管理帮助及视频");
}

HelpWindow::HelpWindow(std::unique_ptr<HelpFile> file, QWidget* parent)
    : QWidget(parent, Qt::Window), file_(std::move(file)) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(title());
    auto* split = new QSplitter(Qt::Horizontal, this);
    contents_ = new QTreeWidget(split);
    contents_->setObjectName(QStringLiteral("helpContents"));
    contents_->setHeaderHidden(true);
    contents_->setAccessibleName(QStringLiteral("目录"));
    page_ = new HelpBrowser(*file_, split);
    page_->setObjectName(QStringLiteral("helpPage"));
    page_->setAccessibleName(QStringLiteral("帮助内容"));
    split->setStretchFactor(1, 1);
    split->setSizes({220, 680});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    resize(920, 660);

    fillContents();
    connect(contents_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // A heading without a page leaves the shown page as it is.
        if (item && !item->data(0, kPageRole).toString().isEmpty())
            showPage(item->data(0, kPageRole).toString());
    });
    connect(page_, &QTextBrowser::sourceChanged, this, &HelpWindow::followPage);
    // Comes after the connections, so that followPage also marks the first page in the tree.
    const QString first = file_->firstPage();
    if (!first.isEmpty()) showPage(first);
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::fillContents() {
    addTopics(nullptr, contents_, file_->contents());
    contents_->expandAll();
}

void HelpWindow::showPage(const QString& page) {
    const QUrl url = HelpBrowser::urlOf(page);
    if (page_->source() != url) page_->setSource(url);
}

// A link followed in the page moves the contents' mark to that page, when the contents list it.
void HelpWindow::followPage(const QUrl& url) {
    const QString page = pageOf(url);
    for (QTreeWidgetItemIterator it(contents_); *it; ++it) {
        // Fragments are left out on both sides, so an entry for a.html#top matches a link to
        // a.html, and the first match in tree order takes the mark.
        if ((*it)->data(0, kPageRole).toString().section(QLatin1Char('#'), 0, 0) == page) {
            if (contents_->currentItem() != *it) {
                // Without this the new mark would call showPage with the entry's own page: a link
                // to a.html#end would jump back to a.html.
                const QSignalBlocker quiet(contents_);
                contents_->setCurrentItem(*it);
            }
            return;
        }
    }
}

HelpWindow* showHelp(QWidget* parent, const QString& chmPath) {
    // Windows are found by title and closed before the file is opened, so an earlier one is gone
    // even if opening then fails.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == HelpWindow::title()) w->close();
    std::unique_ptr<HelpFile> file = HelpFile::open(chmPath);
    if (!file) {
        Prompts::error(parent, QStringLiteral(" help.chm 无法找到帮助"));
        return nullptr;
    }
    auto* window = new HelpWindow(std::move(file), parent);
    // The window deletes itself when closed, so the returned pointer must not be used after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
