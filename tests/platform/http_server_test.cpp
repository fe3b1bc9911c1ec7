/*
 * Drives a probe extension through the module driver to check how the dispatcher picks a command
 * from the query or POST body, binds named and positional parameters with their defaults, decodes
 * escapes and refuses bad requests with a 400 page. CProbeExtension's handlers echo what they were
 * bound to, and kProbeCommands declares each handler's parameter list. ProbeProc hands each
 * request to ExtensionHttpProc with the shared theProbe object. Each test builds a ModuleRequest
 * with Get or Post, runs it through CallExtension and compares the recorded status line, headers
 * and body.
 */
#include "platform/http_server.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/extension_entry.h"
#include "tests/support/module_driver.h"

namespace {

// Shared by the Big handler and LargePageArrivesWhole, so the expected page is rebuilt with the
// same row count the handler writes.
constexpr int kBigRows = 300000;

// A test extension whose handlers write back what they were given.
class CProbeExtension : public CHttpServer {
 public:
  // The '&' passed here matches the separator every test query uses between items; the case "'?'
  // after '&' is text" shows that only the first '?' acts as a separator as well.
  CProbeExtension() : CHttpServer('&') {}
  const CommandTable& GetCommandTable() const override;
  const char* GetTitle() const override { return "Probe"; }

  void Default(CHttpServerContext* ctxt) { *ctxt << "default"; }

  // The parameter types are bound from text; Sort is a short, so the "numbers" case expects 70000
  // to wrap to 70000 - 65536 = 4464, while Count keeps -123456 as a long.
  void Show(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR digest, short sort,
            long count, float ratio, double scale) {
    char numbers[128];
    // All four numbers go into one 128-byte buffer; the largest short, long and two %g floats fit
    // well within it.
    std::snprintf(numbers, sizeof(numbers), "|%d|%ld|%g|%g", sort, count, ratio, scale);
    *ctxt << mailbox << "|" << next << "|" << digest << numbers;
  }

  void Pair(CHttpServerContext* ctxt, LPTSTR a, LPTSTR b) { *ctxt << a << "," << b; }

  void Quoted(CHttpServerContext* ctxt, LPTSTR subject, LPTSTR plus) {
    *ctxt << subject << "|" << plus;
  }

  // Every byte of the raw body, NUL shown as "\0".
  void Upload(CHttpServerContext* ctxt, LPVOID data, DWORD length) {
    // The length prefix lets the RawBody cases tell bytes counted from bytes shown, for example
    // "8:" for the eight-byte body whose trailing blanks became NULs.
    std::string shown = std::to_string(length) + ":";
    for (DWORD i = 0; i < length; ++i) {
      char c = static_cast<char*>(data)[i];
      // A NUL is written as the two characters backslash and zero, so it stays visible in the C
      // string passed to the context.
      shown += c ? std::string(1, c) : std::string("\\0");
    }
    *ctxt << shown.c_str();
  }

  // Both the extra header and the partial body come before the throw; the "handler exception" case
  // expects both to be dropped and a 500 page sent instead.
  void Fail(CHttpServerContext* ctxt) {
    ctxt->AddHeader("X-Half: 1\r\n");
    *ctxt << "half";
    throw std::runtime_error("handler failure");
  }

  // Headers are cleared and sent by the handler itself; the "own response" case expects exactly
  // one header call, a 200 status and the three raw bytes as the body.
  void Own(CHttpServerContext* ctxt) {
    ctxt->ClearSendHeaders();
    ctxt->SendResponseHeader("Content-Type: octet/stream\r\nContent-Length: 3\r\n\r\n");
    ctxt->WriteClient("abc", 3);
  }

  // A page of some megabytes in short runs, as a list page of a large mailbox.
  void Big(CHttpServerContext* ctxt) {
    // The many short writes make several megabytes of output; the test checks that the declared
    // length equals the final body size and that no part of the body is lost.
    ctxt->AddHeader("X-Rows: many\r\n");
    for (int row = 0; row < kBigRows; ++row) *ctxt << "<tr><td>" << row << "</td></tr>";
  }

