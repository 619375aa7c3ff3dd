#pragma once
// What the curve approximation tests share: host curves built from points,
// their NLib form through the host conversion, an owner of traces, the points
// of a trace, and the dense-sampling deviation reference
// (tests/tools/curve_deviation.py) run on a batch of curves and their traces.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/curves/host_nurbs.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/status.h"
#include "platform/nlib/nlib.h"
#include "platform/opennurbs/opennurbs.h"
#include "tests/platform/nlib/nlib_fixture.h"
#include "tests/platform/opennurbs/host_curve_fixture.h"

namespace approx_test {

using host_test::hostCurve;
using nlib_test::OwnedStack;

// A trace freed when the test ends.
struct OwnedResultTrace {
    Trace* t = nullptr;
    OwnedResultTrace() = default;
    OwnedResultTrace(const OwnedResultTrace&) = delete;
    OwnedResultTrace& operator=(const OwnedResultTrace&) = delete;
    ~OwnedResultTrace() { LSTDestroy(&t); }
};

// The points of a trace in order.
inline std::vector<TracePt> pointsOf(Trace* trace)
{
    std::vector<TracePt> out;
    if (!trace || !trace->head) return out;
    RNode* node = trace->head;
    do {
        out.push_back(*TRACEPointOf(node));
        node = node->next;
    } while (node != trace->head);
    return out;
}

// The record the host conversion makes of the curve, its NLib curve on the stack; the record's curve is null
// when the conversion failed.
inline KdrCurve convert(const ON_NurbsCurve& host, NlibStack* stack)
{
    KdrCurve record{};
    EXPECT_EQ(ReadCurve(&host, &record, stack), KRT_OK);
    return record;
}

// ---- Deviation by dense sampling ----

// A batch of curves with their traces for the reference script.
class DeviationBatch {
public:
    DeviationBatch() { input_.precision(17); }

    // Adds a case: the NLib curve's knots and homogeneous points, and the trace's elements.
    void add(const std::string& label, const NlibCurve* curve, Trace* trace, int samples = 20001)
    {
        int m = 0;
        double* U = nullptr;
        U_curknt(curve, &m, &U);
        input_ << "case " << label << "\ncurve " << curve->degree << ' ' << m + 1;
        for (int i = 0; i <= m; ++i) input_ << ' ' << U[i];
        input_ << '\n' << curve->polygon->n + 1 << '\n';
        for (int i = 0; i <= curve->polygon->n; ++i) {
            const NlibHPoint& h = curve->polygon->Pw[i];
            input_ << h.x << ' ' << h.y << ' ' << h.z << ' ' << h.w << '\n';
        }
        std::ostringstream elements;
        elements.precision(17);
        int count = 0;
        RNode* cursor = nullptr;
        TraceEle ele{};
        while (TRACENextElement(trace, &cursor, &ele)) {
            ++count;
            const auto put = [&elements](const TracePt* p) {
                elements << ' ' << p->pos.x << ' ' << p->pos.y << ' ' << p->pos.z;
            };
            switch (ele.kind) {
            case TELE_POINT:
                elements << "line";
                put(ele.pts[0]);
                put(ele.pts[0]);
                break;
            case TELE_LINE:
                elements << "line";
                put(ele.pts[0]);
                put(ele.pts[1]);
                break;
            case TELE_ARC:
                elements << "arc";
                put(ele.pts[0]);
                put(ele.pts[1]);
                put(ele.pts[2]);
                break;
            default:
                elements << "circle";
                put(ele.pts[0]);
                put(ele.pts[1]);
                put(ele.pts[2]);
                break;
            }
            elements << '\n';
        }
        input_ << "trace " << count << '\n' << elements.str() << "samples " << samples << '\n';
        labels_.push_back(label);
    }

    // Runs the reference; false with the reason when it cannot run.
    bool run(std::map<std::string, double>* deviations, std::string* why) const
    {
        std::string path = ::testing::TempDir() + "kestrova_deviation_XXXXXX";
        const int fd = mkstemp(path.data());
        if (fd < 0) {
            *why = "no temporary file";
            return false;
        }
        FILE* f = fdopen(fd, "w");
        std::fputs(input_.str().c_str(), f);
        std::fclose(f);
        const std::string cmd = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/curve_deviation.py " + path + " 2>&1";
        FILE* pipe = popen(cmd.c_str(), "r");
        char line[512] = {0};
        std::string last;
        while (pipe && std::fgets(line, sizeof line, pipe)) {
            char label[256] = {0};
            double d = 0.0;
            last = line;
            if (std::sscanf(line, "%255s %lf", label, &d) == 2) (*deviations)[label] = d;
        }
        const int rc = pipe ? pclose(pipe) : -1;
        std::remove(path.c_str());
        if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0 || deviations->size() != labels_.size()) {
            *why = "python3 with scipy is not available: " + last;
            return false;
        }
        return true;
    }

private:
    std::ostringstream input_;
    std::vector<std::string> labels_;
};

} // namespace approx_test
