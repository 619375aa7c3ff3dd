// The project display mesh: heights copied, normals blended cell by cell,
// colours by height around the base height, and refusals that write nothing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel/foundation/status.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "project/rop_fixtures.h"

using rop_test::FlatGrid;
using rop_test::MarkedGrid;
using rop_test::OwnedRop;

namespace {

constexpr float kTeal[3] = {0.0f, 192 / 255.0f, 192 / 255.0f};         // the default relief colour
constexpr float kGrey[3] = {192 / 255.0f, 192 / 255.0f, 192 / 255.0f}; // the default base colour

// A project of nx x ny nodes whose arrays hold three entries per node: x and y of each node as the
// workspace build makes them, z 9, normals and colours 0 (or `normal` in every entry).
Rop* NewProject(int nx, int ny, double normal = 0.0)
{
    RopWorkspaceParams block{};
    const std::size_t entries = 3 * static_cast<std::size_t>(nx) * ny;
    block.meshVertices = new std::vector<double>(entries, 9.0);
    block.meshNormals = new std::vector<double>(entries, normal);
    block.meshColors = new std::vector<float>(entries, 0.0f);
    block.meshIndices = new std::vector<int32_t>();
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            (*block.meshVertices)[3 * (i * ny + j)] = i;
            (*block.meshVertices)[3 * (i * ny + j) + 1] = j;
        }
    }
    Rop* project = nullptr;
    EXPECT_EQ(Rop::Create(ROP_WORKSPACE, L"P", &block, nullptr, nullptr, nullptr, nullptr, &project), KRT_OK);
    project->grid = FlatGrid(nx, ny, 0.0f);
    return project;
}

// A relief of the project whose grid is flat at `height`.
Rop* NewRelief(int nx, int ny, float height)
{
    RopReliefParams block{};
    Rop* relief = nullptr;
    EXPECT_EQ(Rop::Create(ROP_RELIEF, L"R", nullptr, &block, nullptr, nullptr, nullptr, &relief), KRT_OK);
    relief->grid = FlatGrid(nx, ny, height);
    return relief;
}

using DisplayMeshTest = rop_test::HandlerTest;

// Entries 3k .. 3k + 2 of an array.
template <typename T>
std::vector<T> Node(const std::vector<T>* entries, int k)
{
    return {(*entries)[3 * k], (*entries)[3 * k + 1], (*entries)[3 * k + 2]};
}

} // namespace

TEST_F(DisplayMeshTest, FlatProjectFromZeroNormalsBlendsTowardsTheLastCells)
{
    OwnedRop project;
    project.rop = NewProject(3, 3);
    ASSERT_EQ(opman->BuildDisplayMesh(project.rop, project.rop), KRT_OK);

    // z of each normal after one build, node (i, j) at [i][j]: the corners and edges meet one to four cells.
    const double z[3][3] = {{0.75, 0.875, 0.5}, {0.875, 0.984375, 0.875}, {0.5, 0.875, 0.75}};
    const RopWorkspaceParams& mesh = *project->workspace;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int k = i * 3 + j;
            EXPECT_EQ(Node(mesh.meshNormals, k), (std::vector<double>{0.0, 0.0, z[i][j]})) << i << ", " << j;
            EXPECT_EQ(Node(mesh.meshVertices, k), (std::vector<double>{double(i), double(j), 0.0})) << i << ", " << j;
            // One colour by default: the relief colour everywhere.
            EXPECT_EQ(Node(mesh.meshColors, k), (std::vector<float>{kTeal[0], kTeal[1], kTeal[2]}));
        }
    }
}

