// DMA unit driver: the configuration table, the assignment of channels to
// configurations and the interrupt routing groups. Tables change only with IRQ and FIQ
// masked.
#include "drivers/cgu.h"
#include "dmau_internal.h"
#include "kid_internal.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace {

constexpr u8 kCfgFirstCreated = 17;

constexpr t_DMACHConfig std_cfg(u16 id, u16 rev, u32 peri, u32 data, u32 ctrl, u8 prio = 6) {
  return t_DMACHConfig{data, ctrl, peri, id, rev, prio, DMAU_CFG_STANDARD, KID_NONE, 0, 0, 0, 0, 0, nullptr, 0};
}

u32 width_bytes(u32 code) { return 1u << (code & 7u); }

void release_group_bit(u32 ch) {
  const u8 group = atDMACHAdmin[ch].ucMcsId;
  if (group < DMAU_GROUPS) atMcsElement[group].ulMcsMask &= ~(1u << ch);
}

void clear_channel_interrupts(u32 ch) {
  hw_write32(DMAU_REG_TC_CLEAR, 1u << ch);
  hw_write32(DMAU_REG_ERR_CLEAR, 1u << ch);
}

}  // namespace

const t_DMACHConfig katDMACHStdCfg[DMAU_STD_CONFIGS] = {
    std_cfg(0, 1, 0x50407200, 0x00002800, 0x04492000),   // flash card FIFO, to device
    std_cfg(1, 0, 0x50407200, 0x00003000, 0x08492000),   // flash card FIFO, to memory
    std_cfg(2, 3, 0x50403000, 0x00008840, 0x04000000),   // UART 0, to device
    std_cfg(3, 2, 0x50403000, 0x00009004, 0x08000000),   // UART 0, to memory
    std_cfg(4, 5, 0x50404000, 0x000088C0, 0x04000000),   // UART 1, to device
    std_cfg(5, 4, 0x50404000, 0x00009008, 0x08000000),   // UART 1, to memory
    std_cfg(6, 7, 0x50400014, 0x00000940, 0x04000000),   // SPI 0, to device
    std_cfg(7, 6, 0x50400014, 0x0000900A, 0x08000000),   // SPI 0, to memory
    std_cfg(8, 9, 0x50401014, 0x00000980, 0x04000000),   // SPI 1, to device
    std_cfg(9, 8, 0x50401014, 0x0000900C, 0x08000000),   // SPI 1, to memory
    std_cfg(10, 11, 0x50402014, 0x000009C0, 0x04000000), // SPI 2, to device
    std_cfg(11, 10, 0x50402014, 0x0000900E, 0x08000000), // SPI 2, to memory
    std_cfg(12, 12, 0x50307008, 0x00008A00, 0x04240000), // sound serial interface, to device
    std_cfg(13, 14, 0x50406034, 0x0000AA40, 0x04000000), // SIM interface, to device
    std_cfg(14, 13, 0x50406034, 0x0000B012, 0x08000000), // SIM interface, to memory
    std_cfg(15, 15, 0x5040B024, 0x00009016, 0x08480000), // GIU, to memory
    std_cfg(16, 16, 0, 0x00008000, 0x0C000000, 7),       // memory to memory
};

t_DMACHConfig atDMACHConfig[DMAU_CONFIGS];
t_DMACHAdmin atDMACHAdmin[DMAU_CHANNELS];
t_McsElement atMcsElement[DMAU_GROUPS + 1];

bool dmau_valid_cfg(u32 cfg) { return cfg < DMAU_CONFIGS && atDMACHConfig[cfg].ucCfgType != DMAU_CFG_FREE; }

// Copies a configuration into slot `index`; widths and alignment come from the control
// word; the enable bit and the size are cleared.
static void DMACH1_WriteCfgData(u32 index, const t_DMACHConfig* src, u8 type, u8 channel) {
  t_DMACHConfig& c = atDMACHConfig[index];
  c.ulCfgData = src->ulCfgData & ~DMAU_CFG_ENABLE;
  c.ulCfgCtrl = src->ulCfgCtrl & ~DMAU_CTRL_SIZE;
  c.pucPeriBuf = src->pucPeriBuf;
  c.usCfgID = static_cast<u16>(index);
  c.usRevCfgID = src->usRevCfgID;
  c.ucPriority = src->ucPriority;
  c.ucMcsId = src->ucMcsId;
  c.ucSWidth = static_cast<u8>(width_bytes(src->ulCfgCtrl >> 18));
  c.ucDWidth = static_cast<u8>(width_bytes(src->ulCfgCtrl >> 21));
  c.ucSAlign = static_cast<u8>(c.ucSWidth - 1);
  c.ucDAlign = static_cast<u8>(c.ucDWidth - 1);
  c.ucCfgType = type;
  c.ucChnIndex = channel;
  if (channel == KID_NONE) {
    c.ptIOServTblElm = nullptr;
    c.ptDMACH = 0;
  }
}

