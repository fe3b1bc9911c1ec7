// CMailMessage: the header fields and lines of one message or MIME part, built
// from its lines in order (AddLine). CMimeEntity adds the MIME structure.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "mail/mime/header_field.h"
#include "mail/mime/line_list.h"
#include "platform/cstring.h"

class CMailMessage {
 public:
  CMailMessage();
  virtual ~CMailMessage();
  CMailMessage(const CMailMessage&) = delete;
  CMailMessage& operator=(const CMailMessage&) = delete;

  // One line without its line end: a header line, the blank line that ends the
  // header, or a body line.
  void AddLine(const char* line, size_t length);
  void AddLine(const std::string& line) { AddLine(line.data(), line.size()); }
  // A line read while in the header: false when it is no header line, which
  // ends the header and is the first line of the body, left to the caller.
  bool AddHeaderLine(const char* line, size_t length);

  // The first ended field of that name (ASCII case ignored); the field still
  // being read is not searched.
  CMailHeaderField* FindHeader(const char* name) const;
  // Appends the unfolded value; true when out is then non-empty.
  bool GetRawHeaderValue(const char* name, CString& out) const;

  // Ends the header as a blank line would (a restored message, or the end of
  // the input inside a header): the field being read becomes visible.
  void EndHeader();
  bool IsInHeader() const { return m_inHeader; }

  int GetHeaderCount() const { return static_cast<int>(HeaderFields().size()); }
  CMailHeaderField* GetHeaderAt(int i) const { return HeaderFields()[size_t(i)].get(); }
  // Appends a whole field, its value as stored (folded segments joined by TAB).
  void AddHeaderField(const std::string& name, const std::string& value);
  // Takes count fields packed in packed from offset on (packed_header.h),
  // made into fields only when one is first asked for; the header then ends.
  // A message holding no field yet only.
  void SetPackedHeader(std::shared_ptr<const std::string> packed, size_t offset, int count);

  const CLineList& GetBodyLines() const { return m_bodyLines; }
  CLineList& GetBodyLines() { return m_bodyLines; }
  const CLineList& GetEpilogueLines() const { return m_epilogueLines; }
  CLineList& GetEpilogueLines() { return m_epilogueLines; }

 protected:
  typedef std::vector<std::unique_ptr<CMailHeaderField>> HeaderFieldList;
  // The fields, made from the packed ones first when there are any.
  const HeaderFieldList& HeaderFields() const {
    if (m_packedFields) UnpackFields();
    return m_headerFields;
  }
  void CommitCurrentField();
  // Stores a body or epilogue line: copied, or only referred to while the
  // message borrows the lines of a longer-lived one.
  void KeepLine(CLineList& lines, const char* line, size_t length);

  std::unique_ptr<CMailHeaderField> m_currentField;
  bool m_inHeader;
  // Set for a short-lived message parsed from lines that outlive it.
  bool m_borrowLines;
  CLineList m_bodyLines;
  CLineList m_epilogueLines;

 private:
  void UnpackFields() const;

  // Made from the packed fields on first use, even by a const reader.
  mutable HeaderFieldList m_headerFields;
  mutable std::shared_ptr<const std::string> m_packedFields;
  size_t m_packedOffset = 0;
  int m_packedCount = 0;
};
