// Private face of the data connection manager's services for tests: the registration
// states its process will keep.
#pragma once

#include "dcm_internal.h"
