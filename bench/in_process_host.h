#pragma once
// The host in the benchmark's own process, as the benchmarks that play the plug-in's sessions start it (a
// registry of the run's own, the main frame with its four views, and the plug-in loaded) and give it script lines.

#include <stdlib.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/win32/message_queue.h"
#include "plugin/KestrovaPlugIn.h"

namespace bench_host {

// Starts it with views of the size given; null when it is ready, else why not. `registry` names the registry's
// folder once made (the caller removes it).
inline const char* StartInProcessHost(std::string* registry, int viewWidth, int viewHeight)
{
    char folder[] = "/tmp/kestrova-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return "no folder for the registry";
    *registry = folder;
    setenv("KESTROVA_REGISTRY", folder, 1);
    if (!CRhinoView::HaveDisplay()) return "no X display (run under xvfb-run)";
    RhinoApp();
    // The host's thread is the interface thread, as the plug-in's application object makes it in the host (that
    // object is not linked in here): a worker's memory check asks that thread to let Undo go.
    if (GetInterfaceThreadId() == 0) SetInterfaceThreadId(GetCurrentThreadId());
    RhinoInstallHostCommands();
    if (RhinoApp().CreateMainFrame() == nullptr || !RhinoApp().CreateStandardViews(viewWidth, viewHeight))
        return "the host's frame or views could not be made";
    if (!CKestrovaPlugIn::GetInstance().OnLoadPlugIn()) return "the plug-in did not load";
    return nullptr;
}

// Runs the lines as the host runs a script, saying on standard error why a line failed; true when every line did
// what it says.
inline bool RunLines(const std::vector<std::wstring>& lines)
{
    ScriptLineQueue queue;
    for (const std::wstring& line : lines) queue.Add(line);
    const int code = RhinoRunScriptLines(queue, false);
    for (const std::wstring& failure : queue.failures) std::fprintf(stderr, "%ls\n", failure.c_str());
    return code == 0;
}

// The lines of a text, one a line (ASCII).
inline std::vector<std::wstring> Lines(const std::string& text)
{
    std::vector<std::wstring> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.emplace_back(line.begin(), line.end());
    return lines;
}

// The serial number of the newest curve of the document.
inline unsigned NewestCurve()
{
    unsigned curve = 0;
    for (const CRhinoObject* object : RhinoApp().ActiveDoc()->Objects())
        if (!object->IsDeleted() && object->ObjectType() == ON::curve_object) curve = object->RuntimeSerialNumber();
    return curve;
}

} // namespace bench_host
