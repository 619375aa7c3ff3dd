#pragma once
// The host's views as a test plug-in prints them for a test that probes their pictures: one line a view,
// "xform NAME WIDTH HEIGHT M00 M01 ... M33", the view's size and its world-to-screen transform by rows (%.17g).
// The plug-in prints every open view at once; the test reads the lines back, one map of the views a print.

#include <cstdio>
#include <cwchar>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rhino/rhinoSdk.h"

namespace kestrova_test {

// Prints every open view's line; false, with the view's name, when a view has no screen transform.
inline bool PrintViewXforms(std::wstring* failedView)
{
    for (CRhinoView* view : CRhinoView::OpenViews()) {
        ON_Xform xform;
        if (!view->Viewport().VP().GetXform(ON::world_cs, ON::screen_cs, xform)) {
            *failedView = view->Name();
            return false;
        }
        std::string text = "xform " + std::string(view->Name(), view->Name() + wcslen(view->Name())) + " " +
                           std::to_string(view->Width()) + " " + std::to_string(view->Height());
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                char number[40];
                std::snprintf(number, sizeof number, " %.17g", xform.m_xform[r][c]);
                text += number;
            }
        RhinoApp().Print("%s\n", text.c_str());
    }
    return true;
}

// One view as printed.
struct ViewXform {
    int width = 0, height = 0;
    ON_Xform toScreen;
};

// The views in the output, one map of them by name a print. A print ends at a line of another kind or where a
// view it holds comes again.
inline std::vector<std::map<std::string, ViewXform>> ViewXforms(const std::string& out)
{
    std::vector<std::map<std::string, ViewXform>> groups;
    std::istringstream lines(out);
    bool inGroup = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("xform ", 0) != 0) {
            inGroup = false;
            continue;
        }
        std::istringstream words(line.substr(6));
        std::string name;
        ViewXform view;
        words >> name >> view.width >> view.height;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) words >> view.toScreen.m_xform[r][c];
        if (!inGroup || groups.back().count(name) != 0) groups.emplace_back();
        inGroup = true;
        if (words) groups.back()[name] = view;
    }
    return groups;
}

} // namespace kestrova_test
