#pragma once

#include <QIcon>

// The pictures of the settlement page, drawn afresh on each call: the page keeps the ones it uses.
namespace settle_icons {
// The settlement and detail lists, 16 x 20: 0 person, 1 pencil, 2 arrow (the selected row).
QIcon rowIcon(int index);
}  // namespace settle_icons
