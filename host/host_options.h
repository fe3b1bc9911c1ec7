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
  unsigned maxConnections = 16384;
  unsigned maxPerAddress = 1024;  // per client address
  unsigned workers = 0;           // threads running module calls; 0: from the cores
  unsigned eventThreads = 0;      // threads multiplexing connections; 0: from the cores
  unsigned headSeconds = 10;      // to send the request line and headers
  uint32_t minBodyRate = 2048;    // bytes per second, once headSeconds have passed; 0: none
  std::string trustedProxies;     // "ADDR[,ADDR...]", checked when parsed
  std::string checkInstallDir;    // --check-install: check this folder, serve nothing
};

enum class OptionsResult { kRun, kHelp, kVersion, kError };

// Fills options from argv ("--name value" or "--name=value"); on kError,
// error says what was wrong.
OptionsResult ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error);

const char* HostUsage();
