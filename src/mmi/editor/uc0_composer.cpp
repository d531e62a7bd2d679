// The message composer's records, commands and pointer queries (see mmi_editor/uc.h).
//
// Users: the message applications and the composer box of the forms, all in the
// user-interface process. Load: a message of at most a few pages; every change lays the
// current editor's lines out again, which walks its items once.
//
// Invariants: an editor's item and line lists always have their two end nodes; the cursor
// is an item node of the list (or its end node) with an offset inside that item's text;
// p_CurrentNode is the cursor's node; p_CurrentLine is the line holding the cursor; a
// free pool entry has v_InUse 0 and is reachable from no list.
#include <cstdarg>
#include <cstring>

#include "mmi_editor/ed_charset.h"
#include "mmi_editor/edp.h"
#include "mmi_editor/uc.h"
#include "trace/trace.h"

t_MessageComposer gs_MessageComposer;
t_UcEditor* gp_Editor = nullptr;
u16 gv_UcLastLineIndex = 0;

namespace {

// Two end nodes per list, an item list and a line list per editor.
constexpr u32 kNodes = UC_MAX_ITEMS + UC_MAX_LINES + UC_MAX_EDITORS * 4;
struct t_Pools {
  t_UcEditor a_Editors[UC_MAX_EDITORS];
  t_UcItem a_Items[UC_MAX_ITEMS];
  t_UcLine a_Lines[UC_MAX_LINES];
  t_Node a_Nodes[kNodes];
  u8 a_NodeInUse[kNodes];
};
t_Pools s_uc;
t_UcHooks s_uc_Hooks;

constexpr t_UcTextStyle kDefaultStyle{1, 0, 0x0000};
constexpr u8 kFontHeight[3] = {16, 20, 24};
constexpr u16 kMediaLineHeight = 48;

// ---- pools and lists ---------------------------------------------------------------------------
t_Node* node_new(void* data) {
  for (u32 i = 0; i < kNodes; ++i) {
    if (!s_uc.a_NodeInUse[i]) {
      s_uc.a_NodeInUse[i] = 1;
      s_uc.a_Nodes[i] = t_Node{nullptr, nullptr, data};
      return &s_uc.a_Nodes[i];
    }
  }
  return nullptr;
}
void node_free(t_Node* n) {
  if (n != nullptr) s_uc.a_NodeInUse[n - s_uc.a_Nodes] = 0;
}

bool list_init(t_NodeList* l) {
  l->p_Head = node_new(nullptr);
  l->p_Tail = node_new(nullptr);
  l->v_Count = 0;
  if (l->p_Head == nullptr || l->p_Tail == nullptr) {
    node_free(l->p_Head);
    node_free(l->p_Tail);
    l->p_Head = l->p_Tail = nullptr;
    return false;
  }
  l->p_Head->p_Next = l->p_Tail;
  l->p_Tail->p_Prev = l->p_Head;
  return true;
}
// Puts n before `at` (an entry or the end node).
void list_insert_before(t_NodeList* l, t_Node* at, t_Node* n) {
  n->p_Next = at;
  n->p_Prev = at->p_Prev;
  at->p_Prev->p_Next = n;
  at->p_Prev = n;
  ++l->v_Count;
}
void list_unlink(t_NodeList* l, t_Node* n) {
  n->p_Prev->p_Next = n->p_Next;
  n->p_Next->p_Prev = n->p_Prev;
  --l->v_Count;
}

t_UcItem* item_of(const t_Node* n) { return n != nullptr ? static_cast<t_UcItem*>(n->p_Data) : nullptr; }
t_UcLine* line_of(const t_Node* n) { return n != nullptr ? static_cast<t_UcLine*>(n->p_Data) : nullptr; }

t_UcItem* item_new(u8 kind) {
  for (t_UcItem& it : s_uc.a_Items) {
    if (!it.v_InUse) {
      it.v_InUse = 1;
      it.v_Kind = kind;
      it.v_Length = 0;
      it.s_Media = t_UcMedia{};
      it.s_TextStyle = kDefaultStyle;
      it.s_Recipient = T_RECIPIENT{};
      return &it;
    }
  }
  return nullptr;
}

void lines_clear(t_UcEditor* e) {
  t_NodeList& l = e->s_LineList;
  while (l.p_Head->p_Next != l.p_Tail) {
    t_Node* n = l.p_Head->p_Next;
    list_unlink(&l, n);
    line_of(n)->v_InUse = 0;
    node_free(n);
  }
  e->p_CurrentLine = nullptr;
}

// A node's place in its list (the end node: the count).
u32 index_of(const t_NodeList& l, const t_Node* n) {
  u32 i = 0;
  for (const t_Node* p = l.p_Head->p_Next; p != l.p_Tail && p != n; p = p->p_Next) ++i;
  return i;
}
bool pos_before_or_at(const t_NodeList& l, const t_ItemPos& a, const t_ItemPos& b) {
  const u32 ia = index_of(l, a.p_Node), ib = index_of(l, b.p_Node);
  return ia < ib || (ia == ib && a.v_Offset <= b.v_Offset);
}

// ---- layout ------------------------------------------------------------------------------------
u16 font_height(const t_UcTextStyle& s) { return kFontHeight[s.v_FontSize < 3 ? s.v_FontSize : 1]; }
// The least form of the metrics: every character is half its line height wide.
u16 char_width(const t_UcTextStyle& s) { return u16(font_height(s) / 2); }

struct t_Layout {
  t_UcEditor* e;
  t_ItemPos first;
  u16 w, h;
  bool open;
  bool full;
};

void emit(t_Layout& L) {
  t_UcLine* line = nullptr;
  for (t_UcLine& l : s_uc.a_Lines)
    if (!l.v_InUse) {
      line = &l;
      break;
    }
  t_Node* n = line != nullptr ? node_new(line) : nullptr;
  if (n == nullptr) {
    if (!L.full) tra1_3trace(EDP_PROCESS, "composer: out of lines");
    L.full = true;
  } else {
    *line = t_UcLine{L.first, L.w, L.h != 0 ? L.h : font_height(L.e->s_TextStyle), 1};
    list_insert_before(&L.e->s_LineList, L.e->s_LineList.p_Tail, n);
  }
  L.open = false;
}
void start(t_Layout& L, t_Node* node, u16 offset) {
  L.first = t_ItemPos{node, offset};
  L.w = L.h = 0;
  L.open = true;
}
// Adds a piece of `w` by `h` at (node, offset); wraps first when it does not fit.
void place(t_Layout& L, t_Node* node, u16 offset, u16 w, u16 h) {
  const bool multi = L.e->s_DisplayAttr.v_LineType != UC_SINGLE_LINE;
  const u16 width = L.e->s_DisplayAttr.v_Width;
  if (!L.open) start(L, node, offset);
  if (multi && width != 0 && L.w != 0 && L.w + w > width) {
    emit(L);
    start(L, node, offset);
  }
  L.w = u16(L.w + w);
  if (h > L.h) L.h = h;
}

void layout(t_UcEditor* e) {
  lines_clear(e);
  const bool multi = e->s_DisplayAttr.v_LineType != UC_SINGLE_LINE;
  t_NodeList& items = e->s_ItemList;
  t_Layout L{e, {items.p_Head->p_Next, 0}, 0, 0, true, false};
  bool pending = false;  // a line break left a new, still empty line
  t_ItemPos pending_at{};
  for (t_Node* n = items.p_Head->p_Next; n != items.p_Tail; n = n->p_Next) {
    const t_UcItem* it = item_of(n);
    const u16 fh = font_height(it->s_TextStyle), cw = char_width(it->s_TextStyle);
    switch (it->v_Kind) {
      case UC_ITEM_TEXT:
        for (u16 i = 0; i < it->v_Length; ++i) {
          pending = false;
          if (multi && it->a_Text[i] == '\n') {
            place(L, n, i, 0, fh);
            emit(L);
            pending = true;
            pending_at = t_ItemPos{n, u16(i + 1)};
            continue;
          }
          place(L, n, i, cw, fh);
        }
        break;
      case UC_ITEM_PAGE:
        if (L.open && L.w != 0) emit(L);
        L.open = false;
        pending = true;
        pending_at = t_ItemPos{n->p_Next, 0};
        break;
      case UC_ITEM_RECIPIENT_TO:
      case UC_ITEM_RECIPIENT_CC:
      case UC_ITEM_RECIPIENT_BCC: {
        u16 k = 0;
        while (k < 54 && it->s_Recipient.a_DisplayStr[k] != 0) ++k;
        pending = false;
        place(L, n, 0, u16((k + 1) * cw), fh);
        break;
      }
      default:  // a media object or an attachment: a line of its own in a multi-line editor
        pending = false;
        if (multi && L.open && L.w != 0) emit(L);
        place(L, n, 0, kMediaLineHeight, kMediaLineHeight);
        if (multi) emit(L);
        break;
    }
  }
  if (L.open) {
    emit(L);
  } else if (pending) {
    start(L, pending_at.p_Node, pending_at.v_Offset);
    emit(L);
  } else if (e->s_LineList.v_Count == 0) {
    start(L, items.p_Tail, 0);
    emit(L);
  }
  gv_UcLastLineIndex = e->s_LineList.v_Count != 0 ? u16(e->s_LineList.v_Count - 1) : 0;
  // The cursor's line: the last line starting at or before it.
  for (t_Node* ln = e->s_LineList.p_Head->p_Next; ln != e->s_LineList.p_Tail; ln = ln->p_Next)
    if (e->p_CurrentLine == nullptr || pos_before_or_at(items, line_of(ln)->s_First, e->s_Cursor)) e->p_CurrentLine = ln;
}

void set_cursor(t_UcEditor* e, t_Node* node, u16 offset) {
  e->s_Cursor = t_ItemPos{node, offset};
  e->p_CurrentNode = node != e->s_ItemList.p_Tail ? node : nullptr;
}

// ---- editors -----------------------------------------------------------------------------------
t_UcEditor* editor_new(u8 kind) {
  for (t_UcEditor& e : s_uc.a_Editors) {
    if (e.v_InUse) continue;
    e = t_UcEditor{};
    if (!list_init(&e.s_ItemList)) return nullptr;
    if (!list_init(&e.s_LineList)) {
      node_free(e.s_ItemList.p_Head);
      node_free(e.s_ItemList.p_Tail);
      return nullptr;
    }
    e.v_InUse = 1;
    e.v_Kind = kind;
    e.v_CharSupport = UC_CHAR_AUTO;
    e.s_DisplayAttr.v_LineType = kind == UC_EDITOR_ADDRESS ? UC_SINGLE_LINE : UC_MULTI_LINE;
    e.s_TextStyle = kDefaultStyle;
    e.v_BGColor = 0xFFFF;
    set_cursor(&e, e.s_ItemList.p_Tail, 0);
    layout(&e);
    return &e;
  }
  return nullptr;
}

bool is_editor(const t_UcEditor* e) {
  for (const t_UcEditor& x : s_uc.a_Editors)
    if (&x == e) return e->v_InUse != 0;
  return false;
}

void editor_free(t_UcEditor* e) {
  lines_clear(e);
  t_NodeList& l = e->s_ItemList;
  while (l.p_Head->p_Next != l.p_Tail) {
    t_Node* n = l.p_Head->p_Next;
    list_unlink(&l, n);
    item_of(n)->v_InUse = 0;
    node_free(n);
  }
  node_free(l.p_Head);
  node_free(l.p_Tail);
  node_free(e->s_LineList.p_Head);
  node_free(e->s_LineList.p_Tail);
  e->v_InUse = 0;
  if (gp_Editor == e) gp_Editor = nullptr;
  if (gs_MessageComposer.p_MessageEditor == e) gs_MessageComposer.p_MessageEditor = nullptr;
  if (gs_MessageComposer.p_AttachmentEditor == e) gs_MessageComposer.p_AttachmentEditor = nullptr;
}

// ---- insertion ---------------------------------------------------------------------------------
u16 text_length(const ucs* text, u32 max) {
  u32 n = 0;
  while (n < max && text[n] != 0) ++n;
  return u16(n);
}

// Splits the text item at the cursor so that a new item can go between; the node to insert
// before.
t_Node* split_at_cursor(t_UcEditor* e) {
  t_Node* at = e->s_Cursor.p_Node;
  t_UcItem* it = item_of(at);
  const u16 off = e->s_Cursor.v_Offset;
  if (at == e->s_ItemList.p_Tail || it->v_Kind != UC_ITEM_TEXT || off == 0) return at;
  if (off >= it->v_Length) return at->p_Next;
  t_UcItem* tail = item_new(UC_ITEM_TEXT);
  t_Node* n = tail != nullptr ? node_new(tail) : nullptr;
  if (n == nullptr) {
    if (tail != nullptr) tail->v_InUse = 0;
    return nullptr;
  }
  tail->s_TextStyle = it->s_TextStyle;
  tail->v_Length = u16(it->v_Length - off);
  for (u16 i = 0; i < tail->v_Length; ++i) tail->a_Text[i] = it->a_Text[off + i];
  it->v_Length = off;
  list_insert_before(&e->s_ItemList, at->p_Next, n);
  return n;
}

UCBOOL insert_text(t_UcEditor* e, const ucs* text) {
  if (text == nullptr) return UC_FALSE;
  const u16 k = text_length(text, UC_ITEM_TEXT_MAX + 1);
  if (k == 0) return UC_TRUE;
  t_Node* at = e->s_Cursor.p_Node;
  u16 off = e->s_Cursor.v_Offset;
  // Text goes into the text run at the cursor, or the one before it, or a new run.
  if (at == e->s_ItemList.p_Tail || item_of(at)->v_Kind != UC_ITEM_TEXT) {
    t_Node* prev = at->p_Prev;
    if (prev != e->s_ItemList.p_Head && item_of(prev)->v_Kind == UC_ITEM_TEXT) {
      at = prev;
      off = item_of(prev)->v_Length;
    } else {
      t_UcItem* it = item_new(UC_ITEM_TEXT);
      t_Node* n = it != nullptr ? node_new(it) : nullptr;
      if (n == nullptr) {
        if (it != nullptr) it->v_InUse = 0;
        tra1_3trace(EDP_PROCESS, "composer: no room for a text item");
        return UC_FALSE;
      }
      it->s_TextStyle = e->s_TextStyle;
      list_insert_before(&e->s_ItemList, at, n);
      at = n;
      off = 0;
    }
  }
  t_UcItem* it = item_of(at);
  if (u32(it->v_Length) + k > UC_ITEM_TEXT_MAX) {
    tra1_3trace(EDP_PROCESS, "composer: text of %u characters refused (%u held)", unsigned(k), unsigned(it->v_Length));
    return UC_FALSE;
  }
  for (u16 i = it->v_Length; i > off; --i) it->a_Text[i - 1 + k] = it->a_Text[i - 1];
  for (u16 i = 0; i < k; ++i) it->a_Text[off + i] = text[i];
  it->v_Length = u16(it->v_Length + k);
  set_cursor(e, at, u16(off + k));
  return UC_TRUE;
}

UCBOOL insert_object(t_UcEditor* e, u8 kind, const t_UcMedia* media, const T_RECIPIENT* recipient) {
  t_Node* before = split_at_cursor(e);
  t_UcItem* it = before != nullptr ? item_new(kind) : nullptr;
  t_Node* n = it != nullptr ? node_new(it) : nullptr;
  if (n == nullptr) {
    if (it != nullptr) it->v_InUse = 0;
    tra1_3trace(EDP_PROCESS, "composer: no room for an item of kind %u", unsigned(kind));
    return UC_FALSE;
  }
  if (media != nullptr) it->s_Media = *media;
  if (recipient != nullptr) {
    it->s_Recipient = *recipient;
    // The texts come from the caller: each ends within its array.
    it->s_Recipient.a_DisplayStr[54] = it->s_Recipient.a_PhoneNum[50] = it->s_Recipient.a_Name[50] = 0;
  }
  it->s_TextStyle = e->s_TextStyle;
  list_insert_before(&e->s_ItemList, before, n);
  set_cursor(e, before, 0);
  return UC_TRUE;
}

UCBOOL remove_current(t_UcEditor* e) {
  t_Node* n = e->p_CurrentNode;
  if (n == nullptr) return UC_FALSE;
  t_Node* next = n->p_Next;
  list_unlink(&e->s_ItemList, n);
  item_of(n)->v_InUse = 0;
  node_free(n);
  set_cursor(e, next, 0);
  return UC_TRUE;
}

bool is_recipient(u8 kind) {
  return kind == UC_ITEM_RECIPIENT_TO || kind == UC_ITEM_RECIPIENT_CC || kind == UC_ITEM_RECIPIENT_BCC;
}

// The first and the end node of the page that holds `node`.
void page_bounds(const t_NodeList& l, const t_Node* node, t_Node** first, t_Node** end) {
  t_Node* f = l.p_Head->p_Next;
  for (t_Node* p = l.p_Head->p_Next; p != l.p_Tail; p = p->p_Next) {
    if (item_of(p)->v_Kind == UC_ITEM_PAGE) {
      if (index_of(l, p) >= index_of(l, node)) {
        *first = f;
        *end = p;
        return;
      }
      f = p->p_Next;
    }
  }
  *first = f;
  *end = l.p_Tail;
}

UCBOOL page_text(const t_UcEditor* e, ucs* out, int length) {
  if (out == nullptr || length <= 0) return UC_FALSE;
  t_Node *first, *end;
  page_bounds(e->s_ItemList, e->s_Cursor.p_Node, &first, &end);
  int n = 0;
  bool cut = false;
  for (t_Node* p = first; p != end; p = p->p_Next) {
    const t_UcItem* it = item_of(p);
    if (it->v_Kind != UC_ITEM_TEXT) continue;
    for (u16 i = 0; i < it->v_Length; ++i) {
      if (n + 1 >= length) {
        cut = true;
        break;
      }
      out[n++] = it->a_Text[i];
    }
  }
  out[n] = 0;
  if (cut) tra1_3trace(EDP_PROCESS, "composer: page text cut to %d characters", n);
  return UC_TRUE;
}

u16 total_height(const t_UcEditor* e) {
  u32 h = 0;
  for (const t_Node* n = e->s_LineList.p_Head->p_Next; n != e->s_LineList.p_Tail; n = n->p_Next) h += line_of(n)->v_Height;
  return h > 0xFFFF ? u16(0xFFFF) : u16(h);
}

UCBOOL empty(const t_UcEditor* e) {
  if (e == nullptr) return UC_TRUE;
  for (const t_Node* n = e->s_ItemList.p_Head->p_Next; n != e->s_ItemList.p_Tail; n = n->p_Next) {
    const t_UcItem* it = item_of(n);
    if (it->v_Kind != UC_ITEM_PAGE && (it->v_Kind != UC_ITEM_TEXT || it->v_Length != 0)) return UC_FALSE;
  }
  return UC_TRUE;
}

UCBOOL get_recipient(const t_UcEditor* e, T_RECIPIENT* out, bool email) {
  const t_UcItem* it = item_of(e->p_CurrentNode);
  if (out == nullptr || it == nullptr || !is_recipient(it->v_Kind)) return UC_FALSE;
  if (email != (it->s_Recipient.v_IsEmailAddr != 0)) return UC_FALSE;
  *out = it->s_Recipient;
  return UC_TRUE;
}

}  // namespace

