/*
 * Tests the help file reader and the window that shows it. The HelpFile tests read the built help
 * file in its declared encoding and parse a small contents text. The window tests open it through
 * showHelp and check that one window remains, that an unusable file brings a message, and that the
 * contents tree and the page follow each other in both directions. Each test gets its own
 * ScriptedPrompts, and cleanup deletes the windows left open before it asks whether any prompt
 * went wrong.
 */
#include <QtTest>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFragment>
#include <QTreeWidget>

#include "maint/help_file.h"
#include "maint/help_window.h"
#include "support/test_support.h"
#include "ui/app_setup.h"
#include "ui/prompts.h"

namespace {

// The macro has to expand to a string literal, since QStringLiteral takes nothing else.
const QString kChm = QStringLiteral(PAYROLL_HELP_CHM);

// Returns a list of its own, so cleanup can delete the windows while going through it. Hidden
// windows are included until they are deleted.
QList<HelpWindow*> helpWindows() {
    QList<HelpWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<HelpWindow*>(w)) out << h;
    return out;
}

// Searches every level of the tree for the exact title. Gives null when there is none and the
// first match when there are several.
QTreeWidgetItem* topic(QTreeWidget* tree, const QString& title) {
    const auto found = tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Every picture the page shows, as the browser loads it from inside the help file.
QList<QImage> imagesOf(HelpBrowser* page) {
    QList<QImage> out;
    for (QTextBlock b = page->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                // A picture's name is relative to its page, so it is resolved against the page's
                // address before loading.
                const QUrl url =
                    page->source().resolved(QUrl(it.fragment().charFormat().toImageFormat().name()));
                const QVariant data = page->loadResource(QTextDocument::ImageResource, url);
                // The browser may hand back a finished image or the raw bytes of one. Bytes that
                // cannot be decoded become a null image, which the caller checks for.
                out << (data.userType() == QMetaType::QImage ? data.value<QImage>()
                                                             : QImage::fromData(data.toByteArray()));
            }
    return out;
}

}  // namespace

