// In-memory file-system module for tests; see memfs.h.
#include "memfs.h"

#include <cstdarg>
#include <cstring>
#include <memory>

#include "storage/tffsal.h"

using namespace tffs;

namespace memfs {
namespace {

struct Node {
  std::string name;
  bool dir = false;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  std::vector<u8> data;
};

struct Volume {
  FileSys fs{};  // first: the layer knows the volume by this record
  Node root;
  u32 capacity = 0;
  u32 used = 0;
};

std::vector<std::unique_ptr<Volume>>& volumes() {
  static std::vector<std::unique_ptr<Volume>> v;
  return v;
}

Counters s_counters;

int fail(int error) {
  SetErrno(error);
  return -1;
}

void lock(FILE_FFS*, int) { s_counters.acquires++; }
void unlock(FILE_FFS*, int access) {
  s_counters.releases++;
  s_counters.last_release_access = access;
}

Node* child(Node* dir, const char* name, u32 len) {
  for (auto& c : dir->children) {
    if (c->name.size() == len && std::memcmp(c->name.data(), name, len) == 0) return c.get();
  }
  return nullptr;
}

std::string last_name(const char* rest) {
  std::string n(rest);
  while (!n.empty() && n.back() == '/') n.pop_back();
  return n;
}

Node* add_child(Node* dir, const std::string& name, bool is_dir) {
  auto n = std::make_unique<Node>();
  n->name = name;
  n->dir = is_dir;
  n->parent = dir;
  dir->children.push_back(std::move(n));
  return dir->children.back().get();
}

std::unique_ptr<Node> detach(Node* n) {
  auto& siblings = n->parent->children;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (it->get() == n) {
      std::unique_ptr<Node> owned = std::move(*it);
      siblings.erase(it);
      return owned;
    }
  }
  return nullptr;
}

void fill_stat(const Node* n, struct stat* rec) {
  std::memset(rec, 0, sizeof *rec);
  rec->st_nlink = 1;
  rec->st_size = s32(n->data.size());
  rec->st_mode = n->dir ? 0x41C0 : 0x81C0;
}

u32& pos_of(FILE_FFS* f) { return f->curr_ptr.offset; }

// oflag kept in the block's module-defined `parent` word.
int file_read(FILE_FFS* f, void* buffer, u32 len) {
  if ((f->parent & (FS_O_RDONLY | FS_O_RDWR)) == 0) return fail(FS_EBADF);
  Node* n = static_cast<Node*>(f->handle);
  const u32 pos = pos_of(f);
  if (pos >= n->data.size()) return 0;
  const u32 count = std::min<u32>(len, u32(n->data.size()) - pos);
  std::memcpy(buffer, n->data.data() + pos, count);
  pos_of(f) += count;
  return int(count);
}

int file_write(FILE_FFS* f, const void* buffer, u32 len) {
  if ((f->parent & (FS_O_WRONLY | FS_O_RDWR)) == 0) return fail(FS_EBADF);
  Volume* v = static_cast<Volume*>(f->volume);
  Node* n = static_cast<Node*>(f->handle);
  if ((f->parent & FS_O_APPEND) != 0) pos_of(f) = u32(n->data.size());
  const u32 pos = pos_of(f);
  u32 count = len;
  const u32 end = pos + len;
  if (end > n->data.size()) {
    const u32 growth = end - u32(n->data.size());
    const u32 room = v->capacity - v->used;
    if (growth > room) count -= growth - room;
  }
  if (count == 0 && len != 0) return fail(FS_ENOSPC);
  if (pos + count > n->data.size()) {
    v->used += pos + count - u32(n->data.size());
    n->data.resize(pos + count);
  }
  std::memcpy(n->data.data() + pos, buffer, count);
  pos_of(f) += count;
  if (count < len) SetErrno(FS_ENOSPC);
  return int(count);
}

int fopen_oflag(const char* mode) {
  const std::string m(mode);
  if (m == "r" || m == "rb") return 0x01;
  if (m == "w" || m == "wb") return 0x2A;
  if (m == "a" || m == "ab") return 0x0E;
  if (m == "r+" || m == "rb+" || m == "r+b") return 0x40;
  if (m == "w+" || m == "wb+" || m == "w+b") return 0x68;
  if (m == "a+" || m == "ab+" || m == "a+b") return 0x4C;
  return -1;
}

int open_file(FILE_FFS* f, const char* rest, int oflag, Node* parent) {
  const std::string name = last_name(rest);
  if (name.empty() || InvalidName(name.c_str(), 0)) return fail(FS_EINVAL);
  Node* n = child(parent, name.data(), u32(name.size()));
  if (n == nullptr) {
    if ((oflag & FS_O_CREAT) == 0) return fail(FS_ENOENT);
    n = add_child(parent, name, false);
  } else {
    if ((oflag & FS_O_CREAT) != 0 && (oflag & FS_O_EXCL) != 0) return fail(FS_EEXIST);
    if (n->dir) return fail(FS_EISDIR);
    if ((oflag & FS_O_TRUNC) != 0) {
      static_cast<Volume*>(f->volume)->used -= u32(n->data.size());
      n->data.clear();
    }
  }
  f->handle = n;
  f->read = file_read;
  f->write = file_write;
  f->parent = u32(oflag);
  pos_of(f) = 0;
  if ((oflag & (FS_O_WRONLY | FS_O_RDWR)) != 0) f->flags |= FS_FCB_WRITE;
  s_counters.open_files++;
  return 0;
}

// FSEARCH: walks FSPath from the volume root (or the task's current directory).
intptr_t search(FILE_FFS* f, int kind, int relative) {
  Volume* v = static_cast<Volume*>(f->volume);
  f->acquire = lock;
  f->release = unlock;
  Node* node = &v->root;
  if (relative) {
    void* cwd_volume;
    void* cwd_dir;
    FsReadCWD(&cwd_volume, &cwd_dir);
    if (cwd_dir != nullptr) node = static_cast<Node*>(cwd_dir);
  }
  for (;;) {
    while (*FSPath == '/') FSPath++;
    if (*FSPath == '\0') break;
    u32 next;
    const bool last = IsLast(FSPath, &next) == 0;
    const u32 len = DirStrLen(FSPath);
    if (kind == FS_LOOKUP_PARENT && last) break;
    if (len == 1 && FSPath[0] == '.') {
      FSPath += next;
      continue;
    }
    if (len == 2 && FSPath[0] == '.' && FSPath[1] == '.') {
      FSPath += next;
      if (node == &v->root) {
        if (relative) return 0;  // leaves the volume: the layer goes on from "/"
        continue;
      }
      node = node->parent;
      continue;
    }
    Node* c = child(node, FSPath, len);
    if (c == nullptr) return fail(FS_ENOENT);
    if (!c->dir && !last) return fail(FS_ENOTDIR);
    node = c;
    FSPath += next;
  }
  if (kind == FS_LOOKUP_DIR && !node->dir) return fail(FS_ENOTDIR);
  return reinterpret_cast<intptr_t>(node);
}

std::string path_of(const Volume* v, const Node* n) {
  std::string p;
  for (; n != &v->root; n = n->parent) p = "/" + n->name + p;
  return "/" + std::string(v->fs.name) + p;
}

intptr_t control(FILE_FFS* f, int code, ...) {
  va_list ap;
  va_start(ap, code);
  intptr_t r = 0;
  switch (code) {
    case FSEARCH: {
      const int kind = va_arg(ap, int);
      const int relative = va_arg(ap, int);
      r = search(f, kind, relative);
      break;
    }
    case OPEN: {
      const char* rest = va_arg(ap, const char*);
      const int oflag = va_arg(ap, int);
      va_arg(ap, int);
      Node* parent = static_cast<Node*>(va_arg(ap, void*));
      r = open_file(f, rest, oflag, parent);
      break;
    }
    case FOPEN: {
      const char* rest = va_arg(ap, const char*);
      const char* mode = va_arg(ap, const char*);
      Node* parent = static_cast<Node*>(va_arg(ap, void*));
      const int oflag = fopen_oflag(mode);
      if (oflag < 0) {
        r = fail(FS_EINVAL) + 1;  // FOPEN fails with 0
      } else {
        r = open_file(f, rest, oflag, parent) == 0 ? reinterpret_cast<intptr_t>(f) : 0;
      }
      break;
    }
    case FCLOSE:
      s_counters.open_files--;
      r = 0;
      break;
    case FSEEK: {
      const s32 offset = va_arg(ap, s32);
      const int whence = va_arg(ap, int);
      const Node* n = static_cast<Node*>(f->handle);
      s32 base = whence == FS_SEEK_SET ? 0 : whence == FS_SEEK_CUR ? s32(pos_of(f)) : s32(n->data.size());
      if (base + offset < 0 || whence < 0 || whence > 2) {
        r = fail(FS_EINVAL);
      } else {
        pos_of(f) = u32(base + offset);
        r = pos_of(f);
      }
      break;
    }
    case FTELL:
      r = pos_of(f);
      break;
    case FEOF:
      r = pos_of(f) >= static_cast<Node*>(f->handle)->data.size() ? 1 : 0;
      break;
    case FFLUSH:
      s_counters.flushes++;
      r = 0;
      break;
    case FSTAT:
      fill_stat(static_cast<Node*>(f->handle), va_arg(ap, struct stat*));
      r = 0;
      break;
    case STAT: {
      va_arg(ap, const char*);
      struct stat* rec = va_arg(ap, struct stat*);
      fill_stat(static_cast<Node*>(va_arg(ap, void*)), rec);
      r = 0;
      break;
    }
    case FTRUNCATE: {
      const s32 len = va_arg(ap, s32);
      Node* n = static_cast<Node*>(f->handle);
      static_cast<Volume*>(f->volume)->used += u32(len) - u32(n->data.size());
      n->data.resize(u32(len));
      r = 0;
      break;
    }
    case ACCESS: {
      const std::string name = last_name(va_arg(ap, const char*));
      Node* parent = static_cast<Node*>(va_arg(ap, void*));
      r = child(parent, name.data(), u32(name.size())) != nullptr ? 0 : fail(FS_ENOENT);
      break;
    }
    case REMOVE: {
      const std::string name = last_name(va_arg(ap, const char*));
      Node* parent = static_cast<Node*>(va_arg(ap, void*));
      Node* n = child(parent, name.data(), u32(name.size()));
      if (n == nullptr) {
        r = fail(FS_ENOENT);
      } else if (n->dir) {
        r = fail(FS_EISDIR);
      } else {
        static_cast<Volume*>(f->volume)->used -= u32(n->data.size());
        detach(n);
        r = 0;
      }
      break;
    }
    case RENAME: {
      const std::string old_name = last_name(va_arg(ap, const char*));
      const std::string new_name = last_name(va_arg(ap, const char*));
      Node* old_parent = static_cast<Node*>(va_arg(ap, void*));
      Node* new_parent = static_cast<Node*>(va_arg(ap, void*));
      s_counters.renames++;
      Node* n = child(old_parent, old_name.data(), u32(old_name.size()));
      if (n == nullptr) {
        r = fail(FS_ENOENT);
      } else if (InvalidName(new_name.c_str(), 0)) {
        r = -1;
      } else if (child(new_parent, new_name.data(), u32(new_name.size())) != nullptr) {
        r = fail(FS_EEXIST);
      } else {
        std::unique_ptr<Node> owned = detach(n);
        owned->name = new_name;
        owned->parent = new_parent;
        new_parent->children.push_back(std::move(owned));
        r = 0;
      }
      break;
    }
    case MKDIR: {
      const std::string name = last_name(va_arg(ap, const char*));
      va_arg(ap, int);
      Node* parent = static_cast<Node*>(va_arg(ap, void*));
      if (name.empty() || InvalidName(name.c_str(), 0)) {
        r = GetErrno() == FS_EINVAL ? -1 : fail(FS_EINVAL);
      } else if (child(parent, name.data(), u32(name.size())) != nullptr) {
        r = fail(FS_EEXIST);
      } else {
        add_child(parent, name, true);
        r = 0;
      }
      break;
    }
    case RMDIR: {
      Node* n = static_cast<Node*>(va_arg(ap, void*));
      if (n->parent == nullptr || !n->children.empty()) {
        r = fail(FS_EBUSY);
      } else {
        detach(n);
        r = 0;
      }
      break;
    }
    case OPENDIR:
      f->handle = va_arg(ap, void*);
      f->pos = nullptr;
      r = reinterpret_cast<intptr_t>(f);
      break;
    case READDIR:
    case READDIR_STAT: {
      Node* dir = static_cast<Node*>(f->handle);
      const size_t i = reinterpret_cast<uintptr_t>(f->pos);
      struct stat* rec = code == READDIR_STAT ? va_arg(ap, struct stat*) : nullptr;
      if (i >= dir->children.size()) {
        r = 0;
        break;
      }
      const Node* n = dir->children[i].get();
      f->pos = reinterpret_cast<void*>(i + 1);
      f->dent.d_ino = int(i + 1);
      std::strncpy(f->dent.d_name, n->name.c_str(), FS_NAME_MAX);
      if (rec != nullptr) fill_stat(n, rec);
      r = reinterpret_cast<intptr_t>(&f->dent);
      break;
    }
    case CLOSEDIR:
      r = 0;
      break;
    case CHDIR:
      FsSaveCWD(f->volume, va_arg(ap, void*));
      r = 0;
      break;
    case CHDIR_DEC:
      r = 0;
      break;
    case GETCWD: {
      char* buffer = va_arg(ap, char*);
      const u32 size = va_arg(ap, u32);
      void* cwd_volume;
      void* cwd_dir;
      FsReadCWD(&cwd_volume, &cwd_dir);
      const Volume* v = static_cast<Volume*>(cwd_volume);
      const std::string p = path_of(v, cwd_dir != nullptr ? static_cast<Node*>(cwd_dir) : &v->root);
      if (buffer == nullptr) {
        buffer = static_cast<char*>(mallocAL(u32(p.size() + 1)));
      } else if (size < p.size() + 1) {
        r = fail(FS_ERANGE) + 1;
        break;
      }
      std::memcpy(buffer, p.c_str(), p.size() + 1);
      r = reinterpret_cast<intptr_t>(buffer);
      break;
    }
    case UNMOUNT: {
      Volume* v = static_cast<Volume*>(va_arg(ap, void*));
      FsResetCWD(v, nullptr, nullptr);
      s_counters.unmounts++;
      r = 0;
      break;
    }
    case VSTAT: {
      Volume* v = static_cast<Volume*>(va_arg(ap, void*));
      union vstat* rec = va_arg(ap, union vstat*);
      std::memset(rec, 0, sizeof *rec);
      rec->ffs.num_sects = v->capacity;
      rec->ffs.used_sects = v->used;
      rec->ffs.avail_sects = v->capacity - v->used;
      r = 0;
      break;
    }
    case VCLEAN:
      s_counters.vcleans++;
      r = 0;
      break;
    case SETVBUF:
    default:
      r = fail(FS_EINVAL);
      break;
  }
  va_end(ap);
  return r;
}

Volume* find(const char* name) {
  for (auto& v : volumes()) {
    if (std::strcmp(v->fs.name, name) == 0) return v.get();
  }
  return nullptr;
}

Node* walk(Volume* v, const char* path) {
  Node* n = &v->root;
  while (*path != '\0') {
    while (*path == '/') path++;
    if (*path == '\0') break;
    const u32 len = DirStrLen(path);
    n = child(n, path, len);
    if (n == nullptr) return nullptr;
    path += len;
  }
  return n;
}

}  // namespace