// ---- sizes -----------------------------------------------------------------------------------------
UCBOOL uc0_Measure(const t_NodeList* list, const t_UcItem* extra, u8 char_support, t_UcSize* out) {
  if (out == nullptr) return UC_FAIL;
  *out = t_UcSize{};
  const t_UcItem* runs[UC_MAX_ITEMS + 1];
  u32 nruns = 0;
  if (list != nullptr && list->p_Head != nullptr)
    for (const t_Node* n = list->p_Head->p_Next; n != list->p_Tail && nruns < UC_MAX_ITEMS; n = n->p_Next)
      if (item_of(n)->v_Kind == UC_ITEM_TEXT) runs[nruns++] = item_of(n);
  if (extra != nullptr && extra->v_Kind == UC_ITEM_TEXT) runs[nruns++] = extra;
  bool ucs2 = char_support == UC_CHAR_UCS2;
  u32 units = 0;
  for (u32 r = 0; r < nruns; ++r)
    for (u16 i = 0; i < runs[r]->v_Length && i < UC_ITEM_TEXT_MAX; ++i) {
      const u16 g = UI_IsGsmChar(runs[r]->a_Text[i]);
      if (g == UI_NO_GSM) ucs2 = true;
      units += g > 0x7F && g != UI_NO_GSM ? 2 : 1;
    }
  if (ucs2) {
    units = 0;
    for (u32 r = 0; r < nruns; ++r) units += runs[r]->v_Length;
  }
  const u32 single = ucs2 ? UC_SMS_UCS2 : UC_SMS_SEPTETS;
  const u32 part = ucs2 ? UC_SMS_UCS2_CONCAT : UC_SMS_SEPTETS_CONCAT;
  u32 pages = 1, used = units;
  if (units > single) {
    // Part by part, an extension character (two septets) never split over two parts.
    used = 0;
    for (u32 r = 0; r < nruns; ++r)
      for (u16 i = 0; i < runs[r]->v_Length && i < UC_ITEM_TEXT_MAX; ++i) {
        const u16 g = ucs2 ? 0 : UI_IsGsmChar(runs[r]->a_Text[i]);
        const u32 k = g > 0x7F ? 2 : 1;
        if (used + k > part) {
          ++pages;
          used = 0;
        }
        used += k;
      }
  }
  out->v_Ucs2 = ucs2 ? 1 : 0;
  out->v_Units = units > 0xFFFF ? u16(0xFFFF) : u16(units);
  out->v_Pages = u16(pages);
  out->v_Remaining = s16((units > single ? part : single) - used);
  return pages > UC_EMS_MAX_PAGES ? UC_FAIL : UC_TRUE;
}

