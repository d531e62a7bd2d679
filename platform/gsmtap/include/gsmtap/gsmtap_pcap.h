// A pcap file of GSMTAP datagrams (test equipment): each record is one datagram in UDP
// from and to port 4729, in IPv4 from and to 127.0.0.1 (link type 228, raw IPv4), stamped
// with virtual time, so that a protocol analyser decodes what the radio port or the SIM
// card model exchanged. The layout is in docs/formats/sim-apdu-pcap.md (sections 1 and 2).
#pragma once

#include <cstdio>

#include "base/types.h"

struct GsmtapPcap {
  std::FILE* file = nullptr;
};

// Creates (or truncates) the file and writes its header; false when it cannot be opened.
bool gsmtap_pcap_open(GsmtapPcap* pcap, const char* path);
void gsmtap_pcap_close(GsmtapPcap* pcap);
bool gsmtap_pcap_is_open(const GsmtapPcap* pcap);
// Appends one record holding `datagram` (a GSMTAP header and its payload); each record is
// flushed, so the file can be read while it grows.
void gsmtap_pcap_write(GsmtapPcap* pcap, u64 time_ns, const u8* datagram, u32 len);
