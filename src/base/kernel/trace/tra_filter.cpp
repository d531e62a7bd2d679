// The trace filters kept for the PC tool: process filters (which messages of which
// process and instance are traced, at which level), application filters (which trace
// indexes produce output) and the function-trace configuration.
//
// Users: the trace process applies the PC tool's commands here; the trace points and the
// record calls read the lists on every message and trace call, so lookups are a short
// walk of one list. Filters live in the trace pools, one list per process name or trace
// index; the list heads are two arrays of 206 links taken from the kernel pools.
//
// Commands are input from the PC: their fields are read byte by byte at their offsets
// after the 8-byte header, and a command too short for its fields is ignored.
#include <cstring>

#include "platform/bus.h"
#include "trace/tra_bytes.h"
#include "trace/trace_admin.h"

u32* a_tra0_TCTList = nullptr;
u32* a_tra1_TCTAppl = nullptr;
u32 p_tra_ApplFctList = 0;

constexpr u32 TRA_CMD_FIELDS = TRA_HEADER_SIZE;  // fields start after the header

// ---- list helpers ----------------------------------------------------------------------------------------
template <class Entry>
static Entry* tra_Entry(u32 offset) {
  return static_cast<Entry*>(tra9_Block(offset));
}

// Removes from the list every entry the predicate accepts, returning them to their pool.
template <class Entry, class Pred>
static void tra_RemoveIf(u32* head, Pred pred) {
  u32* link = head;
  while (*link != 0) {
    Entry* e = tra_Entry<Entry>(*link);
    if (pred(e)) {
      const u32 next = e->p_Next;
      tra9_1TraReleaseMemory(e);
      *link = next;
    } else {
      link = &e->p_Next;
    }
  }
}

// Appends an entry taken from the trace pools at the end of a list; null when none.
template <class Entry>
static Entry* tra_Append(u32* head) {
  auto* e = static_cast<Entry*>(tra9_0TraGetMemory(sizeof(Entry)));
  if (e == nullptr) return nullptr;
  std::memset(e, 0, sizeof *e);
  u32* link = head;
  while (*link != 0) link = &tra_Entry<Entry>(*link)->p_Next;
  *link = tra9_Offset(e);
  return e;
}

void tra_FilterEmptyAll() {
  for (u32 i = 0; i < TRA_NB_LISTS; ++i) {
    if (a_tra0_TCTList != nullptr) tra_RemoveIf<t_tra_TCT>(&a_tra0_TCTList[i], [](t_tra_TCT*) { return true; });
    if (a_tra1_TCTAppl != nullptr) {
      tra_RemoveIf<t_tra_TCTAppl>(&a_tra1_TCTAppl[i], [](t_tra_TCTAppl*) { return true; });
    }
  }
}

// ---- process filters --------------------------------------------------------------------------------------
void tra0_0SysOnReq(const u8* cmd, u32 length) {
  if (length < TRA_CMD_FIELDS + 6 || cmd[8] >= TRA_NB_LISTS) return;
  const u8 process = cmd[8], instance = cmd[9], all = cmd[10], flags = cmd[11];
  const u8 max_in = cmd[12], max_out = cmd[13];
  for (u32 off = a_tra0_TCTList[process]; off != 0;) {
    t_tra_TCT* e = tra_Entry<t_tra_TCT>(off);
    if (e->v_Instance == instance) {
      e->v_Flags = static_cast<u8>((e->v_Flags & 0xE0) | (flags & 0x1F));
      e->v_MaxInputLength = max_in;
      e->v_MaxOutputLength = max_out;
      v_tra_TraceOnFlag = 1;
      return;
    }
    off = e->p_Next;
  }
  t_tra_TCT* e = tra_Append<t_tra_TCT>(&a_tra0_TCTList[process]);
  if (e == nullptr) return;
  e->v_Instance = instance;
  e->v_AllInstance = all;
  e->v_Flags = static_cast<u8>(flags | TRA_FLAG_ALL_OPS);
  e->v_MaxInputLength = max_in;
  e->v_MaxOutputLength = max_out;
  v_tra_TraceOnFlag = 1;
}

void tra0_1SelectEventReq(const u8* cmd, u32 length) {
  if (length < TRA_CMD_FIELDS + 14 || cmd[8] >= TRA_NB_LISTS) return;
  const u8 process = cmd[8], instance = cmd[9], all = cmd[10], type = cmd[11];
  for (u32 off = a_tra0_TCTList[process]; off != 0;) {
    t_tra_TCT* e = tra_Entry<t_tra_TCT>(off);
    if ((all & 1) != 0 || e->v_Instance == instance) {
      for (u32 i = 0; i < 5; ++i) e->a_EventList[i] = tra_get16(cmd + 12 + 2 * i);
      e->v_Flags = static_cast<u8>(e->v_Flags & ~(TRA_FLAG_EXCLUDE | TRA_FLAG_ALL_OPS));
      if (type != 0) e->v_Flags |= TRA_FLAG_EXCLUDE;
    }
    off = e->p_Next;
  }
}

