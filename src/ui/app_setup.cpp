#include "ui/app_setup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString appTitle() { return QStringLiteral("Varelt工资"); }

bool setupApplication(QApplication& app) {
    // The application name, not the display name: Qt appends a display name to every window caption.
    QApplication::setApplicationName(appTitle());
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    auto* translator = new QTranslator(&app);
    const bool found =
        translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (found) QApplication::installTranslator(translator);

    // Documents name the Windows fonts; without these substitutes Qt would fall back to Japanese glyphs.
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    for (const char* name : {"宋体", "SimSun", "新宋体", "NSimSun"}) QFont::insertSubstitution(QString::fromUtf8(name), serif);
    for (const char* name : {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei"})
        QFont::insertSubstitution(QString::fromUtf8(name), sans);
    QFont ui(sans);
    ui.setPointSize(9);
    QApplication::setFont(ui);
    return found;
}
