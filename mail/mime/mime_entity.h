// CMimeEntity: a received message as a tree: the message at the root and one
// child per MIME body part. The stores feed it the message line by line and then
// call FinishParse; the cache saves and restores it; the page variables, the
// renderer and the send side read it.
#pragma once
#include <ctime>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "mail/mime/folder_location.h"
#include "mail/mime/mail_message.h"
#include "mail/mime/output_filter.h"
#include "platform/charset_converter.h"
#include "platform/cstring.h"

class CMimeEntity : public CMailMessage {
 public:
  // Parts and embedded messages nest at most this deep below the message; a
  // deeper multipart keeps its body as lines, a deeper embedded message is
  // written as it stands.
  static constexpr int kMaxDepth = 64;
  // A message holds at most this many parts, counted over its whole tree. The
  // part that reaches the cap takes every line after its opening boundary as
  // plain text, its header and all later boundaries included; the closing
  // boundaries of the parts still open go back to them at the end, so the
  // message is written out as it came.
  static constexpr int kMaxParts = 1000;

  // Charset hints for text that names no charset (the user setting RcvCharCode).
  enum CharsetHint { kHintNone = 0, kHintSjis = 1, kHintJis = 2, kHintEuc = 3 };

  // Flags of WriteMessage and WriteRawMessage.
  enum WriteFlags {
    kWriteHeaders = 1,
    kWriteBody = 2,
    kWholeStructure = 4,
    kAllTextParts = 8,
    kKeepAllHeaders = 16,
    kWriteEmbedded = kWriteHeaders | kWriteBody | kWholeStructure | kKeepAllHeaders,  // 23
  };

  CMimeEntity();
  ~CMimeEntity() override;

  // --- Building -----------------------------------------------------------
  // One line of the message without its line end.
  void FeedLine(const char* line, size_t length);
  void FeedLine(const std::string& line) { FeedLine(line.data(), line.size()); }
  // After the last line: a part whose closing boundary never came, and a field
  // the header ended on, are kept. Safe to call more than once.
  void FinishParse();
  // Finds the Content-Type field and, from a non-empty boundary parameter, the
  // boundary and the multipart flag.
  void ReadContentType();

  // --- The tree -----------------------------------------------------------
  int GetPartCount() const { return static_cast<int>(m_parts.size()); }
  CMimeEntity* GetPart(int i) const { return m_parts[size_t(i)].get(); }
  // Appends an empty part; null below the depth cap or past the parts cap. A
  // restored tree is built with AddHeaderField, EndHeader, the line lists,
  // ReadContentType and NewPart, in the order the parser made its parts.
  CMimeEntity* NewPart();
  // The part that reached the parts cap: it has no header, and its body holds
  // the rest of the message as text.
  bool IsRemainderPart() const { return m_remainderPart; }
  int GetDepth() const { return m_depth; }
  bool IsMultipart() const { return m_multipart; }
  const CString& GetBoundary() const { return m_boundary; }
  // The multipart flag and boundary of a message restored from a summary; the
  // Content-Type field counts as read, its parameters are not parsed again.
  void SetMultipart(bool multipart, const CString& boundary);
  bool IsContentTypeRead() const { return m_contentTypeRead; }

  // --- Header look-up -----------------------------------------------------
  // The RFC 2047-decoded value; out is left as it was when the field is missing
  // or empty (answers false then).
  bool GetHeaderValue(const char* name, CString& out) const;
  // The same with marked references where the geta mark would stand (see
  // DecodeMimeHeader): for a page's HTML escape alone, and never kept.
  bool GetMarkedHeaderValue(const char* name, CString& out) const;
  CMailHeaderField* GetContentTypeField() const;
  const CString& GetContentType();
  const CString& GetContentSubtype();
  // The file name of a decoded attachment, fixed at the first call.
  const CString& GetAttachmentName();
  // Seconds since 1970 UT, or null when the date is missing or unreadable.
  const time_t* GetDate();
  int GetReadStatus();  // 0 unread, 1 read
  int GetPriority();    // 1 (high) to 5 (low)
  // Values a list file kept, so that its rows need not read the header again:
  // a null date is one that is missing or unreadable.
  void SetDate(const time_t* date);
  void SetPriority(int priority) { m_priority = priority; }
  // What the Status field gives (0 or 1), for GetReadStatus while the read
  // state is not computed.
  void SetStatusFieldValue(int status) { m_statusFieldValue = static_cast<signed char>(status); }

  // --- Values kept for the stores, the cache and the page variables ---------
  int GetSequenceNumber() const { return m_sequenceNumber; }
  void SetSequenceNumber(int n) { m_sequenceNumber = n; }
  const CString& GetKey() const { return m_key; }
  void SetKey(const CString& key) { m_key = key; }
  int GetSize() const { return m_size; }
  void SetSize(int size) { m_size = size; }
  int GetReadState() const { return m_readState; }  // -1 while not computed
  void SetReadState(int state) { m_readState = state; }
  CString& FromText() { return m_fromText; }
  CString& FromAddress() { return m_fromAddress; }
  CString& SubjectText() { return m_subjectText; }
  const CString& GetAttachmentFileName() const { return m_attachmentFileName; }
  void SetAttachmentFileName(const CString& name) { m_attachmentFileName = name; }
  const CFolderLocation& GetCacheLocation() const { return m_cacheLocation; }
  void RestoreCacheLocation(const CFolderLocation& location) { m_cacheLocation = location; }

