#pragma once
// The host bridge end to end: a session folder and a registry naming the
// database probe as kestrova-host's only plug-in, a script run in the host
// without a display, and its output read back line by line.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host_session.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_DATABASE_PROBE)

namespace probe_test {

inline constexpr char kProbeId[] = "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C5D";

using kestrova_test::ReadText;

inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines that start with the prefix, in order.
inline std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : linesOf(text))
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

// The numbers after the word in the line.
inline std::vector<double> numbersAfter(const std::string& line, const std::string& word)
{
    std::vector<double> values;
    const std::size_t at = line.find(" " + word + " ");
    if (at == std::string::npos) return values;
    std::istringstream in(line.substr(at + word.size() + 2));
    for (double value; in >> value;) values.push_back(value);
    return values;
}

using kestrova_test::HostRun;

// A folder for the session's files and a registry naming the probe as the host's only plug-in.
class ProbeSession : public kestrova_test::HostSession {
protected:
    ProbeSession() : HostSession(kProbeId, KESTROVA_DATABASE_PROBE, "kestrova-probe") {}

    std::string file(const char* name) const { return (folder / name).string(); }
};

// A tetrahedron as ASCII STL.
inline void writeTetrahedron(const std::string& path)
{
    const double v[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    std::ofstream out(path);
    out << "solid tetra\n";
    for (const auto& f : faces) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (int k : f) out << "vertex " << v[k][0] << " " << v[k][1] << " " << v[k][2] << "\n";
        out << "endloop\nendfacet\n";
    }
    out << "endsolid tetra\n";
}

} // namespace probe_test

#endif
