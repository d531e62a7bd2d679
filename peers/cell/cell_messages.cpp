// The test cell's messages (see cell_messages.h). libosmocore's structures and encoders
// lay the octets out; this file only fills in the values the cell's configuration gives.
#include "cell_messages.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

extern "C" {
#include <osmocom/gsm/gsm48.h>
#include <osmocom/gsm/gsm48_rest_octets.h>
#include <osmocom/gsm/gsm_utils.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
#include <osmocom/gsm/protocol/gsm_08_58.h>
}

namespace {

// Layer-2 pseudo length: the octets that follow it up to the rest octets, shifted, with
// the low bits 01.
u8 l2_pseudo_length(u32 octets) { return static_cast<u8>(octets << 2 | 1); }

std::vector<u8> fresh_block() { return std::vector<u8>(kBlockBytes, 0x2B); }

// The message's fixed part at the block's start, zeroed: every field and spare bit the
// builder does not set is 0, and the 2B fill begins after it.
template <class T>
T* fixed_part(std::vector<u8>* block) {
  std::memset(block->data(), 0, sizeof(T));
  return reinterpret_cast<T*>(block->data());
}

void set_header(gsm48_system_information_type_header* h, u32 plen, u8 type) {
  h->l2_plen = l2_pseudo_length(plen);
  h->rr_protocol_discriminator = GSM48_PDISC_RR;
  h->skip_indicator = 0;
  h->system_information = type;
}

void set_rach_control(gsm48_rach_control* rc, const CellConfig& c) {
  rc->re = 1;
  rc->cell_bar = c.barred ? 1 : 0;
  rc->tx_integer = 9;  // 12 slots
  rc->max_trans = 1;   // two retransmissions
  rc->t2 = 0;
  rc->t3 = 0;
}

void set_cell_sel_par(gsm48_cell_sel_par* p, const CellConfig& c) {
  p->cell_resel_hyst = c.cell_resel_hyst & 7;
  p->ms_txpwr_max_ccch = c.ms_txpwr_max_ccch & 0x1F;
  p->rxlev_acc_min = c.rxlev_access_min & 0x3F;
  p->neci = 1;
  p->acs = 0;
}

// A cell channel description or neighbour cell description in the bit map 0 format
// (channels 1 to 124: the last octet's low bit is channel 1).
void set_bitmap0(u8 out[16], const std::vector<u16>& arfcns) {
  std::memset(out, 0, 16);
  for (const u16 a : arfcns) {
    if (a < 1 || a > 124) continue;
    out[15 - (a - 1) / 8] |= static_cast<u8>(1u << ((a - 1) % 8));
  }
}

void set_lai(gsm48_loc_area_id* out, const CellConfig& c) {
  osmo_location_area_id lai{};
  lai.plmn.mcc = c.mcc;
  lai.plmn.mnc = c.mnc;
  lai.plmn.mnc_3_digits = c.mnc_3_digits;
  lai.lac = c.lac;
  gsm48_generate_lai2(out, &lai);
}

osmo_gsm48_si_ro_info rest_octets_info(const CellConfig& c) {
  osmo_gsm48_si_ro_info ro{};
  if (c.gprs) {
    ro.gprs_ind.present = 1;
    ro.gprs_ind.ra_colour = 0;
    ro.gprs_ind.si13_position = c.si13_extended ? 1 : 0;  // on BCCH extended, or normal
  }
  if (c.c2_params) {
    ro.selection_params.present = 1;
    ro.selection_params.cbq = c.cell_bar_qualify ? 1 : 0;
    ro.selection_params.cell_resel_off = c.cell_reselect_offset & 0x3F;
    ro.selection_params.temp_offs = c.temporary_offset & 7;
    ro.selection_params.penalty_time = c.penalty_time & 0x1F;
  }
  ro.si2quater_indicator = c.si2quater_count != 0xFF;
  ro.cell_id = c.cell_id;
  return ro;
}

std::vector<u8> si1(const CellConfig& c) {
  std::vector<u8> b = fresh_block();
  auto* si = fixed_part<gsm48_system_information_type_1>(&b);
  set_header(&si->header, 21, GSM48_MT_RR_SYSINFO_1);
  set_bitmap0(si->cell_channel_description, {c.arfcn});
  set_rach_control(&si->rach_control, c);
  osmo_gsm48_rest_octets_si1_encode(si->rest_octets, nullptr, 0);
  return b;
}

std::vector<u8> si2(const CellConfig& c) {
  std::vector<u8> b = fresh_block();
  auto* si = fixed_part<gsm48_system_information_type_2>(&b);
  set_header(&si->header, 22, GSM48_MT_RR_SYSINFO_2);
  set_bitmap0(si->bcch_frequency_list, c.neighbours);
  si->ncc_permitted = 0xFF;
  set_rach_control(&si->rach_control, c);
  return b;
}

std::vector<u8> si3(const CellConfig& c) {
  std::vector<u8> b = fresh_block();
  auto* si = fixed_part<gsm48_system_information_type_3>(&b);
  set_header(&si->header, 18, GSM48_MT_RR_SYSINFO_3);
  si->cell_identity = htons(c.cell_id);
  set_lai(&si->lai, c);
  si->control_channel_desc.mscr = 0;
  si->control_channel_desc.att = 1;
  si->control_channel_desc.bs_ag_blks_res = 1;
  si->control_channel_desc.ccch_conf = c.ccch_conf & 7;
  si->control_channel_desc.bs_pa_mfrms = c.bs_pa_mfrms & 7;
  si->control_channel_desc.t3212 = c.t3212;
  si->cell_options.radio_link_timeout = 3;   // 16 blocks
  si->cell_options.dtx = 2;
  si->cell_options.pwrc = 0;
  si->cell_options.d = 0;
  set_cell_sel_par(&si->cell_sel_par, c);
  set_rach_control(&si->rach_control, c);
  const osmo_gsm48_si_ro_info ro = rest_octets_info(c);
  osmo_gsm48_rest_octets_si3_encode(si->rest_octets, &ro);
  return b;
}

std::vector<u8> si4(const CellConfig& c) {
  std::vector<u8> b = fresh_block();
  auto* si = fixed_part<gsm48_system_information_type_4>(&b);
  set_header(&si->header, 12, GSM48_MT_RR_SYSINFO_4);
  set_lai(&si->lai, c);
  set_cell_sel_par(&si->cell_sel_par, c);
  set_rach_control(&si->rach_control, c);
  const osmo_gsm48_si_ro_info ro = rest_octets_info(c);
  osmo_gsm48_rest_octets_si4_encode(si->data, &ro, static_cast<int>(kBlockBytes - sizeof *si));
  return b;
}

std::vector<u8> si13(const CellConfig& c) {
  std::vector<u8> b = fresh_block();
  auto* si = fixed_part<gsm48_system_information_type_13>(&b);
  set_header(&si->header, 0, GSM48_MT_RR_SYSINFO_13);
  osmo_gsm48_si13_info info{};
  info.cell_opts.nmo = GPRS_NMO_II;
  info.cell_opts.t3168 = 2000;
  info.cell_opts.t3192 = 1500;
  info.cell_opts.drx_timer_max = 0;
  info.cell_opts.bs_cv_max = 15;
  info.pwr_ctrl_pars.alpha = 0;
  info.pwr_ctrl_pars.t_avg_w = 16;
  info.pwr_ctrl_pars.t_avg_t = 16;
  info.pwr_ctrl_pars.n_avg_i = 15;
  info.bcch_change_mark = 1;
  info.rac = c.rac;
  info.spgc_ccch_sup = 0;
  info.net_ctrl_ord = 0;
  info.prio_acc_thr = 6;
  osmo_gsm48_rest_octets_si13_encode(si->rest_octets, &info);
  return b;
}

}  // namespace

