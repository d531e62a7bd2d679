// The audio manager's sessions and path as the voice call uses them (see audio/gaudio.h):
// a session is opened for the call, its path connected, held or released, its volume and
// the voice-processing algorithm set, and the session closed when the last call ends. The
// audio hardware behind it is not driven here: the manager keeps what was asked, which the
// trace shows and the callers read back.
#include "audio/gaudio.h"

#include "trace/trace.h"

namespace {
constexpr u8 kTraceProcess = 40;
constexpr u32 kMaxSessions = 4;

struct t_gaudio_CallAudio {
  u32 v_NextSessionId;       // identifiers are never 0 nor 0xFFFFFFFF
  u32 a_Open[kMaxSessions];  // the open sessions' identifiers, 0 free
  u8 v_PathState;            // GAUDIO_PATH_* of the last path command, 0 none
  u8 v_Organ;
  u8 v_ExceptionOfSetDefaultPath;
  u8 v_AlgorithmOn;
  u8 a_Volume[4];
};
t_gaudio_CallAudio s_gaudio_Call;

bool is_open(u32 session) {
  for (u32 id : s_gaudio_Call.a_Open) {
    if (id != 0 && id == session) return true;
  }
  return false;
}
}  // namespace

void gaudio2_InitSessions() {
  s_gaudio_Call = t_gaudio_CallAudio{};
  s_gaudio_Call.v_NextSessionId = 1;
}

s32 gaudio2_0OpenSession(const t_gaudio_SessionRequest* request, u32* session) {
  for (u32& id : s_gaudio_Call.a_Open) {
    if (id != 0) continue;
    id = s_gaudio_Call.v_NextSessionId++;
    if (s_gaudio_Call.v_NextSessionId == 0xFFFFFFFF) s_gaudio_Call.v_NextSessionId = 1;
    *session = id;
    tra1_3trace(kTraceProcess, "session %u opened: kind %u", unsigned(id), unsigned(request->v_SessionKind));
    return 0;
  }
  return -1;
}

s32 gaudio2_1CloseSession(u32 session) {
  for (u32& id : s_gaudio_Call.a_Open) {
    if (id == 0 || id != session) continue;
    id = 0;
    s_gaudio_Call.v_PathState = 0;
    if (s_gaudio_Call.v_ExceptionOfSetDefaultPath == 0) s_gaudio_Call.v_Organ = 0;
    s_gaudio_Call.v_ExceptionOfSetDefaultPath = 0;
    tra1_3trace(kTraceProcess, "session %u closed", unsigned(session));
    return 0;
  }
  return -1;
}

s32 gaudio5_0ControlAudioPath(u32 session, const void* config, u8 command, void* out) {
  if (session != GAUDIO_ALL_SESSIONS && !is_open(session)) return -1;
  switch (command) {
    case GAUDIO_PATH_SET_DEFAULT_ORGAN:
      if (config != nullptr) s_gaudio_Call.v_Organ = static_cast<const t_gaudio_SetDefaultOrganConfig*>(config)->v_Organ;
      return 0;
    case GAUDIO_PATH_HOLD:
    case GAUDIO_PATH_UNHOLD:
    case GAUDIO_PATH_CONNECT:
      s_gaudio_Call.v_PathState = command == GAUDIO_PATH_HOLD ? GAUDIO_PATH_HOLD : GAUDIO_PATH_CONNECT;
      tra1_3trace(kTraceProcess, "path command %u", unsigned(command));
      return 0;
    case GAUDIO_PATH_STATE:
      if (out != nullptr) *static_cast<u8*>(out) = s_gaudio_Call.v_PathState == GAUDIO_PATH_CONNECT ? 1 : 0;
      return 0;
    default: return -1;
  }
}

s32 gaudio5_1AudioAlgorithm(u32, u8, u8 enable, u8 algorithm) {
  s_gaudio_Call.v_AlgorithmOn = enable;
  tra1_3trace(kTraceProcess, "algorithm %u %s", unsigned(algorithm), enable != 0 ? "on" : "off");
  return 0;
}

s32 gaudio5_2VolumeControl(u32 session, u8 direction, u8 volume) {
  if (!is_open(session) || direction >= sizeof s_gaudio_Call.a_Volume) return -1;
  s_gaudio_Call.a_Volume[direction] = volume;
  return 0;
}

void gaudio5_9DefaultOrganSetting() { s_gaudio_Call.v_Organ = (DeviceState & 1) != 0 ? 3 : 0; }

void gaudio5_12SetExceptionOfSetDefaultPath(u8 value) { s_gaudio_Call.v_ExceptionOfSetDefaultPath = value == 1 ? 1 : 0; }
u8 gaudio5_13GetExceptionOfSetDefaultPath() { return s_gaudio_Call.v_ExceptionOfSetDefaultPath; }

u32 gaudio2_OpenSessions() {
  u32 n = 0;
  for (u32 id : s_gaudio_Call.a_Open) n += id != 0 ? 1 : 0;
  return n;
}
u8 gaudio5_PathState() { return s_gaudio_Call.v_PathState; }
u8 gaudio5_Organ() { return s_gaudio_Call.v_Organ; }
u8 gaudio5_AlgorithmOn() { return s_gaudio_Call.v_AlgorithmOn; }
