// The two file-server entries of the system configuration. No request is defined for
// either: the file-server task only waits on its mailbox, and the interface process
// handles nothing.
#include "storage/fileserver.h"

u8 v_CurrentTask;  // the file-server task's number

// Task entry of the file server. A message that nevertheless arrives is given back to its
// pool, so that nothing leaks.
void Fs10_00FileServer() {
  v_CurrentTask = RtkCurrentTask();
  for (;;) {
    t_RtkObject object{};
    RtkReceive(v_CurrentTask, &object);
    if (object.v_TypeOfObj == RTK_OBJ_MESSAGE && object.u_ReceivedObj.p_MessageAddress != nullptr) {
      RtkReleaseMemory(object.u_ReceivedObj.p_MessageAddress);
    }
  }
}

// Process function of the file-service interface process.
u32 fVmi05_02FssFvmInterfaceProcess(t_RtkObject*) { return 0; }