UCBOOL uc0_104GetRemainSizeForEMS(const t_NodeList* list, u16* pages, s16* size, u8 char_support,
                                  const t_UcItem* extra) {
  t_UcSize s;
  const UCBOOL r = uc0_Measure(list, extra, char_support, &s);
  if (pages != nullptr) *pages = s.v_Pages;
  if (size != nullptr) *size = s.v_Remaining;
  return r;
}

// ---- lines -----------------------------------------------------------------------------------------
UCBOOL uc1_GetNextLineFirstPosition(t_Node* line, t_ItemPos* out) {
  if (line == nullptr || out == nullptr || gp_Editor == nullptr || line_of(line) == nullptr) return UC_FALSE;
  t_Node* next = line->p_Next;
  if (next != nullptr && line_of(next) != nullptr) {
    *out = line_of(next)->s_First;
  } else {
    *out = t_ItemPos{gp_Editor->s_ItemList.p_Tail, 0};
  }
  return UC_TRUE;
}

// ---- the command interface ---------------------------------------------------------------------------
void uc0_0Init() {
  std::memset(&s_uc, 0, sizeof s_uc);  // large: never a temporary on a task's stack
  gs_MessageComposer = t_MessageComposer{};
  gs_MessageComposer.v_BGColor = 0xFFFF;
  gp_Editor = nullptr;
  gv_UcLastLineIndex = 0;
}

