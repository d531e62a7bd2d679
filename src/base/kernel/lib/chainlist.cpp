// Chained lists (see klib/chainlist.h).
//
// Invariants: first and last are both null or both set; the first element's previous and
// the last element's next are null; an element belongs to exactly one list and is
// released when it is removed. A free slot holds null. The table is cleared by the first
// create only (v_chainlist_InitTabDone).
#include "klib/chainlist.h"

#include "kernel/rtk.h"

t_chainlist_Desc* a_chainlist_ListDesc[CHAINLIST_NB_LISTS];
u8 v_chainlist_InitTabDone = 0;

void chainlist_InitData() {
  for (auto& slot : a_chainlist_ListDesc) slot = nullptr;
  v_chainlist_InitTabDone = 0;
}

// The list of a slot, or null for a free slot or a number outside the table.
static t_chainlist_Desc* chainlist_Desc(t_chainlist_Id list) {
  if (v_chainlist_InitTabDone == 0 || list >= CHAINLIST_NB_LISTS) return nullptr;
  return a_chainlist_ListDesc[list];
}

t_chainlist_Status chainlist1_0Create(t_chainlist_Id* list) {
  if (v_chainlist_InitTabDone == 0) {
    for (auto& slot : a_chainlist_ListDesc) slot = nullptr;
    v_chainlist_InitTabDone = 1;
  }
  for (u32 i = 0; i < CHAINLIST_NB_LISTS; ++i) {
    if (a_chainlist_ListDesc[i] != nullptr) continue;
    auto* d = static_cast<t_chainlist_Desc*>(RtkGetMemory(sizeof(t_chainlist_Desc)));
    if (d == nullptr) return CHAINLIST_FULL;  // not reached: exhaustion is the kernel's fatal report
    d->p_FirstElem = nullptr;
    d->p_LastElem = nullptr;
    a_chainlist_ListDesc[i] = d;
    *list = i;
    return CHAINLIST_OK;
  }
  return CHAINLIST_FULL;
}

t_chainlist_Status chainlist1_1Destroy(t_chainlist_Id list) {
  t_chainlist_Desc* d = chainlist_Desc(list);
  if (d == nullptr) return CHAINLIST_NO_LIST;
  if (d->p_FirstElem != nullptr) return CHAINLIST_NOT_EMPTY;
  RtkReleaseMemory(d);
  a_chainlist_ListDesc[list] = nullptr;
  return CHAINLIST_OK;
}

t_chainlist_Status chainlist1_2EmptyList(t_chainlist_Id list, u8* empty) {
  const t_chainlist_Desc* d = chainlist_Desc(list);
  if (d == nullptr) return CHAINLIST_NO_LIST;
  *empty = d->p_FirstElem == nullptr ? 1 : 0;
  return CHAINLIST_OK;
}

static t_chainlist_Elem* chainlist_Find(const t_chainlist_Desc* d, u32 key) {
  for (t_chainlist_Elem* e = d->p_FirstElem; e != nullptr; e = e->p_NextElem) {
    if (e->v_ElemId == key) return e;
  }
  return nullptr;
}

t_chainlist_Status chainlist1_3FindList(t_chainlist_Id list, u32 key) {
  const t_chainlist_Desc* d = chainlist_Desc(list);
  if (d == nullptr) return CHAINLIST_NO_LIST;
  return chainlist_Find(d, key) != nullptr ? CHAINLIST_OK : CHAINLIST_NO_ELEMENT;
}

static t_chainlist_Elem* chainlist_NewElem(u32 key, void* data) {
  auto* e = static_cast<t_chainlist_Elem*>(RtkGetMemory(sizeof(t_chainlist_Elem)));
  if (e == nullptr) return nullptr;
  e->v_ElemId = key;
  e->p_NextElem = nullptr;
  e->p_PreviousElem = nullptr;
  e->p_ElemData = data;
  return e;
}

t_chainlist_Status chainlist2_0AddFirst(t_chainlist_Id list, u32 key, void* data, t_chainlist_Elem** elem) {
  t_chainlist_Desc* d = chainlist_Desc(list);
  if (d == nullptr) return CHAINLIST_NO_LIST;
  t_chainlist_Elem* e = chainlist_NewElem(key, data);
  if (e == nullptr) return CHAINLIST_NO_ELEMENT;  // not reached: the kernel reports exhaustion
  e->p_NextElem = d->p_FirstElem;
  if (d->p_FirstElem != nullptr) {
    d->p_FirstElem->p_PreviousElem = e;
  } else {
    d->p_LastElem = e;
  }
  d->p_FirstElem = e;
  *elem = e;
  return CHAINLIST_OK;
}

