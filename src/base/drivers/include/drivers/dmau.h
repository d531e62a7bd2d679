// DMA unit driver: eight channels assigned on demand to configurations (which device
// register, which direction, which widths), request blocks prepared as chains of link
// items, terminal-count and error interrupts, and the hooks through which the request-
// routing core hands DMA blocks to this driver.
//
// Peripheral drivers mark their blocks KID_MODE_DMA and give the configuration in
// ucDmaCfgIdx. Blocks, their link items and buffers must lie in memory the DMA unit can
// reach (the arenas): the unit reads link items by their bus addresses.
#pragma once

#include "drivers/kid.h"

constexpr u32 DMAU_BASE = 0x50100000;
constexpr u32 DMAU_CHANNELS = 8;
constexpr u32 DMAU_CONFIGS = 28;
constexpr u32 DMAU_STD_CONFIGS = 17;
constexpr u32 DMAU_GROUPS = 8;
constexpr s32 DMAU_MAX_ITEMS = 4092;  // items per link item
constexpr u8 DMAU_CFG_MEM_TO_MEM = 16;
constexpr u8 DMAU_CFG_FREE = 255;     // ucCfgType of a free slot
constexpr u8 DMAU_CFG_STANDARD = 0;
constexpr u8 DMAU_CFG_CREATED = 1;

// Control word fields (the link items' and the channels').
constexpr u32 DMAU_CTRL_SIZE = 0xFFF;
constexpr u32 DMAU_CTRL_SRC_INC = 1u << 26;
constexpr u32 DMAU_CTRL_DST_INC = 1u << 27;
constexpr u32 DMAU_CTRL_TC_INT = 1u << 31;
constexpr u32 dmau_width_code(u32 bytes) { return bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3; }
constexpr u32 dmau_ctrl_widths(u32 src_bytes, u32 dst_bytes) {
  return (dmau_width_code(src_bytes) << 18) | (dmau_width_code(dst_bytes) << 21);
}

struct t_DMACHConfig {
  u32 ulCfgData;                      // channel configuration word
  u32 ulCfgCtrl;                      // channel control word
  u32 pucPeriBuf;                     // the peripheral's data register, 0 = none
  u16 usCfgID;                        // own index
  u16 usRevCfgID;                     // index of the opposite direction
  u8 ucPriority;                      // highest channel it may take (255 or > 7: 7)
  u8 ucCfgType;                       // DMAU_CFG_FREE, _STANDARD, _CREATED
  u8 ucChnIndex;                      // channel in use, KID_NONE = none
  u8 ucMcsId;                         // interrupt routing group
  u8 ucSWidth, ucDWidth;              // bytes
  u8 ucSAlign, ucDAlign;              // alignment masks
  t_kidIOServTblElm* ptIOServTblElm;  // the element whose blocks use it
  u32 ptDMACH;                        // the channel's register block
};

struct t_DMACHAdmin {
  u8 ucCfgIndex;  // configuration using the channel, KID_NONE = free
  u8 ucChnState;  // bit 0 suspended, bit 1 stopped (abort or end of transfer)
  u8 ucMcsId;
  u8 ucSpare;
  u32 ptDMACH;    // the channel's register block
};

typedef void (*t_DMAMcsHandler)(t_kidDevAddrTblElm* source, u32 tc_bits, u32 error_bits);
struct t_McsElement {
  s32 slMcsId;              // -1 ends the table
  u32 ulMcsMask;            // channels routed to this group
  void (*pfnAddrMap)();
  t_DMAMcsHandler pfnCoreSpec;
};

struct t_DMAUInitData {
  u32 configuration;  // unit configuration register
  u32 sync;           // synchronisation register
};

struct t_DMACHLliValues {
  s32 slChnID;
  t_kidDmaLli tDmaLli;
};

struct t_DmaMcsCfg {
  s32 slMcsId;
  s32 slCfgIdx;
};

// Configurations by memory alignment: {32-bit read, 32-bit write, 16-bit read, 16-bit
// write, 8-bit read, 8-bit write}; KID_NONE = missing.
struct t_DMAUVarCfg {
  u8 aucCfg[6];
};

extern const t_DMACHConfig katDMACHStdCfg[DMAU_STD_CONFIGS];
extern t_DMACHConfig atDMACHConfig[DMAU_CONFIGS];
extern t_DMACHAdmin atDMACHAdmin[DMAU_CHANNELS];
extern t_McsElement atMcsElement[DMAU_GROUPS + 1];
extern t_kidIOServTblElm atIOServTbl_DMAU[2];  // 0: memory-to-memory writes, 1: reads

t_kidError DMAU2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError DMAU2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError DMAU2_02Read(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidError DMAU2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult DMAU2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);

// Channels and configurations.
void DMACH1_00Init();
s32 DMACH1_01CreateConfiguration(const t_DMACHConfig* cfg);  // the slot, or -1
s32 DMACH1_02DeleteConfiguration(u32 index);
u32 DMACH1_03ReadConfiguration(u32 index, t_DMACHConfig* out);  // 0, or KID_ALL_ONES
s32 DMACH1_04UpdateConfiguration(const t_DMACHConfig* cfg);
u32 DMACH1_05GetChannelAddress(u32 channel);
s32 DMACH1_10SelectChannel(u8 cfg, t_kidIOServTblElm* element);
s32 DMACH1_11ReleaseChannel(u32 channel);
void DMACH1_13DisableChannel(u32 channel);
s32 DMACH1_14SuspendChannel(u32 channel);
s32 DMACH1_15ResumeChannel(u32 channel);
s32 DMACH1_16ReassignChannel(u8 old_cfg, u8 new_cfg);
u32 DMACH1_18StepWidthSource(u8 cfg);
u32 DMACH1_19StepWidthDestination(u8 cfg);
s32 DMACH1_20Shutdown(u8 cfg);
u32 DMACH1_21NrOfUsedChannels();
t_kidError DMACH1_22CheckAlignment(const t_kidIORB* block);
void DMACH1_30InitMcs();
t_kidError DMACH1_31SetMcs(const t_McsElement* group);
t_kidError DMACH1_32GetMcs(t_McsElement* group);
t_kidError DMACH1_33AssignMcsCfg(const t_DmaMcsCfg* assign);

// Transfers.
t_kidIORB* DMAU1_05AcceptIORB(t_kidIORB* first, t_kidIOServTblElm* element);
void DMAU1_06TransferInChannel(t_kidIORB* block);
u32 DMAU1_07SetupIORBConfig(t_kidIORB* chain, u8 read_cfg, u8 write_cfg);
void DMAU1_08RemainingItemCount(t_kidIORB* block);
u32 DMAU1_18SetupIORBVarConfig(t_kidIORB* chain, const t_DMAUVarCfg* var);
void DMAU1_19ShutdownVarConfig(const t_DMAUVarCfg* var);
t_kidError DMAU1_ParseIORB(t_kidIORB* block);
void DMAU1_LinkIORBs(t_kidIORB* block, t_kidDmaLli* last_item);
void DMAU_14AbortTransfer(t_kidIORB* block);
t_kidError DMAU_16ParseIORBAgain(t_kidIORB* block);
void DMAU1_05DMAProgress(t_kidIOServTblElm* element, u32 progress);

// Interrupt routines.
void DMAU1_00IST(t_kidDevAddrTblElm* source);
void DMAU1_01ISTCommon(t_kidDevAddrTblElm* source, u32 tc_bits, u32 error_bits);
void DMAU1_01IST_TerminalCount(u32 channel);
void DMAU1_02IST_Error(u32 channel);
