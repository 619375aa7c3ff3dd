#pragma once
// The command framework in the host: a session folder and a registry naming
// the command plug-in (tests/framework/plugin) as kestrova-host's only
// plug-in, a script run in the host without a display, and its output read
// back line by line.

#include "host_session.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_COMMAND_PLUGIN)

namespace command_test {

inline constexpr char kPlugInId[] = "5B1C9E2A-7D34-4F8B-9A61-680000000000";

using kestrova_test::HostRun;

class CommandSession : public kestrova_test::HostSession {
protected:
    CommandSession() : HostSession(kPlugInId, KESTROVA_COMMAND_PLUGIN, "kestrova-commands") {}
};

} // namespace command_test

#endif
