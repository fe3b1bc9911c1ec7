#include "mail/mime/mime_entity.h"

#include "mail/mime/extended_parameter.h"
#include "mail/mime/header_field.h"
#include "platform/sjis.h"

CMimeEntity::CMimeEntity() : CMimeEntity(0) {}

CMimeEntity::CMimeEntity(int depth)
    : m_opened(false),
      m_contentTypeRead(false),
      m_contentTypeField(nullptr),
      m_sequenceNumber(0),
      m_priority(-1),
      m_size(0),
      m_readState(-1),
      m_multipart(false),
      m_depth(depth),
      m_root(this) {}

CMimeEntity::~CMimeEntity() = default;

CMimeEntity* CMimeEntity::NewPart() {
  if (m_depth >= kMaxDepth || m_root->m_partCount >= kMaxParts) return nullptr;
  m_parts.emplace_back(new CMimeEntity(m_depth + 1));
  AdoptPart(*m_parts.back());
  return m_parts.back().get();
}

// The part that reaches the cap reads no header: what follows is kept as text.
void CMimeEntity::AdoptPart(CMimeEntity& part) {
  part.m_root = m_root;
  part.m_borrowLines = m_borrowLines;
  if (++m_root->m_partCount < kMaxParts) return;
  part.m_remainderPart = true;
  part.m_inHeader = false;
}

void CMimeEntity::SetMultipart(bool multipart, const CString& boundary) {
  m_contentTypeRead = true;
  m_contentTypeField = nullptr;
  m_contentTypeFieldFound = false;
  m_multipart = multipart;
  m_boundary = boundary;
}

CMailHeaderField* CMimeEntity::GetContentTypeField() const {
  if (!m_contentTypeFieldFound) {
    m_contentTypeField = FindHeader("Content-Type");
    m_contentTypeFieldFound = true;
  }
  return m_contentTypeField;
}

void CMimeEntity::ReadContentType() {
  m_contentTypeRead = true;
  m_contentTypeField = FindHeader("Content-Type");
  m_contentTypeFieldFound = true;
  if (!m_contentTypeField || m_depth >= kMaxDepth) return;
  // Only a multipart has parts: a boundary on any other type is a stray parameter.
  std::string type;
  m_contentTypeField->GetToken(0, type);
  if (CString(type).CompareNoCase("multipart") != 0) return;
  std::string boundary;
  if ((GetExtendedParameter(*m_contentTypeField, "boundary", boundary) ||
       m_contentTypeField->GetParameter("boundary", boundary)) &&
      !boundary.empty()) {
    m_boundary = "--" + boundary;
    m_multipart = true;
  }
}

// Boundary lines are compared ignoring ASCII case; blanks and TABs after them
// are transport padding (RFC 2046) and do not stop a match.
CMimeEntity::BoundaryKind CMimeEntity::MatchBoundary(const char* line, size_t length) const {
  const size_t boundaryLength = size_t(m_boundary.GetLength());
  if (length < boundaryLength || length < 2 || line[0] != '-' || line[1] != '-') {
    return kNoBoundary;
  }
  if (sjis::CompareNoCase(line, boundaryLength, m_boundary.c_str(), boundaryLength) != 0) {
    return kNoBoundary;
  }
  size_t end = length;
  while (end > boundaryLength && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  if (end == boundaryLength) return kOpeningBoundary;
  if (end == boundaryLength + 2 && line[boundaryLength] == '-' && line[boundaryLength + 1] == '-') {
    return kClosingBoundary;
  }
  return kNoBoundary;
}

void CMimeEntity::OpenPart() {
  ClosePart();
  m_currentPart.reset(new CMimeEntity(m_depth + 1));
  AdoptPart(*m_currentPart);
  m_partFed = false;
  if (m_currentPart->m_remainderPart) m_root->m_remainder = m_currentPart.get();
  m_opened = true;
}

// A part ends at the next boundary of its parent: whatever it left open ends with it.
void CMimeEntity::ClosePart() {
  if (!m_currentPart) return;
  m_currentPart->FinishParse();
  m_parts.push_back(std::move(m_currentPart));
}

void CMimeEntity::FeedLine(const char* line, size_t length) {
  if (CMimeEntity* remainder = m_root->m_remainder) {
    remainder->KeepLine(remainder->m_bodyLines, line, length);
    return;
  }
  CMimeEntity* entity = this;
  for (;;) {
    if (entity->m_inHeader && entity->AddHeaderLine(line, length)) return;
    if (!entity->m_contentTypeRead) entity->ReadContentType();
    if (!entity->m_multipart) {
      entity->AddLine(line, length);
      return;
    }
    // After its closing boundary a multipart has only its epilogue, up to a
    // boundary of its parent: a boundary line of its own there opens nothing.
    if (entity->m_closed) {
      entity->KeepLine(entity->m_epilogueLines, line, length);
      return;
    }
    switch (entity->MatchBoundary(line, length)) {
      case kOpeningBoundary:
        // Fed again after the rest was kept, the tree makes no more parts.
        if (m_root->m_partCount >= kMaxParts) break;
        // A boundary line repeated with nothing between makes no empty part.
        if (!entity->m_currentPart || entity->m_partFed) entity->OpenPart();
        return;
      case kClosingBoundary:
        entity->ClosePart();
        entity->m_closed = true;
        return;
      case kNoBoundary:
        break;
    }
    if (entity->m_currentPart) {
      entity->m_partFed = true;
      entity = entity->m_currentPart.get();  // outer boundaries were tested first
      continue;
    }
    if (entity->m_opened) {
      entity->KeepLine(entity->m_epilogueLines, line, length);
    } else {
      entity->AddLine(line, length);  // the preamble
    }
    return;
  }
}

void CMimeEntity::FinishParse() {
  if (m_remainder) ReturnClosingLines();
  if (m_inHeader) EndHeader();
  if (!m_contentTypeRead) ReadContentType();
  ClosePart();
}

// The multiparts still open when the remainder part began own the last of
// their closing boundaries in its text, and what follows one is their
// epilogue: the outermost is found first, nearest the end.
void CMimeEntity::ReturnClosingLines() {
  CMimeEntity* remainder = m_remainder;
  m_remainder = nullptr;
  for (CMimeEntity* open = this; open && open != remainder; open = open->m_currentPart.get()) {
    if (open->m_multipart) open->TakeClosingLines(remainder->m_bodyLines);
  }
}

// Without its closing boundary in the text the multipart stays open, as a
// message cut short does.
void CMimeEntity::TakeClosingLines(CLineList& text) {
  size_t closing = text.size();
  do {
    if (closing == 0) return;
    --closing;
  } while (MatchBoundary(text.GetText(closing), text.GetLength(closing)) != kClosingBoundary);
  for (size_t i = closing + 1; i < text.size(); ++i) m_epilogueLines.Add(text[i]);
  while (text.size() > closing) text.RemoveLast();
}