void DMACH1_30InitMcs() {
  for (u32 i = 0; i < DMAU_GROUPS; ++i) atMcsElement[i] = t_McsElement{static_cast<s32>(i), 0, nullptr, DMAU1_01ISTCommon};
  atMcsElement[DMAU_GROUPS] = t_McsElement{-1, 0, nullptr, nullptr};
}

void DMACH1_00Init() {
  const u32 saved = SC1_11SuspendInterrupts();
  for (u32 ch = 0; ch < DMAU_CHANNELS; ++ch) atDMACHAdmin[ch] = t_DMACHAdmin{KID_NONE, 0, 0, 0, dmau_channel_base(ch)};
  for (u32 i = 0; i < DMAU_CONFIGS; ++i) {
    if (i < DMAU_STD_CONFIGS) {
      DMACH1_WriteCfgData(i, &katDMACHStdCfg[i], DMAU_CFG_STANDARD, KID_NONE);
    } else {
      atDMACHConfig[i] = t_DMACHConfig{};
      atDMACHConfig[i].usCfgID = static_cast<u16>(i);
      atDMACHConfig[i].ucCfgType = DMAU_CFG_FREE;
      atDMACHConfig[i].ucChnIndex = KID_NONE;
    }
  }
  DMACH1_30InitMcs();
  SC1_12ResumeInterrupts(saved);
}

s32 DMACH1_01CreateConfiguration(const t_DMACHConfig* cfg) {
  const u32 saved = SC1_11SuspendInterrupts();
  s32 slot = -1;
  for (u32 i = kCfgFirstCreated; i < DMAU_CONFIGS; ++i) {
    if (atDMACHConfig[i].ucCfgType == DMAU_CFG_FREE) {
      DMACH1_WriteCfgData(i, cfg, DMAU_CFG_CREATED, KID_NONE);
      slot = static_cast<s32>(i);
      break;
    }
  }
  SC1_12ResumeInterrupts(saved);
  return slot;
}

s32 DMACH1_02DeleteConfiguration(u32 index) {
  if (index >= DMAU_CONFIGS) return -1;
  const u32 saved = SC1_11SuspendInterrupts();
  atDMACHConfig[index].ucCfgType = DMAU_CFG_FREE;
  SC1_12ResumeInterrupts(saved);
  return 0;
}

u32 DMACH1_03ReadConfiguration(u32 index, t_DMACHConfig* out) {
  if (!dmau_valid_cfg(index)) return KID_ALL_ONES;
  *out = atDMACHConfig[index];
  return 0;
}

s32 DMACH1_04UpdateConfiguration(const t_DMACHConfig* cfg) {
  if (!dmau_valid_cfg(cfg->usCfgID)) return -1;
  const u32 saved = SC1_11SuspendInterrupts();
  const t_DMACHConfig& now = atDMACHConfig[cfg->usCfgID];
  DMACH1_WriteCfgData(cfg->usCfgID, cfg, now.ucCfgType, now.ucChnIndex);
  SC1_12ResumeInterrupts(saved);
  return 0;
}

u32 DMACH1_05GetChannelAddress(u32 channel) { return channel < DMAU_CHANNELS ? atDMACHAdmin[channel].ptDMACH : 0; }

s32 DMACH1_10SelectChannel(u8 cfg, t_kidIOServTblElm* element) {
  if (!dmau_valid_cfg(cfg)) return -1;
  const u32 saved = SC1_11SuspendInterrupts();
  t_DMACHConfig& c = atDMACHConfig[cfg];
  s32 result = -1;
  if (c.ucChnIndex != KID_NONE) {
    result = c.ucChnIndex;
  } else {
    const u32 top = c.ucPriority > 7 ? 7 : c.ucPriority;
    for (s32 ch = static_cast<s32>(top); ch >= 0; --ch) {
      t_DMACHAdmin& a = atDMACHAdmin[ch];
      if (a.ucCfgIndex != KID_NONE) continue;
      a.ucCfgIndex = cfg;
      a.ucChnState = 0;
      a.ucMcsId = c.ucMcsId;
      c.ucChnIndex = static_cast<u8>(ch);
      c.ptIOServTblElm = element;
      c.ptDMACH = a.ptDMACH;
      if (c.ucMcsId < DMAU_GROUPS) atMcsElement[c.ucMcsId].ulMcsMask |= 1u << ch;
      result = ch;
      break;
    }
  }
  SC1_12ResumeInterrupts(saved);
  return result;
}