// A build from the grid the mesh already shows, unchanged, changes nothing (the operation just computed, then
// selected); a changed grid, or the same grid with a height changed in place, is built again. Each array's stamp
// moves only when that array changed.
TEST_F(DisplayMeshTest, TheSameGridAgainIsNotBuiltTwiceAndStampsMoveWithTheirArrays)
{
    OwnedRop project, relief;
    project.rop = NewProject(3, 3);
    relief.rop = NewRelief(3, 3, 0.5f);
    RopWorkspaceParams& mesh = *project->workspace;
    ASSERT_EQ(opman->BuildDisplayMesh(relief.rop, project.rop), KRT_OK);
    const std::vector<double> normals = *mesh.meshNormals;
    const int32_t vertices = mesh.verticesStamp, blended = mesh.normalsStamp, colours = mesh.coloursStamp;
    EXPECT_NE(vertices, 0);
    EXPECT_NE(colours, 0);
    EXPECT_EQ(mesh.meshGrid, relief->grid);

    ASSERT_EQ(opman->BuildDisplayMesh(relief.rop, project.rop), KRT_OK);
    EXPECT_EQ(*mesh.meshNormals, normals) << "blended once, not twice";
    EXPECT_EQ(mesh.verticesStamp, vertices);
    EXPECT_EQ(mesh.normalsStamp, blended);
    EXPECT_EQ(mesh.coloursStamp, colours);

    struct Case {
        const char* what;
        bool newId;   // the grid takes a new change stamp
        float height; // of node 4
    };
    const Case cases[] = {{"a height changed in place", false, 2.0f}, {"a new change stamp alone", true, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t before = mesh.normalsStamp;
        relief->grid->heights[4] = c.height;
        if (c.newId) relief->grid->id += 1000;
        ASSERT_EQ(opman->BuildDisplayMesh(relief.rop, project.rop), KRT_OK);
        EXPECT_NE(mesh.normalsStamp, before) << "built again";
        EXPECT_EQ((*mesh.meshVertices)[3 * 4 + 2], double(c.height));
        EXPECT_EQ(mesh.coloursStamp, colours) << "one colour everywhere: unchanged";
    }
    EXPECT_NE(mesh.verticesStamp, vertices) << "the height of node 4 moved once";
    const int32_t moved = mesh.verticesStamp;
    relief->grid->id += 1000;
    ASSERT_EQ(opman->BuildDisplayMesh(relief.rop, project.rop), KRT_OK);
    EXPECT_EQ(mesh.verticesStamp, moved) << "the same heights: positions unchanged";

    // Colours: the same again keep their stamp, other colours move it.
    ASSERT_EQ(opman->SetVertexColors(relief.rop, project.rop, handler->colorRelief, handler->colorBase, 0.001, 0),
              KRT_OK);
    EXPECT_EQ(mesh.coloursStamp, colours);
    ASSERT_EQ(opman->SetVertexColors(relief.rop, project.rop, 0x0000FF, 0x00FF00, 0.001, 0), KRT_OK);
    EXPECT_NE(mesh.coloursStamp, colours);
}

// The normals are those of the grid built from, whatever the mesh showed before: a grid with an operation taken out
// of it shades as a project that never had it, with no trace of the slopes it had.
TEST_F(DisplayMeshTest, NormalsShowTheGridBuiltFromAndNothingItShowedBefore)
{
    OwnedRop project, fresh, bumpy, flat;
    project.rop = NewProject(4, 4);
    fresh.rop = NewProject(4, 4);
    bumpy.rop = NewRelief(4, 4, 0.0f);
    flat.rop = NewRelief(4, 4, 0.25f);
    for (int k = 0; k < 16; ++k) bumpy->grid->heights[k] = float((k * 7) % 5);
    ASSERT_EQ(opman->BuildDisplayMesh(bumpy.rop, project.rop), KRT_OK);
    ASSERT_EQ(opman->BuildDisplayMesh(flat.rop, project.rop), KRT_OK);
    ASSERT_EQ(opman->BuildDisplayMesh(flat.rop, fresh.rop), KRT_OK);
    EXPECT_EQ(*project->workspace->meshNormals, *fresh->workspace->meshNormals);
    EXPECT_EQ(*project->workspace->meshVertices, *fresh->workspace->meshVertices);
}

TEST_F(DisplayMeshTest, ColoursByHeightAroundTheBaseHeight)
{
    struct Case {
        float height;
        int byHeight;
        bool relief; // relief colour, else base colour
    };
    const Case cases[] = {
        {0.0015f, 1, true},  {0.001f, 1, false}, {-0.001f, 1, false}, {0.0f, 1, false},
        {-0.0015f, 1, true}, {0.0f, 0, true},    {-0.001f, 0, true},
    };
    OwnedRop project, relief;
    project.rop = NewProject(1, 7);
    relief.rop = NewRelief(1, 7, 0.0f);
    for (int k = 0; k < 7; ++k) relief->grid->heights[k] = cases[k].height;

    // With the handler's colours: teal relief, grey base, by height once the display asks for it (the
    // first five cases are those by height).
    handler->reliefDisplayType = 1;
    ASSERT_EQ(opman->BuildDisplayMesh(relief.rop, project.rop), KRT_OK);
    for (int k = 0; k < 5; ++k) {
        const float* expected = cases[k].relief ? kTeal : kGrey;
        EXPECT_EQ(Node(project->workspace->meshColors, k), (std::vector<float>{expected[0], expected[1], expected[2]}))
            << cases[k].height;
    }

    // Red as the relief colour, green as the base colour; each node by its own case.
    for (int k = 0; k < 7; ++k) {
        relief->grid->heights[0] = cases[k].height;
        ASSERT_EQ(opman->SetVertexColors(relief.rop, project.rop, 0x0000FF, 0x00FF00, 0.001, cases[k].byHeight),
                  KRT_OK);
        EXPECT_EQ(Node(project->workspace->meshColors, 0),
                  cases[k].relief ? (std::vector<float>{1, 0, 0}) : (std::vector<float>{0, 1, 0}))
            << cases[k].height << " by height " << cases[k].byHeight;
    }
}

TEST_F(DisplayMeshTest, GridWithoutCellsCopiesHeightsOnly)
{
    OwnedRop project, relief;
    project.rop = NewProject(1, 4, 7.0);
    relief.rop = NewRelief(1, 4, 0.0f);
    GBUFFFree(&relief->grid);
    relief->grid = MarkedGrid(1, 4);
    ASSERT_EQ(opman->BuildDisplayMesh(relief.rop, project.rop), KRT_OK);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Node(project->workspace->meshVertices, k), (std::vector<double>{0.0, double(k), 0.5 * k + 0.25}));
        EXPECT_EQ(Node(project->workspace->meshNormals, k), (std::vector<double>{7.0, 7.0, 7.0}));
    }
}

