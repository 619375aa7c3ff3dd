// The host's own commands, run from script lines with their numbers on the
// line. Each is a command of the table: it runs between OnBeginCommand and
// OnEndCommand and its changes make one undo step.

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/opennurbs/ON_ArcCurve.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_LineCurve.h"
#include "platform/opennurbs/ON_NurbsCurve.h"
#include "platform/opennurbs/ON_NurbsSurface.h"
#include "platform/opennurbs/ON_PolylineCurve.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoDocFile.h"
#include "platform/rhino/CRhinoPlugIn.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/RhinoScriptWords.h"
#include "platform/rhino/RhinoStl.h"
#include "platform/win32/wide_text.h"

namespace {

constexpr double pi = 3.14159265358979323846;


// ---- Words ----

CRhinoCommand::result fail(std::wstring* reason, const std::wstring& text)
{
    *reason = text;
    // Handing the result back lets a caller store its reason and leave in one return statement.
    return CRhinoCommand::failure;
}

// Exactly `count` numbers after the verb.
bool exactNumbers(const ScriptLine& line, std::size_t count, const wchar_t* usage, double* values, std::wstring* reason)
{
    // RhinoScriptNumbers looks only for missing words, so surplus ones have to be refused here.
    // The extra 1 is the verb: `Point 1 2 3 4` has five words against a limit of four.
    if (line.words.size() > count + 1) {
        *reason = line.words[0] + L": too many words (" + usage + L")";
        return false;
    }
    // Values are written as they are read, so after a bad word the array may be partly filled.
    // Callers must return on false without reading it.
    return RhinoScriptNumbers(line, 1, count, usage, values, reason);
}

// Points given as x y z triples after the verb, at least `minimum`.
bool pointList(const ScriptLine& line, std::size_t minimum, const wchar_t* usage, std::vector<ON_3dPoint>* points,
               std::wstring* reason)
{
    // The verb must be present: the subtraction is unsigned and would wrap for a line without
    // words.
    const std::size_t numbers = line.words.size() - 1;
    // With a minimum of 2, six numbers make two points and pass, three make one point and fail,
    // and seven fail on the remainder.
    if (numbers % 3 != 0 || numbers / 3 < minimum) {
        *reason = line.words[0] + L": " + std::to_wstring(minimum) + L" or more points of three numbers wanted (" +
                  usage + L")";
        return false;
    }
    // The numbers are read into a buffer first, so a bad word leaves the caller's points as they
    // were.
    std::vector<double> values(numbers);
    if (!RhinoScriptNumbers(line, 1, numbers, usage, values.data(), reason)) return false;
    for (std::size_t i = 0; i < numbers; i += 3) points->emplace_back(values[i], values[i + 1], values[i + 2]);
    return true;
}

// Turns what the document's Add calls return into a command result: a null object becomes a
// failure that names the verb.
CRhinoCommand::result added(const CRhinoObject* object, const ScriptLine& line, std::wstring* reason)
{
    if (object) return CRhinoCommand::success;
    return fail(reason, line.words[0] + L": the document refused the geometry");
}

// Live objects of the document, selected ones only when asked.
ON_SimpleArray<const CRhinoObject*> liveObjects(CRhinoDoc& doc, bool selected_only)
{
    // Gathers pointers into a separate list, so that callers can delete, hide or move the objects
    // without walking the document's own list while it changes. The objects still belong to the
    // document.
    ON_SimpleArray<const CRhinoObject*> objects;
    for (const CRhinoObject* object : doc.Objects())
        if (!object->IsDeleted() && (!selected_only || object->IsSelected())) objects.Append(object);
    return objects;
}

// Objects named by serial numbers after the verb; each must be live in the document.
bool objectsOfLine(const ScriptLine& line, CRhinoDoc& doc, ON_SimpleArray<const CRhinoObject*>* objects,
                   std::wstring* reason)
{
    std::vector<unsigned int> serials;
    // Besides plain serial numbers this accepts a kind of object, or `last <n> <kind>`, and gives
    // serial numbers in each case.
    if (!RhinoScriptSerials(line, 1, doc, &serials, reason)) return false;
    for (unsigned int serial : serials) {
        const CRhinoObject* object = doc.LookupObjectByRuntimeSerialNumber(serial);
        // Typed serial numbers have been checked only for their form, so one that was never given
        // out, or whose object was deleted, is caught here.
        if (!object || object->IsDeleted()) {
            *reason = line.words[0] + L": no object " + std::to_wstring(serial);
            return false;
        }
        // Duplicates are kept, so `Sel 5 5` lists object 5 twice. When a later number fails, the
        // earlier objects are already in the list, and callers drop it on false.
        objects->Append(object);
    }
    return true;
}

// Used by commands that act on the selection or the whole document. A stray word such as the 5 in
// `Delete 5` is refused instead of being ignored while something else is deleted.
bool noWords(const ScriptLine& line, std::wstring* reason)
{
    if (line.words.size() == 1) return true;
    *reason = line.words[0] + L": takes no words";
    return false;
}

// ---- Geometry ----

CRhinoCommand::result runPoint(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    double p[3];
    if (!exactNumbers(line, 3, L"Point x y z", p, reason)) return CRhinoCommand::failure;
    return added(doc.AddPointObject(ON_3dPoint(p[0], p[1], p[2])), line, reason);
}

CRhinoCommand::result runLine(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    double p[6];
    if (!exactNumbers(line, 6, L"Line x0 y0 z0 x1 y1 z1", p, reason)) return CRhinoCommand::failure;
    const ON_3dPoint from(p[0], p[1], p[2]), to(p[3], p[4], p[5]);
    // The comparison is exact, with no tolerance: ends that differ at all in one coordinate pass
    // this test.
    if (from.x == to.x && from.y == to.y && from.z == to.z) return fail(reason, L"Line: its ends are the same point");
    return added(doc.AddCurveObject(ON_LineCurve(from, to)), line, reason);
}

CRhinoCommand::result runPolyline(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    std::vector<ON_3dPoint> points;
    // Two points are the least that make a segment. Nothing closes the polyline here, so a closed
    // one must repeat its first point at the end, as runRectangle does.
    if (!pointList(line, 2, L"Polyline x y z x y z ...", &points, reason)) return CRhinoCommand::failure;
    return added(doc.AddCurveObject(ON_PolylineCurve(points)), line, reason);
}

CRhinoCommand::result runCircle(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    double c[4];
    if (!exactNumbers(line, 4, L"Circle cx cy cz radius", c, reason)) return CRhinoCommand::failure;
    // Infinite and not-a-number values never get this far, because RhinoScriptNumber refuses them,
    // so a plain comparison is enough.
    if (c[3] <= 0.0) return fail(reason, L"Circle: the radius must be above 0");
    // A circle is an arc curve whose sweep is the full turn of 2 pi.
    return added(doc.AddCurveObject(ON_ArcCurve(ON_3dPoint(c[0], c[1], c[2]), c[3], 2.0 * pi)), line, reason);
}

CRhinoCommand::result runArc(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    double a[6];
    if (!exactNumbers(line, 6, L"Arc cx cy cz radius start_degrees end_degrees", a, reason))
        return CRhinoCommand::failure;
    // The curve takes a start direction and a sweep in radians, not two angles. `Arc 0 0 0 5 90
    // 180` gives a start of pi/2 and a sweep of pi/2.
    const double start = a[4] * pi / 180.0, sweep = (a[5] - a[4]) * pi / 180.0;
    if (a[3] <= 0.0) return fail(reason, L"Arc: the radius must be above 0");
    // The end must be the larger number: 350 to 10 is a sweep of -340 degrees and is refused,
    // while 350 to 370 draws those 20 degrees. Equal angles are refused too, so a full turn is
    // written 0 360.
    if (!(sweep > 0.0 && sweep <= 2.0 * pi))
        return fail(reason, L"Arc: the end angle must follow the start by up to 360");
    // The axes are turned by the start angle so that the sweep can begin at zero. For a start of
    // 90 degrees the x axis becomes (0, 1, 0) and the y axis (-1, 0, 0), up to rounding, which
    // keeps the arc counter-clockwise seen from above.
    const ON_3dPoint xaxis(std::cos(start), std::sin(start), 0.0), yaxis(-std::sin(start), std::cos(start), 0.0);
    return added(doc.AddCurveObject(ON_ArcCurve(ON_3dPoint(a[0], a[1], a[2]), xaxis, yaxis, a[3], sweep)), line,
                 reason);
}

// A clamped, uniform NURBS curve through its control points, of degree 3 (less when there are fewer points).
CRhinoCommand::result runCurve(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    std::vector<ON_3dPoint> points;
    if (!pointList(line, 2, L"Curve x y z x y z ...", &points, reason)) return CRhinoCommand::failure;
    const int count = static_cast<int>(points.size());
    // A curve needs at least one more control point than its degree: two points give degree 1,
    // three give 2, and four or more give 3.
    const int degree = count - 1 < 3 ? count - 1 : 3;
    // The constructor wants the order, which is the degree plus one. The false makes the curve
    // non-rational, so each control point is three plain coordinates without a weight.
    ON_NurbsCurve nurbs(3, false, degree + 1, count);
    for (int i = 0; i < count; ++i) {
        const double cv[3] = {points[i].x, points[i].y, points[i].z};
        nurbs.SetCV(i, ON::not_rational, cv);
    }
    // Knots follow the openNURBS count, degree + count - 1, without the extra knot at each end
    // that some other conventions have. Clamping k between 0 and count - degree repeats the end
    // values degree times, which makes the curve start and end on its outer control points. Five
    // points of degree 3 give 0 0 0 1 2 2 2.
    for (int i = 0; i < nurbs.KnotCount(); ++i) {
        const int k = i - degree + 1;
        nurbs.SetKnot(i, k < 0 ? 0.0 : (k > count - degree ? count - degree : k));
    }
    return added(doc.AddCurveObject(nurbs), line, reason);
}

// The rectangle's words: x0 y0 x1 y1 and an optional z; false with the reason for a rectangle without area.
bool rectangleWords(const ScriptLine& line, const wchar_t* usage, double* r, std::wstring* reason)
{
    // Set before the numbers are read, so z stays 0 when the line gives only four.
    r[4] = 0.0;
    // Six words are the verb and five numbers. Any other length is checked against four, so a
    // shorter line is reported as missing numbers and a longer one as having too many words.
    const std::size_t count = line.words.size() == 6 ? 5 : 4;
    if (!exactNumbers(line, count, usage, r, reason)) return false;
    // Only equality is refused. The corners may come in any order, so r[0] can be greater than
    // r[2] and callers must not take them as sorted.
    if (r[0] == r[2] || r[1] == r[3]) {
        *reason = line.words[0] + L": the corners must differ in x and in y";
        return false;
    }
    return true;
}

CRhinoCommand::result runRectangle(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    double r[5];
    if (!rectangleWords(line, L"Rectangle x0 y0 x1 y1 [z]", r, reason)) return CRhinoCommand::failure;
    // The first corner is repeated as the fifth point to close the outline. It runs
    // counter-clockwise from above when both x and y grow from the first corner to the second, and
    // clockwise when just one of them falls.
    const std::vector<ON_3dPoint> corners = {
        {r[0], r[1], r[4]}, {r[2], r[1], r[4]}, {r[2], r[3], r[4]}, {r[0], r[3], r[4]}, {r[0], r[1], r[4]}};
    return added(doc.AddCurveObject(ON_PolylineCurve(corners)), line, reason);
}

// A one-face brep: the face is its whole bilinear surface, bounded by four edges.
CRhinoCommand::result runPlaneSurface(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    double r[5];
    if (!rectangleWords(line, L"PlaneSrf x0 y0 x1 y1 [z]", r, reason)) return CRhinoCommand::failure;
    ON_Brep brep;
    // Order 2 with two control points in each direction makes the surface bilinear. It is made
    // with new because the brep keeps its surfaces and curves by pointer and, as in openNURBS,
    // owns them once they are in its arrays; they are not to be deleted here.
    ON_NurbsSurface* surface = new ON_NurbsSurface(3, false, 2, 2, 2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // The first index runs along x and the second along y, so control point (1, 0) lies at
            // x1, y0. The parameter corners and side names below depend on this.
            const double cv[3] = {i ? r[2] : r[0], j ? r[3] : r[1], r[4]};
            surface->SetCV(i, j, ON::not_rational, cv);
        }
    // Two knots, 0 and 1, give each direction the domain 0 to 1, so the surface's corners are
    // exactly the uv values listed below.
    for (int dir = 0; dir < 2; ++dir) {
        surface->SetKnot(dir, 0, 0.0);
        surface->SetKnot(dir, 1, 1.0);
    }
    brep.m_S.push_back(surface);
    // Corners counter-clockwise in the parameter plane: (0,0), (1,0), (1,1), (0,1).
    const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Side k is the one the trim from corner k to the next runs along: the first goes from (0,0)
    // to (1,0) on v = 0, which is south, the second on u = 1, which is east. Reordering the
    // corners means reordering these too.
    const ON_Surface::ISO sides[4] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
    // The vertices are evaluated on the surface, so they agree with the trims' parameter corners.
    // They must be in place before the next loop, which builds the edge curves from them.
    for (int k = 0; k < 4; ++k) brep.m_V.push_back(ON_BrepVertex{surface->PointAt(uv[k][0], uv[k][1])});
    ON_BrepLoop loop;
    // One index serves for the 3D curve, the 2D curve, the edge, the trim and its start vertex,
    // because each of those arrays starts empty and gains one entry a pass, in step. Adding an
    // entry to just one of them would make the stored indices point at the wrong parts.
    for (int k = 0; k < 4; ++k) {
        // Wraps from 3 back to 0, so the last side ends on the first vertex and the loop closes.
        const int next = (k + 1) % 4;
        brep.m_C3.push_back(new ON_LineCurve(brep.m_V[k].point, brep.m_V[next].point));
        ON_LineCurve* trimCurve =
            new ON_LineCurve(ON_3dPoint(uv[k][0], uv[k][1], 0), ON_3dPoint(uv[next][0], uv[next][1], 0));
        // A trim curve lives in the surface's parameter plane, so it is marked two-dimensional
        // although it is built from 3D points with z 0.
        trimCurve->m_dim = 2;
        brep.m_C2.push_back(trimCurve);
        ON_BrepEdge edge;
        edge.m_c3i = k;
        edge.m_vi[0] = k;
        edge.m_vi[1] = next;
        // Each edge is used by a single trim, since there is no neighbouring face. That is why the
        // trim's type below is boundary.
        edge.m_ti = {k};
        brep.m_E.push_back(edge);
        ON_BrepTrim trim;
        trim.m_c2i = k;
        trim.m_ei = k;
        trim.m_vi[0] = k;
        trim.m_vi[1] = next;
        trim.m_type = ON_BrepTrim::boundary;
        trim.m_iso = sides[k];
        brep.m_T.push_back(trim);
        // Trims are listed head to tail, counter-clockwise in the parameter plane, which is the
        // direction of an outer loop.
        loop.m_ti.push_back(k);
    }
    brep.m_L.push_back(loop);
    ON_BrepFace face;
    // The face refers to the only loop and the only surface by index 0, the places they were given
    // in the brep's arrays.
    face.m_li = {0};
    face.m_si = 0;
    brep.m_F.push_back(face);
    return added(doc.AddBrepObject(brep), line, reason);
}

// A closed mesh box of six quads, each turned outward.
CRhinoCommand::result runBox(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    double b[6];
    if (!exactNumbers(line, 6, L"Box x0 y0 z0 x1 y1 z1", b, reason)) return CRhinoCommand::failure;
    // Sorting the corners lets them be given in any order. It also keeps the quads below turned
    // outward: with one axis reversed, the same vertex order would face inward.
    const double x0 = std::fmin(b[0], b[3]), x1 = std::fmax(b[0], b[3]);
    const double y0 = std::fmin(b[1], b[4]), y1 = std::fmax(b[1], b[4]);
    const double z0 = std::fmin(b[2], b[5]), z1 = std::fmax(b[2], b[5]);
    if (x0 == x1 || y0 == y1 || z0 == z1) return fail(reason, L"Box: the corners must differ in x, y and z");
    ON_Mesh mesh;
    // The bits of k choose the corner: 1 for x, 2 for y, 4 for z. Vertex 5 is therefore (x1, y0,
    // z1).
    for (int k = 0; k < 8; ++k)
        mesh.m_V.emplace_back(static_cast<float>(k & 1 ? x1 : x0), static_cast<float>(k & 2 ? y1 : y0),
                              static_cast<float>(k & 4 ? z1 : z0));
    // In order: bottom, top, low y, high y, low x, high x. Each quad runs counter-clockwise seen
    // from outside. The bottom goes 0, 2, 3, 1, along y first and then x, so its normal points
    // down.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) mesh.m_F.push_back(ON_MeshFace{{q[0], q[1], q[2], q[3]}});
    return added(doc.AddMeshObject(mesh), line, reason);
}

// ---- Files ----

bool oneWord(const ScriptLine& line, const wchar_t* usage, std::wstring* reason)
{
    if (line.words.size() == 2) return true;
    *reason = line.words[0] + L": " + usage;
    return false;
}

CRhinoCommand::result runImportStl(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    if (!oneWord(line, L"Import <file.stl>", reason)) return CRhinoCommand::failure;
    ON_Mesh mesh;
    std::wstring why;
    // The file is read into a local mesh, so a failed read adds nothing to the document.
    if (!RhinoReadStlFile(Utf8FromWide(line.words[1]), mesh, why))
        return fail(reason, L"Import: " + line.words[1] + L": " + why);
    CRhinoMeshObject* object = doc.AddMeshObject(mesh);
    // The serial number is printed because later lines can name the object by it, as in `Sel
    // <number>`.
    if (object)
        RhinoApp().Print(L"Import: %d triangles as object %u\n", mesh.FaceCount(), object->RuntimeSerialNumber());
    return added(object, line, reason);
}

CRhinoCommand::result runExportStl(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    if (!oneWord(line, L"Export <file.stl>", reason)) return CRhinoCommand::failure;
    // Borrowed pointers into the document's mesh objects. They are used up within this function,
    // which changes nothing in the document meanwhile.
    std::vector<const ON_Mesh*> meshes;
    const ON_SimpleArray<const CRhinoObject*> selected = liveObjects(doc, true);
    // Selected objects that are not meshes are passed over without a word: two meshes and a curve
    // export the two meshes.
    for (int i = 0; i < selected.Count(); ++i)
        if (const CRhinoMeshObject* mesh = dynamic_cast<const CRhinoMeshObject*>(selected[i]))
            if (mesh->Mesh()) meshes.push_back(mesh->Mesh());
    // Checked before anything is written, so a line without a selected mesh does not touch the
    // file it names.
    if (meshes.empty()) return fail(reason, L"Export: no mesh is selected");
    const std::string text = RhinoWriteStlAscii(meshes, "kestrova");
    std::wstring why;
    if (!RhinoWriteFileAtomically(Utf8FromWide(line.words[1]), std::vector<unsigned char>(text.begin(), text.end()),
                                  why))
        return fail(reason, L"Export: " + line.words[1] + L": " + why);
    return CRhinoCommand::success;
}

// The document argument is unnamed because opening, like saving below, goes through the
// application.
CRhinoCommand::result runOpen(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    if (!oneWord(line, L"Open <file>", reason)) return CRhinoCommand::failure;
    if (!RhinoApp().FileOpen(line.words[1].c_str()))
        return fail(reason, L"Open: " + line.words[1] + L" was not opened");
    return CRhinoCommand::success;
}

CRhinoCommand::result runSave(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    if (line.words.size() > 2) return fail(reason, L"Save: Save [file]");
    // Without a file word an empty path goes to FileSave, which decides what to do with it.
    const std::wstring path = line.words.size() == 2 ? line.words[1] : std::wstring();
    if (!RhinoApp().FileSave(path.c_str(), CRhinoFileWriteOptions()))
        return fail(reason, L"Save: the document was not saved");
    return CRhinoCommand::success;
}

CRhinoCommand::result runSaveAs(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    CRhinoFileWriteOptions options;
    std::wstring path;
    // The options and the file may come in any order, and a word that fits none of the branches
    // ends the command before anything is saved.
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        const std::wstring& word = line.words[i];
        // Only the pair `--version 3` is taken. Another number, or `--version` as the last word,
        // reaches the final branch and is refused, because a word starting with two dashes cannot
        // be the path.
        if (word == L"--version" && i + 1 < line.words.size() && line.words[i + 1] == L"3") {
            options.SetMode(7, true);
            // Steps over the 3, which would otherwise be taken for the path or refused as a second
            // one.
            ++i;
        } else if (word == L"--selected") {
            options.SetMode(0, true);
        } else if (path.empty() && word.rfind(L"--", 0) != 0) {
            // The first word without leading dashes is the path. A second one is refused, since
            // path is no longer empty.
            path = word;
        } else {
            return fail(reason,
                        L"SaveAs: \"" + word + L"\" is not understood (SaveAs <file> [--version 3] [--selected])");
        }
    }
    // Unlike Save, this command needs a file: options alone are not enough.
    if (path.empty()) return fail(reason, L"SaveAs: SaveAs <file> [--version 3] [--selected]");
    if (!RhinoApp().FileSave(path.c_str(), options)) return fail(reason, L"SaveAs: the document was not saved");
    return CRhinoCommand::success;
}

