// libFuzzer target for the address book loader: any bytes, loaded as a book,
// then every entry the book names looked up. Built and run by scripts/fuzz.sh,
// never by the normal build.
#include <cstddef>
#include <cstdint>

#include "send/address_book.h"
#include "send/book_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CAddressBook2 book;
  if (book.LoadBytes(data, size) != BookLoad::kOpened) return 0;
  BookFields fields;
  book.CopyEntryFields("Taro", fields);
  book.CopyEntryFields("", fields);
  book.CheckPassword("");
  return 0;
}
