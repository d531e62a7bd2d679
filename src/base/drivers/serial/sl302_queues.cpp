// SL3 queues: one per service (row index = queue number), holding the data requests that
// wait for the UART's transmitter.
#include "sl3_internal.h"

// {frame type, object type, stop level, resume level, number}; rows 3-5 are unused.
const t_sl3_QueueParam a_sl3_Sl3QueueParam[SL3_NB_QUEUES] = {
    {SL3_FRAME_MESSAGES, MIS_OBJECT_MESSAGES, 20, 10, 1},
    {SL3_FRAME_TRACE, MIS_OBJECT_TRACE_UART, 10, 0, 2},
    {SL3_FRAME_TAT, MIS_OBJECT_TAT_UART, 20, 10, 3},
    {0, 0xFF, 0, 0, 0},
    {0, 0xFF, 0, 0, 0},
    {0, 0xFF, 0, 0, 0},
};

t_sl3_QueueObj* a_sl3_pSl3QueueObjList[SL3_NB_QUEUES];

namespace {
t_sl3_QueueObj s_sl3_QueueStore[SL3_NB_QUEUES];  // the objects the list points at while open
}

u8 sl302_00MisObjType2QueueID(u8 object_type) {
  for (u8 q = 0; q < 3; ++q) {
    if (a_sl3_Sl3QueueParam[q].v_ObjectType == object_type) return q;
  }
  return SL3_NO_QUEUE;
}

u8 sl302_01FrameApType2QueueID(u8 frame_type) {
  for (u8 q = 0; q < 3; ++q) {
    if (a_sl3_Sl3QueueParam[q].v_FrameType == frame_type) return q;
  }
  return SL3_NO_QUEUE;
}

void sl302_02InitQueues() {
  for (u8 q = 0; q < SL3_NB_QUEUES; ++q) {
    a_sl3_pSl3QueueObjList[q] = nullptr;
    s_sl3_QueueStore[q] = t_sl3_QueueObj{};
  }
}

// Opens queue q on the UART (sl301 calls it once the UART is open).
t_sl3_QueueObj* sl302_03CreateQueue(u8 queue, u8 uart) {
  t_sl3_QueueObj* q = &s_sl3_QueueStore[queue];
  *q = t_sl3_QueueObj{};
  RtkInitQueue(&q->s_Queue);
  q->v_Uart = uart;
  a_sl3_pSl3QueueObjList[queue] = q;
  return q;
}

void sl302_04ReleaseQueues(u8 queue) {
  t_sl3_QueueObj* q = a_sl3_pSl3QueueObjList[queue];
  if (q == nullptr) return;
  for (void* m = RtkDeQueue(&q->s_Queue, 0); m != nullptr; m = RtkDeQueue(&q->s_Queue, 0)) RtkReleaseMemory(m);
  a_sl3_pSl3QueueObjList[queue] = nullptr;
}

bool sl302_UartInUse(u8 uart) {
  for (const t_sl3_QueueObj* q : a_sl3_pSl3QueueObjList) {
    if (q != nullptr && q->v_Uart == uart) return true;
  }
  return false;
}
