// A full disk for one piece of work: the work runs in a forked child whose
// files cannot grow past a limit (RLIMIT_FSIZE, with SIGXFSZ ignored), so a
// write that would pass it comes up short and the next one fails with EFBIG,
// as writes do on a full disk. Files the child wrote stay for the test to look
// at; nothing of the child's memory comes back but the text work returns.
#pragma once
#include <sys/resource.h>

#include <functional>
#include <optional>
#include <string>

// The text work returned in the child, or nullopt when the child did not end
// normally.
std::optional<std::string> RunWithFileSizeLimit(rlim_t limitBytes,
                                                const std::function<std::string()>& work);
