// Fuzz target: the handshake as a hostile game could make it. The first four bytes are the data
// of the disconnect that ends the connection (little-endian), the rest one message in its place
// as the first after connecting. A HELLO is judged against this game's own, hashed from the game
// folder (the environment variable GRIDRUSH_GAME_DIR names it) as the game hashes it; every text
// for the player must be printable, whole and as the verdict says, and a refusal must read the
// same on the other side once it has crossed in a disconnect.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/net.h"
#include "shell/shell.h"

static int printable_and_whole(const char *text, int size) {
  const void *end = memchr(text, 0, size);
  if (!end) return 0;
  for (const char *c = text; c < (const char *)end; c++)
    if (*c < ' ' || *c > '~') return 0;
  return 1;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  const char *dir = getenv("GRIDRUSH_GAME_DIR");
  if (dir) snprintf(data_folder, sizeof data_folder, "%s", dir);
  hash_game_files();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  unsigned goodbye = (unsigned)data[0] | (unsigned)data[1] << 8 | (unsigned)data[2] << 16 | (unsigned)data[3] << 24;
  char why[NET_MESSAGE_TEXT], said[NET_MESSAGE_TEXT];
  NetMessage m;
  const char *their_version = nullptr;
  if (read_net_message(data + 4, size - 4, &m) && m.kind == NET_HELLO) {
    their_version = m.version;
    unsigned differences = hello_verdict(&m, why, sizeof why);
    if ((differences & ~HELLO_DIFFERENCES) || !printable_and_whole(why, sizeof why)) __builtin_trap();
    if ((differences == 0) != (why[0] == '\0')) __builtin_trap();
    NetMessage mine;
    own_hello(&mine);
    if (((differences & HELLO_VERSION_DIFFERS) != 0) != (strcmp(mine.version, m.version) != 0)) __builtin_trap();
    // The refusal as the other game reads it from the disconnect, having seen this HELLO or not.
    if (differences) {
      if (goodbye_text(bye_code(BYE_REFUSED, differences), m.version, said, sizeof said) != BYE_REFUSED) __builtin_trap();
      if (strcmp(said, why) != 0) __builtin_trap();
      if (goodbye_text(bye_code(BYE_REFUSED, differences), nullptr, said, sizeof said) != BYE_REFUSED ||
          !printable_and_whole(said, sizeof said))
        __builtin_trap();
    }
  }
  int bye = goodbye_text(goodbye, their_version, said, sizeof said);
  if (bye < BYE_LOST || bye > BYE_REFUSED || !printable_and_whole(said, sizeof said) || said[0] == '\0') __builtin_trap();
  return 0;
}
