#pragma once

#include <QIcon>

class QPainter;

// Pictures more than one window draws.
namespace Icons {

// A printer on a 32 x 32 canvas.
void paintPrinter(QPainter &p);
// The desktop theme's print icon; the painted printer where the theme has none.
QIcon themedPrinter();

} // namespace Icons
