// The factory-access gate of a factory build: the start-up handshake may open the
// factory-test and serial-link-test modes that the factory's tools speak (see
// v_din_FactoryAccessBuild).
#include "startup/startup.h"

const u8 v_din_FactoryAccessBuild = 1;
