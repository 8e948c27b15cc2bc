// Writing a file in place of an old one without ever leaving half of either: the new file is made
// beside the file the name leads to, written whole, synced, and only then renamed over it.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/shell.h"

// As the system follows a chain of symbolic links before it gives up (ELOOP).
constexpr int MAX_LINK_HOPS = 40;
// A temporary file's name carries this much of the real one, so that it stays within NAME_MAX.
constexpr int TEMP_NAME_KEPT = 100;

static int fail(char *why, int why_size, const char *format, const char *path, const char *reason) {
  snprintf(why, why_size, format, path, reason);
  return 0;
}

// Where `path` leads through its symbolic links: the file to replace, or the name of one to make.
static int follow_links(const char *path, char *target, char *why, int why_size) {
  if (strlen(path) >= (size_t)FILE_NAME_SIZE) return fail(why, why_size, "%s%s", "the file name is too long", "");
  snprintf(target, FILE_NAME_SIZE, "%s", path);
  for (int hop = 0; hop < MAX_LINK_HOPS; hop++) {
    struct stat info;
    if (lstat(target, &info) != 0 || !S_ISLNK(info.st_mode)) return 1;
    char link[FILE_NAME_SIZE];
    ssize_t n = readlink(target, link, sizeof link - 1);
    if (n < 0) return fail(why, why_size, "cannot follow the link %s: %s", path, strerror(errno));
    link[n] = '\0';
    // A relative link is read from the folder that holds it.
    const char *slash = strrchr(target, '/');
    int kept = link[0] == '/' || !slash ? 0 : (int)(slash - target) + 1;
    if (kept + n >= FILE_NAME_SIZE) return fail(why, why_size, "the link %s leads to %s", path, "a name too long");
    memcpy(target + kept, link, (size_t)n + 1);
  }
  return fail(why, why_size, "cannot follow the link %s: %s", path, strerror(ELOOP));
}

int inspect_output(const char *path, OutputFacts *facts, char *why, int why_size) {
  memset(facts, 0, sizeof *facts);
  if (!follow_links(path, facts->target, why, why_size)) return 0;
  struct stat info;
  if (stat(facts->target, &info) != 0) {
    if (errno == ENOENT) return 1;
    return fail(why, why_size, "cannot write %s: %s", path, strerror(errno));
  }
  if (!S_ISREG(info.st_mode))
    return fail(why, why_size, "%s is not a regular file%s: it is never written over", path,
                S_ISDIR(info.st_mode) ? " but a folder" : "");
  facts->exists = 1;
  facts->links = (int)info.st_nlink;
  facts->read_only = access(facts->target, W_OK) != 0 || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  facts->size = (long long)info.st_size;
  facts->mtime_sec = (long long)info.st_mtim.tv_sec;
  facts->mtime_nsec = (long)info.st_mtim.tv_nsec;
  facts->device = (unsigned long long)info.st_dev;
  facts->inode = (unsigned long long)info.st_ino;
  return 1;
}

// The folder part of `path` ("." for none), for syncing the folder after a rename.
void folder_of(const char *path, char *folder) {
  const char *slash = strrchr(path, '/');
  if (!slash) snprintf(folder, FILE_NAME_SIZE, ".");
  else if (slash == path) snprintf(folder, FILE_NAME_SIZE, "/");
  else snprintf(folder, FILE_NAME_SIZE, "%.*s", (int)(slash - path), path);
}

// A fresh name in the target's folder: hidden, with the process and a count, and the target's
// extension last, since a picture's format is chosen by it.
static int temp_name(const NewFile *f, int count, char *name, int size) {
  const char *slash = strrchr(f->target, '/');
  const char *base = slash ? slash + 1 : f->target;
  const char *dot = strrchr(base, '.');
  int folder = (int)(base - f->target);
  int n = snprintf(name, size, "%.*s.%.*s-%ld-%d.new%s", folder, f->target, TEMP_NAME_KEPT, base, (long)getpid(),
                   count, dot && dot != base && strlen(dot) < 16 ? dot : "");
  return n > 0 && n < size;
}