void tra0_2SysOffReq(const u8* cmd, u32 length) {
  if (length < TRA_CMD_FIELDS + 3 || cmd[8] >= TRA_NB_LISTS) return;
  const u8 process = cmd[8], instance = cmd[9], all = cmd[10];
  tra_RemoveIf<t_tra_TCT>(&a_tra0_TCTList[process],
                          [&](t_tra_TCT* e) { return (all & 1) != 0 || e->v_Instance == instance; });
}

void tra0_3OffReq() {
  tra_FilterEmptyAll();
  v_tra_TraceOnFlag = 0;
}

// ---- application filters ------------------------------------------------------------------------------------
void tra1_0ApplOnReq(const u8* cmd, u32 length) {
  if (length < TRA_CMD_FIELDS + 5 || cmd[8] >= TRA_NB_LISTS) return;
  const u8 index = cmd[8], instance = cmd[9], all = cmd[10], specified = cmd[11], max_out = cmd[12];
  t_tra_TCTAppl* e = nullptr;
  for (u32 off = a_tra1_TCTAppl[index]; off != 0 && e == nullptr;) {
    t_tra_TCTAppl* c = tra_Entry<t_tra_TCTAppl>(off);
    if (c->v_Instance == instance) e = c;
    off = c->p_Next;
  }
  if (e == nullptr) e = tra_Append<t_tra_TCTAppl>(&a_tra1_TCTAppl[index]);
  if (e == nullptr) return;
  e->v_Instance = instance;
  e->v_AllInstance = all;
  e->v_MaxLengthSpecified = specified;
  e->v_MaxOutputLength = max_out;
}

void tra1_1ApplOffReq(const u8* cmd, u32 length) {
  if (length < TRA_CMD_FIELDS + 3 || cmd[8] >= TRA_NB_LISTS) return;
  const u8 index = cmd[8], instance = cmd[9], all = cmd[10];
  tra_RemoveIf<t_tra_TCTAppl>(&a_tra1_TCTAppl[index],
                              [&](t_tra_TCTAppl* e) { return (all & 1) != 0 || e->v_Instance == instance; });
}

// ---- function-trace configuration ----------------------------------------------------------------------------
static t_tra_ApplFct* tra1_FindFct(u8 application, u32** link_out) {
  u32* link = &p_tra_ApplFctList;
  while (*link != 0) {
    auto* e = static_cast<t_tra_ApplFct*>(bus_ptr(*link));
    if (e->v_ApplicationId == application) return e;
    link = &e->p_Next;
  }
  if (link_out != nullptr) *link_out = link;
  return nullptr;
}

void tra1_7TraceApplFunctionConfigMessage(u8 application, u16 version) {
  u32* tail = nullptr;
  if (tra1_FindFct(application, &tail) != nullptr) return;
  auto* e = static_cast<t_tra_ApplFct*>(RtkGetMemory(sizeof(t_tra_ApplFct)));
  if (e == nullptr) return;
  std::memset(e, 0, sizeof *e);
  e->v_ApplicationId = application;
  e->v_Version = version;
  *tail = bus_addr(e);
}

// Command: application u16, version u16, function count u16, then the 2-bit levels, four
// functions per byte, lowest bits first.
void tra1_3TraceApplFunctionConfig(const u8* cmd, u32 length) {
  if (length < TRA_CMD_FIELDS + 6) return;
  const u8 application = static_cast<u8>(tra_get16(cmd + 8));
  const u16 count = tra_get16(cmd + 12);
  t_tra_ApplFct* e = tra1_FindFct(application, nullptr);
  if (e == nullptr) {
    tra_ReportNonFatal(TRA_ERR_FCT_UNKNOWN_APPL);
    return;
  }
  if (count != e->v_NbFunctions && e->p_Levels != 0) {
    RtkReleaseMemory(bus_ptr(e->p_Levels));
    e->p_Levels = 0;
    tra_ReportNonFatal(TRA_ERR_FCT_COUNT_CHANGED);
  }
  e->v_NbFunctions = count;
  if (count == 0) {
    e->v_Active = 0;
    return;
  }
  const u32 bytes = (count + 3u) / 4u;
  if (e->p_Levels == 0) {
    void* levels = RtkGetMemory(bytes);
    if (levels == nullptr) {
      e->v_Active = 0;
      return;
    }
    e->p_Levels = bus_addr(levels);
  }
  u8* levels = static_cast<u8*>(bus_ptr(e->p_Levels));
  const u32 given = length > TRA_CMD_FIELDS + 6 ? length - (TRA_CMD_FIELDS + 6) : 0;
  for (u32 i = 0; i < bytes; ++i) levels[i] = i < given ? cmd[14 + i] : 0;
  e->v_Active = 1;
}
