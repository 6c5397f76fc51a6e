// The three difficulty levels: the larger the board, the farther the circle can jump.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace klikolov {

enum class Level { Beginner, Advanced, Expert };

// How a level lays out the main window.
struct LevelLayout {
    std::string_view caption;  // the item of the "Úroveň" menu
    int outerHeight;           // the main window, frame included
    int outerWidth;
    int boardSide;             // the board is square
    int countRowTop;           // the count row sits right below the board
};

// In the order of Level.
inline constexpr std::array<LevelLayout, 3> kLevelLayouts{{
    {"Začiatočník", 372, 308, 300, 304},
    {"Pokročilý", 572, 508, 500, 504},
    {"Expert", 772, 708, 700, 704},
}};

constexpr const LevelLayout& layoutOf(Level level) { return kLevelLayouts[static_cast<std::size_t>(level)]; }

}  // namespace klikolov
