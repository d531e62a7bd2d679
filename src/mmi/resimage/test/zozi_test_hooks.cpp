#include "zozi_test_hooks.h"

#include <cstdlib>
#include <cstring>

#include "mmi_resimage/zozi.h"

namespace zozi_test {
int g_Live;
int g_FailAfter = -1;
}  // namespace zozi_test

namespace {
void* take(int size) {
  using namespace zozi_test;
  if (size <= 0) return nullptr;
  if (g_FailAfter == 0) return nullptr;
  if (g_FailAfter > 0) --g_FailAfter;
  ++g_Live;
  return std::malloc(size_t(size));
}
void give(void* p) {
  if (p == nullptr) return;
  --zozi_test::g_Live;
  std::free(p);
}
void* copy(void* d, const void* s, int n) { return n > 0 ? std::memcpy(d, s, size_t(n)) : d; }
}  // namespace

void* Didever_Malloc(int size) { return take(size); }
void Didever_Free(void* p) { give(p); }
void* Didever_Memcpy(void* d, const void* s, int n) { return copy(d, s, n); }
void* Latest_Didever_Malloc(int size) { return take(size); }
void Latest_Didever_Free(void* p) { give(p); }
void* Latest_Didever_Memcpy(void* d, const void* s, int n) { return copy(d, s, n); }
void* Latest_Didever_Memset(void* d, int v, int n) { return n > 0 ? std::memset(d, v, size_t(n)) : d; }
void* ZOZI_Malloc(int size) { return take(size); }
void ZOZI_Free(void* p) { give(p); }
void* ZOZI_Memcpy(void* d, const void* s, int n) { return copy(d, s, n); }
