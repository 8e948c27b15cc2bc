// The connection to the other machine over ENet: one reliable, ordered channel, a handshake that
// refuses games which would not race the same race, and a peer dropped at its first bad message.
#include <enet/enet.h>

#include <sys/stat.h>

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
// One guest races, but the slots also hold connections not yet answered, refused guests saying
// goodbye and stale attempts of a guest that asked again: half-open ones are ended after
// NET_HALF_OPEN_MS, and one slot is always kept free for the newest.
static const int NET_PEER_SLOTS = 32;
// ENet gives up on a peer whose reliable messages go unanswered this long.
static const int NET_RETRY_LIMIT = 32;
// Once connected, ENet gives up on the peer only when one message has gone unacknowledged this
// long. It waits twice as long before each resend of a message, and on a lossy link a message or
// its acknowledgement is lost again and again now and then: at 300 ms each way with 15 % loss,
// a limit of 10 s ended a live connection every half minute. The silence check of net_service
// ends a dead connection long before this.
static const int NET_GIVE_UP_MS = 120000;
static const int NET_GIVE_UP_RETRIES = 4096;

// Silence this long from a connected peer ends the connection: NET_SILENCE_MS, or the longer
// limit an online race sets while it runs.
static int silence_limit_ms = NET_SILENCE_MS;
// Datagrams read in one pass at most: a flood from anywhere cannot hold the game in the network.
static const int NET_READS_PER_PASS = 4096;

static int enet_started = 0;
static ENetHost *net_host = nullptr;
static ENetPeer *net_peer = nullptr;
static ENetAddress join_address;
// When each of the host's slots was first seen half-open, and for which connection.
struct HalfOpen {
  enet_uint32 connect_id;
  unsigned long since; // 0: not half-open
};
static HalfOpen half_open[NET_PEER_SLOTS];
// When the connection now in its handshake was made.
static unsigned long handshake_since = 0;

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

// No datafile comes near this size (the largest is about a megabyte): a larger file is no game's
// and is not read, so that a huge file in the data folder cannot hold the screen while it is hashed.
static const long NET_HASHED_FILE_MAX = 16L * 1024 * 1024;

// FNV-1a of what the game reads of a file: a whole datafile, or a map's header and cells (its
// loader never reads further); 0 for a file that cannot be read or a datafile too large to be
// one (which no real file hashes to in practice, and two games missing the same file agree on).
static unsigned hash_file(const char *name, int map) {
  char path[DATA_PATH_MAX];
  if (!data_file_path(name, path, sizeof path)) return 0;
  FILE *f = open_regular_file(path, nullptr);
  if (!f) return 0;
  struct stat info;
  if (fstat(fileno(f), &info) != 0 || (!map && info.st_size > NET_HASHED_FILE_MAX)) {
    fclose(f);
    return 0;
  }
  unsigned h = 2166136261u;
  unsigned char buffer[65536];
  size_t n;
  long left = map ? MAP_FILE_SIZE : NET_HASHED_FILE_MAX;
  while (left > 0 && (n = fread(buffer, 1, left < (long)sizeof buffer ? (size_t)left : sizeof buffer, f)) > 0) {
    for (size_t i = 0; i < n; i++) h = (h ^ buffer[i]) * 16777619u;
    left -= (long)n;
  }
  fclose(f);
  return h;
}

void hash_game_files() {
  char name[64];
  for (int i = 0; i < HASHED_FILES; i++) {
    hashed_file_name(i, name, sizeof name);
    session.my_hashes[i] = hash_file(name, i >= HASHED_DATAFILES);
  }
}

void printable_text(const char *text, char *out, int size) {
  int n = 0;
  for (; text[n] && n < size - 1; n++) out[n] = text[n] >= ' ' && text[n] <= '~' ? text[n] : '?';
  out[n] = '\0';
}

unsigned hello_differences(const NetMessage *mine, const NetMessage *theirs) {
  unsigned differences = strncmp(mine->version, theirs->version, NET_VERSION_SIZE) != 0 ? HELLO_VERSION_DIFFERS : 0;
  for (int i = 0; i < HASHED_FILES; i++)
    if (mine->hashes[i] != theirs->hashes[i]) differences |= 1u << i;
  return differences;
}

