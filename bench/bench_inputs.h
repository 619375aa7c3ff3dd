#pragma once
// The pictures the suite benchmark runs on, made here (text drawn by
// suite_references.py with Pillow): one large border, separate discs and
// blobs of mixed size, lines of text with islands, an 8 x 8 checkerboard of
// touching squares and a noisy photo-like picture of thousands of specks. A
// picture is a square mask of pixels; its outlines run along pixel edges,
// inside on the left, only the corners kept, in pixel units.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "kernel/foundation/types.h"

struct BenchPicture {
    std::string name;
    int side = 0;              // pixels along each side
    std::vector<uint8_t> mask; // side x side, pixel (x, y) at y * side + x, 1 inside
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < side && y < side && mask[y * side + x]; }
};

inline const std::vector<std::string>& benchInputNames()
{
    static const std::vector<std::string> names{"border", "discs", "text", "checker", "photo"};
    return names;
}

namespace bench_inputs {

inline double hashUnit(uint32_t x, uint32_t y)
{
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return (h & 0xFFFFFF) / double(0x1000000);
}

// Pillow's text, by the references script; false when it cannot run.
inline bool textMask(int side, std::vector<uint8_t>* mask)
{
    char path[] = "/tmp/kestrova_suitetextXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    close(fd);
    const std::string cmd = std::string("/usr/bin/python3 ") + KESTROVA_BENCH_DIR + "/suite_references.py text " +
                            std::to_string(side) + " " + path;
    bool ok = std::system(cmd.c_str()) == 0;
    if (ok) {
        FILE* in = std::fopen(path, "rb");
        mask->assign(static_cast<size_t>(side) * side, 0);
        ok = in && std::fread(mask->data(), 1, mask->size(), in) == mask->size();
        if (in) std::fclose(in);
        // Pillow's rows run downwards: flipped, the text reads upwards along y as the grid does.
        for (int y = 0; ok && y < side / 2; ++y)
            for (int x = 0; x < side; ++x) std::swap((*mask)[y * side + x], (*mask)[(side - 1 - y) * side + x]);
    }
    std::remove(path);
    return ok;
}

} // namespace bench_inputs

