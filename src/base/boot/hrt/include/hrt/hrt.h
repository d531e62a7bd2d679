// The relay process HRT (21, in task 8) of the factory test mode: each of its seven
// instances passes every message it receives on to the serial interface manager MIS (19),
// which sends it to the PC tool. The passed-on message keeps its operation and data; its
// transmitter is the one it arrived with, OR the relaying instance's number in the high
// byte, so that the PC tells the seven relay channels apart.
//
// Instance 0 comes with the kernel configuration; the test mode creates instances 1 to 6
// (hrt1_03InstanceHrt) and then activates all seven (hrt0_00HrtInitReq). A message to an
// instance that is not active yet is a fatal error.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName HRT_PROCESS = 21;
constexpr t_ProcessName HRT_MIS_PROCESS = 19;
constexpr t_OperationType HRT_ACTIVATE = 0x1500;  // the kernel header alone
constexpr t_ProcessInstance HRT_INSTANCES = 7;

constexpr u32 HRT_ERR_UNKNOWN_EVENT = 0x42010000;  // a message before the activation
constexpr u32 HRT_ERR_LINK = 0x42010200;           // the message's reference could not be added

// The state machine (initial state s_hrt_INIT).
extern const t_OperationDescriptor s_hrt_INIT[];
extern const t_OperationDescriptor s_hrt_ON[];
extern const t_ProcessNames s_NAMES_HRT;

// Creates instances 1 to 6.
void hrt1_03InstanceHrt();
// Sends the activation to instances 0 to 6, in order.
void hrt0_00HrtInitReq();
// The factory test's pointer to the activation.
extern void (*const p_tatmain_hrt_init_req)();
