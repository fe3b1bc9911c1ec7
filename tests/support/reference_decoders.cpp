#include "tests/support/reference_decoders.h"

#include <filesystem>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace refdecode {
namespace {

const char kPython[] = "/usr/bin/python3";

// Strict base64: line ends aside, only the alphabet and proper padding.
const char kBase64Script[] =
    "import base64, sys\n"
    "data = b''.join(open(sys.argv[1], 'rb').read().split())\n"
    "open(sys.argv[2], 'wb').write(base64.b64decode(data, validate=True))\n";
const char kQuotedPrintableScript[] =
    "import quopri, sys\n"
    "open(sys.argv[2], 'wb').write(quopri.decodestring(open(sys.argv[1], 'rb').read()))\n";

// Runs argv in folder with output and errors to log; the exit status, or -1.
int Run(const std::vector<std::string>& argv, const std::string& folder, const std::string& log) {
  const pid_t pid = SpawnProcess(argv, "", log, {}, folder);
  return pid < 0 ? -1 : WaitForExit(pid);
}

// The decoder's command line for the input file; it writes into out, either
// the file out/decoded or a file of its own naming there.
std::vector<std::string> Command(int encodeType, const std::string& in, const std::string& out) {
  const std::string decoded = out + "/decoded";
  switch (encodeType) {
    case 2:
      return {"/usr/bin/uudecode", "-o", decoded, in};
    case 3:
      return {"/usr/bin/uudeview", "-i", "-o", "-q", "-p", out + "/", in};
    case 4:
    case 5:
    case 6:
      return {"/usr/bin/hexbin", "-d", in};  // writes <name>.data where it runs
    case 7:
    case 8:
    case 9:
      return {kPython, "-c", kQuotedPrintableScript, in, decoded};
    case 10:
    case 11:
      return {kPython, QN_TEST_SUPPORT_DIR "/btoa_decode.py", in, decoded};
    default:
      return {kPython, "-c", kBase64Script, in, decoded};
  }
}

// The one file the decoder wrote into folder.
bool TakeOnlyFile(const std::string& folder, std::string& bytes, std::string& error) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files.push_back(entry.path().string());
  }
  if (files.size() != 1) {
    error = std::to_string(files.size()) + " files decoded";
    return false;
  }
  bytes = ReadFileBytes(files[0]);
  return true;
}

}  // namespace

bool Decode(int encodeType, const std::string& body, std::string& decoded, std::string* error) {
  TempFolder dir;
  const std::string in = dir.Join("body");
  const std::string out = dir.Join("out");
  WriteFileBytes(in, body);
  std::filesystem::create_directory(out);
  std::vector<std::string> argv = Command(encodeType, in, out);
  int status = Run(argv, out, dir.Join("log"));
  std::string complaint;
  bool ok = status == 0 && TakeOnlyFile(out, decoded, complaint);
  if (!ok && error) {
    *error = argv[0] + " exit " + std::to_string(status) + ": " + ReadFileBytes(dir.Join("log")) +
             complaint;
  }
  return ok;
}

}  // namespace refdecode
