// The STL files this project writes (a height grid's solid, a mesh, a part of
// several meshes), and binary files numpy writes as other programs do, read
// by the host's Import; a binary file cut short and a text file that is no
// STL are refused with their reasons.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/grid_stl.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/mesh_stl.h"
#include "kernel/mesh/part.h"
#include "platform/rhino/CRhinoScript.h"
#include "rhino_test_support.h"

namespace {

namespace fs = std::filesystem;

// Puts STL files into the test's own folder, runs the host's Import on each as a script of one
// line, and compares the mesh that arrives with the one that was written. Import hands back the
// failure text, and an empty text means that the file was read. LastMesh then looks at the newest
// object of the document, so it belongs after an import that succeeded. Facet counts come from the
// kernel's own reader and serve as a second opinion on the host's.
class ProjectStlFiles : public rhino_test::FolderDocumentTest {
protected:
    ProjectStlFiles() : FolderDocumentTest("kestrova-stl-files") {}
    // Imports the file; the reason of the failing line, empty when it was read.
    std::wstring Import(const fs::path& path)
    {
        ScriptLineQueue queue;
        // The quotes keep a path with spaces together as one argument.
        queue.Add(L"Import \"" + wide(path) + L"\"");
        if (RhinoRunScriptLines(queue, false) == 0) return L"";
        // A run that failed without a message gives "?", so that it cannot be taken for the empty
        // text of a success.
        return queue.failures.empty() ? L"?" : queue.failures[0];
    }
    const ON_Mesh& LastMesh() const
    {
        const auto& objects = RhinoApp().ActiveDoc()->Objects();
        // The cast is unchecked: the last object has to be a mesh.
        return *static_cast<const CRhinoMeshObject*>(objects.at(objects.size() - 1))->Mesh();
    }
    // Facets of an ASCII STL file, as the kernel counts them.
    static int32_t Facets(const fs::path& path)
    {
        std::FILE* file = std::fopen(path.c_str(), "r");
        // Stays -1 when the file cannot be opened, which no face count can equal.
        int32_t count = -1;
        if (file) {
            MESHCountStlFacets(file, &count);
            std::fclose(file);
        }
        return count;
    }
    static void ExpectBox(const ON_Mesh& mesh, const double low[3], const double high[3])
    {
        double min[3], max[3];
        mesh.GetBBox(min, max);
        for (int k = 0; k < 3; ++k) {
            // The tolerance allows for rounding: grid heights and the coordinates in binary STL
            // files are 32-bit floats.
            EXPECT_NEAR(min[k], low[k], 1e-4) << "axis " << k;
            EXPECT_NEAR(max[k], high[k], 1e-4) << "axis " << k;
        }
    }

};

// A unit square at height z, cut along the diagonal from (x0, 0) to (x0 + 1, 1). Both triangles
// run counterclockwise seen from above, in agreement with the normal. The caller gets the mesh to
// free or to hand on, or null when it could not be created.
Mesh* SquareMesh(double x0, double z)
{
    Mesh* mesh = nullptr;
    const int32_t capacity = 2;
    if (MESHCreate(L"square", &capacity, &mesh) != 0) return nullptr;
    const Point3 a[3] = {{x0, 0, z}, {x0 + 1, 0, z}, {x0 + 1, 1, z}};
    const Point3 b[3] = {{x0, 0, z}, {x0 + 1, 1, z}, {x0, 1, z}};
    const Point3 up{0, 0, 1};
    MESHAddTriangle(a, &up, mesh);
    MESHAddTriangle(b, &up, mesh);
    return mesh;
}

} // namespace

