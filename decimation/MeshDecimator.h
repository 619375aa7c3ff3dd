#pragma once
// The mesh decimator: reduces a height grid to a lighter triangle mesh for
// export. The grid is covered by axis-parallel rectangles of nodes, each as
// large as three tolerances allow (aspect ratio, limiting length, chordal
// deviation), which are then triangulated. A face whose triangles leave a
// node farther than the chordal deviation from them is split until none
// does, so the deviation bounds the emitted mesh itself.
//
// The caller's mask marks relief nodes (entry not 0) and flat nodes (0). A
// decimator made for the relief part emits every triangle with at least one
// relief corner; one made for the flat part emits those whose corners are all
// flat. Both see the same subdivision, so two decimators of one grid hand out
// the same vertex list and between them every triangle exactly once.
// Triangles are counter-clockwise seen from +z; a triangle flat in plan (a
// sliver along a side) faces the up normal of its face.
//
// A decimator serves one grid: construct, DecimateGrid once, read the counts
// and copies, destroy. DecimateGrid returns KRT_OK, KRT_ERR_ARG (nx or ny
// below 1, a null array, a cell not positive and finite, a box corner not
// finite, more than 2^31 - 1 nodes, a second call), KRT_ERR_ABORTED (the
// abort check said so; polled per seed and per face), KRT_ERR_NOMEM or
// KRT_ERR_EMPTY (a broken subdivision: a covered node on no edge); on any
// failure the result is empty.

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "decimation/DecimatorGrid.h"
#include "decimation/DecimatorRecords.h"
#include "decimation/EarClipper.h"
#include "kernel/foundation/status.h"

class CRectangleBuilder;

class CMeshDecimator {
public:
    // part: true for the relief part, false for the flat part.
    CMeshDecimator(double aspectRatio, double limitingLength, double chordalDeviation, bool part);
    ~CMeshDecimator();
    CMeshDecimator(const CMeshDecimator&) = delete;
    CMeshDecimator& operator=(const CMeshDecimator&) = delete;

    // ---- Entry points ----

    // Decimates nx x ny heights (node (i, j) at i * ny + j) with the mask, both borrowed for the call; node (i, j)
    // lies at (xmin + i * cell, ymin + j * cell).
    int DecimateGrid(double cell, const float* heights, const int* mask, int nx, int ny, double xmin, double ymin,
                     double zmin, double xmax, double ymax, double zmax, const std::function<bool()>& abort = {});
    // Stores the input and sizes the node flags without decimating; KRT_OK or KRT_ERR_ARG as DecimateGrid.
    int SetGrid(double cell, const float* heights, const int* mask, int nx, int ny, double xmin, double ymin,
                double zmin, double xmax, double ymax, double zmax);
    int GetVertexCount() const { return static_cast<int>(m_vertices.size()); }
    int GetTriangleCount() const { return static_cast<int>(m_indices.size() / 3); }
    // Writes vertex k as x, y, z (the points' floats, widened) at out[3k], out[3k + 1], out[3k + 2].
    void GetVertices(double* out) const;
    // Copies the three point ids of every emitted triangle.
    void GetTriangleIndices(int* out) const;

    // ---- Diagnostics ----

    // The triangles as ASCII STL text (7 lines each, 2 more); KRT_OK, KRT_ERR_ARG (an index out of range),
    // KRT_ERR_OPEN or KRT_ERR_WRITE_TEXT.
    static int WriteStlDump(const char* path, const double* vertices, int vertexCount, const int* indices,
                            int triangleCount);
    // "Point" lines of every triangle whose first corner is flat and whose others are relief; statuses as above.
    int WriteBoundaryPoints(const char* path) const;
    // "x y height" of every flat node higher than 0.0001; statuses as above.
    int WriteReliefBoundaryNodes(const char* path) const;
    // "Line" records of a face's outline: bottom, right, top backwards, left backwards.
    static void WriteFaceOutline(std::FILE* file, const CDecimatorFace& face);
    // "Line" records of a triangle's three sides and a rule; nothing without a file.
    static void WriteTriangleOutline(std::FILE* file, const CDecimatorTriangle& triangle);
    static void WritePoint(std::FILE* file, const CDecimatorPoint& point);
    // True when every corner of every triangle is the point stored at its id.
    bool CheckTriangleVertices() const;
    // True when points, edges and faces link to each other consistently (see the source for the list).
    static bool CheckTopology(const std::vector<CDecimatorPoint*>& points, const CDecimatorEdgeMap& columnEdges,
                              const CDecimatorEdgeMap& rowEdges, const std::vector<CDecimatorFace*>& faces);

    // ---- The structure, read only ----

    const CDecimatorGrid& GetGrid() const { return *m_grid; }
    const std::vector<CDecimatorPoint*>& GetPoints() const { return m_vertices; }
    const std::vector<CDecimatorFace*>& GetFaces() const { return m_faces; }
    const CDecimatorEdgeMap& GetColumnEdges() const { return m_columnEdges; }
    const CDecimatorEdgeMap& GetRowEdges() const { return m_rowEdges; }
    const std::vector<CDecimatorTriangle*>& GetTriangles() const { return m_triangles; }
    const CSliverList& GetSlivers() const { return m_slivers; }
    // True when the rectangle pass kept every rectangle it grew.
    bool RectanglesSucceeded() const { return m_rectanglesSucceeded; }

private:
    int BuildRectangles(const std::function<bool()>& abort);
    int RefineFaces(const std::function<bool()>& abort);
    int TriangulateFaces(const std::function<bool()>& abort);
    void TriangulateFace(CDecimatorFace* face);
    std::vector<CEar> CutIntoEars(const CDecimatorFace& face, const std::vector<CDecimatorPoint*>& outline) const;
    std::vector<CIndexPair> ToGridIndices(const std::vector<CDecimatorPoint*>& outline) const;
    bool WorstNode(const CDecimatorFace& face, int* iw, int* jw) const;
    void EmitTriangle(CDecimatorPoint* p0, CDecimatorPoint* p1, CDecimatorPoint* p2, CDecimatorFace* face);
    static bool IsCounterClockwise(const CDecimatorPoint& p0, const CDecimatorPoint& p1, const CDecimatorPoint& p2,
                                   bool* degenerate);
    int StoreGrid(double cell, const float* heights, const int* mask, int nx, int ny, double xmin, double ymin,
                  double zmin, double xmax, double ymax, double zmax);
    void Clear();

    std::unique_ptr<CDecimatorGrid> m_grid;       // the input and the node flags
    std::vector<CDecimatorFace*> m_faces;         // accepted rectangles in creation order; owned
    std::vector<CDecimatorTriangle*> m_triangles; // emitted triangles in emission order; owned
    CDecimatorEdgeMap m_columnEdges;              // y-edges by column; owned
    CDecimatorEdgeMap m_rowEdges;                 // x-edges by row; owned
    double m_aspectRatio;                         // smallest shorter/longer side, in cells
    double m_limitingLength;                      // largest rectangle diagonal, model units
    double m_chordalDeviation;                    // largest node distance from the mesh, model units
    bool m_part;                                  // true: relief part; false: flat part
    std::vector<CDecimatorPoint*> m_vertices;     // every point made, in id order; owned
    std::vector<int> m_indices;                   // three point ids per emitted triangle
    CSliverList m_slivers;                        // emitted triangles flat in plan
    std::unique_ptr<CRectangleBuilder> m_builder; // the rectangle pass, kept while faces are split
    bool m_used = false;                          // DecimateGrid has run
    bool m_rectanglesSucceeded = true;
};
