/*
 * Parses qnhttpd's command line into HostOptions. Each argument is read either as --name=value or
 * as a name followed by the next argument as its value. The name is checked against the known
 * options, and the options are applied in order, so a repeated option overrides an earlier one.
 * Counts accept digits only, within each option's range. --listen and --trusted-proxy values are
 * checked with inet_pton and TrustedProxies. --help, -h or --version ends parsing where it
 * appears, and the first bad argument stops with an error message.
 */
#include "host/host_options.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

#include "host/forwarded_address.h"
#include "platform/decimal.h"
#include "platform/extension_block.h"

namespace {

// Digits only, at most twenty of them, within max.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t* out) {
  // Longer text cannot be a valid count: the largest 64-bit value has twenty digits.
  if (text.size() > 20) return false;
  int64_t v = 0;
  const char* end = nullptr;
  // Requiring end at the text's end rejects trailing characters, so "80x" fails.
  if (!decimal::Parse(text.c_str(), decimal::DigitsOnly(0, int64_t(max)), &v, &end) ||
      end != text.c_str() + text.size()) {
    return false;
  }
  *out = uint64_t(v);
  return true;
}

// "ADDR:PORT" with a dotted IPv4 address; port 0 lets the system choose.
bool ParseListen(const std::string& text, HostOptions* options) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string addr = text.substr(0, colon);
  in_addr parsed;
  if (inet_pton(AF_INET, addr.c_str(), &parsed) != 1) return false;
  uint64_t port = 0;
  if (!ParseNumber(text.substr(colon + 1), 65535, &port)) return false;
  // Options change only after both parts check out, so a bad value leaves the earlier ones as they
  // were.
  options->listenAddress = addr;
  options->listenPort = static_cast<uint16_t>(port);
  return true;
}

// A whole number within [min, max] for a counting option.
bool ApplyCount(const std::string& name, const std::string& value, uint64_t min, uint64_t max,
                uint64_t* out, std::string* error) {
  // The lower bound is checked here, so "--workers 0" gives "--workers wants a number from 1 to
  // 1024: 0".
  if (!ParseNumber(value, max, out) || *out < min) {
    *error = name + " wants a number from " + std::to_string(min) + " to " + std::to_string(max) +
             ": " + value;
    return false;
  }
  return true;
}

bool ApplyLimit(const std::string& name, const std::string& value, HostOptions* options,
                std::string* error) {
  uint64_t n = 0;
  if (name == "--max-connections") {
    if (!ApplyCount(name, value, 1, 65535, &n, error)) return false;
    options->maxConnections = unsigned(n);
  } else if (name == "--max-per-address") {
    if (!ApplyCount(name, value, 1, 65535, &n, error)) return false;
    options->maxPerAddress = unsigned(n);
  } else if (name == "--head-timeout") {
    if (!ApplyCount(name, value, 1, 3600, &n, error)) return false;
    options->headSeconds = unsigned(n);
  } else if (name == "--min-body-rate") {
    // Zero is accepted here and means no minimum body rate.
    if (!ApplyCount(name, value, 0, UINT32_MAX, &n, error)) return false;
    options->minBodyRate = uint32_t(n);
  } else if (name == "--workers") {
    if (!ApplyCount(name, value, 1, 1024, &n, error)) return false;
    options->workers = unsigned(n);
  } else if (name == "--event-threads") {
    if (!ApplyCount(name, value, 1, 64, &n, error)) return false;
    options->eventThreads = unsigned(n);
  } else {
    // Only --trusted-proxy reaches this branch, because IsLimitOption lists no other name. The
    // parse only validates the list, and the string is kept as given.
    TrustedProxies proxies;
    if (!proxies.Parse(value)) {
      *error = name + " wants dotted IPv4 addresses separated by ',': " + value;
      return false;
    }
    options->trustedProxies = value;
  }
  return true;
}

bool IsLimitOption(const std::string& name) {
  return name == "--max-connections" || name == "--max-per-address" || name == "--head-timeout" ||
         name == "--min-body-rate" || name == "--trusted-proxy" || name == "--workers" ||
         name == "--event-threads";
}

