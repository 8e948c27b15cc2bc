// The connection to the other machine over ENet: one reliable, ordered channel, a handshake that
// refuses games which would not race the same race, and a peer dropped at its first bad message.
#include <enet/enet.h>

#include <chrono>
#include <cstring>

#include "net/net.h"
#include "shell/assets.h"

NetSession session;

// Everything goes through channel 0, so every message arrives once and in order; the second copy
// of each INPUT goes through channel 1, unsequenced, and may overtake a lost one on channel 0.
static const int NET_CHANNELS = 2;
static const int RELIABLE_CHANNEL = 0;
static const int EARLY_CHANNEL = 1;
// One guest races, but the slots take a guest's attempts that a host busy elsewhere (the title)
// left in its socket: they time out on their own, and the attempt after them gets in.
static const int NET_PEER_SLOTS = 4;
// ENet gives up on a peer whose reliable messages go unanswered this long.
static const int NET_RETRY_LIMIT = 32;

// Silence this long from a connected peer ends the connection: NET_SILENCE_MS, or the longer
// limit an online race sets while it runs.
static int silence_limit_ms = NET_SILENCE_MS;
// Datagrams read in one pass at most: a flood from anywhere cannot hold the game in the network.
static const int NET_READS_PER_PASS = 4096;

static int enet_started = 0;
static ENetHost *net_host = nullptr;
static ENetPeer *net_peer = nullptr;
static ENetAddress join_address;