  void Redirect(CHttpServerContext* ctxt) {
    // With 302 the test expects the status line "302 Moved Temporarily" and the added Location
    // header ahead of the blank line.
    ctxt->SetStatusCode(302);
    ctxt->AddHeader("Location: /x\r\n");
    *ctxt << "moved";
  }

  void Odd(CHttpServerContext* ctxt) {
    // 299 is a code with no phrase; the "status without phrase" case expects the answer to go out
    // as "200 OK".
    ctxt->SetStatusCode(299);
    *ctxt << "odd";
  }

  // The declaration "A=x B" puts a required name after a defaulted one; the "faulty declaration"
  // case expects a 500 page and never this body.
  void Broken(CHttpServerContext* ctxt, LPTSTR a, LPTSTR b) { *ctxt << "unreachable"; }

  // Writes inside the frame of StartContent and EndContent, which the test expects as html, head
  // and body tags with the title from GetTitle.
  void Page(CHttpServerContext* ctxt) {
    ctxt->StartContent();
    ctxt->WriteTitle();
    CString agent;
    char small[4];
    // With the agent "Mozilla/5.0" set, the 4-byte buffer is too small; the test expects the call
    // to return false and size to become 12, which is the 11 characters plus the NUL.
    DWORD size = sizeof(small);
    bool fits = ctxt->GetServerVariable("HTTP_USER_AGENT", small, &size);
    *ctxt << "agent=";
    if (ctxt->GetServerVariable("HTTP_USER_AGENT", agent)) *ctxt << agent;
    *ctxt << " small=" << fits << "/" << size;
    *ctxt << " cookie=" << ctxt->GetServerVariable("HTTP_COOKIE", agent);
    *ctxt << " bytes=" << ctxt->GetBytesReceived();
    ctxt->EndContent();
  }
};

// Each spec string lists the handler's parameters in order; a name without '=' is required and any
// other name takes the text after '=' as its default, quoted and escaped as in Quoted's "hello
// world" and "a bA".
const CommandEntry kProbeCommands[] = {
    QN_COMMAND(CProbeExtension, Show,
               "Mailbox Next=welcome.kpx Digest=~ Sort=-1 Count=7 Ratio=0.5 Scale=2.25"),
    QN_COMMAND(CProbeExtension, Pair, "A B"),
    QN_COMMAND(CProbeExtension, Quoted, "Subject=\"hello  world\" Plus=a+b%41"),
    QN_COMMAND(CProbeExtension, Upload, ""),
    QN_COMMAND(CProbeExtension, Fail, ""),
    QN_COMMAND(CProbeExtension, Own, ""),
    QN_COMMAND(CProbeExtension, Big, ""),
    QN_COMMAND(CProbeExtension, Redirect, ""),
    QN_COMMAND(CProbeExtension, Odd, ""),
    QN_COMMAND(CProbeExtension, Broken, "A=x B"),
    QN_COMMAND(CProbeExtension, Page, ""),
    QN_COMMAND(CProbeExtension, Default, ""),
};
const CommandTable kProbeTable = MakeCommandTable(kProbeCommands);

const CommandTable& CProbeExtension::GetCommandTable() const {
  return kProbeTable;
}

// The one object ProbeProc serves; ConcurrentFirstCallsAgree uses its own fresh object so that the
// first parse is not already done.
CProbeExtension theProbe;

DWORD ProbeProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  return ExtensionHttpProc(&theProbe, ecb);
}

// An extension that cannot make an output buffer.
class CNoStreamExtension : public CProbeExtension {
 protected:
  // Returning no buffer makes the dispatcher answer 204 No Content with an empty body, as
  // NoStreamProc's test expects.
  std::unique_ptr<std::string> ConstructStream() override { return nullptr; }
};

CNoStreamExtension theNoStream;

DWORD NoStreamProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  return ExtensionHttpProc(&theNoStream, ecb);
}

// The single header line every generated error page is sent with.
const std::string kPageHeader = "Content-Type: text/html\r\n\r\n";

std::string BadRequestPage(const std::string& request) {
  return "<HEAD><TITLE>HTTP Error 400</TITLE></HEAD><BODY><H1>BAD REQUEST</H1><P>Your client "
         "sent a request that this server didn't understand.<br>Request: " +
         request + "\r\n</body></html>";
}

