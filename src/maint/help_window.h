#pragma once

#include <QTextBrowser>
#include <QWidget>

#include <memory>

#include "maint/help_file.h"

class QTreeWidget;
class QTreeWidgetItem;

// Shows the pages of a help file; pictures and links are read from inside the same file.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(const HelpFile& file, QWidget* parent = nullptr);
    // chm:///page.html for a page of the file.
    static QUrl urlOf(const QString& page);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    const HelpFile& file_;
};

// The help window: the contents on the left, the page on the right.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static QString title();  // "工资管理帮助及视频", by which an earlier window is found
    HelpWindow(std::unique_ptr<HelpFile> file, QWidget* parent = nullptr);
    ~HelpWindow() override;

    QTreeWidget* contents() const { return contents_; }
    HelpBrowser* page() const { return page_; }
    void showPage(const QString& page);

private:
    void fillContents();
    void followPage(const QUrl& url);

    std::unique_ptr<HelpFile> file_;
    QTreeWidget* contents_ = nullptr;
    HelpBrowser* page_ = nullptr;
};

// The help command: closes a help window left open, then opens the help file at chmPath in a new one,
// owned by parent. A file that is missing or cannot be read shows " help.chm 无法找到帮助" and returns
// nothing.
HelpWindow* showHelp(QWidget* parent, const QString& chmPath);
