// The ADC handler HA2D (see adc/ha2d.h).
//
//   s_ha2d_Idle (the only state): 0x0800 ha2d1_1ReadReq, 0x0818 ha2d1_4ConvertAdcReq,
//     0x0829 ha2d1_2ReadCnf, anything else ha2d1_10Error (non-fatal 0x4F010A00).
#include <cstring>

#include "adc/ha2d.h"
#include "hwlayer/hwladm.h"
#include "init/defense.h"
#include "storage/param.h"
#include "trace/trace.h"

u32 v_ha2d_RequestIdCount = 0;

namespace {

constexpr u32 kErrBadRequest = 0x4F010100;
constexpr u32 kErrNoWaiting = 0x4F010200;
constexpr u32 kErrBadMode = 0x4F010200;
constexpr u32 kErrConvertKind = 0x4F016400;
constexpr u32 kErrConvertTiming = 0x4F016500;
constexpr u32 kErrUnexpected = 0x4F010A00;
constexpr u8 a_ha2d_MappingArray[8] = {0, 0, 1, 2, 3, 2, 1, 0};
constexpr u16 a_TempAdcTable[17] = {1398, 1353, 1302, 1247, 1182, 1107, 1029, 943, 860,
                                    771,  682,  602,  528,  462,  401,  345,  296};
constexpr s8 a_TempDegreeTable[17] = {-20, -15, -10, -5, 0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60};
constexpr t_hee_BlockNameId kAdcSection = HEE_BLOCK_NAME(18, 0);

struct t_Ha2dReadRequestList {
  t_Ha2dReadRequest* p_ReadRequest;
  u32 v_RequestIdCount;
  t_Ha2dReadRequestList* p_NextReadRequestList;
  t_Ha2dReadRequestList* p_PreviousReadRequestList;
};

t_Ha2dReadRequestList* p_ha2d_FirstReadRequestList = nullptr;
u16 v_ha2d_VoltADC = 0;
u16 v_ha2d_TempADC = 0;

s32 signed12(u16 raw) { return (raw & 0x800) != 0 ? static_cast<s32>(raw & 0xFFF) - 4096 : static_cast<s32>(raw & 0xFFF); }

s32 le32(const u8* p) {
  return static_cast<s32>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24));
}

s32 temperature(s32 r) {
  u32 i = 0;
  while (i < 17 && a_TempAdcTable[i] > r) ++i;
  if (i == 0) i = 1;
  if (i == 17) i = 16;
  const s64 d = a_TempAdcTable[i - 1] - a_TempAdcTable[i];
  const s64 deg0 = a_TempDegreeTable[i - 1];
  const s64 deg1 = a_TempDegreeTable[i];
  const s64 v = (deg0 * d + (deg0 - deg1) * (r - a_TempAdcTable[i - 1])) * 1000 / d;
  return static_cast<s32>(v * 1000);
}

t_kidError ha2d1_5ReadReadyCnf(t_kidIORB* block) {
  auto* m = static_cast<t_Ha2dReadReadyConfirm*>(RtkGetMemory(sizeof(t_Ha2dReadReadyConfirm)));
  m->p_ThisIORB = block;
  Rtk05_2SendMsgToProcess(HA2D_PROCESS, HA2D_PROCESS, MOBI_HA2D_READ_READY_CNF, m);
  return KID_OK;
}

void ha2d1_3ReadErr(const t_Ha2dReadRequest* req, u32 code) {
  auto* m = static_cast<t_Ha2dReadError*>(RtkGetMemory(sizeof(t_Ha2dReadError)));
  m->v_RequestedAdc = req->v_RequestedAdc;
  m->v_ErrorCode = code;
  m->v_RequestId = req->v_RequestId;
  Rtk05_2SendMsgToProcess(HA2D_PROCESS, req->v_RequesterId, MOBI_HA2D_READ_ERR, m);
}

