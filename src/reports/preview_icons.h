#pragma once

#include <QIcon>
#include <QString>

namespace report {

// The preview's toolbar pictures, drawn at run time like the rest of the program's icons: "print",
// "export", "pdf", "zoomIn", "zoomOut", "fitWidth", "fitPage", "find", "findNext", "findPrev",
// "outline", "pageSetup", "tools", "fullScreen", "first", "prev", "next", "last", "close".
QIcon previewIcon(const QString& which);

}  // namespace report
