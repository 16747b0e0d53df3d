#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's pictures, drawn at run time so there are no image files to lose.
namespace icons {
// A person, 45 x 45: green for a worker not selected, red for a selected one.
QPixmap person(const QColor& colour, int size = 45);
QColor personGreen();
QColor personRed();
// Small row pictures, 16 x 16 unless given: a pencil, an arrow, a person, a folder.
QPixmap pencil(int w = 16, int h = 16);
QPixmap arrow(int w = 16, int h = 16);
QPixmap folder(const QColor& colour, int w = 16, int h = 16);
// A page button's picture: a symbol and its label, 120 x 50.
QPixmap pageButton(const QString& label, int symbol);
// The top bar's pictures, 24 x 24: "help", "close", "zip", "backup", "restore", "logo".
QIcon topBar(const QString& which);
}  // namespace icons
