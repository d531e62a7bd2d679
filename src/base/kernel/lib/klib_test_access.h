// Private access to the kernel libraries for tests.
#pragma once

#include "klib/chainlist.h"
#include "klib/ost.h"

extern t_chainlist_Desc* a_chainlist_ListDesc[CHAINLIST_NB_LISTS];
extern u8 v_chainlist_InitTabDone;
extern u64 v_OST_SysTickCount;
