// The memory status process MEA (process 77, in task 22 with SPA): it knows which
// application owns which directory on which volume and follows the volume manager's
// indications of volumes that appear and disappear.
//
// First slice: the application table and the two volume indications. A volume that
// appears makes its applications' directories available; one that goes makes them
// unavailable, and MEA answers the volume manager. The owners' indications, the size and
// content-type requests and the shutdown grow here.
//
//   a_mea_Idle: 6B43 (volume added), 6B3B (volume removed) -> stay
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName MEA_PROCESS = 77;
constexpr u32 MEA_NB_APPLICATIONS = 6;

struct t_mea_ApplicationContentTypeDefinition {
  const char* p_ContentType;
  u16 v_ApplicationId;
  u8 v_VolumeId;       // the volume manager's application-path index
  u8 v_NbExtension;
  const char* p_Extension[4];
  const char* p_DirPath;  // within the volume; null for none
  u32 v_ProcessNumber;    // told about availability
  u8 v_State;             // 1 the directory's volume is available
};
extern t_mea_ApplicationContentTypeDefinition a_mea_ApplicationContentTypeDefinition[MEA_NB_APPLICATIONS];

// The process's initialiser (task 22): the table as at power-on, instance 0 created.
void mea0_0InitInstance();

extern const t_OperationDescriptor a_mea_Idle[];
extern const t_ProcessNames s_NAMES_MEA;