t_chainlist_Status chainlist2_1AddLast(t_chainlist_Id list, u32 key, void* data, t_chainlist_Elem** elem) {
  t_chainlist_Desc* d = chainlist_Desc(list);
  if (d == nullptr) return CHAINLIST_NO_LIST;
  t_chainlist_Elem* e = chainlist_NewElem(key, data);
  if (e == nullptr) return CHAINLIST_NO_ELEMENT;
  e->p_PreviousElem = d->p_LastElem;
  if (d->p_LastElem != nullptr) {
    d->p_LastElem->p_NextElem = e;
  } else {
    d->p_FirstElem = e;
  }
  d->p_LastElem = e;
  *elem = e;
  return CHAINLIST_OK;
}

// Unlinks an element from its neighbours (or the head's ends) and releases it.
static void chainlist_Unlink(t_chainlist_Desc* d, t_chainlist_Elem* e) {
  if (e->p_PreviousElem != nullptr) {
    e->p_PreviousElem->p_NextElem = e->p_NextElem;
  } else {
    d->p_FirstElem = e->p_NextElem;
  }
  if (e->p_NextElem != nullptr) {
    e->p_NextElem->p_PreviousElem = e->p_PreviousElem;
  } else {
    d->p_LastElem = e->p_PreviousElem;
  }
  RtkReleaseMemory(e);
}

t_chainlist_Status chainlist3_0RemoveFirst(t_chainlist_Id list, u32* key, void** data) {
  t_chainlist_Desc* d = chainlist_Desc(list);
  if (d == nullptr) return CHAINLIST_NO_LIST;
  t_chainlist_Elem* e = d->p_FirstElem;
  if (e == nullptr) return CHAINLIST_NO_ELEMENT;
  *key = e->v_ElemId;
  *data = e->p_ElemData;
  chainlist_Unlink(d, e);
  return CHAINLIST_OK;
}

t_chainlist_Status chainlist3_2Remove(t_chainlist_Id list, u32 key, void** data) {
  t_chainlist_Desc* d = chainlist_Desc(list);
  if (d == nullptr) return CHAINLIST_NO_LIST;
  t_chainlist_Elem* e = chainlist_Find(d, key);
  if (e == nullptr) return CHAINLIST_NO_ELEMENT;
  *data = e->p_ElemData;
  chainlist_Unlink(d, e);
  return CHAINLIST_OK;
}

t_chainlist_Status chainlist3_3RemoveElem(t_chainlist_Id list, t_chainlist_Elem* elem, u32* key, void** data) {
  t_chainlist_Desc* d = chainlist_Desc(list);
  if (d == nullptr) return CHAINLIST_NO_LIST;
  *key = elem->v_ElemId;
  *data = elem->p_ElemData;
  chainlist_Unlink(d, elem);
  return CHAINLIST_OK;
}

static t_chainlist_Status chainlist_Out(t_chainlist_Elem* e, t_chainlist_Elem** elem, u32* key, void** data) {
  if (e == nullptr) return CHAINLIST_NO_ELEMENT;
  *elem = e;
  if (key != nullptr) *key = e->v_ElemId;
  *data = e->p_ElemData;
  return CHAINLIST_OK;
}

t_chainlist_Status chainlist4_0GetFirst(t_chainlist_Id list, t_chainlist_Elem** elem, u32* key, void** data) {
  const t_chainlist_Desc* d = chainlist_Desc(list);
  if (d == nullptr) return CHAINLIST_NO_LIST;
  return chainlist_Out(d->p_FirstElem, elem, key, data);
}

t_chainlist_Status chainlist4_1GetLast(t_chainlist_Id list, t_chainlist_Elem** elem, u32* key, void** data) {
  const t_chainlist_Desc* d = chainlist_Desc(list);
  if (d == nullptr) return CHAINLIST_NO_LIST;
  return chainlist_Out(d->p_LastElem, elem, key, data);
}

t_chainlist_Status chainlist4_2Get(t_chainlist_Id list, u32 key, t_chainlist_Elem** elem, void** data) {
  const t_chainlist_Desc* d = chainlist_Desc(list);
  if (d == nullptr) return CHAINLIST_NO_LIST;
  return chainlist_Out(chainlist_Find(d, key), elem, nullptr, data);
}

t_chainlist_Status chainlist4_3GetNext(t_chainlist_Id list, t_chainlist_Elem* elem, t_chainlist_Elem** next,
                                       u32* key, void** data) {
  if (chainlist_Desc(list) == nullptr) return CHAINLIST_NO_LIST;
  return chainlist_Out(elem->p_NextElem, next, key, data);
}

t_chainlist_Status chainlist4_4GetPrevious(t_chainlist_Id list, t_chainlist_Elem* elem,
                                           t_chainlist_Elem** previous, u32* key, void** data) {
  if (chainlist_Desc(list) == nullptr) return CHAINLIST_NO_LIST;
  return chainlist_Out(elem->p_PreviousElem, previous, key, data);
}