s32 DMACH1_11ReleaseChannel(u32 channel) {
  if (channel >= DMAU_CHANNELS || atDMACHAdmin[channel].ucCfgIndex == KID_NONE) return -1;
  const u32 saved = SC1_11SuspendInterrupts();
  t_DMACHAdmin& a = atDMACHAdmin[channel];
  atDMACHConfig[a.ucCfgIndex].ucChnIndex = KID_NONE;
  a.ucCfgIndex = KID_NONE;
  a.ucChnState = 0;
  clear_channel_interrupts(channel);
  release_group_bit(channel);
  a.ucMcsId = 0;
  const bool none_left = DMACH1_21NrOfUsedChannels() == 0;
  SC1_12ResumeInterrupts(saved);
  if (none_left) {
    CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, CGU_SC_DMAU);
    CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, CGU_SC_DMAU);
  }
  return 0;
}

void DMACH1_13DisableChannel(u32 channel) {
  if (channel >= DMAU_CHANNELS) return;
  const u32 cfg_reg = dmau_channel_base(channel) + DMAU_CH_CFG;
  t_DMACHAdmin& a = atDMACHAdmin[channel];
  if ((hw_read32(cfg_reg) & DMAU_CFG_ENABLE) != 0 && (a.ucChnState & DMAU_STATE_STOPPED) == 0) {
    hw_write32(cfg_reg, hw_read32(cfg_reg) | DMAU_CFG_HALT);
    while ((hw_read32(cfg_reg) & DMAU_CFG_ACTIVE) != 0) cpu_delay_ns(KID_POLL_STEP_NS);
  }
  hw_write32(cfg_reg, hw_read32(cfg_reg) & ~(DMAU_CFG_ENABLE | DMAU_CFG_HALT));
  clear_channel_interrupts(channel);
  a.ucChnState = 0;
}

s32 DMACH1_14SuspendChannel(u32 channel) {
  if (channel >= DMAU_CHANNELS || (atDMACHAdmin[channel].ucChnState & DMAU_STATE_SUSPENDED) != 0) return -1;
  const u32 cfg_reg = dmau_channel_base(channel) + DMAU_CH_CFG;
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write32(cfg_reg, hw_read32(cfg_reg) | DMAU_CFG_HALT);
  atDMACHAdmin[channel].ucChnState |= DMAU_STATE_SUSPENDED;
  SC1_12ResumeInterrupts(saved);
  return 0;
}

s32 DMACH1_15ResumeChannel(u32 channel) {
  if (channel >= DMAU_CHANNELS || (atDMACHAdmin[channel].ucChnState & DMAU_STATE_SUSPENDED) == 0) return -1;
  const u32 cfg_reg = dmau_channel_base(channel) + DMAU_CH_CFG;
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write32(cfg_reg, hw_read32(cfg_reg) & ~DMAU_CFG_HALT);
  atDMACHAdmin[channel].ucChnState = static_cast<u8>(atDMACHAdmin[channel].ucChnState & ~DMAU_STATE_SUSPENDED);
  SC1_12ResumeInterrupts(saved);
  return 0;
}

s32 DMACH1_16ReassignChannel(u8 old_cfg, u8 new_cfg) {
  if (!dmau_valid_cfg(old_cfg) || !dmau_valid_cfg(new_cfg)) return -1;
  const u32 saved = SC1_11SuspendInterrupts();
  t_DMACHConfig& from = atDMACHConfig[old_cfg];
  t_DMACHConfig& to = atDMACHConfig[new_cfg];
  s32 result = -1;
  if (from.ucChnIndex != KID_NONE && to.ucChnIndex == KID_NONE) {
    const u32 ch = from.ucChnIndex;
    to.ucChnIndex = from.ucChnIndex;
    to.ptIOServTblElm = from.ptIOServTblElm;
    to.ptDMACH = from.ptDMACH;
    from.ucChnIndex = KID_NONE;
    release_group_bit(ch);
    atDMACHAdmin[ch].ucCfgIndex = new_cfg;
    atDMACHAdmin[ch].ucMcsId = to.ucMcsId;
    if (to.ucMcsId < DMAU_GROUPS) atMcsElement[to.ucMcsId].ulMcsMask |= 1u << ch;
    result = static_cast<s32>(ch);
  }
  SC1_12ResumeInterrupts(saved);
  return result;
}

