// Recovery copies: the unsaved work of an editor ended from outside, kept in a file made new for
// it. Folders are shared (a sticky /tmp, a team's tracks), so a copy is never written through a
// link or over a file that is already there, whoever made it: each name is created with O_EXCL,
// and a name that is taken gives way to the next. Beside the track first (a new track: the
// working folder), then the user's own data folder, before the work is given up. Every file is
// reached from its folder's descriptor, so the length of the track's path never stops a copy.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/edit/edit.h"

// What a recovery copy's name adds to the name of the file it recovers; taken names are followed
// by "-2" up to "-9".
static const char RECOVERY_SUFFIX[] = "~recovered";
constexpr int RECOVERY_NAMES = 9;
// A copy's name keeps this much of the track's, so that it stays within the system's limit on a
// name (255 bytes) with the suffix and the folder's number in the data folder.
constexpr int RECOVERY_BASE_KEPT = 180;
// A new track's copies, in the working folder.
static const char UNTITLED_NAME[] = "untitled.txt";
// Below the user's data folder (XDG_DATA_HOME, or ~/.local/share).
static const char USER_RECOVERY_FOLDER[] = "gridrush/recovered";

// Where copies go, in the order they are tried: beside the track, then the user's data folder,
// whose names also carry the number of the track's folder (tracks of one name in two folders).
enum RecoveryPlace { BESIDE_TRACK, USER_FOLDER, RECOVERY_PLACES };

struct RecoveryFolders {
  int fd[RECOVERY_PLACES];                       // -1 where a folder cannot be opened
  int open_error[RECOVERY_PLACES];               // and why
  char shown[RECOVERY_PLACES][FILE_NAME_SIZE];   // how messages name each folder
  char base[RECOVERY_BASE_KEPT + 1];             // the track's file name, cut to what names keep
  char track_folder_id[48];                      // the track's folder, as the data folder names it
};

static void close_folders(RecoveryFolders *f) {
  for (int p = 0; p < RECOVERY_PLACES; p++)
    if (f->fd[p] >= 0) close(f->fd[p]);
}