void differences_text(unsigned differences, const char *their_version, char *out, int size) {
  out[0] = '\0';
  if (differences & HELLO_VERSION_DIFFERS) {
    char version[NET_VERSION_SIZE];
    if (their_version) printable_text(their_version, version, sizeof version);
    if (their_version) snprintf(out, size, "The other game is version %s, this one %s", version, GAME_VERSION);
    else snprintf(out, size, "The other game is another version than this one, %s", GAME_VERSION);
    return;
  }
  if (!(differences & HELLO_DIFFERENCES)) return;
  int used = snprintf(out, size, "The other game's files differ:");
  int named = 0;
  char name[64];
  for (int i = 0; i < HASHED_FILES; i++) {
    if (!(differences & (1u << i))) continue;
    hashed_file_name(i, name, sizeof name);
    if (used < size) used += snprintf(out + used, size - used, "%s %s", named ? "," : "", name);
    named++;
  }
}

int compare_hello(const NetMessage *mine, const NetMessage *theirs, char *out, int size) {
  unsigned differences = hello_differences(mine, theirs);
  differences_text(differences, theirs->version, out, size);
  return differences == 0;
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

// A message's bytes queued once on the early channel, without ENet's resending or ordering.
static void queue_early(const unsigned char *bytes, int size) {
  ENetPacket *early = enet_packet_create(bytes, size, ENET_PACKET_FLAG_UNSEQUENCED);
  if (early && enet_peer_send(net_peer, EARLY_CHANNEL, early) != 0) enet_packet_destroy(early);
}

void net_send(const NetMessage *m) {
  if (!net_peer || session.link < LINK_HANDSHAKE) return;
  unsigned char bytes[NET_MESSAGE_MAX];
  int size = write_net_message(m, bytes);
  ENetPacket *packet = enet_packet_create(bytes, size, ENET_PACKET_FLAG_RELIABLE);
  if (packet && enet_peer_send(net_peer, RELIABLE_CHANNEL, packet) != 0) enet_packet_destroy(packet);
  if (m->kind == NET_INPUT) queue_early(bytes, size);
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

// The other game's version as its HELLO gave it, for a refusal's words; empty until one came.
static char peer_version[NET_VERSION_SIZE];

void net_say(const char *text) {
  printf("online: %s\n", text);
  fflush(stdout);
}

// Keeps why the connection ended for the screens, and says it on standard output once: the first
// word on an ending is the news, what follows from the same ending is not.
static void note_end(const char *why) {
  if (session.ended[0] || !why) return;
  snprintf(session.ended, sizeof session.ended, "%s", why);
  net_say(session.ended);
}

// A refusal or a goodbye is news of its own, whatever was said before it.
static void note_news(const char *text) {
  snprintf(session.ended, sizeof session.ended, "%s", text);
  net_say(session.ended);
}

void net_drop(const char *why) {
  if (net_peer) {
    enet_peer_disconnect_now(net_peer, bye_code(BYE_LOST, 0));
    enet_host_flush(net_host);
  }
  net_peer = nullptr;
  session.link = LINK_NONE;
  note_end(why);
}

void net_bye(int bye, unsigned differences) {
  // The messages already sent go first, the disconnect with its reason once they have arrived.
  if (net_peer) {
    enet_peer_disconnect_later(net_peer, bye_code(bye, differences));
    enet_host_flush(net_host);
  }
  net_peer = nullptr;
  session.link = LINK_NONE;
}

void net_leave() {
  if (!net_host || !net_peer) return;
  ENetPeer *peer = net_peer;
  int connected = session.link >= LINK_HANDSHAKE;
  net_bye(BYE_LEFT, 0);
  if (!connected) return;
  ENetEvent ev;
  unsigned long until = net_clock_ms() + NET_BYE_MS;
  int got;
  while (net_clock_ms() < until && (got = enet_host_service(net_host, &ev, 10)) >= 0) {
    if (got == 0) continue;
    if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    if (ev.type == ENET_EVENT_TYPE_DISCONNECT && ev.peer == peer) return;
  }
  // Not taken in time (what went before it still unanswered): the goodbye goes once, unanswered.
  enet_peer_disconnect_now(peer, bye_code(BYE_LEFT, 0));
  enet_host_flush(net_host);
}

int net_open() {
  session = NetSession{};
  session.last_bye = -1;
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
    memset(half_open, 0, sizeof half_open);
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

void net_watch_silence(int ms) { silence_limit_ms = ms; }

void net_send_early(const NetMessage *m) {
  if (!net_ready()) return;
  unsigned char bytes[NET_MESSAGE_MAX];
  queue_early(bytes, write_net_message(m, bytes));
  enet_host_flush(net_host);
}

void net_connect() {
  if (!net_host || online_options.role != ONLINE_GUEST || net_peer) return;
  // Each attempt from a socket of its own: an answer still on its way to an earlier attempt (its
  // acceptance, or the host's goodbye to it) would otherwise reach this one, which ENet takes for
  // its own and ends.
  ENetHost *fresh = enet_host_create(nullptr, 1, NET_CHANNELS, 0, 0);
  if (!fresh) return;
  enet_host_destroy(net_host);
  net_host = fresh;
  forget_peer_news();
  session.refused = 0;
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

// Both games compare the two HELLOs; the first to find a difference ends the connection with it,
// so that the other game can name it too even if it never saw the HELLO.
unsigned hello_verdict(const NetMessage *theirs, char *why, int size) {
  NetMessage mine;
  own_hello(&mine);
  unsigned differences = hello_differences(&mine, theirs);
  differences_text(differences, theirs->version, why, size);
  return differences;
}

static void take_hello(const NetMessage *m) {
  memcpy(peer_version, m->version, sizeof peer_version);
  char why[NET_MESSAGE_TEXT];
  unsigned differences = hello_verdict(m, why, sizeof why);
  if (differences) {
    net_bye(BYE_REFUSED, differences);
    session.refused = -1;
    note_news(why);
    return;
  }
  session.link = LINK_READY;
  session.ended[0] = '\0';
  session.refused = 0;
  session.ever_ready = -1;
  session.last_bye = -1;
  net_say(online_options.role == ONLINE_HOST ? "a guest joined" : "joined the host");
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
    // The host's menu closed for the race: after it, the guest waits for it to open again.
    session.lobby_seen = 0;
    break;
  case NET_RECORDS_DONE: session.records_done = -1; break;
  case NET_QUIT:
    session.quit_seen = -1;
    session.quit_reason = m->reason;
    session.quit_tick = m->tick;
    // Outside a race nothing waits for the rest: the other game is going, whether or not its
    // goodbye follows.
    if (!net_input_taker) {
      net_drop(nullptr);
      note_news("The other player left");
    }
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

// Milliseconds since the peer was last heard: a message, or once it has passed the handshake,
// ENet's acknowledgement of one of ours. Behind a lost message the ones after it wait, unseen,
// until it is sent again, seconds at times on a lossy link, while the peer's acknowledgements show
// the link alive; a peer that never said its HELLO is not a game, whatever ENet hears of it.
static unsigned long heard_ago(unsigned long now) {
  unsigned long message = now - session.last_heard;
  if (session.link != LINK_READY) return message;
  // ENet's clock wraps; a time just ahead of it reads as now.
  enet_uint32 since = enet_time_get() - net_peer->lastReceiveTime;
  unsigned long ack = since > 0x80000000u ? 0 : since;
  return message < ack ? message : ack;
}

static void connected(ENetEvent *ev) {
  if (net_peer && ev->peer != net_peer) {
    // A guest asks again from the address of the one connected, which has missed its last
    // ALIVEs, when it lost that connection on its side: outside a race the host takes the newest
    // at once, rather than keeping it out until the old connection is given up for silent. A
    // guest still heard keeps its place, whoever shares its address; a connection that never
    // said its HELLO keeps it for NET_HANDSHAKE_MS.
    unsigned long now = net_clock_ms();
    int same_guest = ev->peer->address.host == net_peer->address.host && heard_ago(now) > 2UL * NET_ALIVE_MS;
    int mute = session.link == LINK_HANDSHAKE && now - handshake_since > (unsigned long)NET_HANDSHAKE_MS;
    int again = online_options.role == ONLINE_HOST && !net_input_taker && (same_guest || mute);
    if (!again) {
      // One guest at a time.
      enet_peer_disconnect(ev->peer, bye_code(BYE_BUSY, 0));
      return;
    }
    net_drop("The connection to the other game was lost");
  }
  net_peer = ev->peer;
  watch_peer(net_peer);
  enet_peer_timeout(net_peer, NET_GIVE_UP_RETRIES, NET_GIVE_UP_MS, NET_GIVE_UP_MS);
  // ENet times a connection's silence from the first unanswered command, which for one accepted
  // late in its attempt is the CONNECT sent seconds ago: without this it would be given up at once.
  net_peer->earliestTimeout = 0;
  // ENet thins out the packets that are not resent when the round trip grows; the early copies
  // of the controls are what carries a race over a lost packet, so they always go.
  enet_peer_throttle_configure(net_peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
  forget_peer_news();
  peer_version[0] = '\0';
  // A new connection: how it ends is news again.
  session.ended[0] = '\0';
  session.link = LINK_HANDSHAKE;
  handshake_since = net_clock_ms();
  send_hello();
}

int goodbye_text(unsigned data, const char *their_version, char *out, int size) {
  int bye = (int)(data >> 24);
  if (bye == BYE_LEFT) {
    snprintf(out, size, "The other player left");
    return bye;
  }
  if (bye == BYE_BUSY) {
    snprintf(out, size, "The host already has a guest");
    return bye;
  }
  if (bye == BYE_REFUSED) {
    differences_text(data & HELLO_DIFFERENCES, their_version, out, size);
    // A refusal that names nothing is none this game knows.
    if (out[0]) return bye;
  }
  snprintf(out, size, "The connection to the other game was lost");
  return BYE_LOST;
}

static void disconnected(ENetEvent *ev) {
  if (ev->peer != net_peer) return;
  int was = session.link;
  net_peer = nullptr;
  session.link = LINK_NONE;
  if (was == LINK_CONNECTING) {
    // A guest asks again and again while nothing answers: only the first silence is news.
    if (!session.ended[0]) {
      snprintf(session.ended, sizeof session.ended, "No answer from %s", online_options.host);
      net_say(session.ended);
    }
    return;
  }
  char why[NET_MESSAGE_TEXT];
  int bye = goodbye_text(ev->data, peer_version[0] ? peer_version : nullptr, why, sizeof why);
  if (bye == BYE_REFUSED) session.refused = -1;
  // A QUIT that came before a silent end said it all.
  if (bye == BYE_LOST && session.quit_seen) goodbye_text(bye_code(BYE_LEFT, 0), nullptr, why, sizeof why);
  // A guest kept out by a busy host asks again every second: only the first time is news.
  if (bye == BYE_BUSY && session.last_bye == BYE_BUSY) snprintf(session.ended, sizeof session.ended, "%s", why);
  else if (bye == BYE_LOST && !session.quit_seen) note_end(why);
  else note_news(why);
  session.last_bye = bye;
}

// Ends the host's connections that were answered but never answered back once they are
// NET_HALF_OPEN_MS old, and the oldest of them at once when only one slot is left free: whoever
// knocks without coming in cannot keep the slots from a guest.
static void end_half_open(unsigned long now) {
  int busy = 0, oldest = -1;
  int slots = (int)net_host->peerCount < NET_PEER_SLOTS ? (int)net_host->peerCount : NET_PEER_SLOTS;
  for (int i = 0; i < slots; i++) {
    ENetPeer *p = &net_host->peers[i];
    HalfOpen &h = half_open[i];
    if (p->state == ENET_PEER_STATE_DISCONNECTED) {
      h.since = 0;
      continue;
    }
    busy++;
    if (p->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
      h.since = 0;
      continue;
    }
    if (!h.since || h.connect_id != p->connectID) h = HalfOpen{p->connectID, now};
    if (now - h.since >= (unsigned long)NET_HALF_OPEN_MS) {
      enet_peer_reset(p);
      h.since = 0;
      busy--;
    } else if (oldest < 0 || h.since < half_open[oldest].since) {
      oldest = i;
    }
  }
  if (busy >= slots - 1 && oldest >= 0) {
    enet_peer_reset(&net_host->peers[oldest]);
    half_open[oldest].since = 0;
  }
}

// -1 when a datagram waits in the socket. ENet stops reading at an empty one, which anybody can
// send: the datagrams behind it must still be read now, not a pass later.
static int datagram_waiting() {
  enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
  return net_host && enet_socket_wait(net_host->socket, &wait, 0) == 0 && (wait & ENET_SOCKET_WAIT_RECEIVE) ? -1 : 0;
}

void net_service() {
  // The controls that follow a START belong to the race it starts: they wait in the queue until
  // that race takes them, whichever screen serves the network meanwhile.
  if (!net_host || (session.start_seen && !net_input_taker)) return;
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
      if (session.start_seen && !net_input_taker) return;
      break;
    case ENET_EVENT_TYPE_DISCONNECT: disconnected(&ev); break;
    default: break;
    }
  }
  unsigned long now = net_clock_ms();
  if (online_options.role == ONLINE_HOST) end_half_open(now);
  if (net_peer && session.link >= LINK_HANDSHAKE && heard_ago(now) > (unsigned long)silence_limit_ms) {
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