std::vector<u8> msg_system_information(const CellConfig& config, u8 n) {
  switch (n) {
    case 1: return si1(config);
    case 2: return si2(config);
    case 3: return si3(config);
    case 4: return si4(config);
    case 13: return si13(config);
    default: return {};
  }
}

std::vector<u8> msg_si2quater(const CellConfig& c, u8 index) {
  std::vector<u8> b = fresh_block();
  b[0] = l2_pseudo_length(1);
  b[1] = GSM48_PDISC_RR;
  b[2] = GSM48_MT_RR_SYSINFO_2quater;
  // The UTRAN FDD neighbours are spread over the instances in order: the encoder takes as
  // many as fit from u_offset on, so instance `index` is coded after the ones before it.
  std::vector<u16> uarfcns = c.uarfcns;
  std::vector<u16> scrambling = c.scrambling;
  scrambling.resize(uarfcns.size());
  size_t u_offset = 0;
  size_t e_offset = 0;
  for (u8 i = 0; i <= index; ++i) {
    std::fill(b.begin() + 3, b.end(), 0x2B);
    osmo_gsm48_rest_octets_si2quater_encode(b.data() + 3, i, c.si2quater_count, uarfcns.empty() ? nullptr : uarfcns.data(),
                                            &u_offset, uarfcns.size(), scrambling.empty() ? nullptr : scrambling.data(),
                                            nullptr, &e_offset);
  }
  return b;
}

