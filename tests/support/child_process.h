// Programs a test starts itself and ends by the pid it was given: nothing
// here touches a process the test did not start.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Starts argv[0] (a full path) with stdin from stdinPath and stdout and stderr
// to outputPath (/dev/null for an empty path). setEnv entries ("NAME=value")
// replace or add to the test's own environment, for the child only; a
// workingFolder, when given, is where the child runs. The child's pid, or -1.
pid_t SpawnProcess(const std::vector<std::string>& argv, const std::string& stdinPath,
                   const std::string& outputPath, const std::vector<std::string>& setEnv = {},
                   const std::string& workingFolder = "");

// Waits for the child; its exit status, or -1 when it did not end normally.
int WaitForExit(pid_t pid);

// True when the child has ended (it is then reaped).
bool HasExited(pid_t pid);

// SIGTERM, then SIGKILL when the child has not ended within graceMs; reaps it.
void StopProcess(pid_t pid, int graceMs = 10000);
