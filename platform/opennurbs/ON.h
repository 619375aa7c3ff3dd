#pragma once
// Library-wide enumerations of the geometry-library substitute, and the
// opening and closing of the files its archives work on.

#include <cstdio>

class ON {
public:
    // Opens the file named by the wide path (UTF-8 on disk) in the C mode given as wide text ("rb", "wb", ...;
    // blanks are ignored); the file is not inherited by programs the process starts. Null when it cannot be
    // opened, or for a null or empty name or a mode with other letters than r, w, a, b and +.
    static std::FILE* OpenFile(const wchar_t* filename, const wchar_t* filemode);
    // Closes a file OpenFile opened; 0, or EOF when the close fails or for no file.
    static int CloseFile(std::FILE* fp);

    // What an archive may do with its medium.
    enum archive_mode : unsigned int {
        unset_archive_mode = 0, // neither reads nor writes
        read = 1,               // reads only
        write = 2,              // writes only (seeks allowed, to patch what was written)
        readwrite = 3,          // both, on one position
    };

    // How control points are read from and written to NURBS curves and surfaces.
    enum point_style : unsigned int {
        unknown_point_style = 0, // refused
        not_rational = 1,        // the Euclidean coordinates only
        euclidean_rational = 3,  // the Euclidean coordinates, then the weight
    };

    // Length units of a document.
    enum unit_system : unsigned int {
        no_unit_system = 0,
        microns = 1,
        millimeters = 2,
        centimeters = 3,
        meters = 4,
        kilometers = 5,
        microinches = 6,
        mils = 7,
        inches = 8,
        feet = 9,
        miles = 10,
    };

    // Kinds of document objects, as bits so that filters can combine them.
    enum object_type : unsigned int {
        unknown_object_type = 0,
        point_object = 1,
        curve_object = 4,
        surface_object = 8,
        brep_object = 16,
        mesh_object = 32,
        any_object = 0xFFFFFFFF,
    };

    // The meshes the host keeps for an object, by use.
    enum mesh_type : unsigned int {
        default_mesh = 0,
        render_mesh = 1,
        analysis_mesh = 2,
        preview_mesh = 3,
        any_mesh = 4,
    };

    // How an object takes part in the document: shown, hidden, or shown but locked.
    enum object_mode : unsigned int {
        normal_object = 0,
        hidden_object = 1,
        locked_object = 2,
    };

    // How a view draws its objects.
    enum display_mode : unsigned int {
        default_display = 0,
        wireframe_display = 1,
        shaded_display = 2,
        renderpreview_display = 3,
    };

    // How a view projects: parallel rays, or from an eye point.
    enum view_projection : unsigned int {
        unknown_view = 0,
        parallel_view = 1,
        perspective_view = 2,
    };

    // The coordinate systems of a view, from the model to its pixels.
    enum coordinate_system : unsigned int {
        world_cs = 0,  // the model's
        camera_cs = 1, // origin at the camera, x right, y up, looking down -z
        clip_cs = 2,   // the view volume as the cube [-1, 1]^3
        screen_cs = 3, // pixels: x right from the port's left, y down from its top, z 0 near to 1 far
    };
};