const t_OperationDescriptor* ha2d1_1ReadReq(t_FsmObject* obj) {
  auto* req = reinterpret_cast<t_Ha2dReadRequest*>(obj->u_ReceivedObj.p_MessageAddress);
  if (req->v_RequestedAdc < 1 || req->v_RequestedAdc > 4 || req->v_MeasTime < 5 || req->v_MeasTime > 7) {
    din3_0GeneralDefense(DIN_FATAL, kErrBadRequest, 0, 0);
    return nullptr;
  }
  const u32 channel = a_ha2d_MappingArray[req->v_RequestedAdc];
  auto* block = static_cast<t_kidIORB*>(RtkGetMemory(sizeof(t_kidIORB)));
  std::memset(static_cast<void*>(block), 0, sizeof(t_kidIORB));
  v_ha2d_RequestIdCount = v_ha2d_RequestIdCount >= 65535 ? 0 : v_ha2d_RequestIdCount + 1;
  block->pucDataStart = static_cast<u8*>(RtkGetMemory(2));
  block->slLen = 1;
  block->usParam0 = a_ha2d_MappingArray[req->v_MeasTime];
  block->pfnWhenDone = ha2d1_5ReadReadyCnf;
  block->ulUsrPrivate = v_ha2d_RequestIdCount;
  block->ucDmaCfgIdx = KID_NONE;
  block->ucDmaChannelID = KID_NONE;
  const u32 result = hwladm2_0Read(0, channel, block);
  if (result != 0) {
    ha2d1_3ReadErr(req, result);
    RtkReleaseMemory(block->pucDataStart);
    RtkReleaseMemory(block);
    return nullptr;
  }
  auto* node = static_cast<t_Ha2dReadRequestList*>(RtkGetMemory(sizeof(t_Ha2dReadRequestList)));
  node->p_ReadRequest = req;
  node->v_RequestIdCount = v_ha2d_RequestIdCount;
  node->p_PreviousReadRequestList = nullptr;
  node->p_NextReadRequestList = p_ha2d_FirstReadRequestList;
  if (p_ha2d_FirstReadRequestList != nullptr) p_ha2d_FirstReadRequestList->p_PreviousReadRequestList = node;
  p_ha2d_FirstReadRequestList = node;
  RtkLinkMemory(req);
  return nullptr;
}

const t_OperationDescriptor* ha2d1_2ReadCnf(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_Ha2dReadReadyConfirm*>(obj->u_ReceivedObj.p_MessageAddress);
  t_kidIORB* block = cnf->p_ThisIORB;
  u16 raw = 0;
  std::memcpy(&raw, block->pucDataStart, sizeof raw);
  t_Ha2dReadRequestList* node = p_ha2d_FirstReadRequestList;
  while (node != nullptr && node->v_RequestIdCount != block->ulUsrPrivate) node = node->p_NextReadRequestList;
  if (node == nullptr) {
    din3_0GeneralDefense(DIN_FATAL, kErrNoWaiting, 0, 0);
    return nullptr;
  }
  const t_Ha2dReadRequest* req = node->p_ReadRequest;
  s32 value = 0;
  if (req->v_AdcMode == 0) {
    value = raw;
  } else if (req->v_AdcMode == 1) {
    value = req->v_RequestedAdc == HA2D_BATTERY_VOLTAGE ? ha2d1_101AdcBatVoltConvert(raw, req->v_MeasTime)
                                                        : ha2d1_100AdcParamConvert(raw, req->v_RequestedAdc);
  } else {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrBadMode, 0, 0);
  }
  auto* m = static_cast<t_Ha2dReadConfirm*>(RtkGetMemory(sizeof(t_Ha2dReadConfirm)));
  m->v_RequestedAdc = req->v_RequestedAdc;
  m->v_AdcValue = value;
  m->v_RequestId = req->v_RequestId;
  m->v_MeasTime = req->v_MeasTime;
  m->v_BurstPower = block->ucSpare;
  Rtk05_2SendMsgToProcess(HA2D_PROCESS, req->v_RequesterId, MOBI_HA2D_READ_CNF, m);
  if (node->p_PreviousReadRequestList != nullptr) {
    node->p_PreviousReadRequestList->p_NextReadRequestList = node->p_NextReadRequestList;
  } else {
    p_ha2d_FirstReadRequestList = node->p_NextReadRequestList;
  }
  if (node->p_NextReadRequestList != nullptr) node->p_NextReadRequestList->p_PreviousReadRequestList = node->p_PreviousReadRequestList;
  RtkReleaseMemory(node->p_ReadRequest);
  RtkReleaseMemory(node);
  RtkReleaseMemory(block->pucDataStart);
  RtkReleaseMemory(block);
  return nullptr;
}

const t_OperationDescriptor* ha2d1_4ConvertAdcReq(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_Ha2dConvertRawToAdcRequest*>(obj->u_ReceivedObj.p_MessageAddress);
  auto* m = static_cast<t_Ha2dConvertRawToAdcConfirm*>(RtkGetMemory(sizeof(t_Ha2dConvertRawToAdcConfirm)));
  m->v_AdcValue = req->v_RequestedAdc == HA2D_BATTERY_VOLTAGE ? ha2d1_101AdcBatVoltConvert(req->v_RawValue, req->v_MeasTime)
                                                              : ha2d1_100AdcParamConvert(req->v_RawValue, req->v_RequestedAdc);
  m->v_ErrorCode = req->v_RequestedAdc >= 1 && req->v_RequestedAdc <= 4 ? 0 : 3;
  Rtk05_2SendMsgToProcess(HA2D_PROCESS, req->s_Header.s_Transmitter, MOBI_HA2D_CONVERT_TO_ADC_CNF, m);
  return nullptr;
}

