# Libraries compiled in batches of sources (unity build), for the trees that compile everything from scratch: the
# test tree's platform substitutes and the fuzz tree's whole product. A batch parses the standard and platform headers
# once rather than once a source, which is most of what these sources cost the compiler. The release tree and the
# test tree's product code compile one source at a time, so that what the tests see is what the optimiser makes of
# each source as shipped.
#
# In a batch a source sees the file-local names of the sources before it. Sources listed here define a file-local
# name (a constant, a helper, a type) that another source of their library also defines, or use a name another
# source's using-directive makes ambiguous: they compile on their own. A new clash shows as a redefinition error in
# a batch; list the later source here.
set(KESTROVA_UNITY_APART
  database/MDataBaseWorkVariants.cpp dialogs/KestrovaSetup.cpp dialogs/PuffParamSheet.cpp
  dialogs/ReliefParamsPage.cpp dialogs/SweptVolumeSheet.cpp display/PickGeometry.cpp display/ViewCamera.cpp
  framework/KdrDocHost.cpp plugin/CommandEventWatcherEvents.cpp
  kernel/cam/refresh_grid.cpp kernel/cam/tree_collide.cpp
  kernel/contours/island_offsets.cpp kernel/contours/point_in_trace.cpp kernel/contours/region_walks.cpp
  kernel/contours/self_intersections.cpp kernel/contours/trace_pieces.cpp kernel/contours/trace_rails.cpp
  kernel/contours/trace_rays.cpp kernel/contours/trace_simplify.cpp kernel/contours/voronoi_medial_axis.cpp
  kernel/curves/arc_section.cpp kernel/curves/circle_closest.cpp kernel/curves/circle_intersect.cpp
  kernel/curves/curve_pieces.cpp kernel/curves/intersections.cpp kernel/curves/line_ellipse_intersect.cpp
  kernel/curves/seg_intersect.cpp kernel/curves/segment.cpp kernel/curves/trace_centroid.cpp
  kernel/curves/trace_closed.cpp kernel/curves/trace_distance.cpp kernel/curves/trace_element.cpp
  kernel/curves/trace_measure.cpp kernel/curves/trace_resample.cpp
  kernel/heightgrid/grid_window.cpp kernel/heightgrid/puff.cpp kernel/heightgrid/rasterise.cpp
  kernel/mesh/grid_insert.cpp kernel/mesh/mesh_io.cpp kernel/mesh/mesh_offsets.cpp kernel/mesh/mesh_query.cpp
  kernel/mesh/mesh_stl.cpp kernel/mesh/mesh_triangle_query.cpp
  kernel/shapes/arc_traces.cpp kernel/shapes/smoothing.cpp kernel/shapes/tool_profile.cpp
  platform/nlib/curve_type.cpp platform/nlib/evaluate.cpp platform/nlib/tessellate.cpp
  platform/opennurbs/ON_Circle.cpp platform/opennurbs/ON_Polyline.cpp platform/rhino/RhinoStl.cpp
  platform/win32/image_list.cpp platform/win32/list_view.cpp platform/win32/scroll_bar.cpp
  platform/win32/window_frame.cpp)

# kestrova_unity_libraries(ROOT TARGETS...): ROOT is the source root the list above is relative to; targets that do
# not exist in this build are passed over.
function(kestrova_unity_libraries root)
  set(apart ${KESTROVA_UNITY_APART})
  list(TRANSFORM apart PREPEND ${root}/)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      continue()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A listed source of another library names no source of this one, and so changes nothing here.
    set_source_files_properties(${apart} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
