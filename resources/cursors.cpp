#include "resources/cursors.h"

#include "resources/dialog_templates.h"

namespace {

// The colour picker's drag: an arrow carrying a small square of colour below and right of its tip.
const char* const colourDragRows[] = {
    "#                   ",
    "##                  ",
    "#.#                 ",
    "#..#                ",
    "#...#               ",
    "#....#              ",
    "#.....#             ",
    "#......#            ",
    "#.......#           ",
    "#....#####          ",
    "#..#..#             ",
    "#.# #..#            ",
    "##  #..#            ",
    "     #..# ##########",
    "     #..# #........#",
    "      ##  #.######.#",
    "          #.#    #.#",
    "          #.#    #.#",
    "          #.######.#",
    "          #........#",
    "          ##########",
};

} // namespace

const ResourceCursor kestrovaCursors[] = {
    {IDC_SEL_DRAG_CURSOR, 20, 21, 0, 0, colourDragRows},
};
const int kestrovaCursorCount = static_cast<int>(sizeof(kestrovaCursors) / sizeof(kestrovaCursors[0]));
