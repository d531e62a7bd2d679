// The power-on SIM application's share of the user interface (application slot SG_ACC):
// the card and PIN indications it keeps, its conditions and actions in the screen
// scripts, and its greeting timer.
#pragma once

#include "base/types.h"

struct t_mes;

// CHV1's status from the last PIN status indication (the security supervisor's codes:
// 1 not available, 2 enabled, 3 disabled, 4 not initialised, 5 blocked; 0 none yet).
extern u8 gv_acc_Pin1Status;
extern u8 gv_MMIPowerOn;  // 1 once the power-on greeting was shown

// Indication selectors.
constexpr u16 ACC_IP_CARD_IN = 0, ACC_IP_CARD_OUT = 1, ACC_IP_PIN_STATUS = 2;
// Condition selectors: CHV1 is to be entered; CHV1 needs no entry.
constexpr u16 ACC_IF_PIN1_ENABLED = 1, ACC_IF_PIN1_PASSED = 2;
// Action selectors: the greeting; the PIN screen.
constexpr u16 ACC_TASK_GREETING = 12, ACC_TASK_PIN_SCREEN = 18;

void acc1_RecordCardIn();
void acc1_RecordPinStatus(const void* message);
u8 acc1_Condition(u16 selector);
void acc1_Action(u16 selector);
// The greeting timer: 1 when it was the greeting's, 2 otherwise.
u8 acc1_GreetingTimer(const t_mes* mes);
void acc1_Init();
