// Error numbers of the file-system layer.
//
// Every file call that fails leaves one of these in the calling task's own errno slot
// (SetErrno/GetErrno, storage/tffsal.h); strerror() gives the text. The values are the
// layer's own: most match the usual POSIX numbers, ENAMETOOLONG does not (91). They are
// prefixed FS_ so that they never meet the host C library's errno macros in a test.
#pragma once

namespace tffs {

enum FsErrno : int {
  FS_EPERM = 1,          // no permission to do operation
  FS_ENOENT = 2,         // a file or directory does not exist
  FS_EIO = 5,            // I/O error
  FS_ENXIO = 6,          // no such device (volume), or device not ready
  FS_EBADF = 9,          // bad file descriptor or stream
  FS_ENOMEM = 12,        // out of memory / no free directory block
  FS_EACCES = 13,        // permission denied
  FS_EFAULT = 14,        // bad (null) address
  FS_EBUSY = 16,         // directory in use
  FS_EEXIST = 17,        // the named file (or volume) already exists
  FS_EXDEV = 18,         // rename or link across volumes
  FS_ENOTDIR = 20,       // not a directory
  FS_EISDIR = 21,        // is a directory
  FS_EINVAL = 22,        // invalid argument
  FS_EMFILE = 24,        // too many open files
  FS_ENOTTY = 25,        // not a terminal device
  FS_ENOSPC = 28,        // device (or output buffer) is full
  FS_EROFS = 30,         // read-only file system
  FS_ERANGE = 34,        // output value out of range
  FS_ENAMETOOLONG = 91,  // name length exceeds the path limit
};

}  // namespace tffs