  // --- Cache location and decoding ----------------------------------------
  // Sets where this entity's decoded parts go (part n of it below "n") and fixes
  // the attachment file names; true when this entity or a part is an attachment.
  bool SetCacheLocation(const CFolderLocation& location);
  // Decoded files, written by CAttachmentFileWriter (attachment_file_writer.h).
  void DecodeToFile(const char* path);
  void GetAttachmentFile(const CFolderLocation& base, CFolderLocation& location);

  // --- Re-output ----------------------------------------------------------
  void WriteBodyLines(COutputFilter* sink, int charsetHint);
  void WriteEpilogueLines(COutputFilter* sink, int charsetHint);
  // The body parsed as a message of its own and written whole (message/rfc822).
  void WriteEmbeddedMessage(COutputFilter* sink, int charsetHint);
  // Lines for an HTML page or form field: HTML-escaped, each ending in CR LF.
  void WriteMessage(COutputFilter* sink, int charsetHint, int flags);
  void WriteRawMessage(COutputFilter* sink, int flags);
  // Lines ending in CR LF to a stream (message.dat, download and forwarded files).
  void WriteToStream(std::ostream& stream, bool raw);
  void WriteBodyToStream(std::ostream& stream, bool raw);

  // --- Filter builders of the rendering chain -----------------------------
  // The charset converter for this part's text in front of next, or null.
  // Characters code page 932 cannot hold stand as how says (by what the output
  // is read as).
  std::unique_ptr<COutputFilter> CreateCharsetFilter(COutputFilter* next, int charsetHint,
                                                     Unmappable how = Unmappable::kGeta);
  // The line buffer, transfer decoder and enriched-text filter this part
  // needs in front of next, or null (entity_filter_chain.h).
  std::unique_ptr<COutputFilter> CreateBufferFilter(COutputFilter* next);
  std::unique_ptr<COutputFilter> CreateDecodeFilter(COutputFilter* next);
  std::unique_ptr<COutputFilter> CreateEnrichedFilter(COutputFilter* next);
  // The body decoded, cut into lines and in Shift_JIS, into sink.
  void CreateFilterChain(COutputFilter* sink, int charsetHint);
  // The quoted text of a reply or forward, HTML-escaped lines after prefix.
  void WriteTextBody(COutputFilter* sink, const CString& prefix, int charsetHint, bool all);

  // --- Rendering as HTML (message_html_renderer.h) ------------------------
  // index < 0 renders this entity as one part, otherwise its part index.
  void RenderPartHtml(COutputFilter* sink, const CFolderLocation& base, int index, int charsetHint,
                      int displayHtml, bool usePreTag);
  void RenderHtml(COutputFilter* sink, const CFolderLocation& base, int charsetHint,
                  int displayHtml, bool usePreTag, bool single);
  void RenderPartsHtml(COutputFilter* sink, const CFolderLocation& base, int charsetHint,
                       int displayHtml, bool usePreTag);
  void RenderAttachmentLink(COutputFilter* sink, const CFolderLocation& base);
  void RenderMessageFileLink(COutputFilter* sink, const CFolderLocation& base,
                             const CFolderLocation& location);

 private:
  explicit CMimeEntity(int depth);

  enum BoundaryKind { kNoBoundary, kOpeningBoundary, kClosingBoundary };
  BoundaryKind MatchBoundary(const char* line, size_t length) const;
  void OpenPart();
  void ClosePart();
  void AdoptPart(CMimeEntity& part);
  void ReturnClosingLines();
  void TakeClosingLines(CLineList& text);
  bool IsType(const char* type);
  bool IsType(const char* type, const char* subtype);
  bool IsEmbeddedMessage();
  bool IsAttachmentCandidate();
  CString DefaultAttachmentName();
  bool GetExtendedAttachmentName(CString& name);
  CString OutputBoundary() const;
  void WriteLines(const CLineList& lines, COutputFilter* sink, int charsetHint);
  void WriteSelectedParts(COutputFilter* out, COutputFilter* sink, int charsetHint, int flags);

  std::unique_ptr<CMimeEntity> m_currentPart;
  bool m_opened;
  bool m_closed = false;   // its closing boundary has come
  bool m_partFed = false;  // a line has reached the current part since it opened
  bool m_contentTypeRead;
  // Points into the header fields; a message restored from a summary looks
  // it up when first asked, so that its fields may stay packed till then.
  mutable CMailHeaderField* m_contentTypeField;
  mutable bool m_contentTypeFieldFound = true;
  int m_sequenceNumber;
  CString m_fromText;
  CString m_fromAddress;
  CString m_subjectText;
  time_t m_date = 0;
  // 0 not read yet, 1 m_date holds it, -1 known to be missing or unreadable.
  signed char m_dateState = 0;
  signed char m_statusFieldValue = -1;  // -1 while not known
  int m_priority;
  CString m_type;
  CString m_subtype;
  CString m_key;
  int m_size;
  int m_readState;
  bool m_multipart;
  CString m_boundary;
  CFolderLocation m_cacheLocation;
  CString m_attachmentFileName;
  std::vector<std::unique_ptr<CMimeEntity>> m_parts;
  int m_depth;
  CMimeEntity* m_root;  // the message this entity belongs to
  bool m_remainderPart = false;
  // Kept at the root: the parts made so far, and the part taking the rest of
  // the message while the parser feeds it.
  int m_partCount = 0;
  CMimeEntity* m_remainder = nullptr;
};
