// The factory-access gate (see init/din_status.h), fixed when this file is compiled: the
// shipped start-up library is built with HANDSET_FACTORY_ACCESS=0, the factory one with 1.
#include "init/din_status.h"

#ifndef HANDSET_FACTORY_ACCESS
#error "the start-up library is compiled with HANDSET_FACTORY_ACCESS set to 0 or 1"
#endif
static_assert(HANDSET_FACTORY_ACCESS == 0 || HANDSET_FACTORY_ACCESS == 1, "HANDSET_FACTORY_ACCESS is 0 or 1");

const u8 v_din_FactoryAccessBuild = HANDSET_FACTORY_ACCESS;