int begin_new_file(NewFile *f, const char *path, char *why, int why_size) {
  memset(f, 0, sizeof *f);
  f->fd = -1;
  snprintf(f->shown, sizeof f->shown, "%s", path);
  OutputFacts facts;
  if (!inspect_output(path, &facts, why, why_size)) return 0;
  memcpy(f->target, facts.target, sizeof f->target);
  static int made = 0;
  for (int attempt = 0; attempt < 100 && f->fd < 0; attempt++) {
    if (!temp_name(f, made++, f->temp, sizeof f->temp)) return fail(why, why_size, "%s%s", "the file name is too long", "");
    // Made with the usual permissions less the umask, which the system applies itself.
    f->fd = open(f->temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f->fd < 0 && errno != EEXIST) break;
  }
  if (f->fd < 0) return fail(why, why_size, "cannot write in the folder of %s: %s", path, strerror(errno));
  // A file replaced keeps its permissions and, where the system lets us, its owner and group.
  struct stat old;
  if (facts.exists && stat(f->target, &old) == 0) {
    if (fchmod(f->fd, old.st_mode & 07777) != 0) {
      int error = errno;
      abandon_new_file(f);
      return fail(why, why_size, "cannot give the new %s its old permissions: %s", path, strerror(error));
    }
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
      // Only the superuser gives a file away; anyone may keep a group they belong to.
      int kept = fchown(f->fd, old.st_uid, old.st_gid) == 0 || fchown(f->fd, (uid_t)-1, old.st_gid) == 0;
      (void)kept;
    }
  }
  return 1;
}

int write_new_file(NewFile *f, const void *bytes, long size, char *why, int why_size) {
  const char *p = (const char *)bytes;
  long left = size;
  while (left > 0) {
    ssize_t n = write(f->fd, p, (size_t)left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing and names no error is as much a failure as one that does.
      char reason[96];
      if (n < 0) snprintf(reason, sizeof reason, "%s", strerror(errno));
      else snprintf(reason, sizeof reason, "only %ld of %ld bytes were written", size - left, size);
      return fail(why, why_size, "cannot write %s: %s", f->shown, reason);
    }
    p += n;
    left -= n;
  }
  return 1;
}

int finish_new_file(NewFile *f, char *why, int why_size) {
  // A file written by name (a picture) is opened again to sync it.
  if (f->fd < 0) f->fd = open(f->temp, O_WRONLY | O_CLOEXEC);
  if (f->fd < 0) return fail(why, why_size, "cannot write %s: %s", f->shown, strerror(errno));
  int error = fsync(f->fd) != 0 ? errno : 0;
  if (close(f->fd) != 0 && !error) error = errno;
  f->fd = -1;
  if (error) return fail(why, why_size, "cannot write %s: %s", f->shown, strerror(error));
  return 1;
}

int put_new_file_in_place(NewFile *f, char *why, int why_size) {
  if (rename(f->temp, f->target) != 0) return fail(why, why_size, "cannot replace %s: %s", f->shown, strerror(errno));
  f->temp[0] = '\0';
  // The rename itself is only kept once the folder is synced.
  char folder[FILE_NAME_SIZE];
  folder_of(f->target, folder);
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  return 1;
}

void abandon_new_file(NewFile *f) {
  if (f->fd >= 0) close(f->fd);
  f->fd = -1;
  if (f->temp[0]) unlink(f->temp);
  f->temp[0] = '\0';
}

void remove_stale_new_files(const char *path) {
  char target[FILE_NAME_SIZE], why[160];
  if (!follow_links(path, target, why, sizeof why)) return;
  const char *slash = strrchr(target, '/');
  const char *base = slash ? slash + 1 : target;
  const char *dot = strrchr(base, '.');
  const char *extension = dot && dot != base && strlen(dot) < 16 ? dot : "";
  char prefix[TEMP_NAME_KEPT + 3];
  int prefix_length = snprintf(prefix, sizeof prefix, ".%.*s-", TEMP_NAME_KEPT, base);
  char folder[FILE_NAME_SIZE];
  folder_of(target, folder);
  DIR *d = opendir(folder);
  if (!d) return;
  while (dirent *e = readdir(d)) {
    // temp_name's form: the prefix, the process, a count, ".new" and the extension.
    const char *name = e->d_name;
    if (strncmp(name, prefix, (size_t)prefix_length) != 0) continue;
    char *end;
    long pid = strtol(name + prefix_length, &end, 10);
    if (pid <= 0 || end == name + prefix_length || *end != '-') continue;
    const char *count = end + 1;
    strtol(count, &end, 10);
    if (end == count || strncmp(end, ".new", 4) != 0 || strcmp(end + 4, extension) != 0) continue;
    // A process that still runs may be writing it; only a dead one's file is stale.
    if (pid == (long)getpid() || kill((pid_t)pid, 0) == 0 || errno != ESRCH) continue;
    struct stat info;
    if (fstatat(dirfd(d), name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != geteuid())
      continue;
    unlinkat(dirfd(d), name, 0);
  }
  closedir(d);
}

int write_file_safely(const char *path, const void *bytes, long size, char *why, int why_size) {
  static NewFile f;
  if (!begin_new_file(&f, path, why, why_size)) return 0;
  if (write_new_file(&f, bytes, size, why, why_size) && finish_new_file(&f, why, why_size) &&
      put_new_file_in_place(&f, why, why_size))
    return 1;
  abandon_new_file(&f);
  return 0;
}