void uc0_InstallHooks(const t_UcHooks* hooks) { s_uc_Hooks = hooks != nullptr ? *hooks : t_UcHooks{}; }

u8 UC_PROCESSCOMMAND(UC_COMMAND command, u8 count, ...) {
  va_list ap;
  va_start(ap, count);
  t_UcEditor* e = gp_Editor;
  u8 result = UC_FALSE;
  // Every command but these works on the current editor.
  const bool needs_editor = command != UC_CMD_SET_CURRENT_EDITOR && command != UC_CMD_CREATE_EDITOR &&
                            command != UC_CMD_DESTROY_EDITOR && command != UC_CMD_CHECK_EMPTY_DATA &&
                            command != UC_CMD_CHECK_EDIT_MODE;
  if (needs_editor && e == nullptr) {
    va_end(ap);
    tra1_3trace(EDP_PROCESS, "composer: command %u without an editor", unsigned(command));
    return command == UC_CMD_GET_REMAIN_SIZE || command == UC_CMD_GET_PACKED_SIZE || command == UC_CMD_PLAY_EMS ||
                   command == UC_CMD_BUILD_SMS_PACKETS
               ? UC_FAIL
               : UC_FALSE;
  }
  switch (command) {
    case UC_CMD_SET_CURRENT_EDITOR: {
      t_UcEditor* p = count >= 1 ? va_arg(ap, t_UcEditor*) : nullptr;
      if (is_editor(p)) {
        gp_Editor = p;
        layout(p);
        result = UC_TRUE;
      }
      break;
    }
    case UC_CMD_CREATE_EDITOR: {
      const int kind = count >= 1 ? va_arg(ap, int) : UC_EDITOR_BODY;
      t_UcEditor* p = editor_new(u8(kind));
      if (p != nullptr) {
        gp_Editor = p;
        if (kind == UC_EDITOR_BODY && gs_MessageComposer.p_MessageEditor == nullptr) gs_MessageComposer.p_MessageEditor = p;
        if (kind == UC_EDITOR_ATTACHMENT && gs_MessageComposer.p_AttachmentEditor == nullptr)
          gs_MessageComposer.p_AttachmentEditor = p;
        result = UC_TRUE;
      }
      break;
    }
    case UC_CMD_DESTROY_EDITOR: {
      t_UcEditor* p = count >= 1 ? va_arg(ap, t_UcEditor*) : nullptr;
      if (is_editor(p)) {
        editor_free(p);
        result = UC_TRUE;
      }
      break;
    }
    case UC_CMD_GET_REMAIN_SIZE: {
      u16* pages = count >= 1 ? va_arg(ap, u16*) : nullptr;
      s16* remain = count >= 2 ? va_arg(ap, s16*) : nullptr;
      t_UcSize s;
      result = uc0_Measure(&e->s_ItemList, nullptr, e->v_CharSupport, &s);
      if (pages == nullptr || remain == nullptr) {
        result = UC_FAIL;
      } else {
        *pages = s.v_Pages;
        *remain = s.v_Remaining;
      }
      break;
    }
    case UC_CMD_GET_PACKED_SIZE: {
      u16* messages = count >= 1 ? va_arg(ap, u16*) : nullptr;
      t_UcSize s;
      result = uc0_Measure(&e->s_ItemList, nullptr, e->v_CharSupport, &s);
      if (messages == nullptr) result = UC_FAIL;
      else *messages = s.v_Pages;
      break;
    }
    case UC_CMD_INSERT_ITEM: {
      const int kind = count >= 1 ? va_arg(ap, int) : 0;
      const void* data = count >= 2 ? va_arg(ap, const void*) : nullptr;
      if (kind == UC_ITEM_TEXT) result = insert_text(e, static_cast<const ucs*>(data));
      else if (kind == UC_ITEM_PAGE) result = insert_object(e, UC_ITEM_PAGE, nullptr, nullptr);
      else if (kind == UC_ITEM_PICTURE || kind == UC_ITEM_VIDEO || kind == UC_ITEM_SOUND || kind == UC_ITEM_ATTACHMENT)
        result = data != nullptr ? insert_object(e, u8(kind), static_cast<const t_UcMedia*>(data), nullptr) : UC_FALSE;
      if (result == UC_TRUE) layout(e);
      break;
    }
    case UC_CMD_SET_EDITOR_AREA:
      if (count >= 4) {
        e->s_DisplayAttr.v_X = s16(va_arg(ap, int));
        e->s_DisplayAttr.v_Y = s16(va_arg(ap, int));
        e->s_DisplayAttr.v_Width = u16(va_arg(ap, int));
        e->s_DisplayAttr.v_Height = u16(va_arg(ap, int));
        layout(e);
        result = UC_TRUE;
      }
      break;
    case UC_CMD_DISPLAY_EDITOR:
      layout(e);
      result = UC_TRUE;
      break;
    case UC_CMD_CHECK_EDIT_MODE:
      result = gs_MessageComposer.v_EditMode != 0 ? UC_TRUE : UC_FALSE;
      break;
    case UC_CMD_GET_TEXT_STYLE: {
      t_UcTextStyle* out = count >= 1 ? va_arg(ap, t_UcTextStyle*) : nullptr;
      if (out != nullptr) {
        *out = e->s_TextStyle;
        result = UC_TRUE;
      }
      break;
    }
    case UC_CMD_INSERT_RECIPIENT: {
      const int kind = count >= 1 ? va_arg(ap, int) : 0;
      const T_RECIPIENT* r = count >= 2 ? va_arg(ap, const T_RECIPIENT*) : nullptr;
      if (r != nullptr && is_recipient(u8(kind))) result = insert_object(e, u8(kind), nullptr, r);
      if (result == UC_TRUE) layout(e);
      break;
    }
    case UC_CMD_GET_MMS_RECIPIENT:
    case UC_CMD_GET_EMAIL_RECIPIENT:
      result = get_recipient(e, count >= 1 ? va_arg(ap, T_RECIPIENT*) : nullptr, command == UC_CMD_GET_EMAIL_RECIPIENT);
      break;
    case UC_CMD_PLAY_EMS:
      result = s_uc_Hooks.p_PlayEms != nullptr ? s_uc_Hooks.p_PlayEms(e) : UC_FAIL;
      break;
    case UC_CMD_BUILD_SMS_PACKETS: {
      u8* buffer = count >= 1 ? va_arg(ap, u8*) : nullptr;
      const int size = count >= 2 ? va_arg(ap, int) : 0;
      result = s_uc_Hooks.p_BuildEms != nullptr && buffer != nullptr && size > 0
                   ? s_uc_Hooks.p_BuildEms(e, buffer, u16(size > 0xFFFF ? 0xFFFF : size))
                   : UC_FAIL;
      break;
    }
    case UC_CMD_GET_PAGE_INPUTTEXT: {
      ucs* buffer = count >= 1 ? va_arg(ap, ucs*) : nullptr;
      const int length = count >= 2 ? va_arg(ap, int) : 0;
      result = page_text(e, buffer, length);
      break;
    }
    case UC_CMD_REMOVE_CURRENT_ITEM:
      result = remove_current(e);
      if (result == UC_TRUE) layout(e);
      break;
    case UC_CMD_MAKE_LINE_SCOPE: {
      const int base = count >= 1 ? va_arg(ap, int) : 0;
      const int extra = count >= 2 ? va_arg(ap, int) : 0;
      layout(e);
      result = int(total_height(e)) > base + extra ? COMPOSER_ERROR_LINE_OVERFLOW : UC_TRUE;
      break;
    }
    case UC_CMD_CHECK_EMPTY_DATA: {
      t_UcEditor* p = count >= 1 ? va_arg(ap, t_UcEditor*) : e;
      result = empty(is_editor(p) ? p : nullptr);
      break;
    }
    case UC_CMD_SET_EDITOR_WIDTH:
      if (count >= 1) {
        e->s_DisplayAttr.v_Width = u16(va_arg(ap, int));
        layout(e);
        result = UC_TRUE;
      }
      break;
    case UC_CMD_GET_TOTAL_HEIGHT: {
      u16* out = count >= 1 ? va_arg(ap, u16*) : nullptr;
      if (out != nullptr) {
        layout(e);
        *out = total_height(e);
        result = UC_TRUE;
      }
      break;
    }
    default:
      tra1_3trace(EDP_PROCESS, "composer: command %u not handled", unsigned(command));
      break;
  }
  va_end(ap);
  return result;
}

