// Writes the seed books of the loader's fuzz run: one book of each version
// and flag form, from the tests' book writer.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/send/book_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  booktest::BookLayout layout;
  layout.entries = {{"Taro", {{0x400, "taro@example.com"}, {0x20, "Taro"}}},
                    {"Yamada, Hanako", {{0xF00, "1"}, {0x401, "h@example.com"}, {0x20, "Taro"}}}};
  const struct {
    uint32_t version;
    bool scrambled;
    const char* password;
    char trueByte;
  } forms[] = {{5, false, "", '1'},    {100, true, "pw", '1'}, {200, false, "", 'x'},
               {200, true, "pw", '1'}, {201, false, "", '1'},  {201, true, "", '1'}};
  int n = 0;
  for (const auto& form : forms) {
    layout.version = form.version;
    layout.scrambled = form.scrambled;
    layout.password = form.password;
    layout.trueByte = form.trueByte;
    layout.displayName = "Seed";
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++) + ".adb", std::ios::binary)
        << booktest::WriteBook(layout);
  }
  return 0;
}
