// Real mail nobody here wrote: python's own email test messages (Debian's
// libpython3.11-testsuite). For every message the parser must read what
// python's email package (policy default) reads: subject, sender and date,
// the text of each text part (compared in code page 932, as the pages show
// it), and every other part byte for byte.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/mail_address.h"
#include "base/text_utils.h"
#include "entity_test_support.h"
#include "mail/mime/mime_entity.h"
#include "tests/mail/mime/compose_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

const char kCorpus[] = "/usr/lib/python3.11/test/test_email/data";

// Python writes, per message NAME: NAME.subject, NAME.from, NAME.date (epoch
// seconds, or empty), and for each leaf part in order NAME.N.text (its text
// in code page 932, CR LF line ends) or NAME.N.bytes (its decoded bytes).
// Characters the code page lacks become the geta mark, as ours do.
const char kScript[] = R"(
import email, email.policy, email.utils, os
typed = {'\u301c': b'\x81\x60', '\u2016': b'\x81\x61', '\u2212': b'\x81\x7c',
         '\u00a2': b'\x81\x91', '\u00a3': b'\x81\x92', '\u00ac': b'\x81\xca',
         '\u2014': b'\x81\x5c'}
def sjis(text):
    b = b''
    for ch in text:
        try:
            b += typed.get(ch) or ch.encode('cp932')
        except UnicodeEncodeError:
            b += b'\x81\xac'
    return b
def leaves(part):
    if part.get_content_maintype() != 'message' and part.is_multipart():
        for sub in part.get_payload():
            yield from leaves(sub)
    else:
        yield part
def write(name, data):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
for name in sorted(os.listdir(corpus)):
    if not name.startswith('msg_'):
        continue
    # As mail travels and as a store keeps it: CR LF line ends.
    with open(os.path.join(corpus, name), 'rb') as f:
        raw = f.read().replace(b'\r\n', b'\n').replace(b'\n', b'\r\n')
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    write(name + '.subject', sjis(str(msg.get('subject', ''))))
    try:
        # python spells the null address of a bounce "<>"; ours is empty
        sender = ', '.join(a.addr_spec if a.addr_spec != '<>' else ''
                           for a in msg['from'].addresses) if msg['from'] else ''
    except Exception:
        sender = str(msg.get('from', ''))
    write(name + '.from', sjis(sender))
    try:
        date = msg['date'].datetime
        write(name + '.date', b'%d' % int(date.timestamp()) if date.tzinfo else b'')
    except Exception:
        write(name + '.date', b'')
    for n, part in enumerate(leaves(msg)):
        if part.get_content_maintype() == 'message':
            continue
        try:
            if part.get_content_maintype() == 'text' and not part.is_attachment():
                text = part.get_content().replace('\r\n', '\n')
                write('%s.%d.text' % (name, n), sjis(text).replace(b'\n', b'\r\n'))
            else:
                write('%s.%d.bytes' % (name, n), part.get_payload(decode=True) or b'')
        except Exception as e:
            write('%s.%d.unreadable' % (name, n), str(e).encode())
    print(name)
)";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Exists(const std::string& path) {
  return std::ifstream(path).good();
}

// Leaf parts in order, as python's walk finds them.
void Leaves(CMimeEntity& entity, std::vector<CMimeEntity*>& out) {
  if (entity.GetPartCount() == 0) {
    out.push_back(&entity);
    return;
  }
  for (int i = 0; i < entity.GetPartCount(); ++i) Leaves(*entity.GetPart(i), out);
}

// The bare addresses of an address list, as python's addr_spec gives them.
std::string Addresses(const CString& list) {
  CStringList items;
  SplitQuotedToList(list, items, ',', true);
  std::string out;
  for (const CString& item : items) {
    CString address, name;
    SplitMailAddress(item, address, name);
    if (!out.empty()) out += ", ";
    out += address.str();
  }
  return out;
}

std::string TrimLineEnds(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// A header's TAB is white space the page shows as a blank (a folded line's
// TAB included), so python's TABs are compared as blanks.
std::string TabsAsBlanks(std::string text) {
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

// Where a message is known to differ, "NAME.field" and why; none does now.
const std::map<std::string, const char*> kKnownDifferences = {};

TEST(EmailCorpusTest, EveryMessageReadsAsPythonReadsIt) {
  if (!Exists(std::string(kCorpus) + "/msg_01.txt")) GTEST_SKIP() << "no libpython3.11-testsuite";
  TempFolder out;
  const std::vector<std::string> names = Lines(composetest::RunPython(
      "corpus, out = '" + std::string(kCorpus) + "', '" + out.path() + "'\n" + kScript));
  ASSERT_GE(names.size(), 40u);
  int compared = 0;
  std::vector<std::string> failures;
  auto check = [&](const std::string& key, const std::string& ours, const std::string& theirs) {
    ++compared;
    if (ours == theirs) return;
    failures.push_back(key);
    if (kKnownDifferences.count(key)) return;
    ADD_FAILURE() << key << "\n ours:   " << ours.substr(0, 300)
                  << "\n python: " << theirs.substr(0, 300);
  };
  for (const std::string& name : names) {
    const std::string base = out.Join(name);
    CMimeEntity message;
    mimetest::Feed(message, ReadFileBytes(std::string(kCorpus) + "/" + name));
    CString value;
    message.GetHeaderValue("Subject", value);
    check(name + ".subject", value.str(), TabsAsBlanks(ReadFileBytes(base + ".subject")));
    value.Empty();
    message.GetHeaderValue("From", value);
    check(name + ".from", Addresses(value), ReadFileBytes(base + ".from"));
    const time_t* date = message.GetDate();
    check(name + ".date", date ? std::to_string(*date) : "", ReadFileBytes(base + ".date"));

    message.SetCacheLocation(CFolderLocation("m"));
    std::vector<CMimeEntity*> leaves;
    Leaves(message, leaves);
    for (size_t n = 0; n < leaves.size(); ++n) {
      const std::string part = base + "." + std::to_string(n);
      if (Exists(part + ".text")) {
        // Decoded and converted as the pages read it.
        mimetest::RecordingSink text;
        leaves[n]->CreateFilterChain(&text, CMimeEntity::kHintNone);
        std::string lines;
        for (const std::string& line : text.texts) lines += line + "\r\n";
        check(name + "." + std::to_string(n) + ".text", TrimLineEnds(lines),
              TrimLineEnds(ReadFileBytes(part + ".text")));
      } else if (Exists(part + ".bytes")) {
        const std::string file = out.Join("decoded");
        std::remove(file.c_str());
        leaves[n]->DecodeToFile(file.c_str());
        check(name + "." + std::to_string(n) + ".bytes", Exists(file) ? ReadFileBytes(file) : "",
              ReadFileBytes(part + ".bytes"));
      }
    }
  }
  std::string list;
  for (const std::string& key : failures) list += " " + key;
  printf("email corpus: %zu messages, %d comparisons, %zu differ:%s\n", names.size(), compared,
         failures.size(), list.c_str());
  // A known difference that no longer shows is news: its row goes.
  for (const auto& known : kKnownDifferences) {
    if (std::find(failures.begin(), failures.end(), known.first) == failures.end()) {
      printf("email corpus: %s now reads as python reads it (%s)\n", known.first.c_str(),
             known.second);
    }
  }
}

}  // namespace
