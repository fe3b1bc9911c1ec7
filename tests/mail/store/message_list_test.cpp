#include "mail/store/message_list.h"

#include <gtest/gtest.h>

#include "mail/mime/mime_entity.h"
#include "mail/store/cache_writer.h"
#include "tests/mail/store/store_test_support.h"
#include "tests/support/temp_folder.h"

using storetest::Bytes;
using storetest::ParseMessage;

namespace {

const char kPlain[] =
    "From: a@example.com\n"
    "Subject: hello\n"
    "X-Other: not kept\n"
    "Message-Id: <One@Example>\n"
    "Date: Tue, 15 Dec 2026 14:30:00 +0900\n"
    "X-Priority: 1\n"
    "Status: RO\n"
    "\n"
    "body\n";

const char kMultipart[] =
    "Content-Type: multipart/mixed; boundary=B\n"
    "Subject: two\n"
    "\n"
    "--B\n"
    "Content-Type: text/plain\n"
    "\n"
    "x\n"
    "--B--\n";

// Two messages: the first keyed by its Message-Id, the second by a server id.
std::unique_ptr<CMessageList> SampleList() {
  auto list = std::make_unique<CMessageList>();
  auto plain = ParseMessage(kPlain);
  plain->SetSize(100);
  list->Append(std::move(plain));
  auto multipart = ParseMessage(kMultipart);
  multipart->SetKey("UID2");
  multipart->SetSize(200);
  multipart->SetReadState(0);
  list->Append(std::move(multipart));
  return list;
}

// The list file as it was before rows kept their texts: it ends after the
// summaries.
std::string ExpectedSummaries() {
  Bytes b;
  b.Word(257).Word(0).Str("p").Str("UID2").Int(2);
  // The summary fields in their fixed order, whatever the message's order.
  b.Str("").Int(100).Int(-1).Flag(false).Str("").Int(6);
  b.Str("Subject").Str("hello").Str("From").Str("a@example.com");
  b.Str("Date").Str("Tue, 15 Dec 2026 14:30:00 +0900");
  b.Str("Message-Id").Str("<One@Example>").Str("X-Priority").Str("1");
  b.Str("Status").Str("RO").Int(0);
  b.Str("UID2").Int(200).Int(0).Flag(true).Str("--B").Int(2);
  b.Str("Content-Type").Str("multipart/mixed; boundary=B").Str("Subject").Str("two").Int(1);
  b.Str("").Int(0).Int(-1).Flag(false).Str("").Int(1);
  b.Str("Content-Type").Str("text/plain").Int(0);
  return b.str();
}

// Then each row's decoded subject and sender, date (a flag, then the seconds
// as low and high halves), priority and read status, after their mark.
std::string ExpectedListFile() {
  Bytes b;
  b.Int(0x32545751);
  b.Str("hello").Str("a@example.com").Flag(true).Int(1797312600).Int(0).Int(1).Int(1);
  b.Str("two").Str("").Flag(false).Int(0).Int(0).Int(3).Int(0);
  return ExpectedSummaries() + b.str();
}

// The block's first form: the texts alone.
std::string TextsOnlyListFile() {
  Bytes b;
  b.Int(0x31545751).Str("hello").Str("a@example.com").Str("two").Str("");
  return ExpectedSummaries() + b.str();
}

TEST(MessageListTest, SavesTheFormatByteForByteAndLoadsItBack) {
  TempFolder tmp;
  const std::string path = tmp.Join("$_mail_$.dat");
  auto list = SampleList();
  EXPECT_EQ(list->GetListText(), "UID2");  // the key of the message appended last
  ASSERT_TRUE(list->Save(path.c_str(), kCacheModePlain, "p"));
  EXPECT_EQ(ReadFileBytes(path), ExpectedListFile());

  CMessageList loaded;
  ASSERT_TRUE(loaded.Load(path.c_str()));
  ASSERT_EQ(loaded.GetCount(), 2);
  EXPECT_EQ(loaded.GetListText(), "UID2");
  CMimeEntity* first = loaded.GetAt(0);
  EXPECT_EQ(first->SubjectText(), "hello");  // read back, not decoded
  EXPECT_EQ(first->FromText(), "a@example.com");
  EXPECT_EQ(first->GetSequenceNumber(), 1);
  EXPECT_EQ(first->GetSize(), 100);
  EXPECT_EQ(first->GetReadStatus(), 1);  // from its Status field
  ASSERT_NE(first->GetDate(), nullptr);
  EXPECT_EQ(*first->GetDate(), 1797312600);
  EXPECT_EQ(first->GetPriority(), 1);
  EXPECT_FALSE(first->IsMultipart());
  EXPECT_EQ(first->FindHeader("X-Other"), nullptr);
  EXPECT_TRUE(first->GetBodyLines().empty());
  CMimeEntity* second = loaded.GetAt(1);
  EXPECT_EQ(second->GetSequenceNumber(), 2);
  EXPECT_EQ(second->GetKey(), "UID2");
  EXPECT_EQ(second->GetDate(), nullptr);
  EXPECT_EQ(second->GetPriority(), 3);
  EXPECT_TRUE(second->IsMultipart());
  EXPECT_EQ(second->GetBoundary(), "--B");
  EXPECT_EQ(second->GetContentType(), "multipart");
  ASSERT_EQ(second->GetPartCount(), 1);
  EXPECT_EQ(second->GetPart(0)->GetContentSubtype(), "plain");

  // Scrambled, the same list round-trips and its texts are hidden.
  ASSERT_TRUE(SampleList()->Save(path.c_str(), kCacheModeScrambled, "p"));
  EXPECT_EQ(ReadFileBytes(path).find("Subject"), std::string::npos);
  CMessageList again;
  ASSERT_TRUE(again.Load(path.c_str()));
  ASSERT_TRUE(again.Save(path.c_str(), kCacheModePlain, "p"));
  EXPECT_EQ(ReadFileBytes(path), ExpectedListFile());
}

TEST(MessageListTest, LoadsVersion256AndRefusesOtherVersionsAndCutFiles) {
  TempFolder tmp;
  const std::string path = tmp.Join("list");
  Bytes old;
  old.Word(256).Word(0).OldStr("p").OldStr("k").Int(1);
  old.OldStr("k").Int(5).Int(1).Flag(false).OldStr("").Int(1).OldStr("Subject").OldStr("s").Int(0);
  WriteFileBytes(path, old.str());
  CMessageList list;
  ASSERT_TRUE(list.Load(path.c_str()));
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetAt(0)->GetKey(), "k");

