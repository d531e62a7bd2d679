// Error reports: the common entry din3_0GeneralDefense, the non-fatal path into the
// message history, the kernel's misuse entry and the small report helpers.
//
// Users: every component (non-fatal reports are frequent, fatal ones end the run). Load:
// a non-fatal report is one ring entry plus, while a PC tool is connected, one trace
// record.
//
// Concurrency: the ring entry is written with interrupt requests masked, so two reports
// never share an entry; fast interrupts stay enabled and their handler reports nothing.
#include "din3_internal.h"

#include "init/din_status.h"
#include "init/msg_history.h"
#include "trace/trace.h"

// ---- the message history ------------------------------------------------------------------------
u32 v_dbg_MsgHistoryRtkTick[DBG_MSG_HISTORY_SIZE];
u32 v_dbg_MsgHistoryFrame[DBG_MSG_HISTORY_SIZE];
u32 v_dbg_MsgHistoryTx[DBG_MSG_HISTORY_SIZE];
u32 v_dbg_MsgHistoryRx[DBG_MSG_HISTORY_SIZE];
u32 v_dbg_MsgHistoryTypeLen[DBG_MSG_HISTORY_SIZE];
u32 v_dbg_MsgHistoryMsgPtr[DBG_MSG_HISTORY_SIZE];
u32 v_dbg_MsgHistoryIdx = 0;

static t_din_FrameNumberFn p_din_FrameNumber = nullptr;
void din3_SetFrameNumberSource(t_din_FrameNumberFn source) { p_din_FrameNumber = source; }
u32 din3_FrameNumber() { return p_din_FrameNumber != nullptr ? p_din_FrameNumber() : 0; }


void dbg_MsgHistoryWrite(u32 tx, u32 rx, u32 type_len, u32 msg_ptr) {
  const u32 sr = mc_rtk_save_disable_int();
  const u32 i = v_dbg_MsgHistoryIdx;
  v_dbg_MsgHistoryRtkTick[i] = Rtk80_14GetTickCounterValue();
  v_dbg_MsgHistoryFrame[i] = din3_FrameNumber();
  v_dbg_MsgHistoryTx[i] = tx;
  v_dbg_MsgHistoryRx[i] = rx;
  v_dbg_MsgHistoryTypeLen[i] = type_len;
  v_dbg_MsgHistoryMsgPtr[i] = msg_ptr;
  v_dbg_MsgHistoryIdx = (i + 1) % DBG_MSG_HISTORY_SIZE;
  mc_rtk_restore_int(sr);
}

// ---- start-up records (reset values) ---------------------------------------------------------------
u32 s_din_InitStatus = 0;
u8 v_din_RTKInitComplete = 0;
u8 v_din_TraceOnUart0 = 0;
u8 v_din_PC_Tracer_Presence = 0;
u8 v_din_TraceType = 0;
u8 v_din_BDRaised = 0;
u32 v_din_ErrorCode = 0;
u8 v_din_RestartCause = 0;
u32 v_din_ErrorByMacro = 0;
u8 v_din_NbGeneralDefense = 0;
u8 s_din_StructureError[DIN_EXCEPTION_RECORD_SIZE];
u32 v_din_Uart0_speed = 6;  // 115,200 baud
u32 v_din_Uart1_speed = 6;
u8 v_din_tatUart = 0;
u8 v_din_InitStatusUSB = 2;

// ---- bookkeeping of fatal reports (driver data, lost at restart) -------------------------------------
u32 din3BD_TotalCounter = 0;
u32 din3HistoryForwardIdx = 0;
u32 din3BD_ForwardHistory[DIN_FORWARD_HISTORY];
u32 din3BD_ForwardCounter[DIN_FORWARD_HISTORY];
u32 din3ErrorCode = 0;
u32 v_dbg_RegsInGeneralBD[8];

// ---- settings read from the parameter store ---------------------------------------------------------
// The parameter store is not part of the image yet: these hold the settings' values until
// its blocks can be read (RAM-dump switch: block 0x0F70, first word; error-debug blocking:
// bit 14 of the fourth settings word).
u32 v_din3_RamDumpSwitch = 0;
u8 v_hee_ErrorDebugIsBlocking = 0;

bool din3_RamDumpSwitchOn() { return v_din3_RamDumpSwitch != 0; }

void din3_InitData() {
  din3BD_TotalCounter = 0;
  din3HistoryForwardIdx = 0;
  for (u32 i = 0; i < DIN_FORWARD_HISTORY; ++i) din3BD_ForwardHistory[i] = din3BD_ForwardCounter[i] = 0;
  din3ErrorCode = 0;
  for (u32& r : v_dbg_RegsInGeneralBD) r = 0;
  v_din3_Dumping = 0;
  v_din3_RamDumpSwitch = 0;
  v_hee_ErrorDebugIsBlocking = 0;
  p_din_FrameNumber = nullptr;
}

