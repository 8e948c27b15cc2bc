// A misbehaving guest for the online journeys, speaking ENet as the game does:
//   e2e_net_peer garbage HOST PORT   passes the handshake, then sends a damaged message
//   e2e_net_peer silent HOST PORT    passes the handshake, then says nothing at all
//   e2e_net_peer stall HOST PORT     passes the handshake and keeps the link alive, but sends no
//                                    controls in the race the host starts
//   e2e_net_peer empty HOST PORT N R sends N empty datagrams, R a second, from a plain socket
// Run from a game folder: its HELLO carries that folder's hashes. Prints what happened and exits
// 0 when the host dropped it within 10 seconds (garbage) or after 5 or more (silent), when the
// host ended the race it stalled within a minute (stall), or once all are sent (empty); else 1.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

static double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Traffic that is not ENet's, from an address that is not the peer's: empty datagrams.
static int send_empty_datagrams(const char *host, int port, int count, int rate) {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons((uint16_t)port);
  if (s < 0 || inet_pton(AF_INET, host, &to.sin_addr) != 1) return 1;
  int sent = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; i++) {
    if (sendto(s, "", 0, 0, (const sockaddr *)&to, sizeof to) == 0) sent++;
    std::this_thread::sleep_until(start + std::chrono::microseconds(1000000L * (i + 1) / rate));
  }
  close(s);
  printf("sent %d empty datagrams\n", sent);
  return sent == count ? 0 : 1;
}

// Answers everything and says ALIVE twice a second, but never sends controls: the host's race
// waits for them. 0 once the host ends that race (a QUIT or the end of the connection).
static int stall() {
  auto start = std::chrono::steady_clock::now();
  auto last_alive = start;
  int started = 0;
  while (seconds_since(start) < 60) {
    ENetEvent ev;
    if (enet_host_service(client, &ev, 20) > 0) {
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        printf("dropped after %.1f s\n", seconds_since(start));
        return started ? 0 : 1;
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
          return started ? 0 : 1;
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
  return 1;
}

int main(int argc, char **argv) {
  if (argc == 6 && strcmp(argv[1], "empty") == 0 && atoi(argv[5]) > 0)
    return send_empty_datagrams(argv[2], atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
  if (argc != 4 || (strcmp(argv[1], "garbage") != 0 && strcmp(argv[1], "silent") != 0 && strcmp(argv[1], "stall") != 0)) {
    fprintf(stderr, "usage: e2e_net_peer garbage|silent|stall HOST PORT, or empty HOST PORT COUNT RATE\n");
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
  if (strcmp(argv[1], "stall") == 0) {
    printf("joined\n");
    fflush(stdout);
    int code = stall();
    enet_host_destroy(client);
    enet_deinitialize();
    return code;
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
