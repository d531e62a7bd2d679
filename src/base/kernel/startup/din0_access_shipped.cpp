// The factory-access gate of a shipped handset: the start-up handshake never opens the
// factory-test or serial-link-test modes (see v_din_FactoryAccessBuild). A weak default: a
// factory image links din0_access_factory.cpp, whose definition takes its place.
#include "startup/startup.h"

extern const u8 v_din_FactoryAccessBuild __attribute__((weak)) = 0;
