// The network application's names for the idle screen: the network (registered or the
// reason there is none), the service-provider name and the operator name string, with the
// rule that says which of the first two the idle screen shows.
//
// Users: the idle screen and the power-on texts. The names are UTF-8.
#pragma once

#include "base/types.h"

constexpr u32 NET_NAME_SIZE = 50;
extern char ga_PLMNString[NET_NAME_SIZE];
extern char ga_SpName[NET_NAME_SIZE];
extern char ga_OnsName[NET_NAME_SIZE];

// 0 the service-provider name only, 1 the network name only, 2 both.
u8 net1_12CheckSpnDisplayCondition();
// True when the SIM holds a service-provider name.
bool net1_14SpnExist();
// The network line for the registration state (0 none, 1 searching, 2 registered, 3 denied,
// 4 emergency only): the network name once registered, else the reason in the current
// language.
void net1_SetPlmnForRegState(u8 v_RegState);
void net1_InitNames();
