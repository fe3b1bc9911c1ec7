/*
 * Reads a named MIME fixture from the test data folder's mime directory.
 */
#include "entity_test_support.h"

#include "tests/support/temp_folder.h"

namespace mimetest {

std::string LoadFixture(const std::string& name) {
  return ReadFileBytes(std::string(QN_TEST_DATA) + "/mime/" + name);
}

}  // namespace mimetest
