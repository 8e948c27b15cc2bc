// The online options of the command line: --host [PORT], --join HOST[:PORT].
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "net/net.h"

OnlineOptions online_options = {ONLINE_OFF, NET_DEFAULT_PORT, ""};

// A port number 1 .. 65535, in decimal digits and nothing else (no sign, no space); 0 when the
// text is not one.
static int parse_port(const char *text) {
  if (!text || !*text) return 0;
  for (const char *c = text; *c; c++)
    if (*c < '0' || *c > '9') return 0;
  char *end = nullptr;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < 1 || v > 65535) return 0;
  return (int)v;
}

static int copy_host(const char *from, size_t length, char *host, int host_size) {
  if (length == 0 || length >= (size_t)host_size) return 0;
  memcpy(host, from, length);
  host[length] = '\0';
  return 1;
}

int parse_join_address(const char *text, char *host, int host_size, int *port) {
  *port = NET_DEFAULT_PORT;
  if (!text || !*text) return 0;
  if (text[0] == '[') {
    const char *close = strchr(text, ']');
    if (!close) return 0;
    if (close[1] == ':' && !(*port = parse_port(close + 2))) return 0;
    if (close[1] != ':' && close[1] != '\0') return 0;
    return copy_host(text + 1, close - text - 1, host, host_size);
  }
  const char *colon = strchr(text, ':');
  // Two colons or more: an IPv6 address without a port.
  if (!colon || strchr(colon + 1, ':')) return copy_host(text, strlen(text), host, host_size);
  if (!(*port = parse_port(colon + 1))) return 0;
  return copy_host(text, colon - text, host, host_size);
}

// A game either hosts or joins: a second role refused on `err`; 1 when `role` may be taken.
static int take_role(int role, FILE *err) {
  if (online_options.role != ONLINE_OFF && online_options.role != role) {
    fprintf(err, "gridrush: --host and --join cannot be given together\n");
    return 0;
  }
  online_options.role = role;
  return 1;
}

int read_online_option(int argc, char **argv, int at, FILE *err) {
  const char *a = argv[at];
  const char *next = at + 1 < argc ? argv[at + 1] : nullptr;
  int role = strcmp(a, "--host") == 0 ? ONLINE_HOST : strcmp(a, "--join") == 0 ? ONLINE_GUEST : ONLINE_OFF;
  if (role != ONLINE_OFF && !take_role(role, err)) return -1;
  if (strcmp(a, "--host") == 0) {
    online_options.port = NET_DEFAULT_PORT;
    // The port is optional: a next argument that is no number is the next option.
    if (next && next[0] != '-') {
      if (!(online_options.port = parse_port(next))) {
        fprintf(err, "gridrush: --host needs a port from 1 to 65535, not '%s'\n", next);
        return -1;
      }
      return 2;
    }
    return 1;
  }
  if (strcmp(a, "--join") == 0) {
    if (!next || !parse_join_address(next, online_options.host, sizeof online_options.host, &online_options.port)) {
      fprintf(err, "gridrush: --join needs HOST or HOST:PORT (a name, an address, or [IPv6]:PORT)\n");
      return -1;
    }
    return 2;
  }
  return 0;
}
