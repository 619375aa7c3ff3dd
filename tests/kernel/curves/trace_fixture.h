#pragma once
// Builders of small traces and trace lists for the trace tests.

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/curves/trace.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

// One point of a test trace: position and whether it is an arc middle point.
struct TP {
    double x, y, z;
    bool mid = false;
};

// A trace of the given points (flags TRACEPT_ARC_MID where mid is set).
inline Trace* makeTrace(const std::vector<TP>& points)
{
    Trace* trace = nullptr;
    if (LSTCreate(sizeof(TracePt), &trace) != KRT_OK) return nullptr;
    for (const TP& p : points) {
        TracePt pt{};
        pt.flags = p.mid ? TRACEPT_ARC_MID : 0;
        pt.pos = {p.x, p.y, p.z};
        LSTAppend(trace, &pt);
    }
    return trace;
}

// Owns a trace for the length of a test; destroys whatever it holds at the end.
struct OwnedTrace {
    Trace* t = nullptr;
    explicit OwnedTrace(Trace* trace) : t(trace) {}
    OwnedTrace(const std::vector<TP>& points) : t(makeTrace(points)) {}
    OwnedTrace(const OwnedTrace&) = delete;
    OwnedTrace& operator=(const OwnedTrace&) = delete;
    ~OwnedTrace() { LSTDestroy(&t); }
};

// The nodes of a trace in path order.
inline std::vector<RNode*> nodesOf(Trace* trace)
{
    std::vector<RNode*> nodes;
    if (!trace || !trace->head) return nodes;
    RNode* node = trace->head;
    do {
        nodes.push_back(node);
        node = node->next;
    } while (node != trace->head);
    return nodes;
}

// The positions of a trace in path order.
inline std::vector<Point3> positionsOf(Trace* trace)
{
    std::vector<Point3> out;
    for (RNode* node : nodesOf(trace)) out.push_back(TRACEPointOf(node)->pos);
    return out;
}

// A list node owning the trace, zero-filled and linked to itself as list nodes are made.
inline TraceNode* makeNode(Trace* trace, int stamp = 0)
{
    TraceNode* node = static_cast<TraceNode*>(calloc(1, sizeof(TraceNode)));
    node->next = node->prev = node;
    node->trace = trace;
    node->stamp = stamp;
    return node;
}

// Owns a trace list for the length of a test.
struct OwnedList {
    TraceNode* first = nullptr;
    void add(Trace* trace, int stamp = 0) { LSTNodeAppend(makeNode(trace, stamp), &first); }
    OwnedList() = default;
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ~OwnedList() { TRACEListFree(&first); }
};

// Loads a tolerance preset for one test and restores the inch preset after it.
struct PresetScope {
    explicit PresetScope(int preset) { TOLLoadPreset(preset); }
    ~PresetScope() { TOLLoadPreset(0); }
};

constexpr int PRESET_INCH = 0;
constexpr int PRESET_MM = 1;

// Expects a point to match (x, y, z) within tol per coordinate.
inline void expectPoint(const Point3& got, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(got.x, x, tol);
    EXPECT_NEAR(got.y, y, tol);
    EXPECT_NEAR(got.z, z, tol);
}
