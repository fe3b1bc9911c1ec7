// Recipient fields with address-book references: every reference expanded,
// or the unresolved ones alone when any is missing.
#include "send/recipient_expansion.h"

#include <gtest/gtest.h>

#include <string>

#include "send/recipient_lookup.h"

namespace {

// A book of two entries, one of them with a name that needs quotes.
class CTwoEntries : public CRecipientLookup {
 public:
  bool ExpandRecipient(const char* token, CString& out) override {
    const std::string reference(token);
    if (reference == "\"[Shared]team:Taro\"") {
      out = "Taro <taro@example.com>";
    } else if (reference == "\"team:Yamada, Hanako\"") {
      out = "\"\"Yamada, Hanako\" <hanako@example.com>\"";
    } else {
      return false;
    }
    return true;
  }
};

TEST(RecipientExpansionTest, ReferencesAreExpandedOrReportedAlone) {
  const struct {
    const char* text;
    bool found;
    const char* result;
  } cases[] = {
      {"", true, ""},
      {" bob@example.com ,, bob@example.com,", true, "bob@example.com"},
      {"bob@example.com, \"[Shared]team:Taro\"", true, "bob@example.com,Taro <taro@example.com>"},
      // One pair of enclosing quotes goes; a comma inside quotes does not cut.
      {"\"team:Yamada, Hanako\"", true, "\"Yamada, Hanako\" <hanako@example.com>"},
      {"\"team:Jiro\", bob@example.com, \"[Shared]team:Taro\", \"team:Saburo\"", false,
       "\"team:Jiro\",\"team:Saburo\""},
      // A quoted display name with an address is an address, ':' or not.
      {"\"Sales: Tokyo\" <sales@example.org>", true, "\"Sales: Tokyo\" <sales@example.org>"},
      {"\"a \\\"b:c\\\"\" <d@example.org>, \"[Shared]team:Taro\"", true,
       "\"a \\\"b:c\\\"\" <d@example.org>,Taro <taro@example.com>"},
  };
  CTwoEntries lookup;
  for (const auto& c : cases) {
    CString text(c.text);
    EXPECT_EQ(ExpandRecipients(lookup, text), c.found) << c.text;
    EXPECT_EQ(std::string(text.c_str()), c.result) << c.text;
  }
}

}  // namespace