// Bytes a side advances per full link item. The item count is in source items, so both
// sides move 4092 source-width items' worth of bytes.
u32 DMACH1_18StepWidthSource(u8 cfg) {
  const t_DMACHConfig& c = atDMACHConfig[cfg];
  return (c.ulCfgCtrl & DMAU_CTRL_SRC_INC) != 0 ? static_cast<u32>(DMAU_MAX_ITEMS) * c.ucSWidth : 0;
}

u32 DMACH1_19StepWidthDestination(u8 cfg) {
  const t_DMACHConfig& c = atDMACHConfig[cfg];
  return (c.ulCfgCtrl & DMAU_CTRL_DST_INC) != 0 ? static_cast<u32>(DMAU_MAX_ITEMS) * c.ucSWidth : 0;
}

s32 DMACH1_20Shutdown(u8 cfg) {
  if (cfg == KID_NONE) return 0;
  if (!dmau_valid_cfg(cfg)) return -1;
  const t_DMACHConfig& c = atDMACHConfig[cfg];
  if (c.ucChnIndex == KID_NONE) return 0;
  if (c.ptIOServTblElm != nullptr && c.ptIOServTblElm->ptIORBRoot != nullptr) return 0;
  const u32 ch = c.ucChnIndex;
  DMACH1_13DisableChannel(ch);
  return DMACH1_11ReleaseChannel(ch);
}

u32 DMACH1_21NrOfUsedChannels() {
  u32 n = 0;
  for (const t_DMACHAdmin& a : atDMACHAdmin) {
    if (a.ucCfgIndex != KID_NONE) ++n;
  }
  return n;
}

t_kidError DMACH1_22CheckAlignment(const t_kidIORB* block) {
  if (!dmau_valid_cfg(block->ucDmaCfgIdx)) return KID_ERR_DMA_INVALID_CFG;
  const t_DMACHConfig& c = atDMACHConfig[block->ucDmaCfgIdx];
  const u32 mem = bus_addr(block->pucDataWork);
  const bool to_memory = block->ucDirection == KID_DIR_FROM_DEVICE;
  const u32 mem_align = to_memory ? c.ucDAlign : c.ucSAlign;
  const u32 dev_align = to_memory ? c.ucSAlign : c.ucDAlign;
  if ((mem & mem_align) != 0 || (c.pucPeriBuf & dev_align) != 0) return KID_ERR_DMA_ALIGNMENT;
  const u32 len = static_cast<u32>(block->slLen);
  const u32 flow = (c.ulCfgData >> 11) & 7u;
  if (c.ucSWidth < c.ucDWidth && len % (c.ucDWidth / c.ucSWidth) != 0) return KID_ERR_DMA_LENGTH;
  if (c.ucSWidth > c.ucDWidth && flow == 4 && len % (c.ucSWidth / c.ucDWidth) != 0) return KID_ERR_DMA_LENGTH;
  return KID_OK;
}

t_kidError DMACH1_31SetMcs(const t_McsElement* group) {
  if (group->slMcsId < 0 || group->slMcsId >= static_cast<s32>(DMAU_GROUPS)) return KID_ERR_BAD_FUNCTION;
  const u32 saved = SC1_11SuspendInterrupts();
  atMcsElement[group->slMcsId] = *group;
  SC1_12ResumeInterrupts(saved);
  return KID_OK;
}

t_kidError DMACH1_32GetMcs(t_McsElement* group) {
  if (group->slMcsId < 0 || group->slMcsId >= static_cast<s32>(DMAU_GROUPS)) return KID_ERR_BAD_FUNCTION;
  *group = atMcsElement[group->slMcsId];
  return KID_OK;
}

t_kidError DMACH1_33AssignMcsCfg(const t_DmaMcsCfg* assign) {
  if (assign->slMcsId < 0 || assign->slMcsId >= static_cast<s32>(DMAU_GROUPS) || assign->slCfgIdx < 0 ||
      !dmau_valid_cfg(static_cast<u32>(assign->slCfgIdx))) {
    return KID_ERR_DMA_BAD_INDEX;
  }
  t_DMACHConfig& c = atDMACHConfig[assign->slCfgIdx];
  if (c.ucChnIndex != KID_NONE) return KID_ST_ACTIVE;
  c.ucMcsId = static_cast<u8>(assign->slMcsId);
  return KID_OK;
}