// The picture `name` at `side` pixels; false when it cannot be made (the text without Pillow).
inline bool benchMakePicture(const std::string& name, int side, BenchPicture* out)
{
    using bench_inputs::hashUnit;
    out->name = name;
    out->side = side;
    out->mask.assign(static_cast<size_t>(side) * side, 0);
    auto set = [&](int x, int y) { out->mask[static_cast<size_t>(y) * side + x] = 1; };
    const double c = side / 2.0;
    if (name == "border") {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double dx = x + 0.5 - c, dy = y + 0.5 - c, a = std::atan2(dy, dx);
                if (std::hypot(dx, dy) < side * (0.42 + 0.03 * std::sin(7 * a))) set(x, y);
            }
    } else if (name == "discs") {
        // Discs and three-lobed blobs of radius 1% to 8% of the side, none touching another.
        struct Shape {
            double x, y, r, lobe, phase;
        };
        std::vector<Shape> shapes;
        const int wanted = side >= 1024 ? 160 : 60;
        for (uint32_t k = 0; static_cast<int>(shapes.size()) < wanted && k < 20000; ++k) {
            const double u = hashUnit(k, 1);
            Shape s{side * (0.05 + 0.9 * hashUnit(k, 2)), side * (0.05 + 0.9 * hashUnit(k, 3)),
                    side * (0.01 + 0.07 * u * u), k % 2 ? 0.25 : 0.0, 6.28 * hashUnit(k, 4)};
            bool free =
                s.x - 1.3 * s.r > 1 && s.y - 1.3 * s.r > 1 && s.x + 1.3 * s.r < side - 1 && s.y + 1.3 * s.r < side - 1;
            for (const Shape& t : shapes) free = free && std::hypot(s.x - t.x, s.y - t.y) > 1.3 * (s.r + t.r) + 3;
            if (free) shapes.push_back(s);
        }
        for (const Shape& s : shapes)
            for (int y = int(s.y - 1.3 * s.r); y <= int(s.y + 1.3 * s.r); ++y)
                for (int x = int(s.x - 1.3 * s.r); x <= int(s.x + 1.3 * s.r); ++x) {
                    const double dx = x + 0.5 - s.x, dy = y + 0.5 - s.y;
                    if (std::hypot(dx, dy) < s.r * (1 + s.lobe * std::sin(3 * std::atan2(dy, dx) + s.phase))) set(x, y);
                }
    } else if (name == "text") {
        return bench_inputs::textMask(side, &out->mask);
    } else if (name == "checker") {
        const int square = side / 10, origin = side / 10;
        for (int y = origin; y < origin + 8 * square; ++y)
            for (int x = origin; x < origin + 8 * square; ++x)
                if (((x - origin) / square + (y - origin) / square) % 2 == 0) set(x, y);
    } else if (name == "photo") {
        // Smooth shading with grain, thresholded: broad shapes with ragged rims and thousands of specks.
        std::vector<double> grain(static_cast<size_t>(side) * side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) grain[static_cast<size_t>(y) * side + x] = hashUnit(x, y + 7919) - 0.5;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                double g = 0;
                for (int v = std::max(0, y - 1); v <= std::min(side - 1, y + 1); ++v)
                    for (int u = std::max(0, x - 1); u <= std::min(side - 1, x + 1); ++u)
                        g += grain[static_cast<size_t>(v) * side + u];
                const double s = 1024.0 / side;
                const double shade = 0.35 * std::sin(x * s / 61.0) * std::cos(y * s / 47.0) +
                                     0.25 * std::sin((x + 2 * y) * s / 133.0) + 0.1 * std::cos((3 * x - y) * s / 29.0);
                if (shade + 0.12 * g > 0.05) set(x, y);
            }
    } else {
        return false;
    }
    return true;
}

// The outlines of the picture along pixel edges, inside on the left (outer ones counter-clockwise, holes
// clockwise). Where two inside pixels touch only at a corner the walk turns left, so such pixels belong to
// different outlines. Each outline lists its corners once, without repeating the first.
inline std::vector<std::vector<Point3>> benchOutlines(const BenchPicture& p)
{
    const int n = p.side + 1;
    std::vector<uint8_t> out(static_cast<size_t>(n) * n, 0); // per lattice point: directions E, N, W, S leaving it
    const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    for (int y = 0; y < p.side; ++y)
        for (int x = 0; x < p.side; ++x) {
            if (!p.inside(x, y)) continue;
            if (!p.inside(x, y - 1)) out[y * n + x] |= 1;           // bottom edge, eastwards
            if (!p.inside(x + 1, y)) out[y * n + x + 1] |= 2;       // right edge, northwards
            if (!p.inside(x, y + 1)) out[(y + 1) * n + x + 1] |= 4; // top edge, westwards
            if (!p.inside(x - 1, y)) out[(y + 1) * n + x] |= 8;     // left edge, southwards
        }
    std::vector<std::vector<Point3>> loops;
    for (int v0 = 0; v0 < n * n; ++v0) {
        while (out[v0]) {
            int d0 = 0;
            while (!(out[v0] & (1 << d0))) ++d0;
            std::vector<Point3> corners;
            int v = v0, d = d0;
            for (;;) {
                out[v] &= static_cast<uint8_t>(~(1 << d));
                v += dx[d] + dy[d] * n;
                int next = -1;
                for (int turn : {1, 0, 3}) {
                    const int e = (d + turn) % 4;
                    if (v == v0 && e == d0) break;
                    if (out[v] & (1 << e)) {
                        next = e;
                        break;
                    }
                }
                const int e = next < 0 ? d0 : next;
                if (e != d) corners.push_back({double(v % n), double(v / n), 0.0});
                if (next < 0) break;
                d = e;
            }
            loops.push_back(std::move(corners));
        }
    }
    return loops;
}