// ---- Selection and changes ----

CRhinoCommand::result runSelect(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    ON_SimpleArray<const CRhinoObject*> objects;
    if (!objectsOfLine(line, doc, &objects, reason)) return CRhinoCommand::failure;
    // The whole list is checked before the first change, so one object that cannot be selected
    // leaves the selection as it was. Objects already selected pass without the test.
    for (int i = 0; i < objects.Count(); ++i)
        if (!objects[i]->IsSelected() && !objects[i]->IsSelectable())
            return fail(reason,
                        L"Sel: object " + std::to_wstring(objects[i]->RuntimeSerialNumber()) + L" cannot be selected");
    doc.SelectObjects(objects, true);
    return CRhinoCommand::success;
}

CRhinoCommand::result runDeselect(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    ON_SimpleArray<const CRhinoObject*> objects;
    if (!objectsOfLine(line, doc, &objects, reason)) return CRhinoCommand::failure;
    // Deselecting needs no test of whether an object can be selected, so there is no loop like the
    // one in runSelect.
    doc.SelectObjects(objects, false);
    return CRhinoCommand::success;
}

CRhinoCommand::result runSelectAll(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    if (!noWords(line, reason)) return CRhinoCommand::failure;
    doc.SelectAll();
    return CRhinoCommand::success;
}

