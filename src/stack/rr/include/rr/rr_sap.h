// The RR service access point (interface 0x9E): the operations mobility management and RR
// exchange through the AS-to-NAS exchange. The low three bits give the kind: 0 request,
// 1 confirm, 3 indication, 4 response, 5 reject.
#pragma once

#include "base/names.h"
#include "kernel/rtk.h"

enum : t_OperationType {
  RR_ABORT_REQ = 0x9E00,
  RR_ABORT_CNF = 0x9E01,
  RR_ABORT_IND = 0x9E03,
  RR_ABORT_RSP = 0x9E04,
  RR_ACT_REQ = 0x9E08,
  RR_ACT_CNF = 0x9E09,
  RR_ACT_IND = 0x9E0B,
  RR_ACT_RSP = 0x9E0C,
  RR_ACT_REJ = 0x9E0D,
  RR_DEACT_REQ = 0x9E10,
  RR_DATA_REQ = 0x9E18,
  RR_DATA_IND = 0x9E1B,
  RR_GET_PLMN_ABORT_REQ = 0x9E28,
  RR_GET_HPLMN_REQ = 0x9E30,
  RR_GET_HPLMN_CNF = 0x9E31,
  RR_GET_HPLMN_REJ = 0x9E35,
  RR_GET_PLMN_REQ = 0x9E38,
  RR_GET_PLMN_CNF = 0x9E39,
  RR_GET_PLMN_REJ = 0x9E3D,
  RR_NEW_CS_PARAM_REQ = 0x9E40,
  RR_RELEASE_IND = 0x9E4B,
  RR_SYNC_IND = 0x9E53,
  RR_CIPH_IND = 0x9E5B,
  RR_PAGING_IND = 0x9E63,
  RR_CLASS_REQ = 0x9E68,
  RR_CLASS_CNF = 0x9E69,
  RR_EQUIVALENT_PLMN_LIST_REQ = 0x9E70,
  RR_FORBIDDEN_LA_FOR_ROAMING_REQ = 0x9E78,
  RR_RESET_FORBIDDEN_LA_FOR_ROAMING_LIST_REQ = 0x9E80,
  RR_GET_HPLMN_ABORT_REQ = 0x9E88,
  RR_NEW_PS_PARAM_REQ = 0x9E90,
  RR_PS_STATE_REQ = 0x9E98,
  RR_NO_DRX_BEGIN_REQ = 0x9EA0,
  RR_NO_DRX_END_REQ = 0x9EA8,
  RR_RESUME_REQ = 0x9EB0,
  RR_TEST_MODE_REQ = 0x9EB8,
  RR_FLUSH_BUFFER_REQ = 0x9EC0,
  RR_SUSPEND_REQ = 0x9EC8,
  RR_SUSPEND_CNF = 0x9EC9,
};
extern const t_NameRow a_rr_SapNames[39];
