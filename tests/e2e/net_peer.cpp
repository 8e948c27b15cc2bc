// A misbehaving guest for the online journeys, speaking ENet as the game does:
//   e2e_net_peer garbage HOST PORT      passes the handshake, then sends a damaged message
//   e2e_net_peer silent HOST PORT       passes the handshake, then says nothing at all
//   e2e_net_peer knock HOST PORT        knocks from many ports without ever answering the host
//                                       (half-open connections), then joins as a guest does
//   e2e_net_peer escape HOST PORT       says HELLO with a version of terminal escape sequences
//   e2e_net_peer files INDEX HOST PORT  says HELLO with hashed file INDEX unlike the host's
//   e2e_net_peer busy HOST PORT         connects while the host has a guest
//   e2e_net_peer mute HOST PORT         connects, answers ENet but never says HELLO, and again
//                                       each time it is dropped, for a minute
//   e2e_net_peer stall HOST PORT        passes the handshake and keeps the link alive, but sends
//                                       no controls in the race the host starts
//   e2e_net_peer empty HOST PORT N R    sends N empty datagrams, R a second, from a plain socket
// Run from a game folder: its HELLO carries that folder's hashes. Prints what happened and exits
// 0 when the host did what a host must: dropped it within 10 seconds (garbage) or after 5 or
// more (silent); let it in within 5 seconds of its joining (knock); refused it naming what
// differs in the disconnect (escape, files); refused it as busy (busy); took it at all (mute: the
// journey judges whether a guest got in meanwhile); ended the race it stalled within a minute
// (stall); or once all are sent (empty). Else 1.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "net/net.h"

static ENetHost *client;
static ENetPeer *peer;
static ENetAddress address;
static enet_uint32 disconnect_data;

static void send_bytes(const unsigned char *bytes, int size) {
  enet_peer_send(peer, 0, enet_packet_create(bytes, size, ENET_PACKET_FLAG_RELIABLE));
  enet_host_flush(client);
}

static double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Waits up to `ms` for an event of `type`; 1 when it came (a disconnect's data is kept).
static int wait_for(ENetEventType type, int ms) {
  ENetEvent ev;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (enet_host_service(client, &ev, 50) <= 0) continue;
    if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    if (ev.type == ENET_EVENT_TYPE_DISCONNECT) disconnect_data = ev.data;
    if (ev.type == type) return 1;
    if (ev.type == ENET_EVENT_TYPE_DISCONNECT) return 0;
  }
  return 0;
}

static int connect_to_host() {
  client = enet_host_create(nullptr, 1, 2, 0, 0);
  peer = client ? enet_host_connect(client, &address, 2, 0) : nullptr;
  if (!peer || !wait_for(ENET_EVENT_TYPE_CONNECT, 10000)) {
    printf("no connection\n");
    return 0;
  }
  return 1;
}

static void send_hello(const NetMessage *hello) {
  unsigned char bytes[NET_MESSAGE_MAX];
  send_bytes(bytes, write_net_message(hello, bytes));
}

// The host's answer to a HELLO that differs from its own: a disconnect that names the difference.
static int expect_refusal(unsigned differences) {
  if (wait_for(ENET_EVENT_TYPE_RECEIVE, 5000)) wait_for(ENET_EVENT_TYPE_DISCONNECT, 5000);
  char text[NET_MESSAGE_TEXT];
  differences_text(disconnect_data & HELLO_DIFFERENCES, nullptr, text, sizeof text);
  printf("refused: %s\n", disconnect_data == bye_code(BYE_REFUSED, differences) ? text : "not as it should be");
  return disconnect_data == bye_code(BYE_REFUSED, differences);
}

// Connections from many ports that never answer the host's acceptance, `rounds` times half a
// second apart; then a guest's own join, which must pass the handshake within 5 seconds.
static int knock_then_join(int rounds, int per_round) {
  std::vector<ENetHost *> knockers;
  for (int r = 0; r < rounds; r++) {
    for (int i = 0; i < per_round; i++) {
      ENetHost *h = enet_host_create(nullptr, 1, 2, 0, 0);
      if (!h) continue;
      // Sent, and never serviced again: the host's answer is never acknowledged.
      if (enet_host_connect(h, &address, 2, 0)) enet_host_flush(h);
      knockers.push_back(h);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  auto start = std::chrono::steady_clock::now();
  NetMessage hello;
  own_hello(&hello);
  int joined = connect_to_host();
  if (joined) send_hello(&hello);
  // The host's HELLO, and no disconnect for a second after it.
  joined = joined && wait_for(ENET_EVENT_TYPE_RECEIVE, 5000) && !wait_for(ENET_EVENT_TYPE_DISCONNECT, 1000);
  printf("%zu knocks, then %s after %.1f s\n", knockers.size(), joined ? "joined" : "kept out", seconds_since(start));
  for (ENetHost *h : knockers) enet_host_destroy(h);
  if (joined) {
    enet_peer_disconnect_now(peer, 0);
    enet_host_flush(client);
  }
  return joined && seconds_since(start) < 6;
}

// Traffic that is not ENet's, from an address that is not the peer's: empty datagrams.
static int send_empty_datagrams(const char *host, int port, int count, int rate) {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons((uint16_t)port);
  if (s < 0 || inet_pton(AF_INET, host, &to.sin_addr) != 1) return 0;
  int sent = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; i++) {
    if (sendto(s, "", 0, 0, (const sockaddr *)&to, sizeof to) == 0) sent++;
    std::this_thread::sleep_until(start + std::chrono::microseconds(1000000L * (i + 1) / rate));
  }
  close(s);
  printf("sent %d empty datagrams\n", sent);
  return sent == count;
}

// Answers everything and says ALIVE twice a second, but never sends controls: the host's race
// waits for them. 1 once the host ends that race (a QUIT or the end of the connection).
static int stall() {
  auto start = std::chrono::steady_clock::now();
  auto last_alive = start;
  int started = 0;
  while (seconds_since(start) < 60) {
    ENetEvent ev;
    if (enet_host_service(client, &ev, 20) > 0) {
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        printf("dropped after %.1f s\n", seconds_since(start));
        return started;
      }
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        NetMessage m;
        int ok = read_net_message(ev.packet->data, ev.packet->dataLength, &m);
        enet_packet_destroy(ev.packet);
        if (ok && m.kind == NET_START && !started) {
          started = 1;
          printf("race started\n");
          fflush(stdout);
        }
        if (ok && m.kind == NET_QUIT) {
          printf("quit after %.1f s\n", seconds_since(start));
          return started;
        }
      }
    }
    if (std::chrono::steady_clock::now() - last_alive > std::chrono::milliseconds(500)) {
      const unsigned char alive[] = {NET_ALIVE};
      send_bytes(alive, sizeof alive);
      last_alive = std::chrono::steady_clock::now();
    }
  }
  printf("still racing after %.1f s\n", seconds_since(start));
  return 0;
}

