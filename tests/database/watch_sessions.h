#pragma once
// The sessions in which the model follows the host: scripts that delete, undo,
// move, hide and select host objects, each with the model listings expected
// after every DbList (model_listing.h). The database probe runs them through
// its own watcher in kestrova-host; the plug-in's tests run them through the
// plug-in's watcher; both must give these listings.

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace watch_sessions {

inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The listings of every DbList of the run, in order: the model lines, the member lines and the host lines, each
// host line cut after its selection count.
inline std::vector<std::vector<std::string>> listings(const std::string& out)
{
    std::vector<std::vector<std::string>> all;
    bool inListing = false;
    for (std::string line : SplitLines(out)) {
        if (line.rfind("DbList:", 0) == 0) {
            all.emplace_back();
            inListing = true;
            continue;
        }
        const bool listed = line.rfind("curve ", 0) == 0 || line.rfind("surface ", 0) == 0 ||
                            line.rfind("deleted ", 0) == 0 || line.rfind("selected ", 0) == 0 ||
                            line.rfind("host ", 0) == 0;
        if (!inListing || !listed) {
            inListing = false;
            continue;
        }
        const std::size_t cut = line.find(" highlighted");
        if (line.rfind("host ", 0) == 0 && cut != std::string::npos) line.resize(cut);
        all.back().push_back(line);
    }
    return all;
}

// The four member lines: deleted curves, deleted surfaces, selected curves, selected surfaces.
inline std::vector<std::string> members(const char* deletedCurves, const char* deletedSurfaces,
                                        const char* selectedCurves, const char* selectedSurfaces)
{
    return {std::string("deleted curves: ") + deletedCurves, std::string("deleted surfaces: ") + deletedSurfaces,
            std::string("selected curves: ") + selectedCurves, std::string("selected surfaces: ") + selectedSurfaces};
}

inline std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline std::string curveLine(int position, const char* name, int state, int hidden, int host)
{
    return "curve " + std::to_string(position) + " MRhinoCurve \"" + name + "\" state " + std::to_string(state) +
           " hidden " + std::to_string(hidden) + " part 0 host " + std::to_string(host);
}

// The six faces of the brep of host 1, all in one state.
inline std::vector<std::string> sixFaces(int state)
{
    std::vector<std::string> lines;
    for (int k = 0; k < 6; ++k)
        lines.push_back("surface " + std::to_string(k) + " MRhinoSurface \"Intersect 1-" + std::to_string(k) +
                        "\" state " + std::to_string(state) + " hidden 0 part " + std::to_string(k) + " host 1");
    return lines;
}

struct Session {
    const char* name;
    std::string script;
    std::vector<std::vector<std::string>> listings; // after each DbList
};

// Every session, in order.
inline std::vector<Session> Sessions()
{
    const std::string lines3 = "DbWatch on\nLine 0 0 0 1 0 0\nLine 0 1 0 1 1 0\nLine 0 2 0 1 2 0\n";
    return {
        {"a brep of six faces deleted, undone, redone: six surface objects at once",
         "DbWatch on\nDbBrep 6\nDbList\nSelAll\nDelete\nDbList\nUndo\nDbList\nRedo\nDbList\n",
         {
             concat({sixFaces(2), members("-", "-", "-", "-"), {"host 1 polysurface link 0,6,16 selected 0"}}),
             concat({sixFaces(4), members("-", "0,1,2,3,4,5", "-", "-")}),
             concat({sixFaces(2), members("-", "-", "-", "-"), {"host 1 polysurface link 0,6,16 selected 0"}}),
             concat({sixFaces(4), members("-", "0,1,2,3,4,5", "-", "-")}),
         }},
        // The curve made first stays live, bound to whichever host object is current, and keeps its place in
        // the selection; each move and each undo or redo of it retires a twin, named as the survivor.
        {"a circle moved, the move undone and redone",
         "DbWatch on\nCircle 0 0 0 1\nSel 1\nMove 1 0 0\nDbList\nUndo\nDbList\nRedo\nDbList\n",
         {
             concat({{curveLine(0, "Circle 1", 1, 0, 2), curveLine(1, "Circle 1", 4, 0, 1)},
                     members("1", "-", "0", "-"),
                     {"host 2 curve link 0,1,8 selected 2"}}),
             concat({{curveLine(0, "Circle 1", 1, 0, 1), curveLine(1, "Circle 1", 4, 0, 1),
                      curveLine(2, "Circle 1", 4, 0, 2)},
                     members("1,2", "-", "0", "-"),
                     {"host 1 curve link 0,1,8 selected 2"}}),
             concat({{curveLine(0, "Circle 1", 1, 0, 2), curveLine(1, "Circle 1", 4, 0, 1),
                      curveLine(2, "Circle 1", 4, 0, 2), curveLine(3, "Circle 1", 4, 0, 1)},
                     members("1,2,3", "-", "0", "-"),
                     {"host 2 curve link 0,1,8 selected 2"}}),
         }},
        {"two selected curves moved at once, hidden and shown",
         lines3 + "Sel 1 2\nMove 0 0 1\nDbList\nHide\nDbList\nShow\nDbList\n",
         {
             concat({{curveLine(0, "Line 1", 1, 0, 4), curveLine(1, "Line 2", 1, 0, 5), curveLine(2, "Line 3", 2, 0, 3),
                      curveLine(3, "Line 1", 4, 0, 1), curveLine(4, "Line 2", 4, 0, 2)},
                     members("3,4", "-", "0,1", "-"),
                     {"host 3 curve link 2,1,8 selected 0", "host 4 curve link 0,1,8 selected 2",
                      "host 5 curve link 1,1,8 selected 2"}}),
             // Hiding deselects in the host, and the model follows both.
             concat({{curveLine(0, "Line 1", 2, 1, 4), curveLine(1, "Line 2", 2, 1, 5), curveLine(2, "Line 3", 2, 0, 3),
                      curveLine(3, "Line 1", 4, 0, 1), curveLine(4, "Line 2", 4, 0, 2)},
                     members("3,4", "-", "-", "-"),
                     {"host 3 curve link 2,1,8 selected 0", "host 4 curve link 0,1,8 selected 0",
                      "host 5 curve link 1,1,8 selected 0"}}),
             concat({{curveLine(0, "Line 1", 2, 0, 4), curveLine(1, "Line 2", 2, 0, 5), curveLine(2, "Line 3", 2, 0, 3),
                      curveLine(3, "Line 1", 4, 0, 1), curveLine(4, "Line 2", 4, 0, 2)},
                     members("3,4", "-", "-", "-"),
                     {"host 3 curve link 2,1,8 selected 0", "host 4 curve link 0,1,8 selected 0",
                      "host 5 curve link 1,1,8 selected 0"}}),
         }},
        // The model selection follows the host's, and pushing it back to the host changes nothing there.
        {"host curves selected, deselected, all deselected, all selected and deleted",
         lines3 + "Sel 1\nDbList\nSel 2\nDbList\nDesel 1\nDbList\nSelNone\nDbList\nSelAll\nDbList\nDelete\nDbList\n",
         [] {
             auto state = [](int a, int b, int c, const char* selected, int h1, int h2, int h3) {
                 return concat({{curveLine(0, "Line 1", a, 0, 1), curveLine(1, "Line 2", b, 0, 2),
                                 curveLine(2, "Line 3", c, 0, 3)},
                                members("-", "-", selected, "-"),
                                {"host 1 curve link 0,1,8 selected " + std::to_string(h1),
                                 "host 2 curve link 1,1,8 selected " + std::to_string(h2),
                                 "host 3 curve link 2,1,8 selected " + std::to_string(h3)}});
             };
             return std::vector<std::vector<std::string>>{
                 state(1, 2, 2, "0", 2, 0, 0),
                 state(1, 1, 2, "0,1", 2, 2, 0),
                 state(2, 1, 2, "1", 0, 2, 0),
                 state(2, 2, 2, "-", 0, 0, 0),
                 state(1, 1, 1, "0,1,2", 2, 2, 2),
                 concat({{curveLine(0, "Line 1", 4, 0, 1), curveLine(1, "Line 2", 4, 0, 2),
                          curveLine(2, "Line 3", 4, 0, 3)},
                         members("0,1,2", "-", "-", "-")}),
             };
         }()},
        // Host 1 was made before the watcher followed: its delete finds no link and changes nothing.
        {"a host object deleted that was never imported",
         "Line 0 0 0 1 0 0\nDbWatch on\nLine 0 1 0 1 1 0\nSel 1 2\nDelete\nDbList\n",
         {concat({{curveLine(0, "Line 2", 4, 0, 2)}, members("0", "-", "-", "-")})}},
    };
}

} // namespace watch_sessions