  WriteFileBytes(path, Bytes().Word(258).Word(0).Str("p").Str("").Int(0).str());
  EXPECT_FALSE(list.Load(path.c_str()));
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_FALSE(list.Load(tmp.Join("missing").c_str()));

  // Only a cut right after the summaries reads, as the older form.
  const std::string whole = ExpectedListFile();
  const size_t summaries = ExpectedSummaries().size();
  for (size_t length = 0; length < whole.size(); ++length) {
    WriteFileBytes(path, whole.substr(0, length));
    EXPECT_EQ(list.Load(path.c_str()), length == summaries) << "cut at " << length;
    EXPECT_EQ(list.GetCount(), length == summaries ? 2 : 0) << "nothing of a cut file is kept";
  }
}

// A list written before rows kept their texts loads, decodes its rows when
// asked, and is written in the new form next time.
TEST(MessageListTest, ListsWithoutRowTextsLoadAndGainThemWhenSaved) {
  TempFolder tmp;
  const std::string path = tmp.Join("$_list_$.dat");
  WriteFileBytes(path, ExpectedSummaries());
  CMessageList list;
  ASSERT_TRUE(list.Load(path.c_str()));
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_TRUE(list.GetAt(0)->SubjectText().IsEmpty());
  CString subject;
  EXPECT_TRUE(list.GetAt(0)->GetHeaderValue("Subject", subject));
  EXPECT_EQ(subject, "hello");
  ASSERT_TRUE(list.Save(path.c_str(), kCacheModePlain, "p"));
  EXPECT_EQ(ReadFileBytes(path), ExpectedListFile());
  // The block's first form loads; dates and priorities come from the headers.
  WriteFileBytes(path, TextsOnlyListFile());
  ASSERT_TRUE(list.Load(path.c_str()));
  EXPECT_EQ(list.GetAt(0)->SubjectText(), "hello");
  ASSERT_NE(list.GetAt(0)->GetDate(), nullptr);
  EXPECT_EQ(*list.GetAt(0)->GetDate(), 1797312600);
  EXPECT_EQ(list.GetAt(0)->GetPriority(), 1);
  ASSERT_TRUE(list.Save(path.c_str(), kCacheModePlain, "p"));
  EXPECT_EQ(ReadFileBytes(path), ExpectedListFile());
  // A mark that is not the row block's is a damaged file.
  WriteFileBytes(path, ExpectedSummaries() + Bytes().Int(7).Str("x").Str("y").str());
  EXPECT_FALSE(list.Load(path.c_str()));
}

