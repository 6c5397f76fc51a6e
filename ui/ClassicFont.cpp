// The font every window of the game is drawn in.
#include "ClassicFont.h"

#include <QStringList>

namespace klikolov::ui {

QFont classicFont() {
    QFont font;
    // Named one by one: asked for a family it lacks, fontconfig silently hands out another one,
    // whose wider letters would run the count row's texts into each other.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("Arimo")});
    font.setPixelSize(11);
    return font;
}

}  // namespace klikolov::ui
