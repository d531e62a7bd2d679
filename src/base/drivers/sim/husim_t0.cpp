// The card layer's second half: one T=0 command to the card and its status words.
//
// With ucMode 4 (the value in force) the SIM interface's T=0 engine moves the header, the
// procedure bytes and the data by DMA and leaves the status words in its status registers;
// with another value the layer answers each procedure byte itself, character by character,
// with a ring of two request blocks: the write block (header, then data) and the read
// block (one procedure byte, or the data and the next procedure byte).
//
// A card that answers 6C xx (wrong length) gets the command again with P3 = xx, by either
// method, as T=0 requires.
#include <cstring>

#include "drivers/dmau.h"
#include "husim_internal.h"
#include "trace/trace.h"

namespace {

struct t_InsRow {
  u8 cla, ins, mode;
};
// The instruction table: the mode of the row whose INS matches replaces the caller's.
constexpr t_InsRow kInstructions[] = {
    {0x00, 0xA4, 2}, {0x80, 0xF2, 1}, {0x00, 0xB0, 1}, {0x00, 0xD6, 0}, {0x00, 0xB2, 1}, {0x00, 0xDC, 0},
    {0x00, 0xA2, 2}, {0x80, 0x32, 2}, {0x00, 0x20, 0}, {0x00, 0x24, 0}, {0x00, 0x26, 0}, {0x00, 0x28, 0},
    {0x00, 0x2C, 0}, {0x00, 0x04, 3}, {0x00, 0x44, 3}, {0x00, 0x88, 2}, {0xFF, 0xFA, 3}, {0x00, 0xC0, 1},
    {0x80, 0x10, 0}, {0x80, 0xC2, 2}, {0x80, 0x12, 1}, {0x80, 0x14, 0}, {0x80, 0x70, 3}, {0, 0, 0},
};

u8 ucLastAck = 0;
u32 v_PreReceivedBytes = 0;
t_USIM_Command* ptCurrentCmd = nullptr;

u32 expected_length(const t_USIM_Command* c) { return c->response_length == 0 ? 256u : c->response_length; }
bool reading(const t_USIM_Command* c) { return c->mode != USIM_MODE_TO_CARD && c->mode != USIM_MODE_GET_LATER && c->mode != USIM_MODE_NO_DATA; }
bool is_sw1(u8 b) { return (b & 0xF0) == 0x60 || (b & 0xF0) == 0x90; }
bool is_ins(u8 b, u8 ins) { return ((b ^ ins) & 0xFE) == 0; }
bool is_not_ins(u8 b, u8 ins) { return ((b ^ static_cast<u8>(~ins)) & 0xFE) == 0; }

void clear_error_status() {
  if (tErrorStatus != USIMERR_CARD_REMOVED) tErrorStatus = 0;
}

t_kidIORB& wblk() { return *p_husim_IorbWrite; }
t_kidIORB& rblk() { return *p_husim_IorbRead; }

void fresh(t_kidIORB* b, u8 direction) {
  *b = t_kidIORB{};
  b->ucDirection = direction;
  b->ucDmaCfgIdx = b->ucDmaChannelID = KID_NONE;
}

// Re-arms a block of the running ring for its next turn.
void rearm(t_kidIORB* b, u8* data, u32 length, t_KID2WDPROC done) {
  b->pucDataStart = data;
  b->slLen = static_cast<s32>(length);
  b->pfnWhenDone = done;
  RTB_20ParseIORBAgain(b);
}

void skip_write(bool on) {
  if (on) wblk().ucState |= KID_STATE_SKIP;
  else wblk().ucState = static_cast<u8>(wblk().ucState & ~KID_STATE_SKIP);
}

// ---- the end ------------------------------------------------------------------------------------------
void arm_character_ring(t_USIM_Command* c);
t_kidError hUSIM_T0DMAWhenDone(t_kidIORB* b);

// A wrong length answered 6C xx: the command again with P3 = xx, on the blocks of the
// running chain (a completion routine cannot queue a new chain on its own element). True
// when it is sent again; the caller then lets the chain go on.
bool resend_on_6c(t_USIM_Command* c, t_kidIORB* finished) {
  if (c->sw[0] != 0x6C) return false;
  if (c->mode == USIM_MODE_TO_CARD || c->mode == USIM_MODE_GET_LATER) c->data_length = c->sw[1];
  else c->response_length = c->sw[1];
  c->procBytes[4] = c->sw[1];
  tra1_3trace(HUSIM_TRACE, "6C %02X: command sent again with P3 0x%02X", c->sw[1], c->sw[1]);
  c->sw[0] = c->sw[1] = 0;
  if (ucMode == 4) {
    // The block is a ring of one: it runs again with the new length once this routine
    // lets the chain go on. Its channel stops first (the card may have moved nothing).
    if (finished->ucDmaChannelID != KID_NONE) DMACH1_13DisableChannel(finished->ucDmaChannelID);
    usim_ctl(USIM_CTRL_COMMAND_HEADER, reinterpret_cast<t_kidArg>(c->procBytes));
    finished->slLen = static_cast<s32>(reading(c) ? expected_length(c) : c->procBytes[4]);
    RTB_20ParseIORBAgain(finished);
  } else {
    arm_character_ring(c);
  }
  hUSIM_SetWaitingTime();
  usim_ctl(USIM_CTRL_START_CHAR_TIMER);
  return true;
}

// False when the command goes again (6C): the chain then goes on.
bool hUSIM_AnalyzeResponse(t_kidIORB* finished) {
  t_USIM_Command* c = ptCurrentCmd;
  u32 outstanding = 0;
  if (reading(c) || c->procBytes[1] == 0xC0) {
    if (tErrorStatus != 0) {
      husim_report_command_error(tErrorStatus);
      return true;
    }
    outstanding = rblk().usParam0;
    const u32 got = expected_length(c) - outstanding;
    c->sw[0] = p_husim_Nc->rx[got];
    c->sw[1] = p_husim_Nc->rx[got + 1];
  } else if ((ucLastAck >= 0x61 && ucLastAck <= 0x6F) || (ucLastAck >= 0x90 && ucLastAck <= 0x9F)) {
    c->sw[0] = ucLastAck;
  }
  if (resend_on_6c(c, finished)) return false;
  bool short_ = false;
  if (c->mode == USIM_MODE_TO_CARD && c->data_length != 0 && wblk().usParam0 < c->data_length) short_ = true;
  if (reading(c) && c->response_length != 0 && outstanding != 0) short_ = true;
  husim_report_done(short_ ? USIMERR_LENGTH_WARNING : USIMERR_OK, nullptr);
  return true;
}

t_kidError hUSIM_T0EndAckWhenDone(t_kidIORB* b) {
  skip_write(false);
  husim_stop_timers();
  return hUSIM_AnalyzeResponse(b) ? KID_ST_ABORTED : KID_OK;
}

// ---- DMA method ----------------------------------------------------------------------------------------
t_kidError hUSIM_T0DMAWhenDone(t_kidIORB* b) {
  husim_stop_timers();
  t_USIM_Command* c = ptCurrentCmd;
  const u8 sw1 = static_cast<u8>(usim_ctl(USIM_CTRL_GET_SW1));
  const u8 sw2 = static_cast<u8>(usim_ctl(USIM_CTRL_GET_SW2));
  const bool whole = usim_ctl(USIM_CTRL_BLOCK_COMPLETE) == 1;
  const u32 moved = static_cast<u32>(usim_ctl(USIM_CTRL_GET_MOVED));
  c->sw[0] = sw1;
  c->sw[1] = sw2;
  if (resend_on_6c(c, b)) return KID_OK;
  if (reading(c)) {
    const u32 at = whole ? expected_length(c) : moved;
    p_husim_Nc->rx[at] = sw1;
    p_husim_Nc->rx[at + 1] = sw2;
  }
  husim_report_done(whole ? USIMERR_OK : USIMERR_LENGTH_WARNING, nullptr);
  return KID_ST_ABORTED;
}

// ---- character method ---------------------------------------------------------------------------------------
t_kidError hUSIM_T0WriteDataWhenDone(t_kidIORB*) {
  clear_error_status();
  husim_stop_timers();
  return KID_OK;
}

// Sends `count` more data bytes after a 16-etu delay.
void send_data(u32 count) {
  t_USIM_Command* c = ptCurrentCmd;
  t_kidIORB& w = wblk();
  const u32 sent = w.usParam0;
  skip_write(false);
  w.ucState |= KID_STATE_HOLD;
  rearm(&w, c->transmit_data + sent, count, hUSIM_T0WriteDataWhenDone);
  w.usParam0 = static_cast<u16>(sent + count);
  usim_ctl(USIM_CTRL_ETU_DELAY, 16);
}

t_kidError procedure_error(u8 error) {
  husim_stop_timers();
  tErrorStatus = error;
  husim_report_command_error(error);
  return KID_ST_ABORTED;
}

t_kidError hUSIM_T0AckWriteWhenDone(t_kidIORB* r) {
  t_USIM_Command* c = ptCurrentCmd;
  const u8 b = ucLastAck;
  const u32 sent = wblk().usParam0;
  if (b == 0x60) {
    skip_write(true);
    rearm(r, &ucLastAck, 1, hUSIM_T0AckWriteWhenDone);
    return KID_OK;
  }
  if (is_sw1(b)) {
    skip_write(true);
    rearm(r, &c->sw[1], 1, hUSIM_T0EndAckWhenDone);
    tErrorStatus = 0;
    return KID_OK;
  }
  if (is_not_ins(b, c->procBytes[1]) || is_ins(b, c->procBytes[1])) {
    if (sent >= c->data_length) return procedure_error(USIMERR_DATA_LENGTH);
    send_data(is_ins(b, c->procBytes[1]) ? c->data_length - sent : 1);
    rearm(r, &ucLastAck, 1, hUSIM_T0AckWriteWhenDone);
    return KID_OK;
  }
  return procedure_error(USIMERR_PROCBYTE);
}

t_kidError hUSIM_T0AckReadWhenDone(t_kidIORB* r) {
  t_USIM_Command* c = ptCurrentCmd;
  u8* place = r->pucDataStart + r->slLen - 1;  // the procedure byte is the last byte read
  const u8 b = *place;
  const u32 left = r->usParam0;
  skip_write(true);
  if (b == 0x60) {
    rearm(r, place, 1, hUSIM_T0AckReadWhenDone);
    r->usParam0 = static_cast<u16>(left);
    return KID_OK;
  }
  if (is_sw1(b)) {
    rearm(r, place + 1, 1, hUSIM_T0EndAckWhenDone);
    r->usParam0 = static_cast<u16>(left);
    tErrorStatus = 0;
    return KID_OK;
  }
  if (is_ins(b, c->procBytes[1]) || is_not_ins(b, c->procBytes[1])) {
    if (left == 0) return procedure_error(USIMERR_DATA_LENGTH);
    const u32 n = is_ins(b, c->procBytes[1]) ? left : 1;
    rearm(r, place, n + 1, hUSIM_T0AckReadWhenDone);
    r->usParam0 = static_cast<u16>(left - n);
    r->ucParam1 = c->procBytes[1];
    return KID_OK;
  }
  return procedure_error(USIMERR_PROCBYTE);
}

t_kidError hUSIM_T0WriteWhenDone(t_kidIORB* w) {
  clear_error_status();
  t_USIM_Command* c = ptCurrentCmd;
  if (c->mode == USIM_MODE_TO_CARD || c->mode == USIM_MODE_GET_LATER) {
    // The next turn of the write block sends data, once a procedure byte asks for it.
    skip_write(true);
    w->usParam0 = 0;
  } else {
    skip_write(true);
  }
  return KID_OK;
}

// The write block (header) and the read block (first procedure byte) in a ring.
void arm_character_ring(t_USIM_Command* c) {
  t_kidIORB* w = p_husim_IorbWrite;
  t_kidIORB* r = p_husim_IorbRead;
  fresh(w, 0);
  fresh(r, KID_DIR_FROM_DEVICE);
  w->pucDataStart = c->procBytes;
  w->slLen = 5;
  w->pfnWhenDone = hUSIM_T0WriteWhenDone;
  w->ptIORBChain = r;
  r->slLen = 1;
  r->ptIORBChain = w;
  if (reading(c)) {
    r->pucDataStart = p_husim_Nc->rx;
    r->usParam0 = static_cast<u16>(expected_length(c));
    r->ucParam1 = c->procBytes[1];
    r->pfnWhenDone = hUSIM_T0AckReadWhenDone;
  } else {
    r->pucDataStart = &ucLastAck;
    r->pfnWhenDone = hUSIM_T0AckWriteWhenDone;
    w->usParam0 = 0;
  }
  RTB_20ParseIORBAgain(w);
  RTB_20ParseIORBAgain(r);
}

}  // namespace

