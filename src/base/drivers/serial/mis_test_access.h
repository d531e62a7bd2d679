// Private access to MIS for its tests: the port, UART and medium tables. Test builds only.
#pragma once

#include "mis_internal.h"
