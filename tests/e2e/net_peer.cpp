// A misbehaving guest for the online journeys, speaking ENet as the game does:
//   e2e_net_peer garbage HOST PORT   passes the handshake, then sends a damaged message
//   e2e_net_peer silent HOST PORT    passes the handshake, then says nothing at all
// Run from a game folder: its HELLO carries that folder's hashes. Prints what happened and exits
// 0 when the host dropped it within 10 seconds (garbage) or after 5 or more (silent), else 1.
#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "net/net.h"

static ENetHost *client;
static ENetPeer *peer;

static void send_bytes(const unsigned char *bytes, int size) {
  enet_peer_send(peer, 0, enet_packet_create(bytes, size, ENET_PACKET_FLAG_RELIABLE));
  enet_host_flush(client);
}

// Waits up to `ms` for an event of `type`; 1 when it came.
static int wait_for(ENetEventType type, int ms) {
  ENetEvent ev;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (enet_host_service(client, &ev, 50) <= 0) continue;
    if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    if (ev.type == type) return 1;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 4 || (strcmp(argv[1], "garbage") != 0 && strcmp(argv[1], "silent") != 0)) {
    fprintf(stderr, "usage: e2e_net_peer garbage|silent HOST PORT\n");
    return 2;
  }
  if (enet_initialize() != 0) return 1;
  ENetAddress address;
  if (enet_address_set_host(&address, argv[2]) != 0) return 1;
  address.port = (enet_uint16)atoi(argv[3]);
  client = enet_host_create(nullptr, 1, 1, 0, 0);
  peer = client ? enet_host_connect(client, &address, 1, 0) : nullptr;
  if (!peer || !wait_for(ENET_EVENT_TYPE_CONNECT, 10000)) {
    printf("no connection\n");
    return 1;
  }
  hash_game_files();
  NetMessage hello;
  own_hello(&hello);
  unsigned char bytes[NET_MESSAGE_MAX];
  send_bytes(bytes, write_net_message(&hello, bytes));
  if (!wait_for(ENET_EVENT_TYPE_RECEIVE, 5000)) {
    printf("no handshake\n");
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  if (strcmp(argv[1], "garbage") == 0) {
    // Controls for tick 8 with a seventh key bit no control record has.
    const unsigned char damaged[] = {NET_INPUT, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0};
    send_bytes(damaged, sizeof damaged);
  } else {
    // Nothing serviced: no acknowledgement, no ping answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(8000));
  }
  int dropped = wait_for(ENET_EVENT_TYPE_DISCONNECT, 10000);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("%s after %.1f s\n", dropped ? "dropped" : "still connected", seconds);
  enet_host_destroy(client);
  enet_deinitialize();
  return dropped ? 0 : 1;
}
