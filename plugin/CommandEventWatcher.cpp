#include "plugin/CommandEventWatcher.h"

// Every library that holds the plug-in's class holds this watcher, test plug-ins with plug-in objects of their own
// included: the watcher reaches the plug-in through CKestrovaPlugIn::Find, never GetInstance, which would bring the
// library's own plug-in object in beside theirs.

CCommandEventWatcher::CCommandEventWatcher() = default;

CCommandEventWatcher::~CCommandEventWatcher() = default;
