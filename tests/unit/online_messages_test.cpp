// The online race's messages: what the reader takes and what it refuses, the address a guest
// joins, and the handshake's verdict on two games.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/net.h"

namespace {

// Takes ints so that named constants and sums such as NET_KIND_LAST + 1 can stand in a list; the
// cast keeps the low eight bits. An empty list gives an empty message.
std::vector<unsigned char> bytes(std::initializer_list<int> list) {
  std::vector<unsigned char> v;
  for (int b : list) v.push_back((unsigned char)b);
  return v;
}

// A HELLO of version "1.0.0" and hashes 0, 1, 2, ..., with the version field's last byte given.
std::vector<unsigned char> hello(int last_version_byte) {
  // The padding loop below counts the kind byte, so it stops one byte short of the full version
  // field, and last_version_byte fills that place. With 0 the text ends in zeros; with 'x' the
  // field holds no zero at all.
  std::vector<unsigned char> v = {NET_HELLO, '1', '.', '0', '.', '0'};
  while (v.size() < NET_VERSION_SIZE) v.push_back(last_version_byte ? 'x' : 0);
  v.push_back((unsigned char)last_version_byte);
  // Each hash is four bytes, lowest first, so hash i has the value i.
  for (int i = 0; i < HASHED_FILES; i++) {
    v.push_back((unsigned char)i);
    v.push_back(0);
    v.push_back(0);
    v.push_back(0);
  }
  return v;
}

// An INPUT: the newest tick, the keys of the eight ticks up to it (oldest first), the newest
// confirmed tick and its checksum.
std::vector<unsigned char> input(unsigned tick, std::vector<int> keys, unsigned sum_tick, unsigned sum) {
  // The number of keys is not checked here: a caller must pass eight, or the checksum fields
  // behind them shift.
  std::vector<unsigned char> v = {NET_INPUT};
  // Shifts the lowest byte out first: tick 10 becomes 10, 0, 0, 0, and 0x7fffffff becomes ff, ff,
  // ff, 7f.
  for (unsigned value : {tick}) for (int b = 0; b < 4; b++) v.push_back((unsigned char)(value >> (8 * b)));
  for (int k : keys) v.push_back((unsigned char)k);
  for (unsigned value : {sum_tick, sum}) for (int b = 0; b < 4; b++) v.push_back((unsigned char)(value >> (8 * b)));
  return v;
}

// valid is compared with the reader's return value itself, so it must be exactly 1 or 0.
struct ReadCase {
  const char *why;
  std::vector<unsigned char> data;
  int valid;
};

TEST(OnlineMessagesTest, ReaderTakesWholeWellFormedMessagesOnly) {
  std::vector<unsigned char> long_hello = hello(0);
  long_hello.push_back(0);
  // Loses the top byte of the checksum, which leaves a message right in all but its length.
  std::vector<unsigned char> short_input = input(10, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0);
  short_input.pop_back();
  // Most limits are tried from both sides, such as 99 and 100 laps. In an INPUT the eight keys end
  // at the newest tick: with tick 3 they stand for ticks -4 to 3, so the first five must be 0 and
  // the sixth is tick 1. A key byte of 25 is 16 + 8 + 1, while 64 is the first bit past the six
  // allowed.
  const ReadCase cases[] = {
      // kind, then the fields; numbers little-endian
      {"hello", hello(0), 1},
      {"hello whose version fills its field: no end", hello('x'), 0},
      {"hello with a byte too many", long_hello, 0},
      {"lobby: track 12, 99 laps, hard, 5 racers", bytes({NET_LOBBY, 12, 99, 2, 5}), 1},
      {"lobby: track 0", bytes({NET_LOBBY, 0, 3, 0, 2}), 0},
      {"lobby: track 13", bytes({NET_LOBBY, 13, 3, 0, 2}), 0},
      {"lobby: no laps", bytes({NET_LOBBY, 1, 0, 0, 2}), 0},
      {"lobby: 100 laps", bytes({NET_LOBBY, 1, 100, 0, 2}), 0},
      {"lobby: difficulty 3", bytes({NET_LOBBY, 1, 3, 3, 2}), 0},
      {"lobby: one racer, the guest would have no car", bytes({NET_LOBBY, 1, 3, 0, 1}), 0},
      {"lobby: 6 racers", bytes({NET_LOBBY, 1, 3, 0, 6}), 0},
      {"lobby cut short", bytes({NET_LOBBY, 1, 3, 0}), 0},
      {"start: seed and a race", bytes({NET_START, 1, 2, 3, 4, 1, 1, 0, 2}), 1},
      {"start with a bad race", bytes({NET_START, 1, 2, 3, 4, 1, 1, 0, 9}), 0},
      {"input: ticks 3 to 10, UR1 last, nothing confirmed", input(10, {0, 0, 16, 16, 16, 16, 16, 25}, 0, 0), 1},
      {"input: ticks 1 to 3 held, the five before the first empty", input(3, {0, 0, 0, 0, 0, 16, 16, 16}, 0, 0), 1},
      {"input: keys for a tick before the first", input(3, {0, 0, 0, 0, 16, 16, 16, 16}, 0, 0), 0},
      {"input: tick 0 drives nothing", input(0, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0), 0},
      {"input: a tick beyond any race", input(0x7fffffff, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0), 0},
      {"input: a seventh key bit", input(10, {0, 0, 0, 64, 0, 0, 0, 0}, 0, 0), 0},
      {"input: checksum of a tick not yet driven", input(10, {0, 0, 0, 0, 0, 0, 0, 0}, 10, 99), 0},
      {"input: checksum of tick 9", input(10, {0, 0, 0, 0, 0, 0, 0, 0}, 9, 99), 1},
      {"input cut short", short_input, 0},
      {"records done", bytes({NET_RECORDS_DONE}), 1},
      {"records done with a tail", bytes({NET_RECORDS_DONE, 0}), 0},
      {"quit: desync at tick 7", bytes({NET_QUIT, QUIT_DESYNC, 7, 0, 0, 0}), 1},
      {"quit: no such reason", bytes({NET_QUIT, 2, 0, 0, 0, 0}), 0},
      {"alive", bytes({NET_ALIVE}), 1},
      {"kind 0", bytes({0}), 0},
      {"kind past the last", bytes({NET_KIND_LAST + 1}), 0},
      {"nothing at all", bytes({}), 0},
  };
  for (const ReadCase &c : cases) {
    SCOPED_TRACE(c.why);
    NetMessage m;
    // An empty vector's data() may be null, so the reader has to look at the size before the first
    // byte.
    EXPECT_EQ(read_net_message(c.data.data(), c.data.size(), &m), c.valid);
  }
}

TEST(OnlineMessagesTest, WrittenMessagesReadBackTheSame) {
  NetMessage sent[5] = {};
  sent[0].kind = NET_HELLO;
  strcpy(sent[0].version, "1.2.3");
  for (int i = 0; i < HASHED_FILES; i++) sent[0].hashes[i] = 0x9e3779b9u * (unsigned)(i + 1);
  sent[1].kind = NET_START;
  sent[1].seed = 0xdeadbeefu;
  sent[1].choice = RaceChoice{7, 5, 1, 3};
  sent[2].kind = NET_INPUT;
  sent[2].tick = 123456;
  for (int i = 0; i < NET_INPUT_TICKS; i++) sent[2].keys[i] = i * 9 & CONTROL_KEY_MASK;
  sent[2].keys[NET_INPUT_TICKS - 1] = CONTROL_KEY_MASK;
  sent[2].sum_tick = 123450;
  sent[2].sum = 0x80000001u;
  sent[3].kind = NET_QUIT;
  sent[3].reason = QUIT_LEFT;
  sent[4].kind = NET_LOBBY;
  sent[4].choice = RaceChoice{12, 1, 2, 2};
  for (const NetMessage &m : sent) {
    SCOPED_TRACE(m.kind);
    unsigned char buffer[NET_MESSAGE_MAX];
    int size = write_net_message(&m, buffer);
    NetMessage got;
    ASSERT_EQ(read_net_message(buffer, size, &got), 1);
    EXPECT_EQ(got.kind, m.kind);
    EXPECT_STREQ(got.version, m.version);
    EXPECT_EQ(memcmp(got.hashes, m.hashes, sizeof m.hashes), 0);
    EXPECT_EQ(memcmp(&got.choice, &m.choice, sizeof m.choice), 0);
    EXPECT_EQ(got.seed, m.seed);
    EXPECT_EQ(got.tick, m.tick);
    EXPECT_EQ(memcmp(got.keys, m.keys, sizeof m.keys), 0);
    EXPECT_EQ(got.sum_tick, m.sum_tick);
    EXPECT_EQ(got.sum, m.sum);
    EXPECT_EQ(got.reason, m.reason);
  }
}

TEST(OnlineMessagesTest, KeysCrossAsBitsAndComeBackHeld) {
  ControlRecord r = {};
  r.up = -1;
  r.right = 1; // a joystick's direction reads 1
  r.button1 = -1;
  EXPECT_EQ(control_keys(&r), 1 | 8 | 16);
  ControlRecord back = {};
  back.type = Fed;
  set_control_keys(&back, 1 | 8 | 16);
  EXPECT_EQ(control_keys(&back), 1 | 8 | 16);
  EXPECT_EQ(back.down, 0);
  EXPECT_EQ(back.type, Fed);
}

// host and port count only where ok is 1.
struct AddressCase {
  const char *text;
  int ok;
  const char *host;
  int port;
};

// A single colon splits off the port, while several without brackets all belong to an IPv6
// address, which therefore needs brackets to carry a port. Ports run from 1 to 65535.
TEST(OnlineMessagesTest, JoinAddresses) {
  const AddressCase cases[] = {
      {"192.0.2.7", 1, "192.0.2.7", NET_DEFAULT_PORT},
      {"192.0.2.7:3000", 1, "192.0.2.7", 3000},
      {"racer.example:65535", 1, "racer.example", 65535},
      {"::1", 1, "::1", NET_DEFAULT_PORT},          // bare IPv6: every colon is the address's
      {"[2001:db8::5]:4000", 1, "2001:db8::5", 4000},
      {"[2001:db8::5]", 1, "2001:db8::5", NET_DEFAULT_PORT},
      {"host:0", 0, "", 0},                         // no port 0
      {"host:65536", 0, "", 0},
      {"host:12x", 0, "", 0},
      {"host:", 0, "", 0},
      {":3000", 0, "", 0},                          // no host
      {"[::1", 0, "", 0},
      {"[::1]x", 0, "", 0},
      {"", 0, "", 0},
  };
  for (const AddressCase &c : cases) {
    SCOPED_TRACE(c.text);
    char host[NET_HOST_NAME_MAX] = "";
    int port = 0;
    ASSERT_EQ(parse_join_address(c.text, host, sizeof host, &port), c.ok);
    if (!c.ok) continue;
    EXPECT_STREQ(host, c.host);
    EXPECT_EQ(port, c.port);
  }
}

TEST(OnlineMessagesTest, HandshakeSaysWhatDiffers) {
  NetMessage mine = {}, theirs = {};
  strcpy(mine.version, "1.0.0");
  strcpy(theirs.version, "1.0.0");
  char why[NET_MESSAGE_TEXT];
  EXPECT_EQ(compare_hello(&mine, &theirs, why, sizeof why), 1);
  EXPECT_STREQ(why, "");

  theirs.hashes[1] = 5;                    // track.dat
  theirs.hashes[HASHED_DATAFILES + 2] = 5; // track3.map
  EXPECT_EQ(compare_hello(&mine, &theirs, why, sizeof why), 0);
  EXPECT_STREQ(why, "The other game's files differ: track.dat, track3.map");

  strcpy(theirs.version, "1.0.1");
  EXPECT_EQ(compare_hello(&mine, &theirs, why, sizeof why), 0);
  EXPECT_EQ(std::string(why), "The other game is version 1.0.1, this one " + std::string(GAME_VERSION));
}

// A refusal crosses as bits in the disconnect itself: the side that never saw the other's HELLO
// names the same files, and a version it never saw in words of its own.
TEST(OnlineMessagesTest, RefusalsNameWhatDiffers) {
  const struct {
    unsigned differences;
    const char *their_version;
    std::string text;
  } cases[] = {
      {0, nullptr, ""},
      {1u << 0, nullptr, "The other game's files differ: race.dat"},
      {1u << (HASHED_DATAFILES + 2) | 1u << 3, nullptr, "The other game's files differ: music.dat, track3.map"},
      {HELLO_DIFFERENCES & ~HELLO_VERSION_DIFFERS, nullptr,
       "The other game's files differ: race.dat, track.dat, bigpics.dat, music.dat, track1.map, track2.map, "
       "track3.map, track4.map, track5.map, track6.map, track7.map, track8.map, track9.map, track10.map, "
       "track11.map, track12.map"},
      {HELLO_VERSION_DIFFERS | 1u, "2.0", "The other game is version 2.0, this one " + std::string(GAME_VERSION)},
      {HELLO_VERSION_DIFFERS, nullptr, "The other game is another version than this one, " + std::string(GAME_VERSION)},
      // A version of escape sequences and bytes above ASCII reaches the terminal as question marks.
      {HELLO_VERSION_DIFFERS, "\x1b[2J\x1b]0;x\x07\xc3\xa9\x7f",
       "The other game is version ?[2J?]0;x????, this one " + std::string(GAME_VERSION)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    char why[NET_MESSAGE_TEXT];
    differences_text(c.differences, c.their_version, why, sizeof why);
    EXPECT_EQ(std::string(why), c.text);
    EXPECT_EQ(bye_code(BYE_REFUSED, c.differences) >> 24, (unsigned)BYE_REFUSED);
    EXPECT_EQ(bye_code(BYE_REFUSED, c.differences) & HELLO_DIFFERENCES, c.differences);
  }
}

unsigned fnv1a(const std::string &bytes) {
  unsigned h = 2166136261u;
  for (unsigned char b : bytes) h = (h ^ b) * 16777619u;
  return h;
}

// A file of `bytes`, then as many zero bytes as make it `size` long (a sparse tail: no disk used).
void write_file(const std::string &path, const std::string &bytes, off_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

// The handshake hashes what the game reads: a whole datafile, a map's header and cells (its
// loader never reads further, so neither does the hash), and no datafile of an absurd size, which
// would hold the screen for as long as it takes to read. 12 GB as in the wild, sparse.
TEST(OnlineMessagesTest, HashesReadWhatTheGameReads) {
  char pattern[] = "/tmp/gridrush-hashes-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  std::string old_data = data_folder;
  // Nothing of the working folder's own: every file comes from the data folder.
  ASSERT_EQ(chdir(folder.c_str()), 0);
  ASSERT_EQ(mkdir("data", 0755), 0);
  snprintf(data_folder, sizeof data_folder, "%s/data", folder.c_str());
  const off_t huge = 12LL * 1024 * 1024 * 1024;
  std::string map(MAP_FILE_SIZE, '\0');
  memcpy(&map[0], "racer", 5);
  map[100] = 7;
  write_file(folder + "/data/race.dat", "abc", 3);
  write_file(folder + "/data/track.dat", "abc", huge);
  write_file(folder + "/data/track1.map", map, MAP_FILE_SIZE);
  write_file(folder + "/data/track2.map", map + "trailing bytes the loader never reads", huge);
  hash_game_files();
  EXPECT_EQ(session.my_hashes[RACE_DAT], fnv1a("abc"));
  EXPECT_EQ(session.my_hashes[TRACK_DAT], 0u) << "a 12 GB datafile is no datafile";
  EXPECT_EQ(session.my_hashes[BIGPICS_DAT], 0u) << "a missing file";
  EXPECT_EQ(session.my_hashes[HASHED_DATAFILES + 0], fnv1a(map));
  EXPECT_EQ(session.my_hashes[HASHED_DATAFILES + 1], fnv1a(map)) << "bytes after the cells are not the race's";
  for (const char *name : {"race.dat", "track.dat", "track1.map", "track2.map"}) unlink((folder + "/data/" + name).c_str());
  rmdir((folder + "/data").c_str());
  ASSERT_EQ(chdir(here), 0);
  rmdir(folder.c_str());
  snprintf(data_folder, sizeof data_folder, "%s", old_data.c_str());
}

} // namespace
