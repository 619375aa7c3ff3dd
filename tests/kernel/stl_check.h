#pragma once
// Checks of ASCII STL text shared by the tests of every STL writer: a text
// file read back whole, a parser that accepts only the exact line forms the
// writers produce, and the test that facets make a closed, consistently wound
// surface whose normals follow their winding.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/kernel/kernel_test_support.h"

namespace kestrova_test {

// A temporary text file, read back as a whole.
class TextFile {
public:
    TextFile() : file_(std::tmpfile()) {}
    ~TextFile()
    {
        if (file_) std::fclose(file_);
    }
    std::FILE* get() const { return file_; }
    std::string text() const
    {
        std::fflush(file_);
        std::rewind(file_);
        std::string all;
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) all.append(buffer, n);
        return all;
    }

private:
    std::FILE* file_;
};

struct Facet {
    Point3 normal;
    std::array<Point3, 3> corner;
    std::array<std::string, 3> key; // the vertex as written: equal text, equal vertex
};

// Parses STL text of the exact line forms, failing the test on any other line.
inline std::vector<Facet> parseStl(const std::string& text)
{
    const std::string num = R"((-?\d\.\d{6}e[+-]\d{2,3}))";
    const std::regex facetLine("^ FACET NORMAL " + num + " " + num + " " + num + "$");
    const std::regex vertexLine("^     VERTEX   (" + num + " " + num + " " + num + ")$");
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_TRUE(!text.empty() && text.back() == '\n');
    std::vector<Facet> facets;
    if (lines.size() < 2) {
        ADD_FAILURE() << "too short: " << text;
        return facets;
    }
    EXPECT_EQ(lines.front(), "SOLID");
    EXPECT_EQ(lines.back(), "ENDSOLID");
    EXPECT_EQ((lines.size() - 2) % 7, 0u);
    for (size_t k = 1; k + 7 <= lines.size() - 1; k += 7) {
        Facet f{};
        std::smatch m;
        if (!std::regex_match(lines[k], m, facetLine)) {
            ADD_FAILURE() << "line " << k << ": " << lines[k];
            return facets;
        }
        f.normal = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
        EXPECT_EQ(lines[k + 1], "   OUTER LOOP");
        for (int v = 0; v < 3; ++v) {
            if (!std::regex_match(lines[k + 2 + v], m, vertexLine)) {
                ADD_FAILURE() << "line " << k + 2 + v << ": " << lines[k + 2 + v];
                return facets;
            }
            f.key[v] = m[1];
            f.corner[v] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
        }
        EXPECT_EQ(lines[k + 5], "   ENDLOOP");
        EXPECT_EQ(lines[k + 6], " ENDFACET");
        facets.push_back(f);
    }
    return facets;
}

// The facets form a closed surface: every edge lies in exactly two facets,
// once in each direction; the surface is a sphere (V - E + F = 2) when
// `sphere`; each normal is the unit normal of its facet's winding.
inline void expectClosedSolid(const std::vector<Facet>& facets, bool sphere)
{
    std::map<std::pair<std::string, std::string>, int> directed;
    std::set<std::string> vertices;
    for (const Facet& f : facets) {
        for (int k = 0; k < 3; ++k) {
            vertices.insert(f.key[k]);
            ++directed[{f.key[k], f.key[(k + 1) % 3]}];
        }
        const auto from0 = [&f](int k) {
            return Point3{f.corner[k].x - f.corner[0].x, f.corner[k].y - f.corner[0].y, f.corner[k].z - f.corner[0].z};
        };
        const Point3 n = cross(from0(1), from0(2));
        const double length = std::sqrt(dot(n, n));
        ASSERT_GT(length, 0.0);
        EXPECT_NEAR(dot(n, f.normal) / length, 1.0, 1e-6) << "normal against the winding";
    }
    size_t edges = 0;
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1) << "edge " << edge.first << " -> " << edge.second << " runs the same way twice";
        const auto back = directed.find({edge.second, edge.first});
        EXPECT_TRUE(back != directed.end()) << "open edge " << edge.first << " -> " << edge.second;
        ++edges;
    }
    EXPECT_EQ(edges % 2, 0u);
    if (sphere) {
        const long euler =
            static_cast<long>(vertices.size()) - static_cast<long>(edges / 2) + static_cast<long>(facets.size());
        EXPECT_EQ(euler, 2);
    }
}

} // namespace kestrova_test
