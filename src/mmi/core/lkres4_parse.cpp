// The container and member-name rules of the resource files, over any byte source, so that
// the same code reads a file on the volume and a fuzzer's bytes. Nothing here trusts a
// number from the source: each entry, size and offset is checked against the source's size
// before it is used.
#include <cstring>

#include "mmi_core/lk_resfile.h"

namespace {

constexpr u32 kEntryStart = 8;   // member 0's size; its offset follows
constexpr u32 kEntrySize = 8;
constexpr u32 kMaxIndexDigits = 8;

bool read_u32(const t_lkresReader* r, u32 offset, u32* value) {
  if (offset > r->v_Size || r->v_Size - offset < 4) return false;
  u8 b[4];
  if (r->read_at(r->p_Ctx, offset, b, 4) != 4) return false;
  *value = u32(b[0]) | (u32(b[1]) << 8) | (u32(b[2]) << 16) | (u32(b[3]) << 24);
  return true;
}

}  // namespace

int lkres_ConcatLocate(const t_lkresReader* r, u32 index, u32 buffer_size, u32* p_Offset, u32* p_Size) {
  if (r == nullptr || r->read_at == nullptr || p_Offset == nullptr || p_Size == nullptr) return LKRES_ERR_ARGUMENT;
  // The entry's position, without overflow for any index.
  const u64 entry = u64(kEntryStart) + u64(kEntrySize) * index;
  if (entry >= r->v_Size) return LKRES_ERR_CONC_SEEK_HEADER;
  u32 size = 0, offset = 0;
  if (!read_u32(r, u32(entry), &size)) return LKRES_ERR_CONC_READ_SIZE;
  if (size > buffer_size) return LKRES_ERR_CONC_TOO_BIG;
  if (!read_u32(r, u32(entry + 4), &offset)) return LKRES_ERR_CONC_READ_OFFSET;
  if (offset > r->v_Size || r->v_Size - offset < size) return LKRES_ERR_CONC_SEEK_OFFSET;
  *p_Offset = offset;
  *p_Size = size;
  return LKRES_OK;
}

bool lkres_IsMemberPath(const char* p_Path) {
  if (p_Path == nullptr) return false;
  const char* slash = std::strrchr(p_Path, '/');
  return std::strstr(slash != nullptr ? slash + 1 : p_Path, "_$") != nullptr;
}

int lkres_SplitMemberPath(const char* path, char* container, u32 cap, u32* p_Index, bool* p_NoEnd) {
  if (p_NoEnd != nullptr) *p_NoEnd = false;
  if (path == nullptr || container == nullptr || p_Index == nullptr || cap == 0) return LKRES_ERR_ARGUMENT;
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  const char* mark = std::strstr(name, "_$");
  if (mark == nullptr) return LKRES_ERR_CONC_NAME;  // no index
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr || dot < mark) return LKRES_ERR_CONC_NAME;  // no extension
  const char* digits = mark + 2;
  const char* end = std::strstr(digits, "$_");
  if (end == nullptr) {
    if (p_NoEnd != nullptr) *p_NoEnd = true;
    return LKRES_ERR_CONC_NAME;
  }
  const u32 n = u32(end - digits);
  if (n == 0 || n > kMaxIndexDigits) return LKRES_ERR_CONC_NAME;
  u32 index = 0;
  for (u32 i = 0; i < n; ++i) {
    if (digits[i] < '0' || digits[i] > '9') return LKRES_ERR_CONC_NAME;  // "$_" not right after the digits
    index = index * 10 + u32(digits[i] - '0');
  }
  const u32 head = u32(mark - path);
  const u32 ext = u32(std::strlen(dot));
  if (u64(head) + ext + 1 > cap) return LKRES_ERR_PATH;
  std::memcpy(container, path, head);
  std::memcpy(container + head, dot, ext + 1);
  *p_Index = index;
  return LKRES_OK;
}

const char* lkres_ResultName(int v) {
  switch (v) {
    case LKRES_OK: return "OK";
    case LKRES_ERR_CONC_NAME: return "CONC_NAME";
    case LKRES_ERR_CONC_SEEK_HEADER: return "CONC_SEEK_HEADER";
    case LKRES_ERR_CONC_READ_SIZE: return "CONC_READ_SIZE";
    case LKRES_ERR_CONC_TOO_BIG: return "CONC_TOO_BIG";
    case LKRES_ERR_CONC_READ_OFFSET: return "CONC_READ_OFFSET";
    case LKRES_ERR_CONC_SEEK_OFFSET: return "CONC_SEEK_OFFSET";
    case LKRES_ERR_CONC_READ: return "CONC_READ";
    case LKRES_ERR_PATH: return "PATH";
    case LKRES_ERR_SIZE: return "SIZE";
    case LKRES_ERR_SMALL_BUFFER: return "SMALL_BUFFER";
    case LKRES_ERR_READ: return "READ";
    case LKRES_ERR_BAD_BUFFER: return "BAD_BUFFER";
    case LKRES_ERR_DECODE: return "DECODE";
    case LKRES_ERR_HEADER: return "HEADER";
    case LKRES_ERR_UNKNOWN_KIND: return "UNKNOWN_KIND";
    case LKRES_ERR_ARGUMENT: return "ARGUMENT";
    default: return v > 0 ? "OK" : "?";
  }
}