void add_volume(const char* name, u32 capacity) {
  auto v = std::make_unique<Volume>();
  std::strncpy(v->fs.name, name, FS_NAME_MAX);
  v->fs.ioctl = control;
  v->fs.volume = v.get();
  v->root.dir = true;
  v->capacity = capacity;
  volumes().push_back(std::move(v));
}

void reset() {
  volumes().clear();
  s_counters = Counters{};
}

Counters& counters() { return s_counters; }

intptr_t module(int command, ...) {
  va_list ap;
  va_start(ap, command);
  intptr_t r = 0;
  switch (command) {
    case kMount: {
      Volume* v = find(va_arg(ap, const char*));
      r = v != nullptr ? reinterpret_cast<intptr_t>(&v->fs) : 0;
      break;
    }
    case kFormat: {
      Volume* v = find(va_arg(ap, const char*));
      if (v != nullptr) {
        v->root.children.clear();
        v->used = 0;
        r = 1;
      }
      break;
    }
    case kSync:
      s_counters.syncs++;
      break;
    default:
      break;
  }
  va_end(ap);
  return r;
}

std::vector<std::string> list(const char* volume, const char* dir) {
  std::vector<std::string> names;
  Volume* v = find(volume);
  Node* n = v != nullptr ? walk(v, dir) : nullptr;
  if (n != nullptr) {
    for (auto& c : n->children) names.push_back(c->name);
  }
  return names;
}

bool exists(const char* volume, const char* path) {
  Volume* v = find(volume);
  return v != nullptr && walk(v, path) != nullptr;
}

}  // namespace memfs
