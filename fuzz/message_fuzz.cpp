// Fuzz target: any bytes as a run of messages from the other machine. The input is cut into
// messages by length bytes (each message is the next byte's number of bytes); every one goes
// through the reader, a message it takes is written again and must read back the same, and each
// INPUT is offered to the rollback window of a race that guesses ahead as far as it may.
#include <cstdint>
#include <cstring>

#include "net/net.h"

static void check_round_trip(const NetMessage *m) {
  unsigned char bytes[NET_MESSAGE_MAX];
  int size = write_net_message(m, bytes);
  NetMessage again;
  if (!read_net_message(bytes, (size_t)size, &again)) __builtin_trap();
  if (again.kind != m->kind || again.tick != m->tick || memcmp(again.keys, m->keys, sizeof m->keys) != 0 || again.sum != m->sum ||
      again.sum_tick != m->sum_tick || again.seed != m->seed || again.reason != m->reason ||
      memcmp(&again.choice, &m->choice, sizeof m->choice) != 0 ||
      memcmp(again.hashes, m->hashes, sizeof m->hashes) != 0 || strcmp(again.version, m->version) != 0)
    __builtin_trap();
}

// The window only: ticks stay unsimulated, so no race state is needed.
static void offer_input(const NetMessage *m) {
  int taken = rollback_add_remote(m->tick, m->keys[NET_INPUT_TICKS - 1]);
  if (rollback.remote_known < rollback.confirmed || rollback.remote_known > rollback.now + ROLLBACK_RING)
    __builtin_trap();
  if (taken && m->tick > rollback.confirmed + ROLLBACK_RING - 1) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rollback_reset_window(GUEST_CAR);
  rollback.now = INPUT_DELAY + MAX_PREDICTED_TICKS;
  size_t at = 0;
  while (at < size) {
    size_t length = data[at++];
    if (length > size - at) length = size - at;
    NetMessage m;
    if (read_net_message(data + at, length, &m)) {
      check_round_trip(&m);
      if (m.kind == NET_INPUT) offer_input(&m);
    }
    at += length;
  }
  return 0;
}
