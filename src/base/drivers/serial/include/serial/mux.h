// The multiplexer process MUX (85, task 28): see mux_process.cpp.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName MUX_PROCESS = 85;

u32 mux0_Process(t_RtkObject* object);
