// Private access to DSL for its tests: its queue, outputs and sleep-veto bits. Test builds
// only.
#pragma once

#include "dsl_internal.h"
