// Clears the padding byte of every palette entry in an uncompressed datafile. `dat` copies those
// bytes from memory it never set, so without this the same palette packs to different bytes.
#include "assetgen.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Big-endian 32-bit, as datafiles store every size.
static unsigned read_be32(const unsigned char *p) {
  return ((unsigned)p[0] << 24) | ((unsigned)p[1] << 16) | ((unsigned)p[2] << 8) | p[3];
}

static int fault(const char *path, const char *what) {
  fprintf(stderr, "assetgen: %s: %s\n", path, what);
  return 1;
}

// Walks the objects after the file header; each is its properties, then type and two sizes.
static int clear_padding(std::vector<unsigned char> &bytes, const char *path) {
  if (bytes.size() < 12 || memcmp(&bytes[0], "slh.ALL.", 8) != 0) return fault(path, "not an uncompressed datafile");
  size_t at = 12;
  for (unsigned n = read_be32(&bytes[8]); n > 0; n--) {
    while (at + 12 <= bytes.size() && memcmp(&bytes[at], "prop", 4) == 0) at += 12 + read_be32(&bytes[at + 8]);
    if (at + 12 > bytes.size()) return fault(path, "ends inside an object header");
    unsigned size = read_be32(&bytes[at + 4]);
    if (size != read_be32(&bytes[at + 8])) return fault(path, "holds a compressed object");
    if (at + 12 + size > bytes.size()) return fault(path, "ends inside an object");
    if (memcmp(&bytes[at], "PAL ", 4) == 0)
      for (unsigned i = 3; i < size; i += 4) bytes[at + 12 + i] = 0;
    at += 12 + size;
  }
  return 0;
}

int zero_palette_padding(const char *path) {
  FILE *f = fopen(path, "rb");
  if (!f) return fault(path, "cannot open");
  std::vector<unsigned char> bytes;
  for (int c; (c = fgetc(f)) != EOF;) bytes.push_back((unsigned char)c);
  fclose(f);
  if (clear_padding(bytes, path)) return 1;
  f = fopen(path, "wb");
  if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) return fault(path, "cannot write");
  return 0;
}