// A row's date, priority and type read back from the row block are those its
// header gives, as a list without the block (the older form) shows them, for
// odd Content-Type and Date fields too.
TEST(MessageListTest, RowValuesReadBackAsTheHeaderGivesThem) {
  const char* const headers[] = {
      "Subject: none of them\nStatus: RO\n",
      "Content-Type: multipart/mixed\nDate: not a date\nX-Priority: 9\n",
      "Content-Type: multipart/mixed; boundary=\"\"\nDate: Mon, 14 Dec 2026 23:59:59 -0800\n",
      "Content-Type: MULTIPART/Alternative; boundary=\"x y\"\nDate: 14 Dec 2026 23:59 JST\n",
      "Content-Type: text/plain; charset=iso-2022-jp\nResent-Date: 1 Jan 1970 00:00:00 +0100\n"
      "X-Msmail-Priority: Low\n",
      "Content-Type: ;;; boundary\nDate:\nResent-Date: Tue, 15 Dec 2026 01:02:03 GMT\n",
      "Date: Thu, 1 Jan 2065 00:00:00 +0000\nStatus: R\n",
  };
  TempFolder tmp;
  const std::string path = tmp.Join("$_list_$.dat");
  for (const char* header : headers) {
    const std::string text = std::string(header) + "\nbody\n";
    CMessageList list;
    list.Append(ParseMessage(text));
    ASSERT_TRUE(list.Save(path.c_str(), kCacheModePlain, "p"));
    const std::string whole = ReadFileBytes(path);
    const size_t block = whole.rfind(Bytes().Int(0x32545751).str());
    ASSERT_NE(block, std::string::npos) << header;
    for (bool withBlock : {true, false}) {
      WriteFileBytes(path, withBlock ? whole : whole.substr(0, block));
      CMessageList loaded;
      ASSERT_TRUE(loaded.Load(path.c_str())) << header;
      CMimeEntity& row = *loaded.GetAt(0);
      auto expected = ParseMessage(text);
      const time_t* date = expected->GetDate();
      ASSERT_EQ(row.GetDate() != nullptr, date != nullptr) << header << withBlock;
      if (date) EXPECT_EQ(*row.GetDate(), *date) << header;
      EXPECT_EQ(row.GetPriority(), expected->GetPriority()) << header;
      EXPECT_EQ(row.GetReadStatus(), expected->GetReadStatus()) << header;
      EXPECT_EQ(row.IsMultipart(), expected->IsMultipart()) << header;
      EXPECT_EQ(row.GetBoundary(), expected->GetBoundary()) << header;
      EXPECT_EQ(row.GetContentType(), expected->GetContentType()) << header;
      EXPECT_EQ(row.GetContentSubtype(), expected->GetContentSubtype()) << header;
      EXPECT_EQ(row.GetContentTypeField() != nullptr, expected->GetContentTypeField() != nullptr);
    }
  }
}

