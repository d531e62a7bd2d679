// The network application's idle names (see apps_call/net.h).
#include <cstring>

#include "apps_call/net.h"
#include "mmi_core/lk_text.h"

char ga_PLMNString[NET_NAME_SIZE] = {};
char ga_SpName[NET_NAME_SIZE] = {};
char ga_OnsName[NET_NAME_SIZE] = {};

namespace {
constexpr u16 TEXT_NO_SERVICE = 18, TEXT_SEARCHING = 19, TEXT_EMERGENCY_ONLY = 17;

void copy(char* out, const char* in) {
  std::strncpy(out, in != nullptr ? in : "", NET_NAME_SIZE - 1);
  out[NET_NAME_SIZE - 1] = '\0';
}
}  // namespace

u8 net1_12CheckSpnDisplayCondition() {
  if (ga_SpName[0] == '\0') return 1;
  return ga_PLMNString[0] == '\0' ? 0 : 2;
}

bool net1_14SpnExist() { return ga_SpName[0] != '\0'; }

void net1_SetPlmnForRegState(u8 v_RegState) {
  switch (v_RegState) {
    case 1: copy(ga_PLMNString, lk_get_text(TEXT_SEARCHING)); break;
    case 2: break;  // the registered network's name stays
    case 4: copy(ga_PLMNString, lk_get_text(TEXT_EMERGENCY_ONLY)); break;
    default: copy(ga_PLMNString, lk_get_text(TEXT_NO_SERVICE)); break;
  }
}

void net1_InitNames() {
  ga_PLMNString[0] = ga_SpName[0] = ga_OnsName[0] = '\0';
}
