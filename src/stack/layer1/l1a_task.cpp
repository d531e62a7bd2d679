// Layer 1's asynchronous task (task 1): its first slice.
//
// At every start it sets the frame number back to 0 and gives the trace and the error
// handler its reader, so that records and history entries carry the frame they were made
// in. The asynchronous layer-1 work (its process 0 and the requests of the protocol stack)
// joins here with layer 1; until then the task waits.
#include "layer1/l1s.h"

#include "init/msg_history.h"
#include "kernel/rtk.h"

void l1a0_2AsynchTask() {
  l1s_InitData();
  din3_SetFrameNumberSource(l1s9_43GetFn);
  for (;;) RtkWaitEvents(1);
}
