#include "host/host_options.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

#include "platform/decimal.h"
#include "platform/extension_block.h"

namespace {

// Digits only, at most twenty of them, within max.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t* out) {
  if (text.size() > 20) return false;
  int64_t v = 0;
  const char* end = nullptr;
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
  options->listenAddress = addr;
  options->listenPort = static_cast<uint16_t>(port);
  return true;
}

bool Apply(const std::string& name, const std::string& value, HostOptions* options,
           std::string* error) {
  if (name != "--install" && name != "--modules" && name != "--listen" && name != "--max-body") {
    *error = "unknown option " + name;
    return false;
  }
  if (value.empty()) {
    *error = name + " wants a value";
    return false;
  }
  if (name == "--install") {
    options->installDir = value;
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
      value = argv[++i];
    } else {
      *error = arg.compare(0, 2, "--") == 0 ? arg + " wants a value" : "unknown argument " + arg;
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
         "  --version         the version, then exit\n"
         "  --help            this text\n";
}
