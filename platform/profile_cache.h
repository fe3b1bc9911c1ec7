// The values of ini files kept between reads: every request reads the same
// few settings files, which change seldom. A file is read again whenever it
// is not the very file last read (replaced, rewritten, touched), and one
// changed in the last second is never kept, so a rewrite within the time
// stamps' granularity cannot hide behind an equal stamp.
#pragma once
#include <memory>
#include <string>

#include "platform/profile_text.h"

// The values of the file at diskPath, shared and never changed; null when it
// cannot be read (missing, not a regular file, a read error).
std::shared_ptr<const profile_text::ValueIndex> ReadProfileValues(const std::string& diskPath);