void* UC_GETPTRMESSAGE(UC_GETPTRCOMMAND what) {
  t_UcEditor* e = gp_Editor;
  if (what == UC_GET_CURRENT_EDITOR) return e;
  if (e == nullptr) return nullptr;
  const t_NodeList& lines = e->s_LineList;
  switch (what) {
    case UC_GET_CURRENT_ITEM: return item_of(e->p_CurrentNode);
    case UC_GET_EDITOR_CURRENT_LINE: return e->p_CurrentLine;
    case UC_GET_EDITOR_FIRST_LINE: return lines.v_Count != 0 ? lines.p_Head->p_Next : nullptr;
    case UC_GET_EDITOR_LAST_LINE: return lines.v_Count != 0 ? lines.p_Tail->p_Prev : nullptr;
    case UC_GET_ITEM_LIST: return &e->s_ItemList;
    case UC_GET_CURRENT_NODE: return e->p_CurrentNode;
    default: return nullptr;
  }
}

// ---- form fields -----------------------------------------------------------------------------------
namespace {
bool field_there(u8 f) { return f == UC_FIELD_TO || f == UC_FIELD_MESSAGE || (f < UC_NB_FIELDS && gs_MessageComposer.a_FieldAdded[f]); }
// The focus index of an existing field: the fields before it that exist.
u8 focus_of(u8 f) {
  u8 k = 0;
  for (u8 i = 0; i < f; ++i) k = u8(k + (field_there(i) ? 1 : 0));
  return k;
}
}  // namespace