// A row's header fields read back whole and in order in every form of the
// file, also once the row has left its list and the list is gone, and a
// field added later comes after them.
TEST(MessageListTest, RowHeaderFieldsReadBackWholeAfterTheListIsGone) {
  const std::string longValue(70000, 'v');  // past a short string's length
  const std::pair<std::string, std::string> fields[] = {
      {"Subject", "first"}, {"From", longValue}, {"Date", ""}, {"Status", "RO"}};
  Bytes plain, old;
  plain.Word(257).Word(0).Str("p").Str("k").Int(1).Str("k").Int(5).Int(1).Flag(false).Str("");
  old.Word(256).Word(0).OldStr("p").OldStr("k").Int(1).OldStr("k").Int(5).Int(1).Flag(false);
  old.OldStr("");
  plain.Int(4);
  old.Int(4);
  for (const auto& field : fields) {
    plain.Str(field.first).Str(field.second);
    old.OldStr(field.first).OldStr(field.second);
  }
  plain.Int(0);
  old.Int(0);
  TempFolder tmp;
  const std::string path = tmp.Join("list");
  const std::string forms[] = {plain.str(), old.str(), "scrambled"};
  for (const std::string& form : forms) {
    if (form == "scrambled") {
      CMessageList list;
      WriteFileBytes(path, plain.str());
      ASSERT_TRUE(list.Load(path.c_str()));
      ASSERT_TRUE(list.Save(path.c_str(), kCacheModeScrambled, "p"));
    } else {
      WriteFileBytes(path, form);
    }
    std::unique_ptr<CMimeEntity> row;
    {
      CMessageList list;
      ASSERT_TRUE(list.Load(path.c_str())) << form.size();
      row = std::move(list.GetMessages()[0]);
    }
    ASSERT_EQ(row->GetHeaderCount(), 4) << form.size();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(row->GetHeaderAt(i)->GetName(), fields[i].first) << form.size();
      EXPECT_EQ(row->GetHeaderAt(i)->GetStoredValue(), fields[i].second) << form.size();
    }
    row->AddHeaderField("X-Later", "x");
    ASSERT_EQ(row->GetHeaderCount(), 5);
    EXPECT_EQ(row->GetHeaderAt(4)->GetName(), "X-Later");
    EXPECT_EQ(row->GetReadStatus(), 1);
  }
}

TEST(MessageListTest, FindsAndRemovesByKeyOrMessageId) {
  auto list = SampleList();
  EXPECT_EQ(list->FindByMessageId("one@example"), list->GetAt(0));  // Message-Id, any case
  EXPECT_EQ(list->FindByMessageId("uid2"), list->GetAt(1));
  // Server ids that tell case apart are compared exactly.
  EXPECT_EQ(list->FindByMessageId("uid2", KeyMatch::kExact), nullptr);
  EXPECT_EQ(list->FindByMessageId("UID2", KeyMatch::kExact), list->GetAt(1));
  EXPECT_EQ(list->FindByMessageId("<One@Example>"), nullptr);

  EXPECT_EQ(list->GetAt(-1), nullptr);
  EXPECT_EQ(list->GetAt(2), nullptr);
  EXPECT_FALSE(list->RemoveByMessageId("none"));
  EXPECT_TRUE(list->RemoveByMessageId("ONE@EXAMPLE"));
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetAt(0)->GetKey(), "UID2");
}

TEST(MessageKeyTest, MessageIdLosesOneBracketOnEachSide) {
  struct Case {
    const char* header;
    const char* id;
  } cases[] = {
      {"Message-Id: <part1.part2>", "part1.part2"},
      {"Message-Id: part1.part2>", "part1.part2"},
      {"Message-Id: <<x>>", "<x>"},
      {"Subject: none", ""},
  };
  for (const Case& c : cases) {
    auto message = ParseMessage(std::string(c.header) + "\n\n");
    EXPECT_EQ(GetMessageId(*message), c.id) << c.header;
    EXPECT_EQ(GetMessageKey(*message), c.id);
    message->SetKey("key");
    EXPECT_EQ(GetMessageKey(*message), "key");
  }
}

}  // namespace