CRhinoCommand::result runSelectNone(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    if (!noWords(line, reason)) return CRhinoCommand::failure;
    doc.UnselectAll();
    return CRhinoCommand::success;
}

// The selected objects, or a failure naming the command when there are none.
bool selection(const ScriptLine& line, CRhinoDoc& doc, ON_SimpleArray<const CRhinoObject*>* objects,
               std::wstring* reason)
{
    *objects = liveObjects(doc, true);
    if (objects->Count() > 0) return true;
    *reason = line.words[0] + L": nothing is selected";
    return false;
}

CRhinoCommand::result runDeleteSelected(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    ON_SimpleArray<const CRhinoObject*> objects;
    // The order matters for the message: a surplus word is reported before an empty selection.
    if (!noWords(line, reason) || !selection(line, doc, &objects, reason)) return CRhinoCommand::failure;
    int deleted = 0;
    // The loop goes on after a refusal, so when the failure is reported the other objects have
    // already been deleted.
    for (int i = 0; i < objects.Count(); ++i) deleted += doc.DeleteObject(CRhinoObjRef(objects[i])) ? 1 : 0;
    if (deleted < objects.Count()) return fail(reason, L"Delete: some selected objects cannot be deleted");
    return CRhinoCommand::success;
}

CRhinoCommand::result runMove(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    double d[3];
    ON_SimpleArray<const CRhinoObject*> objects;
    // The numbers are read first, so a bad number is reported even when nothing is selected.
    if (!exactNumbers(line, 3, L"Move dx dy dz", d, reason) || !selection(line, doc, &objects, reason))
        return CRhinoCommand::failure;
    // The transform answers with the number of objects it moved, and fewer than were selected
    // counts as a failure.
    if (doc.TransformObjects(objects, ON_Xform::Translation(ON_3dPoint(d[0], d[1], d[2]))) < objects.Count())
        return fail(reason, L"Move: some selected objects cannot be moved");
    return CRhinoCommand::success;
}