class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupTestApplication(); }
    void init() { prompts_ = std::make_unique<ScriptedPrompts>(); }
    void cleanup() {
        for (HelpWindow* w : helpWindows()) delete w;
        // The problems are read before the prompts go, and the check comes last because a failing
        // QVERIFY2 returns at once and would leave the prompts in place.
        const QString problems = prompts_->problems();
        prompts_.reset();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // Other help viewers decode the pages and the contents by the code page of the language the file
    // declares (Chinese, PRC: 936): read back raw with chmlib and decoded by it, they hold the titles.
    void textsAreInTheDeclaredCodePage() {
        const auto file = HelpFile::open(kChm);
        QVERIFY(file);
        QCOMPARE(file->encoding(), QByteArray("GBK"));
        // A decoder keeps its error state between calls, so the contents below get a new one.
        QStringDecoder gbk("GBK");
        QVERIFY(gbk.isValid());
        const QByteArray page = file->read(QStringLiteral("index.html"));
        const QString text = gbk(page);
        QVERIFY(!gbk.hasError());
        QVERIFY2(text.contains(QStringLiteral("<title>开始使用</title>")), qPrintable(text.left(300)));
        // The page names gb2312 while the file is read as GBK. GBK contains all of GB2312, so the
        // two labels agree.
        QVERIFY(text.contains(QStringLiteral("charset=gb2312")));
        QVERIFY(!text.contains(QStringLiteral("utf-8"), Qt::CaseInsensitive));
        QVERIFY(
            QString::fromUtf8(page).contains(QChar::ReplacementCharacter));  // not UTF-8 under a GBK label
        QStringDecoder gbkContents("GBK");
        const QString contents = gbkContents(file->read(QStringLiteral("toc.hhc")));
        for (const QString& title : {QStringLiteral("开始使用"), QStringLiteral("员工管理"),
                                     QStringLiteral("结算与个人明细"), QStringLiteral("备份、恢复与压缩")})
            QVERIFY2(contents.contains(QStringLiteral("value=\"%1\"").arg(title)), qPrintable(contents));
        // The help window reads the same file through its own decoding.
        QCOMPARE(file->contents().first().title, QStringLiteral("开始使用"));
        // text() returns decoded text, where read() above returns the bytes as stored.
        QVERIFY(file->text(QStringLiteral("settle.html"))
                    .contains(QStringLiteral("<title>结算与个人明细</title>")));
    }

    void openingAgainLeavesOneWindow() {
        QWidget main;
        main.show();
        // A QPointer turns null when its window is deleted, which is how the test sees the first
        // window go.
        QPointer<HelpWindow> first = showHelp(&main, kChm);
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QCOMPARE(first->windowTitle(), QStringLiteral("工资管理帮助及视频"));
        // Moves the first window off its opening page. Without this, the last check would also
        // pass if the second window took over the first one's place.
        first->contents()->setCurrentItem(topic(first->contents(), QStringLiteral("结算与个人明细")));
        HelpWindow* second = showHelp(&main, kChm);
        QVERIFY(second && second != first);
        // Waits with the event loop running, since the old window may be deleted only after
        // showHelp has returned.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(helpWindows().size(), 1);
        QVERIFY(second->isVisible());
        // The new window starts afresh on the first page.
        QCOMPARE(second->contents()->currentItem()->text(0), QStringLiteral("开始使用"));
    }

    void unusableFileShowsTheMessage_data() {
        QTest::addColumn<QByteArray>("content");  // "-" for no file at all
        QTest::newRow("missing") << QByteArray("-");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a help file") << QByteArray("<html>help</html>");
    }
    void unusableFileShowsTheMessage() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("help.chm"));
        // An empty content still creates a file of zero bytes. Only "-" leaves the path without
        // one.
        if (content != "-") {
            // Closed at the end of this block, so the content is on disk before showHelp opens the
            // path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QWidget main;
        QPointer<HelpWindow> open = showHelp(&main, kChm);
        QVERIFY(open);
        // Queued before the call, because showHelp asks for the answer before it returns.
        Prompts::queue(QMessageBox::Ok);
        QCOMPARE(showHelp(&main, path), nullptr);
        // Exactly one message, recorded as title, text, icon and buttons. Critical is 3 and Ok is
        // 1024, so the entry ends in "|3|1024".
        QCOMPARE(Prompts::shown(), QStringList{QStringLiteral("%1| help.chm 无法找到帮助|%2|%3")
                                                   .arg(appTitle())
                                                   .arg(int(QMessageBox::Critical))
                                                   .arg(int(QMessageBox::Ok))});
        // The earlier window is closed first, whatever becomes of the new one.
        QTRY_VERIFY(open.isNull());
        QVERIFY(helpWindows().isEmpty());
    }

    void contentsListTheGuideAndPagesShowWithPictures() {
        // Opened without a parent, so nothing but cleanup deletes this window.
        HelpWindow* w = showHelp(nullptr, kChm);
        QVERIFY(w);
        QTreeWidget* tree = w->contents();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QStringList titles;
        // The iterator visits a parent before its children, so the titles come in the order a
        // reader sees them with the tree unfolded. The first topic is the only one at the top
        // level, and the others lie beneath it.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) titles << (*it)->text(0);
        QCOMPARE(titles, (QStringList{"开始使用", "第一次使用", "员工管理", "日常录入", "奖励与扣罚",
                                      "结算与个人明细", "打印与导出", "备份、恢复与压缩",
                                      "多人共用：数据库服务器（管理员）"}));
        // Each topic shows its page, headed by the topic's title, with every picture readable.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            // Choosing a topic loads its page at once, so the text can be read on the next line
            // without waiting.
            tree->setCurrentItem(*it);
            const QString text = w->page()->toPlainText();
            QVERIFY2(text.startsWith((*it)->text(0)), qPrintable((*it)->text(0)));
            for (const QImage& image : imagesOf(w->page())) {
                QVERIFY2(!image.isNull(), qPrintable((*it)->text(0)));
                // The upper bound is inclusive: a picture 640 wide passes, one of 641 or of 200
                // does not.
                QVERIFY(image.width() > 200 && image.width() <= 640);
            }
        }
        tree->setCurrentItem(topic(tree, QStringLiteral("日常录入")));
        QVERIFY(w->page()->toPlainText().contains(QStringLiteral("录入时的按键")));
        // The loop above also passes for a page without pictures. An exact count here shows that
        // imagesOf does find them.
        QVERIFY(imagesOf(w->page()).size() == 1);
    }

    void followingALinkMovesTheContentsMark() {
        HelpWindow* w = showHelp(nullptr, kChm);
        QVERIFY(w);
        QCOMPARE(w->page()->source(), HelpBrowser::urlOf(QStringLiteral("index.html")));
        // A relative link of the first page, resolved as a click on it resolves it.
        w->page()->setSource(w->page()->source().resolved(QUrl(QStringLiteral("maintenance.html"))));
        // The reverse of choosing a topic: here the page changes first and the mark in the tree
        // follows it.
        QCOMPARE(w->contents()->currentItem()->text(0), QStringLiteral("备份、恢复与压缩"));
        QVERIFY(w->page()->toPlainText().contains(QStringLiteral("是否覆盖原有文件")));
    }

    void sitemapNesting() {
        // An inner list belongs to the topic just before it, so A1 and A2 come under "A & B", and
        // A1x under A1. The text mixes upper and lower case in tags and names, leaves the items
        // unclosed, and gives A1, A2 and B no page.
        const QString html = QStringLiteral(
            "<ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"A &amp; B\">"
            "<param name=\"Local\" value=\"a.html\"></object>"
            "<ul><li><OBJECT type=\"text/sitemap\"><PARAM name=\"name\" value=\"A1\"></OBJECT>"
            "<ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"A1x\">"
            "<param name=\"Local\" value=\"x.html#k\"></object></ul>"
            "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"A2\"></object></ul>"
            "<li><object type=\"text/site properties\"><param name=\"Name\" value=\"skip\"></object>"
            "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"B\"></object></ul>");
        const QList<HelpTopic> t = HelpFile::parseSitemap(html);
        // Only "A & B" and "B" are topics at the top. The "text/site properties" object between
        // them would make a third if its type were ignored.
        QCOMPARE(t.size(), 2);
        QCOMPARE(t[0].title, QStringLiteral("A & B"));
        QCOMPARE(t[0].page, QStringLiteral("a.html"));
        QCOMPARE(t[0].children.size(), 2);
        QCOMPARE(t[0].children[0].children.size(), 1);
        // The part after # stays with the page name, so a topic can point to a place within a
        // page.
        QCOMPARE(t[0].children[0].children[0].page, QStringLiteral("x.html#k"));
        QCOMPARE(t[0].children[1].title, QStringLiteral("A2"));
        QCOMPARE(t[1].title, QStringLiteral("B"));
    }

private:
    // Set only between init and cleanup. A pointer lets each test, and each data row, start with a
    // new object.
    std::unique_ptr<ScriptedPrompts> prompts_;
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"