// ---- the common entry ---------------------------------------------------------------------------------
static void din3_NonFatalPath(u8 kind, u32 code) {
  dbg_MsgHistoryWrite(DBG_HISTORY_ERROR, 0, code, 0);
  if (tra1_27IsTraceAvailable() != 0) tra1_5DefenseOutput(DIN_TRACE_ID_ERROR, 0, kind, 0, code);
  if ((s_din_InitStatus & (DIN_STATUS_TAT_MODE | DIN_STATUS_SSITT_MODE)) != 0) TATNonBlckErr(code);
}

void din3_0GeneralDefense(u8 kind, u32 code, u32 unused1, u32 unused2) {
  const bool fatal = kind == DIN_FATAL;
  if (fatal) {
    ++din3BD_TotalCounter;
    if (din3HistoryForwardIdx < DIN_FORWARD_HISTORY) {
      din3BD_ForwardHistory[din3HistoryForwardIdx] = code;
      din3BD_ForwardCounter[din3HistoryForwardIdx] = din3BD_TotalCounter;
      ++din3HistoryForwardIdx;
    }
    mc_rtk_save_disable_all_int();
    // The host has no register file to save: the report's own arguments stand in for r0-r3.
    v_dbg_RegsInGeneralBD[0] = kind;
    v_dbg_RegsInGeneralBD[1] = code;
    v_dbg_RegsInGeneralBD[2] = unused1;
    v_dbg_RegsInGeneralBD[3] = unused2;
    for (u32 i = 4; i < 8; ++i) v_dbg_RegsInGeneralBD[i] = 0;
    if (p_din3_FatalHardware != nullptr) {
      p_din3_FatalHardware->KickWatchdog();
      p_din3_FatalHardware->StorePeripheralRegisters();
    }
  }
  v_din_BDRaised = 1;
  din3ErrorCode = code;
  if (!fatal) {
    din3_NonFatalPath(kind, code);
    return;
  }
  // The fatal-error record: kind, a zero byte, the code most significant byte first.
  u8 record[DIN_FATAL_RECORD_SIZE] = {kind, 0, static_cast<u8>(code >> 24), static_cast<u8>(code >> 16),
                                      static_cast<u8>(code >> 8), static_cast<u8>(code)};
  din3_FatalPath(record);
}

// ---- helpers ---------------------------------------------------------------------------------------------
u8 din3_9ErrorDebugType() { return v_hee_ErrorDebugIsBlocking != 0 ? DIN_FATAL : DIN_NON_FATAL; }

void din3_6ErrorDebug(u32 subcode) { din3_0GeneralDefense(din3_9ErrorDebugType(), DIN_ERR_DEBUG | subcode, 0, 0); }

void TATNonBlckErr(u32 code) {
  u8* msg = static_cast<u8*>(RtkGetMemory(DIN_TAT_ERROR_SIZE));
  if (msg == nullptr) return;
  // Body after the header: frame number, flag 10, fill 0, type 2 (non-fatal), reserved 0, code.
  const u32 fn = din3_FrameNumber();
  const u8 body[12] = {static_cast<u8>(fn), static_cast<u8>(fn >> 8), static_cast<u8>(fn >> 16),
                       static_cast<u8>(fn >> 24), DIN_TRACE_ID_ERROR, 0, DIN_NON_FATAL, 0,
                       static_cast<u8>(code), static_cast<u8>(code >> 8), static_cast<u8>(code >> 16),
                       static_cast<u8>(code >> 24)};
  for (u32 i = 0; i < sizeof body; ++i) msg[sizeof(t_MsgHeader) + i] = body[i];
  Rtk05_2SendMsgToProcess(TRA_PROCESS, DIN_TAT_PROCESS, TRA_ERR_SEND_TO_PC, msg);
}

void din4_1RtkException(u8 kind, u32 code) {
  const u8 b3 = static_cast<u8>(code >> 24);  // source: task, or 255 for an interrupt
  const u8 b1 = static_cast<u8>(code >> 8);   // function
  const u8 b0 = static_cast<u8>(code);        // error
  const u32 recoded = (0x22u << 24) | (static_cast<u32>(b1) << 16) | (static_cast<u32>(b3) << 8) | b0;
  din3_0GeneralDefense(kind == DIN_FATAL ? DIN_FATAL : DIN_NON_FATAL, recoded, 0, 0);
}