// The request text as the 400 page quotes it (the cases hold no other
// characters that need escaping).
std::string QuotedRequest(const ModuleRequest& request) {
  // The 400 page quotes the query, or the path info when the query is empty, as in the "path shown
  // for an empty query" case; only '&' is escaped because the binding cases contain no other
  // special characters.
  std::string shown = request.query.empty() ? request.pathInfo : request.query;
  std::string out;
  for (char c : shown) out += c == '&' ? std::string("&amp;") : std::string(1, c);
  return out;
}

// Leaves the method at the ModuleRequest default; only Post sets a method and a body.
ModuleRequest Get(const std::string& query) {
  ModuleRequest request;
  request.query = query;
  return request;
}

ModuleRequest Post(const std::string& query, const std::string& body) {
  ModuleRequest request;
  request.method = "POST";
  request.query = query;
  request.body = body;
  return request;
}

struct BindingCase {
  const char* name;
  ModuleRequest request;
  // A null expectation means the dispatcher must refuse the request with the 400 page built from
  // QuotedRequest.
  const char* expected;  // handler output; null: the 400 page
};

TEST(DispatchTest, SelectsCommandsAndBindsParameters) {
  const BindingCase cases[] = {
      {"named, defaults", Get("Show&Mailbox=INBOX"), "INBOX|welcome.kpx|~|-1|7|0.5|2.25"},
      {"names ignore case", Get("sHOW&MAILBOX=in&next=a.kpx"), "in|a.kpx|~|-1|7|0.5|2.25"},
      {"positional", Get("Show&INBOX&n.kpx"), "INBOX|n.kpx|~|-1|7|0.5|2.25"},
      {"positional then named", Get("Show&INBOX&Digest=d"), "INBOX|welcome.kpx|d|-1|7|0.5|2.25"},
      {"positional after an optional name", Get("Show&Next=n&INBOX"), "INBOX|n|~|-1|7|0.5|2.25"},
      {"positional after a required name", Get("Pair&B=2&x"), nullptr},
      {"required by name and position", Get("Pair&x&B=2"), "x,2"},
      {"name of a positional parameter", Get("Show&INBOX&Mailbox=B"), nullptr},
      {"empty required value", Get("Show&Mailbox="), "|welcome.kpx|~|-1|7|0.5|2.25"},
      {"empty value keeps default", Get("Show&Mailbox=M&Next=&Sort="),
       "M|welcome.kpx|~|-1|7|0.5|2.25"},
      {"empty items skipped", Get("Show&&Mailbox=M&&Sort=3"), "M|welcome.kpx|~|3|7|0.5|2.25"},
      {"repeated name", Get("Show&Mailbox=A&mailbox=B"), nullptr},
      {"repeated empty name", Get("Show&Mailbox=A&Next=&Next=b"), nullptr},
      {"unknown name", Get("Show&Mailbox=A&Bogus=1"), nullptr},
      {"required missing", Get("Show&Next=a.kpx"), nullptr},
      {"too many positional values", Get("Show&1&2&3&4&5&6&7&8"), nullptr},
      {"numbers", Get("Show&Mailbox=M&Sort=70000&Count=-123456&Ratio=1.5&Scale=-0.125"),
       "M|welcome.kpx|~|4464|-123456|1.5|-0.125"},
      {"decoding", Get("Show&Mailbox=a+b%41%7e%7E"), "a bA~~|welcome.kpx|~|-1|7|0.5|2.25"},
      {"'%' at the end", Get("Show&Mailbox=x%"), "x?|welcome.kpx|~|-1|7|0.5|2.25"},
      {"'%' and one digit at the end", Get("Show&Mailbox=x%4"), "x?|welcome.kpx|~|-1|7|0.5|2.25"},
      {"'%' before a non-digit", Get("Show&Mailbox=%G1z"), "?1z|welcome.kpx|~|-1|7|0.5|2.25"},
      {"'%' digit non-digit", Get("Show&Mailbox=%4Gz"), "?z|welcome.kpx|~|-1|7|0.5|2.25"},
      {"'?' separator", Get("Show?Mailbox=Q&Digest=d"), "Q|welcome.kpx|d|-1|7|0.5|2.25"},
      {"'?' after '&' is text", Get("Pair&a?b&c"), "a?b,c"},
      {"final '?' removed", Get("Default?"), "default"},
      {"lone '?'", Get("?"), "default"},
      {"trailing blanks cut", Get("Pair&a&b \r\n"), "a,b"},
      {"MfcISAPICommand", Get("mfcisapicommand=Pair&x&y"), "x,y"},
      {"MfcISAPICommand of no command", Get("MfcISAPICommand=Nope&x"), nullptr},
      {"unknown command reaches Default", Get("Nope&x=1"), nullptr},
      {"parameter without command", Get("Mailbox=INBOX"), nullptr},
      {"empty query", Get(""), "default"},
      {"Default with parameters", Get("Default&x"), nullptr},
      {"Default with empty parameters", Get("DEFAULT&"), "default"},
      {"quoted and decoded defaults", Get("Quoted"), "hello  world|a bA"},
      {"POST body", Post("Show", "Mailbox=INBOX&Sort=2\r\n"), "INBOX|welcome.kpx|~|2|7|0.5|2.25"},
      {"POST MfcISAPICommand body", Post("", "MfcISAPICommand=Pair&p&q"), "p,q"},
      {"POST empty query", Post("", ""), "default"},
      {"POST Default with a body", Post("", "x=1"), nullptr},
      {"POST does not split the query", Post("Show", "Show&Mailbox=M"), nullptr},
      // A NUL would cut the text the handler sees ("pw%00junk" checked as "pw").
      {"decoded NUL in a named value", Get("Show&Mailbox=pw%00junk"), nullptr},
      {"decoded NUL at a value's end", Get("Show&Mailbox=INBOX%00"), nullptr},
      {"decoded NUL in a positional value", Get("Pair&a%00&b"), nullptr},
      {"decoded NUL in a POST value", Post("Pair", "A=1&B=pw%00junk"), nullptr},
      {"NUL byte in a POST value", Post("Show", std::string("Mailbox=pw\0junk", 16)), nullptr},
      {"NUL byte between POST items", Post("Show", std::string("Mailbox=M&\0Sort=2", 18)), nullptr},
      {"other escapes below a blank pass", Get("Pair&a%01&%1Fb"),
       "a\x01,\x1f"
       "b"},
  };
  for (const BindingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleResponse r = CallExtension(ProbeProc, c.request);
    EXPECT_EQ(r.result, DWORD(QN_STATUS_SUCCESS));
    // Every request, accepted or refused, must make exactly one header call.
    EXPECT_EQ(r.headerCalls, 1);
    if (c.expected) {
      EXPECT_EQ(r.statusLine, "200 OK");
      // A successful handler that adds no header still sends the blank line that ends the header
      // block.
      EXPECT_EQ(r.headers, "\r\n");
      EXPECT_EQ(r.body, c.expected);
    } else {
      EXPECT_EQ(r.statusLine, "400 Bad Request");
      // The status stored in the control block must match the 400 from the status line.
      EXPECT_EQ(r.ecbStatus, 400u);
      EXPECT_EQ(r.headers, kPageHeader);
      EXPECT_EQ(r.body, BadRequestPage(QuotedRequest(c.request)));
    }
  }
}