const t_OperationDescriptor* ha2d1_10Error(t_FsmObject* obj) {
  tra1_3trace(HA2D_PROCESS, "unexpected operation 0x%04X", RtkObjectOperation(obj));
  din3_0GeneralDefense(DIN_NON_FATAL, kErrUnexpected, 0, 0);
  return nullptr;
}

}  // namespace

t_hee_AdcDataParam ha2d_ReadCalibration() {
  t_hee_AdcDataParam p{};
  const u8* section = hfd2_30ReadBlockNameInRamImage(kAdcSection);
  if (section == nullptr) return p;
  const u8* f = section + HEE_ADC_PARAM_OFFSET;
  p.v_hee_BatteryVoltageCoefAuxadc = le32(f + 0);
  p.v_hee_BatteryVoltageOffsetAuxadc = le32(f + 4);
  p.v_hee_BatteryVoltageCoefGpadc = le32(f + 8);
  p.v_hee_BatteryVoltageOffsetGpadc = le32(f + 12);
  p.v_hee_ChargeCurrentCoef = le32(f + 16);
  p.v_hee_ChargeCurrentOffset = le32(f + 20);
  p.v_hee_AudioCoef = le32(f + 24);
  p.v_hee_AudioOffset = le32(f + 28);
  return p;
}

s32 ha2d1_101AdcBatVoltConvert(u16 raw, u8 timing) {
  v_ha2d_VoltADC = raw;
  const t_hee_AdcDataParam p = ha2d_ReadCalibration();
  const s32 r = signed12(raw);
  if (timing == HA2D_TIME_BURST) return p.v_hee_BatteryVoltageCoefAuxadc * r + p.v_hee_BatteryVoltageOffsetAuxadc;
  if (timing == HA2D_TIME_NEXT_SLOT) return p.v_hee_BatteryVoltageCoefGpadc * r + p.v_hee_BatteryVoltageOffsetGpadc;
  din3_0GeneralDefense(DIN_NON_FATAL, kErrConvertTiming, 0, 0);
  return raw;
}

s32 ha2d1_100AdcParamConvert(u16 raw, t_ha2dDevInst kind) {
  v_ha2d_TempADC = raw;
  const t_hee_AdcDataParam p = ha2d_ReadCalibration();
  const s32 r = signed12(raw);
  switch (kind) {
    case HA2D_BATTERY_ID: return p.v_hee_ChargeCurrentCoef * r + p.v_hee_ChargeCurrentOffset;
    case HA2D_ACCESSORY: return p.v_hee_AudioCoef * r + p.v_hee_AudioOffset;
    case HA2D_TEMPERATURE: return temperature(r);
    default: din3_0GeneralDefense(DIN_NON_FATAL, kErrConvertKind, 0, 0); return raw;
  }
}

const t_OperationDescriptor s_ha2d_Idle[] = {
    RTK_FSM_ROW(ha2d1_1ReadReq, nullptr, MOBI_HA2D_READ_REQ),
    RTK_FSM_ROW(ha2d1_4ConvertAdcReq, nullptr, MOBI_HA2D_CONVERT_TO_ADC_REQ),
    RTK_FSM_ROW(ha2d1_2ReadCnf, nullptr, MOBI_HA2D_READ_READY_CNF),
    RTK_FSM_ROW(ha2d1_10Error, nullptr, RTK_OP_DEFAULT),
};

namespace {
constexpr t_NameRow a_ha2d_OperationNames[] = {
    {MOBI_HA2D_READ_REQ, "MOBI_HA2D_READ_REQ"},
    {MOBI_HA2D_READ_CNF, "MOBI_HA2D_READ_CNF"},
    {MOBI_HA2D_READ_ERR, "MOBI_HA2D_READ_ERR"},
    {MOBI_HA2D_CONVERT_TO_ADC_REQ, "MOBI_HA2D_CONVERT_TO_ADC_REQ"},
    {MOBI_HA2D_CONVERT_TO_ADC_CNF, "MOBI_HA2D_CONVERT_TO_ADC_CNF"},
    {MOBI_HA2D_READ_READY_CNF, "MOBI_HA2D_READ_READY_CNF"},
};
constexpr t_StateName a_ha2d_StateNames[] = {{s_ha2d_Idle, "s_ha2d_Idle"}};
}  // namespace
const t_ProcessNames s_NAMES_HA2D = {"HA2D", a_ha2d_StateNames, a_ha2d_OperationNames, {}};

void ha2d1_0Init() {
  p_ha2d_FirstReadRequestList = nullptr;
  v_ha2d_RequestIdCount = 0;
  v_ha2d_VoltADC = 0;
  v_ha2d_TempADC = 0;
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(HA2D_PROCESS, &instance);
}