CRhinoCommand::result runHide(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    ON_SimpleArray<const CRhinoObject*> objects;
    if (!noWords(line, reason) || !selection(line, doc, &objects, reason)) return CRhinoCommand::failure;
    for (int i = 0; i < objects.Count(); ++i) doc.HideObject(CRhinoObjRef(objects[i]));
    return CRhinoCommand::success;
}

// Shows every hidden object.
CRhinoCommand::result runShow(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    if (!noWords(line, reason)) return CRhinoCommand::failure;
    // Objects are taken whether selected or not, since a hidden object need not be in the
    // selection.
    const ON_SimpleArray<const CRhinoObject*> objects = liveObjects(doc, false);
    for (int i = 0; i < objects.Count(); ++i)
        if (objects[i]->IsHidden()) doc.ShowObject(CRhinoObjRef(objects[i]));
    return CRhinoCommand::success;
}

CRhinoCommand::result runUndo(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    if (!noWords(line, reason)) return CRhinoCommand::failure;
    return doc.Undo() ? CRhinoCommand::success : fail(reason, L"Undo: there is nothing to undo");
}

CRhinoCommand::result runRedo(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    if (!noWords(line, reason)) return CRhinoCommand::failure;
    return doc.Redo() ? CRhinoCommand::success : fail(reason, L"Redo: there is nothing to redo");
}

