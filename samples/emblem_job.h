#pragma once
// The sample program's main job: a project built from a picture.

#include <string>

// Builds a workspace, a relief and a tracing of the JPEG picture through the operations manager and
// writes emblem.stl, emblem_curves.zrn and emblem_relief.png into `outdir`, printing where they are; 0,
// or 1 after printing why it failed.
int RunEmblemJob(const std::string& picturePath, const std::string& outdir);
