// The marks that open the row block of a saved message list, after the
// summaries. Readers of the older form stop at the summaries; a file that
// ends there has its rows decoded again.
#pragma once
#include <cstdint>

// The decoded row texts alone.
constexpr int32_t kRowTextsMark = 0x31545751;
// The same block with each row's date, priority and read status after its
// texts; files of the first form (kRowTextsMark) still load and read those
// from the header.
constexpr int32_t kRowValuesMark = 0x32545751;
