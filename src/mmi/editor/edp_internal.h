// What the editor process's files share inside the library.
#pragma once

#include "kernel/rtk.h"

// Code entry (edp2_code.cpp): the data to its start, and the action request's handler.
void edp2_InitCodes();
const t_OperationDescriptor* edp2_Activation(t_FsmObject* obj);
