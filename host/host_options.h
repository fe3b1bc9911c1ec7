// Command-line options of qnhttpd.
#pragma once
#include <cstdint>
#include <string>

struct HostOptions {
  std::string installDir;  // empty: the registry value Target decides
  std::string listenAddress = "127.0.0.1";
  uint16_t listenPort = 8080;
  std::string moduleDir;  // empty: "modules" beside the program's folder
  uint32_t maxBody = 32u * 1024 * 1024;
  unsigned maxConnections = 512;
  unsigned maxPerAddress = 128;  // per client address
  unsigned headSeconds = 10;     // to send the request line and headers
  uint32_t minBodyRate = 2048;   // bytes per second, once headSeconds have passed; 0: none
  std::string trustedProxies;    // "ADDR[,ADDR...]", checked when parsed
  std::string checkInstallDir;   // --check-install: check this folder, serve nothing
};

enum class OptionsResult { kRun, kHelp, kVersion, kError };

// Fills options from argv ("--name value" or "--name=value"); on kError,
// error says what was wrong.
OptionsResult ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error);

const char* HostUsage();