TEST_F(ProjectStlFiles, EverySolidTheKernelWritesIsImportedWhole)
{
    // A height grid's solid: a ridge over a 6 x 4 mm grid at 0.5 mm, top, walls and bottom.
    const Box box{{0.0, 0.0, 0.0, 6.0, 4.0, 3.0}};
    GBuff* grid = nullptr;
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.01, 0.5, 6.0, 4.0, &grid), 0);
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j)
            grid->heights[std::size_t(i) * grid->ny + j] =
                float(grid->basez + 3.0 * std::sin(M_PI * i / (grid->nx - 1)));
    const fs::path gridFile = folder / "grid.stl";
    std::FILE* file = std::fopen(gridFile.c_str(), "w");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(GBUFFWriteStlText(file, grid, 0, grid->nx - 1, 0, grid->ny - 1), 0);
    // Closing writes out what is still buffered; the facet count and the import below open the
    // file anew.
    std::fclose(file);
    // Copied now, because the expected box needs it after the grid is freed.
    const double base = grid->basez;
    GBUFFFree(&grid);
    // Rules out -1 and 0, so the comparison below is not one of two empty results.
    ASSERT_GT(Facets(gridFile), 0);
    EXPECT_EQ(Import(gridFile), L"");
    EXPECT_EQ(LastMesh().FaceCount(), Facets(gridFile));
    // The ridge reaches its full 3 only if a grid column lies at its middle, which takes an odd
    // nx. With 12 columns the highest would be 3 * sin(5 * pi / 11), about 2.97, and the check
    // would fail.
    const double gridLow[3] = {0, 0, base}, gridHigh[3] = {6, 4, base + 3};
    ExpectBox(LastMesh(), gridLow, gridHigh);

    // One mesh.
    Mesh* mesh = SquareMesh(0, 2);
    ASSERT_NE(mesh, nullptr);
    const fs::path meshFile = folder / "mesh.stl";
    file = std::fopen(meshFile.c_str(), "w");
    ASSERT_EQ(MESHWriteStl(file, mesh), 0);
    std::fclose(file);
    MESHFree(&mesh);
    EXPECT_EQ(Import(meshFile), L"");
    EXPECT_EQ(LastMesh().FaceCount(), 2);
    // The file lists six corners, three for each triangle; the two on the diagonal occur twice and
    // are merged on import.
    EXPECT_EQ(LastMesh().VertexCount(), 4);

    // A part: one solid per mesh, all of them one imported mesh.
    PartGeom* part = nullptr;
    ASSERT_EQ(PARTCreate(0, PART_TYPE_SHAPE, &part), 0);
    // The squares start at x 0, 2 and 4 and lie at z 0, 1 and 2, so together they reach from (0,
    // 0, 0) to (5, 1, 2). No pointer to them is kept here; freeing the part is the only release.
    for (int k = 0; k < 3; ++k) ASSERT_EQ(PARTAddMesh(SquareMesh(2.0 * k, k), part), 0);
    const fs::path partFile = folder / "part.stl";
    ASSERT_EQ(PARTWriteStl(wide(partFile).c_str(), part), 0);
    PARTFree(&part);
    EXPECT_EQ(Import(partFile), L"");
    EXPECT_EQ(LastMesh().FaceCount(), 6);
    const double partLow[3] = {0, 0, 0}, partHigh[3] = {5, 1, 2};
    ExpectBox(LastMesh(), partLow, partHigh);
    // One object for each import: the part's three solids did not become three objects.
    EXPECT_EQ(RhinoApp().ActiveDoc()->Objects().size(), 3u);
}

TEST_F(ProjectStlFiles, KeywordsAreReadInAnyCase)
{
    const std::string facet = "Facet Normal 0 0 1\n  OUTER loop\n vertex 0 0 0\n VERTEX 1 0 0\n Vertex 0 1 0\n"
                              " EndLoop\nENDFACET\n";
    // Two solids, the second without a name, hold the same facet. The stream is a temporary,
    // closed at the end of this statement, so the file is complete before the import.
    std::ofstream(folder / "mixed.stl") << "Solid mixed\n"
                                        << facet << "EndSolid mixed\nSOLID\n"
                                        << facet << "endsolid\n";
    EXPECT_EQ(Import(folder / "mixed.stl"), L"");
    EXPECT_EQ(LastMesh().FaceCount(), 2);
    // Both facets are kept, but their equal corners are merged across the two solids: 3 vertices,
    // not 6.
    EXPECT_EQ(LastMesh().VertexCount(), 3);
}

TEST_F(ProjectStlFiles, BinaryFilesOfNumpyAreReadAndACutOneOrTextRefused)
{
    const fs::path made = folder / "numpy";
    const std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/binary_stl.py " + made.string();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) listing += buffer;
    // pclose waits for the script and gives its exit status, so beyond this point its files are
    // finished. The output was read to its end first.
    ASSERT_EQ(pclose(pipe), 0) << command;

    std::istringstream lines(listing);
    int files = 0;
    for (std::string name; lines >> name;) {
        SCOPED_TRACE(name);
        int count = 0;
        double low[3], high[3];
        // Each entry of the listing is a file name, its triangle count, then the low and the high
        // corner of its box.
        lines >> count >> low[0] >> low[1] >> low[2] >> high[0] >> high[1] >> high[2];
        EXPECT_EQ(Import(made / name), L"");
        EXPECT_EQ(LastMesh().FaceCount(), count);
        ExpectBox(LastMesh(), low, high);
        ++files;
    }
    // Without this count an empty listing would skip the loop and pass.
    EXPECT_EQ(files, 2);
    const std::size_t objects = RhinoApp().ActiveDoc()->Objects().size();

    const fs::path cut = made / "cut.stl";
    // Four triangles need 84 + 4 * 50 = 284 bytes. The file's 250 hold three whole triangles and
    // 16 bytes of the fourth, and the import refuses it instead of keeping the three.
    EXPECT_EQ(Import(cut), L"1: Import: " + wide(cut) + L": binary STL: 4 triangles need 284 bytes, the file has 250");
    // A text file's bytes 80 to 83 are no count: it is named as text.
    const fs::path text = folder / "notes.stl";
    // With 301 bytes the file is long enough to have a count field. Its four letters read as a
    // number would give 1852730990 triangles, far from the file's real size.
    std::ofstream(text) << std::string(300, 'n') << "\n";
    EXPECT_EQ(Import(text), L"1: Import: " + wide(text) +
                                L": not an STL file: text that does not begin with \"solid\", and not the size of a "
                                L"binary STL file (84 + 50 bytes a triangle)");
    EXPECT_EQ(RhinoApp().ActiveDoc()->Objects().size(), objects) << "nothing added";
}
