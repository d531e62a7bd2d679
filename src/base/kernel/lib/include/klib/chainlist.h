// Chained lists: a shared service of doubly linked lists whose elements carry a 32-bit key
// and the caller's data pointer, in a fixed table of 27 list slots.
//
// Users: the audio handlers and services and the Bluetooth host glue, which create their
// lists here and look elements up by key. No process and no lock: every call runs in the
// caller's task, and a list must be used by one task only (or its users exclude each
// other themselves). Elements and list heads are kernel clusters; their exhaustion is the
// kernel's fatal report.
//
// Every call returns a t_chainlist_Status; outputs are written only on CHAINLIST_OK.
// Search is linear from the head and the first match wins.
#pragma once

#include "base/types.h"

typedef u32 t_chainlist_Id;  // list slot, 0 .. CHAINLIST_NB_LISTS - 1

enum t_chainlist_Status : u32 {
  CHAINLIST_OK = 0,
  CHAINLIST_NO_ELEMENT = 1,  // list empty, key not found, no next or previous element
  CHAINLIST_NO_LIST = 2,     // the slot holds no list (also: a number outside the table)
  CHAINLIST_FULL = 3,        // all 27 slots in use (create only)
  CHAINLIST_NOT_EMPTY = 4,   // the list still holds elements (destroy only)
};

constexpr u32 CHAINLIST_NB_LISTS = 27;

#pragma pack(push, 4)  // kernel clusters are 4-byte aligned
typedef struct st_chainlist_Elem {
  u32 v_ElemId;                       // the key; keys need not be unique
  st_chainlist_Elem* p_NextElem;      // towards the tail, null at the end
  st_chainlist_Elem* p_PreviousElem;  // towards the head, null at the start
  void* p_ElemData;                   // the caller's, never dereferenced or freed here
} t_chainlist_Elem;

typedef struct st_chainlist_Desc {
  t_chainlist_Elem* p_FirstElem;  // both null when the list is empty
  t_chainlist_Elem* p_LastElem;
} t_chainlist_Desc;
#pragma pack(pop)

// Forgets every list (their descriptors lived in pools laid out anew): at every start.
void chainlist_InitData();
t_chainlist_Status chainlist1_0Create(t_chainlist_Id* list);
t_chainlist_Status chainlist1_1Destroy(t_chainlist_Id list);
t_chainlist_Status chainlist1_2EmptyList(t_chainlist_Id list, u8* empty);
t_chainlist_Status chainlist1_3FindList(t_chainlist_Id list, u32 key);

t_chainlist_Status chainlist2_0AddFirst(t_chainlist_Id list, u32 key, void* data, t_chainlist_Elem** elem);
t_chainlist_Status chainlist2_1AddLast(t_chainlist_Id list, u32 key, void* data, t_chainlist_Elem** elem);

t_chainlist_Status chainlist3_0RemoveFirst(t_chainlist_Id list, u32* key, void** data);
t_chainlist_Status chainlist3_2Remove(t_chainlist_Id list, u32 key, void** data);
// The element is trusted to belong to the list.
t_chainlist_Status chainlist3_3RemoveElem(t_chainlist_Id list, t_chainlist_Elem* elem, u32* key, void** data);

t_chainlist_Status chainlist4_0GetFirst(t_chainlist_Id list, t_chainlist_Elem** elem, u32* key, void** data);
t_chainlist_Status chainlist4_1GetLast(t_chainlist_Id list, t_chainlist_Elem** elem, u32* key, void** data);
t_chainlist_Status chainlist4_2Get(t_chainlist_Id list, u32 key, t_chainlist_Elem** elem, void** data);
t_chainlist_Status chainlist4_3GetNext(t_chainlist_Id list, t_chainlist_Elem* elem, t_chainlist_Elem** next,
                                       u32* key, void** data);
t_chainlist_Status chainlist4_4GetPrevious(t_chainlist_Id list, t_chainlist_Elem* elem,
                                           t_chainlist_Elem** previous, u32* key, void** data);