std::vector<u8> msg_immediate_assignment(const CellConfig& c, u8 ra, u32 fn) {
  std::vector<u8> b = fresh_block();
  auto* ia = fixed_part<gsm48_imm_ass>(&b);
  ia->l2_plen = l2_pseudo_length(sizeof *ia - 1);
  ia->proto_discr = GSM48_PDISC_RR;
  ia->msg_type = GSM48_MT_RR_IMM_ASS;
  ia->page_mode = GSM48_PM_SAME;
  ia->chan_desc.chan_nr = RSL_CHAN_SDCCH4_ACCH | 0 << 3 | 0;  // sub-channel 0, timeslot 0
  ia->chan_desc.h0.tsc = static_cast<u8>(c.bsic & 7);
  ia->chan_desc.h0.h = 0;
  ia->chan_desc.h0.spare = 0;
  ia->chan_desc.h0.arfcn_high = static_cast<u8>(c.arfcn >> 8 & 3);
  ia->chan_desc.h0.arfcn_low = static_cast<u8>(c.arfcn);
  gsm_time t{};
  gsm_fn2gsmtime(&t, fn);
  ia->req_ref.ra = ra;
  ia->req_ref.t1 = static_cast<u8>(t.t1 & 0x1F);
  ia->req_ref.t2 = static_cast<u8>(t.t2);
  ia->req_ref.t3_high = static_cast<u8>(t.t3 >> 3);
  ia->req_ref.t3_low = static_cast<u8>(t.t3 & 7);
  ia->timing_advance = c.timing_advance;
  ia->mob_alloc_len = 0;
  return b;
}

namespace {
// A paging request type 1 for one mobile identity.
std::vector<u8> paging_1(const osmo_mobile_identity& mi) {
  std::vector<u8> b = fresh_block();
  auto* p = fixed_part<gsm48_paging1>(&b);
  p->proto_discr = GSM48_PDISC_RR;
  p->msg_type = GSM48_MT_RR_PAG_REQ_1;
  p->pag_mode = GSM48_PM_NORMAL;
  const int len = osmo_mobile_identity_encode_buf(p->data + 1, kBlockBytes - sizeof *p - 1, &mi, false);
  p->data[0] = static_cast<u8>(len);
  p->l2_plen = l2_pseudo_length(static_cast<u32>(sizeof *p - 1 + 1 + len));
  return b;
}
}  // namespace

std::vector<u8> msg_paging_tmsi(u32 tmsi) {
  osmo_mobile_identity mi{};
  mi.type = GSM_MI_TYPE_TMSI;
  mi.tmsi = tmsi;
  return paging_1(mi);
}

std::vector<u8> msg_paging_imsi(const char* imsi) {
  osmo_mobile_identity mi{};
  mi.type = GSM_MI_TYPE_IMSI;
  std::strncpy(mi.imsi, imsi, sizeof mi.imsi - 1);
  return paging_1(mi);
}

std::vector<u8> msg_paging_empty(u8 page_mode) {
  std::vector<u8> b = fresh_block();
  auto* p = fixed_part<gsm48_paging1>(&b);
  p->proto_discr = GSM48_PDISC_RR;
  p->msg_type = GSM48_MT_RR_PAG_REQ_1;
  p->pag_mode = page_mode & 3;
  p->data[0] = 1;     // one octet of mobile identity:
  p->data[1] = 0xF0;  // no identity
  p->l2_plen = l2_pseudo_length(sizeof *p - 1 + 2);
  return b;
}

// RLC/MAC control block header: payload type 01, RRBP 0, S/P 0, USF; then the message
// type (packet downlink dummy control block, 0x25) and page mode 00, persistence absent.
std::vector<u8> msg_pdtch_dummy(u8 usf) {
  std::vector<u8> b = fresh_block();
  b[0] = static_cast<u8>(0x40 | (usf & 7));
  b[1] = 0x25 << 2;
  b[2] = 0x2B;  // its top bit 0: persistence level absent; spare padding follows
  return b;
}

std::vector<u8> msg_padded(const std::vector<u8>& l2) {
  std::vector<u8> b = fresh_block();
  std::memcpy(b.data(), l2.data(), std::min<size_t>(l2.size(), kBlockBytes));
  return b;
}