TEST_F(DisplayMeshTest, AnotherProjectsWorkspaceLeavesTheMeshUntouched)
{
    OwnedRop project, other;
    project.rop = NewProject(3, 3);
    other.rop = NewProject(3, 3);
    other->grid->heights[4] = 5.0f;
    const RopWorkspaceParams before = *project->workspace;
    const std::vector<double> vertices = *before.meshVertices, normals = *before.meshNormals;
    const std::vector<float> colours = *before.meshColors;
    EXPECT_EQ(opman->BuildDisplayMesh(other.rop, project.rop), KRT_OK);
    EXPECT_EQ(*project->workspace->meshVertices, vertices);
    EXPECT_EQ(*project->workspace->meshNormals, normals);
    EXPECT_EQ(*project->workspace->meshColors, colours);
}

TEST_F(DisplayMeshTest, MismatchedGridsOrArraysAreRefusedWithoutWriting)
{
    struct Case {
        const char* what;
        void (*spoil)(Rop*& op, Rop*& project);
        int colours; // what SetVertexColors answers (BuildDisplayMesh always -1)
    };
    const Case cases[] = {
        {"no operation", [](Rop*& op, Rop*&) { op = nullptr; }, -1},
        {"no project", [](Rop*&, Rop*& project) { project = nullptr; }, -1},
        {"operation without grid", [](Rop*& op, Rop*&) { GBUFFFree(&op->grid); }, -1},
        {"project without grid", [](Rop*&, Rop*& project) { GBUFFFree(&project->grid); }, -1},
        {"other node count in y",
         [](Rop*& op, Rop*&) {
             GBUFFFree(&op->grid);
             op->grid = FlatGrid(3, 4, 1.0f);
         },
         -1},
        {"other node count in x",
         [](Rop*& op, Rop*&) {
             GBUFFFree(&op->grid);
             op->grid = FlatGrid(2, 3, 1.0f);
         },
         -1},
        {"grid without heights",
         [](Rop*& op, Rop*&) {
             std::free(op->grid->heights);
             op->grid->heights = nullptr;
         },
         -1},
        {"short vertex array", [](Rop*&, Rop*& project) { project->workspace->meshVertices->pop_back(); }, 0},
        {"no normal array",
         [](Rop*&, Rop*& project) {
             delete project->workspace->meshNormals;
             project->workspace->meshNormals = nullptr;
         },
         0},
        {"short colour array", [](Rop*&, Rop*& project) { project->workspace->meshColors->resize(26); }, -1},
    };
    for (const Case& c : cases) {
        OwnedRop project, relief;
        project.rop = NewProject(3, 3);
        relief.rop = NewRelief(3, 3, 1.0f);
        Rop* op = relief.rop;
        Rop* target = project.rop;
        c.spoil(op, target);
        const RopWorkspaceParams& mesh = *project->workspace;
        const std::vector<double> vertices = *mesh.meshVertices;
        const std::vector<float> colours = *mesh.meshColors;
        EXPECT_EQ(opman->BuildDisplayMesh(op, target), -1) << c.what;
        EXPECT_EQ(*mesh.meshVertices, vertices) << c.what;
        EXPECT_EQ(*mesh.meshColors, colours) << c.what;
        if (mesh.meshNormals) {
            EXPECT_EQ(*mesh.meshNormals, std::vector<double>(27, 0.0)) << c.what;
        }
        EXPECT_EQ(opman->SetVertexColors(op, target, 0xFF, 0xFF00, 0.001, 1), c.colours) << c.what;
    }

    // A project record without its workspace block has no arrays to fill.
    OwnedRop project, relief;
    project.rop = NewProject(3, 3);
    relief.rop = NewRelief(3, 3, 1.0f);
    RopWorkspaceParams* block = project->workspace;
    project->workspace = nullptr;
    EXPECT_EQ(opman->BuildDisplayMesh(relief.rop, project.rop), -1);
    EXPECT_EQ(opman->SetVertexColors(relief.rop, project.rop, 0xFF, 0xFF00, 0.001, 1), -1);
    project->workspace = block;
    EXPECT_EQ(*block->meshColors, std::vector<float>(27, 0.0f));
}