u8 uc1_153FocusNumberOfUc() { return focus_of(UC_NB_FIELDS); }

UCBOOL uc1_150GetFocusIndex(t_MessagesUcField field, u8 item_index, u8* focus_index) {
  if (!field_there(field) || item_index != 0 || focus_index == nullptr) return UC_FALSE;
  *focus_index = focus_of(field);
  return UC_TRUE;
}

UCBOOL uc1_151CheckFieldPosition(u8 focus_index, t_MessagesUcField field, u8* item_index) {
  if (!field_there(field) || focus_of(field) != focus_index) return UC_FALSE;
  if (item_index != nullptr) *item_index = 0;
  return UC_TRUE;
}

UCBOOL uc4_40CheckFieldPosition(u8* position, u8 current_focus) {
  if (position == nullptr || !field_there(*position)) return UC_FALSE;
  *position = focus_of(*position);
  return *position == current_focus ? UC_TRUE : UC_FALSE;
}

// ---- checks ----------------------------------------------------------------------------------------
UCBOOL uc3_120CheckDefaultTextStyle(const t_UcEditor* editor) {
  return editor != nullptr && editor->s_TextStyle == kDefaultStyle ? UC_TRUE : UC_FALSE;
}

UCBOOL uc3_CheckEmailAddressValidity(const ucs* text) {
  if (text == nullptr || s_uc_Hooks.p_EmailAddressValid == nullptr) return UC_FALSE;
  char utf8[3 * 64 + 1];
  u16 k = 0;
  while (k < 64 && text[k] != 0) ++k;
  if (k == 64 && text[64] != 0) return UC_FALSE;  // longer than any address the e-mail check takes
  utf8[UCS2toUTF8(text, k, utf8)] = 0;
  return s_uc_Hooks.p_EmailAddressValid(utf8);
}

