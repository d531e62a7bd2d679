// The build identification getters and the kernel configuration's small stubs.
#include "init/defense.h"
#include "klib/version.h"

u32 GetHighSoftwareVersion() { return 0x34000200; }
u32 GetLowSoftwareVersion() { return 0x38000207; }
u32 GetFtaSoftwareVersion() { return 1; }

// The build label: the model variant (five characters), then the region (three) and the
// release (two).
static constexpr char a_BuildSoftwareLabel[] = "V71E0EUR01";
static_assert(sizeof a_BuildSoftwareLabel == 11, "the build label is ten characters");

const char* GetManufacturerId() { return "TARVIK"; }
const char* GetModelId() { return "TARVIK V71E"; }
const char* GetATModelID() { return "V71E"; }
const char* GetFTAApprovalSWVername() { return "V71E.01"; }
const char* GetFTAApprovalHWVername() { return "Rev0.3"; }
const char* GetRevisionId() { return "31/03/06"; }
const char* GetBuildSoftwareLabel() { return a_BuildSoftwareLabel; }
const char* GetBuildSoftwareVersion() { return a_BuildSoftwareLabel; }
const char* GetBtQualificationHWVersion() { return "V44_BTHW_V1.0"; }
const char* GetBtQualificationSWVersion() { return "V44_BTSW_V1.0"; }
const char* GetJAVACldcVersionID() { return "Configuration/CLDC-1.1"; }
const char* GetJAVAMidpVersionID() { return "Profile/MIDP-2.0"; }

void RtkTaskLvth() {
  for (;;) RtkSuspendTask(RtkCurrentTask());
}
void RtkTaskLvt() {
  for (;;) RtkSuspendTask(RtkCurrentTask());
}

void dummy() {}

u32 x15g_1MsgTmpBuffer(t_RtkObject*) { return 1; }

void clib01RaiseError(u32 value) { din3_0GeneralDefense(DIN_NON_FATAL, 0x9B000100u | (value & 0xFFu), 0, 0); }

__attribute__((noinline)) void clib_AssertFailed() {
  clib01RaiseError(static_cast<u32>(reinterpret_cast<uintptr_t>(__builtin_return_address(0))));
}

u32 hen_00ClearFrameInterruptRequest(u32 value) { return value; }