// ---- calls ------------------------------------------------------------------------------------------------
void hUSIM_CmdExec(t_USIM_Command* c) {
  v_PreReceivedBytes = 0;
  bool found = false;
  for (const t_InsRow& row : kInstructions) {
    if (row.ins == 0 && row.cla == 0) break;
    if (row.ins == c->procBytes[1]) {
      c->mode = row.mode;
      found = true;
      break;
    }
  }
  if (!found) husim_report_command_error(USIMERR_UNKNOWN_INS);
  c->sw[0] = c->sw[1] = 0;
  if (ucCmdCount < 4) {
    ++ucCmdCount;
    if (ucCmdCount == 4) usim_ctl(USIM_CTRL_NO_FRAME_ERRORS);
  }
  if ((ucCardType & 0x04) != 0) {
    husim_report_command_error(USIMERR_UNSUPPORTED_PROTOCOL);
    return;
  }
  hUSIM_T0CmdExec(c);
}

void hUSIM_T0CmdExec(t_USIM_Command* c) {
  usim_ctl(USIM_CTRL_FLUSH_BUSY);
  ptCurrentCmd = c;
  switch (c->mode) {
    case USIM_MODE_TO_CARD:
    case USIM_MODE_GET_LATER: c->procBytes[4] = c->data_length; break;
    case USIM_MODE_NO_DATA: c->procBytes[4] = 0; break;
    default: c->procBytes[4] = c->response_length; break;
  }
  t_kidIORB* w = p_husim_IorbWrite;
  t_kidIORB* r = p_husim_IorbRead;
  if (ucMode == 4) {
    husim_route_dma();
    usim_ctl(USIM_CTRL_COMMAND_HEADER, reinterpret_cast<t_kidArg>(c->procBytes));
    if (reading(c)) {
      fresh(r, KID_DIR_FROM_DEVICE);
      r->pucDataStart = p_husim_Nc->rx;
      r->slLen = static_cast<s32>(expected_length(c));
      r->ucMode = KID_MODE_DMA;
      r->pfnWhenDone = hUSIM_T0DMAWhenDone;
      r->ptIORBChain = r;
      if (kid3_02Read(USIM, 0, r) != KID_OK) {
        husim_report_interface_error(USIMERR_READ_FAILED);
        return;
      }
    } else {
      fresh(w, 0);
      w->pucDataStart = c->transmit_data != nullptr ? c->transmit_data : p_husim_Nc->tx + sizeof(t_USIM_Command);
      w->slLen = c->procBytes[4];
      w->ucMode = KID_MODE_DMA;
      w->pfnWhenDone = hUSIM_T0DMAWhenDone;
      w->ptIORBChain = w;
      if (kid3_03Write(USIM, 0, w) != KID_OK) {
        husim_report_interface_error(USIMERR_WRITE_FAILED);
        return;
      }
    }
  } else {
    husim_route_interrupts();
    arm_character_ring(c);
    if (kid3_03Write(USIM, 0, w) != KID_OK) {
      husim_report_interface_error(USIMERR_WRITE_FAILED);
      return;
    }
  }
  hUSIM_SetWaitingTime();
  usim_ctl(USIM_CTRL_START_CHAR_TIMER);
}
