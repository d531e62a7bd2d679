// The trace library's state: the switches that decide whether records are written and how
// they are stamped, the output device's kind, and their power-on values.
//
// tra_InitData runs at every start of the image (the start-up's region initialiser), before
// anything traces: after a restart inside one run nothing of the previous run's trace
// (filters in pools laid out anew, a link that no longer exists) is left.
#include "trace/trace_admin.h"

u8 v_tra_TraceStopped = 1;
u8 v_tra_TracerPlugged = 1;
u8 v_tra_FrameNumber = 1;
u8 v_tra_ObjectType = TRA_OBJECT_NONE;
u8 v_tra_TraceActive = 0;
u8 v_tra_TraceInitialized = 0;
u8 v_tra_TraceOnFlag = 0;
u8 v_tra_TracerAvailableForDefences = 0;
const st_drv_IDriver* p_tra_IDriver = nullptr;

void tra_HiddenInitData();  // tra_hidden.cpp

void tra_InitData() {
  v_tra_TraceStopped = 1;
  v_tra_TracerPlugged = 1;
  v_tra_FrameNumber = 1;
  v_tra_ObjectType = TRA_OBJECT_NONE;
  v_tra_TraceActive = 0;
  v_tra_TraceInitialized = 0;
  v_tra_TraceOnFlag = 0;
  v_tra_TracerAvailableForDefences = 0;
  p_tra_IDriver = nullptr;
  tra6_07InitCircularBuffer();
  v_tra_CircularBufferSaturated = 0;
  v_tra_TraceDumpingStarted = 0;
  a_tra0_TCTList = nullptr;
  a_tra1_TCTAppl = nullptr;
  p_tra_ApplFctList = 0;
  tra_HiddenInitData();
}