UCBOOL uc3_CheckPhoneNumberIncorrect(const ucs*) { return UC_FALSE; }

u32 uc4_32GetSizeOfMsg() {
  u32 size = 0;
  const t_UcEditor* eds[2] = {gs_MessageComposer.p_MessageEditor,
                              gs_MessageComposer.a_FieldAdded[UC_FIELD_ATTACHMENT] ? gs_MessageComposer.p_AttachmentEditor
                                                                                    : nullptr};
  for (const t_UcEditor* e : eds) {
    if (e == nullptr) continue;
    for (const t_Node* n = e->s_ItemList.p_Head->p_Next; n != e->s_ItemList.p_Tail; n = n->p_Next) {
      const t_UcItem* it = item_of(n);
      size += it->v_Kind == UC_ITEM_TEXT ? u32(UCS2toUTF8(it->a_Text, it->v_Length, nullptr)) : it->s_Media.v_Size;
    }
  }
  return size;
}

u16 uc4_33GetNumOfPage() {
  const t_UcEditor* e = gs_MessageComposer.p_MessageEditor;
  if (e == nullptr) return 0;
  u16 pages = 1;
  for (const t_Node* n = e->s_ItemList.p_Head->p_Next; n != e->s_ItemList.p_Tail; n = n->p_Next)
    pages = u16(pages + (item_of(n)->v_Kind == UC_ITEM_PAGE ? 1 : 0));
  return pages;
}