TEST(DispatchTest, RawBodyCountsTheBytesReallyReceived) {
  struct Case {
    const char* name;
    ModuleRequest request;
    const char* expected;
  };
  // Eight bytes with an embedded NUL, then a blank and CRLF; the blanks are cut from the end for
  // binding, yet Upload still receives all eight bytes.
  ModuleRequest trailing = Post("Upload", std::string("a=b\0c \r\n", 8));
  ModuleRequest pieces = Post("Upload", "0123456789");
  // Two bytes arrive with the request and the rest comes through reads of at most three bytes, so
  // the body has to be assembled from four pieces.
  pieces.available = 2;
  pieces.readBlock = 3;
  ModuleRequest shortBody = Post("Upload", "xyz");
  // Fifty bytes are announced but only three sent; the handler gets those three with no padding.
  shortBody.announced = 50;
  ModuleRequest named = Post("", "MfcISAPICommand=Upload&data");
  const Case cases[] = {
      // The cut trailing blanks still count, as NULs.
      {"trailing blanks", trailing, "8:a=b\\0c\\0\\0\\0"},
      {"read in pieces", pieces, "10:0123456789"},
      // A body shorter than announced is not padded.
      {"short body", shortBody, "3:xyz"},
      {"after MfcISAPICommand", named, "4:data"},
      {"GET", Get("Upload&abc"), "3:abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleResponse r = CallExtension(ProbeProc, c.request);
    EXPECT_EQ(r.statusLine, "200 OK");
    EXPECT_EQ(r.body, c.expected);
  }
}

TEST(DispatchTest, ShortPostBodyBindsWhatArrived) {
  ModuleRequest request = Post("Pair", "A=1&B=2");
  request.announced = 400;
  // Only three bytes of the body are available at first; both items still bind, so the rest of the
  // body is read before parameters are parsed.
  request.available = 3;
  ModuleResponse r = CallExtension(ProbeProc, request);
  EXPECT_EQ(r.body, "1,2");
}

TEST(DispatchTest, AnswersWithoutHandler) {
  struct Case {
    const char* name;
    ModuleRequest request;
    DWORD result;
    const char* statusLine;
    const char* headers;
    std::string body;
  };
  ModuleRequest unknownLength = Post("Show", "Mailbox=A");
  // An unknown length is refused with 413 before any handler runs, and the response has no page
  // body.
  unknownLength.announced = QN_UNKNOWN_LENGTH;
  ModuleRequest overLong = Post("Show", "Mailbox=A");
  // Nine bytes sent against two announced is answered with a bare 400, not the quoted-request
  // page.
  overLong.announced = 2;
  ModuleRequest put = Get("Show&Mailbox=A");
  // Any method other than GET and POST gets 501 and is the one case here whose result is
  // QN_STATUS_ERROR.
  put.method = "PUT";
  ModuleRequest pathShown = Post("", "Mailbox=<x>");
  pathShown.query = "";
  pathShown.pathInfo = "/bin/probe";
  const std::string page500 =
      "<HEAD><TITLE>HTTP Error 500</TITLE></HEAD><BODY><H1>SERVER ERROR</H1>The server "
      "encountered an internal error or misconfiguration and was unable to complete your "
      "request.</BODY>\r\n</body></html>";
  const Case cases[] = {
      {"unknown length", unknownLength, QN_STATUS_SUCCESS, "413 Request entity was too large",
       "\r\n", ""},
      {"more received than announced", overLong, QN_STATUS_SUCCESS, "400 Bad Request", "\r\n", ""},
      {"other method", put, QN_STATUS_ERROR, "501 Not Implemented", "\r\n", ""},
      {"POST of an unknown command", Post("Nope<&>", "x=1"), QN_STATUS_SUCCESS,
       "501 Not Implemented", "Content-Type: text/html\r\n\r\n",
       "<HEAD><TITLE>HTTP Error 501</TITLE></HEAD><BODY><H1>NOT IMPLEMENTED</H1>The server is "
       "unable to perform the method <b>Nope&lt;&amp;&gt;</b> at this time.</BODY>\r\n"
       "</body></html>"},
      {"escaped request text", Get("Nope&a=\"<b>\""), QN_STATUS_SUCCESS, "400 Bad Request",
       "Content-Type: text/html\r\n\r\n", BadRequestPage("Nope&amp;a=&quot;&lt;b&gt;&quot;")},
      {"path shown for an empty query", pathShown, QN_STATUS_SUCCESS, "400 Bad Request",
       "Content-Type: text/html\r\n\r\n", BadRequestPage("/bin/probe")},
      // The half-written page and its header are dropped.
      {"handler exception", Get("Fail"), QN_STATUS_SUCCESS, "500 Internal Server Error",
       "Content-Type: text/html\r\n\r\n", page500},
      {"faulty declaration", Get("Broken&B=1"), QN_STATUS_SUCCESS, "500 Internal Server Error",
       "Content-Type: text/html\r\n\r\n", page500},
      {"own response", Get("Own"), QN_STATUS_SUCCESS, "200 OK",
       "Content-Type: octet/stream\r\n\r\n", "abc"},
      {"status and header", Get("Redirect"), QN_STATUS_SUCCESS, "302 Moved Temporarily",
       "Location: /x\r\n\r\n", "moved"},
      {"status without phrase", Get("Odd"), QN_STATUS_SUCCESS, "200 OK", "\r\n", "odd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleResponse r = CallExtension(ProbeProc, c.request);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.headerCalls, 1);
    EXPECT_EQ(r.statusLine, c.statusLine);
    // Checks that the numeric status stored in the control block matches the first three
    // characters of the status line.
    EXPECT_EQ(std::to_string(r.ecbStatus), std::string(c.statusLine).substr(0, 3));
    EXPECT_EQ(r.headers, c.headers);
    EXPECT_EQ(r.body, c.body);
  }
}

TEST(DispatchTest, NoOutputBufferAnswers204) {
  ModuleResponse r = CallExtension(NoStreamProc, Get("Show&Mailbox=A"));
  EXPECT_EQ(r.statusLine, "204 No Content");
  EXPECT_EQ(r.headers, "\r\n");
  EXPECT_EQ(r.body, "");
}

TEST(DispatchTest, LargePageArrivesWhole) {
  std::string expected;
  for (int row = 0; row < kBigRows; ++row)
    expected += "<tr><td>" + std::to_string(row) + "</td></tr>";
  ModuleResponse r = CallExtension(ProbeProc, Get("Big"));
  EXPECT_EQ(r.statusLine, "200 OK");
  EXPECT_EQ(r.headers, "X-Rows: many\r\n\r\n");
  // The declared Content-Length must match the whole body, not only the first buffer that was
  // filled.
  EXPECT_EQ(r.declaredLength, int64_t(expected.size()));
  ASSERT_EQ(r.body.size(), expected.size());
  EXPECT_TRUE(r.body == expected);
}

TEST(DispatchTest, PageFrameAndServerVariables) {
  ModuleRequest request = Get("Page");
  request.serverVariables["HTTP_USER_AGENT"] = "Mozilla/5.0";
  ModuleResponse r = CallExtension(ProbeProc, request);
  EXPECT_EQ(r.headers, kPageHeader);
  EXPECT_EQ(r.body,
            "<html><head><title>Probe</title></head><body>"
            "agent=Mozilla/5.0 small=0/12 cookie=0 bytes=4</body></html>");
}

TEST(DispatchTest, EntryPointsWithoutExtensionObject) {
  QN_VERSION_INFO version{};
  // With no extension object, only ExtensionTerminate reports success; ExtensionHttpProc fails and
  // sets status 500 in the control block.
  EXPECT_FALSE(ExtensionGetVersion(nullptr, &version));
  EXPECT_TRUE(ExtensionTerminate(nullptr, 0));
  QN_EXTENSION_CONTROL_BLOCK ecb{};
  EXPECT_EQ(ExtensionHttpProc(nullptr, &ecb), DWORD(QN_STATUS_ERROR));
  EXPECT_EQ(ecb.dwHttpStatusCode, 500u);
  EXPECT_TRUE(ExtensionGetVersion(&theProbe, &version));
  // The test expects this exact version value once a real object is passed.
  EXPECT_EQ(version.dwExtensionVersion, 0x00040000u);
}

TEST(DispatchTest, ConcurrentFirstCallsAgree) {
  // A fresh object, so that the threads race for the first parse.
  static CProbeExtension fresh;
  std::vector<std::thread> threads;
  // Sized in advance so that each thread writes only its own slot and the vector never reallocates
  // while the threads run.
  std::vector<std::string> bodies(8);
  for (size_t i = 0; i < bodies.size(); ++i) {
    threads.emplace_back([&bodies, i] {
      ModuleRequest request = Get("Show&Mailbox=M" + std::to_string(i));
      bodies[i] =
          CallExtension(
              [](QN_EXTENSION_CONTROL_BLOCK* ecb) { return fresh.HttpExtensionProc(ecb); }, request)
              .body;
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < bodies.size(); ++i) {
    // Each thread must see its own mailbox bound with the usual defaults, which shows that the
    // racing first parses agree.
    EXPECT_EQ(bodies[i], "M" + std::to_string(i) + "|welcome.kpx|~|-1|7|0.5|2.25");
  }
}

}  // namespace
