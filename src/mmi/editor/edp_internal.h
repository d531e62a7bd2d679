// What the editor process's files share inside the library.
#pragma once

#include "kernel/rtk.h"

// Code entry (edp2_code.cpp): the data to its start, and the action request's handler.
void edp2_InitCodes();
const t_OperationDescriptor* edp2_Activation(t_FsmObject* obj);

// Editing sessions (edp3_session.cpp): the look's start and end requests, and the keys.
const t_OperationDescriptor* edp3_InitEditor(t_FsmObject* obj);
const t_OperationDescriptor* edp3_EndEditor(t_FsmObject* obj);
void edp3_Key(u8 key, u8 kind, u8 value);