// ---- Settings ----

CRhinoCommand::result runOptions(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    // One accepted unit with its long and short name. Both must be in lower case here, because the
    // typed word is lowered before it is compared.
    struct Unit {
        const wchar_t* name;
        const wchar_t* shortName;
        ON::unit_system system;
    };
    static const Unit units[] = {
        {L"microns", L"um", ON::microns},
        {L"millimeters", L"mm", ON::millimeters},
        {L"centimeters", L"cm", ON::centimeters},
        {L"meters", L"m", ON::meters},
        {L"kilometers", L"km", ON::kilometers},
        {L"microinches", L"uin", ON::microinches},
        {L"mils", L"mil", ON::mils},
        {L"inches", L"in", ON::inches},
        {L"feet", L"ft", ON::feet},
        {L"miles", L"mi", ON::miles},
    };
    if (line.words.size() != 3 || RhinoScriptLower(line.words[1]) != L"units")
        return fail(reason, L"Options: Options units <unit>");
    const std::wstring wanted = RhinoScriptLower(line.words[2]);
    for (const Unit& unit : units) {
        if (wanted != unit.name && wanted != unit.shortName) continue;
        // The current settings are fetched, changed in one field and put back, so the tolerances
        // stay as they were. Setting a new structure would lose them. No object is rescaled by
        // this code.
        ON_3dmUnitsAndTolerances settings = doc.Properties().UnitsAndTolerances();
        settings.m_unit_system = unit.system;
        doc.Properties().SetUnitsAndTolerances(settings);
        return CRhinoCommand::success;
    }
    return fail(reason, L"Options: \"" + line.words[2] + L"\" is not a unit");
}

