// Reading a posted compose form: the fields it fills, the files it announces
// (still spans of the body), and bodies that are cut, broken or hostile. The
// bodies are copied into buffers of their exact size, so a scan past the end
// reads outside the buffer.
#include "send/upload_form_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "send/upload_form.h"
#include "tests/send/form_data_builder.h"
#include "tests/support/fake_request.h"

namespace {

// body is declared before form, so it is destroyed after the form whose attachments point into it.
struct ParsedForm {
  std::vector<char> body;  // the form's attachments point into it
  CUploadForm form;
};

// The vector has no terminating NUL, so a parse that reads one byte too far goes past the buffer.
// The boundary is passed bare ("b"), and the body carries it as "--b".
void Parse(const std::string& boundary, const std::string& text, ParsedForm& parsed) {
  parsed.body.assign(text.begin(), text.end());
  ParseMultipartForm(boundary, parsed.body.data(), parsed.body.size(), parsed.form);
}

std::string Value(const ParsedForm& parsed, UploadField field) {
  return parsed.form.GetValue(field).c_str();
}

// "name=content" for each attachment, "ck:value" for a forwarded part.
std::vector<std::string> Attachments(const ParsedForm& parsed) {
  // Uploads are built from data and length rather than as C strings, so NULs, CR LF and 0xFF in a
  // file survive the comparison.
  std::vector<std::string> shown;
  for (const PendingAttachment& a : parsed.form.GetAttachments()) {
    if (a.source == PendingAttachment::Source::kForwardPart) {
      shown.push_back(std::string("ck:") + a.text.c_str());
    } else {
      shown.push_back(std::string(a.text.c_str()) + "=" + std::string(a.data, a.length));
    }
  }
  return shown;
}

// Field names are matched whatever their case ("TXSUBJECT", "content-disposition:" followed by a
// TAB), and a header folded with a TAB or a space still counts.
TEST(UploadFormParserTest, PartsFillTheirFieldsAndEmptyPartsLeaveThemAlone) {
  FormDataBuilder builder;
  builder.Field("UserName", "alice")
      .Field("txToAddress", "")
      .Field("txCcAddress", "")
      .Field("TXSUBJECT", "capitals")
      .Field("taMessageBody", "line 1\r\n--\r\n--not the delimiter\r\n\r\n")
      .Field("unknown", "ignored")
      .Part("Content-Type: text/plain\r\ncontent-disposition:\tform-data; name=\"slPriority\"\r\n",
            "HIGH")
      // Folded: the name on a continuation line beginning with a TAB.
      .Part("Content-Disposition: form-data;\r\n\tname=\"References\"\r\n", "<ref@example.com>")
      .Part("Content-Disposition: form-data;\r\n name=\"txBccAddress\"\r\n", "bcc@example.com")
      // A continuation with no field before it, and a part with no name.
      .Part("\tname=\"Next\"\r\n", "nothing")
      .Part("Content-Disposition: form-data; name=\"\"\r\n", "nothing")
      .Part("Content-Disposition: form-data\r\n", "nothing");
  ParsedForm parsed;
  Parse(builder.Boundary(), builder.Body(), parsed);
  const struct {
    UploadField field;
    const char* value;
  } expected[] = {
      {UploadField::kUserName, "alice"},
      {UploadField::kTo, "~"},
      {UploadField::kCc, "~"},
      {UploadField::kSubject, "capitals"},
      {UploadField::kBody, "line 1\r\n--\r\n--not the delimiter\r\n\r\n"},
      {UploadField::kPriority, "HIGH"},
      {UploadField::kReferences, "<ref@example.com>"},
      {UploadField::kBcc, "bcc@example.com"},
      {UploadField::kNext, "~"},
      {UploadField::kError, "back.kpx"},
      {UploadField::kSignature, "-1"},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(Value(parsed, e.field), e.value) << int(e.field);
  }
  EXPECT_TRUE(Attachments(parsed).empty());
}

// The 19 bytes mix NULs, CR LF, runs of dashes and 0xFF, so a parser that splits on anything short
// of the full delimiter would cut the first file.
TEST(UploadFormParserTest, FilesKeepTheirBytesAndOnlyTheLastComponentOfTheirName) {
  const std::string binary("\x00\x01\r\n--\r\n----qn\r\n\xff\r\n", 19);
  const struct {
    const char* header;  // the part's header lines
    const char* content;
    const char* shown;  // the attachment, "" for none
  } cases[] = {
      {"Content-Disposition: form-data; name=\"flAttach\"; filename=\"..\\..\\x\"\r\n", "a", "x=a"},
      // The trail byte of the kanji is 0x5C, no separator.
      {"Content-Disposition: form-data; name=\"flAttach\"; filename=\"C:\\tmp\\\x95\x5C.txt\"\r\n",
       "b", "\x95\x5C.txt=b"},
      {"Content-Disposition: form-data; name=\"flAttach\"; filename=\"/home/u/a b.pdf\"\r\n", "c",
       "a b.pdf=c"},
      {"Content-Disposition: form-data; name=\"flAttach\"; filename=\"t\x01\x1f\x7fo.txt\"\r\n",
       "d", "to.txt=d"},
      {"Content-Disposition: form-data; name=\"flAttach\"; filename=\"..\\..\"\r\n", "e",
       "attach.dat=e"},
      {"Content-Disposition: form-data; name=\"flAttach\"\r\n", "f", "attach.dat=f"},
      {"Content-Disposition: form-data; name=\"flAttach\"; filename=\"\"\r\n", "g", "attach.dat=g"},
      // An empty file input adds nothing.
      {"Content-Disposition: form-data; name=\"flAttach\"; filename=\"\"\r\n", "", ""},
      {"Content-Disposition: form-data; name=\"ckAttach\"\r\n",
       "image/png:127.0.0.1\\inbox\\1\\a.png", "ck:image/png:127.0.0.1\\inbox\\1\\a.png"},
  };
  for (const auto& c : cases) {
    FormDataBuilder builder;
    // Files on both sides of the case's part show that it neither shifts nor swallows its
    // neighbours.
    builder.File("first.bin", binary).Part(c.header, c.content).File("last.bin", "z");
    ParsedForm parsed;
    Parse(builder.Boundary(), builder.Body(), parsed);
    std::vector<std::string> expected = {"first.bin=" + binary};
    if (*c.shown) expected.push_back(c.shown);
    expected.push_back("last.bin=z");
    EXPECT_EQ(Attachments(parsed), expected) << c.header;
    // Uploads are spans of the parsed body, not copies, so each one must lie wholly inside the
    // buffer.
    for (const PendingAttachment& a : parsed.form.GetAttachments()) {
      if (a.source != PendingAttachment::Source::kUpload) continue;
      EXPECT_TRUE(a.data >= parsed.body.data() &&
                  a.data + a.length <= parsed.body.data() + parsed.body.size());
    }
  }
}

// Whatever the body holds, the parse ends inside it and keeps what it read.
TEST(UploadFormParserTest, CutBrokenAndHostileBodiesKeepWhatWasRead) {
  // A one-letter boundary makes short truncated bodies reach every state of the delimiter match.
  FormDataBuilder builder("b");
  builder.Field("txToAddress", "to@example.com").Field("txSubject", "subject");
  const std::string whole = builder.Body();
  // open is the same form without its closing delimiter, so its last content runs to the end of
  // the body.
  const std::string open = builder.Body(false);
  const struct {
    const char* name;
    std::string body;
    const char* to;
    const char* subject;
  } cases[] = {
      {"empty", "", "~", "~"},
      {"shorter than the delimiter", "--", "~", "~"},
      {"delimiter alone", "--b", "~", "~"},
      {"delimiter and CR", "--b\r", "~", "~"},
      {"header without CR", "--b\r\nContent-Disposition: form-data; name=\"txSubject\"", "~", "~"},
      {"header without end", "--b\r\nContent-Disposition: form-data; name=\"txSubject\"\r\n", "~",
       "~"},
      {"header ends at the end", "--b\r\nContent-Disposition: form-data; name=\"txSubject\"\r\n\r",
       "~", "~"},
      {"folded header at the end", "--b\r\nContent-Disposition: form-data;\r\n\t", "~", "~"},
      {"content runs to the end", open, "to@example.com", "subject"},
      {"cut inside the last content", open.substr(0, open.size() - 3), "to@example.com", "subj"},
      {"cut inside the last header", open.substr(0, open.find("txSubject")), "to@example.com", "~"},
      {"cut before the closing dashes", whole.substr(0, whole.size() - 4), "to@example.com",
       "subject"},
      {"no boundary in the body", "txSubject=x\r\n\r\nsubject", "~", "~"},
      {"preamble and epilogue",
       "preamble\r\n" + whole +
           "--b\r\nContent-Disposition: form-data; "
           "name=\"txSubject\"\r\n\r\nlate\r\n",
       "to@example.com", "subject"},
      {"delimiter glued to text", "--bxyz\r\n" + whole, "to@example.com", "subject"},
      {"NUL bytes",
       "--b\r\nContent-Disposition: form-data; name=\"txSubject\"\r\n\r\na" + std::string(1, '\0') +
           "b\r\n--b--",
       "~", "a"},
  };
  for (const auto& c : cases) {
    ParsedForm parsed;
    Parse("b", c.body, parsed);
    EXPECT_EQ(Value(parsed, UploadField::kTo), c.to) << c.name;
    EXPECT_EQ(Value(parsed, UploadField::kSubject), c.subject) << c.name;
  }
}

// A NUL in a text field or a file's name would cut what the send reads; the
// form says so and is refused. Files are bytes and may hold NULs.
TEST(UploadFormParserTest, NulInATextFieldMarksTheForm) {
  // HoldsNul is set by a NUL in a field the form takes, in its name or in a file name. It is not
  // set by file contents or by fields such as btSend that the form does not take.
  const std::string nul(1, '\0');
  const struct {
    const char* name;
    std::string header;
    std::string content;
    bool holdsNul;
  } cases[] = {
      {"plain text", "Content-Disposition: form-data; name=\"txCcAddress\"\r\n", "b@example.com",
       false},
      {"text", "Content-Disposition: form-data; name=\"txToAddress\"\r\n",
       "a@example.com" + nul + "junk", true},
      {"text ending in NUL", "Content-Disposition: form-data; name=\"Digest\"\r\n", "d" + nul,
       true},
      {"ticked attachment", "Content-Disposition: form-data; name=\"ckAttach\"\r\n",
       "image/png" + nul + ":x", true},
      {"name", "Content-Disposition: form-data; name=\"txSubject" + nul + "x\"\r\n", "s", true},
      {"file", "Content-Disposition: form-data; name=\"flAttach\"; filename=\"a.bin\"\r\n",
       "a" + nul + "b", false},
      {"file name",
       "Content-Disposition: form-data; name=\"flAttach\"; filename=\"a" + nul + "b.txt\"\r\n", "x",
       true},
      {"field the form does not take", "Content-Disposition: form-data; name=\"btSend\"\r\n",
       "x" + nul, false},
  };
  for (const auto& c : cases) {
    FormDataBuilder builder;
    // A clean field comes first, so any flag must come from the case's part.
    builder.Field("txSubject", "before").Part(c.header, c.content);
    ParsedForm parsed;
    Parse(builder.Boundary(), builder.Body(), parsed);
    EXPECT_EQ(parsed.form.HoldsNul(), c.holdsNul) << c.name;
  }
}

// The boundary comes from CONTENT_TYPE. Quotes around it are removed, the parameter name is
// matched whatever its case, and it may follow other parameters. A missing or empty boundary, or a
// missing variable, leaves the subject at "~".
TEST(UploadFormParserTest, TheBoundaryComesFromTheRequestsContentType) {
  FormDataBuilder builder("xyz");
  builder.Field("txSubject", "found");
  const std::string body = builder.Body();
  const struct {
    const char* contentType;  // null: the server has none
    const char* subject;
  } cases[] = {
      {"multipart/form-data; boundary=xyz", "found"},
      {"multipart/form-data; boundary=\"xyz\"", "found"},
      {"multipart/form-data; charset=utf-8; BOUNDARY=xyz", "found"},
      {"multipart/form-data", "~"},
      {"multipart/form-data; boundary=", "~"},
      {"multipart/form-data; boundary=\"\"", "~"},
      {nullptr, "~"},
  };
  for (const auto& c : cases) {
    FakeRequest request;
    if (c.contentType) request.variables()["CONTENT_TYPE"] = c.contentType;
    CUploadForm form;
    ParseUploadForm(request.context(), body.data(), body.size(), form);
    EXPECT_STREQ(form.GetValue(UploadField::kSubject).c_str(), c.subject)
        << (c.contentType ? c.contentType : "none");
  }
  // A type too long for its buffer counts as none.
  FakeRequest request;
  // The boundary sits after more than 1024 bytes of padding, so finding it would mean the
  // over-long type was read anyway.
  request.variables()["CONTENT_TYPE"] =
      "multipart/form-data; x=" + std::string(1024, 'x') + "; boundary=xyz";
  CUploadForm form;
  ParseUploadForm(request.context(), body.data(), body.size(), form);
  EXPECT_STREQ(form.GetValue(UploadField::kSubject).c_str(), "~");
}

}  // namespace
