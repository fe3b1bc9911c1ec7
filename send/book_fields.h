// The field ids of a book entry that the send path reads. A company field's
// id is its personal twin's plus 0x2000.
#pragma once
#include <cstdint>

// The first personal mail address; 0x401 to 0x40F are the further ones.
constexpr int32_t kFieldPersonalMailAddress = 0x400;
// The first company mail address.
constexpr int32_t kFieldCompanyMailAddress = 0x2400;
// The number, as decimal text, of the personal mail address to use.
constexpr int32_t kFieldMailAddressChoice = 0xF00;