CRhinoCommand::result runLayer(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    if (line.words.size() != 3) return fail(reason, L"Layer: Layer hide|show|current <name>");
    CRhinoLayerTable& table = doc.LayerTable();
    // The layer is looked up before the action is checked, so a line with both wrong is told about
    // the layer.
    const int index = table.FindLayer(line.words[2].c_str());
    if (index < 0) return fail(reason, L"Layer: no layer \"" + line.words[2] + L"\"");
    const std::wstring action = RhinoScriptLower(line.words[1]);
    if (action == L"current") {
        if (!table.SetCurrentLayerIndex(index))
            return fail(reason, L"Layer: \"" + line.words[2] + L"\" cannot be current");
        return CRhinoCommand::success;
    }
    if (action != L"hide" && action != L"show") return fail(reason, L"Layer: Layer hide|show|current <name>");
    // A copy is changed and handed to ModifyLayer, so the change goes through the table, which can
    // refuse it.
    ON_Layer changed = table[index];
    // Only hide and show get this far, so anything but show means hide.
    changed.m_bVisible = action == L"show";
    if (!table.ModifyLayer(changed, index)) return fail(reason, L"Layer: \"" + line.words[2] + L"\" cannot change");
    return CRhinoCommand::success;
}

} // namespace

// Builds the command objects and gets them into the application's table. Later calls do nothing,
// so it may be called from more than one place.
void RhinoInstallHostCommands()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Made once and kept for the process: the table holds them by pointer.
    static CRhinoScriptedCommand commands[] = {
        {L"Point", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A601", runPoint},
        {L"Line", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A602", runLine},
        {L"Polyline", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A603", runPolyline},
        {L"Circle", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A604", runCircle},
        {L"Arc", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A605", runArc},
        {L"Curve", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A606", runCurve},
        {L"Rectangle", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A607", runRectangle},
        {L"PlaneSrf", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A608", runPlaneSurface},
        {L"Box", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A609", runBox},
        {L"Import", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A60A", runImportStl},
        {L"Export", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A60B", runExportStl},
        {L"Sel", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A60C", runSelect},
        {L"Desel", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A60D", runDeselect},
        {L"SelAll", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A60E", runSelectAll},
        {L"SelNone", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A60F", runSelectNone},
        {L"Delete", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A610", runDeleteSelected},
        {L"Move", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A611", runMove},
        {L"Hide", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A612", runHide},
        {L"Show", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A613", runShow},
        {L"Undo", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A614", runUndo},
        {L"Redo", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A615", runRedo},
        {L"Options", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A616", runOptions},
        {L"Open", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A617", runOpen},
        {L"Save", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A618", runSave},
        {L"SaveAs", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A619", runSaveAs},
        {L"Layer", "2F0B7C4E-1A6D-4E93-8C25-7D41E0B9A61A", runLayer},
    };
    // Names are asked once the commands are whole: looking one up admits them to the table.
    RhinoApp().FindCommand(commands[0].EnglishCommandName());
}
