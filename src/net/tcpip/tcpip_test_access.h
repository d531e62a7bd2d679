// Private face of the IP stack's first slice for tests: the answers of its calls can be
// scripted (a null entry keeps the slice's own network-less answer) and the DNS servers it
// was given read back.
#pragma once

#include "tcpip/bsd.h"

struct t_tcpip_TestAnswers {
  s32 (*connect)(s32 socket, u32 address, u16 port);
  s32 (*bind)(s32 socket, u16 port);
  s32 (*close)(s32 socket);
  s32 (*shutdown)(s32 socket, s32 how);
  s32 (*send)(s32 socket, const u8* data, s32 length);
  s32 (*sendto)(s32 socket, const u8* data, s32 length, u32 address, u16 port);
  s32 (*readable)(s32 socket, u32* count);
  s32 (*gethostbyname)(const char* name, u8* area, u16 area_size);
};

// Installs `answers` (null: none); the last error reported after a scripted -1 is
// `last_error`.
void tcpip_test_Script(const t_tcpip_TestAnswers* answers, s32 last_error);
u32 tcpip_test_DnsPrimary();
u32 tcpip_test_DnsSecondary();
