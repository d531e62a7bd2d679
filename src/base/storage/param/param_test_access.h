// Private access for the parameter store's tests: the RAM records and the dirty mask.
#pragma once

#include "hee_internal.h"
