// The IP stack's socket and resolver calls (see tcpip/bsd.h): the first slice, a stack
// without a network. Every call traces itself under the stack's process.
#include <cstring>

#include "tcpip/bsd.h"
#include "tcpip_test_access.h"
#include "trace/trace.h"

namespace {

struct t_tcpip_Slice {
  const t_tcpip_TestAnswers* p_Answers;  // scripted answers (tests), or null
  s32 v_ScriptedError;
  s32 v_LastError;
  u32 v_DnsPrimary;
  u32 v_DnsSecondary;
};
t_tcpip_Slice s_tcpip;

// A failure: -1 with its reason kept for _bsd_getlasterror.
s32 fail(s32 reason) {
  s_tcpip.v_LastError = reason;
  return -1;
}
// A scripted answer: -1 takes the script's reason.
s32 scripted(s32 result) {
  if (result == -1) s_tcpip.v_LastError = s_tcpip.v_ScriptedError;
  return result;
}
const t_tcpip_TestAnswers* answers() { return s_tcpip.p_Answers; }

}  // namespace

u16 bsd_htons(u16 value) { return static_cast<u16>((value & 0xFF) << 8 | value >> 8); }

s32 bsd_connect(s32 socket, const t_bsd_SockAddrIn* address, s32 length) {
  if (address == nullptr || length < static_cast<s32>(sizeof *address)) return fail(BSD_ERR_NETWORK_DOWN);
  const u16 port = bsd_htons(address->sin_port);
  tra1_3trace(TCPIP_PROCESS, "bsd_connect socket %d to 0x%08X:%u", int(socket), unsigned(address->sin_addr), port);
  if (answers() != nullptr && answers()->connect != nullptr) return scripted(answers()->connect(socket, address->sin_addr, port));
  return fail(BSD_ERR_NETWORK_DOWN);
}

s32 bsd_bind(s32 socket, const t_bsd_SockAddrIn* address, s32 length) {
  if (address == nullptr || length < static_cast<s32>(sizeof *address)) return fail(BSD_ERR_NETWORK_DOWN);
  const u16 port = bsd_htons(address->sin_port);
  tra1_3trace(TCPIP_PROCESS, "bsd_bind socket %d port %u", int(socket), port);
  if (answers() != nullptr && answers()->bind != nullptr) return scripted(answers()->bind(socket, port));
  return 0;
}

s32 bsd_close(s32 socket) {
  tra1_3trace(TCPIP_PROCESS, "bsd_close socket %d", int(socket));
  if (answers() != nullptr && answers()->close != nullptr) return scripted(answers()->close(socket));
  return 0;
}

s32 bsd_shutdown(s32 socket, s32 how) {
  tra1_3trace(TCPIP_PROCESS, "bsd_shutdown socket %d how %d", int(socket), int(how));
  if (answers() != nullptr && answers()->shutdown != nullptr) return scripted(answers()->shutdown(socket, how));
  return 0;
}

s32 bsd_send(s32 socket, const u8* data, s32 length, s32 /*flags*/) {
  tra1_3trace(TCPIP_PROCESS, "bsd_send socket %d, %d bytes", int(socket), int(length));
  if (answers() != nullptr && answers()->send != nullptr) return scripted(answers()->send(socket, data, length));
  return fail(BSD_ERR_NETWORK_DOWN);
}

s32 bsd_sendto(s32 socket, const u8* data, s32 length, s32 /*flags*/, const t_bsd_SockAddrIn* to, s32 to_length) {
  if (to == nullptr || to_length < static_cast<s32>(sizeof *to)) return fail(BSD_ERR_NETWORK_DOWN);
  const u16 port = bsd_htons(to->sin_port);
  tra1_3trace(TCPIP_PROCESS, "bsd_sendto socket %d, %d bytes to 0x%08X:%u", int(socket), int(length),
              unsigned(to->sin_addr), port);
  if (answers() != nullptr && answers()->sendto != nullptr) {
    return scripted(answers()->sendto(socket, data, length, to->sin_addr, port));
  }
  return fail(BSD_ERR_NETWORK_DOWN);
}

s32 bsd_ioctl(s32 socket, u32 command, u32* argument) {
  if (command != BSD_FIONREAD || argument == nullptr) return fail(BSD_ERR_NETWORK_DOWN);
  if (answers() != nullptr && answers()->readable != nullptr) return scripted(answers()->readable(socket, argument));
  *argument = 0;
  return 0;
}

s32 _bsd_getlasterror(u32 /*ppp_instance*/) { return s_tcpip.v_LastError; }

s32 bsd_gethostbyname(const char* name, u8* area, u16 area_size, u32 /*ppp_instance*/, u32 /*flags*/) {
  if (name == nullptr || area == nullptr || area_size < sizeof(t_dnr_HostAddresses)) return DNR_FAILED;
  tra1_3trace(TCPIP_PROCESS, "bsd_gethostbyname %s", name);
  if (answers() != nullptr && answers()->gethostbyname != nullptr) return answers()->gethostbyname(name, area, area_size);
  return DNR_NO_ANSWER;
}

void dnr_SetDnsAddress(u32 /*ppp_instance*/, u32 primary, u32 secondary) {
  tra1_3trace(TCPIP_PROCESS, "dnr_SetDnsAddress 0x%08X 0x%08X", unsigned(primary), unsigned(secondary));
  s_tcpip.v_DnsPrimary = primary;
  s_tcpip.v_DnsSecondary = secondary;
}

void tcpip_test_Script(const t_tcpip_TestAnswers* a, s32 last_error) {
  s_tcpip.p_Answers = a;
  s_tcpip.v_ScriptedError = last_error;
}
u32 tcpip_test_DnsPrimary() { return s_tcpip.v_DnsPrimary; }
u32 tcpip_test_DnsSecondary() { return s_tcpip.v_DnsSecondary; }
