// The three difficulty levels: the larger the board, the farther the circle can jump.
#pragma once

#include <array>
#include <string_view>

namespace klikolov {

struct Level {
    std::string_view caption;  // the item of the "Úroveň" menu
    int outerHeight;           // the main window, frame included
    int outerWidth;
    int boardSide;             // the board is square
    int labelTop;              // the count row sits right below the board
};

enum class LevelId { Zaciatocnik, Pokrocily, Expert };

inline constexpr std::array<Level, 3> kLevels{{
    {"Začiatočník", 372, 308, 300, 304},
    {"Pokročilý", 572, 508, 500, 504},
    {"Expert", 772, 708, 700, 704},
}};

constexpr const Level& LevelOf(LevelId id) { return kLevels[static_cast<std::size_t>(id)]; }

}  // namespace klikolov