// The user's data folder for copies, made (for the user alone) when `make`; -1 when there is none.
static int open_user_folder(int make, char *shown, int size) {
  const char *data_home = getenv("XDG_DATA_HOME");
  const char *home = getenv("HOME");
  int n;
  if (data_home && data_home[0] == '/') n = snprintf(shown, size, "%s/%s", data_home, USER_RECOVERY_FOLDER);
  else if (home && home[0] == '/') n = snprintf(shown, size, "%s/.local/share/%s", home, USER_RECOVERY_FOLDER);
  else return -1;
  if (n < 0 || n >= size) return -1;
  if (make)
    for (char *p = shown + 1; *p; p++) {
      if (*p != '/') continue;
      *p = '\0';
      mkdir(shown, 0700);
      *p = '/';
    }
  if (make) mkdir(shown, 0700);
  return open(shown, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The folders for the copies of the track at `path` ("" or null: a new track); the user's folder
// only when it is there already.
static void open_folders(const char *path, RecoveryFolders *f) {
  const char *name = path && *path ? base_name(path) : UNTITLED_NAME;
  snprintf(f->base, sizeof f->base, "%.*s", RECOVERY_BASE_KEPT, name);
  folder_of(path && *path ? path : name, f->shown[BESIDE_TRACK]);
  f->fd[BESIDE_TRACK] = open(f->shown[BESIDE_TRACK], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  f->open_error[BESIDE_TRACK] = errno;
  struct stat info;
  if (f->fd[BESIDE_TRACK] >= 0 && fstat(f->fd[BESIDE_TRACK], &info) == 0) {
    snprintf(f->track_folder_id, sizeof f->track_folder_id, "%llx-%llx", (unsigned long long)info.st_dev,
             (unsigned long long)info.st_ino);
  } else {
    // A folder that cannot be opened is known by its name alone.
    unsigned long long h = 14695981039346656037ull;
    for (const char *c = f->shown[BESIDE_TRACK]; *c; c++) h = (h ^ (unsigned char)*c) * 1099511628211ull;
    snprintf(f->track_folder_id, sizeof f->track_folder_id, "path-%llx", h);
  }
  f->shown[USER_FOLDER][0] = '\0';
  errno = ENOENT;
  f->fd[USER_FOLDER] = open_user_folder(0, f->shown[USER_FOLDER], FILE_NAME_SIZE);
  f->open_error[USER_FOLDER] = errno;
}

// Copy number k (1 to RECOVERY_NAMES) in `place`.
static void copy_name(const RecoveryFolders *f, int place, int k, char *name, int size) {
  char number[16] = "";
  if (k > 1) snprintf(number, sizeof number, "-%d", k);
  if (place == BESIDE_TRACK) snprintf(name, size, "%s%s%s", f->base, RECOVERY_SUFFIX, number);
  else snprintf(name, size, "%s%s-in-%s%s", f->base, RECOVERY_SUFFIX, f->track_folder_id, number);
}

static void shown_path(const RecoveryFolders *f, int place, const char *name, char *out, int size) {
  int n = place == BESIDE_TRACK && strcmp(f->shown[place], ".") == 0 ? snprintf(out, size, "%s", name)
                                                                     : snprintf(out, size, "%s/%s", f->shown[place], name);
  // Only ever shown: a name too long to show whole is shown cut.
  if (n < 0 || n >= size) out[size - 1] = '\0';
}

// A copy this user made: a regular file of theirs, reached without following a link.
static int own_copy(int folder, const char *name, struct stat *info) {
  return fstatat(folder, name, info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info->st_mode) && info->st_uid == geteuid();
}

// Writes `text` to a file made new as `name` in `folder`: 1 written and synced; 0 with errno set,
// EEXIST when the name is taken (nothing touched), else nothing left behind.
static int write_new_copy(int folder, const char *name, const char *text, int n) {
  int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  int written = 0;
  while (written < n) {
    ssize_t w = write(fd, text + written, (size_t)(n - written));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    written += (int)w;
  }
  int error = written == n ? 0 : errno ? errno : ENOSPC;
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error) return 1;
  // Only the file this made is removed.
  unlinkat(folder, name, 0);
  errno = error == EEXIST ? EIO : error;
  return 0;
}

int write_recovery_copy(char *written, int size, char *why, int why_size) {
  static char text[MAX_DOCUMENT_TEXT];
  int n = document_text(text, sizeof text);
  if (n < 0) {
    snprintf(why, why_size, "the track is too large to write");
    return 0;
  }
  RecoveryFolders f;
  open_folders(doc.path, &f);
  // What stopped each place, for the message when both did.
  char stopped[RECOVERY_PLACES][FILE_NAME_SIZE + 64];
  int done = 0;
  for (int place = 0; place < RECOVERY_PLACES && !done; place++) {
    // The user's folder is only made when the copy has nowhere else to go.
    if (place == USER_FOLDER && f.fd[place] < 0) {
      errno = ENOENT;
      f.fd[place] = open_user_folder(1, f.shown[place], FILE_NAME_SIZE);
      f.open_error[place] = errno;
    }
    if (f.fd[place] < 0) {
      if (f.shown[place][0]) snprintf(stopped[place], sizeof stopped[place], "cannot open the folder %s: %s", f.shown[place], strerror(f.open_error[place]));
      else snprintf(stopped[place], sizeof stopped[place], "no data folder of the user's (HOME is not set)");
      continue;
    }
    snprintf(stopped[place], sizeof stopped[place], "every name for it in %s is taken", f.shown[place]);
    for (int k = 1; k <= RECOVERY_NAMES && !done; k++) {
      char name[FILE_NAME_SIZE];
      copy_name(&f, place, k, name, sizeof name);
      if (write_new_copy(f.fd[place], name, text, n)) {
        shown_path(&f, place, name, written, size);
        done = 1;
      } else if (errno != EEXIST) {
        // A folder that cannot be written, a full disk: the next name would fare no better.
        snprintf(stopped[place], sizeof stopped[place], "cannot write in %s: %s", f.shown[place], strerror(errno));
        break;
      }
    }
  }
  close_folders(&f);
  if (!done) snprintf(why, why_size, "%s; %s", stopped[BESIDE_TRACK], stopped[USER_FOLDER]);
  return done;
}

// The newest copy of this user's for `path`: its place and name; 0 when there is none.
static int newest_copy(const RecoveryFolders *f, int *place, char *name, int size) {
  long long newest_sec = -1;
  long newest_nsec = -1;
  for (int p = 0; p < RECOVERY_PLACES; p++) {
    if (f->fd[p] < 0) continue;
    for (int k = 1; k <= RECOVERY_NAMES; k++) {
      char candidate[FILE_NAME_SIZE];
      copy_name(f, p, k, candidate, sizeof candidate);
      struct stat info;
      if (!own_copy(f->fd[p], candidate, &info)) continue;
      long long sec = (long long)info.st_mtim.tv_sec;
      // File times tick coarsely: of two copies made within one tick, the later name is the later copy.
      if (sec < newest_sec || (sec == newest_sec && info.st_mtim.tv_nsec < newest_nsec)) continue;
      newest_sec = sec;
      newest_nsec = info.st_mtim.tv_nsec;
      *place = p;
      snprintf(name, size, "%s", candidate);
    }
  }
  return newest_sec >= 0;
}

int recovery_copy_of(const char *path, char *recovery, int size) {
  RecoveryFolders f;
  open_folders(path, &f);
  int place;
  char name[FILE_NAME_SIZE];
  int found = newest_copy(&f, &place, name, sizeof name);
  if (found) shown_path(&f, place, name, recovery, size);
  close_folders(&f);
  return found;
}

int open_recovery_copy(const char *path, char *why, int why_size) {
  static char bytes[MAX_DOCUMENT_TEXT + 1];
  RecoveryFolders f;
  open_folders(path, &f);
  int place;
  char name[FILE_NAME_SIZE], shown[FILE_NAME_SIZE];
  int opened = 0;
  if (!newest_copy(&f, &place, name, sizeof name)) {
    snprintf(why, why_size, "there is no recovery copy of %s", path && *path ? path : "the new track");
  } else {
    shown_path(&f, place, name, shown, sizeof shown);
    long n = read_whole_file_at(f.fd[place], name, shown, bytes, MAX_DOCUMENT_TEXT, why, why_size);
    if (n >= 0) {
      bytes[n] = '\0';
      char fault[PROBLEM_TEXT_SIZE];
      if ((long)strlen(bytes) != n || !document_from_text(bytes, fault, sizeof fault))
        snprintf(why, why_size, "%s is no track source", shown);
      else opened = 1;
    }
  }
  close_folders(&f);
  if (!opened) return 0;
  // The track belongs to the file it recovers; nothing of it is saved there yet.
  clear_history();
  forget_opened_file();
  if (path && *path) adopt_file(path);
  else doc.path[0] = '\0';
  doc.modified = 1;
  return 1;
}

int remove_recovery_copy(const char *recovery) {
  struct stat info;
  if (lstat(recovery, &info) != 0) return 0;
  if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    errno = EPERM;
    return 0;
  }
  return unlink(recovery) == 0;
}

void remove_recovery_copies(const char *path) {
  RecoveryFolders f;
  open_folders(path, &f);
  for (int p = 0; p < RECOVERY_PLACES; p++) {
    if (f.fd[p] < 0) continue;
    for (int k = 1; k <= RECOVERY_NAMES; k++) {
      char name[FILE_NAME_SIZE];
      struct stat info;
      copy_name(&f, p, k, name, sizeof name);
      if (own_copy(f.fd[p], name, &info)) unlinkat(f.fd[p], name, 0);
    }
  }
  close_folders(&f);
}