UCBOOL uc4_42IsSameItemInPage(const t_NodeList* list, const t_ItemPos* cursor, u8 kind) {
  if (list == nullptr || cursor == nullptr || list->p_Head == nullptr) return UC_FALSE;
  t_Node *first, *end;
  page_bounds(*list, cursor->p_Node, &first, &end);
  for (const t_Node* n = first; n != end; n = n->p_Next) {
    const u8 k = item_of(n)->v_Kind;
    const bool excludes = (kind == UC_ITEM_TEXT && k == UC_ITEM_TEXT) ||
                          (kind == UC_ITEM_PICTURE && (k == UC_ITEM_PICTURE || k == UC_ITEM_VIDEO)) ||
                          (kind == UC_ITEM_VIDEO && (k == UC_ITEM_PICTURE || k == UC_ITEM_VIDEO || k == UC_ITEM_SOUND)) ||
                          (kind == UC_ITEM_SOUND && (k == UC_ITEM_VIDEO || k == UC_ITEM_SOUND));
    if (excludes) return UC_TRUE;
  }
  return UC_FALSE;
}

namespace {
bool mms_like() {
  const u8 t = gs_MessageComposer.v_MessageType;
  return t == UC_MSG_MMS || t == UC_MSG_POSTCARD || t == UC_MSG_PRINT;
}
}  // namespace

UCBOOL uc4_43IsImpossibleToAddItem(u8 kind) {
  const t_UcEditor* e = gs_MessageComposer.p_MessageEditor;
  if (!mms_like() || e == nullptr) return UC_FALSE;
  return uc4_42IsSameItemInPage(&e->s_ItemList, &e->s_Cursor, kind) && uc4_33GetNumOfPage() >= UC_MMS_MAX_PAGES
             ? UC_TRUE
             : UC_FALSE;
}

// The composer keeps no clipboard: there is never anything that could be pasted.
UCBOOL uc4_44IsImpossibleToPasteItems() { return UC_TRUE; }

UCBOOL uc4_48IsImpossibleToAddText() { return uc4_43IsImpossibleToAddItem(UC_ITEM_TEXT); }

s16 uc6_13GetEmailRemainTextSize(u16* text_length) {
  u32 n = 0;
  const t_UcEditor* e = gs_MessageComposer.p_MessageEditor;
  if (e != nullptr)
    for (const t_Node* p = e->s_ItemList.p_Head->p_Next; p != e->s_ItemList.p_Tail; p = p->p_Next)
      if (item_of(p)->v_Kind == UC_ITEM_TEXT) n += item_of(p)->v_Length;
  if (text_length != nullptr) *text_length = u16(n);
  return s16(UC_EMAIL_TEXT_MAX - s32(n));
}

// The MMS application's checks: until it installs its hook each answers the value that
// refuses the operation (unsupported, restricted, too big) or denies the state asked about.
namespace {
constexpr u8 kMmsFallback[UC_NB_MMS_CHECKS] = {UC_TRUE, UC_TRUE, UC_FALSE, 1, UC_TRUE, 0, UC_FALSE, UC_FALSE};
u8 mms_check(t_UcMmsCheck c) { return s_uc_Hooks.p_MmsCheck != nullptr ? s_uc_Hooks.p_MmsCheck(c) : kMmsFallback[c]; }
}  // namespace

UCBOOL uc4_3CheckUnsupportedMediaType() { return mms_check(UC_MMS_UNSUPPORTED_MEDIA); }
UCBOOL uc4_4CheckCreationMode() { return mms_check(UC_MMS_CREATION_MODE); }
UCBOOL uc4_7CheckSelectedMediaTypeIsImage() { return mms_check(UC_MMS_SELECTED_IS_IMAGE); }
u8 uc4_14UcCheckNotSupportedContents() { return mms_check(UC_MMS_NOT_SUPPORTED_CAUSE); }
UCBOOL uc4_15UcCheckSelectedMediaMsgsizeOver() { return mms_check(UC_MMS_SELECTED_SIZE_OVER); }
u8 uc4_50GetItemTypeByReturnLocation() { return mms_check(UC_MMS_RETURN_ITEM_KIND); }
UCBOOL uc4_51IsReplyToMMS() { return mms_check(UC_MMS_IS_REPLY); }
UCBOOL uc4_52IsForwardFromMMS() { return mms_check(UC_MMS_IS_FORWARD); }
