#include "plugin/CommandEventWatcher.h"

CCommandEventWatcher::CCommandEventWatcher() = default;

CCommandEventWatcher::~CCommandEventWatcher() = default;