static int usage() {
  fprintf(stderr, "usage: e2e_net_peer garbage|silent|knock|escape|busy|mute|stall HOST PORT\n"
                  "       e2e_net_peer files INDEX HOST PORT\n"
                  "       e2e_net_peer empty HOST PORT COUNT RATE\n");
  return 2;
}

int main(int argc, char **argv) {
  if (argc < 4) return usage();
  const char *mode = argv[1];
  if (strcmp(mode, "empty") == 0)
    return argc == 6 && atoi(argv[5]) > 0 && send_empty_datagrams(argv[2], atoi(argv[3]), atoi(argv[4]), atoi(argv[5]))
               ? 0
               : 1;
  int at = strcmp(mode, "files") == 0 ? 3 : 2;
  if (argc != at + 2) return usage();
  if (enet_initialize() != 0) return 1;
  if (enet_address_set_host(&address, argv[at]) != 0) return 1;
  address.port = (enet_uint16)atoi(argv[at + 1]);
  hash_game_files();
  NetMessage hello;
  own_hello(&hello);
  int ok = 0;
  if (strcmp(mode, "knock") == 0) {
    ok = knock_then_join(8, 6);
  } else if (strcmp(mode, "busy") == 0) {
    ok = connect_to_host() && wait_for(ENET_EVENT_TYPE_DISCONNECT, 5000) && disconnect_data == bye_code(BYE_BUSY, 0);
    printf("%s\n", ok ? "refused as busy" : "not refused as busy");
  } else if (strcmp(mode, "mute") == 0) {
    // Connected again at once each time the host drops it or refuses it; a line for each.
    auto start = std::chrono::steady_clock::now();
    int connections = 0;
    while (seconds_since(start) < 60) {
      if (client) enet_host_destroy(client);
      client = nullptr;
      if (connect_to_host()) printf("connection %d at %.1f s, no HELLO\n", ++connections, seconds_since(start));
      fflush(stdout);
      wait_for(ENET_EVENT_TYPE_DISCONNECT, (int)(60000 - 1000 * seconds_since(start)));
    }
    ok = connections > 0;
  } else if (strcmp(mode, "escape") == 0) {
    // Clear the screen, retitle the terminal, ring its bell, and a byte above ASCII.
    snprintf(hello.version, sizeof hello.version, "\x1b[2J\x1b]0;x\x07\xc3");
    if (connect_to_host()) send_hello(&hello);
    ok = peer && expect_refusal(HELLO_VERSION_DIFFERS);
  } else if (strcmp(mode, "files") == 0) {
    int index = atoi(argv[2]);
    if (index < 0 || index >= HASHED_FILES) return usage();
    hello.hashes[index] ^= 1;
    if (connect_to_host()) send_hello(&hello);
    ok = peer && expect_refusal(1u << index);
  } else if (strcmp(mode, "stall") == 0) {
    if (connect_to_host()) send_hello(&hello);
    ok = peer && wait_for(ENET_EVENT_TYPE_RECEIVE, 5000) && stall();
  } else if (strcmp(mode, "garbage") == 0 || strcmp(mode, "silent") == 0) {
    if (!connect_to_host()) return 1;
    send_hello(&hello);
    if (!wait_for(ENET_EVENT_TYPE_RECEIVE, 5000)) {
      printf("no handshake\n");
      return 1;
    }
    auto start = std::chrono::steady_clock::now();
    if (strcmp(mode, "garbage") == 0) {
      // Controls for tick 8 with a seventh key bit no control record has.
      const unsigned char damaged[] = {NET_INPUT, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0};
      send_bytes(damaged, sizeof damaged);
    } else {
      // Nothing serviced: no acknowledgement, no ping answered.
      std::this_thread::sleep_for(std::chrono::milliseconds(8000));
    }
    ok = wait_for(ENET_EVENT_TYPE_DISCONNECT, 10000);
    printf("%s after %.1f s\n", ok ? "dropped" : "still connected", seconds_since(start));
  } else {
    return usage();
  }
  if (client) enet_host_destroy(client);
  enet_deinitialize();
  return ok ? 0 : 1;
}
