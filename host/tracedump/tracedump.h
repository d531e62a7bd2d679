// Decoder of the handset's trace frames (docs/formats/trace-frames.md) into readable lines.
//
// Bytes are fed as they arrive (from a file or a pty); every complete frame becomes one
// line. The decoder resynchronises on the start byte: bytes that belong to no frame are
// reported as stray, a frame whose checksum fails is reported and skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TdDecoder {
  std::vector<uint8_t> pending;  // bytes not yet decoded (a frame still arriving)
  std::vector<uint8_t> stray;    // bytes that belong to no frame, not yet reported
  uint64_t frames = 0;           // frames decoded
  uint64_t bad = 0;              // frames with a bad checksum
};

// One unit of the stream: a complete frame with a good checksum (its payload), or a line
// that reports bytes belonging to no frame or a damaged frame.
struct TdUnit {
  bool frame = false;
  std::vector<uint8_t> payload;  // a frame's bytes between the length and the checksum
  std::string line;              // otherwise: what was wrong
};

// Splits what the new bytes complete into units, in the order of the stream.
void td_split(TdDecoder* d, const uint8_t* bytes, size_t length, std::vector<TdUnit>* units);
// Decodes what the new bytes complete; appends one line per frame (or stray run).
void td_feed(TdDecoder* d, const uint8_t* bytes, size_t length, std::vector<std::string>* lines);
// The end of the input: what is left is reported as stray bytes.
void td_finish(TdDecoder* d, std::vector<std::string>* lines);
// One frame's payload (record, data, state word) as a line.
std::string td_payload_line(const uint8_t* payload, size_t length);
// The operation of the record in a frame's payload (0 when it is too short for one).
uint16_t td_payload_operation(const std::vector<uint8_t>& payload);
// The name of an operation of the trace interface, or "" when unknown.
const char* td_operation_name(uint16_t operation);
