// The pictures: JPEG goes through paintPage like the preview and the printer.
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include "reports/writers.h"

namespace report {

namespace {

QString cannotWrite(const QString& path, const QString& why) {
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), why);
}

}  // namespace

// Page numbers passed in start at 1, and a single page gets one too: "out/slips.jpg" with page 2
// gives "out/slips_2.jpg". Only the last suffix is split off, so "a.b.jpg" gives "a.b_2.jpg".
QString jpegPageName(const QString& path, int pageNumber) {
    const QFileInfo info(path);
    QString suffix = info.suffix();
    if (suffix.isEmpty()) suffix = QStringLiteral("jpg");
    return info.dir().filePath(
        QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(pageNumber).arg(suffix));
}

// An index outside the document's pages gives a blank white sheet of the right size, not a null
// image.
QImage renderPage(const Document& doc, int pageIndex, double dpi) {
    const double scale = dpi / kUnitsPerInch;
    QImage image(qRound(doc.paperSize.width() * scale), qRound(doc.paperSize.height() * scale),
                 QImage::Format_RGB32);
    // A JPEG has no transparency: an image left unfilled comes out black.
    image.fill(Qt::white);
    // An inch is 0.0254 m, so 300 dpi would be stored as 11811 dots per metre.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    if (pageIndex < 0 || pageIndex >= int(doc.pages.size())) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here paintPage works in report units, whatever the resolution.
    painter.scale(scale, scale);
    paintPage(painter, doc.pages[size_t(pageIndex)]);
    return image;
}

// Each page is committed before the next is drawn. A failure stops at that page: the earlier files
// stay on disk and are listed in written. An empty result means success.
QString writeJpeg(const Document& doc, const QString& path, QStringList* written, const Progress& progress) {
    const int total = int(doc.pages.size());
    for (int i = 0; i < total; ++i) {
        const QString name = jpegPageName(path, i + 1);
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly)) return cannotWrite(name, file.errorString());
        if (!renderPage(doc, i, kJpegDpi).save(&file, "JPEG", 90)) {
            file.cancelWriting();
            return cannotWrite(name, QStringLiteral("JPEG 编码失败"));
        }
        if (!file.commit()) return cannotWrite(name, file.errorString());
        if (written) written->push_back(name);
        if (progress) progress(i + 1, total);
    }
    return {};
}

}  // namespace report
