// payroll-shot-preview OUTDIR
// Renders the preview window at 1280 x 800 on a made-up 36-page pay sheet in Chinese: at 100 % on
// page 1 (preview.png), with a search hit on a later page at full-page zoom (preview_find.png), and
// with the export menu open (preview_export.png), and at 100 % on a 1024 x 768 screen less a task bar
// (preview_1024.png).
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "preview_sample.h"
#include "reports/preview.h"
#include "shot_support.h"
#include "ui/app_setup.h"

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupApplication(app);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty()) return 2;
    const QDir out(args[0]);
    QDir().mkpath(out.path());

    report::PreviewDialog preview(preview_sample::paySheet(1200), preview_sample::formats());
    // The offscreen screen is smaller than a desktop: show the maximized window's size by hand.
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(1280, 800);
    preview.show();
    bool ok = saveShot(&preview, out.filePath(QStringLiteral("preview.png")));

    preview.fitPage();
    auto* find = preview.findChild<QLineEdit*>(QStringLiteral("edtFind"));
    find->setText(QStringLiteral("王小二"));
    preview.find(+1);
    ok &= saveShot(&preview, out.filePath(QStringLiteral("preview_find.png")));

    preview.setZoomPercent(100);
    preview.firstPage();
    auto* menu = preview.findChild<QMenu*>(QStringLiteral("pmExport"));
    auto* button = preview.findChild<QToolButton*>(QStringLiteral("btnExport"));
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    QApplication::processEvents();
    QImage shot = preview.grab().toImage();
    {
        QPainter p(&shot);
        p.drawPixmap(button->mapTo(&preview, QPoint(0, button->height())), menu->grab());
    }
    ok &= shot.save(out.filePath(QStringLiteral("preview_export.png")));
    menu->hide();

    // The smallest screen the program is made for.
    preview.resize(1024, 768 - 40);
    ok &= saveShot(&preview, out.filePath(QStringLiteral("preview_1024.png")));
    return ok ? 0 : 1;
}