unsigned long net_clock_ms() {
  using namespace std::chrono;
  return (unsigned long)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void hashed_file_name(int i, char *out, int size) {
  if (i < HASHED_DATAFILES)
    snprintf(out, size, "%s", GAME_DATAFILE_NAMES[i]);
  else
    snprintf(out, size, TRACK_FILE_PATTERN, i - HASHED_DATAFILES + 1);
}

// FNV-1a of a whole file; 0 for a file that cannot be read (which no real file hashes to in
// practice, and two games missing the same file agree on).
static unsigned hash_file(const char *name) {
  char path[DATA_PATH_MAX];
  if (!data_file_path(name, path, sizeof path)) return 0;
  FILE *f = open_regular_file(path, nullptr);
  if (!f) return 0;
  unsigned h = 2166136261u;
  unsigned char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
    for (size_t i = 0; i < n; i++) h = (h ^ buffer[i]) * 16777619u;
  fclose(f);
  return h;
}

void hash_game_files() {
  char name[64];
  for (int i = 0; i < HASHED_FILES; i++) {
    hashed_file_name(i, name, sizeof name);
    session.my_hashes[i] = hash_file(name);
  }
}

int compare_hello(const NetMessage *mine, const NetMessage *theirs, char *out, int size) {
  if (strcmp(mine->version, theirs->version) != 0) {
    snprintf(out, size, "The other game is version %s, this one %s", theirs->version, mine->version);
    return 0;
  }
  int used = snprintf(out, size, "The other game's files differ:");
  int differ = 0;
  char name[64];
  for (int i = 0; i < HASHED_FILES; i++) {
    if (mine->hashes[i] == theirs->hashes[i]) continue;
    hashed_file_name(i, name, sizeof name);
    if (used < size) used += snprintf(out + used, size - used, "%s %s", differ ? "," : "", name);
    differ++;
  }
  if (differ == 0) out[0] = '\0';
  return differ == 0;
}

void own_hello(NetMessage *m) {
  *m = NetMessage{};
  m->kind = NET_HELLO;
  snprintf(m->version, sizeof m->version, "%s", GAME_VERSION);
  memcpy(m->hashes, session.my_hashes, sizeof m->hashes);
}

static void send_hello() {
  NetMessage m;
  own_hello(&m);
  net_send(&m);
}

void net_send(const NetMessage *m) {
  if (!net_peer || session.link < LINK_HANDSHAKE) return;
  unsigned char bytes[NET_MESSAGE_MAX];
  int size = write_net_message(m, bytes);
  ENetPacket *packet = enet_packet_create(bytes, size, ENET_PACKET_FLAG_RELIABLE);
  if (packet && enet_peer_send(net_peer, RELIABLE_CHANNEL, packet) != 0) enet_packet_destroy(packet);
  if (m->kind == NET_INPUT) {
    ENetPacket *early = enet_packet_create(bytes, size, ENET_PACKET_FLAG_UNSEQUENCED);
    if (early && enet_peer_send(net_peer, EARLY_CHANNEL, early) != 0) enet_packet_destroy(early);
  }
  enet_host_flush(net_host);
  session.last_sent = net_clock_ms();
}

int net_ready() { return net_peer && session.link == LINK_READY ? -1 : 0; }

static void forget_peer_news() {
  session.lobby_seen = 0;
  session.start_seen = 0;
  session.records_done = 0;
  session.quit_seen = 0;
}

// Keeps why the connection ended for the screens, and says it on standard output once.
static void note_end(const char *why) {
  if (session.ended[0] || !why) return;
  snprintf(session.ended, sizeof session.ended, "%s", why);
  printf("online: %s\n", session.ended);
  fflush(stdout);
}

void net_drop(const char *why) {
  if (net_peer) {
    enet_peer_disconnect_now(net_peer, 0);
    enet_host_flush(net_host);
  }
  net_peer = nullptr;
  session.link = LINK_NONE;
  note_end(why);
}

int net_open() {
  session = NetSession{};
  silence_limit_ms = NET_SILENCE_MS;
  hash_game_files();
  if (!enet_started) {
    if (enet_initialize() != 0) {
      snprintf(session.ended, sizeof session.ended, "The network cannot be started");
      return 0;
    }
    enet_started = 1;
  }
  if (online_options.role == ONLINE_HOST) {
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = (enet_uint16)online_options.port;
    net_host = enet_host_create(&address, NET_PEER_SLOTS, NET_CHANNELS, 0, 0);
    if (!net_host) {
      snprintf(session.ended, sizeof session.ended, "Cannot listen on UDP port %d", online_options.port);
      return 0;
    }
    return 1;
  }
  // The network library speaks IPv4 only.
  if (strchr(online_options.host, ':')) {
    snprintf(session.ended, sizeof session.ended, "Cannot join %s: only IPv4 addresses and names work",
             online_options.host);
    return 0;
  }
  if (enet_address_set_host(&join_address, online_options.host) != 0) {
    snprintf(session.ended, sizeof session.ended, "Cannot find the host %s", online_options.host);
    return 0;
  }
  join_address.port = (enet_uint16)online_options.port;
  net_host = enet_host_create(nullptr, 1, NET_CHANNELS, 0, 0);
  if (!net_host) {
    snprintf(session.ended, sizeof session.ended, "The network cannot be started");
    return 0;
  }
  return 1;
}

void net_close() {
  net_drop(nullptr);
  if (net_host) enet_host_destroy(net_host);
  net_host = nullptr;
  if (enet_started) enet_deinitialize();
  enet_started = 0;
}

static void watch_peer(ENetPeer *peer) {
  enet_peer_timeout(peer, NET_RETRY_LIMIT, silence_limit_ms, silence_limit_ms);
  session.last_heard = net_clock_ms();
}

void net_watch_silence(int ms) {
  silence_limit_ms = ms;
  if (net_peer) enet_peer_timeout(net_peer, NET_RETRY_LIMIT, ms, ms);
}

void net_leave() {
  if (net_peer) {
    enet_peer_disconnect_later(net_peer, 0);
    enet_host_flush(net_host);
  }
  net_peer = nullptr;
  session.link = LINK_NONE;
}

void net_send_early(const NetMessage *m) {
  if (!net_ready()) return;
  unsigned char bytes[NET_MESSAGE_MAX];
  ENetPacket *early = enet_packet_create(bytes, write_net_message(m, bytes), ENET_PACKET_FLAG_UNSEQUENCED);
  if (early && enet_peer_send(net_peer, EARLY_CHANNEL, early) != 0) enet_packet_destroy(early);
  enet_host_flush(net_host);
}

void net_connect() {
  if (!net_host || online_options.role != ONLINE_GUEST || net_peer) return;
  forget_peer_news();
  net_peer = enet_host_connect(net_host, &join_address, NET_CHANNELS, 0);
  if (!net_peer) return;
  watch_peer(net_peer);
  session.link = LINK_CONNECTING;
}

// Which kinds each side may receive once the handshake is done.
static int allowed_from_peer(int kind) {
  int from_host = online_options.role == ONLINE_GUEST;
  switch (kind) {
  case NET_INPUT:
  case NET_QUIT:
  case NET_ALIVE: return 1;
  case NET_LOBBY:
  case NET_START:
  case NET_RECORDS_DONE: return from_host;
  default: return 0;
  }
}

static void take_hello(const NetMessage *m) {
  NetMessage mine;
  own_hello(&mine);
  char why[NET_MESSAGE_TEXT];
  if (!compare_hello(&mine, m, why, sizeof why)) {
    net_drop(why);
    return;
  }
  session.link = LINK_READY;
  session.ended[0] = '\0';
  printf("online: %s\n", online_options.role == ONLINE_HOST ? "a guest joined" : "joined the host");
  fflush(stdout);
}

// 0 when the message is one the online race refuses (a tick out of place).
int (*net_input_taker)(const NetMessage *m) = nullptr;

static void take_message(const NetMessage *m) {
  if (session.link == LINK_HANDSHAKE) {
    if (m->kind == NET_HELLO) take_hello(m);
    else net_drop("The other game broke the handshake");
    return;
  }
  if (!allowed_from_peer(m->kind)) {
    net_drop("The other game sent a message out of place");
    return;
  }
  switch (m->kind) {
  case NET_LOBBY:
    session.lobby = m->choice;
    session.lobby_seen = -1;
    break;
  case NET_START:
    session.start_choice = m->choice;
    session.start_seed = m->seed;
    session.start_seen = -1;
    session.records_done = 0;
    break;
  case NET_RECORDS_DONE: session.records_done = -1; break;
  case NET_QUIT:
    session.quit_seen = -1;
    session.quit_reason = m->reason;
    session.quit_tick = m->tick;
    break;
  case NET_INPUT:
    if (net_input_taker && !net_input_taker(m)) net_drop("The other game sent controls out of place");
    break;
  default: break;
  }
}

static void receive(ENetEvent *ev) {
  NetMessage m;
  int ok = ev->peer == net_peer && read_net_message(ev->packet->data, ev->packet->dataLength, &m);
  int ours = ev->peer == net_peer;
  enet_packet_destroy(ev->packet);
  if (!ours) return;
  session.last_heard = net_clock_ms();
  if (!ok) {
    net_drop("The other game sent a damaged message");
    return;
  }
  take_message(&m);
}

static void connected(ENetEvent *ev) {
  if (net_peer && ev->peer != net_peer) {
    // One guest at a time.
    enet_peer_disconnect_now(ev->peer, 0);
    return;
  }
  net_peer = ev->peer;
  watch_peer(net_peer);
  // ENet thins out the packets that are not resent when the round trip grows; the early copies
  // of the controls are what carries a race over a lost packet, so they always go.
  enet_peer_throttle_configure(net_peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
  forget_peer_news();
  session.link = LINK_HANDSHAKE;
  send_hello();
}

static void disconnected(ENetEvent *ev) {
  if (ev->peer != net_peer) return;
  int was = session.link;
  net_peer = nullptr;
  session.link = LINK_NONE;
  if (was == LINK_CONNECTING) {
    // A guest asks again and again while the host is busy: only the first silence is news.
    if (!session.ended[0]) snprintf(session.ended, sizeof session.ended, "No answer from %s", online_options.host);
  } else if (session.quit_seen) {
    note_end("The other player left");
  } else {
    note_end("The connection to the other game was lost");
  }
}

// -1 when a datagram waits in the socket. ENet stops reading at an empty one, which anybody can
// send: the datagrams behind it must still be read now, not a pass later.
static int datagram_waiting() {
  enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
  return net_host && enet_socket_wait(net_host->socket, &wait, 0) == 0 && (wait & ENET_SOCKET_WAIT_RECEIVE) ? -1 : 0;
}

void net_service() {
  if (!net_host) return;
  ENetEvent ev;
  int reads = 0;
  for (;;) {
    if (!net_host || reads++ >= NET_READS_PER_PASS) break;
    if (enet_host_service(net_host, &ev, 0) <= 0) {
      if (datagram_waiting()) continue;
      break;
    }
    switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT: connected(&ev); break;
    case ENET_EVENT_TYPE_RECEIVE:
      receive(&ev);
      // The controls that follow a START belong to the race it starts: they wait in the queue
      // until that race takes them.
      if (session.start_seen && !net_input_taker) return;
      break;
    case ENET_EVENT_TYPE_DISCONNECT: disconnected(&ev); break;
    default: break;
    }
  }
  unsigned long now = net_clock_ms();
  if (net_peer && session.link >= LINK_HANDSHAKE && now - session.last_heard > (unsigned long)silence_limit_ms) {
    char why[80];
    snprintf(why, sizeof why, "Nothing heard from the other game for %d seconds", silence_limit_ms / 1000);
    net_drop(why);
  }
  if (net_ready() && now - session.last_sent > (unsigned long)NET_ALIVE_MS) {
    NetMessage m = {};
    m.kind = NET_ALIVE;
    net_send(&m);
  }
}