bool IsKnownOption(const std::string& name) {
  return name == "--install" || name == "--modules" || name == "--listen" || name == "--max-body" ||
         name == "--check-install" || IsLimitOption(name);
}

bool Apply(const std::string& name, const std::string& value, HostOptions* options,
           std::string* error) {
  // Unknown names are reported before an empty value, so "--bogus=" says "unknown option".
  if (!IsKnownOption(name)) {
    *error = "unknown option " + name;
    return false;
  }
  // An empty value, such as "--listen=", is refused for every option.
  if (value.empty()) {
    *error = name + " wants a value";
    return false;
  }
  if (IsLimitOption(name)) return ApplyLimit(name, value, options, error);
  if (name == "--install") {
    options->installDir = value;
  } else if (name == "--check-install") {
    options->checkInstallDir = value;
  } else if (name == "--modules") {
    options->moduleDir = value;
  } else if (name == "--listen") {
    if (!ParseListen(value, options)) {
      *error = "--listen wants ADDR:PORT with a dotted IPv4 address: " + value;
      return false;
    }
  } else if (name == "--max-body") {
    // The control block carries lengths in 32 bits, all ones meaning "unknown".
    uint64_t bytes = 0;
    if (!ParseNumber(value, QN_UNKNOWN_LENGTH - 1, &bytes)) {
      *error = "--max-body wants a byte count below 4 GiB: " + value;
      return false;
    }
    options->maxBody = static_cast<uint32_t>(bytes);
  }
  return true;
}

}  // namespace

OptionsResult ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return OptionsResult::kHelp;
    if (arg == "--version") return OptionsResult::kVersion;
    std::string name = arg, value;
    size_t eq = arg.find('=');
    if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken as the value whatever it looks like, so "--install --help"
      // installs to "--help". A bare word such as "foo 1" becomes the name "foo", which Apply
      // rejects.
      value = argv[++i];
    } else {
      // Reached only for a last argument with nothing after it.
      if (arg.compare(0, 2, "--") != 0) {
        *error = "unknown argument " + arg;
      } else {
        *error = IsKnownOption(arg) ? arg + " wants a value" : "unknown option " + arg;
      }
      return OptionsResult::kError;
    }
    if (!Apply(name, value, options, error)) return OptionsResult::kError;
  }
  return OptionsResult::kRun;
}

const char* HostUsage() {
  return "Usage: qnhttpd [options]\n"
         "  --install DIR     installation folder (sets the registry value Target\n"
         "                    for this process; default: the registry's value)\n"
         "  --listen A:P      IPv4 address and port to listen on (default 127.0.0.1:8080;\n"
         "                    port 0 picks a free one)\n"
         "  --modules DIR     folder holding qnentry.so, qnpull.so, qnpost.so, qnshare.so\n"
         "                    (default: ../modules beside the program)\n"
         "  --max-body BYTES  largest request body read (default 33554432)\n"
         "  --check-install DIR  checks an installation folder (settings that take\n"
         "                    their defaults, files the pages need), prints what it\n"
         "                    found and exits: 0 when nothing, 1 otherwise\n"
         "  --max-connections N  connections served at once (default 16384); near\n"
         "                    the limit idle keep-alive connections are closed first\n"
         "  --max-per-address N  connections (requests, behind a trusted proxy) of one\n"
         "                    client address at once (default 1024)\n"
         "  --workers N       threads running module calls (default: 4 per core, 8 to 48)\n"
         "  --event-threads N  threads multiplexing the connections (default: one per\n"
         "                    core, 1 to 8)\n"
         "  --head-timeout SECONDS  time a client has to send the request line and\n"
         "                    headers, and the grace before the body rate counts (default 10)\n"
         "  --min-body-rate BYTES  slowest average body rate, per second (default 2048;\n"
         "                    0: none)\n"
         "  --trusted-proxy ADDR[,ADDR...]  reverse proxies whose X-Forwarded-For or\n"
         "                    X-Real-IP names the client (default: none)\n"
         "  --version         the version, then exit\n"
         "  --help            this text\n";
}
